/*
 * Gives the text buffer its pictures: a surface holding the fill, an optional bevel and the
 * visible characters; a thin caret surface that a timer task blinks; and a composition surface
 * showing the input method's unconfirmed text over the box. Create and CreateAlt go through Build,
 * which sizes the box from the font, makes both surfaces and their sprites, and adds the sprites
 * to a sprite list. Release undoes all of this, and a failing Build calls it. The base class calls
 * RedrawText and PlaceCaret after each edit, ShowCaret and HideCaretSprite on focus changes, and
 * DrawComposition from every Update. DrawComposition fetches the composition, redraws it only when
 * it changed, and fits it into the text area next to the caret.
 */
#include "scene/TextEntryControl.h"

#include <algorithm>
#include <vector>

#include "base/Cp932.h"
#include "base/ImeContext.h"
#include "base/TimerList.h"
#include "base/WrappingInt32.h"
#include "raster/SpriteList.h"
#include "scene/CaretBlinkTask.h"
#include "scene/ControlHost.h"
#include "scene/FontColourScope.h"
#include "text/Font.h"

namespace orrivel {
namespace {

// Sets the alpha byte to full for fills of the 32-bit surfaces.
uint32_t Opaque(uint32_t rgb) { return 0xFF000000u | (rgb & 0xFFFFFF); }

// Packs the font's effect colour into one RGB value for FontColourScope.
uint32_t EffectColourOf(const Font& font) {
  return uint32_t(font.effectRed) << 16 | uint32_t(font.effectGreen) << 8 | font.effectBlue;
}

// Marks the whole surface as changed on its sprite so the new pixels are shown.
void MarkShown(ImageSprite& sprite, Surface& surface) {
  Rect whole{0, 0, surface.GetWidth(), surface.GetHeight()};
  sprite.InvalidateSourceRect(&whole);
  sprite.SetChanged(1);
}

}  // namespace

TextEntryControl::~TextEntryControl() {
  // Leaves the host first, so the host holds no pointer to a control that is being taken apart.
  if (GetHost() != nullptr) GetHost()->RemoveControl(this);
  Release();
}

// --- creation ------------------------------------------------------------------------------

int32_t TextEntryControl::Create(SpriteList* list, int32_t order, int32_t x, int32_t y, Font* font, int32_t length,
                                 int32_t inset, bool border, TimerList* timers, int32_t group) {
  // Builds a single line, with no line count and no gap. length is the box's pixel length along
  // the text, not the byte limit, which stays at maxLength_.
  return Build(list, order, x, y, font, 0, length, inset, 0, border, timers, group);
}

int32_t TextEntryControl::CreateAlt(SpriteList* list, int32_t order, int32_t x, int32_t y, Font* font,
                                    int32_t lines, int32_t length, int32_t inset, int32_t lineGap, bool border,
                                    TimerList* timers, int32_t group) {
  // A box of several lines needs at least two lines; fewer return 1, the same as bad arguments.
  if (lines < 2) return 1;
  return Build(list, order, x, y, font, lines, length, inset, lineGap, border, timers, group);
}

int32_t TextEntryControl::Build(SpriteList* list, int32_t order, int32_t x, int32_t y, Font* font, int32_t lines,
                                int32_t length, int32_t inset, int32_t lineGap, bool border, TimerList* timers,
                                int32_t group) {
  // Returns 1 for bad arguments and 2 when anything cannot be made.
  if (list == nullptr || font == nullptr || length <= 0) return 1;
  // Clears any previous build, so a control can be created again.
  Release();
  if (!InitBuffer(font, lines, std::max(inset, 0), lineGap, border)) return 2;
  const int32_t height = font->PixelHeight();
  // Worked out wide: a script's inset, gap or line count may be anything,
  // and a box that cannot be held is refused as one that cannot be made.
  const int64_t frame = 2 * (int64_t(inset_) + (border ? 1 : 0));
  // With font height 16, gap 2, 3 lines, inset 2 and a border, frame is 6 and across is 18 * 2 +
  // 16 + 6 = 58. A single line gives 16 + 6 = 22.
  const int64_t wideAcross =
      lines > 0 ? (int64_t(height) + lineGap) * (lines - 1) + height + frame : int64_t(height) + frame;
  if (wideAcross < 1 || wideAcross > INT32_MAX) {
    Release();
    return 2;
  }
  const int32_t across = int32_t(wideAcross);
  // The along side comes from length and the across side from the lines.
  boxWidth_ = vertical_ ? across : length;
  boxHeight_ = vertical_ ? length : across;
  // The caret is a bar as long as the font height across the text and kCaretThickness along it.
  const int32_t caretWidth = vertical_ ? height : kCaretThickness;
  const int32_t caretHeight = vertical_ ? kCaretThickness : height;
  // Each failure releases whatever was made so far. Both surfaces are 32-bit.
  if (textSurface_.Create(boxWidth_, boxHeight_, 32, 0) != 0 || textSurface_.GetBits() == nullptr ||
      caretSurface_.Create(std::max(caretWidth, 1), std::max(caretHeight, 1), 32, 0) != 0 ||
      caretSurface_.GetBits() == nullptr) {
    Release();
    return 2;
  }
  textSurface_.SetHasAlpha(true);
  // The caret is filled once, in the text colour. The text surface starts fully transparent before
  // the fill and the bevel are drawn.
  caretSurface_.FillRect(Opaque(textColour_), nullptr);
  textSurface_.FillRect(0, nullptr);
  if (border_) DrawBevel();
  RedrawText();
  // Both sprites start at the box's corner; PlaceCaret moves the caret afterwards.
  if (textSprite_.SetImage(&textSurface_, nullptr, x, y) != 0 ||
      caretSprite_.SetImage(&caretSurface_, nullptr, x, y) != 0) {
    Release();
    return 2;
  }
  // The caret shows only once focus arrives through ShowCaret, and the composition only once there
  // is one.
  caretSprite_.SetVisible(0);
  compositionSprite_.SetVisible(0);
  spriteList_ = list;
  timers_ = timers;
  // The caret and the composition stand over the box: each goes in front
  // of the sprites of its order, and the list paints from the back.
  list->Add(&textSprite_, uint32_t(order), uint32_t(group));
  list->Add(&caretSprite_, uint32_t(order), uint32_t(group));
  // order_ and group_ are kept for the composition sprite, which joins the list only when a
  // composition appears.
  order_ = order;
  group_ = group;
  PlaceCaret();
  return 0;
}

void TextEntryControl::Release() {
  // Stops the blink task while timers_ is still set.
  HideCaretSprite();
  if (spriteList_ != nullptr) {
    spriteList_->Remove(&textSprite_);
    spriteList_->Remove(&caretSprite_);
    spriteList_->Remove(&compositionSprite_);
  }
  spriteList_ = nullptr;
  textSprite_.Reset();
  caretSprite_.Reset();
  compositionSprite_.Reset();
  textSurface_.FreeBuffers();
  caretSurface_.FreeBuffers();
  compositionSurface_.FreeBuffers();
  timers_ = nullptr;
  shownComposition_.clear();
  shownCursor_ = -1;
  boxWidth_ = boxHeight_ = 0;
  // The base part goes last: it frees the buffer and drops the font link.
  TextBufferControl::Release();
}

void TextEntryControl::DrawBevel() {
  const int32_t w = boxWidth_, h = boxHeight_;
  // One-pixel rows and columns on each edge: dark on the top and left, light on the bottom and
  // right.
  const Rect top{0, 0, w, 1}, left{0, 0, 1, h}, bottom{0, h - 1, w, h}, right{w - 1, 0, w, h};
  textSurface_.FillRect(kBevelDark, &top);
  textSurface_.FillRect(kBevelDark, &left);
  textSurface_.FillRect(kBevelLight, &bottom);
  textSurface_.FillRect(kBevelLight, &right);
}

// --- the control's sprites ---------------------------------------------------------------

void TextEntryControl::SetPosition(int32_t x, int32_t y) {
  // Only the text sprite moves directly. The caret follows through PlaceCaret, and the composition
  // is placed again on the next DrawComposition.
  textSprite_.SetPosition(x, y);
  PlaceCaret();
}

void TextEntryControl::SetVisible(bool show) {
  // A hidden box gives up focus and hover first, so the host never keeps either on an invisible
  // control.
  if (!show && GetHost() != nullptr) {
    if (GetHost()->IsFocused(this)) GetHost()->SetFocus(nullptr);
    if (GetHost()->IsHovered(this)) GetHost()->ClearHover();
  }
  textSprite_.SetVisible(show ? 1 : 0);
  if (!show) {
    HideCaretSprite();
    compositionSprite_.SetVisible(0);
  }
}

int32_t TextEntryControl::AttachToSpriteList(int32_t order, int32_t group, uint8_t option) {
  if (spriteList_ == nullptr) return 1;
  // A sprite already in the list only changes its order; otherwise both sprites are added again
  // with the new group.
  if (spriteList_->Find(&textSprite_) != nullptr) {
    spriteList_->SetOrder(&textSprite_, uint32_t(order), option);
    spriteList_->SetOrder(&caretSprite_, uint32_t(order), option);
    if (spriteList_->Find(&compositionSprite_) != nullptr)
      spriteList_->SetOrder(&compositionSprite_, uint32_t(order), option);
  } else {
    spriteList_->Add(&textSprite_, uint32_t(order), uint32_t(group));
    spriteList_->Add(&caretSprite_, uint32_t(order), uint32_t(group));
    group_ = group;
  }
  // The order is kept for a composition sprite that is added later.
  order_ = order;
  return 0;
}

void TextEntryControl::OnFocusLost(Control* next) {
  TextBufferControl::OnFocusLost(next);
  compositionSprite_.SetVisible(0);
  // Forgetting the shown composition makes the next DrawComposition rebuild it from scratch.
  shownComposition_.clear();
  shownCursor_ = -1;
}

// --- drawing ---------------------------------------------------------------------------------

void TextEntryControl::DrawCharacter(Surface* target, const std::string& text, int32_t along, int32_t across,
                                     int32_t width) {
  // Where the font puts the glyphs relative to its pen, so that the cell
  // lands at its place however the font is turned.
  Rect covered;
  // The bounds of a width-by-height cell as the font turns it, taken with the pen at 0, 0.
  font_->GetRotatedBounds(&covered, 0, 0, width, font_->PixelHeight());
  const int32_t left = vertical_ ? across : along, top = vertical_ ? along : across;
  // Subtracting the corner of the bounds moves the pen so that the cell's corner lands on the
  // wanted point.
  font_->DrawText(target, left - covered.left, top - covered.top, text.c_str(), nullptr, nullptr);
}

void TextEntryControl::RedrawText() {
  if (font_ == nullptr || !buffer_ || textSurface_.GetBits() == nullptr) return;
  const int32_t frame = border_ ? 1 : 0;
  // Only the inside is refilled, so the bevel stays.
  const Rect inner{frame, frame, boxWidth_ - frame, boxHeight_ - frame};
  textSurface_.FillRect(fillColour_, &inner);
  const int32_t first = inset_ + frame, end = first + AlongSpace();
  FontColourScope colours(*font_, textColour_, EffectColourOf(*font_));
  // A single line is drawn once, starting from scrollStart_.
  const int32_t lines = maxLines_ > 0 ? lineCount_ : 1;
  for (int32_t line = 0; line < lines; ++line) {
    int32_t along = first;
    const int32_t stop = maxLines_ > 0 ? LineEnd(line) : length_;
    for (int32_t pos = maxLines_ > 0 ? LineStart(line) : scrollStart_; pos < stop;) {
      const int32_t step = CharStep(pos, 1);
      const int32_t width = TextLength(pos, pos + step);
      // A character that would pass the text area ends the line, so nothing is drawn cut off.
      if (along + width > end) break;
      DrawCharacter(&textSurface_, CharacterText(pos), along, LineAcross(line), width);
      along += width;
      pos += step;
    }
  }
  MarkShown(textSprite_, textSurface_);
}

void TextEntryControl::PlaceCaret() {
  if (!buffer_ || caretSurface_.GetBits() == nullptr) return;
  // The caret goes at its offset along its line, on that line's cell across the box.
  const int32_t along = CaretAlong(), across = LineAcross(maxLines_ > 0 ? caretLine_ : 0);
  caretSprite_.SetPosition(ScreenX(along, across), ScreenY(along, across));
}

void TextEntryControl::ShowCaret() {
  if (caretSurface_.GetBits() == nullptr) return;
  PlaceCaret();
  caretSprite_.SetVisible(1);
  // There is at most one blink task, and the same period is given for the first tick and for the
  // repeats.
  if (timers_ == nullptr || blinkTask_ != nullptr) return;
  auto* task = new CaretBlinkTask(&caretSprite_);
  if (timers_->Add(task, CaretBlinkTask::kPeriodMs, CaretBlinkTask::kPeriodMs, 0) != 0) {
    // A task the timer list refused is deleted here. A task it took is stopped through its handle
    // in HideCaretSprite.
    delete task;
    return;
  }
  blinkTask_ = task;
  task->SetOwnerSlot(&blinkTask_);
}

void TextEntryControl::HideCaretSprite() {
  caretSprite_.SetVisible(0);
  // Stopping clears blinkTask_ through the task's owner slot.
  if (blinkTask_ != nullptr && timers_ != nullptr) timers_->Stop(blinkTask_->Handle());
  // Also cleared here for the case where there is no timer list.
  blinkTask_ = nullptr;
}

// --- the composition -------------------------------------------------------------------------

void TextEntryControl::FindCursorClause(int32_t cursor) {
  const int32_t length = int32_t(shownComposition_.size());
  // The default is the whole composition as one clause.
  clauseStart_ = 0;
  clauseEnd_ = length;
  std::vector<uint32_t> offsets;
  // Without a clause table the whole composition is one clause.
  if (ime_ == nullptr || !ime_->GetCompositionClauses(offsets) || offsets.size() < 2) return;
  for (size_t i = 0; i + 1 < offsets.size(); ++i) {
    // The offsets are clause boundaries: clause i runs from offsets[i] to offsets[i + 1], clamped
    // to the text. With offsets 0, 4, 8 and cursor 5, the clause is 4 to 8. A cursor in no clause
    // leaves the last clause chosen.
    const int32_t start = std::min(int32_t(offsets[i]), length), end = std::min(int32_t(offsets[i + 1]), length);
    clauseStart_ = start;
    clauseEnd_ = end;
    if (cursor >= start && cursor < end) return;
  }
}

bool TextEntryControl::DrawCompositionSurface() {
  const std::string& text = shownComposition_;
  const int32_t height = font_->PixelHeight();
  std::vector<int32_t> widths;
  int32_t total = 0;
  // First pass: measure each character as it will be drawn, with '@' doubled.
  for (size_t pos = 0; pos < text.size();) {
    const size_t step = cp932::CharLength(text, pos);
    const std::string unit = text[pos] == '@' ? "@@" : text.substr(pos, step);
    Size size{};
    font_->MeasureText(unit.c_str(), &size, nullptr, nullptr, false, nullptr);
    widths.push_back(size.width);
    total += size.width;
    pos += step;
  }
  // An empty or zero-height composition has nothing to show, and DrawComposition then leaves the
  // sprite as it was.
  if (total <= 0 || height <= 0) return false;
  // Sized to the text: a column of the font's height in vertical writing, a row otherwise.
  const int32_t w = vertical_ ? height : total, h = vertical_ ? total : height;
  if (compositionSurface_.Create(w, h, 32, 0) != 0 || compositionSurface_.GetBits() == nullptr) return false;
  FontColourScope colours(*font_, compositionColour_, EffectColourOf(*font_));
  int32_t along = 0;
  size_t index = 0;
  cursorAlong_ = 0;
  characterStarts_.clear();
  for (size_t pos = 0; pos < text.size(); ++index) {
    const size_t step = cp932::CharLength(text, pos);
    characterStarts_.push_back(along);
    // cursorAlong_ ends as the right edge of the last character that starts before the cursor.
    // With three 10-pixel single-byte characters and cursor 2, it is 20.
    if (int32_t(pos) < shownCursor_) cursorAlong_ = along + widths[index];
    const bool current = int32_t(pos) >= clauseStart_ && int32_t(pos) < clauseEnd_;
    const uint32_t back = current ? compositionColour_ : compositionBackColour_;
    // The current clause is drawn inverted: its background in the composition colour, its text in
    // the back colour.
    colours.SetText(current ? compositionBackColour_ : compositionColour_);
    const Rect cell = vertical_ ? Rect{0, along, height, along + widths[index]}
                                : Rect{along, 0, along + widths[index], height};
    compositionSurface_.FillRect(Opaque(back), &cell);
    DrawCharacter(&compositionSurface_, text[pos] == '@' ? "@@" : text.substr(pos, step), along, 0, widths[index]);
    along += widths[index];
    pos += step;
  }
  // One entry per character plus the total width, so each pair of adjacent entries bounds one
  // character.
  characterStarts_.push_back(along);
  return true;
}

TextEntryControl::CompositionView TextEntryControl::FitComposition() const {
  // The overlay never reaches past the box's text area: a composition that
  // does not fit after the caret starts earlier, over the text before the
  // caret, so the player still sees what is composed; one longer than the
  // whole area shows the whole characters that end at the composition
  // cursor, or as many after it as fit.
  CompositionView view;
  const int32_t total = vertical_ ? compositionSurface_.GetHeight() : compositionSurface_.GetWidth();
  const int32_t first = inset_ + (border_ ? 1 : 0);
  const int32_t room = std::max(AlongSpace(), 0);
  // When the composition is too long for the area, the shown window ends near the cursor and
  // starts on a character boundary.
  if (total > room && !characterStarts_.empty()) {
    const int32_t earliest = std::clamp(cursorAlong_ - room, 0, total);
    const auto start = std::lower_bound(characterStarts_.begin(), characterStarts_.end(), earliest);
    // With 10-pixel characters, total 200, room 100 and cursorAlong_ 150: earliest is 50 and start
    // is 50, the first start past 150 is 160, so 100 pixels from 50 are shown.
    const auto end = std::upper_bound(start, characterStarts_.end(), *start + room);
    view.from = *start;
    view.shown = end > start ? *(end - 1) - *start : 0;
  } else {
    view.shown = std::min(total, room);
  }
  // The overlay starts at the caret but slides back so the shown part ends inside the area. With
  // first 3, room 100 and shown 40, a caret at 80 draws at 63.
  view.along = std::clamp(CaretAlong(), first, first + room - view.shown);
  return view;
}

void TextEntryControl::DrawComposition() {
  if (ime_ == nullptr || font_ == nullptr || spriteList_ == nullptr) return;
  // A non-null FetchString counts as a change, and a null CurrentString means there is no
  // composition.
  const bool changed = ime_->FetchString() != nullptr;
  const char* text = ime_->CurrentString();
  if (text == nullptr) {
    if (!shownComposition_.empty()) {
      compositionSprite_.SetVisible(0);
      // Removed from the list so that it is added afresh, with the current order, when a
      // composition returns.
      spriteList_->Remove(&compositionSprite_);
    }
    shownComposition_.clear();
    shownCursor_ = -1;
    return;
  }
  const int32_t cursor = ime_->FetchedCursorPos();
  // Redrawn only when the text or its cursor differs or the fetch reported a change; otherwise
  // only the placement below runs.
  if (changed || cursor != shownCursor_ || shownComposition_ != text) {
    shownComposition_ = text;
    shownCursor_ = cursor;
    FindCursorClause(cursor);
    // On failure the previous picture stays as it was.
    if (!DrawCompositionSurface()) return;
    if (spriteList_->Find(&compositionSprite_) == nullptr) {
      // Reset before SetImage so that a sprite removed earlier starts clean.
      compositionSprite_.Reset();
      if (compositionSprite_.SetImage(&compositionSurface_, nullptr, 0, 0) != 0) return;
      // Same order as the text and the caret and added after them, so it stands in front of them.
      spriteList_->Add(&compositionSprite_, uint32_t(order_), uint32_t(group_));
    } else if (compositionSprite_.ReplaceSurface(&compositionSurface_) != 0) {
      return;
    }
    MarkShown(compositionSprite_, compositionSurface_);
  }
  // At the caret: to its right in horizontal writing, below it in vertical.
  const int32_t across = LineAcross(maxLines_ > 0 ? caretLine_ : 0);
  const CompositionView view = FitComposition();
  // When nothing fits, for example in a box with no room along the text, the overlay is hidden.
  if (view.shown <= 0) {
    compositionSprite_.SetVisible(0);
    return;
  }
  // Only the fitted window of the surface is shown.
  const Rect part = vertical_ ? Rect{0, view.from, compositionSurface_.GetWidth(), view.from + view.shown}
                              : Rect{view.from, 0, view.from + view.shown, compositionSurface_.GetHeight()};
  compositionSprite_.SetSourceRect(&part);
  const int32_t x = ScreenX(view.along, across), y = ScreenY(view.along, across);
  compositionSprite_.SetPosition(x, y);
  compositionSprite_.SetVisible(1);
  // The candidate list goes beside the composition, clear of it.
  const int32_t candidateX = vertical_ ? WrappingPlus(x, compositionSurface_.GetWidth()) : x;
  const int32_t candidateY = vertical_ ? y : WrappingPlus(y, compositionSurface_.GetHeight());
  // The input method is told only when the place moves or the text changed.
  if (changed || candidateX != candidateX_ || candidateY != candidateY_) {
    candidateX_ = candidateX;
    candidateY_ = candidateY;
    ime_->SetCandidatePos(candidateX, candidateY);
  }
}

}  // namespace orrivel
