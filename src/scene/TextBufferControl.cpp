/*
 * Keeps a CP932 text in a fixed heap buffer of maxLength_ + 1 bytes and edits it at a byte caret
 * that CharStep moves over whole characters. Typed characters and keys come in through OnChars and
 * OnKey, change the buffer through InsertAtCaret and DeleteAt, and end in AfterEdit, which
 * rebuilds the line table or scrolls the single line and then calls the derived class's RedrawText
 * and PlaceCaret. The pixel geometry (TextLength, PositionNear, LineAcross) turns byte positions
 * into offsets along and across the box, and turns pointer clicks back into positions. InitBuffer
 * must run before editing: OnChars, OnKey, SetText and the pointer handlers return early while
 * buffer_ is empty.
 */
#include "scene/TextBufferControl.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/ActionMap.h"
#include "base/Cp932.h"
#include "base/ImeContext.h"
#include "base/InputDevice.h"
#include "base/WrappingInt32.h"
#include "platform/Messages.h"
#include "scene/ControlHost.h"
#include "scene/ImeModeIndicator.h"
#include "text/Font.h"

namespace orrivel {
namespace {

// Index of the pointer button that places the caret, as passed to InputDevice::IsPressed.
constexpr uint8_t kPointerButton = 0;

// Bytes refused as single-byte input: the C0 range and DEL.
bool IsControlByte(uint8_t byte) { return byte < 0x20 || byte == 0x7F; }

}  // namespace

// --- creation and plain values ----------------------------------------------------------

bool TextBufferControl::InitBuffer(Font* font, int32_t maxLines, int32_t inset, int32_t lineGap, bool border) {
  // One byte more than the limit holds the terminating NUL. With nothrow, a failed allocation
  // becomes the false return instead of an exception.
  buffer_.reset(new (std::nothrow) char[size_t(maxLength_) + 1]);
  if (!buffer_) return false;
  buffer_[0] = '\0';
  length_ = caret_ = caretLine_ = scrollStart_ = 0;
  font_ = font;
  maxLines_ = maxLines;
  inset_ = inset;
  lineGap_ = lineGap;
  border_ = border;
  // The font's escapement alone decides vertical writing, and with it which axis is along and
  // which is across for all the geometry below.
  vertical_ = font->Logical().escapement == 2700;
  // For the empty text this leaves one line, starting at 0, with the caret on it.
  RebuildLines();
  return true;
}

// Leaves the control as it was before InitBuffer, with one empty line. maxLength_ and the style
// values are kept, so a later InitBuffer reuses them.
void TextBufferControl::Release() {
  buffer_.reset();
  length_ = caret_ = caretLine_ = scrollStart_ = 0;
  lineTable_.clear();
  lineCount_ = 1;
  font_ = nullptr;
}

int32_t TextBufferControl::SetMaxLength(int32_t bytes) {
  // Refused once the buffer exists, because the buffer was sized from maxLength_.
  if (buffer_) return 1;
  if (bytes > 0) maxLength_ = bytes;
  return 0;
}

void TextBufferControl::SetStyle(int32_t size, int32_t compositionColour, int32_t compositionBackColour) {
  if (size > 0) size_ = size;
  // Only the low 24 bits are kept, so an alpha byte passed in is dropped.
  if (compositionColour != -1) compositionColour_ = uint32_t(compositionColour) & 0xFFFFFF;
  if (compositionBackColour != -1) compositionBackColour_ = uint32_t(compositionBackColour) & 0xFFFFFF;
}

int32_t TextBufferControl::GetText(char* target, size_t targetSize) const {
  if (!buffer_ || target == nullptr || targetSize == 0) return 1;
  size_t n = 0;
  // Walks whole characters so the copy never ends between a lead byte and its trail byte. The >=
  // keeps one byte of the target for the NUL: with a 4-byte target and two single bytes followed
  // by a pair, n stops at 2.
  while (n < size_t(length_)) {
    const size_t step = cp932::CharLength(std::string_view(buffer_.get(), size_t(length_)), n);
    if (n + step >= targetSize) break;
    n += step;
  }
  std::memcpy(target, buffer_.get(), n);
  target[n] = '\0';
  return 0;
}

void TextBufferControl::SetReadOnly(bool on) {
  readOnly_ = on;
  if (on && GetHost() != nullptr && GetHost()->IsFocused(this)) GetHost()->SetFocus(nullptr);
}

int32_t TextBufferControl::Clear() {
  if (!buffer_) return 1;
  buffer_[0] = '\0';
  length_ = caret_ = caretLine_ = scrollStart_ = 0;
  RebuildLines();
  RedrawText();
  PlaceCaret();
  return 0;
}

int32_t TextBufferControl::SetText(const char* text) {
  if (!buffer_ || text == nullptr) return 1;
  // Whole characters only: a pair that would end past the limit is left
  // out rather than cut in half.
  const std::string_view source(text);
  size_t n = 0;
  while (n < source.size()) {
    const size_t step = cp932::CharLength(source, n);
    // Unlike GetText, this may fill the whole of maxLength_, because the buffer has its extra byte
    // for the NUL.
    if (n + step > size_t(maxLength_)) break;
    n += step;
  }
  std::memcpy(buffer_.get(), text, n);
  buffer_[n] = '\0';
  length_ = int32_t(n);
  caret_ = caretLine_ = scrollStart_ = 0;
  RebuildLines();
  RedrawText();
  PlaceCaret();
  return 0;
}

// --- characters and lines ----------------------------------------------------------------

int32_t TextBufferControl::CharStep(int32_t position, int32_t n) const {
  if (!buffer_) return 0;
  const char* text = buffer_.get();
  int32_t pos = position;
  // Forwards, a lead byte with another byte after it in the text steps 2, and anything else steps
  // 1. The loop stops at length_, so the result never passes the terminator.
  for (; n > 0 && pos < length_; --n) pos += cp932::IsLeadByte(text[pos]) && pos + 1 < length_ ? 2 : 1;
  for (; n < 0 && pos > 0; ++n) {
    int32_t run = 0;
    // Counts the lead-range bytes running back from pos - 2. Trail bytes can also fall in that
    // range, so only the parity of the run tells how the bytes pair up. For a single byte, a lead
    // byte and a trail byte with pos 3, the run is 1 and the step is 2.
    for (int32_t i = pos - 2; i >= 0 && cp932::IsLeadByte(text[i]); --i) ++run;
    pos -= run % 2 == 1 ? 2 : 1;
  }
  // Returns a distance, not a position. It is 0 when no step was possible, for example backwards
  // from 0.
  return pos - position;
}

std::string TextBufferControl::CharacterText(int32_t position) const {
  const char* text = buffer_.get() + position;
  // The doubled form is both measured and drawn, so TextLength gives an '@' the width of the
  // doubled string.
  if (text[0] == '@') return "@@";  // typed text has no picture glyphs
  return std::string(text, size_t(CharStep(position, 1)));
}

int32_t TextBufferControl::TextLength(int32_t from, int32_t to) const {
  if (font_ == nullptr || !buffer_) return 0;
  int32_t total = 0;
  // Line feeds add no width. A zero step ends the walk instead of looping forever.
  for (int32_t pos = from; pos < to;) {
    const int32_t step = CharStep(pos, 1);
    if (step <= 0) break;
    if (buffer_[pos] != '\n') {
      Size size{};
      font_->MeasureText(CharacterText(pos).c_str(), &size, nullptr, nullptr, false, nullptr);
      total += size.width;
    }
    pos += step;
  }
  return total;
}

void TextBufferControl::RebuildLines() {
  lineTable_.assign(1, 0);
  if (maxLines_ > 0 && buffer_) {
    for (int32_t pos = 0; pos < length_; pos += CharStep(pos, 1))
      if (buffer_[pos] == '\n') lineTable_.push_back(pos + 1);
  }
  lineCount_ = int32_t(lineTable_.size());
  // Called last so that caretLine_ matches the new table.
  UpdateCaretLine();
}

void TextBufferControl::UpdateCaretLine() {
  caretLine_ = 0;
  while (caretLine_ + 1 < lineCount_ && lineTable_[size_t(caretLine_) + 1] <= caret_) ++caretLine_;
  // In a box of several lines, scrollStart_ holds the caret's byte offset within its line rather
  // than a scroll position.
  if (maxLines_ > 0) scrollStart_ = caret_ - LineStart(caretLine_);
}

int32_t TextBufferControl::LineStart(int32_t line) const { return lineTable_[size_t(line)]; }

int32_t TextBufferControl::LineEnd(int32_t line) const {
  // A line other than the last ends at its line feed, one byte before the next line's start. The
  // last line ends at length_.
  return line + 1 < lineCount_ ? lineTable_[size_t(line) + 1] - 1 : length_;
}

int32_t TextBufferControl::AlongSpace() const {
  // The inset and the border are taken off both sides: a 200-pixel box with inset 2 and a border
  // leaves 194.
  return (vertical_ ? boxHeight_ : boxWidth_) - 2 * inset_ - 2 * (border_ ? 1 : 0);
}

int32_t TextBufferControl::LinePitch() const { return (font_ ? font_->PixelHeight() : 0) + lineGap_; }

int32_t TextBufferControl::LineAcross(int32_t line) const {
  const int32_t edge = inset_ + (border_ ? 1 : 0);
  // Horizontal lines are stacked downwards from the top edge.
  if (!vertical_) return edge + line * LinePitch();
  return boxWidth_ - edge - (font_ ? font_->PixelHeight() : 0) - line * LinePitch();
}

int32_t TextBufferControl::CaretAlong() const {
  // Measured from the line start in a box of several lines, and from the first shown character in
  // a single line.
  const int32_t from = maxLines_ > 0 ? LineStart(caretLine_) : scrollStart_;
  return inset_ + (border_ ? 1 : 0) + TextLength(from, caret_);
}

int32_t TextBufferControl::PositionNear(int32_t from, int32_t to, int32_t along) const {
  int32_t edge = 0;
  for (int32_t pos = from; pos < to;) {
    const int32_t step = CharStep(pos, 1);
    const int32_t width = TextLength(pos, pos + step);
    // Returns the position before the character while along lies in its first half, and the
    // position after it otherwise. With 10-pixel characters, along 14 gives the position before
    // the second character, and along 16 the one after it.
    if (edge + width >= along) return along < edge + width / 2 ? pos : pos + step;
    edge += width;
    pos += step;
  }
  // An offset past the stretch puts the caret at its end.
  return to;
}

// --- editing -----------------------------------------------------------------------------

bool TextBufferControl::InsertAtCaret(const char* bytes, int32_t count, int32_t limit) {
  // Below the limit with one byte to spare for the second half of a pair.
  if (length_ + count - 1 >= limit) return false;
  // With limit 252 and length_ 250, a pair is taken (length 252), but a single byte at length 252
  // is refused. The move includes the NUL, and it fits because length_ + count stays at or below
  // limit, which is never above maxLength_.
  std::memmove(buffer_.get() + caret_ + count, buffer_.get() + caret_, size_t(length_ - caret_) + 1);
  std::memcpy(buffer_.get() + caret_, bytes, size_t(count));
  length_ += count;
  // The caret ends after the inserted bytes, ready for the next character.
  caret_ += count;
  return true;
}

void TextBufferControl::DeleteAt(int32_t position, int32_t count) {
  // Closes the gap, NUL included. Callers pass a count from CharStep, so the count never runs past
  // length_.
  std::memmove(buffer_.get() + position, buffer_.get() + position + count, size_t(length_ - position - count) + 1);
  length_ -= count;
}

bool TextBufferControl::OnChars(const char* bytes, int32_t count) {
  if (!buffer_ || bytes == nullptr || count <= 0) return false;
  // Multi-line boxes keep room for their line feeds.
  const int32_t limit = maxLength_ - (maxLines_ > 0 ? maxLines_ : 0);
  bool changed = false;
  bool handled = false;
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t byte = uint8_t(bytes[i]);
    // Enter ends the input: edits made earlier in the same call are shown first, and the bytes
    // after the Enter are not read.
    if (byte == kEnter) {
      if (changed) {
        AfterEdit();
        HidePointerForTyping();
      }
      if (ControlHost* host = GetHost()) {
        // When the host cannot move the focus on, the box drops it.
        if (host->FocusNext() != 0) host->SetFocus(nullptr);
      }
      return true;
    }
    // Read-only boxes skip every byte but Enter. Tab and Escape are never inserted.
    if (byte == kTab || byte == kEscape || readOnly_) continue;
    if (byte == kBackspace) {
      // Backspace removes the whole character before the caret. At the start the step is 0 and
      // nothing changes, though the byte still counts as handled.
      const int32_t step = -CharStep(caret_, -1);
      if (step > 0) {
        caret_ -= step;
        DeleteAt(caret_, step);
        if (maxLines_ > 0) RebuildLines();
        changed = true;
      }
      handled = true;
      continue;
    }
    if (byte == kLineFeed) {
      // Line feeds use the room kept for them.
      if (maxLines_ > 0 && lineCount_ < maxLines_) {
        // A full buffer stops the rest of the input.
        if (!InsertAtCaret("\n", 1, maxLength_)) break;
        RebuildLines();
        changed = true;
      }
      handled = true;
      continue;
    }
    if (cp932::IsLeadByte(byte)) {
      if (i + 1 >= count) break;  // half a character: nothing to insert
      if (bytes[i + 1] == '\0') {      // no trail byte: the text ends at a NUL
        ++i;
        continue;
      }
      // A pair that does not fit stops the loop, so no later byte of the same input is inserted
      // after it.
      if (!InsertAtCaret(bytes + i, 2, limit)) break;
      ++i;
      changed = handled = true;
      continue;
    }
    // A box that opens the input method takes its text from it only.
    if (imeOnFocus_ || IsControlByte(byte)) continue;
    // This also stops at the limit; bytes inserted before that stay.
    if (!InsertAtCaret(bytes + i, 1, limit)) break;
    changed = handled = true;
  }
  if (changed) {
    AfterEdit();
    HidePointerForTyping();
  }
  // Input made only of skipped bytes (Tab, Escape, control bytes, single bytes refused by
  // imeOnFocus_, or anything in a read-only box) gives false.
  return handled || changed;
}

