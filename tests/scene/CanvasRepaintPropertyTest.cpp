// Random scenes changed frame after frame: the banded and the simple repaint
// of dirty rectangles must leave exactly the bytes of a plain model that
// repaints everything each frame.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "SceneTestSupport.h"
#include "raster/ColorBox.h"
#include "scene/ImageSprite.h"
#include "scene/SpriteCanvas.h"

namespace orrivel {
namespace {

using test::Bytes;
using test::MakeSolid32;
using test::MakeSurface32;

// The three copies of the scene each render into a target of this size.
constexpr int kWidth = 96;
constexpr int kHeight = 64;
// Index i % 3 == 2 makes a ColorBox (i = 2, 5, 8, 11), so 4 of the 12 drawables are boxes and 8
// are image sprites.
constexpr int kDrawables = 12;

// These surfaces are shared by every World: the sprites of all three copies point at the same
// pictures, which live as long as this struct.
struct Pictures {
  Pictures() {
    background = MakeSurface32(128, 96, [](int x, int y) {
      // The picture is 128 by 96, so the largest offsets drawn below (32, 32) still cover the 96
      // by 64 target: 32 + 96 = 128 and 32 + 64 = 96.
      return 0xFF000000u | uint32_t(x * 2) << 16 | uint32_t(y * 2) << 8 | uint32_t((x ^ y) & 0xFF);
    });
    plain = MakeSurface32(20, 14, [](int x, int y) {
      // Alpha varies with position, so blending is checked for many different alpha values.
      return uint32_t(x * 12 + y * 3) << 24 | uint32_t(200 - x * 5) << 16 | uint32_t(y * 17) << 8 | 0x40u;
    });
    keyed = MakeSurface32(17, 11, [](int x, int y) {
      // Pixels with (x + y) % 5 == 0 hold magenta, which the next line sets as the colour key; the
      // other pixels are opaque.
      return (x + y) % 5 == 0 ? 0x00FF00FFu : 0xFF000000u | uint32_t(x * 15) << 8 | uint32_t(y * 23);
    });
    keyed->SetColorKeyRgb(0xFF, 0x00, 0xFF);
  }
  std::unique_ptr<Surface> background, plain, keyed;
};

// One copy of the scene: the same drawables with the same parameters.
struct World {
  // Each World owns its own target and drawables, built from the same parameters, so one change
  // applied to all three keeps them identical.
  explicit World(Pictures& p) {
    target = MakeSolid32(kWidth, kHeight, 0xFF000000u);
    for (int i = 0; i < kDrawables; ++i) {
      if (i % 3 == 2) {
        auto box = std::make_unique<ColorBox>();
        box->Init(10 + i, 7 + i, 0xC0406080u + uint32_t(i) * 0x0B0D11u, i * 5, i * 3);
        drawables.push_back(std::move(box));
      } else {
        auto sprite = std::make_unique<ImageSprite>();
        // i % 3 == 0 takes the plain picture (i = 0, 3, 6, 9); i % 3 == 1 takes the keyed one (i =
        // 1, 4, 7, 10).
        sprite->SetImage(i % 3 == 0 ? p.plain.get() : p.keyed.get(), nullptr, i * 6, i * 4);
        drawables.push_back(std::move(sprite));
      }
    }
  }
  std::unique_ptr<Surface> target;
  std::vector<std::unique_ptr<Drawable>> drawables;
};

// The plain model: everything from scratch.
void RepaintAll(World& w, SpriteList& order, Surface* background, int32_t ox, int32_t oy,
                uint32_t color) {
  if (background != nullptr) {
    // The negative offset makes target pixel (0, 0) show background pixel (ox, oy), matching what
    // SetBackgroundImage is given.
    w.target->Copy(background, -ox, -oy, nullptr, false);
  } else {
    w.target->FillRect(color, nullptr);
  }
  // Walking from the tail through prev draws the head last, so it lies on top; hidden drawables
  // and those with zero opacity are skipped.
  for (SpriteList::Node* n = order.Tail(); n != nullptr; n = n->prev)
    if (n->drawable->IsVisible() && n->drawable->GetOpacity() != 0) n->drawable->DrawTo(w.target.get());
}

class CanvasRepaintPropertyTest : public test::SceneTest {
 protected:
  // The test flips the process-wide band switch, so it is put back on here and later tests start
  // from the same setting.
  void TearDown() override {
    SpriteCanvas::SetBandedRendering(true);
    test::SceneTest::TearDown();
  }
};

TEST_F(CanvasRepaintPropertyTest, BandedSimpleAndFullRepaintAgree) {
  Pictures pictures;
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    std::mt19937 rng(seed);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    World banded(pictures), simple(pictures), model(pictures);
    SpriteCanvas bandedCanvas, simpleCanvas;
    SpriteList modelOrder;
    ASSERT_EQ(bandedCanvas.SetTarget(banded.target.get(), 0), 0);
    ASSERT_EQ(simpleCanvas.SetTarget(simple.target.get(), 0), 0);
    // Even seeds use the background picture at a random offset; odd seeds use a solid colour, for
    // example 0xFF1F2F3F for seed 1.
    const bool picture = seed % 2 == 0;
    const int32_t ox = picture ? pick(0, 32) : 0, oy = picture ? pick(0, 32) : 0;
    const uint32_t color = 0xFF000000u | uint32_t(seed) * 0x1F2F3Fu;
    for (SpriteCanvas* c : {&bandedCanvas, &simpleCanvas}) {
      if (picture)
        c->SetBackgroundImage(pictures.background.get(), ox, oy, 1);
      else
        c->SetBackgroundValue(color, 1);
    }
    std::vector<SpriteList*> lists = {&bandedCanvas.MainList(), &simpleCanvas.MainList(), &modelOrder};
    std::vector<World*> worlds = {&banded, &simple, &model};
    // Random values are drawn before each call, so all three list and world pairs receive the same
    // change, in a fixed order.
    auto each = [&](auto fn) {
      for (size_t k = 0; k < 3; ++k) fn(*lists[k], *worlds[k]);
    };
    for (int i = 0; i < kDrawables; ++i) {
      const uint32_t key = uint32_t(pick(0, 6)) * 0x40000000u;
      each([&](SpriteList& l, World& w) { l.Add(w.drawables[size_t(i)].get(), key, 0); });
    }
    for (int frame = 0; frame < 25; ++frame) {
      const int changes = pick(0, 4);
      for (int c = 0; c < changes; ++c) {
        const size_t i = size_t(pick(0, kDrawables - 1));
        const int op = pick(0, 6);
        // Positions reach past every edge, so drawables are clipped partly or wholly.
        const int a = pick(-30, kWidth + 10), b = pick(-30, kHeight + 10);
        const uint8_t value = uint8_t(pick(0, 255));
        const uint8_t mode = uint8_t(std::vector<int>{0, 2, 4, 5, 3}[size_t(pick(0, 4))]);
        const uint32_t key = uint32_t(pick(0, 3));
        each([&](SpriteList& l, World& w) {
          Drawable* d = w.drawables[i].get();
          switch (op) {
            case 0: d->SetPosition(a, b); break;
            case 1: d->SetVisible(d->IsVisible() ? 0 : 1); break;
            // Values below 40 become 0, which exercises the fully transparent case that RepaintAll
            // skips.
            case 2: d->SetOpacity(value < 40 ? 0 : value); break;
            // For a drawable of kind 1 the mode is taken modulo 4, so 4 becomes 0 and 5 becomes 1.
            case 3: d->SetDrawMode(d->GetDrawableKind() == 1 ? mode % 4 : mode); break;
            case 4:
              // Membership is toggled: a drawable in a list is removed, otherwise it is added
              // again, and all three copies share the same state.
              if (d->OwningList() != nullptr)
                l.Remove(d);
              else
                l.AddAfterEqual(d, key, 0);
              break;
            case 5: l.SetOrder(d, key, 0); break;
            // C++ remainders keep the sign of a and b, so the steps range from -6 to 6 and from -4
            // to 4.
            default: d->MoveBy(a % 7, b % 5); break;
          }
        });
      }
      // The band switch is process-wide, so it must be set right before each render.
      SpriteCanvas::SetBandedRendering(true);
      bandedCanvas.Render(nullptr, nullptr, 0, 0);
      SpriteCanvas::SetBandedRendering(false);
      simpleCanvas.Render(nullptr, nullptr, 0, 0);
      RepaintAll(model, modelOrder, picture ? pictures.background.get() : nullptr, ox, oy, color);
      const std::vector<uint8_t> expected = Bytes(*model.target);
      // Whole byte images are compared, and the seed and frame in the message are enough to
      // reproduce a mismatch.
      ASSERT_EQ(Bytes(*banded.target), expected) << "seed " << seed << " frame " << frame;
      ASSERT_EQ(Bytes(*simple.target), expected) << "seed " << seed << " frame " << frame;
    }
    // Drawables leave their lists before the canvases go.
    modelOrder.Clear();
  }
}

}  // namespace
}  // namespace orrivel

