// The glyph rasteriser: the platform's glyph bitmap finished by the
// engine's own passes, looked up in and added to the glyph cache.
#include <cstdlib>
#include <string>

#include "base/MathTables.h"
#include "platform/font/FontFace.h"
#include "text/FontSettings.h"
#include "text/GlyphFilters.h"
#include "text/GlyphKey.h"
#include "text/OutlineFont.h"

namespace orrivel {
namespace {

// Codes above 0xFF become two bytes, high byte first (0x82A0 gives 0x82 then 0xA0); lower codes
// become a single byte.
std::string CharacterBytes(uint16_t code) {
  if (code > 0xFF) return std::string{char(code >> 8), char(code & 0xFF)};
  return std::string(1, char(code));
}

// Antialias level 0 asks the face for a one-bit bitmap, level 1 for kGray4, and every other level
// for kGray8.
platform::GlyphFormat FormatOf(uint8_t antialias) {
  switch (antialias) {
    case 0: return platform::GlyphFormat::kBitmap;
    case 1: return platform::GlyphFormat::kGray4;
    default: return platform::GlyphFormat::kGray8;
  }
}

}  // namespace

// A bold glyph with a companion face is measured there and widened by a fiftieth plus one pixel: a
// width of 100 gives 100 + 2 + 1 = 103. Without bold or without a companion, the font's own face
// measures the bytes.
int32_t OutlineFont::CharacterAdvance(uint16_t code, bool bold) const {
  const std::string bytes = CharacterBytes(code);
  if (bold && companion_) {
    const int32_t w = companion_->MeasureText(bytes).width;
    return w + w / 50 + 1;
  }
  return face_->MeasureText(bytes).width;
}

// Picture glyphs bypass the cache. Other glyphs are looked up by key and bucket only while the
// cache has a capacity, and a miss is rasterised and inserted. With capacity 0 the caller receives
// a glyph nothing else holds and hands it back through ReleaseUncachedGlyph.
Glyph* OutlineFont::RenderGlyph(uint16_t code, int32_t height, bool edge, bool bold, bool italic, bool picture) {
  if (picture) return PictureGlyph(code, edge);
  if (!face_) return nullptr;
  // The sign of the height is dropped, so heights -16 and 16 share one key.
  const uint32_t pixels = uint32_t(std::abs(height));
  const uint32_t key = MakeGlyphKey(code, pixels, edge, bold, italic);
  const uint8_t bucket = GlyphBucket(code, pixels, edge, bold, italic);
  if (cache_.Capacity() != 0) {
    if (Glyph* hit = cache_.Find(key, bucket)) return hit;
  }
  Glyph* glyph = RasteriseGlyph(code, height, edge, bold);
  if (!glyph || cache_.Capacity() == 0) return glyph;
  return cache_.Insert(key, bucket, glyph);
}

// A glyph is freed here only when the cache has no capacity; with a cache, the glyph belongs to
// the cache.
void OutlineFont::ReleaseUncachedGlyph(Glyph* glyph) {
  if (cache_.Capacity() == 0) ReleaseGlyph(glyph);
}

Glyph* OutlineFont::RasteriseGlyph(uint16_t code, int32_t height, bool edge, bool bold) {
  // Every glyph comes from the font's own face, the bold one for bold text;
  // unless native bold is on, the bold glyph is then smeared sideways as
  // well. Only the advance is measured on the normal-weight companion.
  platform::GlyphFormat format = FormatOf(antialias);
  int scale = 1, shift = 0;
  bool oversampled = false;
  platform::GlyphMetrics metrics;
  // Measured first: the size query and the fetch below then share one
  // rendering in the platform face.
  const int32_t w = CharacterAdvance(code, bold);
  platform::FontFace* source = face_.get();
  // Called with no buffer, GetGlyph only reports the byte size the map needs, or kGlyphError.
  uint32_t size = source->GetGlyph(code, format, scale, &metrics, nullptr, 0);
  // When a gray format fails, the glyph is fetched as a bitmap enlarged 4 times for level 1 or 8
  // times otherwise. Shift is the log2 of that factor, so metrics are later divided back: an
  // originX of 40 at scale 8 becomes 5.
  if (size == platform::kGlyphError && format != platform::GlyphFormat::kBitmap) {
    format = platform::GlyphFormat::kBitmap;
    scale = antialias == 1 ? 4 : 8;
    shift = antialias == 1 ? 2 : 3;
    oversampled = true;
    size = source->GetGlyph(code, format, scale, &metrics, nullptr, 0);
  }
  if (size == platform::kGlyphError) return nullptr;

  auto glyph = std::make_unique<Glyph>();
  const MathTables* tables = GetMathTables();
  const int32_t o = logFont_.orientation;
  // Orientation 0, or no math tables, advances along x, and 2700 advances along y only. Other
  // angles split the width by a fixed-point cosine and sine in 1/65536 units, e.g. a cosine of
  // 32768 with w = 20 gives (32768 * 20) >> 16 = 10.
  if (o == 0 || !tables) {
    glyph->advanceX = w;
  } else if (o == 2700) {
    glyph->advanceY = w;
  } else {
    const int32_t k = EscapementIndex(o);
    glyph->advanceX = int32_t((int64_t(tables->Cos(k)) * w) >> 16);
    glyph->advanceY = int32_t(-(int64_t(tables->Sin(k)) * w) >> 16);
  }
  glyph->originX = (metrics.originX >> shift) + baselineX_;
  glyph->originY = baselineY_ - (metrics.originY >> shift);
  // A glyph with no pixels (size 0 or a black box of zero height) is returned with its advance and
  // origin but no map.
  if (size == 0 || metrics.blackBoxY == 0) return glyph.release();

  glyph->width = int32_t(metrics.blackBoxX);
  glyph->height = int32_t(metrics.blackBoxY);
  glyph->pitch = format == platform::GlyphFormat::kBitmap ? BitPitch(glyph->width) : CoveragePitch(glyph->width);
  glyph->map = std::make_unique<uint8_t[]>(size);
  // The second fetch must fill exactly size bytes; otherwise null is returned and the unique_ptr
  // frees the half-built glyph.
  if (source->GetGlyph(code, format, scale, &metrics, glyph->map.get(), size) != size) return nullptr;

  if (bold && (oversampled || !NativeBold())) {
    // The smear width follows the height in the units of the fetched map: height 16 with shift 3
    // asks for the width of 128.
    const int32_t n = BoldSmearWidth(std::abs(height) << shift);
    if (format == platform::GlyphFormat::kBitmap) SmearBitMap(glyph.get(), n);
    else SmearCoverageMap(glyph.get(), n);
  }
  // Level 0 expands the one-bit map. The other levels first reduce an oversampled bitmap by its
  // factor and then scale the coverage, so the smear above always ran at the fetched size.
  if (antialias == 0) {
    ExpandBitMap(glyph.get());
  } else {
    if (oversampled) ReduceOversampled(glyph.get(), 1 << shift);
    ScaleCoverage(glyph.get(), antialias == 1 ? 16 : 4);
  }
  // The outline uses a two-level dilation on bitmap glyphs and the weighted outline, with
  // strength, width and weight, on coverage glyphs.
  if (edge) {
    if (antialias == 0) DilateTwoLevel(glyph.get(), edgeWidth_);
    else WeightedOutline(glyph.get(), edgeStrength_, edgeWidth_, edgeWeight_);
  }
  return glyph.release();
}

}  // namespace orrivel
