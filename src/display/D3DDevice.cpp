/*
 * Wraps one render device made on a surface, together with what it can do and the device state
 * last sent to it. CreateDevice releases any old device, creates the new one (choosing a driver
 * and device again when the remembered one fails), then reads its caps and texture formats and
 * sets clamped addressing, and optionally a viewport and z buffer. The render and texture-stage
 * setters go through a byte cache indexed by CacheEntry, so a value equal to the remembered one is
 * not sent again, and ReapplyStates sends every remembered value once more. ReleaseDevice drops
 * the device, z buffer and formats, but leaves the cache.
 */
#include "display/D3DDevice.h"

#include <algorithm>
#include <bit>

#include "raster/PixelFormat.h"

namespace orrivel {

using platform::SoftRenderDevice;
using platform::SoftSurface;

D3DDevice::D3DDevice() { ClearStateCache(); }

D3DDevice::~D3DDevice() { ReleaseDevice(); }

void D3DDevice::ClearStateCache() {
  // kNoByteValue and kNoFactorValue mark a state as unknown, so the first set of each one reaches
  // the device.
  std::fill(std::begin(cache_), std::end(cache_), kNoByteValue);
  textureFactor_ = kNoFactorValue;
}

int D3DDevice::TryCreateDevice(SoftSurface* surface) {
  // With no remembered device id nothing is asked of the device layer; the caller treats this like
  // a refused creation.
  if (!hasDeviceId_) return 1;
  return ddraw_->CreateDevice(deviceId_, surface, &device_) == platform::kDdOk ? 0 : 1;
}

void D3DDevice::ReadCaps(const platform::DeviceCaps& caps) {
  drawPrimTlVertex_ = (caps.devCaps & platform::kDevCapsDrawPrimTlVertex) ? 1 : 0;
  alphaGouraudBlend_ = (caps.shadeCaps & platform::kShadeCapsAlphaGouraudBlend) ? 1 : 0;
  // Alpha testing counts as usable only when the comparison caps are neither just Always nor just
  // Never.
  alphaTestUsable_ =
      caps.alphaCmpCaps != platform::kCmpCapsAlways && caps.alphaCmpCaps != platform::kCmpCapsNever ? 1 : 0;
  zBufferLessHsr_ = (caps.rasterCaps & platform::kRasterCapsZBufferLessHsr) ? 1 : 0;
  maxTextureBlendStages_ = caps.maxTextureBlendStages;
  textureCaps_ = caps.textureCaps;
  textureOpCaps_ = caps.textureOpCaps;
  srcBlendCaps_ = caps.srcBlendCaps;
  destBlendCaps_ = caps.destBlendCaps;
  minTextureWidth_ = caps.minTextureWidth;
  minTextureHeight_ = caps.minTextureHeight;
  maxTextureWidth_ = caps.maxTextureWidth;
  maxTextureHeight_ = caps.maxTextureHeight;
}

bool D3DDevice::CurrentDriverOffers(const platform::Guid& device) const {
  const platform::MachineDriver* driver = platform::FindMachineDriver(DriverId());
  if (driver == nullptr) return false;
  for (const platform::MachineDevice& offered : driver->devices) {
    if (offered.id == device && !offered.failCreate) return true;
  }
  return false;
}

int D3DDevice::CreateDevice(SoftSurface* surface, const Rect* rect, int option) {
  // Released first, so every early failure below leaves no device behind.
  ReleaseDevice();
  if (!ddraw_ || surface == nullptr) return 1;
  // Results: 1 no device layer or surface, 2 library absent, 3 no device, 4 caps unreadable, 5
  // viewport refused, kD3DDeviceNoZBuffer when the device works without a z buffer.
  if (!platform::CurrentDisplayMachine().libraryPresent) return 2;
  hasD3D_ = true;

  if (TryCreateDevice(surface) != 0) {
    // The remembered device is gone or refuses this surface: choose again,
    // and try once more when the choice stays on the current driver, or
    // when the current driver offers a device of the kind chosen: on a
    // desktop of several monitors the choice may fall on another monitor's
    // driver while the picture goes full screen on this one.
    const bool listedHere = Drivers().empty();
    if (listedHere) EnumerateDrivers(0, 0);
    DriverChoice choice;
    if (ChooseDriverAndDevice(false, &choice)) {
      // With no driver id the current driver is an empty Guid, which matches only a choice whose
      // driver is also empty.
      const platform::Guid current = hasDriverId_ ? driverId_ : platform::Guid{};
      if (choice.driver == current || CurrentDriverOffers(choice.device)) {
        deviceId_ = choice.device;
        hasDeviceId_ = true;
        deviceClass_ = choice.deviceClass;
        // The result is not checked here; whether device_ now exists decides success below.
        TryCreateDevice(surface);
      }
    }
    if (listedHere) FreeDrivers();
    if (!device_) {
      ReleaseDevice();
      return 3;
    }
  }

  platform::DeviceCaps caps;
  if (device_->GetCaps(&caps) != platform::kRenderOk) {
    ReleaseDevice();
    return 4;
  }
  ReadCaps(caps);
  std::vector<platform::SurfacePixelFormat> formats;
  device_->EnumTextureFormats(&formats);
  for (const platform::SurfacePixelFormat& f : formats) {
    const uint32_t code = ClassifyPixelFormat(f);
    // Codes below X1R5G5B5 are not kept as texture formats.
    if (code < kPixelFormatX1R5G5B5) continue;
    // For a one-bit code this slot agrees with GetTextureFormat: code 8 gives countr_zero 3 and
    // bit_width 4, slot 1 both ways.
    auto& entry = textureFormats_[std::countr_zero(code) - 2];
    // Only the first format of each code fills its slot; later ones just add their bit to
    // offeredTextureCodes_.
    if (!entry) entry = f;
    offeredTextureCodes_ |= code;
  }

  device_->SetTextureStageState(0, platform::kTssAddress, platform::kAddressClamp);
  device_->SetTextureStageState(0, platform::kTssAddressU, platform::kAddressClamp);
  device_->SetTextureStageState(0, platform::kTssAddressV, platform::kAddressClamp);

  int result = 0;
  // The viewport and z buffer are set up only when a rectangle is given and option is non-zero.
  if (rect != nullptr && option != 0) {
    const platform::Viewport viewport{rect->left, rect->top, rect->Width(), rect->Height(), 0.0f, 1.0f};
    if (device_->SetViewport(viewport) != platform::kRenderOk) {
      ReleaseDevice();
      return 5;
    }
    // A missing z buffer does not fail creation; the device is kept and the caller is told through
    // the result.
    if (CreateZBuffer(surface, 0) != 0) result = kD3DDeviceNoZBuffer;
  }
  device_->SetRenderState(platform::kRsAntialias, 0);
  return result;
}

void D3DDevice::ReleaseDevice() {
  // The texture is unbound before the device goes; texture_ is only a pointer to it and is not
  // released here.
  if (device_ && texture_ != nullptr) {
    device_->SetTexture(0, nullptr);
    texture_ = nullptr;
  }
  zBuffer_.reset();
  zBufferDepth_ = 0;
  device_.reset();
  hasD3D_ = false;
  // Formats are cleared so the next device fills the table from its own list.
  for (auto& f : textureFormats_) f.reset();
  offeredTextureCodes_ = 0;
}

const platform::SurfacePixelFormat* D3DDevice::GetTextureFormat(uint32_t code) const {
  // Codes outside the kept range give null; a code with several bits set is looked up by its
  // highest bit.
  if (code < kPixelFormatX1R5G5B5 || code > kPixelFormatA8R8G8B8) return nullptr;
  const int index = std::bit_width(code) - 3;  // position of the highest bit, 4 first
  return textureFormats_[index] ? &*textureFormats_[index] : nullptr;
}

int D3DDevice::CreateZBuffer(SoftSurface* surface, uint32_t depth) {
  // With z buffers turned off this reports success and makes none.
  if (zBufferDisabled_) return 0;
  if (!hasD3D_ || surface == nullptr || !ddraw_) return 1;
  platform::SurfacePixelFormat own;
  if (surface->GetPixelFormat(&own) != platform::kSurfaceOk) return 1;
  // Depth 0 means the surface's own bit depth.
  if (depth == 0) depth = own.bitCount;
  std::vector<platform::SurfacePixelFormat> offered;
  ddraw_->EnumZBufferFormats(deviceId_, &offered);
  auto find = [&](uint32_t bits) -> const platform::SurfacePixelFormat* {
    for (const auto& f : offered) {
      if (f.flags == platform::kPixelFlagZBuffer && f.bitCount == bits) return &f;
    }
    return nullptr;
  };
  const platform::SurfacePixelFormat* format = find(depth);
  // A 32-bit request falls back to a 24-bit z buffer when no 32-bit one is offered.
  if (format == nullptr && depth == 32) format = find(24);
  if (format == nullptr) return 2;
  platform::SurfaceRequest request;
  // Device class 0 puts the z buffer in system memory.
  request.caps = platform::kSurfaceZBuffer | (deviceClass_ == 0 ? platform::kSurfaceSystemMemory : 0);
  request.width = surface->Width();
  request.height = surface->Height();
  request.hasFormat = true;
  request.format = *format;
  std::unique_ptr<SoftSurface> z;
  if (ddraw_->CreateSurface(request, &z) != platform::kDdOk) return 4;
  zBuffer_ = std::move(z);
  // The depth kept is the one found, so 24 after the fallback from 32.
  zBufferDepth_ = format->bitCount;
  return 0;
}

int D3DDevice::BeginScene() { return device_ ? device_->BeginScene() : 1; }
int D3DDevice::EndScene() { return device_ ? device_->EndScene() : 1; }

int D3DDevice::DrawPrimitive(uint32_t type, uint32_t fvf, const void* vertices, uint32_t count) {
  return device_ ? device_->DrawPrimitive(type, fvf, vertices, count, 0) : 1;
}

namespace {

// Whether a cache entry is a texture-stage state of stage 0 (stage true) or a render state, and
// which one.
struct CacheTarget {
  bool stage;
  uint32_t type;
};

// The device state behind each cache entry, in cache order.
constexpr CacheTarget kCacheTargets[] = {
    {false, platform::kRsCullMode},       {false, platform::kRsShadeMode},
    {false, platform::kRsColorKeyEnable}, {false, platform::kRsAlphaBlendEnable},
    {false, platform::kRsSrcBlend},       {false, platform::kRsDestBlend},
    {false, platform::kRsAlphaTestEnable}, {true, platform::kTssColorOp},
    {true, platform::kTssColorArg1},      {true, platform::kTssColorArg2},
    {true, platform::kTssAlphaOp},        {true, platform::kTssAlphaArg1},
    {true, platform::kTssAlphaArg2},      {false, platform::kRsAlphaRef},
    {false, platform::kRsAlphaFunc},
};

}  // namespace

// The cache is written only after the device accepts the value, so a refused value is sent again
// next time. 1 no device, 2 refused.
int D3DDevice::SetCachedByte(CacheEntry entry, uint8_t value) {
  if (!device_) return 1;
  if (cache_[entry] == value) return 0;
  const CacheTarget& t = kCacheTargets[entry];
  const int r = t.stage ? device_->SetTextureStageState(0, t.type, value)
                        : device_->SetRenderState(t.type, value);
  if (r != platform::kRenderOk) return 2;
  cache_[entry] = value;
  return 0;
}

int D3DDevice::SetCullMode(uint8_t v) { return SetCachedByte(kCacheCullMode, v); }
int D3DDevice::SetShadeMode(uint8_t v) { return SetCachedByte(kCacheShadeMode, v); }
int D3DDevice::SetColorKeyEnable(uint8_t v) { return SetCachedByte(kCacheColorKeyEnable, v); }
int D3DDevice::SetAlphaBlendEnable(uint8_t v) { return SetCachedByte(kCacheAlphaBlendEnable, v); }
int D3DDevice::SetSrcBlend(uint8_t v) { return SetCachedByte(kCacheSrcBlend, v); }
int D3DDevice::SetDestBlend(uint8_t v) { return SetCachedByte(kCacheDestBlend, v); }
int D3DDevice::SetAlphaTestEnable(uint8_t v) { return SetCachedByte(kCacheAlphaTestEnable, v); }
int D3DDevice::SetColorOp(uint8_t v) { return SetCachedByte(kCacheColorOp, v); }
int D3DDevice::SetColorArg1(uint8_t v) { return SetCachedByte(kCacheColorArg1, v); }
int D3DDevice::SetColorArg2(uint8_t v) { return SetCachedByte(kCacheColorArg2, v); }
int D3DDevice::SetAlphaOp(uint8_t v) { return SetCachedByte(kCacheAlphaOp, v); }
int D3DDevice::SetAlphaArg1(uint8_t v) { return SetCachedByte(kCacheAlphaArg1, v); }
int D3DDevice::SetAlphaArg2(uint8_t v) { return SetCachedByte(kCacheAlphaArg2, v); }
int D3DDevice::SetAlphaRef(uint8_t v) { return SetCachedByte(kCacheAlphaRef, v); }
int D3DDevice::SetAlphaFunc(uint8_t v) { return SetCachedByte(kCacheAlphaFunc, v); }

// Same caching rule as SetCachedByte, for the one 32-bit state.
int D3DDevice::SetTextureFactor(uint32_t value) {
  if (!device_) return 1;
  if (textureFactor_ == value) return 0;
  if (device_->SetRenderState(platform::kRsTextureFactor, value) != platform::kRenderOk) return 2;
  textureFactor_ = value;
  return 0;
}

// Compared by pointer: the same pointer is never sent twice, and null unbinds.
int D3DDevice::SetTexture(SoftSurface* texture) {
  if (!device_) return 1;
  if (texture_ == texture) return 0;
  if (device_->SetTexture(0, texture) != platform::kRenderOk) return 2;
  texture_ = texture;
  return 0;
}

// Each known entry is cleared before being set so that SetCachedByte cannot skip it as unchanged;
// an entry the device refuses stays unknown. The result is the last non-zero code, or 0.
int D3DDevice::ReapplyStates() {
  int last = 0;
  for (int i = 0; i < kCacheByteCount; ++i) {
    const uint8_t value = cache_[i];
    if (value == kNoByteValue) continue;
    cache_[i] = kNoByteValue;
    if (const int r = SetCachedByte(CacheEntry(i), value); r != 0) last = r;
  }
  // The texture factor follows the same clear-then-set step as the byte states.
  if (textureFactor_ != kNoFactorValue) {
    const uint32_t value = textureFactor_;
    textureFactor_ = kNoFactorValue;
    if (const int r = SetTextureFactor(value); r != 0) last = r;
  }
  return last;
}

}  // namespace orrivel
