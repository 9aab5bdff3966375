#include "game/DrawnDialogs.h"

#include "base/Application.h"
#include "base/InputManager.h"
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
DialogAnswer DrawnDialogs::Loop(const std::function<DialogRequest()>& layout,
                                const std::function<bool(const DialogAction&, DialogAnswer&)>& react,
                                DialogInteraction& interaction, platform::WindowId own) {
  platform::Backend& backend = platform::CurrentBackend();
  DialogLayer layer;
  interaction.SetMeasure([&layer](const DialogControl& control, const std::string& text) {
    return layer.Painter().MeasureText(control, text);
  });
  DialogRequest shown = layout();
  auto draw = [&](bool again) {
    DialogRequest decorated = shown;
    interaction.Decorate(decorated);
    if (again) layer.Redraw(decorated, own);
    else layer.Show(decorated, own);
  };
  DialogAnswer answer;
  answer.button = shown.cancelButton;
  // The run is ending on a stop signal (its quit may have been taken
  // already): nobody is to be kept waiting, the dialog counts as cancelled.
  if (platform::StopSignalled()) {
    answer.checked = CheckState(shown);
    return answer;
  }
  draw(false);
  // Typed text reaches a window only while its text input is on: the
  // dialog's fields need it.
  const platform::WindowId typedInto = layer.Target();
  const bool typing = typedInto != platform::kNoWindow && backend.IsTextInputEnabled(typedInto);
  if (typedInto != platform::kNoWindow && !typing) backend.SetTextInputEnabled(typedInto, true);
  platform::Message message;
  for (;;) {
    const int got = backend.GetMessage(message);
    if (got <= 0) {
      // The program is closing: the box counts as closed, the quit goes on.
      if (got == 0) backend.PostQuitMessage(int32_t(message.wParam));
      answer.button = shown.cancelButton;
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
    if (action.kind != DialogAction::Kind::None && react(action, answer)) break;
    shown = layout();
    draw(false);
  }
  if (controlCursor_ != 0) ShowCursorOver(shown, platform::Point{-1, -1});
  if (typedInto != platform::kNoWindow && !typing && backend.IsWindow(typedInto)) {
    backend.SetTextInputEnabled(typedInto, false);
  }
  layer.Hide();
  return answer;
}

DialogAnswer DrawnDialogs::AskPlayer(DialogRequest shown) {
  DialogInteraction interaction;
  auto react = [&](const DialogAction& action, DialogAnswer& answer) {
    if (action.kind == DialogAction::Kind::Cancel) {
      answer.button = shown.cancelButton;
      return true;
    }
    if (action.kind == DialogAction::Kind::Toggle) {
      DialogControl* box = shown.Find(action.id);
      if (box != nullptr) box->checked = !box->checked;
      // The owner reacts to this box at once: it answers, and the owner
      // shows the dialog again.
      if (box != nullptr && box->answers) {
        answer.button = action.id;
        return true;
      }
    } else if (action.kind == DialogAction::Kind::Press) {
      answer.button = action.id;
      return true;
    }
    return false;
  };
  DialogAnswer answer = Loop([&] { return shown; }, react, interaction, platform::kNoWindow);
  answer.checked = CheckState(shown);
  answer.setsCheck = true;
  return answer;
}

DialogAnswer DrawnDialogs::Run(DrawnDialogController& controller) {
  DialogAnswer answer;
  DialogRequest first = controller.Layout();
  answer.button = first.cancelButton;
  if (!interactive_) return answer;
  platform::Backend& backend = platform::CurrentBackend();
  // Without a shown owner (at start, before the game's window) the dialog
  // is drawn in a window of its own, the whole picture its client area.
  platform::WindowId own = platform::kNoWindow;
  const bool ownerShown = first.owner != platform::kNoWindow && first.owner != platform::kDesktopWindow &&
                          backend.IsWindow(first.owner) && backend.IsVisible(first.owner);
  if (!ownerShown) {
    constexpr const char* kClassName = "OrrivelDrawnDialog";
    if (!backend.IsClassRegistered(kClassName)) backend.RegisterClass(platform::WindowClass{kClassName});
    const platform::Point origin = DialogPainter::ClientOrigin();
    const platform::Size size = DialogPainter::FrameSize(platform::Size{first.rect.Width(), first.rect.Height()});
    platform::WindowCreateParams params;
    params.className = kClassName;
    params.text = first.caption;
    params.style = platform::WS_POPUP;
    params.x = first.rect.left - origin.x;
    params.y = first.rect.top - origin.y;
    params.width = size.width;
    params.height = size.height;
    own = backend.CreateWindow(params);
    if (own == platform::kNoWindow) return answer;
    backend.ShowWindow(own, platform::SW_SHOW);
    backend.SetForegroundWindow(own);
  }
  DialogInteraction interaction;
  interaction.SetFocus(controller.InitialFocus());
  // The text the dialog proposes in the edit it opens on stands selected,
  // so that a name the player types replaces it.
  interaction.SelectFocusedText();
  answer = Loop([&] { return controller.Layout(); },
                [&](const DialogAction& action, DialogAnswer& out) { return controller.React(action, out); },
                interaction, own);
  if (own != platform::kNoWindow) backend.DestroyWindow(own);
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
