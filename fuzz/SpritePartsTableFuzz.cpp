// The parts table reader on arbitrary bytes (lines end in CR-LF), then the
// key lines of every part it finds against an 8 x 8 picture; then the bytes
// as a table file in a game folder, loaded the way the program loads it
// ("sp_parts" set up on a layer: pictures "A.BMP", "B.BMP", "C.BMP"), plain
// and composed with optional sections and half scale, stepped and
// controlled. The composed figure stands at the far end of the cells, where
// every key's place wraps.
//
// A part that zooms or turns is drawn through a copy of its picture at the
// key's scale, rendered anew each frame, and only the memory bounds that
// scale: an 8 x 8 part at 500 is a 4000 x 4000 copy a frame. A figure whose
// copies would hold more than kMaxFramePixels is loaded as the program loads
// it (every line read, every part built and placed), up to the set-up that
// first uses the scale to make the copies, and is not set running: one input
// stays within a second instead of taking minutes and the whole memory.
#include <algorithm>
#include <cmath>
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

constexpr double kMaxFramePixels = double(1 << 20);

// The most pixels the figure's zooming and turning parts render in one
// frame: no turn of a picture at scale s is wider or taller than its
// diagonal times s.
double FramePixels(orrivel::SpritePartsAction& action) {
  double pixels = 0.0;
  for (int32_t i = 0; i < action.PartCount(); ++i) {
    const orrivel::PartRecord& part = *action.GetPart(i);
    if (!part.rotating) continue;
    double scale = 1.0;
    for (const orrivel::PathRecord& key : part.keys)
      if (key.kind == orrivel::PathRecord::kPoint) scale = std::max(scale, std::fabs(key.zoom));
    const double side = std::hypot(double(part.surface.GetWidth()), double(part.surface.GetHeight())) * scale;
    pixels += side * side;
  }
  return pixels;
}

void LoadAsTheProgramDoes(bool optional) {
  using namespace orrivel;
  CanvasDrawObject layer;
  if (layer.Prepare(64, 48, 32, 1) != 0) std::abort();
  TimerList list;
  const double scale = optional ? 0.5 : 1.0;
  const int32_t x = optional ? INT32_MAX : 3;
  const int32_t y = optional ? INT32_MIN : 4;
  {
    SpritePartsAction loaded;
    SpritePartsAction::LoadOptions options;
    options.x = x;
    options.y = y;
    options.baseOrder = 40;
    options.optional = optional;
    options.scale = scale;
    if (loaded.LoadTable("CA001.TXT", layer.GetCanvas(), options) != 0) return;
    if (FramePixels(loaded) > kMaxFramePixels) return;
  }
  uint64_t bits = 0;
  std::memcpy(&bits, &scale, sizeof bits);
  auto* action = new SpritePartsAction();
  if (action->Setup(&list, &layer, {"CA001.TXT", x, y, 40, optional, std::intptr_t(uint32_t(bits)),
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
    options.x = optional ? INT32_MAX : 0;
    options.y = optional ? INT32_MIN : 0;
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
