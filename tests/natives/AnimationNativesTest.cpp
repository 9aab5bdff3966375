// Natives 507 to 537 and the LAG sequence task: sequences played on a
// layer's sprite on an injected tick, the task natives' codes, releases that
// remove their tasks first, LAD header values, and the layouts read part by
// part.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <tuple>
#include <memory>
#include <string>
#include <vector>

#include "NativeHarness.h"
#include "NativeSession.h"
#include "base/TimerList.h"
#include "display/DrawObjectManager.h"
#include "elg/BmpWriter.h"
#include "layout/LayoutWriter.h"
#include "natives/GameControlHost.h"
#include "natives/LagAnimationTask.h"
#include "natives/ObjectPool.h"
#include "natives/ProcessObjects.h"
#include "natives/IntervalTask.h"
#include "natives/SoundNativesRig.h"
#include "platform/Clock.h"
#include "raster/SpriteList.h"
#include "resource/AnimationPlayer.h"
#include "resource/ImageLoaderManager.h"
#include "resource/LadAnimation.h"
#include "resource/LagAnimation.h"
#include "resource/LgmLayout.h"
#include "resource/LgmSpriteLayout.h"
#include "resource/LayoutTestFakes.h"
#include "resource/LayoutTestFolder.h"
#include "scene/CanvasDrawImage.h"
#include "scene/Control.h"
#include "scene/ControlFactory.h"
#include "scene/FrameStepper.h"
#include "scene/PictureFolder.h"
#include "scene/RasterSurfacePort.h"
#include "scene/SceneTestSupport.h"
#include "scene/SpriteCanvas.h"
#include "sound/BufferSound.h"
#include "sound/SoundTestRig.h"
#include "sound/StreamSound.h"

namespace orrivel::testing {
namespace {

// Encodes a flat 32-bit BMP of the given size with the tool writer. The tests that use it check
// only the picture's width and height, for example 4 against 2 in the placement test.
std::vector<uint8_t> Bitmap(int32_t width, int32_t height) { return tools::WriteFlatBmp32(width, height, 0x40); }
using tools::LagPlace;

// Four sequences: 0 shows pictures 0 and 1 (10 and 20 ms), 1 picture 1 for
// 5 ms, 2 a picture index past the two pictures, 3 is empty.
tools::LagDocument Animation() {
  tools::LagDocument document;
  document.SetSequenceCount(4);
  // Records are read in order, and a -1 record closes each sequence. Sequence 0 is records 0 and
  // 1, closed at 2. Sequence 1 is record 3, closed at 4. Sequence 2 is record 5, closed at 6.
  // Sequence 3 is only the closing record 7. The other fields are a picture index, a duration in
  // ms and a LagPlace that gives the sprite's place, so record 1 puts the sprite at (3, 4).
  document.frames = {{0, 10, LagPlace(1, 2), 0}, {1, 20, LagPlace(3, 4), 0}, {-1, 0, 0, 0},
                     {1, 5, LagPlace(0, 0), 0},  {-1, 0, 0, 0},              {7, 10, 0, 0},
                     {-1, 0, 0, 0},              {-1, 0, 0, 0}};
  // Picture 0 is 4 by 2 and picture 1 is 2 by 2. The placement test tells them apart by the
  // sprite's width.
  document.pictures = {{Bitmap(4, 2), -1, 0}, {Bitmap(2, 2), -1, 0}};
  return document;
}

// Each test gets its own ProcessObjects, an ANIM.LAG in the picture folder and a 64 by 32 sprite
// layer held by drawObjects_. layerHandle_ is the number the natives take as the layer, and
// canvas_ is the same layer seen directly.
class AnimationTest : public test::SceneTest {
 protected:
  void SetUp() override {
    test::SceneTest::SetUp();
    // SetProcessObjects answers the set it replaces. It is kept so TearDown can put it back.
    previous_ = SetProcessObjects(&objects_);
    folder_.Write("ANIM.LAG", tools::WriteLag(Animation()));
    auto layer = std::make_unique<CanvasDrawImage>();
    ASSERT_EQ(layer->Prepare(64, 32, 32, 1), 0);
    // The canvas is read only after Prepare has succeeded, and it must exist before the layer is
    // handed over.
    canvas_ = layer->GetCanvas();
    ASSERT_NE(canvas_, nullptr);
    // The unique_ptr moves into drawObjects_, which owns the layer from here on. canvas_ stays a
    // plain pointer into it.
    layerHandle_ = drawObjects_.AddImage(std::move(layer));
    ASSERT_NE(layerHandle_, 0u);
  }
  void TearDown() override {
    // The session goes first. Clearing the timers then deletes any task still running, which takes
    // its sprite off the layer and drops its hold. Only after that are the pools released and the
    // previous object set restored.
    session_.reset();
    timers_.Clear();
    objects_.ReleasePools();
    SetProcessObjects(previous_);
    test::SceneTest::TearDown();
  }

  // The load runs through the animation pool with this fixture's surface factory. A failed load
  // records a failure without stopping the test and answers null, so callers assert on the
  // pointer.
  LagAnimationPool::Object* LoadAnimation() {
    LagAnimationPool::Object* animation = nullptr;
    EXPECT_EQ(objects_.LagAnimations().Create(&animation, &surfaces_, "ANIM.LAG", false), 0);
    return animation;
  }

  // The session is built on first use, so tests that never call a native do without one. Its setup
  // points at timers_ and drawObjects_, so tasks the natives start land in timers_ and
  // layerHandle_ resolves.
  NativeSession& Session() {
    if (!session_) {
      GameHostSetup setup;
      setup.objectTimers = &timers_;
      setup.drawObjects = &drawObjects_;
      session_ = std::make_unique<NativeSession>(setup);
    }
    return *session_;
  }
  // Walks the fixture's timer list for the task with this handle. The answer is null when no task
  // has the handle, for example once an ended task has left the list, and also when dynamic_cast
  // finds a task of another kind.
  template <class T>
  T* Task(uint32_t handle) {
    for (TimedTask* task : timers_.Tasks()) {
      if (task && task->Handle() == handle) return dynamic_cast<T*>(task);
    }
    return nullptr;
  }

