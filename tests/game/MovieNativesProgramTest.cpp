// The movie natives as a game's script calls them in the running program:
// a movie opened as a sprite answers its size and length, seeks, plays,
// pauses and closes; with none open every native gives its answer for no
// movie; the players over the two outside libraries, absent here, refuse to
// open and leave nothing open. A movie set to loop starts again at its end
// and one played once stops there, whether or not the screen draws it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RunningGame.h"
#include "game/GameApplication.h"
#include "platform/ScriptedRun.h"
#include "game/DialogPainter.h"
#include "game/SettingsSheet.h"
#include "game/SettingsSheetLayout.h"
#include "natives/ScriptMovies.h"
#include "platform/Backend.h"
#include "platform/Messages.h"
#include "platform/media/TestMovieWriter.h"
#include "sound/SpriteMovie.h"

namespace orrivel {
namespace {

class MovieNativesProgramTest : public testing::RunningGameTest {};

constexpr const char* kProbe = R"(
vars
  int opened = -7
  int duration = -7
  int width = -7
  int height = -7
  int started = -7
  int seek = -7
  int position = -7
  int volume = -7
  int paused = -7
  int resumed = -7
  int stopped = -7
  int closed = -7
  int startNone = -7
  int durationNone = -7
  int queryNone = -7
  int objectOpen = -7
  int objectStart = -7
  int loopOpened = -7
  int loopState = -7
  int loopPosition = -7
  int onceState = -7
  int n = 0
  int canvas = 0
scene MAIN
SCREEN  native !PlayMovie @movieArgs $opened
  native !GetMovieDuration @none $duration
  native !GetMovieWidth @none $width
  native !GetMovieHeight @none $height
  native !StartMovie @none $started
  yield
  yield
  native !SeekMovie @seekArgs $seek
  native !GetMoviePosition @none $position
  native !SetMovieVolume @volumeArgs $volume
  native !PauseMovie @none $paused
  native !ResumeMovie @none $resumed
  native !StopMovie @none $stopped
  native !CloseMovie @none $closed
  native !StartMovie @none $startNone
  native !GetMovieDuration @none $durationNone
  native !ObjectMovieQuery @none $queryNone
  native !PlayMovie @objectArgs $objectOpen
  native !CloseMovie @none $closed
  native !StartMovie @none $objectStart
  native !PlayMovie @movieArgs $loopOpened
  native !SetMovieOption @one $n
  native !StartMovie @none $n
  set 270 $n
looping:
  yield
  dec $n
  mov $n @loopDoneTest.1
loopDoneTest:
  bz 0 @loopDone
  jmp @looping
loopDone:
  native !GetMovieState @none $loopState
  native !GetMoviePosition @none $loopPosition
  native !PlayMovie @movieArgs $n
  native !StartMovie @none $n
  set 270 $n
once:
  yield
  dec $n
  mov $n @onceDoneTest.1
onceDoneTest:
  bz 0 @onceDone
  jmp @once
onceDone:
  native !GetMovieState @none $onceState
  ret
data
movieArgs:  word @movieName 0 5
objectArgs: word @movieName 1 5
seekArgs:   word 1500
volumeArgs: word 128
none:       word 0
canvasArgs: word 640 480 32 1
one:        word 1
movieName:  string "OP.MPG"
)";

TEST_F(MovieNativesProgramTest, AScriptsMovieAnswersAndNoMovieAnswers) {
  media::TestMovieRecipe recipe;
  recipe.framesPerSecond = 25;
  recipe.frames = 75;
  std::string error;
  ASSERT_TRUE(media::WriteTestMovie((folder_ / "OP.MPG").string(), recipe, &error)) << error;
  WriteSettings(5, 2, [](AppSettings& settings) {
    settings.boot[7] = 1;  // movies, shown as sprites
    settings.user[5] = 1;
  });
  // The movie shown over the screen's picture, and played before the
  // script has given the screen any picture (so nothing draws it).
  const std::string withScreen = "  native !NativeLoadCanvasImage @canvasArgs $canvas\n"
                                 "  native !NativeSetScreenImage $canvas $n\n";
  for (const bool screen : {true, false}) {
    SCOPED_TRACE(screen ? "over the screen's picture" : "with no screen picture");
    std::string probe = kProbe;
    probe.replace(probe.find("SCREEN"), 6, screen ? withScreen : std::string());
    WriteScripts(probe.c_str());
    testing::ProgramObjects program;
    GameApplication app;
    platform::ScriptedRun frames({}, true);
    RunInput(app, frames, [] {}, 900);
    const std::vector<int32_t> v = Variables(app);
    ASSERT_EQ(v.size(), 23u);
    EXPECT_EQ(v[0], 0) << "opened";
    EXPECT_EQ(v[1], 3000) << "three seconds";
    EXPECT_EQ(v[2], 64);
    EXPECT_EQ(v[3], 48);
    EXPECT_EQ(v[4], 0) << "started";
    EXPECT_EQ(v[5], 0) << "seek";
    EXPECT_NEAR(v[6], 1500, 40) << "the position after the seek";
    EXPECT_EQ(v[7], 0) << "volume";
    EXPECT_EQ(v[8], 0) << "pause";
    EXPECT_EQ(v[9], 0) << "resume";
    EXPECT_EQ(v[10], 0) << "stop";
    EXPECT_EQ(v[11], 0) << "close";
    EXPECT_EQ(v[12], -1) << "start with none open";
    EXPECT_EQ(v[13], 0) << "duration with none open";
    EXPECT_EQ(v[14], 2) << "object query with none open";
    EXPECT_NE(v[15], 0) << "the object movie's library is absent";
    EXPECT_EQ(v[16], -1) << "the failed player was closed";
    // Four and a half seconds into a three-second movie: looping, it plays
    // on from its start (state 1, running); once, it has stopped (0).
    EXPECT_EQ(v[17], 0);
    EXPECT_EQ(v[18], 1) << "the looping movie runs";
    EXPECT_GT(v[19], 1000);
    EXPECT_LT(v[19], 2000);
    EXPECT_EQ(v[20], 0) << "the movie played once has stopped";
  }
}

// The movie volume on the settings sheet while the script's movie plays:
// moving the slider sets the playing movie's volume at once; OK keeps it
// in the player's settings, Cancel gives the movie the stored volume back.
constexpr const char* kSheetOverAMovie = R"(
vars
  int canvas = 0
  int n = 0
scene MAIN
  native !NativeLoadCanvasImage @canvasArgs $canvas
  native !NativeSetScreenImage $canvas $n
  native !PlayMovie @movieArgs $n
  native !StartMovie @none $n
  yield
  yield
  native !RunMenuCommand @sheet $n
loop:
  yield
  jmp @loop
data
canvasArgs: word 640 480 32 1
movieArgs:  word @movieName 0 5
sheet:      word 0 0
none:       word 0
movieName:  string "OP.MPG"
)";

