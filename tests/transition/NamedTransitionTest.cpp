// Named transitions: the registry rows, set-up refusals, progress on a
// manual tick (including a start just before the tick counter wraps), and
// the pictures drawn by a driver that follows the picture object's frame
// protocol with one band or several.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/MathTables.h"
#include "raster/PixelOpLibrary.h"
#include "raster/Surface.h"
#include "resource/TcpManager.h"
#include "transition/BandTransitions.h"
#include "transition/BuiltinTransitions.h"

namespace orrivel {
namespace {

// A target whose colour depth is fixed when it is made. Its picture size is always kW x kH
// whatever the depth. The 32-bit one is the fixture's default; a 16-bit one makes setup refuse
// (cross's SetupV returns 2 for it).
class DepthTarget : public TransitionTarget {
 public:
  explicit DepthTarget(int32_t depth) : depth_(depth) {}
  int32_t GetDepth() const override { return depth_; }
  bool GetPictureSize(int32_t* width, int32_t* height) const override;

 private:
  int32_t depth_;
};

// 19 rows split into 5-row bands gives bands at rows 0, 5, 10 and 15, and the last is only 4 rows
// high, so the band tests also cover a short final band.
constexpr int kW = 24, kH = 19;

// Ignores the depth and always succeeds with the fixed test size.
bool DepthTarget::GetPictureSize(int32_t* width, int32_t* height) const {
  *width = kW;
  *height = kH;
  return true;
}

// A writable reference to one 32-bit pixel through the scan line. There is no bounds check, so
// callers keep x and y inside the surface, and it only fits 32-bit surfaces.
uint32_t& At(Surface& s, int x, int y) { return reinterpret_cast<uint32_t*>(s.GetScanLine(y))[x]; }

// A row-major snapshot, so pixel (x, y) sits at index y * kW + x, the index the tests use when
// they restore a picture.
std::vector<uint32_t> Pixels(Surface& s) {
  std::vector<uint32_t> out;
  for (int y = 0; y < s.GetHeight(); ++y)
    for (int x = 0; x < s.GetWidth(); ++x) out.push_back(At(s, x, y));
  return out;
}

class NamedTransitionTest : public ::testing::Test {
 protected:
  // The library must be loaded and made current before the startup transitions are registered, and
  // the previous math tables are saved so TearDown can put them back.
  void SetUp() override {
    ResetPixelOpEntries();
    library = std::make_unique<PixelOpLibrary>("tvpgl.dll", nullptr, false);
    ASSERT_TRUE(library->HasModule()) << library->Error();
    SetCurrentPixelOpLibrary(library.get());
    ASSERT_EQ(RegisterStartupTransitions(registry), 0);
    // SetMathTables hands back the tables it replaces.
    previousTables = SetMathTables(&tables);
    std::mt19937 rng(3);
    // One seeded generator (seed 3) fills all three pictures in turn, so they differ from each
    // other but stay the same on every run; alpha is forced to 0xFF.
    for (Surface* s : {&destination, &from, &to}) {
      ASSERT_EQ(s->Create(kW, kH, 32, Surface::kWithRegion), 0);
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) At(*s, x, y) = uint32_t(rng()) | 0xFF000000u;
    }
    // The rule is 8-bit, with a diagonal gradient: pixel (2, 1) is (22 + 7) & 0xFF = 29.
    ASSERT_EQ(rule.Create(kW, kH, 8, 0), 0);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) rule.GetScanLine(y)[x] = uint8_t((x * 11 + y * 7) & 0xFF);
  }
  // Undoes SetUp in reverse order: the library stops being current before it is destroyed, then
  // the entries are reset.
  void TearDown() override {
    SetMathTables(previousTables);
    SetCurrentPixelOpLibrary(nullptr);
    library.reset();
    ResetPixelOpEntries();
  }

