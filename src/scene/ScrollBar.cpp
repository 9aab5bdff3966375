/*
 * Runs a scroll bar made of a track sprite, a thumb sprite and up to two ScrollBarButton arrows,
 * built from pictures by Create or from colours by CreateDrawn. Either build must be followed by
 * SetTrack, which lays the parts out, stretches capped pictures with ComposeAlong and derives the
 * thumb's length and the ranges 0..maximum_ for value_ and 0..trackLength_ for thumbOffset_.
 * SetValue and SetThumbOffset keep those two in proportion, move the thumb and tell the listener,
 * and pointer, wheel, action and keyboard input all move the bar through them. A failed build ends
 * in Release.
 */
#include "scene/ScrollBar.h"

#include <algorithm>
#include <new>

#include "base/ActionMap.h"
#include "base/InputDevice.h"
#include "base/TickSource.h"
#include "base/WrappingInt32.h"
#include "raster/SpriteList.h"
#include "raster/SurfaceDrawing.h"
#include "scene/ControlHost.h"

namespace orrivel {

namespace {

enum SoundSlot { kSoundActivate = 0, kSoundHover = 1, kSoundLeave = 2 };
constexpr uint8_t kPointerButton = 0;
constexpr uint8_t kWheelBack = 3, kWheelForward = 4;

struct Rgb {
  uint8_t r, g, b;
};

// Splits 0xAARRGGBB into its red, green and blue bytes and drops alpha: 0x80FF8040 gives 255, 128
// and 64.
Rgb ChannelsOf(uint32_t argb) { return {uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb)}; }

// Triples a dark channel and moves a brighter one two thirds of the way to 255: 60 gives 180, and
// 150 gives 220.
uint8_t Lighter(uint8_t c) { return c <= 255 / 3 ? uint8_t(c * 3) : uint8_t(c + (255 - c) * 2 / 3); }

// Right and bottom inclusive, as the bevel of a thumb cell is described.
void FillInclusive(Surface* s, int32_t left, int32_t top, int32_t right, int32_t bottom, Rgb c) {
  const Rect rect{left, top, right + 1, bottom + 1};
  if (!rect.IsEmpty()) s->FillRgb(c.r, c.g, c.b, &rect);
}

// Scales a by b / c in 64 bits; c is never 0 where it is called.
int32_t MulDiv(int32_t a, int32_t b, int32_t c) { return int32_t(int64_t(a) * b / c); }

// A value or offset moved by a script's step, held to the cells' range
// (the bar clamps it to its own range after).
int32_t HeldSum(int32_t a, int64_t b) { return int32_t(std::clamp<int64_t>(a + b, INT32_MIN, INT32_MAX)); }

}  // namespace

// --- arrow buttons ----------------------------------------------------------------------------------

bool ScrollBarButton::OnPointerButtons(int32_t, int32_t, InputDevice* pointer) {
  // A press while hovered activates once and sets the first repeat kFirstRepeatMs away. While the
  // button is held, each call past repeatTime_ activates again and sets the next repeat kRepeatMs
  // on, and a release returns the button to hover. Returns false unless the button is pressed or
  // has just become pressed.
  if (pointer == nullptr) return false;
  const uint32_t now = CurrentTickMs();
  if (GetState() == kHover && pointer->IsPressed(kPointerButton)) {
    SetState(kPressed);
    Activate();
    repeatTime_ = now + ScrollBar::kFirstRepeatMs;
    return true;
  }
  if (GetState() != kPressed) return false;
  if (!pointer->IsDown(kPointerButton)) {
    SetState(kHover);
  } else if (TickDiff(now, repeatTime_) >= 0) {
    Activate();
    repeatTime_ = now + ScrollBar::kRepeatMs;
  }
  return true;
}

// Steps the owning bar by its key step in this arrow's direction, as keys and the wheel do, before
// the base activation.
bool ScrollBarButton::Activate() {
  if (bar_ != nullptr) bar_->StepByKey(IsForward());
  return PushControl::Activate();
}

void ScrollBarButton::DrawFace(Surface* face, const Rect& cell, bool disabled) {
  auto arrow = [&](int32_t left, int32_t top, uint32_t rgb) {
    const Rgb c = ChannelsOf(rgb);
    const int32_t w = cell.Width(), h = cell.Height();
    // direction_ 0 and 1 are a vertical bar's back and forward arrows, and 2 and 3 a horizontal
    // bar's, as MakeArrows numbers them. Row r is 2r+1 pixels wide. With direction 0 the tip is at
    // the top; with 1 the rows run reversed, so the tip is at the bottom. With h = 16 there are 6
    // rows, from top + 5 to top + 10, the widest 11 pixels and centred at left + 7 when w = 16.
    if (direction_ < 2) {
      // Rows widen from a one-pixel tip.
      const int32_t n = (h + 2) / 3;
      const int32_t cx = left + (w % 2 == 0 ? w - 1 : w) / 2;
      for (int32_t r = 0; r < n; ++r) {
        const int32_t y = top + h / 3 + (direction_ == 0 ? r : n - 1 - r);
        FillInclusive(face, cx - r, y, cx + r, y, c);
      }
    } else {
      const int32_t n = (w + 2) / 3;
      const int32_t cy = top + (h % 2 == 0 ? h - 1 : h) / 2;
      for (int32_t r = 0; r < n; ++r) {
        const int32_t x = left + w / 3 + (direction_ == 2 ? r : n - 1 - r);
        FillInclusive(face, x, cy - r, x, cy + r, c);
      }
    }
  };
  // A disabled arrow is drawn white one pixel down and right, then grey at the cell's corner, so a
  // white edge shows below it.
  if (disabled) {
    arrow(cell.left + 1, cell.top + 1, 0xFFFFFF);
    arrow(cell.left, cell.top, 0x808080);
  } else {
    arrow(cell.left, cell.top, GetSecondColor());
  }
}

