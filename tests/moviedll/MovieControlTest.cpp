/*
 * Drives the movie library through its exported factory and checks the control it returns: refusal
 * codes, file-name conversion, play state, end of stream, volume, the closing guard, and how the
 * caller's stream holds are kept and given back. Each test builds a Movie, which swaps the
 * library's global test hooks for a manual clock (and, when asked, a recording sound sink) and
 * restores them on destruction, so no two Movies may overlap. Time moves only when a test calls
 * Step, and Settle waits for the presentation thread to go idle, which is why state checks follow
 * a settle.
 */
#include "moviedll/GraphMovieControl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "MovieFixtures.h"
#include "base/ComThread.h"
#include "moviedll/MovieKind.h"
#include "moviedll/MovieLibraryHooks.h"
#include "moviedll/MovieOpenCode.h"

extern "C" int32_t GetDllVersion();
extern "C" int32_t GetDShowGdiSpriteCtrl(orrivel::MovieControl** out, orrivel::PixelBuffer* images,
                                         orrivel::Drawable* notify, orrivel::Stream* stream, int32_t kind,
                                         const char* fileName, int32_t reservedA, int32_t reservedB,
                                         int32_t reservedC);

namespace orrivel {
namespace {

using testing::MovieBytes;
using testing::MoviePath;
using testing::NewMemoryStream;

// kSecond / 10 is a tenth of a second, kSecond / 2 half of one.
constexpr int64_t kSecond = 10000000;  // 100-ns units

// A movie made through the library's factory on a clock the test steps,
// with its sound (when asked for) going to a recording sink.
class Movie {
 public:
  explicit Movie(bool withSoundOutput = false) {
    // The hooks are one global object: resetting it first drops whatever an earlier test left
    // behind, and the destructor resets it again.
    MovieLibraryHooks& hooks = MovieLibraryTestHooks();
    hooks = MovieLibraryHooks();
    hooks.clock = &clock;
    if (withSoundOutput) {
      hooks.makeAudioSink = [] { return std::make_unique<testing::RecordingAudioSink>(); };
    }
  }
  ~Movie() {
    if (control) control->Release();
    MovieLibraryTestHooks() = MovieLibraryHooks();
  }

  int32_t OpenFile(const std::string& name) { return Make(nullptr, 0, MoviePath(name).c_str()); }
  int32_t Make(Stream* stream, int32_t kind, const char* fileName, int32_t reservedA = 0, int32_t reservedB = 0) {
    MovieControl* out = nullptr;
    // Make always passes 1 as reservedC; images and notify are members, so they are still alive
    // when the destructor body releases the control.
    const int32_t code = GetDShowGdiSpriteCtrl(&out, images, &notify, stream, kind, fileName, reservedA, reservedB, 1);
    // A refused open leaves `out` untouched (the first test checks this), so control stays null.
    control = static_cast<GraphMovieControl*>(out);
    return code;
  }

  // Lets the presentation thread act on everything so far.
  void Settle() { ASSERT_TRUE(control->Pipeline()->WaitForIdle(20000)); }
  void Step(int64_t ms) {
    clock.AdvanceMs(ms);
    // The pipeline is told the clock moved, then given time to present whatever became due.
    control->Pipeline()->ClockChanged();
    Settle();
  }
  void PlayToEnd() {
    ASSERT_EQ(control->Play(), 0);
    Settle();
    // At most 200 steps of 100 ms, twenty seconds of movie time, before end of stream must have
    // come.
    for (int i = 0; i < 200 && !control->IsEndOfStream(); ++i) Step(100);
    ASSERT_TRUE(control->IsEndOfStream());
  }
  int32_t State() {
    int32_t state = -1;
    // States seen in these tests: 0 stopped, 1 running, 2 paused, 3 while a picture is being
    // handed over; -1 stays if GetState fails.
    EXPECT_EQ(control->GetState(&state), 0);
    return state;
  }

