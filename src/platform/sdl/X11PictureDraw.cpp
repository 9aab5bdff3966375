#include "platform/sdl/X11PictureDraw.h"

// The table first: the X headers' macros (DisableScreenSaver and others)
// would otherwise rewrite the names of its entries.
#include "platform/sdl/SdlApi.h"

#include <X11/Xutil.h>

#include <cstdint>
#include <map>

#include "platform/sdl/X11Library.h"

namespace orrivel::platform::sdl {
namespace {

// The X library's functions the drawing needs.
struct XDrawFunctions {
  decltype(&::XGetWindowAttributes) attributes = nullptr;
  decltype(&::XAllocColor) allocColor = nullptr;
  decltype(&::XQueryColors) queryColors = nullptr;
  decltype(&::XCreateImage) createImage = nullptr;
  decltype(&::XCreateGC) createGc = nullptr;
  decltype(&::XFreeGC) freeGc = nullptr;
  decltype(&::XPutImage) putImage = nullptr;
  decltype(&::XFlush) flush = nullptr;
};

bool FindXDrawFunctions(XDrawFunctions& x) {
  return FindX11Function("XGetWindowAttributes", x.attributes) && FindX11Function("XAllocColor", x.allocColor) &&
         FindX11Function("XQueryColors", x.queryColors) &&
         FindX11Function("XCreateImage", x.createImage) && FindX11Function("XCreateGC", x.createGc) &&
         FindX11Function("XFreeGC", x.freeGc) && FindX11Function("XPutImage", x.putImage) &&
         FindX11Function("XFlush", x.flush);
}

// A channel cut to the levels given (the nearest), as an 8-bit value.
uint32_t Level(uint32_t value, uint32_t levels) {
  const uint32_t step = (value * (levels - 1) + 127) / 255;
  return step * 255 / (levels - 1);
}

// The colour a cell is asked for: three bits of red and green and two of
// blue, so that a picture never asks for more cells than a map has.
uint32_t CutToFewColours(uint32_t rgb) {
  return Level((rgb >> 16) & 0xFF, 8) << 16 | Level((rgb >> 8) & 0xFF, 8) << 8 | Level(rgb & 0xFF, 4);
}

// The colours a window of 256 or fewer can show. A colour map whose cells
// a program may take (pseudo colours, greys) gives each colour a cell of
// its own while it has room; any other (true or direct colours, and a full
// map) shows the nearest of what its cells hold.
class FewColourPalette {
 public:
  FewColourPalette(const XDrawFunctions& x, ::Display* display, const XWindowAttributes& window)
      : x_(x), display_(display), colormap_(window.colormap) {
    const int klass = window.visual->c_class;
    mayTake_ = klass == PseudoColor || klass == GrayScale;
    cells_.resize(size_t(1) << window.depth);
    for (size_t i = 0; i < cells_.size(); ++i) {
      cells_[i].pixel = i;
      cells_[i].flags = DoRed | DoGreen | DoBlue;
    }
    x_.queryColors(display_, colormap_, cells_.data(), int(cells_.size()));
  }

  unsigned long PixelFor(uint32_t colour) {
    if (mayTake_) {
      XColor wanted{};
      wanted.flags = DoRed | DoGreen | DoBlue;
      const uint32_t cut = CutToFewColours(colour);
      wanted.red = uint16_t(((cut >> 16) & 0xFF) * 257);
      wanted.green = uint16_t(((cut >> 8) & 0xFF) * 257);
      wanted.blue = uint16_t((cut & 0xFF) * 257);
      if (x_.allocColor(display_, colormap_, &wanted) != 0) return wanted.pixel;
    }
    unsigned long best = 0;
    int64_t bestDistance = INT64_MAX;
    for (const XColor& cell : cells_) {
      const int64_t red = int64_t(cell.red >> 8) - int64_t((colour >> 16) & 0xFF);
      const int64_t green = int64_t(cell.green >> 8) - int64_t((colour >> 8) & 0xFF);
      const int64_t blue = int64_t(cell.blue >> 8) - int64_t(colour & 0xFF);
      const int64_t distance = red * red + green * green + blue * blue;
      if (distance < bestDistance) {
        bestDistance = distance;
        best = cell.pixel;
      }
    }
    return best;
  }

 private:
  const XDrawFunctions& x_;
  ::Display* display_;
  Colormap colormap_;
  bool mayTake_ = false;
  std::vector<XColor> cells_;
};

}  // namespace

bool DrawX11PictureOnFewColours(SDL_Window* window, const std::vector<uint32_t>& pixels, int32_t width,
                                int32_t height) {
  if (width < 1 || height < 1 || pixels.size() < size_t(width) * size_t(height)) return false;
  X11Window x11;
  if (!X11WindowOf(window, x11)) return false;
  const XDrawFunctions* functions = ResolveX11FunctionsOnce(&FindXDrawFunctions);
  if (functions == nullptr) return false;
  const XDrawFunctions& x = *functions;
  XWindowAttributes shown{};
  if (x.attributes(x11.display, x11.window, &shown) == 0 || shown.depth < 1 || shown.depth > 8) return false;
  XImage* image = x.createImage(x11.display, shown.visual, unsigned(shown.depth), ZPixmap, 0, nullptr,
                                unsigned(width), unsigned(height), 8, 0);
  if (image == nullptr) return false;
  std::vector<char> data(size_t(image->bytes_per_line) * size_t(height));
  image->data = data.data();
  // Each colour is looked up once.
  FewColourPalette palette(x, x11.display, shown);
  std::map<uint32_t, unsigned long> cells;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t px = 0; px < width; ++px) {
      const uint32_t colour = pixels[size_t(y) * size_t(width) + size_t(px)] & 0xFFFFFFu;
      auto cell = cells.find(colour);
      if (cell == cells.end()) cell = cells.emplace(colour, palette.PixelFor(colour)).first;
      image->f.put_pixel(image, px, y, cell->second);
    }
  }
  GC gc = x.createGc(x11.display, x11.window, 0, nullptr);
  x.putImage(x11.display, x11.window, gc, image, 0, 0, 0, 0, unsigned(width), unsigned(height));
  x.freeGc(x11.display, gc);
  // The image's pixels are the vector's: the image lets go of itself alone.
  image->data = nullptr;
  image->f.destroy_image(image);
  x.flush(x11.display);
  return true;
}

}  // namespace orrivel::platform::sdl
