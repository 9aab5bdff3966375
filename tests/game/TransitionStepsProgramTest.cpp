// The screen transitions part way through, in the running game:
// - a script loads a picture, fills a picture of the same size with one
//   colour and draws one step of a numbered mode between them (native 249)
//   at a progress between the first and the last frame; what the step
//   leaves is compared with what the mode draws at that progress: which
//   rows, columns, cells and boxes already show the new picture, and where
//   the moved pieces land;
// - the timed effects (native 383) part way, completed, stopped and asked
//   for (natives 384-386);
// - steps from display-surface pictures onto the screen and through
//   transition objects (natives 219, 220, 249, 266, 306);
// - named transitions a script starts on a canvas image (native 253), also
//   drawn in one pass with the band switch off (native 429), and the
//   story's filter transitions, as the screen shows them part way.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "../frame/FramePictures.h"
#include "RunningGame.h"
#include "StoryGame.h"
#include "display/DisplayScreenDevice.h"
#include "display/DrawObjectManager.h"
#include "elg/ElgWriter.h"
#include "frame/TgsFrame.h"
#include "frame/TgsScreenTransitions.h"
#include "game/AppSettings.h"
#include "natives/DisplayObjectArguments.h"
#include "platform/ScriptedRun.h"
#include "platform/SoftSurface.h"
#include "raster/Surface.h"
#include "scene/SpriteCanvas.h"

namespace orrivel {
namespace {

constexpr int kW = 16, kH = 8;
constexpr uint32_t kOnto = 0x010203;
constexpr uint32_t kAnything = 0xFFFFFFFF;

// Every pixel of the new picture has a colour of its own.
uint32_t Source(int x, int y) { return uint32_t(0x10 + 8 * x) << 16 | uint32_t(0x20 + 16 * y) << 8 | 0xC0; }

struct Picture {
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[size_t(y) * kW + size_t(x)]; }
  bool Shows(int x, int y) const { return At(x, y) == Source(x, y); }
};

Picture ReadPicture(Surface& surface) {
  Picture p;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const uint8_t* px = surface.GetScanLine(y) + x * 4;
      p.pixels.push_back(uint32_t(px[2]) << 16 | uint32_t(px[1]) << 8 | px[0]);
    }
  return p;
}

// Where the new picture shows in place and the old one is left.
std::function<uint32_t(int, int)> Reveals(std::function<bool(int, int)> shown) {
  return [shown](int x, int y) { return shown(x, y) ? Source(x, y) : kOnto; };
}

// The chords of a disc (circle wipes): rows of the picture that a chord of
// half width sqrt(r2 - k*k), centred on the middle column, covers.
std::vector<std::vector<bool>> Chords(int firstRow, int lastRow, int centreRow, int r2) {
  std::vector<std::vector<bool>> mask(kH, std::vector<bool>(kW, false));
  for (int row = firstRow; row <= lastRow; ++row) {
    const int k = row - centreRow;
    const int s = int(2 * std::sqrt(double(r2 - k * k)));
    int left = kW / 2 - (s >> 1), width = s;
    if (left < 0) left = 0;
    if (left + width > kW) width = kW - left;
    const int top = row < 0 ? 0 : row;
    if (top >= kH) continue;
    for (int x = left; x < left + width; ++x) mask[top][x] = true;
  }
  return mask;
}

struct Step {
  const char* what;
  int mode;
  int progress;
  // The colour each pixel must have (kAnything: not decided by the mode).
  std::function<uint32_t(int, int)> expected;
  // What a step with random draws must keep, whatever the draws were.
  std::function<void(const Picture&)> holds = {};
};

// Cells of w x h pixels each show all of the new picture or none of it.
void CellsWhole(const Picture& p, int w, int h) {
  for (int top = 0; top < kH; top += h)
    for (int left = 0; left < kW; left += w) {
      const bool shown = p.Shows(left, top);
      for (int y = top; y < top + h; ++y)
        for (int x = left; x < left + w; ++x) {
          EXPECT_EQ(p.Shows(x, y), shown) << "cell at " << left << "," << top;
          if (!shown) {
            EXPECT_EQ(p.At(x, y), kOnto) << x << "," << y;
          }
        }
    }
}

// The source line a stretched copy twice its size shows at each pixel of
// its (uncut) destination, as the stretched kernels step: an error from
// -2n - 1 grows by n a pixel and moves the source on when it turns
// non-negative.
int StretchedTwice(int at, int n) {
  int error = -2 * n - 1, line = 0;
  for (int i = 0; i < at; ++i) {
    error += n;
    if (error >= 0) {
      ++line;
      error -= 2 * n;
    }
  }
  return line;
}