bool TextBufferControl::OnKey(uint8_t virtualKey) {
  if (!buffer_) return false;
  using namespace platform;
  const bool multi = maxLines_ > 0;
  // Keys follow the writing direction, so in vertical writing Up and Down move along the text.
  const uint8_t back = vertical_ ? VK_UP : VK_LEFT, forward = vertical_ ? VK_DOWN : VK_RIGHT;
  // The keys across the lines: horizontal lines go down the box, vertical
  // ones leftwards.
  const uint8_t previousLine = vertical_ ? VK_RIGHT : VK_UP, nextLine = vertical_ ? VK_LEFT : VK_DOWN;
  if (virtualKey == back) {
    // Caret moves work in read-only boxes too; only Delete is refused there.
    caret_ += CharStep(caret_, -1);
  } else if (virtualKey == forward) {
    caret_ += CharStep(caret_, 1);
  } else if (multi && virtualKey == previousLine) {
    // MoveToLine ignores a line past either end, leaving the caret where it is.
    MoveToLine(caretLine_ - 1);
  } else if (multi && virtualKey == nextLine) {
    MoveToLine(caretLine_ + 1);
  } else if (virtualKey == VK_END) {
    caret_ = length_;
  } else if (virtualKey == VK_HOME) {
    caret_ = 0;
  } else if (virtualKey == VK_DELETE) {
    // Returns true so the key is still taken even though nothing is deleted.
    if (readOnly_) return true;
    const int32_t step = CharStep(caret_, 1);
    if (step > 0) {
      DeleteAt(caret_, step);
      if (multi) RebuildLines();
    }
  } else {
    // Other keys are left to the host.
    return false;
  }
  // Recomputes the caret line from the caret after every key, including the line moves that
  // already set it.
  UpdateCaretLine();
  AfterEdit();
  HidePointerForTyping();
  return true;
}

