// cfg build TEXT OUT   writes the settings file named by OUT from the text form
// cfg dump FILE        prints a settings file in the text form
#include <cstdio>
#include <string>
#include <vector>

#include "ToolFiles.h"
#include "cfg/SettingsText.h"

namespace {

using namespace orrivel::tools;

int Usage() {
  std::fprintf(stderr,
               "usage: cfg build TEXT OUT   (OUT named VQ_APP.SYS, VQ_APP.INF, USER.CFG, APP_CFG.DAT or SET_UP.IFG)\n"
               "       cfg dump FILE\n");
  return 2;
}

// The kind of settings file `path` names; false (told on standard error)
// for a name of no kind.
bool KindOf(const std::string& path, SettingsFileKind* kind) {
  if (SettingsKindFromName(path, kind)) return true;
  std::fprintf(stderr, "cfg: %s: not named as a settings file\n", path.c_str());
  Usage();
  return false;
}

int Build(const std::string& input, const std::string& output) {
  SettingsFileKind kind;
  if (!KindOf(output, &kind)) return 2;
  const std::string text = ReadWholeFileOrFail<std::string>(input);
  std::string error;
  std::vector<uint8_t> bytes;
  if (!BuildSettingsFile(kind, text, &bytes, &error)) {
    std::fprintf(stderr, "cfg: %s: %s\n", input.c_str(), error.c_str());
    return 1;
  }
  WriteWholeFileOrFail(output, bytes);
  return 0;
}

int Dump(const std::string& path) {
  SettingsFileKind kind;
  if (!KindOf(path, &kind)) return 2;
  const std::vector<uint8_t> data = ReadWholeFileOrFail(path);
  const std::string text = DumpSettingsFile(kind, data);
  // A damaged file's listing is its error alone.
  if (text.rfind("error:", 0) == 0) {
    std::fprintf(stderr, "cfg: %s: %s", path.c_str(), text.c_str());
    return 1;
  }
  std::fputs(text.c_str(), stdout);
  return 0;
}

int Run(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "build" && argc == 4) return Build(argv[2], argv[3]);
  if (command == "dump" && argc == 3) return Dump(argv[2]);
  return Usage();
}

}  // namespace

int main(int argc, char** argv) {
  return RunTool("cfg", [&] { return Run(argc, argv); });
}
