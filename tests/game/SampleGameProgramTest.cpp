// The bundled sample game, as built here, played by the real program
// headless on scripted input: what its scripts count as the player goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../scene/GoldenSupport.h"
#include "RunningGame.h"
#include "ScopedEnv.h"
#include "TestBuildDirs.h"
#include "frame/TextHistoryBuffer.h"
#include "frame/TgsFrame.h"
#include "game/GameApplication.h"
#include "game/SaveFile.h"
#include "game/SettingsSheet.h"
#include "natives/GameSaveState.h"
#include "platform/ScriptedInput.h"
#include "platform/ScriptedRun.h"
#include "raster/Surface.h"

namespace orrivel {
namespace {

namespace fs = std::filesystem;

// The sample game in the rig's folder, in place of the rig's own game; the
// player's files in a data folder of the test's own.
class SampleGameProgramTest : public testing::RunningGameTest {
 protected:
  void SetUp() override {
    const fs::path sample = ORRIVEL_BINARY_DIR "/sample-game";
    ASSERT_TRUE(fs::exists(sample / "SCRIPT.LPK")) << "the sample game is not built";
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    fs::copy(sample, folder_, fs::copy_options::recursive);
  }

  // Plays an input file's text into the sample to its quit, the player's
  // files in a data folder of the test's own; the snapshots that could not
  // be written.
  std::vector<std::string> Play(const std::string& input,
                                const std::function<void(GameApplication&)>& eachFrame = {}) {
    const testing::ScopedEnv home("XDG_DATA_HOME", (folder_ / "data").string());
    std::vector<platform::ScriptedEvent> events;
    std::string error;
    EXPECT_TRUE(platform::ParseScriptedInput(input, events, &error)) << error;
    platform::ScriptedRun run(std::move(events), true, folder_.string());
    testing::ProgramObjects program;
    GameApplication app;
    RunInput(app, run, [&] {
      if (eachFrame) eachFrame(app);
    });
    return run.FailedSnapshots();
  }
  // A snapshot the run wrote.
  tools::PngPicture Snapshot(const std::string& name) const {
    tools::PngPicture picture;
    std::string error;
    EXPECT_TRUE(tools::ReadPng((folder_ / (name + ".png")).string(), &picture, &error)) << error;
    return picture;
  }
  // A part of a snapshot compared with its golden picture.
  void ExpectPartGolden(const std::string& shot, int32_t left, int32_t top, int32_t width, int32_t height,
                        const std::string& name) const {
    const tools::PngPicture shown = Snapshot(shot);
    ASSERT_EQ(shown.width, 1280u);
    ASSERT_EQ(shown.height, 720u);
    Surface part;
    ASSERT_EQ(part.Create(width, height, 32, 0), 0);
    for (int32_t y = 0; y < height; ++y) {
      std::memcpy(part.GetScanLine(y), &shown.pixels[(size_t(top + y) * shown.width + size_t(left)) * 4],
                  size_t(width) * 4);
    }
    test::ExpectGolden(part, name, "game");
  }
};

// MAIN counts a visit as it starts, and the story's opening counts one
// more after its second page: at the story's choice the player has made
// two visits (the variable's value, not its address, grew), and ROOM
// counts the third as the game ends.
TEST_F(SampleGameProgramTest, TheSampleCountsItsVisits) {
  const testing::ScopedEnv home("XDG_DATA_HOME", (folder_ / "data").string());
  // The title's first item, then the pages up to the choice.
  const std::string input =
      "31 move 640 208\n33 click 640 208\n89 click 640 600\n118 click 640 600\n148 click 640 600\n"
      "178 click 640 600\n240 quit\n";
  std::vector<platform::ScriptedEvent> events;
  std::string error;
  ASSERT_TRUE(platform::ParseScriptedInput(input, events, &error)) << error;
  platform::ScriptedRun run(std::move(events), true, folder_.string());
  testing::ProgramObjects program;
  GameApplication app;
  // The count seen at each frame where it changed.
  std::ostringstream seen;
  int32_t last = -1;
  uint32_t frame = 0;
  RunInput(app, run, [&] {
    ++frame;
    const std::vector<int32_t> values = Variables(app);
    if (!values.empty() && values[0] != last) {
      last = values[0];
      seen << " frame " << frame << ": " << last;
    }
  });
  ASSERT_TRUE(app.scripts);
  EXPECT_EQ(last, 2) << "at the choice; visits seen:" << seen.str();
  // The quit ends the story's run, and MAIN visits ROOM on its way out.
  const std::vector<int32_t> values = Variables(app);
  ASSERT_FALSE(values.empty());
  EXPECT_EQ(values[0], 3) << "visits seen:" << seen.str();
}

// The choice entries of the story's history as the frame holds them now:
// for each, the choice taken (-1 none yet).
std::vector<int32_t> HistoryChoices(GameApplication& app) {
  std::vector<int32_t> taken;
  if (!app.scripts || !app.scripts->TextFrameSlot().frame) return taken;
  const TextHistoryBuffer& history = app.scripts->TextFrameSlot().frame->History();
  for (int32_t i = 0; i < history.Count(); ++i) {
    const TextHistoryEntry* entry = history.GetEntry(i);
    if (entry != nullptr && entry->Choices() != nullptr) taken.push_back(entry->Choices()->selected);
  }
  return taken;
}

// The story's choice in the history: taken ("起きる", the second) straight
// away, one entry holds it. Taken after a quick save made at the choice
// (Shift+F1) was loaded back (F1 on the next page, the question's OK):
// the load brings back the entry as it was saved, not yet taken, and the
// choice taken again lands in it: still one entry. The load's run reads
// the choice again, and must not list it a second time.
TEST_F(SampleGameProgramTest, AChoiceIsListedOnceInTheHistoryAfterALoadMadeAtIt) {
  const testing::ScopedEnv home("XDG_DATA_HOME", (folder_ / "data").string());
  const std::string toTheChoice =
      "31 move 640 208\n33 click 640 208\n89 click 640 600\n118 click 640 600\n148 click 640 600\n"
      "178 click 640 600\n";
  using Entries = std::vector<int32_t>;
  const struct {
    const char* name;
    std::string input;
    std::vector<Entries> seen;  // the history's choice entries, as they changed
  } cases[] = {
      {"taken at once", toTheChoice + "229 move 640 272\n231 click 640 272\n300 quit\n", {{-1}, {1}}},
      {"taken again after a load made at it",
       toTheChoice +
           "229 key shift+f1\n240 move 640 272\n242 click 640 272\n300 key f1\n340 click 581 392\n"
           "420 move 640 600\n440 move 640 272\n442 click 640 272\n520 quit\n",
       {{-1}, {1}, {-1}, {1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ignored;
    fs::remove_all(folder_ / "data", ignored);
    std::vector<platform::ScriptedEvent> events;
    std::string error;
    ASSERT_TRUE(platform::ParseScriptedInput(c.input, events, &error)) << error;
    platform::ScriptedRun run(std::move(events), true, folder_.string());
    testing::ProgramObjects program;
    GameApplication app;
    std::vector<Entries> seen;
    RunInput(app, run, [&] {
      const Entries now = HistoryChoices(app);
      // Nothing listed: before the choice, or the story's run ended.
      if (!now.empty() && (seen.empty() || seen.back() != now)) seen.push_back(now);
    });
    EXPECT_EQ(seen, c.seen);
  }
}

// The snapshots of an input file: the one on frame 1 comes before the
// window has shown any frame, and shows what the player sees then, the
// window's client area cleared black; the one on frame 2 shows the game's
// first frame. Both are written and the run ends well.
TEST_F(SampleGameProgramTest, ASnapshotOnTheFirstFrameShowsTheWindowAsItIsThen) {
  EXPECT_EQ(Play("1 snapshot first\n2 snapshot second\n10 quit\n"), std::vector<std::string>{});
  for (const char* shot : {"first", "second"}) {
    SCOPED_TRACE(shot);
    const tools::PngPicture picture = Snapshot(shot);
    EXPECT_EQ(picture.width, 1280u);
    EXPECT_EQ(picture.height, 720u);
  }
  const tools::PngPicture first = Snapshot("first");
  size_t lit = 0;
  for (size_t i = 0; i < first.pixels.size(); i += 4) {
    lit += (first.pixels[i] | first.pixels[i + 1] | first.pixels[i + 2]) != 0;
  }
  EXPECT_EQ(lit, 0u) << "the window before its first frame is not black";
}

// The question box a newcomer meets first, the quick load's, as the
// sample's art draws it: one frame around the box whose parts join without
// a line through the box or its text, and buttons that say はい and いいえ
// (checked by eye once).
TEST_F(SampleGameProgramTest, TheQuickLoadQuestionShowsAWholeFrameAndWordedButtons) {
  // To the story's choice, a quick save there, and the quick load's
  // question on the next page, open and still.
  ASSERT_EQ(Play("31 move 640 208\n33 click 640 208\n89 click 640 600\n118 click 640 600\n148 click 640 600\n"
                 "178 click 640 600\n229 key shift+f1\n240 move 640 272\n242 click 640 272\n300 key f1\n"
                 "330 snapshot question\n340 click 581 392\n360 quit\n"),
            std::vector<std::string>{});
  const tools::PngPicture shown = Snapshot("question");
  ASSERT_EQ(shown.width, 1280u);
  ASSERT_EQ(shown.height, 720u);
  // The middle of the screen, where the box stands.
  const int32_t left = 420, top = 270, width = 440, height = 180;
  Surface box;
  ASSERT_EQ(box.Create(width, height, 32, 0), 0);
  for (int32_t y = 0; y < height; ++y) {
    std::memcpy(box.GetScanLine(y), &shown.pixels[(size_t(top + y) * shown.width + size_t(left)) * 4],
                size_t(width) * 4);
  }
  test::ExpectGolden(box, "sample_quick_load_question", "game");
}

// The state inside a save file, changed in place and written back around
// the same information part; false when the file does not read.
bool RewriteSavedState(const fs::path& file,
                       const std::function<void(std::vector<uint8_t>&, const GameSaveStateLayout&)>& change) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  in.close();
  SaveFileInfo info;
  std::vector<uint8_t> blob;
  GameSaveStateLayout layout;
  if (!ReadSaveFileInfo(bytes, info) || ParseSaveFile(bytes, blob) != kSaveFileOk ||
      !SplitGameSaveState(blob, layout) || !layout.withFrame)
    return false;
  change(blob, layout);
  const std::vector<uint8_t> rewritten = BuildSaveFile(info, blob, true);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(rewritten.data()), std::streamsize(rewritten.size()));
  return bool(out);
}

void PutU32(std::vector<uint8_t>& blob, uint64_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) blob[size_t(at) + size_t(i)] = uint8_t(value >> (8 * i));
}

// The quick save's file in the player's data folder, when there is one.
std::optional<fs::path> QuickSaveFile(const fs::path& data) {
  std::error_code error;
  if (!fs::exists(data, error)) return std::nullopt;
  for (const auto& entry : fs::recursive_directory_iterator(data, error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("DATA11", 0) == 0 && entry.path().extension() == ".SAV") return entry.path();
  }
  return std::nullopt;
}

// A quick save made at the story's choice (Shift+F1), whose frame block is
// then changed where only the load itself would find it out, is loaded
// back from the next page (F1, then a click where the question's はい
// stands). A save the load cannot take is refused before the story is
// left: the next page stays on the screen, the player's clicks read on in
// the same story, and its frame is still there just before the player
// quits. The save as it was written loads, and the choice is taken again.
TEST_F(SampleGameProgramTest, AQuickSaveTheLoadCannotTakeIsRefusedAndTheStoryGoesOn) {
  const testing::ScopedEnv home("XDG_DATA_HOME", (folder_ / "data").string());
  const std::string input =
      "31 move 640 208\n33 click 640 208\n89 click 640 600\n118 click 640 600\n148 click 640 600\n"
      "178 click 640 600\n229 key shift+f1\n240 move 640 272\n242 click 640 272\n300 key f1\n340 click 581 392\n"
      "400 snapshot after\n420 move 640 600\n440 move 640 272\n442 click 640 272\n520 quit\n";
  using Entries = std::vector<int32_t>;
  using Change = std::function<void(std::vector<uint8_t>&, const GameSaveStateLayout&)>;
  // The frame block opens with the module state: u32 count of the run
  // stack's modules, each name as u16 length and its bytes, the resident
  // list, the call stack, then u32 the current module's index and u32 the
  // read position in its text. The frame's scalars follow, the resume
  // point first.
  const Entries notTaken{-1}, taken{1};
  const std::vector<Entries> refused{notTaken, taken}, loaded{notTaken, taken, notTaken, taken};
  const struct {
    const char* name;
    Change change;
    std::vector<Entries> seen;  // the history's choice entries, as they changed
  } cases[] = {
      {"as saved", [](std::vector<uint8_t>&, const GameSaveStateLayout&) {}, loaded},
      {"a resume point of 99",
       [](std::vector<uint8_t>& blob, const GameSaveStateLayout& l) {
         PutU32(blob, l.frameBlock + l.frame.records, 99);
       },
       refused},
      {"a module the game does not have",
       [](std::vector<uint8_t>& blob, const GameSaveStateLayout& l) { blob[size_t(l.frameBlock) + 4 + 2] = '~'; },
       refused},
      {"a read position past the module's text",
       [](std::vector<uint8_t>& blob, const GameSaveStateLayout& l) {
         PutU32(blob, l.frameBlock + l.frame.records - 4, 0x7FFFFFF0u);
       },
       refused},
      {"a current module the state does not list",
       [](std::vector<uint8_t>& blob, const GameSaveStateLayout& l) {
         PutU32(blob, l.frameBlock + l.frame.records - 8, 7);
       },
       refused},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ignored;
    fs::remove_all(folder_ / "data", ignored);
    std::vector<platform::ScriptedEvent> events;
    std::string error;
    ASSERT_TRUE(platform::ParseScriptedInput(input, events, &error)) << error;
    platform::ScriptedRun run(std::move(events), true, folder_.string());
    testing::ProgramObjects program;
    GameApplication app;
    std::vector<Entries> seen;
    bool changed = false, rewritten = false, storyBeforeQuit = false;
    uint32_t frame = 0;
    RunInput(app, run, [&] {
      ++frame;
      // The save is changed once it is on disk, before the load reads it.
      if (!changed) {
        if (const auto file = QuickSaveFile(folder_ / "data")) {
          changed = true;
          rewritten = RewriteSavedState(*file, c.change);
        }
      }
      const Entries now = HistoryChoices(app);
      if (!now.empty() && (seen.empty() || seen.back() != now)) seen.push_back(now);
      if (frame == 510) storyBeforeQuit = !now.empty();
    });
    EXPECT_TRUE(rewritten) << "the quick save was made and read";
    EXPECT_EQ(seen, c.seen);
    EXPECT_TRUE(storyBeforeQuit) << "the story's frame is gone before the player quits";
    // The screen after the load's answer shows a page, not a black screen.
    const tools::PngPicture after = Snapshot("after");
    size_t lit = 0;
    for (size_t i = 0; i < after.pixels.size(); i += 4)
      lit += (after.pixels[i] | after.pixels[i + 1] | after.pixels[i + 2]) != 0;
    EXPECT_GT(lit, after.pixels.size() / 4 / 8) << "the screen is black";
  }
}

// The bar a newcomer sees under every page, and the system menu a right
// click opens: each of the bar's buttons and each of the menu's items says
// in words what it does (checked by eye once).
TEST_F(SampleGameProgramTest, TheBarsButtonsAndTheMenusItemsSayWhatTheyDo) {
  // The story's first page with the pointer on the bar's first button,
  // which shows the bar; then the menu at (400, 300), its default item (the
  // sixth, the save screen) under the pointer.
  ASSERT_EQ(Play("31 move 640 208\n33 click 640 208\n80 move 690 704\n90 snapshot page\n92 rclick 400 300\n"
                 "112 snapshot menu\n114 quit\n"),
            std::vector<std::string>{});
  ExpectPartGolden("page", 640, 684, 640, 36, "sample_bar_buttons");
  ExpectPartGolden("menu", 316, 127, 168, 350, "sample_system_menu");
}

// The story's page before its choice writes "もう一度" with the page
// command [font 30 0xFFE0A0]: a warm cream, red in the colour's high byte
// (its letters' cores lean red, never blue), bigger than the white text
// around it (checked by eye once).
TEST_F(SampleGameProgramTest, APageFontColourIsReadRedGreenBlue) {
  ASSERT_EQ(Play("31 move 640 208\n33 click 640 208\n89 click 640 600\n118 click 640 600\n148 click 640 600\n"
                 "178 click 640 600\n225 snapshot choice\n230 quit\n"),
            std::vector<std::string>{});
  const tools::PngPicture shown = Snapshot("choice");
  ASSERT_EQ(shown.width, 1280u);
  int32_t warmest = -255, coldest = -255;
  for (int32_t y = 572; y < 608; ++y)
    for (int32_t x = 34; x < 150; ++x) {
      const uint8_t* p = &shown.pixels[(size_t(y) * shown.width + size_t(x)) * 4];
      warmest = std::max(warmest, int32_t(p[2]) - int32_t(p[0]));
      coldest = std::max(coldest, int32_t(p[0]) - int32_t(p[2]));
    }
  EXPECT_GE(warmest, 80) << "no cream letters";
  EXPECT_LE(coldest, 40) << "blue letters";
  ExpectPartGolden("choice", 30, 570, 280, 40, "sample_cream_words");
}

// The settings key (C) on the story's first page, in a game that ships no
// settings scene of its own (the sample has none): the program's own
// settings sheet opens, and once it is closed the page waits on and the
// player's clicks read on to the story's choice.
TEST_F(SampleGameProgramTest, TheSettingsKeyOpensTheProgramsSheetAndTheStoryGoesOn) {
  bool atTheChoice = false;
  int sheetsOpened = 0;
  EXPECT_EQ(Play("31 move 640 208\n33 click 640 208\n60 key c\n89 click 640 600\n118 click 640 600\n"
                 "148 click 640 600\n178 click 640 600\n240 quit\n",
                 [&](GameApplication& app) {
                   if (!app.settingsSheetOpened) app.settingsSheetOpened = [&](platform::WindowId) { ++sheetsOpened; };
                   atTheChoice = atTheChoice || !HistoryChoices(app).empty();
                 }),
            std::vector<std::string>{});
  EXPECT_EQ(sheetsOpened, 1) << "the program's settings sheet";
  EXPECT_TRUE(atTheChoice) << "the story ended at the settings key";
}

}  // namespace
}  // namespace orrivel
