// A script's own choice list as the message window, in the running game: the
// script builds a text list, registers it as the message window and sets the
// message text's items with their flag base; the player clicks a line, and
// the item's flag reads set through the message text, as the list marks the
// line chosen for its later visits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RunningGame.h"
#include "natives/GameScriptHost.h"
#include "natives/ProcessObjects.h"
#include "platform/ScriptedInput.h"
#include "platform/ScriptedRun.h"
#include "scene/TextListControl.h"
#include "script/ScriptAddressSpace.h"

namespace orrivel {
namespace {

using testing::RunningGameTest;

// MAIN makes a screen canvas, a font and a text list of two lines ("Yes"
// value 0, "No" value 1) centred on y 200 from x 100, 20 pixels a line, in
// the control host. It registers the list as the message window and sets
// the message text's items with flag mode 0 (the scene's second flag
// array) and base 4: first none, which tells the window, then two. Then
// every frame
// it lets the controls take their input and reads both items' flags (native
// 506). Once the second item reads set, it shows the lines again, as a
// later visit to the same choice would.
constexpr const char* kChoiceList = R"(
vars
  int font = 0
  int canvas = 0
  int list = 0
  int result = 0
  int first = 0
  int second = 0
  int recalled = 0
  int visits = 0
scene MAIN flags 16 16
  native !NativeCreateOutlineFont @fontArgs $font
  native !NativeCreateCanvasImage @canvasArgs $canvas
  native !NativeSetScreenImage $canvas $result
  native !NativeSetControlCanvas $canvas $result
  mov $font @listArgs+20
  native !NativeCreateTextList @listArgs $list
  mov $list @attachArgs
  native !NativeAttachControl @attachArgs $result
  native !NativeRegisterMessageWindow $list $result
  native !NativeSetTextItems @noItemsArgs $recalled
  native !NativeSetTextItems @itemsArgs $result
  mov $list @yesArgs
  mov $list @noArgs
  native !NativeAddTextListLine @yesArgs $result
  native !NativeAddTextListLine @noArgs $result
  set 1 $visits
loop:
  native !NativeUpdateControls @none $result
  native !NativeGetTextItemFlag @zero $first
  native !NativeGetTextItemFlag @one $second
  mov $second @taken.1
taken:
  bz 0 @wait
  mov $visits @firstVisit.1
firstVisit:
  eq 0 1 @again.1
again:
  bz 0 @wait
  native !NativeClearWindow $list $result
  native !NativeAddTextListLine @yesArgs $result
  native !NativeAddTextListLine @noArgs $result
  set 2 $visits
wait:
  yield
  jmp @loop
data
fontArgs:   word @face 16
face:       string ""
canvasArgs: word 640 480 32 1
listArgs:   word 100 200 200 20 0 0 0
attachArgs: word 0 -1
one:        word 1
zero:       word 0
none:       word 0
noItemsArgs: word @noItems
itemsArgs:  word @items
noItems:    string "\x00\x04\x00\x04\x00"
items:      string "\x00\x04\x00\x04\x02\x06\x00Yes\x00\x05\x00No"
yesArgs:    word 0 @yesText 0 -1
yesText:    string "Yes"
noArgs:     word 0 @noText 1 -1
noText:     string "No"
)";

enum Variable : size_t { kList = 2, kFirst = 4, kSecond = 5, kRecalled = 6, kVisits = 7 };

class GameMessageWindowListTest : public RunningGameTest {};

// The click on "No" sets bit base + 1 of the scene's flags: the second
// item reads set and the first does not. The lines shown again mark "No"
// as chosen and "Yes" not.
TEST_F(GameMessageWindowListTest, AChoiceTakenOnTheListSetsTheItemsFlag) {
  WriteScripts(kChoiceList);
  std::vector<platform::ScriptedEvent> events;
  std::string error;
  ASSERT_TRUE(platform::ParseScriptedInput("8 move 150 212\n10 click 150 212\n40 quit\n", events, &error)) << error;
  platform::ScriptedRun input(std::move(events), true);

  testing::ProgramObjects program;
  GameApplication app;
  struct Seen {
    int32_t first = 0, second = 0, visits = 0;
    bool chosenYes = false, chosenNo = false;
  };
  std::vector<Seen> frames;  // by frame number
  RunInput(app, input, [&] {
    ASSERT_TRUE(app.scripts);
    Seen seen{Read(app, kFirst), Read(app, kSecond), Read(app, kVisits)};
    if (auto* list = dynamic_cast<TextListControl*>(app.scripts->FindControl(Read(app, kList)))) {
      seen.chosenYes = list->IsChosen(0);
      seen.chosenNo = list->IsChosen(1);
    }
    frames.resize(app.framesRun + 1);
    frames[app.framesRun] = seen;
  });
  ASSERT_GE(frames.size(), 30u);
  EXPECT_EQ(Read(app, kRecalled), 0) << "no items: the window was told";
  EXPECT_EQ(frames[5].second, 0) << "nothing is taken before the click";
  EXPECT_FALSE(frames[5].chosenNo);
  const Seen& after = frames.back();
  EXPECT_EQ(after.second, 1) << "the line taken sets its item's flag";
  EXPECT_EQ(after.first, 0);
  EXPECT_EQ(after.visits, 2) << "the script showed the lines again";
  EXPECT_TRUE(after.chosenNo) << "the line taken shows as chosen on the later visit";
  EXPECT_FALSE(after.chosenYes);
}

}  // namespace
}  // namespace orrivel