  media::ManualMediaClock clock;
  testing::FlagDrawable notify;
  PixelBuffer images[2];
  GraphMovieControl* control = nullptr;
};

TEST(MovieLibraryTest, FactoryAnswersEveryRefusalWithItsCode) {
  EXPECT_EQ(GetDllVersion(), 0x10000);
  PixelBuffer images[2];
  testing::FlagDrawable notify;
  const std::string plain = MoviePath("PLAIN.MPG");
  MovieControl* const untouched = reinterpret_cast<MovieControl*>(uintptr_t(0x1234));
  MovieControl* out = untouched;
  // Null out, images or notify, and a lone reservedA, all give 24; a null file name with no stream
  // gives 1.
  EXPECT_EQ(GetDShowGdiSpriteCtrl(nullptr, images, &notify, nullptr, 0, plain.c_str(), 0, 0, 1), 24);
  EXPECT_EQ(GetDShowGdiSpriteCtrl(&out, nullptr, &notify, nullptr, 0, plain.c_str(), 0, 0, 1), 24);
  EXPECT_EQ(GetDShowGdiSpriteCtrl(&out, images, nullptr, nullptr, 0, plain.c_str(), 0, 0, 1), 24);
  EXPECT_EQ(GetDShowGdiSpriteCtrl(&out, images, &notify, nullptr, 0, nullptr, 0, 0, 1), 1);
  EXPECT_EQ(GetDShowGdiSpriteCtrl(&out, images, &notify, nullptr, 0, plain.c_str(), 1, 0, 1), 24);
  EXPECT_EQ(out, untouched);
  EXPECT_EQ(images[0].GetBits(), nullptr) << "nothing was made";

  struct Case {
    const char* what;
    const char* movie;
    bool byName;
    int32_t kind;
    int32_t failStep;
    int32_t code;
  };
  // failStep makes the open fail at that step; each step has its own code, and kMovieOpenOther
  // comes back as -1.
  const Case cases[] = {
      {"kind 6 stream", "PLAIN.MPG", false, kMovieKindWindowsMedia, 0, 1},
      {"negative kind stream", "PLAIN.MPG", false, -1, 0, 1},
      {"kind 6 by file name plays", "PLAIN.MPG", true, kMovieKindWindowsMedia, 0, 0},
      {"sound only by name", "SOUNDONLY.MPG", true, 0, 0, 7},
      {"sound only by stream", "SOUNDONLY.MPG", false, 0, 0, 7},
      {"reservedA with reservedB", "PLAIN.MPG", false, 0, 0, 0},
      {"out of memory", "PLAIN.MPG", false, 0, kMovieOpenOutOfMemory, 17},
      {"stream source", "PLAIN.MPG", false, 0, kMovieOpenStreamSource, 2},
      {"renderer", "PLAIN.MPG", false, 0, kMovieOpenRenderer, 3},
      {"pipeline", "PLAIN.MPG", false, 0, kMovieOpenGraph, 4},
      {"adding a filter", "PLAIN.MPG", true, 0, kMovieOpenAddFilter, 5},
      {"graph builder", "PLAIN.MPG", false, 0, kMovieOpenGraphBuilder, 6},
      {"media control", "PLAIN.MPG", false, 0, kMovieOpenMediaControl, 8},
      {"seeking", "PLAIN.MPG", true, 0, kMovieOpenSeeking, 10},
      {"position", "PLAIN.MPG", false, 0, kMovieOpenPosition, 11},
      {"basic audio", "PLAIN.MPG", false, 0, kMovieOpenBasicAudio, 14},
      {"anything else", "PLAIN.MPG", false, 0, kMovieOpenOther, -1},
  };
  const int32_t comCount = ComThreadCount();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Movie movie;
    MovieLibraryTestHooks().failStep = c.failStep;
    // Only that case sets reservedA, and it sets reservedB with it: the pair opens where a lone
    // reservedA was refused above.
    const int32_t reservedA = std::string(c.what) == "reservedA with reservedB" ? 1 : 0;
    if (c.byName) {
      EXPECT_EQ(movie.Make(nullptr, c.kind, MoviePath(c.movie).c_str(), reservedA, reservedA), c.code);
      EXPECT_EQ(movie.control != nullptr, c.code == 0);
    } else {
      // Someone else holds the stream too; a failed open must leave both holds.
      Stream* stream = NewMemoryStream(MovieBytes(c.movie));
      // With the creator's own hold this makes two; on success the movie takes over one and gives
      // it back on its last release, on failure both stay with the caller.
      stream->AddHolder();
      EXPECT_EQ(movie.Make(stream, c.kind, nullptr, reservedA, reservedA), c.code);
      EXPECT_EQ(movie.control != nullptr, c.code == 0);
      EXPECT_EQ(stream->ExtraHolders(), 1u);
      if (c.code == 0) {
        movie.control->Release();
        movie.control = nullptr;
        EXPECT_EQ(stream->ExtraHolders(), 0u) << "released once with the movie";
      } else {
        // A failed open left both holds, so the test drops the extra one itself.
        stream->Release();
      }
      // The last hold is ours: a release too many by the library shows here.
      stream->Release();
    }
    // Compared with the count taken before the loop, so a path that leaves COM set up shows in the
    // case that caused it.
    EXPECT_EQ(ComThreadCount(), comCount) << "every initialisation was undone";
  }
}

TEST(MovieLibraryTest, FileNamesAreConvertedAndBoundedBeforeAnythingOpens) {
  // Names arrive in CP932 and leave as UTF-8; a failed conversion gives an empty string.
  EXPECT_EQ(MovieFileNameToHost("/tmp/\x83\x80\x81[\x83r\x81[.mpg"), "/tmp/ムービー.mpg");
  EXPECT_EQ(MovieFileNameToHost("/tmp/\x81"), "") << "a lone lead byte has no UTF-8 form";
  // The bound is 1023 units plus a terminator: 1023 passes, 1024 is refused.
  EXPECT_EQ(MovieFileNameToHost(std::string(1023, 'a').c_str()), std::string(1023, 'a'));
  EXPECT_EQ(MovieFileNameToHost(std::string(1024, 'a').c_str()), "") << "no room left for the terminator";
  // Two bytes each in CP932 but one unit each: the bound counts units.
  std::string wide;
  for (int i = 0; i < 600; ++i) wide += "\x83\x80";
  // Each of these pairs is one unit that becomes three UTF-8 bytes: 600 pairs give 1800 bytes, and
  // 1023 pairs (2046 input bytes) still fit, so the bound counts units, not bytes.
  EXPECT_EQ(MovieFileNameToHost(wide.c_str()).size(), 1800u);
  for (int i = 600; i < 1023; ++i) wide += "\x83\x80";
  EXPECT_EQ(MovieFileNameToHost(wide.c_str()).size(), 1023u * 3);
  wide += "\x83\x80";
  EXPECT_EQ(MovieFileNameToHost(wide.c_str()), "");

  Movie movie;
  // An over-long name and a name that cannot be found both give 7.
  EXPECT_EQ(movie.Make(nullptr, 0, ("/" + std::string(1100, 'a')).c_str()), 7);
  EXPECT_EQ(movie.Make(nullptr, 0, "/nonexistent/\x83\x80.mpg"), 7);
  // The same movie under a Japanese name plays.
  const std::string japanese = MoviePath("PLAIN.MPG") + "\xe3\x83\xa0.mpg";
  // The copy carries the host form of the name; opening it by the two-byte form works only if
  // conversion happens before the file is looked for.
  std::filesystem::copy_file(MoviePath("PLAIN.MPG"), japanese, std::filesystem::copy_options::overwrite_existing);
  EXPECT_EQ(movie.Make(nullptr, 0, (MoviePath("PLAIN.MPG") + "\x83\x80.mpg").c_str()), 0);
  std::filesystem::remove(japanese);
}

TEST(MovieLibraryTest, PlayStateFollowsTheOperations) {
  Movie movie;
  ASSERT_EQ(movie.OpenFile("PLAIN.MPG"), 0);
  MovieControl& c = *movie.control;
  EXPECT_EQ(c.GetWidth(), 64);
  EXPECT_EQ(c.GetHeight(), 48);
  EXPECT_EQ(movie.State(), 0);

  // Pause while stopped only counts; the matching Resume runs the movie.
  EXPECT_EQ(c.Pause(), 0);
  // The depth counts Pause calls not yet matched by Resume; while stopped it is the only thing
  // Pause changes.
  EXPECT_EQ(movie.control->PauseDepth(), 1);
  EXPECT_EQ(movie.State(), 0);
  EXPECT_EQ(c.Resume(), 0);
  movie.Settle();
  EXPECT_EQ(movie.State(), 1);
  EXPECT_EQ(c.Stop(), 0);

  // Play starts from the beginning, wherever the movie stood.
  ASSERT_EQ(c.Seek(kSecond), 0);
  // The picture at the new position may take longer than the state query
  // waits: the movie decodes on to it from an earlier key frame.
  movie.Settle();
  EXPECT_EQ(movie.State(), 2) << "a seek while stopped leaves the movie paused";
  // PlayState stays 0 after the seek, while GetState answers paused.
  EXPECT_EQ(movie.control->PlayState(), 0);
  ASSERT_EQ(c.Play(), 0);
  movie.Settle();
  int64_t position = -1;
  EXPECT_EQ(c.GetPosition(&position), 0);
  // Play restarts near zero, under 100 ms in, though the seek had put the movie at one second.
  EXPECT_LT(position, kSecond / 10);
  EXPECT_EQ(movie.State(), 1);
  EXPECT_TRUE(movie.notify.IsVisible());
  const int64_t started = position;
  movie.Step(300);
  EXPECT_EQ(c.GetPosition(&position), 0);
  EXPECT_GT(position, started);

  // Pause, Pause, Resume leaves one level; the second Resume runs.
  EXPECT_EQ(c.Pause(), 0);
  EXPECT_EQ(c.Pause(), 0);
  EXPECT_EQ(c.Resume(), 0);
  EXPECT_EQ(movie.control->PauseDepth(), 1);
  EXPECT_EQ(movie.State(), 2);
  // A seek while paused stays paused and forgets the depth.
  EXPECT_EQ(c.Seek(kSecond / 2), 0);
  movie.Settle();
  EXPECT_EQ(movie.State(), 2);
  // The seek cleared the depth, so a single Resume runs the movie again.
  EXPECT_EQ(movie.control->PauseDepth(), 0);
  EXPECT_EQ(c.Resume(), 0);
  movie.Settle();
  EXPECT_EQ(movie.State(), 1);
  // A seek while running keeps running.
  EXPECT_EQ(c.Seek(kSecond / 5), 0);
  movie.Settle();
  EXPECT_EQ(movie.State(), 1);
  EXPECT_EQ(movie.control->PlayState(), 1);

  // Rates: 0.0 touches nothing; a rate that is not positive is refused.
  EXPECT_EQ(c.AdjustRate(0.0), 0);
  EXPECT_EQ(movie.control->Pipeline()->GetRate(), 1.0);
  EXPECT_EQ(c.AdjustRate(0.5), 0);
  // AdjustRate adds to the current rate: 1.0 + 0.5 = 1.5.
  EXPECT_EQ(movie.control->Pipeline()->GetRate(), 1.5);
  // 1.5 - 2.0 would be -0.5, so it is refused with 3, while SetRate's refusal of a negative rate
  // gives 2.
  EXPECT_EQ(c.AdjustRate(-2.0), 3);
  EXPECT_EQ(c.SetRate(-1.0), 2);
  EXPECT_EQ(c.SetRate(1.0), 0);
  int64_t duration = -1;
  EXPECT_EQ(c.GetDuration(&duration), 0);
  EXPECT_EQ(c.GetDuration(nullptr), 1);
}

TEST(MovieLibraryTest, StateAnswersChangingWhileAPictureIsHandedOver) {
  Movie movie;
  ASSERT_EQ(movie.OpenFile("PLAIN.MPG"), 0);
  // While held, the first picture's SetChanged blocks the movie's thread, so GetState sees the
  // hand-over under way.
  movie.notify.Hold(true);
  ASSERT_EQ(movie.control->Play(), 0);
  EXPECT_EQ(movie.State(), 3);
  movie.notify.Hold(false);
  movie.Settle();
  EXPECT_EQ(movie.State(), 1);
}

TEST(MovieLibraryTest, EndOfStreamIsSetAtTheEndAndClearedByStopAndSeek) {
  Movie movie;
  ASSERT_EQ(movie.OpenFile("PLAIN.MPG"), 0);
  movie.PlayToEnd();
  EXPECT_EQ(movie.control->Stop(), 0);
  EXPECT_EQ(movie.control->IsEndOfStream(), 0);
  movie.PlayToEnd();
  EXPECT_EQ(movie.control->Seek(0), 0);
  EXPECT_EQ(movie.control->IsEndOfStream(), 0);
  movie.Settle();
  // Seeking from the end keeps the movie running, as a seek while running does.
  EXPECT_EQ(movie.State(), 1);
}

TEST(MovieLibraryTest, VolumeIsTheSoundsOrSilentWithoutOne) {
  struct Case {
    const char* movie;
    bool soundOutput;
    int32_t openVolume;
    int32_t afterSet;
  };
  // Only a movie with sound played to a sink reports a volume and takes a new one; otherwise both
  // reads give -10000 and SetVolume still answers 0.
  const Case cases[] = {
      {"SOUND.MPG", true, 0, -500},
      {"SOUND.MPG", false, -10000, -10000},  // no output to report a volume
      {"PLAIN.MPG", true, -10000, -10000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.movie) + (c.soundOutput ? " with output" : " without output"));
    Movie movie(c.soundOutput);
    ASSERT_EQ(movie.OpenFile(c.movie), 0);
    EXPECT_EQ(movie.control->GetVolume(), c.openVolume);
    EXPECT_EQ(movie.control->SetVolume(-500), 0);
    EXPECT_EQ(movie.control->GetVolume(), c.afterSet);
  }
}

