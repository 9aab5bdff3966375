/*
 * Implements a back end that keeps the machine in memory. Display facts, pointer position, power
 * settings and execution state are plain fields that a test sets and the program reads back.
 * Scripted input first updates the pointer and the current HeadlessInput's buttons and keys, then
 * builds the MK_ key-state bits from them before posting, so polled and posted input agree.
 * Message boxes are recorded and passed to the observer, then answered from queued answers, else
 * from the dialog script, else by the first button. Stop requests are checked between short waits.
 */
#include "platform/headless/HeadlessBackend.h"

#include <cstdio>

#include "platform/DialogService.h"
#include "platform/DriveProbe.h"
#include "platform/KeyTable.h"
#include "platform/Messages.h"
#include "platform/StopSignals.h"
#include "platform/headless/HeadlessInput.h"
#include "platform/TextCodec.h"

namespace orrivel::platform {

HeadlessBackend::HeadlessBackend() {
  SetDesktop(DisplayMode{1280, 1024, 32, 60});
  // A window's menu is the program's drawn bar above its client area.
  SetMetrics(FrameMetrics{0, 0, 0, kMenuBarHeight});
  // All three power settings start active; SetPowerSetting changes them.
  power_[PowerSetting::ScreenSaver] = true;
  power_[PowerSetting::LowPower] = true;
  power_[PowerSetting::PowerOff] = true;
}

void HeadlessBackend::SetDesktop(const DisplayMode& mode) {
  desktop_ = mode;
  MonitorDesc monitor;
  monitor.bounds = Rect{0, 0, mode.width, mode.height};
  monitor.workArea = monitor.bounds;
  monitor.depth = mode.depth;
  monitor.refresh = mode.refresh;
  monitor.deviceName = "headless-0";
  monitor.description = "Headless display";
  monitor.isPrimary = true;
  // Replaces any monitors set before, including those from SetMonitors, with this single primary
  // monitor whose work area is the whole screen.
  monitors_ = {monitor};
}

bool HeadlessBackend::EnumerateMonitors(std::vector<MonitorDesc>& out) {
  // Cleared first, so a failed enumeration leaves out empty rather than holding the caller's old
  // entries.
  out.clear();
  if (failMonitors_) return false;
  out = monitors_;
  return true;
}

bool HeadlessBackend::EnumerateDisplayDevices(std::vector<DisplayDeviceDesc>& out) {
  // Until SetDisplayDevices is called, the base class builds the list.
  if (!ownDevices_) return Backend::EnumerateDisplayDevices(out);
  out = devices_;
  return true;
}

bool HeadlessBackend::GetCursorPos(Point& out) {
  std::lock_guard lock(cursorMutex_);
  out = cursor_;
  return true;
}

bool HeadlessBackend::SetCursorPos(Point to) {
  std::lock_guard lock(cursorMutex_);
  cursor_ = to;
  // Only moves the program makes are recorded; PlaceCursor moves the pointer without adding to
  // this list.
  cursorMoves_.push_back(to);
  return true;
}

void HeadlessBackend::PlaceCursor(Point at) {
  std::lock_guard lock(cursorMutex_);
  cursor_ = at;
}

std::vector<Point> HeadlessBackend::CursorMoves() const {
  std::lock_guard lock(cursorMutex_);
  // Returns a copy, so the caller can read it while another thread keeps moving the pointer.
  return cursorMoves_;
}

// The drive is the machine's, whatever shows the game: a run without a
// display examines it as one with a display does.
DriveKind HeadlessBackend::GetDriveKind(const std::string& path) { return FolderDriveKind(path); }

bool HeadlessBackend::GetPowerSetting(PowerSetting setting) { return power_[setting]; }

void HeadlessBackend::SetPowerSetting(PowerSetting setting, bool active) { power_[setting] = active; }

uint32_t HeadlessBackend::SetExecutionState(uint32_t state) {
  // Hands back the state set before this call, which is 0 on the first call.
  uint32_t previous = executionState_;
  executionState_ = state;
  return previous;
}

void HeadlessBackend::InjectInput(WindowId window, const SyntheticInput& input) {
  using Kind = SyntheticInput::Kind;
  // Null when the current input source is not a HeadlessInput; the messages are then still posted,
  // with a key state of 0.
  auto* devices = dynamic_cast<HeadlessInput*>(&CurrentInputSource());
  // Only the pointer's own actions move it.
  if (input.kind != Kind::KeyDown && input.kind != Kind::KeyUp && input.kind != Kind::Text &&
      input.kind != Kind::Composition) {
    // Pointer input carries client coordinates, converted to screen ones here.
    PlaceCursor(ClientToScreen(window, Point{input.x, input.y}));
  }
  if (devices != nullptr) {
    // Button 0 maps to bit 1 (left); any other button number maps to bit 2 (right).
    const uint32_t bit = input.button == 0 ? 1u : 2u;
    if (input.kind == Kind::ButtonDown) devices->SetMouseButtons(devices->MouseButtons() | bit);
    if (input.kind == Kind::ButtonUp) devices->SetMouseButtons(devices->MouseButtons() & ~bit);
    if (input.kind == Kind::KeyDown || input.kind == Kind::KeyUp) {
      devices->PressKey(input.key, input.kind == Kind::KeyDown);
    }
  }
  // Built after the device update, so a message carries the button or key it presses. For example,
  // a ButtonDown of button 0 with left shift held gives MK_LBUTTON | MK_SHIFT.
  uintptr_t keyState = 0;
  if (devices != nullptr) {
    std::array<uint8_t, 256> keys{};
    devices->ReadKeyboard(keys);
    const uint32_t buttons = devices->MouseButtons();
    if (buttons & 1u) keyState |= MK_LBUTTON;
    if (buttons & 2u) keyState |= MK_RBUTTON;
    if (keys[DIK_LSHIFT] | keys[DIK_RSHIFT]) keyState |= MK_SHIFT;
    if (keys[DIK_LCONTROL] | keys[DIK_RCONTROL]) keyState |= MK_CONTROL;
  }
  PostInputMessages(window, input, keyState);
}

void HeadlessBackend::PumpNativeEvents() {
  // A taken stop request becomes WM_QUIT with exit code 0.
  if (TakeStopRequest()) PostQuitMessage(0);
}

void HeadlessBackend::WaitForActivity(uint32_t ms) {
  constexpr uint32_t kStopPollMs = 20;
  // Returns at once when a stop is pending, so the next pump can turn it into WM_QUIT.
  if (StopRequestPending()) return;
  // Waits at most 20 ms: a 1000 ms request becomes a 20 ms slice, after which the caller's loop
  // checks for a stop again.
  WindowSystem::WaitForActivity(ms < kStopPollMs ? ms : kStopPollMs);
}

std::string HeadlessBackend::RuntimeFolder() {
  // An empty string means no folder was set.
  return runtimeFolder_.empty() ? Backend::RuntimeFolder() : runtimeFolder_;
}

int HeadlessBackend::ShowMessageBox(const MessageBoxRequest& request) {
  KeepLatest(boxes_, request, kRecordLimit);
  if (boxObserver_) boxObserver_(request);
  // An input file's answer presses the box's button, as it does in a
  // window; it is written out with the answer.
  const std::optional<int> scripted =
      answers_.empty() ? CurrentDialogs().TakeMessageBoxAnswer(request) : std::nullopt;
  // Echo is written for queued answers and unanswered boxes, but not for boxes the script answers.
  if (echo_ && !scripted) {
    std::fprintf(stderr, "[message box] %s: %s\n", Cp932ToUtf8Lossy(request.caption).c_str(),
                 Cp932ToUtf8Lossy(request.text).c_str());
  }
  if (!answers_.empty()) {
    int answer = answers_.front();
    answers_.pop_front();
    return answer;
  }
  if (scripted) return *scripted;
  // With nothing queued or scripted, YesNo boxes answer IDYES and all others IDOK.
  return request.buttons == MessageBoxButtons::YesNo ? IDYES : IDOK;
}

void HeadlessBackend::FillClient(WindowId window, const Rect&, uint32_t rgb) {
  lastFill_[window] = rgb;
  ++fills_;
}

uint32_t HeadlessBackend::LastFill(WindowId window) const {
  auto it = lastFill_.find(window);
  // 0xFFFFFFFF is returned for a window with no fill recorded.
  return it == lastFill_.end() ? 0xFFFFFFFFu : it->second;
}

void HeadlessBackend::OnDeliver(const Message& message) {
  KeepLatest(transcript_, message, kTranscriptLimit);
}

std::vector<uint32_t> HeadlessBackend::DeliveredTo(WindowId window) const {
  std::vector<uint32_t> messages;
  // Only the kept part of the transcript is searched, so messages dropped by the limit are not
  // counted.
  for (const Message& m : transcript_) {
    if (m.window == window) messages.push_back(m.message);
  }
  return messages;
}

}  // namespace orrivel::platform
