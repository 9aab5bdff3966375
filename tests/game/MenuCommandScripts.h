#pragma once
// Scripts that ask for one of the menu's commands, as a game's own menu
// code does.
#include <string>

namespace orrivel::test {

// The scripts ask for the menu command numbered `command` (native
// RunMenuCommand) on their fourth step, and yield from then on.
inline std::string MenuCommandScripts(int command) {
  return std::string(R"(
scene MAIN
  yield
  yield
  yield
  native !RunMenuCommand @args @scratch
loop:
  yield
  jmp @loop
data
scratch: word 0
)") + "args: word " + std::to_string(command) + " 0\n";
}

}  // namespace orrivel::test
