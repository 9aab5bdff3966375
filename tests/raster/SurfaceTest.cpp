/*
 * Exercises the Surface pixel buffer: creation and its refusals, fills that record dirty
 * rectangles in the region, brightness, depth conversion, loading and writing pictures through an
 * image loader manager, and drawing through a loaded pixel-operation library. Every fixture
 * rebuilds the blend tables first, because brightness expectations index ProductTable. The loading
 * fixture swaps in a temporary base folder, its own archive manager and loader, writes and mounts
 * an LPK archive of three ELG pictures built by MakeElg, and restores the previous globals in
 * TearDown. ElgPixel recomputes, by the same formula MakeElg uses, the colour each picture pixel
 * should show, so loads are checked pixel by pixel. The library tests draw identical random pixels
 * once by the engine and once through the library, then compare rows byte for byte.
 */
#include "raster/Surface.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "../resource/TempFolder.h"
#include "elg/ElgWriter.h"
#include "lpk/LpkWriter.h"
#include "raster/BlendTables.h"
#include "raster/KernelFlags.h"
#include "raster/PixelOpEntries.h"
#include "raster/PixelOpLibrary.h"
#include "raster/SurfaceDrawing.h"
#include "raster/pixelops/LibraryCallCount.h"
#include "resource/ArchiveManager.h"
#include "resource/BaseFolder.h"
#include "resource/ImageLoaderManager.h"
#include "resource/LpkSettings.h"

