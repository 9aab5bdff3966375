/*
 * Runs a particle overlay of paper, light, snow or rain on both of a host's pages, with every
 * particle drawn twice, once on each page. SetupV finds the pages, loads the style's pictures,
 * builds each particle's two hidden sprites and registers the effect with the timer list. Step
 * then moves each particle through StepParticle, and a particle that leaves the screen re-enters
 * at its start edge. ControlV either requests a stop, after which particles finish their pass and
 * stay hidden until Step reports 1, or sets which page shows them. One shared random source drives
 * kinds, speeds, positions and drift.
 */
#include "effect/WeatherEffect.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "base/SubtractiveRandom.h"
#include "base/TimerList.h"
#include "effect/BuiltinEffects.h"
#include "effect/OverlayTarget.h"
#include "raster/ColorBox.h"
#include "raster/Rect.h"
#include "scene/ImageSprite.h"
#include "scene/SpriteCanvas.h"

namespace orrivel {
namespace {

// StyleOf indexes this table by the WeatherKind value, so the rows must stay in the enum's order.
constexpr WeatherStyle kStyles[] = {
    {"paper", "SYS\\PAPER_%d.ELG", 8, 8, 7, 24, 0.1, false, 0.6, 3.0, 0.5},
    {"light", "SYS\\GR_LT%d.ELG", 3, 3, 2, 5, 0.1, true, 0.6, 5.0, 0.5},
    {"snow", "SYS\\SNOW_%d.ELG", 5, 5, 4, 1, 0.002, false, 0.3, 1.5, 0.2},
    {"rain", nullptr, 0, 6, 5, 0, 0.002, false, 0.0, 0.0, 0.0},
};

// Clamping before the cast keeps the double-to-int conversion defined beyond the int32 range; for
// example, 3e9 becomes 2147483647.
int32_t Trunc(double value) {
  // Positions far off screen stay representable.
  return static_cast<int32_t>(std::clamp(std::trunc(value), -2147483648.0, 2147483647.0));
}

// The reduction is done unsigned, so a negative draw still gives an index from 0 to modulus-1. For
// example, -1 with modulus 5 is 4294967295 % 5 = 0. The modulus must not be zero.
int32_t Modulo(int32_t draw, int32_t modulus) { return int32_t(uint32_t(draw) % uint32_t(modulus)); }

// The rain drop of kind k: its height and its opacity.
int32_t DropHeight(int32_t kind) { return Trunc((1.0 - 0.1 * kind) * 200.0); }
// Kind 0 is a 200-pixel drop at opacity 130. Each higher kind loses 20 of opacity and a tenth of
// the 200 pixels of height.
uint8_t DropOpacity(int32_t kind) { return uint8_t(130 - 20 * kind); }

}  // namespace

const WeatherStyle& StyleOf(WeatherKind kind) { return kStyles[size_t(kind)]; }

WeatherEffect::~WeatherEffect() {
  // The sprites leave their pages before the pictures they show go.
  particles_.clear();
}

// Returns the raw draw; callers multiply it by 1e-9 and use the result as a fraction.
double WeatherEffect::Draw() { return double(random_->Next()); }

// Loads one picture per kind index, naming each by the style's format with that index. Any failure
// returns at once and leaves the pictures already loaded for SetupV to clear.
int32_t WeatherEffect::LoadPictures() {
  const WeatherStyle& style = StyleOf(kind_);
  for (int32_t i = 0; i < style.pictures; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, style.pictureFormat, int(i));
    auto picture = std::unique_ptr<Surface>(new (std::nothrow) Surface);
    if (!picture) return kBuildFailed;
    if (picture->LoadImage(name, nullptr, 0, 0) != 0 || picture->GetBits() == nullptr) return kNoPicture;
    pictures_.push_back(std::move(picture));
  }
  return 0;
}

