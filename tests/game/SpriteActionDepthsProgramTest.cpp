// A script's sprite actions show the same on every picture a game can load:
// an 8-bit picture with its palette (loaded as it is, or as 32 bits), a
// 24-bit one and a 32-bit one with its alpha channel, on a desktop of 32
// and of 16 bits. The screen mid-effect shows each cross-fade, change
// (modes 0, 1, 2, 4 and 5, and zoomed between pictures of two sizes), fade,
// key animation, loop and wipe by its rule, and the same as the 32-bit
// picture shows. The frame's background effects (the cross-fade of its two
// pages too) and its parts figure show the same over pictures of every
// depth, and a script's over a background kept at 8 bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "RunningGame.h"
#include "SavedStoryGame.h"
#include "base/TickSource.h"
#include "elg/ElgWriter.h"
#include "elg/PngFile.h"
#include "platform/DisplayMachine.h"
#include "platform/ScriptedInput.h"
#include "platform/ScriptedRun.h"

namespace orrivel {
namespace {

// The pictures: 80 x 60, each half of its own colour, so that a picture
// shown in the wrong place or mirrored shows too. Every colour is one a
// 16-bit desktop shows as it is.
constexpr int32_t kSide = 80, kHigh = 60;
constexpr uint32_t kOldLeft = 0xF80000, kOldRight = 0xF8F800, kNewLeft = 0x0000F8, kNewRight = 0x00F800;

// How a picture reaches the game: its depth in the file and the native
// that loads it.
struct PictureKind {
  const char* name;
  uint32_t depth;
  bool indexed;  // loaded keeping its palette (an 8-bit surface)
};
constexpr PictureKind kKinds[] = {
    {"32-bit with alpha", 32, false},
    {"24-bit", 24, false},
    {"8-bit as 32 bits", 8, false},
    {"8-bit with its palette", 8, true},
};

// A width x height picture of `depth` bits whose pixel (x, y) has the
// colour colour(x, y); an 8-bit one indexes a palette of the colours met.
// Its origin (the offset a picture carries) is (originX, originY).
std::vector<uint8_t> DepthPicture(uint32_t depth, int32_t width, int32_t height,
                                  const std::function<uint32_t(int32_t, int32_t)>& colour, int16_t originX = 0,
                                  int16_t originY = 0) {
  tools::ElgImage image;
  image.depth = depth;
  image.width = uint16_t(width);
  image.height = uint16_t(height);
  image.offsetX = originX;
  image.offsetY = originY;
  std::map<uint32_t, uint8_t> indices;
  if (depth == 8) image.palette.assign(1024, 0);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t rgb = colour(x, y) & 0xFFFFFFu;
      if (depth != 8) {
        for (uint32_t b = 0; b < depth / 8; ++b) image.pixels.push_back(b == 3 ? 0xFF : uint8_t(rgb >> (8 * b)));
        continue;
      }
      // Index 0 stays black and unused.
      const auto [at, added] = indices.emplace(rgb, uint8_t(indices.size() + 1));
      if (added)
        for (int b = 0; b < 3; ++b) image.palette[size_t(at->second) * 4 + size_t(b)] = uint8_t(rgb >> (8 * b));
      image.pixels.push_back(at->second);
    }
  return tools::EncodeElg(image, tools::ElgHeaderVariant::kOffset);
}

std::vector<uint8_t> HalvesPicture(uint32_t depth, uint32_t left, uint32_t right) {
  return DepthPicture(depth, kSide, kHigh, [&](int32_t x, int32_t) { return x < kSide / 2 ? left : right; });
}

// The pictures of the zoomed changes, a smaller one narrower and lower. A
// zoomed change scales its picture about the bottom centre of the screen
// in the picture's frame, that is (320, 480) from the picture's origin:
// these carry that origin, so that they scale about their own corner.
constexpr int32_t kSmallSide = 48, kSmallHigh = 36;
std::vector<uint8_t> ZoomedPicture(uint32_t depth, uint32_t left, uint32_t right, bool small) {
  const int32_t width = small ? kSmallSide : kSide, height = small ? kSmallHigh : kHigh;
  return DepthPicture(
      depth, width, height, [&](int32_t x, int32_t) { return x < width / 2 ? left : right; }, 320, 480);
}

// Where each action's sprites stand.
struct Place {
  int32_t x, y;
};
constexpr Place kFadeOld{20, 20}, kFadeNew{60, 50};        // cross-fade, overlapping
constexpr Place kChangeOld{220, 20}, kChangeNew{300, 20};  // change, composite mode 2
constexpr Place kApartOld{420, 20}, kApartNew{520, 20};    // cross-fade, apart
constexpr Place kFadeIn{20, 200};                          // fade in
constexpr Place kWipe{220, 200};                           // wipe from the left
constexpr Place kMoved{420, 200}, kMovedNew{520, 200};     // change, mode 0
constexpr Place kFadeOut{20, 320};                         // key animation to opacity 0
constexpr Place kLoop{120, 320};                           // half-opaque loop
constexpr Place kKept{220, 320}, kKeptNew{300, 320};       // change, mode 1 (the old one moves)
constexpr Place kDrift{420, 320}, kDriftNew{520, 320};     // change, mode 5
constexpr Place kFour{20, 410}, kFourNew{100, 410};        // change, mode 4
// Zoomed changes between pictures of two sizes, each new sprite in its old
// one's place.
constexpr Place kZoomNarrower{20, 120};  // mode 2 to a smaller picture
constexpr Place kZoomWider{170, 120};    // mode 2 to a larger one
constexpr Place kZoomAtOnce{320, 120};   // mode 0 to a smaller one
constexpr Place kZoomKept{470, 120};     // mode 1 to a larger one
// The part of the screen the sprites cover.
constexpr int32_t kShownRows = 480;

// The script lines that start the layer action `name` (as the action
// numbered `number`) on $canvas with `cells`, the cells after the canvas and
// the name: numbers, @labels, or $variables read when it starts. The
// action's handle goes to $fader; its data lines to data.
std::string StartActionLines(int number, const char* name, const std::string& cells, std::string& data) {
  const std::string label = "action" + std::to_string(number);
  std::string word = label + ": word 0 @" + label + "Name";
  std::string sets = "  mov $canvas @" + label + "\n";
  int cell = 2;
  for (size_t at = 0; at <= cells.size();) {
    const size_t end = std::min(cells.find(' ', at), cells.size());
    const std::string value = cells.substr(at, end - at);
    if (value[0] == '$') {
      sets += "  mov " + value + " @" + label + "+" + std::to_string(4 * cell) + "\n";
      word += " 0";
    } else {
      word += " " + value;
    }
    ++cell;
    at = end + 1;
  }
  data += word + "\n" + label + "Name: string \"" + name + "\"\n";
  return sets + "  native !NativeStartLayerAction @" + label + " $fader\n";
}

// MAIN loads OLD.ELG and NEW.ELG (through `load`) for every sprite, shows
// them on a black 640 x 480 screen and starts, each over a second: a
// cross-fade of two overlapping sprites and one of two apart, changes in
// composite modes 2, 4 and 5 and in modes 0 and 1, zoomed changes in modes
// 2, 0 and 1 between OLD.ELG or NEW.ELG and a smaller picture (SMALLOLD.ELG,
// SMALLNEW.ELG), a fade in, a wipe from the
// left with a soft band of 40 pixels and a key animation to opacity 0;
// beside them OLD.ELG loops at half opacity over four seconds. Every key
// path keeps its sprite where it stands.
std::string ActionsScript(const char* load) {
  struct Sprite {
    const char* name;
    const char* file;
    Place at;
    bool shown;
    int32_t width = kSide, height = kHigh;
  };
  const Sprite sprites[] = {
      {"fadeOld", "@oldName", kFadeOld, true},     {"fadeNew", "@newName", kFadeNew, true},
      {"changeOld", "@oldName", kChangeOld, true}, {"changeNew", "@newName", kChangeNew, true},
      {"apartOld", "@oldName", kApartOld, true},   {"apartNew", "@newName", kApartNew, true},
      {"fadeIn", "@newName", kFadeIn, false},      {"wipe", "@oldName", kWipe, true},
      {"movedOld", "@oldName", kMoved, true},      {"movedNew", "@newName", kMovedNew, true},
      {"fadeOut", "@oldName", kFadeOut, true},     {"keptOld", "@oldName", kKept, true},
      {"keptNew", "@newName", kKeptNew, true},     {"driftOld", "@oldName", kDrift, true},
      {"driftNew", "@newName", kDriftNew, true},   {"fourOld", "@oldName", kFour, true},
      {"fourNew", "@newName", kFourNew, true},
      {"narrowerOld", "@zoomOldName", kZoomNarrower, true},
      {"narrowerNew", "@smallNewName", kZoomNarrower, true, kSmallSide, kSmallHigh},
      {"widerOld", "@smallOldName", kZoomWider, true, kSmallSide, kSmallHigh},
      {"widerNew", "@zoomNewName", kZoomWider, true},
      {"atOnceOld", "@zoomOldName", kZoomAtOnce, true},
      {"atOnceNew", "@smallNewName", kZoomAtOnce, true, kSmallSide, kSmallHigh},
      {"zoomKeptOld", "@smallOldName", kZoomKept, true, kSmallSide, kSmallHigh},
      {"zoomKeptNew", "@zoomNewName", kZoomKept, true},
  };
  std::string vars = "vars\n  int canvas = 0\n  int result = 0\n  int picture = 0\n  int fader = 0\n";
  std::string code = "scene MAIN\n  native !NativeCreateCanvasImage @canvasArgs $canvas\n"
                     "  native !NativeSetScreenImage $canvas $result\n  mov $canvas @addArgs\n";
  std::string data = "data\ncanvasArgs: word 640 480 32 1\naddArgs: word 0 0 100 0 0\nhideArgs: word 0 0\n"
                     "oldName: string \"OLD.ELG\"\nnewName: string \"NEW.ELG\"\n"
                     "zoomOldName: string \"ZOLD.ELG\"\nzoomNewName: string \"ZNEW.ELG\"\n"
                     "smallOldName: string \"SMALLOLD.ELG\"\nsmallNewName: string \"SMALLNEW.ELG\"\n";
  // A key path that holds its sprite at `at`, reaching opacity `opacity`.
  auto keys = [&](const char* label, Place at, const char* opacity = "") {
    data += std::string(label) + ": string \"P" + std::to_string(at.x) + "," + std::to_string(at.y) + opacity + "\"\n";
    return std::string("@") + label;
  };
  for (const Sprite& s : sprites) {
    const std::string n = s.name;
    vars += "  int " + n + " = 0\n";
    code += "  native !" + std::string(load) + " @" + n + "Load $picture\n  mov $picture @" + n + "Args\n" +
            "  native !NativeCreateImageSprite @" + n + "Args $" + n + "\n  mov $" + n + " @addArgs+4\n" +
            "  native !NativeAddToCanvas @addArgs $result\n";
    if (!s.shown) code += "  mov $" + n + " @hideArgs\n  native !NativeSetDrawableVisible @hideArgs $result\n";
    data += n + "Load: word " + s.file + " 0\n" + n + "Args: word 0 0 0 " + std::to_string(s.width) + " " +
            std::to_string(s.height) + " " + std::to_string(s.at.x) + " " + std::to_string(s.at.y) + "\n";
  }
  // Each action: its name and cells after the canvas and the name.
  const std::pair<const char*, std::string> actions[] = {
      {"sp_cfade", "$fadeNew $fadeOld 200 1000 0"},
      {"sp_cfade", "$apartNew $apartOld 200 1000 0"},
      {"sp_change", "$changeNew $changeOld " + keys("changeKeys", kChangeOld) + " 2 200 0 1000 0"},
      {"sp_change", "$movedNew $movedOld " + keys("movedKeys", kMoved) + " 0 200 0 1000 0"},
      {"sp_change", "$keptNew $keptOld " + keys("keptKeys", kKept) + " 1 200 0 1000 0"},
      {"sp_change", "$driftNew $driftOld " + keys("driftKeys", kDrift) + " 5 200 0 1000 0"},
      {"sp_change", "$fourNew $fourOld " + keys("fourKeys", kFour) + " 4 200 0 1000 0"},
      {"sp_change", "$narrowerNew $narrowerOld " + keys("narrowerKeys", kZoomNarrower) + " 2 200 1 1000 0"},
      {"sp_change", "$widerNew $widerOld " + keys("widerKeys", kZoomWider) + " 2 200 1 1000 0"},
      {"sp_change", "$atOnceNew $atOnceOld " + keys("atOnceKeys", kZoomAtOnce) + " 0 200 1 1000 0"},
      {"sp_change", "$zoomKeptNew $zoomKeptOld " + keys("zoomKeptKeys", kZoomKept) + " 1 200 1 1000 0"},
      {"sp_gfade", "$wipe 1000 0 40 0"},
      {"sp_panime", "$fadeOut " + keys("fadeOutKeys", kFadeOut, "O0") + " 1000 0 0"},
      {"sp_loop", "@oldName " + std::to_string(kLoop.x) + " " + std::to_string(kLoop.y) + " 0 128 200 0 4000 0 0"},
      {"sp_fade", "1 0 0"},
  };
  int i = 0;
  for (const auto& [name, cells] : actions) code += StartActionLines(i++, name, cells, data);
  // The fade starts empty: its one entry fades the sprite in.
  code += "  mov $fader @fadeControl\n  mov $fadeIn @fadeControl+12\n"
          "  native !NativeControlLayerAction @fadeControl $result\n"
          "again:\n  yield\n  jmp @again\n";
  data += "fadeControl: word 0 1 0 0 1000 0\n";
  return vars + code + data;
}

uint8_t Channel(uint32_t rgb, int c) { return uint8_t(rgb >> (8 * c)); }
// a and b mixed by level / 255.
uint32_t Mix(uint32_t a, uint32_t b, double level) {
  uint32_t out = 0;
  for (int c = 0; c < 3; ++c)
    out |= uint32_t(Channel(a, c) + (Channel(b, c) - Channel(a, c)) * level / 255.0 + 0.5) << (8 * c);
  return out;
}
bool Near(uint32_t a, uint32_t b, int within) {
  for (int c = 0; c < 3; ++c)
    if (std::abs(Channel(a, c) - Channel(b, c)) > within) return false;
  return true;
}

// Runs the real program on a script, on the virtual clock, to a snapshot.
template <class Rig>
class SnapshotRig : public Rig {
 protected:
  // The snapshot of the frame `shot` of a run of `script` over the pictures
  // written so far; the clock of each frame in clock, the script's int
  // variables at the end in variables.
  tools::PngPicture Snapshot(const std::string& script, uint32_t shot, std::vector<uint32_t>& clock,
                             std::vector<int32_t>* variables = nullptr) {
    testing::ProgramObjects program;
    GameApplication app;
    this->WriteScripts(script.c_str());
    std::vector<platform::ScriptedEvent> events;
    std::string error;
    const std::string input = std::to_string(shot) + " snapshot mid\n" + std::to_string(shot + 1) + " quit\n";
    EXPECT_TRUE(platform::ParseScriptedInput(input, events, &error)) << error;
    platform::ScriptedRun run(std::move(events), true, this->folder_.string());
    clock.clear();
    this->RunInput(app, run, [&] { clock.push_back(CurrentTickMs()); });
    if (variables != nullptr) *variables = Rig::Variables(app);
    tools::PngPicture picture;
    EXPECT_TRUE(tools::ReadPng((this->folder_ / "mid.png").string(), &picture, &error)) << error;
    return picture;
  }
  static uint32_t At(const tools::PngPicture& p, int32_t x, int32_t y) {
    if (uint32_t(x) >= p.width || uint32_t(y) >= p.height) return 0xFFFFFFFF;
    const uint8_t* px = &p.pixels[(size_t(y) * p.width + size_t(x)) * 4];
    return uint32_t(px[2]) << 16 | uint32_t(px[1]) << 8 | px[0];
  }
};

class SpriteActionDepthsTest : public SnapshotRig<testing::RunningGameTest>,
                               public ::testing::WithParamInterface<uint8_t> {
 protected:
  // The snapshot of the frame `shot` of a run on `kind`'s pictures; the
  // clock of each frame in clock.
  tools::PngPicture Run(const PictureKind& kind, uint32_t shot, std::vector<uint32_t>& clock) {
    Write("OLD.ELG", HalvesPicture(kind.depth, kOldLeft, kOldRight));
    Write("NEW.ELG", HalvesPicture(kind.depth, kNewLeft, kNewRight));
    Write("ZOLD.ELG", ZoomedPicture(kind.depth, kOldLeft, kOldRight, false));
    Write("ZNEW.ELG", ZoomedPicture(kind.depth, kNewLeft, kNewRight, false));
    Write("SMALLOLD.ELG", ZoomedPicture(kind.depth, kOldLeft, kOldRight, true));
    Write("SMALLNEW.ELG", ZoomedPicture(kind.depth, kNewLeft, kNewRight, true));
    return Snapshot(ActionsScript(kind.indexed ? "NativeLoadSurfaceIndexed" : "NativeLoadSurface"), shot, clock);
  }
};

// Mid-way through a second: the level each action shows lies between the
// levels of the time since the frame that started it and since the frame
// after.
TEST_P(SpriteActionDepthsTest, EveryActionShowsTheSameOnEveryPictureDepth) {
  platform::DisplayMachine machine = platform::CurrentDisplayMachine();
  for (platform::MachineDriver& driver : machine.drivers) driver.desktop.depth = GetParam();
  platform::ScopedDisplayMachine scopedMachine(machine);
  // The 16-bit desktop keeps five or six bits of each channel.
  const int within = GetParam() == 16 ? 8 : 2;
  constexpr uint32_t kShot = 24;
  std::vector<uint32_t> clock;
  std::map<std::string, tools::PngPicture> shots;
  for (const PictureKind& kind : kKinds) shots[kind.name] = Run(kind, kShot, clock);
  ASSERT_GT(clock.size(), size_t(kShot));
  // The level at the shot, from the start seen at frame 1 or 2.
  const double latest = 255.0 * (clock[kShot - 1] - clock[0]) / 1000.0;
  const double earliest = 255.0 * (clock[kShot - 1] - clock[std::min<size_t>(2, clock.size() - 1)]) / 1000.0;
  ASSERT_GT(earliest, 40.0) << "the shot is well into the second";
  ASSERT_LT(latest, 215.0) << "the shot is well before its end";
  auto between = [&](uint32_t from, uint32_t to, double first, double last, uint32_t shown) {
    for (int c = 0; c < 3; ++c) {
      const int lo = std::min(Channel(Mix(from, to, first), c), Channel(Mix(from, to, last), c)) - within;
      const int hi = std::max(Channel(Mix(from, to, first), c), Channel(Mix(from, to, last), c)) + within;
      if (Channel(shown, c) < lo || Channel(shown, c) > hi) return false;
    }
    return true;
  };

  for (const PictureKind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    const tools::PngPicture& mid = shots[kind.name];
    struct Expected {
      const char* what;
      int32_t x, y;
      uint32_t from, to;  // the colour mixes from `from` to `to` by the level
      int fixed = -1;     // a level that does not follow the clock
    };
    const Expected expected[] = {
        // Overlapping cross-fade: the old picture alone fades out, the new
        // one alone fades in, and where they overlap one turns into the other.
        {"old alone", kFadeOld.x + 10, kFadeOld.y + 10, kOldLeft, 0},
        {"overlap, old right under new left", kFadeNew.x + 10, kFadeNew.y + 10, kOldRight, kNewLeft},
        {"new alone", kFadeNew.x + 70, kFadeNew.y + 50, 0, kNewRight},
        // Cross-fade of sprites apart: each by its own opacity.
        {"apart, old", kApartOld.x + 60, kApartOld.y + 30, kOldRight, 0},
        {"apart, new", kApartNew.x + 10, kApartNew.y + 30, 0, kNewLeft},
        // The change in mode 2 turns the old picture into the new one in
        // the old one's place; the new sprite's own place stays black.
        {"change, left half", kChangeOld.x + 10, kChangeOld.y + 30, kOldLeft, kNewLeft},
        {"change, right half", kChangeOld.x + 70, kChangeOld.y + 30, kOldRight, kNewRight},
        {"change, new sprite's place", kChangeNew.x + 60, kChangeNew.y + 30, 0, 0},
        // The fade in from nothing.
        {"fade in, left", kFadeIn.x + 10, kFadeIn.y + 30, 0, kNewLeft},
        {"fade in, right", kFadeIn.x + 70, kFadeIn.y + 30, 0, kNewRight},
        // The change in mode 0 shows the new picture at once in the old
        // one's place.
        {"change at once", kMoved.x + 10, kMoved.y + 30, kNewLeft, kNewLeft},
        {"change at once, new sprite's place", kMovedNew.x + 10, kMovedNew.y + 30, 0, 0},
        // The change in mode 1 moves the old picture and shows the new one
        // only at the end; mode 5 blends as mode 2 does.
        {"change keeping the old", kKept.x + 10, kKept.y + 30, kOldLeft, kOldLeft},
        {"change keeping the old, new sprite's place", kKeptNew.x + 10, kKeptNew.y + 30, 0, 0},
        {"change with drift, left half", kDrift.x + 10, kDrift.y + 30, kOldLeft, kNewLeft},
        {"change with drift, right half", kDrift.x + 70, kDrift.y + 30, kOldRight, kNewRight},
        {"change with drift, new sprite's place", kDriftNew.x + 60, kDriftNew.y + 30, 0, 0},
        {"change in mode 4, left half", kFour.x + 10, kFour.y + 30, kOldLeft, kNewLeft},
        {"change in mode 4, right half", kFour.x + 70, kFour.y + 30, kOldRight, kNewRight},
        {"change in mode 4, new sprite's place", kFourNew.x + 60, kFourNew.y + 30, 0, 0},
        // Zoomed changes, at least 46 x 34 pixels by now: in mode 2 the
        // old picture turns into the new one, in mode 0 the new one shows at
        // once, in mode 1 the old one until the end.
        {"zoomed to a smaller picture", kZoomNarrower.x + 15, kZoomNarrower.y + 20, kOldLeft, kNewLeft},
        {"zoomed to a larger picture", kZoomWider.x + 15, kZoomWider.y + 20, kOldLeft, kNewLeft},
        {"zoomed change at once", kZoomAtOnce.x + 15, kZoomAtOnce.y + 20, kNewLeft, kNewLeft},
        {"zoomed change keeping the old", kZoomKept.x + 15, kZoomKept.y + 20, kOldLeft, kOldLeft},
        // The key animation's opacity falls with the clock.
        {"keyed fade out", kFadeOut.x + 10, kFadeOut.y + 30, kOldLeft, 0},
        // The loop shows its band at half opacity, a few pixels on.
        {"loop, left half", kLoop.x + 5, kLoop.y + 30, 0, kOldLeft, 128},
        {"loop, right half", kLoop.x + 50, kLoop.y + 30, 0, kOldRight, 128},
    };
    for (const Expected& e : expected) {
      const uint32_t shown = At(mid, e.x, e.y);
      const double first = e.fixed < 0 ? earliest : e.fixed, last = e.fixed < 0 ? latest : e.fixed;
      EXPECT_TRUE(between(e.from, e.to, first, last, shown))
          << e.what << " at " << e.x << "," << e.y << ": " << std::hex << shown << " not between "
          << Mix(e.from, e.to, first) << " and " << Mix(e.from, e.to, last);
    }
    // The wipe: its left end shown whole, its right end not yet. Only a
    // picture with an alpha channel has a soft band; on any other the edge
    // is hard, every pixel of the row the picture's or the black screen's.
    const int32_t wipeRow = kWipe.y + 30;
    EXPECT_TRUE(Near(At(mid, kWipe.x + 2, wipeRow), kOldLeft, within)) << "wipe's left end";
    EXPECT_TRUE(Near(At(mid, kWipe.x + 78, wipeRow), 0, within)) << "wipe's right end";
    const bool soft = kind.depth == 32;
    int partial = 0;
    for (int32_t x = kWipe.x; x < kWipe.x + kSide; ++x) {
      const uint32_t shown = At(mid, x, wipeRow), whole = x < kWipe.x + kSide / 2 ? kOldLeft : kOldRight;
      if (!Near(shown, whole, within) && !Near(shown, 0, within)) ++partial;
    }
    if (soft)
      EXPECT_GT(partial, 10) << "the soft band";
    else
      EXPECT_EQ(partial, 0) << "the hard edge";
    // The edge keeps the band's pace on every picture: it travels the
    // picture's length and the band's width (120 pixels) over the second,
    // the hard edge standing where a soft band's transparent end would.
    if (!soft) {
      int32_t edge = 0;
      while (edge < kSide && !Near(At(mid, kWipe.x + edge, wipeRow), 0, within)) ++edge;
      const double travel = kSide + 40;
      EXPECT_GE(edge, int32_t(travel * earliest / 255.0) - 1) << "the hard edge";
      EXPECT_LE(edge, int32_t(travel * latest / 255.0) + 1) << "the hard edge";
    }
    // Only 32-bit pictures turn and scale: a picture kept with its palette
    // shows at its own size through a zoomed change in mode 0 or 1 (the
    // composite modes scale a 32-bit composite). Past the small picture's
    // right edge the scaled one shows, the palette's not.
    const bool turns = !kind.indexed;
    for (const Place zoomed : {kZoomAtOnce, kZoomKept}) {
      const uint32_t past = At(mid, zoomed.x + kSmallSide + 3, zoomed.y + 10);
      EXPECT_EQ(Near(past, 0, within), !turns) << "past the small picture at " << zoomed.x << ": " << std::hex << past;
    }
    // And every other pixel the same as the 32-bit picture's run shows.
    if (kind.name == kKinds[0].name) continue;
    const tools::PngPicture& reference = shots[kKinds[0].name];
    auto inside = [](Place at, int32_t x, int32_t y) {
      return x >= at.x && x < at.x + kSide && y >= at.y && y < at.y + kHigh;
    };
    // The wipe differs by depth, and so does what only a 32-bit picture turns.
    auto leftOut = [&](int32_t x, int32_t y) {
      return inside(kWipe, x, y) || (!turns && (inside(kZoomAtOnce, x, y) || inside(kZoomKept, x, y)));
    };
    int differ = 0;
    for (int32_t y = 0; y < kShownRows && differ < 5; ++y)
      for (int32_t x = 0; x < 640 && differ < 5; ++x)
        if (!leftOut(x, y) && !Near(At(mid, x, y), At(reference, x, y), 1)) {
          ++differ;
          ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << At(mid, x, y) << " where the 32-bit picture shows "
                        << At(reference, x, y);
        }
  }
}

INSTANTIATE_TEST_SUITE_P(Desktops, SpriteActionDepthsTest, ::testing::Values(uint8_t{32}, uint8_t{16}));

// The frame's layer effects on a background of each depth a file can hold,
// and its parts figure over parts of each depth: the screen a while into
// each effect shows what it shows over the 32-bit pictures, pixel for pixel.
// MAIN shows a 640 x 480 canvas whose background is BGA.ELG, loaded by
// `load`, beside a canvas linked to it whose background is BGB.ELG (the
// second page a cross-fade reads), and starts `action` with `cells` on the
// first (none when null).
std::string BackgroundActionScript(const char* load, const char* action, const char* cells) {
  std::string data =
      "data\ncanvasArgs: word 640 480 32 1\ncanvasLoad: word @canvasName 0\nsecondLoad: word @secondName 0\n"
      "canvasName: string \"BGA.ELG\"\nsecondName: string \"BGB.ELG\"\nbackArgs: word 0 0 0 0 1\n"
      "linkArgs: word 0 0\ntwo: string \"2.0\"\nturn: string \"1.5\"\npath: string \"p-100,-50\"\n"
      "haze: string \"(1,0,10)\"\n";
  std::string code = "scene MAIN\n  native !NativeCreateCanvasImage @canvasArgs $canvas\n"
                     "  native !NativeSetScreenImage $canvas $result\n"
                     "  native !NativeCreateCanvasImage @canvasArgs $second\n";
  for (const std::string page : {"canvas", "second"})
    code += "  native !" + std::string(load) + " @" + page + "Load $picture\n  mov $" + page + " @backArgs\n" +
            "  mov $picture @backArgs+4\n  native !NativeSetCanvasBackgroundImage @backArgs $result\n";
  code += "  mov $canvas @linkArgs\n  mov $second @linkArgs+4\n  native !NativeLinkCanvasImages @linkArgs $result\n";
  if (action != nullptr) code += StartActionLines(0, action, cells, data);
  code += "again:\n  yield\n  jmp @again\n";
  return "vars\n  int canvas = 0\n  int second = 0\n  int result = 0\n  int picture = 0\n  int fader = 0\n" + code +
         data;
}

class FrameEffectDepthsTest : public SnapshotRig<testing::SavedStoryGameTest> {
 protected:
  // The first page's background (0, BG01A.ELG) and the second's (1,
  // BG01B.ELG) at (x, y): a checker of two shades in two colours, the
  // first's left half red and right half blue, the second's green and
  // yellow.
  static uint32_t Background(int which, int32_t x, int32_t y) {
    const bool light = (x / 80 + y / 80) % 2 == 0;
    const uint32_t left = which == 0 ? 0xA01010u : 0x10A010u, right = which == 0 ? 0x1010A0u : 0xA0A010u;
    return (x < 640 ? left : right) | (light ? 0x404040u : 0u);
  }
  // The file of page `which`'s background at `depth` bits, 1280 x 720 or
  // (small) 640 x 480 with the same checker squeezed in. Made once for
  // each: a big picture takes a while to make.
  static const std::vector<uint8_t>& BackgroundFile(uint32_t depth, int which, bool small) {
    static std::map<std::tuple<uint32_t, int, bool>, std::vector<uint8_t>> pictures;
    auto [picture, made] = pictures.try_emplace({depth, which, small});
    if (made)
      picture->second = DepthPicture(depth, small ? 640 : 1280, small ? 480 : 720, [=](int32_t x, int32_t y) {
        return small ? Background(which, x * 2, y * 3 / 2) : Background(which, x, y);
      });
    return picture->second;
  }
  // The rendered screen `at` ms into `page` over a background of `depth`
  // bits: a checker of two shades, red on the left and blue on the right.
  std::unique_ptr<Surface> Shown(uint32_t depth, const std::string& page, uint32_t at) {
    WriteStory("module T\n[bg \"BG01A.ELG\" 0]" + page);
    Write("BG01A.ELG", BackgroundFile(depth, 0, false));
    Write("BG01B.ELG", BackgroundFile(depth, 1, false));
    // The parts figure: a part that moves right and fades out, and a band
    // that loops at half opacity.
    std::filesystem::create_directories(folder_ / "SYS");
    Write("SYS/PART.ELG", HalvesPicture(depth, kOldLeft, kOldRight));
    const std::string table = "*PART.ELG\r\n100,100,255\r\n500,100,0\r\n$PART.ELG,600,300,0,128\r\n";
    Write("SYS/PARTS.TXT", std::vector<uint8_t>(table.begin(), table.end()));
    std::unique_ptr<Surface> shown;
    GameApplication app;
    PlayStory(app, [&](TgsFrame& frame) {
      StepTo(app, 0);
      StepTo(app, at);
      shown = Rendered(frame);
    });
    return shown;
  }
  // The screen a while into a script's `action` with `cells` (none when
  // null) over a canvas whose background is an 8-bit picture kept with its
  // palette (indexed) or a 32-bit one; the action's handle in started.
  tools::PngPicture ScriptShown(bool indexed, const char* action, const char* cells, bool* started = nullptr) {
    Write("BGA.ELG", BackgroundFile(indexed ? 8 : 32, 0, true));
    Write("BGB.ELG", BackgroundFile(indexed ? 8 : 32, 1, true));
    std::vector<uint32_t> clock;
    std::vector<int32_t> variables;
    tools::PngPicture shown = Snapshot(
        BackgroundActionScript(indexed ? "NativeLoadSurfaceIndexed" : "NativeLoadSurface", action, cells), 24, clock,
        &variables);
    // The fifth variable holds the action's handle.
    if (started != nullptr) *started = variables.size() > 4 && variables[4] != 0;
    return shown;
  }
};

// How an effect shows over a background kept at 8 bits with its palette.
enum class OverPalette {
  kSame,       // as over a 32-bit one
  kHardEdges,  // the same colours, scaled without smoothing: an 8-bit copy holds no mixed colours
  kStill,      // started, but only a 32-bit picture turns: the background shows as it is
  kRefused,    // the wave reads 32-bit rows only: refused, the background as it is
};

TEST_F(FrameEffectDepthsTest, EveryLayerEffectShowsTheSameOnEveryPictureDepth) {
  const struct {
    const char* name;
    const char* page;
    uint32_t at;              // ms into the effect
    int32_t crossLevel = -1;  // the level of a cross-fade of the pages at `at`
    // The same effect started by a script on a 640 x 480 canvas: the
    // action and its cells (none for an effect only the frame starts).
    const char* action = nullptr;
    const char* cells = nullptr;
    OverPalette overPalette = OverPalette::kSame;
  } effects[] = {
      {"scroll loop", "[bg_loop 0 0 400 2]", 130, -1, "bg_loop", "0 400 2 0"},
      {"zoom", "[bg_zoom 0 320 360 \"2.0\" _ 1000]", 400, -1, "bg_zoom", "320 240 @two 0 1000",
       OverPalette::kHardEdges},
      {"rotation", "[bg_rot 0 64 \"1.5\" 640 360 _ 1000]", 400, -1, "bg_rot", "320 240 64 @turn 0 1000",
       OverPalette::kStill},
      {"pan along a path", "[bg_panime 0 \"p-100,-50\" 1000 65535 0]", 400, -1, "bg_panime", "@path 1000 65535 0"},
      {"motion blur", "[bg_blur 0 640 360 1000 \"1.0\" \"2.0\" _ _ 128 _ _ 0 0 0 0 0 0]", 400},
      {"raster wave", "[bg_distortion 0 0 8 64 100 1 0 300 1]", 200, -1, "bg_rast", "8 64 100 0 300 300 1",
       OverPalette::kRefused},
      {"heat haze", "[bg_distortion 0 1 64 100 0 1 0 300 1]", 200, -1, "bg_haze", "@haze 64 100 0 0 300 1",
       OverPalette::kRefused},
      {"parts figure", "[sp_parts \"SYS/PARTS.TXT\" 1000 0 2 0 0 0]", 400},
      // The second page's background a quarter into a fade there and back
      // over a second: half-way from the first picture to the second. A
      // script's canvas has the canvas linked to it as its second page.
      {"cross-fade of the pages", "[bg \"BG01B.ELG\" 1][bg_cross 1000 1 0 0]", 250, 250 * 510 / 1000, "bg_cross",
       "1000 0 0 0 0"},
  };
  const std::unique_ptr<Surface> still = Shown(32, "", 0);
  ASSERT_TRUE(still);
  const tools::PngPicture scriptStill = ScriptShown(false, nullptr, nullptr);
  for (const auto& e : effects) {
    SCOPED_TRACE(e.name);
    const std::unique_ptr<Surface> reference = Shown(32, e.page, e.at);
    ASSERT_TRUE(reference);
    // The effect moved the picture: the screen is not the plain checker.
    int moved = 0;
    for (int32_t y = 0; y < 720; y += 7)
      for (int32_t x = 0; x < 1280; x += 7) moved += Pixel(*reference, x, y) != Pixel(*still, x, y);
    EXPECT_GT(moved, 100) << "the effect shows";
    // A cross-fade shows the two pages' pictures mixed by its level.
    int unmixed = 0;
    for (int32_t y = 0; e.crossLevel >= 0 && y < 720 && unmixed < 5; y += 7)
      for (int32_t x = 0; x < 1280 && unmixed < 5; x += 7) {
        const uint32_t mixed = Mix(Background(0, x, y), Background(1, x, y), e.crossLevel);
        if (Near(Pixel(*reference, x, y), mixed, 1)) continue;
        ++unmixed;
        ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << Pixel(*reference, x, y) << " where the mix is "
                      << mixed;
      }
    for (const uint32_t depth : {24u, 8u}) {
      SCOPED_TRACE(::testing::Message() << depth << " bits");
      const std::unique_ptr<Surface> shown = Shown(depth, e.page, e.at);
      ASSERT_TRUE(shown);
      int differ = 0;
      for (int32_t y = 0; y < 720 && differ < 5; y += 3)
        for (int32_t x = 0; x < 1280 && differ < 5; x += 3)
          if (!Near(Pixel(*shown, x, y), Pixel(*reference, x, y), 1)) {
            ++differ;
            ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << Pixel(*shown, x, y)
                          << " where the 32-bit picture shows " << Pixel(*reference, x, y);
          }
    }
    // Only a script keeps a background at 8 bits with its palette: there
    // the effect shows as over a 32-bit background.
    if (e.action == nullptr) continue;
    SCOPED_TRACE("started by a script");
    bool started = false;
    const tools::PngPicture whole = ScriptShown(false, e.action, e.cells, &started);
    EXPECT_TRUE(started) << "over the 32-bit background";
    int scriptMoved = 0;
    for (int32_t y = 0; y < 480; y += 7)
      for (int32_t x = 0; x < 640; x += 7) scriptMoved += At(whole, x, y) != At(scriptStill, x, y);
    EXPECT_GT(scriptMoved, 50) << "the effect shows";
    const tools::PngPicture indexed = ScriptShown(true, e.action, e.cells, &started);
    EXPECT_EQ(started, e.overPalette != OverPalette::kRefused) << "over the 8-bit background";
    const bool still = e.overPalette == OverPalette::kStill || e.overPalette == OverPalette::kRefused;
    const tools::PngPicture& expected = still ? scriptStill : whole;
    // Unsmoothed, a pixel shows a colour the 32-bit one shows within two
    // pixels of it.
    const int32_t reach = e.overPalette == OverPalette::kHardEdges ? 2 : 0;
    auto matches = [&](int32_t x, int32_t y) {
      for (int32_t dy = -reach; dy <= reach; ++dy)
        for (int32_t dx = -reach; dx <= reach; ++dx)
          if (Near(At(indexed, x, y), At(expected, x + dx, y + dy), 1)) return true;
      return false;
    };
    int differ = 0;
    for (int32_t y = 0; y < 480 && differ < 5; y += 3)
      for (int32_t x = 0; x < 640 && differ < 5; x += 3)
        if (!matches(x, y)) {
          ++differ;
          ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << At(indexed, x, y)
                        << " over the 8-bit background where " << At(expected, x, y) << " is due";
        }
  }
}

}  // namespace
}  // namespace orrivel
