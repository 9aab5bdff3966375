#include "platform/StartHold.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace orrivel::platform {

void HoldStartAt(const char* stage) {
  const char* holds = std::getenv("ORRIVEL_HOLD_START");
  if (holds == nullptr) return;
  const std::string wanted = std::string(stage) + ":";
  const std::string all(holds);
  for (size_t at = 0; at < all.size();) {
    const size_t end = std::min(all.find(';', at), all.size());
    const std::string hold = all.substr(at, end - at);
    at = end + 1;
    if (hold.compare(0, wanted.size(), wanted) != 0) continue;
    const std::filesystem::path release(hold.substr(wanted.size()));
    std::error_code ignored;
    // Each stage holds once: reached again, it is already released.
    if (std::filesystem::exists(release, ignored)) return;
    // Whoever holds the start sees it reached the stage.
    std::ofstream(release.string() + ".waiting");
    while (!std::filesystem::exists(release, ignored)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return;
  }
}

}  // namespace orrivel::platform