namespace orrivel {
namespace {

// Base fixture; SurfaceLoadingTest derives from it, so the loading tests also get the tables.
class SurfaceTest : public ::testing::Test {
 protected:
  // BuildBlendTables fills ProductTable, which the brightness tests read to build their expected
  // pixels.
  void SetUp() override { BuildBlendTables(); }
};

TEST_F(SurfaceTest, CreationRefusalsAndLikeCopies) {
  Surface s;
  // Only 8 and 32 bits are accepted: 16 and 24 bits return 1, and no bits are left allocated.
  EXPECT_EQ(s.Create(4, 4, 16, Surface::kWithRegion), 1);
  EXPECT_EQ(s.Create(4, 4, 24, 0), 1);
  EXPECT_EQ(s.GetBits(), nullptr);
  // A zero width is refused with a different code, 2.
  EXPECT_EQ(s.Create(0, 4, 32, 0), 2);
  ASSERT_EQ(s.Create(5, 3, 8, Surface::kWithRegion | Surface::kWithDeviceContext), 0);
  ASSERT_NE(s.Region(), nullptr);
  EXPECT_EQ(s.Region()->Count(), 0);
  // A fresh region is empty and a new surface is not marked changed.
  EXPECT_FALSE(s.Changed());
  // Rows round up to a multiple of four bytes: 5 one-byte pixels give a pitch of 8.
  EXPECT_EQ(s.GetPitch(), 8);
  const uint32_t pal[2] = {0x00010203u, 0x00040506u};
  s.SetPalette(pal, 2, 2, 0);
  s.SetPixel(4, 2, 1);
  // The colour key is taken from the pixel at (4, 2), which holds index 1, as checked on the copy
  // below.
  s.SetColorKeyAt(4, 2);
  s.SetUserValue1(7);
  s.SetHasAlpha(true);
  // Like the source: device context and region follow it.
  Surface like;
  // kLikeSource copies pixels, palette, colour key, user value and alpha flag along with the
  // device context and region.
  ASSERT_EQ(like.CreateLike(&s, Surface::kLikeSource), 0);
  EXPECT_TRUE(like.IsSection());
  EXPECT_NE(like.Region(), nullptr);
  EXPECT_EQ(like.GetPixel(4, 2), 1u);
  EXPECT_EQ(like.GetPalette()[1], 0x00040506u);
  EXPECT_EQ(like.GetColorKey(), 1u);
  EXPECT_EQ(like.GetUserValue1(), 7);
  EXPECT_TRUE(like.HasAlpha());
  // Other flags keep only the device-context bit; a source without region
  // gives a copy without one.
  Surface bare, copy;
  ASSERT_EQ(bare.Create(2, 2, 32, 0), 0);
  ASSERT_EQ(copy.CreateLike(&bare, Surface::kLikeSource), 0);
  EXPECT_EQ(copy.Region(), nullptr);
  ASSERT_EQ(copy.CreateLike(&s, Surface::kWithRegion | Surface::kWithDeviceContext), 0);
  // s has a region, yet this copy gets none.
  EXPECT_EQ(copy.Region(), nullptr);
  EXPECT_TRUE(copy.IsSection());
  Surface none;
  // A source without bits is refused with 1, and so is a null source.
  EXPECT_EQ(copy.CreateLike(&none, 0), 1);
  EXPECT_EQ(copy.CreateLike(nullptr, 0), 1);
  // Row table and release.
  EXPECT_EQ(none.BuildRowTable(), 1);
  ASSERT_EQ(s.BuildRowTable(), 0);
  // Row 2 starts two pitches in: 2 × 8 = 16 bytes past the bits.
  EXPECT_EQ(s.RowTable()[2], s.GetBits() + 16);
  // FreeBuffers drops the bits and the region and clears the alpha and changed flags.
  s.FreeBuffers();
  EXPECT_EQ(s.GetBits(), nullptr);
  EXPECT_EQ(s.Region(), nullptr);
  EXPECT_FALSE(s.HasAlpha() || s.Changed());
}

TEST_F(SurfaceTest, FillsPixelsAndPaletteMarkWhatChanged) {
  Surface s;
  ASSERT_EQ(s.Create(10, 8, 32, Surface::kWithRegion), 0);
  // The 5×4 box at (-2, -2) is cut at the image edges to x 0..3, y 0..2, and that cut box is the
  // single rectangle the region records.
  EXPECT_TRUE(s.FillRgbBox(-2, -2, 5, 4, 1, 2, 3));
  // The colour packs as r << 16 | g << 8 | b with a zero alpha byte.
  EXPECT_EQ(s.GetPixel(2, 1), 0x010203u);
  EXPECT_EQ(s.Region()->Rects(), std::vector<Rect>{(Rect{0, 0, 3, 2})});
  EXPECT_TRUE(s.Changed());
  // Reset so the next checks see only rectangles marked after this point.
  s.Region()->Reset();
  const Rect clip{2, 2, 6, 6};
  s.SetClipRect(&clip);
  // A null rectangle fills the clip rectangle, so the region receives exactly clip.
  EXPECT_TRUE(s.FillRect(0xAA000000u, nullptr));
  EXPECT_EQ(s.Region()->Rects(), std::vector<Rect>{clip});
  // Only the colour bytes change; the 0xAA alpha written by FillRect stays.
  EXPECT_TRUE(s.FillColorKeepAlpha(0x11, 0x22, 0x33, nullptr));
  EXPECT_EQ(s.GetPixel(3, 3), 0xAA112233u);
  const Rect away{8, 8, 9, 9};
  // A rectangle lying outside the clip rectangle gives false and draws nothing.
  EXPECT_FALSE(s.FillColorKeepAlpha(1, 1, 1, &away));
  // A box entirely past the image edges gives false.
  EXPECT_FALSE(s.FillBox(20, 20, 2, 2, 5));
  // Boxes whose far edge lies beyond the 32-bit range hold it there.
  EXPECT_FALSE(s.FillBox(INT32_MAX - 1, 0, 10, 2, 5));
  s.SetClipRect(nullptr);
  // With the clip cleared, a box from (-4, 7) of maximal size is held at the image edges and still
  // fills row 7 out to the last column.
  EXPECT_TRUE(s.FillRgbBox(-4, 7, INT32_MAX, INT32_MAX, 9, 9, 9));
  EXPECT_EQ(s.GetPixel(9, 7), 0x090909u);
  // Pixels: only inside, only 8 and 32 bits.
  s.Region()->Reset();
  // SetPixel returns 1 when it writes and 0 outside; on 32 bits all four bytes are stored, alpha
  // included.
  EXPECT_EQ(s.SetPixel(9, 7, 0x12345678u), 1);
  EXPECT_EQ(s.SetPixel(10, 0, 1), 0);
  EXPECT_EQ(s.SetPixel(0, -1, 1), 0);
  EXPECT_EQ(s.GetPixel(9, 7), 0x12345678u);
  // A single pixel write marks only its one-pixel rectangle.
  EXPECT_EQ(s.Region()->Rects(), std::vector<Rect>{(Rect{9, 7, 10, 8})});
  // Palette entries mark the whole surface only when applied.
  Surface p;
  ASSERT_EQ(p.Create(4, 4, 8, Surface::kWithRegion), 0);
  EXPECT_FALSE(p.SetPaletteEntry(1, 5, true));  // no palette yet
  // A null palette with zero counts still creates a palette, returning 0.
  ASSERT_EQ(p.SetPalette(nullptr, 0, 0, 0), 0);
  p.Region()->Reset();
  // Cleared so the next check shows that an unapplied entry leaves the surface unmarked.
  p.ClearChanged();
  EXPECT_TRUE(p.SetPaletteEntry(1, 0x00FF0000u, false));
  EXPECT_FALSE(p.Changed());
  EXPECT_EQ(p.Region()->Count(), 0);
  // With the apply flag true, the whole 4×4 surface is marked.
  EXPECT_TRUE(p.FillPalette(0x00112233u, true));
  EXPECT_EQ(p.Region()->Rects(), std::vector<Rect>{(Rect{0, 0, 4, 4})});
  Surface wide;
  ASSERT_EQ(wide.Create(2, 2, 32, 0), 0);
  // The 32-bit surface has no palette, so the copy returns false.
  EXPECT_FALSE(p.CopyPalette(&wide));
}

TEST_F(SurfaceTest, Brightness) {
  Surface s;
  ASSERT_EQ(s.Create(4, 2, 32, Surface::kWithRegion), 0);
  s.FillRect(0x80A05010u, nullptr);
  s.Region()->Reset();
  s.ClearChanged();
  // 255 is the neutral level: pixels are unchanged, yet the call still succeeds.
  EXPECT_TRUE(s.SetBrightness(255, nullptr));
  EXPECT_EQ(s.GetPixel(0, 0), 0x80A05010u);
  // Levels above 510 are refused.
  EXPECT_FALSE(s.SetBrightness(511, nullptr));
  const Rect left{0, 0, 2, 2};
  // Level 128 maps each colour byte through ProductTable[128] inside left only; the alpha byte
  // keeps 0x80.
  EXPECT_TRUE(s.SetBrightness(128, &left));
  EXPECT_EQ(s.GetPixel(1, 1), 0x80000000u | uint32_t(ProductTable[128][0xA0]) << 16 |
                                  uint32_t(ProductTable[128][0x50]) << 8 | ProductTable[128][0x10]);
  EXPECT_EQ(s.GetPixel(2, 0), 0x80A05010u);
  EXPECT_EQ(s.Region()->Rects(), std::vector<Rect>{left});
  // 510 saturates every colour byte to 0xFF while alpha is kept.
  EXPECT_TRUE(s.SetBrightness(510, nullptr));
  EXPECT_EQ(s.GetPixel(3, 0), 0x80FFFFFFu);
  // 8 bits: the palette from the saved one; no rectangle.
  Surface p;
  ASSERT_EQ(p.Create(2, 2, 8, Surface::kWithRegion), 0);
  EXPECT_FALSE(p.SetBrightness(100, nullptr));  // no palette
  const uint32_t pal[2] = {0x7F804020u, 0x00FFFFFFu};
  p.SetPalette(pal, 2, 2, 0);
  // On 8 bits brightness applies to the palette only, so a rectangle is refused.
  EXPECT_FALSE(p.SetBrightness(100, &left));
  ASSERT_TRUE(p.SetBrightness(128, nullptr));
  const std::vector<uint32_t> once(p.GetPalette(), p.GetPalette() + 256);
  // Applying 128 twice gives the same palette as once, so each call starts from the saved palette,
  // not the current one.
  ASSERT_TRUE(p.SetBrightness(128, nullptr));
  EXPECT_EQ(std::vector<uint32_t>(p.GetPalette(), p.GetPalette() + 256), once);
  EXPECT_EQ(once[0], 0x7F000000u | uint32_t(ProductTable[128][0x80]) << 16 |
                         uint32_t(ProductTable[128][0x40]) << 8 | ProductTable[128][0x20]);
  // Above 255 the level k = 300 − 255 = 45 scales each byte by ProductTable[210] and then adds 45;
  // the 0x7F alpha byte is kept.
  ASSERT_TRUE(p.SetBrightness(300, nullptr));
  const uint32_t k = 45;
  EXPECT_EQ(p.GetPalette()[0], 0x7F000000u | (ProductTable[255 - k][0x80] + k) << 16 |
                                   (ProductTable[255 - k][0x40] + k) << 8 | (ProductTable[255 - k][0x20] + k));
  // Returning to 255 restores the saved palette exactly.
  ASSERT_TRUE(p.SetBrightness(255, nullptr));
  EXPECT_EQ(p.GetPalette()[0], pal[0]);
  EXPECT_EQ(p.GetPalette()[1], pal[1]);
}

TEST_F(SurfaceTest, ConvertDepthKeepsTheRegion) {
  Surface s;
  ASSERT_EQ(s.Create(3, 2, 8, Surface::kWithRegion), 0);
  // Converting to the current depth, or to 16 bits, returns 2.
  EXPECT_EQ(s.ConvertDepth(8), 2);
  EXPECT_EQ(s.ConvertDepth(16), 2);
  const uint32_t pal[3] = {0xFF000000u, 0xAA112233u, 0x55445566u};
  s.SetPalette(pal, 3, 3, 0);
  s.SetPixel(1, 0, 1);
  s.SetPixel(2, 1, 2);
  s.SetColorKeyAt(2, 1);
  DirtyRegion* region = s.Region();
  region->Reset();
  // 8 to 32 bits keeps the same region object and marks the whole 3×2 surface.
  ASSERT_EQ(s.ConvertDepth(32), 0);
  EXPECT_EQ(s.Region(), region);
  EXPECT_EQ(region->Rects(), std::vector<Rect>{(Rect{0, 0, 3, 2})});
  EXPECT_TRUE(s.Changed());
  EXPECT_EQ(s.GetBitsPerPixel(), 32);
  EXPECT_EQ(s.GetPixel(1, 0), 0x00112233u);  // alpha byte 0
  // The key, an index, becomes its palette colour with the alpha byte cleared.
  EXPECT_EQ(s.GetColorKey(), 0x00445566u);
  // A 32-bit surface keeps no palette.
  EXPECT_EQ(s.GetPalette(), nullptr);
  ASSERT_EQ(s.ConvertDepth(8), 0);
  // Back on 8 bits each pixel is the grey level (29·b + 150·g + 77·r) >> 8; for 0x112233 that is
  // (1479 + 5100 + 1309) >> 8 = 30.
  EXPECT_EQ(s.GetPixel(1, 0), (29u * 0x33 + 150u * 0x22 + 77u * 0x11) >> 8);
  // The key is dropped rather than converted to a grey level.
  EXPECT_EQ(s.GetColorKey(), kNoColorKey);
  // Pitch 4: three one-byte pixels rounded up to four.
  EXPECT_EQ(s.GetPitch(), 4);
  // Without a palette the indices are grey levels.
  ASSERT_EQ(s.ConvertDepth(32), 0);
  // Grey level 30 becomes 0x1E1E1E.
  EXPECT_EQ(s.GetPixel(1, 0), 0x00010101u * ((29u * 0x33 + 150u * 0x22 + 77u * 0x11) >> 8));
  Surface empty;
  // A surface without bits cannot convert and returns 1.
  EXPECT_EQ(empty.ConvertDepth(32), 1);
}

// --- pictures ----------------------------------------------------------------------------

std::vector<uint8_t> MakeElg(uint32_t depth, uint16_t w, uint16_t h, tools::ElgHeaderVariant variant) {
  tools::ElgImage image;
  image.depth = depth;
  image.width = w;
  image.height = h;
  // These offsets come back as user values 1 and 2 when the picture loads.
  image.offsetX = 3;
  image.offsetY = -4;
  // One chunk, which the chunked variant hands over as attached data.
  image.chunks = {{2, {9, 8, 7}}};
  const uint32_t bytes = depth / 8;
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      for (uint32_t b = 0; b < bytes; ++b) image.pixels.push_back(uint8_t(x * 16 + y * 3 + b * 50));
  if (depth == 8) {
    for (int i = 0; i < 256; ++i) {
      // Entry i holds the bytes i, 255 − i, i / 2 and 0, which ElgPixel reads as blue, green, red.
      image.palette.insert(image.palette.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), 0});
    }
  }
  return tools::EncodeElg(image, variant);
}

