// The game files effects read numbers from, the staff roll's layout and
// the sprite parts' table, each with one number at a time at a 32-bit edge,
// set up as the program sets them up and stepped from the start to far past
// every time they name: a file that cannot be shown is refused, and what is
// built from its numbers never overflows (the sanitizer build ends the test
// at the first that does).
#include <gtest/gtest.h>

#include <string>

#include "CrLfText.h"
#include "EdgeNumberFields.h"
#include "OverlayTestRig.h"
#include "effect/SpritePartsAction.h"
#include "effect/StaffRoll.h"
#include "scene/CanvasDrawObject.h"
#include "sound/SoundManager.h"

namespace orrivel {
namespace {

// Every kind of line, each with its numbers.
constexpr const char* kStaffLayout =
    "init 2000\n"
    "font ,24,0xFFFF00,1,0\n"
    "layout 4,1\n"
    "text 2,40,\"Director\"\n"
    "layout 6,2\n"
    "gtext 3,30,\"pic.elg\"\n"
    "laygrp 10,200,300,300,1000\n"
    "grp 5,6,\"grp.elg\",50,60,200\n"
    "egrp 20\n"
    "laygrp 0,-1,100,100,900\n"
    "grp 7,8,\"grp.elg\",70,-80,255\n"
    "text 0,20,\"End\"\n"
    "end 30,500,300,0\n";

// A keyed part with every command, one with a bounce, and a looping one.
constexpr const char* kPartsTable =
    "*eye.elg\nc 4,2\n0,0,255,1.0\nt200\nr 0,3\na 2.0\ns 1\n40,30,128,1.5\nt100\nf\n0,0\n"
    "*band.elg\nl 10,10,200,200\n0,0\nt200\n40,30\nb\n"
    "$band.elg,10,20,40,255,0,1000\n";

// From set-up, frames at these times and on to where every time the files
// may name has passed.
constexpr uint32_t kLaterMs[] = {0, 16, 500, 5000, 1u << 20, 1u << 30, 0x7FFFFFF0u, 0xFFFFFFF0u};

class GameFileEdgeNumbers : public testing::OverlayTest {
 protected:
  void SetUp() override {
    OverlayTest::SetUp();
    ASSERT_EQ(layer_.Prepare(320, 240, 32, 1), 0);
    WriteOpaque("pic.elg", 20, 10);
    WriteOpaque("grp.elg", 8, 8);
    WriteOpaque("eye.elg", 20, 10);
    WriteOpaque("band.elg", 80, 6);
    oldSound_ = SetSoundManager(nullptr);
  }
  void TearDown() override {
    list_.Clear();
    SetSoundManager(oldSound_);
    OverlayTest::TearDown();
  }

  // Sets the action up with the cells; when it starts, steps it through
  // the times above. The list owns a started action.
  template <class Action>
  void SetUpAndStep(std::initializer_list<ObjectArgument> cells) {
    clock_.SetTick(kStart);
    auto* action = new Action();
    if (action->Setup(&list_, &layer_, cells) != 0) {
      delete action;
      return;
    }
    for (uint32_t later : kLaterMs) StepAt(kStart + later);
    list_.Clear();
  }

  CanvasDrawObject layer_;
  SoundManager* oldSound_ = nullptr;
};

TEST_F(GameFileEdgeNumbers, StaffLayouts) {
  for (const test::EdgeVariant& variant : test::EdgeVariants(kStaffLayout)) {
    SCOPED_TRACE(variant.text);
    folder_.Write("staff.txt", testing::WithCrLf(variant.text));
    SetUpAndStep<StaffRoll>({"staff.txt"});
  }
}

TEST_F(GameFileEdgeNumbers, PartsTables) {
  for (const test::EdgeVariant& variant : test::EdgeVariants(kPartsTable)) {
    SCOPED_TRACE(variant.text);
    folder_.Write("parts.txt", testing::WithCrLf(variant.text));
    // Figure at (100, 50), order 40, the scale 1.0 as two cells (low word
    // first), every part shown.
    SetUpAndStep<SpritePartsAction>({"parts.txt", 100, 50, 40, 0, 0, 0x3FF00000, 0, 0, 0, 0, 0});
  }
}

}  // namespace
}  // namespace orrivel
