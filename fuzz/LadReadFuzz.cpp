// Reads the input as an LAD animation, then looks up every sequence, finds
// the sequence of every frame and reads each frame's pool bytes. Then the
// program's road: the bytes as "ANIM.LAD" in a game folder (pictures
// "A.BMP", "B.BMP", "C.BMP"), loaded by name and played as a layer's
// background animation ("bg_anime"), stepped over a few seconds.
#include <cstdint>

#include "FuzzGameFolder.h"
#include "base/TimerList.h"
#include "effect/BgAnimeAction.h"
#include "effect/LayerHost.h"
#include "resource/LadAnimation.h"
#include "scene/SpriteCanvas.h"

namespace {

class Layer : public orrivel::BackgroundLayer {
 public:
  Layer() {
    screen.Create(16, 16, 32, 0);
    canvas.SetTarget(&screen, 0);
  }
  orrivel::SpriteCanvas* GetLayerCanvas() override { return &canvas; }
  orrivel::Surface screen;
  orrivel::SpriteCanvas canvas;
};

void PlayAsTheProgramDoes(const uint8_t* data, size_t size) {
  using namespace orrivel;
  static const fuzz::GameFolder folder;
  folder.Write("ANIM.LAD", data, size);
  LadAnimation lad;
  if (lad.Load("ANIM.LAD") != kLadOk) return;
  Layer layer;
  TimerList list;
  for (int32_t sequence : {0, 1}) {
    auto* anime = new BgAnimeAction();
    if (anime->Setup(&list, &layer, {static_cast<const LadAnimation*>(&lad), "", sequence, 0}) != 0) {
      delete anime;
      continue;
    }
    for (uint32_t now = 0; now < 3000; now += 70) list.Step(now);
    list.Clear();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PlayAsTheProgramDoes(data, size);
  orrivel::LadAnimation lad;
  if (lad.LoadFromMemory(data, size) != orrivel::kLadOk) return 0;
  for (int32_t s = -1; s <= int32_t(lad.SequenceCount()); ++s) {
    lad.GetSequenceStart(s);
    lad.GetSequenceEnd(s);
  }
  volatile uint32_t sum = 0;
  for (uint32_t frame = 0; frame <= lad.FrameCount() && frame < 4096; ++frame) {
    int32_t offset = 0;
    lad.FindSequence(int32_t(frame), &offset);
    uint32_t available = 0;
    if (const uint8_t* bytes = lad.PoolAt(frame, &available)) sum = sum + bytes[0] + bytes[available - 1];
  }
  return 0;
}