// The pixel the pictures above carry at (x, y), as a 32-bit surface shows it.
uint32_t ElgPixel(uint32_t depth, uint32_t x, uint32_t y) {
  // Same byte formula as MakeElg.
  auto b = [&](uint32_t i) { return uint32_t(uint8_t(x * 16 + y * 3 + i * 50)); };
  if (depth == 8) {
    const uint32_t i = b(0);
    // An 8-bit picture shows the palette colour of index b(0): at (2, 1) index 35 gives red 17,
    // green 220, blue 35.
    return (i / 2) << 16 | (255 - i) << 8 | i;
  }
  // Byte 0 is blue and byte 2 red; only 32-bit pictures add an alpha byte.
  const uint32_t rgb = b(2) << 16 | b(1) << 8 | b(0);
  return depth == 32 ? rgb | b(3) << 24 : rgb;
}

class SurfaceLoadingTest : public SurfaceTest {
 protected:
  void SetUp() override {
    SurfaceTest::SetUp();
    // Reset so LPK settings changed by other tests do not carry over into the mount.
    ResetLpkSettings();
    // Each setter returns the previous value, which TearDown puts back.
    oldBase_ = SetBaseFolderForTest(folder_.Internal());
    oldArchives_ = SetArchiveManager(&archives_);
    archives_.RegisterLpkDecoder();
    loader_.RegisterBuiltInDecoders();
    // A limit of 0 makes loads decode by name; the first test raises the limit itself.
    loader_.SetCacheLimit(0);
    // Surface loads and writes through this static manager pointer.
    oldLoader_ = Surface::SetLoaderManager(&loader_);
    std::vector<tools::LpkWriterMember> members = {
        {"CG\\PIC32.ELG", MakeElg(32, 7, 5, tools::ElgHeaderVariant::kChunked), false, false},
        {"CG\\PIC24.ELG", MakeElg(24, 6, 4, tools::ElgHeaderVariant::kOffset), false, false},
        {"CG\\PIC8.ELG", MakeElg(8, 5, 3, tools::ElgHeaderVariant::kDepthOnly), false, false},
    };
    tools::LpkWriterOptions options;
    std::string error;
    // The archive must exist and mount before any test reads a picture.
    ASSERT_TRUE(tools::WriteLpkFile(folder_.HostPath("DATA.LPK"), options, members, &error)) << error;
    ASSERT_EQ(archives_.Mount("DATA.LPK", kNoMountId, false, true, nullptr), 0);
  }
  void TearDown() override {
    // Restored in reverse order of SetUp.
    Surface::SetLoaderManager(oldLoader_);
    SetArchiveManager(oldArchives_);
    SetBaseFolderForTest(oldBase_);
  }

