/*
 * Implements the device-drawn font: the platform face is selected into a device context, which
 * measures text line by line and draws it with TextOut. Drawing into an engine image goes through
 * a Plane. MakePlanes measures the text with its effect and turns that box by the escapement. It
 * renders the text with a temporary font into a memory surface, kGdiOversample times larger when
 * antialiased, then reduces it to a coverage map plus an optional outline map. DrawText paints
 * those maps as colours. DrawTextClipped, for 32-bit targets only, fills the box with colour and
 * writes the maps' coverage into alpha. Setters that change the record remake the face through
 * CreateGdiFont.
 */
#include "text/GdiFont.h"

#include "base/WrappingInt32.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/font/DeviceContext.h"
#include "raster/DibImage.h"
#include "text/CoveragePainter.h"
#include "text/GlyphFilters.h"
#include "text/TextWalker.h"

namespace orrivel {
namespace {

// Packs the colour as 0xRRGGBB: (255, 128, 0) gives 0xFF8000.
uint32_t Rgb(uint8_t r, uint8_t g, uint8_t b) { return uint32_t(r) << 16 | uint32_t(g) << 8 | b; }

// The antialiased outline of the plane: the weighted outline of one pixel's
// radius at twice the strength.
constexpr int32_t kPlaneOutlineStrength = 512;
constexpr int32_t kPlaneOutlineRadius = 1;
constexpr int32_t kPlaneOutlineWeight = 6553;
// Planes past this many bytes are refused rather than attempted.
constexpr int64_t kPlaneByteLimit = int64_t(1) << 28;

}  // namespace

// One rendering of the whole text, with every position relative to the pen, so DrawText can place
// it at any pen.
struct GdiFont::Plane {
  Point at;  // the plane's top-left relative to the pen
  // pitch is CoveragePitch(width) and is the row stride of text.
  int32_t width = 0, height = 0, pitch = 0;
  std::vector<uint8_t> text;  // coverage 0..255
  Glyph outline;              // with its origin relative to the plane; blank without an outline
  Point end;                  // the pen after the last character, relative to the pen

