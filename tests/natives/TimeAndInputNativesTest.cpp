// Natives 538-592 driven from assembled scripts over a headless machine:
// the clock, the scripts' stopwatches beside a frame's own, the action map,
// the keyboard, the mouse, the cursor and the joystick.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HeadlessMachine.h"
#include "base/ActionMap.h"
#include "base/Application.h"
#include "base/DefaultActionBindings.h"
#include "base/InputManager.h"
#include "base/JoystickSlots.h"
#include "base/SystemInfoProvider.h"
#include "display/D3DImage.h"
#include "display/DisplayScreenDevice.h"
#include "platform/SoftSurface.h"
#include "raster/Image.h"
#include "frame/TimerArray.h"
#include "natives/AppNativePort.h"
#include "natives/GameControlHost.h"
#include "natives/NativeHarness.h"
#include "natives/ProcessObjects.h"
#include "platform/Clock.h"
#include "platform/KeyTable.h"

namespace orrivel {
namespace {

using testing::Arg;
using testing::NativeCall;
using testing::NativeHarness;

// The local time of a fixed moment; nothing else is asked of it here.
class FixedTime : public SystemInfoProvider {
 public:
  // The first five values of this fixed moment are what GetLocalTimeFields is expected to write,
  // in order; the two after them are never reported.
  platform::LocalTime Now() override { return platform::LocalTime{2026, 12, 10, 7, 45, 59, 4}; }
  MachineFacts Machine() override { return {}; }
  std::vector<MonitorRecord> Monitors() override { return {}; }
  const ProcessorInfo& Processor() override { return CurrentSystemInfoProvider().Processor(); }
  uint32_t CpuClockMhz() override { return 0; }
  InputFacts Input() override { return {}; }
  DisplayFacts Display() override { return {}; }
  std::vector<DriveFacts> Drives() override { return {}; }
  std::optional<std::vector<std::string>> WindowTitles() override { return std::nullopt; }
  std::optional<std::vector<std::string>> Processes(bool) override { return std::nullopt; }
};

// A picture with a surface to show, as a cursor needs; nothing draws it.
class PictureImage : public Image {
 public:
  // Only the size is set, because nothing reads pixels from it; a 64 by 16 picture serves the
  // cursor tests as four 16-wide frames side by side.
  PictureImage(int32_t width, int32_t height) {
    width_ = width;
    height_ = height;
  }
  uint8_t GetKind() const override { return 4; }
  // There is no pixel memory: bits and scan lines are null, so the only thing this image offers to
  // show is the surface from GetDirectDrawSurface.
  uint8_t* GetBits() override { return nullptr; }
  uint8_t* GetScanLine(int32_t) override { return nullptr; }
  int SetColorKeyRgb(uint8_t, uint8_t, uint8_t) override { return 1; }
  int SetColorKeyAt(int32_t, int32_t) override { return 1; }
  int ClearColorKey() override { return 0; }
  int Restore(uint8_t) override { return 0; }
  bool SetClipRect(const Rect*) override { return true; }
  bool ClipToClipRect(Rect*) override { return true; }
  // The surface is a member, so it lasts exactly as long as the picture; the tests keep the
  // picture alive for as long as any scene object made from it.
  platform::SoftSurface* GetDirectDrawSurface() override { return &surface_; }