  // Compares every pixel with ElgPixel; when alpha is not kept, only the three colour bytes take
  // part.
  void ExpectPicture(Surface& s, uint32_t depth, int w, int h, bool keepsAlpha) {
    ASSERT_EQ(s.GetWidth(), w);
    ASSERT_EQ(s.GetHeight(), h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint32_t want = ElgPixel(depth, uint32_t(x), uint32_t(y));
        if (!keepsAlpha) want &= 0x00FFFFFFu;
        ASSERT_EQ(s.GetPixel(x, y) & (keepsAlpha ? 0xFFFFFFFFu : 0x00FFFFFFu), want) << x << "," << y;
      }
  }

  testing::TempFolder folder_;
  ArchiveManager archives_;
  ImageLoaderManager loader_;
  std::string oldBase_;
  ArchiveManager* oldArchives_ = nullptr;
  ImageLoaderManager* oldLoader_ = nullptr;
};

TEST_F(SurfaceLoadingTest, PicturesFromAMountedArchive) {
  // Each check runs twice: decoding by name, then with the pictures already sitting in the cache.
  for (bool cached : {false, true}) {
    SCOPED_TRACE(cached ? "through the cache" : "decoded by name");
    loader_.SetCacheLimit(cached ? 16 : 0);
    if (cached) {
      // Fill the cache first, the way a preloaded picture sits there.
      for (const char* name : {"CG\\PIC32.ELG", "CG\\PIC24.ELG", "CG\\PIC8.ELG"}) {
        DecodedPicture* p = loader_.LoadPicture(name);
        ASSERT_NE(p, nullptr);
        // The reference is released so only the cache keeps the decoded picture.
        DecodedPicture::Release(p);
      }
    }
    const struct {
      const char* name;
      uint32_t depth;
      int w, h;
    } pictures[] = {{"cg\\pic32.elg", 32, 7, 5}, {"CG\\PIC24.ELG", 24, 6, 4}, {"CG\\PIC8.ELG", 8, 5, 3}};
    for (const auto& p : pictures) {
      SCOPED_TRACE(p.name);
      Surface s;
      // LoadImage yields 32 bits whatever the picture's depth.
      ASSERT_EQ(s.LoadImage(p.name, nullptr, 0, Surface::kWithRegion), 0);
      EXPECT_EQ(s.GetBitsPerPixel(), 32);
      ExpectPicture(s, p.depth, p.w, p.h, p.depth == 32);
      // Only the 32-bit picture sets the alpha flag.
      EXPECT_EQ(s.HasAlpha(), p.depth == 32);
      EXPECT_TRUE(s.Changed());
      EXPECT_EQ(s.Region()->Rects(), std::vector<Rect>{(Rect{0, 0, p.w, p.h})});
      // The depth-only header carries no offsets, so user values are checked for the other two
      // pictures only.
      if (p.depth != 8) {
        EXPECT_EQ(s.GetUserValue1(), 3);
        EXPECT_EQ(s.GetUserValue2(), -4);
      }
      // ConvertDepth keeps the region; the loaded picture stays marked.
      ASSERT_EQ(s.ConvertDepth(8), 0);
      EXPECT_EQ(s.Region()->Rects(), std::vector<Rect>{(Rect{0, 0, p.w, p.h})});
    }
    // The chunked picture hands its chunks over as attached data.
    Surface withData;
    ASSERT_EQ(withData.LoadImage("CG\\PIC32.ELG", nullptr, 0, 0), 0);
    // The chunk written by MakeElg arrives as attached data.
    EXPECT_GT(withData.AttachedSize(), 0u);
    // Indexed: 8 bits with the palette.
    Surface indexed;
    ASSERT_EQ(indexed.LoadImageIndexed("CG\\PIC8.ELG", nullptr, 0, Surface::kWithRegion), 0);
    EXPECT_EQ(indexed.GetBitsPerPixel(), 8);
    ASSERT_NE(indexed.GetPalette(), nullptr);
    // The index at (2, 1) is 2·16 + 1·3 = 35, stored as-is.
    EXPECT_EQ(indexed.GetPixel(2, 1), uint32_t(uint8_t(2 * 16 + 3)));
    // Palette entry 35 holds the colour ElgPixel gives for that pixel.
    EXPECT_EQ(indexed.GetPalette()[35] & 0x00FFFFFFu, ElgPixel(8, 2, 1));
    EXPECT_EQ(indexed.Region()->Rects(), std::vector<Rect>{(Rect{0, 0, 5, 3})});
    Surface missing;
    // A missing name fails and leaves the surface without bits.
    EXPECT_NE(missing.LoadImage("CG\\NONE.ELG", nullptr, 0, 0), 0);
    EXPECT_EQ(missing.GetBits(), nullptr);
  }
  // From memory, and without a manager.
  const auto bytes = MakeElg(24, 6, 4, tools::ElgHeaderVariant::kDepthOnly);
  Surface m;
  // A null name with bytes decodes from memory.
  ASSERT_EQ(m.LoadImage(nullptr, bytes.data(), bytes.size(), 0), 0);
  ExpectPicture(m, 24, 6, 4, false);
  Surface::SetLoaderManager(nullptr);
  // Without a manager LoadImage returns 1, while LoadByName returns 3, the same code a damaged
  // stream gets below.
  EXPECT_EQ(m.LoadImage(nullptr, bytes.data(), bytes.size(), 0), 1);
  EXPECT_EQ(m.LoadByName(nullptr, bytes.data(), bytes.size(), 0, 0, false), 3);
}

