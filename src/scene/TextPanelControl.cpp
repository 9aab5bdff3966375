/*
 * A scrolling panel of text lines, drawn onto its own 32-bit surface and shown by one sprite, with
 * a companion scroll bar whose value is the scroll offset in pixels. Lines are kept as parallel
 * lists of texts and/or face names, and the first AppendLine fixes which of the two lists are
 * kept; with an icon image, each line also has a state byte drawn as an icon cell. Create builds
 * the surface, sprite and bar, and Attach adds the panel and its bar to a host. AppendLine and
 * Refresh resize the bar's track; pointer and key input set hovered_ and selected_, toggle states
 * and report the tag to the host. Every change repaints the whole surface through Redraw.
 */
#include "scene/TextPanelControl.h"

#include <cstdlib>
#include <new>

#include "base/ActionMap.h"
#include "base/InputDevice.h"
#include "base/WrappingInt32.h"
#include "raster/SpriteList.h"
#include "scene/ControlHost.h"
#include "text/Font.h"
#include "text/SurfaceText.h"

namespace orrivel {

namespace {
constexpr uint8_t kPointerButton = 0;
constexpr uint8_t kWheelBack = 3, kWheelForward = 4;
constexpr uint32_t kActionUp = 0, kActionDown = 1, kActionDecide = 4;
}  // namespace

// The bar never keeps the focus: it passes it on in the direction it arrived from (non-zero means
// next). When the host's call answers non-zero, the host's focus is cleared instead.
void TextPanelControl::PanelBar::OnFocusGained(Control*, int32_t direction) {
  ControlHost* host = GetHost();
  if (host == nullptr) return;
  if ((direction != 0 ? host->FocusNext() : host->FocusPrevious()) != 0) host->SetFocus(nullptr);
}

TextPanelControl::TextPanelControl() = default;

// Detach runs first, so the host lets go of the panel and the bar before the bar is released.
TextPanelControl::~TextPanelControl() {
  Detach();
  ReleaseContent();
}

// Returns the panel to its state before Create; Create calls it first and on each failure, so a
// failed Create leaves nothing behind. With font_ null, most operations answer 1 until a Create
// succeeds.
void TextPanelControl::ReleaseContent() {
  bar_.Release();
  if (spriteList_ != nullptr) spriteList_->Remove(&sprite_);
  sprite_.Reset();
  surface_.FreeBuffers();
  icons_.reset();
  states_.clear();
  hasStates_ = false;
  iconWidth_ = 0;
  texts_.clear();
  faces_.clear();
  hasTexts_ = hasFaces_ = false;
  font_ = nullptr;
  selected_ = hovered_ = savedHover_ = -1;
}

int32_t TextPanelControl::Create(SpriteList* list, int32_t order, Font* font, int32_t height, int32_t width,
                                 int32_t x, int32_t y, const char* thumbImage, int32_t thumbStartCap,
                                 int32_t thumbEndCap, int32_t barLength, int32_t barX, int32_t barY, uint8_t barBlend,
                                 const char* iconFile, int32_t lineSpacing, int32_t group) {
  // Results: 1 for bad arguments, 2 when the icon image fails, 3 when the surface fails, 0 on
  // success.
  if (list == nullptr || font == nullptr || thumbImage == nullptr || width <= 0) return 1;
  // Both caps plus one pixel of thumb must fit the bar; caps of 4 and 5 need a barLength of at
  // least 10. The sum is taken in 64 bits so it cannot wrap.
  if (int64_t(thumbStartCap) + 1 + thumbEndCap > barLength) return 1;
  ReleaseContent();
  spriteList_ = list;
  order_ = order;
  if (iconFile != nullptr) {
    icons_.reset(new (std::nothrow) Surface);
    if (!icons_ || icons_->LoadImage(iconFile, nullptr, 0, 0) != 0 || icons_->GetBits() == nullptr) {
      ReleaseContent();
      return 2;
    }
    hasStates_ = true;
    // The icon image holds four cells side by side, so a 64-pixel-wide image gives 16-pixel cells.
    // The panel widens by one cell, which keeps the requested width for the text.
    iconWidth_ = icons_->GetWidth() >> 2;
    width += iconWidth_;
  }
  lineHeight_ = font->PixelHeight();
  lineSpacing_ = lineSpacing;
  // A negative height counts lines: -h lines take h pitches minus the trailing spacing. With pitch
  // 20 and spacing 4, a height of -5 gives 5*20-4 = 96.
  if (height < 0) height = WrappingMinus(WrappingTimes(Pitch(), WrappingMinus(0, height)), lineSpacing_);
  // A result of zero or less fails with 3.
  if (height <= 0 || surface_.Create(width, height, 32, 0) != 0) {
    ReleaseContent();
    return 3;
  }
  surface_.FillRect(backColour, nullptr);
  sprite_.SetImage(&surface_, nullptr, x, y);
  sprite_.SetDrawMode(Drawable::kModeAlpha);
  // Without a bar the panel still shows and selects its lines.
  if (bar_.Create(list, order, barX, barY, 0, 0, thumbImage, thumbStartCap, thumbEndCap, nullptr, 0, 0, nullptr,
                  nullptr, true, true, barBlend, 255, -1, -1, group) == 0) {
    bar_.SetListener(this);
    // One line per arrow action or wheel notch: the value counts pixels.
    bar_.SetKeyStep(Pitch());
  }
  // The bar's offset is kept relative to the panel, so SetPosition moves the two together.
  barLength_ = barLength;
  barOffsetX_ = WrappingMinus(barX, x), barOffsetY_ = WrappingMinus(barY, y);
  AttachToSpriteList(order, group, 1);
  font_ = font;
  return 0;
}

// Answers -1 when the panel is already attached. With an index, the bar is added first and the
// panel is then inserted at that index; otherwise the panel is appended ahead of its bar.
int32_t TextPanelControl::Attach(ControlHost* host, int32_t index) {
  if (host == nullptr) return 1;
  if (host_ != nullptr) return -1;
  if (index < 0) {
    host->AddControl(this, -1);
    bar_.AddToHost(host, -1);
  } else {
    bar_.AddToHost(host, -1);
    host->AddControl(this, index);
  }
  host_ = host;
  return 0;
}

bool TextPanelControl::Detach() {
  if (host_ == nullptr) return false;
  bar_.RemoveFromHost();
  host_->RemoveControl(this);
  host_ = nullptr;
  return true;
}

// The texts give the count when they are kept, else the faces do.
int32_t TextPanelControl::LineCount() const { return int32_t(hasTexts_ ? texts_.size() : faces_.size()); }

int32_t TextPanelControl::AppendLine(const char* text, const char* face, bool refresh) {
  if (font_ == nullptr) return 1;
  // Only while neither list is kept does a call choose them, so a first call with both arguments
  // null appends nothing and the next call chooses again. Later, a null for a kept list stores an
  // empty string, and a value for a list that is not kept is dropped.
  if (!hasTexts_ && !hasFaces_) {
    hasTexts_ = text != nullptr;
    hasFaces_ = face != nullptr;
  }
  if (hasTexts_) texts_.emplace_back(text != nullptr ? text : "");
  if (hasFaces_) faces_.emplace_back(face != nullptr ? face : "");
  // Whichever list gives the count, every line has its state byte.
  if (hasStates_)
    while (int32_t(states_.size()) < LineCount()) states_.push_back(defaultState);
  // Passing false lets a caller append many lines and call Refresh once.
  if (refresh) Refresh();
  return 0;
}

void TextPanelControl::Refresh() {
  const int32_t n = LineCount();
  // Content height is n pitches less the trailing spacing: 3 lines at pitch 20 with spacing 4 give
  // 56. An empty panel uses its own height, so the bar has nothing to scroll.
  const int32_t content = n > 0 ? WrappingMinus(WrappingTimes(Pitch(), n), lineSpacing_) : GetHeight();
  bar_.SetTrack(barLength_, content, GetHeight(), 0, 0, 1);
  // Hover indices may now point at different lines, so both hovers are dropped.
  hovered_ = savedHover_ = -1;
  Redraw();
}

int32_t TextPanelControl::Select(int32_t index) {
  if (font_ == nullptr) return 1;
  // An index out of range clears the selection. A selected line is scrolled into view, and that
  // step redraws.
  if (index < 0 || index >= LineCount()) index = -1;
  selected_ = index;
  if (index >= 0) {
    ScrollIntoView(index);
  } else {
    Redraw();
  }
  return 0;
}

int32_t TextPanelControl::SetItemState(int32_t index, uint8_t state, bool redraw) {
  if (font_ == nullptr || !hasTexts_ || !hasStates_) return 1;
  if (index < 0 || index >= LineCount() || index >= StateCount()) return 2;
  states_[size_t(index)] = state;
  if (redraw) Redraw();
  return 0;
}

uint8_t TextPanelControl::GetItemState(int32_t index) const {
  if (font_ == nullptr || !hasStates_ || index < 0 || index >= LineCount() || index >= StateCount()) return 0;
  return states_[size_t(index)];
}

void TextPanelControl::ScrollIntoView(int32_t line) {
  const int32_t position = ScrollPosition();
  // top is the line's y within the view.
  const int32_t top = WrappingMinus(WrappingTimes(Pitch(), line), position);
  int32_t result = 1;
  if (top < 0) {
    result = bar_.SetValue(WrappingPlus(top, position));
  } else if (int64_t(top) + lineHeight_ > GetHeight()) {
    result = bar_.SetValue(WrappingPlus(WrappingMinus(top, GetHeight()), WrappingPlus(position, lineHeight_)));
  }
  // A moved bar has redrawn the panel through its listener.
  if (result != 0) Redraw();
}

void TextPanelControl::Redraw() {
  if (surface_.GetBits() == nullptr) return;
  surface_.FillRect(backColour, nullptr);
  if (hasTexts_ || hasFaces_) {
    const int32_t left = icons_ ? iconWidth_ : 0;
    const int32_t areaWidth = GetWidth() - left;
    const int32_t n = LineCount();
    const int32_t pitch = Pitch();
    // A negative bar value is treated as zero scroll.
    int32_t top = bar_.GetValue() < 0 ? 0 : -bar_.GetValue();
    for (int32_t i = 0; i < n && top < GetHeight(); ++i, top = WrappingPlus(top, pitch)) {
      if (top <= -lineHeight_) continue;
      if (i == selected_) surface_.FillBox(left, top, areaWidth, lineHeight_, selectColour);
      if (icons_ && hasStates_ && i < StateCount()) {
        // The cell is chosen as state non-zero ? 2 : 0, plus 1 when the pointer is on this line's
        // icon column (entry n+i).
        const int32_t cell = (states_[size_t(i)] != 0 ? 2 : 0) + (hovered_ == n + i ? 1 : 0);
        const Rect source{cell * iconWidth_, 0, (cell + 1) * iconWidth_, icons_->GetHeight()};
        // Centres the icon vertically: a line height of 16 with an icon height of 12 gives an
        // offset of 2.
        surface_.Copy(icons_.get(), 0, top + ((lineHeight_ - icons_->GetHeight()) >> 1), &source, false);
      }
      // The hover frame is a one-pixel outline, drawn only when the text part is hovered.
      if (hovered_ == i) {
        surface_.FillBox(left, top, areaWidth, 1, hoverColour);
        surface_.FillBox(left, top + lineHeight_ - 1, areaWidth, 1, hoverColour);
        surface_.FillBox(left, top, 1, lineHeight_, hoverColour);
        surface_.FillBox(left + areaWidth - 1, top, 1, lineHeight_, hoverColour);
      }
      // A panel whose font went draws its lines without text.
      if (font_ == nullptr) continue;
      // The font is shared, so each line sets its own face before it draws.
      if (hasFaces_) font_->SetFaceName(faces_[size_t(i)].c_str());
      if (hasTexts_ && !texts_[size_t(i)].empty())
        surface_.DrawFontText(left + 2, top, texts_[size_t(i)].c_str(), font_.Get());

    }
  }
  // Marks the sprite so that the new pixels are shown.
  sprite_.SetChanged(1);
}

// --- Control ----------------------------------------------------------------------------------------------

void TextPanelControl::SetPosition(int32_t x, int32_t y) {
  sprite_.SetPosition(x, y);
  bar_.SetPosition(WrappingPlus(x, barOffsetX_), WrappingPlus(y, barOffsetY_));
}

void TextPanelControl::SetVisible(bool show) {
  // Before hiding, the panel gives up its focus and hover.
  if (!show) GiveUpFocusAndHover();
  sprite_.SetVisible(show ? 1 : 0);
  bar_.SetVisible(show);
}

int32_t TextPanelControl::AttachToSpriteList(int32_t order, int32_t group, uint8_t option) {
  // Answers 1 until Create has given the sprite its image. A sprite already in the list is only
  // reordered.
  if (spriteList_ == nullptr || sprite_.GetSource() == nullptr) return 1;
  if (spriteList_->Find(&sprite_) != nullptr) {
    spriteList_->SetOrder(&sprite_, uint32_t(order), option);
  } else {
    spriteList_->Add(&sprite_, uint32_t(order), uint32_t(group));
  }
  order_ = order;
  group_ = group;
  return 0;
}

void TextPanelControl::SetDrawFlags(uint8_t value) {
  sprite_.SetOpacity(value);
  bar_.SetDrawFlags(value);
}

bool TextPanelControl::SetEnabled(bool enable) {
  if (!Control::SetEnabled(enable)) return false;
  // The bar comes back only when it has something to scroll.
  if (!enable || bar_.GetThumbOffset() >= 0) bar_.SetEnabled(enable);
  return true;
}

bool TextPanelControl::HitTest(int32_t x, int32_t y) {
  // Host coordinates; the right and bottom edges are summed in 64 bits to avoid wrapping.
  return sprite_.GetSource() != nullptr && x >= GetX() && int64_t(x) < int64_t(GetX()) + GetWidth() &&
         y >= GetY() && int64_t(y) < int64_t(GetY()) + GetHeight();
}

// --- input ---------------------------------------------------------------------------------------------------

int32_t TextPanelControl::EntryAt(int32_t x, int32_t y) const {
  const int32_t pitch = Pitch();
  // A spacing that eats the line height leaves nothing to point at.
  if (pitch <= 0 || x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight()) return -1;
  const int32_t line = int32_t((int64_t(ScrollPosition()) + y) / pitch);
  const int32_t n = LineCount();
  if (line >= n) return -1;
  // The icon column answers n+line, which keeps it apart from the text part of the same line.
  return icons_ && x < iconWidth_ ? n + line : line;
}

void TextPanelControl::OnPointerMove(int32_t x, int32_t y) {
  const int32_t entry = EntryAt(x, y);
  if (entry == hovered_) return;
  hovered_ = entry;
  Redraw();
}

void TextPanelControl::OnPointerLeave() {
  // The keys keep their hover while the panel has the focus.
  if (hovered_ < 0 || (GetHost() != nullptr && GetHost()->IsFocused(this))) return;
  hovered_ = -1;
  Redraw();
}

bool TextPanelControl::OnPointerButtons(int32_t, int32_t, InputDevice* pointer) {
  if (pointer == nullptr) return false;
  // The button activates whatever is hovered; with nothing hovered, ActivateEntry does nothing,
  // yet the press is still reported as handled.
  if (pointer->IsPressed(kPointerButton)) return ActivateEntry(hovered_), true;
  // Wheel notches go to the bar, whose key step is one pitch.
  if (pointer->IsPressed(kWheelBack) || pointer->IsPressed(kWheelForward)) return bar_.OnPointerButtons(0, 0, pointer);
  return false;
}

void TextPanelControl::ToggleState(int32_t line) {
  if (line < 0 || line >= StateCount()) return;
  uint8_t& state = states_[size_t(line)];
  // Any non-zero state becomes 0, and 0 becomes 1.
  state = state == 0 ? 1 : 0;
}

bool TextPanelControl::ActivateEntry(int32_t entry) {
  const int32_t n = LineCount();
  // An icon entry toggles its line's state only when states exist; without them it falls through
  // and fails.
  if (entry >= n && entry < 2 * n && hasStates_) {
    ToggleState(entry - n);
  } else if (entry >= 0 && entry < n) {
    selected_ = entry;
  } else {
    return false;
  }
  // The host hears of the activation only when the panel has a tag of 0 or more.
  if (GetTag() >= 0 && GetHost() != nullptr) GetHost()->SetSelected(GetTag());
  Redraw();
  return true;
}

int32_t TextPanelControl::HoveredLine() const {
  const int32_t n = LineCount();
  // Maps an icon entry back to its line; -1 stays -1.
  return hovered_ >= n ? hovered_ - n : hovered_;
}

void TextPanelControl::HoverLine(int32_t line) {
  // The key hover always sits on a line's text part.
  hovered_ = line;
  ScrollIntoView(line);
}

void TextPanelControl::OnFocusGained(Control*, int32_t) {
  // Restores the hover saved by OnFocusLost. Pointer mode 1 moves the pointer to the panel's
  // centre, and mode 2 parks it.
  hovered_ = savedHover_;
  ControlHost* host = GetHost();
  const uint8_t mode = host != nullptr ? host->GetPointerMode() : 0;
  if (mode == 1) {
    host->SetPointerPos(WrappingPlus(GetX(), sprite_.GetWidth() / 2), WrappingPlus(GetY(), sprite_.GetHeight() / 2));
  }
  if (mode == 2) host->ParkPointer();
  Redraw();
}

void TextPanelControl::OnFocusLost(Control*) {
  savedHover_ = hovered_;
  hovered_ = -1;
  Redraw();
}

bool TextPanelControl::Update(ActionMap* actions) {
  if (!hasTexts_ && !hasFaces_) return false;
  const int32_t n = LineCount();
  if (n == 0) return false;
  const int32_t line = HoveredLine();
  if (actions != nullptr) {
    if (actions->IsPressed(kActionUp)) {
      HoverLine(std::max(line - 1, 0));
      return true;
    }
    if (actions->IsPressed(kActionDown)) {
      HoverLine(std::min(line + 1, n - 1));
      return true;
    }
    if (actions->IsPressed(kActionDecide)) {
      ActivateEntry(hovered_);
      return true;
    }
    // Whole lines the view holds.
    const int32_t page = Pitch() > 0 ? WrappingMinus(GetHeight(), lineSpacing_) / Pitch() : 0;
    if (pageUpAction != 0 && actions->IsPressed(pageUpAction)) {
      HoverLine(int32_t(std::clamp<int64_t>(int64_t(line) - page, 0, n - 1)));
      return true;
    }
    if (pageDownAction != 0 && actions->IsPressed(pageDownAction)) {
      HoverLine(int32_t(std::clamp<int64_t>(int64_t(line) + page, 0, n - 1)));
      return true;
    }
  }
  InputDevice* keyboard = GetHost() != nullptr ? GetHost()->GetKeyboard() : nullptr;
  if (keyboard == nullptr) return false;
  if (keyboard->IsPressed(kKeyHome)) {
    hovered_ = 0;
    // As in ScrollIntoView, the panel redraws here only when the bar call answers non-zero.
    if (bar_.SetThumbOffset(0) != 0) Redraw();
    return true;
  }
  if (keyboard->IsPressed(kKeyEnd)) {
    hovered_ = n - 1;
    if (bar_.SetThumbOffset(bar_.GetTrackLength()) != 0) Redraw();
    return true;
  }
  // Space toggles the hovered line's state.
  if (keyboard->IsPressed(kKeySpace) && hasStates_ && hasTexts_ && line >= 0) {
    ToggleState(line);
    Redraw();
    return true;
  }
  return false;
}

}  // namespace orrivel