 private:
  platform::SoftSurface surface_;
};

// HeadlessMachine supplies the clock, the input source and the backend that the tests use
// unqualified.
class TimeAndInputNatives : public ::testing::Test, protected test::HeadlessMachine {
 protected:
  // The action map is created with 20 actions, which is why action 20 is refused later. The cursor
  // starts at (100, 50), the position GetCursorClientPos reads first. The harness is built last,
  // after the control host has been attached to the app and the map.
  TimeAndInputNatives() {
    JoystickSlots::Reset();
    previousObjects_ = SetProcessObjects(&objects);
    previousPort_ = SetAppPort(&port);
    app = std::make_unique<Application>();
    EXPECT_EQ(app->input->CreateDevices(1), 0);
    // The input manager keeps the pointer in app->cursorX and app->cursorY, so tests can move the
    // pointer by writing those fields directly.
    app->input->SetCursorPositionTarget(&app->cursorX, &app->cursorY);
    app->input->Activate();
    EXPECT_EQ(app->input->CreateActionMap(20, &map), 0);
    InstallDefaultBindings(*map);
    app->cursorX = 100;
    app->cursorY = 50;
    objects.ControlHost().Attach(app.get(), map, nullptr);
    harness = std::make_unique<NativeHarness>();
  }
  // The control host is detached while the app it was given still exists. The previous port and
  // process objects are reinstalled so that later tests see their own.
  ~TimeAndInputNatives() override {
    harness.reset();  // its host's image cursor goes while the mouse is there
    objects.ControlHost().Detach();
    app.reset();
    SetAppPort(previousPort_);
    SetProcessObjects(previousObjects_);
    JoystickSlots::Reset();
  }

  // One frame of the devices after the test set the keys and buttons.
  void Frame() { app->input->Update(); }
  // A native that did not run fails the test but still returns its result. Tests that need the out
  // cells, or need to see a call that did not run, use harness->Call directly.
  int32_t Call(const char* name, const std::vector<Arg>& args = {}) {
    NativeCall call = harness->Call(name, args);
    EXPECT_TRUE(call.Ran()) << name;
    return call.Result();
  }

  // These are the instances installed process-wide for the fixture's lifetime; the control host is
  // attached to app and map.
  ProcessObjects objects;
  AppNativePort port;
  std::unique_ptr<Application> app;
  ActionMap* map = nullptr;
  std::unique_ptr<NativeHarness> harness;