// The cells are read as follows: 0 is the particle count, 1 the base draw order, 2 the order step
// per kind, 3 whether to start every particle at once spread over the screen, 4 the speed scale,
// and 5 and 6 visibility on the first and second page.
int32_t WeatherEffect::SetupV(TimerList* timerList, const ObjectArgument& target, const ObjectArguments& cells) {
  random_ = OverlayEffectRandom();
  const int32_t count = cells.Cell(0);
  const OverlayPages pages = FindOverlayPages(target.Object<LayerHost>());
  if (random_ == nullptr || count < 1 || timerList == nullptr || pages.host == nullptr ||
      pages.first == nullptr || pages.screen == nullptr)
    return kBadArguments;
  if (pages.second == nullptr) return kNoSecondPage;
  host_ = pages.host;
  screenWidth_ = pages.screen->GetWidth();
  screenHeight_ = pages.screen->GetHeight();
  // Clearing here means a repeated setup drops the last run's sprites before building new ones.
  particles_.clear();
  pictures_.clear();
  int32_t result = 0;
  // Allocation failures anywhere in the build become kBuildFailed instead of escaping.
  try {
    result = LoadPictures();
    if (result == 0 && count > kMaxParticles) result = kBuildFailed;
    if (result == 0) {
      scale_ = cells.Decimal(4, 0.0, kScaleDecimals);
      // Zero, including Decimal's fallback of 0.0, is taken as 1.0.
      if (scale_ == 0.0) scale_ = 1.0;
      showFirst_ = cells.Cell(5) != 0;
      showSecond_ = cells.Cell(6) != 0;
      particles_.resize(size_t(count));
      const WeatherStyle& style = StyleOf(kind_);
      for (WeatherParticle& p : particles_) {
        const int32_t draw = random_->Next();
        // Paper takes the draw's low three bits, giving kinds 0 to 7; other styles reduce the draw
        // by their kind count.
        const int32_t kind = kind_ == WeatherKind::Paper ? (draw & 7) : Modulo(draw, style.kinds);
        // The sum is formed in 64 bits and then truncated. Example: cell 1 = 100, cell 2 = 10,
        // kind 3 and divisor 2 give 100 + 30 / 2 = 115.
        const uint32_t order =
            uint32_t(int64_t{cells.Cell(1)} + int64_t{kind} * cells.Cell(2) / style.orderDivisor);
        if (!InitParticle(p, kind, order)) {
          result = kBuildFailed;
          break;
        }
        if (cells.Cell(3) != 0) Launch(p, true);
      }
    }
  } catch (const std::bad_alloc&) {
    result = kBuildFailed;
  }
  // Reset before the timer starts, so an effect that is set up again does not carry over a pending
  // stop.
  stopRequested_ = false;
  if (result == 0 && timerList->Add(this, kInterval, kInterval, 0) != 0) result = kNotStarted;
  if (result != 0) {
    // Nothing stays on the pages.
    particles_.clear();
    pictures_.clear();
    return result;
  }
  // Otherwise only the first particle starts now, from its edge; the rest wait in StepParticle for
  // their launch chance. The count check guarantees that front() exists.
  if (cells.Cell(3) == 0) Launch(particles_.front(), false);
  return 0;
}