  // The manual clock starts at 1000 ms. scopedClock_ is declared after it, so it is built after
  // the clock and destroyed before it.
  platform::ManualClock clock_{1000};
  platform::ScopedClock scopedClock_{clock_};
  test::PictureFolder folder_;
  ProcessObjects objects_;
  ProcessObjects* previous_ = nullptr;
  RasterSurfaceFactory surfaces_;
  DrawObjectManager drawObjects_;
  TimerList timers_;
  SpriteCanvas* canvas_ = nullptr;
  std::unique_ptr<NativeSession> session_;
  uint32_t layerHandle_ = 0;
};

// ---- the task on the injected tick ------------------------------------------------------

struct Expect {
  // One step of a case: tick is counted from the case's base; result is what Step answers; record
  // is the record index shown afterwards; state and visible describe the task and its sprite.
  uint32_t tick;
  int32_t result;
  uint32_t record;
  LagAnimationTask::State state;
  bool visible;
};

struct TaskCase {
  // chainAfterStart asks for a chain right after the first step. steps are checked in order
  // against one task.
  const char* name;
  int32_t sequence;
  int32_t loops;
  LagAnimationTask::Options options;
  bool chainAfterStart;
  std::vector<Expect> steps;
};

using S = LagAnimationTask::State;
// Short names for the two states the cases expect.
constexpr auto kPlaying = S::kPlaying;
constexpr auto kHolding = S::kHolding;

// Default options with catch-up off, so a late step moves on only one record.
LagAnimationTask::Options WithoutCatchUp() {
  LagAnimationTask::Options options;
  options.catchUp = false;
  return options;
}
// Default options with the sprite's first showing put off by ms.
LagAnimationTask::Options Delayed(uint32_t ms) {
  LagAnimationTask::Options options;
  options.startDelayMs = ms;
  return options;
}

TEST_F(AnimationTest, SequenceTaskStepsOnTheTick) {
  // Traced for loop count 2: record 0 runs from 0 to 10 and record 1 from 10 to 30, then the
  // second play runs record 0 from 30 to 40 and record 1 from 40 to 60. At 60, Step answers 1.
  // With catch-up and endless loops, a step at 45 lands in record 1 of the second pass, and 60
  // starts a third pass. Without catch-up, the step at 45 starts record 1 at 45, so it lasts until
  // 65.
  const std::vector<TaskCase> cases = {
      {"loop count 0 holds the last frame, then finishes",
       0, 0, {}, false,
       {{0, 0, 0, kPlaying, true}, {10, 0, 1, kPlaying, true}, {30, 0, 1, kHolding, true}, {31, 1, 1, kHolding, true}}},
      {"loop count 2 plays twice",
       0, 2, {}, false,
       {{0, 0, 0, kPlaying, true}, {10, 0, 1, kPlaying, true}, {30, 0, 0, kPlaying, true},
        {40, 0, 1, kPlaying, true}, {60, 1, 1, kPlaying, true}}},
      {"catch-up passes several records in one step",
       0, -1, {}, false,
       {{0, 0, 0, kPlaying, true}, {45, 0, 1, kPlaying, true}, {59, 0, 1, kPlaying, true},
        {60, 0, 0, kPlaying, true}}},
      {"without catch-up one record a step",
       0, -1, WithoutCatchUp(), false,
       {{0, 0, 0, kPlaying, true}, {45, 0, 1, kPlaying, true}, {64, 0, 1, kPlaying, true},
        {65, 0, 0, kPlaying, true}}},
      {"a chain request moves to the next sequence",
       0, -1, {}, true,
       {{0, 0, 0, kPlaying, true}, {10, 0, 1, kPlaying, true}, {30, 0, 3, kPlaying, true},
        {35, 0, 3, kHolding, true}}},
      {"a chain past the last sequence ends the task",
       2, -1, {}, true,
       {{0, 0, 5, kPlaying, false}, {10, 2, 5, kPlaying, false}}},
      {"a start delay keeps the sprite hidden",
       0, -1, Delayed(50), false,
       {{0, 0, 0, kPlaying, false}, {40, 0, 0, kPlaying, false}, {50, 0, 0, kPlaying, true},
        {60, 0, 1, kPlaying, true}}},
  };
  for (const TaskCase& c : cases) {
    SCOPED_TRACE(c.name);
    LagAnimationPool::Object* animation = LoadAnimation();
    ASSERT_NE(animation, nullptr);
    TimerList list;
    auto* task = new LagAnimationTask();
    ASSERT_EQ(task->Setup(&list, canvas_, animation, c.sequence, c.loops, c.options), 0);
    EXPECT_EQ(task->Sprite().OwningList(), &canvas_->MainList());
    // The ticks of a case count from an arbitrary start, across the wrap.
    const uint32_t base = 0xFFFFFFF0u;
    // The base is 16 ms before the 32-bit tick wraps, so tick 30 is base + 30, which is 14 after
    // the wrap. Durations must then be measured modulo 2^32 for the expected records to hold.
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Expect& e = c.steps[i];
      const int32_t result = task->Step(base + e.tick);
      // The request is made only after the first step. The chain is taken up when the current
      // sequence runs out, which is at tick 30 for sequence 0, where record 3 of sequence 1
      // starts.
      if (i == 0 && c.chainAfterStart) task->RequestChain(0);
      EXPECT_EQ(result, e.result) << "tick " << e.tick;
      EXPECT_EQ(task->CurrentRecord(), e.record) << "tick " << e.tick;
      EXPECT_EQ(task->GetState(), e.state) << "tick " << e.tick;
      EXPECT_EQ(task->Sprite().IsVisible(), e.visible) << "tick " << e.tick;
    }
    list.Clear();  // deletes the task: its sprite leaves the layer, its hold goes
    EXPECT_EQ(canvas_->MainList().Items().size(), 0u);
    EXPECT_EQ(animation->holders, 0);
  }
}

TEST_F(AnimationTest, SequenceTaskPlacesPicturesAndKeepsTimeAcrossAPause) {
  // Options add their offsets to each record's own place. Record 0's (1, 2) plus (10, 20) gives
  // (11, 22), and record 1's (3, 4) gives (13, 24).
  LagAnimationPool::Object* animation = LoadAnimation();
  TimerList list;
  LagAnimationTask::Options options;
  options.xOffset = 10;
  options.yOffset = 20;
  auto* task = new LagAnimationTask();
  ASSERT_EQ(task->Setup(&list, canvas_, animation, 0, -1, options), 0);
  EXPECT_EQ(task->Sprite().GetX(), 11);
  EXPECT_EQ(task->Sprite().GetY(), 22);
  EXPECT_EQ(task->Sprite().GetWidth(), 4);
  // Record 0 starts at 100, the pause lasts 100 ms, and time paused does not count toward the
  // record.
  task->Step(100);
  task->Pause(105);
  task->Resume(205);  // 100 ms paused: the 10 ms record ends at 210
  task->Step(209);
  EXPECT_EQ(task->CurrentRecord(), 0u);
  task->Step(210);
  EXPECT_EQ(task->CurrentRecord(), 1u);
  EXPECT_EQ(task->Sprite().GetX(), 13);
  EXPECT_EQ(task->Sprite().GetY(), 24);
  EXPECT_EQ(task->Sprite().GetWidth(), 2);
}

TEST_F(AnimationTest, SequenceTaskSetupCodes) {
  // The expected codes are 1 for a null list, layer or animation, 2 for a sequence outside 0 to 3
  // (there are four), and 3 for sequence 3, which has no records. A failed setup must leave no
  // task in the list, no sprite on the layer and no hold on the animation.
  LagAnimationPool::Object* animation = LoadAnimation();
  TimerList list;
  struct Case {
    TimerList* list;
    SpriteCanvas* layer;
    LagAnimationPool::Object* animation;
    int32_t sequence;
    int32_t code;
  };
  for (const Case& c : {Case{nullptr, canvas_, animation, 0, 1}, Case{&list, nullptr, animation, 0, 1},
                        Case{&list, canvas_, nullptr, 0, 1}, Case{&list, canvas_, animation, 4, 2},
                        Case{&list, canvas_, animation, -1, 2}, Case{&list, canvas_, animation, 3, 3}}) {
    // A failed setup never puts the task in a list, so it can live on the stack.
    LagAnimationTask task;
    EXPECT_EQ(task.Setup(c.list, c.layer, c.animation, c.sequence, 0, {}), c.code) << c.sequence;
  }
  EXPECT_EQ(list.Size(), 0u);
  EXPECT_EQ(canvas_->MainList().Items().size(), 0u);
  EXPECT_EQ(animation->holders, 0);
}

TEST_F(AnimationTest, SequenceTaskOutlivingItsLayerLetsGoSafely) {
  // The layer is destroyed before the task, which leaves the sprite with no owning list. Steps
  // after that must still run, and the clear must still drop the hold.
  LagAnimationPool::Object* animation = LoadAnimation();
  TimerList list;
  auto* task = new LagAnimationTask();
  {
    SpriteCanvas layer;
    ASSERT_EQ(task->Setup(&list, &layer, animation, 0, -1, {}), 0);
  }
  EXPECT_EQ(task->Sprite().OwningList(), nullptr);
  task->Step(0);
  task->Step(100);
  list.Clear();
  EXPECT_EQ(animation->holders, 0);
}

TEST_F(AnimationTest, SequenceWithoutTerminatorEndsAtTheLastRecord) {
  // With one sequence and no -1 record, the sequence runs to the last record written. With loop
  // count 0, that record is held: by tick 1000 the task sits on record 1 and Step still answers 0.
  tools::LagDocument document = Animation();
  document.SetSequenceCount(1);
  document.frames = {{0, 10, 0, 0}, {1, 10, 0, 0}};  // no closing record
  folder_.Write("OPEN.LAG", tools::WriteLag(document));
  LagAnimationPool::Object* animation = nullptr;
  ASSERT_EQ(objects_.LagAnimations().Create(&animation, &surfaces_, "OPEN.LAG", false), 0);
  TimerList list;
  auto* task = new LagAnimationTask();
  ASSERT_EQ(task->Setup(&list, canvas_, animation, 0, 0, {}), 0);
  task->Step(0);
  EXPECT_EQ(task->Step(1000), 0);
  EXPECT_EQ(task->CurrentRecord(), 1u);
  EXPECT_EQ(task->GetState(), kHolding);
}

// ---- natives ------------------------------------------------------------------------------------

TEST_F(AnimationTest, LagNativesStartQueryChainAndRelease) {
  // The start native's first cells are layer, animation, sequence, loop count and cell 4. Layer 0
  // answers 0, and sequence 3, which is empty, answers 0.
  NativeSession& s = Session();
  const uint32_t animation = s.Call("NativeLoadLagAnimation", {s.Text("ANIM.LAG"), 0});
  ASSERT_NE(animation, 0u);
  EXPECT_EQ(s.Call("NativeLoadLagAnimation", {s.Text("NONE.LAG"), 0}), 0u);
  EXPECT_EQ(s.Call("NativeStartLagAnimationTask", {0, animation, 0, 0, uint32_t(-1), 0, 0, 0, 0, 0}), 0u);
  EXPECT_EQ(s.Call("NativeStartLagAnimationTask", {layerHandle_, animation, 3, 0, uint32_t(-1), 0, 0, 0, 0, 0}), 0u);

  // Cell 4 = -1: cells 5 to 9 are not read; offsets 0, catch-up and
  // remove-when-done on, no delay.
  const uint32_t handle = s.Call("NativeStartLagAnimationTask",
                                 {layerHandle_, animation, 0, 0, uint32_t(-1), 100, 100, 0, 0, 5000});
  // Cells 5 and 6 hold 100. The sprite at (1, 2), record 0's own place with no offset added, shows
  // they were ignored.
  ASSERT_NE(handle, 0u);
  auto* task = Task<LagAnimationTask>(handle);
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(task->Sprite().GetX(), 1);
  EXPECT_EQ(task->Sprite().GetY(), 2);
  EXPECT_TRUE(task->Sprite().IsVisible());
  // The state native answers 0 before the first step, 1 while playing and 2 while holding. It also
  // answers 0 for a handle with no task behind it.
  EXPECT_EQ(s.Call("NativeGetLagAnimationTaskState", {handle}), 0u);
  timers_.Step(clock_.TickMs());
  EXPECT_EQ(s.Call("NativeGetLagAnimationTaskState", {handle}), 1u);
  clock_.Advance(30);  // both records pass in one step, the last is held
  timers_.Step(clock_.TickMs());
  EXPECT_EQ(s.Call("NativeGetLagAnimationTaskState", {handle}), 2u);

  // Chain codes.
  EXPECT_EQ(s.CallInt("NativeChainLagAnimationSequence", {0, 0, 0}), -1);
  // The chain native answers -1 for handle 0, -4 for these cells on a live task, -3 for a handle
  // whose task is a frame stepper, 0 when the chain is accepted, and -2 once the task has gone. An
  // accepted chain with third cell 1 sets the loops left to 1.
  EXPECT_EQ(s.CallInt("NativeChainLagAnimationSequence", {handle, 1, 0}), -4);
  // The stepper is handed to timers_ by Add and taken out again by Stop. It exists only to give
  // the chain native a task of the wrong kind.
  auto* stepper = new FrameStepper();
  ASSERT_EQ(timers_.Add(stepper, 0, 0, 0), 0);
  EXPECT_EQ(s.CallInt("NativeChainLagAnimationSequence", {stepper->Handle(), 0, 0}), -3);
  timers_.Stop(stepper->Handle());
  EXPECT_EQ(s.CallInt("NativeChainLagAnimationSequence", {handle, 0, 1}), 0);
  EXPECT_EQ(task->LoopsLeft(), 1);
  clock_.Advance(1);
  timers_.Step(clock_.TickMs());  // held with remove-when-done: the task ends
  EXPECT_EQ(s.CallInt("NativeChainLagAnimationSequence", {handle, 0, 0}), -2);
  EXPECT_EQ(s.Call("NativeGetLagAnimationTaskState", {handle}), 0u);
  EXPECT_EQ(canvas_->MainList().Items().size(), 0u);

  // Releasing stops the animation's tasks first; the cell is cleared.
  const uint32_t playing =
      s.Call("NativeStartLagAnimationTask", {layerHandle_, animation, 1, uint32_t(-1), 0, 0, 0, 1, 1, 0});
  // The task is started on a layer through a handle, so the release below must find and stop it by
  // the animation it plays.
  ASSERT_NE(playing, 0u);
  // Release takes the address of a script cell holding the handle, not the handle itself. A zero
  // address answers 1, and so does a cell holding 0.
  const uint32_t cell = s.Var(animation);
  EXPECT_EQ(s.Call("NativeReleaseLagAnimation", {0}), 1u);
  EXPECT_EQ(s.Call("NativeReleaseLagAnimation", {s.Var(0)}), 1u);
  EXPECT_EQ(s.Call("NativeReleaseLagAnimation", {cell}), 0u);
  EXPECT_EQ(s.Word(cell), 0u);
  EXPECT_EQ(objects_.LagAnimations().Count(), 0u);
  EXPECT_EQ(s.Call("NativeGetLagAnimationTaskState", {playing}), 0u);
  EXPECT_EQ(canvas_->MainList().Items().size(), 0u);
  // After the release, a cell still holding the old handle answers 2 and is left as it was.
  // Reloading the released handle, or handle 0, answers -2.
  const uint32_t stale = s.Var(animation);
  EXPECT_EQ(s.Call("NativeReleaseLagAnimation", {stale}), 2u);
  EXPECT_EQ(s.Word(stale), animation);
  EXPECT_EQ(s.CallInt("NativeReloadLagAnimation", {animation, s.Text("ANIM.LAG"), 0}), -2);
  EXPECT_EQ(s.CallInt("NativeReloadLagAnimation", {0, s.Text("ANIM.LAG"), 0}), -2);
}

TEST_F(AnimationTest, ReleaseAllAndReloadRemoveTheTasksFirst) {
  // Two loads of the same file give two separate pool objects, so the tasks on them can be told
  // apart.
  NativeSession& s = Session();
  const uint32_t a = s.Call("NativeLoadLagAnimation", {s.Text("ANIM.LAG"), 0});
  const uint32_t b = s.Call("NativeLoadLagAnimation", {s.Text("ANIM.LAG"), 0});
  const uint32_t ta = s.Call("NativeStartLagAnimationTask", {layerHandle_, a, 0, uint32_t(-1), uint32_t(-1), 0, 0, 0, 0, 0});
  const uint32_t tb = s.Call("NativeStartLagAnimationTask", {layerHandle_, b, 0, uint32_t(-1), uint32_t(-1), 0, 0, 0, 0, 0});
  ASSERT_TRUE(ta != 0 && tb != 0);
  // Reloading a ends only the task playing a. The task on b goes on.
  EXPECT_EQ(s.Call("NativeReloadLagAnimation", {a, s.Text("ANIM.LAG"), 0}), 0u);
  EXPECT_TRUE(Task<LagAnimationTask>(ta)->IsFinished());
  EXPECT_FALSE(Task<LagAnimationTask>(tb)->IsFinished());
  // A reload from a missing file answers kLagCannotOpen.
  EXPECT_EQ(s.Call("NativeReloadLagAnimation", {b, s.Text("NONE.LAG"), 0}), uint32_t(kLagCannotOpen));
  // Releasing them all empties the pool and the layer at once. The finished tasks leave the timer
  // list at the next step.
  EXPECT_EQ(s.Call("NativeReleaseAllLagAnimations", {}), 0u);
  EXPECT_EQ(objects_.LagAnimations().Count(), 0u);
  EXPECT_EQ(canvas_->MainList().Items().size(), 0u);
  timers_.Step(clock_.TickMs());
  EXPECT_EQ(timers_.Size(), 0u);
}

TEST_F(AnimationTest, LadInfoSelectorsAndRelease) {
  tools::LadDocument document;
  // After the magic: words 0x1234 and 0x20 (file offsets 4 and 6), the
  // sequence count 1 (file offset 10).
  document.header = {0x34, 0x12, 0x20, 0, 0, 0, 1, 0, 0, 0, 0, 0};
  // One record closed by a -1 record, and one name entry.
  document.frames = {{0, 1, 0, 0, 0}, {-1, 0, 0, 0, 0}};
  document.names = {{"A", 1, 2}};
  folder_.Write("ANIM.LAD", tools::WriteLad(document));
  NativeSession& s = Session();
  const uint32_t lad = s.Call("NativeLoadLadAnimation", {s.Text("ANIM.LAD")});
  ASSERT_NE(lad, 0u);
  // Selectors 0 to 3 answer what the document put in. Selector 4 is past them and answers 0, and
  // so does handle 0.
  EXPECT_EQ(s.Call("NativeGetLadAnimationInfo", {lad, 0}), 1u);
  EXPECT_EQ(s.Call("NativeGetLadAnimationInfo", {lad, 1}), 2u);
  EXPECT_EQ(s.Call("NativeGetLadAnimationInfo", {lad, 2}), 0x1234u);
  EXPECT_EQ(s.Call("NativeGetLadAnimationInfo", {lad, 3}), 0x20u);
  EXPECT_EQ(s.Call("NativeGetLadAnimationInfo", {lad, 4}), 0u);
  EXPECT_EQ(s.Call("NativeGetLadAnimationInfo", {0, 0}), 0u);
  // A LAG handle is no LAD handle.
  const uint32_t lag = s.Call("NativeLoadLagAnimation", {s.Text("ANIM.LAG"), 0});
  // Info asked of a LAG handle answers 0, the same as for no handle.
  EXPECT_EQ(s.Call("NativeGetLadAnimationInfo", {lag, 1}), 0u);
  EXPECT_EQ(s.Call("NativeReloadLadAnimation", {lad, s.Text("ANIM.LAD")}), 0u);
  // As with LAG, the release clears the script cell that held the handle. Releasing all when none
  // is left still answers 0.
  const uint32_t cell = s.Var(lad);
  EXPECT_EQ(s.Call("NativeReleaseLadAnimation", {cell}), 0u);
  EXPECT_EQ(s.Word(cell), 0u);
  EXPECT_EQ(objects_.LadAnimations().Count(), 0u);
  EXPECT_EQ(s.Call("NativeReleaseAllLadAnimations", {}), 0u);
}

TEST_F(AnimationTest, LayoutPartsOneByOneAndInRanges) {
  // Five parts whose stored records are (10 + i, -i, flag 200 + i).
  tools::LgmDocument document;
  // Every part uses the same 4 by 4 picture. Only the stored x, y and flag differ from part to
  // part.
  folder_.Write("P.ELG", MakeElgPicture(4, 4));
  for (int16_t i = 0; i < 5; ++i) document.parts.push_back({"P.ELG", 2, 0, 0, 255, 1, int16_t(10 + i), int16_t(-i), uint8_t(200 + i)});
  const std::vector<uint8_t> bytes = tools::WriteLgm(document, tools::LgmForm::kSprite);
  FakeDevice device;
  FakeCanvas canvas;
  ASSERT_EQ(objects_.SystemMenuLayout().LoadFromMemory(&device, &canvas, bytes.data(), bytes.size(), "L.LGM", 0,
                                                       false, false),
            0);
  NativeSession& s = Session();
  EXPECT_EQ(s.Call("NativeGetLayoutPartCount", {}), 5u);
  // Each cell starts at 77, so any cell left at 77 shows it was not written.
  const uint32_t x = s.Var(77), y = s.Var(77), flag = s.Var(77);
  EXPECT_EQ(s.Call("NativeGetLayoutPart", {5, 0, 0, x, y, flag}), 0u);  // the count itself: nothing written
  EXPECT_EQ(s.Word(x), 77u);
  // Part 3 reads back 10 + 3, -3 and 200 + 3.
  EXPECT_EQ(s.Call("NativeGetLayoutPart", {3, 0, 0, x, y, flag}), 1u);
  EXPECT_EQ(s.Word(x), 13u);
  EXPECT_EQ(int32_t(s.Word(y)), -3);
  EXPECT_EQ(s.Word(flag), 203u);

  // Each range is a start, a count and the x values expected in order. For every part i, y is -i,
  // which is 10 - x, and the flag is 200 + i, which is 190 + x.
  struct Range {
    int32_t start, count;
    std::vector<int32_t> xs;
  };
  // From the expected xs: count 0 copies from start to the end (2 gives parts 2 to 4). A negative
  // start is raised to 0. A count past the end is cut at part 4. A start of 5 or more copies
  // nothing. Each of these answers 1.
  for (const Range& r : {Range{2, 0, {12, 13, 14}}, Range{-4, 2, {10, 11}}, Range{3, 9, {13, 14}},
                         Range{5, 0, {}}, Range{7, 2, {}}}) {
    // Each block is 40 bytes, ten words, and the x column is filled with a marker. The word just
    // past the last one written must keep that marker.
    const uint32_t xs = s.Block(40), ys = s.Block(40), flags = s.Block(40);
    for (uint32_t i = 0; i < 10; ++i) s.Space().Write32(xs + i * 4, 0xAAAAAAAA);
    EXPECT_EQ(s.Call("NativeGetLayoutParts", {uint32_t(r.start), uint32_t(r.count), 0, 0, xs, ys, flags}), 1u);
    for (size_t i = 0; i < r.xs.size(); ++i) {
      EXPECT_EQ(int32_t(s.Word(xs + uint32_t(i) * 4)), r.xs[i]) << r.start << " " << i;
      EXPECT_EQ(int32_t(s.Word(ys + uint32_t(i) * 4)), 10 - r.xs[i]);
      EXPECT_EQ(s.Word(flags + uint32_t(i) * 4), uint32_t(190 + r.xs[i]));
    }
    EXPECT_EQ(s.Word(xs + uint32_t(r.xs.size()) * 4), 0xAAAAAAAAu) << r.start;
  }
  // An array too small for the parts is a script error, not an overrun.
  EXPECT_EQ(s.Call("NativeGetLayoutParts", {0, 0, 0, 0, s.Block(8), 0, 0}), 1u);
  // An 8-byte block has room for only two of the five parts. The call still answers 1 but marks
  // the script as failed.
  EXPECT_TRUE(s.LastFailed());
  EXPECT_EQ(s.Call("NativeClearLayout", {}), 0u);
  EXPECT_EQ(s.Call("NativeGetLayoutPartCount", {}), 0u);
  // The sprite layout holds nothing: a range copies nothing and says so.
  EXPECT_EQ(s.Call("NativeGetSpriteLayoutPartCount", {}), 0u);
  // With nothing loaded, both the range and the single-part call answer 0, unlike the main
  // layout's ranges, which answer 1 even when they copy nothing.
  EXPECT_EQ(s.Call("NativeGetSpriteLayoutParts", {0, 0, 0, s.Block(8), 0, 0}), 0u);
  EXPECT_EQ(s.Call("NativeGetSpriteLayoutPart", {0, s.Var(), 0, 0, 0}), 0u);
}

TEST_F(AnimationTest, LayoutLoadedForAnObjectNamesItsPartsByScreenHandles) {
  // The part pictures sit in UI/ beside the layout. Parts name them only by file name, and the
  // layout is asked for with a backslash path.
  folder_.Write("UI/P.BMP", Bitmap(6, 4));
  tools::LgmDocument document;
  document.parts.push_back({"P.BMP", 0, 5, 6, 255, 1, 0, 0, 0});
  document.parts.push_back({"P.BMP", 2, 7, 8, 255, 1, 3, 2, 9});
  folder_.Write("UI/SCREEN.LGM", tools::WriteLgm(document, tools::LgmForm::kSprite));
  NativeSession& s = Session();
  // Object 0 answers -2. The load on the layer answers 0 and puts the parts' sprites on the
  // layer's main list.
  EXPECT_EQ(s.CallInt("NativeLoadLayout", {0, s.Text("UI\\SCREEN.LGM"), 0, 0, 0}), -2);
  ASSERT_EQ(s.Call("NativeLoadLayout", {layerHandle_, s.Text("UI\\SCREEN.LGM"), 3, 0, 0}), 0u);
  ASSERT_EQ(s.Call("NativeGetLayoutPartCount", {}), 2u);
  const uint32_t image = s.Var(), sprite = s.Var(), x = s.Var(), y = s.Var(), flag = s.Var();
  // For part 1, the image cell gets a handle drawObjects_ knows, and the sprite cell gets the last
  // sprite added to the layer. x, y and flag are the stored 3, 2 and 9.
  ASSERT_EQ(s.Call("NativeGetLayoutPart", {1, image, sprite, x, y, flag}), 1u);
  EXPECT_NE(drawObjects_.GetImage(s.Word(image)), nullptr);
  EXPECT_EQ(drawObjects_.GetSprite(s.Word(sprite)), canvas_->MainList().Items().back());
  EXPECT_EQ(s.Word(x), 3u);
  EXPECT_EQ(s.Word(y), 2u);
  EXPECT_EQ(s.Word(flag), 9u);
  EXPECT_EQ(s.Call("NativeClearLayout", {}), 0u);
  EXPECT_EQ(s.Call("NativeGetLayoutPartCount", {}), 0u);
}

TEST_F(AnimationTest, SpriteLayoutPartsBecomeTheGamesControls) {
  // One 24 by 6 picture serves both control parts. The layout is written in control form.
  folder_.Write("UI/B.BMP", Bitmap(24, 6));
  tools::LgmDocument document;
  document.parts.push_back({"B.BMP", 1, 5, 6, 255, 1, 0, 0, 4});
  document.parts.push_back({"B.BMP", 6, 20, 6, 255, 0, 0, 0, 0});
  folder_.Write("UI/MENU.LGM", tools::WriteLgm(document, tools::LgmForm::kControl));
  // The control pool needs a canvas before the load can make its controls.
  objects_.Controls().SetCanvas(canvas_);
  NativeSession& s = Session();
  // A missing file answers 2.
  EXPECT_EQ(s.Call("NativeLoadSpriteLayout", {s.Text("UI\\NONE.LGM"), 0, 0, 0}), 2u);  // no such file
  // The second cell, 40, is the tag of the first control, and each following control gets the next
  // tag, 41. The second part, stored with 0 where the first has 1, comes up hidden.
  ASSERT_EQ(s.Call("NativeLoadSpriteLayout", {s.Text("UI\\MENU.LGM"), 40, 0, 0}), 0u);
  EXPECT_EQ(s.Call("NativeGetSpriteLayoutPartCount", {}), 2u);
  EXPECT_EQ(objects_.Controls().Count(), 2u);
  const std::vector<Control*> hosted = objects_.ControlHost().Controls();
  ASSERT_EQ(hosted.size(), 2u);
  EXPECT_EQ(hosted[0]->GetTag(), 40);
  EXPECT_EQ(hosted[1]->GetTag(), 41);
  EXPECT_FALSE(hosted[1]->IsVisible());
  // Each part's value is its control, under the handle the control natives
  // take: one part at a time and as a column.
  const uint32_t value = s.Var(), x = s.Var();
  // Two words, one per part, for the column of values.
  const uint32_t values = s.Block(8);
  EXPECT_EQ(s.Call("NativeGetSpriteLayoutParts", {0, 0, values, 0, 0, 0}), 1u);
  for (uint32_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    // Each part's value, whether read singly or from the column, is a nonzero handle. It finds the
    // same hosted control, and the tag native accepts it.
    ASSERT_EQ(s.Call("NativeGetSpriteLayoutPart", {i, value, x, 0, 0}), 1u);
    EXPECT_NE(s.Word(value), 0u);
    EXPECT_EQ(s.Host().FindControl(s.Word(value)), hosted[i]);
    EXPECT_EQ(s.Word(values + 4 * i), s.Word(value));
    EXPECT_EQ(s.Call("NativeSetControlTag", {s.Word(value), 40 + i}), 1u) << "the control natives reach it";
  }
  EXPECT_EQ(s.Call("NativeClearSpriteLayout", {}), 0u);
  EXPECT_EQ(s.Call("NativeGetSpriteLayoutPartCount", {}), 0u);
  // The controls are deleted and the canvas detached here, before the fixture's teardown.
  objects_.Controls().DeleteAll();
  objects_.Controls().SetCanvas(nullptr);
}

TEST_F(AnimationTest, PlayersDrawIntoObjectsAndTheirReleaseStopsTheirSteppers) {
  folder_.Write("STRIP.BMP", Bitmap(16, 4));
  // A 16 by 16 picture object for the players to draw into.
  auto target = std::make_unique<Surface>();
  ASSERT_EQ(target->Create(16, 16, 32, 0), 0);
  const uint32_t targetHandle = drawObjects_.AddImage(std::move(target));
  NativeSession& s = Session();
  // The marker in the last cell goes with the full ten-cell call.
  const uint32_t marker = NativeArgs::kAbsentMarker;
  // Without a target object the call answers 1, and no player is made: the pool count below is 1
  // only after the third call. A missing picture file answers 0.
  EXPECT_EQ(s.Call("NativeCreateAnimationPlayer", {s.Text("STRIP.BMP"), 4, 1, 0, 0, 0, 0, 0, 0, marker}), 1u);
  EXPECT_EQ(s.Call("NativeCreateAnimationPlayer", {s.Text("NONE.BMP"), 4, 1, 0, targetHandle, 0, 0, 0, 0, marker}),
            0u);
  const uint32_t player =
      s.Call("NativeCreateAnimationPlayer", {s.Text("STRIP.BMP"), 4, 1, 0, targetHandle, 2, 3, 0, 0, marker});
  ASSERT_NE(player, 0u);
  ASSERT_EQ(objects_.AnimationPlayers().Count(), 1u);
  // The stepper takes its frame width, 4, from the player's second cell. Player 0 answers 0.
  const uint32_t stepper = s.Call("NativeStartFrameStepper", {player, 0, 400, 0, 0});
  ASSERT_NE(stepper, 0u);
  EXPECT_EQ(Task<FrameStepper>(stepper)->State()->frameWidth, 4);
  EXPECT_EQ(s.Call("NativeStartFrameStepper", {0, 0, 400, 0, 0}), 0u);

  // A reload of handle 0 answers -2. The six-cell call without the marker answers 1 and leaves the
  // player's stepper running.
  EXPECT_EQ(s.CallInt("NativeReloadAnimationPlayer", {0, s.Text("STRIP.BMP")}), -2);
  EXPECT_EQ(s.Call("NativeReloadAnimationPlayer", {player, s.Text("STRIP.BMP"), 2, 1, 0, 0}), 1u);
  EXPECT_FALSE(Task<FrameStepper>(stepper)->IsFinished());
  // A full reload that succeeds ends the stepper started over the player.
  EXPECT_EQ(s.Call("NativeReloadAnimationPlayer",
                   {player, s.Text("STRIP.BMP"), 2, 1, 0, targetHandle, 0, 0, 0, marker}),
            0u);
  EXPECT_TRUE(Task<FrameStepper>(stepper)->IsFinished());  // its tasks go first

  // A stepper started after the reload works on the reloaded player, and releasing the player ends
  // it too.
  const uint32_t again = s.Call("NativeStartFrameStepper", {player, 0, 400, 0, 0});
  ASSERT_NE(again, 0u);
  const uint32_t cell = s.Var(player);
  EXPECT_EQ(s.Call("NativeReleaseAnimationPlayer", {cell}), 0u);
  EXPECT_EQ(s.Word(cell), 0u);
  EXPECT_TRUE(Task<FrameStepper>(again)->IsFinished());
  EXPECT_EQ(objects_.AnimationPlayers().Count(), 0u);
}

// A strip of four 4 x 4 cells, every byte of cell i being 0x10 x (i + 1).
std::vector<uint8_t> CellStrip() {
  // Negative height makes the rows top-down. Each pixel is four bytes and a row is 16 pixels, so
  // byte i is pixel i / 4 in column (i / 4) % 16 and cell column / 4. Byte 20, for example, is
  // pixel 5 in cell 1 and holds 0x20.
  tools::BmpFile file;
  file.width = 16;
  file.height = -4;
  file.bitCount = 32;
  file.data.resize(16 * 4 * 4);
  for (size_t i = 0; i < file.data.size(); ++i) file.data[i] = uint8_t(0x10 * ((i / 4) % 16 / 4 + 1));
  return tools::WriteBmpFile(file);
}

TEST_F(AnimationTest, PlayerFrameQueueStepsDrawsAndAnswersItsImage) {
  folder_.Write("CELLS.BMP", CellStrip());
  // Two 8 by 8 picture objects, so that a reload can move the player from one to the other.
  uint32_t targets[2] = {};
  for (uint32_t& handle : targets) {
    auto target = std::make_unique<Surface>();
    ASSERT_EQ(target->Create(8, 8, 32, 0), 0);
    handle = drawObjects_.AddImage(std::move(target));
  }
  // Reads pixel (1, 1) of the first target, inside the 4 by 4 cell drawn at (0, 0), without its
  // alpha byte. Cell n shows as 0x10 × (n + 1) in each colour.
  auto shown = [&] {
    auto* target = dynamic_cast<Surface*>(drawObjects_.GetImage(targets[0]));
    uint32_t value = 0;
    std::memcpy(&value, target->GetScanLine(1) + 4, 4);
    return value & 0xFFFFFFu;
  };
  NativeSession& s = Session();
  const uint32_t marker = NativeArgs::kAbsentMarker;
  const uint32_t player =
      s.Call("NativeCreateAnimationPlayer", {s.Text("CELLS.BMP"), 4, 1, 0, targets[0], 0, 0, 0, 0, marker});
  ASSERT_NE(player, 0u);
  // The pooled object behind the handle, reached directly so frames can be queued. It stays the
  // same object across the reloads below.
  auto* queue = s.Host().Handles().Get<AnimationPlayerPool::Object>(player, HandleFamily::PooledAnimation);
  ASSERT_NE(queue, nullptr);
  // The queue holds cell 2 for 100 ms, then cell 1 for 50 ms, then cell 3.
  queue->QueueFrame(2, 100);
  queue->QueueFrame(1, 50);
  queue->QueueFrame(3, 0);

  // The first step shows the head; removing a waiting entry keeps the head
  // on until its time has run out.
  EXPECT_EQ(s.Call("NativeStepAnimationPlayer", {player, 0}), 0u);
  // Cell 2 shows as 0x303030. Removing entry 1 takes out the 50 ms cell 1 and leaves two entries.
  EXPECT_EQ(shown(), 0x303030u);
  EXPECT_EQ(s.Call("NativeRemoveAnimationFrame", {player, 1}), 0u);
  ASSERT_EQ(queue->Frames().size(), 2u);
  // After 99 of the head's 100 ms, cell 2 still shows. One more ms ends it, and the next entry,
  // cell 3, shows as 0x404040.
  s.Call("NativeStepAnimationPlayer", {player, 99});
  EXPECT_EQ(shown(), 0x303030u);
  s.Call("NativeStepAnimationPlayer", {player, 1});
  EXPECT_EQ(shown(), 0x404040u);
  // A null or released player changes nothing.
  EXPECT_EQ(s.Call("NativeStepAnimationPlayer", {0, 10}), 0u);
  EXPECT_EQ(s.Call("NativeRemoveAnimationFrame", {0, 3}), 0u);

  // Its image: the object it was made on, or the one a reload moved it to.
  EXPECT_EQ(s.Call("NativeGetAnimationPlayerImage", {player}), targets[0]);
  // The reload onto the second target also empties the queue. Reloading back makes the first
  // target the answer again.
  EXPECT_EQ(s.Call("NativeReloadAnimationPlayer",
                   {player, s.Text("CELLS.BMP"), 4, 1, 0, targets[1], 0, 0, 0, marker}),
            0u);
  EXPECT_EQ(s.Call("NativeGetAnimationPlayerImage", {player}), targets[1]);
  EXPECT_TRUE(queue->Frames().empty()) << "a reload starts with an empty queue";
  EXPECT_EQ(s.Call("NativeReloadAnimationPlayer",
                   {player, s.Text("CELLS.BMP"), 4, 1, 0, targets[0], 0, 0, 0, marker}),
            0u);
  EXPECT_EQ(s.Call("NativeGetAnimationPlayerImage", {player}), targets[0]);
  // Handle 0 answers 0, and after the release so does the old handle.
  EXPECT_EQ(s.Call("NativeGetAnimationPlayerImage", {0}), 0u);
  EXPECT_EQ(s.Call("NativeReleaseAnimationPlayer", {s.Var(player)}), 0u);
  EXPECT_EQ(s.Call("NativeGetAnimationPlayerImage", {player}), 0u);
}

TEST_F(AnimationTest, SoundLevelTaskRefusesStreamAndMissingSounds) {
  // A stream sound is put in the handle table directly, so the task has a sound to refuse.
  NativeSession& s = Session();
  StreamSound stream(nullptr);
  const uint32_t sound = s.Host().Handles().Insert(static_cast<SoundBase*>(&stream), HandleFamily::Sound);
  // Neither a stream sound nor handle 0 starts a task, and nothing reaches the timer list.
  EXPECT_EQ(s.Call("NativeStartSoundLevelFrameTask", {0, sound}), 0u);
  EXPECT_EQ(s.Call("NativeStartSoundLevelFrameTask", {0, 0}), 0u);
  EXPECT_EQ(timers_.Size(), 0u);
  // With no players, releasing them all answers 0. A cell holding 0 answers 1, as for the other
  // releases.
  EXPECT_EQ(s.Call("NativeReleaseAllAnimationPlayers", {}), 0u);
  EXPECT_EQ(s.Call("NativeReleaseAnimationPlayer", {s.Var(0)}), 1u);
}

TEST(AnimationNativesBinding, AreBoundAndCallableFromAScript) {
  // A single call checks that the harness runs a native. Then every number from 507 to 537 must be
  // built.
  NativeHarness harness;
  const NativeCall call = harness.Call("NativeGetLayoutPartCount", {});
  ASSERT_TRUE(call.Ran());
  for (uint32_t number = 507; number <= 537; ++number) EXPECT_FALSE(harness.Host().IsNotBuilt(number)) << number;
}

}  // namespace
}  // namespace orrivel::testing

