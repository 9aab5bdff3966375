// What the running game holds when a script makes and deletes objects over
// and over, and when it changes the screen mode again and again with
// objects alive: after the first cycles, nothing the engine keeps grows
// (its object lists, the handle space, the control and sound tables, the
// mixer's entries). The scripts ask for nothing more, so the engine keeps
// nothing more.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "RunningGame.h"
#include "ScriptObjectCycles.h"
#include "game/GameApplication.h"
#include "sound/OggFixture.h"
#include "text/GlyphCache.h"
#include "text/OutlineFont.h"

namespace orrivel {
namespace {

using testing::EngineHeld;
using testing::EngineHeldNow;
using testing::RunningGameTest;
using testing::ScriptObjectCycles;

// Nothing the engine keeps grew. A mix may sweep the mixer's list at any
// moment, so the entry of a sound deleted just now may still wait there.
void ExpectNothingGrew(const EngineHeld& before, const EngineHeld& after) {
  EngineHeld withoutMix = after, beforeWithoutMix = before;
  withoutMix.mixerEntries = beforeWithoutMix.mixerEntries = 0;
  EXPECT_EQ(withoutMix, beforeWithoutMix);
  EXPECT_LE(after.mixerEntries, before.mixerEntries + 1) << after;
}

constexpr const char* kWaitingScripts = R"(
scene MAIN
wait:
  yield
  jmp @wait
)";

class HeldMemoryProgramTest : public RunningGameTest {
 protected:
  HeldMemoryProgramTest() {
    // The Direct3D scene, so the texture and scene kinds are made too.
    WriteSceneSettings();
    WriteScripts(kWaitingScripts);
    Write(testing::kCycleSoundName, testing::EncodeOgg(22050, 1, testing::Sine(22050, 1, 2205, 440, 8000)));
  }
  // Runs the game; step runs each frame once the scripts are up and says
  // whether to go on.
  void RunFrames(GameApplication& app, const std::function<bool(GameScriptHost&)>& step, uint32_t limit) {
    app.framePump = [&] {
      if (!app.scripts) return 1;
      return step(*app.scripts) ? 1 : 0;
    };
    app.frameLimit = limit;
    const std::string commandLine = "/L" + folder_.string();
    EXPECT_EQ(app.Run(nullptr, nullptr, commandLine.c_str(), platform::SW_SHOWNORMAL), 0);
  }

