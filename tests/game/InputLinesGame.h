#pragma once
// A running game on scripts assembled from their text, played on the lines
// of an input file (snapshots go into the test's folder).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "RunningGame.h"
#include "platform/ScriptedInput.h"
#include "platform/ScriptedRun.h"

namespace orrivel::testing {

class InputLinesGameTest : public RunningGameTest {
 protected:
  // Runs the scripts on the input lines; eachFrame gets the frame's number
  // (from 1) after the frame's input and before its script steps.
  void PlayLines(GameApplication& app, const char* scripts, const std::string& lines,
                 const std::function<void(uint32_t frame)>& eachFrame = [](uint32_t) {}) {
    WriteScripts(scripts);
    std::vector<platform::ScriptedEvent> events;
    std::string error;
    ASSERT_TRUE(platform::ParseScriptedInput(lines, events, &error)) << error;
    platform::ScriptedRun run(std::move(events), true, folder_.string());
    uint32_t frame = 0;
    RunInput(app, run, [&] { eachFrame(++frame); });
  }
};

}  // namespace orrivel::testing
