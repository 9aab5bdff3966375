/*
 * Reads the keyboard, lock keys, mouse buttons and joysticks through SDL, and manages cursors and
 * the SDL virtual joysticks that stand in for an input file's joysticks. Held keys pass through
 * the scancode table into the engine's 256-entry key state. Each joystick is opened on first use,
 * through SDL's gamepad interface when it can be. Its signed axes are turned into 0-65535. Cursors
 * are made on first request and cached in cursors_, with a handle of slot + 1 so that 0 means
 * none. Calls that reach the X server are skipped once the display is lost. A virtual joystick is
 * attached by PlugJoystick, then driven by MoveJoystick and SetJoystickButtons until
 * UnplugJoystick.
 */
#include "platform/sdl/SdlInput.h"

#include "platform/sdl/SdlApi.h"

#include <algorithm>
#include <iterator>

#include "platform/KeyTable.h"
#include "platform/ProgramCursors.h"
#include "platform/TextCodec.h"
#include "platform/sdl/SdlKeyMap.h"
#include "platform/sdl/X11DisplayLoss.h"
#include "platform/sdl/X11Keyboard.h"

namespace orrivel::platform {
namespace {

// Indexed by the shape number given to SystemCursor (0-12); its size also marks where program
// cursors begin in cursors_.
constexpr SDL_SystemCursor kShapes[13] = {
    SDL_SYSTEM_CURSOR_ARROW,     SDL_SYSTEM_CURSOR_CROSSHAIR, SDL_SYSTEM_CURSOR_ARROW,  // no help shape
    SDL_SYSTEM_CURSOR_IBEAM,     SDL_SYSTEM_CURSOR_NO,        SDL_SYSTEM_CURSOR_SIZEALL,
    SDL_SYSTEM_CURSOR_SIZENESW,  SDL_SYSTEM_CURSOR_SIZENS,    SDL_SYSTEM_CURSOR_SIZENWSE,
    SDL_SYSTEM_CURSOR_SIZEWE,    SDL_SYSTEM_CURSOR_ARROW,  // no up-arrow shape
    SDL_SYSTEM_CURSOR_WAITARROW, SDL_SYSTEM_CURSOR_WAIT,
};

// The gamepad buttons reported as joystick buttons 0-10 (the pad is the stick).
constexpr SDL_GameControllerButton kPadButtons[] = {
    SDL_CONTROLLER_BUTTON_A,         SDL_CONTROLLER_BUTTON_B,          SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,         SDL_CONTROLLER_BUTTON_BACK,       SDL_CONTROLLER_BUTTON_GUIDE,
    SDL_CONTROLLER_BUTTON_START,     SDL_CONTROLLER_BUTTON_LEFTSTICK,  SDL_CONTROLLER_BUTTON_RIGHTSTICK,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
};

// Shifts SDL's signed axis onto 0-65535: -32768 gives 0, 0 gives the centre 32768, 32767 gives
// 65535.
uint32_t AxisValue(int16_t value) { return uint32_t(int32_t(value) + 32768); }
// The reverse of AxisValue, clamped first so that values above 65535 cannot wrap: 65535 gives
// 32767, 0 gives -32768.
int16_t SdlAxis(uint32_t value) { return int16_t(int32_t(std::min<uint32_t>(value, 65535)) - 32768); }

}  // namespace

SdlInput::~SdlInput() {
  // SDL_Quit, run by the back end, closes the devices and cursors.
}

void SdlInput::ReadKeyboard(std::array<uint8_t, 256>& state) {
  // Cleared first, so released keys and keys with no engine code read as 0; each held key that has
  // a code is set to 0x80.
  state.fill(0);
  int count = 0;
  const Uint8* keys = sdl::Api().GetKeyboardState(&count);
  for (int scancode = 0; scancode < count; ++scancode) {
    if (!keys[scancode]) continue;
    // A scancode outside the table gives code 0 and is skipped, so entry 0 is never set.
    if (uint8_t code = KeyCodeFromSdlScancode(scancode)) state[code] = 0x80;
  }
}

void SdlInput::ReadDesktopKeyboard(std::array<uint8_t, 256>& state) {
  // Falls back to SDL's own key state when the X keyboard cannot be read.
  if (!sdl::ReadX11Keyboard(state)) ReadKeyboard(state);
}

// Only Caps, Num and Scroll Lock are answered from SDL's modifier state; any other key reads as
// off.
bool SdlInput::IsLockOn(uint32_t virtualKey) {
  SDL_Keymod mod = sdl::Api().GetModState();
  switch (virtualKey) {
    case VK_CAPITAL: return (mod & KMOD_CAPS) != 0;
    case VK_NUMLOCK: return (mod & KMOD_NUM) != 0;
    case VK_SCROLL: return (mod & KMOD_SCROLL) != 0;
    default: return false;
  }
}

// Left, right and middle become bits 1, 2 and 4; other SDL buttons are dropped.
uint32_t SdlInput::MouseButtons() {
  uint32_t held = sdl::Api().GetMouseState(nullptr, nullptr);
  uint32_t buttons = 0;
  if (held & SDL_BUTTON_LMASK) buttons |= 1;
  if (held & SDL_BUTTON_RMASK) buttons |= 2;
  if (held & SDL_BUTTON_MMASK) buttons |= 4;
  return buttons;
}

// The pointer's calls reach the X server on SDL's connection, from the
// scripts' thread too: once the server is gone they are not made (a thread
// could wait for the broken connection for ever).
int32_t SdlInput::ShowCursor(bool show) {
  // The count moves even while the display is lost, so later calls still see the balance. Starting
  // at 0, one hide gives -1 (hidden), and one show brings it back to 0 (shown).
  cursorCount_ += show ? 1 : -1;
  if (!sdl::DisplayLostNow()) sdl::Api().ShowCursor(cursorCount_ >= 0 ? SDL_ENABLE : SDL_DISABLE);
  return cursorCount_;
}

uint32_t SdlInput::SystemCursor(int32_t shape) {
  // Handle 0 means failure. Out-of-range shapes never reach kShapes or cursors_.
  if (shape < 0 || shape > 12) return 0;
  // Each shape's cursor is made once and reused; with the display lost, an uncached shape gets no
  // cursor and the call returns 0.
  if (!cursors_[size_t(shape)] && !sdl::DisplayLostNow()) {
    cursors_[size_t(shape)] = sdl::Api().CreateSystemCursor(kShapes[shape]);
  }
  // Shape 3 is kept in cursors_[3] and handed out as handle 4.
  return cursors_[size_t(shape)] ? uint32_t(shape) + 1 : 0;
}

uint32_t SdlInput::ResourceCursor(uint32_t resourceId) {
  std::optional<ProgramCursor> picture = MakeProgramCursor(resourceId);
  if (!picture) return 0;
  // Program cursors follow the 13 system shapes, so the first program cursor takes slot 13 and
  // handle 14.
  const size_t slot = std::size(kShapes) + (resourceId - ProgramCursor::kFirstResource);
  if (!cursors_[slot] && !sdl::DisplayLostNow()) {
    // The surface only wraps picture's pixels without owning them; it is freed as soon as the
    // cursor has been made from it, while picture is still alive.
    SDL_Surface* surface = sdl::Api().CreateRGBSurfaceWithFormatFrom(picture->pixels.data(), picture->width,
                                                              picture->height, 32, picture->width * 4,
                                                              SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return 0;
    cursors_[slot] = sdl::Api().CreateColorCursor(surface, picture->hotX, picture->hotY);
    sdl::Api().FreeSurface(surface);
  }
  return cursors_[slot] ? uint32_t(slot) + 1 : 0;
}

void SdlInput::SetCursor(uint32_t handle) {
  // Handles run from 1 to cursors_.size(); 0, larger values and empty slots are ignored.
  if (handle >= 1 && handle <= cursors_.size() && cursors_[handle - 1] && !sdl::DisplayLostNow()) {
    sdl::Api().SetCursor(static_cast<SDL_Cursor*>(cursors_[handle - 1]));
  }
}

bool SdlInput::StartJoysticks() {
  // Success and failure are both remembered, so a failed start of the subsystem is not tried again
  // on every call.
  if (joysticksStarted_) return true;
  if (joysticksFailed_) return false;
  if (sdl::Api().InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) {
    joysticksFailed_ = true;
    return false;
  }
  joysticksStarted_ = true;
  return true;
}

// Reports the size of the fixed table, not how many devices are attached; a number with no device
// behind it fails later in OpenStick.
uint32_t SdlInput::JoystickDeviceCount() { return StartJoysticks() ? uint32_t(sticks_.size()) : 0; }

SdlInput::Stick* SdlInput::OpenStick(uint32_t device) {
  if (device >= sticks_.size() || !StartJoysticks()) return nullptr;
  Stick& stick = sticks_[device];
  // A handle opened earlier is reused while its device is still attached.
  if (stick.joystick && sdl::Api().JoystickGetAttached(static_cast<SDL_Joystick*>(stick.joystick))) return &stick;
  // Cleared before reopening, so a stale pointer never survives a failed open.
  stick = Stick{};
  if (int(device) >= sdl::Api().NumJoysticks()) return nullptr;
  // Gamepads are opened through the controller interface, and their joystick handle is taken from
  // it; other devices, or a failed controller open, fall back to the plain joystick.
  if (sdl::Api().IsGameController(int(device))) {
    if (SDL_GameController* pad = sdl::Api().GameControllerOpen(int(device))) {
      stick.controller = pad;
      stick.joystick = sdl::Api().GameControllerGetJoystick(pad);
      return &stick;
    }
  }
  stick.joystick = sdl::Api().JoystickOpen(int(device));
  return stick.joystick ? &stick : nullptr;
}

bool SdlInput::JoystickCapabilities(uint32_t device, JoystickCaps& caps) {
  Stick* stick = OpenStick(device);
  if (!stick) return false;
  auto* joystick = static_cast<SDL_Joystick*>(stick->joystick);
  caps = JoystickCaps{};
  // Axes always report 0-65535, the range AxisValue produces.
  caps.xMin = caps.yMin = 0;
  caps.xMax = caps.yMax = 65535;
  if (stick->controller) {
    // A gamepad always reports the buttons of kPadButtons and the two axes of its left stick.
    caps.buttons = uint32_t(std::size(kPadButtons));
    caps.axes = 2;
  } else {
    caps.buttons = uint32_t(std::clamp(sdl::Api().JoystickNumButtons(joystick), 0, 32));  // negative on error
    caps.axes = uint32_t(std::max(sdl::Api().JoystickNumAxes(joystick), 0));
  }
  const char* name = stick->controller
                         ? sdl::Api().GameControllerName(static_cast<SDL_GameController*>(stick->controller))
                         : sdl::Api().JoystickName(joystick);
  if (name) caps.name = Utf8ToCp932Lossy(name);
  return true;
}

bool SdlInput::ReadJoystick(uint32_t device, JoystickPosition& position) {
  Stick* stick = OpenStick(device);
  if (!stick) return false;
  // Refreshes SDL's joystick state before it is read, and catches a device pulled out since
  // OpenStick.
  sdl::Api().JoystickUpdate();
  auto* joystick = static_cast<SDL_Joystick*>(stick->joystick);
  if (!sdl::Api().JoystickGetAttached(joystick)) return false;
  position = JoystickPosition{};
  bool up = false, down = false, left = false, right = false;
  if (auto* pad = static_cast<SDL_GameController*>(stick->controller)) {
    position.x = AxisValue(sdl::Api().GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX));
    position.y = AxisValue(sdl::Api().GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY));
    // Bit n is set when button kPadButtons[n] is held.
    for (size_t n = 0; n < std::size(kPadButtons); ++n) {
      if (sdl::Api().GameControllerGetButton(pad, kPadButtons[n])) position.buttons |= 1u << n;
    }
    up = sdl::Api().GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_UP);
    down = sdl::Api().GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    left = sdl::Api().GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    right = sdl::Api().GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  } else {
    // A missing axis reads as the centre, 32768.
    position.x = sdl::Api().JoystickNumAxes(joystick) > 0 ? AxisValue(sdl::Api().JoystickGetAxis(joystick, 0)) : 32768;
    position.y = sdl::Api().JoystickNumAxes(joystick) > 1 ? AxisValue(sdl::Api().JoystickGetAxis(joystick, 1)) : 32768;
    // Capped at 32 because each button takes one bit of a 32-bit mask.
    int buttons = std::min(sdl::Api().JoystickNumButtons(joystick), 32);
    for (int n = 0; n < buttons; ++n) {
      if (sdl::Api().JoystickGetButton(joystick, n)) position.buttons |= 1u << n;
    }
    if (sdl::Api().JoystickNumHats(joystick) > 0) {
      Uint8 hat = sdl::Api().JoystickGetHat(joystick, 0);
      up = hat & SDL_HAT_UP;
      down = hat & SDL_HAT_DOWN;
      left = hat & SDL_HAT_LEFT;
      right = hat & SDL_HAT_RIGHT;
    }
  }
  // The pad or hat overrides the stick, pushing it to the end of its travel. With both up and down
  // held, down is applied last and y becomes 65535.
  if (up) position.y = 0;
  if (down) position.y = 65535;
  if (left) position.x = 0;
  if (right) position.x = 65535;
  return true;
}

