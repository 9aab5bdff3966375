/*
 * Holds the queue of dialog answers that an input file supplies and the two services that consume
 * it. Both services pop answers from one mutex-guarded deque through TakeQueued. ScriptedDialogs
 * answers from the queue or with the default button, and records every request and answer in a
 * transcript. MessageBoxDialogs echoes queued answers to standard error; with nothing queued, it
 * folds the dialog into one back-end message box and maps the result back to control ids.
 * TakeMessageBoxAnswer lets a plain message box consume the same queue, and CurrentDialogs picks
 * the installed service or a lazily made MessageBoxDialogs.
 */
#include "platform/DialogService.h"

#include <cstdio>
#include <string>

#include "platform/Backend.h"
#include "platform/TextCodec.h"

namespace orrivel::platform {
namespace {

// Holds the installed service: SetDialogs writes it and CurrentDialogs reads it.
ServiceSlot<DialogService> g_slot;

// True only when the id exists and is a Button, so a text or check box with id 2 does not turn the
// box into Yes/No.
bool HasButton(const DialogRequest& request, uint16_t id) {
  const DialogControl* control = request.Find(id);
  return control != nullptr && control->kind == DialogControlKind::Button;
}

// The texts a box shows in the dialog's place: every text and edit
// control and every list's items (one a line), in order, a blank line
// between them.
std::string BoxText(const DialogRequest& request) {
  // Example: Text "Hello", an empty Edit and a List of "a" and "b" give "Hello\n\na\nb"; empty
  // texts are skipped, so no extra blank lines appear.
  std::string text;
  for (const DialogControl& control : request.controls) {
    std::string shown = control.text;
    if (control.kind == DialogControlKind::List) {
      shown.clear();
      // Joins the items with single line feeds, with no leading feed before the first item.
      for (const std::string& item : control.items) shown += (shown.empty() ? "" : "\n") + item;
    } else if (control.kind != DialogControlKind::Text && control.kind != DialogControlKind::Edit) {
      continue;
    }
    if (shown.empty()) continue;
    if (!text.empty()) text += "\n\n";
    text += shown;
  }
  return text;
}

// The check box of a dialog whose only buttons are OK or Yes and No: a box
// can offer it as a further button. Null for any other dialog.
const DialogControl* OnlyCheckBox(const DialogRequest& request) {
  const DialogControl* check = nullptr;
  for (const DialogControl& control : request.controls) {
    // Any other button ends the search with null, even after a check box was seen. With several
    // check boxes the last one is kept.
    if (control.kind == DialogControlKind::Button && control.id != 1 && control.id != 2) return nullptr;
    if (control.kind == DialogControlKind::CheckBox) check = &control;
  }
  return check;
}

// Gives the first check box's state, or false when the dialog has none; answers that do not set
// the check keep this state.
bool CheckState(const DialogRequest& request) {
  for (const DialogControl& control : request.controls) {
    if (control.kind == DialogControlKind::CheckBox) return control.checked;
  }
  return false;
}

}  // namespace

// Linear search; with duplicate ids the first control wins, and an unknown id gives null.
const DialogControl* DialogRequest::Find(uint16_t id) const {
  for (const DialogControl& control : controls) {
    if (control.id == id) return &control;
  }
  return nullptr;
}

DialogControl* DialogRequest::Find(uint16_t id) {
  // Delegates to the const overload; the cast only removes the constness this non-const call
  // already had.
  return const_cast<DialogControl*>(static_cast<const DialogRequest&>(*this).Find(id));
}

void DialogService::QueueAnswer(const DialogAnswer& answer) {
  std::lock_guard hold(lock_);
  queued_.push_back(answer);
}

size_t DialogService::QueuedAnswers() const {
  std::lock_guard hold(lock_);
  return queued_.size();
}

bool DialogService::TakeQueued(DialogAnswer& out) {
  std::lock_guard hold(lock_);
  // An empty queue leaves `out` untouched and reports false; answers are taken in the order they
  // were queued.
  if (queued_.empty()) return false;
  out = queued_.front();
  queued_.pop_front();
  return true;
}

std::optional<int> DialogService::TakeMessageBoxAnswer(const MessageBoxRequest& box) {
  DialogAnswer answer;
  if (!TakeQueued(answer)) return std::nullopt;
  // Only control 1 counts as the first button; any other id picks the second, and an OK box gives
  // IDOK either way.
  const bool first = answer.button == 1;
  int pressed = IDOK;
  if (box.buttons == MessageBoxButtons::YesNo) pressed = first ? IDYES : IDNO;
  else if (box.buttons == MessageBoxButtons::OkCancel) pressed = first ? IDOK : IDCANCEL;
  // Example: a queued {button 1, checked} on a Yes/No box with check text gives IDYES |
  // kAnswerChecked; button 2 never carries the flag.
  const bool checked = first && answer.checked && !box.checkText.empty();
  std::fprintf(stderr, "[message box] %s: %s -> %u%s\n", Cp932ToUtf8Lossy(box.caption).c_str(),
               Cp932ToUtf8Lossy(box.text).c_str(), unsigned(answer.button), checked ? " (checked)" : "");
  return checked ? pressed | kAnswerChecked : pressed;
}

DialogAnswer ScriptedDialogs::Show(const DialogRequest& request) {
  DialogAnswer answer;
  if (!TakeQueued(answer)) {
    // With nothing queued, the default button is pressed and the check box keeps the dialog's own
    // state.
    answer.button = request.defaultButton;
    answer.checked = CheckState(request);
  } else if (!answer.setsCheck) {
    answer.checked = CheckState(request);
  }
  // Records every call, scripted or defaulted, with a copy of the request.
  transcript_.push_back({request, answer});
  return answer;
}

DialogAnswer MessageBoxDialogs::Show(const DialogRequest& request) {
  DialogAnswer answer;
  if (TakeQueued(answer)) {
    if (!answer.setsCheck) answer.checked = CheckState(request);
    // A queued answer bypasses the message box entirely.
    EchoDialogAnswer(request, answer);
    return answer;
  }
  MessageBoxRequest box;
  box.text = BoxText(request);
  box.caption = request.caption;
  box.icon = request.icon;
  box.owner = request.owner;
  box.buttons = HasButton(request, 2) ? MessageBoxButtons::YesNo : MessageBoxButtons::Ok;
  const DialogControl* check = OnlyCheckBox(request);
  if (check != nullptr) box.checkText = check->text;
  const int result = CurrentBackend().ShowMessageBox(box);
  // Any check box the box does not offer keeps its state; only an offered one takes the result's
  // flag.
  answer.checked = CheckState(request);
  if (check != nullptr) answer.checked = (result & kAnswerChecked) != 0;
  // The flag bit is stripped before the button value is compared.
  const int button = result & ~kAnswerChecked;
  // Yes/No: IDYES maps to control 1, and any other result (IDNO or a closed box) maps to control
  // 2.
  if (box.buttons == MessageBoxButtons::YesNo) answer.button = button == IDYES ? 1 : 2;
  else answer.button = HasButton(request, 1) ? 1 : request.cancelButton;
  return answer;
}

void EchoDialogAnswer(const DialogRequest& request, const DialogAnswer& answer) {
  std::string typed;
  // Choice and text are logged only when the script gave them.
  if (answer.choice != 0) typed += " choice " + std::to_string(answer.choice);
  if (answer.text) typed += " text " + Cp932ToUtf8Lossy(*answer.text);
  std::fprintf(stderr, "[dialog %u] %s: %s -> %u%s%s\n", unsigned(request.templateId),
               Cp932ToUtf8Lossy(request.caption).c_str(), Cp932ToUtf8Lossy(BoxText(request)).c_str(),
               unsigned(answer.button), answer.checked ? " (checked)" : "", typed.c_str());
}

DialogService& CurrentDialogs() {
  // An installed service wins; otherwise a function-local MessageBoxDialogs is built on first use
  // and kept.
  if (DialogService* installed = g_slot.Installed()) return *installed;
  static MessageBoxDialogs boxes;
  return boxes;
}

DialogService* SetDialogs(DialogService* service) { return g_slot.Install(service); }

}  // namespace orrivel::platform