namespace orrivel::testing {
namespace {

// A frame stepper over a strip of four 4 x 4 frames at 16 ms a frame.
FrameStepperSetup StripOfFour(Surface* target, Surface* frames) {
  // Interval and frame size fixed for the strip. Place, draw kind and background use
  // FrameStepperSetup's defaults unless a test sets them.
  FrameStepperSetup setup;
  setup.target = target;
  setup.frames = frames;
  setup.frameWidth = 4;
  setup.frameHeight = 4;
  setup.frameCount = 4;
  setup.intervalMs = 16;
  return setup;
}

// A strip of four 4x4 cells, cell i filled with the value i + 1.
class VoiceFrameTest : public SoundTestRig {
 protected:
  // The strip's cells are filled with 1 to 4 and have no alpha. The 4 by 4 target starts as
  // 0xEEEEEEEE. The player is attached to the strip with a frame width of 4 and draws into the
  // target at (0, 0).
  void SetUp() override {
    SoundTestRig::SetUp();
    ASSERT_EQ(strip_.Create(16, 4, 32, 0), 0);
    for (int32_t cell = 0; cell < 4; ++cell) strip_.FillBox(cell * 4, 0, 4, 4, uint32_t(cell + 1));
    ASSERT_EQ(target_.Create(4, 4, 32, 0), 0);
    target_.FillBox(0, 0, 4, 4, 0xEEEEEEEE);
    ASSERT_EQ(player_.Attach(&stripPort_, 4, this, nullptr, &targetPort_, 0, 0, 0, 0, 0), 0);
  }
  // The colour shown; a strip without alpha leaves the target's own.
  uint32_t Shown() { return reinterpret_cast<uint32_t*>(target_.GetScanLine(2))[2] & 0xFFFFFFu; }

