#pragma once
// A raster Surface seen through the small surface interface of the layout
// and animation readers. The surface is either the port's own (made by
// RasterSurfaceFactory for the animations) or borrowed from the draw-object
// manager that lists it (the layouts' pictures, a player's target).
#include <cstdint>
#include <memory>
#include <string_view>

#include "base/WeakLink.h"
#include "raster/Surface.h"
#include "resource/SurfacePort.h"

namespace orrivel {

class RasterSurfacePort final : public SurfacePort {
 public:
  // Borrows a surface; should it go first (a script deletes the picture),
  // the port holds none and answers as an empty surface.
  explicit RasterSurfacePort(Surface* surface) : borrowed_(surface) {}
  // Owns the surface.
  explicit RasterSurfacePort(std::unique_ptr<Surface> surface) : owned_(std::move(surface)) {}

  // Null once a borrowed surface went.
  Surface* Raster() const { return owned_ ? owned_.get() : borrowed_.Get(); }

  int32_t GetWidth() const override { return Raster() ? Raster()->GetWidth() : 0; }
  int32_t GetHeight() const override { return Raster() ? Raster()->GetHeight() : 0; }
  int32_t GetBitCount() const override { return Raster() ? Raster()->GetBitsPerPixel() : 0; }
  int32_t LoadImageFromMemory(const uint8_t* data, uint64_t size, bool indexed) override;
  int32_t LoadImage(std::string_view fileName, bool indexed) override;
  void FreeImage() override {
    if (Raster()) Raster()->FreeBuffers();
  }
  void SetAlphaFlag(bool hasAlpha) override {
    if (Raster()) Raster()->SetHasAlpha(hasAlpha);
  }
  int SetColorKeyAt(int32_t x, int32_t y) override { return Raster() ? Raster()->SetColorKeyAt(x, y) : 1; }
  int SetColorKeyRgb(uint8_t red, uint8_t green, uint8_t blue) override {
    return Raster() ? Raster()->SetColorKeyRgb(red, green, blue) : 1;
  }
  uint32_t GetColorKey() const override { return Raster() ? Raster()->GetColorKey() : kNoColorKey; }
  int32_t GetUserValue1() const override { return Raster() ? Raster()->GetUserValue1() : 0; }
  int32_t GetUserValue2() const override { return Raster() ? Raster()->GetUserValue2() : 0; }

 private:
  std::unique_ptr<Surface> owned_;
  WeakLink<Surface> borrowed_;
};

// Makes the animations' own surfaces as raster surfaces.
class RasterSurfaceFactory final : public SurfaceFactoryPort {
 public:
  std::unique_ptr<SurfacePort> CreateSurface() override;
  std::unique_ptr<SurfacePort> CreateSurface(int32_t width, int32_t height, int32_t bitCount) override;
};

}  // namespace orrivel