TEST(MovieLibraryTest, EveryPlayOperationAnswersOneWhileClosing) {
  Movie movie;
  ASSERT_EQ(movie.OpenFile("PLAIN.MPG"), 0);
  MovieControl& c = *movie.control;
  // Marks the control as closing without closing it, so the guard can be checked on a movie that
  // is otherwise ready.
  movie.control->SetClosingForTest(true);
  int64_t value = 0;
  int32_t state = 0;
  const int32_t results[] = {c.Play(),         c.Pause(),       c.Resume(),          c.Stop(),
                             c.GetDuration(&value), c.Seek(0), c.GetPosition(&value), c.GetState(&state),
                             c.SetVolume(0),   c.AdjustRate(1), c.SetRate(1)};
  for (int32_t r : results) EXPECT_EQ(r, 1);
  // Play was refused, so the play state did not move.
  EXPECT_EQ(movie.control->PlayState(), 0);
  movie.control->SetClosingForTest(false);
  EXPECT_EQ(c.Play(), 0);
}

TEST(MovieLibraryTest, TheStreamIsReleasedOnceWithTheLastReference) {
  Movie movie;
  Stream* stream = NewMemoryStream(MovieBytes("PLAIN.MPG"));
  stream->AddHolder();
  ASSERT_EQ(movie.Make(stream, kMovieKindMpegSystem, nullptr), 0);
  MovieControl* control = movie.control;
  movie.control = nullptr;
  // AddRef answers with the control itself; the test now holds two references.
  EXPECT_EQ(control->AddRef(), control);
  ASSERT_EQ(control->Play(), 0);
  EXPECT_EQ(control->Release(), 0) << "one owner left";
  // While the movie lives, the hold it took over from the caller is still counted.
  EXPECT_EQ(stream->ExtraHolders(), 1u);
  control->Release();
  EXPECT_EQ(stream->ExtraHolders(), 0u);
  // The last hold is ours; a second release by the library would show here.
  stream->Release();
}