// --- the bar ----------------------------------------------------------------------------------------

ScrollBar::~ScrollBar() {
  // Leaves the host first. RemoveFromHost finds the arrows through back_ and forward_, and Release
  // destroys them, so the reverse order would leave both arrows listed in the host.
  RemoveFromHost();
  Release();
}

// Returns the bar to its unbuilt state. Offsets and value at -1 are the same mark SetTrack leaves
// when there is nothing to scroll, so SetValue and SetThumbOffset refuse until a later SetTrack.
// keyX_ and keyY_ at -1 mean no colour key for ApplyKey.
void ScrollBar::Release() {
  listener_ = nullptr;
  if (spriteList_ != nullptr) spriteList_->Remove(&thumbSprite_);
  thumbSprite_.Reset();
  thumbSurface_.FreeBuffers();
  thumbName_.clear();
  barName_.clear();
  trackSprite_.reset();
  trackSurface_.reset();
  thumbSource_.reset();
  trackSource_.reset();
  back_.reset();
  forward_.reset();
  spriteList_ = nullptr;
  drawn_ = false;
  keyX_ = keyY_ = -1;
  thumbOffset_ = trackLength_ = value_ = -1;
  thumbLength_ = maximum_ = 0;
  dragging_ = false;
}

int32_t ScrollBar::ButtonLength(const ScrollBarButton* button) const {
  if (button == nullptr) return 0;
  return vertical_ ? button->GetHeight() : button->GetWidth();
}

// Paints the drawn thumb's source: three cells for normal, hover and pressed, each t across the
// bar and 4 pixels along it, laid side by side across the axis as ShowCell expects. With the caps
// of 1 and 2 that CreateDrawn sets, ComposeAlong keeps the light edge and the double dark edge
// whole and repeats the one face pixel between them to any length.
bool ScrollBar::MakeDrawnThumb(int32_t t, uint32_t thumb, uint32_t hover, uint32_t pressed) {
  // The strip of three thumbs must be a picture's width: a thicker bar
  // cannot be made.
  if (t > INT32_MAX / 3) return false;
  thumbSource_.reset(new (std::nothrow) Surface);
  const int32_t w = vertical_ ? t : 4, h = vertical_ ? 4 : t;
  // On a vertical bar the strip is 3t wide and 4 tall, so a thickness of 10 gives 30 by 4. The
  // check above keeps 3t from overflowing.
  if (!thumbSource_ || thumbSource_->Create(vertical_ ? 3 * t : 4, vertical_ ? 4 : 3 * t, 32, 0) != 0) return false;
  thumbSource_->FillRect(0, nullptr);
  const Rgb face = ChannelsOf(thumb);
  const Rgb light{Lighter(face.r), Lighter(face.g), Lighter(face.b)};
  const Rgb dark{uint8_t(face.r >> 1), uint8_t(face.g >> 1), uint8_t(face.b >> 1)};
  const Rgb darker{uint8_t(face.r >> 2), uint8_t(face.g >> 2), uint8_t(face.b >> 2)};
  Surface* s = thumbSource_.get();
  const Rect inside{1, 1, w - 2, h - 2};
  s->FillRgb(face.r, face.g, face.b, &inside);
  for (int32_t i = 0; i < 3; ++i) {
    const int32_t cx = vertical_ ? i * t : 0, cy = vertical_ ? 0 : i * t;
    // The hover and pressed cells copy the normal cell's face, then blend their tint over it at
    // the tint's own alpha byte. For example, 0x40FFFFFF lays white at alpha 0x40.
    if (i > 0) {
      s->Copy(s, cx + 1, cy + 1, &inside, false);
      const uint32_t tint = i == 1 ? hover : pressed;
      const Rgb c = ChannelsOf(tint);
      const Rect glow{cx + 1, cy + 1, cx + w - 2, cy + h - 2};
      FillAlpha(s, c.r, c.g, c.b, uint8_t(tint >> 24), &glow);
    }
    FillInclusive(s, cx, cy, cx + w - 2, cy, light);
    FillInclusive(s, cx, cy + 1, cx, cy + h - 2, light);
    FillInclusive(s, cx, cy + h - 1, cx + w - 1, cy + h - 1, darker);
    FillInclusive(s, cx + w - 1, cy, cx + w - 1, cy + h - 2, darker);
    FillInclusive(s, cx + 1, cy + h - 2, cx + w - 2, cy + h - 2, dark);
    FillInclusive(s, cx + w - 2, cy + 1, cx + w - 2, cy + h - 3, dark);
  }
  const Rect first{0, 0, w, h};
  return thumbSprite_.SetImage(s, &first, 0, 0) == 0;
}