  // Both maps view the plane's own storage and are valid only while the plane lives.
  CoverageMap TextMap() const { return CoverageMap{text.data(), width, height, pitch}; }
  CoverageMap OutlineMap() const {
    return CoverageMap{outline.map.get(), outline.width, outline.height, outline.pitch};
  }
};

GdiFont::GdiFont() = default;
GdiFont::~GdiFont() { ReleaseGdiObjects(); }

void GdiFont::ReleaseGdiObjects() {
  // dc_ is reset before face_, so the context is gone before the face it holds is destroyed.
  dc_.reset();
  face_.reset();
}

int GdiFont::CreateGdiFont() {
  auto face = OpenFace(logFont_.weight);
  // A face that cannot be made drops the old face and context too. HasFont is then false and
  // drawing returns 1 until a later setter succeeds.
  if (!face) {
    ReleaseGdiObjects();
    return kGdiFontNotMade;
  }
  // The context is made once and kept across remakes. The new face is selected before face_ is
  // replaced, so the old face is destroyed only after it is deselected.
  if (!dc_) dc_ = std::make_unique<platform::DeviceContext>();
  dc_->SelectFont(face.get());
  face_ = std::move(face);
  return 0;
}

int GdiFont::SetFont(int32_t height, int32_t bold, int32_t italic, const char* face) {
  // Out-of-range heights are refused before anything is stored, including the face name.
  if (!FontHeightFits(height)) return kGdiFontNotMade;
  if (face) CopyFaceName(face);
  // Stored negative whatever sign is passed: 24 and -24 both store -24.
  logFont_.height = -std::abs(height);
  logFont_.italic = italic ? 1 : 0;
  logFont_.weight = bold ? 700 : 400;
  return CreateGdiFont();
}

int GdiFont::SetFaceName(const char* face) {
  if (!face) return kGdiNoFace;
  // An unchanged name returns 0 without remaking.
  if (std::strcmp(face, logFont_.faceName) == 0) return 0;
  CopyFaceName(face);
  return CreateGdiFont();
}

int GdiFont::SetHeight(int32_t height) {
  if (!FontHeightFits(height)) return kGdiFontNotMade;
  const int32_t stored = -std::abs(height);
  // The comparison happens after normalising the sign, so passing 16 to a font holding -16 does
  // nothing.
  if (stored == logFont_.height) return 0;
  logFont_.height = stored;
  return CreateGdiFont();
}

int GdiFont::SetBoldItalic(int32_t bold, int32_t italic) {
  // Always remakes, even for unchanged values. Any nonzero bold gives weight 700.
  logFont_.weight = bold ? 700 : 400;
  logFont_.italic = italic ? 1 : 0;
  return CreateGdiFont();
}

int GdiFont::SetAngle(int32_t tenths) {
  // Only orientation is compared. Escapement is set to the same value, so the two stay equal.
  if (tenths == logFont_.orientation) return 0;
  logFont_.orientation = tenths;
  logFont_.escapement = tenths;
  return CreateGdiFont();
}

std::vector<std::vector<uint16_t>> GdiFont::SplitLines(const char* text) const {
  // Starts with one empty line, so empty text still gives one line. Each line end adds a line, so
  // a trailing line end yields a final empty line.
  std::vector<std::vector<uint16_t>> lines(1);
  size_t pos = 0;
  TextUnit unit;
  while (NextTextUnit(text, &pos, &unit, AtSign::kPlain)) {
    if (unit.kind == TextUnit::kLineEnd) lines.emplace_back();
    else lines.back().push_back(uint16_t(unit.code));
  }
  return lines;
}

int GdiFont::MeasureText(const char* text, Size* size, int32_t* left, int32_t* top, bool withEffect,
                         int32_t* characters) {
  // Returns 0 lines for null text or an unmade font, leaving every output untouched.
  if (!text || !face_ || !dc_) return 0;
  dc_->SelectFont(face_.get());
  const auto lines = SplitLines(text);
  int32_t width = 0, height = 0, count = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const platform::TextExtent extent = dc_->GetTextExtent(lines[i].data(), lines[i].size());
    width = std::max(width, extent.width);
    height += extent.height + (i + 1 < lines.size() ? lineSpacing : 0);
    count += int32_t(lines[i].size());
  }
  // Italic widens the box by a third of the pixel height, e.g. 5 for height 16.
  if (logFont_.italic) width += PixelHeight() / 3;
  int32_t offsetX = 0, offsetY = 0;
  // Outline width 1 matches DrawToDc's ring of one-pixel offset draws.
  if (withEffect) AddEffectToMeasure(1, &width, &height, &offsetX, &offsetY);
  if (size) *size = Size{width, height};
  if (left) *left = offsetX;
  if (top) *top = offsetY;
  if (characters) *characters = count;
  return int(lines.size());
}

