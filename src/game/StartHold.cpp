/*
 * Lets tests pause start-up at a named stage: when ORRIVEL_HOLD_START names this stage, a marker
 * file is made and the start polls every 10 ms until the release file exists.
 */
#include "game/StartHold.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace orrivel {

void HoldStartAt(const char* stage) {
  const char* hold = std::getenv("ORRIVEL_HOLD_START");
  if (hold == nullptr) return;
  const size_t length = std::strlen(stage);
  // The colon check stops a prefix matching: stage "boo" against "boot:f" passes strncmp but finds
  // 't', not ':'.
  if (std::strncmp(hold, stage, length) != 0 || hold[length] != ':') return;
  const std::filesystem::path release(hold + length + 1);
  std::error_code ignored;
  // Whoever holds the start sees it reached the stage.
  std::ofstream(release.string() + ".waiting");
  while (!std::filesystem::exists(release, ignored)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

}  // namespace orrivel