// Makes the back arrow, then the forward one, with direction codes 0 and 1 on a vertical bar and 2
// and 3 on a horizontal one. A picture bar skips an arrow it has no picture for, so it may have
// none, one or two; a drawn bar always makes both, each thickness by thickness. Returns 4 when the
// back arrow fails, allocation included, 5 when the forward arrow fails, and 0 otherwise.
int32_t ScrollBar::MakeArrows(bool vertical, const char* backImage, const char* forwardImage, uint32_t arrowColour,
                              uint32_t face, uint32_t highlight, int32_t thickness, bool hasDisabled, uint8_t blend,
                              uint8_t drawFlags, int32_t keyX, int32_t keyY, int32_t group) {
  const uint8_t backCode = vertical ? 0 : 2;
  for (int forward = 0; forward < 2; ++forward) {
    std::unique_ptr<ScrollBarButton>& button = forward ? forward_ : back_;
    const char* image = forward ? forwardImage : backImage;
    if (!drawn_ && image == nullptr) continue;
    button.reset(new (std::nothrow) ScrollBarButton(this, uint8_t(backCode + forward), arrowColour));
    int32_t result = 1;
    if (button) {
      if (drawn_) {
        button->SetFaceColor(face);
        button->SetHighlightColor(highlight);
        result = button->CreateWithText(spriteList_.Get(), order_, nullptr, nullptr, 0, 0, thickness, thickness, true, group);
      } else {
        result = button->CreateFromImage(spriteList_.Get(), order_, image, hasDisabled, true, 0, 0, blend, drawFlags, keyX,
                                         keyY, group);
      }
    }
    if (result != 0) return forward ? 5 : 4;
  }
  return 0;
}

// Builds a bar from colours alone. Returns 1 for no list or a thickness below kMinThickness, 2
// when the thumb fails, 3 when the track fails, 4 or 5 from MakeArrows, and 0 once built. Every
// failure after the first check ends in Release. The track is a 1-pixel slice without caps, which
// SetTrack repeats along the whole track.
int32_t ScrollBar::CreateDrawn(SpriteList* list, int32_t order, int32_t x, int32_t y, bool vertical, int32_t thickness,
                               uint32_t thumbColour, uint32_t trackColour, uint32_t hoverColour,
                               uint32_t pressedColour, uint32_t arrowColour, int32_t group) {
  if (list == nullptr || thickness < kMinThickness) return 1;
  Release();
  spriteList_ = list;
  order_ = order;
  drawn_ = true;
  vertical_ = vertical;
  thumbStartCap_ = 1, thumbEndCap_ = 2;
  if (!MakeDrawnThumb(thickness, thumbColour, hoverColour, pressedColour)) {
    Release();
    return 2;
  }
  trackSurface_.reset(new (std::nothrow) Surface);
  trackSprite_.reset(new (std::nothrow) ImageSprite);
  trackSource_.reset(new (std::nothrow) Surface);
  if (!trackSurface_ || !trackSprite_ || !trackSource_ ||
      trackSource_->Create(vertical ? thickness : 1, vertical ? 1 : thickness, 32, 0) != 0) {
    Release();
    return 3;
  }
  // A colour whose alpha byte is 0 is an opaque colour given without one
  // (as the opacity below reads it): its strip must hold opaque pixels too,
  // or the track's pixel test finds no bar under the pointer.
  trackSource_->FillRect(trackColour >> 24 == 0 ? trackColour | 0xFF000000u : trackColour, nullptr);
  trackStartCap_ = trackEndCap_ = 0;
  if (const int32_t result = MakeArrows(vertical, nullptr, nullptr, arrowColour, thumbColour, hoverColour, thickness,
                                        true, 0, 255, -1, -1, group);
      result != 0) {
    Release();
    return result;
  }
  drawn_ = true;
  x_ = x, y_ = y;
  trackStart_ = 0;
  // The thumb's origin sits past the back arrow, which is thickness long, so trackStart_ stays 0.
  originX_ = vertical ? 0 : thickness;
  originY_ = vertical ? thickness : 0;
  width_ = height_ = thickness;
  thumbCell_ = trackCell_ = thickness;
  hasDisabledCell_ = false;
  const uint8_t thumbAlpha = uint8_t(thumbColour >> 24), trackAlpha = uint8_t(trackColour >> 24);
  if (thumbAlpha != 0 && thumbAlpha != 255) thumbSprite_.SetOpacity(thumbAlpha);
  if (trackAlpha != 0 && trackAlpha != 255) trackSprite_->SetOpacity(trackAlpha);
  group_ = group;
  return 0;
}

