#pragma once
// The real keyboard, mouse, cursor and joysticks through SDL. Joysticks and
// gamepads are reported in the multimedia joystick numbering: axes over
// 0-65535 with the centre at 32768, the first hat or the gamepad's pad
// pushing the stick to the end of its travel. An input file's joysticks
// are SDL virtual joysticks, read like any other.
#include "platform/InputSource.h"

namespace orrivel::platform {

class SdlInput : public InputSource, public StandInJoysticks {
 public:
  SdlInput() = default;
  ~SdlInput() override;
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  void ReadKeyboard(std::array<uint8_t, 256>& state) override;
  // The X server's keyboard, off X SDL's own key state.
  void ReadDesktopKeyboard(std::array<uint8_t, 256>& state) override;
  bool IsLockOn(uint32_t virtualKey) override;
  uint32_t MouseButtons() override;
  int32_t ShowCursor(bool show) override;
  uint32_t SystemCursor(int32_t shape) override;
  // The program's own cursors (120-123), drawn by our code.
  uint32_t ResourceCursor(uint32_t resourceId) override;
  void SetCursor(uint32_t handle) override;
  uint32_t JoystickDeviceCount() override;
  bool JoystickCapabilities(uint32_t device, JoystickCaps& caps) override;
  bool ReadJoystick(uint32_t device, JoystickPosition& position) override;

  // A virtual joystick of two axes and the buttons asked for, attached
  // after those of the machine: with none there, the file's first joystick
  // is device 0.
  void PlugJoystick(uint32_t device, const JoystickCaps& caps) override;
  void UnplugJoystick(uint32_t device) override;
  void MoveJoystick(uint32_t device, uint32_t x, uint32_t y) override;
  void SetJoystickButtons(uint32_t device, uint32_t buttons) override;

 private:
  struct Stick {
    void* joystick = nullptr;    // SDL_Joystick
    void* controller = nullptr;  // SDL_GameController, for gamepads
  };
  bool StartJoysticks();
  Stick* OpenStick(uint32_t device);

  int32_t cursorCount_ = 0;
  // SDL_Cursor per shape (0-12), then per program cursor (120-123).
  std::array<void*, 17> cursors_{};
  bool joysticksStarted_ = false;
  bool joysticksFailed_ = false;
  std::array<Stick, 16> sticks_{};
  // The input file's joysticks by its device numbers: SDL_Joystick opened
  // on each virtual one, and its button count.
  std::array<void*, 16> standIns_{};
  std::array<uint32_t, 16> standInButtons_{};
};

}  // namespace orrivel::platform
