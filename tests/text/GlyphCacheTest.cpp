// The glyph cache: buckets, the least-recently-used order and ownership.
#include "text/GlyphCache.h"

#include <gtest/gtest.h>

#include <memory>

#include "text/GlyphKey.h"

namespace orrivel {
namespace {

Glyph* NewGlyph(int32_t tag) {
  auto* g = new Glyph;
  g->advanceX = tag;
  return g;
}

uint8_t BucketOf(uint32_t key) { return GlyphBucket(uint16_t(key), (key >> 16) & 0x1FFF, false, false, false); }

TEST(GlyphCacheTest, KeysAndBucketsFollowTheirLayout) {
  EXPECT_EQ(MakeGlyphKey(0x82A0, 16, false, false, false), 0x001082A0u);
  EXPECT_EQ(MakeGlyphKey(0x41, 24, true, true, true), 0xE0180041u);
  EXPECT_NE(MakeGlyphKey('A', 16, false, false, false), MakeGlyphKey('A', 16 + 1024, false, false, false))
      << "heights past 1023 keep keys of their own";
  EXPECT_EQ(GlyphBucket(0x82A0, 16, false, false, false), uint8_t(0x82 ^ 0xA0 ^ 16));
  EXPECT_EQ(GlyphBucket(0x41, 0x118, true, true, true), uint8_t(((8 ^ 1) * 16) ^ 1 ^ 0x41 ^ 0x01 ^ 0x18));
}

TEST(GlyphCacheTest, TheEntryPastCapacityEvictsTheLeastRecentlyUsed) {
  GlyphCache cache(512);
  for (uint32_t i = 0; i < 512; ++i) cache.Insert(0x100000 | i, BucketOf(0x100000 | i), NewGlyph(int32_t(i)));
  EXPECT_EQ(cache.Count(), 512u);
  EXPECT_EQ(cache.Tail()->key, 0x100000u);
  // A hit on the oldest moves it to the head; the next oldest goes instead.
  Glyph* hit = cache.Find(0x100000, BucketOf(0x100000));
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->advanceX, 0);
  EXPECT_EQ(cache.Head()->key, 0x100000u);
  cache.Insert(0x100000 | 600, BucketOf(0x100000 | 600), NewGlyph(600));
  EXPECT_EQ(cache.Count(), 512u);
  EXPECT_EQ(cache.Find(0x100001, BucketOf(0x100001)), nullptr);
  EXPECT_NE(cache.Find(0x100000, BucketOf(0x100000)), nullptr);
  EXPECT_NE(cache.Find(0x100000 | 600, BucketOf(0x100000 | 600)), nullptr);
}

TEST(GlyphCacheTest, ChainsHoldManyKeysOfOneBucket) {
  GlyphCache cache(8);
  for (uint32_t i = 0; i < 6; ++i) cache.Insert(i, 7, NewGlyph(int32_t(i)));
  for (uint32_t i = 0; i < 6; ++i) {
    Glyph* g = cache.Find(i, 7);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->advanceX, int32_t(i));
  }
  EXPECT_EQ(cache.Find(3, 8), nullptr) << "the bucket is part of the match";
  cache.Trim(2);
  EXPECT_EQ(cache.Count(), 4u);
  EXPECT_EQ(cache.Find(0, 7), nullptr);
  EXPECT_EQ(cache.Find(1, 7), nullptr);
  cache.Clear();
  EXPECT_EQ(cache.Count(), 0u);
  EXPECT_EQ(cache.Head(), nullptr);
  EXPECT_EQ(cache.Find(4, 7), nullptr);
  cache.Insert(9, 7, NewGlyph(9));
  EXPECT_EQ(cache.Find(9, 7)->advanceX, 9);
}

// A key already held keeps its glyph; the one just made is let go, not
// leaked (the leak checker watches this test).
TEST(GlyphCacheTest, InsertingAHeldKeyReleasesTheNewGlyph) {
  GlyphCache cache(4);
  Glyph* first = NewGlyph(1);
  EXPECT_EQ(cache.Insert(5, 5, first), first);
  cache.Insert(6, 6, NewGlyph(2));
  EXPECT_EQ(cache.Insert(5, 5, NewGlyph(3)), first);
  EXPECT_EQ(cache.Count(), 2u);
  EXPECT_EQ(cache.Head()->key, 5u);
}

TEST(GlyphCacheTest, CapacityZeroKeepsNothing) {
  GlyphCache cache(0);
  Glyph* g = NewGlyph(1);
  EXPECT_EQ(cache.Insert(1, 1, g), nullptr);
  EXPECT_EQ(cache.Count(), 0u);
  ReleaseGlyph(g);  // the caller still owns it
}

TEST(GlyphCacheTest, SharedGlyphsCountDownBeforeTheyAreFreed) {
  Glyph* g = NewGlyph(1);
  g->shareCount = 1;
  {
    GlyphCache cache(2);
    cache.Insert(1, 1, g);
  }
  EXPECT_EQ(g->shareCount, 0);
  ReleaseGlyph(g);
}

TEST(GlyphCacheTest, LoweringTheCapacityTrimsAtOnce) {
  GlyphCache cache(10);
  for (uint32_t i = 0; i < 10; ++i) cache.Insert(i, uint8_t(i), NewGlyph(int32_t(i)));
  cache.SetCapacity(3);
  EXPECT_EQ(cache.Count(), 3u);
  EXPECT_NE(cache.Find(9, 9), nullptr);
  EXPECT_EQ(cache.Find(6, 6), nullptr);
}

// A glyph whose map is `side` by `side` pixels (a font that tall). The
// cache counts a map by its rows and never reads them: one byte stands in.
Glyph* NewMapGlyph(int32_t tag, int32_t side) {
  Glyph* g = NewGlyph(tag);
  g->width = g->height = side;
  g->pitch = CoveragePitch(side);
  g->map = std::make_unique<uint8_t[]>(1);
  return g;
}

// Glyphs of a very tall font keep to the cache's byte budget whatever its
// capacity in glyphs: the oldest go first, the glyph just added stays even
// when it alone is over the budget, and small glyphs fill the capacity.
TEST(GlyphCacheTest, GlyphsKeepToTheByteBudget) {
  constexpr int32_t kTall = 2048;  // 4 MB a glyph
  const uint64_t glyphBytes = uint64_t(CoveragePitch(kTall)) * kTall;
  GlyphCache cache(512);
  for (uint32_t i = 0; i < 100; ++i) cache.Insert(i, uint8_t(i), NewMapGlyph(int32_t(i), kTall));
  EXPECT_LE(cache.Bytes(), GlyphCache::kByteBudget);
  EXPECT_EQ(cache.Count(), uint32_t(GlyphCache::kByteBudget / glyphBytes));
  EXPECT_EQ(cache.Bytes(), cache.Count() * glyphBytes);
  EXPECT_NE(cache.Find(99, 99), nullptr);
  EXPECT_EQ(cache.Find(0, 0), nullptr);

  cache.Insert(1000, 0, NewMapGlyph(1000, 8200));  // over the budget alone
  EXPECT_EQ(cache.Count(), 1u);
  EXPECT_NE(cache.Find(1000, 0), nullptr);

  for (uint32_t i = 0; i < 600; ++i) cache.Insert(0x10000 | i, uint8_t(i), NewMapGlyph(int32_t(i), 16));
  EXPECT_EQ(cache.Count(), 512u);
  EXPECT_EQ(cache.Bytes(), 512u * CoveragePitch(16) * 16);
  cache.Clear();
  EXPECT_EQ(cache.Bytes(), 0u);
}

}  // namespace
}  // namespace orrivel
