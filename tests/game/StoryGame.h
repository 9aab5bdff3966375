#pragma once
// A running game that plays text-adventure modules compiled from their text
// form, on the pictures the frame's runs use, with the frame opened the way a
// script opens it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../frame/FramePictures.h"
#include "RunningGame.h"
#include "TobCompiler.h"
#include "frame/TgsFrame.h"
#include "frame/TgsFrameNatives.h"
#include "natives/NativeCatalog.h"
#include "platform/ScriptedInput.h"
#include "platform/ScriptedRun.h"
#include "script/NativeArgs.h"

namespace orrivel::testing {

// MAIN opens the text frame on its own canvases and plays module T. The
// create native's answer lands in made, the run native's in result (both 7
// until they answer).
inline constexpr const char* kStoryOnItsOwnCanvas = R"(
vars
  int made = 7
  int result = 7
scene MAIN
  native !NativeCreateTgsFrame @frameArgs $made
  native !NativeRunTgsScript @storyArgs $result
  ret
data
frameArgs: word 0 0 0
storyArgs: word 0 @storyName
storyName: string "T"
)";

class StoryGameTest : public RunningGameTest {
 protected:
  // The game's folder as the picture writers take it.
  struct GameFolder {
    StoryGameTest* game;
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) { game->Write(name, bytes); }
  };
  // The game's screen is the frame's, 1280 x 720.
  void WriteFrameSizedSettings(const std::function<void(AppSettings&)>& adjust = {}) {
    WriteSettings(5, 2, [&adjust](AppSettings& settings) {
      settings.system[0] = uint8_t(1280 & 0xFF);
      settings.system[1] = uint8_t(1280 >> 8);
      settings.system[2] = uint8_t(720 & 0xFF);
      settings.system[3] = uint8_t(720 >> 8);
      if (adjust) adjust(settings);
    });
  }
  // The history screen's pictures in the game's folder.
  void WriteHistoryPictures() {
    GameFolder folder{this};
    test::WriteHistoryPictures(folder);
  }
  // Runs the game on the events of an input file's text until it quits.
  void PlayInput(GameApplication& app, const std::string& input) {
    std::vector<platform::ScriptedEvent> events;
    std::string error;
    ASSERT_TRUE(platform::ParseScriptedInput(input, events, &error)) << error;
    platform::ScriptedRun run(std::move(events), true, folder_.string());
    RunInput(app, run, [] {});
  }
  // The story's modules in the game's script folder (the game's own
  // TGS_INIT.DAT stays) and the pictures and layout of the frame's bar.
  void WriteStory(const std::string& source) {
    tob::Story story;
    std::string error;
    ASSERT_TRUE(tob::Compile(source, story, error)) << error;
    for (auto& [name, bytes] : tob::StoryFiles(story))
      if (name != "TGS_INIT.DAT") Write("script/" + name, bytes);
    std::filesystem::create_directories(folder_ / "SYS");
    GameFolder folder{this};
    test::WriteRunPictures(folder);
  }

  // The frame a script's create native makes, on its own canvases; null when
  // the native refuses.
  static TgsFrame* OpenFrame(GameScriptHost& host) {
    const uint32_t cells = host.Space().Allocate(12);
    NativeArgs create(host.Space(), nullptr, cells);
    const uint32_t made = host.Natives()[ScriptNativeNumber(tgs_natives::kCreateFrame)](create);
    host.Space().Free(cells);
    return made == 0 ? host.TextFrameSlot().frame.get() : nullptr;
  }
};

}  // namespace orrivel::testing
