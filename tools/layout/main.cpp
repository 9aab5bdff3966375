// layout: writes LGM layouts and LAD animations from the command line and
// shows what the engine's readers make of LGM, LAG and LAD files.
//
//   layout lgm OUT [--control] [--base NAME] PART...
//       PART = name:kind:x:y:alpha:visible[:width:height:flag]
//   layout lad OUT SEQUENCES --size WxH [--pool FILE] [--name TEXT:V1:V2]... FRAME...
//       FRAME = name:value:x:y:poolOffset; WxH the frame picture's size
//   layout lag OUT SEQUENCES [--values A:B] [--skip N] [--frame a:b:c:d]...
//              [--picture FILE:keyX:keyY]... [--pattern WxH:keyX:keyY]...
//       --pattern embeds a generated 32-bit ELG picture of that size.
//   layout show FILE
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "elg/ElgWriter.h"
#include "layout/LayoutWords.h"
#include "layout/LayoutWriter.h"
#include "NumberArgument.h"
#include "ToolFiles.h"
#include "resource/BmpDecoder.h"
#include "resource/ElgDecoder.h"
#include "resource/LadAnimation.h"
#include "resource/LagAnimation.h"
#include "resource/LgmFile.h"

namespace {

using namespace orrivel;
using namespace orrivel::tools;

// Every refusal of the command words ends here, so bad words exit with status 2.
int Usage() {
  std::fprintf(stderr,
               "usage: layout lgm OUT [--control] [--base NAME] name:kind:x:y:alpha:visible[:w:h:flag]...\n"
               "       layout lad OUT SEQUENCES --size WxH [--pool FILE] [--name TEXT:V1:V2]... name:value:x:y:offset...\n"
               "       layout lag OUT SEQUENCES [--values A:B] [--skip N] [--frame a:b:c:d]...\n"
               "                  [--picture FILE:keyX:keyY]... [--pattern WxH:keyX:keyY]...\n"
               "       layout show FILE\n");
  return 2;
}

// The numbers of one argument's fields, each within its range; false (told
// on standard error) when one does not read.
struct FieldRange {
  long long low, high;
};
// The ranges match the fields they fill: unsigned byte, signed 16 bits, unsigned 16 bits and
// signed 32 bits.
constexpr FieldRange kByte{0, 255}, kShort{INT16_MIN, INT16_MAX}, kWord{0, UINT16_MAX}, kInt{INT32_MIN, INT32_MAX};

// Unlike the ReadField of LayoutWords, this one reports at once on standard error, prefixed by the
// whole argument.
bool ReadField(const std::string& argument, const std::string& field, FieldRange range, long long* out) {
  if (ReadNumberArgument(field, range.low, range.high, out)) return true;
  std::fprintf(stderr, "layout: %s: %s\n", argument.c_str(), NumberRefusal(field, range.low, range.high).c_str());
  return false;
}

int WriteLgmCommand(int argc, char** argv) {
  LgmDocument document;
  LgmForm form = LgmForm::kSprite;
  // argv[1] is the command and argv[2] the output path, so words start at 3. --control may come
  // anywhere and switches the form of every part. A --base given twice keeps the last name.
  for (int i = 3; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--control")) {
      form = LgmForm::kControl;
    } else if (!std::strcmp(argv[i], "--base") && i + 1 < argc) {
      document.baseName = argv[++i];
    } else {
      const auto f = SplitFields(argv[i]);
      // Six fields leave width, height and flag at their default 0. A --base given as the last
      // word lands here as one field and ends in the usage.
      if (f.size() != 6 && f.size() != 9) return Usage();
      // kind, x, y, alpha, visible, width, height, flag
      const FieldRange ranges[] = {kByte, kShort, kShort, kByte, kByte, kShort, kShort, kByte};
      long long v[8] = {};
      // Field 0 is the name and is not read as a number, so range k-1 belongs to field k.
      for (size_t k = 1; k < f.size(); ++k)
        if (!ReadField(argv[i], f[k], ranges[k - 1], &v[k - 1])) return 2;
      LgmPartRecord part;
      part.name = f[0];
      part.kind = uint8_t(v[0]);
      part.x = int16_t(v[1]);
      part.y = int16_t(v[2]);
      part.alpha = uint8_t(v[3]);
      part.visible = uint8_t(v[4]);
      // In the sprite form the writer still drops the size of a kind-0 part, and writes zeros for
      // a six-field part of any other kind.
      if (f.size() == 9) {
        part.width = int16_t(v[5]);
        part.height = int16_t(v[6]);
        part.flag = uint8_t(v[7]);
      }
      document.parts.push_back(part);
    }
  }
  WriteWholeFileOrFail(argv[2], WriteLgm(document, form));
  return 0;
}

