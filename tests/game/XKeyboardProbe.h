#pragma once
// Asks a virtual X display, as another client of it, whether the keyboard
// is free: a program that holds it (a full-screen game keeping the
// task-switching keys) makes every other client's grab fail.
#include <optional>
#include <string>

namespace orrivel::test {

// True when a grab of the keyboard by a new client succeeds (it is let go
// at once), false when another client holds the keyboard; nullopt when the
// display cannot be reached (or none is named) or the X library is not
// built in.
std::optional<bool> KeyboardFreeForAnotherClient(const std::string& display);

}  // namespace orrivel::test
