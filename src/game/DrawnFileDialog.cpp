/*
 * Implements the drawn open, save and folder dialogs. FileDialogState holds the folder shown, its
 * sorted entries, the entry chosen, the name typed and the kind chosen, and Layout rebuilds the
 * whole dialog from that state on every call. React turns each player action into a change of that
 * state, relisting through Open and List, and ends the dialog through Accept, which resolves the
 * name with Combine and Target and may ask before replacing a file. Apply replays a queued answer
 * through React as a select and then a press. DrawnFileDialog::Show spends queued answers first
 * and only then runs the state interactively; GameFileDialogs picks between the desktop tool and
 * the drawn dialog.
 */
#include "game/DrawnFileDialog.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "base/Cp932.h"
#include "platform/Backend.h"
#include "platform/FileSystem.h"
#include "platform/PathResolver.h"
#include "platform/TextCodec.h"

namespace orrivel {

using platform::DialogAnswer;
using platform::DialogControl;
using platform::DialogControlKind;
using platform::DialogRequest;
using platform::FileDialogKind;
using platform::Rect;

namespace {

constexpr char kDialogFont[] = "ＭＳ Ｐゴシック";
constexpr int32_t kClientWidth = 440;
constexpr int32_t kClientHeight = 316;
constexpr uint16_t kQuestionTemplate = 108;

// The literals in this file are UTF-8, while the dialog's texts and the entry names are held in
// CP932. Characters with no CP932 form are lost in the conversion.
std::string Cp932(const char* utf8) { return platform::Utf8ToCp932Lossy(utf8); }

DialogControl MakeControl(uint16_t id, DialogControlKind kind, Rect rect, std::string text = std::string()) {
  DialogControl control;
  control.id = id;
  control.kind = kind;
  control.rect = rect;
  control.text = std::move(text);
  return control;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The path's parts between separators, a separator that is the second byte
// of a two-byte character kept in its part.
std::vector<std::string> Parts(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  // Stepping by whole characters keeps a two-byte character's trail byte from being taken for a
  // separator when it has the backslash's value.
  for (size_t i = 0; i < path.size(); i += cp932::CharLength(path, i)) {
    const size_t length = cp932::CharLength(path, i);
    if (length == 1 && IsSeparator(path[i])) {
      parts.push_back(std::move(part));
      part.clear();
      continue;
    }
    part += path.substr(i, length);
  }
  // The last part is pushed even when it is empty, so the result always has at least one element.
  // "C:\" gives {"C:", ""}, which makes front() and back() usable on any input.
  parts.push_back(std::move(part));
  return parts;
}

// Only a drive letter and a colon make a path whole; a path without them is taken relative to a
// folder by Combine.
bool IsWholePath(const std::string& path) { return path.size() >= 2 && path[1] == ':'; }

// A whole path with its "." and ".." applied and single separators; a
// drive's root keeps its separator ("Z:\").
std::string Normalize(const std::string& path) {
  const std::vector<std::string> parts = Parts(path);
  std::vector<std::string> kept;
  // parts[0] is the drive and is kept as it is. Empty parts (doubled separators) and "." are
  // dropped, and ".." drops the last kept part but never the drive. For example, "C:\a\.\b\..\c"
  // gives {C:, a, ., b, .., c}, then kept {a, c}, then "C:\a\c".
  for (size_t i = 1; i < parts.size(); ++i) {
    if (parts[i].empty() || parts[i] == ".") continue;
    if (parts[i] == "..") {
      if (!kept.empty()) kept.pop_back();
      continue;
    }
    kept.push_back(parts[i]);
  }
  std::string out = parts.front();
  // Nothing left after the drive means the root, which keeps its separator: "C:\.." becomes "C:\".
  if (kept.empty()) return out + "\\";
  for (const std::string& part : kept) out += "\\" + part;
  return out;
}

// A name typed in a folder: a whole path stands as it is; one that starts
// with a separator starts at the folder's drive.
std::string Combine(const std::string& folder, const std::string& typed) {
  if (IsWholePath(typed)) return Normalize(typed);
  // A leading separator keeps only the folder's first two bytes, its drive. Folder "C:\games" with
  // typed "\save" gives "C:\save"; typed "notes.txt" gives "C:\games\notes.txt" below.
  if (!typed.empty() && IsSeparator(typed[0])) return Normalize(folder.substr(0, 2) + typed);
  return Normalize(folder + "\\" + typed);
}

// The root "C:\" gives an empty last part.
std::string LastPart(const std::string& path) { return Parts(path).back(); }

std::string ParentOf(const std::string& path) {
  // Appending ".." lets Normalize do the work. The root's parent is the root itself: "C:\" + "\.."
  // gives "C:\".
  return Normalize(path + "\\..");
}

// A path that cannot be stat'ed counts as no folder.
bool IsFolder(const std::string& path) {
  const std::optional<platform::FileInfo> info = platform::StatPath(path);
  return info && info->isFolder;
}

bool HasWildcard(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

// The patterns of a filter ("*.txt;*.doc").
std::vector<std::string> Patterns(const std::string& list) {
  std::vector<std::string> patterns;
  size_t start = 0;
  // The `<=` also handles the piece after the last ';'. Spaces are trimmed and empty pieces
  // dropped, so "*.txt; *.doc;" gives {"*.txt", "*.doc"}, and an empty list gives no patterns at
  // all.
  while (start <= list.size()) {
    size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    std::string pattern = list.substr(start, end - start);
    while (!pattern.empty() && pattern.front() == ' ') pattern.erase(pattern.begin());
    while (!pattern.empty() && pattern.back() == ' ') pattern.pop_back();
    if (!pattern.empty()) patterns.push_back(pattern);
    start = end + 1;
  }
  return patterns;
}

bool LessByName(const std::string& a, const std::string& b) {
  // Compares byte by byte with each byte lowered, so "b.txt" sorts before "C.txt". The bytes of
  // two-byte characters are compared as bytes.
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

FileDialogState::FileDialogState(const platform::FileDialogRequest& request) : request_(request) {
  if (!request_.filters.empty()) {
    // kind_ is a one-based index into the filters, clamped into range. With three filters, an
    // index of 0 becomes 1 and an index of 7 becomes 3. Without filters kind_ stays 1 and is never
    // used to index.
    kind_ = std::clamp<uint32_t>(request_.filterIndex, 1, uint32_t(request_.filters.size()));
  }
  // The folder: the one asked for, else the proposed name's, else the
  // current one, else the machine's root.
  std::string start;
  // The folder asked for counts only when it is whole and exists.
  if (IsWholePath(request_.initialFolder) && IsFolder(request_.initialFolder)) start = request_.initialFolder;
  if (start.empty()) start = platform::CurrentFolder().value_or(std::string());
  // The fallback is the root of kRootDrive, used when there is no current folder or it is gone.
  if (start.empty() || !IsFolder(start)) start = std::string(1, platform::kRootDrive) + ":\\";
  std::string proposed = request_.proposedName;
  // A proposed name may carry folders. Start "C:\games" with proposed "save\slot1.dat" moves the
  // dialog to "C:\games\save" with the name "slot1.dat". When that parent is missing, the name
  // stays as proposed.
  if (!proposed.empty()) {
    const std::string whole = Combine(start, proposed);
    const std::string parent = ParentOf(whole);
    if (IsFolder(parent)) {
      start = parent;
      proposed = LastPart(whole);
    }
  }
  // The folder browser's name field holds only names chosen in it, so it starts empty.
  if (request_.kind != FileDialogKind::Folder) name_ = proposed;
  Open(start);
}

void FileDialogState::Open(const std::string& folder) {
  folder_ = Normalize(folder);
  // chosen_ indexes the old listing, so it must be reset before the entries change.
  chosen_ = -1;
  List();
}

void FileDialogState::List() {
  entries_.clear();
  // Every name is scanned with "*" and the kind's patterns are applied only to files, so folders
  // show whatever the kind. A failed scan leaves the list empty.
  const auto scanned = platform::ScanFolder(folder_, "*");
  if (!scanned) return;
  std::vector<std::string> folders, files;
  const std::vector<std::string> patterns =
      request_.filters.empty() ? std::vector<std::string>{"*"} : Patterns(request_.filters[kind_ - 1].patterns);
  for (const platform::FileInfo& info : *scanned) {
    // Names that start with a dot are the system's own, hidden from a
    // player as a file manager hides them.
    if (info.name.empty() || info.name[0] == '.') continue;
    if (info.isFolder) {
      folders.push_back(info.name);
      continue;
    }
    if (request_.kind == FileDialogKind::Folder) continue;
    // A file is kept when any one of the kind's patterns matches it.
    for (const std::string& pattern : patterns) {
      if (platform::MatchesPattern(info.name, pattern)) {
        files.push_back(info.name);
        break;
      }
    }
  }
  std::sort(folders.begin(), folders.end(), LessByName);
  std::sort(files.begin(), files.end(), LessByName);
  // Folders come before files. The list control's item index, chosen_ and React's action values
  // all index entries_ in this order.
  for (std::string& name : folders) entries_.push_back({std::move(name), true});
  for (std::string& name : files) entries_.push_back({std::move(name), false});
}

DialogRequest FileDialogState::Layout() {
  const bool folderOnly = request_.kind == FileDialogKind::Folder;
  DialogRequest request;
  request.templateId = folderOnly ? kFolderDialogTemplate : kFileDialogTemplate;
  request.owner = request_.owner;
  request.font = Cp932(kDialogFont);
  if (folderOnly) request.caption = Cp932("フォルダの参照");
  else if (!request_.title.empty()) request.caption = request_.title;
  else request.caption = Cp932(request_.kind == FileDialogKind::Save ? "名前を付けて保存" : "開く");
  // Placed at the origin here; moved to its centred place at the end.
  request.rect = Rect{0, 0, kClientWidth, kClientHeight};
  int32_t top = 10;
  if (folderOnly) {
    // The browser's title, up to two lines, over the folders.
    request.controls.push_back(
        MakeControl(kFileDialogTitle, DialogControlKind::Text, Rect{10, top, 430, top + 28}, request_.title));
    top += 32;
  }
  request.controls.push_back(MakeControl(0, DialogControlKind::Text, Rect{10, top + 4, 60, top + 20}, Cp932("場所:")));
  // The folder as the player knows it on this machine, not as the engine
  // names it inside.
  DialogControl where = MakeControl(kFileDialogFolder, DialogControlKind::Text, Rect{60, top + 4, 352, top + 20},
                                    platform::Utf8ToCp932Lossy(platform::HostPathForMessage(folder_)));
  where.centredVertically = true;
  request.controls.push_back(where);
  request.controls.push_back(
      MakeControl(kFileDialogUp, DialogControlKind::Button, Rect{358, top, 430, top + 24}, Cp932("上へ")));
  top += 30;
  const int32_t listBottom = folderOnly ? 244 : 214;
  DialogControl list = MakeControl(kFileDialogList, DialogControlKind::List, Rect{10, top, 430, listBottom});
  // Folders are shown in brackets, but entries_ keeps the bare names for Combine.
  for (const Entry& entry : entries_) list.items.push_back(entry.folder ? "[" + entry.name + "]" : entry.name);
  list.value = chosen_;
  request.controls.push_back(list);
  top = listBottom + 10;
  request.controls.push_back(MakeControl(0, DialogControlKind::Text, Rect{10, top + 4, 100, top + 20},
                                         Cp932(folderOnly ? "フォルダ:" : "ファイル名:")));
  DialogControl name = MakeControl(kFileDialogName, DialogControlKind::Edit, Rect{100, top, 340, top + 22}, name_);
  name.textLimit = 259;
  request.controls.push_back(name);
  request.controls.push_back(MakeControl(platform::IDOK, DialogControlKind::Button, Rect{350, top, 430, top + 24},
                                         folderOnly ? std::string("OK")
                                                    : Cp932(request_.kind == FileDialogKind::Save ? "保存" : "開く")));
  top += 30;
  if (!folderOnly) {
    request.controls.push_back(
        MakeControl(0, DialogControlKind::Text, Rect{10, top + 4, 100, top + 20}, Cp932("ファイルの種類:")));
    DialogControl kinds = MakeControl(kFileDialogKinds, DialogControlKind::Combo, Rect{100, top, 340, top + 22});
    for (const platform::FileDialogFilter& filter : request_.filters) kinds.items.push_back(filter.description);
    // The combo's value is zero-based while kind_ is one-based. Without filters the combo is empty
    // and disabled, and kind_ is never indexed.
    kinds.value = int32_t(kind_) - 1;
    if (!kinds.items.empty()) kinds.text = kinds.items[kind_ - 1];
    kinds.enabled = !kinds.items.empty();
    request.controls.push_back(kinds);
  }
  request.controls.push_back(
      MakeControl(2, DialogControlKind::Button, Rect{350, top, 430, top + 24}, Cp932("キャンセル")));
  // Enter presses IDOK and Esc presses 2, which React treats as Cancel.
  request.defaultButton = platform::IDOK;
  request.cancelButton = 2;

  // Centred on the owner when it shows, else on the screen.
  platform::Backend& backend = platform::CurrentBackend();
  Rect around = backend.SystemWorkArea();
  if (request.owner != platform::kNoWindow && request.owner != platform::kDesktopWindow &&
      backend.IsWindow(request.owner) && backend.IsVisible(request.owner)) {
    around = backend.GetWindowRect(request.owner);
  }
  // Centred by whole pixels. In a work area 1024×768 at the origin, left = (1024 − 440) / 2 = 292
  // and top = (768 − 316) / 2 = 226.
  request.rect.left = around.left + (around.Width() - kClientWidth) / 2;
  request.rect.top = around.top + (around.Height() - kClientHeight) / 2;
  request.rect.right = request.rect.left + kClientWidth;
  request.rect.bottom = request.rect.top + kClientHeight;
  return request;
}

std::string FileDialogState::Target(const std::string& typed) const {
  std::string path = Combine(folder_, typed);
  // Only Save with a default extension adds one. A name that already has a dot anywhere, such as
  // "notes.v2", is kept as it is.
  if (request_.kind != FileDialogKind::Save || request_.defaultExtension.empty()) return path;
  const std::string name = LastPart(path);
  if (name.find('.') != std::string::npos) return path;
  // The kind's own extension when it names one ("*.TXT"), else the default.
  std::string extension = request_.defaultExtension;
  if (!request_.filters.empty()) {
    const std::vector<std::string> patterns = Patterns(request_.filters[kind_ - 1].patterns);
    // Only a first pattern "*.X" with no wildcard in X names an extension. "*.txt;*.log" gives
    // "txt", while "*.*" falls back to the default.
    if (!patterns.empty() && patterns[0].rfind("*.", 0) == 0 && !HasWildcard(patterns[0].substr(2))) {
      extension = patterns[0].substr(2);
    }
  }
  return path + "." + extension;
}

bool FileDialogState::AskReplace(const std::string& path) {
  DialogRequest question;
  question.templateId = kQuestionTemplate;
  question.owner = request_.owner;
  question.font = Cp932(kDialogFont);
  question.caption = request_.title.empty() ? Cp932("名前を付けて保存") : request_.title;
  question.rect = Rect{0, 0, 360, 110};
  question.controls.push_back(MakeControl(1012, DialogControlKind::Text, Rect{16, 16, 344, 62},
                                          LastPart(path) + Cp932(" は既に存在します。\n上書きしますか?")));
  question.controls.push_back(MakeControl(platform::IDOK, DialogControlKind::Button, Rect{96, 76, 176, 100}, Cp932("はい")));
  question.controls.push_back(MakeControl(2, DialogControlKind::Button, Rect{184, 76, 264, 100}, Cp932("いいえ")));
  // Both Enter and Esc keep the existing file; only a press of IDOK replaces it.
  question.defaultButton = 2;
  question.cancelButton = 2;
  question.icon = platform::MessageBoxIcon::Exclamation;
  // The question is placed against where the file dialog stands now: 40 pixels right and 100 down,
  // and 360×110 in size. It is shown through the current dialog service, so a queued answer can
  // answer it too.
  const DialogRequest placed = Layout();
  question.rect = Rect{placed.rect.left + 40, placed.rect.top + 100, placed.rect.left + 400, placed.rect.top + 210};
  return platform::CurrentDialogs().Show(question).button == platform::IDOK;
}

// OK: the name typed, else the entry chosen. A folder opens (the folder
// browser answers it); a file answers the dialog.
bool FileDialogState::Accept() {
  std::string typed = name_;
  while (!typed.empty() && typed.back() == ' ') typed.pop_back();
  while (!typed.empty() && typed.front() == ' ') typed.erase(typed.begin());
  const bool folderOnly = request_.kind == FileDialogKind::Folder;
  // entry is null when nothing valid is chosen (chosen_ is −1 or past the list).
  const Entry* entry = chosen_ >= 0 && size_t(chosen_) < entries_.size() ? &entries_[size_t(chosen_)] : nullptr;
  // With no name, the folder browser answers the chosen folder, or the shown one when none is
  // chosen. The other dialogs only open a chosen folder and stay up.
  if (typed.empty()) {
    if (folderOnly) {
      result_.chosen = true;
      result_.path = entry != nullptr ? Combine(folder_, entry->name) : folder_;
      return true;
    }
    if (entry != nullptr && entry->folder) Open(Combine(folder_, entry->name));
    return false;
  }
  const std::string path = Combine(folder_, typed);
  // A name that names a folder answers the folder browser. The other dialogs open it and clear the
  // name, so the player can then type a file name there.
  if (IsFolder(path)) {
    if (folderOnly) {
      result_.chosen = true;
      result_.path = path;
      return true;
    }
    name_.clear();
    Open(path);
    return false;
  }
  // A folder browser takes folders only; a file needs a folder to go in.
  if (folderOnly || !IsFolder(ParentOf(path))) return false;
  // Target combines the typed name again and adds the extension when saving.
  const std::string target = Target(typed);
  if (request_.kind == FileDialogKind::Save && request_.overwritePrompt && platform::PathExists(target) &&
      !AskReplace(target)) {
    return false;
  }
  result_.chosen = true;
  result_.path = target;
  // filterIndex is reported one-based, or 0 when the request had no filters.
  result_.filterIndex = request_.filters.empty() ? 0 : kind_;
  return true;
}

bool FileDialogState::React(const DialogAction& action, DialogAnswer& answer) {
  using Kind = DialogAction::Kind;
  // Set first, so every path that ends the dialog without accepting reports the cancel button.
  answer.button = 2;
  switch (action.kind) {
    case Kind::Cancel:
      return true;
    case Kind::Edit:
      // The name field's edits are mirrored here keystroke by keystroke, because Accept reads
      // name_ and not the control.
      if (action.id == kFileDialogName) name_ = action.text;
      return false;
    case Kind::Select:
      if (action.id == kFileDialogKinds && action.value >= 0 && size_t(action.value) < request_.filters.size()) {
        kind_ = uint32_t(action.value) + 1;
        List();
        // List keeps chosen_, so it is reset here: the old index would point into the new listing.
        chosen_ = -1;
      } else if (action.id == kFileDialogList && action.value >= 0 && size_t(action.value) < entries_.size()) {
        chosen_ = action.value;
        const Entry& entry = entries_[size_t(chosen_)];
        // A file chosen is the name; so is a folder in the folder browser.
        if (!entry.folder || request_.kind == FileDialogKind::Folder) name_ = entry.name;
      }
      return false;
    case Kind::Press:
      if (action.id == 2) return true;
      if (action.id == kFileDialogUp) {
        Open(ParentOf(folder_));
        if (request_.kind == FileDialogKind::Folder) name_.clear();
        return false;
      }
      // A press on the list is the double click. A folder opens; a file becomes the name and falls
      // through to the same Accept as OK.
      if (action.id == kFileDialogList && action.value >= 0 && size_t(action.value) < entries_.size()) {
        const Entry entry = entries_[size_t(action.value)];
        if (entry.folder) {
          Open(Combine(folder_, entry.name));
          if (request_.kind == FileDialogKind::Folder) name_.clear();
          return false;
        }
        name_ = entry.name;
      } else if (action.id != platform::IDOK) {
        return false;
      }
      // A false from Accept keeps the dialog up: the answer was refused or a folder was opened.
      if (!Accept()) return false;
      answer.button = platform::IDOK;
      return true;
    default:
      return false;
  }
}

bool FileDialogState::Apply(const DialogAnswer& given) {
  // choice is one-based with 0 for none, and it goes through React so the same range check
  // applies. "answer ok choice 2 text notes" selects the second kind, sets the name to "notes",
  // then presses IDOK.
  if (given.choice != 0) {
    DialogAction choose;
    choose.kind = DialogAction::Kind::Select;
    choose.id = kFileDialogKinds;
    choose.value = int32_t(given.choice) - 1;
    DialogAnswer ignored;
    React(choose, ignored);
  }
  if (given.text) name_ = *given.text;
  DialogAction press;
  press.kind = DialogAction::Kind::Press;
  press.id = given.button;
  DialogAnswer ignored;
  return React(press, ignored);
}

platform::FileDialogAnswer DrawnFileDialog::Show(const platform::FileDialogRequest& request) {
  FileDialogState state(request);
  platform::DialogService& dialogs = platform::CurrentDialogs();
  // Answers an input file queued, one a press, while they last.
  while (dialogs.QueuedAnswers() > 0) {
    if (state.Apply(dialogs.Show(state.Layout()))) return state.Result();
  }
  // Only the drawn service can run a controller. Any other service, or a non-interactive one,
  // returns a default-constructed answer.
  auto* drawn = dynamic_cast<DrawnDialogs*>(&dialogs);
  if (drawn == nullptr || !drawn->Interactive()) return {};
  // Run's own answer is not used; result_ carries the outcome of Accept.
  drawn->Run(state);
  return state.Result();
}

platform::FileDialogAnswer GameFileDialogs::Show(const platform::FileDialogRequest& request) {
  // An answer an input file queued belongs to the drawn dialog, and a run
  // without a display has no desktop to show a tool on.
  const bool answered = platform::CurrentDialogs().QueuedAnswers() > 0;
  // The desktop tool is used only when nothing is queued, a display exists, and a tool is found.
  if (!answered && !platform::CurrentBackend().IsHeadless() && !platform::DesktopFileDialogs::Tool().empty()) {
    return desktop_.Show(request);
  }
  return drawn_.Show(request);
}

}  // namespace orrivel