TEST_F(SurfaceLoadingTest, WrittenPicturesLoadBackAsTheyWere) {
  Surface s;
  ASSERT_EQ(s.Create(5, 3, 32, 0), 0);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) s.SetPixel(x, y, 0x80000000u | uint32_t(y * 40 + x * 7) * 0x010203u);
  // Mode 1 keeps the 32-bit rows, alpha included; top row stays on top.
  ASSERT_EQ(s.DecodeWithLoader("SHOT.BMP", 1, 0), 0);
  Surface back;
  // Reading back through the same manager must reproduce every 32-bit pixel.
  ASSERT_EQ(back.LoadImage("SHOT.BMP", nullptr, 0, 0), 0);
  ASSERT_EQ(back.GetWidth(), 5);
  ASSERT_EQ(back.GetHeight(), 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) ASSERT_EQ(back.GetPixel(x, y), s.GetPixel(x, y)) << x << "," << y;
  // An 8-bit surface writes its indices and palette.
  Surface p;
  ASSERT_EQ(p.Create(3, 2, 8, 0), 0);
  const uint32_t pal[3] = {0x00102030u, 0x00405060u, 0x00708090u};
  p.SetPalette(pal, 3, 3, 0);
  p.SetPixel(2, 0, 1);
  p.SetPixel(0, 1, 2);
  // Mode 0 on an 8-bit surface writes indices and palette.
  ASSERT_EQ(p.DecodeWithLoader("SHOT8.BMP", 0, 0), 0);
  Surface back8;
  ASSERT_EQ(back8.LoadImageIndexed("SHOT8.BMP", nullptr, 0, 0), 0);
  EXPECT_EQ(back8.GetPixel(2, 0), 1u);
  EXPECT_EQ(back8.GetPixel(0, 1), 2u);
  ASSERT_NE(back8.GetPalette(), nullptr);
  // Alpha is masked off; only the colour of entry 2 must survive.
  EXPECT_EQ(back8.GetPalette()[2] & 0x00FFFFFFu, pal[2]);
  // Refusals: no pixels, no name, no writer for the name, no manager.
  Surface empty;
  // A surface without bits returns -4.
  EXPECT_EQ(empty.DecodeWithLoader("NONE.BMP", 0, 0), -4);
  EXPECT_EQ(s.DecodeWithLoader(nullptr, 0, 0), 1);
  // No writer exists for the .ELG name, so the write returns 1.
  EXPECT_EQ(s.DecodeWithLoader("SHOT.ELG", 0, 0), 1);
  Surface::SetLoaderManager(nullptr);
  EXPECT_EQ(s.DecodeWithLoader("SHOT.BMP", 0, 0), 1);
}

