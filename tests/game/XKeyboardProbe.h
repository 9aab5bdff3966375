#pragma once
// Asks a virtual X display, as another client of it, whether the keyboard
// is free: a program that holds it (a full-screen game keeping the
// task-switching keys) makes every other client's grab fail. And holds
// the keyboard, as such another client, for a test of a program that asks
// for it meanwhile.
#include <memory>
#include <optional>
#include <string>

struct _XDisplay;

namespace orrivel::test {

// True when a new client could grab the keyboard, false when another
// client holds it; nullopt when the display cannot be reached (or none is
// named) or the X library is not built in. The question never takes the
// keyboard, not even for a moment: a program asking for it at the same
// time gets it.
std::optional<bool> KeyboardFreeForAnotherClient(const std::string& display);

// Holds the keyboard of a display from a connection of its own until it
// lets go (or is destroyed).
class XKeyboardHolder {
 public:
  XKeyboardHolder() = default;
  ~XKeyboardHolder();
  XKeyboardHolder(const XKeyboardHolder&) = delete;
  XKeyboardHolder& operator=(const XKeyboardHolder&) = delete;

  // False when the display cannot be reached or the keyboard is held by
  // another client already.
  bool Hold(const std::string& display);
  void LetGo();

 private:
  _XDisplay* connection_ = nullptr;
};

}  // namespace orrivel::test
