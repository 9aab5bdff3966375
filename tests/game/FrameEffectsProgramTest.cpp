// What the text-adventure frame's commands do to the pixels of its screen,
// in the running game: a background or a figure recoloured, mirrored,
// softened or frozen into the background shows that change by its rule and
// shows it again after a save and a load; a quake, a scroll loop and a
// motion blur move the background's pixels by their formulas while they
// run and give the plain picture back when they end. A script's own
// sprite effects (a wipe with a soft edge, a looping band) and the frame's
// screen filters show on the screen of the running game by their rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../frame/FramePictures.h"
#include "../scene/GoldenSupport.h"
#include "SavedStoryGame.h"
#include "base/TickSource.h"
#include "elg/PngFile.h"
#include "frame/TgsScreenTransitions.h"
#include "platform/ScriptedInput.h"
#include "platform/ScriptedRun.h"
#include "frame/TgsLayerSets.h"
#include "game/AppSettings.h"
#include "scene/ImageSprite.h"
#include "scene/SpriteCanvas.h"
#include "sound/OggFixture.h"
#include "sound/SoundManager.h"

namespace orrivel {
namespace {

constexpr int32_t kWidth = 1280, kHeight = 720;

int32_t Red(uint32_t c) { return int32_t(c >> 16 & 0xFF); }
int32_t Green(uint32_t c) { return int32_t(c >> 8 & 0xFF); }
int32_t Blue(uint32_t c) { return int32_t(c & 0xFF); }
uint32_t Rgb(int32_t r, int32_t g, int32_t b) {
  auto clamp = [](int32_t v) { return uint32_t(std::clamp(v, 0, 255)); };
  return 0xFF000000u | clamp(r) << 16 | clamp(g) << 8 | clamp(b);
}
// The grey of a colour: its luma.
uint32_t Grey(uint32_t c) {
  const int32_t l = (77 * Red(c) + 150 * Green(c) + 29 * Blue(c)) >> 8;
  return Rgb(l, l, l);
}
uint32_t Negative(uint32_t c) { return 0xFF000000u | (~c & 0xFFFFFFu); }
// Grey, then toned warm as an old photograph.
uint32_t Toned(uint32_t c) {
  const int32_t l = Red(Grey(c));
  return Rgb(((l * 152) >> 7) + 24, (l * 128) >> 7, ((l * 107) >> 7) - 4);
}
bool Near(uint32_t a, uint32_t b, int32_t within) {
  return std::abs(Red(a) - Red(b)) <= within && std::abs(Green(a) - Green(b)) <= within &&
         std::abs(Blue(a) - Blue(b)) <= within;
}

// A part of a snapshot as a surface, to compare with a golden picture;
// null when the snapshot does not hold the part.
std::unique_ptr<Surface> PartOfPicture(const tools::PngPicture& picture, const Rect& part) {
  if (picture.indexed || part.left < 0 || part.top < 0 || uint32_t(part.right) > picture.width ||
      uint32_t(part.bottom) > picture.height)
    return nullptr;
  auto surface = std::make_unique<Surface>();
  if (surface->Create(part.Width(), part.Height(), 32, 0) != 0) return nullptr;
  for (int32_t y = 0; y < part.Height(); ++y)
    std::memcpy(surface->GetScanLine(y), &picture.pixels[(size_t(part.top + y) * picture.width + size_t(part.left)) * 4],
                size_t(part.Width()) * 4);
  return surface;
}

// The background: red on the left, blue on the right, each in a checker of
// 80-pixel squares of two shades, so that a mirror, a flip and a softening
// of edges show.
uint32_t BackgroundColour(int x, int y) {
  const bool light = ((x / 80) + (y / 80)) % 2 == 0;
  return x < 640 ? (light ? 0xFFE06040u : 0xFF901810u) : (light ? 0xFF40A0E0u : 0xFF101890u);
}
// The figure: an 80 x 80 square, green on its left half and yellow on its
// right, with its own placement (100, 20).
constexpr int32_t kFigureX = 100, kFigureY = 20, kFigureSide = 80;
constexpr uint32_t kFigureLeft = 0xFF30D060, kFigureRight = 0xFFF0C020;
uint32_t FigureColour(int x, int) { return x < kFigureSide / 2 ? kFigureLeft : kFigureRight; }

class FrameEffectsTest : public testing::SavedStoryGameTest {
 protected:
  void WriteGame(const std::string& page) {
    WriteStory("module T\n" + page);
    Write("BG01A.ELG", test::ElgPicture(kWidth, kHeight, 0, 0, BackgroundColour));
    Write("FIG01.ELG", test::ElgPicture(kFigureSide, kFigureSide, kFigureX, kFigureY, FigureColour));
  }
  // Saves, lets the screen go blank (no layer, no sprite) and loads the
  // save back, shown at once.
  void SaveClearAndLoad(GameApplication& app, TgsFrame& frame) {
    SaveChangeAndLoad(app, frame, true, [](TgsLayerSets& sets) {
      sets.ClearSpriteGroup(TgsLayerSets::kFront, -1);
      sets.ClearLayer(0, TgsLayerSets::kFront);
    });
  }
  static std::vector<uint8_t> Pixels(Surface& shown) {
    std::vector<uint8_t> pixels;
    pixels.reserve(size_t(kHeight) * 4 * kWidth);
    for (int32_t y = 0; y < kHeight; ++y)
      pixels.insert(pixels.end(), shown.GetScanLine(y), shown.GetScanLine(y) + 4 * kWidth);
    return pixels;
  }
  static const ImageSprite* Figure(TgsFrame& frame) {
    return frame.Layers()->FindSprite(0, TgsLayerSets::kFront, 0)->sprite.get();
  }
};

// Where the figure's halves show on screen (away from their seam).
constexpr int32_t kOnFigureLeft = kFigureX + 10, kOnFigureRight = kFigureX + 70, kOnFigureY = kFigureY + 40;
// Points of the background inside its squares and on both halves.
const int32_t kSamples[][2] = {{300, 200}, {40, 600}, {700, 100}, {1200, 680}, {1000, 360}};

// Each change of a picture shows by its rule, and after a save and a load
// the screen shows it again, pixel for pixel.
TEST_F(FrameEffectsTest, PictureChangesShowByTheirRuleAndComeBackFromALoad) {
  const std::string background = "[bg \"BG01A.ELG\" 0]";
  const std::string figure = background + "[sp 0 \"FIG01.ELG\" 0 0 0 0]";
  using Check = std::function<void(Surface&, TgsFrame&)>;
  const auto everySample = [](const std::function<uint32_t(int, int)>& expected, int32_t within = 0) {
    return Check([expected, within](Surface& shown, TgsFrame&) {
      for (const auto& at : kSamples) {
        SCOPED_TRACE(::testing::Message() << at[0] << "," << at[1]);
        EXPECT_TRUE(Near(Pixel(shown, at[0], at[1]), expected(at[0], at[1]), within))
            << std::hex << Pixel(shown, at[0], at[1]) << " not " << expected(at[0], at[1]);
      }
    });
  };
  // Black bars over the top 90 and the bottom 90 rows, the picture between.
  const auto barsOver = [](const std::function<uint32_t(int, int)>& expected) {
    return Check([expected](Surface& shown, TgsFrame& frame) {
      EXPECT_EQ(frame.Layers()->GetLayer(TgsLayerSets::kFront).record.cinemaBars, 1);
      for (const int32_t x : {0, 300, 1000, kWidth - 1})
        for (const int32_t y : {0, 45, 89, 630, 700, 719})
          EXPECT_EQ(Pixel(shown, x, y), 0xFF000000u) << x << "," << y;
      for (const int32_t x : {40, 300, 1000})
        for (const int32_t y : {90, 300, 629})
          EXPECT_EQ(Pixel(shown, x, y), expected(x, y)) << x << "," << y;
    });
  };
  const struct {
    const char* name;
    std::string page;
    Check check;
  } cases[] = {
      {"grey", background + "[bg_image_effects 1 0 0 0 0]",
       everySample([](int x, int y) { return Grey(BackgroundColour(x, y)); })},
      {"grey and toned", background + "[bg_image_effects 2 0 0 0 0]",
       everySample([](int x, int y) { return Toned(BackgroundColour(x, y)); })},
      {"negative", background + "[bg_image_effects 3 0 0 0 0]",
       everySample([](int x, int y) { return Negative(BackgroundColour(x, y)); })},
      {"mirror", background + "[bg_image_effects 0 1 0 0 0]",
       everySample([](int x, int y) { return BackgroundColour(kWidth - 1 - x, y); })},
      {"flip", background + "[bg_image_effects 0 0 1 0 0]",
       everySample([](int x, int y) { return BackgroundColour(x, kHeight - 1 - y); })},
      {"cinema bars", background + "[bg_image_effects 0 0 0 1 0]",
       [](Surface& shown, TgsFrame&) {
         for (const int32_t y : {0, 45, 89, 630, 700, 719}) EXPECT_EQ(Pixel(shown, 300, y), 0xFF000000u) << y;
         for (const int32_t y : {90, 300, 629}) EXPECT_EQ(Pixel(shown, 300, y), BackgroundColour(300, y)) << y;
       }},
      // The bars stay black whatever colours the picture takes after them:
      // a negative given twice and a tone recolour the picture only.
      {"cinema bars through a negative undone", background +
           "[bg_image_effects 3 1 0 1 0][bg_image_effects 3 0 0 0 0]",
       barsOver([](int x, int y) { return BackgroundColour(kWidth - 1 - x, y); })},
      {"cinema bars under a tone", background + "[bg_image_effects 0 0 0 1 0][bg_image_effects 2 0 0 0 0]",
       barsOver([](int x, int y) { return Toned(BackgroundColour(x, y)); })},
      // Pixel operation 13 softens each edge between squares and leaves
      // the inside of a square as it was.
      {"pixel operation", background + "[bg_pixel_op 3 0]",
       [](Surface& shown, TgsFrame&) {
         EXPECT_EQ(Pixel(shown, 120, 120), BackgroundColour(120, 120));
         const uint32_t edge = Pixel(shown, 80, 120);
         EXPECT_GT(Red(edge), Red(BackgroundColour(79, 120)));
         EXPECT_LT(Red(edge), Red(BackgroundColour(80, 120)));
       }},
      {"negative figure", figure + "[sp_image_effects 0 3 0 0 0 0]",
       [](Surface& shown, TgsFrame&) {
         EXPECT_EQ(Pixel(shown, kOnFigureLeft, kOnFigureY), Negative(kFigureLeft));
         EXPECT_EQ(Pixel(shown, kOnFigureRight, kOnFigureY), Negative(kFigureRight));
       }},
      {"grey mirrored figure", figure + "[sp_image_effects 0 1 1 0 0 0]",
       [](Surface& shown, TgsFrame&) {
         EXPECT_EQ(Pixel(shown, kOnFigureLeft, kOnFigureY), Grey(kFigureRight));
         EXPECT_EQ(Pixel(shown, kOnFigureRight, kOnFigureY), Grey(kFigureLeft));
       }},
      // Level 150: the figure's opacity scaled to 150 of 255, so the
      // background shows through it.
      {"figure at level 150", figure + "[sp_image_effects 0 4 0 0 0 0]",
       [](Surface& shown, TgsFrame&) {
         const uint32_t under = BackgroundColour(kOnFigureLeft, kOnFigureY);
         const auto mix = [](int32_t over, int32_t below) { return (over * 150 + below * 105 + 127) / 255; };
         EXPECT_TRUE(Near(Pixel(shown, kOnFigureLeft, kOnFigureY),
                          Rgb(mix(Red(kFigureLeft), Red(under)), mix(Green(kFigureLeft), Green(under)),
                              mix(Blue(kFigureLeft), Blue(under))),
                          2))
             << std::hex << Pixel(shown, kOnFigureLeft, kOnFigureY);
       }},
      {"softened figure", figure + "[sp_state 0 3 0 0]",
       [](Surface& shown, TgsFrame&) {
         EXPECT_EQ(Pixel(shown, kOnFigureLeft, kOnFigureY), kFigureLeft);
         const uint32_t seam = Pixel(shown, kFigureX + kFigureSide / 2, kOnFigureY);
         EXPECT_NE(seam, kFigureLeft);
         EXPECT_NE(seam, kFigureRight);
         EXPECT_GT(Red(seam), Red(kFigureLeft));
         EXPECT_LT(Red(seam), Red(kFigureRight));
       }},
      // The figure's group (bit 2 for the main group) frozen into the
      // background: the figure shows as part of it, its sprite hidden.
      {"figure captured", figure + "[bg_capture 2 0]",
       [](Surface& shown, TgsFrame& frame) {
         EXPECT_EQ(Pixel(shown, kOnFigureLeft, kOnFigureY), kFigureLeft);
         EXPECT_EQ(Pixel(shown, 300, 200), BackgroundColour(300, 200));
         ASSERT_NE(Figure(frame), nullptr);
         EXPECT_FALSE(Figure(frame)->IsVisible());
       }},
      // The background moved 160 to the right and 80 down (the screen
      // shows picture point (x - 160, y - 80) at (x, y)), then frozen with
      // the figure over it.
      {"figure captured over a moved background", figure + "[bg_position -160 -80 0][bg_capture 2 0]",
       [](Surface& shown, TgsFrame& frame) {
         EXPECT_EQ(Pixel(shown, kOnFigureLeft, kOnFigureY), kFigureLeft);
         EXPECT_EQ(Pixel(shown, 300, 200), BackgroundColour(140, 120));
         EXPECT_EQ(Pixel(shown, 100, 10), 0xFF000000u);
         ASSERT_NE(Figure(frame), nullptr);
         EXPECT_FALSE(Figure(frame)->IsVisible());
       }},
      // Zoomed twice about (320, 360), then frozen with the figure over it:
      // the figure keeps its size and place.
      {"figure captured over a zoomed background", figure + "[bg_zoom_to 320 360 \"2.0\" 0][bg_capture 2 0]",
       [](Surface& shown, TgsFrame& frame) {
         EXPECT_EQ(Pixel(shown, kOnFigureLeft, kOnFigureY), kFigureLeft);
         EXPECT_EQ(Pixel(shown, kOnFigureRight, kOnFigureY), kFigureRight);
         EXPECT_EQ(Pixel(shown, kFigureX + kFigureSide + 4, kOnFigureY),
                   BackgroundColour((kFigureX + kFigureSide + 4) / 2, 180 + kOnFigureY / 2));
         ASSERT_NE(Figure(frame), nullptr);
         EXPECT_FALSE(Figure(frame)->IsVisible());
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteGame(c.page);
    GameApplication app;
    PlayStory(app, [&](TgsFrame& frame) {
      StepTo(app, 0);
      const std::unique_ptr<Surface> before = Rendered(frame);
      c.check(*before, frame);

      SaveClearAndLoad(app, frame);
      StepTo(app, 0);
      const std::unique_ptr<Surface> after = Rendered(frame);
      EXPECT_TRUE(Pixels(*after) == Pixels(*before));
      c.check(*after, frame);
    });
  }
}

// A picture whose every pixel tells where in the picture it lies, so that
// the screen shows which picture point each effect brought to each place.
uint32_t Coded(int x, int y) { return Rgb(x & 0xFF, (x >> 8) * 40 + (y >> 8), y & 0xFF); }
std::pair<int32_t, int32_t> PlaceOf(uint32_t c) {
  return {Red(c) + 256 * (Green(c) / 40), Blue(c) + 256 * (Green(c) % 40)};
}

class FrameMotionTest : public testing::SavedStoryGameTest {
 protected:
  void WriteGame(const std::string& page) {
    WriteStory("module T\n[bg \"BG01A.ELG\" 0]" + page);
    Write("BG01A.ELG", test::ElgPicture(kWidth, kHeight, 0, 0, Coded));
  }
  // The picture point the screen shows at (x, y).
  static std::pair<int32_t, int32_t> ShownAt(TgsFrame& frame, int32_t x, int32_t y) {
    return PlaceOf(Pixel(*Rendered(frame), x, y));
  }
  // How far the screen shows the picture moved: the picture point at the
  // screen's centre less the centre.
  static std::pair<int32_t, int32_t> Shift(TgsFrame& frame) {
    const auto [x, y] = ShownAt(frame, 640, 360);
    return {x - 640, y - 360};
  }
  static bool Running(TgsFrame& frame) {
    TgsLayerSets& sets = *frame.Layers();
    return sets.HolderRunning(sets.GetLayer(TgsLayerSets::kFront).effect) ||
           sets.HolderRunning(sets.GetLayer(TgsLayerSets::kFront).quake);
  }
};

// The sine of a phase of 512 steps a turn, in 16.16.
int32_t Sine(int32_t phase) { return int32_t(std::lround(65536.0 * std::sin(phase * std::numbers::pi / 256.0))); }
// What a swinging quake of amplitude 40 moves the picture by, elapsed ms
// after its start: a sine over its period, or over its duration in `halves`
// half swings with the amplitude shrinking to nothing.
int32_t SwingShift(uint32_t elapsed, uint32_t period, uint32_t duration, int32_t halves) {
  const int32_t amplitude = 40;
  if (duration == 0) {
    const int32_t phase = int32_t(double(elapsed) / period * 511.0);
    return (amplitude * Sine(phase)) >> 16;
  }
  const double scale = 1.0 - double(elapsed) / duration;
  const int32_t phase = int32_t(double(halves * 256) * elapsed / duration);
  return int32_t(double((amplitude * Sine(phase)) >> 16) * scale);
}

// Where the background no longer covers the screen (moved off an edge by
// its offset, or a picture smaller than the screen) the screen shows the
// layer's colour, black here, and nothing of the frames before; where it
// does, the picture point the offset brings there.
TEST_F(FrameMotionTest, WhereTheBackgroundLeavesTheScreenItShowsTheLayersColour) {
  using Place = std::pair<int32_t, int32_t>;
  const struct {
    const char* name;
    std::function<void(TgsLayerSets&)> change;
    std::vector<Place> bare;
    Place at, shows;  // a covered place and the picture point it shows
  } cases[] = {
      {"moved left and up", [](TgsLayerSets& sets) { sets.SetLayerPosition(100, 50, TgsLayerSets::kFront); },
       {{1180, 300}, {1279, 10}, {600, 670}, {20, 719}}, {640, 360}, {740, 410}},
      {"moved right and down", [](TgsLayerSets& sets) { sets.SetLayerPosition(-100, -50, TgsLayerSets::kFront); },
       {{0, 300}, {99, 700}, {600, 0}, {1270, 49}}, {640, 360}, {540, 310}},
      {"smaller than the screen", [](TgsLayerSets& sets) { sets.LoadLayerImage("SMALL.ELG", TgsLayerSets::kFront); },
       {{200, 10}, {640, 360}, {10, 120}, {1279, 719}}, {150, 100}, {150, 100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteGame("");
    Write("SMALL.ELG", test::ElgPicture(200, 120, 0, 0, Coded));
    GameApplication app;
    PlayStory(app, [&](TgsFrame& frame) {
      StepTo(app, 0);
      SpriteCanvas& canvas = *frame.Layers()->Canvas(TgsLayerSets::kFront);
      ASSERT_NE(canvas.GetTarget(), nullptr);
      canvas.Render(nullptr, nullptr, 0, 0);
      Surface& screen = *canvas.GetTarget();
      for (const auto& [x, y] : c.bare) ASSERT_EQ(PlaceOf(Pixel(screen, x, y)), (Place{x, y}));

      c.change(*frame.Layers());
      StepTo(app, 0);
      ASSERT_EQ(canvas.Render(nullptr, nullptr, 0, 0), 0);
      // What the screen shows and what a capture composes alike.
      const std::unique_ptr<Surface> composed = Rendered(frame);
      for (Surface* shown : {&screen, composed.get()}) {
        for (const auto& [x, y] : c.bare) EXPECT_EQ(Pixel(*shown, x, y), 0xFF000000u) << x << "," << y;
        EXPECT_EQ(PlaceOf(Pixel(*shown, c.at.first, c.at.second)), c.shows);
      }
    });
  }
}

// A swinging quake moves the background sideways by the sine of its phase,
// scaled down over a timed quake's duration; whether it moves the
// background's offset or redraws the background's copy, the screen shows
// the same; the end puts the picture back.
TEST_F(FrameMotionTest, ASwingingQuakeMovesThePictureByItsSine) {
  const struct {
    const char* name;
    const char* command;  // swing, x, y, target, duration, copy, pages, set, low
    uint32_t period, duration;
    int32_t halves;
    // The quake's shift is the background's offset, which shows the
    // picture the other way, or a shift of the redrawn copy.
    int32_t sign;
  } cases[] = {
      {"endless", "[quake 400 40 0 1 0 0 1 0 0 0]", 400, 0, 0, -1},
      {"endless, redrawn", "[quake 400 40 0 1 0 1 1 0 0 0]", 400, 0, 0, 1},
      {"timed", "[quake 3 40 0 1 1000 0 1 0 0 0]", 0, 1000, 3, -1},
      {"timed, redrawn", "[quake 3 40 0 1 1000 1 1 0 0 0]", 0, 1000, 3, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteGame(c.command);
    GameApplication app;
    PlayStory(app, [&](TgsFrame& frame) {
      for (const uint32_t ms : {0u, 50u, 100u, 170u, 250u, 330u, 399u}) {
        SCOPED_TRACE(ms);
        StepTo(app, ms);
        const auto [dx, dy] = Shift(frame);
        EXPECT_NEAR(dx, c.sign * SwingShift(ms, c.period, c.duration, c.halves), 1);
        EXPECT_EQ(dy, 0);
      }
      StepTo(app, 1000);
      if (c.duration != 0) {
        EXPECT_FALSE(Running(frame));
        EXPECT_EQ(Shift(frame), (std::pair{0, 0}));
      }
      ASSERT_EQ(frame.Layers()->StopQuake(TgsLayerSets::kFront), 0);
      EXPECT_EQ(Shift(frame), (std::pair{0, 0}));
      EXPECT_EQ(ShownAt(frame, 20, 20), (std::pair{20, 20}));
    });
  }
}

// Random jolts: the wider axis jumps to one side and back on alternate
// updates, the narrower one jitters about its rest, neither beyond its
// amplitude.
TEST_F(FrameMotionTest, RandomQuakeJoltsAlternateOnTheWiderAxis) {
  const struct {
    const char* command;
    bool wideX;
  } cases[] = {
      {"[quake 0 40 6 1 0 0 1 0 0 0]", true},
      {"[quake 0 6 40 1 0 0 1 0 0 0]", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    WriteGame(c.command);
    GameApplication app;
    PlayStory(app, [&](TgsFrame& frame) {
      int32_t furthest = 0;
      for (uint32_t step = 0; step < 12; ++step) {
        SCOPED_TRACE(step);
        StepTo(app, step * 30);
        const auto [dx, dy] = Shift(frame);
        const int32_t wide = c.wideX ? dx : dy, narrow = c.wideX ? dy : dx;
        // The first jolt moves the background's offset to the near side
        // (the picture the other way), the next to the far one.
        if (step % 2 == 0)
          EXPECT_GE(wide, 0);
        else
          EXPECT_LE(wide, 0);
        EXPECT_LE(std::abs(wide), 40);
        EXPECT_LE(std::abs(narrow), 3);
        furthest = std::max(furthest, std::abs(wide));
      }
      EXPECT_GT(furthest, 0);
    });
  }
}

// A scroll loop on the layer runs its counted passes, the picture wrapping
// without a seam, and ends with the plain picture.
TEST_F(FrameMotionTest, ACountedScrollLoopRunsItsPassesAndEnds) {
  const struct {
    const char* command;  // layer, direction, period, passes
    bool horizontal;
    bool backwards;
    uint32_t passes;
  } cases[] = {
      {"[bg_loop 0 0 400 2]", true, false, 2},
      {"[bg_loop 0 1 400 1]", true, true, 1},
      {"[bg_loop 0 2 400 2]", false, false, 2},
      {"[bg_loop 0 3 400 1]", false, true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    WriteGame(c.command);
    GameApplication app;
    PlayStory(app, [&](TgsFrame& frame) {
      const int32_t length = c.horizontal ? kWidth : kHeight;
      // The picture point shown at the screen's origin, elapsed ms into a
      // pass.
      auto expected = [&](uint32_t elapsed) {
        const int32_t o = int32_t(int64_t(length) * elapsed / 400) % length;
        const int32_t start = c.backwards ? (length - o) % length : o;
        return c.horizontal ? std::pair{start, 0} : std::pair{0, start};
      };
      auto shownFrom = [&](int32_t x, int32_t y) {
        const auto [px, py] = ShownAt(frame, x, y);
        return std::pair{(px - x + kWidth) % kWidth, (py - y + kHeight) % kHeight};
      };
      StepTo(app, 0);
      for (uint32_t pass = 0; pass < c.passes; ++pass) {
        for (const uint32_t ms : {100u, 250u, 390u}) {
          SCOPED_TRACE(::testing::Message() << "pass " << pass << " at " << ms);
          StepTo(app, pass * 400 + ms);
          ASSERT_TRUE(Running(frame));
          EXPECT_EQ(shownFrom(0, 0), expected(ms));
          // Across the wrap the picture goes on from its start.
          EXPECT_EQ(shownFrom(kWidth - 1, kHeight - 1), expected(ms));
          EXPECT_EQ(shownFrom(640, 360), expected(ms));
        }
      }
      StepTo(app, c.passes * 400 + 10);
      EXPECT_FALSE(Running(frame));
      EXPECT_EQ(ShownAt(frame, 300, 200), (std::pair{300, 200}));
    });
  }
}

// A motion blur zooms the picture about its fixed point by a scale running
// from start to end over its time, or turns it about the point, and gives
// the plain picture back at its end.
TEST_F(FrameMotionTest, AMotionBlurZoomsOrTurnsThePictureAboutItsPoint) {
  // Layer, point, time, start and end scale, end and start angle, opacity,
  // curve, picture, two mirrors, direct, blend, delay, keep.
  WriteGame("[bg_blur 0 640 360 1000 \"1.0\" \"2.0\" _ _ 255 _ _ 0 0 0 0 0 0]");
  GameApplication app;
  PlayStory(app, [&](TgsFrame& frame) {
    StepTo(app, 0);
    EXPECT_EQ(ShownAt(frame, 340, 210), (std::pair{340, 210}));
    StepTo(app, 500);
    // Scale 1.5 about (640, 360).
    for (const auto& at : {std::pair{640, 360}, std::pair{340, 210}, std::pair{1000, 600}, std::pair{10, 700}}) {
      SCOPED_TRACE(::testing::Message() << at.first << "," << at.second);
      const auto [px, py] = ShownAt(frame, at.first, at.second);
      EXPECT_NEAR(px, (at.first + 320) / 1.5, 1.0);
      EXPECT_NEAR(py, (at.second + 180) / 1.5, 1.0);
    }
    StepTo(app, 1000);
    EXPECT_FALSE(Running(frame));
    EXPECT_EQ(ShownAt(frame, 340, 210), (std::pair{340, 210}));
  });

  // A quarter turn (128 of 512) at scale 1.0: half way, a point 100 pixels
  // right of the centre shows the picture point 100 pixels away an eighth
  // of a turn round.
  WriteGame("[bg_blur 0 640 360 1000 \"1.0\" \"1.0\" \"128\" \"0\" 255 _ _ 0 0 0 0 0 0]");
  GameApplication turned;
  PlayStory(turned, [&](TgsFrame& frame) {
    StepTo(turned, 0);
    StepTo(turned, 500);
    const auto [cx, cy] = ShownAt(frame, 640, 360);
    EXPECT_NEAR(cx, 640, 1);
    EXPECT_NEAR(cy, 360, 1);
    const auto [px, py] = ShownAt(frame, 740, 360);
    const double dx = px - 640, dy = py - 360;
    EXPECT_NEAR(std::hypot(dx, dy), 100.0, 2.0);
    EXPECT_NEAR(std::abs(std::atan2(dy, dx)), std::numbers::pi / 4, 0.03);
    StepTo(turned, 1000);
    EXPECT_FALSE(Running(frame));
    EXPECT_EQ(ShownAt(frame, 740, 360), (std::pair{740, 360}));
  });
}

// A motion blur at an opacity below 255 draws each step's picture over
// what the earlier steps left, at that opacity: a zoom from 1.0 to 2.0 at
// opacity 128 over a gradient picture shows, after steps half and three
// quarters of the way, each point as the start picture's, mixed with the
// picture at scale 1.5 and then at 1.75. Before 15 ms have passed nothing
// is drawn; at the end the plain picture comes back.
uint32_t Gradient(int x, int y) { return Rgb(x * 255 / 1279, y * 255 / 719, 0x40); }

TEST_F(FrameMotionTest, AMotionBlurBelowFullOpacityBuildsATrailOfItsSteps) {
  WriteStory("module T\n[bg \"BG01A.ELG\" 0][bg_blur 0 640 360 1000 \"1.0\" \"2.0\" _ _ 128 _ _ 0 0 0 0 0 0]");
  Write("BG01A.ELG", test::ElgPicture(kWidth, kHeight, 0, 0, Gradient));
  // The picture point a zoom by s about (640, 360) shows at (x, y).
  const auto zoomed = [](int32_t x, int32_t y, double s) {
    return Gradient(int(std::lround((x + (s - 1) * 640) / s)), int(std::lround((y + (s - 1) * 360) / s)));
  };
  const auto mix = [](uint32_t under, uint32_t over) {
    const auto m = [](int32_t a, int32_t b) { return a + (b - a) * 128 / 255; };
    return Rgb(m(Red(under), Red(over)), m(Green(under), Green(over)), m(Blue(under), Blue(over)));
  };
  const std::pair<int32_t, int32_t> points[] = {{1000, 600}, {100, 80}, {1270, 20}, {200, 700}, {800, 400}};
  GameApplication app;
  PlayStory(app, [&](TgsFrame& frame) {
    StepTo(app, 0);
    StepTo(app, 10);
    for (const auto& [x, y] : points) EXPECT_EQ(Pixel(*Rendered(frame), x, y) & 0xFFFFFF, Gradient(x, y) & 0xFFFFFF);
    StepTo(app, 500);
    StepTo(app, 750);
    for (const auto& [x, y] : points) {
      SCOPED_TRACE(::testing::Message() << x << "," << y);
      const uint32_t expected = mix(mix(Gradient(x, y), zoomed(x, y, 1.5)), zoomed(x, y, 1.75));
      const uint32_t shown = Pixel(*Rendered(frame), x, y);
      EXPECT_TRUE(Near(shown, expected, 3)) << std::hex << shown << " not " << expected;
      // Not the last step's picture alone: the earlier steps show through.
      EXPECT_FALSE(Near(shown, zoomed(x, y, 1.75), 3)) << std::hex << shown;
    }
    StepTo(app, 1000);
    EXPECT_FALSE(Running(frame));
    for (const auto& [x, y] : points) EXPECT_EQ(Pixel(*Rendered(frame), x, y) & 0xFFFFFF, Gradient(x, y) & 0xFFFFFF);
  });
}

// MAIN shows, on a black 640 x 480 screen canvas, two 400 x 64 red
// pictures (each loaded from "WIPE.ELG") through sprites at (100, 50) and (100, 150), and
// starts a one-second wipe on each (native 215, "sp_gfade"): from the left
// with a soft band of 40 pixels, and from the right with the same band. It
// also runs a band (native 215, "sp_loop") of "BAND.ELG", 800 x 32, through
// a window 640 long at (0, 300), one pass a second, two passes.
constexpr const char* kSpriteEffects = R"(
vars
  int wipe = 0
  int backWipe = 0
  int looping = 0
  int canvas = 0
  int result = 0
  int picture = 0
  int sprite = 0
  int second = 0
scene MAIN
  native !NativeCreateCanvasImage @canvasArgs $canvas
  native !NativeSetScreenImage $canvas $result
  native !NativeLoadSurface @loadArgs $picture
  mov $picture @spriteArgs
  native !NativeCreateImageSprite @spriteArgs $sprite
  native !NativeLoadSurface @loadArgs $picture
  mov $picture @secondArgs
  native !NativeCreateImageSprite @secondArgs $second
  mov $canvas @addArgs
  mov $sprite @addArgs+4
  native !NativeAddToCanvas @addArgs $result
  mov $second @addArgs+4
  native !NativeAddToCanvas @addArgs $result
  mov $canvas @wipeArgs
  mov $sprite @wipeArgs+8
  native !NativeStartLayerAction @wipeArgs $wipe
  mov $canvas @backWipeArgs
  mov $second @backWipeArgs+8
  native !NativeStartLayerAction @backWipeArgs $backWipe
  mov $canvas @loopArgs
  native !NativeStartLayerAction @loopArgs $looping
again:
  yield
  jmp @again
data
canvasArgs:   word 640 480 32 1
loadArgs:     word @wipePicture 0
spriteArgs:   word 0 0 0 400 64 100 50
secondArgs:   word 0 0 0 400 64 100 150
addArgs:      word 0 0 100 0 0
wipeArgs:     word 0 @gfade 0 1000 0 40 0
backWipeArgs: word 0 @gfade 0 1000 1 40 0
loopArgs:     word 0 @sploop @bandPicture 0 300 640 255 5 0 1000 2 0
gfade:        string "sp_gfade"
sploop:       string "sp_loop"
wipePicture:  string "WIPE.ELG"
bandPicture:  string "BAND.ELG"
)";

// The band's picture: each column tells its place.
uint32_t BandColour(int x, int) { return Rgb(x & 0xFF, (x >> 8) * 40 + 1, 7); }
int32_t BandColumn(uint32_t rgb) { return Red(rgb) + 256 * (Green(rgb) / 40); }

class ScriptSpriteEffectsTest : public testing::RunningGameTest {
 protected:
  // Runs the scripts with a snapshot every `every` frames from `first` to
  // `last`, keeping the clock of each frame.
  void Play(GameApplication& app, uint32_t first, uint32_t every, uint32_t last, const char* script = kSpriteEffects) {
    WriteScripts(script);
    Write("WIPE.ELG", test::PlacedPicture(400, 64, 0, 0, 0xFFFF0000));
    Write("BAND.ELG", test::ElgPicture(800, 32, 0, 0, BandColour));
    std::string input;
    for (uint32_t frame = first; frame <= last; frame += every)
      input += std::to_string(frame) + " snapshot s" + std::to_string(frame) + "\n";
    input += std::to_string(last + 2) + " quit\n";
    std::vector<platform::ScriptedEvent> events;
    std::string error;
    ASSERT_TRUE(platform::ParseScriptedInput(input, events, &error)) << error;
    platform::ScriptedRun run(std::move(events), true, folder_.string());
    RunInput(app, run, [&] {
      clock_.push_back(CurrentTickMs());
      SoundManager* sounds = GetSoundManager();
      music_.push_back(sounds != nullptr && sounds->IsMusicActive());
      musicVolume_.push_back(sounds != nullptr ? sounds->ActiveMusic().volume : -1);
    });
    ASSERT_GT(clock_.size(), size_t(last));
  }
  // The time between two frames' snapshots.
  uint32_t Between(uint32_t from, uint32_t to) const { return clock_[to] - clock_[from]; }
  std::string Shot(uint32_t frame) const { return "s" + std::to_string(frame); }
  // The pixel at (x, y) of a snapshot as 0xRRGGBB, each snapshot read once.
  uint32_t Shown(const std::string& shot, int32_t x, int32_t y) {
    tools::PngPicture& p = shots_[shot];
    if (p.width == 0) {
      std::string error;
      EXPECT_TRUE(tools::ReadPng((folder_ / (shot + ".png")).string(), &p, &error)) << error;
    }
    if (x < 0 || y < 0 || uint32_t(x) >= p.width || uint32_t(y) >= p.height) return 0xFFFFFFFF;
    const size_t at = (size_t(y) * p.width + size_t(x)) * 4;
    return uint32_t(p.pixels[at + 2]) << 16 | uint32_t(p.pixels[at + 1]) << 8 | p.pixels[at];
  }

  // A part of a snapshot as a surface; null when it does not hold the part.
  std::unique_ptr<Surface> ShotPart(const std::string& shot, const Rect& part) {
    Shown(shot, 0, 0);
    return PartOfPicture(shots_[shot], part);
  }

  std::vector<uint32_t> clock_;
  std::vector<bool> music_;
  std::vector<int32_t> musicVolume_;
  std::map<std::string, tools::PngPicture> shots_;
};

// The wipe from the left: the part of the picture shown grows from its left
// edge, its last 40 columns fading from opaque to transparent; the edge
// moves by the picture's length and band (440 pixels) over the second.
// From the right the same, mirrored, the shown part standing at the
// picture's right end. At the end both pictures show whole and opaque. The
// band shows a window of its picture that runs through the picture once a
// pass, wrapping without a seam, and goes when its passes have run.
TEST_F(ScriptSpriteEffectsTest, AWipeAndALoopingBandShowByTheirRules) {
  testing::ProgramObjects program;
  GameApplication app;
  const uint32_t first = 12, every = 10, last = 172;
  Play(app, first, every, last);
  ASSERT_TRUE(app.scripts);
  EXPECT_NE(Read(app, 0), 0) << "wipe started";
  EXPECT_NE(Read(app, 1), 0) << "wipe from the right started";
  EXPECT_NE(Read(app, 2), 0) << "band started";

  // The wipes while they run: where the opaque part ends (from the left)
  // or begins (from the right).
  auto opaqueEnd = [&](const std::string& shot) {
    int32_t x = 100;
    while (x < 500 && Shown(shot, x, 80) == 0xFF0000u) ++x;
    return x;
  };
  auto opaqueStart = [&](const std::string& shot) {
    int32_t x = 499;
    while (x >= 100 && Shown(shot, x, 180) == 0xFF0000u) --x;
    return x + 1;
  };
  int32_t lastEnd = -1, lastStart = -1;
  uint32_t lastFrame = 0;

  for (uint32_t frame = first; frame <= last; frame += every) {
    const std::string shot = Shot(frame);
    const int32_t end = opaqueEnd(shot), start = opaqueStart(shot);
    SCOPED_TRACE(::testing::Message() << "frame " << frame << " opaque to " << end << ", from " << start);
    if (end >= 500) {
      // Ended: both whole.
      EXPECT_EQ(start, 100);
      EXPECT_EQ(Shown(shot, 499, 80), 0xFF0000u);
      EXPECT_EQ(Shown(shot, 100, 180), 0xFF0000u);
      continue;
    }
    // The band's colour falls from opaque to nothing over 40 columns, and
    // nothing of the picture shows past it.
    if (end > 100 + 2) {
      int32_t previous = 255;
      for (int32_t x = end; x < end + 38 && x < 500; ++x) {
        EXPECT_LE(Red(Shown(shot, x, 80)), previous) << x;
        previous = Red(Shown(shot, x, 80));
      }
      EXPECT_NEAR(Red(Shown(shot, end + 19, 80)), 128, 24);
      for (int32_t x = end + 41; x < 500; x += 7) EXPECT_EQ(Shown(shot, x, 80), 0u) << x;
      // Mirrored from the right.
      EXPECT_EQ(start, 600 - end);
      EXPECT_NEAR(Red(Shown(shot, start - 20, 180)), 128, 24);
      for (int32_t x = 100; x < start - 41; x += 7) EXPECT_EQ(Shown(shot, x, 180), 0u) << x;
      if (lastEnd >= 0) {
        const double moved = 440.0 * Between(lastFrame, frame) / 1000.0;
        EXPECT_NEAR(end - lastEnd, moved, 1.5);
        EXPECT_NEAR(lastStart - start, moved, 1.5);
      }
      lastEnd = end;
      lastStart = start;
      lastFrame = frame;
    }
  }
  EXPECT_GE(lastEnd, 0) << "the wipe was seen under way";
  EXPECT_EQ(opaqueEnd(Shot(last)), 500) << "the wipe has ended";

  // The band: the column shown at each place follows from the one at the
  // window's start.
  int32_t lastOffset = -1;
  lastFrame = 0;
  bool ended = false;
  for (uint32_t frame = first; frame <= last; frame += every) {
    const std::string shot = Shot(frame);
    SCOPED_TRACE(::testing::Message() << "band at frame " << frame);
    if (Shown(shot, 320, 310) == 0u) {
      ended = true;
      continue;
    }
    EXPECT_FALSE(ended) << "the band came back";
    const int32_t s = BandColumn(Shown(shot, 0, 310));
    for (const int32_t x : {1, 160, 399, 400, 639})
      EXPECT_EQ(BandColumn(Shown(shot, x, 310)), (s + x) % 800) << x;
    if (lastOffset >= 0) {
      const double moved = 800.0 * Between(lastFrame, frame) / 1000.0;
      EXPECT_NEAR((s - lastOffset + 800) % 800, moved, 1.5);
    }
    lastOffset = s;
    lastFrame = frame;
  }
  EXPECT_TRUE(ended) << "two passes of a second have run by the last frame";
}

// MAIN shows one loaded "WIPE.ELG" through two sprites, at (100, 50) and
// (100, 150), and wipes both in from the left with a soft band of 40
// pixels, the second wipe two steps after the first: the two bands lie in
// the one picture, a few columns apart.
constexpr const char* kTwoWipesOnOnePicture = R"(
vars
  int wipe = 0
  int later = 0
  int canvas = 0
  int result = 0
  int picture = 0
  int sprite = 0
  int second = 0
scene MAIN
  native !NativeCreateCanvasImage @canvasArgs $canvas
  native !NativeSetScreenImage $canvas $result
  native !NativeLoadSurface @loadArgs $picture
  mov $picture @spriteArgs
  mov $picture @secondArgs
  native !NativeCreateImageSprite @spriteArgs $sprite
  native !NativeCreateImageSprite @secondArgs $second
  mov $canvas @addArgs
  mov $sprite @addArgs+4
  native !NativeAddToCanvas @addArgs $result
  mov $second @addArgs+4
  native !NativeAddToCanvas @addArgs $result
  mov $canvas @wipeArgs
  mov $sprite @wipeArgs+8
  native !NativeStartLayerAction @wipeArgs $wipe
  yield
  yield
  mov $second @wipeArgs+8
  native !NativeStartLayerAction @wipeArgs $later
again:
  yield
  jmp @again
data
canvasArgs:   word 640 480 32 1
loadArgs:     word @wipePicture 0
spriteArgs:   word 0 0 0 400 64 100 50
secondArgs:   word 0 0 0 400 64 100 150
addArgs:      word 0 0 100 0 0
wipeArgs:     word 0 @gfade 0 1000 0 40 0
gfade:        string "sp_gfade"
wipePicture:  string "WIPE.ELG"
)";

// Each wipe puts back the alpha its band took from the shared picture, and
// a band drawn over the other's keeps the picture's own alpha, not the
// other's shading: once both have run, both sprites show the picture whole.
TEST_F(ScriptSpriteEffectsTest, TwoWipesOnOnePictureLeaveItWhole) {
  testing::ProgramObjects program;
  GameApplication app;
  const uint32_t first = 12, every = 10, last = 132;
  Play(app, first, every, last, kTwoWipesOnOnePicture);
  ASSERT_TRUE(app.scripts);
  ASSERT_NE(Read(app, 0), 0) << "first wipe started";
  ASSERT_NE(Read(app, 1), 0) << "second wipe started";
  // Under way the two bands stand apart by the two steps between the starts.
  bool bothUnderWay = false;
  for (uint32_t frame = first; frame <= last; frame += every) {
    const std::string shot = Shot(frame);
    if (Shown(shot, 120, 80) == 0xFF0000u && Shown(shot, 120, 180) == 0xFF0000u && Shown(shot, 499, 180) == 0u)
      bothUnderWay = true;
  }
  EXPECT_TRUE(bothUnderWay);
  const std::string end = Shot(last);
  for (const int32_t y : {50, 80, 113, 150, 180, 213})
    for (int32_t x = 100; x < 500; ++x) ASSERT_EQ(Shown(end, x, y), 0xFF0000u) << x << "," << y;
}

// MAIN runs the credits of "STAFF.TXT" (native 215, "staff") on a black
// 640 x 480 screen canvas and asks the roll its state every frame. The
// layouts: two picture lines of "LINE.ELG" (200 x 20), 300 and 100 pixels
// down, the scroll 120 pixels long (the lines' 400 and 20 less 300), then
// 300 ms held and 500 ms of fading, after which the roll stays (state 2).
constexpr const char* kStaffRoll = R"(
vars
  int roll = 0
  int state = -1
  int canvas = 0
  int result = 0
scene MAIN
  native !NativeCreateCanvasImage @canvasArgs $canvas
  native !NativeSetScreenImage $canvas $result
  mov $canvas @rollArgs
  native !NativeStartLayerAction @rollArgs $roll
  mov $roll @queryArgs
again:
  native !NativeQueryLayerAction @queryArgs $state
  yield
  jmp @again
data
canvasArgs:   word 640 480 32 1
rollArgs:     word 0 @staff @layout
queryArgs:    word 0 0
staff:        string "staff"
layout:       string "STAFF.TXT"
)";

constexpr uint32_t kLineColour = 0x40C0FF;

// The credits scroll their lines up by the layout's height over the scroll
// time (a second given, or the two seconds of the music the layout names,
// which plays while they run and stops when they have faded), hold them,
// fade them out over the fade time, and stay.
TEST_F(ScriptSpriteEffectsTest, CreditsScrollHoldAndFadeOverTheirTimes) {
  const struct {
    const char* init;
    double scrollMs;
    bool music;
    uint32_t last;  // frame, after the fade
  } cases[] = {
      {"init 1000", 1000, false, 136},
      {"init , \"SONG.OGG\"", 2000, true, 196},
      // The music outlasts the scroll and the hold, so it fades out.
      {"init 1000, \"SONG.OGG\"", 1000, true, 136},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.init);
    clock_.clear();
    music_.clear();
    musicVolume_.clear();
    shots_.clear();
    const std::string layout = std::string(c.init) + "\r\ngtext 0, 300, \"LINE.ELG\"\r\n" +
                               "gtext 0, 100, \"LINE.ELG\"\r\nend -300, 300, 500, 0\r\n";
    Write("STAFF.TXT", std::vector<uint8_t>(layout.begin(), layout.end()));
    Write("LINE.ELG", test::PlacedPicture(200, 20, 0, 0, 0xFF000000u | kLineColour));
    constexpr uint32_t kRate = 22050;
    Write("SONG.OGG", testing::EncodeOgg(kRate, 1, testing::Sine(kRate, 1, kRate * 2, 220, 8000)));
    testing::ProgramObjects program;
    GameApplication app;
    const uint32_t first = 4, every = 6, last = c.last;
    Play(app, first, every, last, kStaffRoll);
    ASSERT_TRUE(app.scripts);
    ASSERT_NE(Read(app, 0), 0) << "the roll started";
    EXPECT_EQ(Read(app, 1), 2) << "the roll stays on screen";

    // The first line's top (its column found in the middle of the screen)
    // and its colour.
    auto lineTop = [&](const std::string& shot) {
      for (int32_t y = 0; y < 480; ++y)
        if (Shown(shot, 320, y) != 0u) return y;
      return -1;
    };
    int32_t lastTop = -1, lastLevel = 256, scrolled = 0, faded = 0, musicFaded = 0;
    uint32_t lastFrame = 0;
    for (uint32_t frame = first; frame <= last; frame += every) {
      const std::string shot = Shot(frame);
      const int32_t top = lineTop(shot);
      SCOPED_TRACE(::testing::Message() << "frame " << frame << " top " << top);
      if (top < 0) {
        // Faded out: nothing shows any more.
        lastLevel = 0;
        continue;
      }
      ASSERT_GE(top, 180);
      ASSERT_LE(top, 300);
      // The second line 100 pixels below, in the same colour.
      EXPECT_EQ(Shown(shot, 320, top + 100), Shown(shot, 320, top));
      EXPECT_EQ(Shown(shot, 320, top + 20), 0u);
      const int32_t level = Green(Shown(shot, 320, top)) * 255 / Green(kLineColour);
      if (top > 180) {
        EXPECT_EQ(Shown(shot, 320, top), kLineColour);
        if (lastTop >= 0 && lastTop > 180) {
          EXPECT_NEAR(lastTop - top, 120.0 * Between(lastFrame, frame) / c.scrollMs, 1.5);
          ++scrolled;
        }
        // The music (as long as the scroll) plays while the lines scroll.
        if (top > 190) {
          EXPECT_EQ(music_[frame], c.music);
        }
      } else if (level < 250 && lastLevel < 250 && lastLevel > 0) {
        // Fading: the lines' opacity falls by 255 over the fade time.
        EXPECT_NEAR(lastLevel - level, 255.0 * Between(lastFrame, frame) / 500.0, 6.0);
        ++faded;
        // The music fades with them: its volume falls over the same time.
        if (c.music && c.scrollMs < 2000 && music_[frame]) {
          EXPECT_NEAR(musicVolume_[frame], 100.0 * level / 255, 8.0);
          ++musicFaded;
        }
      }
      lastTop = top;
      lastLevel = level;
      lastFrame = frame;
    }
    EXPECT_GE(scrolled, 4);
    EXPECT_GE(faded, 2);
    if (c.music && c.scrollMs < 2000) {
      EXPECT_GE(musicFaded, 2);
    }
    EXPECT_EQ(lineTop(Shot(last)), -1) << "faded out at the end";
    EXPECT_FALSE(music_[last]) << "the music stopped with the credits";
  }
}

// A group picture of the credits fades in over its fade-in time to its
// maximum opacity (200), glides from (100, 20) towards (400, 20) as the
// roll scrolls past it (over its span, grown by what the scroll covers in
// its fade-out time), keeps gliding while it fades out over its fade-out
// time once the scroll passes its end, then is gone.
TEST_F(ScriptSpriteEffectsTest, CreditsGroupPicturesFadeInGlideAndFadeOut) {
  const std::string layout =
      "init 1000\r\nlaygrp 0, -1, 200, 200, 1000\r\ngrp 100, 20, \"GRP.ELG\", 400, 20, 200\r\n"
      "gtext 0, 300, \"LINE.ELG\"\r\ngtext 0, 100, \"LINE.ELG\"\r\nend -300, 300, 500, 0\r\n";
  Write("STAFF.TXT", std::vector<uint8_t>(layout.begin(), layout.end()));
  Write("LINE.ELG", test::PlacedPicture(200, 20, 0, 0, 0xFF000000u | kLineColour));
  Write("GRP.ELG", test::PlacedPicture(60, 40, 0, 0, 0xFF00FF00u));
  testing::ProgramObjects program;
  GameApplication app;
  const uint32_t first = 4, every = 3, last = 112;
  Play(app, first, every, last, kStaffRoll);
  ASSERT_TRUE(app.scripts);
  EXPECT_EQ(Read(app, 1), 2) << "the roll stays on screen";
  // The picture's left edge on row 40 and how strongly it shows.
  auto group = [&](const std::string& shot) -> std::pair<int32_t, int32_t> {
    for (int32_t x = 0; x < 640; ++x) {
      const uint32_t c = Shown(shot, x, 40);
      if (c != 0u) return {x, Green(c)};
    }
    return {-1, 0};
  };
  // Scroll 120 pixels a second; span 120 + 200 ms × 0.12 = 144; 300 pixels
  // over the span.
  constexpr double kGlidePerMs = 300.0 / 144.0 * 120.0 / 1000.0;
  int32_t lastX = -1, lastLevel = -1, rising = 0, glided = 0, fading = 0, whole = 0;
  uint32_t lastFrame = 0;
  bool gone = false;
  for (uint32_t frame = first; frame <= last; frame += every) {
    const std::string shot = Shot(frame);
    const auto [x, level] = group(shot);
    SCOPED_TRACE(::testing::Message() << "frame " << frame << " x " << x << " level " << level);
    if (x < 0) {
      if (lastX >= 0) gone = true;
      continue;
    }
    EXPECT_FALSE(gone) << "the picture came back";
    EXPECT_LE(level, 201);
    EXPECT_EQ(Shown(shot, x + 59, 40), Shown(shot, x, 40)) << "the whole picture, one colour";
    EXPECT_EQ(Shown(shot, x + 60, 40), 0u);
    if (level >= 199) ++whole;
    if (lastX >= 0) {
      const double ms = Between(lastFrame, frame);
      if (lastX > 100 && x < 400) {
        // The scroll moves by whole pixels, each 300 / 144 of the glide.
        EXPECT_NEAR(x - lastX, kGlidePerMs * ms, 3.5);
        ++glided;
      }
      if (level < 199 && lastLevel < 199 && lastLevel > 0) {
        if (level > lastLevel) {
          EXPECT_NEAR(level - lastLevel, 200.0 * ms / 200.0, 6.0);
          ++rising;
        } else {
          EXPECT_NEAR(lastLevel - level, 200.0 * ms / 200.0, 6.0);
          ++fading;
        }
      }
    }
    lastX = x;
    lastLevel = level;
    lastFrame = frame;
  }
  EXPECT_GE(rising, 2);
  EXPECT_GE(whole, 5);
  EXPECT_GE(fading, 2);
  EXPECT_GE(glided, 10);
  // The scroll ends with the picture at 100 + 300 × 120 / 144 = 350.
  EXPECT_GT(lastX, 360) << "it glides on while it fades out";
  EXPECT_TRUE(gone);
}

// A centred line is centred on the game's screen, not on the layer that
// shows it: in a game 1280 pixels wide, a 64-pixel picture line on a 640 x
// 64 layer stands at (1280 - 64) / 2 = 608, so that only its left half
// shows at the layer's right end.
constexpr const char* kCentredOnTheScreen = R"(
vars
  int roll = 0
  int canvas = 0
  int result = 0
scene MAIN
  native !NativeCreateCanvasImage @canvasArgs $canvas
  native !NativeSetScreenImage $canvas $result
  mov $canvas @rollArgs
  native !NativeStartLayerAction @rollArgs $roll
again:
  yield
  jmp @again
data
canvasArgs:   word 640 64 32 1
rollArgs:     word 0 @staff @layout
staff:        string "staff"
layout:       string "STAFF.TXT"
)";

TEST_F(ScriptSpriteEffectsTest, CreditsCentreTheirLinesOnTheGamesScreen) {
  WriteSettings(5, 2, [](AppSettings& settings) {
    settings.system[0] = uint8_t(1280 & 0xFF);
    settings.system[1] = uint8_t(1280 >> 8);
  });
  // Ten minutes of scroll: the line stays where it was placed.
  const std::string layout = "init 600000\r\nlayout 0, 1\r\ngtext 0, 20, \"DOT.ELG\"\r\n";
  Write("STAFF.TXT", std::vector<uint8_t>(layout.begin(), layout.end()));
  Write("DOT.ELG", test::PlacedPicture(64, 8, 0, 0, 0xFF000000u | kLineColour));
  testing::ProgramObjects program;
  GameApplication app;
  Play(app, 6, 1, 6, kCentredOnTheScreen);
  ASSERT_TRUE(app.scripts);
  ASSERT_NE(Read(app, 0), 0) << "the roll started";
  EXPECT_EQ(app.gameWidth, 1280);
  const std::string shot = Shot(6);
  int32_t row = -1;
  for (int32_t y = 0; y < 64 && row < 0; ++y)
    if (Shown(shot, 620, y) == kLineColour) row = y;
  ASSERT_GE(row, 0) << "the line shows at the layer's right end";
  int32_t left = 0;
  while (left < 640 && Shown(shot, left, row) != kLineColour) ++left;
  EXPECT_EQ(left, 608);
  for (int32_t x = left; x < 640; ++x) EXPECT_EQ(Shown(shot, x, row), kLineColour) << x;
}

// The credits' text lines in the running game: white letters of the
// layout's default font (and a smaller blue one) over the black screen,
// each letter shown by its own shape, never as the block its line's
// picture fills. The lines stand still: ten minutes of scroll.
TEST_F(ScriptSpriteEffectsTest, CreditsTextLinesShowTheirLetters) {
  const std::string layout =
      "init 600000\r\nlayout 40, 0\r\ntext 0, 40, \"Staff Roll\"\r\ntext 0, 40, \"Script  Aki Mori\"\r\n"
      "font , 16, 0x40C0FF\r\ntext 0, 36, \"Art and Music\"\r\n";
  Write("STAFF.TXT", std::vector<uint8_t>(layout.begin(), layout.end()));
  testing::ProgramObjects program;
  GameApplication app;
  Play(app, 6, 1, 6, kStaffRoll);
  ASSERT_TRUE(app.scripts);
  ASSERT_NE(Read(app, 0), 0) << "the roll started";
  const Rect part{30, 30, 286, 150};
  const std::unique_ptr<Surface> shown = ShotPart(Shot(6), part);
  ASSERT_NE(shown, nullptr);
  // Each line's row through its letters is mostly the black between them.
  for (const int32_t y : {52, 92, 126}) {
    int32_t lit = 0, first = -1, last = -1;
    for (int32_t x = 0; x < part.Width(); ++x) {
      if (Shown(Shot(6), part.left + x, y) == 0u) continue;
      ++lit;
      if (first < 0) first = x;
      last = x;
    }
    SCOPED_TRACE(::testing::Message() << "row " << y);
    ASSERT_GE(first, 0) << "the line shows";
    EXPECT_LT(lit * 2, last - first + 1) << "letters, not a block";
  }
  test::ExpectGolden(*shown, "credits_text_lines", "game");
}

// The game's scripts: the frame, then the story "T" in it.
constexpr const char* kPlaysTheStory = R"(
scene MAIN
  native !NativeCreateTgsFrame @frameArgs @scratch
  native !NativeRunTgsScript @storyArgs @scratch
again:
  yield
  jmp @again
data
scratch:      word 0
frameArgs:    word 0 0 0
storyArgs:    word 0 @storyName
storyName:    string "T"
)";

// The picture on screen before the filter and the one it brings.
constexpr uint32_t kFromColour = 0x204060, kToColour = 0x806040, kLightColour = 0xE0C0A0;

class FrameFiltersProgramTest : public testing::StoryGameTest {
 protected:
  // Plays the story's filter from the first picture to the second, with a
  // snapshot of the window every `every` frames while it runs; keeps the
  // clock of each frame and the frames that saw the filter running.
  // A filter that runs without end (coded) goes on under the story's page,
  // which waits for the player, over a picture whose pixels tell their
  // places.
  // A striped first picture (striped) has upright stripes 40 pixels wide;
  // a striped second picture (stripedTo) has stripes 40 pixels wide of the
  // new colour and a lighter one.
  void PlayFilter(const std::string& command, uint32_t every, bool coded = false, bool striped = false,
                  bool stripedTo = false) {
    WriteScripts(kPlaysTheStory);
    WriteStory("module T\n[bg \"BG01A.ELG\" 0][bg \"BG02A.ELG\" 1]" + command +
               (coded ? "" : "[wait_transition 0]") + "\nEnd.\n[page]\n");
    const auto stripes = [](int x, int) { return 0xFF000000u | ((x / 40) % 2 ? kToColour : kFromColour); };
    const auto coloured = [](uint32_t colour) { return test::SolidPicture(1280, 720, 0xFF000000u | colour); };
    Write("BG01A.ELG", coded     ? test::ElgPicture(kWidth, kHeight, 0, 0, Coded)
                       : striped ? test::ElgPicture(kWidth, kHeight, 0, 0, stripes)
                                 : coloured(kFromColour));
    const auto stripesTo = [](int x, int) { return 0xFF000000u | ((x / 40) % 2 ? kLightColour : kToColour); };
    Write("BG02A.ELG", stripedTo ? test::ElgPicture(kWidth, kHeight, 0, 0, stripesTo)
                                 : coloured(kToColour));
    std::string input;
    for (uint32_t frame = 2; frame < kLastShot; frame += every)
      input += std::to_string(frame) + " snapshot s" + std::to_string(frame) + "\n";
    input += std::to_string(kLastShot + 2) + " quit\n";
    std::vector<platform::ScriptedEvent> events;
    std::string error;
    ASSERT_TRUE(platform::ParseScriptedInput(input, events, &error)) << error;
    platform::ScriptedRun run(std::move(events), true, folder_.string());
    testing::ProgramObjects program;
    GameApplication app;
    RunInput(app, run, [&] {
      clock_.push_back(CurrentTickMs());
      TgsFrame* frame = app.scripts ? app.scripts->TextFrameSlot().frame.get() : nullptr;
      running_.push_back(frame && frame->Transitions() && frame->Transitions()->Running());
    });
    ASSERT_GT(clock_.size(), size_t(kLastShot));
    for (uint32_t frame = 2; frame < kLastShot; frame += every) shots_.push_back(frame);
  }
  // The snapshot of a frame, read once.
  const tools::PngPicture& Shot(uint32_t frame) {
    tools::PngPicture& picture = pictures_[frame];
    if (picture.width == 0) {
      std::string error;
      EXPECT_TRUE(tools::ReadPng((folder_ / ("s" + std::to_string(frame) + ".png")).string(), &picture, &error))
          << error;
    }
    return picture;
  }
  uint32_t At(uint32_t frame, uint32_t x, uint32_t y) { return ColourAt(Shot(frame), x, y); }
  // A pixel of a snapshot already read: a check that walks every pixel of a
  // frame reads the picture once, not once a pixel.
  static uint32_t ColourAt(const tools::PngPicture& p, uint32_t x, uint32_t y) {
    if (x >= p.width || y >= p.height) return 0xFFFFFFFF;
    const size_t at = (size_t(y) * p.width + x) * 4;
    return uint32_t(p.pixels[at + 2]) << 16 | uint32_t(p.pixels[at + 1]) << 8 | p.pixels[at];
  }
  // The snapshots taken while the filter ran (a snapshot shows the frame
  // before its own).
  std::vector<uint32_t> WhileRunning() const {
    std::vector<uint32_t> frames;
    for (uint32_t frame : shots_)
      if (frame >= 2 && running_[frame - 1] && running_[frame - 2]) frames.push_back(frame);
    return frames;
  }
  uint32_t Between(uint32_t from, uint32_t to) const { return clock_[to] - clock_[from]; }

  // A second of filter runs in some 60 frames.
  static constexpr uint32_t kLastShot = 84;
  std::vector<uint32_t> clock_;
  std::vector<bool> running_;
  std::vector<uint32_t> shots_;
  std::map<uint32_t, tools::PngPicture> pictures_;
};

uint32_t Saturated(uint32_t colour, int32_t v) {
  return Rgb(Red(colour) + v, Green(colour) + v, Blue(colour) + v) & 0xFFFFFF;
}

// "addsub": the old picture brightened (mode 0) or darkened (mode 2) by a
// level that rises by 255 over the filter's time, the same on every
// channel; at its end the new picture.
TEST_F(FrameFiltersProgramTest, AddSubBrightensOrDarkensTheOldPictureByItsLevel) {
  for (const int32_t mode : {0, 2}) {
    SCOPED_TRACE(mode);
    clock_.clear();
    running_.clear();
    shots_.clear();
    pictures_.clear();
    PlayFilter("[filter_transition 5 1000 " + std::to_string(mode) + " 0 0]", 4);
    const std::vector<uint32_t> frames = WhileRunning();
    ASSERT_GE(frames.size(), 4u);
    const int32_t sign = mode == 0 ? 1 : -1;
    // The level from the channel that saturates last, which shows levels
    // up to this one.
    const int32_t readable = mode == 0 ? 255 - Red(kFromColour) : Blue(kFromColour);
    int32_t lastLevel = -1, steps = 0;
    uint32_t lastFrame = 0;
    for (const uint32_t frame : frames) {
      SCOPED_TRACE(frame);
      const uint32_t shown = At(frame, 640, 360);
      const int32_t level = sign * (mode == 0 ? Red(shown) - Red(kFromColour) : Blue(shown) - Blue(kFromColour));
      ASSERT_GE(level, 0) << std::hex << shown;
      EXPECT_EQ(shown, Saturated(kFromColour, sign * level)) << std::hex << shown;
      // The whole screen alike.
      EXPECT_EQ(At(frame, 3, 5), shown);
      EXPECT_EQ(At(frame, 1270, 710), shown);
      if (level >= readable) continue;
      if (lastLevel >= 0) {
        EXPECT_NEAR(level - lastLevel, 255.0 * Between(lastFrame, frame) / 1000.0, 3.0);
        ++steps;
      }
      lastLevel = level;
      lastFrame = frame;
    }
    EXPECT_GE(steps, 2);
    EXPECT_EQ(At(shots_.back(), 640, 360), kToColour);
  }
}

// "zoomflip" in mode 0: the new picture squeezes in from the left over the
// screen's width, the old one squeezed into what is left on its right.
TEST_F(FrameFiltersProgramTest, ZoomFlipSqueezesTheNewPictureInFromTheLeft) {
  PlayFilter("[filter_transition 0 1000 0 0 0]", 8);
  const std::vector<uint32_t> frames = WhileRunning();
  ASSERT_GE(frames.size(), 4u);
  int32_t lastEdge = -1;
  uint32_t lastFrame = 0;
  for (const uint32_t frame : frames) {
    SCOPED_TRACE(frame);
    int32_t edge = 0;
    while (edge < 1280 && At(frame, uint32_t(edge), 360) == kToColour) ++edge;
    for (int32_t x = edge; x < 1280; x += 37) EXPECT_EQ(At(frame, uint32_t(x), 360), kFromColour) << x;
    for (int32_t x = 0; x < edge; x += 37) EXPECT_EQ(At(frame, uint32_t(x), 700), kToColour) << x;
    if (lastEdge >= 0) {
      EXPECT_NEAR(edge - lastEdge, 1280.0 * Between(lastFrame, frame) / 1000.0, 3.0);
    }
    lastEdge = edge;
    lastFrame = frame;
  }
  EXPECT_EQ(At(shots_.back(), 10, 360), kToColour);
  EXPECT_EQ(At(shots_.back(), 1270, 360), kToColour);
}

// "hblur" in mode 0 with radius 10: the old picture's stripes blur
// sideways more and more (the edge spreads over 2p + 1 columns at progress
// p of 21), then the new picture comes sharp again; the blur never spreads
// past the radius.
TEST_F(FrameFiltersProgramTest, HBlurSpreadsTheOldPicturesEdgesUpToItsRadius) {
  PlayFilter("[filter_transition 6 1000 0 10 0]", 3, false, true);
  const std::vector<uint32_t> frames = WhileRunning();
  ASSERT_GE(frames.size(), 10u);
  // How many columns about the edge at x = 640 (stripe 15 ends, 16 begins),
  // out of reach of the edges 40 pixels away, show neither stripe's colour.
  auto spread = [&](uint32_t frame) {
    int32_t mixed = 0;
    for (uint32_t x = 615; x < 665; ++x) {
      const uint32_t c = At(frame, x, 360);
      if (c != kFromColour && c != kToColour) ++mixed;
    }
    return mixed;
  };
  int32_t widest = 0, lastSpread = -1;
  bool newPicture = false;
  for (const uint32_t frame : frames) {
    SCOPED_TRACE(frame);
    const bool old = At(frame, 620, 360) != kToColour || At(frame, 660, 360) != kToColour;
    if (!old) {
      // The new picture, one colour: nothing to blur at the edge.
      newPicture = true;
      continue;
    }
    EXPECT_FALSE(newPicture) << "the old picture came back";
    const int32_t mixed = spread(frame);
    EXPECT_LE(mixed, 2 * 10);
    if (lastSpread >= 0) {
      EXPECT_GE(mixed, lastSpread) << "the blur grows while the old picture shows";
    }
    lastSpread = mixed;
    widest = std::max(widest, mixed);
  }
  EXPECT_GE(widest, 2 * 8);
  EXPECT_TRUE(newPicture);
  EXPECT_EQ(At(shots_.back(), 640, 360), kToColour);
}

// The colour `level` of 255 of the way from one colour to another.
uint32_t Blended(uint32_t from, uint32_t to, int32_t level) {
  const auto mix = [&](int32_t a, int32_t b) { return a + (b - a) * level / 255; };
  return Rgb(mix(Red(from), Red(to)), mix(Green(from), Green(to)), mix(Blue(from), Blue(to))) & 0xFFFFFF;
}
// How far (of 255) a colour has gone from the old colour to the new one,
// read on the red channel, which moves most.
int32_t LevelOf(uint32_t c, uint32_t to = kToColour) {
  return (Red(c) - Red(kFromColour)) * 255 / (Red(to) - Red(kFromColour));
}
bool LiesBetween(uint32_t c, uint32_t from, uint32_t to) {
  const auto inside = [](int32_t v, int32_t a, int32_t b) { return v >= std::min(a, b) - 1 && v <= std::max(a, b) + 1; };
  return inside(Red(c), Red(from), Red(to)) && inside(Green(c), Green(from), Green(to)) &&
         inside(Blue(c), Blue(from), Blue(to));
}

// One screen filter: the story's command, the progress at which it ends,
// and what a snapshot taken while it runs shows by the filter's rule: the
// progress read off the screen, or nothing where the screen does not tell
// it (checked then only for what it must show).
struct ScreenFilterCase {
  const char* name;
  const char* command;
  int32_t maximum;
  bool stripedTo;
  std::function<std::optional<int32_t>(FrameFiltersProgramTest&, uint32_t)> readProgress;
};

class ScreenFilterRuleTest : public FrameFiltersProgramTest,
                             public ::testing::WithParamInterface<ScreenFilterCase> {
 public:
  using FrameFiltersProgramTest::At;
  using FrameFiltersProgramTest::ColourAt;
  using FrameFiltersProgramTest::Shot;
  // How far the centre last stood from the new colour.
  int32_t lastDistance_ = 1 << 30;
};

// How many pixels of one colour run from (x, y) by (dx, dy).
int32_t RunOf(ScreenFilterRuleTest& t, uint32_t frame, int32_t x, int32_t y, int32_t dx, int32_t dy, uint32_t colour) {
  int32_t n = 0;
  while (x >= 0 && x < kWidth && y >= 0 && y < kHeight && t.At(frame, uint32_t(x), uint32_t(y)) == colour) {
    ++n;
    x += dx;
    y += dy;
  }
  return n;
}

// A "zoomflip" in modes 1-3: the new picture squeezed in from the top,
// the right or the bottom by p pixels, the old one squeezed into the rest.
std::optional<int32_t> EdgeProgress(ScreenFilterRuleTest& t, uint32_t frame, int32_t mode) {
  const bool rows = mode != 2;
  const bool fromEnd = mode != 1;
  const int32_t size = rows ? kHeight : kWidth;
  const int32_t start = fromEnd ? size - 1 : 0, step = fromEnd ? -1 : 1;
  const int32_t p = rows ? RunOf(t, frame, 640, start, 0, step, kToColour) : RunOf(t, frame, start, 360, step, 0, kToColour);
  for (int32_t i = 0; i < size; i += 29) {
    const int32_t along = fromEnd ? size - 1 - i : i;
    const uint32_t expected = i < p ? kToColour : kFromColour;
    // Across the whole width (or height) alike.
    for (const int32_t across : {3, rows ? kWidth - 3 : kHeight - 3}) {
      const uint32_t shown = rows ? t.At(frame, uint32_t(across), uint32_t(along)) : t.At(frame, uint32_t(along), uint32_t(across));
      EXPECT_EQ(shown, expected) << i << " from the edge, " << across << " across";
    }
  }
  return p;
}

// The centred rectangle of a picture scaled by s of 256 is (s W >> 8) wide.
int32_t ScaleOfWidth(int32_t width) { return width * 256 / kWidth; }

// A "zoomflip" in mode 4: the old picture shrinks into the centre (over
// itself on the screen, so nothing changes), then the new one grows out of
// the centre at scale (p - 256) / 256.
std::optional<int32_t> ZoomProgress(ScreenFilterRuleTest& t, uint32_t frame) {
  if (t.At(frame, 640, 360) == kFromColour) {
    EXPECT_EQ(t.At(frame, 5, 5), kFromColour);
    return std::nullopt;
  }
  EXPECT_EQ(t.At(frame, 640, 360), kToColour);
  const int32_t w = RunOf(t, frame, 640, 360, 1, 0, kToColour) + RunOf(t, frame, 639, 360, -1, 0, kToColour);
  const int32_t h = RunOf(t, frame, 640, 360, 0, 1, kToColour) + RunOf(t, frame, 640, 359, 0, -1, kToColour);
  EXPECT_NEAR(h, w * kHeight / kWidth, 3) << "the picture keeps its shape";
  if (w < kWidth) {
    EXPECT_EQ(t.At(frame, 3, 3), kFromColour);
  }
  return 256 + ScaleOfWidth(w);
}

// A "zoomflip" in mode 6: the new picture grows from the centre at scale p
// of 256 and opacity p over the old one.
std::optional<int32_t> FadeZoomProgress(ScreenFilterRuleTest& t, uint32_t frame) {
  const uint32_t centre = t.At(frame, 640, 360);
  if (centre == kFromColour) return 0;
  const int32_t w = RunOf(t, frame, 640, 360, 1, 0, centre) + RunOf(t, frame, 639, 360, -1, 0, centre);
  const int32_t p = ScaleOfWidth(w);
  EXPECT_NEAR(LevelOf(centre), std::min(p, 255), 4) << std::hex << centre << " opacity as its scale";
  EXPECT_TRUE(Near(centre, Blended(kFromColour, kToColour, LevelOf(centre)), 3)) << std::hex << centre;
  if (w < kWidth) {
    EXPECT_EQ(t.At(frame, 3, 3), kFromColour);
  }
  return p;
}

// A "rotcenter": the turning picture, scaled by a of 512 and turned by
// a × 2π / 512 about the centre, over the still one. a is read from the
// turning picture's area; its topmost pixel must be one of its corners.
std::optional<int32_t> TurnProgress(ScreenFilterRuleTest& t, uint32_t frame, bool outward) {
  const uint32_t turning = outward ? kFromColour : kToColour;
  int64_t area = 0;
  int32_t topX = -1, topY = -1, left = kWidth, right = -1, bottom = -1;
  const tools::PngPicture& shot = t.Shot(frame);
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x) {
      const uint32_t c = ScreenFilterRuleTest::ColourAt(shot, uint32_t(x), uint32_t(y));
      if (c == turning) {
        ++area;
        if (topY < 0) topX = x, topY = y;
        left = std::min(left, x);
        right = std::max(right, x);
        bottom = y;
      } else {
        EXPECT_EQ(c, outward ? kToColour : kFromColour) << x << "," << y;
        if (c != (outward ? kToColour : kFromColour)) return std::nullopt;
      }
    }
  // Cut by the screen's edges: its area no longer tells its scale.
  if (topY == 0 || left == 0 || right == kWidth - 1 || bottom == kHeight - 1) return std::nullopt;
  const double a = 512.0 * std::sqrt(double(area) / (kWidth * kHeight));
  if (a > 8 && a < 504) {
    const double angle = a * 2 * std::numbers::pi / 512.0, c = std::cos(angle), s = std::sin(angle);
    const double sw = kWidth * a / 512.0, sh = kHeight * a / 512.0;
    double best = 1e9;
    for (const double dx : {-sw / 2, sw / 2})
      for (const double dy : {-sh / 2, sh / 2}) {
        const double x = c * dx - s * dy + 640, y = s * dx + c * dy + 360;
        if (y >= 0) best = std::min(best, std::hypot(x - topX, y - topY));
      }
    EXPECT_LE(best, 10.0) << "topmost pixel " << topX << "," << topY << " at a = " << a;
  }
  const int32_t progress = int32_t(std::lround(a));
  return outward ? 512 - progress : progress;
}

// A filter that draws over the last frame at a low opacity ("zoomflip"
// mode 5, "rotcenter" direction 2): what it shows lies between the two
// pictures.
std::optional<int32_t> OnlyBetween(ScreenFilterRuleTest& t, uint32_t frame) {
  for (const auto& [x, y] : {std::pair{640u, 360u}, {5u, 5u}, {900u, 200u}})
    EXPECT_TRUE(LiesBetween(t.At(frame, x, y), kFromColour, kToColour)) << std::hex << t.At(frame, x, y);
  return std::nullopt;
}

// "rotcenter" in direction 2 draws the turning new picture at opacity 16
// over what the screen's work picture held, without copying the old
// picture first: the centre comes ever nearer to the new colour.
std::optional<int32_t> Approaching(ScreenFilterRuleTest& t, uint32_t frame) {
  const uint32_t c = t.At(frame, 640, 360);
  const int32_t distance = std::abs(Red(c) - Red(kToColour)) + std::abs(Green(c) - Green(kToColour)) +
                           std::abs(Blue(c) - Blue(kToColour));
  EXPECT_LE(distance, t.lastDistance_) << std::hex << c;
  t.lastDistance_ = distance;
  return std::nullopt;
}

// An "hblur" cross-fade (modes other than 0) with radius 10: the new
// picture, blurred with radius 10 × p / 127 (or 10 × (255 - p) / 127 past
// 127), over the old one at level p. The new picture's stripe edge at
// x = 640 spreads over twice the blur's radius.
std::optional<int32_t> CrossBlurProgress(ScreenFilterRuleTest& t, uint32_t frame) {
  const int32_t p = LevelOf(t.At(frame, 660, 360));
  const uint32_t dark = Blended(kFromColour, kToColour, p), light = Blended(kFromColour, kLightColour, p);
  EXPECT_TRUE(Near(t.At(frame, 660, 360), dark, 3)) << std::hex << t.At(frame, 660, 360);
  EXPECT_TRUE(Near(t.At(frame, 620, 360), light, 4)) << std::hex << t.At(frame, 620, 360);
  const int32_t b = 10 * (p < 128 ? p : 255 - p) / 127;
  int32_t mixed = 0;
  for (uint32_t x = 625; x < 655; ++x) {
    const uint32_t c = t.At(frame, x, 360);
    if (!Near(c, dark, 4) && !Near(c, light, 4)) ++mixed;
  }
  if (p > 12 && p < 243) {
    EXPECT_NEAR(mixed, 2 * b, 3) << "blur radius " << b << " at level " << p;
  }
  return p;
}

const ScreenFilterCase kScreenFilterCases[] = {
    {"ZoomFlipFromTheTop", "[filter_transition 0 1000 1 0 0]", kHeight, false,
     [](FrameFiltersProgramTest& t, uint32_t f) { return EdgeProgress(static_cast<ScreenFilterRuleTest&>(t), f, 1); }},
    {"ZoomFlipFromTheRight", "[filter_transition 0 1000 2 0 0]", kWidth, false,
     [](FrameFiltersProgramTest& t, uint32_t f) { return EdgeProgress(static_cast<ScreenFilterRuleTest&>(t), f, 2); }},
    {"ZoomFlipFromTheBottom", "[filter_transition 0 1000 3 0 0]", kHeight, false,
     [](FrameFiltersProgramTest& t, uint32_t f) { return EdgeProgress(static_cast<ScreenFilterRuleTest&>(t), f, 3); }},
    {"ZoomFlipThroughTheCentre", "[filter_transition 0 1000 4 0 0]", 512, false,
     [](FrameFiltersProgramTest& t, uint32_t f) { return ZoomProgress(static_cast<ScreenFilterRuleTest&>(t), f); }},
    {"ZoomFlipThroughTheCentreSoftly", "[filter_transition 0 1000 5 0 0]", 512, false,
     [](FrameFiltersProgramTest& t, uint32_t f) { return OnlyBetween(static_cast<ScreenFilterRuleTest&>(t), f); }},
    {"ZoomFlipFadingInFromTheCentre", "[filter_transition 0 1000 6 0 0]", 256, false,
     [](FrameFiltersProgramTest& t, uint32_t f) { return FadeZoomProgress(static_cast<ScreenFilterRuleTest&>(t), f); }},
    {"RotCenterTurningIn", "[filter_transition 4 1000 0 0 0]", 512, false,
     [](FrameFiltersProgramTest& t, uint32_t f) { return TurnProgress(static_cast<ScreenFilterRuleTest&>(t), f, false); }},
    {"RotCenterTurningOut", "[filter_transition 4 1000 1 0 0]", 512, false,
     [](FrameFiltersProgramTest& t, uint32_t f) { return TurnProgress(static_cast<ScreenFilterRuleTest&>(t), f, true); }},
    {"RotCenterTurningInSoftly", "[filter_transition 4 1000 2 0 0]", 512, false,
     [](FrameFiltersProgramTest& t, uint32_t f) { return Approaching(static_cast<ScreenFilterRuleTest&>(t), f); }},
    {"HBlurCrossFade", "[filter_transition 6 1000 1 10 0]", 255, true,
     [](FrameFiltersProgramTest& t, uint32_t f) { return CrossBlurProgress(static_cast<ScreenFilterRuleTest&>(t), f); }},
};

// Each filter shows its rule on the running game's screen part-way through
// (the progress the screen shows grows by the filter's maximum over its
// time), and the new picture whole at its end.
TEST_P(ScreenFilterRuleTest, ShowsItsRulePartWayAndTheNewPictureAtTheEnd) {
  const ScreenFilterCase& c = GetParam();
  PlayFilter(c.command, 3, false, false, c.stripedTo);
  const std::vector<uint32_t> frames = WhileRunning();
  ASSERT_GE(frames.size(), 8u);
  int32_t partWay = 0, steps = 0, last = -1;
  uint32_t lastFrame = 0;
  for (const uint32_t frame : frames) {
    SCOPED_TRACE(frame);
    const std::optional<int32_t> p = c.readProgress(*this, frame);
    if (!p) continue;
    EXPECT_GE(*p, 0);
    EXPECT_LE(*p, c.maximum);
    if (*p > 0 && *p < c.maximum) ++partWay;
    if (last >= 0 && *p < c.maximum && last > 0) {
      EXPECT_NEAR(*p - last, double(c.maximum) * Between(lastFrame, frame) / 1000.0, 4.0 + c.maximum / 100.0)
          << "from " << last;
      ++steps;
    }
    last = *p;
    lastFrame = frame;
  }
  if (c.name != std::string("ZoomFlipThroughTheCentreSoftly") && c.name != std::string("RotCenterTurningInSoftly")) {
    EXPECT_GE(partWay, 3);
    EXPECT_GE(steps, 2);
  }
  const uint32_t end = shots_.back();
  for (const auto& [x, y] : {std::pair{640u, 360u}, {3u, 3u}, {1276u, 5u}, {100u, 450u}, {1100u, 80u}}) {
    const uint32_t expected = c.stripedTo && (x / 40) % 2 ? kLightColour : kToColour;
    EXPECT_EQ(At(end, x, y), expected) << x << "," << y;
  }
}

void PrintTo(const ScreenFilterCase& c, std::ostream* out) { *out << c.command; }

INSTANTIATE_TEST_SUITE_P(ZoomFlipRotCenterAndHBlur, ScreenFilterRuleTest, ::testing::ValuesIn(kScreenFilterCases),
                         [](const ::testing::TestParamInfo<ScreenFilterCase>& info) { return std::string(info.param.name); });

// The screen quake filter, endless, swinging 40 pixels sideways over a
// period of 340 ms: the screen shows the picture moved by the same amount
// whole periods later, as far as the amplitude to both sides, never up or
// down. Both ways of presenting it: the whole scene composed every frame,
// or the display's picture alone (composed as the quake starts, since the
// story's same step set the background the quake shakes).
class FrameScreenQuakeTest : public FrameFiltersProgramTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(FrameScreenQuakeTest, AnEndlessSwingingScreenQuakeRepeatsEachPeriod) {
  PlayFilter(GetParam(), 3, true);
  const std::vector<uint32_t> frames = WhileRunning();
  ASSERT_GE(frames.size(), 20u);
  std::map<uint32_t, int32_t> shift;
  int32_t lowest = 0, highest = 0;
  for (const uint32_t frame : frames) {
    const uint32_t shown = At(frame, 640, 360);
    const auto [x, y] = PlaceOf(Rgb(Red(shown), Green(shown), Blue(shown)));
    SCOPED_TRACE(frame);
    EXPECT_EQ(y, 360) << std::hex << shown;
    shift[frame] = x - 640;
    lowest = std::min(lowest, x - 640);
    highest = std::max(highest, x - 640);
  }
  EXPECT_GE(highest, 38);
  EXPECT_LE(highest, 40);
  EXPECT_LE(lowest, -38);
  EXPECT_GE(lowest, -40);
  int32_t compared = 0;
  for (const auto& [frame, moved] : shift)
    for (const auto& [later, movedLater] : shift)
      if (later > frame && Between(frame, later) % 340 == 0) {
        EXPECT_NEAR(movedLater, moved, 1) << frame << " and " << later;
        ++compared;
      }
  EXPECT_GE(compared, 5);
}

INSTANTIATE_TEST_SUITE_P(WholeSceneOrPictureAlone, FrameScreenQuakeTest,
                         ::testing::Values("[quake_filter 340 40 0 0 _ 0 1 0]", "[quake_filter 340 40 0 0 _ 0 0 0]"));

// A story that turns its background a quarter turn about the screen's
// centre (bg_rot, 300 ms) and waits on its page.
class FrameTurnProgramTest : public testing::SavedStoryGameTest {
 protected:
  static constexpr const char* kTurn = "[bg \"BG01A.ELG\" 0][bg_rot 0 128 \"1.0\" 640 360 _ 300]";