TEST_F(SurfaceLoadingTest, DrawIntoAnExistingSurface) {
  // Every header variant takes the direct path into a surface as wide as
  // the picture and at least as high.
  for (auto variant : {tools::ElgHeaderVariant::kDepthOnly, tools::ElgHeaderVariant::kOffset,
                       tools::ElgHeaderVariant::kChunked}) {
    for (uint32_t depth : {8u, 24u, 32u}) {
      SCOPED_TRACE(::testing::Message() << "variant " << int(variant) << " depth " << depth);
      const auto bytes = MakeElg(depth, 6, 4, variant);
      Surface s;
      // One row taller than the 6×4 picture, so the extra row shows what is left untouched.
      ASSERT_EQ(s.Create(6, 5, 32, Surface::kWithRegion), 0);
      // A marker colour that the load must overwrite only within the picture's rectangle.
      s.FillRect(0x01020304u, nullptr);
      s.Region()->Reset();
      ASSERT_EQ(s.LoadByName(nullptr, bytes.data(), bytes.size(), 0, 0, false), 0);
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
          const uint32_t want = ElgPixel(depth, uint32_t(x), uint32_t(y));
          ASSERT_EQ(s.GetPixel(x, y) & (depth == 32 ? ~0u : 0x00FFFFFFu), want) << x << "," << y;
        }
      // Row 4 still holds the marker.
      EXPECT_EQ(s.GetPixel(0, 4), 0x01020304u);
      EXPECT_EQ(s.Region()->Rects(), std::vector<Rect>{(Rect{0, 0, 6, 4})});
      // An 8-bit surface takes grey levels, or the indices and, with
      // keep-palette, the palette.
      Surface g;
      ASSERT_EQ(g.Create(6, 4, 8, 0), 0);
      // The last argument asks to keep the palette.
      ASSERT_EQ(g.LoadByName(nullptr, bytes.data(), bytes.size(), 0, 0, true), 0);
      if (depth == 8) {
        // The index at (1, 2) is 16 + 6 = 22.
        EXPECT_EQ(g.GetPixel(1, 2), uint32_t(uint8_t(16 + 6)));
        ASSERT_NE(g.GetPalette(), nullptr);
        EXPECT_EQ(g.GetPalette()[22] & 0x00FFFFFFu, ElgPixel(8, 1, 2));
      } else {
        const uint32_t p = ElgPixel(depth, 1, 2);
        // Other depths become grey with weights 77, 150, 29 on red, green, blue, which sum to 256.
        EXPECT_EQ(g.GetPixel(1, 2), ((p >> 16 & 0xFF) * 77 + (p >> 8 & 0xFF) * 150 + (p & 0xFF) * 29) >> 8);
      }
    }
  }
  // A damaged header or stream is refused and nothing is marked.
  auto bytes = MakeElg(32, 6, 4, tools::ElgHeaderVariant::kChunked);
  Surface s;
  ASSERT_EQ(s.Create(6, 4, 32, Surface::kWithRegion), 0);
  // Cuts inside the header (5 and 12 bytes) and near the end of the stream all return 3.
  for (size_t cut : {size_t(5), size_t(12), bytes.size() - 3}) {
    EXPECT_EQ(s.LoadByName(nullptr, bytes.data(), cut, 0, 0, false), 3) << cut;
  }
  // Failed loads leave the region empty.
  EXPECT_EQ(s.Region()->Count(), 0);
  // Elsewhere, or a different width: decoded and clipped at (x, y).
  Surface big;
  ASSERT_EQ(big.Create(8, 8, 32, Surface::kWithRegion), 0);
  // At (4, -1) on 8×8, columns 4..7 and rows 0..2 remain, so picture pixel (1, 1) lands at (5, 0).
  ASSERT_EQ(big.LoadByName(nullptr, bytes.data(), bytes.size(), 4, -1, false), 0);
  EXPECT_EQ(big.Region()->Rects(), std::vector<Rect>{(Rect{4, 0, 8, 3})});
  EXPECT_EQ(big.GetPixel(5, 0), ElgPixel(32, 1, 1));
  // x 9 lies past the 8-wide surface, giving -1.
  EXPECT_EQ(big.LoadByName(nullptr, bytes.data(), bytes.size(), 9, 0, false), -1);
  // By name from the archive, with and without the cache.
  for (int limit : {0, 16}) {
    loader_.SetCacheLimit(limit);
    Surface named;
    ASSERT_EQ(named.Create(7, 5, 32, 0), 0);
    ASSERT_EQ(named.LoadByName("CG\\PIC32.ELG", nullptr, 0, 0, 0, false), 0);
    EXPECT_EQ(named.GetPixel(6, 4), ElgPixel(32, 6, 4));
    // Placed at (1, 1), picture pixel (0, 0) lands on (1, 1).
    ASSERT_EQ(named.LoadByName("CG\\PIC24.ELG", nullptr, 0, 1, 1, false), 0);
    EXPECT_EQ(named.GetPixel(1, 1) & 0x00FFFFFFu, ElgPixel(24, 0, 0));
    // A name missing from the archive returns 2.
    EXPECT_EQ(named.LoadByName("CG\\NONE.ELG", nullptr, 0, 0, 0, false), 2);
  }
  Surface empty;
  // A target without bits returns 1, and a call with neither name nor bytes returns 2.
  EXPECT_EQ(empty.LoadByName(nullptr, bytes.data(), bytes.size(), 0, 0, false), 1);
  EXPECT_EQ(big.LoadByName(nullptr, nullptr, 0, 0, 0, false), 2);
}