std::vector<Step> Steps() {
  auto S = Source;
  std::vector<Step> steps = {
      // Mirror and stretch-wave modes.
      {"mirror left-right", 0, 100, [S](int x, int y) { return S(kW - 1 - x, y); }},
      {"mirror upside down", 1, 1, [S](int x, int y) { return S(x, kH - 1 - y); }},
      // Half way, the middle row is twice as wide and centred on the
      // picture's middle (its first W/2 pixels cut off at the left); the
      // top row keeps its width.
      {"row stretch wave", 2, 128,
       [S](int x, int y) {
         return y == 0 ? S(x, 0) : y == kH / 2 ? S(StretchedTwice(x + kW / 2, kW), y) : kAnything;
       }},
      {"column stretch wave", 3, 128,
       [S](int x, int y) {
         return x == 0 ? S(0, y) : x == kW / 2 ? S(x, StretchedTwice(y + kH / 2, kH)) : kAnything;
       }},
      // Random cell modes.
      {"row jitter at its last step", 4, 255, Reveals([](int, int) { return true; })},
      {"cell scramble at its last step", 5, 255, Reveals([](int, int) { return true; })},
      {"random dissolve", 6, 128, [](int, int) { return kAnything; }, [](const Picture& p) { CellsWhole(p, 4, 2); }},
      {"random dissolve at its last step", 6, 255, Reveals([](int, int) { return true; })},
      // Downwards: at 64 the lowest cell row's threshold is below 0; at 200
      // the top one's is above 255.
      {"dissolve downwards early", 7, 64, [](int, int y) { return y >= 6 ? kOnto : kAnything; },
       [](const Picture& p) { CellsWhole(p, 4, 2); }},
      {"dissolve downwards late", 7, 200, [S](int x, int y) { return y < 2 ? S(x, y) : kAnything; },
       [](const Picture& p) { CellsWhole(p, 4, 2); }},
      {"dissolve leftwards early", 10, 64, [](int x, int) { return x < 4 ? kOnto : kAnything; },
       [](const Picture& p) { CellsWhole(p, 4, 2); }},
      // The iris: a 2 x 2 cell farther than (W + H) p / 256 from the centre
      // (in half pixels) never shows.
      {"iris", 20, 100,
       [](int x, int y) {
         const int i = x & ~1, j = y & ~1;
         const int d = int(std::sqrt(double((2 * j - kH) * (2 * j - kH) + (2 * i - kW) * (2 * i - kW))));
         return d > ((kW + kH) * 100 >> 8) ? kOnto : kAnything;
       },
       [](const Picture& p) { CellsWhole(p, 2, 2); }},
      // Box and comb reveals.
      {"box from the centre", 11, 128, Reveals([](int x, int) { return x >= 4 && x < 12; })},
      {"box from the top-left", 12, 64, Reveals([](int x, int y) { return x < 4 && y < 4; })},
      {"box from the bottom-right", 15, 64, Reveals([](int x, int y) { return x >= 12 && y >= 4; })},
      // Odd rows from the right show one column more.
      {"row comb", 16, 128, Reveals([](int x, int y) { return y % 2 == 0 ? x < 8 : x >= 7; })},
      {"column comb", 17, 128, Reveals([](int x, int y) { return x % 2 == 0 ? y < 4 : y >= 3; })},
      {"four-phase row comb, second half", 18, 192, Reveals([](int x, int y) {
         switch (y % 4) {
           case 1: return x < 8;
           case 3: return x >= 7;
           default: return true;
         }
       })},
      // Torn-edge and wave wipes: the band, then six rows shifted by W/9,
      // 2W/9 and W/3 to alternate sides.
      {"torn-edge wipe downwards", 21, 128,
       [S](int x, int y) {
         const int shift[] = {-1, 1, -3, 3};
         if (y < 4) return S(x, y);
         const int from = x - shift[y - 4];
         return from >= 0 && from < kW ? S(from, y) : kOnto;
       }},
      {"torn-edge wipe upwards", 22, 128,
       [S](int x, int y) {
         const int shift[] = {3, -3, 1, -1};
         if (y >= 4) return S(x, y);
         const int from = x - shift[y];
         return from >= 0 && from < kW ? S(from, y) : kOnto;
       }},
      // Row 0 takes the whole cosine: a shift of 255 - p.
      {"short wave rows", 25, 250,
       [S](int x, int y) { return y != 0 ? kAnything : x < 5 ? kOnto : S(x - 5, 0); }},
      {"short wave rows at their last step", 25, 255, Reveals([](int, int) { return true; })},
      // Circle wipes: a centred disc of diameter (W + H) p / 256; a half
      // disc from the top edge of diameter 2 sqrt(W*W/4 + H*H) p / 256.
      {"circle from the centre", 31, 128,
       [](int x, int y) {
         static const auto mask = Chords(kH / 2 - 6, kH / 2 + 5, kH / 2, 36);
         return mask[y][x] ? Source(x, y) : kOnto;
       }},
      {"half circle from the top", 27, 128,
       [](int x, int y) {
         static const auto mask = Chords(0, 4, 0, 30);
         return mask[y][x] ? Source(x, y) : kOnto;
       }},
      // Growing squares and blinds.
      {"growing squares of 4", 32, 128, Reveals([](int x, int y) { return x % 4 < 2 && y % 4 < 2; })},
      {"vertical blinds of 8", 35, 64, Reveals([](int x, int) { return (x & 7) <= 2; })},
      {"horizontal blinds of 8 upwards", 40, 100, Reveals([](int, int y) { return 7 - (y & 7) <= 3; })},
      // Diagonal stripes and spiral cells.
      {"diagonal stripes of 8", 43, 96,
       Reveals([](int x, int y) {
         const int start = -(y % 7);
         return ((x - start) % 8) < 3;
       })},
      {"spiral-out pixels", 46, 40,
       Reveals([](int x, int y) {
         const int r = y % 4, c = x % 4;
         return (r == 1 && (c == 1 || c == 2)) || (r == 2 && c == 2);
       })},
      // Bands, stretch reveals and sliding halves.
      {"staggered column bands", 71, 128, Reveals([](int x, int) { return x < 9; })},
      {"stretch reveal from the left edge", 80, 128, [S](int x, int y) { return x < 8 ? S(x, y) : S(8, y); }},
      {"stretch reveal from the right edge", 79, 128, [S](int x, int y) { return x >= 8 ? S(x, y) : S(7, y); }},
      {"halves slide in from the sides", 85, 128,
       [S](int x, int y) { return x < 4 ? S(x + 4, y) : x >= 12 ? S(x - 4, y) : kOnto; }},
      // Block displacement: no cell drops in before 144 - 127; half way
      // the blocks stand half a turn about the centre.
      {"cells drop in, too early", 64, 16, Reveals([](int, int) { return false; })},
      {"blocks turn about the centre", 60, 128,
       [S](int x, int y) {
         const int bx = x & ~1, by = y & ~1;
         if (bx < 2 || by < 2) return kOnto;
         return S(kW - bx + (x - bx), kH - by + (y - by));
       }},
      // Whole-picture modes.
      {"negative flash early", 70, 1, [S](int x, int y) { return ~S(x, y) & 0xFFFFFF; }},
      {"negative flash late", 70, 255, [S](int x, int y) { return ~S(x, y) & 0xFFFFFF; }},
      {"mosaic of single pixels", 68, 252, Reveals([](int, int) { return true; })},
      {"corner mosaic of 4", 69, 240, [](int, int) { return kAnything; },
       [](const Picture& p) {
         for (int y = 0; y < kH; ++y)
           for (int x = 0; x < kW; ++x) EXPECT_EQ(p.At(x, y), p.At(x & ~3, y & ~3)) << x << "," << y;
         EXPECT_NE(p.At(0, 0), p.At(4, 0));
         EXPECT_NE(p.At(0, 0), p.At(0, 4));
       }},
      // Windmill: half way each sail is a triangle between its half-axis
      // and the diagonal (reach 8, no filling rectangles yet).
      {"windmill at its first step", 83, 1, Reveals([](int, int) { return false; })},
      {"windmill clockwise", 83, 128, Reveals([](int x, int y) {
         const int hw = kW / 2, hh = kH / 2;
         for (int i = 0; i < 8; ++i) {
           if (y == hh + i && x >= hw + i) return true;
           if (y == hh - i && x < hw - i && x >= hw - 8) return true;
           if (x == hw - i && y >= hh + i) return true;
           if (x == hw + i && y < hh - i) return true;
         }
         return false;
       })},
  };
  return steps;
}

// Mode 53 weighs the old picture by 256 - p and the new one by p - 1.
uint32_t CrossFade(uint32_t onto, uint32_t from, int p) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int d = int(onto >> shift & 0xFF), s = int(from >> shift & 0xFF);
    out |= uint32_t((d * (256 - p) + s * (p - 1)) / 255) << shift;
  }
  return out;
}