  // stripPort_ and targetPort_ come after the surfaces they point at, and player_ after surfaces_,
  // so each is built once what it refers to exists.
  RasterSurfaceFactory surfaces_;
  Surface strip_, target_;
  RasterSurfacePort stripPort_{&strip_}, targetPort_{&target_};
  AnimationPlayerPool::Object player_{&surfaces_};
  TimerList list_;
};

TEST_F(VoiceFrameTest, FollowsABufferSoundsAmplitudeUntilItStops) {
  // Half a second loud, then half a second quiet.
  std::vector<int16_t> samples(44100, 20000);
  // The sound is loud at 20000 for its first half and 1000 for its second. Against the loudest
  // stretch, 1000 picks cell 0.
  std::fill(samples.begin() + 22050, samples.end(), int16_t(1000));
  WriteMono16("VOICE.TPC", samples);
  BufferSound sound(&device);
  // kKeepEnvelope keeps samples in memory, which the task reads levels from. The bare copy keeps
  // none and is refused.
  ASSERT_EQ(sound.Open("VOICE.TPC", kKeepEnvelope), kBufferOpenOk);
  BufferSound bare(&device);
  ASSERT_EQ(bare.Open("VOICE.TPC", kKeepNoSamples), kBufferOpenOk);
  {
    IntervalTask refused;
    EXPECT_EQ(refused.Start(&list_, &player_, &bare), IntervalTask::kStartMissing);  // no samples in memory
    EXPECT_EQ(refused.Start(&list_, nullptr, &sound), IntervalTask::kStartMissing);
  }
  ASSERT_EQ(sound.Play(), 0);
  auto* task = new IntervalTask();
  ASSERT_EQ(task->Start(&list_, &player_, &sound), IntervalTask::kStartOk);
  // A running task holds the player, and the hold is dropped when the task ends.
  EXPECT_EQ(player_.holders, 1);
  Hear(100);
  EXPECT_EQ(task->Step(0), 0);
  EXPECT_EQ(task->CurrentFrame(), 3);
  EXPECT_EQ(Shown(), 4u);  // the loudest cell
  // Hear moves time on: by then the sound has reached its quiet half, and cell 0 shows. The next
  // call passes the end, and Step answers 1.
  Hear(500);
  EXPECT_EQ(task->Step(0), 0);
  EXPECT_EQ(task->CurrentFrame(), 0);
  EXPECT_EQ(Shown(), 1u);
  Hear(600);
  EXPECT_EQ(task->Step(0), 1);  // the sound has ended
  EXPECT_EQ(player_.holders, 0);
  list_.Clear();

  // Stopped while loud, the picture still comes to rest on the first cell.
  ASSERT_EQ(sound.Play(), 0);
  // A fresh task, because the list clear above deleted the last one.
  task = new IntervalTask();
  ASSERT_EQ(task->Start(&list_, &player_, &sound), IntervalTask::kStartOk);
  Hear(100);
  EXPECT_EQ(task->Step(0), 0);
  EXPECT_EQ(Shown(), 4u);
  // Stopping the sound ends the task at its next step, which draws cell 0 before answering 1.
  sound.Stop();
  EXPECT_EQ(task->Step(0), 1);
  EXPECT_EQ(task->CurrentFrame(), 0);
  EXPECT_EQ(Shown(), 1u);
  list_.Clear();

  // Stopped by its list while loud (as the natives that stop tasks do), it
  // comes to rest there too, and lets the player go.
  ASSERT_EQ(sound.Play(), 0);
  task = new IntervalTask();
  ASSERT_EQ(task->Start(&list_, &player_, &sound), IntervalTask::kStartOk);
  Hear(100);
  EXPECT_EQ(task->Step(0), 0);
  EXPECT_EQ(Shown(), 4u);
  // The list's Stop, without any further step, draws cell 0 and drops the hold on the player.
  EXPECT_TRUE(list_.Stop(task->Handle()));
  EXPECT_EQ(Shown(), 1u);
  EXPECT_EQ(player_.holders, 0);
  list_.Clear();
}

// What starting answers, over a frame stepper's state or a player: a task
// that is not started is in no list and holds nothing.
TEST_F(VoiceFrameTest, StartAnswersWhatIsMissing) {
  // Short and loud throughout, so a running task shows cell 3.
  WriteMono16("VOICE.TPC", std::vector<int16_t>(4410, 20000));
  BufferSound playing(&device), idle(&device), bare(&device);
  for (BufferSound* sound : {&playing, &idle}) ASSERT_EQ(sound->Open("VOICE.TPC", kKeepEnvelope), kBufferOpenOk);
  ASSERT_EQ(bare.Open("VOICE.TPC", kKeepNoSamples), kBufferOpenOk);
  ASSERT_EQ(playing.Play(), 0);
  FrameStepper stepper;
  // The stepper is set up but never added to a list. Only its shared state is used.
  ASSERT_EQ(stepper.Setup(StripOfFour(&target_, &strip_), 0), FrameStepper::kSetupOk);
  TimerList other;
  // Started on the other list, held must be refused by list_ below.
  auto* held = new IntervalTask();  // the list owns it
  ASSERT_EQ(held->Start(&other, stepper.SharedState(), &playing), IntervalTask::kStartOk);

  struct Row {
    const char* name;
    TimerList* list;
    bool state;
    BufferSound* sound;
    int32_t answer;
  };
  // Every row is tried over the stepper's state and over the player. A refused start leaves handle
  // 0, no hold and nothing in list_. A sound that is open but not playing gets its own code.
  const Row rows[] = {
      {"no list", nullptr, true, &playing, IntervalTask::kStartMissing},
      {"no state", &list_, false, &playing, IntervalTask::kStartMissing},
      {"no sound", &list_, true, nullptr, IntervalTask::kStartMissing},
      {"no samples in memory", &list_, true, &bare, IntervalTask::kStartMissing},
      {"not playing", &list_, true, &idle, IntervalTask::kStartNotPlaying},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    IntervalTask task;
    EXPECT_EQ(task.Start(row.list, row.state ? stepper.SharedState() : nullptr, row.sound), row.answer);
    EXPECT_EQ(task.Handle(), 0u);
    IntervalTask overPlayer;
    EXPECT_EQ(overPlayer.Start(row.list, row.state ? &player_ : nullptr, row.sound), row.answer);
    EXPECT_EQ(player_.holders, 0);
  }
  EXPECT_EQ(list_.Size(), 0u);
  // A task another list holds is refused and goes on as it was.
  EXPECT_EQ(held->Start(&list_, stepper.SharedState(), &playing), IntervalTask::kStartListRefused);
  // The refusal leaves held in the other list, still stepping the loud sound to cell 3.
  EXPECT_EQ(held->Start(&list_, &player_, &playing), IntervalTask::kStartListRefused);
  EXPECT_EQ(player_.holders, 0);
  EXPECT_EQ(list_.Size(), 0u);
  Hear(20);
  EXPECT_EQ(held->Step(0), 0);
  EXPECT_EQ(held->CurrentFrame(), 3);
  other.Clear();
}

// Over a frame stepper's state: each frame the voice picks is drawn over
// the background saved when the voice began (draw kind 1 blends cells
// whose right half is clear), every listener of the state hears of it, and
// the stepper may go first.
TEST_F(VoiceFrameTest, DrawsOverTheStatesBackgroundAndTellsItsListeners) {
  // Levels scale to the loudest stretch: 2000 of 20000 is cell 1 of four.
  std::vector<int16_t> samples(Frames(200), 20000);
  // Resizing adds only the new samples, so the first 200 ms stay at 20000 and the next 200 ms are
  // at 2000.
  samples.resize(Frames(400), 2000);
  WriteMono16("VOICE.TPC", samples);
  BufferSound sound(&device);
  ASSERT_EQ(sound.Open("VOICE.TPC", kKeepEnvelope), kBufferOpenOk);
  Surface frames, target;
  ASSERT_EQ(frames.Create(16, 4, 32, 0), 0);
  frames.FillBox(0, 0, 16, 4, 0);
  // The whole strip is cleared to 0. Then each cell's left two columns get an opaque grey, and its
  // right half stays clear.
  for (int32_t cell = 0; cell < 4; ++cell) frames.FillBox(cell * 4, 0, 2, 4, 0xFF000000u + 0x101010u * uint32_t(cell + 1));
  ASSERT_EQ(target.Create(8, 8, 32, 0), 0);
  target.FillBox(0, 0, 8, 8, 0x111111);
  struct Listener final : SpriteListOwner {
    int AddDirty(const Rect* rect) override {
      rects.push_back(*rect);
      return 1;
    }
    std::vector<Rect> rects;
  } first, second;
  auto* stepper = new FrameStepper();
  FrameStepperSetup setup = StripOfFour(&target, &frames);
  setup.x = 2;
  setup.y = 3;
  // The voice draws the strip's full four rows, so a frame height of 1 here must not cut the
  // cells.
  setup.frameHeight = 1;  // the voice reads the height from the strip
  setup.drawKind = 1;
  setup.keepBackground = true;
  setup.restingValue = -1;
  ASSERT_EQ(stepper->Setup(setup, 0), FrameStepper::kSetupOk);
  // The stepper is in list_ with a 16 ms interval. Both listeners are set on its state and hear
  // every dirty area.
  ASSERT_EQ(list_.Add(stepper, 0, 16, 0), 0);
  stepper->State()->listeners = {&first, &second};
  // The scene under the mouth changes after the stepper was made.
  target.FillBox(0, 0, 8, 8, 0x222222);
  // The target is refilled after the stepper was set up, so 0x222222 under a cell's clear half
  // shows the background was saved when the voice began.
  ASSERT_EQ(sound.Play(), 0);
  auto* task = new IntervalTask();
  ASSERT_EQ(task->Start(&list_, stepper->SharedState(), &sound), IntervalTask::kStartOk);
  // The stepper is stopped at once. From here the voice task alone draws over the state.
  list_.Stop(stepper->Handle());

  auto pixel = [&](int32_t x, int32_t y) { return reinterpret_cast<uint32_t*>(target.GetScanLine(y))[x] & 0xFFFFFFu; };
  struct Expect {
    uint32_t hearMs;
    int32_t frame;
  };
  // After 100 ms the sound is loud and cell 3 shows. Another 200 ms puts it in the 2000 stretch,
  // and cell 1 shows. A cell's opaque half covers rows 3 to 6 at column 2, and its clear half, at
  // column 4, blends over the saved background.
  for (const Expect& at : {Expect{100, 3}, Expect{200, 1}}) {
    SCOPED_TRACE(at.hearMs);
    Hear(at.hearMs);
    list_.Step(0);
    EXPECT_EQ(task->CurrentFrame(), at.frame);
    const uint32_t grey = 0x101010u * uint32_t(at.frame + 1);
    EXPECT_EQ(pixel(2, 3), grey);
    EXPECT_EQ(pixel(3, 6), grey) << "the whole strip's height";
    EXPECT_EQ(pixel(4, 3), 0x222222u) << "the background saved when the voice began";
  }
  Hear(300);
  list_.Step(0);
  EXPECT_EQ(list_.Size(), 0u);
  EXPECT_EQ(pixel(2, 3), 0x202020u) << "rests on the frame the state names";
  EXPECT_EQ(pixel(5, 3), 0x222222u);
  // The 4 by 4 cell placed at (2, 3).
  const Rect area{2, 3, 6, 7};
  // The stepper's stop rested it first; then the voice's two frames and its
  // own rest.
  ASSERT_EQ(first.rects.size(), 4u);
  EXPECT_EQ(first.rects, second.rects);
  for (const Rect& rect : first.rects) EXPECT_EQ(rect, area);
}

// Through the natives, as a script moves a mouth with a voice: a player's
// strip on a picture object follows a loose buffer sound's loudness as the
// sound plays, and rests on the first cell when it ends; over the frame
// stepper a script started for the player, the stepper's background shows
// under clear parts of the cells.
class VoiceFrameNativesTest : public SoundNativesRig {
 protected:
  // The draw objects are set in the rig's setup before the rig's own SetUp runs, so the rig's
  // natives resolve targetHandle_. The cache limit of 0 and the loader installed here both last
  // until TearDown restores the old loader.
  void SetUp() override {
    setup.drawObjects = &drawObjects_;
    SoundNativesRig::SetUp();
    loader_.RegisterBuiltInDecoders();
    loader_.SetCacheLimit(0);
    oldLoader_ = Surface::SetLoaderManager(&loader_);
    // Cells of 4 x 4: the left half opaque grey 0x10 x (cell + 1), the right
    // half clear.
    tools::BmpFile file;
    // Row y, column x is byte (y × 16 + x) × 4, and memset writes the three colour bytes. Column
    // 9, for example, is in cell 2 and gets 0x30 with alpha 0xFF.
    file.width = 16;
    file.height = -4;
    file.bitCount = 32;
    file.data.assign(16 * 4 * 4, 0);
    for (int32_t y = 0; y < 4; ++y) {
      for (int32_t x = 0; x < 16; ++x) {
        if (x % 4 >= 2) continue;
        uint8_t* at = &file.data[size_t(y * 16 + x) * 4];
        std::memset(at, 0x10 * (x / 4 + 1), 3);
        at[3] = 0xFF;
      }
    }
    folder_.Write("MOUTH.BMP", tools::WriteBmpFile(file));
    auto target = std::make_unique<Surface>();
    ASSERT_EQ(target->Create(8, 8, 32, 0), 0);
    target->FillBox(0, 0, 8, 8, 0x111111);
    // target_ is kept as a plain pointer while drawObjects_ owns the picture.
    target_ = target.get();
    targetHandle_ = drawObjects_.AddImage(std::move(target));
    // 200 ms at each of three levels: cells 3, 2 and 1 of four (a level
    // scales to the loudest stretch).
    std::vector<int16_t> samples(Frames(200), 20000);
    // Three 200 ms stretches at 20000, 3000 and 2000. Against the loudest, they pick cells 3, 2
    // and 1, shown as 0x404040, 0x303030 and 0x202020.
    samples.resize(Frames(400), 3000);
    samples.resize(Frames(600), 2000);
    WriteMono16("VOICE.TPC", samples);
  }
  void TearDown() override {
    // The list is cleared before the pools, so the tasks drop their holds before their players are
    // released.
    list.Clear();
    objects.ReleasePools();
    SoundNativesRig::TearDown();
    Surface::SetLoaderManager(oldLoader_);
  }
  uint32_t Pixel(int32_t x, int32_t y) { return reinterpret_cast<uint32_t*>(target_->GetScanLine(y))[x] & 0xFFFFFFu; }
  // Same cells as the player made in the earlier tests. The cells are drawn at (2, 3) on the
  // target.
  uint32_t MakePlayer() {
    return Call(529, {Text("MOUTH.BMP"), 4, 1, 0, targetHandle_, 2, 3, 0, 0, NativeArgs::kAbsentMarker});
  }
  uint32_t PlayVoice() {
    // Loads VOICE.TPC and starts it. The handle answered is what the mouth task takes.
    const uint32_t sound = Call(600, {Text("VOICE.TPC"), 2});
    EXPECT_NE(sound, 0u);
    EXPECT_EQ(Call(605, {sound}), 0u);
    return sound;
  }