int WriteLadCommand(int argc, char** argv) {
  LadDocument document;
  std::string error;
  // Passes the words after the output name. Run guarantees argc is at least 3, so the list may be
  // empty; it is then refused as a missing sequence count.
  if (!LadFromWords(std::vector<std::string>(argv + 3, argv + argc), &document, &error)) {
    std::fprintf(stderr, "layout lad: %s\n", error.c_str());
    return Usage();
  }
  // Words that each read can still make an animation the engine refuses
  // (more sequences than the frames close): it is told, not written.
  const std::vector<uint8_t> bytes = WriteLad(document);
  // The bytes are read back through the engine's LadAnimation, and only a result of 0 lets them
  // reach the output path.
  LadAnimation check;
  if (const int code = check.LoadFromMemory(bytes.data(), bytes.size()); code != 0) {
    std::fprintf(stderr, "layout lad: %s: the engine's reader would refuse these words (code %d)\n", argv[2], code);
    return 2;
  }
  WriteWholeFileOrFail(argv[2], bytes);
  return 0;
}

// Surfaces that take any picture bytes without decoding them, for `show`.
class PictureSizes : public SurfaceFactoryPort {
 public:
  // Every surface reports 0 by 0 at 32 bits and returns 0 from LoadImageFromMemory whatever the
  // bytes. Loading by path returns 2, and sized creation gives nullptr. A LAG read with these
  // surfaces therefore only locates its pictures.
  class Placeholder : public SurfacePort {
   public:
    int32_t GetWidth() const override { return 0; }
    int32_t GetHeight() const override { return 0; }
    int32_t GetBitCount() const override { return 32; }
    int32_t LoadImageFromMemory(const uint8_t*, uint64_t, bool) override { return 0; }
    int32_t LoadImage(std::string_view, bool) override { return 2; }
    void FreeImage() override {}
    void SetAlphaFlag(bool) override {}
    int SetColorKeyAt(int32_t, int32_t) override { return 0; }
    int SetColorKeyRgb(uint8_t, uint8_t, uint8_t) override { return 0; }
    uint32_t GetColorKey() const override { return kNoColorKey; }
    int32_t GetUserValue1() const override { return 0; }
    int32_t GetUserValue2() const override { return 0; }
  };
  std::unique_ptr<SurfacePort> CreateSurface() override { return std::make_unique<Placeholder>(); }
  std::unique_ptr<SurfacePort> CreateSurface(int32_t, int32_t, int32_t) override { return nullptr; }
};

// A 32-bit picture with a gradient and a varying alpha.
std::vector<uint8_t> PatternElg(uint16_t width, uint16_t height) {
  ElgImage image;
  image.width = width;
  image.height = height;
  for (uint32_t y = 0; y < height; ++y) {
    // Writes four bytes per pixel, each cut to 8 bits, so the first two bytes wrap every 32
    // pixels: x = 33 gives 264, stored as 8. At the largest pattern, 4096 by 4096, this makes 64
    // MiB of pixels.
    for (uint32_t x = 0; x < width; ++x) image.pixels.insert(image.pixels.end(), {uint8_t(x * 8), uint8_t(y * 8), 0x40, uint8_t(x ^ y)});
  }
  return EncodeElg(image, ElgHeaderVariant::kDepthOnly);
}

template <class Allocate>
bool DecodesWhole(const std::vector<uint8_t>& bytes, Allocate allocate, void* pixels) {
  ElgDecoder::Header header;
  // An input whose ELG header parses is decoded only as ELG; otherwise it must have a bitmap
  // layout. The flag passed is whether the ELG depth is 8, or for a bitmap whether it has fewer
  // than 16 bits per pixel. Either way, true needs the decoder's result 0.
  if (ElgDecoder::ParseHeader(bytes.data(), bytes.size(), &header) == 0) {
    ElgDecoder decoder;
    return decoder.DecodeInto(bytes.data(), bytes.size(), allocate, pixels, header.depth == 8, nullptr, nullptr) == 0;
  }
  BmpDecoder::Layout layout;
  if (BmpDecoder::ReadLayout(bytes.data(), bytes.size(), &layout) != 0) return false;
  BmpDecoder bmp;
  return bmp.DecodeInto(bytes.data(), bytes.size(), allocate, pixels, layout.header.bitCount < 16, nullptr, nullptr) == 0;
}

