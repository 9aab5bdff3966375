// The movie sprite over a fake sprite-movie library: how it finds its
// movie and hands it to the library, its geometry, how it draws the front
// picture, and what it does at the end of a play.
#include "sound/SpriteMovie.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "base/ScopedLock.h"
#include "moviedll/MovieControl.h"
#include "platform/TextCodec.h"
#include "raster/PixelBuffer.h"
#include "raster/SpriteList.h"
#include "raster/Surface.h"
#include "sound/movies/MoviePlayerRig.h"

namespace orrivel {
namespace {

using testing::BoundPixelOps;
using testing::FakeArchives;
using testing::FakeLibraryFolder;
using testing::FakeLibraryHandle;

// A sprite list's owner that keeps each rectangle it is told is dirty.
struct DirtyRecorder : SpriteListOwner {
  // Records a copy of each rectangle in call order and answers 1.
  int AddDirty(const Rect* rect) override {
    rects.push_back(*rect);
    return 1;
  }
  std::vector<Rect> rects;
};

class SpriteMovieTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The three members give an MPEG, an ogm and a wmv inside the archives. Binding the fake
    // folder "good" must leave a sprite-movie binding.
    archives.AddMember("OPENING.MPG");
    archives.AddMember("TRAILER.ogm");
    archives.AddMember("CLIP.wmv");
    libraries.Bind(true, &archives, FakeLibraryFolder("good"));
    ASSERT_NE(CurrentMovieBinding(MovieLibraryId::kSprite), nullptr);
  }
  // Frees the binding so each test binds afresh.
  void TearDown() override { libraries.Free(); }

  // Both images of the pair filled, each with its own colour.
  void FillImages(SpriteMovie& movie, int32_t width, int32_t height) {
    // Image 0 gets 0xFF102030 and image 1 gets 0xFF405060, so a drawn pixel tells which picture
    // was in front.
    const uint32_t colours[2] = {0xFF102030u, 0xFF405060u};
    for (int i = 0; i < 2; ++i) {
      PixelBuffer& image = movie.Images()[i];
      ASSERT_EQ(PixelBufferCreate(image, width, height, 32), 0);
      for (int32_t y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image.GetBits() + y * image.GetPitch());
        std::fill(row, row + width, colours[i]);
      }
    }
  }

  // fake shares its State with the bound library. Tests set its fields to steer the library and
  // read them to see what the sprite passed.
  FakeLibraryHandle fake{"good", "WENDLE"};
  FakeArchives archives;
  MovieLibraries libraries;
  BoundPixelOps pixelOps;
};