class TransitionStepsProgramTest : public testing::RunningGameTest {
 protected:
  // Runs a script that draws every step onto a picture of its own and
  // returns the pictures, read once the script has drawn them all, with
  // each step's answer.
  std::vector<Picture> DrawSteps(const std::vector<std::pair<int, int>>& steps, std::vector<int32_t>& answers) {
    Write("SRC.ELG", test::ElgPicture(kW, kH, 0, 0, [](int x, int y) { return 0xFF000000 | Source(x, y); }));
    std::string vars = "vars\n  int src = 0\n  int done = 0\n  int n = 0\n";
    std::string code = "scene MAIN\n  native !NativeLoadSurface @load $src\n";
    std::string data = "data\nload: word @srcName 0\nsrcName: string \"SRC.ELG\"\nsize: word 16 8 32 0\n";
    for (size_t i = 0; i < steps.size(); ++i) {
      const std::string s = std::to_string(i), draw = "@draw" + s;
      vars += "  int onto" + s + " = 0\n  int answer" + s + " = -7\n";
      code += "  native !NativeCreateSurface @size $onto" + s + "\n";
      code += "  mov $onto" + s + " @fill" + s + "\n  native !NativeFillImage @fill" + s + " $n\n";
      code += "  mov $onto" + s + " " + draw + "+4\n  mov $src " + draw + "+8\n";
      code += "  native !NativeDrawTransition " + draw + " $answer" + s + "\n";
      data += "fill" + s + ": word 0 1 2 3\n";
      data += "draw" + s + ": word " + std::to_string(steps[i].first) + " 0 0 " + std::to_string(steps[i].second) +
              " 0 0 0\n";
    }
    code += "  set 1 $done\nloop:\n  yield\n  jmp @loop\n";
    WriteScripts((vars + code + data).c_str());

    platform::ScriptedEvent quit;
    quit.frame = 40;
    quit.kind = platform::ScriptedEvent::Kind::Quit;
    platform::ScriptedRun input({quit}, true);
    testing::ProgramObjects program;
    GameApplication app;
    std::vector<Picture> pictures;
    RunInput(app, input, [&] {
      if (!pictures.empty() || !app.scripts || Variables(app).size() < 2 || Variables(app)[1] != 1) return;
      const std::vector<int32_t> values = Variables(app);
      EXPECT_NE(values[0], 0) << "the new picture loaded";
      for (size_t i = 0; i < steps.size(); ++i) {
        answers.push_back(values[3 + 2 * i + 1]);
        Surface* drawn = GetObjectSurface(uint32_t(values[3 + 2 * i]));
        pictures.push_back(drawn != nullptr ? ReadPicture(*drawn) : Picture{});
      }
    });
    EXPECT_EQ(pictures.size(), steps.size()) << "the script drew every step";
    return pictures;
  }
};

// One step of each of a few modes of every family, part way through.
TEST_F(TransitionStepsProgramTest, APartStepDrawsWhatTheModeShowsAtThatProgress) {
  const std::vector<Step> steps = Steps();
  std::vector<std::pair<int, int>> runs;
  for (const Step& step : steps) runs.emplace_back(step.mode, step.progress);
  // The cross-fade, weighed both ways.
  runs.emplace_back(53, 1);
  runs.emplace_back(53, 128);
  runs.emplace_back(53, 255);
  std::vector<int32_t> answers;
  const std::vector<Picture> pictures = DrawSteps(runs, answers);
  ASSERT_EQ(pictures.size(), runs.size());
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    SCOPED_TRACE(::testing::Message() << "mode " << step.mode << " (" << step.what << ") at " << step.progress);
    ASSERT_EQ(pictures[i].pixels.size(), size_t(kW * kH));
    EXPECT_EQ(answers[i], 0);
    int wrong = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const uint32_t want = step.expected(x, y);
        if (want == kAnything || pictures[i].At(x, y) == want) continue;
        if (++wrong <= 4)
          ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << pictures[i].At(x, y) << " not " << want;
      }
    EXPECT_EQ(wrong, 0);
    if (step.holds) step.holds(pictures[i]);
  }
  for (size_t i = steps.size(); i < runs.size(); ++i) {
    const int p = runs[i].second;
    SCOPED_TRACE(::testing::Message() << "cross-fade at " << p);
    ASSERT_EQ(pictures[i].pixels.size(), size_t(kW * kH));
    EXPECT_EQ(answers[i], 0);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const uint32_t got = pictures[i].At(x, y), want = CrossFade(kOnto, Source(x, y), p);
        for (int shift = 0; shift < 24; shift += 8)
          EXPECT_NEAR(int(got >> shift & 0xFF), int(want >> shift & 0xFF), 1) << x << "," << y;
      }
  }
}

}  // namespace
}  // namespace orrivel

