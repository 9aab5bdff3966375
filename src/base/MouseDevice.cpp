/*
 * Reads mouse buttons (codes 0 to 2) and the wheel (3 up, 4 down) from two records under the
 * device's lock. It also drives the cursor: either a system cursor with its display count, or an
 * image object that follows a tracked position through animation frames. Each query checks Guarded
 * first, so a tracked position outside the window makes the mouse read as idle. SetImageCursor
 * fixes the frame strip and cycle, and UpdateImageCursor moves the object and picks the frame from
 * the time since the cycle began.
 */
#include "base/MouseDevice.h"

#include "base/CursorObject.h"
#include "base/TickSource.h"
#include "base/WrappingInt32.h"
#include "platform/Backend.h"
#include "platform/InputSource.h"

namespace orrivel {

bool MouseDevice::Guarded() const {
  if (!trackedX_ || !trackedY_) return false;
  int32_t x = *trackedX_, y = *trackedY_;
  // Guarded when either tracked coordinate is negative, unless either one is -2. Without tracked
  // pointers the mouse is never guarded.
  return x != -2 && y != -2 && (x < 0 || y < 0);
}

bool MouseDevice::ButtonPressed(uint8_t button) const {
  return (Previous().buttons[button] & 0x80) == 0 && (Current().buttons[button] & 0x80) != 0;
}

bool MouseDevice::IsDown(uint8_t code) const {
  const StateLock locked(stateMutex_);
  if (Guarded()) return false;
  if (code < 3) return ButtonDown(code);
  if (code == 3) return Current().wheel > 0;
  if (code == 4) return Current().wheel < 0;
  return false;
}

bool MouseDevice::IsPressed(uint8_t code) const {
  const StateLock locked(stateMutex_);
  if (Guarded()) return false;
  if (code < 3) return ButtonPressed(code);
  // A wheel press needs a zero wheel in the previous record, so scrolling over two polls in a row
  // presses only once.
  if (code == 3) return Previous().wheel == 0 && Current().wheel > 0;
  if (code == 4) return Previous().wheel == 0 && Current().wheel < 0;
  return false;
}

int32_t MouseDevice::FirstDown() const {
  const StateLock locked(stateMutex_);
  if (Guarded()) return -1;
  for (uint8_t button = 0; button < 3; ++button) {
    if (ButtonDown(button)) return button;
  }
  if (Current().wheel > 0) return 3;
  if (Current().wheel < 0) return 4;
  return -1;
}

int32_t MouseDevice::FirstPressed() const {
  const StateLock locked(stateMutex_);
  if (Guarded()) return -1;
  for (uint8_t button = 0; button < 3; ++button) {
    if (ButtonPressed(button)) return button;
  }
  if (Previous().wheel == 0) {
    if (Current().wheel > 0) return 3;
    if (Current().wheel < 0) return 4;
  }
  return -1;
}

int32_t MouseDevice::GetWheel() const {
  const StateLock locked(stateMutex_);
  return Guarded() ? 0 : Current().wheel;
}

void MouseDevice::Reset() {
  const StateLock locked(stateMutex_);
  records_ = {};
}

void MouseDevice::OnWheel(uintptr_t wParam) {
  const StateLock locked(stateMutex_);
  // The delta is the signed high word of wParam: 0xFF880000 gives -120. A newer message replaces
  // an unpolled one instead of adding to it.
  pendingWheel_ = int16_t(uint16_t(wParam >> 16));
}

int32_t MouseDevice::SetCursorShape(int32_t shape, uintptr_t, uint32_t resourceId) {
  platform::InputSource& source = platform::CurrentInputSource();
  // A resource id wins over the shape. Handle 0, meaning nothing was found, is stored as well and
  // returns 1 without changing cursorShape_.
  const uint32_t handle = resourceId != 0 ? source.ResourceCursor(resourceId) : source.SystemCursor(shape);
  {
    const StateLock locked(stateMutex_);
    cursorHandle_ = handle;
  }
  if (handle == 0) return 1;
  cursorShape_ = shape;
  // Showing it at once, not at the pointer's next move.
  source.SetCursor(handle);
  return 0;
}

// The main window's set-cursor message asks on the main thread, while the
// scripts may change the shape on the worker.
void MouseDevice::ShowCurrentCursor() const { platform::CurrentInputSource().SetCursor(CursorHandle()); }

void MouseDevice::ShowSystemCursor(bool show) {
  platform::InputSource& source = platform::CurrentInputSource();
  // The system keeps a display count; step it until it is on the right side
  // of zero. Bounded, in case a source never gets there.
  for (int i = 0; i < 1024; ++i) {
    int32_t count = source.ShowCursor(show);
    if (show ? count >= 0 : count < 0) break;
  }
}

void MouseDevice::SetCursorState(uint32_t state, platform::WindowId window, uint32_t message) {
  // Stored first: the window's handler of the message reads it.
  cursorState_ = state;
  if (message == 0) {
    ShowSystemCursor(state != 0);
  } else {
    platform::CurrentBackend().SendMessage(window, message, state, 0);
  }
}

void MouseDevice::ApplyCursorState(uint32_t state, platform::WindowId window, uint32_t message) {
  // With an image cursor only the object's visibility changes. requestedState_ is stored either
  // way, so a later SetImageCursor shows or hides the image to match.
  if (object_) {
    ShowImageCursor(state != 0);
  } else {
    SetCursorState(state, window, message);
  }
  requestedState_ = state;
}

void MouseDevice::ShowImageCursor(bool visible) {
  imageCursorVisible_ = visible;
  if (object_) object_->SetVisible(visible);
}

void MouseDevice::SwitchImageCursorOff() {
  object_ = nullptr;
  imageCursorVisible_ = false;
  currentFrame_ = -1;
}

int32_t MouseDevice::SetImageCursor(CursorObject* object, uint32_t frameCount, uint32_t frameTime, bool pingPong,
                                    int32_t hotX, int32_t hotY) {
  if (!object) {
    SwitchImageCursorOff();
    return 0;
  }
  int32_t kind = object->ObjectKind();
  if (kind != CursorObject::kImageObject && kind != CursorObject::kQuadObject) {
    SwitchImageCursorOff();
    return 3;
  }
  platform::Rect source;
  // A failing source rect returns its code and keeps the previous object and settings.
  if (int32_t result = object->GetSourceRect(source); result != 0) return result;
  object_ = object;
  frameCount_ = frameCount;
  frameTime_ = frameTime;
  pingPong_ = pingPong;
  hotX_ = hotX;
  hotY_ = hotY;
  if (frameCount != 0) {
    // One frame is the source rect's width, and the frames lie side by side to the right of its
    // left edge.
    frameWidth_ = WrappingMinus(source.right, source.left);
    originX_ = source.left;
    originY_ = source.top;
  }
  // Ping-pong plays forward and back without repeating the ends: 4 frames give 7 steps, 0 1 2 3 2
  // 1 0. The cycle length is clamped to 32 bits.
  uint64_t frames = pingPong && frameCount != 0 ? 2ull * frameCount - 1 : frameCount;
  uint64_t cycle = frames * frameTime;
  cycleLength_ = cycle > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(cycle);
  // A frame of -1 makes the next update set the rect.
  currentFrame_ = -1;
  cycleStart_ = CurrentTickMs();
  ShowImageCursor(requestedState_ != 0);
  return 0;
}

void MouseDevice::UpdateImageCursor() {
  if (!object_ || !imageCursorVisible_) return;
  // The object is hidden while the tracked position is missing or negative; otherwise its top left
  // is the position less the hot spot.
  if (trackedX_ && trackedY_ && *trackedX_ >= 0 && *trackedY_ >= 0) {
    object_->SetVisible(true);
    object_->SetPosition(WrappingMinus(*trackedX_, hotX_), WrappingMinus(*trackedY_, hotY_));
  } else {
    object_->SetVisible(false);
    return;
  }
  if (frameCount_ == 0) return;
  uint32_t now = CurrentTickMs();
  // Unsigned subtraction keeps the elapsed time correct across a wrap of the tick counter.
  uint32_t t = now - cycleStart_;
  // At the cycle's end the animation restarts from now. With a cycle length of 0 this happens on
  // every update.
  if (t >= cycleLength_) {
    t = 0;
    cycleStart_ = now;
  }
  // A frame time of 0 leaves the cursor on its first frame.
  int64_t frame = frameTime_ == 0 ? 0 : int64_t(t / frameTime_);
  if (frame >= int64_t(frameCount_)) frame = 2 * int64_t(frameCount_) - frame - 2;
  if (frame < 0) frame = 0;
  if (frame == currentFrame_) return;
  // Example: a width of 32, origin 100 and frame 2 give x 164.
  int32_t x = int32_t(int64_t(frameWidth_) * frame + originX_);
  if (object_->ObjectKind() == CursorObject::kQuadObject) {
    object_->SetTexRect(x, originY_, 0);
  } else {
    object_->SetRect(x, originY_, 0);
  }
  currentFrame_ = int32_t(frame);
}

}  // namespace orrivel
