// Every place in the engine that writes, replaces, moves, deletes or creates
// a file or folder is listed here with whose name it writes under. A name a
// script gives reaches a writer only after ScriptFileRoots::ResolveForWriting
// (directly, or through the script context's path filter, which asks it):
// the one check that keeps a game's writes inside its game and save folders
// and off the code it runs. The scan visits every file under src/, so a
// writer added anywhere, or one more call in a listed file, fails here until
// it is listed and its name's owner said.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "../base/TrailByteTestScan.h"
#include "TestBuildDirs.h"

namespace orrivel {
namespace {

namespace fs = std::filesystem;

// The system's and the standard library's own writers: called as functions,
// never as members of something else (a status's permissions() only reads).
constexpr std::array kSystemWriters = {
    "fopen",    "freopen",       "openat",     "creat",
    "rename",   "renameat",      "renameat2",  "unlink",
    "unlinkat", "rmdir",         "mkdir",      "mkdirat",
    "mkstemp",  "mkostemp",      "mkdtemp",    "tmpfile",
    "truncate", "ftruncate",     "chmod",      "fchmod",
    "symlink",  "link",          "linkat",     "remove_all",
    "copy_file", "resize_file",  "permissions", "create_directory",
    "create_directories",        "create_symlink",
    "create_directory_symlink",  "create_hard_link",
    "posix_spawn_file_actions_addopen",
};
// The platform layer's writers and the engine's own that take their
// caller's name, and the type a writer is handed on as: every mention
// counts (a declaration, a call, a function handed on as a value). A new
// writer over its caller's name joins this list, so that its callers are
// seen.
constexpr std::array kEngineWriters = {
    "ReplaceFileContents", "RemoveFile",          "RenameFile",
    "CreateFolder",        "CopyFileData",        "MakeWritable",
    "CreateTempFile",      "RemoveStaleTempFiles", "WritePngRgb",
    "WriteSnapshot",       "WritePng",            "RunProgramToFile",
    "OpenForWrite",        "OpenExisting",        "SavePicture",
    "DecodeWithLoader",    "ExportSoundAsWave",   "CopyFileClearReadOnly",
    "RunProcessCaptureOutput",                    "WriteScriptFile",
    "WriteFile",           "SetFileWriter",       "ScriptFileWriter",
    "SetFlagFileName",     "SetVariableFileName", "WriteStateFile",
    "SaveVariableFile",    "SaveSceneFlags",      "SaveReadFlags",
};
// Opening for writing by flags or by stream.
constexpr std::array kWriteMarks = {"ofstream", "std::fstream", "O_WRONLY", "O_RDWR", "O_CREAT",
                                    "O_TMPFILE", "Access::Write", "Access::ReadWrite"};

bool IsWordByte(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Whether the word stands at `at` on its own (not inside a longer name).
bool WordAt(std::string_view line, size_t at, std::string_view word) {
  if (at > 0 && IsWordByte(line[at - 1])) return false;
  return at + word.size() >= line.size() || !IsWordByte(line[at + word.size()]);
}

bool OpensParenthesis(std::string_view line, size_t at) {
  at = test::trail_scan::SkipSpaces(line, at);
  return at < line.size() && line[at] == '(';
}

// Whether the word stands on the line on its own; the file disposition
// OpenExisting (which reads too) is not the file object's writer.
bool Mentions(std::string_view line, std::string_view word) {
  for (size_t at = line.find(word); at != std::string_view::npos; at = line.find(word, at + 1)) {
    if (WordAt(line, at, word) && !line.substr(0, at).ends_with("Disposition::")) return true;
  }
  return false;
}

// Whether the line calls the function: its name on its own, not as a
// member, then "(".
bool Calls(std::string_view line, std::string_view word) {
  for (size_t at = line.find(word); at != std::string_view::npos; at = line.find(word, at + 1)) {
    if (!WordAt(line, at, word) || (at > 0 && (line[at - 1] == '.' || line[at - 1] == '>'))) continue;
    if (OpensParenthesis(line, at + word.size())) return true;
  }
  return false;
}

// The C and filesystem remove, not the algorithm of the erase idiom.
bool RemovesAFile(std::string_view line) {
  if (line.find("begin(") != std::string_view::npos) return false;
  for (std::string_view qualified : {"std::remove", "::remove", "fs::remove", "filesystem::remove"}) {
    for (size_t at = line.find(qualified); at != std::string_view::npos; at = line.find(qualified, at + 1)) {
      const size_t after = at + qualified.size();
      if (after < line.size() && !IsWordByte(line[after]) && OpensParenthesis(line, after)) return true;
    }
  }
  return false;
}

bool Writes(std::string_view line) {
  for (const char* word : kSystemWriters)
    if (Calls(line, word)) return true;
  for (const char* word : kEngineWriters)
    if (Mentions(line, word)) return true;
  for (const char* mark : kWriteMarks)
    if (Mentions(line, mark)) return true;
  return RemovesAFile(line);
}

// The 1-based lines of the source that write, comments and literals aside.
std::vector<size_t> WritingLines(std::string_view source) {
  const std::string code = test::trail_scan::WithoutLiterals(test::trail_scan::WithoutComments(source));
  std::vector<size_t> lines;
  size_t number = 1;
  for (size_t start = 0; start <= code.size(); ++number) {
    size_t end = code.find('\n', start);
    if (end == std::string::npos) end = code.size();
    if (Writes(std::string_view(code).substr(start, end - start))) lines.push_back(number);
    start = end + 1;
  }
  return lines;
}

TEST(ScriptWriteRoad, FindsEveryKindOfWrite) {
  struct Case {
    const char* code;
    bool found;
  };
  const Case cases[] = {
      {R"(std::FILE* f = std::fopen(temp.c_str(), "wb");)", true},
      {R"(if (::rename(a.c_str(), b.c_str()) != 0) {})", true},
      {R"(std::remove(temp.c_str());)", true},
      {R"(fs::remove_all(folder, error);)", true},
      {R"(std::filesystem::create_directories(folder);)", true},
      {R"(fs::permissions(path, fs::perms::owner_all);)", true},
      {R"(std::ofstream out(path, std::ios::binary);)", true},
      {R"(const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0600);)", true},
      {R"(File f = File::Open(name, File::Access::ReadWrite, File::Disposition::OpenExisting);)", true},
      {R"(return platform::RenameFile(*from, *to) ? 0 : 3;)", true},
      {R"(if (file.OpenForWrite(*full, truncate) != 0) return 5;)", true},
      {R"(return s->DecodeWithLoader (name.c_str(), mode, option);)", true},
      // Reads, the erase idiom, look-alike names, comments and literals.
      {R"(names.erase(std::remove(names.begin(), names.end(), this), names.end());)", false},
      {R"(return (status.permissions() & perms::owner_exec) != perms::none;)", false},
      {R"(File f = File::Open(name, File::Access::Read, File::Disposition::OpenExisting);)", false},
      {R"(const auto linked = platform::ResolveHostPathThroughLinks(path);)", false},
      {R"(bool RemoveFileName(std::string_view path);)", false},
      {"// platform::RemoveFile(path);\nint x = 1;", false},
      {R"x(Log("could not rename(a, b)");)x", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(!WritingLines(c.code).empty(), c.found);
  }
  EXPECT_EQ(WritingLines("int a;\n/* RemoveFile(x); */\nRemoveFile(y);\n"), std::vector<size_t>{3});
}

// Whose name a file's writes take.
enum class Owner {
  kPlatform,  // the platform layer's writers themselves, and its own files
  kEngine,    // the engine's own files: saves, settings, logs, reports, temporaries
  kCaller,    // a writer that takes its caller's name: its callers are listed
  kScript,    // a script's name, given on only as the road answered it
};

struct Writer {
  const char* file;
  size_t lines;
  Owner owner;
  // kScript: the file that asks the road for the name written under.
  const char* checkedIn = nullptr;
};

// The two forms of the road: the roots asked directly, and the filter the
// script context asks before it writes (set to the roots by the host).
constexpr const char* kRoad = "ResolveForWriting(";
constexpr const char* kContextFilter = "pathFilter_(path, true)";

const Writer kWriters[] = {
    // The platform layer.
    {"src/platform/Backend.cpp", 1, Owner::kPlatform},  // the runtime folder
    {"src/platform/FileDialogs.cpp", 3, Owner::kPlatform},  // the dialog's own temporary
    {"src/platform/FileSystem.cpp", 26, Owner::kPlatform},
    {"src/platform/FileSystem.h", 9, Owner::kPlatform},
    {"src/platform/InstanceLock.cpp", 1, Owner::kPlatform},
    {"src/platform/LibraryTrial.cpp", 3, Owner::kPlatform},  // /dev/null for the trial
    {"src/platform/MachineInfo.cpp", 1, Owner::kPlatform},
    {"src/platform/PngWriter.cpp", 4, Owner::kPlatform},
    {"src/platform/PngWriter.h", 1, Owner::kPlatform},
    {"src/platform/Presenter.h", 1, Owner::kPlatform},
    {"src/platform/Process.cpp", 3, Owner::kPlatform},
    {"src/platform/Process.h", 1, Owner::kPlatform},
    {"src/platform/ScriptedRun.cpp", 2, Owner::kPlatform},  // snapshots the run's input asks for
    {"src/platform/StartHold.cpp", 1, Owner::kPlatform},
    {"src/platform/audio/VirtualAudioDevice.cpp", 3, Owner::kPlatform},
    {"src/platform/headless/HeadlessPresenter.cpp", 3, Owner::kPlatform},
    {"src/platform/headless/HeadlessPresenter.h", 2, Owner::kPlatform},
    {"src/platform/media/TestMovieWriter.cpp", 2, Owner::kPlatform},
    {"src/platform/sdl/SdlPresenter.cpp", 2, Owner::kPlatform},
    {"src/platform/sdl/SdlPresenter.h", 1, Owner::kPlatform},
    // The engine's own files.
    {"src/base/SystemReport.cpp", 2, Owner::kEngine},
    {"src/game/GameApplication.cpp", 2, Owner::kEngine},
    {"src/game/GameDialogs.cpp", 1, Owner::kEngine},  // where the player chose in the save dialog
    {"src/game/GameSaveService.cpp", 4, Owner::kEngine},  // save slots by number
    {"src/game/SettingsStore.cpp", 12, Owner::kEngine},
    {"src/game/SettingsStore.h", 1, Owner::kEngine},
    {"src/frame/TgsFrameNatives.cpp", 1, Owner::kEngine},  // the read flags' fixed name
    {"src/frame/TgsModule.cpp", 3, Owner::kEngine},        // the same, in the save folder
    {"src/game/GameNativePort.cpp", 1, Owner::kEngine},    // the same, when the game ends
    // Writers over their caller's name.
    {"src/raster/Surface.h", 1, Owner::kCaller},
    {"src/raster/SurfaceLoading.cpp", 2, Owner::kCaller},
    {"src/resource/FileObject.cpp", 10, Owner::kCaller},
    {"src/resource/FileObject.h", 2, Owner::kCaller},
    {"src/resource/FileUtilities.cpp", 7, Owner::kCaller},
    {"src/resource/FileUtilities.h", 2, Owner::kCaller},
    {"src/resource/ImageLoaderManager.cpp", 6, Owner::kCaller},
    {"src/resource/ImageLoaderManager.h", 1, Owner::kCaller},
    {"src/script/ScriptContext.cpp", 6, Owner::kCaller},
    {"src/script/ScriptContext.h", 5, Owner::kCaller},
    {"src/script/ScriptFile.cpp", 2, Owner::kCaller},
    {"src/script/ScriptFile.h", 2, Owner::kCaller},
    {"src/script/ScriptHost.cpp", 1, Owner::kCaller},
    {"src/script/ScriptHost.h", 3, Owner::kCaller},
    {"src/script/ScriptHostFiles.cpp", 7, Owner::kCaller},
    {"src/sound/ExportSoundAsWave.cpp", 4, Owner::kCaller},
    {"src/sound/ExportSoundAsWave.h", 1, Owner::kCaller},
    {"src/frame/TgsModule.h", 3, Owner::kCaller},
    {"src/frame/TgsFrameNatives.h", 1, Owner::kCaller},
    // The natives: a script's name, judged by the road.
    {"src/natives/FileNatives.cpp", 2, Owner::kScript, "src/natives/FileNatives.cpp"},
    {"src/natives/FolderNatives.cpp", 4, Owner::kScript, "src/natives/FolderNatives.cpp"},
    {"src/natives/ShellNatives.cpp", 3, Owner::kScript, "src/natives/ShellNatives.cpp"},
    {"src/natives/SoundObjectNatives.cpp", 1, Owner::kScript, "src/natives/SoundObjectNatives.cpp"},
    {"src/natives/SurfaceNatives.cpp", 1, Owner::kScript, "src/natives/SurfaceNatives.cpp"},
    {"src/natives/MessageTextNatives.cpp", 1, Owner::kScript, "src/script/ScriptContext.cpp"},
    {"src/natives/VariableNatives.cpp", 2, Owner::kScript, "src/script/ScriptContext.cpp"},
};

std::string ReadSource(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ScriptWriteRoad, EveryWriterIsListedWithWhoseNameItWrites) {
  const fs::path root = ORRIVEL_SOURCE_DIR;
  std::map<std::string, size_t> found;
  size_t files = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / "src")) {
    const fs::path& path = entry.path();
    if (!entry.is_regular_file() || (path.extension() != ".cpp" && path.extension() != ".h")) continue;
    ++files;
    const size_t lines = WritingLines(ReadSource(path)).size();
    if (lines != 0) found[fs::relative(path, root).generic_string()] = lines;
  }
  EXPECT_GT(files, 500u) << "the sources were not found under " << root;
  std::map<std::string, size_t> listed;
  for (const Writer& writer : kWriters) listed[writer.file] = writer.lines;
  for (const auto& [file, lines] : found) {
    const auto it = listed.find(file);
    EXPECT_TRUE(it != listed.end() && it->second == lines)
        << file << " writes on " << lines << " lines, listed with "
        << (it == listed.end() ? std::string("none") : std::to_string(it->second))
        << ": say whose name each write takes; a script's goes through ScriptFileRoots::ResolveForWriting";
  }
  for (const auto& [file, lines] : listed) {
    EXPECT_TRUE(found.count(file)) << file << " is listed but writes nothing now";
  }
  // A native that hands a script's name to a writer asks the road first.
  const std::string filter = ReadSource(root / "src/natives/GameScriptHost.cpp");
  EXPECT_NE(filter.find("roots->ResolveForWriting(path)"), std::string::npos)
      << "the script context's write filter no longer asks the roots";
  for (const Writer& writer : kWriters) {
    if (writer.owner != Owner::kScript) continue;
    const std::string code = test::trail_scan::WithoutComments(ReadSource(root / writer.checkedIn));
    EXPECT_TRUE(code.find(kRoad) != std::string::npos || code.find(kContextFilter) != std::string::npos)
        << writer.file << " hands a script's name to a writer, and " << writer.checkedIn
        << " does not ask ScriptFileRoots::ResolveForWriting for it";
  }
}

}  // namespace
}  // namespace orrivel