namespace orrivel {
namespace {

// The timed transition effects (native 383) part way through and the
// natives that complete, stop and ask for one (384, 385, 386): a script
// starts an effect on a picture, waits some frames, and hands over at each
// phase; the test reads the picture there.
constexpr const char* kStepsTimedEffects = R"(
vars
  int src = 0
  int phase = 0
  int onto = 0
  int grey = 0
  int n = 0
  int opening = 0
  int runningPart = -7
  int completed = -7
  int listedAfterComplete = -7
  int listedLater = -7
  int rows = 0
  int cancelled = -7
  int listedAfterCancel = -7
  int unknownComplete = -7
  int unknownCancel = -7
  int unknownListed = -7
  int fade = 0
  int noSource = -7
  int noTarget = -7
scene MAIN
  native !NativeLoadSurface @load $src
  native !NativeCreateSurface @size $onto
  native !NativeCreateSurface @size $grey
  mov $onto @fillOnto
  native !NativeFillImage @fillOnto $n
  mov $grey @fillGrey
  native !NativeFillImage @fillGrey $n
  mov $onto @columns+8
  mov $src @columns+12
  native !NativeStartTransitionEffect @columns $opening
  native !NativeEffectAccepts $opening $runningPart
  yield
  yield
  yield
  yield
  yield
  yield
  yield
  yield
  yield
  yield
  yield
  yield
  yield
  yield
  yield
  yield
  yield
  yield
  yield
  yield
  set 1 $phase
  yield
  native !NativeCompleteEffectIfAccepted $opening $completed
  native !NativeEffectAccepts $opening $listedAfterComplete
  set 2 $phase
  yield
  yield
  native !NativeEffectAccepts $opening $listedLater
  native !NativeFillImage @fillOnto $n
  mov $onto @rowsEffect+8
  mov $src @rowsEffect+12
  native !NativeStartTransitionEffect @rowsEffect $rows
  yield
  yield
  yield
  yield
  yield
  yield
  yield
  yield
  yield
  yield
  native !NativeScheduleEffectValue $rows $cancelled
  native !NativeEffectAccepts $rows $listedAfterCancel
  set 3 $phase
  yield
  yield
  yield
  yield
  yield
  yield
  native !NativeCompleteEffectIfAccepted @unknown $unknownComplete
  native !NativeScheduleEffectValue @unknown $unknownCancel
  native !NativeEffectAccepts @unknown $unknownListed
  mov $grey @fadeEffect+8
  native !NativeStartTransitionEffect @fadeEffect $fade
  mov $onto @noSourceEffect+8
  native !NativeStartTransitionEffect @noSourceEffect $noSource
  mov $src @noTargetEffect+12
  native !NativeStartTransitionEffect @noTargetEffect $noTarget
  yield
  yield
  yield
  set 4 $phase
loop:
  yield
  jmp @loop
data
load:           word @srcName 0
srcName:        string "SRC.ELG"
size:           word 16 8 32 0
fillOnto:       word 0 1 2 3
fillGrey:       word 0 128 128 128
columns:        word 3 1000 0 0 65535 0 0 0 0 0 0 0
rowsEffect:     word 2 600 0 0 65535 0 0 0 0 0 0 0
fadeEffect:     word 30 0 0 0 65535 0 0 0 0 0 0 0
noSourceEffect: word 2 100 0 0 65535 0 0 0 0 0 0 0
noTargetEffect: word 2 100 0 0 65535 0 0 0 0 0 0 0
unknown:        word 12345
)";

class TimedEffectsProgramTest : public testing::RunningGameTest {};

// The columns opening from the centre line (kind 3) show, a third of the
// way through, a centred band of the new picture in its place and the old
// picture beside it; completing draws the rest at once and the effect
// leaves the list at its next step. Stopped part way (native 385), the
// rows opening from the centre (kind 2) keep what they drew. A kind past
// the last is a fade to black; a copy without a source or an effect without
// a target is not made.
TEST_F(TimedEffectsProgramTest, AnEffectPartWayShowsItsOpeningAndTheNativesCompleteStopAndAsk) {
  Write("SRC.ELG", test::ElgPicture(kW, kH, 0, 0, [](int x, int y) { return 0xFF000000 | Source(x, y); }));
  WriteScripts(kStepsTimedEffects);
  enum Var { kSrc, kPhase, kOntoImage, kGrey, kN, kOpening, kRunningPart, kCompleted, kListedAfterComplete, kListedLater,
             kRows, kCancelled, kListedAfterCancel, kUnknownComplete, kUnknownCancel, kUnknownListed, kFade,
             kNoSource, kNoTarget };
  platform::ScriptedEvent quit;
  quit.frame = 80;
  quit.kind = platform::ScriptedEvent::Kind::Quit;
  platform::ScriptedRun input({quit}, true);
  testing::ProgramObjects program;
  GameApplication app;
  Picture atPhase[5];
  uint32_t greyAtEnd = 0;
  RunInput(app, input, [&] {
    if (!app.scripts || Variables(app).size() <= kNoTarget) return;
    const std::vector<int32_t> v = Variables(app);
    const int phase = v[kPhase];
    if (phase < 1 || phase > 4 || !atPhase[phase].pixels.empty()) return;
    if (Surface* onto = GetObjectSurface(uint32_t(v[kOntoImage]))) atPhase[phase] = ReadPicture(*onto);
    if (Surface* grey = GetObjectSurface(uint32_t(v[kGrey])); grey != nullptr && phase == 4) {
      const uint8_t* px = grey->GetScanLine(3) + 5 * 4;
      greyAtEnd = uint32_t(px[2]) << 16 | uint32_t(px[1]) << 8 | px[0];
    }
  });
  const std::vector<int32_t> v = Variables(app);
  ASSERT_GT(v.size(), size_t(kNoTarget));
  EXPECT_NE(v[kOpening], 0);
  EXPECT_EQ(v[kRunningPart], 1) << "listed while it runs";

  // A third of the way: a centred band of whole columns, neither empty nor
  // the whole width.
  const Picture& partial = atPhase[1];
  ASSERT_EQ(partial.pixels.size(), size_t(kW * kH));
  int band = 0;
  while (band < kW / 2 && partial.Shows(kW / 2 + band, 0)) ++band;
  EXPECT_GT(band, 0) << "columns opened";
  EXPECT_LT(band, kW / 2) << "not all of them";
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const bool inBand = x >= kW / 2 - band && x < kW / 2 + band;
      EXPECT_EQ(partial.At(x, y), inBand ? Source(x, y) : kOnto) << x << "," << y;
    }

  EXPECT_EQ(v[kCompleted], 0);
  EXPECT_EQ(v[kListedAfterComplete], 0) << "a completed effect no longer runs";
  EXPECT_EQ(v[kListedLater], 0);
  ASSERT_EQ(atPhase[2].pixels.size(), size_t(kW * kH));
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) EXPECT_TRUE(atPhase[2].Shows(x, y)) << "completed at " << x << "," << y;

  // Stopped: the rows drawn so far stay, and nothing more comes.
  EXPECT_NE(v[kRows], 0);
  EXPECT_EQ(v[kCancelled], 0);
  EXPECT_EQ(v[kListedAfterCancel], 0);
  ASSERT_EQ(atPhase[3].pixels.size(), size_t(kW * kH));
  int rowsOpen = 0;
  while (rowsOpen < kH / 2 && atPhase[3].Shows(0, kH / 2 + rowsOpen)) ++rowsOpen;
  EXPECT_GT(rowsOpen, 0);
  EXPECT_LT(rowsOpen, kH / 2);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const bool open = y >= kH / 2 - rowsOpen && y < kH / 2 + rowsOpen;
      EXPECT_EQ(atPhase[3].At(x, y), open ? Source(x, y) : kOnto) << x << "," << y;
    }
  EXPECT_EQ(atPhase[4].pixels, atPhase[3].pixels) << "a stopped effect draws no more";

  EXPECT_EQ(v[kUnknownComplete], 0);
  EXPECT_EQ(v[kUnknownCancel], 0);
  EXPECT_EQ(v[kUnknownListed], 0);
  EXPECT_NE(v[kFade], 0) << "kind 30 is made";
  EXPECT_EQ(greyAtEnd, 0u) << "as a fade to black";
  EXPECT_EQ(v[kNoSource], 0);
  EXPECT_EQ(v[kNoTarget], 0);
}

}  // namespace
}  // namespace orrivel