void TextBufferControl::MoveToLine(int32_t line) {
  if (line < 0 || line >= lineCount_) return;
  // Keeps the caret's pixel offset. With 10-pixel characters, a caret 3 characters into its line
  // lands nearest 30 pixels into the target line, or at that line's end when the line is shorter.
  const int32_t along = TextLength(LineStart(caretLine_), caret_);
  caret_ = PositionNear(LineStart(line), LineEnd(line), along);
  caretLine_ = line;
}

void TextBufferControl::ScrollToCaret() {
  const int32_t space = AlongSpace();
  // Afterwards the start is never after the caret, and the closing loop moves the start forwards
  // until the text up to the caret fits.
  if (caret_ == length_) {
    // At the end: show as much of the text before the caret as fits.
    while (scrollStart_ > 0) {
      // With 10-pixel characters, space 100 and the caret at the end on byte 15, the start moves
      // back to 5, where the text before the caret is exactly 100 pixels.
      const int32_t earlier = scrollStart_ + CharStep(scrollStart_, -1);
      if (TextLength(earlier, caret_) > space) break;
      scrollStart_ = earlier;
    }
  } else {
    while (caret_ < scrollStart_) scrollStart_ += CharStep(scrollStart_, -1);
  }
  while (scrollStart_ < caret_ && TextLength(scrollStart_, caret_) > space) scrollStart_ += CharStep(scrollStart_, 1);
}