TEST_F(SpriteMovieTest, OpenFindsTheMovieAndHandsItToTheLibrary) {
  const std::string loosePath = archives.AddLooseFile("LOOSE.avi");
  struct Case {
    const char* name;
    int32_t factoryResult;
    bool throws;
    int32_t expected;
    int32_t kind;       // passed to the library; -99 when it was not reached
    bool streamed;
  };
  // Per case: the ogm member fails with 3 before any stream is opened. A factory result of 1
  // becomes 6, a throw in the factory becomes 7, and a missing file gives 4. The loose file opens
  // with no stream. A kind of -99 shows the factory was never reached.
  const Case cases[] = {
      {"OPENING.MPG", 0, false, 0, 0, true},
      {"TRAILER.ogm", 0, false, 3, -99, false},
      {"CLIP.wmv", 1, false, 6, 6, true},
      {"OPENING.MPG", 0, true, 7, 0, true},
      {"MISSING.MPG", 0, false, 4, -99, false},
      {"LOOSE.avi", 0, false, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fake's state and the archive counters are reset for each case, so every count belongs to
    // this Open alone.
    fake.State().Reset();
    fake.State().factoryResult = c.factoryResult;
    fake.State().throwInFactory = c.throws;
    archives.deletions = archives.opened = 0;
    SpriteMovie movie;
    EXPECT_EQ(movie.Open(c.name, 5, 6, nullptr), c.expected);
    EXPECT_EQ(fake.State().kind, c.kind);
    EXPECT_EQ(archives.opened, c.streamed ? 1 : 0);
    if (c.expected != 0) {
      // Every stream of a failed open was released once, by the sprite.
      EXPECT_EQ(archives.deletions, archives.opened);
      EXPECT_EQ(movie.Control(), nullptr);
      EXPECT_EQ(fake.State().live, 0);
      continue;
    }
    // On success the library holds the sprite's own pair of images, the sprite as its notify
    // target, and three reserved values 0, 0 and 1.
    EXPECT_EQ(fake.State().images, movie.Images());
    EXPECT_EQ(fake.State().notify, &movie);
    EXPECT_EQ(std::vector<int32_t>(fake.State().reserved, fake.State().reserved + 3),
              (std::vector<int32_t>{0, 0, 1}));
    if (c.streamed) {
      EXPECT_NE(fake.State().stream, nullptr);
      EXPECT_FALSE(fake.State().hadPath);
    } else {
      // A loose file goes by its host name, with kind 0 and no stream.
      EXPECT_EQ(fake.State().stream, nullptr);
      EXPECT_EQ(platform::Cp932ToUtf8(fake.State().path).value_or(""), loosePath);
    }
    EXPECT_EQ(movie.GetWidth(), 64);
    EXPECT_EQ(movie.GetHeight(), 48);
    Rect bounds;
    // The fake movie is 64 by 48, so bounds starting at (5, 6) end at 69 and 54.
    EXPECT_EQ(*movie.GetBounds(&bounds), (Rect{5, 6, 69, 54}));
    EXPECT_TRUE(movie.IsChanged());
    // Reset frees the library's movie and clears the size and the bounds.
    movie.Reset();
    EXPECT_EQ(fake.State().live, 0);
    EXPECT_EQ(movie.GetWidth(), 0);
    EXPECT_EQ(*movie.GetBounds(&bounds), (Rect{0, 0, 0, 0}));
    EXPECT_EQ(archives.deletions, archives.opened);  // the library released it
  }
}

TEST_F(SpriteMovieTest, OpenRefusesBeforeLookingForTheFile) {
  SpriteMovie movie;
  // The checks run in this order. A null name gives kBadArgument. Streams that fail to open give
  // kNotFound even for a member that exists. No pixel-op library gives kBadArgument before the
  // missing file could give 4. No binding gives kNotBound. The factory is never called in any of
  // them.
  EXPECT_EQ(movie.Open(nullptr, 0, 0, nullptr), SpriteMovie::kBadArgument);
  archives.failStreams = true;
  EXPECT_EQ(movie.Open("OPENING.MPG", 0, 0, nullptr), SpriteMovie::kNotFound);
  archives.failStreams = false;
  SetCurrentPixelOpLibrary(nullptr);
  EXPECT_EQ(movie.Open("MISSING.MPG", 0, 0, nullptr), SpriteMovie::kBadArgument);
  libraries.Free();
  EXPECT_EQ(movie.Open("OPENING.MPG", 0, 0, nullptr), SpriteMovie::kNotBound);
  EXPECT_EQ(fake.State().factoryCalls, 0);
}

TEST_F(SpriteMovieTest, WithoutAMovieTheOperationsAnswerMinusOne) {
  SpriteMovie movie;
  // Duration and position answer 0 without a movie but leave the out value as it was, here 1234.
  int64_t value = 1234;
  EXPECT_EQ(movie.GetDuration(&value), 0);
  EXPECT_EQ(movie.GetPosition(&value), 0);
  EXPECT_EQ(value, 1234);
  int32_t state = 9;
  for (int32_t result : {movie.Play(), movie.Pause(), movie.Resume(), movie.Stop(), movie.Seek(0),
                         movie.GetState(&state), movie.SetVolume(100), movie.AdjustRate(1), movie.SetRate(1)})
    EXPECT_EQ(result, -1);
  EXPECT_FALSE(movie.SetDisplaySize(10, 10));
  EXPECT_FALSE(movie.HitTest(0, 0, 0));
  // With no movie, DrawTo answers 1. A hidden opened movie answers 0, even with no target.
  EXPECT_EQ(movie.DrawTo(nullptr, nullptr), 1);
}

TEST_F(SpriteMovieTest, VolumeLevelsBecomeAttenuations) {
  SpriteMovie movie;
  ASSERT_EQ(movie.Open("OPENING.MPG", 0, 0, nullptr), 0);
  // Levels are clamped to 0..256 (300 reads back as 256, -5 as 0) and sent as attenuation: 0 at
  // 256, -636 at 128, -2146 at 64, -5029 at 1 and -10000 at 0. Each halving of the level does not
  // cost the same amount.
  const std::pair<int32_t, std::pair<int32_t, int32_t>> cases[] = {
      {300, {256, 0}}, {256, {256, 0}}, {128, {128, -636}}, {64, {64, -2146}},
      {1, {1, -5029}},  {0, {0, -10000}}, {-5, {0, -10000}},
  };
  for (const auto& [level, expected] : cases) {
    SCOPED_TRACE(level);
    EXPECT_EQ(movie.SetVolume(level), 0);
    EXPECT_EQ(movie.VolumeLevel(), expected.first);
    EXPECT_EQ(fake.State().attenuation, expected.second);
  }
}

TEST_F(SpriteMovieTest, SizeAndPositionMoveTheDestination) {
  SpriteMovie movie;
  ASSERT_EQ(movie.Open("OPENING.MPG", 10, 20, nullptr), 0);
  EXPECT_EQ(movie.GetDrawableKind(), SpriteMovie::kMovieSpriteKind);
  Rect r;
  // 128 by 96 at (10, 20) ends at (138, 116). Asking for the same size again answers false, as
  // nothing changes.
  EXPECT_TRUE(movie.SetDisplaySize(128, 96));
  EXPECT_EQ(*movie.GetBounds(&r), (Rect{10, 20, 138, 116}));
  // The pointer is into the sprite's own rectangle, so it follows every later move.
  const Rect* destination = movie.GetRectPointer();
  EXPECT_EQ(*destination, r);
  EXPECT_FALSE(movie.SetDisplaySize(128, 96));
  // A side that is not positive keeps the movie's own.
  EXPECT_TRUE(movie.SetDisplaySize(-1, 200));
  EXPECT_EQ(*movie.GetBounds(&r), (Rect{10, 20, 74, 220}));
  // 0 by 0 goes back to the movie's own 64 by 48.
  EXPECT_TRUE(movie.SetDisplaySize(0, 0));
  EXPECT_EQ(*movie.GetBounds(&r), (Rect{10, 20, 74, 68}));
  EXPECT_EQ(movie.DrawnWidth(), 0);
  // Moving to the place it already has answers false. MoveBy(-30, -40) then takes it to (-20, -20,
  // 44, 28).
  EXPECT_FALSE(movie.SetPosition(10, 20));
  EXPECT_TRUE(movie.MoveBy(-30, -40));
  EXPECT_EQ(*movie.GetBounds(&r), (Rect{-20, -20, 44, 28}));
  EXPECT_EQ(*destination, r) << "the pointer follows the sprite";
  EXPECT_TRUE(movie.MoveAndResize(-20, -20, 64, 48));
  // Hit on the visible part of a sprite that starts left of and above the origin.
  EXPECT_TRUE(movie.HitTest(0, 0, 0));
  EXPECT_TRUE(movie.HitTest(-20, -20, 0));
  // The right edge is exclusive: x 44 misses, while -20 on the left hits.
  EXPECT_FALSE(movie.HitTest(44, 0, 0));
  EXPECT_FALSE(movie.HitTest(-21, 0, 0));
  SpriteMovie other;
  // other starts at x 43, inside movie's right edge of 44, so the two overlap. At 44 they only
  // touch and do not overlap.
  ASSERT_EQ(other.Open("OPENING.MPG", 43, 27, nullptr), 0);
  EXPECT_TRUE(movie.Overlaps(&other));
  other.SetPosition(44, 27);
  EXPECT_FALSE(movie.Overlaps(&other));
  EXPECT_FALSE(movie.Overlaps(nullptr));
}

TEST_F(SpriteMovieTest, InvalidatingPartOfTheMovieDirtiesItsListOwner) {
  DirtyRecorder owner;
  SpriteList list;
  list.SetOwner(&owner);
  SpriteMovie movie;
  ASSERT_EQ(movie.Open("OPENING.MPG", 100, 50, nullptr), 0);
  // r is in the sprite's own coordinates.
  Rect r{-5, 10, 500, 20};
  EXPECT_FALSE(movie.InvalidateRect(&r));  // not in a list
  ASSERT_EQ(list.Add(&movie, 1, 0), 0);
  owner.rects.clear();
  // In a list, r is clipped to the 64 by 48 sprite, x -5..500 becoming 0..64. It is then moved by
  // the sprite's place (100, 50), giving {100, 60, 164, 70}, which is written back and sent to the
  // owner.
  EXPECT_TRUE(movie.InvalidateRect(&r));
  EXPECT_EQ(r, (Rect{100, 60, 164, 70}));
  Rect outside{70, 0, 90, 10};
  // x 70 starts past the sprite's width of 64. Nothing is left, so false is answered and the owner
  // hears nothing more.
  EXPECT_FALSE(movie.InvalidateRect(&outside));
  EXPECT_EQ(owner.rects, (std::vector<Rect>{{100, 60, 164, 70}}));
  list.Remove(&movie);
}

TEST_F(SpriteMovieTest, AMovieOpenedAtTheCellsEdgeWrapsItsFarCornerAndWhatItDirties) {
  DirtyRecorder owner;
  SpriteList list;
  list.SetOwner(&owner);
  // Wraps through unsigned 32 bits, so INT32_MAX + 64 becomes INT32_MIN + 63.
  const auto wrapped = [](int64_t value) { return int32_t(uint32_t(uint64_t(value))); };
  // 0x7FFFFFF0 + 64 and INT32_MAX + 64 pass the top of int32_t. The wrapped far corner must come
  // out the same from GetBounds and from InvalidateRect.
  for (const int32_t edge : {0x7FFFFFF0, -0x7FFFFFF0, INT32_MAX, INT32_MIN}) {
    SCOPED_TRACE(edge);
    SpriteMovie movie;
    ASSERT_EQ(movie.Open("OPENING.MPG", edge, edge, nullptr), 0);
    const Rect whole{edge, edge, wrapped(int64_t(edge) + 64), wrapped(int64_t(edge) + 48)};
    Rect r;
    EXPECT_EQ(*movie.GetBounds(&r), whole);
    ASSERT_EQ(list.Add(&movie, 1, 0), 0);
    owner.rects.clear();
    Rect part{0, 0, 64, 48};
    // Invalidating the whole sprite gives the same wrapped rectangle, written back and sent to the
    // owner.
    EXPECT_TRUE(movie.InvalidateRect(&part));
    EXPECT_EQ(part, whole);
    EXPECT_EQ(owner.rects, (std::vector<Rect>{whole}));
    list.Remove(&movie);
  }
}

TEST_F(SpriteMovieTest, DrawsTheFrontPictureWholeOrClipped) {
  Surface target;
  // kWithRegion makes the surface record where it was drawn, read back through Region().
  ASSERT_EQ(target.Create(100, 80, 32, Surface::kWithRegion), 0);
  std::memset(target.GetBits(), 0, size_t(target.GetPitch()) * 80);
  auto pixel = [&](int x, int y) { return reinterpret_cast<uint32_t*>(target.GetBits() + y * target.GetPitch())[x]; };
  SpriteMovie movie;
  ASSERT_EQ(movie.Open("OPENING.MPG", 10, 10, nullptr), 0);
  FillImages(movie, 64, 48);
  // front picks which of the two images is drawn; 1 is the one filled with 0xFF405060.
  fake.State().front = 1;
  Rect out;
  // Unscaled at (10, 10), the picture covers x 10..73 and y 10..57. That rectangle goes to out and
  // to the region, and (74, 57) is just outside it.
  ASSERT_EQ(movie.DrawTo(&target, &out), 0);
  EXPECT_EQ(out, (Rect{10, 10, 74, 58}));
  EXPECT_EQ(pixel(10, 10), 0xFF405060u);
  EXPECT_EQ(pixel(73, 57), 0xFF405060u);
  EXPECT_EQ(pixel(74, 57), 0u);
  EXPECT_EQ(target.Region()->Rects(), (std::vector<Rect>{{10, 10, 74, 58}}));

  // At its own size, the part inside the clip is drawn.
  fake.State().front = 0;
  target.Region()->Clear();
  // Only the clip's overlap with the sprite, {10, 10, 30, 20}, is drawn and recorded. Pixels at x
  // 30 or y 20 keep image 1's colour from the draw before.
  movie.DrawClipped(&target, Rect{0, 0, 30, 20});
  EXPECT_EQ(pixel(29, 19), 0xFF102030u);
  EXPECT_EQ(pixel(30, 19), 0xFF405060u);
  EXPECT_EQ(pixel(29, 20), 0xFF405060u);
  EXPECT_EQ(target.Region()->Rects(), (std::vector<Rect>{{10, 10, 30, 20}}));

  // Stretched, a clip that covers part of the movie gets that part, as a
  // whole draw puts it there: drawn in bands, the picture is the same.
  fake.State().front = 1;
  // Every pixel differs from its neighbours, so any source pixel taken from the wrong place by the
  // stretch shows up.
  for (int32_t y = 0; y < 48; ++y)
    for (int32_t x = 0; x < 64; ++x)
      reinterpret_cast<uint32_t*>(movie.Images()[1].GetBits() + y * movie.Images()[1].GetPitch())[x] =
          0xFF000000u | uint32_t(x * 4) << 16 | uint32_t(y * 5) << 8 | uint32_t((x * y) & 0xFF);
  // Stretched to 83 by 61, the sprite spans x 10..92 and y 10..70, matching the region bounds
  // checked below.
  ASSERT_TRUE(movie.SetDisplaySize(83, 61));
  Surface whole, banded;
  ASSERT_EQ(whole.Create(100, 80, 32, 0), 0);
  ASSERT_EQ(banded.Create(100, 80, 32, Surface::kWithRegion), 0);
  std::memset(whole.GetBits(), 0, size_t(whole.GetPitch()) * 80);
  std::memset(banded.GetBits(), 0, size_t(banded.GetPitch()) * 80);
  ASSERT_EQ(movie.DrawTo(&whole, nullptr), 0);
  // The bands are 7 rows high, and the last one, starting at 77, runs past row 80. Together they
  // must give the very bytes of a whole draw, so each band must take source rows as the whole draw
  // does.
  for (int32_t top = 0; top < 80; top += 7) movie.DrawClipped(&banded, Rect{0, top, 100, top + 7});
  EXPECT_EQ(std::memcmp(whole.GetBits(), banded.GetBits(), size_t(whole.GetPitch()) * 80), 0);
  EXPECT_EQ(banded.Region()->Bounds(), (Rect{10, 10, 93, 71}));
  // Nothing outside the clip.
  Surface part;
  ASSERT_EQ(part.Create(100, 80, 32, 0), 0);
  std::memset(part.GetBits(), 0, size_t(part.GetPitch()) * 80);
  movie.DrawClipped(&part, Rect{50, 40, 60, 45});
  for (int32_t y = 0; y < 80; ++y)
    for (int32_t x = 0; x < 100; ++x) {
      const bool inside = x >= 50 && x < 60 && y >= 40 && y < 45;
      const uint32_t got = reinterpret_cast<uint32_t*>(part.GetBits() + y * part.GetPitch())[x];
      const uint32_t want = reinterpret_cast<uint32_t*>(whole.GetBits() + y * whole.GetPitch())[x];
      // ASSERT stops at the first wrong pixel rather than reporting thousands.
      ASSERT_EQ(got, inside ? want : 0u) << x << "," << y;
    }

  // Hidden or transparent: nothing drawn, no failure.
  movie.SetVisible(0);
  EXPECT_EQ(movie.DrawTo(&target, nullptr), 0);
  EXPECT_EQ(movie.DrawTo(nullptr, nullptr), 0);
}

TEST_F(SpriteMovieTest, EachEndRestartsALoopingMovieOnceOrStopsItOnce) {
  SpriteMovie movie;
  ASSERT_EQ(movie.Open("OPENING.MPG", 0, 0, nullptr), 0);
  movie.SetLoop(true);
  ASSERT_EQ(movie.Play(), 0);
  for (int end = 1; end <= 2; ++end) {
    // For each end: endOfStream is set and polled twice. A looping sprite plays again once, so
    // Play is counted 1 + end times, and the second poll of the same end does nothing.
    fake.State().endOfStream = 1;
    movie.PollEnd();
    movie.PollEnd();
    EXPECT_EQ(fake.State().Count("Play"), 1 + end);
  }
  // A poll with no end pending stops nothing.
  movie.PollEnd();
  EXPECT_EQ(fake.State().Count("Stop"), 0);

  movie.SetLoop(false);
  // Not looping, one end leads to exactly one Stop over two polls, and GetState then reports 0.
  fake.State().endOfStream = 1;
  movie.PollEnd();
  movie.PollEnd();
  EXPECT_EQ(fake.State().Count("Stop"), 1);
  int32_t state = 7;
  EXPECT_EQ(movie.GetState(&state), 0);
  EXPECT_EQ(state, 0);
}

}  // namespace
}  // namespace orrivel