namespace orrivel {
namespace {

// With the drawing method that blits through display surfaces in the window
// (settings bytes 160 and 161), a script makes display-surface pictures
// (natives 219, 220): with no screen image (the script draws the screen
// itself) one step of a numbered transition drawn from one of them (native
// 249) lands on the screen's back surface at the script's point and the
// window shows it, and a transition object between two of them (natives
// 266, 306) draws its step into its destination; a memory picture makes
// no transition object.
constexpr const char* kDrawsDisplaySurfaceSteps = R"(
vars
  int src = 0
  int done = 0
  int onto = 0
  int n = 0
  int object = 0
  int stepAnswer = -7
  int screenAnswer = -7
  int plainObject = -7
scene MAIN
  native !NativeSetScreenImage @noScreenImage $n
  native !NativeLoadSurfaceImage @load $src
  native !NativeCreateBlankSurfaceImage @blank $onto
  mov $onto @fillOnto
  native !NativeFillImage @fillOnto $n
  mov $onto @transition
  mov $src @transition+4
  native !NativeCreateTransitionObject @transition $object
  mov $object @step
  native !NativeDrawTransitionObject @step $stepAnswer
  native !NativeCreateSurface @blank $n
  mov $n @plain+4
  native !NativeCreateTransitionObject @plain $plainObject
  mov $src @screen+8
  native !NativeDrawTransition @screen $screenAnswer
  set 1 $done
loop:
  yield
  jmp @loop
data
noScreenImage: word 0
load:       word @srcName
srcName:    string "SRC.ELG"
blank:      word 16 8 32 0
fillOnto:   word 0 1 2 3
transition: word 0 0 16 65535 0 0
step:       word 0 128
plain:      word 0 0 16 65535 0 0
screen:     word 12 0 0 64 40 20 0
)";

uint32_t PixelOf(platform::SoftSurface& surface, int x, int y) {
  platform::SurfaceLock lock;
  if (surface.Lock(nullptr, &lock) != platform::kSurfaceOk) return kAnything;
  uint32_t colour = kAnything;
  if (lock.format.bitCount == 32) {
    const uint8_t* px = lock.bits + size_t(y) * size_t(lock.pitch) + size_t(x) * 4;
    colour = uint32_t(px[2]) << 16 | uint32_t(px[1]) << 8 | px[0];
  }
  surface.Unlock();
  return colour;
}

class DisplaySurfaceStepsProgramTest : public testing::RunningGameTest {};

TEST_F(DisplaySurfaceStepsProgramTest, StepsFromDisplaySurfacesReachTheScreenAndTheirDestination) {
  WriteSettings(5, 2, [this](AppSettings& settings) {
    settings.appConfig[160] = 2;
    settings.appConfig[161] = 1;
    Write("APP_CFG.DAT", EncodeAppConfig(settings.appConfig));
  });
  Write("SRC.ELG", test::ElgPicture(kW, kH, 0, 0, [](int x, int y) { return 0xFF000000 | Source(x, y); }));
  WriteScripts(kDrawsDisplaySurfaceSteps);
  enum Var { kSrc, kDone, kOntoImage, kN, kObject, kStepAnswer, kScreenAnswer, kPlainObject };
  platform::ScriptedEvent quit;
  quit.frame = 20;
  quit.kind = platform::ScriptedEvent::Kind::Quit;
  platform::ScriptedRun input({quit}, true);
  testing::ProgramObjects program;
  GameApplication app;
  std::vector<uint32_t> stepped, screen, window;
  bool read = false;
  RunInput(app, input, [&] {
    if (read && app.mainWindow.IsValid()) {
      // What the window shows once the step has been drawn.
      const auto* shown = backend().Frames().LastFrame(app.mainWindow.GetHandle());
      if (shown != nullptr && shown->width >= 40 + kW && shown->height >= 20 + kH) {
        window.clear();
        for (int y = 0; y < kH; ++y)
          for (int x = 0; x < kW; ++x) window.push_back(shown->pixels[size_t(20 + y) * shown->width + 40 + x] & 0xFFFFFF);
      }
    }
    if (read || !app.scripts || Variables(app).size() <= kPlainObject || Variables(app)[kDone] != 1) return;
    read = true;
    const std::vector<int32_t> v = Variables(app);
    DrawObjectManager* objects = ScriptDisplayObjects();
    ASSERT_NE(objects, nullptr);
    Image* onto = objects->GetImage(uint32_t(v[kOntoImage]));
    ASSERT_NE(onto, nullptr);
    ASSERT_NE(onto->GetDirectDrawSurface(), nullptr);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) stepped.push_back(PixelOf(*onto->GetDirectDrawSurface(), x, y));
    DisplayScreenDevice* display = app.Display();
    ASSERT_NE(display, nullptr);
    ASSERT_NE(display->BackSurface(), nullptr) << "the window blits through a back surface";
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) screen.push_back(PixelOf(*display->BackSurface(), 40 + x, 20 + y));
  });

  ASSERT_TRUE(read);
  const std::vector<int32_t> v = Variables(app);
  EXPECT_NE(v[kSrc], 0) << "a display-surface picture loaded";
  EXPECT_NE(v[kOntoImage], 0) << "and a blank one made";
  EXPECT_NE(v[kObject], 0) << "the transition object was made";
  EXPECT_EQ(v[kStepAnswer], 0);
  EXPECT_EQ(v[kPlainObject], 0) << "not from a memory picture";
  EXPECT_EQ(v[kScreenAnswer], 0);
  ASSERT_EQ(stepped.size(), size_t(kW * kH));
  ASSERT_EQ(screen.size(), size_t(kW * kH));
  EXPECT_EQ(window, screen) << "the window shows the back surface";
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      // The row comb half way, in the destination.
      const bool combed = y % 2 == 0 ? x < 8 : x >= 7;
      EXPECT_EQ(stepped[size_t(y) * kW + x], combed ? Source(x, y) : kOnto) << "object step at " << x << "," << y;
      // The box from the top-left a quarter of the way, on the screen.
      const uint32_t shown = screen[size_t(y) * kW + x];
      if (x < 4 && y < 4) {
        EXPECT_EQ(shown, Source(x, y)) << "screen at " << x << "," << y;
      } else {
        EXPECT_NE(shown, Source(x, y)) << "screen at " << x << "," << y;
      }
    }
}

}  // namespace
}  // namespace orrivel

namespace orrivel {
namespace {

// The named transitions a script starts on a canvas image that shows on the
// screen (native 253), from its green picture to the blue one linked to it:
// part way through, the screen shows what the transition draws at that
// point; once its time is over it has ended.
class NamedTransitionsProgramTest : public testing::RunningGameTest {
 protected:
  struct Seen {
    int32_t started = -7;
    int32_t runningAtEnd = -7;
    std::vector<uint32_t> partWay;  // 0xRRGGBB, 640 a row
    bool bandedPartWay = false;     // the canvases' band switch then
    uint32_t At(const std::vector<uint32_t>& frame, int x, int y) const {
      return frame.empty() ? kAnything : frame[size_t(y) * 640 + size_t(x)];
    }
  };

  // Starts `name` with the cells `arguments` (the rule picture's handle
  // goes into the second one when `rule`), looks at the screen
  // `partFrames` frames later, and asks whether it still runs when its
  // time is long over. `bandsOff`: the script first switches the
  // canvases' banded drawing off (native 429).
  Seen Run(const std::string& name, const std::string& arguments, int partFrames, bool rule = false,
           bool bandsOff = false) {
    tools::ElgImage ramp;
    ramp.depth = 8;
    ramp.width = 640;
    ramp.height = 480;
    for (int i = 0; i < 256; ++i) ramp.palette.insert(ramp.palette.end(), {uint8_t(i), uint8_t(i), uint8_t(i), 0});
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) ramp.pixels.push_back(uint8_t(x * 255 / 639));
    Write("RULE.ELG", tools::EncodeElg(ramp, tools::ElgHeaderVariant::kDepthOnly));
    std::string script = R"(
vars
  int first = 0
  int second = 0
  int result = 0
  int started = -7
  int ruleImage = 0
  int phase = 0
  int running = -7
scene MAIN
)";
    if (bandsOff) script += "  native !NativeSetCompositorSwitch @bandsOff $result\n";
    script += R"(
  native !NativeLoadCanvasImage @canvasArgs $first
  native !NativeLoadCanvasImage @canvasArgs $second
  native !NativeSetScreenImage $first $result
  mov $first @firstBack
  native !NativeSetCanvasBackgroundColor @firstBack $result
  mov $second @secondBack
  native !NativeSetCanvasBackgroundColor @secondBack $result
  native !NativeLoadSurfaceIndexed @ruleLoad $ruleImage
  mov $first @linkArgs
  mov $second @linkArgs+4
  native !NativeLinkCanvasImages @linkArgs $result
  yield
  yield
  mov $first @startArgs
)";
    if (rule) script += "  mov $ruleImage @startArgs+20\n";
    script += "  native !NativeStartCanvasTransition @startArgs $started\n";
    for (int i = 0; i < partFrames; ++i) script += "  yield\n";
    script += "  set 1 $phase\n";
    for (int i = 0; i < 150; ++i) script += "  yield\n";
    script += "  native !NativeIsCanvasTransitionRunning $first $running\n  set 2 $phase\n";
    script += "loop:\n  yield\n  jmp @loop\ndata\n";
    script += "canvasArgs: word 640 480 32 2\nfirstBack: word 0 0xFF00FF00 1\nsecondBack: word 0 0xFF0000FF 1\n";
    script += "ruleLoad: word @ruleName 0\nruleName: string \"RULE.ELG\"\nlinkArgs: word 0 0\nbandsOff: word 0\n";
    script += "startArgs: word 0 @name 1 0 " + arguments + "\nname: string \"" + name + "\"\n";
    WriteScripts(script.c_str());