  void WriteGame(const std::string& story) {
    WriteStory(story);
    Write("BG01A.ELG", test::ElgPicture(kWidth, kHeight, 0, 0, BackgroundColour));
  }
  // Plays the story with the effects switch as given and a snapshot of the
  // screen ("shown") a second after its start, keeping for each frame
  // whether the turn was running.
  void Play(bool effects) {
    WriteSettings(5, 2, [](AppSettings& settings) {
      settings.system[0] = uint8_t(kWidth & 0xFF);
      settings.system[1] = uint8_t(kWidth >> 8);
      settings.system[2] = uint8_t(kHeight & 0xFF);
      settings.system[3] = uint8_t(kHeight >> 8);
    });
    AppSettings::AppConfigBlock config = DefaultAppConfigBlock();
    config[kSettingEffects] = effects ? 1 : 0;
    Write("APP_CFG.DAT", EncodeAppConfig(config));
    WriteScripts(kPlaysTheStory);
    WriteGame(std::string("module T\n") + kTurn + "\nTurned.\n[page]\n");
    std::vector<platform::ScriptedEvent> events;
    std::string error;
    ASSERT_TRUE(platform::ParseScriptedInput("60 snapshot shown\n62 quit\n", events, &error)) << error;
    platform::ScriptedRun run(std::move(events), true, folder_.string());
    testing::ProgramObjects program;
    GameApplication app;
    turning_.clear();
    RunInput(app, run, [&] {
      TgsFrame* frame = app.scripts ? app.scripts->TextFrameSlot().frame.get() : nullptr;
      TgsLayerSets* sets = frame ? frame->Layers() : nullptr;
      turning_.push_back(sets && sets->HolderRunning(sets->GetLayer(TgsLayerSets::kFront).effect));
    });
    std::string readError;
    shown_ = {};
    EXPECT_TRUE(tools::ReadPng((folder_ / "shown.png").string(), &shown_, &readError)) << readError;
  }
  // The pixel of the snapshot at (x, y) as 0xRRGGBB.
  uint32_t Shown(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || uint32_t(x) >= shown_.width || uint32_t(y) >= shown_.height) return 0xFFFFFFFF;
    const size_t at = (size_t(y) * shown_.width + size_t(x)) * 4;
    return uint32_t(shown_.pixels[at + 2]) << 16 | uint32_t(shown_.pixels[at + 1]) << 8 | shown_.pixels[at];
  }