 private:
  // These hold what was installed before the constructor ran, for the destructor to put back.
  ProcessObjects* previousObjects_ = nullptr;
  AppNativePort* previousPort_ = nullptr;
};

// GetTicks reads the machine clock, so the clock must stand at 5000 before the advance for 1234
// more to give 6234.
TEST_F(TimeAndInputNatives, TicksAndTheFiveLocalTimeFields) {
  clock.Advance(1234);
  EXPECT_EQ(Call("GetTicks"), 6234);
  FixedTime time;
  // This provider is current only until scoped leaves, at the end of the test.
  ScopedSystemInfoProvider scoped(time);
  NativeCall call = harness->Call("GetLocalTimeFields", {Arg::OutInt(), Arg::OutInt(), Arg::OutInt(), Arg::OutInt(),
                                                         Arg::OutInt()});
  ASSERT_TRUE(call.Ran());
  EXPECT_EQ(call.result, 0u);
  // Out cells are keyed by argument position: the five outputs receive FixedTime's first five
  // values.
  EXPECT_EQ(call.ints, (std::map<size_t, uint32_t>{{0, 2026}, {1, 12}, {2, 10}, {3, 7}, {4, 45}}));
}

// The scripts' stopwatches are the process-wide array; a frame's own array
// keeps running whatever the scripts do to theirs.
TEST_F(TimeAndInputNatives, StopwatchesAreTheProcessWideArrayAndLeaveTheFramesAlone) {
  // This is the array the script natives act on. frameTimers below stands beside it and is never
  // handed to a native.
  TimerArray& timers = objects.Timers();
  // A count of 0 leaves the array empty and answers kNoTimers, so starting timer 0 then answers 0.
  EXPECT_EQ(Call("TimerArrayCreate", {Arg::Int(0)}), TimerArray::kNoTimers);
  EXPECT_EQ(timers.Count(), 0);
  EXPECT_EQ(Call("TimerStart", {Arg::Int(0)}), 0);  // nothing to start

  TimerArray frameTimers;
  ASSERT_EQ(frameTimers.Create(2), TimerArray::kOk);
  // Only the low 16 bits of 0x10003 are taken as the count, giving 3 timers; a successful start
  // answers 1.
  EXPECT_EQ(Call("TimerArrayCreate", {Arg::Int(0x10003)}), TimerArray::kOk);  // 16 bits count
  EXPECT_EQ(timers.Count(), 3);
  EXPECT_EQ(Call("TimerStart", {Arg::Int(1)}), 1);
  clock.Advance(40);
  EXPECT_EQ(Call("TimerElapsed", {Arg::Int(1)}), 40);
  EXPECT_EQ(Call("TimerSetElapsed", {Arg::Int(1), Arg::Int(500)}), 0);
  EXPECT_EQ(Call("TimerElapsed", {Arg::Int(1)}), 500);
  // Index 3 lies past a 3-timer array: reading it answers 0 and setting it answers 0.
  EXPECT_EQ(Call("TimerElapsed", {Arg::Int(3)}), 0);  // past the array
  EXPECT_EQ(Call("TimerSetElapsed", {Arg::Int(3), Arg::Int(9)}), 0);

  // Paused twice, resumed twice before it counts again.
  Call("TimerPause", {Arg::Int(1)});
  // Pauses are counted. After the value is set to 500, 200 ticks pass across the first resume
  // without moving it; only the second resume lets the next 10 count, giving 510.
  Call("TimerPause", {Arg::Int(1)});
  clock.Advance(100);
  Call("TimerResume", {Arg::Int(1)});
  clock.Advance(100);
  EXPECT_EQ(Call("TimerElapsed", {Arg::Int(1)}), 500);
  Call("TimerResume", {Arg::Int(1)});
  clock.Advance(10);
  EXPECT_EQ(Call("TimerElapsed", {Arg::Int(1)}), 510);

  // Pausing all reaches only the process-wide array; the frame's array keeps running.
  Call("TimerPauseAll");
  EXPECT_TRUE(timers.AllPaused());
  EXPECT_FALSE(frameTimers.AllPaused());
  clock.Advance(30);
  EXPECT_EQ(Call("TimerElapsed", {Arg::Int(1)}), 510);
  // The frame's timer 0 was never started yet counts every advance since it was created: 40 + 100
  // + 100 + 10 + 30 = 280.
  EXPECT_EQ(frameTimers.Elapsed(0), 40u + 200u + 10u + 30u);
  Call("TimerResumeAll");
  EXPECT_FALSE(timers.AllPaused());
  clock.Advance(5);
  // The 30 ticks under pause-all are skipped: 510 + 5 = 515.
  EXPECT_EQ(Call("TimerElapsed", {Arg::Int(1)}), 515);

  // Freeing the scripts' array leaves the frame's timers counting.
  EXPECT_EQ(Call("TimerArrayCreate", {Arg::Int(0)}), TimerArray::kNoTimers);
  // Emptying the scripts' array leaves the frame's two timers in place.
  EXPECT_EQ(frameTimers.Count(), 2);
}

TEST_F(TimeAndInputNatives, ActionQueriesAndBindingCodes) {
  // Nothing pressed: every query answers no.
  Frame();
  // The two arguments bound a range of action numbers; the answer is a pressed action in that
  // range, or -1 when there is none.
  EXPECT_EQ(Call("FindPressedAction", {Arg::Int(0), Arg::Int(19)}), -1);
  EXPECT_EQ(Call("FindHeldAction", {Arg::Int(0), Arg::Int(19)}), -1);

  source.SetKey(platform::DIK_ESCAPE, true);  // cancel (5)
  source.SetKey(platform::DIK_DOWN, true);    // navigation 1
  Frame();
  EXPECT_EQ(Call("IsActionPressed", {Arg::Int(5)}), 1);
  // With actions 1 and 5 both pressed, the range from 2 finds 5 and the range from 0 finds 1, so
  // the lowest pressed action in the range wins. A start above the end, as in (5, 4), finds
  // nothing.
  EXPECT_EQ(Call("FindPressedAction", {Arg::Int(2), Arg::Int(19)}), 5);
  EXPECT_EQ(Call("FindPressedAction", {Arg::Int(0), Arg::Int(19)}), 1);
  EXPECT_EQ(Call("FindPressedAction", {Arg::Int(6), Arg::Int(19)}), -1);
  EXPECT_EQ(Call("FindPressedAction", {Arg::Int(5), Arg::Int(4)}), -1);  // empty range
  // Pressed holds only for the first frame a key is down; on this second frame action 5 answers
  // only as held.
  Frame();  // held now, no longer new
  EXPECT_EQ(Call("IsActionPressed", {Arg::Int(5)}), 0);
  EXPECT_EQ(Call("FindHeldAction", {Arg::Int(2), Arg::Int(19)}), 5);

  // Setting, adding and changing, with each refusal.
  EXPECT_EQ(Call("SetActionBinding", {Arg::Int(7), Arg::Int(0), Arg::Int(0x1F)}), 0);
  // Action 20 is refused (1) by a map of actions 0 to 19. A second argument of 9 to
  // AddActionBinding is refused with 2, where 1 is accepted.
  EXPECT_EQ(Call("SetActionBinding", {Arg::Int(20), Arg::Int(0), Arg::Int(0x1F)}), 1);
  EXPECT_EQ(Call("AddActionBinding", {Arg::Int(7), Arg::Int(9), Arg::Int(0x1F)}), 2);
  EXPECT_EQ(Call("AddActionBinding", {Arg::Int(7), Arg::Int(1), Arg::Int(2)}), 0);
  EXPECT_EQ(Call("ChangeActionBinding", {Arg::Int(7), Arg::Int(0), Arg::Int(0x20), Arg::Int(0x21)}), 3);
  EXPECT_EQ(Call("ChangeActionBinding", {Arg::Int(7), Arg::Int(0), Arg::Int(0x1F), Arg::Int(0x21)}), 0);
  // Every key is released, with a frame between, so that the press of 0x21 is new on the next
  // frame.
  source.ReleaseAllKeys();
  Frame();
  source.SetKey(0x21, true);
  Frame();
  EXPECT_EQ(Call("IsActionPressed", {Arg::Int(7)}), 1);
  // Clearing removes every binding of action 7; action 25, outside the map, answers 1.
  EXPECT_EQ(Call("ClearAction", {Arg::Int(7)}), 0);
  EXPECT_EQ(map->CountBindings(7, -1), 0u);
  EXPECT_EQ(Call("ClearAction", {Arg::Int(25)}), 1);
}

// Natives 555-566 are 548 and 549 for actions 4, 5, 0, 1, 2 and 3.
TEST_F(TimeAndInputNatives, TheFixedActionNativesNameTheirActions) {
  // Each row pairs the fixed query and clear natives with their action and the key the default
  // bindings give it.
  struct Row {
    const char* pressed;
    const char* clear;
    uint32_t action;
    uint8_t key;
  };
  const Row rows[] = {
      {"QueryActionState4", "ClearAction4", 4, platform::DIK_RETURN},
      {"IsAction5Pressed", "ClearAction5", 5, platform::DIK_ESCAPE},
      {"IsAction0Pressed", "ClearAction0", 0, platform::DIK_UP},
      {"IsAction1Pressed", "ClearAction1", 1, platform::DIK_DOWN},
      {"IsAction2Pressed", "ClearAction2", 2, platform::DIK_LEFT},
      {"IsAction3Pressed", "ClearAction3", 3, platform::DIK_RIGHT},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.pressed);
    source.ReleaseAllKeys();
    Frame();
    EXPECT_EQ(Call(row.pressed), 0);
    source.SetKey(row.key, true);
    Frame();
    EXPECT_EQ(Call(row.pressed), 1);
    for (const Row& other : rows) {
      if (other.action != row.action) {
        EXPECT_EQ(Call(other.pressed), 0) << other.pressed;
      }
    }
    EXPECT_EQ(Call(row.clear), 0);
    EXPECT_EQ(map->CountBindings(row.action, -1), 0u);
    // The query answers 0 straight after the clear, with the key still down and no frame run.
    // Because the map is shared across rows, earlier rows' actions stay cleared, which also keeps
    // the other-row checks at 0.
    EXPECT_EQ(Call(row.pressed), 0);
  }
}

TEST_F(TimeAndInputNatives, SkipKeyFollowsThePlayersSettingAndKeysAnswerDirectly) {
  struct Row {
    uint8_t setting;
    uint8_t key;
    int32_t pressed;
  };
  const Row rows[] = {
      {0, platform::DIK_LCONTROL, 0}, {0, platform::DIK_RCONTROL, 0}, {0, platform::DIK_LSHIFT, 1},
      {0, platform::DIK_RSHIFT, 1},   {1, platform::DIK_LCONTROL, 1}, {1, platform::DIK_RCONTROL, 1},
      {1, platform::DIK_LSHIFT, 0},   {1, platform::DIK_RSHIFT, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << "setting " << int(row.setting) << " key " << int(row.key));
    // Traced through the rows: a setting of 0 makes either shift key the skip key, and a setting
    // of 1 makes either control key the skip key.
    port.appConfig[130] = row.setting;
    source.ReleaseAllKeys();
    Frame();
    source.SetKey(row.key, true);
    Frame();
    EXPECT_EQ(Call("IsSkipKeyPressed"), row.pressed);
    EXPECT_EQ(Call("IsSkipKeyDown"), row.pressed);
    // On the next frame with the key still held, pressed drops to 0 while down keeps the row's
    // answer.
    Frame();
    EXPECT_EQ(Call("IsSkipKeyPressed"), 0);
    EXPECT_EQ(Call("IsSkipKeyDown"), row.pressed);
  }

  source.ReleaseAllKeys();
  Frame();
  source.SetKey(0x2C, true);  // Z
  Frame();
  // Only the low byte of the key number counts, so 0x12C asks for 0x2C.
  EXPECT_EQ(Call("IsKeyPressed", {Arg::Int(0x12C)}), 1);  // the byte counts
  EXPECT_EQ(Call("IsKeyDown", {Arg::Int(0x2C)}), 1);
  EXPECT_EQ(Call("IsKeyDown", {Arg::Int(0x2D)}), 0);
  Frame();
  EXPECT_EQ(Call("IsKeyPressed", {Arg::Int(0x2C)}), 0);

  // The state bytes are the lock keys; the fourth the repeat switch.
  source.SetLock(platform::VK_CAPITAL, true);
  // With caps lock on, only byte B reads 1. The fourth byte takes only its low byte, so 0x100
  // switches auto-repeat off and 1 switches it back on.
  app->input->Keyboard()->RefreshLockStates();
  EXPECT_EQ(Call("GetKeyboardByteA"), 0);
  EXPECT_EQ(Call("GetKeyboardByteB"), 1);
  EXPECT_EQ(Call("GetKeyboardByteC"), 0);
  EXPECT_EQ(Call("SetKeyboardByteD", {Arg::Int(0x100)}), 0);
  EXPECT_FALSE(app->input->Keyboard()->AutoRepeatCounts());
  EXPECT_EQ(Call("SetKeyboardByteD", {Arg::Int(1)}), 0);
  EXPECT_TRUE(app->input->Keyboard()->AutoRepeatCounts());
  EXPECT_EQ(Call("KeyboardQueryCode", {Arg::Int(0x2C)}), 0);
}

TEST_F(TimeAndInputNatives, CursorShapesPositionsAndTheImageCursor) {
  // 0-12 the system's shapes, 13 and above the program's cursors 120-123.
  source.AddResourceCursor(121);
  // Shape 3 shows system cursor 0x100 + 3. Shape 13 is program cursor 120, so shape 14 shows 121
  // as 0x10000 + 121, and the mouse records 14 as the shape.
  EXPECT_EQ(Call("SetCursorShape", {Arg::Int(3)}), 0);
  EXPECT_EQ(source.ShownCursor(), 0x100u + 3);
  EXPECT_EQ(Call("SetCursorShape", {Arg::Int(14)}), 0);
  EXPECT_EQ(source.ShownCursor(), 0x10000u + 121);
  EXPECT_EQ(app->input->Mouse()->CursorShape(), 14);

  // The recorded position, a move, and whether the pointer is on the game.
  NativeCall call = harness->Call("GetCursorClientPos", {Arg::OutInt(), Arg::OutInt()});
  EXPECT_EQ(call.ints, (std::map<size_t, uint32_t>{{0, 100}, {1, 50}}));
  EXPECT_EQ(Call("GetCursorInClient"), 1);
  // The game size is set first, so that (300, 200) falls on the game and the move reaches the
  // backend.
  app->gameWidth = 1280;
  app->gameHeight = 720;
  EXPECT_EQ(Call("SetCursorClientPos", {Arg::Int(300), Arg::Int(200)}), 0);
  EXPECT_EQ(app->cursorX, 300);
  EXPECT_EQ(app->cursorY, 200);
  EXPECT_FALSE(backend.CursorMoves().empty());
  // A negative x is still accepted (0), but the pointer is then off the game. The next lines put
  // it back at (300, 200) for the image-cursor positions below.
  EXPECT_EQ(Call("SetCursorClientPos", {Arg::Int(-5), Arg::Int(200)}), 0);
  EXPECT_EQ(Call("GetCursorInClient"), 0);
  app->cursorX = 300;
  app->cursorY = 200;

  // The image cursor, from the display's scene objects: one without a
  // picture cannot serve; one with a picture follows the pointer; a deleted
  // one is no cursor; a cursor shape or handle 0 turns it off.
  auto display = std::make_unique<DisplayScreenDevice>();
  // This local shadows the fixture's ProcessObjects member; the display itself is owned by the app
  // from here on.
  DisplayScreenDevice& objects = *display;
  app->SetScreenDevice(std::move(display));
  PictureImage picture(64, 16);
  uint32_t bare = 0;
  uint32_t drawn = 0;
  // bare gets no picture. drawn shows the 64 by 16 picture through a 16 by 16 frame at its left
  // edge.
  ASSERT_EQ(objects.CreateSceneObject<D3DImage>(&bare, 1, [](D3DImage&) { return 0; }), 0);
  const Rect frame{0, 0, 16, 16};
  ASSERT_EQ(objects.CreateSceneObject<D3DImage>(&drawn, 1,
                                                [&](D3DImage& image) { return image.Create(&picture, &frame, 0, 0); }),
            0);
  auto* drawnImage = static_cast<D3DImage*>(objects.GetSceneObject(drawn));
  Call("GetTicks");
  GameScriptHost& host = harness->Host();
  // The cells are written into a block of script space and the native table entry at gameNumber +
  // 3 is called on them, so the natives see raw 32-bit cells; the block is freed afterwards.
  auto direct = [&host](uint32_t gameNumber, const std::vector<uint32_t>& cells) {
    const uint32_t block = host.Space().Allocate(cells.size() * 4);
    for (size_t i = 0; i < cells.size(); ++i) host.Space().Write32(block + uint32_t(i) * 4, cells[i]);
    NativeArgs args(host.Space(), nullptr, block);
    const uint32_t result = host.Natives()[gameNumber + 3](args);
    host.Space().Free(block);
    return int32_t(result);
  };
  MouseDevice& mouse = *app->input->Mouse();
  // The cells are handle, frame count, ticks per frame, ping-pong, hot spot x and hot spot y. The
  // image without a picture answers 1 and sets no cursor.
  EXPECT_EQ(direct(577, {bare, 4, 100, 1, 2, 3}), 1);
  EXPECT_EQ(mouse.ImageCursor(), nullptr);
  EXPECT_EQ(direct(577, {drawn, 4, 100, 0x100, 2, 3}), 0);  // the ping-pong cell is a byte
  ASSERT_NE(mouse.ImageCursor(), nullptr);
  EXPECT_TRUE(mouse.ImageCursorVisible());
  mouse.UpdateImageCursor();
  // The picture stands at the pointer less the hot spot: (300 - 2, 200 - 3).
  EXPECT_EQ(drawnImage->GetX(), 300 - 2);
  EXPECT_EQ(drawnImage->GetY(), 200 - 3);
  // 250 ticks at 100 per frame gives frame 2, whose source starts at 2 * 16 = 32.
  clock.Advance(250);  // the third of four frames
  mouse.UpdateImageCursor();
  EXPECT_EQ(drawnImage->SourceRect(), (Rect{32, 0, 48, 16}));
  // Native 576 with 0 turns the cursor off; 577 then accepts the same image with zero cells.
  EXPECT_EQ(direct(576, {0}), 0);
  EXPECT_EQ(mouse.ImageCursor(), nullptr);
  EXPECT_EQ(direct(577, {drawn, 0, 0, 0, 0, 0}), 0);
  ASSERT_NE(mouse.ImageCursor(), nullptr);
  // Deleted behind the mouse's back: the cursor goes quiet, then refuses.
  EXPECT_EQ(objects.RemoveSceneObject(drawn), 0);
  // After its scene object is removed, an update leaves the cursor alone, and naming the removed
  // handle answers 3 and clears the cursor.
  mouse.UpdateImageCursor();
  EXPECT_EQ(direct(577, {drawn, 4, 100, 1, 2, 3}), 3);
  EXPECT_EQ(mouse.ImageCursor(), nullptr);
  EXPECT_EQ(direct(577, {0, 0, 0, 0, 0, 0}), 0);
  EXPECT_EQ(mouse.ImageCursor(), nullptr);
}

// A hot spot anywhere in the cells' range: the cursor's picture stands at
// the pointer less the hot spot, worked out in 32 bits as the cells wrap,
// frame after frame of the devices.
TEST_F(TimeAndInputNatives, AnImageCursorsHotSpotAtTheCellsEdgeWraps) {
  // The pointer is at (100, 50). For the first row, 100 - 0x7FFFFFF0 wraps to 0x80000074 and 50 -
  // 0x7FFFFFF0 wraps to 0x80000042; INT32_MIN from 100 gives 0x80000064.
  auto display = std::make_unique<DisplayScreenDevice>();
  DisplayScreenDevice& objects = *display;
  app->SetScreenDevice(std::move(display));
  PictureImage picture(64, 16);
  uint32_t drawn = 0;
  const Rect frame{0, 0, 16, 16};
  ASSERT_EQ(objects.CreateSceneObject<D3DImage>(&drawn, 1,
                                                [&](D3DImage& image) { return image.Create(&picture, &frame, 0, 0); }),
            0);
  auto* image = static_cast<D3DImage*>(objects.GetSceneObject(drawn));
  app->cursorX = 100;
  app->cursorY = 50;
  struct Row {
    int32_t hotX, hotY;
    int32_t x, y;  // where the picture stands
  };
  const Row rows[] = {
      {0x7FFFFFF0, 0x7FFFFFF0, int32_t(0x80000074u), int32_t(0x80000042u)},
      {-0x7FFFFFF0, -0x7FFFFFF0, int32_t(0x80000054u), int32_t(0x80000022u)},
      {INT32_MIN, INT32_MAX, int32_t(0x80000064u), int32_t(0x80000033u)},
      {INT32_MAX, INT32_MIN, int32_t(0x80000065u), int32_t(0x80000032u)},
      {2, 3, 98, 47},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << "hot spot " << row.hotX << ", " << row.hotY);
    NativeCall call = harness->Call("SetImageCursor", {Arg::Int(int32_t(drawn)), Arg::Int(4), Arg::Int(100),
                                                       Arg::Int(1), Arg::Int(row.hotX), Arg::Int(row.hotY)});
    ASSERT_TRUE(call.Ran());
    ASSERT_EQ(call.Result(), 0);
    // Three steps of 150 ticks run through the frames of 100 ticks, and the position has to hold
    // on every device frame.
    for (int step = 0; step < 3; ++step) {
      clock.Advance(150);
      Frame();
      EXPECT_EQ(image->GetX(), row.x);
      EXPECT_EQ(image->GetY(), row.y);
    }
  }
  // The test ends with no image cursor set when the fixture tears down.
  EXPECT_EQ(Call("SetImageCursor", {Arg::Int(0), Arg::Int(0), Arg::Int(0), Arg::Int(0), Arg::Int(0), Arg::Int(0)}), 0);
}