    platform::ScriptedEvent quit;
    quit.frame = partFrames + 175;
    quit.kind = platform::ScriptedEvent::Kind::Quit;
    platform::ScriptedRun input({quit}, true);
    testing::ProgramObjects program;
    GameApplication app;
    Seen seen;
    RunInput(app, input, [&] {
      if (!app.scripts || !app.mainWindow.IsValid() || Variables(app).size() < 7) return;
      const int phase = Variables(app)[5];
      std::vector<uint32_t>& into = seen.partWay;
      if (phase != 1 || !into.empty()) return;
      const auto* shown = backend().Frames().LastFrame(app.mainWindow.GetHandle());
      if (shown == nullptr || shown->width != 640 || shown->height != 480) return;
      for (uint32_t pixel : shown->pixels) into.push_back(pixel & 0xFFFFFF);
      seen.bandedPartWay = SpriteCanvas::BandedRendering();
    });
    if (app.scripts && Variables(app).size() >= 7) {
      seen.started = Variables(app)[3];
      seen.runningAtEnd = Variables(app)[6];
    }
    return seen;
  }
};

constexpr uint32_t kGreen = 0x00FF00, kBlue = 0x0000FF;
int Red(uint32_t c) { return int(c >> 16 & 0xFF); }
int Green(uint32_t c) { return int(c >> 8 & 0xFF); }
int Blue(uint32_t c) { return int(c & 0xFF); }
bool Between(int v) { return v > 40 && v < 215; }

TEST_F(NamedTransitionsProgramTest, AnUnknownNameStartsNothing) {
  const Seen seen = Run("nonesuch", "2000", 10);
  EXPECT_EQ(seen.started, -2);
  EXPECT_EQ(seen.At(seen.partWay, 320, 240), kGreen) << "the first picture stays";
}

// Tone works on the shown picture alone: half way it is half the colour.
TEST_F(NamedTransitionsProgramTest, AToneHalfWayBlendsThePictureTowardsItsColour) {
  const Seen seen = Run("tone", "2000 0x00FF0000 0", 60);
  ASSERT_EQ(seen.started, 0);
  const uint32_t mid = seen.At(seen.partWay, 320, 240);
  EXPECT_TRUE(Between(Red(mid)) && Between(Green(mid)) && Blue(mid) == 0) << std::hex << mid;
  EXPECT_EQ(seen.At(seen.partWay, 5, 5), mid) << "the whole picture alike";
  EXPECT_EQ(seen.runningAtEnd, 0);
}

// The rule picture lightens from left to right: half way the left of the
// screen already shows the new picture and the right still the old one.
TEST_F(NamedTransitionsProgramTest, ARuleHalfWayShowsTheNewPictureWhereItsRuleIsDark) {
  const Seen seen = Run("rule", "2000 0 32", 60, true);
  ASSERT_EQ(seen.started, 0);

  EXPECT_EQ(seen.At(seen.partWay, 10, 240), kBlue);
  EXPECT_EQ(seen.At(seen.partWay, 630, 240), kGreen);
  // Between them the vague width softens the edge: a band of blends, each
  // column greener than the one before.
  int blends = 0, lastGreen = -1;
  for (int x = 0; x < 640; ++x) {
    const uint32_t c = seen.At(seen.partWay, x, 240);
    if (Green(c) == 0 || Blue(c) == 0) continue;
    ++blends;
    EXPECT_GE(Green(c), lastGreen) << x;
    lastGreen = Green(c);
  }
  EXPECT_GT(blends, 8);
  EXPECT_LT(blends, 200);
  EXPECT_EQ(seen.runningAtEnd, 0);
}

// A trans of a mode the library does not have draws nothing of the new
// picture: for its whole time the screen keeps the old one, then it ends.
TEST_F(NamedTransitionsProgramTest, ATransOfAnUnknownModeKeepsTheOldPictureForItsTime) {
  const Seen seen = Run("trans", "2000 90 0", 60);
  ASSERT_EQ(seen.started, 0);
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{5, 5}, {320, 240}, {634, 474}})
    EXPECT_EQ(seen.At(seen.partWay, x, y), kGreen) << x << "," << y;
  EXPECT_EQ(seen.runningAtEnd, 0);
}

// A quarter of the way the picture has turned an eighth of a turn about
// its vertical axis: its near edge has left the screen's left side and
// its far corners the bottom, which are black; its middle is still the
// old picture.
TEST_F(NamedTransitionsProgramTest, ARotaxisPartWayTurnsThePictureOverBlack) {
  const Seen seen = Run("rotaxis", "2000 0", 30);
  ASSERT_EQ(seen.started, 0);
  EXPECT_EQ(seen.At(seen.partWay, 5, 240), 0u);
  EXPECT_EQ(seen.At(seen.partWay, 160, 470), 0u);
  EXPECT_EQ(seen.At(seen.partWay, 320, 240), kGreen);
  EXPECT_EQ(seen.runningAtEnd, 0);
}

// Half way the wave is at its largest: rows are pushed sideways with the
// edge colour behind them, and the pictures are half blended.
TEST_F(NamedTransitionsProgramTest, AWaveHalfWayShiftsRowsOverItsEdgeColour) {
  const Seen seen = Run("wave", "2000 0 40 4096 0x00FF0000 0x00FF0000", 60);
  ASSERT_EQ(seen.started, 0);
  ASSERT_FALSE(seen.partWay.empty());
  bool redLeft = false, redRight = false;
  for (int y = 0; y < 480; ++y) {
    redLeft |= Red(seen.At(seen.partWay, 0, y)) == 0xFF;
    redRight |= Red(seen.At(seen.partWay, 639, y)) == 0xFF;
  }
  EXPECT_TRUE(redLeft);
  EXPECT_TRUE(redRight);
  const uint32_t mid = seen.At(seen.partWay, 320, 240);
  EXPECT_TRUE(Between(Green(mid)) && Between(Blue(mid))) << std::hex << mid;
  EXPECT_EQ(seen.runningAtEnd, 0);
}

