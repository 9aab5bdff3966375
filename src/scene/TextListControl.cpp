/*
 * Draws a vertical list of text lines, each line one picture holding side-by-side cells (normal,
 * hover, and optionally pressed and disabled) shown through its own sprite, whose source offset
 * picks the cell. The background is either a plain fill of one colour and alpha or a frame: body,
 * header and footer pictures with optional masks, composed into surfaces that each line picture
 * copies before its text is drawn. Lines stack between optional header and footer strips, centred
 * vertically on an anchor point. Configure must set the sprite list and font before AddLine can
 * add lines, and every colour or frame change repaints all line pictures.
 */
#include "scene/TextListControl.h"

#include <algorithm>
#include <array>
#include <new>
#include <utility>

#include "base/WrappingInt32.h"
#include "raster/SpriteList.h"
#include "raster/SurfaceDrawing.h"
#include "scene/ControlHost.h"
#include "text/OutlineFont.h"

namespace orrivel {

namespace {

// The colours of a font that drawing a line changes and puts back.
struct SavedFontColour {
  // The font's plain text colour as red, green and blue bytes.
  uint8_t red, green, blue;
  // Whether an outline font had its gradient on, with its two gradient colours; both colours are 0
  // for other fonts.
  bool gradient;
  uint32_t top, bottom;

