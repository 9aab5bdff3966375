/*
 * Draws a textured rectangle as a four-vertex triangle strip. Create takes a texture source, picks
 * the blend from its pixel-format code, sets the starting stage operations, maps texture
 * coordinates from the source rectangle plus scroll offset, then places the corners. Later setters
 * change one part only: SetTexRect the coordinates, SetPosition, SetSize, SetAnchor and SetCorners
 * the vertex positions, the colour and alpha setters the diffuse values. Draw binds the texture
 * through the device's cached state, applies blend and stage operations only while the registry is
 * present and enabled, and draws the strip.
 */
#include "display/D3DQuad.h"

#include <algorithm>
#include <cmath>

#include "base/WrappingInt32.h"
#include "display/D3DDevice.h"
#include "display/SceneObjectRegistry.h"
#include "display/TextureSource.h"
#include "raster/Image.h"
#include "raster/PixelFormat.h"

namespace orrivel {

namespace {

// A source counts only while it still has a surface; one without is refused like a null.
bool Usable(TextureSource* texture) { return texture != nullptr && texture->GetSurface() != nullptr; }

// The colour operations the quad starts with: the texture modulated by the
// corner colours, and the texture's own alpha.
constexpr StateTriple kModulateColor{platform::kTopModulate, platform::kTaTexture, platform::kTaCurrent};
constexpr StateTriple kTextureAlpha{platform::kTopSelectArg1, platform::kTaTexture, platform::kTaCurrent};
// Used by SetAddSub: the texture's alpha times the diffuse alpha, so the vertex alpha fades the
// picture.
constexpr StateTriple kModulateAlpha{platform::kTopModulate, platform::kTaTexture, platform::kTaDiffuse};

}  // namespace

void D3DQuad::Reset() {
  texture_ = nullptr;
  blend_ = colorOp_ = alphaOp_ = StateTriple{};
  source_ = Rect{};
  offsetX_ = offsetY_ = 0;
  x_ = y_ = width_ = height_ = 0;
  for (TexturedVertex& v : vertices_) v = TexturedVertex{};
}

int D3DQuad::Create(TextureSource* texture, const Rect* source, int32_t x, int32_t y) {
  if (!Usable(texture)) return 1;
  Reset();
  texture_ = texture;
  // Codes below kPixelFormatA1R5G5B5 draw with the opaque blend; that code and the ones above
  // blend by alpha.
  blend_ = texture->GetPixelFormatCode() < kPixelFormatA1R5G5B5 ? kOpaqueBlend : kAlphaBlend;
  colorOp_ = kModulateColor;
  alphaOp_ = kTextureAlpha;
  // The source starts as the whole content and is cut to the given rectangle; one outside the
  // content leaves an empty source.
  source_ = ContentRect();
  if (source != nullptr) {
    Rect cut = *source;
    source_ = IntersectRectInPlace(&cut, &source_) ? cut : Rect{};
  }
  MapTexture();
  SetPosition(x, y);
  return 0;
}

// Only the texture is swapped: blend, source rectangle and texture coordinates stay as they were.
int D3DQuad::SetTexture(TextureSource* texture) {
  if (!Usable(texture)) return 1;
  texture_ = texture;
  return 0;
}

Rect D3DQuad::ContentRect() const {
  return Rect{0, 0, texture_->GetContentWidth(), texture_->GetContentHeight()};
}

void D3DQuad::MapTexture() {
  // The offset moves the sampled window, not the quad, and wraps in 32 bits. Example: source 0..32
  // with offset 16 samples texels 16..48.
  const float left = float(texture_->TexelToU(WrappingPlus(source_.left, offsetX_)));
  const float right = float(texture_->TexelToU(WrappingPlus(source_.right, offsetX_)));
  const float top = float(texture_->TexelToV(WrappingPlus(source_.top, offsetY_)));
  const float bottom = float(texture_->TexelToV(WrappingPlus(source_.bottom, offsetY_)));
  // Texture corners in strip order: 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right.
  vertices_[0].u = vertices_[2].u = left;
  vertices_[1].u = vertices_[3].u = right;
  vertices_[0].v = vertices_[1].v = top;
  vertices_[2].v = vertices_[3].v = bottom;
}

void D3DQuad::PlaceCorners() { PlaceBoxCorners(vertices_, x_, y_, DisplayWidth(), DisplayHeight()); }

void D3DQuad::SetPosition(int32_t x, int32_t y) {
  x_ = x;
  y_ = y;
  PlaceCorners();
}

void D3DQuad::SetSize(int32_t width, int32_t height) {
  width_ = width;
  height_ = height;
  // Re-placing at the current position is what makes the new size show.
  SetPosition(x_, y_);
}

void D3DQuad::SetSizeAndPosition(int32_t width, int32_t height, int32_t x, int32_t y) {
  width_ = width;
  height_ = height;
  SetPosition(x, y);
}

void D3DQuad::ForgetImage(const Image* image) {
  // The image is matched through its texture-source side; a different image, or one that is not a
  // texture source, leaves the quad alone.
  if (texture_ == nullptr || dynamic_cast<const TextureSource*>(image) != texture_) return;
  texture_ = nullptr;
  SetVisible(false);
}

bool D3DQuad::GetBounds(Rect* out) const {
  if (texture_ == nullptr || out == nullptr) return false;
  *out = Rect{x_, y_, ClampedEdge(x_, DisplayWidth()), ClampedEdge(y_, DisplayHeight())};
  return true;
}

bool D3DQuad::HitTest(int32_t x, int32_t y, uint8_t precise) {
  Rect bounds;
  if (!Usable(texture_) || !GetBounds(&bounds)) return false;
  if (x < bounds.left || y < bounds.top || x >= bounds.right || y >= bounds.bottom) return false;
  // Only media images get the pixel test; other kinds are hit anywhere in the box.
  if (!precise || texture_->GetKind() != kImageKindMediaImage) return true;
  return !PreciseMiss(x - bounds.left, y - bounds.top);
}

bool D3DQuad::PreciseMiss(int32_t x, int32_t y) {
  const uint32_t key = texture_->GetColorKey();
  if (key == kNoColorKey) return false;
  int64_t px = x;
  int64_t py = y;
  // Screen offsets are scaled back to source texels first, then shrunk again below when the
  // content was fitted into a smaller texture. Example: content 512 wide in a 256-wide texture
  // turns px 300 into 150.
  if (width_ != 0) px = px * source_.Width() / width_;
  if (height_ != 0) py = py * source_.Height() / height_;
  px += source_.left;
  py += source_.top;
  // A picture larger than its texture was shrunk into it.
  const int32_t contentWidth = texture_->GetContentWidth();
  const int32_t contentHeight = texture_->GetContentHeight();
  if (contentWidth > texture_->GetWidth()) px = px * texture_->GetWidth() / contentWidth;
  if (contentHeight > texture_->GetHeight()) py = py * texture_->GetHeight() / contentHeight;
  uint32_t pixel = 0;
  // A point mapped outside the surface's coordinate range is not a miss.
  if (px < 0 || py < 0 || px > INT32_MAX || py > INT32_MAX) return false;
  if (!ReadRawPixel(texture_->GetSurface(), int32_t(px), int32_t(py), &pixel)) return false;
  return pixel == key;
}

bool D3DQuad::SetTexRect(int32_t offsetX, int32_t offsetY, const Rect* rect) {
  if (!Usable(texture_)) return false;
  if (rect != nullptr) {
    Rect cut = *rect;
    const Rect content = ContentRect();
    source_ = IntersectRectInPlace(&cut, &content) ? cut : Rect{};
    // The corners are placed again at the stored size now that the source changed.
    SetSize(width_, height_);
  }
  offsetX_ = offsetX;
  offsetY_ = offsetY;
  MapTexture();
  return true;
}

// Pairs are x then y for vertices 0 to 3; SetPosition, SetSize or SetAnchor later overwrite them.
void D3DQuad::SetCorners(const float corners[8]) {
  for (int i = 0; i < 4; ++i) {
    vertices_[i].x = corners[i * 2];
    vertices_[i].y = corners[i * 2 + 1];
  }
}

void D3DQuad::SetColor(uint32_t rgb) {
  for (TexturedVertex& v : vertices_) v.diffuse = WithRgb(v.diffuse, rgb);
}

void D3DQuad::SetVertexColors(const uint32_t rgb[4]) {
  for (int i = 0; i < 4; ++i) vertices_[i].diffuse = WithRgb(vertices_[i].diffuse, rgb[i]);
}

bool D3DQuad::SetVertexColor(int32_t index, uint32_t rgb) {
  if (index < 0 || index > 3) return false;
  vertices_[index].diffuse = WithRgb(vertices_[index].diffuse, rgb);
  return true;
}

void D3DQuad::SetAlpha(int32_t alpha) {
  for (TexturedVertex& v : vertices_) v.diffuse = WithAlpha(v.diffuse, alpha);
}

bool D3DQuad::GetAlpha(uint8_t* alpha) const {
  // Only vertex 0's alpha is reported, so differing vertex alphas are not seen; the result is
  // always true.
  if (alpha != nullptr) *alpha = uint8_t(vertices_[0].diffuse >> 24);
  return true;
}

void D3DQuad::SetVertexAlphas(const int32_t alpha[4]) {
  for (int i = 0; i < 4; ++i) vertices_[i].diffuse = WithAlpha(vertices_[i].diffuse, alpha[i]);
}

bool D3DQuad::SetVertexAlpha(int32_t index, int32_t alpha) {
  if (index < 0 || index > 3) return false;
  vertices_[index].diffuse = WithAlpha(vertices_[index].diffuse, alpha);
  return true;
}

void D3DQuad::SetAddSub(uint8_t subtract, int32_t alpha, int32_t strength) {
  // The alpha operation switches to modulate so the alpha given here takes effect on the picture.
  blend_ = subtract ? kAdditiveBlend : kAlphaBlend;
  alphaOp_ = kModulateAlpha;
  const uint32_t a = uint32_t(alpha) & 0xFF;
  // A grey diffuse colour taken from the texture (below 255) or added to
  // it (from 255 up): 255 is grey 0 added, the picture as it is.
  uint32_t grey;
  // Example: strength 155 subtracts grey 100; 300 adds grey 45; 600 adds grey 255, the cap; a
  // negative strength such as -10 also subtracts the capped 255.
  if (strength < 255) {
    colorOp_ = StateTriple{platform::kTopSubtract, platform::kTaTexture, platform::kTaCurrent};
    grey = uint32_t(std::min<int64_t>(255, int64_t(255) - strength));
  } else {
    colorOp_ = StateTriple{platform::kTopAdd, platform::kTaTexture, platform::kTaCurrent};
    grey = uint32_t(std::min<int64_t>(255, int64_t(strength) - 255));
  }
  // The grey is copied into red, green and blue: grey 100 gives 0x646464 under alpha a.
  for (TexturedVertex& v : vertices_) v.diffuse = a << 24 | grey * 0x010101u;
}

void D3DQuad::SetAnchor(int32_t angle, uint32_t mode) {
  // The turned corners replace the box corners; texture coordinates stay.
  PlaceTurnedBox(vertices_, x_, y_, DisplayWidth(), DisplayHeight(), angle, mode);
}

int D3DQuad::Draw(int32_t, int32_t, D3DDevice* device) {
  if (!IsVisible()) return 0;
  // A hidden quad succeeds before any check, so it needs neither texture nor device.
  if (device == nullptr || !Usable(texture_)) return kDrawNoTexture;
  if (!device->HasDevice()) return kDrawNoDevice;
  return DrawTextured(device);
}

int D3DQuad::DrawTextured(D3DDevice* device) {
  // The device answers 0 also when this texture is already cached, without a call.
  if (device->SetTexture(texture_->GetSurface()) != 0) return kDrawTextureRefused;
  // Without an enabled registry the draw uses whatever blend and stage states the device still
  // caches from earlier draws.
  if (Registry() != nullptr && Registry()->Enabled()) {
    ApplyBlend(*device, blend_);
    ApplyStage(*device, colorOp_, alphaOp_);
  }
  return device->DrawPrimitive(platform::kPrimTriangleStrip, kTexturedVertexFormat, vertices_, 4) != 0
             ? kDrawFailed
             : 0;
}

}  // namespace orrivel