  // The registry's result goes through dynamic_cast, so an unknown name, a refused setup or an
  // object that is not a NamedTransition all come back as null.
  HeldPtr<NamedTransition> Make(const char* name, std::initializer_list<ObjectArgument> args,
                                TransitionTarget* on = nullptr) {
    TcpObject* made =
        registry.CreateObject(static_cast<TransitionTarget*>(on ? on : &target), name, args);
    return HeldPtr<NamedTransition>(dynamic_cast<NamedTransition*>(made));
  }
  ObjectArgument RuleArg(Image* image) { return ObjectArgument(image); }
  // The arguments as given, with the rule image in place for "rule".
  HeldPtr<NamedTransition> MakeWithRule(const char* name, std::vector<ObjectArgument> args) {
    // The case tables hold 0 in the second slot for "rule"; here that slot becomes the fixture's
    // 8-bit rule image. args is a copy, so the table itself is unchanged.
    if (std::string(name) == "rule") args[1] = RuleArg(&rule);
    // The list points into args' storage and is only valid during this call.
    ObjectArguments list{args.data(), args.size()};
    return HeldPtr<NamedTransition>(dynamic_cast<NamedTransition*>(
        registry.CreateObjectV(static_cast<TransitionTarget*>(&target), name, list)));
  }

  // One frame as the picture object drives it: update, every band of
  // bandHeight rows, then the finished test. The results of Apply are kept.
  int32_t Frame(NamedTransition& t, uint32_t now, int bandHeight, std::vector<int32_t>* results) {
    // A nonzero Update skips drawing for this frame and reports 0, as if not finished.
    if (t.Update(now) != 0) return 0;
    for (int y = 0; y < kH; y += bandHeight) {
      // The last band is clipped to the rows left: with bandHeight 5, y = 15 gives h = 4.
      const int h = std::min(bandHeight, kH - y);
      // The same origin (0, y) is used in the destination, from and to pictures, so every band
      // lines up across all three.
      TransitionApplyRecord r{0, y, kW, h, &destination, 0, y, &from, 0, y, &to, 0, y};
      const int32_t result = t.Apply(r);
      if (results) results->push_back(result);
    }
    // Returns IsFinished's own code: -1 once finished, 0 before.
    return t.IsFinished();
  }

  std::unique_ptr<PixelOpLibrary> library;
  MathTables tables;
  MathTables* previousTables = nullptr;
  TcpManager registry;
  DepthTarget target{32};
  Surface destination, from, to, rule;
};

TEST_F(NamedTransitionTest, StartupRowsAreRegisteredInOrderWithTheirCategories) {
  // The expected rows in registration order: name and category, each with index 0.
  const std::vector<std::pair<std::string, uint8_t>> want = {
      {"cross", 0}, {"rule", 0}, {"scroll", 0}, {"wave", 0}, {"mosaic", 1}, {"rotaxis", 1}, {"trans", 1}, {"tone", 2}};
  ASSERT_EQ(registry.Records().size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(registry.Records()[i].name, want[i].first);
    EXPECT_EQ(registry.Records()[i].type, want[i].second);
    EXPECT_EQ(registry.Records()[i].index, 0);
  }
  // Each object answers the registered name and category.
  for (const auto& [name, category] : want) {
    // Arguments are duration 1000, then the rule image for "rule" or 5 for the others, then 0.
    auto made = Make(name.c_str(), {1000, name == "rule" ? RuleArg(&rule) : 5, 0});
    ASSERT_NE(made, nullptr) << name;
    EXPECT_EQ(made->GetName(), name);
    EXPECT_EQ(made->GetCategory(), category);
    EXPECT_EQ(made->ExtraHolders(), 0u);
    // Every startup transition answers -2 to Control and to Query.
    EXPECT_EQ(made->Control(1, 2), -2);
    EXPECT_EQ(made->Query(), -2);
  }
  // Lookup is case-sensitive, so "Cross" finds no row.
  EXPECT_EQ(Make("Cross", {1000}), nullptr);  // names are exact
}