void TextBufferControl::AfterEdit() {
  if (maxLines_ > 0) {
    // A character put into a line moves the starts of the lines after it.
    RebuildLines();
  } else {
    // A single line only scrolls; its line table never has more than one entry.
    ScrollToCaret();
  }
  RedrawText();
  PlaceCaret();
}

void TextBufferControl::HidePointerForTyping() {
  ControlHost* host = GetHost();
  if (host != nullptr && host->IsFocused(this)) {
    if (!pointerHidden_) {
      // pointerHidden_ makes the hide happen once per spell of typing. ShowPointerAgain, called on
      // a pointer move, on leaving the box or on focus loss, undoes it.
      host->ApplyCursorState(0);
      pointerHidden_ = true;
    }
    host->HideTooltip();
  }
}

// --- pointer and focus -------------------------------------------------------------------

void TextBufferControl::ShowPointerAgain() {
  if (!pointerHidden_) return;
  pointerHidden_ = false;
  if (GetHost() != nullptr) GetHost()->ApplyCursorState(1);
}

void TextBufferControl::TakeFocus() {
  ControlHost* host = GetHost();
  if (host == nullptr || host->IsFocused(this)) return;
  // Raised before SetFocus and lowered when SetFocus fails. OnFocusGained reads it to leave the
  // pointer where it is, and OnPointerLeave reads it to keep the cursor kind.
  focusFromMouse_ = true;
  if (host->SetFocus(this) != 0) focusFromMouse_ = false;
}

