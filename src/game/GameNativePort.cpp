#include "game/GameNativePort.h"

#include <algorithm>
#include <initializer_list>

#include "display/DrawObjectManager.h"
#include "frame/TgsFrame.h"
#include "frame/TgsFrameNatives.h"
#include "game/GameApplication.h"
#include "game/MessageColours.h"
#include "natives/WindowCommandRecords.h"
#include "platform/Backend.h"
#include "platform/DisplayMachine.h"
#include "platform/Messages.h"
#include "natives/DisplayObjectArguments.h"
#include "natives/EngineServices.h"
#include "scene/TextListControl.h"
#include "scene/WindowControl.h"
#include "text/SurfaceText.h"

namespace orrivel {

namespace {

constexpr int32_t kWindowKind = 5;
constexpr int32_t kTextListKind = 6;
constexpr int32_t kScriptMessageWindowKind = 111;
constexpr int32_t kHostValueA = 18;
constexpr int32_t kHostValueB = 19;
// The display's answer for a monitor whose modes offer no depth at all.
constexpr int kNoDepthOffered = 3;

// The script's control of the kind, as the class that kind is made of.
template <class T>
T* ScriptControlOfKind(GameApplication& app, uint32_t handle, std::initializer_list<int32_t> kinds) {
  if (!app.scripts || handle == 0) return nullptr;
  Control* control = app.scripts->FindControl(handle);
  if (control == nullptr) return nullptr;
  if (std::find(kinds.begin(), kinds.end(), control->GetKind()) == kinds.end()) return nullptr;
  return dynamic_cast<T*>(control);
}

// Native 9 outside a text-adventure frame: the objects the scripts name get
// the player's message colours, and a font the gradient.
void ApplyMessageColoursToScriptObjects(GameApplication& app, int32_t window, uint32_t textSprite,
                                        uint32_t textObject, bool gradient) {
  const MessageColours colours(app.settings.blocks.appConfig);
  if (window != -1) {
    if (auto* control = ScriptControlOfKind<WindowControl>(app, uint32_t(window),
                                                           {kWindowKind, kScriptMessageWindowKind}))
      colours.ApplyTo(*control);
  }
  if (auto* list = ScriptControlOfKind<TextListControl>(app, textSprite, {kTextListKind})) colours.ApplyTo(*list);
  if (!gradient) return;
  Font* font = nullptr;
  if (textObject == 0) {
    font = DefaultFont();
  } else if (const DrawObjectManager* objects = ScriptDisplayObjects()) {
    font = objects->GetFont(textObject);
  }
  if (font) colours.ApplyGradient(*font);
}

// A window shown through the desktop's drawing holds no DirectDraw object:
// its driver's facts are then the machine's description of that driver.
uint32_t DriverCaps(DisplayScreenDevice& display) {
  if (display.DirectDraw() != nullptr) return display.DriverCaps();
  const platform::MachineDriver* driver = platform::FindMachineDriver(display.DriverId());
  return driver != nullptr ? driver->caps : display.DriverCaps();
}

// Asked afresh each time, of the display's DirectDraw object or else of the
// machine.
uint32_t FreeVideoMemory(DisplayScreenDevice& display) {
  if (display.DirectDraw() != nullptr) return display.GetVideoMemory(true);
  const platform::MachineDriver* driver = platform::FindMachineDriver(display.DriverId());
  return driver != nullptr ? driver->freeVideoMemory : display.GetVideoMemory(false);
}

// The screen depths as the application counts them (1 16 bits, 2 24 bits,
// 3 32 bits) and in bits.
uint8_t DepthBitsOfCode(uint8_t code) { return code == 1 ? 16 : code == 2 ? 24 : 32; }
uint8_t DepthCodeOfBits(uint8_t bits) { return bits == 16 ? 1 : bits == 24 ? 2 : 3; }

// The game's state as native 3 reads it, by selector (4, 9 and 10 are read
// from the settings blocks by the native itself). Items the game keeps no
// value for answer 0.
int32_t AppStateItem(GameApplication& app, int32_t which) {
  DisplayScreenDevice* display = app.Display();
  platform::Backend& backend = platform::CurrentBackend();
  const platform::WindowId window = app.mainWindow.GetHandle();
  switch (which) {
    // The display draws with hardware (its driver is no emulation).
    case 0: return display != nullptr && (DriverCaps(*display) & platform::kDriverCapsNoHardware) == 0;
    case 1: return app.isActive;
    // The game can switch its screen mode, and is in full screen with
    // both modes offered.
    case 2: return app.screenModePolicy > 0;
    case 3: return app.screenMode == 1 && app.screenModePolicy == 2;
    case 5: return app.mainWindow.IsValid() && backend.IsMinimized(window);
    case 6: return app.input != nullptr && app.input->GetJoystick(0) != nullptr;
    // The two values the script host publishes for the scripts.
    case 7: return kHostValueA;
    case 8: return kHostValueB;
    case 11: return app.threadMode;
    case 12: return app.presentsScene;
    case 13: return app.movieState.load();
    case 14: return app.endRequested.load();
    case 15: return app.limiter.Rate();
    case 16: return display != nullptr ? int32_t(FreeVideoMemory(*display)) : 0;
    case 17: return app.pixelOps != nullptr;
    case 18: return int32_t(app.limiter.MeasuredRate());
    case 19: return app.gameWidth;
    case 20: return app.gameHeight;
    case 21: return app.movies.object != nullptr;
    case 22: return app.errorCode;
    default: return 0;
  }
}

}  // namespace

GameNativePort::GameNativePort(GameApplication& app) : system_(app) {
  AppSettings& blocks = app.settings.blocks;
  appConfig = std::span<uint8_t, kAppConfigSize>(blocks.appConfig);
  user = std::span<uint8_t, kUserSize>(blocks.user);
  window = std::span<uint8_t, kWindowSize>(blocks.window);
  boot = std::span<uint8_t, kBootSize>(blocks.boot);
  screenModeFacility = app.screenModePolicy;
  stateItem = [&app](int32_t which) { return AppStateItem(app, which); };
  title = app.GetTitle() ? app.GetTitle() : "";
  nameQuery = title;
  // The natives read and change the application's own bytes.
  AttachLiveBytes(&app.systemKeyFlags, &app.screenMode, &app.screenDepth);
  requestScreenMode = [&app](uint8_t mode, uint8_t depth) { return app.RequestScreenMode(mode, depth, 0); };
  reapplyWindowMode = [&app](uint8_t depth) { return app.RequestScreenMode(2, depth, 1); };
  // The monitor is chosen and asked for the depth: one it does not offer
  // gives way to the deepest it has, and the game goes on at that one. A
  // monitor with no mode of the game's size offers no depth: the game is
  // shown scaled on its own mode, at its own depth.
  prepareFullScreen = [&app](uint8_t depth) -> uint8_t {
    DisplayScreenDevice* display = app.Display();
    if (display == nullptr) return 0;
    const platform::WindowId window = app.mainWindow.GetHandle();
    int selected = app.windowCommands.GetMonitorRect(window, nullptr, DepthBitsOfCode(depth));
    if (selected == kNoDepthOffered) selected = app.windowCommands.GetMonitorRect(window, nullptr, 0);
    return selected == 0 ? DepthCodeOfBits(display->FullScreenDepth()) : 0;
  };
  requestWindowSize = [&app](int32_t width, int32_t height) {
    DisplayScreenDevice* display = app.Display();
    if (!display) return;
    if (width == 0) display->ClearRequestedSize();
    else display->SetWindowSizeKeepAspect(width, height);
  };
  // The window moves on the window thread, whichever thread runs the
  // scripts.
  centreWindowOnWorkArea = [&app] {
    app.RunOnWindowThread([&app] { app.windowCommands.CentreOnWorkArea(); }, false);
  };
  windowOptionsChanged = [this, &app] {
    app.centreCursorAfterModeChange = window[10] != 0;
    app.menuHoverDelay = uint16_t(window[11] | window[12] << 8);
    app.pauseWhenInactive = window[13] != 0;
  };
  setKeyboardHook = [&app](bool) {
    // The full-screen hook holds every key, not only those the mode keeps:
    // a mode that lets the keys pass gives the keyboard back at once, and
    // a mode that keeps them takes it again. The mode alone decides, so
    // mode 0 (every key kept) set while the game is in full screen takes
    // the keyboard too. The hook is the window's keyboard grab: the window
    // thread takes and gives it.
    app.RunOnWindowThread(
        [&app] {
          app.RemoveKeyboardHook();
          app.InstallKeyboardHook();
        },
        false);
  };
  beginForcedVSync = [&app] { return app.pacing.BeginForcedVSync(); };
  endForcedVSync = [&app] { return app.pacing.EndForcedVSync(); };
  beginMillisecondPacing = [&app] { return app.pacing.BeginMillisecondPacing(); };
  endMillisecondPacing = [&app] { return app.pacing.EndMillisecondPacing(); };
  // Without the nesting nothing can be lowered: answered as switched off.
  enterLowPriority = [&app] { return app.lowPriority ? app.lowPriority->Enter() : -1; };
  leaveLowPriority = [&app] { return app.lowPriority ? app.lowPriority->Leave() : 0; };
  applyFramePacing = [&app](int32_t rate) { app.pacing.ApplyFramePacing(rate); };
  // Native 69's text goes to the desktop's clipboard as well.
  // The clipboard is the window system's: the window thread owns it.
  setClipboard = [&app](const std::string& text) {
    app.RunOnWindowThread([&text] { CopyTextToClipboard(text.c_str(), 0); }, false);
  };
  // The records of the window's commands cross to the main thread with
  // the command, whichever thread runs the scripts.
  sendWindowCommand = [&app](uint16_t command, void* record) {
    if (!app.mainWindow.IsValid()) return false;
    app.mainWindow.SendWindowMessage(platform::WM_COMMAND, command, reinterpret_cast<intptr_t>(record));
    return true;
  };
  forwardMenuState = [&app](uint32_t value) { app.ForwardMenuState(value); };
  // Native 32 and the end of the session write the open text frame's read
  // marks, so that what the player read survives a kill right after.
  saveFrameReadFlags = [&app] {
    TgsFrame* frame = app.scripts ? app.scripts->TextFrameSlot().frame.get() : nullptr;
    if (frame != nullptr) frame->SaveReadFlags(std::nullopt);
  };
  // Native 70 asks the player through the text-input dialog of the main
  // window (command 40026), as native 71's request last described it.
  askText = [this](const std::string& initial) {
    TextEntryCommandRecord record;
    record.request = &textInput;
    record.text = initial;
    if (!sendWindowCommand(kCommandTextEntry, &record)) return std::string();
    return record.text;
  };
  applyMessageColours = [&app](int32_t window, uint32_t textSprite, uint32_t textObject, bool gradient) {
    ApplyMessageColoursToScriptObjects(app, window, textSprite, textObject, gradient);
  };
  showError = [&app](const std::string& text) { app.ShowMessageBox(text, Application::kIconStop); };
  // The menu switches and commands of the main window.
  app.windowCommands.AttachNativePort(*this);
  dropTarget = &app.dropTarget;
  enableFileDrop = [&app](bool accept) { app.EnableFileDrop(accept); };
  previous_ = SetAppPort(this);
}

GameNativePort::~GameNativePort() {
  if (&AppPort() == this) SetAppPort(previous_);
}

}  // namespace orrivel
