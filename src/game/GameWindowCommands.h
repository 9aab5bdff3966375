#pragma once
// The game's handlers of its main window's messages and the command
// dispatch behind the menu, the accelerators and the commands natives send:
// the five command switches that enable and grey the commands, the byte
// naming the prompt or dialog that runs, the screen-mode change, return to
// title, the quit prompt and its deferral while the window is minimised.
// Every handler runs on the main thread.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

#include "base/MessageRecord.h"
#include "game/DrawnMenuBar.h"
#include "natives/ShellNativePort.h"
#include "platform/Messages.h"

namespace orrivel {

class GameApplication;
class WindowObject;
struct AppNativePort;

// Work of the scripts' thread run on the window thread: the record's address
// goes with private message 0x900C, and the sender waits until it has run.
inline constexpr uint32_t WM_APP_WINDOW_THREAD_WORK = 0x900C;
struct WindowThreadWork {
  std::function<void()> work;
  bool ran = false;
};

class GameWindowCommands {
 public:
  // The switches (not stored in any file).
  enum Switch : uint32_t { kSwitchSettings = 0, kSwitchSave, kSwitchLoad, kSwitchReturnToTitle, kSwitchScreenMode };
  // What the modal-command byte names.
  enum Modal : uint8_t {
    kModalNone = 0,
    kModalSettings = 1,
    kModalQuit = 4,
    kModalVersion = 6,
    kModalReturnToTitle = 7,
    kModalMessage = 8,
  };

  explicit GameWindowCommands(GameApplication& app);
  ~GameWindowCommands();
  GameWindowCommands(const GameWindowCommands&) = delete;
  GameWindowCommands& operator=(const GameWindowCommands&) = delete;

  // The main window's handlers (before the window is made) and the
  // message-box natives' port.
  void RegisterHandlers(WindowObject& window);

  int OnCreate(MessageRecord& record);
  int OnSysCommand(MessageRecord& record);
  int OnCommand(MessageRecord& record);
  int OnDestroy(MessageRecord& record);
  int OnQueryEndSession(MessageRecord& record);
  // 0x9009 from SendMessageIfWindow: the dialog is shown only when no
  // modal command runs; otherwise its answer stays 0.
  int OnDialogRequest(MessageRecord& record);
  // 0x9006: the object movie's events are read (a finished movie loops or
  // stops).
  int OnObjectMovieEvent(MessageRecord& record);
  // 0x900C from GameApplication::RunOnWindowThread: the work of a record
  // it has in flight runs (any other address is not trusted).
  int OnWindowThreadWork(MessageRecord& record);

  // The command of the menu, an accelerator or a native; recordAddress
  // points to the record of commands 40026 to 40031.
  void OnMenuCommand(uint32_t id, intptr_t recordAddress);
  // WM_CLOSE: a minimised window is restored first, and the close waits
  // while the display is being given back (RunDeferredClose ends it);
  // otherwise asks the player and closes on Yes.
  int ConfirmQuit(MessageRecord& record);
  // A close that waited: cleared and posted again.
  void RunDeferredClose();
  // -1 for a switch above 4, else 0. A changed switch enables or greys its
  // menu items; switch 4 (only with a screen-mode facility) also the
  // maximise boxes.
  int UpdateMenuBar(uint32_t which, bool enabled);
  // A modal screen of the text frame (its history) opens (true): the
  // commands that would run over it (settings, save, load, return to
  // title) are greyed and refused while it is open; on closing (false)
  // they follow their switches again, as the scripts left them meanwhile.
  // The screen-mode change stays as it is.
  void SetFrameScreenOpen(bool open);
  // The monitor full screen would use and whether the display takes it:
  // the device's answer, non-zero when full screen is not possible. A
  // depth in bits asks for that depth where the monitor offers it (0: the
  // monitor's own).
  int GetMonitorRect(platform::WindowId window, int32_t* monitorIndex, uint8_t depthBits = 0);
  // Natives' command numbers 0 to 7 through the main window; 1 when it
  // went out.
  int RunScriptCommand(uint8_t command, bool send);
  // A window just as wide as its monitor's work area is centred on it (the
  // frame would stick out on one side); any other window stays.
  void CentreOnWorkArea();
  // Centres the window on its monitor's work area: horizontally always,
  // vertically when it is shorter than the work area.
  void CentreWindow();
  // The application natives' port reads and changes the switches.
  void AttachNativePort(AppNativePort& port);
  // The save or load command (40007, 40008) the menu, a key or a native
  // gave since the last call, for the text frame to open its screen; 0
  // none, or when its switch has been turned off meanwhile. Each command
  // is handed out once; the frame's thread asks, whichever it is.
  uint32_t TakeFrameCommand();

  // Whether a switch's commands run now: its switch, and for those an open
  // frame screen greys, that no such screen is open. 0 above switch 4.
  uint8_t SwitchState(uint32_t which) const;
  uint8_t ModalCommand() const { return modal_; }
  bool CloseDeferred() const { return deferredClose_; }

  // Every frame: the window's menu bar as the window shows it now (above
  // the picture in a window; in full screen the strip over its top while
  // the strip is open, else nothing).
  void RefreshMenuBar();
  // The menu loop over the window's menu (in full screen the strip's),
  // started by the keyboard (by Alt and `letter` as one chord, when not 0)
  // or by a press at a point on the desktop; the command chosen goes to the
  // window as its menu's WM_COMMAND.
  void RunMenu(bool byPointer, platform::Point at, uint32_t letter = 0);

  // The settings sheet (40005, 40006) comes from the input dialogs; unset,
  // the commands do nothing.
  std::function<void()> showSettingsSheet;

 private:
  void SetModal(uint8_t value);
  void ChangeScreenMode(bool forceWindow);
  void ReturnToTitle();
  void ApplyMenuStates();
  void SetMaximizeBoxes(bool on);
  void RunRecordCommand(uint32_t id, intptr_t recordAddress);

  // The application's one menu, which the window's bar and the
  // full-screen strip both show; nullptr without one.
  platform::Menu* AppMenu();
  // The menu shown and the window it is shown in.
  const platform::Menu* ShownMenu(bool* overPicture);

  GameApplication& app_;
  DrawnMenuBar menuBar_;
  // The switches as the scripts (natives 0 and 1) and the game set them.
  std::array<uint8_t, 5> switches_{1, 0, 0, 0, 1};
  // A modal screen of the frame is open: switches 0 to 3 show greyed
  // whatever they are.
  bool frameScreenOpen_ = false;
  uint8_t modal_ = kModalNone;
  // The save or load command waiting for the text frame (0 none).
  std::atomic<uint32_t> frameCommand_{0};
  bool deferredClose_ = false;
  AppNativePort* nativePort_ = nullptr;
  ShellNativePort shellPort_;
  ShellNativePort* previousShellPort_ = nullptr;
};

}  // namespace orrivel