// Builds a bar from pictures, each holding 3 state cells, or 4 with a disabled cell, side by side
// across the bar's axis. A picture with either cap set is loaded as a source for SetTrack to
// stretch; a picture without caps is shown at its own length. Returns 1 for no list or no thumb
// picture, 2 or 3 when the thumb or the track fails, and 4 or 5 from MakeArrows. Every failure
// after the first check ends in Release.
int32_t ScrollBar::Create(SpriteList* list, int32_t order, int32_t x, int32_t y, int32_t trackOriginX,
                          int32_t trackOriginY, const char* thumbImage, int32_t thumbStartCap, int32_t thumbEndCap,
                          const char* barImage, int32_t trackStartCap, int32_t trackEndCap,
                          const char* backArrowImage, const char* forwardArrowImage, bool hasDisabledCell,
                          bool vertical, uint8_t blend, uint8_t drawFlags, int32_t keyX, int32_t keyY,
                          int32_t group) {
  if (list == nullptr || thumbImage == nullptr) return 1;
  Release();
  spriteList_ = list;
  order_ = order;
  vertical_ = vertical;
  hasDisabledCell_ = hasDisabledCell;
  const int32_t cells = hasDisabledCell ? 4 : 3;
  auto fail = [this](int32_t code) {
    Release();
    return code;
  };
  // The thumb: straight into the shown surface, or a source to compose from.
  thumbStartCap_ = thumbStartCap, thumbEndCap_ = thumbEndCap;
  Surface* thumb = &thumbSurface_;
  if (thumbStartCap != 0 || thumbEndCap != 0) {
    thumbSource_.reset(new (std::nothrow) Surface);
    if (!thumbSource_) return fail(2);
    thumb = thumbSource_.get();
  }
  if (thumb->LoadImage(thumbImage, nullptr, 0, 0) != 0 || thumb->GetBits() == nullptr) return fail(2);
  // The cell is the picture's size across the axis divided by the cell count. A vertical thumb 64
  // by 40 with a disabled cell gives 16, and the sprite shows the first 16 by 40. A picture
  // narrower than the count gives 0 and fails.
  thumbCell_ = (vertical ? thumb->GetWidth() : thumb->GetHeight()) / cells;
  const Rect thumbFirst =
      vertical ? Rect{0, 0, thumbCell_, thumb->GetHeight()} : Rect{0, 0, thumb->GetWidth(), thumbCell_};
  if (thumbCell_ <= 0 || thumbSprite_.SetImage(thumb, &thumbFirst, 0, 0) != 0) return fail(2);
  thumbName_ = thumbImage;
  thumbSprite_.SetDrawMode(blend);
  thumbSprite_.SetOpacity(drawFlags);
  trackStartCap_ = trackStartCap, trackEndCap_ = trackEndCap;
  if (barImage != nullptr) {
    trackSurface_.reset(new (std::nothrow) Surface);
    trackSprite_.reset(new (std::nothrow) ImageSprite);
    if (!trackSurface_ || !trackSprite_) return fail(3);
    Surface* track = trackSurface_.get();
    if (trackStartCap != 0 || trackEndCap != 0) {
      trackSource_.reset(new (std::nothrow) Surface);
      if (!trackSource_) return fail(3);
      track = trackSource_.get();
    }
    if (track->LoadImage(barImage, nullptr, 0, 0) != 0 || track->GetBits() == nullptr) return fail(3);
    trackCell_ = (vertical ? track->GetWidth() : track->GetHeight()) / cells;
    width_ = track->GetWidth(), height_ = track->GetHeight();
    const Rect trackFirst =
        vertical ? Rect{0, 0, trackCell_, track->GetHeight()} : Rect{0, 0, track->GetWidth(), trackCell_};
    if (trackCell_ <= 0 || trackSprite_->SetImage(track, &trackFirst, 0, 0) != 0) return fail(3);
    barName_ = barImage;
    trackSprite_->SetDrawMode(blend);
    trackSprite_->SetOpacity(drawFlags);
  }
  if (const int32_t result = MakeArrows(vertical, backArrowImage, forwardArrowImage, 0, 0, 0, 0, hasDisabledCell,
                                        blend, drawFlags, keyX, keyY, group);
      result != 0)
    return fail(result);
  // The key is kept for pictures composed later. ApplyKey skips a surface without pixels, so a
  // picture still held as a source gets its key only when SetTrack composes it.
  keyX_ = keyX, keyY_ = keyY;
  ApplyKey(&thumbSurface_);
  ApplyKey(trackSurface_.get());
  x_ = x, y_ = y;
  trackStart_ = vertical ? trackOriginY : trackOriginX;
  originX_ = trackOriginX, originY_ = trackOriginY;
  if (vertical) {
    if (back_) originY_ = WrappingPlus(originY_, back_->GetHeight());
    width_ = trackCell_;
  } else {
    if (back_) originX_ = WrappingPlus(originX_, back_->GetWidth());
    height_ = trackCell_;
  }
  group_ = group;
  return 0;
}

// With keyY_ at 0 or more, the key is the colour of the pixel at (keyX_, keyY_). With keyY_
// negative and keyX_ other than -1, keyX_ itself is the colour: 0x00FF00 keys pure green. When
// both are -1, no key is set.
void ScrollBar::ApplyKey(Surface* surface) const {
  if (surface == nullptr || surface->GetBits() == nullptr) return;
  if (keyY_ >= 0) {
    surface->SetColorKeyAt(keyX_, keyY_);
  } else if (keyX_ != -1) {
    const Rgb key = ChannelsOf(uint32_t(keyX_));
    surface->SetColorKeyRgb(key.r, key.g, key.b);
  }
}

void ScrollBar::ShowComposed(ImageSprite& sprite, Surface* composed, const Rect& first) {
  // A new picture starts the sprite afresh: the way it was drawn (by the
  // picture's alpha, at the bar's opacity) is the bar's, and stays.
  const uint8_t mode = sprite.GetDrawMode(), opacity = sprite.GetOpacity();
  if (sprite.SetImage(composed, &first, 0, 0) != 0) return;
  sprite.SetDrawMode(mode);
  sprite.SetOpacity(opacity);
}

// Builds dst as src stretched to length along the axis, across the source's whole cross size so
// that every state cell is kept. The start cap is drawn once, the middle repeats with the last
// copy cut short, and the end cap sits flush at the far end. For example, with src 4 long, caps 1
// and 2 and length 10: the middle is 1 and room is 8, so the middle fills pixels 1 to 7 and the
// end cap fills 8 and 9. A middle of at least 1 keeps the loop advancing.
bool ScrollBar::ComposeAlong(Surface* dst, Surface* src, int32_t length, int32_t startCap, int32_t endCap) {
  const int32_t srcLength = vertical_ ? src->GetHeight() : src->GetWidth();
  const int32_t cross = vertical_ ? src->GetWidth() : src->GetHeight();
  if (length <= 0 || dst->Create(vertical_ ? cross : length, vertical_ ? length : cross, 32, 0) != 0) return false;
  dst->FillRect(0, nullptr);
  // A piece of the source along the axis, [from, from + count), drawn at at.
  auto piece = [&](int32_t from, int32_t count, int32_t at) {
    if (count <= 0) return;
    const Rect part = vertical_ ? Rect{0, from, cross, from + count} : Rect{from, 0, from + count, cross};
    dst->Copy(src, vertical_ ? 0 : at, vertical_ ? at : 0, &part, false);
  };
  piece(0, startCap, 0);
  const int32_t middle = std::max(srcLength - startCap - endCap, 1);
  const int32_t room = length - endCap;
  int32_t at = startCap;
  for (; at + middle <= room; at += middle) piece(startCap, middle, at);
  piece(startCap, room - at, at);
  piece(srcLength - endCap, endCap, length - endCap);
  return true;
}