// Whether the engine's decoders take `bytes` whole as an ELG picture or a
// bitmap (a LAG's pictures are one or the other).
bool IsPicture(const std::vector<uint8_t>& bytes) {
  struct Pixels {
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> palette = std::vector<uint8_t>(1024, 0);
    // Sets the pitch to width times whole bytes per pixel and zeroes pitch times height bytes. A
    // requested palette points at the 1024 zero bytes held alongside.
    static uint8_t* Allocate(int32_t w, int32_t h, int32_t bits, bool, int32_t* pitch, uint8_t** pal, void* user) {
      auto* p = static_cast<Pixels*>(user);
      *pitch = w * (bits / 8);
      if (pal) *pal = p->palette.data();
      p->bytes.assign(size_t(*pitch) * size_t(h), 0);
      return p->bytes.data();
    }
  } pixels;
  try {
    return DecodesWhole(bytes, &Pixels::Allocate, &pixels);
  } catch (const std::bad_alloc&) {
    return false;  // a size no picture of an animation has
  }
}

int WriteLagCommand(int argc, char** argv) {
  // argv[3] is SEQUENCES, which may be 0 here, unlike the 1 to 65535 that lad takes.
  if (argc < 4) return Usage();
  LagDocument document;
  long long sequences = 0;
  if (!ReadField("SEQUENCES", argv[3], kWord, &sequences)) return 2;
  document.SetSequenceCount(uint16_t(sequences));
  // A generated pattern is kept small; skipped bytes stay within 16 MiB.
  constexpr FieldRange kPatternSide{1, 4096}, kSkipped{0, 1 << 24};
  for (int i = 4; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if (!std::strcmp(argv[i], "--values") && hasValue) {
      const std::string argument = argv[++i];
      const auto f = SplitFields(argument);
      if (f.size() != 2) return Usage();
      long long a = 0, b = 0;
      if (!ReadField(argument, f[0], kWord, &a) || !ReadField(argument, f[1], kWord, &b)) return 2;
      // --values fills header words 0 and 1; given twice, the last wins.
      document.header[0] = uint16_t(a);
      document.header[1] = uint16_t(b);
    } else if (!std::strcmp(argv[i], "--skip") && hasValue) {
      long long skipped = 0;
      if (!ReadField("--skip", argv[++i], kSkipped, &skipped)) return 2;
      // --skip N writes N zero bytes after the header; given twice, the last wins.
      document.skipped.assign(size_t(skipped), 0);
    } else if (!std::strcmp(argv[i], "--frame") && hasValue) {
      const std::string argument = argv[++i];
      const auto f = SplitFields(argument);
      if (f.size() != 4) return Usage();
      long long v[4] = {};
      for (size_t k = 0; k < 4; ++k)
        if (!ReadField(argument, f[k], kInt, &v[k])) return 2;
      document.frames.push_back({int32_t(v[0]), int32_t(v[1]), int32_t(v[2]), int32_t(v[3])});
    } else if ((!std::strcmp(argv[i], "--picture") || !std::strcmp(argv[i], "--pattern")) && hasValue) {
      // Both options start with "--p"; the next two characters, "pa" against "pi", tell them
      // apart.
      const bool pattern = argv[i][2] == 'p' && argv[i][3] == 'a';
      const std::string argument = argv[++i];
      const auto f = SplitFields(argument);
      if (f.size() != 3) return Usage();
      LagPictureRecord picture;
      long long keyX = 0, keyY = 0;
      // The keys are read for both options before the picture itself, so a bad key is refused even
      // for a pattern.
      if (!ReadField(argument, f[1], kShort, &keyX) || !ReadField(argument, f[2], kShort, &keyY)) return 2;
      picture.keyX = int16_t(keyX);
      picture.keyY = int16_t(keyY);
      if (pattern) {
        // Splits at the first 'x'. Each side must be 1 to 4096.
        const size_t x = f[0].find('x');
        if (x == std::string::npos) return Usage();
        long long width = 0, height = 0;
        if (!ReadField(argument, f[0].substr(0, x), kPatternSide, &width) ||
            !ReadField(argument, f[0].substr(x + 1), kPatternSide, &height))
          return 2;
        picture.file = PatternElg(uint16_t(width), uint16_t(height));
      } else {
        picture.file = ReadWholeFileOrFail(f[0]);
        // A file the decoders refuse exits with 1, not the usage status 2.
        if (!IsPicture(picture.file)) {
          std::fprintf(stderr, "layout: %s: not an ELG picture or a bitmap the engine decodes\n", f[0].c_str());
          return 1;
        }
      }
      document.pictures.push_back(std::move(picture));
    } else {
      // Unlike lgm and lad, an unknown word here is refused rather than read as a record.
      return Usage();
    }
  }
  WriteWholeFileOrFail(argv[2], WriteLag(document));
  return 0;
}