TEST_F(TimeAndInputNatives, MouseButtonsAndTheWheel) {
  struct Row {
    const char* pressed;
    const char* down;
    uint32_t bit;
  };
  // Buttons 0, 1 and 2 are bits 1, 2 and 4 of the source's button mask.
  const Row rows[] = {
      {"QueryInputDevice0", "IsMouseButton0Down", 1},
      {"QueryInputDevice1", "IsMouseButton1Down", 2},
      {"IsMouseButton2Pressed", "IsMouseButton2Down", 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.pressed);
    source.SetMouseButtons(0);
    Frame();
    source.SetMouseButtons(row.bit);
    Frame();
    for (const Row& other : rows) {
      // Only the row's button answers, both as pressed and as down, on its first frame.
      EXPECT_EQ(Call(other.pressed), &other == &row ? 1 : 0) << other.pressed;
      EXPECT_EQ(Call(other.down), &other == &row ? 1 : 0) << other.down;
    }
    Frame();
    EXPECT_EQ(Call(row.pressed), 0);
    EXPECT_EQ(Call(row.down), 1);
  }
  source.SetMouseButtons(0);

  // The wheel value goes to the optional output first.
  app->input->OnMouseWheel(uintptr_t(120) << 16);
  // The wheel delta sits in the high 16 bits: 120 up is written over the output's initial 7 and
  // answers 1. Down answers 0 whether its output is absent or 0.
  Frame();
  NativeCall up = harness->Call("GetWheelUp", {Arg::OutInt(7)});
  EXPECT_EQ(up.result, 1u);
  EXPECT_EQ(up.ints[0], 120u);
  EXPECT_EQ(Call("GetWheelDown", {Arg::Absent()}), 0);
  EXPECT_EQ(Call("GetWheelDown", {Arg::Int(0)}), 0);
  // -240 is carried as an unsigned 16-bit value in the high word and reads back signed as -240.
  app->input->OnMouseWheel(uintptr_t(uint16_t(-240)) << 16);
  Frame();
  NativeCall down = harness->Call("GetWheelDown", {Arg::OutInt(7)});
  EXPECT_EQ(down.result, 1u);
  EXPECT_EQ(int32_t(down.ints[0]), -240);

  // Off the game the mouse reports nothing.
  source.SetMouseButtons(1);
  // With x at -1 the pointer is off the game, so a held button 0 reads as not down.
  app->cursorX = -1;
  Frame();
  EXPECT_EQ(Call("IsMouseButton0Down"), 0);
}