// Lays the bar out for a length that includes the arrows, and sizes the thumb for visible out of
// total. Returns 1 with no list or a total of 0, 2 or 3 when the track or thumb can't be composed,
// -1 when there is nothing to scroll, and 0 otherwise. For example, length 200 with 16-pixel
// arrows gives a track of 168. With trackStart_ and endInset at 0, visible 25 of 100 gives a
// composed thumb of 42, maximum_ 75 and trackLength_ 126, and a value of 30 puts the thumb at
// offset 50.
int32_t ScrollBar::SetTrack(int32_t length, int32_t total, int32_t visible, int32_t value, int32_t endInset,
                            int32_t minimumMiddle) {
  if (spriteList_ == nullptr || total == 0) return 1;
  if (drawn_) endInset = 0;
  const int32_t trackLength =
      WrappingMinus(WrappingMinus(length, ButtonLength(back_.get())), ButtonLength(forward_.get()));
  // Without a track source, the bar's length is the track length. Its cross size comes from an
  // arrow, or, with no arrows, from the thumb plus its origin on both sides.
  if (trackSource_ == nullptr) {
    (vertical_ ? height_ : width_) = trackLength;
    const ScrollBarButton* button = back_ ? back_.get() : forward_.get();
    const int32_t thumbCross =
        vertical_ ? WrappingPlus(thumbSprite_.GetWidth(), WrappingTimes(2, originX_))
                  : WrappingPlus(thumbSprite_.GetHeight(), WrappingTimes(2, originY_));
    const int32_t cross =
        button != nullptr ? (vertical_ ? button->GetWidth() : button->GetHeight()) : thumbCross;
    (vertical_ ? width_ : height_) = cross;
  } else {
    if (!ComposeAlong(trackSurface_.get(), trackSource_.get(), trackLength, trackStartCap_, trackEndCap_)) return 2;
    // A composed picture takes the key again; a drawn bar has none.
    if (!drawn_) ApplyKey(trackSurface_.get());
    const Rect first = vertical_ ? Rect{0, 0, trackCell_, trackLength} : Rect{0, 0, trackLength, trackCell_};
    ShowComposed(*trackSprite_, trackSurface_.get(), first);
    (vertical_ ? height_ : width_) = trackLength;
    (vertical_ ? width_ : height_) = trackCell_;
  }
  state_ = kNormal;
  AttachToSpriteList(order_, group_, 1);
  const int32_t travel = WrappingMinus(trackLength, WrappingPlus(trackStart_, endInset));
  const int32_t least = WrappingPlus(WrappingPlus(std::max(minimumMiddle, 1), thumbStartCap_), thumbEndCap_);
  int32_t thumbLength = std::max(MulDiv(travel, visible, total), least);
  // With no room to move, or with everything visible, the thumb is hidden and the bar disabled.
  // thumbOffset_ -1 then makes SetValue and SetThumbOffset refuse, and Step only reports the end.
  if (thumbLength <= 0 || thumbLength >= travel || visible >= total) {
    // Nothing to scroll.
    thumbSprite_.SetVisible(0);
    value_ = thumbOffset_ = -1;
    SetEnabled(false);
    SetPosition(x_, y_);
    return -1;
  }
  // A range wider than a cell holds scrolls over the widest one.
  maximum_ = HeldSum(total, -int64_t(visible));
  if (thumbSource_) {
    if (!ComposeAlong(&thumbSurface_, thumbSource_.get(), thumbLength, thumbStartCap_, thumbEndCap_)) return 3;
    if (!drawn_) ApplyKey(&thumbSurface_);
    const Rect first = vertical_ ? Rect{0, 0, thumbCell_, thumbLength} : Rect{0, 0, thumbLength, thumbCell_};
    ShowComposed(thumbSprite_, &thumbSurface_, first);
  } else {
    // An uncapped thumb picture keeps its own length, so the proportional length above is dropped.
    thumbLength = vertical_ ? thumbSprite_.GetHeight() : thumbSprite_.GetWidth();
  }
  // A thumb picture as long as the travel still leaves one pixel to move
  // in, so that offsets and values never divide by zero.
  trackLength_ = std::max(WrappingMinus(travel, thumbLength), 1);
  thumbLength_ = thumbLength;
  value_ = std::clamp(value, 0, maximum_);
  thumbOffset_ = MulDiv(trackLength_, value_, maximum_);
  thumbSprite_.SetVisible(1);
  SetEnabled(true);
  SetState(0, kNormal);
  SetPosition(x_, y_);
  UpdateArrows();
  return 0;
}

int32_t ScrollBar::MoveToList(SpriteList* list) {
  if (spriteList_ == nullptr || list == nullptr || spriteList_->Find(&thumbSprite_) == nullptr) return 1;
  spriteList_->Remove(&thumbSprite_);
  if (trackSprite_) spriteList_->Remove(trackSprite_.get());
  spriteList_ = list;
  if (trackSprite_) list->Add(trackSprite_.get(), uint32_t(order_), uint32_t(group_));
  list->Add(&thumbSprite_, uint32_t(order_), uint32_t(group_));
  if (back_) back_->MoveToList(list);
  if (forward_) forward_->MoveToList(list);
  return 0;
}

// --- value ----------------------------------------------------------------------------------------------

