// Controls a script places, sizes and lays out with cells at the far ends
// of their range, then the frames of a game with the pointer over the
// screen: every place worked out from such a cell stays a 32-bit number of
// the same kind (it wraps as the cells do), a control out there is missed
// by the pointer, and the same control brought back is found again.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ControlNativeRig.h"
#include "DirectCalls.h"
#include "HeadlessMachine.h"
#include "NativeHarness.h"
#include "base/ActionMap.h"
#include "base/Application.h"
#include "base/DefaultActionBindings.h"
#include "base/InputManager.h"
#include "display/DrawObjectManager.h"
#include "natives/DisplayObjectArguments.h"
#include "natives/GameControlHost.h"
#include "natives/NativeCatalog.h"
#include "natives/ProcessObjects.h"
#include "scene/ImageSprite.h"
#include "scene/ScrollBar.h"
#include "scene/TextListControl.h"

namespace orrivel::testing {
namespace {

constexpr uint32_t kMinusOne = uint32_t(-1);
constexpr int32_t kEdges[] = {0x7FFFFFF0, -0x7FFFFFF0, INT32_MAX, INT32_MIN};

int32_t Wrapped(int64_t value) { return int32_t(uint32_t(uint64_t(value))); }

class ControlsAtTheCellsEdgeTest : public ControlNativeRig, protected test::HeadlessMachine {
 protected:
  void SetUp() override {
    ControlNativeRig::SetUp();
    app_ = std::make_unique<Application>();
    ASSERT_EQ(app_->input->CreateDevices(1), 0);
    app_->input->Activate();
    ASSERT_EQ(app_->input->CreateActionMap(20, &map_), 0);
    InstallDefaultBindings(*map_);
    Host().Attach(app_.get(), map_, nullptr);
    harness_ = std::make_unique<NativeHarness>();
    // One call through an assembled script boots the host the direct calls
    // then use.
    ASSERT_TRUE(harness_->Call("NativeTakeControlEvent", {}).Ran());
    calls_ = std::make_unique<DirectCalls>(harness_->Host());
    // The game's own outline font: its drawing stops at a picture's edge
    // wherever the pen stands.
    font_ = Call(FindGameNative("NativeCreateOutlineFont")->number, {calls_->Text(""), 16});
    ASSERT_NE(font_, 0u);
    picture_ = Call(FindGameNative("NativeCreateSurface")->number, {24, 12, 32, 0});
    ASSERT_NE(picture_, 0u);
  }
  void TearDown() override {
    calls_.reset();
    Host().Clear();
    Host().Detach();
    objects_.Reset();
    harness_.reset();
    app_.reset();
    ControlNativeRig::TearDown();
  }

  uint32_t Call(uint32_t number, const std::vector<uint32_t>& cells) {
    bool failed = false;
    const uint32_t result = calls_->Call(number, cells, &failed);
    EXPECT_FALSE(failed) << number;
    return result;
  }
  GameControlHost& Host() { return objects_.ControlHost(); }
  Control* ControlOf(uint32_t handle) { return harness_->Host().ControlHandles().Find(Factory(), handle); }
  // A frame of the game with the pointer at (x, y): the devices are read,
  // then the scripts' host frame runs (703).
  void FrameWithPointerAt(int32_t x, int32_t y) {
    clock.Advance(16);
    app_->cursorX = x, app_->cursorY = y;
    app_->input->Update();
    Call(703, {});
  }
  uint32_t TextListWithLines(int32_t x = 0, int32_t y = 0) {
    const uint32_t list = Call(695, {uint32_t(x), uint32_t(y), 60, 16, 2, font_, 0});
    const uint32_t text = calls_->Text("line");
    EXPECT_EQ(Call(784, {list, text, 7, kMinusOne}), 0u);
    EXPECT_EQ(Call(784, {list, text, 8, kMinusOne}), 0u);
    return list;
  }

