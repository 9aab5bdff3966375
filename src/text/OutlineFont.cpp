/*
 * Configures the outline font. It builds the platform faces from the stored logical-font fields,
 * then derives the ascent and the turned baseline offset from the main face. It also keeps the
 * gradient ramp, the edge settings and the picture-glyph set in step with those fields. Most
 * setters compare with the stored value first and return 0 without work when nothing changed.
 * Face, angle, antialias and edge changes flush the glyph cache. A height change rebuilds the ramp
 * while the gradient is on, because the ramp has one entry per pixel row.
 */
#include "text/OutlineFont.h"

#include <algorithm>

#include <cstdlib>
#include <cstring>

#include "base/MathTables.h"
#include "platform/font/FontFace.h"
#include "text/FontSettings.h"
#include "text/GlyphFilters.h"

namespace orrivel {

// The cache capacity is the low 16 bits of the capacity word. The ramp starts empty, so
// SetGradient's currency check finds no values and builds it.
OutlineFont::OutlineFont() : cache_(GlyphCacheCapacityWord() & 0xFFFF) { RampBufferInit(&gradient_); }

OutlineFont::~OutlineFont() {
  // Through the set's share count: another font may still show it.
  pictures_.reset();
  ReleaseGdiObjects();
  RampBufferFree(&gradient_);
  cache_.Clear();
}

void OutlineFont::FlushCache() {
  // Capacity 0 means the cache is off and holds nothing, so there is nothing to clear.
  if (cache_.Capacity() != 0) cache_.Clear();
}

void OutlineFont::ReleaseGdiObjects() {
  companion_.reset();
  face_.reset();
}

// Weight 700 also opens a 400-weight companion. If either face fails, both are released, so the
// font never holds half a pair. The result is 1 for a companion failure and 2 for a main failure.
int OutlineFont::CreateGdiFont() {
  if (logFont_.weight == 700) {
    companion_ = OpenFace(400);
    if (!companion_) {
      ReleaseGdiObjects();
      return kFontCompanionFailed;
    }
  } else {
    companion_.reset();
  }
  face_ = OpenFace(logFont_.weight);
  if (!face_) {
    ReleaseGdiObjects();
    return kFontMainFailed;
  }
  const platform::TextMetrics& metrics = face_->Metrics();
  ascent_ = metrics.ascent;
  platform::OutlineMetrics outline;
  // When the face reports internal leading and outline metrics are available, the ascent comes
  // from the outline metrics instead.
  if (metrics.internalLeading > 0 && face_->GetOutlineMetrics(&outline)) ascent_ = outline.ascent;

  const MathTables* tables = GetMathTables();
  const int32_t k = EscapementIndex(logFont_.orientation);
  // With escapement index 0 or no tables, the baseline lies straight down by the ascent. Otherwise
  // both coordinates are 16.16 fixed-point products of table values and the ascent; for example,
  // Cos(k) of 32768 with ascent 20 gives baselineY 10.
  if (k == 0 || !tables) {
    baselineX_ = 0;
    baselineY_ = ascent_;
  } else {
    baselineX_ = int32_t(-(int64_t(tables->Cos(k + 128)) * ascent_) >> 16);
    baselineY_ = int32_t((int64_t(tables->Cos(k)) * ascent_) >> 16);
  }
  return 0;
}

int OutlineFont::SetFont(int32_t height, int32_t bold, int32_t italic, const char* face) {
  if (!FontHeightFits(height)) return kFontMainFailed;
  if (face) {
    FlushCache();
    CopyFaceName(face);
  }
  // The height is stored as a negative magnitude, so 24 and -24 both store -24 and count as the
  // same height.
  const int32_t stored = -std::abs(height);
  const bool heightChanged = stored != logFont_.height;
  logFont_.height = stored;
  // This runs after the new height is stored, so the rebuilt ramp gets the new row count.
  if (heightChanged && gradientEnabled_) SetGradient(1, gradientTop_, gradientBottom_, 1);
  logFont_.italic = italic ? 1 : 0;
  logFont_.weight = bold ? 700 : 400;
  return CreateGdiFont();
}

int OutlineFont::SetFaceName(const char* face) {
  if (!face) return kFontNoFace;
  // The same face name returns at once: no flush and no new faces.
  if (std::strcmp(face, logFont_.faceName) == 0) return 0;
  FlushCache();
  CopyFaceName(face);
  return CreateGdiFont();
}

int OutlineFont::SetHeight(int32_t height) {
  if (!FontHeightFits(height)) return kFontMainFailed;
  const int32_t stored = -std::abs(height);
  if (stored == logFont_.height) return 0;
  logFont_.height = stored;
  if (gradientEnabled_) SetGradient(1, gradientTop_, gradientBottom_, 1);
  return CreateGdiFont();
}

int OutlineFont::SetBoldItalic(int32_t bold, int32_t italic) {
  const int32_t weight = bold ? 700 : 400;
  const uint8_t slant = italic ? 1 : 0;
  if (weight == logFont_.weight && slant == logFont_.italic) return 0;
  logFont_.weight = weight;
  logFont_.italic = slant;
  return CreateGdiFont();
}

int OutlineFont::SetAngle(int32_t tenths) {
  if (tenths == logFont_.orientation) return 0;
  FlushCache();
  logFont_.orientation = tenths;
  // Escapement and orientation always move together, and an attached picture set follows the
  // angle.
  logFont_.escapement = tenths;
  if (pictures_) pictures_->SetAngle(tenths);
  return CreateGdiFont();
}

void OutlineFont::SetAntialias(uint8_t level) {
  // Only the cache is flushed; the faces stay, since antialiasing is applied when glyphs are
  // rasterised.
  if (level == antialias) return;
  FlushCache();
  antialias = level;
}

int OutlineFont::SetGradient(int32_t enable, uint32_t top, uint32_t bottom, int32_t rebuild) {
  if (enable) {
    gradientTop_ = top;
    gradientBottom_ = bottom;
  }
  const uint32_t rows = uint32_t(PixelHeight());
  // The ramp counts as current only with values, one entry per row, the same two colours and 32
  // bits. With enable 0 the stored colours are kept.
  const bool current = gradient_.values && gradient_.count == rows && gradient_.from == gradientTop_ &&
                       gradient_.to == gradientBottom_ && gradient_.bits == 32;
  if (rebuild && !current) {
    const int result = RampBufferBuild(&gradient_, rows, gradientTop_, gradientBottom_, 32);
    // A failed build switches the gradient off and passes the ramp's error up.
    if (result != 0) {
      gradientEnabled_ = 0;
      return result;
    }
  }
  gradientEnabled_ = enable ? 1 : 0;
  return 0;
}

void OutlineFont::SetEdge(int32_t strength, int32_t width) {
  // The edge's radius is held to what a glyph's outline can take: every
  // pixel of every edged glyph visits each offset within it, so a script's
  // huge width would hang the drawing (and overflow the distances).
  width = std::clamp(width, -kMaxEdgeWidth, kMaxEdgeWidth);
  // Comparison happens after clamping, so a width of 100 and a width of 32 count as equal.
  if (strength == edgeStrength_ && width == edgeWidth_) return;
  FlushCache();
  edgeStrength_ = strength;
  edgeWidth_ = width;
  edgeWeight_ = EdgeWeight(width);
  if (pictures_) pictures_->SetEdge(edgeStrength_, edgeWidth_, edgeWeight_);
}

PictureGlyphSet& OutlineFont::PictureSet() {
  if (!pictures_) {
    pictures_.reset(new PictureGlyphSet());
    pictures_->SetAngle(logFont_.orientation);
    pictures_->SetEdge(edgeStrength_, edgeWidth_, edgeWeight_);
  }
  return *pictures_;
}

// Sharing the same set is a no-op, so reset never releases the set it keeps. Share is taken before
// reset lets go of this font's own set.
void OutlineFont::SharePictureGlyphs(const OutlineFont& from) {
  PictureGlyphSet* set = from.pictures_.get();
  if (set == pictures_.get()) return;
  if (set != nullptr) set->Share();
  pictures_.reset(set);
}

int OutlineFont::LoadPictureGlyphs(const char* name, int32_t count, int32_t cellWidth, int32_t cellHeight,
                                   int32_t which) {
  return PictureSet().Load(name, count, cellWidth, cellHeight, which);
}

int OutlineFont::LoadPictureGlyphs(Surface& strip, int32_t count, int32_t cellWidth, int32_t cellHeight,
                                   int32_t which) {
  return PictureSet().Cut(strip, count, cellWidth, cellHeight, which);
}

Glyph* OutlineFont::PictureGlyph(uint32_t number, bool edge) {
  return pictures_ ? pictures_->GetGlyph(number, antialias, edge) : nullptr;
}

int OutlineFont::GradientDirection() const {
  // Only the upright angle and 2700 have a gradient direction.
  if (logFont_.orientation == 0) return 0;
  if (logFont_.orientation == 2700) return 1;
  return -1;
}

int32_t OutlineFont::GradientEntry(int32_t dx, int32_t dy) const {
  // At 2700 the line's top edge is the pen's column and the text hangs to
  // its left, so the distance grows leftwards.
  return GradientDirection() == 1 ? -1 - dx : dy;
}

}  // namespace orrivel