TEST_F(NamedTransitionTest, SetupRefusalsGiveNothing) {
  DepthTarget target16{16};
  struct Case {
    const char* name;
    std::vector<ObjectArgument> args;
    TransitionTarget* on;
  };
  Surface wide;
  ASSERT_EQ(wide.Create(4, 4, 32, 0), 0);
  // Every case here must give null. They are, in order: a zero duration, no arguments, a 16-bit
  // target, a 32-bit rule image, no rule image, and an unregistered name.
  const std::vector<Case> cases = {
      {"cross", {0}, &target},                        // duration 0
      {"tone", {}, &target},                          // no duration
      {"trans", {1000, 3, 0}, &target16},             // 16-bit target
      {"rule", {1000, RuleArg(&wide), 32}, &target},  // 32-bit rule image
      {"rule", {1000, 0, 32}, &target},               // no rule image
      {"nothing", {1000}, &target},
  };
  for (const Case& c : cases) {
    ObjectArguments list{c.args.data(), c.args.size()};
    EXPECT_EQ(registry.CreateObjectV(static_cast<TransitionTarget*>(c.on), c.name, list), nullptr)
        << c.name;
  }
  // The codes themselves.
  CrossTransition cross;
  const ObjectArgument zero[] = {0}, one[] = {1000};
  // SetupV's codes: 1 for a missing target or a zero duration, 2 for a target that is not 32-bit.
  EXPECT_EQ(cross.SetupV(0, ObjectArguments{one, 1}), 1);
  EXPECT_EQ(cross.SetupV(static_cast<TransitionTarget*>(&target), ObjectArguments{zero, 1}), 1);
  EXPECT_EQ(cross.SetupV(static_cast<TransitionTarget*>(&target16), ObjectArguments{one, 1}), 2);
  // Without the library's entries the classes that need them refuse; trans
  // draws with the engine's own routines.
  SetCurrentPixelOpLibrary(nullptr);
  // With no current library, cross, rule and tone refuse to be made.
  for (const char* name : {"cross", "rule", "tone"})
    EXPECT_EQ(Make(name, {1000, RuleArg(&rule), 0}), nullptr) << name;
  EXPECT_NE(Make("trans", {1000, 3, 0}), nullptr);
}

TEST_F(NamedTransitionTest, ProgressFollowsTheTickAcrossTheWrap) {
  struct Probe {
    uint32_t at;  // ms after the first update
    uint32_t progress;
    bool finished;
  };
  struct Case {
    const char* name;
    std::vector<ObjectArgument> args;
    std::vector<Probe> probes;
  };
  // Cross, rule and tone scale the elapsed time over the duration to 255 (500 of 1000 ms gives
  // 127). Trans scales to 256 (500 gives 128). A third argument of 1 runs backwards: tone at 500
  // gives 255 - 127 = 128, and trans at 250 gives 256 - 64 = 192.
  const std::vector<Case> cases = {
      {"cross", {1000}, {{0, 0, false}, {500, 127, false}, {999, 254, false}, {1000, 255, true}, {5000, 255, true}}},
      {"rule", {1000, 0, 32}, {{0, 0, false}, {500, 127, false}, {1000, 255, true}}},
      {"tone", {1000, 0x102030, 0}, {{0, 0, false}, {500, 127, false}, {1000, 255, true}}},
      {"tone", {1000, 0x102030, 1}, {{0, 255, false}, {500, 128, false}, {1000, 0, true}}},
      {"trans", {1000, 11, 0}, {{0, 0, false}, {500, 128, false}, {999, 255, false}, {1000, 256, true}}},
      {"trans", {1000, 11, 1}, {{0, 256, false}, {250, 192, false}, {1000, 0, true}}},
  };
  // The second start is 100 ms before the 32-bit tick wraps, so start + 500 wraps to 400. The
  // probes only pass if elapsed time is taken as an unsigned difference.
  for (uint32_t start : {1000u, 0xFFFFFFFFu - 99u}) {
    for (const Case& c : cases) {
      HeldPtr<NamedTransition> t = MakeWithRule(c.name, c.args);
      ASSERT_NE(t, nullptr);
      // IsFinished is checked before the first Update.
      EXPECT_EQ(t->IsFinished(), 0) << c.name << ": not finished before it starts";
      for (const Probe& p : c.probes) {
        EXPECT_EQ(t->Update(start + p.at), 0);
        uint32_t progress = 0;
        // Progress is read from whichever concrete class the object casts to; it stays 0 if none
        // applies.
        if (auto* cross = dynamic_cast<CrossTransition*>(t.get())) progress = cross->Progress();
        if (auto* trans = dynamic_cast<TransTransition*>(t.get())) progress = trans->Progress();
        if (auto* tone = dynamic_cast<ToneTransition*>(t.get())) progress = tone->Progress();
        EXPECT_EQ(progress, p.progress) << c.name << " at " << p.at << " from " << start;
        EXPECT_EQ(t->IsFinished(), p.finished ? -1 : 0) << c.name << " at " << p.at;
      }
    }
  }
  // However late the first update comes, it gives the start value.
  auto late = Make("cross", {10});
  late->Update(123456);
  EXPECT_EQ(static_cast<CrossTransition*>(late.get())->Progress(), 0);
}