// Plain function pointers over a void* let the capture-free lambdas of LAD and LAG share one
// printer. Start and end are asked for each index below count.
void ShowSequences(int32_t count, int32_t (*start)(const void*, int32_t), int32_t (*end)(const void*, int32_t),
                   const void* animation) {
  for (int32_t s = 0; s < count; ++s) {
    std::printf("sequence %d: frames %d to %d\n", s, start(animation, s), end(animation, s));
  }
}

// A file the reader refuses is told on standard error too.
int Refused(const char* path, int code) {
  // Returns the reader's code as the exit status, so 0 means the reader took the file. The listing
  // is printed before this, even for a refused file.
  if (code != 0) std::fprintf(stderr, "layout: %s: the engine's reader refuses it (code %d)\n", path, code);
  return code;
}

int ShowCommand(const char* path) {
  const std::vector<uint8_t> bytes = ReadWholeFileOrFail(path);
  // The magic is compared over four bytes, NUL included, matching what the writers emit. Files
  // shorter than four bytes fall through to the last message.
  if (bytes.size() >= 4 && !std::memcmp(bytes.data(), "LGM", 4)) {
    LgmFile file;
    // A file written with --control is still read here with the sprite record form.
    const int code = ParseLgm(bytes.data(), bytes.size(), LgmRecordForm::kSprite, &file);
    std::printf("LGM (read as sprites): code %d, base \"%s\", %zu parts\n", code, file.baseName.c_str(),
                file.parts.size());
    for (const LgmPart& part : file.parts) {
      std::printf("  %s kind %u at %d,%d alpha %u visible %u", part.name.c_str(), part.kind, part.x, part.y,
                  part.alpha, part.visible);
      if (part.hasSize) std::printf(" size %dx%d flag %u", part.width, part.height, part.flag);
      std::printf("\n");
    }
    return Refused(path, code);
  }
  if (bytes.size() >= 4 && !std::memcmp(bytes.data(), "LAD", 4)) {
    LadAnimation lad;
    const int code = lad.LoadFromMemory(bytes.data(), bytes.size());
    // Reads header words little-endian from bytes at and at+1, so word(0) and word(2) are the
    // frame width and height.
    const auto word = [&lad](size_t at) { return unsigned(lad.Header()[at] | lad.Header()[at + 1] << 8); };
    std::printf("LAD: code %d, frame %ux%u, %u frames with the sentinel, %u names, pool %zu bytes, longest %u\n",
                code, word(0), word(2), lad.FrameCount(), lad.NameCount(), lad.Pool().size(), lad.LongestSequence());
    ShowSequences(
        lad.SequenceCount(), [](const void* a, int32_t s) { return static_cast<const LadAnimation*>(a)->GetSequenceStart(s); },
        [](const void* a, int32_t s) { return static_cast<const LadAnimation*>(a)->GetSequenceEnd(s); }, &lad);
    return Refused(path, code);
  }
  if (bytes.size() >= 4 && !std::memcmp(bytes.data(), "LAG", 4)) {
    // Pictures are only located here, not decoded.
    PictureSizes sizes;
    LagAnimation lag(&sizes);
    const int code = lag.LoadFromMemory(bytes.data(), bytes.size(), false);
    std::printf("LAG: code %d, values %u %u, %u frames with the sentinel, %u pictures (not decoded)\n", code,
                lag.ValueA(), lag.ValueB(), lag.FrameCount(), lag.PictureCount());
    ShowSequences(
        lag.SequenceCount(), [](const void* a, int32_t s) { return static_cast<const LagAnimation*>(a)->GetSequenceStart(s); },
        [](const void* a, int32_t s) { return static_cast<const LagAnimation*>(a)->GetSequenceEnd(s); }, &lag);
    return Refused(path, code);
  }
  std::fprintf(stderr, "layout: %s: not an LGM, LAG or LAD file\n", path);
  return 1;
}

int Run(int argc, char** argv) {
  // The writing commands need at least the output path; show takes exactly one file.
  if (argc >= 3 && !std::strcmp(argv[1], "lgm")) return WriteLgmCommand(argc, argv);
  if (argc >= 3 && !std::strcmp(argv[1], "lad")) return WriteLadCommand(argc, argv);
  if (argc >= 3 && !std::strcmp(argv[1], "lag")) return WriteLagCommand(argc, argv);
  if (argc == 3 && !std::strcmp(argv[1], "show")) return ShowCommand(argv[2]);
  return Usage();
}

}  // namespace

int main(int argc, char** argv) {
  return RunTool("layout", [&] { return Run(argc, argv); });
}
