// tob: compiles text-adventure modules from their text form and lists the
// files of the text-adventure frame.
//
//   tob build [--form tob0|tob1] INPUT.tgs OUTDIR
//                                write <NAME>.TOB for each module and TGS_INIT.DAT;
//                                --form writes every module in that form,
//                                whatever its module line says
//   tob dump FILE                list a module, a TGS_INIT.DAT or a TEXT_LOG.DAT
//   tob opcodes                  list the opcode names module sources may use
#include <cstdio>
#include <filesystem>
#include <string>

#include "TobCompiler.h"
#include "ToolFiles.h"
#include "frame/TgsOpcodeTable.h"

namespace fs = std::filesystem;
using namespace orrivel::tools;

namespace {

// The form every module is written in, or none to keep each module's own.
enum class Form { kOwn, kTob0, kTob1 };

int Build(const std::string& input, const std::string& outDir, Form form) {
  const std::string source = ReadWholeFileOrFail<std::string>(input);
  orrivel::tob::Story story;
  std::string error;
  if (!orrivel::tob::Compile(source, story, error)) {
    std::fprintf(stderr, "tob: %s: %s\n", input.c_str(), error.c_str());
    return 2;
  }
  if (form != Form::kOwn)
    for (orrivel::tob::CompiledModule& module : story.modules) module.module.tob1 = form == Form::kTob1;
  const auto files = orrivel::tob::StoryFiles(story);
  MakeFolderOrFail(outDir);
  for (const auto& [name, bytes] : files) RefuseFolderInPlaceOf((fs::path(outDir) / name).string());
  for (const auto& [name, bytes] : files) WriteWholeFileOrFail((fs::path(outDir) / name).string(), bytes);
  return 0;
}

int Dump(const std::string& path) {
  const orrivel::tob::Bytes data = ReadWholeFileOrFail(path);
  bool sound = false;
  const std::string listing = orrivel::tob::Dump(data, &sound);
  std::fwrite(listing.data(), 1, listing.size(), stdout);
  if (!sound) {
    std::fprintf(stderr, "tob: %s: not a sound module, TGS_INIT.DAT or TEXT_LOG.DAT\n", path.c_str());
    return 2;
  }
  return 0;
}

int ListOpcodes() {
  for (const orrivel::TgsOpcodeRow& row : orrivel::TgsOpcodeRows())
    if (row.name) std::printf("%u %s\n", unsigned(row.number), row.name);
  return 0;
}

int Run(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "build" && argc == 4) return Build(argv[2], argv[3], Form::kOwn);
  if (command == "build" && argc == 6 && std::string(argv[2]) == "--form") {
    const std::string form = argv[3];
    if (form == "tob0" || form == "tob1") return Build(argv[4], argv[5], form == "tob0" ? Form::kTob0 : Form::kTob1);
  }
  if (command == "dump" && argc == 3) return Dump(argv[2]);
  if (command == "opcodes" && argc == 2) return ListOpcodes();
  std::fprintf(stderr, "usage: tob build [--form tob0|tob1] INPUT.tgs OUTDIR | tob dump FILE | tob opcodes\n");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  return RunTool("tob", [&] { return Run(argc, argv); });
}
