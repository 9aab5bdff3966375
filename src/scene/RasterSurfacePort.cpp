/*
 * Carries RasterSurfacePort's image loads through to its Surface, and builds owning ports for
 * RasterSurfaceFactory. Both loads answer 1 when the port holds no surface, as after a borrowed
 * one has gone; otherwise they return the loader's own code. A failed allocation or a failed
 * Surface::Create comes back from the factory as a null pointer rather than an exception.
 */
#include "scene/RasterSurfacePort.h"

#include <new>
#include <string>

namespace orrivel {

int32_t RasterSurfacePort::LoadImageFromMemory(const uint8_t* data, uint64_t size, bool indexed) {
  Surface* surface = Raster();
  if (!surface) return 1;
  return indexed ? surface->LoadImageIndexed(nullptr, data, size, 0) : surface->LoadImage(nullptr, data, size, 0);
}

int32_t RasterSurfacePort::LoadImage(std::string_view fileName, bool indexed) {
  // The loaders take a terminated name; a view need not be one.
  Surface* surface = Raster();
  if (!surface) return 1;
  const std::string name(fileName);
  return indexed ? surface->LoadImageIndexed(name.c_str(), nullptr, 0, 0)
                 : surface->LoadImage(name.c_str(), nullptr, 0, 0);
}

std::unique_ptr<SurfacePort> RasterSurfaceFactory::CreateSurface() {
  std::unique_ptr<Surface> surface(new (std::nothrow) Surface());
  if (!surface) return nullptr;
  return std::unique_ptr<SurfacePort>(new (std::nothrow) RasterSurfacePort(std::move(surface)));
}

std::unique_ptr<SurfacePort> RasterSurfaceFactory::CreateSurface(int32_t width, int32_t height,
                                                                 int32_t bitCount) {
  // Only 8- and 32-bit surfaces are made; any other depth, such as 24, yields null before anything
  // is allocated.
  if (bitCount != 8 && bitCount != 32) return nullptr;
  std::unique_ptr<Surface> surface(new (std::nothrow) Surface());
  if (!surface || surface->Create(width, height, uint8_t(bitCount), 0) != 0) return nullptr;
  return std::unique_ptr<SurfacePort>(new (std::nothrow) RasterSurfacePort(std::move(surface)));
}

}  // namespace orrivel
