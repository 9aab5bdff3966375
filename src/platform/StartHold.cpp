#include "platform/StartHold.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/SessionFiles.h"

namespace orrivel::platform {

void HoldStartAt(const char* stage) {
  const char* hold = std::getenv("ORRIVEL_HOLD_START");
  if (hold == nullptr) return;
  const size_t length = std::strlen(stage);
  if (std::strncmp(hold, stage, length) != 0 || hold[length] != ':') return;
  const std::filesystem::path release(hold + length + 1);
  std::error_code ignored;
  // Each stage holds once: reached again, it is already released.
  if (std::filesystem::exists(release, ignored)) return;
  // Whoever holds the start sees it reached the stage.
  std::ofstream(release.string() + ".waiting");
  while (!std::filesystem::exists(release, ignored)) {
    // A start busy with its files is at rest between two of them.
    AtSessionSavePoint();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace orrivel::platform