bool TextBufferControl::HitTest(int32_t x, int32_t y) {
  if (!buffer_ || !IsVisible()) return false;
  const int32_t left = GetX(), top = GetY();
  // The right and bottom edges are worked out in 64 bits, so a box near the top of the int32 range
  // does not wrap.
  if (x < left || y < top || int64_t(x) >= int64_t(left) + boxWidth_ || int64_t(y) >= int64_t(top) + boxHeight_)
    return false;
  if (ControlHost* host = GetHost()) {
    // Only a hit changes the cursor kind. With hoverFocus_ on, hovering over an editable box takes
    // the focus.
    host->SetCursorKind(vertical_ ? kCursorVertical : kCursorHorizontal);
    if (hoverFocus_ && !readOnly_) TakeFocus();
  }
  return true;
}

void TextBufferControl::OnPointerMove(int32_t, int32_t) { ShowPointerAgain(); }

void TextBufferControl::OnPointerLeave() {
  ShowPointerAgain();
  // A box focused by the keyboard resets the cursor kind when the pointer leaves; a box focused by
  // the pointer keeps it.
  if (!focusFromMouse_ && GetHost() != nullptr) GetHost()->SetCursorKind(0);
}

bool TextBufferControl::OnPointerButtons(int32_t x, int32_t y, InputDevice* pointer) {
  // Only a press of the button places the caret, and never in a read-only box.
  if (!buffer_ || pointer == nullptr || !pointer->IsPressed(kPointerButton) || readOnly_) return false;
  TakeFocus();
  // x and y are taken as offsets inside the box: only the inset and the border are removed.
  const int32_t along = (vertical_ ? y : x) - inset_ - (border_ ? 1 : 0);
  if (maxLines_ > 0) {
    // Kept at least 1, so a zero-height font with no gap cannot cause a division by zero.
    const int32_t pitch = std::max(LinePitch(), 1);
    const int32_t across = vertical_ ? LineAcross(0) + (font_ ? font_->PixelHeight() : 0) - x
                                     : y - inset_ - (border_ ? 1 : 0);
    // Clicks beyond the first or last line pick that line.
    const int32_t line = std::clamp(across / pitch, 0, lineCount_ - 1);
    caret_ = PositionNear(LineStart(line), LineEnd(line), along);
  } else {
    // A single line is measured from the first shown character.
    caret_ = PositionNear(scrollStart_, length_, along);
  }
  UpdateCaretLine();
  AfterEdit();
  return true;
}

