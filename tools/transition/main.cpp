// transition-sheet: renders a contact sheet of numbered transition frames
// with the engine's own library and writes it as a PNG file.
//
//   transition-sheet [--backend 0|1|2] [--size WxH] [--modes all|a,b,...]
//                    [--progress p,q,...] out.png
//
// Defaults: back end 0, a 40 x 30 sample, all 87 modes, progress
// 0,1,64,128,192,255,256.
#include <cstdio>
#include <cstring>
#include <string>

#include "NumberArgument.h"
#include "ToolFiles.h"
#include "base/MathTables.h"
#include "elg/PngFile.h"
#include "raster/BlendTables.h"
#include "transition/TransitionModes.h"
#include "transition/TransitionSheet.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: transition-sheet [--backend 0|1|2] [--size WxH] [--modes all|a,b,...] "
               "[--progress p,q,...] out.png\n");
  return 2;
}

// Refuses the argument `name` given as `value` with the reason, and shows
// the usage.
int Refuse(const std::string& name, const std::string& value, const char* why) {
  const int status = orrivel::tools::RefuseArgument("transition-sheet", name, value, why);
  Usage();
  return status;
}

// A side of the sample, in pixels: the sheet holds a row of them per mode.
constexpr long long kLargestSide = 4096;

int Run(int argc, char** argv) {
  using namespace orrivel;
  tools::SheetRequest request;
  request.progress = {0, 1, 64, 128, 192, 255, 256};
  for (uint32_t mode = 0; mode < kTransitionModeCount; ++mode) request.modes.push_back(mode);
  std::string output;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool takesValue = arg == "--backend" || arg == "--size" || arg == "--modes" || arg == "--progress";
    if (takesValue && i + 1 == argc) return Refuse(arg, "", "a value follows it");
    const std::string value = takesValue ? argv[++i] : "";
    std::vector<int32_t> values;
    if (arg == "--backend") {
      long long backend = 0;
      if (!tools::ReadNumberArgument(value, 0, 2, &backend, 10)) return Refuse(arg, value, "the back end is 0, 1 or 2");
      request.backend = int32_t(backend);
    } else if (arg == "--size") {
      const size_t x = value.find('x');
      long long width = 0, height = 0;
      if (x == std::string::npos || !tools::ReadNumberArgument(value.substr(0, x), 1, kLargestSide, &width, 10) ||
          !tools::ReadNumberArgument(value.substr(x + 1), 1, kLargestSide, &height, 10))
        return Refuse(arg, value, "the size is WxH, each from 1 to 4096");
      request.width = int32_t(width);
      request.height = int32_t(height);
    } else if (arg == "--modes") {
      if (value == "all") continue;
      if (!tools::ParseList(value, &values)) return Refuse(arg, value, "a list of mode numbers, or all");
      request.modes.clear();
      for (int32_t mode : values) {
        if (mode < 0 || uint32_t(mode) >= kTransitionModeCount) return Refuse(arg, value, "no such mode");
        request.modes.push_back(uint32_t(mode));
      }
    } else if (arg == "--progress") {
      if (!tools::ParseList(value, &request.progress)) return Refuse(arg, value, "a list of numbers");
    } else if (output.empty() && !arg.empty() && arg[0] != '-') {
      output = arg;
    } else {
      return Refuse(arg, "", output.empty() ? "no such option" : "one output only");
    }
  }
  if (output.empty()) return Usage();

  // The tables the game builds at start: the blends' products and the
  // cosines of the turning modes.
  BuildBlendTables();
  MathTables tables;
  SetMathTables(&tables);
  Surface sheet;
  if (const int result = tools::RenderSheet(request, &sheet); result != 0) {
    std::fprintf(stderr, "transition-sheet: %s\n", result == 1 ? "bad request" : "out of memory");
    return 1;
  }
  tools::PngPicture picture;
  picture.width = uint32_t(sheet.GetWidth());
  picture.height = uint32_t(sheet.GetHeight());
  for (int32_t y = 0; y < sheet.GetHeight(); ++y) {
    const uint8_t* row = sheet.GetScanLine(y);
    picture.pixels.insert(picture.pixels.end(), row, row + size_t(sheet.GetWidth()) * 4);
  }
  std::string error;
  if (!tools::WritePng(output, picture, &error)) {
    std::fprintf(stderr, "transition-sheet: %s: %s\n", output.c_str(), error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return orrivel::tools::RunTool("transition-sheet", [&] { return Run(argc, argv); });
}
