// voiceinf: writes the voice table "VOICEINF.DAT" from its text form.
//
//   voiceinf INPUT.txt OUTPUT.DAT
#include <cstdio>
#include <string>

#include "ToolFiles.h"
#include "VoiceInfoWriter.h"

namespace {

int Run(int argc, char** argv) {
  // Exactly three arguments are required (program name, input path, output path), and any other
  // count prints usage and returns 2.
  if (argc != 3) {
    std::fprintf(stderr, "usage: voiceinf INPUT.txt OUTPUT.DAT\n");
    return 2;
  }
  const std::string text = orrivel::tools::ReadWholeFileOrFail<std::string>(argv[1]);
  orrivel::voiceinf::File file;
  std::string error;
  // A failed parse prints the input path with the error text and returns 2 before anything is
  // written, so the output file is produced only from a successful parse.
  if (!orrivel::voiceinf::Parse(text, file, error)) {
    std::fprintf(stderr, "voiceinf: %s: %s\n", argv[1], error.c_str());
    return 2;
  }
  orrivel::tools::WriteWholeFileOrFail(argv[2], orrivel::voiceinf::Write(file));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Run's result is passed through RunTool, which takes the tool name and the callable.
  return orrivel::tools::RunTool("voiceinf", [&] { return Run(argc, argv); });
}
