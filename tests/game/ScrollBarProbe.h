#pragma once
// A probe game's scripts around one drawn scroll bar, for the runs that
// look at it on the screen or move it with the pointer.
#include <string>

namespace orrivel::test {

// A screen canvas for the controls and a vertical scroll bar drawn by
// native 690 (the creation cells BARCELLS; 65535 alone: the default
// colours) at (100, 100), laid out by native 692 on 200 pixels over 1000
// with 100 visible: arrows at 100..115 and 284..299, the thumb at 116..131
// of the track 116..283. It goes into the control host (native 713); the
// controls take their input every frame (native 703), and MAIN ends the
// scripts once the bar's value (native 736) is above 0.
constexpr const char* kScrollBarUntilMoved = R"(
vars
  int canvas = 0
  int bar = 0
  int result = 0
  int value = 0
  int moved = 0
scene MAIN
  native !NativeCreateCanvasImage @canvasArgs $canvas
  native !NativeSetScreenImage $canvas $result
  native !NativeSetControlCanvas $canvas $result
  native !NativeCreateDrawnScrollBar @barArgs $bar
  mov $bar @trackArgs
  native !NativeSetScrollBarTrack @trackArgs $result
  mov $bar @attachArgs
  native !NativeAttachControl @attachArgs $result
loop:
  native !NativeUpdateControls @none $result
  native !NativeGetControlValue $bar $value
  mov $value @check.1
check:
  gt 0 0 $moved
  mov $moved @branch.1
branch:
  bz 0 @wait
  ret
wait:
  yield
  jmp @loop
data
canvasArgs: word 640 480 32 1
barArgs:    word 100 100 1 BARCELLS
trackArgs:  word 0 200 1000 100 0 0 0
attachArgs: word 0 -1
none:       word 0
)";

inline std::string ScrollBarScript(const std::string& cells) {
  std::string script = kScrollBarUntilMoved;
  script.replace(script.find("BARCELLS"), 8, cells);
  return script;
}

}  // namespace orrivel::test