void ScrollBar::MoveThumb() {
  const int32_t offset = std::max(thumbOffset_, 0);
  thumbSprite_.SetPosition(WrappingPlus(WrappingPlus(x_, originX_), vertical_ ? 0 : offset),
                           WrappingPlus(WrappingPlus(y_, originY_), vertical_ ? offset : 0));
}

void ScrollBar::Notify() {
  if (listener_ != nullptr) listener_->OnScrollValue(this, value_);
}

void ScrollBar::UpdateArrows() {
  const bool atStart = thumbOffset_ < 1 && value_ < 1;
  const bool atEnd = value_ >= maximum_;
  if (back_) back_->SetEnabled(!atStart);
  if (forward_) forward_->SetEnabled(atStart || !atEnd);
}

// Returns 1 for a bar not built or with nothing to scroll, -1 when the clamped value is unchanged,
// and 0 after moving. Only a change moves the thumb and tells the listener.
int32_t ScrollBar::SetValue(int32_t value) {
  if (spriteList_ == nullptr || thumbOffset_ < 0) return 1;
  value = std::clamp(value, 0, maximum_);
  if (value == value_) return -1;
  thumbOffset_ = MulDiv(trackLength_, value, maximum_);
  value_ = value;
  MoveThumb();
  Notify();
  UpdateArrows();
  return 0;
}

int32_t ScrollBar::SetThumbOffset(int32_t offset) {
  if (spriteList_ == nullptr || thumbOffset_ < 0) return 1;
  offset = std::clamp(offset, 0, trackLength_);
  if (offset == thumbOffset_) return -1;
  thumbOffset_ = offset;
  // Same return codes as SetValue. The value follows the offset in proportion and is truncated:
  // with maximum_ 75 and trackLength_ 126, offset 50 gives 29, not the 30 that produced offset 50.
  value_ = MulDiv(maximum_, offset, trackLength_);
  MoveThumb();
  Notify();
  UpdateArrows();
  return 0;
}

// Moves the value by one. On a bar with nothing to scroll, or at maximum_, a forward step tells
// the listener OnScrollPastEnd instead of moving. A back step at 0 changes nothing, since SetValue
// clamps it.
int32_t ScrollBar::Step(bool forward) {
  if (thumbOffset_ < 0) {
    if (forward && listener_ != nullptr) listener_->OnScrollPastEnd(this);
    return -1;
  }
  if (forward && value_ >= maximum_) {
    if (listener_ != nullptr) listener_->OnScrollPastEnd(this);
    return 0;
  }
  SetValue(value_ + (forward ? 1 : -1));
  return 0;
}

void ScrollBar::StepByKey(bool forward) {
  if (keyStep_ > 0) {
    SetValue(HeldSum(value_, forward ? int64_t(keyStep_) : -int64_t(keyStep_)));
  } else if (keyStep_ < 0) {
    // A negative step counts pixels of the thumb.
    SetThumbOffset(HeldSum(thumbOffset_, forward ? -int64_t(keyStep_) : int64_t(keyStep_)));
  } else {
    Step(forward);
  }
}

// --- looks -------------------------------------------------------------------------------------------------

void ScrollBar::SetDisplayFlag(bool flag) {
  plainHover_ = flag;
  for (ScrollBarButton* button : {back_.get(), forward_.get()})
    if (button != nullptr) button->SetDisplayFlag(flag);
  SetState(0, state_);
}

// Maps a state to the cell shown: hover counts as normal under the display flag, and disabled
// counts as cell 0 when there is no disabled cell. Any other state is its own cell number.
int32_t ScrollBar::ThumbCellOf(uint8_t state) const {
  if (state == kHover && plainHover_) return kNormal;
  // Pictures without a disabled cell (and drawn bars, whose thumb has
  // three cells) show the normal cell while disabled.
  if (state == kDisabled && (drawn_ || !hasDisabledCell_)) return 0;
  return state;
}

void ScrollBar::ShowCell(ImageSprite* sprite, int32_t cell, int32_t cellSize) {
  if (sprite == nullptr || sprite->GetSource() == nullptr) return;
  // The cells sit side by side across the axis, so the window moves in x on a vertical bar and in
  // y on a horizontal one; cell 2 of size 16 starts at 32.
  sprite->SetSourceOffset(vertical_ ? cell * cellSize : 0, vertical_ ? 0 : cell * cellSize);
}

int32_t ScrollBar::SetState(int32_t part, uint8_t state) {
  if (part == 1 || part == 2) {
    ScrollBarButton* button = part == 1 ? back_.get() : forward_.get();
    if (button == nullptr) return part;
    button->SetState(state);
    return 0;
  }
  state_ = state;
  const int32_t cell = ThumbCellOf(state);
  ShowCell(&thumbSprite_, cell, thumbCell_);
  // A drawn track has one cell.
  if (!drawn_) ShowCell(trackSprite_.get(), cell, trackCell_);
  return 0;
}

// Lays the parts out from (x, y): the back arrow at the corner, the track after the back arrow's
// length, the forward arrow after the track's width_ or height_, and then the thumb by its offset.
void ScrollBar::SetPosition(int32_t x, int32_t y) {
  x_ = x, y_ = y;
  const int32_t backLength = ButtonLength(back_.get());
  if (back_) back_->SetPosition(x, y);
  const int32_t trackX = vertical_ ? x : WrappingPlus(x, backLength);
  const int32_t trackY = vertical_ ? WrappingPlus(y, backLength) : y;
  if (trackSprite_) trackSprite_->SetPosition(trackX, trackY);
  if (forward_) {
    forward_->SetPosition(vertical_ ? x : WrappingPlus(trackX, width_), vertical_ ? WrappingPlus(trackY, height_) : y);
  }
  MoveThumb();
}

