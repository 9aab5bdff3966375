/*
 * Wraps engine services for the natives: timer tasks, cursor glides, music ducking, the clipboard
 * and application commands. The timer functions take a TimerList that may be null and answer false
 * or 0 without one. StartCursorMoveTask finds the glide that WarpCursor added by scanning the same
 * list. PostAppCommand sends through a caller-given sink, which gates every command first.
 */
#include "natives/EngineServices.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "base/Application.h"
#include "base/CursorMoveTask.h"
#include "base/DecimalRange.h"
#include "base/TimerList.h"
#include "platform/Clipboard.h"
#include "platform/Messages.h"
#include "sound/SoundManager.h"

namespace orrivel {

bool IsTimerTaskRunning(const TimerList* list, uint32_t handle) {
  return list != nullptr && handle != 0 && list->Contains(handle);
}

// The cell is zeroed before any check, so the script's variable is cleared even when the handle is
// 0, unknown or already stopped.
bool StopTimerTaskByHandle(TimerList* list, uint32_t* cell) {
  if (cell == nullptr) return false;
  const uint32_t handle = *cell;
  *cell = 0;
  if (list == nullptr || handle == 0 || !list->Contains(handle)) return false;
  return list->Stop(handle);
}

int32_t StartCursorMoveTask(TimerList* list, Application* app, int32_t x, int32_t y, uint32_t duration, bool force,
                            uint8_t jumpMode, uint32_t* outHandle) {
  // The handle slot is zeroed first, so every early return leaves it at 0. A cursor already at the
  // target, with force off, returns 0 before the active check.
  if (outHandle != nullptr) *outHandle = 0;
  if (app == nullptr) return 0;
  if (!force && app->IsCursorAt(x, y)) return 0;
  if (!app->isActive) return 0;
  const int code = app->WarpCursor(list, x, y, duration, 0.0, jumpMode);
  if (code != 0) return code;
  // The loop keeps the last unfinished CursorMoveTask, so outHandle names that glide.
  if (outHandle != nullptr) {
    // The glide just added is the list's only task of its type.
    for (TimedTask* task : list->Tasks()) {
      if (task != nullptr && task->GetTypeId() == CursorMoveTask::kTypeId && !task->IsFinished()) {
        *outHandle = task->Handle();
      }
    }
  }
  return 0;
}

double DuckingLevel(const char* levelText, uint8_t settingByte) {
    // Below 0 halves the music, 1 and above is refused: the ends hold every
  // answer.
  if (levelText != nullptr) return DecimalRange{-1.0, 1.0}.Read(levelText, 0.0);
  return SoundManager::DuckingFactorFromSetting(settingByte);
}

MusicDuckingTask* StartChannelDucking(SoundManager* sounds, TimerList* list, int32_t channel, const char* levelText,
                                      uint8_t settingByte) {
  if (sounds == nullptr) return nullptr;
  return sounds->StartMusicDucking(list, channel, DuckingLevel(levelText, settingByte));
}

int32_t CopyTextToClipboard(const char* text, uint32_t length) {
  if (text == nullptr) return 1;
  // Length 0 means the text runs to its terminator. The view is then cut at the first NUL, so
  // "ab\0c" with length 4 copies "ab". Answers are 0 on success, 1 for null text and 2 when the
  // clipboard refuses.
  std::string_view bytes(text, length == 0 ? std::strlen(text) : length);
  bytes = bytes.substr(0, std::min(bytes.size(), bytes.find('\0')));
  return platform::CurrentClipboard().SetText(bytes) ? 0 : 2;
}

namespace {

// Commands 3 and 5 are always open, 7 is open only for a nonzero value, and numbers outside 0 to 7
// are closed.
bool CommandOpen(int32_t command, int32_t value, const AppCommandGates& gates) {
  switch (command) {
    case 0: return gates.settings;
    case 1: return gates.save;
    case 2: return gates.load;
    case 3: return true;
    case 4: return gates.screenModeChange;
    case 5: return true;
    case 6: return gates.returnToTitle;
    case 7: return value != 0;
    default: return false;
  }
}

}  // namespace

int32_t PostAppCommand(int32_t command, bool send, int32_t value, const AppCommandGates& gates,
                       const AppCommandSink& sink, const std::function<void()>& pause,
                       const std::function<void()>& resume) {
  if (!CommandOpen(command, value, gates) || !sink) return 0;
  uint32_t message = platform::WM_COMMAND;
  uintptr_t wParam = 0;
  // Command 3 closes the window and command 7 carries the value in wParam. Every other open
  // command sends its menu id from the table.
  if (command == 3) {
    message = platform::WM_CLOSE;
  } else if (command == 7) {
    message = kAppValueMessage;
    wParam = uintptr_t(uint32_t(value));
  } else {
    wParam = kAppCommandMenuIds[command];
  }
  // A post answers whether the sink took it. A send runs between pause and resume and always
  // answers 1.
  if (!send) return sink(false, message, wParam, 0) ? 1 : 0;
  if (pause) pause();
  sink(true, message, wParam, 0);
  if (resume) resume();
  return 1;
}

}  // namespace orrivel