  // Only an OutlineFont reports a gradient; any other font is saved as its plain colour with the
  // gradient off.
  static SavedFontColour Of(Font& font) {
    auto* outline = dynamic_cast<OutlineFont*>(&font);
    return {font.textRed,
            font.textGreen,
            font.textBlue,
            outline != nullptr && outline->GradientEnabled(),
            outline != nullptr ? outline->GradientTop() : 0,
            outline != nullptr ? outline->GradientBottom() : 0};
  }
  // The plain colour always goes back; the gradient is set again only when it was on at the time
  // Of was called.
  void RestoreTo(Font& font) const {
    font.textRed = red, font.textGreen = green, font.textBlue = blue;
    if (gradient) static_cast<OutlineFont&>(font).SetGradient(1, top, bottom, 1);
  }
};

// Channels of a 0xRRGGBB value, e.g. 0x336699 gives red 0x33, green 0x66, blue 0x99.
uint8_t Red(uint32_t rgb) { return uint8_t(rgb >> 16); }
uint8_t Green(uint32_t rgb) { return uint8_t(rgb >> 8); }
uint8_t Blue(uint32_t rgb) { return uint8_t(rgb); }

}  // namespace

// The surface a frame part is measured by: its picture, else mask1, else mask2; null when the part
// has none of them.
Surface* TextListControl::FramePart::First() const {
  return set.picture != nullptr ? set.picture : set.mask1 != nullptr ? set.mask1 : set.mask2;
}

TextListControl::~TextListControl() {
  // Leaving the host first lets the hovered line go while it still exists.
  if (GetHost() != nullptr) GetHost()->RemoveControl(this);
  Clear();
  ReleaseFrame();
}

// --- geometry ------------------------------------------------------------------------------------

int32_t TextListControl::CellWidth() const {
  // A plain list uses the set line width; a frame divides its body width by its cell count, e.g.
  // 400 pixels over 4 cells gives 100, while a one-cell frame is one cell wide.
  if (!HasFrame()) return lineWidth_;
  const Surface* body = body_.First();
  return frameCells_ == 1 ? body->GetWidth() : body->GetWidth() / frameCells_;
}

// Never below 2, since a plain list and a one-cell frame still draw a normal and a hover cell.
int32_t TextListControl::CellCount() const { return HasFrame() && frameCells_ >= 2 ? frameCells_ : 2; }

int32_t TextListControl::LineHeight() const { return HasFrame() ? body_.First()->GetHeight() : lineHeight_; }

// E.g. line height 24 and spacing 4 give 28; with a header or footer strip it is 24.
int32_t TextListControl::Pitch() const {
  // Header and footer pictures join the lines edge to edge.
  return WrappingPlus(LineHeight(), header_ || footer_ ? 0 : lineSpacing_);
}

int32_t TextListControl::LineTop(int32_t index) const {
  return WrappingPlus(WrappingPlus(y_, HeaderHeight()), WrappingTimes(index, Pitch()));
}

// Out-of-range indexes give null rather than failing.
Surface* TextListControl::LinePicture(int32_t index) const {
  return index >= 0 && index < int32_t(pictures_.size()) ? pictures_[size_t(index)].get() : nullptr;
}

const ImageSprite* TextListControl::LineSprite(int32_t index) const {
  return index >= 0 && index < int32_t(sprites_.size()) ? sprites_[size_t(index)].get() : nullptr;
}

// --- Control -----------------------------------------------------------------------------------------

void TextListControl::PlaceStrip(ImageSprite* sprite, int32_t x, int32_t y) {
  // A strip made after the list was attached is not yet in the sprite list, so it is added with
  // the current order and flags before being shown.
  if (sprite == nullptr) return;
  if (spriteList_ != nullptr && spriteList_->Find(sprite) == nullptr)
    spriteList_->Add(sprite, uint32_t(order_), spriteFlags_);
  sprite->SetVisible(1);
  sprite->SetPosition(x, y);
}

void TextListControl::SetPosition(int32_t x, int32_t y) {
  // With no lines nothing moves and x_/y_ keep their old values.
  const int32_t n = LineCount();
  if (n == 0) return;
  x_ = x, y_ = y;
  PlaceStrip(headerSprite_.get(), x, y);
  for (int32_t i = 0; i < n; ++i) sprites_[size_t(i)]->SetPosition(x, LineTop(i));
  // The footer sits right under the last line's bottom edge, with no spacing added.
  PlaceStrip(footerSprite_.get(), x, WrappingPlus(LineTop(n - 1), LineHeight()));
}

// Nothing to lay out without lines; width and height then keep their values.
void TextListControl::Relayout() {
  const int32_t n = LineCount();
  if (n == 0) return;
  width_ = CellWidth();
  // E.g. line height 24, three lines at pitch 28, header 10, footer 6: 24 + 56 + 16 = 96, and the
  // top goes to anchorY_ - 48.
  height_ = WrappingPlus(WrappingPlus(LineHeight(), WrappingTimes(n - 1, Pitch())),
                         WrappingPlus(HeaderHeight(), FooterHeight()));
  // Centred on the anchor; an odd height puts the extra pixel below.
  SetPosition(anchorX_, WrappingMinus(anchorY_, height_ / 2));
}

void TextListControl::SetVisible(bool show) {
  if (LineCount() == 0) return;
  // Focus and hover are given up before hiding, so no hidden line stays active.
  if (!show) GiveUpFocusAndHover();
  if (headerSprite_) headerSprite_->SetVisible(show ? 1 : 0);
  for (auto& sprite : sprites_) sprite->SetVisible(show ? 1 : 0);
  if (footerSprite_) footerSprite_->SetVisible(show ? 1 : 0);
}

// The first line's sprite stands for the whole list.
bool TextListControl::IsVisible() const { return !sprites_.empty() && sprites_.front()->IsVisible(); }

// Returns 1 when there are no lines or no sprite list, else 0. Sprites already in the list are
// only reordered with `option`; sprites not in it are added under `group`, which also becomes the
// flags for sprites added later.
int32_t TextListControl::AttachToSpriteList(int32_t order, int32_t group, uint8_t option) {
  if (LineCount() == 0 || spriteList_ == nullptr) return 1;
  auto attach = [&](ImageSprite* sprite) {
    if (sprite == nullptr) return;
    if (spriteList_->Find(sprite) != nullptr) {
      spriteList_->SetOrder(sprite, uint32_t(order), option);
    } else {
      spriteList_->Add(sprite, uint32_t(order), uint32_t(group));
    }
  };
  attach(headerSprite_.get());
  for (auto& sprite : sprites_) attach(sprite.get());
  attach(footerSprite_.get());
  order_ = order;
  group_ = group;
  spriteFlags_ = uint32_t(group);
  return 0;
}

void TextListControl::SetDrawFlags(uint8_t value) {
  if (LineCount() == 0) return;
  if (headerSprite_) headerSprite_->SetOpacity(value);
  for (auto& sprite : sprites_) sprite->SetOpacity(value);
  if (footerSprite_) footerSprite_->SetOpacity(value);
}

// Opacity is read from the first line sprite; 0 with no lines.
uint8_t TextListControl::IsReady() const { return sprites_.empty() ? 0 : sprites_.front()->GetOpacity(); }

bool TextListControl::SetEnabled(bool enable) {
  // Nothing changes when the base control refuses the change.
  if (!Control::SetEnabled(enable)) return false;
  // A disabled list shows its disabled cells; pictures without one show
  // their normal cell rather than a cell they do not have.
  const int32_t offset = !enable && hasDisabledCell_ ? disabledOffset_ : 0;
  for (auto& sprite : sprites_) sprite->SetSourceOffset(offset, 0);
  return true;
}

// Widened to 64 bits so a box near the int32 limit cannot wrap and accept points outside it.
bool TextListControl::HitTest(int32_t x, int32_t y) {
  return LineCount() > 0 && IsVisible() && x >= x_ && int64_t(x) < int64_t(x_) + width_ && y >= y_ &&
         int64_t(y) < int64_t(y_) + height_;
}

// --- lines ------------------------------------------------------------------------------------------

void TextListControl::Clear() {
  // Clears line records and pictures but keeps the frame and the header and footer strips, which
  // are only hidden.
  TellPartsGoing();
  ClearRecords();
  sprites_.clear();  // before the pictures they show
  pictures_.clear();
  // A zero width also makes HitFrame and LineAt reject every point until a line is added.
  width_ = 0;
  if (headerSprite_) headerSprite_->SetVisible(0);
  if (footerSprite_) footerSprite_->SetVisible(0);
}

void TextListControl::ClearAndSetSpriteList(SpriteList* list) {
  Clear();
  spriteList_ = list;
}

// Always clears the lines first, so a call without a font (1) still leaves the list empty. Returns
// 0 otherwise.
int32_t TextListControl::Configure(SpriteList* list, int32_t order, int32_t x, int32_t y, int32_t lineWidth,
                                   int32_t lineHeight, int32_t lineSpacing, Font* font, uint32_t spriteFlags) {
  Clear();
  if (font == nullptr) return 1;
  anchorX_ = x, anchorY_ = y;
  spriteList_ = list;
  order_ = order;
  spriteFlags_ = spriteFlags;
  lineSpacing_ = lineSpacing;
  const bool widthChanged = lineWidth != lineWidth_;
  lineWidth_ = lineWidth;
  lineHeight_ = lineHeight;
  // A plain list with header or footer strips remakes them at the new width; SetLineSize's
  // Relayout finds no lines and does nothing.
  if (widthChanged && !HasFrame() && (headerHeight_ != 0 || footerHeight_ != 0))
    SetLineSize(lineWidth, lineHeight, headerHeight_, footerHeight_);
  font_ = font;
  return 0;
}

void TextListControl::FillPlain(Surface* surface, const Rect* rect) {
  // Background alpha in the top byte over the 24-bit colour, e.g. alpha 0x80 with 0x102030 gives
  // 0x80102030.
  surface->FillRect(uint32_t(backAlpha_) << 24 | (backColour_ & 0xFFFFFF), rect);
}

// A plain list fills the whole picture; a framed one copies the composed body at the left. Returns
// false when a copy fails.
bool TextListControl::PaintLineBackground(Surface* picture) {
  if (!HasFrame()) {
    FillPlain(picture, nullptr);
    return true;
  }
  if (picture->Copy(&bodyComposed_, 0, 0, nullptr, false) != 0) return false;
  // A one-cell frame serves both cells.
  if (frameCells_ == 1) return picture->Copy(&bodyComposed_, bodyComposed_.GetWidth(), 0, nullptr, false) == 0;
  return true;
}

// Returns 1 without a sprite list, font or text, and 2 when a surface or sprite cannot be made;
// until the record is appended, a failure leaves the list unchanged.
int32_t TextListControl::AddLine(const TextListLineArgs& line) {
  if (spriteList_ == nullptr || font_ == nullptr || line.text == nullptr) return 1;
  std::unique_ptr<TextListLine> record = MakeRecord(line);
  std::unique_ptr<Surface> picture(new (std::nothrow) Surface);
  if (!picture) return 2;
  const int32_t cellWidth = CellWidth();
  // Two cells of the plain fill or of a one-cell frame; else the frame
  // picture's own cells.
  const int32_t width = !HasFrame() || frameCells_ == 1 ? WrappingTimes(2, cellWidth) : body_.First()->GetWidth();
  if (cellWidth <= 0 || picture->Create(width, LineHeight(), 32, 0) != 0) return 2;
  if (!PaintLineBackground(picture.get())) return 2;
  // Taken before the record is appended, so it is the new line's index.
  const int32_t index = LineCount();
  DrawLineCells(picture.get(), index, record.get());
  std::unique_ptr<ImageSprite> sprite(new (std::nothrow) ImageSprite);
  const Rect first{0, 0, cellWidth, LineHeight()};
  // The sprite shows only the first cell; ShowLineCell and SetEnabled move its source offset to
  // the others.
  if (!sprite || sprite->SetImage(picture.get(), &first, 0, 0) != 0) return 2;
  sprite->SetDrawMode(Drawable::kModeAlpha);
  AppendMadeRecord(std::move(record));
  spriteList_->Add(sprite.get(), uint32_t(order_), spriteFlags_);
  pictures_.push_back(std::move(picture));
  sprites_.push_back(std::move(sprite));
  Relayout();
  return 0;
}

// --- drawing -------------------------------------------------------------------------------------------

void TextListControl::SetTextColour(uint32_t rgb, const uint32_t* gradient) {
  auto* outline = dynamic_cast<OutlineFont*>(font_.Get());
  if (outline != nullptr && outline->GradientEnabled()) {
    outline->SetGradient(1, gradient[0], gradient[1], 1);
    return;
  }
  font_->textRed = Red(rgb), font_->textGreen = Green(rgb), font_->textBlue = Blue(rgb);
}

void TextListControl::DrawLineText(Surface* picture, int32_t x, int32_t y, const std::string& text) {
  // Empty text draws nothing.
  if (text.empty()) return;
  // Outline fonts draw game text by their surface road.
  if (auto* outline = dynamic_cast<OutlineFont*>(font_.Get())) {
    outline->DrawTextToSurface(picture, x, y, text.c_str(), nullptr, nullptr);
  } else {
    font_->DrawText(picture, x, y, text.c_str(), nullptr, nullptr);
  }
}

void TextListControl::DrawLineCells(Surface* picture, int32_t index, const TextListLine* record) {
  const int32_t cells = CellCount();
  const int32_t cellWidth = CellWidth();
  const int32_t height = picture->GetHeight();
  // Mode 1 uses the highlight colour under the background alpha, mode 2 uses highlightColour as
  // full ARGB, any other non-zero mode the inverse of the background colour, e.g. 0x102030 becomes
  // 0xEFDFCF.
  if (highlightMode != 0) {
    const uint32_t alpha = uint32_t(backAlpha_) << 24;
    const uint32_t colour = highlightMode == 1   ? alpha | (highlightColour & 0xFFFFFF)
                            : highlightMode == 2 ? highlightColour
                                                 : alpha | (~backColour_ & 0xFFFFFF);
    // Every cell after the first but a disabled one.
    const int32_t boxes = cells - 1 - (hasDisabledCell_ && cells > 2 ? 1 : 0);
    for (int32_t c = 1; c <= boxes; ++c)
      picture->FillBox(WrappingPlus(WrappingTimes(c, cellWidth), marginLeft_), marginTop_,
                       WrappingMinus(WrappingMinus(cellWidth, marginRight_), marginLeft_),
                       WrappingMinus(WrappingMinus(height, marginBottom_), marginTop_), colour);
  }
  // A record with a negative value is judged by its index.
  const int32_t value = record != nullptr && record->value >= 0 ? record->value : index;
  const bool chosen = IsValueChosen(value);
  // The mark is copied at the picture's top-left, over the normal cell.
  if (chosen && mark_) picture->Copy(mark_.get(), 0, 0, nullptr, false);
  // Lines without text keep only their background, highlight and mark.
  if (font_ == nullptr || record == nullptr || record->text.empty()) return;

  // The font is shared, so its colours are saved here and put back after the last cell.
  const SavedFontColour saved = SavedFontColour::Of(*font_);
  const bool disabled = record->disabled;
  // Disabled outranks chosen, which outranks normal.
  const uint32_t firstRgb = disabled ? disabledColour_ : chosen ? chosenColour_ : normalColour_;
  const uint32_t* firstGradient = disabled ? disabledGradient_ : chosen ? chosenGradient_ : normalGradient_;
  const int32_t x = WrappingPlus(marginLeft_, textOffsetX), y = WrappingPlus(marginTop_, textOffsetY);
  SetTextColour(firstRgb, firstGradient);
  DrawLineText(picture, x, y, record->text);
  // A disabled line keeps its disabled colour in the hover cell.
  if (!disabled) SetTextColour(hoverColour_, hoverGradient_);
  DrawLineText(picture, WrappingPlus(cellWidth, x), y, record->text);
  // Cells after the hover cell are counted from 2: the pressed cell, if any, then the disabled
  // cell.
  int32_t next = 2;
  if (hasPressedCell_) {
    // The pressed cell keeps the hover colour (the disabled colour on a disabled line), shifted by
    // the press offset.
    DrawLineText(picture, WrappingPlus(WrappingPlus(WrappingTimes(next++, cellWidth), x), pressOffsetX),
                 WrappingPlus(y, pressOffsetY), record->text);
  }
  // The disabled cell repeats the first cell's colour.
  if (hasDisabledCell_ && !disabled) {
    SetTextColour(firstRgb, firstGradient);
    DrawLineText(picture, WrappingPlus(WrappingTimes(next, cellWidth), x), y, record->text);
  }
  saved.RestoreTo(*font_);
}

// Filling erases the text, so every line's cells are drawn again before its sprite is marked
// changed.
void TextListControl::RedrawPlain(bool rgbChanged, bool alphaChanged) {
  if (!rgbChanged && !alphaChanged) return;
  for (auto* part : {header_.get(), footer_.get()})
    if (part != nullptr) FillPlain(part, nullptr);
  if (headerSprite_) headerSprite_->SetChanged(1);
  if (footerSprite_) footerSprite_->SetChanged(1);
  for (int32_t i = 0; i < LineCount(); ++i) {
    FillPlain(pictures_[size_t(i)].get(), nullptr);
    DrawLineCells(pictures_[size_t(i)].get(), i, Record(i));
    sprites_[size_t(i)]->SetChanged(1);
  }
}

// Which mask is used depends on the mode: mask2 in mode 0, mask1 otherwise. With a mask, mode 0
// and only a colour change, the colour is replaced while the mask's alpha stays; any other change
// refills, takes the mask as alpha, scales it by the background alpha and, outside mode 0, draws
// the picture over it.
void TextListControl::ComposePart(const FramePart& part, Surface* composed, bool modeChanged, bool rgbChanged,
                                  bool alphaChanged) {
  if (composed == nullptr || composed->GetBits() == nullptr) return;
  const bool colourOnly = rgbChanged && !modeChanged && !alphaChanged;
  const uint32_t fill = uint32_t(backAlpha_) << 24 | (backColour_ & 0xFFFFFF);
  Surface* mask = frameMode_ == 0 ? part.set.mask2 : part.set.mask1;
  Surface* picture = part.set.picture;
  if (mask != nullptr) {
    if (frameMode_ == 0 && colourOnly) {
      composed->FillColorKeepAlpha(Red(fill), Green(fill), Blue(fill), nullptr);
    } else if (modeChanged || rgbChanged || alphaChanged) {
      // A change of alpha alone also needs the mask again: the alpha plane
      // is the mask scaled by it.
      composed->FillRect(fill, nullptr);
      composed->CopyAlphaPlane(mask, 0, 0, nullptr, false);
      if (backAlpha_ != 255) ApplyLevelTable(composed, backAlpha_, nullptr);
      if (frameMode_ != 0 && picture != nullptr) DrawComposite(composed, picture, 255, 0, 0, nullptr);
      composed->MarkAllDirty();
    }
    return;
  }
  // Without a mask only the picture is recopied, and only outside mode 0 after an alpha or mode
  // change; a colour change alone leaves it as it is.
  if (frameMode_ != 0 && (alphaChanged || modeChanged) && picture != nullptr) {
    composed->Copy(picture, 0, 0, nullptr, false);
    if (backAlpha_ != 255) ApplyLevelTable(composed, backAlpha_, nullptr);
    composed->MarkAllDirty();
  }
}

void TextListControl::ComposeAsDrawn(const FramePart& part, Surface* composed) {
  if (composed == nullptr || composed->GetBits() == nullptr) return;
  // The picture with its own alpha: the background's alpha scales it only
  // once the background is set to another.
  if (part.set.picture != nullptr) {
    composed->Copy(part.set.picture, 0, 0, nullptr, false);
  } else {
    composed->FillRect(0, nullptr);
  }
  // A mask shapes the background colour under the picture from the start.
  if ((frameMode_ == 0 ? part.set.mask2 : part.set.mask1) != nullptr) ComposePart(part, composed, true, true, true);
  composed->MarkAllDirty();
}

// Does nothing without a frame; the plain list is handled by RedrawPlain.
void TextListControl::RedrawFrame(bool modeChanged, bool rgbChanged, bool alphaChanged) {
  if (!HasFrame()) return;
  for (const auto& [part, composed] : ComposedParts())
    ComposePart(*part, composed, modeChanged, rgbChanged, alphaChanged);
  RepaintFromComposed();
}

// Header and footer strips may be null; ComposePart and ComposeAsDrawn skip a null target.
std::array<std::pair<const TextListControl::FramePart*, Surface*>, 3> TextListControl::ComposedParts() {
  return {{{&body_, &bodyComposed_}, {&headerFrame_, header_.get()}, {&footerFrame_, footer_.get()}}};
}

// The header and footer sprites show their composed strips directly, so marking them changed is
// enough; line pictures must copy the body again.
void TextListControl::RepaintFromComposed() {
  if (headerSprite_) headerSprite_->SetChanged(1);
  if (footerSprite_) footerSprite_->SetChanged(1);
  for (int32_t i = 0; i < LineCount(); ++i) {
    PaintLineBackground(pictures_[size_t(i)].get());
    DrawLineCells(pictures_[size_t(i)].get(), i, Record(i));
    sprites_[size_t(i)]->SetChanged(1);
  }
}

// Returns -1 when mode, colour and alpha are all unchanged, else 0. The colour is cut to 24 bits
// before the comparison, so an alpha byte in rgb is ignored.
int32_t TextListControl::SetBackground(uint8_t frameMode, uint32_t rgb, uint8_t alpha) {
  rgb &= 0xFFFFFF;
  const bool modeChanged = frameMode != frameMode_;
  const bool rgbChanged = rgb != backColour_;
  const bool alphaChanged = alpha != backAlpha_;
  if (!modeChanged && !rgbChanged && !alphaChanged) return -1;
  frameMode_ = frameMode, backColour_ = rgb, backAlpha_ = alpha;
  if (HasFrame()) {
    RedrawFrame(modeChanged, rgbChanged, alphaChanged);
  } else {
    RedrawPlain(rgbChanged, alphaChanged);
  }
  return 0;
}

// --- frame pictures --------------------------------------------------------------------------------

bool TextListControl::MakeStrip(int32_t width, int32_t height, std::unique_ptr<Surface>* surface,
                                std::unique_ptr<ImageSprite>* sprite) {
  // Both objects exist or neither: any failure resets both and returns false.
  surface->reset(new (std::nothrow) Surface);
  sprite->reset(new (std::nothrow) ImageSprite);
  if (!*surface || !*sprite || (*surface)->Create(width, height, 32, 0) != 0) {
    sprite->reset();
    surface->reset();
    return false;
  }
  (*surface)->FillRect(0, nullptr);
  if ((*sprite)->SetImage(surface->get(), nullptr, 0, 0) != 0) {
    sprite->reset();
    surface->reset();
    return false;
  }
  (*sprite)->SetDrawMode(Drawable::kModeAlpha);
  return true;
}

// Returns 1 for a non-positive width or height. Any frame is released, so the list becomes plain;
// a strip is made only for a positive height.
int32_t TextListControl::SetLineSize(int32_t lineWidth, int32_t lineHeight, int32_t headerHeight,
                                     int32_t footerHeight) {
  if (lineWidth <= 0 || lineHeight <= 0) return 1;
  ReleaseFrame();
  lineWidth_ = lineWidth, lineHeight_ = lineHeight;
  headerHeight_ = headerHeight, footerHeight_ = footerHeight;
  if (headerHeight > 0 && MakeStrip(lineWidth, headerHeight, &header_, &headerSprite_))
    FillPlain(header_.get(), nullptr);
  if (footerHeight > 0 && MakeStrip(lineWidth, footerHeight, &footer_, &footerSprite_))
    FillPlain(footer_.get(), nullptr);
  Relayout();
  return 0;
}

void TextListControl::ReleaseFrame() {
  // Cell flags are reset too, so a list with no frame draws only its two plain cells.
  TellPartsGoing();
  headerSprite_.reset();  // before the pictures they show
  footerSprite_.reset();
  header_.reset();
  footer_.reset();
  body_ = FramePart{};
  headerFrame_ = FramePart{};
  footerFrame_ = FramePart{};
  bodyComposed_.FreeBuffers();
  mark_.reset();
  frameCells_ = 0;
  hasHoverCell_ = false;
  hasPressedCell_ = hasDisabledCell_ = false;
  disabledOffset_ = 0;
}

// Allows 1 to 4 cells; a pressed or disabled cell needs at least 3, and only 4 cells hold both, in
// the order normal, hover, pressed, disabled.
int32_t TextListControl::CheckCells(int32_t cells, bool hasPressed, bool hasDisabled) {
  if (cells < 1 || cells > 4) return 1;
  if (cells < 3 && (hasPressed || hasDisabled)) return 1;
  if (cells == 3 && hasPressed && hasDisabled) return 1;
  return 0;
}

int32_t TextListControl::SetFrameFiles(int32_t cells, bool hasPressed, bool hasDisabled, const FrameFiles& body,
                                       const FrameFiles& header, const FrameFiles& footer) {
  if (CheckCells(cells, hasPressed, hasDisabled) != 0) return 1;
  // Returns 1 when the body names none of its three files.
  if (body.picture == nullptr && body.mask1 == nullptr && body.mask2 == nullptr) return 1;
  ReleaseFrame();
  // Null names are skipped; masks load as indexed images. Each loaded surface is owned by its
  // part's slot (0 picture, 1 mask1, 2 mask2).
  auto load = [](const char* name, bool indexed, FramePart* part, int slot, Surface** field) {
    if (name == nullptr) return true;
    std::unique_ptr<Surface> surface(new (std::nothrow) Surface);
    if (!surface) return false;
    const int result =
        indexed ? surface->LoadImageIndexed(name, nullptr, 0, 0) : surface->LoadImage(name, nullptr, 0, 0);
    if (result != 0 || surface->GetBits() == nullptr) return false;
    *field = surface.get();
    part->owned[slot] = std::move(surface);
    return true;
  };
  bool loaded = true;
  const std::pair<const FrameFiles*, FramePart*> parts[] = {
      {&body, &body_}, {&header, &headerFrame_}, {&footer, &footerFrame_}};
  for (const auto& [files, part] : parts) {
    // Short-circuits after the first failure, which then releases everything and returns 2.
    loaded = loaded && load(files->picture, false, part, 0, &part->set.picture) &&
             load(files->mask1, true, part, 1, &part->set.mask1) && load(files->mask2, true, part, 2, &part->set.mask2);
  }
  if (!loaded) {
    ReleaseFrame();
    return 2;
  }
  return ApplyFrame(cells, hasPressed, hasDisabled);
}

// The surfaces are only pointed to: the owned slots stay empty.
int32_t TextListControl::SetFrameSurfaces(int32_t cells, bool hasPressed, bool hasDisabled, const FrameSet& body,
                                          const FrameSet& header, const FrameSet& footer) {
  if (CheckCells(cells, hasPressed, hasDisabled) != 0) return 1;
  if (body.picture == nullptr && body.mask1 == nullptr && body.mask2 == nullptr) return 1;
  ReleaseFrame();
  body_.set = body;
  headerFrame_.set = header;
  footerFrame_.set = footer;
  return ApplyFrame(cells, hasPressed, hasDisabled);
}

int32_t TextListControl::ApplyFrame(int32_t cells, bool hasPressed, bool hasDisabled) {
  Surface* body = body_.First();
  // Returns 1 when the body has no bits or is narrower than its cell count, 3 when the composed
  // body cannot be made.
  if (body == nullptr || body->GetBits() == nullptr || body->GetWidth() < cells) {
    ReleaseFrame();
    return 1;
  }
  if (bodyComposed_.Create(body->GetWidth(), body->GetHeight(), 32, 0) != 0) {
    ReleaseFrame();
    return 3;
  }
  bodyComposed_.FillRect(0, nullptr);
  frameCells_ = cells;
  hasHoverCell_ = cells > 1;
  hasPressedCell_ = hasPressed;
  hasDisabledCell_ = hasDisabled;
  // E.g. a 400-pixel body of 4 cells with a disabled cell gives 300.
  disabledOffset_ = hasDisabled ? body->GetWidth() / cells * (cells - 1) : 0;
  // frameCells_ is set first, so this is already the frame's cell width.
  lineWidth_ = CellWidth();
  lineHeight_ = body->GetHeight();
  // Header and footer take the size of their pictures; strips made before
  // are replaced.
  TellPartsGoing();
  // A header or footer height changes only when its strip could be made.
  if (Surface* first = headerFrame_.First();
      first != nullptr && MakeStrip(first->GetWidth(), first->GetHeight(), &header_, &headerSprite_))
    headerHeight_ = first->GetHeight();
  if (Surface* first = footerFrame_.First();
      first != nullptr && MakeStrip(first->GetWidth(), first->GetHeight(), &footer_, &footerSprite_))
    footerHeight_ = first->GetHeight();
  // The lines copy the frame picture whole, as it was drawn.
  for (const auto& [part, composed] : ComposedParts()) ComposeAsDrawn(*part, composed);
  RepaintFromComposed();
  Relayout();
  return 0;
}

// Returns 1 for a null name or a failed load, and then no mark is kept.
int32_t TextListControl::LoadMarkImage(const char* file) {
  mark_.reset(new (std::nothrow) Surface);
  if (!mark_ || file == nullptr || mark_->LoadImage(file, nullptr, 0, 0) != 0 || mark_->GetBits() == nullptr) {
    mark_.reset();
    return 1;
  }
  return 0;
}

// --- cells and hits -------------------------------------------------------------------------------

void TextListControl::ShowLineCell(int32_t index, uint8_t state) {
  if (index < 0 || index >= int32_t(sprites_.size())) return;
  ImageSprite* sprite = sprites_[size_t(index)].get();
  // Sprites are moved only when no header or footer strip is joined to them.
  const bool loose = !header_ && !footer_;
  int32_t cell = state;
  if (state == kPressed && !hasPressedCell_) {
    // No pressed cell: the hover cell, pushed by the press offset.
    cell = 1;
    // Without a pressed cell, only the sprite moves by the press offset, and a lower state puts it
    // back.
    if (loose) sprite->SetPosition(WrappingPlus(x_, pressOffsetX), WrappingPlus(LineTop(index), pressOffsetY));
  } else if (state < kPressed && loose) {
    sprite->SetPosition(x_, LineTop(index));
  }
  sprite->SetSourceOffset(WrappingTimes(cell, CellWidth()), 0);
}

// Returns 0 with no sprite at that index, else 1 with the point filled in.
int32_t TextListControl::GetLineCentre(int32_t index, int32_t* x, int32_t* y) const {
  const ImageSprite* sprite = LineSprite(index);
  if (sprite == nullptr) return 0;
  *y = WrappingPlus(sprite->GetY(), sprite->GetHeight() / 2);
  // Toward the text's left edge on a bare list, else toward the right
  // margin; kept on the band where the pointer hovers lines, so that the
  // pointer moved there does hover the line.
  const int32_t textRight = WrappingMinus(width_, marginRight_);
  // E.g. margins 12 left and 20 right, width 200: textRight is 180; a bare list gives 4, clamped
  // to 12; otherwise 186, clamped to 180.
  const int32_t x0 = frameMode_ == 0 && backAlpha_ == 0 ? WrappingMinus(marginLeft_, 8)
                                                        : WrappingPlus(textRight, marginRight_ / 4 + 1);
  *x = WrappingPlus(sprite->GetX(), std::clamp(x0, marginLeft_, std::max(marginLeft_, textRight)));
  return 1;
}

int32_t TextListControl::LineAt(int32_t x, int32_t y) const {
  const int32_t n = LineCount();
  if (IsPointerIdle() || n == 0) return -1;
  if (x < marginLeft_ || int64_t(x) > int64_t(width_) - marginRight_) return -1;
  // In 64 bits, so a large y cannot wrap when the header is taken off.
  const int64_t inLines = int64_t(y) - HeaderHeight();
  const int32_t pitch = Pitch();
  if (inLines < 0 || inLines > INT32_MAX || pitch <= 0) return -1;
  const int32_t line = int32_t(inLines) / pitch;
  const int32_t inside = int32_t(inLines) - line * pitch;
  if (line >= n || inside < marginTop_ || int64_t(inside) >= int64_t(LineHeight()) - marginBottom_) return -1;
  return IsLineDisabled(line) ? -1 : line;
}

// Coordinates are inside the list. Points over the text area are never frame; elsewhere the pixel
// under the point counts when its alpha reaches dragAlpha.
bool TextListControl::HitFrame(int32_t x, int32_t y) const {
  const int32_t n = LineCount();
  if (!body_.Any() || n == 0) return false;
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
  const int32_t headerHeight = HeaderHeight(), footerHeight = FooterHeight();
  if (x >= marginLeft_ && int64_t(x) < int64_t(width_) - marginRight_ &&
      int64_t(y) >= int64_t(marginTop_) + headerHeight && int64_t(y) < int64_t(height_) - marginBottom_ - footerHeight)
    return false;
  uint32_t pixel = 0;
  const int64_t footerTop = int64_t(height_) - footerHeight;
  const int32_t pitch = Pitch();
  if (y < headerHeight) {
    pixel = header_->GetPixel(x, y);
  } else if (y >= footerTop) {
    pixel = footer_->GetPixel(x, int32_t(y - footerTop));
  } else {
    // A spacing that takes the whole line height back leaves no lines to hit.
    if (pitch <= 0) return false;
    const int32_t inBody = y - headerHeight;
    const int32_t line = inBody / pitch;
    const int32_t inside = inBody - line * pitch;
    if (line >= n || inside >= LineHeight()) return false;
    const ImageSprite& sprite = *sprites_[size_t(line)];
    // Read at the sprite's current source offset, so the cell on show is the one tested.
    pixel = pictures_[size_t(line)]->GetPixel(WrappingPlus(sprite.GetSourceRect().left, x), inside);
  }
  return (pixel >> 24) >= dragAlpha;
}

}  // namespace orrivel
