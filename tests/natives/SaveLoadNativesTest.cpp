// Natives 36 to 55: what the next save carries, the save slots over the
// game's save service, the state snapshot, the built-in objects, and the
// system commands with background music by number.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/TimerList.h"
#include "natives/NativeHarness.h"
#include "natives/SoundNativesRig.h"
#include "natives/SaveService.h"
#include "sound/BgmTrack.h"
#include "raster/PixelOpLibrary.h"
#include "raster/Surface.h"
#include "scene/ImageSprite.h"
#include "text/OutlineFont.h"
#include "TobWriter.h"

namespace orrivel {
namespace {

using testing::Arg;
using testing::NativeHarness;
using namespace testing::samples;

// Answers each operation with a code of its own and records what it was
// asked.
class FakeSaveService final : public SaveService {
 public:
  // Every request the fake receives, in order. Most entries are an operation name followed by two
  // numbers. LoadSaveFile, WriteSaveComment and ReadSaveInfo add lines in their own form. A test
  // can therefore compare the whole sequence against one expected vector.
  std::vector<std::string> asked;
  std::string caption = "caption";
  std::string title = "title";
  std::string comment = "comment";
  std::string date = "2026/12/10";
  // Takes the place of the kept state. TakeStateSnapshot sets it, RestoreStateSnapshot and
  // DiscardStateSnapshot clear it, and HasStateSnapshot reports it. This is why the script test
  // sees 1 after keeping and 0 after one restore.
  bool snapshot = false;

  // Groups above 90 fail with 3 and leave the path untouched. Otherwise the group and slot digits
  // are joined: group 1, slot 2 gives SAVE\DATA12.SAV, and group 11, slot 3 gives
  // SAVE\DATA113.SAV.
  int32_t MakeSaveFileName(int32_t group, int32_t slot, std::string* path) override {
    Note("name", group, slot);
    if (group > 90) return 3;
    *path = "SAVE\\DATA" + std::to_string(group) + std::to_string(slot) + ".SAV";
    return 0;
  }
  // Each operation answers with a code no other operation uses (write 6, load 5). A native's
  // result then shows which service call it forwarded.
  int32_t WriteSave(int32_t group, int32_t slot) override { return Note("write", group, slot, 6); }
  int32_t LoadSave(int32_t group, int32_t slot) override { return Note("load", group, slot, 5); }
  // Logs the whole path instead of a group and slot. The 4 is the result that a load of the
  // current file is expected to pass back.
  int32_t LoadSaveFile(const std::string& path) override {
    asked.push_back("load " + path);
    return 4;
  }
  // The kind is folded into the logged slot as slot plus 100 times kind. Slot 2 with kind 1 is
  // logged as 102.
  int32_t MakeSaveCaption(int32_t group, int32_t slot, uint8_t kind, std::string* out) override {
    *out = caption;
    return Note("caption", group, slot + 100 * kind, 0);
  }
  // Fills all three texts whatever was asked. It then logs the thumbnail image, the four want
  // flags as one run of digits, and passedOn. With title, comment and date buffers and a wrap
  // argument of 1, the line reads "info 0 1111 7". With only a title buffer it reads "info 0 1000
  // 0". Group 99 answers 3, and the script test then expects the caller's title buffer to keep its
  // old text.
  int32_t ReadSaveInfo(int32_t group, int32_t, SaveInfoRequest& request) override {
    std::copy(title.begin(), title.end(), request.title.begin());
    std::copy(comment.begin(), comment.end(), request.comment.begin());
    request.date = date;
    asked.push_back("info " + std::to_string(request.thumbnailImage) + " " + std::to_string(request.wantTitle) +
                    std::to_string(request.wantComment) + std::to_string(request.wantDate) +
                    std::to_string(request.wrapComment) + " " + std::to_string(request.passedOn));
    return group == 99 ? 3 : 0;
  }
  // One call adds two entries: first the text, or "(none)" for a null pointer, then the group and
  // slot.
  int32_t WriteSaveComment(int32_t group, int32_t slot, const char* text) override {
    asked.push_back("comment " + std::string(text ? text : "(none)"));
    return Note("comment", group, slot, 2);
  }
  // Each location is packed as group times 100 plus slot. Copying group 1, slot 2 to group 3, slot
  // 4 logs "copy 102 304".
  int32_t CopySaveFile(int32_t group, int32_t slot, int32_t toGroup, int32_t toSlot) override {
    return Note("copy", group * 100 + slot, toGroup * 100 + toSlot, 3);
  }
  int32_t DeleteSaveFile(int32_t group, int32_t slot) override { return Note("delete", group, slot, 2); }
  int32_t TakeStateSnapshot() override {
    snapshot = true;
    return 0;
  }
  int32_t RestoreStateSnapshot() override {
    snapshot = false;
    return 0;
  }
  bool HasStateSnapshot() const override { return snapshot; }
  void DiscardStateSnapshot() override { snapshot = false; }

