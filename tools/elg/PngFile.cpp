/*
 * Reads and writes PNG pictures through libpng's simplified API in the layout the rest of the tool
 * uses. An indexed picture has one index byte per pixel and a 256-entry palette of blue, green,
 * red and a zero byte. Any other picture has 4 bytes per pixel in BGRA order. ReadPng produces
 * that 4-byte layout whether or not the source has alpha, and WritePng drops the fourth byte when
 * hasAlpha is false.
 */
#include "elg/PngFile.h"

#include <png.h>

#include <cstring>

#include "ToolFiles.h"

namespace orrivel::tools {

bool ReadPng(const std::string& path, PngPicture* out, std::string* error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  // Read whole first, so that a missing file or a folder is told as such.
  std::vector<std::uint8_t> file;
  if (!ReadWholeFile(path, &file, error)) return false;
  if (file.empty()) {
    *error = "the file is empty";
    return false;
  }
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) {
    *error = image.message;
    return false;
  }
  out->width = image.width;
  out->height = image.height;
  // The flags come from the file's own format, read before format is replaced by the layout
  // requested below.
  out->indexed = (image.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
  out->hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  if (out->indexed) {
    image.format = PNG_FORMAT_BGR_COLORMAP;
    // Row stride 0 packs rows at width bytes. The colormap arrives as 3-byte entries and is
    // widened to 4 with a zero fourth byte.
    out->pixels.resize(std::size_t(image.width) * image.height);
    std::vector<std::uint8_t> colormap(256 * 3);
    if (!png_image_finish_read(&image, nullptr, out->pixels.data(), 0, colormap.data())) {
      *error = image.message;
      return false;
    }
    out->palette.assign(1024, 0);
    for (int i = 0; i < 256; ++i) std::memcpy(&out->palette[i * 4], &colormap[i * 3], 3);
    return true;
  }
  image.format = PNG_FORMAT_BGRA;
  // PNG_IMAGE_SIZE uses the BGRA format just set, so 4 bytes per pixel.
  out->pixels.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out->pixels.data(), 0, nullptr)) {
    *error = image.message;
    return false;
  }
  return true;
}

bool WritePng(const std::string& path, const PngPicture& in, std::string* error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = in.width;
  image.height = in.height;
  std::vector<std::uint8_t> colormap;
  if (in.indexed) {
    image.format = PNG_FORMAT_BGR_COLORMAP;
    image.colormap_entries = 256;
    colormap.resize(256 * 3);
    for (int i = 0; i < 256; ++i) std::memcpy(&colormap[i * 3], &in.palette[i * 4], 3);
  } else {
    image.format = in.hasAlpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
  }
  std::vector<std::uint8_t> pixels = in.pixels;
  if (!in.indexed && !in.hasAlpha) {
    // Drop the unused fourth byte of each pixel.
    const std::size_t count = std::size_t(in.width) * in.height;
    // Reads from in.pixels, so compacting into the copy never overwrites its own source.
    for (std::size_t i = 0; i < count; ++i) std::memmove(&pixels[i * 3], &in.pixels[i * 4], 3);
    pixels.resize(count * 3);
  }
  // Encoded in memory, then written whole through a temporary file, so a
  // failed write leaves no half picture.
  png_alloc_size_t size = 0;
  const void* colours = in.indexed ? colormap.data() : nullptr;
  // Asks for the encoded size first, then encodes into a buffer of that size and keeps the size
  // the write reports.
  if (!png_image_write_get_memory_size(image, size, 0, pixels.data(), 0, colours)) {
    *error = image.message;
    return false;
  }
  std::vector<std::uint8_t> encoded(size);
  if (!png_image_write_to_memory(&image, encoded.data(), &size, 0, pixels.data(), 0, colours)) {
    *error = image.message;
    return false;
  }
  encoded.resize(size);
  return WriteWholeFile(path, encoded, error);
}

}  // namespace orrivel::tools
