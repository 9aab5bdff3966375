/*
 * Wipes an image sprite into view behind an edge by narrowing its source rect, and optionally
 * shades a soft band into its surface's alpha. Draw restores the previous band before it saves and
 * shades the next one. The wipes whose band is saved are kept in one static list, so overlapping
 * wipes on a shared surface can read each other's saved bytes and ramps. FinishWipe, LetGoSprite
 * and the destructor all put the band back.
 */
#include "effect/SpriteGroupFadeAction.h"

#include <algorithm>
#include <cmath>

#include "base/TimerList.h"
#include "effect/OverlayTarget.h"
#include "effect/SpritePanimeAction.h"
#include "raster/BlendTables.h"
#include "scene/ImageSprite.h"

namespace orrivel {
namespace {

// The alpha byte of a 32-bit pixel row.
uint8_t* AlphaAt(Surface& surface, int32_t x, int32_t y) { return surface.GetScanLine(y) + size_t(x) * 4 + 3; }

bool HasAlphaPlane(const Surface* surface) { return surface != nullptr && surface->GetBitsPerPixel() == 32; }

// The edges are exclusive, so rectangles that only touch do not meet.
bool Meet(const Rect& a, const Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

SpriteGroupFadeAction::~SpriteGroupFadeAction() {
  // Stopped actions have put their band back; one dropped without a stop
  // still leaves the picture its own alpha.
  sprite_ = nullptr;
  // sprite_ is cleared first, so the restore reaches sprites only through the weak list link and
  // never through the borrowed pointer.
  RestoreBand();
}

std::vector<SpriteGroupFadeAction*>& SpriteGroupFadeAction::BandsDrawn() {
  // A wipe is in this list from SaveBand until RestoreBand.
  static std::vector<SpriteGroupFadeAction*> drawn;
  return drawn;
}

std::vector<const SpriteGroupFadeAction*> SpriteGroupFadeAction::BandsMet() const {
  std::vector<const SpriteGroupFadeAction*> met;
  for (const SpriteGroupFadeAction* other : BandsDrawn())
    if (other != this && other->bandSurface_.Get() == bandSurface_.Get() && Meet(other->bandRect_, bandRect_))
      met.push_back(other);
  return met;
}

int32_t SpriteGroupFadeAction::SetupV(TimerList* timerList, const ObjectArgument&, const ObjectArguments& cells) {
  ImageSprite* sprite = ImageSpriteCell(cells, 0);
  if (timerList == nullptr || sprite == nullptr) return kBadArguments;
  sprite_ = sprite;
  Watch(sprite_);
  duration_ = uint32_t(cells.Cell(1));
  if (duration_ == 0) {
    FinishWipe();
    return kShownAtOnce;
  }
  direction_ = std::min<uint8_t>(uint8_t(cells.Cell(2)), kFromBottom);
  band_ = uint16_t(cells.Cell(3));
  sourceRect_ = sprite->GetSourceRect();
  x_ = sprite->GetX();
  y_ = sprite->GetY();
  length_ = Vertical() ? sourceRect_.Height() : sourceRect_.Width();
  if (band_ != 0) {
    const int32_t across = Vertical() ? sourceRect_.Width() : sourceRect_.Height();
    save_ = std::make_unique<Surface>();
    const int32_t w = Vertical() ? across : band_;
    const int32_t h = Vertical() ? band_ : across;
    if (save_->Create(w, h, 8, 0) != 0) return kNoBuffers;
    // Near-side wipes keep the band behind the edge, fading toward it (255 to 0). Far-side wipes
    // keep it ahead of the shown start, rising from it (0 to 255). Either way the edge itself is
    // transparent.
    const bool rising = FromFarSide();
    if (RampBufferBuild(&ramp_, band_, rising ? 0 : 255, rising ? 255 : 0, 8) != 0) return kNoBuffers;
    // The edge travels band_ past the end so the band can leave the sprite: at p = length + band
    // the span is empty.
    travel_ = length_ + band_;
    lastEdge_ = -int32_t(band_);
  } else {
    save_.reset();
    travel_ = length_;
    lastEdge_ = 0;
  }
  curve_ = cells.Decimal(4, 0.0, kCurveDecimals);
  bandRect_ = Rect{};
  start_ = 0;
  drawn_ = false;
  if (timerList->Add(this, 0, 0, 0) != 0) return kRefused;
  sprite->SetVisible(0);
  if (cells.Given(4)) EnterLowPriority();
  return 0;
}

int32_t SpriteGroupFadeAction::Step(uint32_t now) {
  if (start_ == 0) start_ = now;
  const uint32_t elapsed = now - start_;
  if (elapsed >= duration_) {
    FinishWipe();
    return 1;
  }
  double shaped = double(elapsed);
  if (curve_ != 0.0) {
    const double u = double(elapsed) / double(duration_);
    // u lies in [0,1). With curve 2, 500 of 1000 ms gives 250 (slow start). With curve -2 it gives
    // 750 (fast start).
    shaped = curve_ > 0 ? double(duration_) * std::pow(u, curve_)
                        : double(duration_) * (1.0 - std::pow(1.0 - u, -curve_));
  }
  Draw(static_cast<uint32_t>(std::trunc(shaped)));
  return 0;
}

void SpriteGroupFadeAction::BandSpan(int32_t p, int32_t* from, int32_t* to, int32_t* rampStart) const {
  // Example: length 100, band 20, near side, p 10 give start -10 and span [0,10). rampOrigin_ is
  // then 10 before the sprite's edge, so only the ramp's last ten entries are used.
  const int32_t start = FromFarSide() ? length_ - p : p - band_;
  *rampStart = start;
  *from = std::clamp(start, 0, length_);
  *to = std::clamp(start + int32_t(band_), 0, length_);
}

Rect SpriteGroupFadeAction::BandRect(int32_t from, int32_t to) const {
  const Rect& s = sourceRect_;
  if (Vertical()) return Rect{s.left, s.top + from, s.right, s.top + to};
  return Rect{s.left + from, s.top, s.left + to, s.bottom};
}

void SpriteGroupFadeAction::SaveBand() {
  Surface& surface = *bandSurface_;
  const std::vector<const SpriteGroupFadeAction*> met = BandsMet();
  for (int32_t y = bandRect_.top; y < bandRect_.bottom; ++y) {
    uint8_t* saved = save_->GetScanLine(y - bandRect_.top);
    const uint8_t* alpha = AlphaAt(surface, bandRect_.left, y);
    for (int32_t i = 0; i < bandRect_.Width(); ++i) saved[i] = alpha[size_t(i) * 4];
    // Under another band the surface holds that band's shading; the
    // picture's own alpha is what that band saved.
    for (const SpriteGroupFadeAction* other : met)
      for (int32_t x = bandRect_.left; x < bandRect_.right; ++x)
        if (other->BandHolds(x, y)) saved[x - bandRect_.left] = other->SavedAt(x, y);
  }
  // Registering happens after the reads, so BandsMet never sees this wipe's own saved bytes.
  BandsDrawn().push_back(this);
}

void SpriteGroupFadeAction::RestoreBand() {
  if (bandRect_.IsEmpty()) return;
  std::vector<SpriteGroupFadeAction*>& drawn = BandsDrawn();
  // This wipe is removed from the shared list even when its surface is gone, so no other wipe
  // reads a dead band.
  drawn.erase(std::remove(drawn.begin(), drawn.end(), this), drawn.end());
  if (bandSurface_) {
    Surface& surface = *bandSurface_;
    const std::vector<const SpriteGroupFadeAction*> met = BandsMet();
    for (int32_t y = bandRect_.top; y < bandRect_.bottom; ++y) {
      const uint8_t* saved = save_->GetScanLine(y - bandRect_.top);
      uint8_t* alpha = AlphaAt(surface, bandRect_.left, y);
      for (int32_t x = bandRect_.left; x < bandRect_.right; ++x, alpha += 4) {
        // Other bands' ramps are multiplied back in, so their shading stays until they restore it
        // themselves.
        uint8_t value = saved[x - bandRect_.left];
        // The bands still drawn keep their shading here.
        for (const SpriteGroupFadeAction* other : met)
          if (other->BandHolds(x, y)) value = ProductTable[value][other->RampAt(x, y)];
        *alpha = value;
      }
    }
  }
  // RepaintBand needs bandSurface_ to pick the sprites, so the link is reset only after it.
  RepaintBand(bandRect_);
  bandRect_ = Rect{};
  bandSurface_.Reset();
  bandList_.Reset();
}

void SpriteGroupFadeAction::RepaintBand(const Rect& rect) const {
  std::vector<Drawable*> showing;
  if (bandList_) showing = bandList_->Items();
  else if (sprite_ != nullptr) showing.push_back(sprite_);
  for (Drawable* drawable : showing) {
    auto* sprite = dynamic_cast<ImageSprite*>(drawable);
    // Only sprites that draw from the band's surface are repainted, and nothing is repainted once
    // that surface is gone.
    if (sprite == nullptr || sprite->GetSource() != bandSurface_.Get() || bandSurface_.Get() == nullptr) continue;
    Rect area = rect;
    sprite->InvalidateSourceRect(&area);
  }
}

void SpriteGroupFadeAction::ShadeBand() {
  Surface& surface = *bandSurface_;
  for (int32_t y = bandRect_.top; y < bandRect_.bottom; ++y) {
    uint8_t* alpha = AlphaAt(surface, bandRect_.left, y);
    for (int32_t x = bandRect_.left; x < bandRect_.right; ++x, alpha += 4) *alpha = ProductTable[*alpha][RampAt(x, y)];
  }
  RepaintBand(bandRect_);
}

void SpriteGroupFadeAction::Draw(uint32_t shapedTime) {
  // The 64-bit product keeps travel times shapedTime from overflowing. Example: travel 120,
  // duration 1000 and shaped 500 give p 60.
  const int32_t p = int32_t((uint64_t(uint32_t(travel_)) * shapedTime) / duration_);
  if (p <= 0 || p == lastEdge_) return;
  if (!drawn_) {
    drawn_ = true;
    sprite_->SetVisible(1);
  } else if (band_ != 0) {
    RestoreBand();
  }
  lastEdge_ = p;
  if (band_ != 0) {
    int32_t from = 0, to = 0, rampStart = 0;
    BandSpan(p, &from, &to, &rampStart);
    // Only a 32-bit surface has an alpha to shade: any other shows a hard
    // edge, which keeps the band's pace all the same, so that the wipe takes
    // as long on every picture.
    if (from < to && HasAlphaPlane(sprite_->GetSource())) {
      bandRect_ = BandRect(from, to);
      bandSurface_.Reset(sprite_->GetSource());
      bandList_.Reset(sprite_->OwningList());
      rampOrigin_ = (Vertical() ? sourceRect_.top : sourceRect_.left) + rampStart;
      SaveBand();
      ShadeBand();
    }
  }
  const int32_t shown = std::min(p, length_);
  // Past length the source rect no longer changes but the band still moves, so a repaint is
  // forced.
  if (p > length_) sprite_->SetChanged(1);
  Rect source = sourceRect_;
  switch (direction_) {
    case kFromLeft: source.right = source.left + shown; break;
    case kFromRight: source.left = source.right - shown; break;
    case kFromTop: source.bottom = source.top + shown; break;
    default: source.top = source.bottom - shown; break;
  }
  sprite_->SetSourceRect(&source);
  // Far-side wipes move the sprite so the shown part stays where it sits in the whole picture. For
  // example, 30 of 100 shown from the right puts the sprite at x_ + 70.
  if (direction_ == kFromRight) sprite_->SetPosition(x_ + length_ - shown, y_);
  if (direction_ == kFromBottom) sprite_->SetPosition(x_, y_ + length_ - shown);
}

void SpriteGroupFadeAction::FinishWipe() {
  if (sprite_ == nullptr) return;
  if (!drawn_) {
    sprite_->SetVisible(1);
    return;
  }
  sprite_->SetSourceRect(&sourceRect_);
  if (FromFarSide()) sprite_->SetPosition(x_, y_);
  if (band_ != 0) {
    RestoreBand();
    sprite_->SetChanged(1);
  }
  // Clearing drawn_ makes a later Stop only show the sprite again.
  drawn_ = false;
  sprite_->SetVisible(1);
}

LayerAction::Loss SpriteGroupFadeAction::LosingSprite(const Drawable& sprite) const {
  return sprite_ != nullptr && static_cast<const Drawable*>(sprite_) == &sprite ? Loss::Whole : Loss::None;
}

void SpriteGroupFadeAction::LetGoSprite(const Drawable& sprite) {
  if (sprite_ == nullptr || static_cast<const Drawable*>(sprite_) != &sprite) return;
  // The picture may outlive the sprite (another sprite shows it): it gets
  // its own alpha back.
  sprite_ = nullptr;
  RestoreBand();
}

}  // namespace orrivel