// The shared linear rule on its own: the pending first update gives 0 and
// takes the tick as the start, however late; later ones scale the elapsed
// time to 255, cap it there, and read across the tick's wrap.
TEST(NamedTransitionLinear255, FirstUpdateStartsThenTheElapsedTimeScalesTo255) {
  struct Case {
    uint32_t duration, first, now;
    uint8_t progress;
  };
  // In the wrap case the elapsed time is 0xF4 + 0x100 = 500 ms, and 500 * 255 / 1000 truncates to
  // 127. A duration of 1 with 1 ms elapsed already caps at 255.
  const Case cases[] = {
      {1000, 5000, 5000, 0},           {1000, 5000, 5500, 127},   {1000, 5000, 5999, 254},
      {1000, 5000, 6000, 255},         {1000, 5000, 90000, 255},  {1, 7, 8, 255},
      {1000, 0xFFFFFF00u, 0x000000F4u, 127},  // 500 ms across the wrap
  };
  for (const Case& c : cases) {
    // The fields are the duration, the start tick and whether the first update is still pending.
    LinearProgress time{c.duration, 0, true};
    EXPECT_EQ(NamedTransition::UpdateLinear255(time, c.first), 0);
    EXPECT_FALSE(time.firstPending);
    EXPECT_EQ(time.start, c.first);
    EXPECT_EQ(NamedTransition::UpdateLinear255(time, c.now), c.progress) << c.duration << " " << c.first << " " << c.now;
  }
}

// The destination is restored from the snapshot after each run, so every band height starts from
// the same picture. Two frames 430 ms apart leave each transition part-way through its 1000 ms.
TEST_F(NamedTransitionTest, BandsDrawTheSamePictureAsOneBand) {
  struct Case {
    const char* name;
    std::vector<ObjectArgument> args;
  };
  const std::vector<Case> cases = {
      {"cross", {1000}}, {"rule", {1000, 0, 20}}, {"tone", {1000, 0x4080C0, 0}},
      {"trans", {1000, 11, 0}}, {"trans", {1000, 29, 0}},
  };
  const std::vector<uint32_t> start = Pixels(destination);
  for (const Case& c : cases) {
    std::vector<std::vector<uint32_t>> pictures;
    for (int bandHeight : {kH, 1, 5}) {
      HeldPtr<NamedTransition> t = MakeWithRule(c.name, c.args);
      ASSERT_NE(t, nullptr);
      std::vector<int32_t> results;
      Frame(*t, 50, bandHeight, &results);
      Frame(*t, 50 + 430, bandHeight, &results);
      for (int32_t r : results) EXPECT_EQ(r, 0) << c.name;
      pictures.push_back(Pixels(destination));
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) At(destination, x, y) = start[size_t(y * kW + x)];
    }
    // Guards against passing trivially: a transition that drew nothing would make all three
    // pictures match.
    EXPECT_NE(pictures[0], start) << c.name << " drew nothing";
    EXPECT_EQ(pictures[1], pictures[0]) << c.name << " in one-row bands";
    EXPECT_EQ(pictures[2], pictures[0]) << c.name << " in five-row bands";
  }
}

