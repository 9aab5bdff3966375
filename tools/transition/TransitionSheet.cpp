/*
 * Renders a contact sheet with one row per mode and one column per progress value, separated by
 * gaps of the black background. For each cell, the checkerboard cell surface is repainted,
 * RunTransition draws a fixed sample onto it at (margin, margin), and the result is copied into
 * the sheet. Back ends 0 and 1 use 32-bit Surfaces: back end 0 gives the sample a colour key, and
 * back end 1 gives it an alpha ramp. Back end 2 uses X8R8G8B8 images from an OffscreenDisplay. The
 * random generator is reseeded before every cell. ParseList reads the tool's comma lists.
 */
#include "transition/TransitionSheet.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>
#include <sstream>

#include "NumberArgument.h"
#include "platform/SoftSurface.h"
#include "transition/OffscreenDisplay.h"
#include "transition/RunTransition.h"
#include "transition/TransitionRandom.h"

namespace orrivel::tools {

namespace {

// This is the colour the SetColorKeyRgb(0xFF, 0x00, 0xFF) calls below make transparent.
constexpr uint32_t kKeyColor = 0x00FF00FFu;
constexpr uint32_t kLightSquare = 0xFFC8C8C8u;
constexpr uint32_t kDarkSquare = 0xFF787878u;
constexpr int32_t kCheckerSize = 4;
constexpr int32_t kGap = 2;  // between cells, in the sheet's background colour
constexpr uint32_t kSheetBackground = 0xFF000000u;
// The random modes draw the same numbers in every sheet.
constexpr uint32_t kSheetSeed = 1;

// Areas are tested in order: a key square, then a white bar, then a red-by-x, green-by-y gradient.
// For 40x30, the key covers x 25–31 and y 15–21 (side 7), and the bar covers x 10–14 for y below
// 22.
uint32_t SamplePixel(int32_t x, int32_t y, int32_t width, int32_t height, bool withAlpha) {
  const int32_t barLeft = width / 4, barRight = barLeft + std::max(1, width / 8);
  const int32_t keyLeft = width * 5 / 8, keyTop = height / 2, keySide = std::max(1, std::min(width, height) / 4);
  if (x >= keyLeft && x < keyLeft + keySide && y >= keyTop && y < keyTop + keySide) return kKeyColor;
  // With withAlpha, alpha runs from 0 at the left to 255 at the right; the max(1, ...) guards keep
  // one-pixel sides from dividing by zero.
  const uint32_t alpha = withAlpha ? uint32_t(255 * x / std::max(1, width - 1)) : 0xFFu;
  if (x >= barLeft && x < barRight && y < height * 3 / 4) return alpha << 24 | 0xFFFFFFu;
  const uint32_t red = uint32_t(255 * x / std::max(1, width - 1));
  const uint32_t green = uint32_t(255 * y / std::max(1, height - 1));
  return alpha << 24 | red << 16 | green << 8 | 0x60u;
}

uint32_t CheckerPixel(int32_t x, int32_t y) {
  return ((x / kCheckerSize + y / kCheckerSize) & 1) != 0 ? kDarkSquare : kLightSquare;
}

// The sample and the cell as 32-bit surfaces (back ends 0 and 1).
struct SurfaceCell {
  Surface sample;
  Surface cell;
};

// The same as X8R8G8B8 surface images (back end 2).
struct BlitCell {
  OffscreenDisplay display;
  std::unique_ptr<SurfaceImage> sample;
  std::unique_ptr<SurfaceImage> cell;
};

void PaintSurface(Surface& surface, bool sample, bool withAlpha) {
  for (int32_t y = 0; y < surface.GetHeight(); ++y)
    for (int32_t x = 0; x < surface.GetWidth(); ++x)
      surface.SetPixel(x, y, sample ? SamplePixel(x, y, surface.GetWidth(), surface.GetHeight(), withAlpha)
                                    : CheckerPixel(x, y));
}

bool PaintBlit(platform::SoftSurface& surface, bool sample) {
  platform::SurfaceLock lock;
  if (surface.Lock(nullptr, &lock) != platform::kSurfaceOk) return false;
  for (int32_t y = 0; y < lock.height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(lock.bits + size_t(y) * size_t(lock.pitch));
    for (int32_t x = 0; x < lock.width; ++x)
      row[x] = (sample ? SamplePixel(x, y, lock.width, lock.height, false) : CheckerPixel(x, y)) & 0xFFFFFFu;
  }
  surface.Unlock();
  return true;
}

// Copies the blit cell into the sheet at (left, top), opaque.
bool PlaceBlitCell(platform::SoftSurface& cell, Surface* sheet, int32_t left, int32_t top) {
  platform::SurfaceLock lock;
  if (cell.Lock(nullptr, &lock) != platform::kSurfaceOk) return false;
  for (int32_t y = 0; y < lock.height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(lock.bits + size_t(y) * size_t(lock.pitch));
    // The top byte of a blit pixel is not alpha, so it is forced opaque in the sheet.
    for (int32_t x = 0; x < lock.width; ++x) sheet->SetPixel(left + x, top + y, 0xFF000000u | row[x]);
  }
  cell.Unlock();
  return true;
}

}  // namespace

int RenderSheet(const SheetRequest& request, Surface* sheet) {
  // A return of 1 means a bad request; 2 is returned when a surface or image cannot be made or
  // locked.
  if (request.modes.empty() || request.progress.empty() || request.width < 1 || request.height < 1 ||
      request.margin < 0 || request.backend < 0 || request.backend > 2)
    return 1;
  const int32_t cellWidth = request.width + 2 * request.margin;
  const int32_t cellHeight = request.height + 2 * request.margin;
  const int32_t columns = int32_t(request.progress.size()), rows = int32_t(request.modes.size());
  // There is one gap before each cell and one after the last: seven columns of 40-wide cells with
  // margin 5 give 7 × 52 + 2 = 366 pixels.
  if (sheet->Create(columns * (cellWidth + kGap) + kGap, rows * (cellHeight + kGap) + kGap, 32, 0) != 0)
    return 2;
  sheet->FillColor(kSheetBackground, nullptr, nullptr);

  SurfaceCell surfaces;
  std::optional<BlitCell> blits;
  if (request.backend == 2) {
    blits.emplace();
    blits->sample = blits->display.MakeImage(request.width, request.height, platform::SurfaceFormat::X8R8G8B8);
    blits->cell = blits->display.MakeImage(cellWidth, cellHeight, platform::SurfaceFormat::X8R8G8B8);
    // The sample is painted once here, and the colour key is set only after painting.
    if (!blits->sample || !blits->cell || !PaintBlit(*blits->sample->GetDirectDrawSurface(), true)) return 2;
    blits->sample->SetColorKeyRgb(0xFF, 0x00, 0xFF);
  } else {
    if (surfaces.sample.Create(request.width, request.height, 32, 0) != 0 ||
        surfaces.cell.Create(cellWidth, cellHeight, 32, 0) != 0)
      return 2;
    PaintSurface(surfaces.sample, true, request.backend == 1);
    if (request.backend == 0) surfaces.sample.SetColorKeyRgb(0xFF, 0x00, 0xFF);
  }

  for (int32_t row = 0; row < rows; ++row) {
    for (int32_t column = 0; column < columns; ++column) {
      const int32_t left = kGap + column * (cellWidth + kGap), top = kGap + row * (cellHeight + kGap);
      // Reseeding per cell means a random mode draws the same numbers in every column and in every
      // sheet.
      TransitionRandom::Instance().Seed(kSheetSeed);
      const uint32_t mode = request.modes[size_t(row)];
      const int32_t progress = request.progress[size_t(column)];
      if (request.backend == 2) {
        platform::SoftSurface& cell = *blits->cell->GetDirectDrawSurface();
        if (!PaintBlit(cell, false)) return 2;
        RunTransition(mode, blits->cell.get(), blits->sample.get(), progress, request.margin, request.margin, 0,
                      nullptr);
        if (!PlaceBlitCell(cell, sheet, left, top)) return 2;
      } else {
        // The checkerboard is repainted for each cell because the previous transition drew over
        // it.
        PaintSurface(surfaces.cell, false, false);
        RunTransition(mode, &surfaces.cell, &surfaces.sample, progress, request.margin, request.margin,
                      request.backend, nullptr);
        sheet->Copy(&surfaces.cell, left, top, nullptr, false);
      }
    }
  }
  return 0;
}

bool ParseList(const std::string& text, std::vector<int32_t>* out) {
  // The list is cleared first, so a failed parse can leave part of the values behind; text that
  // yields no items is refused.
  out->clear();
  std::stringstream stream(text);
  std::string item;
  while (std::getline(stream, item, ',')) {
    long long value = 0;
    if (!ReadNumberArgument(item, INT32_MIN, INT32_MAX, &value, kDecimal)) return false;
    out->push_back(int32_t(value));
  }
  return !out->empty();
}

}  // namespace orrivel::tools