  // A band across the screen's middle, above the message window: the
  // turned picture stands 720 pixels wide about the centre, its right half
  // (blue) above the centre, its left (red) below, black beside it.
  static constexpr Rect kTurnedPart{240, 280, 1040, 440};
  static constexpr const char* kGolden = "bg_rot_quarter_turn";
  std::vector<bool> turning_;
  tools::PngPicture shown_;
};

// A quarter turn about the screen's centre shows one picture whichever
// road draws it: the turn run with effects on, its end put at once with
// them off, and the turn put back by a load.
TEST_F(FrameTurnProgramTest, AQuarterTurnAboutTheCentreShowsOnePictureOnEveryRoad) {
  {
    SCOPED_TRACE("effects on");
    Play(true);
    ASSERT_GT(turning_.size(), size_t(60));
    EXPECT_NE(std::find(turning_.begin(), turning_.begin() + 59, true), turning_.begin() + 59) << "the turn ran";
    EXPECT_FALSE(turning_[58]) << "and ended before the snapshot";
    // Turned about the centre, which stays in place: the screen shows at
    // (640 + u, 360 + v) the picture's point (640 - v, 360 + u); beside the
    // turned picture, black.
    for (const auto& [x, y] : {std::pair{600, 200}, std::pair{640, 100}, std::pair{700, 420}})
      EXPECT_EQ(Shown(x, y), BackgroundColour(640 - (y - 360), 360 + (x - 640)) & 0xFFFFFF) << x << "," << y;
    EXPECT_EQ(Shown(100, 360), 0u);
    const std::unique_ptr<Surface> part = PartOfPicture(shown_, kTurnedPart);
    ASSERT_NE(part, nullptr);
    test::ExpectGolden(*part, kGolden, "game");
  }
  {
    SCOPED_TRACE("effects off");
    Play(false);
    EXPECT_EQ(std::find(turning_.begin(), turning_.end(), true), turning_.end()) << "nothing ran";
    const std::unique_ptr<Surface> part = PartOfPicture(shown_, kTurnedPart);
    ASSERT_NE(part, nullptr);
    test::ExpectGolden(*part, kGolden, "game");
  }
  SCOPED_TRACE("after a load");
  WriteGame(std::string("module T\n") + kTurn + "\n");
  GameApplication app;
  PlayStory(app, [&](TgsFrame& frame) {
    StepTo(app, 0);
    StepTo(app, 1000);
    // The load rebuilds the screen from the save, the screen emptied
    // meanwhile.
    SaveChangeAndLoad(app, frame, true, [](TgsLayerSets& sets) { sets.ClearLayer(0, TgsLayerSets::kFront); });
    StepTo(app, 0);
    const std::unique_ptr<Surface> loaded = Rendered(frame);
    Surface part;
    ASSERT_EQ(part.Create(kTurnedPart.Width(), kTurnedPart.Height(), 32, 0), 0);
    ASSERT_EQ(part.Copy(loaded.get(), 0, 0, &kTurnedPart, false), 0);
    test::ExpectGolden(part, kGolden, "game");
  });
}

}  // namespace
}  // namespace orrivel