TEST(MovieLibraryTest, ReopeningReleasesTheFirstMovie) {
  Movie movie;
  Stream* stream = NewMemoryStream(MovieBytes("PLAIN.MPG"));
  // No AddHolder here: the stream's only hold passes to the movie, so reopening must release it.
  ASSERT_EQ(movie.Make(stream, kMovieKindMpegSystem, nullptr), 0);
  ASSERT_EQ(movie.control->Play(), 0);
  movie.Settle();
  // The first movie's stream goes with it (LeakSanitizer would see it stay).
  EXPECT_EQ(movie.control->Open(nullptr, 0, MoviePath("ODD.MPG").c_str(), 0, 0, 1), 0);
  EXPECT_EQ(movie.control->GetWidth(), 161);
  EXPECT_EQ(movie.control->PlayState(), 0);
  // A failed reopen leaves a movie that refuses to play.
  EXPECT_EQ(movie.control->Open(nullptr, 0, MoviePath("SOUNDONLY.MPG").c_str(), 0, 0, 1), 7);
  // After the failed reopen the old movie is gone too: Play answers 2 and the width reads 0.
  EXPECT_EQ(movie.control->Play(), 2);
  EXPECT_EQ(movie.control->GetWidth(), 0);
}

}  // namespace
}  // namespace orrivel