 private:
  // Appends one "what a b" entry and returns the given code. This lets each one-line override both
  // record the call and answer it.
  int32_t Note(const char* what, int32_t a, int32_t b, int32_t code = 0) {
    asked.push_back(std::string(what) + " " + std::to_string(a) + " " + std::to_string(b));
    return code;
  }
};

class SaveLoadNativesTest : public testing::SoundNativesRig {
 protected:
  // The fixture's save service is plugged into the port here. The current music number is reset
  // because asking for the number already current does nothing. A number left by another test
  // would otherwise turn the first Bgm call into a no-op.
  void SetUp() override {
    SoundNativesRig::SetUp();
    port.saves = &saves;
    SetCurrentBgmNumber(0);
  }
  void TearDown() override {
    SetCurrentBgmNumber(0);
    SoundNativesRig::TearDown();
  }
  // Native 55 with command 0 plays music by number. The fade time is passed through, and loop
  // defaults to 1.
  uint32_t Bgm(int32_t number, uint32_t fade, uint32_t loop = 1) {
    return Call(55, {0, uint32_t(number), fade, loop});
  }

  // port.saves points at this member from SetUp on, so it outlives every call a test makes.
  FakeSaveService saves;
};

// Each row names a native, its arguments and the expected result. Rows with a fourth part also
// give (argument index, text) pairs that the buffers must hold afterwards.
TEST_F(SaveLoadNativesTest, EveryNativeAnswersThroughAScript) {
  ExpectScriptRows({
      {"NativeSetSaveInfo", {Arg::Int(0), Arg::Int(0), Arg::Int(0)}, 0},
      {"NativeSetSaveInfo", {Arg::Int(3), Arg::Text("cap"), Arg::Text("msg")}, 1},
      {"NativeQueueSaveVariable", {Arg::Int(0)}, 0},
      {"NativeQueueSaveVariable", {Arg::OutInt()}, 1},
      {"NativeSetSaveThumbnailSource", {Arg::Int(5), Arg::Text("PIC")}, 1},
      {"NativeSetSaveFileName", {Arg::Int(1), Arg::Int(2)}, 0},
      {"NativeSetSaveFileName", {Arg::Int(99), Arg::Int(2)}, 1},
      {"NativeWriteSave", {Arg::Int(1), Arg::Int(2)}, 6},
      {"NativeLoadSave", {Arg::Int(1), Arg::Int(2)}, 5},
      {"NativeMakeSaveCaption", {Arg::Buffer(32), Arg::Int(1), Arg::Int(2), Arg::Int(1)}, 0, {{0, "caption"}}},
      {"NativeMakeSaveCaption", {Arg::Int(0), Arg::Int(1), Arg::Int(2), Arg::Int(1)}, 1},
      {"NativeReadSaveInfo", {Arg::Int(1), Arg::Int(2), Arg::Int(0), Arg::Buffer(44), Arg::Buffer(144),
                              Arg::Buffer(32), Arg::Int(1), Arg::Int(7)}, 0,
       {{3, "title"}, {4, "comment"}, {5, "2026/12/10"}}},
      {"NativeReadSaveInfo", {Arg::Int(99), Arg::Int(2), Arg::Int(0), Arg::Buffer(44, "kept"), Arg::Int(0),
                              Arg::Int(0), Arg::Int(0), Arg::Int(0)}, 3, {{3, "kept"}}},
      {"NativeWriteSaveComment", {Arg::Int(1), Arg::Int(2), Arg::Text("note")}, 2},
      {"NativeCopySaveFile", {Arg::Int(1), Arg::Int(2), Arg::Int(3), Arg::Int(4)}, 3},
      {"NativeDeleteSaveFile", {Arg::Int(1), Arg::Int(2)}, 2},
      {"NativeKeepStateSnapshot", {}, 0},
      {"NativeHasStateSnapshot", {}, 1},
      {"NativeRestoreStateSnapshot", {}, 0},
      {"NativeHasStateSnapshot", {}, 0},
      {"NativeRestoreStateSnapshot", {}, -1},
      {"NativeDropStateSnapshot", {}, 0},
      {"NativeGetSystemObject", {Arg::Int(1), Arg::Int(0)}, 0},
      {"NativeSystemCommand", {Arg::Int(11)}, 1},
      {"NativeSystemCommand", {Arg::Int(1)}, 0},
      {"NativeSystemCommand", {Arg::Int(9), Arg::Int(0), Arg::Int(0)}, 0},
      {"NativeSystemCommand", {Arg::Int(5), Arg::Text("notice"), Arg::Int(100)}, -2},
      {"NativeSystemCommand", {Arg::Int(8)}, 0},
  });
  // Only the successful name request, for group 1, slot 2, is kept. The later group 99 request
  // failed in the service, came back as 1, and left this name in place.
  EXPECT_EQ(objects.SaveFileName(), "SAVE\\DATA12.SAV");
  // There is only one caption entry. The second NativeMakeSaveCaption passes 0 as its buffer and
  // is refused with 1 before the service is asked. The snapshot natives add nothing here because
  // the fake logs none of its snapshot operations.
  const std::vector<std::string> expected = {
      "name 1 2", "name 99 2", "write 1 2", "load 1 2", "caption 1 102", "info 0 1111 7", "info 0 1000 0",
      "comment note", "comment 1 2", "copy 102 304", "delete 1 2"};
  EXPECT_EQ(saves.asked, expected);
}

// The two calls to native 36 differ only in the low 16 bits of the first argument. 0x10000 has
// none of them set and changes neither the queue nor the setup: the start number stays 1 and the
// caption stays 0. 0x10005 sets start number 5 and the caption, and empties the queue.
TEST_F(SaveLoadNativesTest, SaveInfoWithoutAStartNumberChangesNothing) {
  // Native 37 queues the address of a live record for the next save and answers 1.
  const uint32_t variable = Host().LiveRecords().at(0).address;
  EXPECT_EQ(Call(37, {variable}), 1u);
  ASSERT_EQ(Host().PendingVariables().size(), 1u);
  EXPECT_EQ(Call(36, {0x10000, Text("cap"), Text("msg")}), 0u);
  EXPECT_EQ(Host().PendingVariables().size(), 1u);
  EXPECT_EQ(Host().SaveSetup().startNumber, 1);
  EXPECT_EQ(Host().SaveSetup().captionText, 0u);
  const uint32_t caption = Text("cap");
  EXPECT_EQ(Call(36, {0x10005, caption, 0}), 1u);
  EXPECT_TRUE(Host().PendingVariables().empty());
  EXPECT_EQ(Host().SaveSetup().startNumber, 5);
  EXPECT_EQ(Host().SaveSetup().captionText, caption);
  // MAIN restarts with the scripts' start number, negated for interrupt 0.
  ASSERT_EQ(Host().StartMainInterrupt(false), 0);
  // The start number 5 reaches the boot flag negated, so the unsigned load reads uint32_t(-5).
  EXPECT_EQ(calls->Load(Host().BootFlagAddress()), uint32_t(-5));
}

TEST_F(SaveLoadNativesTest, LoadingTheCurrentFileNeedsAName) {
  // A group of -1 asks for the current file. With no name made yet, the load fails with -1 and the
  // service log stays empty.
  EXPECT_EQ(Call(41, {uint32_t(-1), uint32_t(-1)}), uint32_t(-1));
  EXPECT_TRUE(saves.asked.empty());
  // Native 39 makes the name for group 11, slot 3. The next load of the current file uses that
  // path and passes on the service's 4.
  EXPECT_EQ(Call(39, {11, 3}), 0u);
  EXPECT_EQ(Call(41, {uint32_t(-1), 0}), 4u);
  EXPECT_EQ(saves.asked.back(), "load SAVE\\DATA113.SAV");
}

TEST_F(SaveLoadNativesTest, SaveBuffersAreWrittenWithinTheirExtent) {
  // The 40-character caption is longer than the one-unit block it will be written into.
  saves.caption = std::string(40, 'c');
  // Blocks are whole alignment units.
  const uint32_t small = Host().Space().Allocate(ScriptAddressSpace::kAlignment);
  const uint32_t guard = Host().Space().Allocate(ScriptAddressSpace::kAlignment);
  Host().Space().WriteBytes(guard, "GUARDED", 8);
  // The caption is cut to kAlignment - 1 characters, which leaves room for the terminator inside
  // the block.
  EXPECT_EQ(Call(42, {small, 1, 2, 0}), 0u);
  EXPECT_EQ(calls->Read(small), std::string(ScriptAddressSpace::kAlignment - 1, 'c'));
  // A 43-character title written through native 43 into the same small block must not reach the
  // next block, whose text stays GUARDED.
  saves.title = std::string(43, 't');
  EXPECT_EQ(Call(43, {1, 2, 0, small, 0, 0, 0, 0}), 0u);
  EXPECT_EQ(calls->Read(guard), "GUARDED");
  Host().Space().Free(small);
  Host().Space().Free(guard);
}

// With no save service, each request fails with its own code. Native 39 and native 47 give 1,
// natives 40, 41 and 48 give -1, and native 49 gives 0.
TEST_F(SaveLoadNativesTest, WithoutTheGamesSavesEveryRequestFails) {
  port.saves = nullptr;
  EXPECT_EQ(Call(39, {1, 2}), 1u);
  EXPECT_EQ(Call(40, {1, 2}), uint32_t(-1));
  EXPECT_EQ(Call(41, {1, 2}), uint32_t(-1));
  EXPECT_EQ(Call(47, {}), 1u);
  EXPECT_EQ(Call(49, {}), 0u);
  EXPECT_EQ(Call(48, {}), uint32_t(-1));
}

// Native 54 hands out the port's objects. (0, 0) is the confirm box, under the system-object
// family; (0, 1) is its font, under the font family.
TEST_F(SaveLoadNativesTest, SystemObjectsAreHandedOutAsHandles) {
  int box = 0;
  OutlineFont font;
  port.confirmBox = &box;
  port.confirmFont = &font;
  const uint32_t boxHandle = Call(54, {0, 0});
  const uint32_t fontHandle = Call(54, {0, 1});
  EXPECT_EQ(Host().Handles().Find(boxHandle, HandleFamily::SystemObject), &box);
  EXPECT_EQ(Host().Handles().Get<Font>(fontHandle, HandleFamily::Font), &font);
  // Asking again returns the same handle, not a new one. Any other first or second argument gives
  // 0.
  EXPECT_EQ(Call(54, {0, 0}), boxHandle);
  EXPECT_EQ(Call(54, {1, 0}), 0u);
  EXPECT_EQ(Call(54, {0, 2}), 0u);
}

TEST_F(SaveLoadNativesTest, BoxCommandsGoToTheGamesBox) {
  std::vector<std::string> asked;
  // Native 55 commands 5 to 7 reach these callbacks. Command 5 opens a notice with a text and a
  // value. Command 6 moves the cursor to a control. Command 7 runs the box with mode, text,
  // position, button and owner.
  port.openNotice = [&asked](const char* text, int32_t value) {
    asked.push_back(std::string("notice ") + (text ? text : "(none)") + " " + std::to_string(value));
    return 0;
  };
  port.moveCursorTo = [&asked](uint32_t control, int32_t, int32_t) {
    asked.push_back("glide " + std::to_string(control));
    return 1;
  };
  port.runBox = [&asked](int32_t mode, const char* text, int32_t x, int32_t y, int32_t button, uint32_t owner) {
    asked.push_back("run " + std::to_string(mode) + " " + text + " " + std::to_string(x) + " " + std::to_string(y) +
                    " " + std::to_string(button) + " " + std::to_string(owner));
    return 1;
  };
  EXPECT_EQ(Call(55, {5, Text("saved"), 100}), 0u);
  // A text address of 0 reaches the callback as a null pointer, logged as "(none)".
  EXPECT_EQ(Call(55, {5, 0, 0}), 0u);
  // The result is the callback's own 1, passed on unchanged.
  EXPECT_EQ(Call(55, {6, 44, 0, 0}), 1u);
  EXPECT_EQ(Call(55, {7, 2, Text("quit?"), uint32_t(-1), uint32_t(-1), 0, 9}), 1u);
  const std::vector<std::string> expected = {"notice saved 100", "notice (none) 0", "glide 44",
                                             "run 2 quit? -1 -1 0 9"};
  EXPECT_EQ(asked, expected);
}

TEST_F(SaveLoadNativesTest, ReadFiguresComeFromTheOpenFrame) {
  // Command 9 reads figures from the open text frame and answers 0 while no frame is open.
  EXPECT_EQ(Call(55, {9, 0, 0}), 0u);
  // A two-row script table, MAIN with 3 and 2 and SUB with 2 and 0, written where native 788 reads
  // it when it opens the frame.
  const auto table = tob::WriteScriptTable({{"MAIN", 3, 2}, {"SUB", 2, 0}});
  folder_.Write("SCRIPT/TGS_INIT.DAT", std::vector<uint8_t>(table.begin(), table.end()));
  ASSERT_EQ(Call(788, {0, 0, 0}), 0u);
  ASSERT_TRUE(Host().TextFrameSlot().frame);
  // With no name, the figure for MAIN is 5. The name sub, given in lower case, gives 2. Each
  // equals the sum of its row's two numbers.
  EXPECT_EQ(Call(55, {9, 0, 0}), 5u);
  EXPECT_EQ(Call(55, {9, 0, Text("sub")}), 2u);
  EXPECT_EQ(Call(55, {9, 1, 0}), 0u);
  EXPECT_EQ(Call(55, {9, 2, 0}), 0u);
  Host().TextFrameSlot().frame->SetSkipBySetting(true);
  // Figure 3 answers 1 once the frame's skip-by-setting switch is on.
  EXPECT_EQ(Call(55, {9, 3, 0}), 1u);
  EXPECT_EQ(Call(55, {9, 4, 0}), 0u);
}

// A task that runs until told to stop, or ends at its first step.
class Task final : public TimedTask {
 public:
  explicit Task(bool endAtOnce) : endAtOnce_(endAtOnce) {}
  // Returning 1 tells the list the task is done; returning 0 keeps the task in the list.
  int32_t Step(uint32_t) override { return endAtOnce_ ? 1 : 0; }
  // Counted so a test can check that stopping a live task calls Stop exactly once.
  void Stop() override { ++stops; }
  int stops = 0;