  DrawObjectManager drawObjects_;
  ImageLoaderManager loader_;
  ImageLoaderManager* oldLoader_ = nullptr;
  Surface* target_ = nullptr;
  uint32_t targetHandle_ = 0;
};

TEST_F(VoiceFrameNativesTest, AMouthFollowsAPlayedVoiceAndRestsWhenItEnds) {
  // The target starts all 0x111111, so pixels the player has not touched read 0x111111.
  const uint32_t player = MakePlayer();
  ASSERT_NE(player, 0u);
  const uint32_t idle = Call(600, {Text("VOICE.TPC"), 2});
  EXPECT_EQ(Call(536, {player, idle}), 0u) << "a voice not playing";
  const uint32_t sound = PlayVoice();
  const uint32_t task = Call(536, {player, sound});
  ASSERT_NE(task, 0u);
  struct Expect {
    uint32_t runMs;
    uint32_t grey;
  };
  // The run times add up: 100 ms, then 300, then 500 fall in the three stretches. 700 is past the
  // sound's 600 ms, where the task rests on cell 0, shown as 0x101010.
  for (const Expect& at : {Expect{100, 0x404040}, Expect{200, 0x303030}, Expect{200, 0x202020}, Expect{200, 0x101010}}) {
    SCOPED_TRACE(at.runMs);
    Run(at.runMs, 10);
    EXPECT_EQ(Pixel(2, 3), at.grey);
    // The player draws cells plainly, so the clear right half replaces the target's 0x111111 with
    // 0.
    EXPECT_EQ(Pixel(5, 6), 0u) << "the clear half of the cell, drawn plainly";
  }
  EXPECT_EQ(list.Size(), 0u) << "the task ends with the voice";
  // Released with its player while the voice still plays.
  PlayVoice();
  // A loaded sound that was never played is refused.
  const uint32_t again = Call(536, {player, Call(600, {Text("VOICE.TPC"), 2})});
  EXPECT_EQ(again, 0u) << "that sound was never played";
  const uint32_t sound2 = PlayVoice();
  ASSERT_NE(Call(536, {player, sound2}), 0u);
  Run(50, 10);
  EXPECT_EQ(list.Size(), 1u);
  // The release takes the player's script cell. A running task over that player is stopped and
  // leaves the list at its next step.
  EXPECT_EQ(Call(532, {calls->Word(player)}), 0u);
  Run(10, 10);  // a stopped task leaves the list at its next step
  EXPECT_EQ(list.Size(), 0u);
  EXPECT_EQ(objects.AnimationPlayers().Count(), 0u);
}

TEST_F(VoiceFrameNativesTest, OverAFrameSteppersStateTheSavedBackgroundShows) {
  const uint32_t player = MakePlayer();
  ASSERT_NE(player, 0u);
  // Draw kind 1 with a kept background; one cycle of 1 ms, then a long wait.
  const uint32_t stepper = Call(535, {player, 1, 1, 100000, 1});
  ASSERT_NE(stepper, 0u);
  Run(20, 10);
  EXPECT_EQ(Pixel(2, 3), 0x101010u);
  EXPECT_EQ(Pixel(4, 3), 0x111111u);
  // The scene under the mouth changes; the voice keeps what lies there now.
  target_->FillBox(0, 0, 8, 8, 0x222222);
  const uint32_t sound = PlayVoice();
  // The task runs over the stepper rather than the player, so it uses the stepper's draw kind and
  // background. The background it keeps is the 0x222222 lying there when the voice starts.
  const uint32_t task = Call(536, {stepper, sound});
  ASSERT_NE(task, 0u);
  for (const uint32_t grey : {0x404040u, 0x303030u, 0x202020u}) {
    Run(grey == 0x404040u ? 100 : 200, 10);
    // Row 6 is the cell's last, at column 3, in its opaque half. Column 4 is clear, and the kept
    // background shows through.
    EXPECT_EQ(Pixel(3, 6), grey);
    EXPECT_EQ(Pixel(4, 3), 0x222222u);
  }
  Run(200, 10);
  EXPECT_EQ(Pixel(2, 3), 0x101010u) << "the resting frame";
  EXPECT_EQ(Pixel(5, 6), 0x222222u);
  // One more task over the stepper, so that releasing every player must end a voice task and a
  // stepper together.
  EXPECT_EQ(Call(536, {stepper, PlayVoice()}) != 0u, true);
  EXPECT_EQ(Call(533, {}), 0u);
  Run(10, 10);
  EXPECT_EQ(list.Size(), 0u) << "both tasks go with the players";
}

}  // namespace
}  // namespace orrivel::testing

