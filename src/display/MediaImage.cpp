/*
 * Loads a picture from a file name or a memory block into a texture of a format the device
 * supports, sized to the device's limits, and can load it again after the display surfaces were
 * lost. Load checks the device, the format and the loader manager, then opens the source.
 * LoadSource then either decodes an ELG picture straight into the locked texture or decodes
 * through the image loaders and uploads the result, directly or through a full-size surface that
 * is shrunk into the texture. Load keeps the requested format, the create flags and the name only
 * on success, and Restore reuses them together with the saved colour key.
 */
#include "display/MediaImage.h"

#include <algorithm>
#include <cstring>

#include "display/DisplayScreenDevice.h"
#include "raster/PixelFormat.h"
#include "raster/Surface.h"
#include "resource/ImageLoaderManager.h"

namespace orrivel {

// The qualified call runs this class's Release, so the kept name and content size go along with
// the surface.
MediaImage::~MediaImage() { MediaImage::Release(); }

// The base release keeps the size, so the content size is zeroed here to show that no picture is
// held.
void MediaImage::Release() {
  SurfaceImage::Release();
  name_.reset();
  contentWidth_ = 0;
  contentHeight_ = 0;
}

int MediaImage::Load(uint32_t formatCode, const char* name, const uint8_t* data, uint64_t size,
                     uint8_t createFlags) {
  // Released first, so every failure below leaves the image empty rather than holding the previous
  // picture.
  Release();
  DisplayScreenDevice* device = ScreenDevice();
  if (device == nullptr || !device->HasDevice()) return kLoadNoDevice;
  const platform::SurfacePixelFormat* format = device->GetTextureFormat(formatCode);
  if (format == nullptr) return kLoadNoTextureFormat;
  // Checked before the source is opened, because LoadSource uses the manager without checking it.
  if (Surface::LoaderManager() == nullptr) return kLoadUndecodable;
  PictureSource source;
  if (OpenPictureSource(name, data, size, &source) != 0) return kLoadNoSource;
  const int code = LoadSource(*device, *format, source, createFlags);
  // Whatever LoadSource created before failing, such as the blank texture, is released again.
  if (code != 0) {
    Release();
    return code;
  }
  // Restore reloads with these. A picture from memory keeps no name, so Restore releases it
  // instead.
  requestedFormat_ = formatCode;
  createFlags_ = createFlags;
  if (source.named) name_ = source.path;
  return 0;
}

int MediaImage::LoadSource(const D3DDevice& device, const platform::SurfacePixelFormat& format,
                           const PictureSource& source, uint8_t createFlags) {
  ImageLoaderManager* manager = Surface::LoaderManager();
  // A cached decoded picture is used as it is; only raw bytes are tested for ELG.
  const bool elg = source.cached.picture == nullptr && IsElg(source.data, source.size);
  PictureHolder decoded;
  const DecodedPicture* picture = source.cached.picture;
  int32_t width = 0;
  int32_t height = 0;
  ElgDecoder::Header header;
  if (elg) {
    // For ELG only the header is read here, for the size. Decoding waits until the texture exists
    // so that it can go straight into it.
    if (!ReadElgHeader(source.data, source.size, &header)) return kLoadUndecodable;
    width = int32_t(header.width);
    height = int32_t(header.height);
  } else if (picture == nullptr) {
    // When the decoder picked by the name's extension fails, the bytes are decoded once more
    // without it.
    PictureDecoder* decoder =
        source.named ? manager->FindDecoderByExtension(source.path, false) : nullptr;
    decoded.picture = manager->DecodeToPicture(source.data, source.size, decoder);
    if (decoded.picture == nullptr && decoder != nullptr) {
      decoded.picture = manager->DecodeToPicture(source.data, source.size, nullptr);
    }
    if (decoded.picture == nullptr) return kLoadUndecodable;
    if (source.named) manager->CacheImage(decoded.picture, source.path);
    picture = decoded.picture;
  }
  // Reached with a cached picture or one decoded just above; an ELG source leaves picture null
  // here.
  if (picture != nullptr) {
    const PictureDib dib(*picture);
    if (!dib.IsSound()) return kLoadUndecodable;
    width = dib.Width();
    height = dib.Rows();
  }
  const TextureSize size = TextureSizeFor(device, width, height);
  if (CreateBlank(size.width, size.height, createFlags, 1, &format) != 0) return kLoadNoTexture;
  const bool wideFormat = formatCode_ == kPixelFormatX8R8G8B8 || formatCode_ == kPixelFormatA8R8G8B8;
  // The direct decode needs rows packed without padding, e.g. a 100-pixel-wide texture with a
  // pitch of 400 bytes. A shrunk or non-32-bit texture falls back to the loaders.
  if (elg && !size.shrunk && wideFormat && pitch_ == size.width * 4) {
    const int r = DecodeElgDirect(source.data, source.size);
    // Only DecodeElgDirect's 4 (lock failed) maps to kLoadLockFailed; any other failure counts as
    // undecodable.
    if (r != 0) return r == 4 ? kLoadLockFailed : kLoadUndecodable;
    // Pictures without an alpha plane are opaque in a texture that has one.
    if (formatCode_ == kPixelFormatA8R8G8B8 && header.depth != 32) MakeAlphaOpaque();
    SetUserValue1(header.offsetX);
    SetUserValue2(header.offsetY);
  } else {
    if (elg) {
      // The fallback decodes the ELG bytes through the loader found for the ELG type.
      decoded.picture = manager->DecodeToPicture(
          source.data, source.size, manager->FindDecoderByType(ImageLoaderManager::kElgType));
      if (decoded.picture == nullptr) return kLoadUndecodable;
      if (source.named) manager->CacheImage(decoded.picture, source.path);
      picture = decoded.picture;
    }
    const int r = UploadDecoded(*picture, size, format);
    if (r != 0) return r;
    // The user values carry the picture's offsets, as they do in the direct ELG branch.
    SetUserValue1(picture->GetOffsetX());
    SetUserValue2(picture->GetOffsetY());
  }
  // The content size is the picture's own size, which can differ from the texture's size, e.g.
  // when it was shrunk.
  contentWidth_ = width;
  contentHeight_ = height;
  return 0;
}

int MediaImage::UploadDecoded(const DecodedPicture& picture, const TextureSize& size,
                              const platform::SurfacePixelFormat& format) {
  if (!size.shrunk) return UploadImage(picture) == 0 ? 0 : kLoadUploadFailed;
  // A picture beyond the device's limit goes whole into a surface of the
  // texture's format and is then shrunk into the texture.
  const PictureDib dib(picture);
  SurfaceImage full;
  // An off-screen surface in system memory, not a texture, big enough for the whole picture.
  if (full.CreateBlank(dib.Width(), dib.Rows(), 1, 0, &format) != 0) return kLoadNoFullSizeSurface;
  if (full.UploadImage(picture) != 0) return kLoadUploadFailed;
  // The target is capped by the texture, e.g. a 5000x300 picture into a 4096x512 texture gives a
  // target of 4096x300.
  const Rect target{0, 0, std::min(dib.Width(), size.width), std::min(dib.Rows(), size.height)};
  if (surface_->Blt(&target, full.GetDirectDrawSurface(), nullptr, platform::kBltWait) !=
      platform::kSurfaceOk) {
    return kLoadShrinkFailed;
  }
  return 0;
}

void MediaImage::MakeAlphaOpaque() {
  platform::SurfaceLock lock;
  // When the lock fails, the alpha stays as it was decoded.
  if (surface_->Lock(nullptr, &lock) != platform::kSurfaceOk) return;
  for (int32_t y = 0; y < lock.height; ++y) {
    auto* row = lock.bits + ptrdiff_t(y) * lock.pitch;
    // Byte 3 of each four-byte pixel is the alpha byte of A8R8G8B8 in memory order.
    for (int32_t x = 0; x < lock.width; ++x) row[x * 4 + 3] = 0xFF;
  }
  surface_->Unlock();
}

int MediaImage::Restore(uint8_t checkLost) {
  if (!surface_) return 0;
  // With checkLost 0 the image is reloaded even if the surface is not lost.
  if (checkLost != 0 && !surface_->IsLost()) return 0;
  // Saved before Load, because Load's release drops the key fields.
  const uint32_t rgbKey = RgbColorKey();
  const int32_t keyX = keyX_;
  const int32_t keyY = keyY_;
  if (!name_) {
    // Nothing to load it from: it holds no texture from now on, so its
    // draw objects skip it instead of showing lost memory.
    Release();
    return 1;
  }
  // Load frees the kept name first.
  const std::string name = *name_;
  // Reloaded by name only (no data). On failure the image stays released and 1 is returned.
  if (Load(requestedFormat_, name.c_str(), nullptr, 0, createFlags_) != 0) return 1;
  return RestoreKey(rgbKey, keyX, keyY);
}

}  // namespace orrivel