 private:
  bool endAtOnce_;
};

TEST_F(SaveLoadNativesTest, TasksAreAskedForAndStoppedByHandle) {
  auto* running = new Task(false);
  auto* ending = new Task(true);
  ASSERT_EQ(list.Add(running, 0, 10, 0), 0);
  ASSERT_EQ(list.Add(ending, 0, 10, 0), 0);
  const uint32_t runningHandle = running->Handle(), endingHandle = ending->Handle();
  // By the time Run(50) returns, the ending task has finished at its first step, while the other
  // one still runs.
  Run(50);
  // Command 2 asks whether a handle names a live task: 1 for the running task, 0 for the one that
  // ended.
  EXPECT_EQ(Call(55, {2, runningHandle}), 1u);
  EXPECT_EQ(Call(55, {2, endingHandle}), 0u);
  // Command 3 takes the address of a cell holding a handle and clears the cell either way. It
  // answers 0 for an ended task and 1 for a live one, whose Stop runs once. A null address answers
  // 0.
  const uint32_t ended = calls->Word(endingHandle);
  EXPECT_EQ(Call(55, {3, ended}), 0u);
  EXPECT_EQ(calls->Load(ended), 0u);
  const uint32_t live = calls->Word(runningHandle);
  EXPECT_EQ(Call(55, {3, live}), 1u);
  EXPECT_EQ(calls->Load(live), 0u);
  EXPECT_EQ(running->stops, 1);
  EXPECT_EQ(Call(55, {3, 0}), 0u);
}

// Sprites show their pictures through the pixel-operation library.
class PixelOpScope {
 public:
  // The library is current only for the scope. The destructor unsets it and resets the entries, so
  // no later test draws through a library that is gone.
  PixelOpScope() { SetCurrentPixelOpLibrary(&library); }
  ~PixelOpScope() {
    SetCurrentPixelOpLibrary(nullptr);
    ResetPixelOpEntries();
  }
  PixelOpLibrary library{"tvpgl.dll", nullptr, false};
};

TEST_F(SaveLoadNativesTest, ZoomingASpriteSizesItToItsScale) {
  PixelOpScope pixelOps;
  ASSERT_TRUE(pixelOps.library.HasModule()) << pixelOps.library.Error();
  Surface picture;
  ASSERT_EQ(picture.Create(100, 60, 32, 0), 0);
  ImageSprite sprite;
  ASSERT_EQ(sprite.SetImage(&picture, nullptr, 10, 20), 0);
  constexpr uint32_t kSprite = 77;
  // Any handle other than 77 resolves to no sprite.
  port.resolveSprite = [&sprite](uint32_t handle) { return handle == kSprite ? &sprite : nullptr; };
  // Modes above 1 and unknown sprites start nothing.
  EXPECT_EQ(Call(51, {kSprite, 2, 200, Text("0.5"), 0}), 0u);
  EXPECT_EQ(Call(51, {5, 0, 200, Text("0.5"), 0}), 0u);
  EXPECT_EQ(list.Size(), 0u);
  // Mode 0 returns the action's handle, and command 2 reports that handle as a live task.
  const uint32_t action = Call(51, {kSprite, 0, 200, Text("0.5"), 0});
  ASSERT_NE(action, 0u);
  EXPECT_EQ(Call(55, {2, action}), 1u);
  Run(200);
  // Scale 0.5 of the 100 by 60 picture gives 50 by 30 once the 200 ms have passed.
  EXPECT_EQ(sprite.GetDisplayWidth(), 50);
  EXPECT_EQ(sprite.GetDisplayHeight(), 30);
  // Shrunk from mode 0, it keeps its right and bottom edges.
  EXPECT_EQ(sprite.GetX(), 60);
  EXPECT_EQ(sprite.GetY(), 50);
  EXPECT_EQ(list.Size(), 0u);
}

class BgmTest : public SaveLoadNativesTest {
 protected:
  // Number 7 gets an A and a B file but no single file; number 3 gets only a single file. The
  // three ramps are built with different second arguments, so the heard samples show which file is
  // playing.
  void SetUp() override {
    SaveLoadNativesTest::SetUp();
    WriteMono16("BGM/BGM07A.OGG", intro);
    WriteMono16("BGM/BGM07B.OGG", loop);
    WriteMono16("BGM/BGM03.OGG", single);
  }
  const std::vector<int16_t> intro = Ramp(Frames(300), 11);
  const std::vector<int16_t> loop = Ramp(Frames(400), 23);
  const std::vector<int16_t> single = Ramp(Frames(200), 37);
};

TEST_F(BgmTest, ANumberWithoutASingleFilePlaysItsIntroThenLoopsItsSecondPart) {
  EXPECT_EQ(Bgm(7, 0), 0u);
  // Command 1 reports the current music number.
  EXPECT_EQ(Call(55, {1}), 7u);
  EXPECT_EQ(sound.ActiveMusic().intro, "BGM\\BGM07A.OGG");
  EXPECT_EQ(sound.ActiveMusic().file, "BGM\\BGM07B.OGG");
  const auto heard = Left(Hear(1500));
  // The 1500 units heard must match the intro followed by the loop, repeated for as long as was
  // heard.
  EXPECT_EQ(FirstDifference(heard, IntroThenLoop(intro, loop, heard.size())), "same");
  // A number with its own file plays that alone.
  EXPECT_EQ(Bgm(3, 0), 0u);
  EXPECT_EQ(sound.ActiveMusic().file, "BGM\\BGM03.OGG");
  EXPECT_FALSE(sound.ActiveMusic().intro.has_value());
}

TEST_F(BgmTest, TheSameNumberTwiceDoesNothingButZeroStopsAgain) {
  ASSERT_EQ(Bgm(3, 0), 0u);
  Hear(100);
  const uint32_t before = sound.ActiveMusic().sound.GetPositionMs();
  // The same number again, even with a fade, starts no fade task and does not restart the track.
  // Its position therefore has not gone back.
  EXPECT_EQ(Bgm(3, 500), 0u);
  EXPECT_EQ(list.Size(), 0u);
  EXPECT_GE(sound.ActiveMusic().sound.GetPositionMs(), before);
  EXPECT_EQ(Bgm(0, 0), 0u);
  EXPECT_FALSE(sound.IsMusicActive());
  // Music started behind the number's back stops on the second 0 as well.
  ASSERT_EQ(sound.PlayMusic("BGM\\BGM03.OGG", nullptr, true), 0);
  EXPECT_EQ(Bgm(0, 0), 0u);
  EXPECT_FALSE(sound.IsMusicActive());
}

TEST_F(BgmTest, FadesInFromSilenceAndCrossFadesFromMusic) {
  // Starting from silence, a fade time fades in. Run(300) outlasts the 200 ms fade, so the fade
  // has ended.
  EXPECT_EQ(Bgm(3, 200), 0u);
  EXPECT_EQ(sound.musicFadeState, kMusicFadingIn);
  Run(300);
  EXPECT_EQ(sound.musicFadeState, kMusicNoFade);
  // With music playing, a new number cross-fades. Afterwards the loop part of 7 is the active
  // file.
  EXPECT_EQ(Bgm(7, 200), 0u);
  EXPECT_EQ(sound.musicFadeState, kMusicCrossFading);
  Run(300);
  EXPECT_EQ(sound.ActiveMusic().file, "BGM\\BGM07B.OGG");
  // 0 with a fade time fades the music out.
  EXPECT_EQ(Bgm(0, 200), 0u);
  EXPECT_EQ(sound.musicFadeState, kMusicFadingOut);
  Run(300);
  EXPECT_FALSE(sound.IsMusicActive());
}

// A number whose music cannot be played becomes the current one all the
// same (the failed play has stopped what played): the music that played
// before can be asked back, and the failed number is tried again only
// after another.
TEST_F(BgmTest, AFailedStartTakesTheNumberSoTheMusicBeforeCanBeAskedBack) {
  ASSERT_EQ(Bgm(3, 0), 0u);
  // No BGM09 file exists, so the start fails with 1. Even so, 9 becomes current and the music of 3
  // has stopped.
  EXPECT_EQ(Bgm(9, 0), 1u);
  EXPECT_EQ(Call(55, {1}), 9u);
  EXPECT_FALSE(sound.IsMusicActive());
  // 3 is no longer current, so asking for it plays it again.
  EXPECT_EQ(Bgm(3, 0), 0u);
  EXPECT_TRUE(sound.IsMusicActive());
  EXPECT_EQ(sound.ActiveMusic().file, "BGM\\BGM03.OGG");
  // 9 is still current, so this call does nothing and answers 0, although no file for 9 exists.
  EXPECT_EQ(Bgm(9, 100), 0u);
  EXPECT_EQ(Call(55, {1}), 9u);
  // The file now exists, but the number must change before 9 is tried again.
  WriteMono16("BGM/BGM09.OGG", single);
  EXPECT_EQ(Bgm(9, 0), 0u) << "already the current number";
  EXPECT_EQ(Bgm(3, 0), 0u);
  EXPECT_EQ(Bgm(9, 0), 0u);
  EXPECT_EQ(Call(55, {1}), 9u);
  EXPECT_EQ(sound.ActiveMusic().file, "BGM\\BGM09.OGG");
}

}  // namespace
}  // namespace orrivel