TEST_F(NamedTransitionTest, EndPicturesAndToneExtremes) {
  // cross and rule end on the to-picture; trans too.
  for (const char* name : {"cross", "rule", "trans"}) {
    const bool isRule = std::string(name) == "rule";
    // Rule gets the rule image and 8 as its extra arguments; cross and trans get 11 and 0.
    auto t = Make(name, {100, isRule ? RuleArg(&rule) : 11, isRule ? 8 : 0});
    ASSERT_NE(t, nullptr);
    // This first frame only sets the start tick at 7; the frame at 107 is 100 ms later, which
    // finishes the 100 ms duration.
    Frame(*t, 7, kH, nullptr);
    EXPECT_EQ(Frame(*t, 107, 4, nullptr), -1) << name;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        ASSERT_EQ(At(destination, x, y) & 0xFFFFFF, At(to, x, y) & 0xFFFFFF) << name;
  }
  // Tone at 0 only copies the from-picture; at 255 it only fills, with the
  // library's fill, which writes the whole word (the colour's alpha is 0).
  auto tone = Make("tone", {100, 0x336699, 0});
  // At progress 0 tone copies whole words from the from-picture, alpha included.
  Frame(*tone, 7, kH, nullptr);
  EXPECT_EQ(Pixels(destination), Pixels(from));
  EXPECT_EQ(Frame(*tone, 107, kH, nullptr), -1);
  // At 255 every word is exactly the colour argument, with alpha 0.
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) ASSERT_EQ(At(destination, x, y), 0x00336699u);
  const std::vector<uint32_t> fromBefore = Pixels(from);
  EXPECT_EQ(Pixels(from), fromBefore);
}

TEST_F(NamedTransitionTest, TransWithAnUnknownModeFailsEveryBandButRunsItsTime) {
  // Mode 87 is still accepted at setup; only its bands fail.
  auto t = Make("trans", {200, 87, 0});
  ASSERT_NE(t, nullptr);
  std::vector<int32_t> results;
  EXPECT_EQ(Frame(*t, 0, 5, &results), 0);
  EXPECT_EQ(Frame(*t, 199, 5, &results), 0);
  // Two frames of 4 bands each give 8 results, every one 5.
  EXPECT_EQ(results, std::vector<int32_t>(8, 5));
  EXPECT_EQ(Pixels(destination), Pixels(from)) << "each failed band still shows the old picture";
  // Time still runs out at 200 ms, so the failing transition finishes.
  EXPECT_EQ(Frame(*t, 200, 5, &results), -1);
}

TEST_F(NamedTransitionTest, CopyImageRect32MovesTheRectangleWithEitherKernel) {
  for (RowCopyKernel kernel : {&CopyPixels32, &CopyPixels32Packed}) {
    const std::vector<uint32_t> before = Pixels(destination);
    // The rectangle is {5, 2, 20, 9}, 15 x 7 pixels, placed at (3, 4). That covers columns 3 to 17
    // and rows 4 to 10, and each pixel reads from (x + 2, y - 2).
    CopyImageRect32(kernel, &destination, 3, 4, &from, Rect{5, 2, 20, 9});
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const bool inside = x >= 3 && x < 18 && y >= 4 && y < 11;
        ASSERT_EQ(At(destination, x, y), inside ? At(from, x + 2, y - 2) : before[size_t(y * kW + x)]);
      }
    // The destination is refilled with seed 9, so the second kernel copies onto pixels the first
    // run left behind.
    std::mt19937 rng(9);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) At(destination, x, y) = uint32_t(rng());
  }
}

}  // namespace
}  // namespace orrivel
