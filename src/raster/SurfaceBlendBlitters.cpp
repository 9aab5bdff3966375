// The blending blits of Surface: constant opacity, per-channel factors,
// blend modes and levels, and the filtered scaled copy.
#include <climits>
#include <cstdlib>
#include <utility>

#include "raster/BlitRows.h"
#include "raster/KernelFlags.h"
#include "raster/LibraryDraw.h"
#include "raster/Kernels32.h"
#include "raster/MaskKernels.h"
#include "raster/PixelFormatConversion.h"
#include "raster/Surface.h"

namespace orrivel {

// Runs the checks and bookkeeping shared by every 32-bit blend here. Check32 returns 1 when either
// surface has no bits and 2 when either is not 32-bit. A nonzero result from PlanBlit means the
// clipped blit shows nothing, so this returns 0 as a success. Otherwise it hands the planned rows
// and the source's colour key to draw, then marks the destination dirty. The rectangle is marked
// even when draw writes nothing, as StretchBlendByMode's default case does.
template <typename Draw>
int Surface::Blend32(Surface* source, const Size* size, int32_t x, int32_t y,
                     const Rect* sourceRect, Draw draw) {
  if (const int code = Check32(source); code != 0) return code;
  BlitRows r;
  if (PlanBlit(source, x, y, sourceRect, size, false, false, &r) != 0) return 0;
  draw(r, source->GetColorKey());
  // blitDest_ is the clipped destination rectangle that PlanBlit's clipping left behind, so this
  // must follow PlanBlit.
  MarkDirty(blitDest_);
  return 0;
}

// --- constant opacity -----------------------------------------------------------------------

int Surface::BlendOpacity(Surface* source, uint8_t opacity, int32_t x, int32_t y,
                          const Rect* sourceRect) {
  return StretchBlendOpacity(source, opacity, nullptr, x, y, sourceRect);
}

// A null size means an unstretched blend at the source's own size; BlendOpacity always passes
// null.
int Surface::StretchBlendOpacity(Surface* source, uint8_t opacity, const Size* size, int32_t x,
                                 int32_t y, const Rect* sourceRect) {
  if (const int code = Check32(source); code != 0) return code;
  // Without a colour key, the library's drawing (stretched: its stretched
  // drawing) blends at the opacity; it is asked before the opacity is
  // looked at. It rounds as the kernel below would and keeps the
  // destination's alpha as that kernel does, the full opacity too.
  if (source->GetColorKey() == kNoColorKey) {
    const int32_t rounding = BlitKernelRounding();
    const int code =
        size == nullptr
            ? DrawThroughLibrary(this, source, x, y, sourceRect, kLibraryOpacity, opacity, rounding)
            : StretchDrawThroughLibrary(this, source, *size, x, y, sourceRect, kLibraryOpacity, opacity, rounding);
    // kNoLibraryDraw means the library could not take the draw. Any other code, including an
    // error, is returned as it stands.
    if (code != kNoLibraryDraw) return code;
  }
  // This check only covers the kernel path. The library has already been given a zero opacity when
  // there is no key.
  if (opacity == 0) return 0;
  // Each of the three low bytes holds one colour channel's factor and the top byte stays 0. The
  // two factors sum to 255 per channel. For example, opacity 64 gives srcFactors 0x404040 and
  // dstFactors 191 * 0x010101 = 0xBFBFBF.
  const uint32_t srcFactors = opacity * 0x010101u;
  const uint32_t dstFactors = (255u - opacity) * 0x010101u;
  return Blend32(source, size, x, y, sourceRect, [&](const BlitRows& r, uint32_t key) {
    const bool keyed = key != kNoColorKey;
    // The packed kernels take the opacity itself, while the others take the per-channel factor
    // words.
    if (MmxFlag()) {
      if (keyed)
        r.Run(ORRIVEL_BIND_ROWS(BlendOpacity32PackedKeyed, opacity, key), kNoRows,
              ORRIVEL_BIND_STRETCH(StretchBlendOpacity32PackedKeyed, opacity, key), kNoStretch);
      else
        r.Run(ORRIVEL_BIND_ROWS(BlendOpacity32Packed, opacity), kNoRows,
              ORRIVEL_BIND_STRETCH(StretchBlendOpacity32Packed, opacity), kNoStretch);
    } else if (keyed) {
      r.Run(ORRIVEL_BIND_ROWS(BlendFactors32Keyed, dstFactors, srcFactors, key), kNoRows,
            ORRIVEL_BIND_STRETCH(StretchBlendFactors32Keyed, dstFactors, srcFactors, key),
            kNoStretch);
    } else {
      r.Run(ORRIVEL_BIND_ROWS(BlendFactors32, dstFactors, srcFactors), kNoRows,
            ORRIVEL_BIND_STRETCH(StretchBlendFactors32, dstFactors, srcFactors), kNoStretch);
    }
  });
}

// --- factors -------------------------------------------------------------------------------

int Surface::BlendModulated(Surface* source, uint32_t destFactors, uint32_t sourceFactors,
                            int32_t x, int32_t y, const Rect* sourceRect) {
  return StretchBlendModulated(source, destFactors, sourceFactors, nullptr, x, y, sourceRect);
}

// Unlike StretchBlendOpacity, this never asks the library and always blends in the kernels.
int Surface::StretchBlendModulated(Surface* source, uint32_t destFactors, uint32_t sourceFactors,
                                   const Size* size, int32_t x, int32_t y,
                                   const Rect* sourceRect) {
  if (const int code = Check32(source); code != 0) return code;
  // A zero source factor returns before any clipping or marking, whatever destFactors holds.
  // Check32 runs first, so bad surfaces still report 1 or 2.
  if (sourceFactors == 0) return 0;
  // Short copies that the lambda captures by reference for the binding macros.
  const uint32_t df = destFactors, sf = sourceFactors;
  return Blend32(source, size, x, y, sourceRect, [&](const BlitRows& r, uint32_t key) {
    const bool keyed = key != kNoColorKey;
    if (MmxFlag()) {
      if (keyed)
        r.Run(ORRIVEL_BIND_ROWS(BlendFactors32PackedKeyed, df, sf, key), kNoRows,
              ORRIVEL_BIND_STRETCH(StretchBlendFactors32PackedKeyed, df, sf, key), kNoStretch);
      else
        r.Run(ORRIVEL_BIND_ROWS(BlendFactors32Packed, df, sf), kNoRows,
              ORRIVEL_BIND_STRETCH(StretchBlendFactors32Packed, df, sf), kNoStretch);
    } else if (keyed) {
      r.Run(ORRIVEL_BIND_ROWS(BlendFactors32Keyed, df, sf, key), kNoRows,
            ORRIVEL_BIND_STRETCH(StretchBlendFactors32Keyed, df, sf, key), kNoStretch);
    } else {
      r.Run(ORRIVEL_BIND_ROWS(BlendFactors32, df, sf), kNoRows,
            ORRIVEL_BIND_STRETCH(StretchBlendFactors32, df, sf), kNoStretch);
    }
  });
}

// --- modes -------------------------------------------------------------------------------------

int Surface::BlendByMode(uint8_t mode, Surface* source, int32_t x, int32_t y,
                         const Rect* sourceRect) {
  return StretchBlendByMode(mode, source, nullptr, x, y, sourceRect);
}

int Surface::StretchBlendByMode(uint8_t mode, Surface* source, const Size* size, int32_t x,
                                int32_t y, const Rect* sourceRect) {
// Token pasting turns one family name into eight kernels: the packed, keyed, packed-keyed and
// plain row kernels, plus each with a Stretch prefix. Only the keyed ones need the key bound; the
// unkeyed ones are passed as they are.
#define ORRIVEL_RUN_MODE(Name)                                                               \
  do {                                                                                       \
    if (packed) {                                                                            \
      if (keyed)                                                                             \
        r.Run(ORRIVEL_BIND_ROWS(Name##PackedKeyed, key), kNoRows,                            \
              ORRIVEL_BIND_STRETCH(Stretch##Name##PackedKeyed, key), kNoStretch);            \
      else                                                                                   \
        r.Run(Name##Packed, kNoRows, Stretch##Name##Packed, kNoStretch);                     \
    } else if (keyed) {                                                                      \
      r.Run(ORRIVEL_BIND_ROWS(Name##Keyed, key), kNoRows,                                    \
            ORRIVEL_BIND_STRETCH(Stretch##Name##Keyed, key), kNoStretch);                    \
    } else {                                                                                 \
      r.Run(Name, kNoRows, Stretch##Name, kNoStretch);                                       \
    }                                                                                        \
  } while (0)
  // Blend32 checks the formats before the mode is looked at. An unknown mode with bad surfaces
  // therefore still returns 1 or 2.
  return Blend32(source, size, x, y, sourceRect, [&](const BlitRows& r, uint32_t key) {
    const bool keyed = key != kNoColorKey;
    const bool packed = MmxFlag();
    // Mode 0 selects the Average32 family, 1 AddSaturate32 and 2 SubSaturate32.
    switch (mode) {
      case 0:
        ORRIVEL_RUN_MODE(Average32);
        break;
      case 1:
        ORRIVEL_RUN_MODE(AddSaturate32);
        break;
      case 2:
        ORRIVEL_RUN_MODE(SubSaturate32);
        break;
      default:
        // Draws nothing; the rectangle is still marked.
        break;
    }
  });
#undef ORRIVEL_RUN_MODE
}

// --- level ----------------------------------------------------------------------------------------

int Surface::BlendAlphaLevel(Surface* source, uint8_t level, int32_t x, int32_t y,
                             const Rect* sourceRect) {
  if (const int code = Check32(source); code != 0) return code;
  if (level == 0) return 0;
  // Full level becomes a plain unflipped Copy, and that path honours the source's colour key.
  if (level == 255) return Copy(source, x, y, sourceRect, false);
  // This path has no stretch kernel, so it passes a null size. It also drops the colour key that
  // Blend32 supplies.
  return Blend32(source, nullptr, x, y, sourceRect, [&](const BlitRows& r, uint32_t) {
    r.Run(ORRIVEL_BIND_ROWS(BlendLevel32, level), kNoRows, kNoStretch, kNoStretch);
  });
}

// --- scaled copy ------------------------------------------------------------------------------------

int Surface::ScaleCopy(Surface* source, const Size* size, int32_t x, int32_t y,
                       const Rect* sourceRect) {
  // ScaleCopy checks surfaces itself rather than with Check32, because it also accepts 8-bit
  // surfaces. It returns 1 when bits are missing.
  if (GetBits() == nullptr || source == nullptr || source->GetBits() == nullptr) return 1;
  Rect sr{0, 0, source->GetWidth(), source->GetHeight()};
  // Reversed edges are swapped, so a rectangle given right-to-left or bottom-to-top picks the same
  // pixels.
  if (sourceRect != nullptr) {
    sr = *sourceRect;
    if (sr.left > sr.right) std::swap(sr.left, sr.right);
    if (sr.top > sr.bottom) std::swap(sr.top, sr.bottom);
  }
  // With no size, the copy is scaled to the whole destination surface.
  const Size ds = size != nullptr ? *size : Size{width_, height_};
  // Far-off rectangles, whose edges would not fit 32 bits, show nothing.
  auto fits = [](int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; };
  // The sums are done in 64 bits before any 32-bit use. For example, left = INT32_MIN and right =
  // INT32_MAX differ by 2^32 - 1, which fails fits, so the call returns 0.
  if (!fits(int64_t(sr.right) - sr.left) || !fits(int64_t(sr.bottom) - sr.top) ||
      !fits(int64_t(x) + ds.width) || !fits(int64_t(y) + ds.height)) {
    return 0;
  }
  const int32_t sw = sr.Width(), sh = sr.Height();

  // The unfiltered paths draw without the source's colour key.
  auto withoutKey = [&](auto draw) {
    const uint32_t key = source->colorKey_;
    source->colorKey_ = kNoColorKey;
    const int code = draw();
    source->colorKey_ = key;
    return code;
  };
  // An equal size needs no scaling, so it becomes a plain unflipped copy.
  if (ds.width == sw && ds.height == sh) {
    return withoutKey([&] { return Copy(source, x, y, &sr, false); });
  }
  // Filtering needs at least a 2x2 source and a destination more than half the source in each
  // direction. With sw = 100, a width of 50 fails (50 > 50 is false) and takes the unfiltered
  // StretchCopy, while 51 is filtered.
  if (!(sw > 1 && sh > 1 && ds.width > sw / 2 && ds.height > sh / 2)) {
    return withoutKey([&] { return StretchCopy(source, &ds, x, y, &sr, false); });
  }

  // Filtered: right and bottom become inclusive, so the pixel right of and
  // below every sample stays inside the source.
  const bool to32 = GetBitsPerPixel() == 32;
  const uint8_t srcBits = source->GetBitsPerPixel();
  // A 32-bit destination takes a 32- or 8-bit source, and an 8-bit destination takes only an 8-bit
  // source. Any other pairing returns 2.
  if (to32 ? (srcBits != 32 && srcBits != 8) : (GetBitsPerPixel() != 8 || srcBits != 8)) return 2;
  // The indexed scaler reads the source palette, so a missing one that cannot be set returns 2.
  if (to32 && srcBits == 8 && !EnsureSourcePalette(source)) return 2;
  Rect a{sr.left, sr.top, sr.right - 1, sr.bottom - 1};
  Rect b{x, y, x + ds.width, y + ds.height};
  Rect sourceClip;
  source->GetClipRect(&sourceClip);
  // The source clip is narrowed the same way as a, so SetupStretch never plans a sample on the
  // clip's last row or column.
  sourceClip.right -= 1;
  sourceClip.bottom -= 1;
  ScaleStep step;
  // SetupStretch clips b and a and fills step. A false result means nothing is visible, which
  // counts as success.
  if (!SetupStretch(&b, &a, sourceClip, clipRect_, &step)) return 0;
  // The samples must stay inside the source whatever the rectangles were.
  const uint64_t lastX = uint64_t(a.left) + ((uint64_t(b.Width() - 1) * step.xIncrement +
                                              step.xFraction) >> 32);
  const uint64_t lastY = uint64_t(a.top) + ((uint64_t(b.Height() - 1) * step.yIncrement +
                                             step.yFraction) >> 32);
  // Each sample also reads the pixel right of it and the one below it, so lastX + 1 and lastY + 1
  // must lie inside the source. The a.left and a.top tests come first, so the unsigned casts are
  // only relied on for non-negative values.
  if (a.left < 0 || a.top < 0 || lastX + 1 >= uint64_t(source->GetWidth()) ||
      lastY + 1 >= uint64_t(source->GetHeight())) {
    return 0;
  }
  const int dstBytes = GetBitsPerPixel() / 8, srcBytes = srcBits / 8;
  uint8_t* dst = GetBits() + ptrdiff_t(b.top) * pitch_ + ptrdiff_t(b.left) * dstBytes;
  const uint8_t* src = source->GetBits() + ptrdiff_t(a.top) * source->GetPitch() +
                       ptrdiff_t(a.left) * srcBytes;
  // dstSkip is the gap from the end of one written row to the start of the next.
  const int dstSkip = pitch_ - b.Width() * dstBytes;
  const bool packed = MmxFlag();
  if (to32 && srcBits == 32) {
    (packed ? ScaleBilinear32Mmx : ScaleBilinear32)(dst, src, dstSkip, source->GetPitch(),
                                                    b.Width(), b.Height(), step);
  } else if (to32) {
    (packed ? ScaleBilinearIndexedMmx : ScaleBilinearIndexed)(dst, src, dstSkip,
                                                              source->GetPitch(),
                                                              source->GetPalette(), b.Width(),
                                                              b.Height(), step);
  } else {
    ScaleBilinear8(dst, src, dstSkip, source->GetPitch(), b.Width(), b.Height(), step);
  }
  // This path clips with SetupStretch rather than ClipBlit, so it marks b instead of blitDest_.
  MarkDirty(b);
  return 0;
}

}  // namespace orrivel