void TextBufferControl::OnFocusGained(Control*, int32_t) {
  ControlHost* host = GetHost();
  // The input method is opened only when it is closed. imeOpenedHere_ records this, so OnFocusLost
  // closes only what this box opened.
  if (host != nullptr && (imeOnFocus_ || imeWanted_) && ime_ != nullptr && !ime_->GetOpen()) {
    host->PostWindowCommand(1);
    imeOpenedHere_ = true;
  }
  if (imeIndicator_ != nullptr) {
    imeIndicator_->SetVisible(true);
    imeIndicator_->Draw();
  }
  // When the focus arrived without the pointer, the pointer moves to the box's middle.
  if (host != nullptr && !focusFromMouse_)
    host->SetPointerPos(WrappingPlus(GetX(), boxWidth_ / 2), WrappingPlus(GetY(), boxHeight_ / 2));
  ShowCaret();
}

void TextBufferControl::OnFocusLost(Control*) {
  if (imeIndicator_ != nullptr) imeIndicator_->SetVisible(false);
  HideCaretSprite();
  // Closing comes after the caret is hidden. Both flags are reset whether or not anything was
  // closed.
  if (imeOpenedHere_ && GetHost() != nullptr) GetHost()->PostWindowCommand(0);
  imeOpenedHere_ = false;
  focusFromMouse_ = false;
  ShowPointerAgain();
}

bool TextBufferControl::Update(ActionMap* actions) {
  // Each call redraws the indicator and the composition before the actions are looked at, even
  // when actions is null.
  if (imeIndicator_ != nullptr) imeIndicator_->Draw();
  DrawComposition();
  if (actions == nullptr) return false;
  // The arrows of the writing direction edit; so do the others in a box of
  // several lines. Taking them keeps the host from moving the focus.
  const bool multi = maxLines_ > 0;
  const bool along = vertical_ ? (actions->IsPressed(kNavigateUp) || actions->IsPressed(kNavigateDown))
                               : (actions->IsPressed(kNavigateLeft) || actions->IsPressed(kNavigateRight));
  const bool across = vertical_ ? (actions->IsPressed(kNavigateLeft) || actions->IsPressed(kNavigateRight))
                                : (actions->IsPressed(kNavigateUp) || actions->IsPressed(kNavigateDown));
  // True claims the navigation. A single line claims only the arrows along its text, so the other
  // arrows can still move the focus.
  return along || (multi && across);
}

}  // namespace orrivel