// With our pixel-operation library loaded the fills and the colour blend go
// to its entries (2 and 4): each call reaches the entry, the pixels are the
// ones the engine's own kernels draw without the library, and the dirty
// region holds the rectangle the library reports. The fills take their
// rectangle as given (only the image's edges cut it), so the clip rectangle
// set here stays out of the cases where the engine would cut by it.
TEST_F(SurfaceTest, FillsAndColourBlendGoToTheLoadedLibraryAndDrawAsTheEngine) {
  // Each case gives the library entry it must reach, the surface depth, the draw run on both
  // surfaces and the rectangle the library must report.
  struct Case {
    const char* name;
    int entry;
    uint8_t bits;
    std::function<bool(Surface&)> draw;
    Rect changed;
  };
  const Rect inside{2, 1, 9, 6};
  const Case cases[] = {
      {"FillRgb 32", kPixelOpFillRect, 32, [&](Surface& s) { return s.FillRgb(0x12, 0x34, 0x56, &inside); }, inside},
      {"FillRgb 8", kPixelOpFillRect, 8, [&](Surface& s) { return s.FillRgb(0xA7, 1, 2, &inside); }, inside},
      {"FillRgb clip", kPixelOpFillRect, 32, [](Surface& s) { return s.FillRgb(1, 2, 3, nullptr); }, Rect{1, 1, 11, 8}},
      {"FillRect", kPixelOpFillRect, 32, [&](Surface& s) { return s.FillRect(0x80FEDCBAu, &inside); }, inside},
      {"FillRect whole", kPixelOpFillRect, 32,
       [](Surface& s) {
         Rect filled;
         // The base FillColor reports the rectangle it filled; the lambda marks that rectangle
         // itself, so the region check below still holds.
         if (!s.DibImage::FillColor(0x01020304u, nullptr, &filled) || filled != Rect{0, 0, 13, 9}) return false;
         s.MarkDirty(filled);
         return true;
       },
       Rect{0, 0, 13, 9}},
      {"FillColorKeepAlpha", kPixelOpBlendColor, 32,
       [&](Surface& s) { return s.FillColorKeepAlpha(0x9A, 0xBC, 0xDE, &inside); }, inside},
      {"FillAlpha", kPixelOpBlendColor, 32,
       [&](Surface& s) { return FillAlpha(&s, 0x30, 0x60, 0x90, 77, &inside) == 0; }, inside},
      {"FillAlpha clip", kPixelOpBlendColor, 32,
       [](Surface& s) { return FillAlpha(&s, 0xFF, 0, 0x80, 200, nullptr) == 0; }, Rect{1, 1, 11, 8}},
  };
  // A fixed seed keeps the random pixels the same on every run.
  std::mt19937 rng(31);
  // Saved so the packed flag can be restored when the test ends.
  const bool packedBefore = MmxFlag();
  for (bool packed : {false, true}) {
    SetMmxFlag(packed);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (packed ? ", packed" : ", plain"));
      Surface engine, library;
      ASSERT_EQ(engine.Create(13, 9, c.bits, Surface::kWithRegion), 0);
      for (int y = 0; y < 9; ++y)
        for (int i = 0; i < engine.GetPitch(); ++i) engine.GetScanLine(y)[i] = uint8_t(rng());
      // The copy starts with the same random pixels as engine.
      ASSERT_EQ(library.CreateLike(&engine, 2), 0);
      const Rect clip{1, 1, 11, 8};
      for (Surface* s : {&engine, &library}) s->SetClipRect(&clip);
      // The engine draws first, with no library current, to produce the expected pixels.
      ASSERT_TRUE(c.draw(engine));

      // A new binding per case; its packed mode follows the flag just set.
      auto binding = std::make_unique<PixelOpLibrary>("tvpgl.dll", nullptr, packed);
      ASSERT_TRUE(binding->HasModule()) << binding->Error();
      SetCurrentPixelOpLibrary(binding.get());
      // The count must rise by exactly one, so the draw reached the entry once.
      const int64_t before = testing::LibraryCallCount(c.entry);
      ASSERT_TRUE(c.draw(library));
      EXPECT_EQ(testing::LibraryCallCount(c.entry), before + 1);
      // PixelOpChangedRect is the rectangle the library reports for its last draw.
      EXPECT_EQ(PixelOpChangedRect(), c.changed);
      // Unset before the binding is destroyed, so the current pointer never outlives it.
      SetCurrentPixelOpLibrary(nullptr);
      binding.reset();

      // Only 13·bits/8 bytes per row are compared, leaving row padding out.
      for (int y = 0; y < 9; ++y)
        ASSERT_EQ(std::vector<uint8_t>(library.GetScanLine(y), library.GetScanLine(y) + 13 * c.bits / 8),
                  std::vector<uint8_t>(engine.GetScanLine(y), engine.GetScanLine(y) + 13 * c.bits / 8))
            << "row " << y;
      EXPECT_TRUE(library.Changed());
      EXPECT_EQ(library.Region()->Rects(), std::vector<Rect>{c.changed});
    }
  }
  // Restores the flag and the entries so later tests draw through the engine again.
  SetMmxFlag(packedBefore);
  ResetPixelOpEntries();
}