namespace orrivel::testing {
namespace {

// A script deletes the voice a mouth moves with while it moves (by
// handle, or all sounds at once, or the sound system goes): the task must
// let go of the sound and end, over a player or over a frame stepper, the
// voice's handle is refused from then on, and releasing the player
// afterwards stays quiet.
class VoiceFrameDeletionTest;

// One way to make the voice go, called with the sound's handle while the mouth is moving.
struct MouthDeletion {
  const char* name;
  std::function<void(VoiceFrameDeletionTest&, uint32_t sound)> remove;
};

class VoiceFrameDeletionTest : public VoiceFrameNativesTest,
                               public ::testing::WithParamInterface<std::tuple<MouthDeletion, bool>> {
 public:
  // Public wrappers so the deletion rows, which sit outside the class, can make native calls and
  // read script cells.
  uint32_t Do(uint32_t native, const std::vector<uint32_t>& cells) { return Call(native, cells); }
  uint32_t Var(uint32_t value) { return calls->Word(value); }
  // Deletes every sound through the sound system directly, with no native involved.
  void DeleteEverySound() { system.DeleteAllSounds(); }
};

// Lets gtest print a row by its name in failure messages.
void PrintTo(const MouthDeletion& deletion, std::ostream* out) { *out << deletion.name; }

const MouthDeletion kMouthDeletions[] = {
    {"DeleteSound", [](VoiceFrameDeletionTest& t, uint32_t sound) { EXPECT_EQ(t.Do(604, {t.Var(sound)}), 0u); }},
    {"DeleteAllSounds", [](VoiceFrameDeletionTest& t, uint32_t) { EXPECT_EQ(t.Do(599, {}), 0u); }},
    // The sound system's own teardown, which no native's bookkeeping sees.
    {"SoundSystemTeardown", [](VoiceFrameDeletionTest& t, uint32_t) { t.DeleteEverySound(); }},
};

TEST_P(VoiceFrameDeletionTest, TheMouthEndsWithoutReachingWhatWent) {
  // Each deletion is run with the mouth over the player and over a stepper started on that player.
  const auto& [deletion, overStepper] = GetParam();
  const uint32_t player = MakePlayer();
  ASSERT_NE(player, 0u);
  uint32_t over = player;
  if (overStepper) {
    over = Call(535, {player, 1, 1, 100000, 1});
    ASSERT_NE(over, 0u);
    // The stepper is given time to draw before the voice starts, as in the background test.
    Run(20, 10);
  }
  const uint32_t sound = PlayVoice();
  ASSERT_NE(Call(536, {over, sound}), 0u);
  Run(50, 10);
  // The voice goes 50 ms into its 600 ms.
  deletion.remove(*this, sound);
  EXPECT_EQ(Call(536, {over, sound}), 0u) << "the deleted voice's handle is refused";
  // After 300 ms more, the task should already have ended. Releasing the player must then answer
  // 0, and by 700 ms after that the list must be empty.
  Run(300, 10);
  EXPECT_EQ(Call(532, {Var(player)}), 0u);
  Run(700, 10);
  EXPECT_EQ(list.Size(), 0u);
}

// Row names such as DeleteSound_OverStepper, built from letters and underscores only, as gtest's
// parameter names require.
std::string MouthRowName(const ::testing::TestParamInfo<std::tuple<MouthDeletion, bool>>& info) {
  return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "_OverStepper" : "_OverPlayer");
}

// Three deletions over two holders make six cases.
INSTANTIATE_TEST_SUITE_P(EveryDeletion, VoiceFrameDeletionTest,
                         ::testing::Combine(::testing::ValuesIn(kMouthDeletions), ::testing::Bool()), MouthRowName);

}  // namespace
}  // namespace orrivel::testing