void ScrollBar::SetVisible(bool show) {
  if (!show) GiveUpFocusAndHover();
  if (back_) back_->SetVisible(show);
  if (forward_) forward_->SetVisible(show);
  if (trackSprite_) trackSprite_->SetVisible(show ? 1 : 0);
  if (thumbSprite_.GetSource() != nullptr) thumbSprite_.SetVisible(show && thumbOffset_ >= 0 ? 1 : 0);
}

bool ScrollBar::IsVisible() const {
  return trackSprite_ ? trackSprite_->IsVisible() : thumbSprite_.GetSource() != nullptr && thumbSprite_.IsVisible();
}

int32_t ScrollBar::AttachToSpriteList(int32_t order, int32_t group, uint8_t option) {
  if (spriteList_ == nullptr) return 1;
  for (ImageSprite* sprite : {trackSprite_.get(), &thumbSprite_}) {
    if (sprite == nullptr || sprite->GetSource() == nullptr) continue;
    if (spriteList_->Find(sprite) != nullptr) {
      spriteList_->SetOrder(sprite, uint32_t(order), option);
    } else {
      spriteList_->Add(sprite, uint32_t(order), uint32_t(group));
    }
  }
  order_ = order;
  group_ = group;
  return 0;
}

void ScrollBar::SetDrawFlags(uint8_t value) {
  thumbSprite_.SetOpacity(value);
  if (trackSprite_) trackSprite_->SetOpacity(value);
  if (back_) back_->SetDrawFlags(value);
  if (forward_) forward_->SetDrawFlags(value);
}

bool ScrollBar::SetEnabled(bool enable) {
  if (back_) back_->SetEnabled(enable);
  if (forward_) forward_->SetEnabled(enable);
  if (!Control::SetEnabled(enable)) return false;
  SetState(0, enable ? kNormal : kDisabled);
  return true;
}

bool ScrollBar::HitTest(int32_t x, int32_t y) {
  // A built track uses its sprite's own test. Otherwise the bar is the width_ by height_ box past
  // the back arrow, with its corner in 64 bits so that a position near the int range can't wrap.
  if (trackSprite_ && trackSprite_->GetSource() != nullptr) return trackSprite_->HitTest(x, y, pixelHit_);
  const int32_t backLength = ButtonLength(back_.get());
  const int64_t left = int64_t(x_) + (vertical_ ? 0 : backLength), top = int64_t(y_) + (vertical_ ? backLength : 0);
  return x >= left && x < left + width_ && y >= top && y < top + height_;
}

void ScrollBar::SetSounds(const char* activate, const char* hover, const char* leave, int32_t activateCode,
                          int32_t hoverCode, int32_t leaveCode) {
  sounds_[kSoundActivate].Set(activate, activateCode);
  sounds_[kSoundHover].Set(hover, hoverCode);
  sounds_[kSoundLeave].Set(leave, leaveCode);
}

// --- host ---------------------------------------------------------------------------------------------------

int32_t ScrollBar::AddToHost(ControlHost* host, int32_t index) {
  if (host == nullptr) return 1;
  // The bar's own host link says whether it is listed: a host's Clear (or a
  // removal of the bar alone) lets go of it without passing through here.
  if (GetHost() != nullptr) return -1;
  // A negative index appends all three. Otherwise back arrow, bar and forward arrow take
  // consecutive indices from index, such as 3, 4 and 5, or 3 and 4 with no back arrow. The bar's
  // own result is returned, and host_ records where RemoveFromHost must look.
  int32_t at = index;
  auto next = [&at]() { return at < 0 ? -1 : at++; };
  if (back_) host->AddControl(back_.get(), next());
  const int32_t result = int32_t(host->AddControl(this, next()));
  if (forward_) host->AddControl(forward_.get(), next());
  host_ = host;
  return result;
}

void ScrollBar::RemoveFromHost() {
  if (host_ == nullptr) return;
  if (back_) host_->RemoveControl(back_.get());
  host_->RemoveControl(this);
  if (forward_) host_->RemoveControl(forward_.get());
  host_ = nullptr;
}

// --- input ----------------------------------------------------------------------------------------------------

void ScrollBar::EndDrag() {
  if (!dragging_) return;
  dragging_ = false;
  if (GetHost() != nullptr) {
    GetHost()->SetPointerLocked(false);
    GetHost()->ForgetPointer();
  }
}

void ScrollBar::OnPointerMove(int32_t, int32_t) {
  if (state_ != kNormal) return;
  SetState(0, kHover);
  sounds_[kSoundHover].Play(GetHost(), kControlSoundHover);
}

void ScrollBar::OnPointerLeave() {
  EndDrag();
  if (state_ != kHover && state_ != kPressed) return;
  SetState(0, kNormal);
  sounds_[kSoundLeave].Play(GetHost(), kControlSoundLeave);
}

void ScrollBar::OnFocusGained(Control*, int32_t) {
  ControlHost* host = GetHost();
  const uint8_t mode = host != nullptr ? host->GetPointerMode() : 0;
  // In pointer mode 1 the focused bar moves the pointer to the middle of its track area and
  // changes no state. Otherwise it lights as if under the pointer, and mode 2 then parks the
  // pointer.
  if (mode == 1) {
    const int32_t backLength = ButtonLength(back_.get());
    host->SetPointerPos(WrappingPlus(WrappingPlus(x_, vertical_ ? 0 : backLength), width_ / 2),
                        WrappingPlus(WrappingPlus(y_, vertical_ ? backLength : 0), height_ / 2));
    return;
  }
  if (state_ == kNormal) {
    SetState(0, kHover);
    sounds_[kSoundHover].Play(host, kControlSoundHover);
  }
  if (mode == 2) host->ParkPointer();
}

