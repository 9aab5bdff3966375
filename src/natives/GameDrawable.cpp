/*
 * Types markup text into a window through a GameDrawableTask run on a timer list, and keeps a
 * bound name plate window and a skip check button in step with that window. Both are held as
 * factory handles and looked up again on each use. An animated wait cursor is drawn by a
 * FrameStepper. Once the task and the stepper are added to the timer list, the drawable keeps only
 * raw pointers to them, registered through SetOwnerSlot. Input comes from an injected `input_` or,
 * when none is set, from the control host of the process objects.
 */
#include "natives/GameDrawable.h"

#include <memory>
#include <new>

#include "base/ActionMap.h"
#include "base/InputDevice.h"
#include "base/TimerList.h"
#include "base/WrappingInt32.h"
#include "natives/AppNativePort.h"
#include "natives/DisplayObjectArguments.h"
#include "natives/GameControlHost.h"
#include "natives/GameDrawableTask.h"
#include "natives/ProcessObjects.h"
#include "platform/KeyTable.h"
#include "scene/CheckButtonBase.h"
#include "scene/ControlFactory.h"
#include "scene/FrameStepper.h"
#include "text/MarkupTextBase.h"

namespace orrivel {

namespace {

// Index into the application config bytes: a nonzero byte there makes either Ctrl key the skip
// key, otherwise either Shift key is.
constexpr size_t kSettingSkipKeyIsCtrl = 130;
constexpr uint8_t kLeftButton = 0;

// The player's input as the game's control host has it.
class HostDrawableInput final : public GameDrawableInput {
 public:
  // False when there are no process objects or the host has no keyboard.
  bool IsSkipKeyDown() override {
    const InputDevice* keys = Host() != nullptr ? Host()->GetKeyboard() : nullptr;
    if (keys == nullptr) return false;
    if (AppPort().appConfig[kSettingSkipKeyIsCtrl] != 0)
      return keys->IsDown(platform::DIK_LCONTROL) || keys->IsDown(platform::DIK_RCONTROL);
    return keys->IsDown(platform::DIK_LSHIFT) || keys->IsDown(platform::DIK_RSHIFT);
  }
  bool IsActionPressed(uint32_t action) override {
    const ActionMap* actions = Host() != nullptr ? Host()->GetActionMap() : nullptr;
    return actions != nullptr && actions->IsPressed(action);
  }
  bool IsLeftButtonPressed() override {
    const InputDevice* pointer = Host() != nullptr ? Host()->GetPointerDevice() : nullptr;
    return pointer != nullptr && pointer->IsPressed(kLeftButton);
  }
  // With no host, both coordinates stay -2.
  void GetPointer(int32_t* x, int32_t* y) override {
    *x = *y = -2;
    if (Host() != nullptr) Host()->GetPointerPos(x, y);
  }
  // Only visible push and check buttons count, so AdvanceRequested never treats a click on one of
  // them as turning the page.
  bool IsOverButton(int32_t x, int32_t y) override {
    if (Host() == nullptr) return false;
    for (Control* control : Host()->Controls()) {
      const int32_t kind = control->GetKind();
      if ((kind == kControlPushButton || kind == kControlCheckButton) && control->IsVisible() &&
          control->HitTest(x, y))
        return true;
    }
    return false;
  }