// The ripple blends the pictures by its level as it spreads.
TEST_F(NamedTransitionsProgramTest, ARippleHalfWayBlendsThePictures) {
  const Seen seen = Run("ripple", "2000 -1 -1 32 0 0 24", 60);
  ASSERT_EQ(seen.started, 0);
  const uint32_t mid = seen.At(seen.partWay, 100, 100);
  EXPECT_TRUE(Between(Green(mid)) && Between(Blue(mid))) << std::hex << mid;
  EXPECT_EQ(seen.runningAtEnd, 0);
}

// With the canvases' band switch off (native 429) a transition that draws
// in bands gets the whole picture in one pass: the screen shows the same
// wave half way as with the switch on.
TEST_F(NamedTransitionsProgramTest, WithTheBandSwitchOffAWaveDrawsTheSamePictureInOnePass) {
  const std::string wave = "2000 0 40 4096 0x00FF0000 0x00FF0000";
  const Seen banded = Run("wave", wave, 60);
  const Seen whole = Run("wave", wave, 60, false, true);
  SpriteCanvas::SetBandedRendering(true);
  ASSERT_EQ(whole.started, 0);
  EXPECT_TRUE(banded.bandedPartWay);
  EXPECT_FALSE(whole.bandedPartWay);
  ASSERT_EQ(whole.partWay.size(), size_t(640 * 480));
  ASSERT_EQ(banded.partWay.size(), whole.partWay.size());
  size_t differ = 0;
  for (size_t i = 0; i < whole.partWay.size(); ++i) differ += whole.partWay[i] != banded.partWay[i] ? 1 : 0;
  EXPECT_EQ(differ, 0u);
  const uint32_t mid = whole.At(whole.partWay, 320, 240);
  EXPECT_TRUE(Between(Green(mid)) && Between(Blue(mid))) << std::hex << mid;
  EXPECT_EQ(whole.runningAtEnd, 0);
}

}  // namespace
}  // namespace orrivel

namespace orrivel {
namespace {

class TimedEffectPatternsProgramTest : public testing::RunningGameTest {};

// Each pattern a third of the way through: effects of several kinds, each
// on a grey picture of its own, started together and looked at after 20
// frames (a third of their second).
TEST_F(TimedEffectPatternsProgramTest, EachPatternPartWayShowsItsShareInItsPlaces) {
  struct Kind {
    const char* what;
    const char* cells;  // after kind and duration; target and source are filled in
    // The share drawn at (x, y) when `n` units are done.
    std::function<bool(int x, int y, int n)> drawn;
    int units;
    uint32_t drawnColour = 0;  // 0: the source pixel
  };
  const uint32_t kGrey = 0x808080;
  const Kind kinds[] = {
      {"rows closing from the edges", "5 1000 0 0 65535 0 0 0 0 0 0 0",
       [](int, int y, int n) { return y < n || y >= kH - n; }, kH / 2},
      {"columns closing from the edges", "6 1000 0 0 65535 0 0 0 0 0 0 0",
       [](int x, int, int n) { return x < n || x >= kW - n; }, kW / 2},
      {"blinds of columns", "14 1000 0 0 65535 0 0 0 0 0 0 0", [](int x, int, int n) { return x < n; }, 16},
      {"blinds of rows", "16 1000 0 0 65535 0 0 0 0 0 0 0", [](int, int y, int n) { return y < n; }, 16},
      // A colour added over columns opening from the centre line.
      {"colour over columns opening", "9 1000 0 0 0 0 16 8 1 16 16 16",
       [](int x, int, int n) { return x >= kW / 2 - n && x < kW / 2 + n; }, kW / 2, 0x909090},
  };
  std::string vars = "vars\n  int src = 0\n  int phase = 0\n  int n = 0\n";
  std::string code = "scene MAIN\n  native !NativeLoadSurface @load $src\n";
  std::string data = "data\nload: word @srcName 0\nsrcName: string \"SRC.ELG\"\nsize: word 16 8 32 0\n"
                     "fade: word 0 1000 0 0 65535 0 0 0 0 0 0 0\n";
  const size_t count = std::size(kinds) + 1;  // and a fade to black
  for (size_t i = 0; i < count; ++i) {
    const std::string s = std::to_string(i);
    vars += "  int target" + s + " = 0\n  int effect" + s + " = 0\n";
    code += "  native !NativeCreateSurface @size $target" + s + "\n  mov $target" + s + " @fill" + s +
            "\n  native !NativeFillImage @fill" + s + " $n\n";
    data += "fill" + s + ": word 0 128 128 128\n";
  }
  for (size_t i = 0; i < count; ++i) {
    const std::string s = std::to_string(i), e = i < std::size(kinds) ? "@effect" + s + "Cells" : "@fade";
    code += "  mov $target" + s + " " + e + "+8\n  mov $src " + e + "+12\n";
    code += "  native !NativeStartTransitionEffect " + e + " $effect" + s + "\n";
    if (i < std::size(kinds)) data += "effect" + s + "Cells: word " + kinds[i].cells + "\n";
  }
  for (int i = 0; i < 20; ++i) code += "  yield\n";
  code += "  set 1 $phase\nloop:\n  yield\n  jmp @loop\n";
  Write("SRC.ELG", test::ElgPicture(kW, kH, 0, 0, [](int x, int y) { return 0xFF000000 | Source(x, y); }));
  WriteScripts((vars + code + data).c_str());

  platform::ScriptedEvent quit;
  quit.frame = 40;
  quit.kind = platform::ScriptedEvent::Kind::Quit;
  platform::ScriptedRun input({quit}, true);
  testing::ProgramObjects program;
  GameApplication app;
  std::vector<Picture> pictures;
  RunInput(app, input, [&] {
    if (!pictures.empty() || !app.scripts || Variables(app).size() < 3 + 2 * count || Variables(app)[1] != 1) return;
    const std::vector<int32_t> v = Variables(app);
    for (size_t i = 0; i < count; ++i) {
      EXPECT_NE(v[3 + 2 * i + 1], 0) << "effect " << i << " started";
      Surface* target = GetObjectSurface(uint32_t(v[3 + 2 * i]));
      pictures.push_back(target != nullptr ? ReadPicture(*target) : Picture{});
    }
  });
  ASSERT_EQ(pictures.size(), count);
  for (size_t i = 0; i < std::size(kinds); ++i) {
    const Kind& kind = kinds[i];
    const Picture& p = pictures[i];
    SCOPED_TRACE(kind.what);
    ASSERT_EQ(p.pixels.size(), size_t(kW * kH));
    // The units done: the largest share the picture matches.
    int done = -1;
    for (int n = 0; n <= kind.units; ++n) {
      bool matches = true;
      for (int y = 0; y < kH && matches; ++y)
        for (int x = 0; x < kW && matches; ++x) {
          const uint32_t want = kind.drawn(x, y, n) ? (kind.drawnColour ? kind.drawnColour : Source(x, y)) : kGrey;
          matches = p.At(x, y) == want;
        }
      if (matches) done = n;
    }
    EXPECT_GT(done, 0) << "part of the pattern drawn, in its places";
    // A third of the time: a third of the units, within a frame's rounding.
    EXPECT_GE(done, kind.units / 3 - 1);
    EXPECT_LE(done, kind.units / 3 + 1);
  }
  // The fade to black a third of the way: every channel a third down.
  const Picture& fade = pictures.back();
  ASSERT_EQ(fade.pixels.size(), size_t(kW * kH));
  const int level = int(fade.At(0, 0) & 0xFF);
  EXPECT_GE(level, 0x80 - 255 / 3 - 16);
  EXPECT_LE(level, 0x80 - 255 / 3 + 16);
  EXPECT_EQ(fade.At(0, 0), uint32_t(level) * 0x010101u);
  for (uint32_t pixel : fade.pixels) EXPECT_EQ(pixel, fade.At(0, 0));
}

}  // namespace
}  // namespace orrivel

