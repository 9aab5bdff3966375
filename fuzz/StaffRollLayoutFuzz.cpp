// The staff roll's layout reader on arbitrary lines, then placement; then
// the bytes as a layout file in a game folder, loaded the way the program
// loads it ("staff" set up on a layer: pictures "A.BMP", "B.BMP", "C.BMP")
// and rolled.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzGameFolder.h"
#include "base/TimerList.h"
#include "effect/StaffRoll.h"
#include "effect/StaffRollLayout.h"
#include "scene/CanvasDrawObject.h"

namespace {

void LoadAsTheProgramDoes() {
  using namespace orrivel;
  CanvasDrawObject layer;
  if (layer.Prepare(64, 48, 32, 1) != 0) std::abort();
  TimerList list;
  auto* roll = new StaffRoll();
  if (roll->Setup(&list, &layer, {"STAFF.TXT"}) != 0) {
    delete roll;
    return;
  }
  for (uint32_t now = 0; now < 4000; now += 250) list.Step(now);
  list.Clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const orrivel::fuzz::GameFolder folder;
  folder.Write("STAFF.TXT", data, size);
  LoadAsTheProgramDoes();
  orrivel::StaffRollLayout layout;
  std::string line;
  auto feed = [&] {
    const int32_t result = layout.ReadLine(line.c_str());
    line.clear();
    return result == orrivel::kLayoutOk;
  };
  for (size_t i = 0; i < size; ++i) {
    const char c = char(data[i]);
    if (c == '\n' || line.size() == 511) {
      if (!feed()) return 0;
      if (c == '\n') continue;
    }
    line.push_back(c);
  }
  if (!feed()) return 0;
  layout.Place(640, [](size_t i, int32_t* w, int32_t* h) {
    *w = int32_t(i * 37 % 900);
    *h = int32_t(i * 13 % 60);
  });
  return 0;
}
