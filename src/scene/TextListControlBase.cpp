/*
 * Keeps one record per list line and turns pointer, key and focus input into hover, press and
 * activation of those lines, reporting each change to the host through sounds, script flags, the
 * choice memory and events. The derived control does the drawing and geometry through
 * ShowLineCell, GetLineCentre, LineAt and HitFrame. Shared state is hovered_ (-1 for none),
 * pressState_ (idle, hovered, pressed), pressDeadline_, locked_, pointerIdle_ and dragging_. A
 * pointer press enters the pressed state with deadline 0 and activates on release. A key press
 * with a pressed cell sets a deadline that Update waits out. Activate locks the list until lines
 * are appended again.
 */
#include "scene/TextListControlBase.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "base/ActionMap.h"
#include "base/BitArray.h"
#include "base/InputDevice.h"
#include "base/TickSource.h"
#include "base/WrappingInt32.h"
#include "scene/ControlHost.h"

namespace orrivel {

namespace {

// Indices into sounds_, in the order SetSounds receives its three names.
enum SoundSlot { kSoundActivate = 0, kSoundHover = 1, kSoundLeave = 2 };

// Null and empty text both count as not given.
bool Given(const char* text) { return text != nullptr && text[0] != '\0'; }

}  // namespace

TextListControlBase::~TextListControlBase() { ClearRecords(); }

// --- records ---------------------------------------------------------------------------

const TextListLine* TextListControlBase::Record(int32_t index) const {
  // Out of range gives null, and so does a line stored without a record.
  return index >= 0 && index < LineCount() ? lines_[size_t(index)].get() : nullptr;
}

bool TextListControlBase::IsLineDisabled(int32_t index) const {
  const TextListLine* record = Record(index);
  return record != nullptr && record->disabled;
}

int32_t TextListControlBase::ValueOf(int32_t index) const {
  const TextListLine* record = Record(index);
  // A negative value makes the line report its index: value -1 at index 3 gives 3.
  return record != nullptr && record->value >= 0 ? record->value : index;
}

bool TextListControlBase::IsValueChosen(int32_t value) const {
  if (!markChosen || choiceMemory_ == nullptr) return false;
  // Computed in 64 bits so the sum cannot overflow: base 10 with value -12 gives -2, which is
  // rejected rather than wrapped.
  const int64_t bit = int64_t(choiceBase_) + value;
  return bit >= 0 && bit <= int64_t(UINT32_MAX) && choiceMemory_->Test(uint32_t(bit));
}

std::unique_ptr<TextListLine> TextListControlBase::MakeRecord(const TextListLineArgs& args) {
  // A record is made only when some argument carries data. Otherwise a null entry is stored, so
  // Record returns null and ValueOf falls back to the index.
  const bool needed = Given(args.text) || Given(args.target) || Given(args.targetLabel) ||
                      Given(args.hoverText) || args.disabled || args.value >= 0 || args.targetNumber != -1 ||
                      args.activatedFlag.IsSet() || args.hoverFlag.IsSet() || args.idleFlag.IsSet();
  if (!needed) return nullptr;
  // An allocation failure also yields null; the line is still appended, just without a record.
  std::unique_ptr<TextListLine> record(new (std::nothrow) TextListLine);
  if (!record) return nullptr;
  if (Given(args.text)) record->text = args.text;
  record->disabled = args.disabled;
  record->value = args.value;
  if (Given(args.target)) record->target = args.target;
  record->targetNumber = args.targetNumber;
  if (Given(args.targetLabel)) record->targetLabel = args.targetLabel;
  if (Given(args.hoverText)) record->hoverText = args.hoverText;
  record->activatedFlag = args.activatedFlag;
  record->hoverFlag = args.hoverFlag;
  record->idleFlag = args.idleFlag;
  return record;
}

int32_t TextListControlBase::AppendRecord(const TextListLineArgs& args) {
  // Always 0, even when no record could be made.
  AppendMadeRecord(MakeRecord(args));
  return 0;
}

void TextListControlBase::AppendMadeRecord(std::unique_ptr<TextListLine> record) {
  lines_.push_back(std::move(record));
  // A pointer resting where the new lines appear must move before it
  // chooses one. Scripts often give the lines before they list the list
  // in the host; the host's first frame then tells where the pointer is.
  idleOriginPending_ = Host() == nullptr;
  if (Host() != nullptr) Host()->GetPointerPos(&idleOriginX_, &idleOriginY_);
  // A pointer press counts only after the pointer leaves the idle origin (OnPointerButtons checks
  // pointerIdle_), and clearing locked_ lets a list locked by Activate be used again.
  pointerIdle_ = true;
  locked_ = false;
}

int32_t TextListControlBase::Tick(uint32_t) {
  // Takes the idle origin that AppendMadeRecord could not read while there was no host.
  if (idleOriginPending_ && Host() != nullptr) {
    Host()->GetPointerPos(&idleOriginX_, &idleOriginY_);
    idleOriginPending_ = false;
  }
  return 0;
}

void TextListControlBase::ClearRecords() {
  // hoverText_ points into a record's string, so it is dropped before the records go.
  hoverText_ = nullptr;
  lines_.clear();
  hovered_ = -1;
  pressState_ = kIdle;
  pressDeadline_ = 0;
}

// --- settings ---------------------------------------------------------------------------

void TextListControlBase::SetChoiceMemory(BitArray* bits, int32_t base, ScriptCell out) {
  choiceMemory_ = bits;
  choiceBase_ = base;
  choiceOut_ = out;
}

int32_t TextListControlBase::CopyChoiceMemory(const TextListControlBase* other) {
  // Null leaves every setting unchanged.
  if (other == nullptr) return 1;
  SetChoiceMemory(other->choiceMemory_, other->choiceBase_, other->choiceOut_);
  markChosen = other->markChosen;
  return 0;
}

void TextListControlBase::SetSounds(const char* activate, const char* hover, const char* leave,
                                    int32_t activateNumber, int32_t hoverNumber, int32_t leaveNumber) {
  const char* names[3] = {activate, hover, leave};
  const int32_t numbers[3] = {activateNumber, hoverNumber, leaveNumber};
  for (int i = 0; i < 3; ++i) sounds_[i].Set(names[i], numbers[i]);
}

void TextListControlBase::SetColours(uint32_t normal, uint32_t chosen, uint32_t hover, uint32_t disabled) {
  normalColour_ = normal;
  chosenColour_ = chosen;
  hoverColour_ = hover;
  disabledColour_ = disabled;
}

void TextListControlBase::SetGradients(uint32_t normalTop, uint32_t normalBottom, uint32_t chosenTop,
                                       uint32_t chosenBottom, uint32_t hoverTop, uint32_t hoverBottom,
                                       uint32_t disabledTop, uint32_t disabledBottom) {
  // The comma operator makes each pair two plain assignments.
  normalGradient_[0] = normalTop, normalGradient_[1] = normalBottom;
  chosenGradient_[0] = chosenTop, chosenGradient_[1] = chosenBottom;
  hoverGradient_[0] = hoverTop, hoverGradient_[1] = hoverBottom;
  disabledGradient_[0] = disabledTop, disabledGradient_[1] = disabledBottom;
}

void TextListControlBase::SetMargins(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  marginLeft_ = left, marginTop_ = top, marginRight_ = right, marginBottom_ = bottom;
}

// --- reports --------------------------------------------------------------------------------

void TextListControlBase::SetCursor(int32_t kind) {
  if (Host() != nullptr) Host()->SetCursorKind(kind);
}

void TextListControlBase::DropHostHover() {
  ControlHost* host = Host();
  // Acts only while the host counts this control as hovered.
  if (host == nullptr || !host->IsHovered(this)) return;
  host->ClearHover();
  host->HideTooltip();
}

bool TextListControlBase::EnterLine(int32_t index) {
  if (index < 0 || index >= LineCount()) return false;
  // Cell 1 is the hover cell; the line's hover flag is set and its idle flag cleared.
  ShowLineCell(index, 1);
  pressState_ = kHovered;
  sounds_[kSoundHover].Play(Host(), kControlSoundHover);
  if (const TextListLine* record = Record(index)) {
    record->hoverFlag.Write(1);
    record->idleFlag.Write(0);
    // Stays valid only while the record exists; ClearRecords drops it.
    if (!record->hoverText.empty()) hoverText_ = record->hoverText.c_str();
  }
  return true;
}

void TextListControlBase::LeaveLine(int32_t index) {
  if (index < 0 || index >= LineCount()) return;
  // Index -1 returns at once, so callers may pass hovered_ even when nothing is hovered.
  ShowLineCell(index, 0);
  pressState_ = kIdle;
  sounds_[kSoundLeave].Play(Host(), kControlSoundLeave);
  if (const TextListLine* record = Record(index)) {
    record->hoverFlag.Write(0);
    record->idleFlag.Write(1);
  }
  hoverText_ = nullptr;
}

bool TextListControlBase::HoverLine(int32_t index) {
  ControlHost* host = Host();
  const uint8_t mode = host != nullptr ? host->GetPointerMode() : 0;
  if (mode == 1) {
    // The pointer goes to the line and hovers it on the next frame.
    int32_t x = 0, y = 0;
    // The pointer moves only when GetLineCentre returns non-zero.
    if (GetLineCentre(index, &x, &y) != 0) host->SetPointerPos(x, y);
    return true;
  }
  DropHostHover();
  if (hovered_ >= 0) {
    const TextListLine* record = Record(hovered_);
    if (mode == 2 && record != nullptr && !record->hoverText.empty()) host->RestartHoverTime();
    // Whatever the mode, the old line stops showing its hover.
    LeaveLine(hovered_);
  }
  // An out-of-range index leaves nothing hovered.
  hovered_ = EnterLine(index) ? index : -1;
  if (mode == 2) host->ParkPointer();
  return true;
}

bool TextListControlBase::Activate(int32_t index) {
  ControlHost* host = Host();
  const TextListLine* record = Record(index);
  // Only a real line sets its choice bit and writes its value: base 100 and index 2 with no value
  // set bit 102 and write 2.
  if (index >= 0 && index < LineCount()) {
    const int32_t value = ValueOf(index);
    const int64_t bit = int64_t(choiceBase_) + value;
    if (choiceMemory_ != nullptr && bit >= 0 && bit <= int64_t(UINT32_MAX)) choiceMemory_->Set(uint32_t(bit), 1);
    choiceOut_.Write(value);
  }
  // A tag of 5 with index 2 selects 7; a negative index counts as 0.
  if (GetTag() >= 0 && host != nullptr) host->SetSelected(GetTag() + std::max(index, 0));
  // From here on, Update and the pointer ignore the lines until AppendMadeRecord unlocks the list.
  SetLocked(true);
  sounds_[kSoundActivate].Play(Host(), kControlSoundActivate);
  if (record != nullptr) {
    record->activatedFlag.Write(1);
    // -1 is the number of a line that names none.
    const bool numbered = record->targetNumber != 0 && record->targetNumber != -1;
    // An event runs only for a label, a target or a number other than 0 and -1; empty strings go
    // to the host as null.
    if (host != nullptr && (!record->targetLabel.empty() || !record->target.empty() || numbered))
      host->RunEvent(record->targetLabel.empty() ? nullptr : record->targetLabel.c_str(),
                     record->target.empty() ? nullptr : record->target.c_str(), record->targetNumber);
  }
  return true;
}

// --- keys ---------------------------------------------------------------------------------------

int32_t TextListControlBase::FirstEnabled(bool forward) const {
  const int32_t n = LineCount();
  // Forward scans from 0 upwards, backward from the last line down; -1 means no lines or all
  // disabled.
  for (int32_t k = 0; k < n; ++k) {
    const int32_t i = forward ? k : n - 1 - k;
    if (!IsLineDisabled(i)) return i;
  }
  return -1;
}

void TextListControlBase::EnterFromKeys(bool forward) {
  // When the list is locked or has no enabled line, the focus passes on through the host.
  if (LineCount() > 0 && !locked_) {
    const int32_t first = FirstEnabled(forward);
    if (first >= 0) {
      HoverLine(first);
      return;
    }
  }
  ControlHost* host = Host();
  if (host == nullptr) return;
  // A non-zero result from the host's focus move clears the focus.
  if ((forward ? host->FocusNext() : host->FocusPrevious()) != 0) host->SetFocus(nullptr);
}

void TextListControlBase::MoveHoverByKey(bool down) {
  const int32_t n = LineCount();
  int32_t target = -1;
  if (hovered_ >= 0) {
    // Skips disabled lines; with nothing hovered the target stays -1.
    for (int32_t i = hovered_ + (down ? 1 : -1); i >= 0 && i < n; i += down ? 1 : -1)
      if (!IsLineDisabled(i)) {
        target = i;
        break;
      }
  }
  if (target >= 0) {
    HoverLine(target);
    return;
  }
  // At an end: the host moves the focus on, or the list wraps round.
  ControlHost* host = Host();
  const int32_t moved = host == nullptr ? 1 : (down ? host->FocusNext() : host->FocusPrevious());
  if (moved != 0) EnterFromKeys(down);
}

bool TextListControlBase::Update(ActionMap* actions) {
  // A locked list consumes no input.
  if (locked_) return false;
  ControlHost* host = Host();
  const uint8_t step = host != nullptr ? host->HandleNavigation(actions) : ControlHost::kStepNone;
  if (step == ControlHost::kStepBackwards || step == ControlHost::kStepForwards) {
    // Key navigation ends the idle state, so a later pointer press counts.
    pointerIdle_ = false;
    MoveHoverByKey(step == ControlHost::kStepForwards);
    return true;
  }
  if (hovered_ < 0) return false;
  const uint32_t now = CurrentTickMs();
  if (pressState_ == kHovered) {
    pressDeadline_ = 0;
    if (actions != nullptr && actions->IsPressed(kActionDecide)) {
      // With a pressed cell the press shows for kPressDelayMs before activation; without one,
      // activation is immediate.
      if (hasPressedCell_) {
        ShowLineCell(hovered_, 2);
        pressState_ = kPressed;
        pressDeadline_ = now + kPressDelayMs;
        if (pressDeadline_ == 0) pressDeadline_ = 1;  // 0 means none
      } else {
        Activate(hovered_);
      }
    }
    return true;
  }
  if (pressState_ == kPressed) {
    // A signed difference keeps the comparison right across the tick's wrap.
    if (pressDeadline_ != 0 && TickDiff(now, pressDeadline_) >= 0) {
      pressState_ = kHovered;
      ShowLineCell(hovered_, 1);
      pressDeadline_ = 0;
      // The hover cell is restored before Activate runs.
      Activate(hovered_);
    }
    return true;
  }
  // Returns false so the idle state consumes no input.
  pressDeadline_ = 0;
  return false;
}

// Non-zero direction enters at the first enabled line, zero at the last.
void TextListControlBase::OnFocusGained(Control*, int32_t direction) { EnterFromKeys(direction != 0); }

void TextListControlBase::OnFocusLost(Control*) { OnPointerLeave(); }

// --- the pointer -----------------------------------------------------------------------------

void TextListControlBase::OnPointerMove(int32_t x, int32_t y) {
  // x and y are relative to the control; adding its position gives screen coordinates, with
  // wrapping arithmetic.
  const int32_t screenX = WrappingPlus(x, GetX()), screenY = WrappingPlus(y, GetY());
  if (dragging_) {
    InputDevice* pointer = Host() != nullptr ? Host()->GetPointerDevice() : nullptr;
    if (pointer != nullptr && pointer->IsDown(kPointerButton)) {
      // The grabbed point stays under the pointer until the button is released, which ends the
      // drag.
      SetPosition(WrappingMinus(screenX, dragOriginX_), WrappingMinus(screenY, dragOriginY_));
      return;
    }
    dragging_ = false;
  }
  // Over the draggable frame, the hover is dropped and the drag cursor shown.
  if (dragAlpha != 0 && HitFrame(x, y)) {
    if (!locked_) {
      LeaveLine(hovered_);
      hovered_ = -1;
    }
    SetCursor(kCursorDrag);
    return;
  }
  if (locked_) {
    SetCursor(kCursorNone);
    return;
  }
  // Idle ends once the pointer moves more than kIdleSlack on either axis from the origin.
  if (pointerIdle_ && (std::abs(int64_t(screenX) - idleOriginX_) > kIdleSlack ||
                       std::abs(int64_t(screenY) - idleOriginY_) > kIdleSlack))
    pointerIdle_ = false;
  const int32_t line = LineAt(x, y);
  SetCursor(line >= 0 ? kCursorLine : kCursorNone);
  // Staying on the same line repeats no sounds or flags.
  if (line == hovered_) return;
  if (hovered_ >= 0) {
    const TextListLine* record = Record(hovered_);
    if (record != nullptr && !record->hoverText.empty() && Host() != nullptr) Host()->RestartHoverTime();
    LeaveLine(hovered_);
  }
  hovered_ = EnterLine(line) ? line : -1;
}

bool TextListControlBase::OnPointerButtons(int32_t x, int32_t y, InputDevice* pointer) {
  if (pointer == nullptr) return false;
  if (dragAlpha != 0 && pointer->IsPressed(kPointerButton) && HitFrame(x, y)) {
    // Kept relative to the control, so screen position minus origin is the control's new position.
    dragOriginX_ = x, dragOriginY_ = y;
    dragging_ = true;
    return true;
  }
  // Deadline 0 marks a pointer press, which waits for release; a key press's non-zero deadline is
  // left to Update.
  if (pressState_ == kHovered && pointer->IsPressed(kPointerButton) && !locked_ && !pointerIdle_ && hovered_ >= 0) {
    ShowLineCell(hovered_, 2);
    pressState_ = kPressed;
    pressDeadline_ = 0;
    return true;
  }
  // Only a release over the line that was pressed activates it: leaving the
  // line took the pressed state away.
  if (pressState_ == kPressed && pressDeadline_ == 0 && !pointer->IsDown(kPointerButton)) {
    pressState_ = kHovered;
    ShowLineCell(hovered_, 1);
    Activate(hovered_);
    return true;
  }
  return false;
}

void TextListControlBase::OnPointerLeave() {
  // Leaving ends any drag; a locked list keeps its hovered line.
  dragging_ = false;
  if (!locked_) {
    LeaveLine(hovered_);
    hovered_ = -1;
  }
  SetCursor(kCursorNone);
}

}  // namespace orrivel