// Sprite 0 goes on the first page and sprite 1 on the second page's layer canvas, both hidden at
// the given draw order. A false return can leave sprites already added; SetupV then clears every
// particle.
bool WeatherEffect::InitParticle(WeatherParticle& p, int32_t kind, uint32_t order) {
  const WeatherStyle& style = StyleOf(kind_);
  SpriteCanvas* canvases[2] = {host_->GetFirstPage(), host_->GetSecondPageObject()->GetLayerCanvas()};
  p.kind = kind;
  for (int i = 0; i < 2; ++i) {
    if (kind_ == WeatherKind::Rain) {
      auto box = std::make_unique<ColorBox>();
      // The colour is ARGB, with the kind's opacity in the top byte.
      box->Init(kDropWidth, DropHeight(kind), uint32_t(DropOpacity(kind)) << 24 | kDropRgb, 0, 0);
      p.sprites[i] = std::move(box);
    } else {
      Surface* picture = pictures_[size_t(kind)].get();
      auto sprite = std::make_unique<ImageSprite>();
      // Each picture is a strip of style.cells frames side by side, and the sprite shows one
      // cell-wide slice of it.
      p.cellWidth = picture->GetWidth() / style.cells;
      const Rect cell{0, 0, p.cellWidth, picture->GetHeight()};
      if (p.cellWidth <= 0 || sprite->SetImage(picture, &cell, 0, 0) != 0) return false;
      p.sprites[i] = std::move(sprite);
    }
    p.sprites[i]->SetVisible(0);
    if (canvases[i]->MainList().Add(p.sprites[i].get(), order, 0) != 0) return false;
  }
  p.vx = 0;
  p.active = false;
  switch (kind_) {
    case WeatherKind::Paper:
      // Paper kinds 4 and up get an extra 4.3, so kind 5 starts from 4.3 + 4.0 + 7.9 = 16.2 before
      // the random part.
      p.speed = Draw() * 4e-9 + (kind >= 4 ? 4.3 : 0.0) + 0.8 * kind + 7.9;
      p.ax = Draw() * 1e-9;
      break;
    case WeatherKind::Light: {
      p.speed = Draw() * 2e-9 + 0.8 * kind + 1.9;
      const double vx = Draw() * 2e-10 + 0.8 * kind + 1.9;
      // A further draw picks the drift direction from its lowest bit.
      p.vx = (random_->Next() & 1) != 0 ? -vx : vx;
      p.ax = Draw() * 1e-9;
      break;
    }
    case WeatherKind::Snow:
      p.speed = Draw() * 6e-10 + 2.4 * kind + 5.7;
      p.ax = Draw() * 1e-9;
      break;
    case WeatherKind::Rain:
      // Rain speed drops with kind: kind 0 starts from 225 and kind 2 from 165.
      p.speed = 225.0 - 30.0 * kind + Draw() * 1.5e-8;
      p.ax = 0;
      break;
  }
  if (style.cells > 1) {
    p.frame = Modulo(random_->Next(), style.cells);
    ShowFrame(p);
  }
  return true;
}

int32_t WeatherEffect::ParticleHeight(const WeatherParticle& p) const { return p.sprites[0]->GetHeight(); }

// Places the particle just off its start edge at a random x: at the bottom for rising styles, or
// one particle height above the top for falling ones. With spread set, it is moved a random share
// of the screen height inward.
void WeatherEffect::Launch(WeatherParticle& p, bool spread) {
  const WeatherStyle& style = StyleOf(kind_);
  p.x = screenWidth_ * Draw() * 1e-9;
  if (style.rises) {
    p.y = screenHeight_;
    if (spread) p.y -= screenHeight_ * Draw() * 1e-9;
  } else {
    p.y = -double(ParticleHeight(p));
    if (spread) p.y += screenHeight_ * Draw() * 1e-9;
  }
  p.active = true;
  PlaceSprites(p);
  p.sprites[0]->SetVisible(showFirst_ ? 1 : 0);
  p.sprites[1]->SetVisible(showSecond_ ? 1 : 0);
  if (style.cells > 1) {
    p.frame = Modulo(random_->Next(), style.cells);
    ShowFrame(p);
  }
  // Each light particle starts at its own point of the 0 to 509 twinkle cycle.
  if (kind_ == WeatherKind::Light) p.twinkle = uint16_t(Modulo(random_->Next(), 510));
}

void WeatherEffect::PlaceSprites(WeatherParticle& p) {
  for (auto& sprite : p.sprites) sprite->SetPosition(Trunc(p.x), Trunc(p.y));
}

void WeatherEffect::ShowFrame(WeatherParticle& p) {
  for (auto& sprite : p.sprites) static_cast<ImageSprite*>(sprite.get())->SetSourceOffset(p.frame * p.cellWidth, 0);
}

