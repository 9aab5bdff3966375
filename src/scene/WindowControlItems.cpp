// The window's selectable items and its input: items recorded glyph by
// glyph into the item mask, selection, entry, leaving and activation, the
// pointer (hover, click guard, dragging by the frame), focus and keys.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/ActionMap.h"
#include "base/InputDevice.h"
#include "base/WrappingInt32.h"
#include "raster/SpriteList.h"
#include "scene/ControlHost.h"
#include "scene/WindowControl.h"
#include "text/Font.h"

namespace orrivel {

// --- items -------------------------------------------------------------------------------------

const WindowItemRecord* WindowControl::Item(int32_t index) const {
  // An index out of range, negative included, gives null, so the -1 that ItemAtMask reports for
  // "no item" can be passed straight in.
  return index >= 0 && index < int32_t(items_.size()) ? items_[size_t(index)].get() : nullptr;
}

// An item counts as ready only once EndItem has set enabled; an item still being recorded cannot
// be hovered, selected or activated.
bool WindowControl::IsItemReady(int32_t index) const {
  const WindowItemRecord* item = Item(index);
  return item != nullptr && item->enabled;
}

// True once any item has been finished; focus and key navigation need this before they move among
// items.
bool WindowControl::HasFinishedItems() const {
  return std::any_of(items_.begin(), items_.end(), [](const auto& item) { return item->enabled; });
}

// The item sprites leave the sprite list before the records that hold them are destroyed. The
// hover index and tooltip pointer refer into those records, so they are reset with them.
void WindowControl::ClearItems() {
  if (spriteList_ != nullptr) ForEachItemSprite([&](ImageSprite& sprite) { spriteList_->Remove(&sprite); });
  items_.clear();
  itemOpen_ = false;
  segmentOpen_ = false;
  hoverItem_ = -1;
  currentTooltip_ = nullptr;
}

// Refuses a second open item. It also refuses the item past kMaxItems: mask bytes hold index + 1,
// so 254 items use values 1 to 254. The new item has no rectangle until its first glyph is
// recorded.
int32_t WindowControl::AddItem(const WindowItemOptions& options) {
  if (!itemsEnabled_ || itemOpen_ || !itemMask_) return 1;
  if (int32_t(items_.size()) >= kMaxItems) return 1;
  items_.push_back(std::make_unique<WindowItemRecord>(options));
  itemOpen_ = true;
  segmentOpen_ = false;
  return 0;
}

// The left and top insets are applied to each glyph here; the right and bottom ones are added when
// the segment closes. Example: glyphs (10,20,26,40) and (26,20,42,40) with left and top insets of
// 2 give a segment of (8,18,42,40).
void WindowControl::RecordItemGlyph(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (!itemOpen_) return;
  const Rect glyph{left - itemInsetLeft_, top - itemInsetTop_, right, bottom};
  if (!segmentOpen_) {
    segment_ = glyph;
    segmentOpen_ = true;
    return;
  }
  segment_ = Rect{std::min(segment_.left, glyph.left), std::min(segment_.top, glyph.top),
                  std::max(segment_.right, glyph.right), std::max(segment_.bottom, glyph.bottom)};
}

// The segment is painted with the item's number, which is items_.size() because the open item is
// always last, and one sprite is made for it. With no segment open this does nothing, so a line
// break can close a run and the next glyph starts a new one.
void WindowControl::CloseItemSegment() {
  if (!itemOpen_ || !segmentOpen_ || items_.empty()) return;
  segmentOpen_ = false;
  Rect rect = segment_;
  rect.right = WrappingPlus(rect.right, itemInsetRight_);
  rect.bottom = WrappingPlus(rect.bottom, itemInsetBottom_);
  // An italic glyph leans past its advance.
  if (font_ != nullptr && font_->Logical().italic) {
    if (vertical_) rect.bottom = WrappingPlus(rect.bottom, font_->PixelHeight() / 4);
    else rect.right = WrappingPlus(rect.right, font_->PixelHeight() / 4);
  }
  items_.back()->rects.push_back(rect);
  FillItemMask(rect, uint8_t(items_.size()));
  AddItemSprite(*items_.back(), rect);
}

// Closes the last run and enables the item. It also lifts the lock that ActivateItem sets, so
// items stay locked from one activation until the next item is finished.
void WindowControl::EndItem() {
  if (!itemOpen_ || items_.empty()) return;
  CloseItemSegment();
  itemOpen_ = false;
  items_.back()->enabled = true;
  RecordPointer();
  LockItems(false);
}

// Clipped to the mask; a rectangle wholly outside it paints nothing. Rows are filled bytewise, one
// item number per pixel.
void WindowControl::FillItemMask(const Rect& rect, uint8_t value) {
  if (!itemMask_ || itemMask_->GetBits() == nullptr) return;
  Rect cut = rect;
  const Rect bounds{0, 0, itemMask_->GetWidth(), itemMask_->GetHeight()};
  if (!IntersectRects(&cut, cut, bounds)) return;
  // The surface fills are for colour pixels; the mask holds item numbers.
  for (int32_t y = cut.top; y < cut.bottom; ++y)
    std::memset(itemMask_->GetScanLine(y) + cut.left, value, size_t(cut.Width()));
}

// A mask byte of 0 is the background (-1); any other byte is item + 1.
int32_t WindowControl::ItemAtMask(int32_t x, int32_t y) const {
  if (!itemMask_ || itemMask_->GetBits() == nullptr) return -1;
  if (x < 0 || y < 0 || x >= itemMask_->GetWidth() || y >= itemMask_->GetHeight()) return -1;
  const uint8_t value = itemMask_->GetScanLine(y)[x];
  return value > 0 ? int32_t(value) - 1 : -1;
}

// --- entering, leaving, selecting, activating ---------------------------------------------------

void WindowControl::PlayItemSound(const std::string& name, int32_t channel, int32_t fallback) {
  // A negative channel plays the host's default sound for the event. Otherwise the item's own
  // sound plays on its channel, with an empty name passed as null.
  ControlHost* host = GetHost();
  if (host == nullptr) return;
  if (channel < 0) host->PlaySound(nullptr, fallback, 0, 0);
  else host->PlaySound(name.empty() ? nullptr : name.c_str(), channel, 0, 0);
}

// Does not set hoverItem_; callers do. A tooltip is set only when the item has one, so an item
// without one leaves the previous tooltip pointer as it was.
int32_t WindowControl::EnterItem(int32_t index) {
  if (!IsItemReady(index)) return 0;
  const WindowItemOptions& options = items_[size_t(index)]->options;
  options.hoverCell.Write(1);
  options.notHoverCell.Write(0);
  PlayItemSound(options.enterSound, options.enterChannel, kSoundEnter);
  if (!options.tooltip.empty()) currentTooltip_ = options.tooltip.c_str();
  ShowItemSprites(index, true);
  return 1;
}

// Works on any existing item, finished or not, and clears the tooltip whichever item set it.
void WindowControl::LeaveItem(int32_t index) {
  const WindowItemRecord* item = Item(index);
  if (item == nullptr) return;
  item->options.hoverCell.Write(0);
  item->options.notHoverCell.Write(1);
  PlayItemSound(item->options.leaveSound, item->options.leaveChannel, kSoundLeave);
  currentTooltip_ = nullptr;
  ShowItemSprites(index, false);
}

// Leaves the selected item, hiding its tooltip first.
void WindowControl::LeaveSelected() {
  // A no-op when nothing is hovered.
  if (hoverItem_ < 0) return;
  if (currentTooltip_ != nullptr && GetHost() != nullptr) {
    GetHost()->HideTooltip();
    GetHost()->RestartHoverTime();
  }
  LeaveItem(hoverItem_);
  hoverItem_ = -1;
}

// Pointer mode 1 moves the pointer to the centre of the item's first rectangle in screen pixels.
// Example: a window at (100,50) and a rectangle (10,20,50,40) give (130,80). The move itself
// selects the item later, so 1 is returned without entering it.
int32_t WindowControl::SelectItem(int32_t index) {
  if (!IsItemReady(index)) return 0;
  ControlHost* host = GetHost();
  const uint8_t mode = host != nullptr ? host->GetPointerMode() : 0;
  if (mode == 1) {
    // The pointer goes to the item; the next frame's move selects it.
    const Rect& r = items_[size_t(index)]->rects.empty() ? Rect{} : items_[size_t(index)]->rects.front();
    host->SetPointerPos(WrappingPlus(GetX(), int32_t((int64_t(r.left) + r.right) / 2)),
                        WrappingPlus(GetY(), int32_t((int64_t(r.top) + r.bottom) / 2)));
    return 1;
  }
  // Mode 2 leaves the old selection through LeaveSelected, which hides its tooltip. Other modes
  // leave only a different item, so re-selecting the hovered item plays no leave sound.
  if (host != nullptr && host->IsHovered(this)) host->ClearHover();
  if (mode == 2) LeaveSelected();
  else if (hoverItem_ >= 0 && hoverItem_ != index) LeaveItem(hoverItem_);
  if (EnterItem(index) == 0) {
    hoverItem_ = -1;
    return 0;
  }
  hoverItem_ = index;
  // host is not null here, since mode 2 can only come from a host.
  if (mode == 2) host->ParkPointer();
  return 1;
}

int32_t WindowControl::ActivateItem(int32_t index) {
  ControlHost* host = GetHost();
  // The host learns the selection (tag plus item index, or the tag alone for a negative index)
  // before readiness is checked. A negative tag reports nothing.
  if (host != nullptr && GetTag() >= 0) {
    if (index < 0) host->SetSelected(GetTag());
    else if (IsItemReady(index)) host->SetSelected(GetTag() + index);
  }
  if (!IsItemReady(index)) return 0;
  LockItems(true);
  const WindowItemOptions& options = items_[size_t(index)]->options;
  PlayItemSound(options.activateSound, options.activateChannel, kSoundActivate);
  options.activatedCell.Write(1);
  // An event runs only when the item carries a name, a value or a second string.
  if (host != nullptr && (!options.name.empty() || options.value != 0 || !options.string2.empty()))
    host->RunEvent(options.string2.empty() ? nullptr : options.string2.c_str(), options.name.empty() ? nullptr : options.name.c_str(),
                   options.value);
  return 1;
}

// --- pointer --------------------------------------------------------------------------------------

bool WindowControl::IsOpaqueAt(int32_t x, int32_t y) {
  // Only the frame band between the window edge and the margins can be opaque. There the pixel's
  // top byte (alpha) is compared with the threshold.
  if (surface_.GetBits() == nullptr || x < 0 || y < 0 || x >= width_ || y >= height_) return false;
  const bool inText = x >= marginLeft_ && int64_t(x) < int64_t(width_) - marginRight_ && y >= marginTop_ &&
                      int64_t(y) < int64_t(height_) - marginBottom_;
  if (inText) return false;
  const uint32_t pixel = reinterpret_cast<const uint32_t*>(surface_.GetScanLine(y))[x];
  return (pixel >> 24) >= alphaThreshold_;
}

// x and y are screen pixels. While the button stays down during a drag, the window follows the
// pointer, keeping the grab offset OnPointerButtons recorded; releasing the button ends the drag.
bool WindowControl::HitTest(int32_t x, int32_t y) {
  ControlHost* host = GetHost();
  if (dragging_) {
    InputDevice* pointer = host != nullptr ? host->GetPointerDevice() : nullptr;
    if (pointer != nullptr && pointer->IsDown(kPointerButton)) {
      SetPosition(WrappingMinus(x, dragX_), WrappingMinus(y, dragY_));
      return true;
    }
    dragging_ = false;
  }
  const int32_t wx = WrappingMinus(x, GetX()), wy = WrappingMinus(y, GetY());
  if (alphaThreshold_ != 0 && IsOpaqueAt(wx, wy)) {
    // A frame point drops the hover index even when items are locked; only the leave sounds and
    // events are skipped.
    if (!itemsLocked_) LeaveSelected();
    hoverItem_ = -1;
    if (host != nullptr) host->SetCursorKind(kCursorFrame);
    return true;
  }
  if (itemsLocked_) return false;
  // The guard lifts once the pointer strays more than kClickGuardPixels on either axis, e.g. from
  // (100,100) to (104,100).
  if (clickGuard_ && (std::abs(int64_t(x) - guardX_) > kClickGuardPixels ||
                      std::abs(int64_t(y) - guardY_) > kClickGuardPixels))
    clickGuard_ = false;
  if (IsItemReady(ItemAtMask(wx, wy))) {
    if (host != nullptr) host->SetCursorKind(kCursorItem);
    return true;
  }
  return false;
}

// x and y are used directly as window pixels. While locked, only an item cursor is reset to
// normal.
void WindowControl::OnPointerMove(int32_t x, int32_t y) {
  ControlHost* host = GetHost();
  if (itemsLocked_) {
    if (host != nullptr && host->GetCursorKind() == kCursorItem) host->SetCursorKind(kCursorNormal);
    return;
  }
  if (alphaThreshold_ != 0 && IsOpaqueAt(x, y)) return;
  int32_t under = ItemAtMask(x, y);
  if (!IsItemReady(under)) under = -1;
  // Staying over the same item does nothing, so enter and leave sounds play once per crossing.
  if (under == hoverItem_) return;
  LeaveSelected();
  if (under >= 0 && EnterItem(under) != 0) hoverItem_ = under;
}

bool WindowControl::OnPointerButtons(int32_t x, int32_t y, InputDevice* pointer) {
  // Only a fresh press counts. A hovered item takes it first; otherwise a press on the opaque
  // frame starts a drag at that point.
  if (pointer == nullptr || !pointer->IsPressed(kPointerButton)) return false;
  if (hoverItem_ >= 0 && !itemsLocked_ && !clickGuard_) return ActivateItem(hoverItem_) != 0;
  if (alphaThreshold_ != 0 && IsOpaqueAt(x, y)) {
    dragging_ = true;
    dragX_ = x;
    dragY_ = y;
    return true;
  }
  return false;
}

void WindowControl::OnPointerLeave() {
  dragging_ = false;
  if (!itemsLocked_) LeaveSelected();
  if (GetHost() != nullptr) GetHost()->SetCursorKind(kCursorNormal);
}

// --- focus and keys -------------------------------------------------------------------------------

void WindowControl::OnFocusLost(Control*) {
  // The hover is kept while items are locked, as in OnPointerLeave.
  dragging_ = false;
  if (!itemsLocked_) LeaveSelected();
  ControlHost* host = GetHost();
  if (host != nullptr && host->GetCursorKind() != kCursorNormal) host->SetCursorKind(kCursorNormal);
}

void WindowControl::OnFocusGained(Control*, int32_t direction) {
  ControlHost* host = GetHost();
  // Focus arriving with a nonzero direction selects the first item; with zero it selects the last.
  if (HasFinishedItems() && !itemsLocked_) {
    SelectItem(direction != 0 ? 0 : ItemCount() - 1);
    return;
  }
  if (host == nullptr) return;
  // Nothing to choose here: the focus passes on.
  const int32_t moved = direction != 0 ? host->FocusNext() : host->FocusPrevious();
  if (moved != 0) host->SetFocus(nullptr);
}

bool WindowControl::Update(ActionMap* actions) {
  ControlHost* host = GetHost();
  if (host == nullptr || !HasFinishedItems() || itemsLocked_) return false;
  const uint8_t step = host->HandleNavigation(actions);
  // A step moves the hover by one item. At either end, or with no hover, the focus is passed on.
  // If that fails, the selection wraps: with 3 items and item 2 hovered, a forward step calls
  // FocusNext and, on a nonzero result, selects item 0.
  if (step == ControlHost::kStepBackwards || step == ControlHost::kStepForwards) {
    clickGuard_ = false;
    const bool back = step == ControlHost::kStepBackwards;
    bool failed;
    if (back ? hoverItem_ > 0 : hoverItem_ >= 0 && hoverItem_ + 1 < ItemCount()) {
      failed = SelectItem(hoverItem_ + (back ? -1 : 1)) == 0;
    } else {
      failed = (back ? host->FocusPrevious() : host->FocusNext()) != 0;
    }
    if (failed) SelectItem(back ? ItemCount() - 1 : 0);
    return true;
  }
  // The decide action activates the hovered item.
  if (hoverItem_ >= 0 && actions != nullptr && actions->IsPressed(kActionDecide)) {
    ActivateItem(hoverItem_);
    return true;
  }
  return false;
}

}  // namespace orrivel
