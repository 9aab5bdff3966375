/*
 * Shows open, save and folder choosers. CurrentFileDialogs returns the installed service, else a
 * scripted one on a headless back end, else the desktop one. DesktopFileDialogs finds zenity or
 * kdialog on PATH and builds a shell command from the request: CP932 texts are converted and
 * single-quoted, and the start location is resolved to a host path. It runs the command with
 * output sent to a temp file, keeps the first line, and converts it back to an internal path.
 * ScriptedFileDialogs records each request and pops prepared answers in order.
 */
#include "platform/FileDialogs.h"

#include <unistd.h>

#include <cstdlib>
#include <mutex>

#include "platform/Backend.h"
#include "platform/FileSystem.h"
#include "platform/PathResolver.h"
#include "platform/Process.h"
#include "platform/TextCodec.h"

namespace orrivel::platform {
namespace {

std::mutex g_mutex;
FileDialogService* g_installed = nullptr;

std::string Quote(const std::string& text) {
  // Wraps in single quotes and turns each embedded quote into '\'' ; e.g. it's becomes 'it'\''s'.
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

// The first of the tools found on the program search path, else empty.
std::string FindDialogTool() {
  const char* path = std::getenv("PATH");
  // Without PATH, no tool is found and the desktop service cancels.
  if (!path) return {};
  // zenity is looked for in every directory before kdialog, so zenity anywhere on the path wins.
  for (const char* tool : {"zenity", "kdialog"}) {
    std::string dirs = path;
    size_t start = 0;
    while (start <= dirs.size()) {
      size_t end = dirs.find(':', start);
      if (end == std::string::npos) end = dirs.size();
      std::string dir = dirs.substr(start, end - start);
      // Empty path entries are skipped, not read as the current directory.
      if (!dir.empty() && ::access((dir + "/" + tool).c_str(), X_OK) == 0) return tool;
      start = end + 1;
    }
  }
  return {};
}

// "*.txt;*.doc" as the blank-separated list the tools take.
std::string PatternList(const std::string& patterns) {
  std::string out;
  // Only semicolons change: "*.txt;*.doc" becomes "*.txt *.doc".
  for (char c : patterns) out += (c == ';') ? ' ' : c;
  return out;
}

std::string HostFolder(const std::string& internal) {
  if (internal.empty()) return {};
  // The folder must exist; if it does not resolve, the start location has no folder part.
  auto host = ResolveHostPath(internal, ResolveMode::Existing);
  return host ? *host : std::string();
}

std::string HostName(const std::string& internalOrBare) {
  if (internalOrBare.empty()) return {};
  // Create mode resolves names that do not exist yet; otherwise the converted text itself is used.
  if (auto host = ResolveHostPath(internalOrBare, ResolveMode::Create)) return *host;
  return Cp932ToUtf8Lossy(internalOrBare);
}

// The start location: the proposed name inside the initial folder, or the
// folder alone.
std::string StartLocation(const FileDialogRequest& request) {
  std::string folder = HostFolder(request.initialFolder);
  std::string name = HostName(request.proposedName);
  // An absolute resolved name is used as it is, and the folder is ignored.
  if (!name.empty() && name[0] == '/') return name;
  if (folder.empty()) return name;
  // Example: folder "/home/u/saves" with name "a.sav" gives "/home/u/saves/a.sav".
  if (folder.back() != '/') folder += '/';
  return folder + name;
}

// Read on the machine's own form of the path: there '/' is the only
// separator, where a byte 0x5C of the engine's form may be half of a letter.
bool HasExtension(const std::string& hostPath) {
  const size_t slash = hostPath.rfind('/');
  const size_t dot = hostPath.rfind('.');
  // The dot must come after the last slash, so "/a.b/c" has no extension.
  return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

}  // namespace

FileDialogAnswer ScriptedFileDialogs::Show(const FileDialogRequest& request) {
  // Records every request, even when no answer is left to give.
  requests_.push_back(request);
  if (answers_.empty()) return {};
  FileDialogAnswer answer = std::move(answers_.front());
  answers_.pop_front();
  return answer;
}

std::string DesktopFileDialogs::CommandLine(const std::string& tool, const FileDialogRequest& request) {
  const std::string title = Cp932ToUtf8Lossy(request.title);
  const std::string start = StartLocation(request);
  std::string command;
  if (tool == "zenity") {
    command = "zenity --file-selection";
    if (!title.empty()) command += " --title=" + Quote(title);
    if (request.kind == FileDialogKind::Save) command += " --save";
    // Folder choosers get no file filters.
    if (request.kind == FileDialogKind::Folder) command += " --directory";
    if (!start.empty()) command += " --filename=" + Quote(start);
    if (request.kind != FileDialogKind::Folder) {
      for (const FileDialogFilter& f : request.filters)
        command += " --file-filter=" + Quote(Cp932ToUtf8Lossy(f.description) + " | " + PatternList(f.patterns));
    }
  } else if (tool == "kdialog") {
    command = "kdialog";
    if (!title.empty()) command += " --title " + Quote(title);
    switch (request.kind) {
      case FileDialogKind::Open: command += " --getopenfilename"; break;
      case FileDialogKind::Save: command += " --getsavefilename"; break;
      case FileDialogKind::Folder: command += " --getexistingdirectory"; break;
    }
    // kdialog takes the start location as a positional argument, so "." stands in when there is
    // none.
    command += " " + Quote(start.empty() ? std::string(".") : start);
    if (request.kind != FileDialogKind::Folder && !request.filters.empty()) {
      std::string list;
      for (const FileDialogFilter& f : request.filters) {
        if (!list.empty()) list += '\n';
        // kdialog's filters are "patterns|description" lines, joined by line feeds.
        list += PatternList(f.patterns) + "|" + Cp932ToUtf8Lossy(f.description);
      }
      command += " " + Quote(list);
    }
  } else {
    // An unknown tool yields an empty command.
    return {};
  }
  // Error output is discarded, so only the chosen path reaches the file.
  return command + " 2>/dev/null";
}

std::string DesktopFileDialogs::Tool() { return FindDialogTool(); }

FileDialogAnswer DesktopFileDialogs::Show(const FileDialogRequest& request) {
  FileDialogAnswer cancelled;
  const std::string tool = FindDialogTool();
  if (tool.empty()) return cancelled;
  // The command is converted back to CP932 for RunProcessToFile; a text that cannot be converted
  // cancels.
  auto command = Utf8ToCp932(CommandLine(tool, request));
  if (!command) return cancelled;
  auto tempPath = CreateTempFile(TempFolder(), "DLG");
  if (!tempPath) return cancelled;
  std::string output;
  {
    // The inner scope closes the file before it is removed.
    File file = File::Open(*tempPath, File::Access::ReadWrite, File::Disposition::OpenExisting);
    if (file.IsOpen() && RunProcessToFile(*command, file) == 0) {
      int64_t size = file.Size();
      // Output is read only after a zero exit status; empty output, output of 1 MiB or more, or a
      // short read all count as nothing.
      if (size > 0 && size < (1 << 20)) {
        output.resize(size_t(size));
        if (file.ReadAt(0, output.data(), output.size()) != size) output.clear();
      }
    }
  }
  // The temp file is removed whether or not anything was read.
  RemoveFile(*tempPath);
  while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
  // kdialog and zenity both answer one path per line; one was asked for.
  if (size_t newline = output.find('\n'); newline != std::string::npos) output.resize(newline);
  if (output.empty()) return cancelled;
  auto internal = ToInternalPath(output);
  if (!internal) return cancelled;
  FileDialogAnswer answer;
  answer.chosen = true;
  answer.path = *internal;
  // The tools do not report a filter, so the request's index is echoed back, with 1 when it is 0.
  answer.filterIndex = request.filterIndex ? request.filterIndex : 1;
  // Checked on the host path; e.g. "save" with defaultExtension "sav" becomes "save.sav".
  if (request.kind == FileDialogKind::Save && !request.defaultExtension.empty() && !HasExtension(output))
    answer.path += "." + request.defaultExtension;
  return answer;
}

FileDialogService& CurrentFileDialogs() {
  {
    std::lock_guard lock(g_mutex);
    if (g_installed) return *g_installed;
  }
  // Both fallbacks are built on the first call that reaches them; which one is returned depends on
  // the back end at each call.
  static ScriptedFileDialogs headless;
  static DesktopFileDialogs desktop;
  if (CurrentBackend().IsHeadless()) return headless;
  return desktop;
}

FileDialogService* SetFileDialogs(FileDialogService* service) {
  // The pointer is not owned; the previous one is returned for restoring.
  std::lock_guard lock(g_mutex);
  FileDialogService* previous = g_installed;
  g_installed = service;
  return previous;
}

}  // namespace orrivel::platform