  std::unique_ptr<Application> app_;
  ActionMap* map_ = nullptr;
  std::unique_ptr<NativeHarness> harness_;
  std::unique_ptr<DirectCalls> calls_;
  uint32_t font_ = 0;
  uint32_t picture_ = 0;
};

// Each kind, attached to the host and moved by 728 to the far ends of the
// cells, is missed by a pointer at (6, 6); moved back to (0, 0), the kinds
// whose whole box is hit are found there again.
TEST_F(ControlsAtTheCellsEdgeTest, ControlsMovedToTheCellsEdgeAreMissedByThePointer) {
  struct Kind {
    const char* name;
    std::function<uint32_t()> make;
    bool hitAtOrigin;  // a box the pointer at (6, 6) hits once it is at (0, 0)
  };
  const Kind kinds[] = {
      {"colour box", [&] { return Call(687, {0, 0, 20, 10, 0x00FF0000, 0x0000FF00, 0x000000FF, 0}); }, true},
      {"button", [&] { return Call(684, {0, 0, picture_, 65535}); }, false},
      {"check button", [&] { return Call(686, {0, 0, picture_, 0, 65535}); }, false},
      {"hot spot", [&] { return Call(696, {0, 0, 8, 8, 4, 4, 1, 0}); }, true},
      {"scroll bar", [&] { return Call(690, {0, 0, 1, 65535}); }, false},
      {"window", [&] { return Call(693, {0, 0, 64, 32, 0, 0, 0, font_, 0, 0}); }, false},
      {"message window", [&] { return Call(694, {0, 0, 64, 32, 0, 0, 0, font_, 0, 0}); }, false},
      {"text list", [&] { return TextListWithLines(); }, true},
      {"text entry", [&] { return Call(688, {0, 0, font_, 8, 65535}); }, false},
      {"text panel",
       [&] { return Call(697, {0, 0, font_, 40, 60, calls_->Text(""), 0, 0, 1, 0x7FFFFFF0, 0x7FFFFFF0, 65535}); },
       true},
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    const uint32_t handle = kind.make();
    Control* control = ControlOf(handle);
    ASSERT_NE(control, nullptr);
    ASSERT_EQ(Call(713, {handle, kMinusOne}), 0u);
    for (int32_t edge : kEdges) {
      SCOPED_TRACE(::testing::Message() << "at " << edge);
      EXPECT_EQ(Call(728, {handle, uint32_t(edge), uint32_t(edge)}), 1u);
      // The pointer moves, and rests.
      FrameWithPointerAt(6, 6);
      FrameWithPointerAt(7, 7);
      FrameWithPointerAt(7, 7);
      EXPECT_NE(Host().GetHovered(), control);
    }
    EXPECT_EQ(Call(728, {handle, 0, 0}), 1u);
    FrameWithPointerAt(6, 6);
    if (kind.hitAtOrigin) EXPECT_EQ(Host().GetHovered(), control);
    Call(714, {handle});
  }
}

// A text list whose line width, margins, offsets and place come from cells
// at the far ends: 778 takes the widest line (answering 0), 749 redraws its
// lines, and its line sprites stand where the wrapped sums put them.
TEST_F(ControlsAtTheCellsEdgeTest, ATextListLaidOutAtTheCellsEdgeRedrawsAndPlacesItsLines) {
  struct Row {
    const char* name;
    std::vector<uint32_t> size;     // 778: line width and height, header and footer heights
    std::vector<uint32_t> margins;  // 748: four margins, the press offset, the text offset
  };
  const uint32_t far = 0x7FFFFFF0u, nearFar = uint32_t(-0x7FFFFFF0);
  const Row rows[] = {
      {"the widest line", {uint32_t(INT32_MAX), 16, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}},
      {"margins at the far end", {60, 16, 0, 0}, {far, far, far, far, far, far, far, far}},
      {"margins at the near end",
       {60, 16, 0, 0},
       {nearFar, nearFar, nearFar, nearFar, nearFar, nearFar, nearFar, nearFar}},
      {"the widest line with far margins", {uint32_t(INT32_MAX), uint32_t(INT32_MAX), 0, 0},
       {far, nearFar, far, nearFar, far, nearFar, far, nearFar}},
      {"header and footer strips with far margins", {60, 16, 4, 4}, {far, far, far, far, far, far, far, far}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const uint32_t list = TextListWithLines();
    auto* lines = dynamic_cast<TextListControl*>(ControlOf(list));
    ASSERT_NE(lines, nullptr);
    ASSERT_EQ(Call(713, {list, kMinusOne}), 0u);
    std::vector<uint32_t> size{list};
    size.insert(size.end(), row.size.begin(), row.size.end());
    EXPECT_EQ(Call(778, size), 0u);
    std::vector<uint32_t> margins{list};
    margins.insert(margins.end(), row.margins.begin(), row.margins.end());
    EXPECT_EQ(Call(748, margins), 1u);
    // The background's colour redraws every line with its cells.
    Call(749, {list, 1, 0x00203040});
    // Header and footer strips join the lines edge to edge; else the list's
    // spacing (2) parts them.
    const bool strips = lines->HeaderSprite() != nullptr || lines->FooterSprite() != nullptr;
    const int32_t pitch = Wrapped(int64_t(int32_t(row.size[1])) + (strips ? 0 : 2));
    for (int32_t edge : kEdges) {
      SCOPED_TRACE(::testing::Message() << "at " << edge);
      EXPECT_EQ(Call(728, {list, uint32_t(edge), uint32_t(edge)}), 1u);
      const int32_t header = lines->HeaderSprite() != nullptr ? int32_t(row.size[2]) : 0;
      for (int32_t i = 0; i < 2; ++i) {
        ASSERT_NE(lines->LineSprite(i), nullptr);
        EXPECT_EQ(lines->LineSprite(i)->GetX(), edge);
        EXPECT_EQ(lines->LineSprite(i)->GetY(), Wrapped(int64_t(edge) + header + int64_t(i) * pitch));
      }
      FrameWithPointerAt(6, 6);
      FrameWithPointerAt(7, 7);
      EXPECT_NE(Host().GetHovered(), lines);
    }
    EXPECT_EQ(Call(714, {list}), 0u);
  }
}

// A scroll bar given a track of cells at the far ends: the range past what
// a cell holds scrolls over the widest one, and the bar's place and thumb
// follow it without overflowing.
TEST_F(ControlsAtTheCellsEdgeTest, AScrollBarsTrackFromCellsAtTheEdge) {
  struct Row {
    const char* name;
    int32_t length, total, visible;
    uint32_t answer;
    int32_t maximum;  // as 746 reports it
  };
  const Row rows[] = {
      {"a range wider than a cell holds", 100, 0x7FFFFFF0, -0x7FFFFFF0, 0, INT32_MAX},
      {"the widest range", 100, INT32_MAX, INT32_MIN, 0, INT32_MAX},
      // Nothing to scroll: the thumb fills the track.
      {"a range at the near end", 100, -0x7FFFFFF0, INT32_MIN, kMinusOne, 0},
      // No picture is that long: the track is refused.
      {"the longest track", INT32_MAX, 10, 1, 2, 0},
      {"the shortest track", INT32_MIN, 10, 1, 2, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const uint32_t bar = Call(690, {0, 0, 1, 65535});
    ASSERT_NE(ControlOf(bar), nullptr);
    ASSERT_EQ(Call(713, {bar, kMinusOne}), 0u);
    EXPECT_EQ(Call(692, {bar, uint32_t(row.length), uint32_t(row.total), uint32_t(row.visible), 5, 0, 1}), row.answer);
    const uint32_t maximum = calls_->Word(0), thumb = calls_->Word(0);
    EXPECT_EQ(Call(746, {bar, maximum, thumb}), 1u);
    EXPECT_EQ(int32_t(calls_->Load(maximum)), row.maximum);
    for (int32_t edge : kEdges) {
      SCOPED_TRACE(::testing::Message() << "at " << edge);
      EXPECT_EQ(Call(728, {bar, uint32_t(edge), uint32_t(edge)}), 1u);
      Call(735, {bar, uint32_t(edge)});
      FrameWithPointerAt(6, 6);
      FrameWithPointerAt(7, 7);
    }
    EXPECT_EQ(Call(714, {bar}), 0u);
  }
}

// A window's margins, gaps, line height and text place from cells at the
// far ends: the pen's place wraps as the cells do, so text put off the
// page draws nothing there, and text at the page's start still shows.
TEST_F(ControlsAtTheCellsEdgeTest, AWindowsTextPlacedFromCellsAtTheEdgeLandsOffThePage) {
  const uint32_t window = Call(693, {0, 0, 64, 32, 0, 0, 0, font_, 0, 0});
  ASSERT_NE(ControlOf(window), nullptr);
  ASSERT_EQ(Call(713, {window, kMinusOne}), 0u);
  Surface* page = GetObjectSurface(Call(734, {window, 0}));
  ASSERT_NE(page, nullptr);
  const auto pixels = [page] {
    std::vector<uint32_t> out;
    for (int32_t y = 0; y < page->GetHeight(); ++y)
      for (int32_t x = 0; x < page->GetWidth(); ++x) out.push_back(page->GetPixel(x, y));
    return out;
  };
  const uint32_t far = 0x7FFFFFF0u, nearFar = uint32_t(-0x7FFFFFF0), max = uint32_t(INT32_MAX);
  struct Row {
    const char* name;
    std::vector<uint32_t> margins;  // 748: four margins, line gap, character gap
    uint32_t minLineHeight;         // 749
    uint32_t x, y, viaCursor;       // 764
    bool drawn;
  };
  const Row rows[] = {
      {"at the page's start", {0, 0, 0, 0, 0, 0}, 0, 2, 2, 0, true},
      {"far gaps after the text", {0, 0, 0, 0, far, far}, 0, 2, 2, 0, true},
      {"margins at the far end", {far, far, far, far, 0, 0}, 0, 2, 2, 0, false},
      {"margins at the near end", {nearFar, nearFar, nearFar, nearFar, nearFar, nearFar}, 0, 2, 2, 1, false},
      {"a place at the far end past a margin", {16, 16, 0, 0, 0, 0}, 0, far, far, 1, false},
      {"the tallest line", {0, 0, 0, 0, 0, 0}, max, 2, 2, 1, false},
      {"the tallest line past far margins", {far, far, far, far, far, far}, max, max, max, 0, false},
  };
  const uint32_t text = calls_->Text("AB");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<uint32_t> margins{window};
    margins.insert(margins.end(), row.margins.begin(), row.margins.end());
    EXPECT_EQ(Call(748, margins), 1u);
    EXPECT_EQ(Call(749, {window, row.minLineHeight, 0}), 0u);
    EXPECT_EQ(Call(752, {window}), 1u);
    const std::vector<uint32_t> cleared = pixels();
    EXPECT_EQ(Call(764, {window, text, row.x, row.y, row.viaCursor}), 0u);
    EXPECT_EQ(pixels() != cleared, row.drawn);
    // The rest of the line, and the same again written down the page.
    EXPECT_EQ(Call(764, {window, text, kMinusOne, kMinusOne, 1}), 0u);
    EXPECT_EQ(Call(760, {window, 1, row.margins[4], row.margins[5], 1, far, far}), 1u);
    EXPECT_EQ(Call(764, {window, text, row.x, row.y, row.viaCursor}), 0u);
    EXPECT_EQ(Call(760, {window, 0, 0, 0, 0, 0, 0}), 1u);
    FrameWithPointerAt(6, 6);
    FrameWithPointerAt(7, 7);
  }
}

}  // namespace
}  // namespace orrivel::testing