namespace orrivel {
namespace {

// Hundreds of boxes moving at once: their damage is recorded by tiles, and
// the repaint must still equal a full one.
TEST_F(CanvasRepaintPropertyTest, CrowdsOfMovingDrawablesStillRepaintExactly) {
  constexpr int kBoxes = 300;
  std::mt19937 rng(99);
  auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto crowdTarget = MakeSolid32(kWidth, kHeight, 0xFF000000u);
  auto modelTarget = MakeSolid32(kWidth, kHeight, 0xFF000000u);
  std::vector<ColorBox> crowd(kBoxes), model(kBoxes);
  SpriteCanvas canvas;
  SpriteList modelOrder;
  ASSERT_EQ(canvas.SetTarget(crowdTarget.get(), 0), 0);
  canvas.SetBackgroundValue(0xFF334455u, 1);
  for (int i = 0; i < kBoxes; ++i) {
    // An alpha of 0x60 is partly transparent, so overlaps show whether the drawing order is right.
    const uint32_t argb = 0x60000000u | uint32_t(i) * 0x010307u;
    const uint8_t mode = uint8_t(i % 3 == 1 ? 2 : 0);
    for (auto* set : {&crowd, &model}) {
      (*set)[size_t(i)].Init(5, 4, argb, i % kWidth, (i * 7) % kHeight);
      (*set)[size_t(i)].SetDrawMode(mode);
    }
    // Keys i % 17 give many equal keys; both lists get the same adds in the same order, so ties
    // resolve alike.
    canvas.MainList().Add(&crowd[size_t(i)], uint32_t(i % 17), 0);
    modelOrder.Add(&model[size_t(i)], uint32_t(i % 17), 0);
  }
  for (int frame = 0; frame < 6; ++frame) {
    for (int i = 0; i < kBoxes; ++i) {
      // About one box in four stays put each frame.
      if (pick(0, 3) == 0) continue;
      const int dx = pick(-3, 3), dy = pick(-3, 3);
      crowd[size_t(i)].MoveBy(dx, dy);
      model[size_t(i)].MoveBy(dx, dy);
    }
    // Banded and simple rendering alternate on one canvas, so damage recorded under one mode is
    // repainted by the other.
    SpriteCanvas::SetBandedRendering(frame % 2 == 0);
    canvas.Render(nullptr, nullptr, 0, 0);
    modelTarget->FillRect(0xFF334455u, nullptr);
    for (SpriteList::Node* n = modelOrder.Tail(); n != nullptr; n = n->prev)
      n->drawable->DrawTo(modelTarget.get());
    ASSERT_EQ(Bytes(*crowdTarget), Bytes(*modelTarget)) << "frame " << frame;
  }
  modelOrder.Clear();
}

}  // namespace
}  // namespace orrivel