// The add draw and the blend by source alpha (mode 0) go to the library's
// drawing (entry 9, operations 4 and 2) and draw what the engine's kernels
// draw, plain or packed, for every level class; the engine clips first, by
// both clip rectangles, so a draw placed partly outside them changes only
// what the engine would change.
TEST_F(SurfaceTest, AddAndAlphaDrawsGoToTheLoadedLibraryAndDrawAsTheEngine) {
  struct Case {
    const char* name;
    // The draw takes destination, source and level, and returns 0 on success.
    std::function<int(Surface&, Surface&, uint8_t)> draw;
  };
  // Source rectangle reaching past both clip rectangles, so clipping takes effect.
  const Rect sourceRect{1, 2, 12, 11};
  const Case cases[] = {
      {"DrawAdd", [&](Surface& d, Surface& s, uint8_t level) { return DrawAdd(&d, &s, level, -2, 3, &sourceRect); }},
      {"DrawAlphaBlend", [&](Surface& d, Surface& s, uint8_t level) {
         return DrawAlphaBlend(&d, 0, &s, level, 4, -1, &sourceRect);
       }},
      {"DrawAlphaBlend whole", [](Surface& d, Surface& s, uint8_t level) {
         return DrawAlphaBlend(&d, 0, &s, level, 0, 0, nullptr);
       }},
  };
  std::mt19937 rng(47);
  const bool packedBefore = MmxFlag();
  for (bool packed : {false, true}) {
    SetMmxFlag(packed);
    for (const Case& c : cases) {
      // Levels include the extremes 1, 254 and 255 and the midpoint 128.
      for (int level : {1, 90, 128, 254, 255}) {
        SCOPED_TRACE(std::string(c.name) + (packed ? ", packed, " : ", plain, ") + std::to_string(level));
        Surface engine, library, source;
        ASSERT_EQ(engine.Create(13, 9, 32, Surface::kWithRegion), 0);
        ASSERT_EQ(source.Create(14, 12, 32, 0), 0);
        for (Surface* s : {&engine, &source})
          for (int y = 0; y < s->GetHeight(); ++y)
            for (int i = 0; i < s->GetPitch(); ++i) s->GetScanLine(y)[i] = uint8_t(rng());
        // Whole alpha bytes as well as random ones.
        for (int x = 0; x < 14; ++x) source.GetScanLine(5)[x * 4 + 3] = x % 2 ? 255 : 0;
        ASSERT_EQ(library.CreateLike(&engine, 2), 0);
        // The source has its own clip rectangle, which the engine also applies before drawing.
        const Rect clip{1, 1, 11, 8}, sourceClip{0, 1, 13, 12};
        for (Surface* s : {&engine, &library}) s->SetClipRect(&clip);
        source.SetClipRect(&sourceClip);
        // Engine draw first, with no library current.
        ASSERT_EQ(c.draw(engine, source, uint8_t(level)), 0);

        auto binding = std::make_unique<PixelOpLibrary>("tvpgl.dll", nullptr, packed);
        ASSERT_TRUE(binding->HasModule()) << binding->Error();
        SetCurrentPixelOpLibrary(binding.get());
        // Both draw kinds count on the single image-drawing entry.
        const int64_t before = testing::LibraryCallCount(kPixelOpDrawImage);
        ASSERT_EQ(c.draw(library, source, uint8_t(level)), 0);
        EXPECT_EQ(testing::LibraryCallCount(kPixelOpDrawImage), before + 1);
        SetCurrentPixelOpLibrary(nullptr);
        binding.reset();

        for (int y = 0; y < 9; ++y)
          ASSERT_EQ(std::vector<uint8_t>(library.GetScanLine(y), library.GetScanLine(y) + 13 * 4),
                    std::vector<uint8_t>(engine.GetScanLine(y), engine.GetScanLine(y) + 13 * 4))
              << "row " << y;
        // The library draw must mark exactly the rectangles the engine marked.
        EXPECT_EQ(library.Region()->Rects(), engine.Region()->Rects());
        // A non-empty region shows the draw was not clipped away entirely.
        EXPECT_FALSE(library.Region()->Rects().empty());
      }
    }
  }
  // Restores the packed flag and the entries for later tests.
  SetMmxFlag(packedBefore);
  ResetPixelOpEntries();
}

}  // namespace
}  // namespace orrivel