  testing::ProgramObjects program_;
};

// A thousand makings and deletions of each kind, all in one frame (no mix
// runs between them): the engine holds after them just what it held after
// the first few.
TEST_F(HeldMemoryProgramTest, MadeAndDeletedObjectsLeaveNothingHeld) {
  constexpr int kWarmUp = 8;
  constexpr int kCycles = 1000;
  GameApplication app;
  bool ran = false;
  RunFrames(
      app,
      [&](GameScriptHost& host) {
        ScriptObjectCycles cycles(host);
        for (const testing::ObjectCycle& kind : cycles.Kinds()) {
          SCOPED_TRACE(kind.name);
          const int failedBefore = cycles.Failures();
          for (int i = 0; i < kWarmUp; ++i) kind.cycle();
          const EngineHeld before = EngineHeldNow(app, program_.objects);
          for (int i = 0; i < kCycles; ++i) kind.cycle();
          EXPECT_EQ(cycles.Failures(), failedBefore) << "the kind was not made and deleted";
          ExpectNothingGrew(before, EngineHeldNow(app, program_.objects));
        }
        ran = true;
        return false;
      },
      20);
  EXPECT_TRUE(ran);
}

// A hundred screen-mode changes, one a frame, with pictures, surface
// images, canvases and sprites alive: the objects stay as they were, and
// nothing else the engine keeps grows with the changes.
TEST_F(HeldMemoryProgramTest, ScreenModeChangesWithObjectsAliveLeaveNothingHeld) {
  constexpr int kChanges = 100;
  GameApplication app;
  std::unique_ptr<ScriptObjectCycles> cycles;
  int changes = 0, refused = 0;
  EngineHeld afterFirst, afterAll;
  RunFrames(
      app,
      [&](GameScriptHost& host) {
        if (!cycles) {
          cycles = std::make_unique<ScriptObjectCycles>(host);
          EXPECT_EQ(cycles->Call(0, {0, 1}), 0u);  // mode changes allowed
          for (int i = 0; i < 3; ++i) {
            cycles->Call(228, {640, 480, 32, 0});
            cycles->Call(219, {640, 480});
            cycles->Call(399, {cycles->Call(236, {320, 240, 32, 1}), 65535});
          }
          return true;
        }
        // Full screen (2: 32 bits) and back to a window (3), in turn.
        if (cycles->Call(10, {changes % 2 == 0 ? 2u : 3u}) != 0) ++refused;
        ++changes;
        if (changes == 2) afterFirst = EngineHeldNow(app, program_.objects);
        if (changes < kChanges) return true;
        afterAll = EngineHeldNow(app, program_.objects);
        return false;
      },
      kChanges + 50);
  EXPECT_EQ(changes, kChanges);
  EXPECT_EQ(refused, 0);
  ExpectNothingGrew(afterFirst, afterAll);
  EXPECT_GE(afterAll.images, 9u);
  EXPECT_GE(afterAll.sprites, 3u);
  // The headless window system's record of the messages stays within its
  // bound whatever the run's length.
  EXPECT_LE(backend().Transcript().size(), 2 * platform::HeadlessBackend::kTranscriptLimit);
}

// The scripts' log (refusals, pictures a frame could not load, objects
// taken from the tasks that held them) may get a line every frame for as
// long as the game runs: the host keeps the latest lines, in order, within
// twice its limit.
TEST_F(HeldMemoryProgramTest, TheScriptsLogKeepsTheLatestLinesWithinItsLimit) {
  const size_t lines = 3 * GameScriptHost::kLogLimit;
  GameApplication app;
  std::vector<std::string> kept;
  RunFrames(
      app,
      [&](GameScriptHost& host) {
        for (size_t i = 0; i < lines; ++i) host.Log("line " + std::to_string(i));
        kept = host.LogLines();
        return false;
      },
      10);
  ASSERT_GE(kept.size(), GameScriptHost::kLogLimit);
  EXPECT_LE(kept.size(), 2 * GameScriptHost::kLogLimit);
  EXPECT_EQ(kept.back(), "line " + std::to_string(lines - 1));
  EXPECT_EQ(kept.front(), "line " + std::to_string(lines - kept.size()));
}

// Text pictures (native 226) drawn one after the other in a very tall
// font, each of other letters, and deleted: each was what its script
// asked for, but the glyphs drawn for them stay behind in the font's cache
// only up to the cache's byte budget, not one glyph map of megabytes per
// letter up to the cache's count of glyphs.
TEST_F(HeldMemoryProgramTest, TextPicturesOfATallFontLeaveTheGlyphCacheInItsBudget) {
  constexpr int32_t kTall = 3072;
  constexpr int kLetters = 20;  // 40 glyphs of some 2.2 MB: about 89 MB without the budget
  GameApplication app;
  int made = 0;
  uint32_t cached = 0;
  uint64_t bytes = 0;
  RunFrames(
      app,
      [&](GameScriptHost& host) {
        ScriptObjectCycles cycles(host);
        const uint32_t font = cycles.Call(165, {cycles.Text(""), uint32_t(kTall)});
        auto* outline = dynamic_cast<OutlineFont*>(ScriptDisplayObjects()->GetFont(font));
        EXPECT_NE(outline, nullptr);
        if (!outline) return false;
        for (char letter = 'A'; letter < 'A' + kLetters; ++letter) {
          const char text[] = {letter, char(letter + ('a' - 'A')), '\0'};
          const uint32_t picture = cycles.Call(226, {font, cycles.Text(text), testing::kTextPictureFormat});
          if (picture != 0 && picture != uint32_t(-1)) ++made;
          cycles.Delete(240, picture);
        }
        cached = outline->Cache().Count();
        bytes = outline->Cache().Bytes();
        return false;
      },
      10);
  EXPECT_EQ(made, kLetters);
  EXPECT_GT(cached, 1u) << "the glyphs were not kept at all";
  EXPECT_LE(bytes, GlyphCache::kByteBudget) << cached << " glyphs";
}

}  // namespace
}  // namespace orrivel
