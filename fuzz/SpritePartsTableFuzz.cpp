// The parts table reader on arbitrary bytes (lines end in CR-LF), then the
// key lines of every part it finds against an 8 x 8 picture; then the bytes
// as a table file in a game folder, loaded the way the program loads it
// ("sp_parts" set up on a layer: pictures "A.BMP", "B.BMP", "C.BMP"), plain
// and composed with optional sections and half scale, stepped and
// controlled.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "FuzzGameFolder.h"
#include "base/TimerList.h"
#include "effect/SpritePartsAction.h"
#include "resource/FileObject.h"
#include "scene/CanvasDrawObject.h"

namespace {

void LoadAsTheProgramDoes(bool optional) {
  using namespace orrivel;
  CanvasDrawObject layer;
  if (layer.Prepare(64, 48, 32, 1) != 0) std::abort();
  TimerList list;
  const double scale = optional ? 0.5 : 1.0;
  uint64_t bits = 0;
  std::memcpy(&bits, &scale, sizeof bits);
  auto* action = new SpritePartsAction();
  if (action->Setup(&list, &layer, {"CA001.TXT", 3, 4, 40, optional, std::intptr_t(uint32_t(bits)),
                                    std::intptr_t(uint32_t(bits >> 32)), 0, optional}) != 0) {
    delete action;
    return;
  }
  const uint32_t handle = action->Handle();
  for (uint32_t now = 0; now < 6000; now += 250) {
    list.Step(now);
    // An action whose parts have all ended is deleted by the list.
    if (!list.Contains(handle)) break;
    if (now == 1000) action->Control({2, 0, 0});
    if (now == 2000) action->Control({1, 1, 0});
    if (now == 3000) action->Control({0});
  }
  list.Clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using orrivel::SpritePartsAction;
  static const orrivel::fuzz::GameFolder folder;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (bool optional : {false, true}) {
    size_t position = 0;
    const auto readLine = [&](char* buffer, uint32_t capacity) -> int32_t {
      if (position >= text.size()) return 0;
      const size_t end = text.find("\r\n", position);
      const size_t length = (end == std::string_view::npos ? text.size() : end) - position;
      if (length + 1 > capacity) return orrivel::kLineTooLong;
      std::memcpy(buffer, text.data() + position, length);
      buffer[length] = '\0';
      const size_t consumed = length + (end == std::string_view::npos ? 0 : 2);
      position += consumed;
      return int32_t(consumed);
    };
    std::vector<SpritePartsAction::PartLines> parts;
    if (SpritePartsAction::ReadTableLines(readLine, optional, parts) != 0) continue;
    SpritePartsAction::LoadOptions options;
    options.scale = optional ? 0.5 : 1.0;
    for (const auto& lines : parts) {
      orrivel::PartRecord part;
      if (part.surface.Create(8, 8, 32, 0) != 0) break;
      SpritePartsAction::BuildKeys(part, lines.lines, options);
    }
  }
  folder.Write("CA001.TXT", data, size);
  LoadAsTheProgramDoes(false);
  LoadAsTheProgramDoes(true);
  return 0;
}