TEST_F(TimeAndInputNatives, JoystickQueriesWithAndWithoutADevice) {
  // With no joystick plugged, every query answers 0.
  EXPECT_EQ(Call("GetJoystickValue"), 0);
  EXPECT_EQ(Call("IsJoystickButtonPressed", {Arg::Int(0)}), 0);
  EXPECT_EQ(Call("IsJoystickButtonDown", {Arg::Int(0)}), 0);

  platform::JoystickCaps caps;
  caps.buttons = 6;
  source.PlugJoystick(0, caps);
  ASSERT_EQ(app->input->AddJoystick(-1), 0);
  // With a device added, the value answers the six buttons given in caps.
  EXPECT_EQ(Call("GetJoystickValue"), 6);
  // The scripts name buttons by number; the stick held up is no button.
  source.SetJoystickButtons(0, 1u << 1);
  // Bit 1 is button 1. The stick at full deflection on the first axis turns none of the listed
  // numbers on.
  source.MoveJoystick(0, 32767, 0);
  Frame();
  EXPECT_EQ(Call("IsJoystickButtonPressed", {Arg::Int(1)}), 1);
  EXPECT_EQ(Call("IsJoystickButtonDown", {Arg::Int(1)}), 1);
  for (int32_t button : {0, 4, 5, 252, 255}) {
    EXPECT_EQ(Call("IsJoystickButtonDown", {Arg::Int(button)}), 0) << button;
    EXPECT_EQ(Call("IsJoystickButtonPressed", {Arg::Int(button)}), 0) << button;
  }
  // A second frame with the button held leaves it down but no longer pressed.
  Frame();
  EXPECT_EQ(Call("IsJoystickButtonPressed", {Arg::Int(1)}), 0);
  EXPECT_EQ(Call("IsJoystickButtonDown", {Arg::Int(1)}), 1);
}

}  // namespace
}  // namespace orrivel
