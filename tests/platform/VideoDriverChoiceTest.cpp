// Which of SDL's video drivers a run in a window takes as its display:
// every driver SDL can come up on when no window system answers is
// refused unless whoever started the program named it.
#include <gtest/gtest.h>

#include <string>

#include "platform/sdl/VideoDriverChoice.h"

namespace orrivel::platform::sdl {
namespace {

struct DriverCase {
  const char* driver;  // as SDL names the one it started
  const char* asked;   // SDL_VIDEODRIVER
  const char* wayland; // WAYLAND_DISPLAY
  bool shows;
};

TEST(VideoDriverChoiceTest, OnlyAWindowSystemOrADriverAskedForByNameIsTaken) {
  const DriverCase cases[] = {
      {"x11", nullptr, nullptr, true},
      {"x11", "x11", nullptr, true},
      {"X11", nullptr, nullptr, true},
      {"wayland", nullptr, "wayland-0", true},
      {"wayland", nullptr, nullptr, false},
      {"wayland", nullptr, "", false},
      {"wayland", "wayland", nullptr, true},
      // What SDL falls back to when no X server or Wayland desktop answers.
      {"offscreen", nullptr, nullptr, false},
      {"offscreen", nullptr, "wayland-0", false},
      {"offscreen", "", nullptr, false},
      {"offscreen", "x11", nullptr, false},
      {"offscreen", "x11,wayland", nullptr, false},
      {"dummy", nullptr, nullptr, false},
      {"evdev", nullptr, nullptr, false},
      {"KMSDRM", nullptr, nullptr, false},
      {"directfb", nullptr, nullptr, false},
      {"vivante", nullptr, nullptr, false},
      {"RPI", nullptr, nullptr, false},
      // Named by whoever started the program: taken as asked.
      {"dummy", "dummy", nullptr, true},
      {"offscreen", "x11,offscreen", nullptr, true},
      {"offscreen", "OFFSCREEN", nullptr, true},
      // A name that only begins like the driver's is not the driver's.
      {"offscreen", "offscreen2", nullptr, false},
      {"dummy", "dumm", nullptr, false},
      {"dummy", "x11,,dummyx", nullptr, false},
      // SDL said nothing.
      {nullptr, nullptr, nullptr, false},
      {"", "", nullptr, false},
  };
  for (const DriverCase& c : cases) {
    SCOPED_TRACE(std::string(c.driver ? c.driver : "(none)") + " asked " + (c.asked ? c.asked : "(unset)") +
                 " wayland " + (c.wayland ? c.wayland : "(unset)"));
    EXPECT_EQ(DriverShowsWindows(c.driver, c.asked, c.wayland), c.shows);
  }
}

}  // namespace
}  // namespace orrivel::platform::sdl