// Returns 1 once the particle is done, meaning it is inactive while a stop is requested.
int32_t WeatherEffect::StepParticle(WeatherParticle& p) {
  const WeatherStyle& style = StyleOf(kind_);
  if (!p.active) {
    if (stopRequested_) return 1;
    // An idle particle launches with probability launchChance on each step.
    if (Draw() * 1e-9 < style.launchChance) Launch(p, false);
    return 0;
  }
  p.x += scale_ * p.vx;
  // Movement is at least one pixel per step, so a small scale never freezes a particle.
  const double fall = std::max(1.0, scale_ * p.speed);
  p.y += style.rises ? -fall : fall;
  // For styles with a walk, the acceleration takes a random step around zero, and then both it and
  // the velocity are clamped to the style's limits.
  if (style.walk != 0.0) {
    p.vx += p.ax;
    p.ax += (Draw() * 1e-9 - 0.5) * style.walk;
    p.vx = std::clamp(p.vx, -style.vxLimit, style.vxLimit);
    p.ax = std::clamp(p.ax, -style.axLimit, style.axLimit);
  }
  // A rising particle has left once it is wholly above the top; a falling one once its top reaches
  // the bottom.
  const bool left = style.rises ? p.y < -double(ParticleHeight(p)) : p.y >= screenHeight_;
  if (left) {
    if (stopRequested_) {
      p.active = false;
      for (auto& sprite : p.sprites) sprite->SetVisible(0);
    } else {
      p.x = screenWidth_ * Draw() * 1e-9;
      // Rain re-enters up to one drop height above the top, which staggers the drops instead of
      // lining them up at one height.
      if (style.rises)
        p.y = screenHeight_;
      else if (kind_ == WeatherKind::Rain)
        p.y = -double(ParticleHeight(p)) * Draw() * 1e-9;
      else
        p.y = -double(ParticleHeight(p));
    }
  }
  PlaceSprites(p);
  // While a stop is pending, frames and twinkle no longer advance.
  if (stopRequested_) return p.active ? 0 : 1;
  if (style.cells > 1) {
    p.frame = (p.frame + 1) % style.cells;
    ShowFrame(p);
  }
  if (kind_ == WeatherKind::Light) {
    // Example: twinkle 0 gives opacity 254, 224 gives 30 and 256 gives 254 again, so one 510-step
    // cycle holds two ramps.
    p.twinkle = uint16_t(p.twinkle + 32);
    if (p.twinkle >= 510) p.twinkle = 0;
    // The opacity is one byte: the twinkle wraps from dark to bright.
    const uint8_t opacity = uint8_t((510 - p.twinkle) % 256);
    for (auto& sprite : p.sprites) sprite->SetOpacity(opacity);
  }
  return 0;
}

int32_t WeatherEffect::Step(uint32_t) {
  int32_t done = 0;
  for (WeatherParticle& p : particles_) done += StepParticle(p);
  // Reports 1 only when a stop was requested and every particle has finished.
  return stopRequested_ && size_t(done) == particles_.size() ? 1 : 0;
}

int32_t WeatherEffect::ControlV(const ObjectArguments& cells) {
  // A zero in cell 0 asks for a stop: particles finish their pass and then Step reports
  // completion.
  if (cells.Cell(0) == 0) {
    stopRequested_ = true;
    return 0;
  }
  if (particles_.empty()) return 0;
  // The host may have exchanged its pages since set-up.
  SpriteCanvas* first = host_ != nullptr ? host_->GetFirstPage() : nullptr;
  // Sprite 0 went on the first page at setup. If it now sits elsewhere, cells 1 and 2 are read the
  // other way round, so cell 1 always governs the sprites on the host's current first page.
  const bool inPlace = first == nullptr || particles_.front().sprites[0]->OwningList() == &first->MainList();
  showFirst_ = cells.Cell(inPlace ? 1 : 2) != 0;
  showSecond_ = cells.Cell(inPlace ? 2 : 1) != 0;
  for (WeatherParticle& p : particles_) ApplyVisibility(p);
  return 0;
}

// Inactive particles stay hidden whatever the flags say.
void WeatherEffect::ApplyVisibility(WeatherParticle& p) {
  p.sprites[0]->SetVisible(p.active && showFirst_ ? 1 : 0);
  p.sprites[1]->SetVisible(p.active && showSecond_ ? 1 : 0);
}

}  // namespace orrivel
