#pragma once
// Shared by the fuzz targets that load a game's data file the way the
// program does, by its name inside the game folder: a temporary game folder
// made once for the run, with a few small pictures in it, set as the base
// folder, with an archive manager and the built-in picture decoders. A
// target writes its input there as the data file and loads it by name.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "FuzzPictures.h"
#include "base/MathTables.h"
#include "raster/BlendTables.h"
#include "raster/PixelOpLibrary.h"
#include "platform/PathResolver.h"
#include "raster/Surface.h"
#include "resource/ArchiveManager.h"
#include "resource/BaseFolder.h"

namespace orrivel::fuzz {

// A width x height 24-bit bottom-up BMP of one grey.
inline std::vector<uint8_t> GreyBitmap(int32_t width, int32_t height, uint8_t grey) {
  std::vector<uint8_t> out{'B', 'M'};
  const auto put = [&out](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
  };
  const uint32_t stride = (uint32_t(width) * 3 + 3) & ~3u;
  put(14 + 40 + stride * uint32_t(height), 4);
  put(0, 4);
  put(14 + 40, 4);
  put(40, 4);
  put(uint32_t(width), 4);
  put(uint32_t(height), 4);
  put(1, 2);
  put(24, 2);
  for (int i = 0; i < 6; ++i) put(0, 4);
  out.resize(out.size() + stride * uint32_t(height), grey);
  return out;
}

class GameFolder {
 public:
  // Pictures "A.BMP" (8 x 8), "B.BMP" (20 x 10) and "C.BMP" (2 x 2).
  GameFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orrivel-game-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    host_ = pattern;
    Write("A.BMP", GreyBitmap(8, 8, 0x40));
    Write("B.BMP", GreyBitmap(20, 10, 0x80));
    Write("C.BMP", GreyBitmap(2, 2, 0xC0));
    SetBaseFolderForTest(*platform::ToInternalPath(host_) + "\\");
    SetArchiveManager(&manager_);
    Surface::SetLoaderManager(&BuiltInLoaderManager());
    // Sprites draw through the pixel operations bound beside the program.
    BuildBlendTables();
    SetMathTables(&tables_);
    library_ = std::make_unique<PixelOpLibrary>("tvpgl.dll", nullptr, false);
    if (library_->HasModule()) SetCurrentPixelOpLibrary(library_.get());
  }
  ~GameFolder() {
    if (CurrentPixelOpLibrary() == library_.get()) SetCurrentPixelOpLibrary(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(host_, ec);
  }
  void Write(const std::string& name, const uint8_t* data, size_t size) const {
    if (FILE* f = std::fopen((host_ + "/" + name).c_str(), "wb")) {
      if (size != 0) std::fwrite(data, 1, size, f);
      std::fclose(f);
    }
  }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    Write(name, bytes.data(), bytes.size());
  }

 private:
  std::string host_;
  ArchiveManager manager_;
  MathTables tables_;
  std::unique_ptr<PixelOpLibrary> library_;
};

}  // namespace orrivel::fuzz