int GdiFont::DrawToDc(platform::DeviceContext* dc, int32_t x, int32_t y, const char* text) {
  // Returns 1 when nothing can be drawn. MakePlanes treats any nonzero result as failure.
  if (!face_ || !text || !dc) return 1;
  dc->SelectFont(face_.get());
  const Point step = LineStep();
  // Both the line step and the shadow are turned by the escapement, so lines and shadows follow
  // the text's angle.
  const Point shadow = TurnOffset(shadowX, shadowY);
  const uint32_t textColour = Rgb(textRed, textGreen, textBlue);
  const uint32_t effectColour = Rgb(effectRed, effectGreen, effectBlue);
  const uint32_t background = Rgb(backgroundRed, backgroundGreen, backgroundBlue);
  const bool rotated = logFont_.escapement != 0;
  dc->SetBackgroundColor(background);
  Point pen{x, y};
  for (const auto& line : SplitLines(text)) {
    // Stopping at kFarOutPen keeps the pen and extent sums below inside 32 bits.
    if (PenFarOut(pen)) break;
    const uint16_t* codes = line.data();
    const size_t count = line.size();
    // Each line starts transparent; only filled-background text with no effect turns opacity on.
    dc->SetBackgroundOpaque(false);
    // With an effect, an opaque TextOut would cover the effect drawn before the text, so the
    // background is filled once as a rectangle. For turned text with an effect, nothing is filled
    // here.
    if (backgroundMode == 0 && effectMode != kEffectNone && !rotated) {
      // The effect must not paint over the text's own background, so the
      // background is filled once beneath everything.
      const platform::TextExtent extent = dc->GetTextExtent(codes, count);
      Rect r{pen.x, pen.y, pen.x + extent.width, pen.y + extent.height};
      // The fill grows on the side the shadow falls: shadowX -3 moves the left edge 3 further
      // left, shadowX 3 moves the right edge 3 further right.
      if (effectMode == kEffectShadow) {
        (shadowX < 0 ? r.left : r.right) += shadowX;
        (shadowY < 0 ? r.top : r.bottom) += shadowY;
      } else {
        // The outline reaches one pixel out, so the fill grows by one on each side.
        r = Rect{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
      }
      if (logFont_.italic) r.right += PixelHeight() / 3;
      dc->FillRect(r, background);
    } else if (backgroundMode == 0 && effectMode == kEffectNone) {
      dc->SetBackgroundOpaque(true);
    }
    if (effectMode == kEffectShadow) {
      dc->SetTextColor(effectColour);
      dc->TextOut(pen.x + shadow.x, pen.y + shadow.y, codes, count);
    } else if (effectMode == kEffectOutline) {
      dc->SetTextColor(effectColour);
      // The outline is the text drawn in the effect colour at all eight one-pixel neighbours,
      // before the text goes on top.
      for (int32_t dx = -1; dx <= 1; ++dx) {
        for (int32_t dy = -1; dy <= 1; ++dy) {
          if (dx != 0 || dy != 0) dc->TextOut(pen.x + dx, pen.y + dy, codes, count);
        }
      }
    }
    dc->SetTextColor(textColour);
    dc->TextOut(pen.x, pen.y, codes, count);
    // MovedPen clamps instead of wrapping, so the far-out check on the next line still sees a far
    // position.
    pen = MovedPen(pen, step.x, step.y);
  }
  return 0;
}

int GdiFont::MakePlanes(const char* text, Plane* plane) {
  Size size;
  int32_t left = 0, top = 0;
  // Measures with the effect, so the plane also holds the shadow or outline; left and top carry
  // their negative reach.
  MeasureText(text, &size, &left, &top, true, nullptr);
  Rect box;
  GetRotatedBounds(&box, left, top, size.width, size.height);
  plane->at = Point{box.left, box.top};
  plane->width = box.Width();
  plane->height = box.Height();
  plane->pitch = CoveragePitch(plane->width);
  const auto lines = SplitLines(text);
  const platform::TextExtent last = dc_->GetTextExtent(lines.back().data(), lines.back().size());
  const Point step = LineStep(), along = TurnOffset(last.width, 0);
  // The pen moves one turned step per earlier line, then along the last line's turned width: three
  // lines, step (0, 20) and last width 40 give (40, 40).
  plane->end = Point{step.x * int32_t(lines.size() - 1) + along.x, step.y * int32_t(lines.size() - 1) + along.y};
  // An empty box returns success with text left empty. DrawText then paints nothing but still
  // reports the end point.
  if (plane->width <= 0 || plane->height <= 0) return 0;

  // The temporary font draws at the sampling size, in white at level 0 and
  // in grey 15 (summed over 4 x 4 blocks) otherwise.
  const int32_t scale = antialias ? kGdiOversample : 1;
  // Sizes are computed in 64 bits, with rows rounded up to a multiple of 4 bytes: width 11 at
  // scale 1 has pitch 12.
  const int64_t scaledWidth = int64_t(plane->width) * scale, scaledHeight = int64_t(plane->height) * scale;
  const int64_t scaledPitch = (scaledWidth + 3) & ~int64_t(3);
  // Planes past kPlaneByteLimit are refused before any allocation.
  if (scaledPitch * scaledHeight > kPlaneByteLimit) return kGdiNoPlane;
  // The sampler copies the record at the scaled size. Its effect mode and background keep their
  // defaults (none, transparent), so the first pass draws only the text.
  GdiFont sampler;
  sampler.logFont_ = logFont_;
  sampler.logFont_.height = logFont_.height * scale;
  sampler.logFont_.width = logFont_.width * scale;
  sampler.lineSpacing = lineSpacing * scale;
  const uint8_t ink = antialias ? kGdiSampleGrey : 255;
  sampler.textRed = sampler.textGreen = sampler.textBlue = ink;
  sampler.effectRed = sampler.effectGreen = sampler.effectBlue = ink;
  // A sampler face that cannot be made fails the plane.
  if (sampler.CreateGdiFont() != 0) return kGdiPlaneFailed;

  std::vector<uint8_t> samples;
  try {
    // Allocation failure becomes kGdiNoPlane instead of an exception out of drawing.
    samples.assign(size_t(scaledPitch * scaledHeight), 0);
    plane->text.assign(size_t(plane->pitch) * size_t(plane->height), 0);
  } catch (const std::bad_alloc&) {
    return kGdiNoPlane;
  }
  platform::DeviceContext dc;
  dc.SelectTarget(platform::MemoryDc(samples.data(), int32_t(scaledWidth), int32_t(scaledHeight),
                                     int32_t(scaledPitch), 8, nullptr));
  // Putting the pen at minus the box's top-left puts the box's corner at the surface origin: box
  // left -3 at scale 4 puts the pen at x 12.
  const int32_t penX = -box.left * scale, penY = -box.top * scale;
  if (sampler.DrawToDc(&dc, penX, penY, text) != 0) return kGdiPlaneFailed;

  if (antialias) {
    for (int32_t y = 0; y < plane->height; ++y) {
      for (int32_t x = 0; x < plane->width; ++x) {
        // Each pixel sums its kGdiOversample by kGdiOversample block and scales the sum so
        // kGdiBlockFull maps to 255, rounded and capped. A block summing to half of kGdiBlockFull
        // gives 128.
        int32_t sum = 0;
        for (int32_t r = 0; r < kGdiOversample; ++r) {
          const uint8_t* row = samples.data() + (int64_t(y) * kGdiOversample + r) * scaledPitch + x * kGdiOversample;
          for (int32_t c = 0; c < kGdiOversample; ++c) sum += row[c];
        }
        plane->text[size_t(y) * plane->pitch + x] = uint8_t(std::min(255, (sum * 255 + kGdiBlockFull / 2) / kGdiBlockFull));
      }
    }
  } else {
    // At scale 1 the samples are already the coverage, so they replace text whole.
    plane->text = samples;
  }
  // Only an outline needs a second map; a shadow reuses the text map at an offset.
  if (effectMode != kEffectOutline) return 0;
  if (antialias) {
    plane->outline.width = plane->width;
    plane->outline.height = plane->height;
    plane->outline.pitch = plane->pitch;
    plane->outline.map = std::make_unique<uint8_t[]>(plane->text.size());
    std::memcpy(plane->outline.map.get(), plane->text.data(), plane->text.size());
    // The antialiased outline is grown from a copy of the text coverage.
    WeightedOutline(&plane->outline, kPlaneOutlineStrength, kPlaneOutlineRadius, kPlaneOutlineWeight);
  } else {
    // Level 0: the white outline pass, the eight neighbours and the text.
    std::fill(samples.begin(), samples.end(), 0);
    // The sampler redraws into the cleared surface in outline mode. The ring and the text share
    // one ink, so this map covers both.
    sampler.effectMode = kEffectOutline;
    if (sampler.DrawToDc(&dc, penX, penY, text) != 0) return kGdiPlaneFailed;
    plane->outline.width = plane->width;
    plane->outline.height = plane->height;
    plane->outline.pitch = plane->pitch;
    plane->outline.map = std::make_unique<uint8_t[]>(samples.size());
    std::memcpy(plane->outline.map.get(), samples.data(), samples.size());
  }
  return 0;
}

int GdiFont::DrawText(Image* image, int32_t x, int32_t y, const char* text, Rect* bounds, Point* end) {
  PaintTarget target;
  // An image PaintTarget::From cannot take returns 1, like an unmade font.
  if (!face_ || !dc_ || !text || !PaintTarget::From(image, &target)) return 1;
  Plane plane;
  // Plane errors pass straight through as the result.
  if (const int result = MakePlanes(text, &plane); result != 0) return result;
  const int32_t ox = WrappingPlus(x, plane.at.x), oy = WrappingPlus(y, plane.at.y);
  // drawn starts empty at the pen and grows with each fill and paint, so bounds covers only what
  // was touched.
  Rect drawn{x, y, x, y};
  if (backgroundMode == 0 && plane.width > 0) {
    Rect filled;
    const Rect box{ox, oy, WrappingPlus(ox, plane.width), WrappingPlus(oy, plane.height)};
    // The background fills the plane's upright box before the effect and text go on.
    if (static_cast<DibImage*>(image)->FillRgb(backgroundRed, backgroundGreen, backgroundBlue, &box, &filled)) {
      GrowBounds(&drawn, filled);
    }
  }
  const CoverageMode mode = antialias ? CoverageMode::kBlend : CoverageMode::kAnyCoverage;
  const uint32_t effectColour = Rgb(effectRed, effectGreen, effectBlue);
  if (!plane.text.empty()) {
    // The effect is painted first and the text last, so the text sits on top.
    if (effectMode == kEffectShadow) {
      const Point shadow = TurnOffset(shadowX, shadowY);
      // The shadow is the text map itself, painted in the effect colour at the turned offset.
      PaintCoverage(target, plane.TextMap(), WrappingPlus(ox, shadow.x), WrappingPlus(oy, shadow.y), effectColour, mode, &drawn);
    } else if (effectMode == kEffectOutline) {
      PaintCoverage(target, plane.OutlineMap(), WrappingPlus(ox, plane.outline.originX), WrappingPlus(oy, plane.outline.originY),
                    effectColour, mode, &drawn);
    }
    PaintCoverage(target, plane.TextMap(), ox, oy, Rgb(textRed, textGreen, textBlue), mode, &drawn);
  }
  if (bounds) *bounds = drawn;
  // The end pen is reported even when nothing was drawn.
  if (end) *end = Point{WrappingPlus(x, plane.end.x), WrappingPlus(y, plane.end.y)};
  return 0;
}

int GdiFont::DrawTextClipped(Image* image, int32_t x, int32_t y, const char* text, Rect* bounds,
                             Point* end) {
  PaintTarget target;
  // Only 32-bit targets are accepted, since the coverage goes into their alpha.
  if (!face_ || !dc_ || !text || !PaintTarget::From(image, &target) || target.bitsPerPixel != 32) return 1;
  Plane plane;
  if (const int result = MakePlanes(text, &plane); result != 0) return result;
  const int32_t ox = WrappingPlus(x, plane.at.x), oy = WrappingPlus(y, plane.at.y);
  Rect drawn{x, y, x, y};
  if (!plane.text.empty()) {
    const uint32_t textColour = Rgb(textRed, textGreen, textBlue);
    const uint32_t effectColour = Rgb(effectRed, effectGreen, effectBlue);
    const CoverageMode mode = antialias ? CoverageMode::kBlend : CoverageMode::kAnyCoverage;
    const Rect box{ox, oy, WrappingPlus(ox, plane.width), WrappingPlus(oy, plane.height)};
    const CoverageMap map = plane.TextMap();
    // Colours first: the fill, the effect over it, the text over both.
    FillColorKeepingAlpha(target, box, effectMode == kEffectOutline ? effectColour : textColour);
    const Point shadow = TurnOffset(shadowX, shadowY);
    if (effectMode == kEffectShadow) PaintCoverage(target, map, WrappingPlus(ox, shadow.x), WrappingPlus(oy, shadow.y), effectColour, mode, nullptr);
    // With any effect the text colour is repainted over the text's coverage. Without one the fill
    // already has the text colour.
    if (effectMode != kEffectNone) PaintCoverage(target, map, ox, oy, textColour, mode, nullptr);
    // Then the alpha: the text's coverage with its effect's.
    CopyCoverageIntoAlpha(target, map, ox, oy, &drawn);
    // The shadow's coverage is united into the alpha at the same turned offset it was painted at.
    if (effectMode == kEffectShadow) UniteCoverageIntoAlpha(target, map, WrappingPlus(ox, shadow.x), WrappingPlus(oy, shadow.y), &drawn);
    if (effectMode == kEffectOutline) {
      UniteCoverageIntoAlpha(target, plane.OutlineMap(), WrappingPlus(ox, plane.outline.originX), WrappingPlus(oy, plane.outline.originY),
                             &drawn);
    }
  }
  if (bounds) *bounds = drawn;
  if (end) *end = Point{WrappingPlus(x, plane.end.x), WrappingPlus(y, plane.end.y)};
  return 0;
}

}  // namespace orrivel
