/*
 * Keeps a DibImage's pixels and their viewers in step through creation, duplication, release,
 * fills, palette and brightness changes, single pixels and depth conversion. Pixel and palette
 * changes end in MarkDirty, which feeds the optional dirty region, sets the changed flag and adds
 * to the drawing record. Create and Resize call only RecordDrawing, so viewers see the new pixels
 * while the region and flag stay as they were. FreeBuffers is the one release path, run by the
 * destructor and at the start of Create. ConvertDepth builds into a separate image before
 * replacing the pixels and carries the region across.
 */
#include "raster/Surface.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "raster/BlendTables.h"
#include "raster/KernelFlags.h"
#include "raster/Kernels32.h"
#include "raster/LibraryImageOps.h"
#include "raster/PixelOpEntries.h"
#include "raster/PixelOpLibrary.h"
#include "raster/PixelFilters.h"

namespace orrivel {

Surface::~Surface() { FreeBuffers(); }

int Surface::SetColorKeyRgb(uint8_t red, uint8_t green, uint8_t blue) {
  return DibImage::SetColorKeyRgb(red, green, blue);
}

int Surface::SetColorKeyAt(int32_t x, int32_t y) { return DibImage::SetColorKeyAt(x, y); }

namespace {

// The box (x, y, x + width, y + height), its far edges held to the 32-bit
// range so that far-off boxes from scripts cannot wrap.
Rect BoxAt(int32_t x, int32_t y, int32_t width, int32_t height) {
  // The edge is added in 64 bits before clamping, so x = INT32_MAX - 5 with width 10 gives
  // INT32_MAX rather than a wrapped negative. A negative extent puts the far edge before the near
  // one.
  auto edge = [](int32_t at, int32_t extent) {
    return int32_t(std::clamp<int64_t>(int64_t(at) + extent, INT32_MIN, INT32_MAX));
  };
  return Rect{x, y, edge(x, width), edge(y, height)};
}

}  // namespace

void Surface::MarkDirty(const Rect& rect) {
  if (region_ != nullptr) {
    // The sprites of a picture read its drawing record, so nothing may ever
    // empty the region of a picture that only sprites show: past a bound,
    // its rectangles become the one round them all.
    if (region_->Count() >= kRegionRectLimit) {
      // Bounds are recomputed before they are read, so the merged rectangle covers all 256 held
      // ones. The region drops to one rectangle, and the new rectangle makes two.
      region_->RecomputeBounds();
      const Rect all = region_->Bounds();
      region_->Reset();
      region_->AddRect(all);
    }
    region_->AddRect(rect);
  }
  // The flag and record are set even with no region, so an untracked surface still reports its
  // change.
  changed_ = 1;
  RecordDrawing(rect);
}

void Surface::MarkAllDirty() { MarkDirty(Rect{0, 0, width_, height_}); }

// --- creation and release -----------------------------------------------------------

void Surface::FreeBuffers() {
  savedPalette_.reset();
  // Only a region the surface made is freed, and region_ is cleared with it even if SetRegion had
  // pointed it elsewhere. With no owned region, a borrowed one stays set.
  if (ownedRegion_) {
    ownedRegion_.reset();
    region_ = nullptr;  // gives its nodes back to the pool
  }
  rowTable_.reset();
  attachedData_.reset();
  attachedSize_ = 0;
  DibImage::Free();
  hasAlpha_ = 0;
  changed_ = 0;
}

int Surface::Create(int32_t width, int32_t height, uint8_t bitCount, uint8_t flags) {
  FreeBuffers();
  // Freeing before the bit-count check leaves a refused call with an empty surface.
  if (bitCount != 8 && bitCount != 32) return 1;
  if (DibImage::Create(width, height, bitCount, (flags & kWithDeviceContext) != 0) != 0) return 2;
  if (flags & kWithRegion) {
    ownedRegion_.reset(new (std::nothrow) DirtyRegion());
    if (!ownedRegion_) {
      // A failed region frees the pixels just made too.
      FreeBuffers();
      return 3;
    }
    region_ = ownedRegion_.get();
  }
  // Whatever showed the surface before shows its new pixels.
  RecordDrawing(Rect{0, 0, width_, height_});
  return 0;
}

int Surface::Resize(int32_t width, int32_t height) {
  const int32_t oldWidth = width_, oldHeight = height_;
  const int result = DibImage::Resize(width, height);
  if (result == 0 && (width_ != oldWidth || height_ != oldHeight)) RecordDrawing(Rect{0, 0, width_, height_});
  return result;
}

int Surface::CreateLike(Surface* source, uint8_t flags) {
  if (source == nullptr || source->GetBits() == nullptr) return 1;
  uint8_t made;
  // kLikeSource has the value of kWithRegion, so 2 copies the source's choices. Any other value
  // keeps only the device-context bit and never makes a region, so 3 gives 1.
  if (flags == kLikeSource) {
    made = uint8_t((source->IsSection() ? kWithDeviceContext : 0) |
                   (source->Region() != nullptr ? kWithRegion : 0));
  } else {
    made = flags & kWithDeviceContext;
  }
  if (Create(source->GetWidth(), source->GetHeight(), source->GetBitsPerPixel(), made) != 0) {
    return 2;
  }
  // A palette copy failure frees the new buffers and returns 3; a source with no palette passes
  // unchanged.
  if (GetBitsPerPixel() == 8 && !CopyPalette(source)) {
    FreeBuffers();
    return 3;
  }
  std::memcpy(GetBits(), source->GetBits(), size_t(pitch_) * size_t(height_));
  colorKey_ = source->GetColorKey();
  userValue1_ = source->GetUserValue1();
  userValue2_ = source->GetUserValue2();
  hasAlpha_ = source->hasAlpha_;
  RecordDrawing(Rect{0, 0, width_, height_});
  return 0;
}

int Surface::BuildRowTable() {
  uint8_t* bits = GetBits();
  if (bits == nullptr) return 1;
  // Each row pointer is bits + y * pitch. The bits, pitch and height are remembered so RowTable
  // can tell when a resize or re-creation has moved the rows.
  rowTable_.reset(new (std::nothrow) uint8_t*[size_t(height_)]);
  if (!rowTable_) return 2;
  for (int32_t y = 0; y < height_; ++y) rowTable_[size_t(y)] = bits + size_t(y) * size_t(pitch_);
  rowTableBits_ = bits;
  rowTablePitch_ = pitch_;
  rowTableHeight_ = height_;
  return 0;
}

uint8_t* const* Surface::RowTable() {
  // Any mismatch returns null rather than stale addresses.
  if (!rowTable_ || rowTableBits_ != GetBits() || rowTablePitch_ != pitch_ ||
      rowTableHeight_ != height_) {
    return nullptr;
  }
  return rowTable_.get();
}

// --- fills and palette ------------------------------------------------------------------

bool Surface::FillRgb(uint8_t red, uint8_t green, uint8_t blue, const Rect* rect) {
  Rect filled;
  if (!DibImage::FillRgb(red, green, blue, rect, &filled)) return false;
  MarkDirty(filled);
  return true;
}

bool Surface::FillRgbBox(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t red,
                         uint8_t green, uint8_t blue) {
  const Rect r = BoxAt(x, y, width, height);
  return FillRgb(red, green, blue, &r);
}

bool Surface::FillRect(uint32_t value, const Rect* rect) {
  const Rect clip = clipRect_;
  const Rect* area = rect != nullptr ? rect : &clip;
  Rect filled;
  // Scripts fill an 8-bit picture (a mask, a rule) with a palette index in
  // the value's low byte; the packed-colour fill knows 32 bits only.
  const bool done = GetBitsPerPixel() == 8 ? DibImage::FillRgb(uint8_t(value), 0, 0, area, &filled)
                                           : DibImage::FillColor(value, area, &filled);
  if (!done || filled.IsEmpty()) return false;
  MarkDirty(filled);
  return true;
}

bool Surface::FillBox(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t value) {
  const Rect r = BoxAt(x, y, width, height);
  return FillRect(value, &r);
}

bool Surface::FillColorKeepAlpha(uint8_t red, uint8_t green, uint8_t blue, const Rect* rect) {
  uint8_t* bits = GetBits();
  if (bits == nullptr || GetBitsPerPixel() != 32) return false;
  // With the pixel-operation library loaded its colour blend at the full
  // level fills the colour and keeps the alpha, over the rectangle as given.
  if (auto blend = reinterpret_cast<PixelOpBlendColorFn>(LibraryEntry(kPixelOpBlendColor))) {
    const PixelOpImage view = ViewForLibrary(static_cast<DibImage*>(this));
    const Rect area = rect != nullptr ? *rect : clipRect_;
    const uint32_t colour = uint32_t(red) << 16 | uint32_t(green) << 8 | blue;
    Rect changed;
    // The low byte of the call's result reports success; zero gives false with nothing marked.
    if ((CallPixelOp([&] { return blend(&view, colour, 255, &area); }, &changed) & 0xFF) == 0) return false;
    MarkDirty(changed);
    return true;
  }
  Rect r = rect != nullptr ? *rect : clipRect_;
  if (!ClipToClipRect(&r) || r.IsEmpty()) return false;
  const uint32_t color = uint32_t(red) << 16 | uint32_t(green) << 8 | blue;
  uint8_t* start = bits + size_t(r.top) * size_t(pitch_) + size_t(r.left) * 4;
  // These are the bytes from the end of one row's run to the start of the next: pitch 400 with
  // width 50 gives 400 - 200 = 200.
  const int skip = pitch_ - r.Width() * 4;
  if (MmxFlag()) {
    FillColorKeepAlpha32Packed(start, skip, r.Width(), r.Height(), color);
  } else {
    FillColorKeepAlpha32(start, skip, r.Width(), r.Height(), color);
  }
  MarkDirty(r);
  return true;
}

bool Surface::SetBrightness(int32_t level, const Rect* rect) {
  uint8_t* bits = GetBits();
  if (bits == nullptr || level < 0 || level > 510) return false;
  // A null rect uses the clip rectangle as is; a given one is cut to it.
  Rect r = clipRect_;
  if (rect != nullptr) {
    r = *rect;
    if (!ClipToClipRect(&r)) return false;
  }
  if (r.IsEmpty()) return false;
  if (GetBitsPerPixel() == 32) {
    // On 32 bits, level 255 returns true without touching or marking anything.
    if (level == 255) return true;
    uint8_t* start = bits + size_t(r.top) * size_t(pitch_) + size_t(r.left) * 4;
    if (level < 255) {
      ScaleBrightness32(start, pitch_, r.Width(), r.Height(), uint8_t(level));
    } else {
      // Above 255 the pixels blend toward white by level - 255, so 400 blends by 145.
      BlendToColor32(start, pitch_, r.Width(), r.Height(), uint8_t(level - 255), 255, 255, 255);
    }
  } else if (GetBitsPerPixel() == 8) {
    // 8-bit brightness rewrites the palette, so it needs a palette and a null rect, meaning the
    // whole surface.
    if (rect != nullptr || GetPalette() == nullptr) return false;
    // The first call saves the palette, and later calls start from that copy, so two calls at 128
    // give the same palette instead of darkening twice.
    if (!savedPalette_) {
      savedPalette_.reset(new (std::nothrow) uint32_t[256]);
      if (!savedPalette_) return false;
      std::memcpy(savedPalette_.get(), GetPalette(), 256 * sizeof(uint32_t));
    }
    uint32_t table[256];
    for (int i = 0; i < 256; ++i) {
      const uint32_t saved = savedPalette_[size_t(i)];
      uint32_t entry = saved & 0xFF000000u;
      for (int c = 0; c < 3; ++c) {
        const uint32_t v = (saved >> (8 * c)) & 0xFF;
        // Below 256 the channel comes from the level's ProductTable row. Above, it comes from row
        // 255 - (level - 255) plus level - 255, so level 300 reads row 210 and adds 45. Each
        // entry's top byte is kept.
        const uint32_t out = level < 256 ? ProductTable[level][v]
                                         : ProductTable[255 - (level - 255)][v] + uint32_t(level - 255);
        entry |= out << (8 * c);
      }
      table[i] = entry;
    }
    if (DibImage::SetPalette(table, 256, 256, 0) != 0) return false;
  } else {
    return false;
  }
  MarkDirty(r);
  return true;
}

int Surface::SetPalette(const uint32_t* table, size_t tableEntries, int32_t count, int32_t first) {
  const int code = DibImage::SetPalette(table, tableEntries, count, first);
  // A palette change recolours pixels anywhere, so the whole surface is marked.
  if (code == 0) MarkAllDirty();
  return code;
}

bool Surface::SetPaletteEntry(int32_t index, uint32_t color, bool apply) {
  if (!DibImage::SetPaletteEntry(index, color, apply)) return false;
  if (apply) MarkAllDirty();
  return true;
}

bool Surface::FillPalette(uint32_t color, bool apply) {
  if (!DibImage::FillPalette(color, apply)) return false;
  if (apply) MarkAllDirty();
  return true;
}

bool Surface::CopyPalette(Surface* source) {
  if (source == nullptr || GetBitsPerPixel() > 8 || source->GetBitsPerPixel() > 8) return false;
  // A source without a palette leaves this one as it is and still counts as success.
  if (source->GetPalette() == nullptr) return true;
  if (DibImage::SetPalette(source->GetPalette(), 256, 256, 0) != 0) return false;
  MarkAllDirty();
  return true;
}

// --- pixels and depth ---------------------------------------------------------------------

int Surface::SetPixel(int32_t x, int32_t y, uint32_t value) {
  uint8_t* bits = GetBits();
  // The unsigned casts turn negative coordinates into huge values, so x = -1 becomes 0xFFFFFFFF
  // and fails the same comparison as an overrun.
  if (bits == nullptr || uint32_t(x) >= uint32_t(width_) || uint32_t(y) >= uint32_t(height_)) {
    return 0;
  }
  uint8_t* row = bits + size_t(y) * size_t(pitch_);
  if (GetBitsPerPixel() == 8) {
    row[x] = uint8_t(value);
  } else if (GetBitsPerPixel() == 32) {
    std::memcpy(row + size_t(x) * 4, &value, 4);
  } else {
    return 0;
  }
  MarkDirty(Rect{x, y, x + 1, y + 1});
  return 1;
}

int Surface::ConvertDepth(uint8_t bitCount) {
  uint8_t* bits = GetBits();
  if (bits == nullptr) return 1;
  const uint8_t from = GetBitsPerPixel();
  if (bitCount == from || (bitCount != 8 && bitCount != 32) || (from != 8 && from != 32)) return 2;
  const int32_t width = width_, height = height_;
  const bool section = IsSection();
  // Convert into a new image first, so a failure leaves the surface alone.
  DibImage converted;
  if (converted.Create(width, height, bitCount, section) != 0) return 3;
  uint32_t key = colorKey_;
  if (bitCount == 32) {
    uint32_t colours[256];
    const uint32_t* palette = GetPalette();
    for (uint32_t i = 0; i < 256; ++i)
      colours[i] = palette != nullptr ? palette[i] & 0x00FFFFFFu : i * 0x010101u;
    for (int32_t y = 0; y < height; ++y) {
      const uint8_t* s = bits + size_t(y) * size_t(pitch_);
      uint32_t* d = reinterpret_cast<uint32_t*>(converted.GetScanLine(y));
      for (int32_t x = 0; x < width; ++x) d[x] = colours[s[x]];
    }
    // A set key is read as a palette index and becomes that index's colour, so key 5 becomes
    // colours[5].
    if (key != kNoColorKey) key = colours[key & 0xFF];
  } else {
    for (int32_t y = 0; y < height; ++y) {
      const uint32_t* s = reinterpret_cast<const uint32_t*>(bits + size_t(y) * size_t(pitch_));
      uint8_t* d = converted.GetScanLine(y);
      for (int32_t x = 0; x < width; ++x) {
        const uint32_t p = s[x];
        // The weights 29, 150 and 77 on the low, middle and high bytes sum to 256, so 0xFFFFFF
        // maps to 255 and black to 0.
        d[x] = uint8_t((29 * (p & 0xFF) + 150 * ((p >> 8) & 0xFF) + 77 * ((p >> 16) & 0xFF)) >> 8);
      }
    }
    key = kNoColorKey;
  }
  // The old pixels go with everything tied to them; the region stays.
  std::unique_ptr<DirtyRegion> owned = std::move(ownedRegion_);
  DirtyRegion* region = region_;
  FreeBuffers();
  ownedRegion_ = std::move(owned);
  region_ = region;
  // If this second creation fails, the surface is left freed and 3 is returned, with the region
  // still attached.
  if (DibImage::Create(width, height, bitCount, section) != 0) return 3;
  std::memcpy(GetBits(), converted.GetBits(), size_t(pitch_) * size_t(height_));
  colorKey_ = key;
  MarkAllDirty();
  return 0;
}

}  // namespace orrivel