void ScrollBar::OnFocusLost(Control*) {
  if (state_ == kHover || state_ == kPressed) SetState(0, kNormal);
}

bool ScrollBar::OnPointerButtons(int32_t x, int32_t y, InputDevice* pointer) {
  if (pointer == nullptr) return false;
  const uint32_t now = CurrentTickMs();
  const int32_t along = Along(x, y);
  // A press counts only on a lit bar with something to scroll. region_ records where along the
  // axis it fell: -1 before the thumb, 0 on it, 1 after it.
  if (state_ == kHover && pointer->IsPressed(kPointerButton) && thumbOffset_ >= 0) {
    const int64_t start = int64_t(OriginAlong()) + thumbOffset_;
    lastPointer_ = along;
    region_ = int8_t(along < start ? -1 : along < start + thumbLength_ ? 0 : 1);
    sounds_[kSoundActivate].Play(GetHost(), kControlSoundActivate);
    bool taken = true;
    bool drag = false;
    // Click mode 0 drags by the thumb and pages by one thumb length beside it, repeating while
    // held. A page that can't move leaves the press to the wheel checks below.
    if (clickMode_ == 0) {
      if (region_ == 0) {
        drag = true;
      } else if (SetThumbOffset(HeldSum(thumbOffset_, int64_t(region_) * thumbLength_)) == 0) {
        repeatTime_ = now + kFirstRepeatMs;
      } else {
        taken = false;  // on to the wheel below
      }
    } else {
      // Other modes centre the thumb under the pointer: with origin 16, thumb 42 and the pointer
      // at 100, the offset is 63. Mode 1 then drags only when the press was on the thumb; a press
      // beside it just jumps.
      SetThumbOffset(HeldSum(along, -(int64_t(OriginAlong()) + thumbLength_ / 2)));
      drag = !(clickMode_ == 1 && region_ != 0);
      if (!drag) region_ = 0;  // jumped: no paging follows
    }
    if (taken) {
      if (drag) {
        dragging_ = true;
        region_ = 0;
        if (GetHost() != nullptr) GetHost()->SetPointerLocked(true);
      }
      SetState(0, kPressed);
      return true;
    }
  } else if (state_ == kPressed) {
    if (!pointer->IsDown(kPointerButton)) {
      int32_t px = 0, py = 0;
      if (GetHost() != nullptr) GetHost()->GetPointerPos(&px, &py);
      SetState(0, GetHost() != nullptr && HitTest(px, py) ? kHover : kNormal);
      EndDrag();
    } else if (dragging_) {
      // The thumb follows the pointer's change along the axis. lastPointer_ moves only when the
      // thumb did, so at an end the thumb comes back as soon as the pointer returns past where it
      // stopped.
      if (along != lastPointer_ && SetThumbOffset(HeldSum(thumbOffset_, int64_t(along) - lastPointer_)) == 0)
        lastPointer_ = along;
    } else if (region_ != 0 && TickDiff(now, repeatTime_) >= 0) {
      // Each repeat pages once more. It carries on only while the thumb moved and the pointer
      // still lies beyond it on the same side; otherwise the state leaves pressed, which ends the
      // paging.
      const bool moved = SetThumbOffset(HeldSum(thumbOffset_, int64_t(region_) * thumbLength_)) == 0;
      const int64_t start = int64_t(OriginAlong()) + thumbOffset_;
      const bool sameSide = region_ < 0 ? along < start : along >= start + thumbLength_;
      if (moved && sameSide) {
        sounds_[kSoundActivate].Play(GetHost(), kControlSoundActivate);
        repeatTime_ = now + kRepeatMs;
      } else {
        int32_t px = 0, py = 0;
        if (GetHost() != nullptr) GetHost()->GetPointerPos(&px, &py);
        SetState(0, GetHost() != nullptr && HitTest(px, py) ? kHover : kNormal);
      }
    }
    return true;
  }
  if (pointer->IsPressed(kWheelBack)) {
    StepByKey(false);
    return true;
  }
  if (pointer->IsPressed(kWheelForward)) {
    StepByKey(true);
    return true;
  }
  return false;
}

// Takes one action per call, checked in order. First come the arrow actions for the bar's axis (0
// and 1 vertical, 2 and 3 horizontal). Then come page back and page forward, which are off at 0
// and move by one thumb length. Last come the keyboard's Home and End, which jump to either end.
bool ScrollBar::Update(ActionMap* actions) {
  if (actions == nullptr) return false;
  const uint32_t back = vertical_ ? 0 : 2, forward = vertical_ ? 1 : 3;
  if (actions->IsPressed(back)) {
    StepByKey(false);
    return true;
  }
  if (actions->IsPressed(forward)) {
    StepByKey(true);
    return true;
  }
  if (pageBack_ != 0 && actions->IsPressed(pageBack_)) {
    SetThumbOffset(HeldSum(thumbOffset_, -int64_t(thumbLength_)));
    return true;
  }
  if (pageForward_ != 0 && actions->IsPressed(pageForward_)) {
    SetThumbOffset(HeldSum(thumbOffset_, thumbLength_));
    return true;
  }
  InputDevice* keyboard = GetHost() != nullptr ? GetHost()->GetKeyboard() : nullptr;
  if (keyboard == nullptr) return false;
  if (keyboard->IsPressed(kKeyHome)) {
    SetThumbOffset(0);
    return true;
  }
  if (keyboard->IsPressed(kKeyEnd)) {
    SetThumbOffset(trackLength_);
    return true;
  }
  return false;
}

}  // namespace orrivel