TEST_F(MovieNativesProgramTest, TheSheetsVolumeSliderReachesThePlayingMovie) {
  using Page = SettingsSheet::Page;
  using platform::DialogControlKind;
  media::TestMovieRecipe recipe;
  recipe.framesPerSecond = 25;
  recipe.frames = 250;
  std::string error;
  ASSERT_TRUE(media::WriteTestMovie((folder_ / "OP.MPG").string(), recipe, &error)) << error;
  WriteSettings(5, 2, [](AppSettings& settings) {
    settings.boot[7] = 1;  // movies, shown as sprites
    settings.user[5] = 1;
  });
  WriteScripts(kSheetOverAMovie);
  for (const bool ok : {true, false}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    testing::ProgramObjects program;
    GameApplication app;
    int32_t afterwards = -1;
    app.settingsSheetOpened = [&](platform::WindowId sheetWindow) {
      platform::Backend& backend = platform::CurrentBackend();
      const platform::WindowId game = app.mainWindow.GetHandle();
      // Where a control of a page sits: the layout does not move with values.
      auto rectOf = [&](Page page, uint16_t id, DialogControlKind kind) {
        AppSettings::AppConfigBlock block = app.settings.blocks.appConfig;
        SettingsSheet::Memory memory;
        memory.lastPage = page;
        SettingsSheet scratch(block, memory, {});
        scratch.Open();
        for (const platform::DialogControl& control : LayOutSettingsSheet(scratch, false).controls)
          if (control.id == id && control.kind == kind) return control.rect;
        ADD_FAILURE() << "no control " << id;
        return platform::Rect{};
      };
      const platform::Rect outer = backend.GetWindowRect(sheetWindow);
      const platform::Point origin = DialogPainter::ClientOrigin();
      auto click = [&](Page page, uint16_t id, DialogControlKind kind, int32_t along = 3) {
        const platform::Rect r = rectOf(page, id, kind);
        const platform::Point client = backend.ScreenToClient(
            game, platform::Point{outer.left + origin.x + r.left + along, outer.top + origin.y + r.top + r.Height() / 2});
        const intptr_t where = intptr_t((uint32_t(client.y) << 16) | uint32_t(client.x & 0xFFFF));
        backend.PostMessage(game, platform::WM_LBUTTONDOWN, 0, where);
        backend.PostMessage(game, platform::WM_LBUTTONUP, 0, where);
      };
      click(Page::kKeyboardPage, SettingsSheetLayout::kFirstTabId + 2, DialogControlKind::Tab);
      const platform::Rect volume = rectOf(Page::kOtherPage, 1051, DialogControlKind::Slider);
      click(Page::kOtherPage, 1051, DialogControlKind::Slider, 5 + (volume.Width() - 11) / 2);
      click(Page::kOtherPage, ok ? 1 : 2, DialogControlKind::Button);
    };
    platform::ScriptedEvent quit;
    quit.frame = 60;
    quit.kind = platform::ScriptedEvent::Kind::Quit;
    platform::ScriptedRun frames({quit}, true);
    bool sheetSeen = false;
    RunInput(app, frames, [&] {
      SpriteMovie* movie = app.movies.Sprite();
      if (movie == nullptr) return;
      if (!sheetSeen && app.settingsSheet.lastPage == Page::kOtherPage) sheetSeen = true;
      afterwards = movie->VolumeLevel();
    });
    EXPECT_TRUE(sheetSeen) << "the sheet was opened";
    if (ok) {
      EXPECT_NEAR(double(afterwards), 128.0, 1.5) << "the movie plays at the slider's volume";
      EXPECT_NEAR(double(BlockU32(app.settings.blocks.appConfig, 168)), 128.0, 1.5);
    } else {
      EXPECT_EQ(afterwards, 256) << "the stored volume is given back";
    }
  }
}

}  // namespace
}  // namespace orrivel
