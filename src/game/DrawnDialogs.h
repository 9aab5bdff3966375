#pragma once
// The game's dialogs answered on the engine's own drawing: the dialog
// layer draws the dialog over its owner's game screen, and the player's
// pointer and keys on the owner answer it. A click on a button (or the
// link) answers with it; a click on the check box flips it and draws the
// dialog again (a box that answers also answers with it); Enter answers the default button (or the focused one) and
// Esc the one that closes the box; Tab moves the focus, Space presses or
// flips what has it. Answers an input file queued come first. A machine
// without a display has nobody to click: there the default button answers
// with the check box as it is.
//
// Main thread only.
#include <cstdint>
#include <functional>

#include "game/DialogInteraction.h"
#include "game/DialogLayer.h"
#include "platform/DialogService.h"

namespace orrivel {

// A dialog whose owner reacts to each of the player's actions while it is
// shown (a file dialog: a click on a folder lists it), instead of being
// shown again after each answer: the interaction (focus, scroll, caret)
// lives on.
class DrawnDialogController {
 public:
  virtual ~DrawnDialogController() = default;
  // The dialog as it stands now (placed on the desktop).
  virtual platform::DialogRequest Layout() = 0;
  // The control that has the focus when the dialog opens (0: none); a
  // one-line edit there opens with its text selected.
  virtual uint16_t InitialFocus() const { return 0; }
  // The player's action (Cancel for Esc and a closed box); true when it
  // ends the dialog, with `answer`.
  virtual bool React(const DialogAction& action, platform::DialogAnswer& answer) = 0;
};

class DrawnDialogs final : public platform::DialogService {
 public:
  // interactive: the player answers (by default only on a real display).
  DrawnDialogs();
  explicit DrawnDialogs(bool interactive) : interactive_(interactive) {}

  platform::DialogAnswer Show(const platform::DialogRequest& request) override;

  // Whether a player answers (else nobody would: see the constructor).
  bool Interactive() const { return interactive_; }
  // Runs a dialog its controller keeps up to date until the controller
  // ends it; a dialog without a shown owner gets a window of its own. Only
  // for an interactive service; answers the cancel button otherwise.
  platform::DialogAnswer Run(DrawnDialogController& controller);

 private:
  platform::DialogAnswer AskPlayer(platform::DialogRequest shown);
  // The dialog's loop: the layout, drawn over its owner (or in `own`),
  // takes the player's input until `react` ends it.
  platform::DialogAnswer Loop(const std::function<platform::DialogRequest()>& layout,
                              const std::function<bool(const DialogAction&, platform::DialogAnswer&)>& react,
                              DialogInteraction& interaction, platform::WindowId own);
  // The cursor a control asks for while the pointer is over it; the game's
  // own cursor again elsewhere.
  void ShowCursorOver(const platform::DialogRequest& request, platform::Point point);

  bool interactive_;
  uint32_t controlCursor_ = 0;
};

}  // namespace orrivel