namespace orrivel::testing {
namespace {

// A script deletes the picture a player draws into (by handle, or every
// display object at once) while the player, a frame stepper over it and a
// mouth over either still work on it: stepping the player, running the
// timers, reloading and releasing the player reach nothing that went, the
// tasks end, and a new player on a live picture still draws.
class PlayerTargetDeletionTest;

struct TargetDeletion {
  const char* name;
  std::function<void(PlayerTargetDeletionTest&)> remove;
};

// Which tasks run over the player when its target goes: a stepper, a mouth, both or neither.
struct TargetHolder {
  const char* name;
  bool stepper;
  bool voice;
};

class PlayerTargetDeletionTest : public VoiceFrameNativesTest,
                                 public ::testing::WithParamInterface<std::tuple<TargetHolder, TargetDeletion>> {
 public:
  // Public wrappers for the deletion rows, which sit outside the class, as in the voice deletion
  // test.
  uint32_t Do(uint32_t native, const std::vector<uint32_t>& cells) { return Call(native, cells); }
  uint32_t Var(uint32_t value) { return calls->Word(value); }
  uint32_t TargetHandle() const { return targetHandle_; }
  DrawObjectManager& DrawObjects() { return drawObjects_; }
};

void PrintTo(const TargetDeletion& deletion, std::ostream* out) { *out << deletion.name; }
void PrintTo(const TargetHolder& holder, std::ostream* out) { *out << holder.name; }

const TargetHolder kTargetHolders[] = {
    {"Player", false, false},
    {"Stepper", true, false},
    {"MouthOverPlayer", false, true},
    {"MouthOverStepper", true, true},
};

// The display objects' own deletions, as natives 240, 199 and 197 make
// them (this rig's objects are not the current screen's).
const TargetDeletion kTargetDeletions[] = {
    {"DeleteImage",
     [](PlayerTargetDeletionTest& t) {
       // DeleteImage takes the handle by address.
       uint32_t handle = t.TargetHandle();
       EXPECT_EQ(t.DrawObjects().DeleteImage(&handle), 0);
     }},
    {"DeleteImageGroup", [](PlayerTargetDeletionTest& t) { t.DrawObjects().DeleteByGroup(0, 1); }},
    {"DeleteAllDisplayObjects", [](PlayerTargetDeletionTest& t) { t.DrawObjects().DeleteAll(); }},
};

// Every holder is crossed with every deletion, twelve cases in all.
TEST_P(PlayerTargetDeletionTest, NothingReachesTheDeletedTarget) {
  const auto& [holder, deletion] = GetParam();
  const uint32_t player = MakePlayer();
  ASSERT_NE(player, 0u);
  uint32_t over = player;
  if (holder.stepper) {
    over = Call(535, {player, 1, 1, 100000, 1});
    ASSERT_NE(over, 0u);
  }
  if (holder.voice) {
    ASSERT_NE(Call(536, {over, PlayVoice()}), 0u);
  }
  Run(50, 10);
  deletion.remove(*this);
  // Each deletion has to remove the target, or the checks below would test nothing.
  ASSERT_EQ(DrawObjects().GetImage(TargetHandle()), nullptr);
  Run(50, 10);
  // After the target has gone, stepping the player with 530 or 531 answers 0, and starting a
  // stepper or a mouth on it is refused with 0.
  EXPECT_EQ(Call(530, {player, 1, 0}), 0u);
  EXPECT_EQ(Call(531, {player, 1000}), 0u);
  EXPECT_EQ(Call(535, {player, 1, 1, 100000, 1}), 0u) << "no target to animate on";
  EXPECT_EQ(Call(536, {player, PlayVoice()}), 0u) << "no target to move a mouth on";
  Run(700, 10);
  // A reload naming the deleted picture's handle answers 1. Releasing the player still answers 0,
  // and by the end no task is left in the list.
  EXPECT_EQ(Call(534, {player, Text("MOUTH.BMP"), 4, 1, 0, TargetHandle(), 2, 3, 0, NativeArgs::kAbsentMarker}), 1u)
      << "the deleted picture's handle is refused";
  EXPECT_EQ(Call(532, {Var(player)}), 0u);
  Run(700, 10);
  EXPECT_EQ(list.Size(), 0u);
}

// Names such as MouthOverStepper_DeleteImage, holder first and then deletion.
std::string TargetRowName(const ::testing::TestParamInfo<std::tuple<TargetHolder, TargetDeletion>>& info) {
  return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(EveryHolderAndDeletion, PlayerTargetDeletionTest,
                         ::testing::Combine(::testing::ValuesIn(kTargetHolders), ::testing::ValuesIn(kTargetDeletions)),
                         TargetRowName);

}  // namespace
}  // namespace orrivel::testing
