#include "game/DrawnDialogs.h"

#include "base/Application.h"
#include "base/InputManager.h"
#include "game/DialogInteraction.h"
#include "platform/Backend.h"
#include "platform/InputSource.h"
#include "platform/Messages.h"
#include "platform/StopSignals.h"

namespace orrivel {

using platform::DialogAnswer;
using platform::DialogControl;
using platform::DialogControlKind;
using platform::DialogRequest;

namespace {

bool CheckState(const DialogRequest& request) {
  for (const DialogControl& control : request.controls) {
    if (control.kind == DialogControlKind::CheckBox) return control.checked;
  }
  return false;
}

bool IsInput(uint32_t message) {
  return (message >= platform::WM_KEYDOWN && message <= platform::WM_SYSKEYUP) ||
         (message >= platform::WM_MOUSEMOVE && message <= platform::WM_MOUSEWHEEL);
}

// The dialog's point under a pointer message sent to the window it is
// drawn over.
platform::Point DialogPoint(const DialogRequest& request, const platform::Message& message) {
  const platform::Point client{int32_t(int16_t(message.lParam & 0xFFFF)),
                               int32_t(int16_t((message.lParam >> 16) & 0xFFFF))};
  const platform::Point desktop = platform::CurrentBackend().ClientToScreen(message.window, client);
  return platform::Point{desktop.x - request.rect.left, desktop.y - request.rect.top};
}

// The cursor of the control under the point (0: none asks for one).
uint32_t CursorAt(const DialogRequest& request, platform::Point point) {
  for (const DialogControl& control : request.controls) {
    const platform::Rect& r = control.rect;
    if (control.cursor != 0 && control.enabled && point.x >= r.left && point.x < r.right && point.y >= r.top &&
        point.y < r.bottom) {
      return control.cursor;
    }
  }
  return 0;
}

// The game's own cursor again, as its mouse device shows it (the arrow
// when it never chose one).
void ShowGameCursor() {
  Application* app = CurrentApplication();
  const MouseDevice* mouse = app != nullptr && app->input ? app->input->Mouse() : nullptr;
  if (mouse != nullptr && mouse->CursorHandle() != 0) {
    mouse->ShowCurrentCursor();
    return;
  }
  platform::InputSource& input = platform::CurrentInputSource();
  input.SetCursor(input.SystemCursor(0));
}

}  // namespace

DrawnDialogs::DrawnDialogs() : interactive_(!platform::CurrentBackend().IsHeadless()) {}

DialogAnswer DrawnDialogs::Show(const DialogRequest& request) {
  DialogAnswer answer;
  if (TakeQueued(answer)) {
    if (!answer.setsCheck) answer.checked = CheckState(request);
    platform::EchoDialogAnswer(request, answer);
    return answer;
  }
  if (!interactive_) {
    answer.button = request.defaultButton;
    answer.checked = CheckState(request);
    return answer;
  }
  return AskPlayer(request);
}

// Runs the dialog's own loop: input on the window it is drawn over goes to
// the dialog; everything else is delivered as usual, and a window that
// painted its screen again gets the dialog drawn over it once more.
DialogAnswer DrawnDialogs::AskPlayer(DialogRequest shown) {
  platform::Backend& backend = platform::CurrentBackend();
  DialogAnswer answer;
  answer.button = shown.cancelButton;
  // The run is ending on a stop signal (its quit may have been taken
  // already): nobody is to be kept waiting, the dialog counts as cancelled.
  if (platform::StopSignalled()) {
    answer.checked = CheckState(shown);
    return answer;
  }
  DialogLayer layer;
  DialogInteraction interaction;
  auto draw = [&](bool again) {
    DialogRequest decorated = shown;
    interaction.Decorate(decorated);
    if (again) layer.Redraw(decorated);
    else layer.Show(decorated);
  };
  draw(false);
  platform::Message message;
  for (;;) {
    const int got = backend.GetMessage(message);
    if (got <= 0) {
      // The program is closing: the box counts as closed, the quit goes on.
      if (got == 0) backend.PostQuitMessage(int32_t(message.wParam));
      break;
    }
    const platform::WindowId target = layer.Target();
    if (target == platform::kNoWindow || message.window != target || !IsInput(message.message)) {
      backend.TranslateMessage(message);
      backend.DispatchMessage(message);
      if (message.message == platform::WM_PAINT) draw(true);
      continue;
    }
    if (message.message == platform::WM_MOUSEMOVE) ShowCursorOver(shown, DialogPoint(shown, message));
    const DialogAction action = interaction.Take(shown, message);
    if (action.kind == DialogAction::Kind::Cancel) break;
    if (action.kind == DialogAction::Kind::Toggle) {
      DialogControl* box = shown.Find(action.id);
      if (box != nullptr) box->checked = !box->checked;
      // The owner reacts to this box at once: it answers, and the owner
      // shows the dialog again.
      if (box != nullptr && box->answers) {
        answer.button = action.id;
        break;
      }
    } else if (action.kind == DialogAction::Kind::Press) {
      answer.button = action.id;
      break;
    }
    draw(false);
  }
  answer.checked = CheckState(shown);
  answer.setsCheck = true;
  if (controlCursor_ != 0) ShowCursorOver(shown, platform::Point{-1, -1});
  layer.Hide();
  return answer;
}

void DrawnDialogs::ShowCursorOver(const DialogRequest& request, platform::Point point) {
  const uint32_t wanted = CursorAt(request, point);
  if (wanted == controlCursor_) return;
  controlCursor_ = wanted;
  if (wanted == 0) {
    ShowGameCursor();
    return;
  }
  platform::InputSource& input = platform::CurrentInputSource();
  if (const uint32_t handle = input.ResourceCursor(wanted)) input.SetCursor(handle);
}

}  // namespace orrivel