namespace orrivel {
namespace {

// The story's filter transitions part way, on the screen: the mosaic
// (filter 2) shows the old picture in blocks that grow towards half time.
constexpr const char* kPlaysTheStory = R"(
scene MAIN
  native !NativeCreateTgsFrame @frameArgs @scratch
  native !NativeRunTgsScript @storyArgs @scratch
loop:
  yield
  jmp @loop
data
scratch:      word 0
frameArgs:    word 0 0 0
storyArgs:    word 0 @storyName
storyName:    string "T"
)";

uint32_t OldPicture(int x, int y) { return uint32_t(x & 0xFF) << 16 | uint32_t(y & 0xFF) << 8 | 0x40; }

class FrameFilterStepsProgramTest : public testing::StoryGameTest {};

TEST_F(FrameFilterStepsProgramTest, AMosaicPartWayShowsTheOldPictureInBlocksFromTheCorner) {
  WriteScripts(kPlaysTheStory);
  WriteStory("module T\n[bg \"BG01A.ELG\" 0][bg \"BG02A.ELG\" 1][filter_transition 2 2000 1 8 0][wait_transition 0]\n"
             "End.\n[page]\n");
  Write("BG01A.ELG", test::ElgPicture(1280, 720, 0, 0, [](int x, int y) { return 0xFF000000 | OldPicture(x, y); }));
  Write("BG02A.ELG", test::SolidPicture(1280, 720, 0xFF806040));
  platform::ScriptedEvent quit;
  quit.frame = 240;
  quit.kind = platform::ScriptedEvent::Kind::Quit;
  platform::ScriptedRun input({quit}, true);
  testing::ProgramObjects program;
  GameApplication app;
  int framesRunning = 0;
  std::vector<uint32_t> shown;
  int32_t width = 0;
  RunInput(app, input, [&] {
    if (!app.scripts || !shown.empty()) return;
    TgsFrame* frame = app.scripts->TextFrameSlot().frame.get();
    if (frame == nullptr || frame->Transitions() == nullptr || !frame->Transitions()->Running()) return;
    // About 40% of the way: blocks of 5 to 7 pixels.
    if (++framesRunning < 48) return;
    const auto* last = backend().Frames().LastFrame(app.mainWindow.GetHandle());
    if (last == nullptr) return;
    width = last->width;
    for (uint32_t pixel : last->pixels) shown.push_back(pixel & 0xFFFFFF);
  });
  ASSERT_EQ(width, 1280);
  ASSERT_GE(shown.size(), size_t(1280 * 200));
  auto at = [&](int x, int y) { return shown[size_t(y) * 1280 + size_t(x)]; };
  int block = 1;
  while (block < 64 && at(block, 0) == at(0, 0)) ++block;
  EXPECT_GE(block, 3);
  EXPECT_LE(block, 8);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x)
      ASSERT_EQ(at(x, y), OldPicture(x - x % block, y - y % block)) << x << "," << y << " in blocks of " << block;
}

}  // namespace
}  // namespace orrivel

namespace orrivel {
namespace {

// Half way, the story's ripple moves pixels about its centre: between two
// copies of one picture each pixel shows a pixel near it, and the four
// quadrants move theirs as mirror images of each other.
TEST_F(FrameFilterStepsProgramTest, ARippleHalfWayMovesPixelsAsMirrorImagesAboutItsCentre) {
  WriteScripts(kPlaysTheStory);
  WriteStory("module T\n[bg \"BG01A.ELG\" 0][bg \"BG02A.ELG\" 1][ripple 2000 \"6.0\" 640 360 32 24 \"1.0\"]"
             "[wait_transition 0]\nEnd.\n[page]\n");
  const auto picture = test::ElgPicture(1280, 720, 0, 0, [](int x, int y) { return 0xFF000000 | OldPicture(x, y); });
  Write("BG01A.ELG", picture);
  Write("BG02A.ELG", picture);
  platform::ScriptedEvent quit;
  quit.frame = 240;
  quit.kind = platform::ScriptedEvent::Kind::Quit;
  platform::ScriptedRun input({quit}, true);
  testing::ProgramObjects program;
  GameApplication app;
  int framesRunning = 0;
  std::vector<uint32_t> shown;
  int32_t width = 0;
  RunInput(app, input, [&] {
    if (!app.scripts || !shown.empty()) return;
    TgsFrame* frame = app.scripts->TextFrameSlot().frame.get();
    if (frame == nullptr || frame->Transitions() == nullptr || !frame->Transitions()->Running()) return;
    if (++framesRunning < 60) return;
    const auto* last = backend().Frames().LastFrame(app.mainWindow.GetHandle());
    if (last == nullptr) return;
    width = last->width;
    for (uint32_t pixel : last->pixels) shown.push_back(pixel & 0xFFFFFF);
  });
  ASSERT_EQ(width, 1280);
  ASSERT_EQ(shown.size(), size_t(1280 * 720));
  // Where the pixel shown at (x, y) comes from, relative to (x, y).
  auto across = [&](int x, int y) { return int(int8_t(uint8_t((shown[size_t(y) * 1280 + x] >> 16) - x))); };
  auto down = [&](int x, int y) { return int(int8_t(uint8_t((shown[size_t(y) * 1280 + x] >> 8) - y))); };
  constexpr int cx = 640, cy = 360;
  int moved = 0, wrong = 0;
  for (int b = 0; b < 300; b += 3)
    for (int a = 0; a < 600; a += 3) {
      const int right = cx + a, left = cx - 1 - a, lower = cy + b, upper = cy - 1 - b;
      EXPECT_EQ(uint32_t(shown[size_t(lower) * 1280 + right]) & 0xFF, 0x40u);
      const int dx = across(right, lower), dy = down(right, lower);
      if (dx != 0 || dy != 0) ++moved;
      EXPECT_LE(std::abs(dx), 64);
      EXPECT_LE(std::abs(dy), 64);
      const bool mirrored = across(left, lower) == -dx && down(left, lower) == dy && across(right, upper) == dx &&
                            down(right, upper) == -dy && across(left, upper) == -dx && down(left, upper) == -dy;
      if (!mirrored && ++wrong <= 4) ADD_FAILURE() << "not mirrored about the centre at +" << a << ",+" << b;
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(moved, 1000) << "the ripple moves pixels";
}

}  // namespace
}  // namespace orrivel
