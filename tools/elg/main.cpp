// elg: converts pictures to and from the engine's ELG format.
//
//   elg encode [--variant plain|offset|chunked] [--depth 8|24|32]
//              [--offset X,Y] [--chunk TYPE:FILE]... [--stats] INPUT OUTPUT.elg
//       INPUT is a PNG or BMP file (by extension). Without --depth the depth
//       follows the input: 8 for indexed pictures, 32 with alpha, else 24.
//   elg decode INPUT.elg OUTPUT.png
//       Decodes through the engine's own ElgDecoder.
//   elg info INPUT.elg
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "elg/ElgWriter.h"
#include "elg/PngFile.h"
#include "NumberArgument.h"
#include "ToolFiles.h"
#include "resource/BmpDecoder.h"
#include "resource/ElgDecoder.h"

using namespace orrivel;
using namespace orrivel::tools;

namespace {

// Exit code 2 marks a usage error, apart from the 1 returned when a file or picture fails.
int Usage() {
  std::fprintf(stderr,
               "usage: elg encode [--variant plain|offset|chunked] [--depth 8|24|32]\n"
               "                  [--offset X,Y] [--chunk TYPE:FILE]... [--stats] INPUT OUTPUT.elg\n"
               "       elg decode INPUT.elg OUTPUT.png\n"
               "       elg info INPUT.elg\n");
  return 2;
}

// Lowers only the string's letters, so suffix must be given in lower case.
bool EndsWithNoCase(const std::string& s, const char* suffix) {
  const std::size_t n = std::strlen(suffix);
  if (s.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    char a = s[s.size() - n + i], b = suffix[i];
    if (a >= 'A' && a <= 'Z') a = char(a - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

// A caller buffer for the engine's decoders.
struct Canvas {
  std::vector<std::uint8_t> pixels;
  std::vector<std::uint8_t> palette = std::vector<std::uint8_t>(1024, 0);
  std::uint32_t width = 0, height = 0;
  bool hasAlpha = false;
  bool indexed = false;

  // Records the size and format and sizes pixels for rows of w * bits / 8 bytes with no padding.
  // When the decoder passes a palette slot, it lends this canvas's 1024-byte palette, and only
  // then does the picture count as indexed.
  static std::uint8_t* Allocate(std::int32_t w, std::int32_t h, std::int32_t bits, bool alpha,
                                std::int32_t* pitch, std::uint8_t** pal, void* user) {
    auto* c = static_cast<Canvas*>(user);
    c->width = std::uint32_t(w);
    c->height = std::uint32_t(h);
    c->hasAlpha = alpha;
    c->indexed = pal != nullptr;
    *pitch = w * (bits / 8);
    if (pal) *pal = c->palette.data();
    c->pixels.assign(std::size_t(*pitch) * std::size_t(h), 0);
    return c->pixels.data();
  }
};

bool LoadInput(const std::string& path, PngPicture* picture, std::string* error) {
  // Any name not ending in .bmp, in any case, is read as PNG.
  if (!EndsWithNoCase(path, ".bmp")) return ReadPng(path, picture, error);
  std::vector<std::uint8_t> data;
  if (!ReadWholeFile(path, &data, error)) return false;
  BmpDecoder bmp;
  BmpDecoder::Layout layout;
  // The layout is read first for its bit count: below 16 bits the bitmap is decoded as indices
  // with a palette.
  if (BmpDecoder::ReadLayout(data.data(), data.size(), &layout) != 0) {
    *error = "not a supported bitmap";
    return false;
  }
  const bool indexed = layout.header.bitCount < 16;
  Canvas canvas;
  const std::int32_t code = bmp.DecodeInto(data.data(), data.size(), &Canvas::Allocate, &canvas,
                                           indexed, nullptr, nullptr);
  if (code != 0) {
    *error = "bitmap decode failed with code " + std::to_string(code);
    return false;
  }
  picture->width = canvas.width;
  picture->height = canvas.height;
  picture->indexed = indexed;
  picture->hasAlpha = canvas.hasAlpha;
  picture->pixels = std::move(canvas.pixels);
  picture->palette = std::move(canvas.palette);
  return true;
}

// An indexed picture from a true-colour one with at most 256 colours.
bool Quantize(PngPicture* p, std::string* error) {
  std::map<std::uint32_t, std::uint8_t> index;
  std::vector<std::uint8_t> out(std::size_t(p->width) * p->height);
  std::vector<std::uint8_t> palette(1024, 0);
  // Colours are keyed by their first three bytes, reading 4 bytes per pixel, and numbered in order
  // of first appearance; the fourth palette byte stays 0.
  for (std::size_t i = 0; i < out.size(); ++i) {
    const std::uint8_t* s = &p->pixels[i * 4];
    const std::uint32_t key = std::uint32_t(s[0]) | s[1] << 8 | s[2] << 16;
    auto it = index.find(key);
    if (it == index.end()) {
      // A 257th colour fails before p is touched, leaving the picture as it was.
      if (index.size() == 256) {
        *error = "more than 256 colours: cannot write 8 bits";
        return false;
      }
      const std::uint8_t n = std::uint8_t(index.size());
      std::memcpy(&palette[n * 4], s, 3);
      it = index.emplace(key, n).first;
    }
    out[i] = it->second;
  }
  p->pixels = std::move(out);
  p->palette = std::move(palette);
  p->indexed = true;
  return true;
}

int Encode(int argc, char** argv) {
  ElgHeaderVariant variant = ElgHeaderVariant::kDepthOnly;
  std::uint32_t depth = 0;
  ElgImage image;
  bool stats = false;
  std::vector<std::string> files;
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    // An option needing a value that ends the argument list is refused rather than read as a file
    // name.
    const bool takesValue = a == "--variant" || a == "--depth" || a == "--offset" || a == "--chunk";
    if (takesValue && i + 1 == argc) return RefuseArgument("elg", a, "", "a value follows it");
    if (a == "--variant" && i + 1 < argc) {
      const std::string v = argv[++i];
      if (v == "plain") {
        variant = ElgHeaderVariant::kDepthOnly;
      } else if (v == "offset") {
        variant = ElgHeaderVariant::kOffset;
      } else if (v == "chunked") {
        variant = ElgHeaderVariant::kChunked;
      } else {
        return RefuseArgument("elg", a, v, "the variant is plain, offset or chunked");
      }
    } else if (a == "--depth" && i + 1 < argc) {
      const std::string value = argv[++i];
      long long bits = 0;
      if (!ReadNumberArgument(value, 1, 32, &bits, 10) || (bits != 8 && bits != 24 && bits != 32))
        return RefuseArgument("elg", a, value, "the depth is 8, 24 or 32");
      depth = std::uint32_t(bits);
    } else if (a == "--offset" && i + 1 < argc) {
      const std::string value = argv[++i];
      const std::size_t comma = value.find(',');
      long long x = 0, y = 0;
      // Each coordinate must fit 16 signed bits, the width the header gives it.
      if (comma == std::string::npos || !ReadNumberArgument(value.substr(0, comma), INT16_MIN, INT16_MAX, &x, 10) ||
          !ReadNumberArgument(value.substr(comma + 1), INT16_MIN, INT16_MAX, &y, 10))
        return RefuseArgument("elg", a, value, "the offset is X,Y, each from -32768 to 32767");
      image.offsetX = std::int16_t(x);
      image.offsetY = std::int16_t(y);
    } else if (a == "--chunk" && i + 1 < argc) {
      const std::string chunkArg = argv[++i];
      const std::size_t colon = chunkArg.find(':');
      long long type = 0;
      if (colon == std::string::npos || !ReadNumberArgument(chunkArg.substr(0, colon), 1, 255, &type, 10))
        return RefuseArgument("elg", a, chunkArg, "a chunk is TYPE:FILE, its type a number from 1 to 255");
      ElgChunk chunk;
      chunk.type = std::uint8_t(type);
      std::string why;
      // Each chunk file is read whole and kept in argument order.
      if (!ReadWholeFile(chunkArg.substr(colon + 1), &chunk.data, &why)) {
        std::fprintf(stderr, "elg: --chunk %s: %s\n", chunkArg.c_str(), why.c_str());
        return 1;
      }
      image.chunks.push_back(std::move(chunk));
    } else if (a == "--stats") {
      stats = true;
    } else {
      // Any other word counts as a file, even an unknown option, so a mistyped option ends in the
      // usage message.
      files.push_back(a);
    }
  }
  if (files.size() != 2) return Usage();
  PngPicture picture;
  std::string error;
  if (!LoadInput(files[0], &picture, &error)) {
    std::fprintf(stderr, "elg: %s: %s\n", files[0].c_str(), error.c_str());
    return 1;
  }
  // The header stores each side in 16 bits, which also makes the casts below lossless.
  if (picture.width > 0xFFFF || picture.height > 0xFFFF) {
    std::fprintf(stderr, "elg: pictures are at most 65535 pixels a side\n");
    return 1;
  }
  if (depth == 0) depth = picture.indexed ? 8 : (picture.hasAlpha ? 32 : 24);
  const std::size_t count = std::size_t(picture.width) * picture.height;
  if (depth == 8) {
    if (!picture.indexed && !Quantize(&picture, &error)) {
      std::fprintf(stderr, "elg: %s\n", error.c_str());
      return 1;
    }
    image.pixels = picture.pixels;
    image.palette = picture.palette;
  } else {
    // The indexed pixels become 4-byte pixels with alpha 0xFF.
    if (picture.indexed) {  // expand through the palette
      std::vector<std::uint8_t> bgra(count * 4);
      for (std::size_t i = 0; i < count; ++i) {
        std::memcpy(&bgra[i * 4], &picture.palette[picture.pixels[i] * 4], 3);
        bgra[i * 4 + 3] = 0xFF;
      }
      picture.pixels = std::move(bgra);
    } else if (!picture.hasAlpha) {
      // The fourth byte of a true-colour picture without alpha is set to 0xFF, so 32-bit output is
      // opaque.
      for (std::size_t i = 0; i < count; ++i) picture.pixels[i * 4 + 3] = 0xFF;
    }
    // 24 bits keeps the first three bytes of each 4-byte pixel.
    if (depth == 24) {
      image.pixels.resize(count * 3);
      for (std::size_t i = 0; i < count; ++i) {
        std::memcpy(&image.pixels[i * 3], &picture.pixels[i * 4], 3);
      }
    } else {
      image.pixels = picture.pixels;
    }
  }
  image.depth = depth;
  image.width = std::uint16_t(picture.width);
  image.height = std::uint16_t(picture.height);
  ElgEncodeStats counts;
  const std::vector<std::uint8_t> elg = EncodeElg(image, variant, &counts);
  WriteWholeFileOrFail(files[1], elg);
  if (stats) {
    std::printf("%u x %u, %u bits, %zu bytes\n", picture.width, picture.height, depth,
                elg.size());
    // One line per command form, by its enum index, with counts summed over all planes.
    for (std::size_t c = 0; c < counts.uses.size(); ++c) {
      std::printf("  form %2zu: %llu\n", c, static_cast<unsigned long long>(counts.uses[c]));
    }
  }
  return 0;
}

// The picture the file `path` holds in `data`, through the engine's own
// decoder: 0, or the decoder's code for a file it refuses.
std::int32_t DecodeElg(const std::string& path, const std::vector<std::uint8_t>& data, ElgDecoder::Header* header,
                       Canvas* canvas) {
  // The header is parsed first so its depth can ask for an indexed decode and its size can name
  // the picture if memory runs out.
  const std::int32_t code = ElgDecoder::ParseHeader(data.data(), data.size(), header);
  if (code != 0) return code;
  ElgDecoder decoder;
  try {
    return decoder.DecodeInto(data.data(), data.size(), &Canvas::Allocate, canvas, header->depth == 8, nullptr,
                              nullptr);
  } catch (const std::bad_alloc&) {
    throw ToolFailure(path, "no memory for a picture of " + std::to_string(header->width) + " x " +
                                std::to_string(header->height));
  }
}

int Decode(const std::string& in, const std::string& out) {
  const std::vector<std::uint8_t> data = ReadWholeFileOrFail(in);
  ElgDecoder::Header header;
  Canvas canvas;
  const std::int32_t code = DecodeElg(in, data, &header, &canvas);
  if (code != 0) {
    std::fprintf(stderr, "elg: %s: not a valid ELG picture (code %d)\n", in.c_str(), code);
    return 1;
  }
  PngPicture picture;
  picture.width = canvas.width;
  picture.height = canvas.height;
  // The PNG layout follows the depth: 8 bits indexed, 32 with alpha, 24 without.
  picture.indexed = header.depth == 8;
  picture.hasAlpha = header.depth == 32;
  picture.pixels = std::move(canvas.pixels);
  picture.palette = std::move(canvas.palette);
  std::string error;
  if (!WritePng(out, picture, &error)) {
    std::fprintf(stderr, "elg: %s: %s\n", out.c_str(), error.c_str());
    return 1;
  }
  return 0;
}

// The header of a picture the decoder takes whole; a file whose header
// reads but whose pixels do not (cut, damaged) is refused as decode
// refuses it.
int Info(const std::string& in) {
  const std::vector<std::uint8_t> data = ReadWholeFileOrFail(in);
  ElgDecoder::Header h;
  Canvas canvas;
  const std::int32_t code = DecodeElg(in, data, &h, &canvas);
  if (code != 0) {
    std::fprintf(stderr, "elg: %s: not an ELG picture (code %d)\n", in.c_str(), code);
    return 1;
  }
  std::printf("%u x %u, %u bits, offset (%d, %d), %llu chunk bytes\n", h.width, h.height,
              h.depth, h.offsetX, h.offsetY, static_cast<unsigned long long>(h.chunksSize));
  return 0;
}

int Run(int argc, char** argv) {
  // encode takes every remaining argument; decode and info need exactly their file names,
  // otherwise usage is shown.
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  if (command == "encode") return Encode(argc - 2, argv + 2);
  if (command == "decode" && argc == 4) return Decode(argv[2], argv[3]);
  if (command == "info" && argc == 3) return Info(argv[2]);
  return Usage();
}

}  // namespace

int main(int argc, char** argv) {
  return RunTool("elg", [&] { return Run(argc, argv); });
}
