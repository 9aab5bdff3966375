// Every native of the game, called in the running program with cells no
// script should pass: all zero (no object, no text, no count), all minus
// sixteen (addresses past the script space, handles never given out,
// negative counts and times) and all the largest number. A few natives a
// frame, so the tasks and objects the calls start run on the game's own
// frames. Each call comes back with an answer or with its arguments
// refused (which a script meets as a script error): none crashes or
// hangs, and the game runs on to its end.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "GameNativeCalls.h"
#include "RunningGame.h"
#include "game/GameApplication.h"
#include "natives/NativeCatalog.h"
#include "script/NativeArgs.h"
#include "sound/BgmTrack.h"
#include "text/FontSettings.h"

namespace orrivel {
namespace {

using testing::RunningGameTest;

// Natives that open a window which waits for the player (the menu command
// that opens the settings sheet, the text-input dialog): a run without a
// player would wait there for ever.
const std::set<uint32_t> kWaitForThePlayer = {21, 70};

constexpr uint32_t kCallsAFrame = 16;
constexpr size_t kCells = 40;

class NativeSweepProgramTest : public RunningGameTest {
 protected:
  // What the calls leave in the process beyond the game's run (the music
  // number, the glyph cache's size) goes back as it was for the next test.
  NativeSweepProgramTest() : glyphCache_(GlyphCacheCapacityWord()) {}
  ~NativeSweepProgramTest() override {
    SetCurrentBgmNumber(0);
    SetGlyphCacheCapacityWord(glyphCache_);
  }
  uint32_t glyphCache_;
  // The program's process-wide objects (pools, control factory, the
  // in-game box), as the program's entry makes them.
  testing::ProgramObjects program_;
};

TEST_F(NativeSweepProgramTest, EveryNativeAnswersCellsNoScriptShouldPass) {
  const uint32_t patterns[] = {0, uint32_t(-16), 0x7FFFFFFFu};
  WriteScripts(R"(
scene MAIN
wait:
  yield
  jmp @wait
)");
  for (int i = 0; i < 64; ++i) dialogs_.Answer(2);
  GameApplication app;
  uint32_t pattern = 0, next = 0, calls = 0, refused = 0;
  app.framePump = [&] {
    if (!app.scripts) return 1;
    for (uint32_t k = 0; k < kCallsAFrame && pattern < std::size(patterns); ++k) {
      if (!kWaitForThePlayer.count(next)) {
        GameScriptHost& host = *app.scripts;
        const uint32_t block = host.Space().Allocate(kCells * 4);
        for (size_t cell = 0; cell < kCells; ++cell)
          host.Space().Write32(block + uint32_t(cell) * 4, patterns[pattern]);
        NativeArgs args(host.Space(), nullptr, block);
        host.Natives()[ScriptNativeNumber(next)](args);
        host.Space().Free(block);
        ++calls;
        if (args.Failed()) ++refused;
      }
      if (++next == kGameNativeCount) {
        next = 0;
        ++pattern;
      }
    }
    return pattern < std::size(patterns) ? 1 : 0;
  };
  app.frameLimit = 3 * kGameNativeCount / kCallsAFrame + 100;
  const std::string commandLine = "/L" + folder_.string();
  EXPECT_EQ(app.Run(nullptr, nullptr, commandLine.c_str(), platform::SW_SHOWNORMAL), 0);
  EXPECT_EQ(pattern, std::size(patterns)) << "stopped at native " << next;
  EXPECT_EQ(calls, 3 * (kGameNativeCount - kWaitForThePlayer.size()));
  // The zero and the out-of-space addresses are refused by some natives;
  // most answer with a value.
  EXPECT_GT(refused, 0u);
  EXPECT_LT(refused, calls / 2);
}

}  // namespace
}  // namespace orrivel
