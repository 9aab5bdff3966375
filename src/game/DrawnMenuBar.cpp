/*
 * Draws a menu bar, and the pop-up of its open item, into pixel pictures that the screen presenter
 * shows over or above a window, and runs the loop in which the player works the menu. Arrange
 * measures the items with a font loaded on first use into a layout; Paint draws from it and keeps
 * it in layout_, which OnPointer then hit-tests, so a click is judged against the last picture
 * painted. The state shared by these steps (selected_, open_, highlighted_, pressed_, chosen_ and
 * tracking_) is touched under mutex_, since Track waits unlocked while other frames look at the
 * bar. ShowBar repaints only when something shown has changed; Track resets the state, feeds keys
 * and pointer messages to OnKey and OnPointer until one of them ends the menu, and returns the id
 * chosen, or 0.
 */
#include "game/DrawnMenuBar.h"

#include <algorithm>
#include <utility>

#include "platform/Backend.h"
#include "platform/Messages.h"
#include "platform/TextCodec.h"
#include "text/OutlineFont.h"

namespace orrivel {

using platform::Menu;
using platform::MenuItem;
using platform::Point;

namespace {

// The dialogs' colours.
constexpr uint32_t kFace = 0xFFD4D0C8;
constexpr uint32_t kLight = 0xFFFFFFFF;
constexpr uint32_t kShadow = 0xFF808080;
constexpr uint32_t kDark = 0xFF404040;
constexpr uint32_t kHighlight = 0xFF316AC5;
constexpr uint32_t kTextRgb = 0x000000;
constexpr uint32_t kGreyTextRgb = 0x808080;
constexpr uint32_t kHighlightTextRgb = 0xFFFFFF;
constexpr char kFaceName[] = "ＭＳ Ｐゴシック";

// Room around a bar item's text, and inside the pop-up.
constexpr int32_t kBarPadding = 7;
constexpr int32_t kPopupBorder = 3;
constexpr int32_t kPopupTextLeft = 20;
constexpr int32_t kShortcutGap = 24;
constexpr int32_t kPopupTextRight = 16;

// Empty or inverted rectangles are skipped, so FillBox never gets a zero or negative size.
void Fill(Surface& s, const Rect& r, uint32_t argb) {
  if (r.IsEmpty()) return;
  s.FillBox(r.left, r.top, r.Width(), r.Height(), argb);
}

// Half-open: the right and bottom edges are outside, so neighbouring items never both contain a
// point.
bool Inside(const Rect& r, Point p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// A separator is an item with no id, no children and no text.
bool IsSeparator(const MenuItem& item) { return item.id == 0 && item.children.empty() && item.text.empty(); }

// The words of a 32-bit surface as 0x00RRGGBB.
std::vector<uint32_t> Words(Surface& picture) {
  const int32_t width = picture.GetWidth(), height = picture.GetHeight();
  std::vector<uint32_t> words(size_t(width) * height);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = picture.GetScanLine(y);
    for (int32_t x = 0; x < width; ++x) {
      const uint8_t* p = row + size_t(x) * 4;
      // Each pixel's fourth byte is dropped, so the top byte of every word is zero.
      words[size_t(y) * width + x] = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    }
  }
  return words;
}

// Both client and non-client pointer messages are included, since the bar may lie outside the
// client area. A right press is included so that it can close the menu.
bool IsPointerMessage(uint32_t message) {
  switch (message) {
    case platform::WM_MOUSEMOVE:
    case platform::WM_LBUTTONDOWN:
    case platform::WM_LBUTTONUP:
    case platform::WM_RBUTTONDOWN:
    case platform::WM_NCMOUSEMOVE:
    case platform::WM_NCLBUTTONDOWN:
    case platform::WM_NCLBUTTONUP:
      return true;
    default:
      return false;
  }
}

// The system variants carry keys pressed with Alt held, which the menu must see.
bool IsKeyMessage(uint32_t message) {
  return message == platform::WM_KEYDOWN || message == platform::WM_SYSKEYDOWN || message == platform::WM_KEYUP ||
         message == platform::WM_SYSKEYUP;
}

// Input the menu takes while it is worked: the rest of the player's input
// on the window (typed text, the other buttons, the wheel) is dropped.
bool IsOtherInput(uint32_t message) {
  return message == platform::WM_CHAR || message == platform::WM_SYSCHAR || message == platform::WM_MOUSEWHEEL ||
         message == platform::WM_RBUTTONUP || message == platform::WM_MBUTTONDOWN ||
         message == platform::WM_MBUTTONUP;
}

}  // namespace

DrawnMenuBar::DrawnMenuBar() = default;

DrawnMenuBar::~DrawnMenuBar() = default;

Font* DrawnMenuBar::MenuFont() {
  // Made when a menu is first drawn: a program without one never loads it.
  if (font_ == nullptr && !fontTried_) {
    // Set before the attempt, so a font that fails to load is not retried on every draw. Text is
    // then simply not drawn and measures 0.
    fontTried_ = true;
    auto font = std::make_unique<OutlineFont>();
    // SetFont's 0 is taken as success; the font is kept only then.
    if (font->SetFont(kFontPixels, 0, 0, platform::Utf8ToCp932Lossy(kFaceName).c_str()) == 0) {
      font->effectMode = kEffectNone;
      font_ = std::move(font);
    }
  }
  return font_.get();
}

int32_t DrawnMenuBar::TextWidth(const std::string& text) {
  // With no font or no text the width is 0, so the item is only its padding wide.
  if (MenuFont() == nullptr || text.empty()) return 0;
  Size size;
  font_->MeasureText(text.c_str(), &size, nullptr, nullptr, false, nullptr);
  return size.width;
}

DrawnMenuBar::Layout DrawnMenuBar::Arrange(const Menu& menu, int32_t width, int32_t open) {
  const std::lock_guard hold(mutex_);
  Layout layout;
  int32_t x = 0;
  for (const MenuItem& item : menu.Items()) {
    // Each bar item is its label's width plus padding on both sides, laid left to right. A
    // 40-pixel label gives a 54-pixel item.
    const int32_t w = TextWidth(platform::MenuLabel(item.text)) + 2 * kBarPadding;
    layout.items.push_back(Rect{x, 0, x + w, kBarHeight});
    x += w;
  }
  // No valid open item, or an item without children, gives a layout with an empty popup rectangle,
  // which Paint and OnPointer read as "no pop-up".
  if (open < 0 || size_t(open) >= menu.Items().size()) return layout;
  const MenuItem& top = menu.Items()[size_t(open)];
  if (top.children.empty()) return layout;
  // The height starts with the top and bottom borders; each child then adds a row or a separator.
  int32_t labels = 0, shortcuts = 0, height = 2 * kPopupBorder;
  for (const MenuItem& item : top.children) {
    labels = std::max(labels, TextWidth(platform::MenuLabel(item.text)));
    shortcuts = std::max(shortcuts, TextWidth(platform::MenuShortcut(item.text)));
    height += IsSeparator(item) ? kSeparatorHeight : kRowHeight;
  }
  // The shortcut column and its gap count only when some child has a shortcut. Widest label 80 and
  // widest shortcut 50 give 6 + 20 + 80 + 24 + 50 + 16 = 196.
  const int32_t popupWidth =
      2 * kPopupBorder + kPopupTextLeft + labels + (shortcuts > 0 ? kShortcutGap + shortcuts : 0) + kPopupTextRight;
  // Under its item, moved left where it would leave the window.
  int32_t left = layout.items[size_t(open)].left;
  // In a window 300 wide, a 196-wide pop-up under an item at 150 would end at 346, so it moves to
  // 104. A pop-up wider than the window starts at 0.
  if (left + popupWidth > width) left = std::max(0, width - popupWidth);
  layout.popup = Rect{left, kBarHeight, left + popupWidth, kBarHeight + height};
  int32_t y = layout.popup.top + kPopupBorder;
  for (const MenuItem& item : top.children) {
    const int32_t h = IsSeparator(item) ? kSeparatorHeight : kRowHeight;
    // One row per child, separators included, so rows[i] matches children[i] for both Paint and
    // OnPointer.
    layout.rows.push_back(Rect{left + kPopupBorder, y, layout.popup.right - kPopupBorder, y + h});
    y += h;
  }
  return layout;
}

// Text inside its box, in the middle of its height: an item's label (its
// mnemonic underlined when asked) or its shortcut.
void DrawnMenuBar::PaintText(Surface& picture, const Rect& box, const std::string& itemText, bool label,
                             uint32_t rgb, bool underline) {
  const std::string text = label ? platform::MenuLabel(itemText) : platform::MenuShortcut(itemText);
  if (MenuFont() == nullptr || text.empty() || box.IsEmpty()) return;
  // The text is drawn into a copy of the box and copied back, which clips it to the box.
  Surface clip;
  if (clip.Create(box.Width(), box.Height(), 32, 0) != 0) return;
  clip.Copy(&picture, 0, 0, &box, false);
  Size size;
  font_->MeasureText(text.c_str(), &size, nullptr, nullptr, false, nullptr);
  // Centred in the box's height: a box 20 high and text 14 high gives a top of 3.
  const int32_t top = (box.Height() - size.height) / 2;
  font_->textRed = uint8_t(rgb >> 16);
  font_->textGreen = uint8_t(rgb >> 8);
  font_->textBlue = uint8_t(rgb);
  font_->DrawText(&clip, 0, top, text.c_str(), nullptr, nullptr);
  if (label && underline && platform::MenuMnemonic(itemText) != 0) {
    // Under the letter after the "&": the label up to it, and with it.
    const size_t mark = itemText.find('&');
    // The underline runs from the width of the label before the first '&' to the width including
    // the character after it. For "&File" that is from 0 to the width of "F".
    const int32_t before = TextWidth(platform::MenuLabel(itemText.substr(0, mark)));
    const int32_t with = TextWidth(platform::MenuLabel(itemText.substr(0, mark + 2)));
    // Kept inside the box when the text fills its height.
    const int32_t row = std::min(box.Height() - 1, top + size.height);
    // The colour is given as RGB; the alpha byte is made opaque here.
    Fill(clip, Rect{before, row, with, row + 1}, 0xFF000000u | rgb);
  }
  const Rect all{0, 0, box.Width(), box.Height()};
  picture.Copy(&clip, box.left, box.top, &all, false);
}

platform::WindowMenuPicture DrawnMenuBar::Paint(const Menu& menu, int32_t width, bool overPicture) {
  platform::WindowMenuPicture shown;
  // Kept in layout_ so that OnPointer hit-tests exactly what was drawn.
  layout_ = Arrange(menu, width, open_);
  // Mnemonics are underlined only while the menu is being worked.
  const bool keyboard = tracking_;
  Surface bar;
  // A zero width or a failed surface returns the picture with nothing set.
  if (width <= 0 || bar.Create(width, kBarHeight, 32, 0) != 0) return shown;
  Fill(bar, Rect{0, 0, width, kBarHeight}, kFace);
  for (size_t i = 0; i < menu.Items().size(); ++i) {
    const MenuItem& item = menu.Items()[i];
    const Rect& r = layout_.items[i];
    const bool lit = int32_t(i) == selected_ || int32_t(i) == open_;
    if (lit) Fill(bar, r, kHighlight);
    // A disabled item stays grey even when it is lit.
    const uint32_t rgb = !item.enabled ? kGreyTextRgb : lit ? kHighlightTextRgb : kTextRgb;
    PaintText(bar, Rect{r.left + kBarPadding, r.top, r.right, r.bottom}, item.text, true, rgb, keyboard);
  }
  shown.barWidth = width;
  shown.barHeight = kBarHeight;
  shown.bar = Words(bar);
  shown.overPicture = overPicture;
  if (layout_.popup.IsEmpty()) return shown;

  const MenuItem& top = menu.Items()[size_t(open_)];
  Surface popup;
  const Rect& place = layout_.popup;
  if (popup.Create(place.Width(), place.Height(), 32, 0) != 0) return shown;
  const Rect all{0, 0, place.Width(), place.Height()};
  Fill(popup, all, kFace);
  // A raised edge of two pixels, as a dialog's frame.
  Fill(popup, Rect{0, 0, all.right - 1, 1}, kFace);
  Fill(popup, Rect{0, 0, 1, all.bottom - 1}, kFace);
  Fill(popup, Rect{1, 1, all.right - 2, 2}, kLight);
  Fill(popup, Rect{1, 1, 2, all.bottom - 2}, kLight);
  Fill(popup, Rect{0, all.bottom - 1, all.right, all.bottom}, kDark);
  Fill(popup, Rect{all.right - 1, 0, all.right, all.bottom}, kDark);
  Fill(popup, Rect{1, all.bottom - 2, all.right - 1, all.bottom - 1}, kShadow);
  Fill(popup, Rect{all.right - 2, 1, all.right - 1, all.bottom - 1}, kShadow);
  int32_t labels = 0;
  // Measured again with the same measure as Arrange, so the shortcuts line up in one column after
  // the widest label.
  for (const MenuItem& item : top.children) labels = std::max(labels, TextWidth(platform::MenuLabel(item.text)));
  for (size_t i = 0; i < top.children.size(); ++i) {
    const MenuItem& item = top.children[i];
    Rect r = layout_.rows[i];
    // The rows are laid out in bar coordinates and moved here into the pop-up's own coordinates.
    r = Rect{r.left - place.left, r.top - place.top, r.right - place.left, r.bottom - place.top};
    if (IsSeparator(item)) {
      // A separator is drawn as a shadow line over a light one across the row's middle.
      const int32_t mid = (r.top + r.bottom) / 2;
      Fill(popup, Rect{r.left + 1, mid - 1, r.right - 1, mid}, kShadow);
      Fill(popup, Rect{r.left + 1, mid, r.right - 1, mid + 1}, kLight);
      continue;
    }
    const bool lit = int32_t(i) == highlighted_;
    if (lit) Fill(popup, r, kHighlight);
    const uint32_t rgb = !item.enabled ? kGreyTextRgb : lit ? kHighlightTextRgb : kTextRgb;
    const int32_t textLeft = r.left + kPopupTextLeft;
    PaintText(popup, Rect{textLeft, r.top, r.right, r.bottom}, item.text, true, rgb, keyboard);
    // Shortcuts start after the widest label and a gap, and are never underlined.
    PaintText(popup, Rect{textLeft + labels + kShortcutGap, r.top, r.right, r.bottom}, item.text, false, rgb, false);
  }
  shown.popupWidth = place.Width();
  shown.popupHeight = place.Height();
  shown.popupAt = Point{place.left, place.top};
  shown.popup = Words(popup);
  return shown;
}

void DrawnMenuBar::Present(platform::WindowId window, const Menu& menu, int32_t width, bool overPicture) {
  platform::CurrentBackend().ScreenPresenter().SetWindowMenu(window, Paint(menu, width, overPicture));
}

void DrawnMenuBar::ShowBar(platform::WindowId window, const Menu& menu, int32_t width, bool overPicture) {
  const std::lock_guard hold(mutex_);
  // While Track runs, it owns the drawing; ShowBar leaves the bar alone.
  if (tracking_ || window == platform::kNoWindow) return;
  Shown now{window, width, overPicture, {}};
  // The enabled flags are flattened top item by top item, each followed by its children, so a
  // change in any flag counts as a change.
  for (const MenuItem& item : menu.Items()) {
    now.states.push_back(item.enabled);
    for (const MenuItem& child : item.children) now.states.push_back(child.enabled);
  }
  // A presenter that no longer holds a menu for the window forces a repaint even when nothing else
  // changed.
  const bool lost = platform::CurrentBackend().ScreenPresenter().WindowMenu(window) == nullptr;
  if (!lost && shown_.window == now.window && shown_.width == now.width && shown_.overPicture == now.overPicture &&
      shown_.states == now.states) {
    return;
  }
  // Moving to another window first clears the bar from the old one.
  if (shown_.window != platform::kNoWindow && shown_.window != window) HideBar(shown_.window);
  selected_ = open_ = highlighted_ = -1;
  Present(window, menu, width, overPicture);
  shown_ = std::move(now);
}

void DrawnMenuBar::HideBar(platform::WindowId window) {
  if (window == platform::kNoWindow) return;
  const std::lock_guard hold(mutex_);
  platform::CurrentBackend().ScreenPresenter().SetWindowMenu(window, platform::WindowMenuPicture{});
  // Forgotten only for the same window, so that the next ShowBar on it paints again.
  if (shown_.window == window) shown_ = Shown{};
}

int32_t DrawnMenuBar::NextRow(const MenuItem& top, int32_t from, int step) const {
  const int32_t count = int32_t(top.children.size());
  if (count == 0) return -1;
  int32_t row = from;
  for (int32_t tried = 0; tried < count; ++tried) {
    // From −1 the search begins at the first row going down or the last going up, and otherwise
    // wraps. With [A, separator, B], going down from 0 lands on 1 and then 2 (B). At most one lap
    // is made, so children that are all separators give −1.
    row = row < 0 ? (step > 0 ? 0 : count - 1) : (row + step + count) % count;
    if (!IsSeparator(top.children[size_t(row)])) return row;
  }
  return -1;
}

void DrawnMenuBar::Open(const Menu& menu, int32_t top, bool highlightFirst) {
  selected_ = top;
  pressed_ = -1;
  // Only an item with children opens a pop-up; otherwise it is merely selected, and the pop-up
  // state is cleared.
  const bool hasPopup = top >= 0 && size_t(top) < menu.Items().size() && !menu.Items()[size_t(top)].children.empty();
  open_ = hasPopup ? top : -1;
  highlighted_ = hasPopup && highlightFirst ? NextRow(menu.Items()[size_t(top)], -1, 1) : -1;
}

bool DrawnMenuBar::Choose(const MenuItem& item) {
  // A disabled item and an item with id 0 end nothing and leave the menu up.
  if (!item.enabled || item.id == 0) return false;
  chosen_ = item.id;
  return true;
}

bool DrawnMenuBar::OnKey(const Menu& menu, uint32_t key, bool up) {
  const int32_t count = int32_t(menu.Items().size());
  // A true return ends the menu. An empty menu ends at once.
  if (count == 0) return true;
  // Alt and F10 leave the menu as they go down, so that a key pressed with
  // Alt (Alt+Enter) reaches the window as its shortcut; their release
  // starts nothing (the window was not given the press), and the release of
  // an Alt held when the menu began (Alt and a letter as one chord) leaves
  // it open.
  if (key == platform::VK_MENU || key == platform::VK_F10) return !up;
  // Apart from Alt and F10, releases do nothing.
  if (up) return false;
  const MenuItem* popup = open_ >= 0 ? &menu.Items()[size_t(open_)] : nullptr;
  switch (key) {
    case platform::VK_LEFT:
    case platform::VK_RIGHT: {
      const int32_t step = key == platform::VK_LEFT ? -1 : 1;
      // Wraps around: with 4 items, Left from item 0 goes to (0 − 1 + 4) % 4 = 3. While a pop-up
      // is open, the neighbour's pop-up opens instead, with its first row lit.
      const int32_t next = ((selected_ < 0 ? 0 : selected_) + step + count) % count;
      if (popup != nullptr) Open(menu, next, true);
      else selected_ = next;
      return false;
    }
    case platform::VK_DOWN:
    case platform::VK_UP:
      if (popup == nullptr) {
        Open(menu, selected_ < 0 ? 0 : selected_, true);
        // Up from the bar opens the pop-up with its last row lit instead of its first.
        if (open_ >= 0 && key == platform::VK_UP) highlighted_ = NextRow(menu.Items()[size_t(open_)], -1, -1);
        return false;
      }
      highlighted_ = NextRow(*popup, highlighted_, key == platform::VK_DOWN ? 1 : -1);
      return false;
    case platform::VK_RETURN:
      if (popup != nullptr) {
        // Enter on a disabled row returns false from Choose, so the menu stays.
        if (highlighted_ >= 0) return Choose(popup->children[size_t(highlighted_)]);
        return false;
      }
      if (selected_ < 0) return false;
      if (!menu.Items()[size_t(selected_)].children.empty()) {
        Open(menu, selected_, true);
        return false;
      }
      return Choose(menu.Items()[size_t(selected_)]);
    case platform::VK_ESCAPE:
      // Esc on the bar leaves the menu; in a pop-up it closes only the pop-up and keeps the item
      // selected.
      if (popup == nullptr) return true;
      open_ = highlighted_ = -1;
      return false;
    default:
      break;
  }
  // An item's letter: in the pop-up open, else on the bar.
  const char letter = key >= 'a' && key <= 'z' ? char(key - 'a' + 'A') : char(key);
  if (!((letter >= 'A' && letter <= 'Z') || (letter >= '0' && letter <= '9'))) return false;
  if (popup != nullptr) {
    for (size_t i = 0; i < popup->children.size(); ++i) {
      if (platform::MenuMnemonic(popup->children[i].text) != letter) continue;
      // The first matching row is chosen at once. When it is disabled, only the highlight moves.
      highlighted_ = int32_t(i);
      return Choose(popup->children[i]);
    }
    return false;
  }
  for (int32_t i = 0; i < count; ++i) {
    const MenuItem& item = menu.Items()[size_t(i)];
    if (platform::MenuMnemonic(item.text) != letter) continue;
    if (!item.children.empty()) {
      Open(menu, i, true);
      return false;
    }
    // A bar item without children is selected and then chosen.
    selected_ = i;
    return Choose(item);
  }
  return false;
}

bool DrawnMenuBar::OnPointer(const Menu& menu, Point at, uint32_t message) {
  int32_t onBar = -1;
  // The point arrives in bar coordinates; the items don't overlap, so at most one matches.
  for (size_t i = 0; i < layout_.items.size(); ++i) {
    if (Inside(layout_.items[i], at)) onBar = int32_t(i);
  }
  const bool onPopup = !layout_.popup.IsEmpty() && Inside(layout_.popup, at);
  int32_t onRow = -1;
  if (onPopup) {
    for (size_t i = 0; i < layout_.rows.size(); ++i) {
      // Separator rows never count as hit rows.
      if (Inside(layout_.rows[i], at) && !IsSeparator(menu.Items()[size_t(open_)].children[i])) onRow = int32_t(i);
    }
  }
  switch (message) {
    case platform::WM_MOUSEMOVE:
    case platform::WM_NCMOUSEMOVE:
      // Hovering switches bar items only while a pop-up is open or an item is held pressed, so a
      // plain hover does not open anything.
      if (onBar >= 0 && onBar != selected_ && (open_ >= 0 || pressed_ >= 0)) {
        Open(menu, onBar, false);
      } else if (onPopup) {
        highlighted_ = onRow;
      } else if (open_ >= 0 && onBar < 0) {
        highlighted_ = -1;
      }
      return false;
    case platform::WM_LBUTTONDOWN:
    case platform::WM_NCLBUTTONDOWN:
      if (onBar >= 0) {
        // A press on the item whose pop-up is open closes the menu.
        if (onBar == open_) return true;
        Open(menu, onBar, false);
        // An item without a pop-up is remembered as pressed, so that releasing the button over it
        // chooses it.
        if (open_ < 0) pressed_ = onBar;
        return false;
      }
      // A press anywhere outside the bar and the pop-up ends the menu; a press inside the pop-up
      // waits for the release.
      return !onPopup;
    case platform::WM_LBUTTONUP:
    case platform::WM_NCLBUTTONUP:
      if (onRow >= 0) return Choose(menu.Items()[size_t(open_)].children[size_t(onRow)]);
      // A release over the pressed bar item ends the menu whether or not that item could be
      // chosen.
      if (onBar >= 0 && onBar == pressed_) return Choose(menu.Items()[size_t(onBar)]) || true;
      pressed_ = -1;
      return false;
    case platform::WM_RBUTTONDOWN:
      // A right press outside the bar and the pop-up ends the menu.
      return onBar < 0 && !onPopup;
    default:
      return false;
  }
}

uint32_t DrawnMenuBar::Track(platform::WindowId window, const Menu& menu, int32_t width, bool overPicture,
                             Start start, Point screenPoint, const std::function<bool()>& onIdle,
                             uint32_t letter) {
  platform::Backend& backend = platform::CurrentBackend();
  // The bar's top left within the window's client area.
  const int32_t barTop = overPicture ? 0 : -kBarHeight;
  const auto toBar = [&](Point client) { return Point{client.x, client.y - barTop}; };
  bool done = false;
  {
    const std::lock_guard hold(mutex_);
    // Returns 0 without doing anything when already tracking, when the menu is empty, or when the
    // window is gone.
    if (tracking_ || menu.Items().empty() || !backend.IsWindow(window)) return 0;
    tracking_ = true;
    chosen_ = 0;
    selected_ = open_ = highlighted_ = pressed_ = -1;
    // The layout is arranged before any paint so that the first OnPointer can hit-test.
    layout_ = Arrange(menu, width, -1);
    // A key without a letter (Alt or F10 alone) selects the first item with no pop-up open.
    if (start == Start::Keyboard && letter == 0) {
      selected_ = 0;
    } else if (start == Start::Keyboard) {
      done = OnKey(menu, letter, false);
      // No item has the letter: there is nothing to work.
      if (selected_ < 0) done = true;
    } else {
      // A pointer start is replayed as a non-client press at the point, converted from screen to
      // client to bar coordinates.
      done = OnPointer(menu, toBar(backend.ScreenToClient(window, screenPoint)), platform::WM_NCLBUTTONDOWN);
    }
  }
  platform::Message message;
  while (!done) {
    {
      const std::lock_guard hold(mutex_);
      // Repainted on every pass so the picture follows each change OnKey and OnPointer make.
      Present(window, menu, width, overPicture);
    }
    // Unlocked from here: the waits, the frames of `onIdle` and the
    // messages dispatched take their time, and the worker's frames look at
    // the bar meanwhile (and leave it alone while it is tracked).
    if (onIdle && !backend.PeekMessage(message, false) && onIdle()) continue;
    // Without a display, a menu nobody works any more is left.
    if (backend.IsHeadless() && !backend.PeekMessage(message, false)) break;
    const int got = backend.GetMessage(message);
    // 0 is the quit message and is posted again so that the outer loop still sees it; a negative
    // result also leaves the menu.
    if (got <= 0) {
      // The program is closing: the menu goes, the quit goes on.
      if (got == 0) backend.PostQuitMessage(int32_t(message.wParam));
      break;
    }
    // Messages for other windows, or for this window once it is gone, are dispatched as usual.
    if (message.window != window || !backend.IsWindow(window)) {
      backend.TranslateMessage(message);
      backend.DispatchMessage(message);
      continue;
    }
    if (IsKeyMessage(message.message)) {
      const bool up = message.message == platform::WM_KEYUP || message.message == platform::WM_SYSKEYUP;
      const std::lock_guard hold(mutex_);
      done = OnKey(menu, uint32_t(message.wParam), up);
      continue;
    }
    if (IsPointerMessage(message.message)) {
      // The low and high halves of lParam are sign-extended, so coordinates left of or above the
      // origin stay negative.
      const Point packed{int32_t(int16_t(message.lParam & 0xFFFF)), int32_t(int16_t((message.lParam >> 16) & 0xFFFF))};
      const bool nonClient = message.message == platform::WM_NCMOUSEMOVE ||
                             message.message == platform::WM_NCLBUTTONDOWN ||
                             message.message == platform::WM_NCLBUTTONUP;
      // Non-client messages carry screen coordinates, unlike client ones.
      const Point client = nonClient ? backend.ScreenToClient(window, packed) : packed;
      const std::lock_guard hold(mutex_);
      done = OnPointer(menu, toBar(client), message.message);
      continue;
    }
    // Typed text, the wheel and the other buttons are dropped while the menu is worked.
    if (IsOtherInput(message.message)) continue;
    // Everything else, such as painting and timers, is handled as usual so the window keeps
    // running.
    backend.TranslateMessage(message);
    backend.DispatchMessage(message);
  }
  const std::lock_guard hold(mutex_);
  tracking_ = false;
  // Cleared before the last paint, so the bar is shown without highlight or underlines.
  selected_ = open_ = highlighted_ = pressed_ = -1;
  if (backend.IsWindow(window)) Present(window, menu, width, overPicture);
  // Forgotten, so that the next ShowBar paints the bar again.
  shown_ = Shown{};
  return chosen_;
}

}  // namespace orrivel
