/*
 * Turns window messages into DialogAction values for a dialog described by a DialogRequest. Take
 * sorts each message into KeyDown, Character, PointerDown, PointerMove, PointerUp or Wheel, and
 * first shifts pointer points by the dialog's rect so they count from its corner. The object keeps
 * the state that lasts between messages: the focused id and its caret, a whole-text selection, a
 * dropped combo list and its highlighted item, the pressed control, slider and scroll-thumb drags,
 * a multi-line selection, scroll lines per control and the last list click. The request is only
 * read, except by Decorate, which writes that state into it for drawing; changes come back as
 * actions carrying an id, a value and, for edits, the new text.
 */
#include "game/DialogInteraction.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "base/Cp932.h"
#include "game/DialogLayer.h"
#include "game/DialogPainter.h"
#include "platform/Backend.h"
#include "platform/Clipboard.h"
#include "platform/Clock.h"
#include "platform/Messages.h"

namespace orrivel {

using platform::DialogControl;
using platform::DialogControlKind;
using platform::DialogRequest;
using platform::Point;
using Kind = DialogAction::Kind;

namespace {

// Frames and static text never take the focus; every other kind can.
bool Focusable(DialogControlKind kind) {
  return kind != DialogControlKind::Frame && kind != DialogControlKind::Text;
}

// Builds an action. The handlers return DialogAction{} when nothing happened, which PointerDown
// tells apart by its kind None.
DialogAction Act(Kind kind, uint16_t id, int32_t value = 0) {
  DialogAction action;
  action.kind = kind;
  action.id = id;
  action.value = value;
  return action;
}

// The control of that id and kind (none for id 0: labels and frames).
const DialogControl* FindControl(const DialogRequest& request, uint16_t id, DialogControlKind kind) {
  // Id 0 is never looked up, so frames and labels sharing id 0 never match, and a control of
  // another kind gives null too.
  const DialogControl* control = id != 0 ? request.Find(id) : nullptr;
  return control != nullptr && control->kind == kind ? control : nullptr;
}

// The run of radios next to each other in the list that holds `index`.
std::pair<size_t, size_t> RadioGroup(const DialogRequest& request, size_t index) {
  // A half-open range [first, last) that always holds index itself. Example: Text, Radio, Radio,
  // Radio, Button with index 2 gives {1, 4}.
  size_t first = index, last = index + 1;
  while (first > 0 && request.controls[first - 1].kind == DialogControlKind::Radio) --first;
  while (last < request.controls.size() && request.controls[last].kind == DialogControlKind::Radio) ++last;
  return {first, last};
}

// A place the Tab key stops at: an enabled control that takes input; of a
// radio group only the chosen radio (the first when none is), of the tabs
// only the page shown.
bool IsStop(const DialogRequest& request, size_t index) {
  const DialogControl& control = request.controls[index];
  // A tab is a stop only while its page is shown, that is while it is checked.
  if (!control.enabled || !Focusable(control.kind)) return false;
  if (control.kind == DialogControlKind::Tab) return control.checked;
  if (control.kind != DialogControlKind::Radio) return true;
  const auto [first, last] = RadioGroup(request, index);
  for (size_t i = first; i < last; ++i) {
    // The first checked and enabled radio is the group's stop. Example: A checked but disabled,
    // then B and C enabled and unchecked: the first loop finds none, and the second makes B the
    // stop.
    if (request.controls[i].checked && request.controls[i].enabled) return i == index;
  }
  for (size_t i = first; i < last; ++i) {
    if (request.controls[i].enabled) return i == index;
  }
  return false;
}

// Where each character of a CP932 text starts, and the text's end.
std::vector<size_t> CharacterStarts(const std::string& text) {
  std::vector<size_t> starts;
  // Steps by whole characters, so a two-byte character gets one entry. Example: "a", a double-byte
  // character, "b" gives {0, 1, 3, 4}.
  for (size_t i = 0; i < text.size(); i += cp932::CharLength(text, i)) starts.push_back(i);
  starts.push_back(text.size());
  return starts;
}

// Which entry of `starts` (the characters, then the text's end) the caret
// stands before: a caret inside a character stands before that character,
// one past the text at its end.
size_t CharacterAtCaret(const std::vector<size_t>& starts, size_t caret) {
  size_t at = 0;
  while (at + 1 < starts.size() && starts[at + 1] <= caret) ++at;
  return at;
}

// Lines the wheel moves a notch.
constexpr int32_t kWheelLines = 3;
// Two clicks on one item within this time are a double click.
constexpr uint32_t kDoubleClickMs = 500;

bool Scrolls(const DialogControl& control) {
  return control.kind == DialogControlKind::List ||
         (control.kind == DialogControlKind::Edit && control.multiLine);
}

bool Inside(const platform::Rect& r, Point point) {
  return point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom;
}

bool IsDigit(const std::string& character) {
  return character.size() == 1 && character[0] >= '0' && character[0] <= '9';
}

// The point of a mouse message's lParam (client coordinates of its window).
Point MessagePoint(intptr_t lParam) {
  // Each 16-bit half is read as signed, so a point left of or above the window stays negative
  // instead of becoming a large number.
  return Point{int32_t(int16_t(lParam & 0xFFFF)), int32_t(int16_t((lParam >> 16) & 0xFFFF))};
}

}  // namespace

// Giving the focus elsewhere puts the caret at the text's end (npos), drops the whole-text
// selection, any half-typed double-byte character and any open drop-down list. The same id returns
// early, so a click on the focused edit keeps its caret.
void DialogInteraction::SetFocus(uint16_t id) {
  if (id == focus_) return;
  focus_ = id;
  caret_ = std::string::npos;
  wholeText_ = false;
  pendingLead_ = 0;
  dropped_ = 0;
}

void DialogInteraction::Reset() {
  // SetFocus returns early when the focus is already 0, so the dropped list is cleared again on
  // the next line.
  SetFocus(0);
  dropped_ = 0;
  dragging_ = 0;
  pressed_ = 0;
  selecting_ = false;
  thumb_ = 0;
}

int32_t DialogInteraction::ScrollOf(const DialogControl& control) const {
  // A control the user never scrolled uses the request's own scroll. The value is clamped on every
  // read because the items or text may have shrunk since it was stored.
  const auto found = scroll_.find(control.id);
  const int32_t line = found != scroll_.end() ? found->second : control.scroll;
  return std::clamp(line, 0, DialogPainter::MaxScroll(control));
}

void DialogInteraction::ScrollTo(const DialogControl& control, int32_t line) {
  scroll_[control.id] = std::clamp(line, 0, DialogPainter::MaxScroll(control));
}

// The keys that move a multi-line edit's lines; true when the key was one.
bool DialogInteraction::ScrollKey(const DialogControl& control, uint32_t key, Modifiers held) {
  // A page keeps one line of the old view in sight, with at least 1. Example: 8 visible lines page
  // by 7.
  const int32_t page = std::max(1, DialogPainter::VisibleLines(control) - 1);
  const int32_t at = ScrollOf(control);
  switch (key) {
    case platform::VK_UP: ScrollTo(control, at - 1); return true;
    case platform::VK_DOWN: ScrollTo(control, at + 1); return true;
    case platform::VK_PRIOR: ScrollTo(control, at - page); return true;
    case platform::VK_NEXT: ScrollTo(control, at + page); return true;
    case platform::VK_HOME:
      // Without Ctrl, Home and End are left to EditKey and move the caret instead.
      if (!held.control) return false;
      ScrollTo(control, 0);
      return true;
    case platform::VK_END:
      if (!held.control) return false;
      ScrollTo(control, DialogPainter::MaxScroll(control));
      return true;
    default:
      return false;
  }
}

// The arrows, Page Up / Page Down, Home and End choose a list's item and
// bring it into view.
DialogAction DialogInteraction::StepList(const DialogControl& list, uint32_t key) {
  const int32_t last = int32_t(list.items.size()) - 1;
  // An empty list has nothing to choose.
  if (last < 0) return {};
  const int32_t page = std::max(1, DialogPainter::VisibleLines(list) - 1);
  int32_t value = list.value;
  switch (key) {
    // From -1 (nothing chosen) Up chooses item 0, Down chooses 0 after the clamp, and Page Down
    // chooses item page.
    case platform::VK_UP: value = value < 0 ? 0 : value - 1; break;
    case platform::VK_DOWN: value += 1; break;
    case platform::VK_PRIOR: value -= page; break;
    case platform::VK_NEXT: value = value < 0 ? page : value + page; break;
    case platform::VK_HOME: value = 0; break;
    case platform::VK_END: value = last; break;
    default: return {};
  }
  value = std::clamp(value, 0, last);
  const int32_t at = ScrollOf(list), shown = DialogPainter::VisibleLines(list);
  // Brings the item into view. Example: scrolled to 10 with 5 lines shown, item 16 scrolls to 12,
  // making 16 the last shown line.
  if (value < at) ScrollTo(list, value);
  else if (value >= at + shown) ScrollTo(list, value - shown + 1);
  // Choosing the item already chosen reports nothing.
  return value == list.value ? DialogAction{} : Act(Kind::Select, list.id, value);
}

// A press on the scroll bar: its arrows move a line, its track a page, its
// thumb is taken for dragging. False when the point is not on the bar.
bool DialogInteraction::PressScrollBar(const DialogControl& laidOut, Point point) {
  // The bar as drawn: its thumb where the lines are scrolled to now.
  DialogControl control = laidOut;
  // Uses this object's scroll, not the request's, so the thumb found here is the one Decorate had
  // drawn.
  control.scroll = ScrollOf(laidOut);
  if (!DialogPainter::HasScrollBar(control)) return false;
  const platform::Rect bar = DialogPainter::ScrollBarRect(control);
  if (!Inside(bar, point)) return false;
  const platform::Rect thumb = DialogPainter::ScrollThumbRect(control);
  const int32_t at = ScrollOf(control);
  const int32_t page = std::max(1, DialogPainter::VisibleLines(control) - 1);
  // The arrows are kScrollBarWidth-high squares at the bar's ends. Between them, the track above
  // or below the thumb moves a page.
  if (point.y < bar.top + DialogPainter::kScrollBarWidth) ScrollTo(control, at - 1);
  else if (point.y >= bar.bottom - DialogPainter::kScrollBarWidth) ScrollTo(control, at + 1);
  else if (point.y < thumb.top) ScrollTo(control, at - page);
  else if (point.y >= thumb.bottom) ScrollTo(control, at + page);
  else {
    // Keeps where on the thumb it was caught, so DragThumb moves it by the pointer's travel
    // instead of snapping its top to the pointer.
    thumb_ = control.id;
    thumbGrab_ = point.y - thumb.top;
  }
  return true;
}

void DialogInteraction::DragThumb(const DialogControl& laidOut, Point point) {
  DialogControl control = laidOut;
  control.scroll = ScrollOf(laidOut);
  const platform::Rect bar = DialogPainter::ScrollBarRect(control);
  const platform::Rect thumb = DialogPainter::ScrollThumbRect(control);
  // The pixels the thumb's top can move along the track. When the thumb fills the track there is
  // nothing to drag.
  const int32_t travel = bar.Height() - 2 * DialogPainter::kScrollBarWidth - thumb.Height();
  if (travel <= 0) return;
  const int32_t top = point.y - thumbGrab_ - (bar.top + DialogPainter::kScrollBarWidth);
  const int32_t most = DialogPainter::MaxScroll(control);
  // Maps the thumb's top proportionally onto 0..most, rounded to the nearest line, in 64 bits.
  // Example: travel 100, most 40, top 63 gives (2520 + 50) / 100 = 25.
  ScrollTo(control, int32_t((int64_t(std::clamp(top, 0, travel)) * most + travel / 2) / travel));
}

// The byte of a multi-line edit's text nearest a point over it.
size_t DialogInteraction::ByteAt(const DialogControl& edit, Point point) const {
  DialogControl shown = edit;
  shown.scroll = ScrollOf(edit);
  const std::vector<std::string> lines = DialogPainter::Lines(shown);
  // A point above or below the lines is clamped to the first or last line.
  const int32_t line = std::clamp(DialogPainter::LineAt(shown, point), 0, int32_t(lines.size()) - 1);
  size_t start = 0;
  // Finds the byte offset of that line's first byte in the whole text by skipping one '\n' per
  // earlier line.
  for (int32_t i = 0; i < line; ++i) start = edit.text.find('\n', start) + 1;
  const std::string& text = lines[size_t(line)];
  const int32_t x = point.x - (DialogPainter::LinesArea(shown).left + 2);
  // The fallback width is a full font pixel width for a two-byte character and half of it for a
  // single byte. Example: at 16 pixels, "a" is 8 wide and a double-byte character 16.
  const int32_t pixels = edit.fontPixels > 0 ? edit.fontPixels : DialogPainter::kFontPixels;
  const auto width = [&](size_t bytes) -> int32_t {
    if (measure_) return measure_(edit, text.substr(0, bytes));
    int32_t w = 0;
    for (size_t i = 0; i < bytes; i += cp932::CharLength(text, i)) {
      w += cp932::CharLength(text, i) == 2 ? pixels : pixels / 2;
    }
    return w;
  };
  size_t best = 0;
  for (size_t i = 0;; i += cp932::CharLength(text, i)) {
    // Past the middle of a character the caret goes after it.
    if (i >= text.size()) {
      best = text.size();
      break;
    }
    const size_t next = i + cp932::CharLength(text, i);
    // Example: at 16 pixels, text "a" plus a double-byte character, x 12. At i 0 the middle is (0
    // + 8) / 2 = 4, so it goes on. At i 1 the middle is (8 + 24) / 2 = 16, and 12 < 16 puts the
    // caret at byte 1.
    if (x < (width(i) + width(next)) / 2) {
      best = i;
      break;
    }
  }
  return start + best;
}

void DialogInteraction::CopySelection(const DialogControl& edit) const {
  // Copies only from the edit that holds the selection, and only when it is not empty. Both ends
  // are clamped to the text, which may have shrunk, and the selection may run backwards.
  if (selected_ != edit.id || anchor_ == end_) return;
  const size_t from = std::min({anchor_, end_, edit.text.size()});
  const size_t to = std::min(std::max(anchor_, end_), edit.text.size());
  platform::CurrentClipboard().SetText(edit.text.substr(from, to - from));
}

DialogAction DialogInteraction::PointerDownOnList(const DialogControl& list, Point point) {
  const platform::Rect area = DialogPainter::LinesArea(list);
  DialogControl shown = list;
  shown.scroll = ScrollOf(list);
  const int32_t item = Inside(area, point) ? DialogPainter::LineAt(shown, point) : -1;
  if (item < 0 || item >= int32_t(list.items.size())) return {};
  const uint32_t now = platform::Clock().TickMs();
  // Two clicks on the same item of the same list within kDoubleClickMs. The unsigned subtraction
  // stays right when the tick count wraps.
  const bool twice = clickedList_ == list.id && clickedItem_ == item && now - clickedAt_ <= kDoubleClickMs;
  clickedList_ = list.id;
  // After a double click the item is forgotten, so a third quick click counts as a first click
  // again.
  clickedItem_ = twice ? -1 : item;
  clickedAt_ = now;
  if (twice) return Act(Kind::Press, list.id, item);
  // A single click on the chosen item reports nothing.
  return item == list.value ? DialogAction{} : Act(Kind::Select, list.id, item);
}

DialogAction DialogInteraction::Wheel(const DialogRequest& request, Point point, int32_t notches) {
  const DialogControl* target = DialogControlAt(request, point, {DialogControlKind::Edit, DialogControlKind::List});
  // The wheel scrolls the scrollable control under the pointer, else the focused one. It only
  // changes stored scroll, so it never reports an action.
  if (target == nullptr || !Scrolls(*target)) target = Focused(request);
  if (target == nullptr || !Scrolls(*target) || notches == 0) return {};
  // A positive notch scrolls up by kWheelLines lines; -2 notches move 6 lines down.
  ScrollTo(*target, ScrollOf(*target) - notches * kWheelLines);
  return {};
}

const DialogControl* DialogInteraction::Focused(const DialogRequest& request) const {
  const DialogControl* control = focus_ != 0 ? request.Find(focus_) : nullptr;
  // Null when the focused id is gone, disabled or cannot take the focus.
  return control != nullptr && control->enabled && Focusable(control->kind) ? control : nullptr;
}

void DialogInteraction::Decorate(DialogRequest& request) const {
  const DialogControl* focused = Focused(request);
  for (DialogControl& control : request.controls) {
    control.focused = &control == focused;
    if (control.kind == DialogControlKind::Edit && control.focused) {
      // An npos caret is drawn at the text's end.
      control.caret = int32_t(std::min(caret_, control.text.size()));
      // The whole-text selection of a single-line edit shows as the range from 0 to the text's
      // size.
      if (wholeText_ && !control.multiLine) {
        control.selectionStart = 0;
        control.selectionEnd = int32_t(control.text.size());
      }
    }
    if (control.kind == DialogControlKind::Combo && control.id == dropped_) {
      control.dropped = true;
      control.highlighted = highlighted_;
    }
    if (Scrolls(control)) control.scroll = ScrollOf(control);
    if (control.kind == DialogControlKind::Edit && control.multiLine && control.id == selected_) {
      // The multi-line selection goes to the painter as anchor and end, clamped to the text, in
      // either order.
      control.selectionStart = int32_t(std::min(anchor_, control.text.size()));
      control.selectionEnd = int32_t(std::min(end_, control.text.size()));
    }
  }
}

DialogAction DialogInteraction::MoveFocus(const DialogRequest& request, bool backwards) {
  std::vector<size_t> stops;
  for (size_t i = 0; i < request.controls.size(); ++i) {
    if (IsStop(request, i)) stops.push_back(i);
  }
  if (stops.empty()) return {};
  // The focus may sit on a control disabled since: Tab goes on from there.
  const DialogControl* current = focus_ != 0 ? request.Find(focus_) : nullptr;
  // The index of the current focus, or controls.size() when there is none. A control disabled
  // since still gives its place, though it is no longer a stop.
  const size_t at = current != nullptr && Focusable(current->kind) ? size_t(current - request.controls.data())
                                                                    : request.controls.size();
  // With no focus, or with no stop past the focus, Tab wraps to the first stop and Shift+Tab to
  // the last.
  size_t next = backwards ? stops.back() : stops.front();
  if (at < request.controls.size()) {
    if (backwards) {
      for (size_t stop : stops) {
        if (stop < at) next = stop;
      }
    } else {
      // Walks the stops from the end, so the last one assigned is the nearest after at. Example:
      // stops {2, 5, 9} with at 5 give 9, and at 9 wraps to 2.
      for (auto stop = stops.rbegin(); stop != stops.rend(); ++stop) {
        if (*stop > at) next = *stop;
      }
    }
  }
  SetFocus(request.controls[next].id);
  return Act(Kind::Focus, focus_);
}

DialogAction DialogInteraction::NextTab(const DialogRequest& request, bool backwards) {
  std::vector<const DialogControl*> tabs;
  size_t shown = 0;
  for (const DialogControl& control : request.controls) {
    if (control.kind != DialogControlKind::Tab || !control.enabled) continue;
    // The index among the enabled tabs of the checked one, or 0 when none is checked.
    if (control.checked) shown = tabs.size();
    tabs.push_back(&control);
  }
  if (tabs.size() < 2) return {};
  // Wraps both ways. Example: 3 tabs with the first shown; backwards gives (0 + 2) % 3 = 2.
  const size_t next = backwards ? (shown + tabs.size() - 1) % tabs.size() : (shown + 1) % tabs.size();
  SetFocus(tabs[next]->id);
  return Act(Kind::Press, tabs[next]->id);
}

DialogAction DialogInteraction::MoveRadio(const DialogRequest& request, const DialogControl& radio, int step) {
  // radio must be an element of request.controls, since its index comes from the pointer
  // difference.
  const size_t index = size_t(&radio - request.controls.data());
  const auto [first, last] = RadioGroup(request, index);
  const size_t size = last - first;
  for (size_t n = 1; n < size; ++n) {
    // C++ % keeps the sign, so a negative remainder is moved up by size. Example: group of 4,
    // radio at 0, step -1 gives -1, then 3.
    const int32_t along = (int32_t(index - first) + step * int32_t(n)) % int32_t(size);
    const size_t i = first + size_t(along < 0 ? along + int32_t(size) : along);
    const DialogControl& other = request.controls[i];
    // Disabled radios are skipped. The radio itself is never tried, and when all others are
    // disabled the key does nothing.
    if (!other.enabled) continue;
    SetFocus(other.id);
    return Act(Kind::Choose, other.id);
  }
  return {};
}

DialogAction DialogInteraction::StepSlider(const DialogControl& slider, uint32_t key) {
  // Without a page step a page is a tenth of the maximum, at least 1. Example: maximum 255 pages
  // by 25.
  const int32_t page = slider.pageStep > 0 ? slider.pageStep : std::max(1, slider.maximum / 10);
  const int32_t line = std::max(1, slider.lineStep);
  int32_t value = slider.value;
  switch (key) {
    case platform::VK_LEFT:
    case platform::VK_UP: value -= line; break;
    case platform::VK_RIGHT:
    case platform::VK_DOWN: value += line; break;
    case platform::VK_PRIOR: value -= page; break;
    case platform::VK_NEXT: value += page; break;
    case platform::VK_HOME: value = 0; break;
    case platform::VK_END: value = slider.maximum; break;
    default: return {};
  }
  // Clamped to 0..maximum; a negative maximum pins the value at 0.
  value = std::clamp(value, 0, std::max(0, slider.maximum));
  return value == slider.value ? DialogAction{} : Act(Kind::Slide, slider.id, value);
}

DialogAction DialogInteraction::StepCombo(const DialogControl& combo, uint32_t key, Modifiers held) {
  const int32_t last = int32_t(combo.items.size()) - 1;
  if (last < 0) return {};
  // F4 or Alt+Down opens the list through Activate.
  if (key == platform::VK_F4 || (held.alt && key == platform::VK_DOWN)) return Activate(combo);
  // A value of -1 counts as item 0 here: Up then selects 0 and Down selects 1.
  int32_t value = std::clamp(combo.value, 0, last);
  switch (key) {
    case platform::VK_LEFT:
    case platform::VK_UP: value -= 1; break;
    case platform::VK_RIGHT:
    case platform::VK_DOWN: value += 1; break;
    case platform::VK_HOME: value = 0; break;
    case platform::VK_END: value = last; break;
    default: return {};
  }
  value = std::clamp(value, 0, last);
  return value == combo.value ? DialogAction{} : Act(Kind::Select, combo.id, value);
}

DialogAction DialogInteraction::EditKey(const DialogControl& edit, uint32_t key) {
  // While the whole text of a single-line edit is selected, the arrows, Home and End only drop the
  // selection and put the caret at one end.
  if (wholeText_ && !edit.multiLine) {
    switch (key) {
      case platform::VK_LEFT:
      case platform::VK_HOME:
        wholeText_ = false;
        caret_ = 0;
        return {};
      case platform::VK_RIGHT:
      case platform::VK_END:
        wholeText_ = false;
        caret_ = edit.text.size();
        return {};
      case platform::VK_BACK:
      case platform::VK_DELETE: {
        if (edit.readOnly) return {};
        wholeText_ = false;
        caret_ = 0;
        return Act(Kind::Edit, edit.id);  // with no text: the selection is gone
      }
      default:
        return {};
    }
  }
  const std::vector<size_t> starts = CharacterStarts(edit.text);
  size_t at = CharacterAtCaret(starts, caret_);
  switch (key) {
    // at is a character index into starts, so the caret never stops between the bytes of a
    // double-byte character.
    case platform::VK_LEFT: at = at > 0 ? at - 1 : 0; break;
    case platform::VK_RIGHT: at = std::min(at + 1, starts.size() - 1); break;
    case platform::VK_HOME: at = 0; break;
    case platform::VK_END: at = starts.size() - 1; break;
    case platform::VK_BACK:
    case platform::VK_DELETE: {
      if (edit.readOnly) return {};
      const bool back = key == platform::VK_BACK;
      // Backspace at the start or Delete at the end has nothing to remove.
      if (back ? at == 0 : at + 1 >= starts.size()) return {};
      // Removes one whole character. Example: with "a", a double-byte character and "b", and the
      // caret at 3, Backspace removes bytes 1..3, leaving "ab" with the caret at 1.
      const size_t from = back ? starts[at - 1] : starts[at];
      const size_t to = back ? starts[at] : starts[at + 1];
      DialogAction changed = Act(Kind::Edit, edit.id);
      changed.text = edit.text.substr(0, from) + edit.text.substr(to);
      caret_ = from;
      return changed;
    }
    default:
      return {};
  }
  caret_ = starts[at];
  return {};
}

DialogAction DialogInteraction::Insert(const DialogControl& edit, const std::string& character) {
  // Only a single ASCII digit passes a digits-only edit, so double-byte characters are refused.
  if (edit.readOnly || (edit.digitsOnly && !IsDigit(character))) return {};
  if (wholeText_ && !edit.multiLine) {
    // What is typed takes the selected text's place.
    if (edit.textLimit != 0 && character.size() > edit.textLimit) return {};
    wholeText_ = false;
    DialogAction replaced = Act(Kind::Edit, edit.id);
    replaced.text = character;
    caret_ = character.size();
    return replaced;
  }
  // Example: limit 10 with 9 bytes of text refuses a double-byte character (9 + 2 > 10).
  if (edit.textLimit != 0 && edit.text.size() + character.size() > edit.textLimit) return {};
  const std::vector<size_t> starts = CharacterStarts(edit.text);
  // A caret inside a character inserts before that character.
  const size_t place = starts[CharacterAtCaret(starts, caret_)];
  DialogAction changed = Act(Kind::Edit, edit.id);
  changed.text = edit.text.substr(0, place) + character + edit.text.substr(place);
  caret_ = place + character.size();
  return changed;
}

DialogAction DialogInteraction::Activate(const DialogControl& control) {
  switch (control.kind) {
    case DialogControlKind::Button:
    case DialogControlKind::Link:
    case DialogControlKind::Tab:
      return Act(Kind::Press, control.id);
    case DialogControlKind::CheckBox:
      return Act(Kind::Toggle, control.id);
    case DialogControlKind::Radio:
      return Act(Kind::Choose, control.id);
    case DialogControlKind::Combo:
      if (control.items.empty()) return {};
      // Activating a combo opens its list with the highlight on the chosen item, clamped into the
      // items. It reports nothing.
      dropped_ = control.id;
      highlighted_ = std::clamp(control.value, 0, int32_t(control.items.size()) - 1);
      return {};
    default:
      return {};  // a click on an edit only gives it the focus
  }
}

DialogAction DialogInteraction::CloseList(const DialogRequest& request, bool pick) {
  // Always closes the list. Only with pick, a valid highlight and an item other than the chosen
  // one does it report a Select.
  const uint16_t id = dropped_;
  dropped_ = 0;
  if (!pick || highlighted_ < 0) return {};
  const DialogControl* combo = FindControl(request, id, DialogControlKind::Combo);
  if (combo == nullptr || highlighted_ >= int32_t(combo->items.size()) || highlighted_ == combo->value) return {};
  return Act(Kind::Select, id, highlighted_);
}

DialogAction DialogInteraction::KeyDown(const DialogRequest& request, uint32_t key, Modifiers held) {
  // While a list is dropped, keys steer the list; other keys are swallowed.
  if (dropped_ != 0) {
    const DialogControl* combo = FindControl(request, dropped_, DialogControlKind::Combo);
    // last is -1 when the combo is gone, and Down then leaves the highlight at -1.
    const int32_t last = combo != nullptr ? int32_t(combo->items.size()) - 1 : -1;
    switch (key) {
      case platform::VK_ESCAPE:
      case platform::VK_F4:
        return CloseList(request, false);
      case platform::VK_RETURN:
        return CloseList(request, true);
      case platform::VK_UP:
        if (held.alt) return CloseList(request, true);
        highlighted_ = std::max(0, highlighted_ - 1);
        return {};
      case platform::VK_DOWN:
        if (held.alt) return CloseList(request, true);
        highlighted_ = std::min(last, highlighted_ + 1);
        return {};
      case platform::VK_HOME:
        highlighted_ = last >= 0 ? 0 : -1;
        return {};
      case platform::VK_END:
        highlighted_ = last;
        return {};
      case platform::VK_TAB:
        // Tab closes the list without picking, then goes on to move the focus below.
        CloseList(request, false);
        break;  // and the focus moves on
      default:
        return {};
    }
  }
  // Ctrl+Tab and Ctrl+Page Down show the next tab; Ctrl+Shift+Tab and Ctrl+Page Up the previous
  // one.
  if (held.control && (key == platform::VK_TAB || key == platform::VK_NEXT || key == platform::VK_PRIOR)) {
    return NextTab(request, key == platform::VK_PRIOR || (key == platform::VK_TAB && held.shift));
  }
  if (key == platform::VK_TAB) return MoveFocus(request, held.shift);
  // Escape reports Cancel with the request's cancel button id, whatever has the focus.
  if (key == platform::VK_ESCAPE) return Act(Kind::Cancel, request.cancelButton);
  const DialogControl* focused = Focused(request);
  if (key == platform::VK_RETURN) {
    // A box's Enter is the plain key: with Alt it is the system's key (the
    // game's screen-mode switch), which presses nothing here.
    if (held.alt) return {};
    // Enter presses the focused button, else the request's default button.
    if (focused != nullptr && focused->kind == DialogControlKind::Button) return Act(Kind::Press, focused->id);
    return Act(Kind::Press, request.defaultButton);
  }
  if (focused == nullptr) return {};
  switch (focused->kind) {
    case DialogControlKind::Edit:
      if (focused->multiLine) {
        // Ctrl+A selects the whole multi-line text, from 0 to its size.
        if (held.control && key == 'A') {
          selected_ = focused->id;
          anchor_ = 0;
          end_ = focused->text.size();
          return {};
        }
        if (held.control && (key == 'C' || key == platform::VK_INSERT)) {
          CopySelection(*focused);
          return {};
        }
        // In a multi-line edit the vertical keys, Page keys and Ctrl+Home/End scroll the lines.
        // Left, Right, Home, End, Backspace and Delete fall through to EditKey.
        if (ScrollKey(*focused, key, held)) return {};
      }
      return EditKey(*focused, key);
    case DialogControlKind::List:
      return StepList(*focused, key);
    case DialogControlKind::Slider:
      return StepSlider(*focused, key);
    case DialogControlKind::Combo:
      return StepCombo(*focused, key, held);
    case DialogControlKind::Radio:
      if (key == platform::VK_SPACE) return Activate(*focused);
      if (key == platform::VK_UP || key == platform::VK_LEFT) return MoveRadio(request, *focused, -1);
      if (key == platform::VK_DOWN || key == platform::VK_RIGHT) return MoveRadio(request, *focused, 1);
      return {};
    case DialogControlKind::Tab:
      if (key == platform::VK_LEFT || key == platform::VK_RIGHT) return NextTab(request, key == platform::VK_LEFT);
      return {};
    default:
      // Space activates the other kinds: buttons, check boxes, links.
      return key == platform::VK_SPACE ? Activate(*focused) : DialogAction{};
  }
}

DialogAction DialogInteraction::Character(const DialogRequest& request, uint8_t byte) {
  switch (byte) {
    // These control characters go through KeyDown with no modifiers held, and drop any half-typed
    // double-byte character.
    case platform::VK_BACK:
    case platform::VK_TAB:
    case platform::VK_RETURN:
    case platform::VK_ESCAPE:
      pendingLead_ = 0;
      return KeyDown(request, byte, Modifiers{});
    default:
      break;
  }
  // Other control characters and DEL insert nothing.
  if (byte < 0x20 || byte == 0x7F) return {};
  const DialogControl* focused = Focused(request);
  if (focused == nullptr || focused->kind != DialogControlKind::Edit) {
    pendingLead_ = 0;
    return {};
  }
  std::string character;
  // A lead byte waits in pendingLead_ until its trail byte comes, then both are inserted as one
  // character. A character sent while no edit has the focus drops the waiting byte.
  if (pendingLead_ != 0) {
    character = {char(pendingLead_), char(byte)};
    pendingLead_ = 0;
  } else if (cp932::IsLeadByte(byte)) {
    pendingLead_ = byte;
    return {};
  } else {
    character = std::string(1, char(byte));
  }
  return Insert(*focused, character);
}

DialogAction DialogInteraction::PointerDown(const DialogRequest& request, Point point) {
  // Any earlier press is forgotten; only this press can be activated on release.
  pressed_ = 0;
  if (dropped_ != 0) {
    const DialogControl* combo = FindControl(request, dropped_, DialogControlKind::Combo);
    const int32_t item = combo != nullptr ? DialogPainter::DropListItemAt(request, *combo, point) : -1;
    // A press on an item of the open list highlights it and marks the combo pressed, so PointerUp
    // picks it.
    if (item >= 0) {
      highlighted_ = item;
      pressed_ = combo->id;
      pressedKind_ = DialogControlKind::Combo;
      return {};
    }
    // A press anywhere else closes the list and does nothing more.
    return CloseList(request, false);
  }
  using K = DialogControlKind;
  const DialogControl* hit = DialogControlAt(
      request, point, {K::Button, K::Tab, K::Edit, K::CheckBox, K::Radio, K::Combo, K::Slider, K::Link, K::List});
  if (hit == nullptr) return {};
  // A change of focus is reported as Focus unless a selection or slide is reported instead.
  const bool moved = hit->id != focus_;
  SetFocus(hit->id);
  // Any click ends a whole-text selection, even on the focused edit.
  wholeText_ = false;
  // A press on the scroll bar only scrolls or starts a thumb drag.
  if (Scrolls(*hit) && PressScrollBar(*hit, point)) return moved ? Act(Kind::Focus, hit->id) : DialogAction{};
  if (hit->kind == K::List) {
    const DialogAction chosen = PointerDownOnList(*hit, point);
    // A Select or a double click's Press wins over Focus. With neither and no focus change nothing
    // is reported.
    if (chosen.kind != Kind::None || !moved) return chosen;
    return Act(Kind::Focus, hit->id);
  }
  if (hit->kind == K::Edit && hit->multiLine) {
    selected_ = hit->id;
    // The anchor and the end both start at the pressed byte, an empty selection that PointerMove
    // stretches.
    anchor_ = end_ = ByteAt(*hit, point);
    selecting_ = true;
    return moved ? Act(Kind::Focus, hit->id) : DialogAction{};
  }
  if (hit->kind == K::Slider) {
    dragging_ = hit->id;
    // The slider jumps to the value under the pointer. dragValue_ remembers the last value
    // reported, so moves report only changes.
    dragValue_ = DialogPainter::SliderValueAt(*hit, point);
    if (dragValue_ != hit->value) return Act(Kind::Slide, hit->id, dragValue_);
  } else {
    // Other kinds act on release, once PointerUp finds the button up over the same control.
    pressed_ = hit->id;
    pressedKind_ = hit->kind;
  }
  return moved ? Act(Kind::Focus, hit->id) : DialogAction{};
}

DialogAction DialogInteraction::PointerMove(const DialogRequest& request, Point point) {
  // A thumb drag takes every move until the button comes up.
  if (thumb_ != 0) {
    const DialogControl* control = request.Find(thumb_);
    if (control != nullptr && Scrolls(*control)) DragThumb(*control, point);
    return {};
  }
  if (selecting_) {
    const DialogControl* edit = FindControl(request, selected_, DialogControlKind::Edit);
    if (edit == nullptr) return {};
    // Dragged past the top or the bottom, the lines follow the pointer.
    const platform::Rect area = DialogPainter::LinesArea(*edit);
    // Beyond the top or bottom each move message scrolls one more line.
    if (point.y < area.top) ScrollTo(*edit, ScrollOf(*edit) - 1);
    else if (point.y >= area.bottom) ScrollTo(*edit, ScrollOf(*edit) + 1);
    end_ = ByteAt(*edit, point);
    return {};
  }
  if (const DialogControl* slider = FindControl(request, dragging_, DialogControlKind::Slider)) {
    const int32_t value = DialogPainter::SliderValueAt(*slider, point);
    if (value == dragValue_) return {};
    dragValue_ = value;
    return Act(Kind::Slide, slider->id, value);
  }
  if (const DialogControl* combo = FindControl(request, dropped_, DialogControlKind::Combo)) {
    const int32_t item = DialogPainter::DropListItemAt(request, *combo, point);
    // The highlight follows the pointer over the open list, without reporting anything.
    if (item >= 0) highlighted_ = item;
  }
  return {};
}

DialogAction DialogInteraction::PointerUp(const DialogRequest& request, Point point) {
  // Coming up ends a thumb drag and a selection. A slider drag ends with no action because its
  // values were reported while moving.
  thumb_ = 0;
  selecting_ = false;
  if (dragging_ != 0) {
    dragging_ = 0;
    return {};
  }
  // Reads and clears the pressed id at once, so a release is acted on at most once.
  const uint16_t pressed = std::exchange(pressed_, 0);
  if (pressed == 0) return {};
  if (dropped_ != 0) {
    // Only a press that was also on the open list picks an item on release.
    if (pressed != dropped_) return {};
    const DialogControl* combo = FindControl(request, dropped_, DialogControlKind::Combo);
    const int32_t item = combo != nullptr ? DialogPainter::DropListItemAt(request, *combo, point) : -1;
    if (item < 0) return {};
    highlighted_ = item;
    return CloseList(request, true);
  }
  // The press counts where the button comes up over the control it went down on.
  const DialogControl* control = FindControl(request, pressed, pressedKind_);
  // The control is looked up in the current request, so one removed or disabled since the press
  // does nothing.
  if (control == nullptr || !control->enabled) return {};
  const platform::Rect& r = control->rect;
  // Sliding off the control before letting go cancels the press.
  if (point.x < r.left || point.x >= r.right || point.y < r.top || point.y >= r.bottom) return {};
  return Activate(*control);
}

// The messages Take handles; every other one gives no action there.
bool DialogInteraction::Takes(uint32_t message) {
  switch (message) {
    case platform::WM_KEYDOWN:
    case platform::WM_SYSKEYDOWN:
    case platform::WM_CHAR:
    case platform::WM_LBUTTONDOWN:
    case platform::WM_MOUSEMOVE:
    case platform::WM_LBUTTONUP:
    case platform::WM_MOUSEWHEEL:
      return true;
    default:
      return false;
  }
}

DialogAction DialogInteraction::Take(const DialogRequest& request, const platform::Message& message) {
  platform::Backend& backend = platform::CurrentBackend();
  switch (message.message) {
    case platform::WM_KEYDOWN:
    case platform::WM_SYSKEYDOWN: {
      // Alt as it was when the key went down (a system key other than F10
      // is an Alt chord): the keyboard's state now may be that of keys
      // queued after it, an Alt already let go.
      Modifiers held = backend.HeldModifiers();
      held.alt = (message.message == platform::WM_SYSKEYDOWN && message.wParam != platform::VK_F10) ||
                 (uint32_t(message.lParam) & platform::KF_ALTDOWN_BIT) != 0;
      return KeyDown(request, uint32_t(message.wParam), held);
    }
    case platform::WM_CHAR:
      return Character(request, uint8_t(message.wParam));
    case platform::WM_LBUTTONDOWN:
    case platform::WM_MOUSEMOVE:
    case platform::WM_LBUTTONUP:
      break;
    case platform::WM_MOUSEWHEEL: {
      // The wheel's point is on the desktop already.
      const Point desktop = MessagePoint(message.lParam);
      // The wheel's delta is the signed high word of wParam. A part notch, as fine-grained wheels
      // send, counts as one notch its way. Example: 240 gives 2, 60 gives 1 and -60 gives -1.
      const int32_t delta = int16_t(uint16_t(message.wParam >> 16));
      return Wheel(request, Point{desktop.x - request.rect.left, desktop.y - request.rect.top},
                   delta / platform::WHEEL_DELTA != 0 ? delta / platform::WHEEL_DELTA : (delta > 0 ? 1 : -1));
    }
    default:
      return {};
  }
  // Button and move messages hold client coordinates of their window. They go to the desktop, then
  // relative to the dialog's rect.
  const Point desktop = backend.ClientToScreen(message.window, MessagePoint(message.lParam));
  const Point at{desktop.x - request.rect.left, desktop.y - request.rect.top};
  if (message.message == platform::WM_LBUTTONDOWN) return PointerDown(request, at);
  if (message.message == platform::WM_MOUSEMOVE) return PointerMove(request, at);
  // Only WM_LBUTTONUP is left here.
  return PointerUp(request, at);
}

}  // namespace orrivel