void SdlInput::PlugJoystick(uint32_t device, const JoystickCaps& caps) {
  // Plugging again first unplugs whatever that number held, so a device is never attached twice.
  if (device >= standIns_.size() || !StartJoysticks()) return;
  UnplugJoystick(device);
  // Capped at 32 so that SetJoystickButtons can map each button to one bit.
  const int buttons = int(std::min<uint32_t>(caps.buttons, 32));
  const int index = sdl::Api().JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, buttons, 0);
  if (index < 0) return;
  standIns_[device] = sdl::Api().JoystickOpen(index);
  // A virtual device that cannot be opened is detached again, so no device is left attached
  // without a handle.
  if (standIns_[device] == nullptr) {
    sdl::Api().JoystickDetachVirtual(index);
    return;
  }
  standInButtons_[device] = uint32_t(buttons);
  MoveJoystick(device, 32767, 32767);  // at rest, as the headless stick
}

void SdlInput::UnplugJoystick(uint32_t device) {
  if (device >= standIns_.size() || standIns_[device] == nullptr) return;
  auto* joystick = static_cast<SDL_Joystick*>(standIns_[device]);
  const SDL_JoystickID id = sdl::Api().JoystickInstanceID(joystick);
  // SDL detaches by device index, and indices shift as devices come and go, so the index is looked
  // up from the handle's instance id.
  for (int index = 0; index < sdl::Api().NumJoysticks(); ++index) {
    if (sdl::Api().JoystickGetDeviceInstanceID(index) != id) continue;
    sdl::Api().JoystickDetachVirtual(index);
    break;
  }
  // The handle is closed after the detach, and the slot is cleared so that later calls for this
  // number do nothing.
  sdl::Api().JoystickClose(joystick);
  standIns_[device] = nullptr;
  standInButtons_[device] = 0;
}

void SdlInput::MoveJoystick(uint32_t device, uint32_t x, uint32_t y) {
  if (device >= standIns_.size() || standIns_[device] == nullptr) return;
  auto* joystick = static_cast<SDL_Joystick*>(standIns_[device]);
  sdl::Api().JoystickSetVirtualAxis(joystick, 0, SdlAxis(x));
  sdl::Api().JoystickSetVirtualAxis(joystick, 1, SdlAxis(y));
}

void SdlInput::SetJoystickButtons(uint32_t device, uint32_t buttons) {
  if (device >= standIns_.size() || standIns_[device] == nullptr) return;
  auto* joystick = static_cast<SDL_Joystick*>(standIns_[device]);
  // Bit n of buttons drives button n, for only as many buttons as were attached; higher bits are
  // ignored.
  for (uint32_t n = 0; n < standInButtons_[device]; ++n)
    sdl::Api().JoystickSetVirtualButton(joystick, int(n), (buttons >> n) & 1 ? SDL_PRESSED : SDL_RELEASED);
}

}  // namespace orrivel::platform
