#pragma once
// The system pictures and the bar's button layout of a run, written into
// a picture folder: a 1280 x 200 window frame, the bar, two cursor strips,
// the name plate, the choice list's selection picture (a normal and a focus
// cell) and ten buttons of four cells each.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "../scene/PictureFolder.h"
#include "elg/ElgWriter.h"
#include "layout/LayoutWriter.h"

namespace orrivel::test {

// The picture's file. Encoding takes far longer in the checking build than
// anything else a case does to set up its game, and the cases of one program
// start write the same pictures again and again: each distinct picture is
// encoded once per program start.
inline std::vector<uint8_t> EncodedPicture(const tools::ElgImage& image, tools::ElgHeaderVariant variant) {
  using Key = std::tuple<int, uint32_t, uint16_t, uint16_t, int16_t, int16_t, size_t, size_t>;
  static std::mutex lock;
  static std::map<Key, std::vector<uint8_t>> files;
  const std::string_view bytes(reinterpret_cast<const char*>(image.pixels.data()), image.pixels.size());
  const Key key{int(variant),    image.depth,         image.width, image.height, image.offsetX,
                image.offsetY,  image.pixels.size(), std::hash<std::string_view>{}(bytes)};
  std::lock_guard<std::mutex> hold(lock);
  auto found = files.find(key);
  if (found == files.end()) found = files.emplace(key, tools::EncodeElg(image, variant)).first;
  return found->second;
}

// A 32-bit picture with its pixels room made for (blue, green, red, alpha).
inline tools::ElgImage Picture32(uint16_t width, uint16_t height) {
  tools::ElgImage image;
  image.depth = 32;
  image.width = width;
  image.height = height;
  image.pixels.resize(size_t(width) * height * 4);
  return image;
}
inline void PutPixel(tools::ElgImage& image, size_t index, uint32_t bgra) {
  uint8_t* p = image.pixels.data() + 4 * index;
  p[0] = uint8_t(bgra);
  p[1] = uint8_t(bgra >> 8);
  p[2] = uint8_t(bgra >> 16);
  p[3] = uint8_t(bgra >> 24);
}

// A 32-bit picture of one colour.
inline std::vector<uint8_t> SolidPicture(uint16_t width, uint16_t height, uint32_t bgra) {
  tools::ElgImage image = Picture32(width, height);
  for (size_t i = 0; i < size_t(width) * height; ++i) PutPixel(image, i, bgra);
  return EncodedPicture(image, tools::ElgHeaderVariant::kDepthOnly);
}

// A 32-bit picture: pixel (x, y) is colour(x, y); placement values (px, py).
template <typename F>
std::vector<uint8_t> ElgPicture(uint16_t width, uint16_t height, int16_t px, int16_t py, F colour) {
  tools::ElgImage image = Picture32(width, height);
  image.offsetX = px;
  image.offsetY = py;
  size_t i = 0;
  for (uint16_t y = 0; y < height; ++y)
    for (uint16_t x = 0; x < width; ++x) PutPixel(image, i++, colour(x, y));
  return EncodedPicture(image, tools::ElgHeaderVariant::kOffset);
}

// A 32-bit picture of one colour with its placement values (px, py).
inline std::vector<uint8_t> PlacedPicture(uint16_t width, uint16_t height, int16_t px, int16_t py, uint32_t bgra) {
  return ElgPicture(width, height, px, py, [bgra](int, int) { return bgra; });
}

// A strip of cells side by side, each of one colour.
inline std::vector<uint8_t> StripPicture(uint16_t cellWidth, uint16_t height, std::initializer_list<uint32_t> cells) {
  tools::ElgImage image = Picture32(uint16_t(cellWidth * cells.size()), height);
  size_t i = 0;
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t bgra : cells)
      for (uint32_t x = 0; x < cellWidth; ++x) PutPixel(image, i++, bgra);
  return EncodedPicture(image, tools::ElgHeaderVariant::kDepthOnly);
}

// The history screen's pictures: a dimmed background, the separator, the
// voice mark (resting, under the pointer), the close button's two cells
// and the scroll bar's thumb and arrows of three cells each.
inline constexpr const char* kHistoryPictures[] = {"SYS/TH_BASE.ELG", "SYS/TH_LINE.ELG", "SYS/TH_VOICE.ELG",
                                                   "SYS/TH_RET.ELG",  "SYS/TH_BAR.ELG",  "SYS/TH_UP.ELG",
                                                   "SYS/TH_DOWN.ELG"};
// Into any folder that writes files by name (a PictureFolder, a game's).
template <class Folder>
void WriteHistoryPictures(Folder& pictures, const std::string& leaveOut = "") {
  const std::vector<uint8_t> files[] = {
      SolidPicture(1280, 720, 0xC0101828),
      SolidPicture(758, 2, 0xFFB0C0E0),
      StripPicture(33, 35, {0xFF40C040, 0xFFFFF000}),
      StripPicture(48, 28, {0xFF304060, 0xFF506890}),
      StripPicture(24, 40, {0xFF6080A0, 0xFF80A0C0, 0xFF405060}),
      StripPicture(24, 24, {0xFF304060, 0xFF506890, 0xFF203050}),
      StripPicture(24, 24, {0xFF304060, 0xFF506890, 0xFF203050}),
  };
  for (size_t i = 0; i < std::size(files); ++i)
    if (leaveOut != kHistoryPictures[i]) pictures.Write(kHistoryPictures[i], files[i]);
}

// The two cells of the selection picture.
inline constexpr uint32_t kSelectionNormal = 0xFF203048, kSelectionFocus = 0xFF6070A0;

// Into any folder that writes files by name (a PictureFolder, a game's).
template <class Folder>
void WriteRunPictures(Folder& pictures) {
  pictures.Write("SYS/MS_FRM.ELG", SolidPicture(1280, 200, 0xFF102030));
  pictures.Write("SYS/MS_BAR.ELG", SolidPicture(1280, 32, 0xFF405060));
  pictures.Write("SYS/MS_CUR0.ELG", SolidPicture(32, 32, 0xFF708090));
  pictures.Write("SYS/MS_CUR1.ELG", SolidPicture(48, 32, 0xFF708090));
  pictures.Write("SYS/MS_NAME.ELG", SolidPicture(240, 40, 0xFF283848));
  pictures.Write("SYS/MS_SEL.ELG", StripPicture(800, 40, {kSelectionNormal, kSelectionFocus}));
  tools::LgmDocument layout;
  for (int i = 0; i < 10; ++i) {
    pictures.Write("SYS/BTN" + std::to_string(i) + ".ELG", SolidPicture(4 * 24, 24, 0xFF00FF00u + uint32_t(i)));
    layout.parts.push_back({"BTN" + std::to_string(i) + ".ELG", 1, int16_t(600 + 30 * i), 690, 255, 1, 24, 24, 0});
  }
  pictures.Write("SYS/SYS_FRAM.GMP", tools::WriteLgm(layout, tools::LgmForm::kControl));
}

// A diagonal rule picture of the given size (the grey level is the
// progress at which a pixel turns).
inline std::vector<uint8_t> RulePicture(int width, int height) {
  tools::ElgImage rule;
  rule.depth = 8;
  rule.width = width;
  rule.height = height;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) rule.pixels.push_back(uint8_t((x / 5 + y / 3) % 256));
  for (int i = 0; i < 256; ++i) rule.palette.insert(rule.palette.end(), {uint8_t(i), uint8_t(i), uint8_t(i), 0});
  return EncodedPicture(rule, tools::ElgHeaderVariant::kOffset);
}

}  // namespace orrivel::test
