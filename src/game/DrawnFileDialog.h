#pragma once
// The open, save and folder dialogs the game draws itself, for a machine
// whose desktop has no dialog tool: the folder shown and a button up to its
// parent, its folders and the files of the chosen kind in a list, a name
// field (the folder's name in the folder browser), the list of kinds, and
// OK and Cancel. A click chooses a list's entry, a double click (or OK with
// a folder chosen and no name) opens a folder; a name typed is taken in the
// folder shown, or as it stands when it is a whole path; a name that is a
// folder opens it. Saving gives a name without an extension the kind's
// extension (the default one when the kind names none) and asks before a
// file is replaced.
//
// Answers an input file queued come first ("answer ok choice 2 text
// notes"): the kind chosen, the name typed, then the button. With nobody
// to answer (no display and no answer) the dialog is cancelled.
//
// Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "game/DrawnDialogs.h"
#include "platform/FileDialogs.h"

namespace orrivel {

inline constexpr uint16_t kFileDialogTemplate = 120;
inline constexpr uint16_t kFolderDialogTemplate = 121;
inline constexpr uint16_t kFileDialogFolder = 1101;
inline constexpr uint16_t kFileDialogUp = 1102;
inline constexpr uint16_t kFileDialogList = 1103;
inline constexpr uint16_t kFileDialogName = 1104;
inline constexpr uint16_t kFileDialogKinds = 1105;
inline constexpr uint16_t kFileDialogTitle = 1106;

// One dialog's state: the folder shown with its entries, the name typed and
// the kind chosen; what the player does changes it.
class FileDialogState final : public DrawnDialogController {
 public:
  struct Entry {
    std::string name;  // CP932
    bool folder = false;
  };

  explicit FileDialogState(const platform::FileDialogRequest& request);

  platform::DialogRequest Layout() override;
  uint16_t InitialFocus() const override { return kFileDialogName; }
  bool React(const DialogAction& action, platform::DialogAnswer& answer) override;

  // An answer an input file gave: its kind, its name, then its button.
  // True when it ends the dialog.
  bool Apply(const platform::DialogAnswer& given);

  const std::string& Folder() const { return folder_; }
  const std::vector<Entry>& Entries() const { return entries_; }
  const platform::FileDialogAnswer& Result() const { return result_; }

 private:
  void Open(const std::string& folder);
  void List();
  // The path of the name typed, the kind's extension added when saving.
  std::string Target(const std::string& typed) const;
  bool Accept();
  bool AskReplace(const std::string& path);

  platform::FileDialogRequest request_;
  std::string folder_;
  std::vector<Entry> entries_;
  int32_t chosen_ = -1;
  std::string name_;
  uint32_t kind_ = 1;
  platform::FileDialogAnswer result_;
};

class DrawnFileDialog final : public platform::FileDialogService {
 public:
  platform::FileDialogAnswer Show(const platform::FileDialogRequest& request) override;
};

// The game's file dialogs: the desktop's own dialog tool when the game
// shows on a display that has one, else the drawn dialog.
class GameFileDialogs final : public platform::FileDialogService {
 public:
  platform::FileDialogAnswer Show(const platform::FileDialogRequest& request) override;

 private:
  DrawnFileDialog drawn_;
  platform::DesktopFileDialogs desktop_;
};

}  // namespace orrivel