 private:
  // Looked up on each call, so it is null whenever the process objects are absent.
  static GameControlHost* Host() {
    ProcessObjects* objects = GetProcessObjects();
    return objects != nullptr ? &objects->ControlHost() : nullptr;
  }
};

}  // namespace

GameDrawable::GameDrawable(MarkupTextBase* text, TimerList* timers, ControlFactory* factory)
    : text_(text), timers_(timers), factory_(factory) {}

// Before the window goes, the wait cursor's background is put back and the typing task is stopped.
GameDrawable::~GameDrawable() { StopTasks(); }

GameDrawableInput& GameDrawable::Input() {
  // One instance is shared by every drawable that has no injected input.
  static HostDrawableInput hostInput;
  return input_ != nullptr ? *input_ : hostInput;
}

GameDrawableTask* GameDrawable::Task() const { return static_cast<GameDrawableTask*>(task_); }

WindowControl* GameDrawable::NamePlate() const {
  // Handle 0 means no plate. The drawable itself and any control that is not a window are refused,
  // so a handle now naming another control yields null rather than a bad cast.
  Control* control = factory_ != nullptr && namePlate_ != 0 ? factory_->FromHandle(namePlate_) : nullptr;
  return control != nullptr && control != this && control->GetKind() == kControlWindow
             ? dynamic_cast<WindowControl*>(control)
             : nullptr;
}

CheckButtonBase* GameDrawable::SkipButton() const {
  // Returns null unless the handle names a check button, so skip mode is off when the button is
  // gone.
  Control* control = factory_ != nullptr && skipButton_ != 0 ? factory_->FromHandle(skipButton_) : nullptr;
  return control != nullptr && control->GetKind() == kControlCheckButton ? dynamic_cast<CheckButtonBase*>(control)
                                                                         : nullptr;
}

bool GameDrawable::IsSkipModeOn() const {
  const CheckButtonBase* button = SkipButton();
  return button != nullptr && button->IsOn();
}

void GameDrawable::BindNamePlate(uint32_t plateHandle, uint8_t fontSlot) {
  namePlate_ = plateHandle;
  namePlateSlot_ = fontSlot;
}

void GameDrawable::BindSkipButton(uint32_t buttonHandle) { skipButton_ = buttonHandle; }

// --- the window's overrides -------------------------------------------------------------------

void GameDrawable::SetPosition(int32_t x, int32_t y) {
  // The offsets are taken before the base move changes GetX/GetY. For example, moving from (10,20)
  // to (15,18) gives (5,-2), and a plate at (100,0) goes to (105,-2).
  const int32_t dx = WrappingMinus(x, GetX()), dy = WrappingMinus(y, GetY());
  WindowControl::SetPosition(x, y);
  if (WindowControl* plate = NamePlate())
    plate->SetPosition(WrappingPlus(plate->GetX(), dx), WrappingPlus(plate->GetY(), dy));
}

void GameDrawable::SetVisible(bool show) {
  WindowControl::SetVisible(show);
  // The plate appears only while a name is being shown.
  if (WindowControl* plate = NamePlate()) plate->SetVisible(show && namePlateShown_);
}

int32_t GameDrawable::SetBackground(uint8_t mode, uint32_t rgb, uint8_t alpha) {
  // The window's own result is returned; the plate's is ignored.
  const int32_t result = WindowControl::SetBackground(mode, rgb, alpha);
  if (WindowControl* plate = NamePlate()) plate->SetBackground(mode, rgb, alpha);
  // The page was cleared under the cursor: what it covers now is the new
  // background.
  if (waitCursorShown_ && waitCursor_ != nullptr) static_cast<FrameStepper*>(waitCursor_)->SaveBackground(nullptr);
  return result;
}

void GameDrawable::ClearText() {
  ResetCursor(true);
  namePlateShown_ = false;
  if (WindowControl* plate = NamePlate()) plate->SetVisible(false);
}

void GameDrawable::ShowName(const std::string& name) {
  WindowControl* plate = NamePlate();
  // The flag is kept even without a plate, and an empty name hides the plate.
  namePlateShown_ = !name.empty();
  if (plate == nullptr) return;
  if (namePlateShown_) {
    plate->ResetCursor(true);
    // Slots 0-3 place the name in the plate; at its own size it starts at
    // the plate's margins.
    if (namePlateSlot_ < kOwnSizeSlot) {
      plate->DrawAligned(name.c_str(), namePlateSlot_);
    } else {
      plate->DrawStringAt(name.c_str(), 0, 0, true);
    }
  }
  // A name never shows over a hidden drawable.
  plate->SetVisible(namePlateShown_ && IsVisible());
}

void GameDrawable::ScrollTo(int32_t offset) {
  // Scrolling moves only the sprite's vertical source offset, then repaints the whole window area.
  scrollOffset_ = offset;
  WindowSprite().SetSourceOffset(0, offset);
  Rect all{0, 0, GetWidth(), GetHeight()};
  WindowSprite().InvalidateSourceRect(&all);
}

// --- input ------------------------------------------------------------------------------------

bool GameDrawable::AdvanceRequested() {
  // A hidden drawable never advances.
  if (!IsVisible()) return false;
  GameDrawableInput& input = Input();
  // Either the next-page or the decide action turns the page, wherever the pointer is.
  if (input.IsActionPressed(kActionNextPage) || input.IsActionPressed(kActionDecide)) return true;
  if (!input.IsLeftButtonPressed()) return false;
  int32_t x = 0, y = 0;
  input.GetPointer(&x, &y);
  return !input.IsOverButton(x, y);
}

// --- the wait cursor ----------------------------------------------------------------------------

int GameDrawable::AddDirty(const Rect* rect) {
  // A null rect means the whole window. Returns 1 when the sprite took the invalidation.
  Rect area = rect != nullptr ? *rect : Rect{0, 0, GetWidth(), GetHeight()};
  return WindowSprite().InvalidateSourceRect(&area) ? 1 : 0;
}

Surface* GameDrawable::WaitCursorImage() const {
  // No cursor unless frames were given with a positive count and a nonzero interval. The image
  // must also allow at least one pixel per frame: a 40-wide image with 8 frames gives 5-pixel
  // frames, while a 5-wide one gives 0 and returns null.
  if (!frames_.Given() || frames_.frameCount <= 0 || frames_.frameMs == 0) return nullptr;
  Surface* image = GetObjectSurface(frames_.image);
  return image != nullptr && image->GetWidth() / frames_.frameCount > 0 ? image : nullptr;
}

int32_t GameDrawable::SetWaitCursor(const WaitCursorFrames& frames) {
  // Hiding first restores the old cursor's background before the frames change.
  HideWaitCursor();
  frames_ = frames;
  return 0;
}

void GameDrawable::ShowWaitCursor(uint32_t now) {
  // Does nothing while a cursor is already shown or when there is no timer list.
  if (waitCursorShown_ || timers_ == nullptr) return;
  Surface* image = WaitCursorImage();
  if (image == nullptr) return;
  auto stepper = std::unique_ptr<FrameStepper>(new (std::nothrow) FrameStepper);
  if (!stepper) return;
  FrameStepperSetup setup;
  setup.target = &GetSurface();
  setup.frames = image;
  setup.frameCount = frames_.frameCount;
  setup.frameWidth = image->GetWidth() / frames_.frameCount;
  setup.frameHeight = image->GetHeight();
  // After the last character, standing on the line.
  GetGlyphOrigin(&setup.x, &setup.y, setup.frameWidth, setup.frameHeight);
  setup.intervalMs = frames_.frameMs;
  setup.drawKind = 1;
  setup.keepBackground = true;
  // Hidden, the cursor leaves the page as it was under it: its stop draws
  // no resting frame over the background put back.
  setup.restingValue = 1;
  // Two full passes: with 100 ms frames and 6 frames this is 1200 ms.
  setup.cycleMs = frames_.frameMs * uint32_t(frames_.frameCount) * 2;
  if (stepper->Setup(setup, now) != FrameStepper::kSetupOk) return;
  // Saved before the first frame is drawn, so HideWaitCursor can put the page back.
  stepper->SaveBackground(nullptr);
  stepper->SetListener(this);
  stepper->SetOwnerSlot(&waitCursor_);
  // A nonzero result is a failure. The owner slot is cleared and the unique_ptr deletes the
  // stepper.
  if (timers_->Add(stepper.get(), 0, 0, 0) != 0) {
    stepper->SetOwnerSlot(nullptr);
    return;
  }
  waitCursor_ = stepper.release();  // the list owns it now
  // The first frame is drawn at once, without waiting for the list's next pass.
  static_cast<FrameStepper*>(waitCursor_)->Step(now);
  waitCursorShown_ = true;
}

void GameDrawable::HideWaitCursor() {
  // Cleared first, so the flag is false even when no stepper exists.
  waitCursorShown_ = false;
  if (waitCursor_ == nullptr) return;
  auto* stepper = static_cast<FrameStepper*>(waitCursor_);
  FrameStripState* strip = stepper->State();
  // The pixels saved under the cursor are copied back at its strip position, then that area is
  // repainted.
  if (strip != nullptr && strip->savedBackground) {
    GetSurface().Copy(strip->savedBackground.get(), strip->x, strip->y, nullptr, false);
    Rect area = strip->Area();
    WindowSprite().InvalidateSourceRect(&area);
  }
  if (timers_ != nullptr) timers_->Stop(waitCursor_->Handle());
  waitCursor_ = nullptr;
}

// --- typing -------------------------------------------------------------------------------------

bool GameDrawable::MakeTask() {
  // At most one task exists; later pages reuse it.
  if (task_ != nullptr) return true;
  auto task = std::unique_ptr<GameDrawableTask>(new (std::nothrow) GameDrawableTask(this));
  if (!task) return false;
  task->SetOwnerSlot(&task_);
  // Same failure handling as the wait cursor: the slot is cleared and the task is freed here.
  if (timers_->Add(task.get(), 0, 0, 0) != 0) {
    task->SetOwnerSlot(nullptr);
    return false;
  }
  task_ = task.release();  // the list owns it now
  return true;
}

void GameDrawable::StopTasks() {
  HideWaitCursor();
  // The list keeps a stopped task until its next pass; stopping it makes
  // it let go of this drawable.
  if (task_ != nullptr && timers_ != nullptr) timers_->Stop(task_->Handle());
  task_ = nullptr;
}

int32_t GameDrawable::StartText(bool readPermission) {
  // 1 means no timer list or text, 2 means the task could not be made, 3 means cursor frames were
  // given but are unusable. Otherwise the task's own Start code is returned.
  if (timers_ == nullptr || text_ == nullptr) return 1;
  if (!MakeTask()) return 2;
  // Checked before typing starts, so a bad cursor refuses the page rather than typing with no
  // cursor. ShowText skips this check because it shows the page at once.
  if (frames_.Given() && WaitCursorImage() == nullptr) return 3;
  return Task()->Start(false, readPermission);
}

int32_t GameDrawable::ShowText() {
  if (timers_ == nullptr || text_ == nullptr) return 1;
  if (!MakeTask()) return 2;
  return Task()->Start(true, true);
}

// Code 0 leaves the wait and takes one step without waits, 1 steps repeatedly, 2 hides the cursor
// and finishes the page, and 3 only leaves the wait. An unknown code gives 2, and no task gives 1.
int32_t GameDrawable::Command(int32_t code) {
  GameDrawableTask* task = Task();
  if (task == nullptr) return 1;
  switch (code) {
    case 0:
      task->LeaveWait();
      task->StepText(true);
      return 0;
    case 1:
      // Each step reads to the next mark; a variable mark is passed over
      // until a stop, the end or a full window.
      task->LeaveWait();
      // The loop stops on a nonzero step result or a last kind outside 0..1. The 4096 cap bounds
      // it even when neither comes.
      for (int guard = 0; guard < 4096; ++guard) {
        if (task->StepText(true) != 0 || task->LastKind() >= 2 || task->LastKind() < 0) break;
        task->LeaveWait();
      }
      return 0;
    case 2:
      HideWaitCursor();
      task->Finish();
      return 0;
    case 3:
      task->LeaveWait();
      return 0;
    default:
      return 2;
  }
}

// --- creation -----------------------------------------------------------------------------------

int32_t CreateGameDrawable(ControlFactory& factory, GameDrawable** out, MarkupTextBase* text, TimerList* timers,
                           int32_t x, int32_t y, int32_t width, int32_t height, uint8_t backgroundMode,
                           uint32_t backgroundRgb, uint8_t backgroundAlpha, Font* font, Font* rubyFont,
                           int32_t order) {
  // `*out` is set to null first, so any failure leaves it null.
  if (out == nullptr) return 1;
  *out = nullptr;
  WindowControl* made = nullptr;
  const int32_t code = factory.CreateWindowOf(
      &made, [&] { return std::unique_ptr<WindowControl>(new (std::nothrow) GameDrawable(text, timers, &factory)); },
      x, y, width, height, backgroundMode, backgroundRgb, backgroundAlpha, font, rubyFont, order);
  // The cast holds because the factory's lambda always builds a GameDrawable.
  if (code == 0) *out = static_cast<GameDrawable*>(made);
  return code;
}

void DeleteGameDrawablesOf(const MarkupTextBase* text) {
  ProcessObjects* objects = GetProcessObjects();
  if (objects == nullptr) return;
  ControlFactory& factory = objects->Controls();
  // Drawables are matched by kind first, then by the text pointer they type.
  for (Control* control : factory.Controls()) {
    if (control->GetKind() != GameDrawable::kKind) continue;
    if (static_cast<GameDrawable*>(control)->Text() == text) factory.Delete(control);
  }
}

}  // namespace orrivel
