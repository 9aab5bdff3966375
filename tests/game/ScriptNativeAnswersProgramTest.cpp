// Natives whose cells and answers come from the running game: probe scripts
// call them in the real program and the test reads what the script got and
// what the game did.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "RunningGame.h"
#include "SnapshotGolden.h"
#include "VoiceInfoWriter.h"
#include "display/DisplayScreenDevice.h"
#include "game/GameApplication.h"
#include "platform/ScriptedInput.h"
#include "platform/ScriptedRun.h"
#include "platform/TextCodec.h"
#include "sound/BgmTrack.h"
#include "sound/OggFixture.h"
#include "sound/SoundManager.h"

namespace orrivel {
namespace {

using testing::Utf8;

class ScriptNativeAnswersProgramTest : public testing::RunningGameTest {
 protected:
  // The program's process-wide objects (pools, control factory, the
  // in-game box), as the program's entry makes them.
  testing::ProgramObjects program_;
};

// Native 796's second cell is the caption of the dialog the main window
// shows (0: the game's title); the player's Yes is the script's answer.
TEST_F(ScriptNativeAnswersProgramTest, Native796ShowsItsCaptionAndAnswersThePlayersButton) {
  WriteScripts(R"(
vars
  int asked = -7
  int told = -7
scene MAIN
  native !SendDialogRequest @question $asked
  native !SendDialogRequest @notice $told
  ret
data
question: word 1 @caption @questionText
notice:   word 0 0 @noticeText
caption:      string "Probe caption"
questionText: string "Go on?"
noticeText:   string "Noted"
)");
  dialogs_.Answer(1);
  dialogs_.Answer(1);
  GameApplication app;
  RunToEnd(app);
  EXPECT_EQ(Variables(app), (std::vector<int32_t>{1, 1}));
  const auto& shown = dialogs_.Transcript();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].request.caption, "Probe caption");
  EXPECT_EQ(dialogs_.Texts()[0], "Go on?");
  ASSERT_NE(app.GetTitle(), nullptr);
  EXPECT_EQ(shown[1].request.caption, app.GetTitle());
  EXPECT_EQ(dialogs_.Texts()[1], "Noted");
}

// Native 10 asks the monitor for the depth the script names before it goes
// to full screen: a depth the monitor offers (16 bits) is the one the game
// shows, one it lacks (24 bits) gives way to its deepest (32 bits), and the
// application's depth follows the display's.
TEST_F(ScriptNativeAnswersProgramTest, Native10GoesToFullScreenAtTheDepthTheMonitorSettledOn) {
  const struct {
    int mode;
    uint8_t bits;
    uint8_t code;
  } cases[] = {{0, 16, 1}, {1, 32, 3}, {2, 32, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    const std::string script = R"(
vars
  int allowed = -7
  int changed = -7
scene MAIN
  native !SetScreenModeOption @allow $allowed
  native !ChangeScreenMode @mode $changed
  yield
  ret
data
allow: word 0 1
mode:  word )" + std::to_string(c.mode) + "\n";
    WriteScripts(script.c_str());
    GameApplication app;
    std::optional<uint8_t> screenMode, appDepth, displayDepth;
    app.framePump = [&] {
      const std::vector<int32_t> values = Variables(app);
      if (values.size() == 2 && values[1] != -7 && !screenMode) {
        screenMode = app.screenMode;
        appDepth = app.screenDepth;
        if (app.Display() != nullptr) displayDepth = app.Display()->FullScreenDepth();
      }
      return 1;
    };
    RunToEnd(app);
    EXPECT_EQ(Variables(app), (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(screenMode, std::optional<uint8_t>(1));
    EXPECT_EQ(displayDepth, std::optional<uint8_t>(c.bits));
    EXPECT_EQ(appDepth, std::optional<uint8_t>(c.code));
  }
}

// The return to the title starts MAIN again with no forced vertical sync or
// millisecond pacing left open by the scripts before it: the pacing the
// restarted scene asks for is nested once more from nothing.
TEST_F(ScriptNativeAnswersProgramTest, TheReturnToTheTitleClosesThePacingTheScriptsLeftOpen) {
  WriteScripts(R"(
vars
  int starts = 0
  int forced = -7
  int paced = -7
scene MAIN
  inc $starts
  native !NativeBeginForcedVSync 0 $forced
  native !NativeBeginForcedVSync 0 $forced
  native !NativeBeginMillisecondPacing 0 $paced
wait:
  yield
  jmp @wait
)");
  GameApplication app;
  int frame = 0;
  int forcedBefore = -1, pacedBefore = -1, forcedAfter = -1, pacedAfter = -1;
  app.framePump = [&] {
    ++frame;
    if (frame == 3) {
      forcedBefore = app.pacing.ForcedVSyncCount();
      pacedBefore = app.pacing.MillisecondPacingCount();
      app.pendingInterrupt = 2;
    }
    if (frame == 7) {
      forcedAfter = app.pacing.ForcedVSyncCount();
      pacedAfter = app.pacing.MillisecondPacingCount();
    }
    return frame >= 8 ? 0 : 1;
  };
  RunToEnd(app);
  EXPECT_EQ(forcedBefore, 2);
  EXPECT_EQ(pacedBefore, 1);
  ASSERT_FALSE(Variables(app).empty());
  EXPECT_EQ(Variables(app)[0], 2);
  EXPECT_EQ(forcedAfter, 2);
  EXPECT_EQ(pacedAfter, 1);
}

// The answers a script gets from the application, string, memory and number
// natives at their edges, in the running game.
TEST_F(ScriptNativeAnswersProgramTest, ApplicationStringAndNumberNativesAnswerAtTheirEdges) {
  WriteScripts(R"(
vars
  int titleNeeds = -7
  int titleCut = -7
  int titleCutWord = -7
  int noSuchString = -7
  int groupZeroIndexSeven = -7
  int groupThreeIndexEighteen = -7
  int groupNine = -7
  int countZero = -7
  int equalForTheCount = -7
  int differAtFirst = -7
  int block = -7
  int firstFree = -7
  int secondFree = -7
  int firstLargest = -7
  int sharedModZero = -7
  int twisterModZero = -7
  int nop = -7
scene MAIN
  native !GetAppString @needs $titleNeeds
  native !GetAppString @cut $titleCut
  mov @buffer $titleCutWord
  native !GetAppString @noSuch $noSuchString
  native !SetUserSetting @g0i7 $groupZeroIndexSeven
  native !SetUserSetting @g3i18 $groupThreeIndexEighteen
  native !SetUserSetting @g9 $groupNine
  native !StrCompareCount @countZero $countZero
  native !StrCompareCount @equalForCount $equalForTheCount
  native !StrCompareCount @differFirst $differAtFirst
  native !MemAlloc @size $block
  mov $block @free
  native !MemFree @free $firstFree
  native !MemFree @free $secondFree
  native !IndexOfMax @values $firstLargest
  native !RandomShared @zero $sharedModZero
  native !RandomMT @zero $twisterModZero
  native !g792 @values $nop
  ret
data
needs:  word 1 @buffer 0
cut:    word 1 @buffer 4
noSuch: word 4 @buffer 16
g0i7:   word 0 7 1
g3i18:  word 3 18 1
g9:     word 9 0 1
countZero:     word @abcdef @abcdxx 0 0 0
equalForCount: word @abcdef @abcdxx 0 0 3
differFirst:   word @abc @xbc 0 0 5
size:   word 64
free:   word 0
values: word 3 3 7 7
zero:   word 0
abcdef: string "abcdef"
abcdxx: string "abcdxx"
abc:    string "abc"
xbc:    string "xbc"
buffer: space 64
)");
  GameApplication app;
  RunToEnd(app);
  ASSERT_NE(app.GetTitle(), nullptr);
  const std::string title = app.GetTitle();
  ASSERT_GE(title.size(), 3u);
  const int32_t cutWord = int32_t(uint8_t(title[0]) | uint8_t(title[1]) << 8 | uint8_t(title[2]) << 16);
  const std::vector<int32_t> values = Variables(app);
  ASSERT_EQ(values.size(), 17u);
  EXPECT_EQ(std::vector<int32_t>(values.begin(), values.begin() + 10),
            (std::vector<int32_t>{int32_t(title.size() + 1), 0, cutWord, -1, 1, -1, 0, 0, 0, 5}));
  EXPECT_NE(values[10], 0);  // the block
  EXPECT_EQ(std::vector<int32_t>(values.begin() + 11, values.end()), (std::vector<int32_t>{1, 0, 1, 0, 0, 0}));
}

// A player setting a script writes (native 5) is in the settings the
// program writes at its end, and the next run's scripts read it back
// (native 6): the hint delay word and the font face text.
TEST_F(ScriptNativeAnswersProgramTest, PlayerSettingsAScriptWritesAreReadBackByTheNextRun) {
  // Settings kept beside the game and written back at the end.
  WriteSettings(1);
  WriteScripts(R"(
vars
  int wroteDelay = -7
  int wroteFace = -7
scene MAIN
  native !SetUserSetting @delay $wroteDelay
  native !SetUserSetting @face $wroteFace
  ret
data
delay: word 0 15 1234
face:  word 2 0 @name
name:  string "Probe Face"
)");
  {
    GameApplication app;
    RunToEnd(app);
    EXPECT_EQ(Variables(app), (std::vector<int32_t>{0, 0}));
  }
  WriteScripts(R"(
vars
  int delay = -7
  int face = -7
  int faceLength = -7
scene MAIN
  native !GetUserSetting @delay $delay
  native !GetUserSetting @face $face
  mov $face @length
  native !StrLen @length $faceLength
  ret
data
delay:  word 0 15
face:   word 2 0
length: word 0
)");
  GameApplication app;
  RunToEnd(app);
  const std::vector<int32_t> values = Variables(app);
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(values[0], 1234);
  EXPECT_NE(values[1], 0);
  EXPECT_EQ(values[2], 10);
}

// Natives asked about objects the game does not have (no movie open, no
// snapshot, no history, handles never given out, numbers past their
// tables) answer the codes a script tests for; the cells that name
// strangers keep them.
TEST_F(ScriptNativeAnswersProgramTest, NativesWithoutTheirObjectsAnswerTheirCodes) {
  WriteScripts(R"(
vars
  int closeMovie = -7
  int startMovie = -7
  int stopMovie = -7
  int pauseMovie = -7
  int resumeMovie = -7
  int placeMovie = -7
  int movieDuration = -7
  int movieWidth = -7
  int movieHeight = -7
  int seekMovie = -7
  int moviePosition = -7
  int movieState = -7
  int movieVolume = -7
  int objectMovieQuery = -7
  int objectMovieValue = -7
  int adjustRate = -7
  int setRate = -7
  int spriteMovie = -7
  int folderPastTheList = -7
  int releaseNothing = -7
  int releaseNull = -7
  int droppedCount = -7
  int droppedFirst = -7
  int noTimers = -7
  int nonePressed = -7
  int dialogWithoutText = -7
  int folderFive = -7
  int saveInfoZero = -7
  int restoreNoSnapshot = -7
  int hasNoSnapshot = -7
  int zoomNothing = -7
  int commandEleven = -7
  int readCountNoFrame = -7
  int noNextText = -7
  int noPreviousText = -7
  int deleteUnlistedSound = -7
  int soundOptionOutside = -7
  int noControlEvent = -7
  int deleteUnlistedControl = -7
  int drawableOfNothing = -7
  int polygonSix = -7
  int soundCellAfter = -7
  int controlCellAfter = -7
scene MAIN
  native !CloseMovie @closeMovieCells $closeMovie
  native !StartMovie @startMovieCells $startMovie
  native !StopMovie @stopMovieCells $stopMovie
  native !PauseMovie @pauseMovieCells $pauseMovie
  native !ResumeMovie @resumeMovieCells $resumeMovie
  native !SetMovieRect @placeMovieCells $placeMovie
  native !GetMovieDuration @movieDurationCells $movieDuration
  native !GetMovieWidth @movieWidthCells $movieWidth
  native !GetMovieHeight @movieHeightCells $movieHeight
  native !SeekMovie @seekMovieCells $seekMovie
  native !GetMoviePosition @moviePositionCells $moviePosition
  native !GetMovieState @movieStateCells $movieState
  native !SetMovieVolume @movieVolumeCells $movieVolume
  native !ObjectMovieQuery @objectMovieQueryCells $objectMovieQuery
  native !ObjectMovieSetValue @objectMovieValueCells $objectMovieValue
  native !AdjustMovieRate @adjustRateCells $adjustRate
  native !SetMovieRate @setRateCells $setRate
  native !GetSpriteMovie @spriteMovieCells $spriteMovie
  native !GetSearchFolder @folderPastTheListCells $folderPastTheList
  native !FileRelease @releaseNothingCells $releaseNothing
  native !FileRelease @releaseNullCells $releaseNull
  native !GetDroppedFile @droppedCountCells $droppedCount
  native !GetDroppedFile @droppedFirstCells $droppedFirst
  native !TimerArrayCreate @noTimersCells $noTimers
  native !FindPressedAction @nonePressedCells $nonePressed
  native !SendDialogRequest @dialogWithoutTextCells $dialogWithoutText
  native !GetSystemFolder @folderFiveCells $folderFive
  native !NativeSetSaveInfo @saveInfoZeroCells $saveInfoZero
  native !NativeRestoreStateSnapshot @restoreNoSnapshotCells $restoreNoSnapshot
  native !NativeHasStateSnapshot @hasNoSnapshotCells $hasNoSnapshot
  native !NativeZoomSprite @zoomNothingCells $zoomNothing
  native !NativeSystemCommand @commandElevenCells $commandEleven
  native !NativeSystemCommand @readCountNoFrameCells $readCountNoFrame
  native !NativeHasNextText @noNextTextCells $noNextText
  native !NativeRecallPreviousText @noPreviousTextCells $noPreviousText
  native !NativeDeleteSound @deleteUnlistedSoundCells $deleteUnlistedSound
  native !NativeGetSoundOption @soundOptionOutsideCells $soundOptionOutside
  native !NativeTakeControlEvent @noControlEventCells $noControlEvent
  native !NativeDeleteControl @deleteUnlistedControlCells $deleteUnlistedControl
  native !NativeIsGameDrawable @drawableOfNothingCells $drawableOfNothing
  native !NativeCreateD3DPolygon @polygonSixCells $polygonSix
  mov @strangerSound $soundCellAfter
  mov @strangerControl $controlCellAfter
  ret
data
closeMovieCells: word 0
startMovieCells: word 0
stopMovieCells: word 0
pauseMovieCells: word 0
resumeMovieCells: word 0
placeMovieCells: word 10 10 100 100
movieDurationCells: word 0
movieWidthCells: word 0
movieHeightCells: word 0
seekMovieCells: word 1500
moviePositionCells: word 0
movieStateCells: word 0
movieVolumeCells: word 128
objectMovieQueryCells: word 0
objectMovieValueCells: word 1
adjustRateCells: word 65536
setRateCells: word 65536
spriteMovieCells: word 0
folderPastTheListCells: word 1000
releaseNothingCells: word @zeroCell
releaseNullCells: word 0
droppedCountCells: word -1
droppedFirstCells: word 0
noTimersCells: word 0
nonePressedCells: word 0 19
dialogWithoutTextCells: word 1 0 0
folderFiveCells: word @buffer 5
saveInfoZeroCells: word 0 0 0
restoreNoSnapshotCells: word 0
hasNoSnapshotCells: word 0
zoomNothingCells: word 0 0 100 0 0
commandElevenCells: word 11
readCountNoFrameCells: word 9 0 0
noNextTextCells: word 0
noPreviousTextCells: word 0
deleteUnlistedSoundCells: word @strangerSound
soundOptionOutsideCells: word 4 3
noControlEventCells: word 0
deleteUnlistedControlCells: word @strangerControl
drawableOfNothingCells: word 0
polygonSixCells: word 6 0 3 0 0 10 0 0 10
zeroCell:        word 0
strangerSound:   word 123457
strangerControl: word 123459
buffer: space 300
)");
  GameApplication app;
  RunToEnd(app);
  const std::vector<int32_t> expected = {0,  -1, -1, -1, -1, -1, 0, 0,  0, -1, 0, 0,      -1,    2,  2,
                                         -1, -1, 0,  0,  1,  1,  0, 0,  1, -1, 0, 0,      0,     -1, 0,
                                         0,  1,  0,  0,  -1, 2,  0, -1, 2, 0,  0, 123457, 123459};
  const std::vector<int32_t> values = Variables(app);
  ASSERT_EQ(values.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(values[i], expected[i]) << "variable " << i;
}

// The text-input dialog a script asks for (natives 71 and 70), played by
// an input file: with full-width letters only and room for eight bytes,
// the typed "ＡＢ", an Esc that leaves the dialog open, then "Ｃd" and Enter
// give the script "ＡＢＣ" (six bytes): the single-byte letter is dropped.
TEST_F(ScriptNativeAnswersProgramTest, TheTextInputDialogKeepsToTheScriptsRequest) {
  WriteScripts(R"(
vars
  int requested = -7
  int asked = -7
  int length = -7
scene MAIN
  yield
  native !SetTextInputRequest @request $requested
  native !AskText @buffer $asked
  native !StrLen @buffer $length
  ret
data
request: word @caption @prompt 1 8 0 200 -1 -1
caption: string "Name"
prompt:  string "Your name"
buffer:  word @text
text:    space 64
)");
  std::vector<platform::ScriptedEvent> events;
  std::string error;
  ASSERT_TRUE(platform::ParseScriptedInput("10 text ＡＢ\n14 key Escape\n18 text Ｃd\n22 key Enter\n300 quit\n", events,
                                           &error))
      << error;
  platform::ScriptedRun input(std::move(events), true);
  GameApplication app;
  RunInput(app, input, [] {});
  const std::vector<int32_t> values = Variables(app);
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(values[0], 0);
  EXPECT_EQ(values[1], 0);
  EXPECT_EQ(values[2], int32_t(platform::Utf8ToCp932Lossy("ＡＢＣ").size()));
}

// The script's text (native 70's buffer) opens selected in the dialog's
// edit, as the picture of the opened dialog shows: what the player types
// replaces it; a caret key first ends the selection and keeps the text;
// Backspace clears it, and the empty answer (1) leaves the script's text
// as it was.
TEST_F(ScriptNativeAnswersProgramTest, TheTextInputDialogOpensWithTheScriptsTextSelected) {
  WriteScripts(R"(
vars
  int asked = -7
  int result = 0
  str text size 64
  int textAt = &text
scene MAIN
  mov $textAt @copy
  native !StrCopy @copy $result
  mov $textAt @buffer
  yield
  native !AskText @buffer $asked
  ret
data
copy:    word 0 @initial
initial: string "Name"
buffer:  word 0
)");
  struct Case {
    const char* name;
    const char* lines;
    int32_t asked;
    const char* text;
  };
  const Case cases[] = {
      {"typing replaces it", "8 snapshot opened\n10 text Tomo\n14 key Enter\n300 quit\n", 0, "Tomo"},
      {"End keeps it", "10 key End\n12 text Tomo\n16 key Enter\n300 quit\n", 0, "NameTomo"},
      {"Home keeps it", "10 key Home\n12 text A\n16 key Enter\n300 quit\n", 0, "AName"},
      {"Backspace clears it", "10 key Backspace\n14 key Enter\n300 quit\n", 1, "Name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<platform::ScriptedEvent> events;
    std::string error;
    ASSERT_TRUE(platform::ParseScriptedInput(c.lines, events, &error)) << error;
    platform::ScriptedRun input(std::move(events), true, folder_.string());
    GameApplication app;
    RunInput(app, input, [] {});
    const std::vector<int32_t> values = Variables(app);
    ASSERT_EQ(values.size(), 4u);
    EXPECT_EQ(values[0], c.asked);
    EXPECT_EQ(TextVariables(app), c.text);
  }
  // The dialog over the game, its edit's text white on the selection.
  test::ExpectSnapshotPart(folder_ / "opened.png", {196, 178, 444, 282}, "text_input_selected");
}

// Music by number from a script (native 55, command 0): number 7 without a
// file of its own plays its "A" part once before its "B" part, which
// loops; the same number again changes nothing; number 3 with a file of
// its own plays that alone; command 1 answers the number playing.
TEST_F(ScriptNativeAnswersProgramTest, MusicByNumberPlaysItsPartsOrItsOwnFile) {
  WriteScripts(R"(
vars
  int started = -7
  int playing = -7
  int again = -7
  int other = -7
  int step = 0
scene MAIN
  native !NativeSystemCommand @seven $started
  native !NativeSystemCommand @which $playing
  set 1 $step
  yield
  yield
  native !NativeSystemCommand @seven $again
  set 2 $step
  yield
  yield
  native !NativeSystemCommand @three $other
  set 3 $step
  yield
  yield
  ret
data
seven: word 0 7 0 1
three: word 0 3 0 1
which: word 1
)");
  std::filesystem::create_directories(folder_ / "BGM");
  constexpr uint32_t kRate = 22050;
  Write("BGM/BGM07A.OGG", testing::EncodeOgg(kRate, 1, testing::Sine(kRate, 1, kRate, 220, 8000)));
  Write("BGM/BGM07B.OGG", testing::EncodeOgg(kRate, 1, testing::Sine(kRate, 1, kRate, 330, 8000)));
  Write("BGM/BGM03.OGG", testing::EncodeOgg(kRate, 1, testing::Sine(kRate, 1, kRate, 440, 8000)));
  // The number of the music playing outlives a run; each run starts with
  // none, as a start of the program does.
  SetCurrentBgmNumber(0);
  GameApplication app;
  struct Seen {
    std::optional<std::string> intro, file;
    int32_t stream = -1;
    bool active = false;
  };
  std::vector<Seen> seen(4);
  app.framePump = [&] {
    const std::vector<int32_t> values = Variables(app);
    SoundManager* sounds = GetSoundManager();
    if (values.size() == 5 && sounds != nullptr) {
      Seen& now = seen[size_t(values[4]) % seen.size()];
      now.intro = sounds->ActiveMusic().intro;
      now.file = sounds->ActiveMusic().file;
      now.stream = sounds->ActiveMusicIndex();
      now.active = sounds->IsMusicActive();
    }
    return 1;
  };
  RunToEnd(app);
  SetCurrentBgmNumber(0);
  const std::vector<int32_t> values = Variables(app);
  ASSERT_EQ(values.size(), 5u);
  // 0: started (1 would be the music stream's refusal).
  EXPECT_EQ(values[0], 0);
  EXPECT_EQ(values[1], 7);
  EXPECT_EQ(values[2], 0);
  EXPECT_EQ(values[3], 0);
  EXPECT_TRUE(seen[1].active);
  EXPECT_EQ(seen[1].intro, std::optional<std::string>("BGM\\BGM07A.OGG"));
  EXPECT_EQ(seen[1].file, std::optional<std::string>("BGM\\BGM07B.OGG"));
  // The same number again: the same stream plays on.
  EXPECT_TRUE(seen[2].active);
  EXPECT_EQ(seen[2].stream, seen[1].stream);
  EXPECT_EQ(seen[2].file, seen[1].file);
  EXPECT_TRUE(seen[3].active);
  EXPECT_EQ(seen[3].file, std::optional<std::string>("BGM\\BGM03.OGG"));
  EXPECT_FALSE(seen[3].intro.has_value());
}

// The pointer glide a script starts (native 55, command 4) with no time
// puts the pointer on the point at its first step; asked again for the
// point where the pointer already rests, without force, it starts nothing.
TEST_F(ScriptNativeAnswersProgramTest, APointerGlideOfNoTimeEndsOnItsPointAtOnce) {
  WriteScripts(R"(
vars
  int glide = -7
  int again = -7
scene MAIN
  native !NativeSystemCommand @glide $glide
  yield
  yield
  native !NativeSystemCommand @unforced $again
  ret
data
glide:    word 4 100 80 0 1 2
unforced: word 4 100 80 0 0 2
)");
  GameApplication app;
  platform::Point pointer{-1, -1}, target{-2, -2};
  app.framePump = [&] {
    const std::vector<int32_t> values = Variables(app);
    if (values.size() == 2 && values[0] != -7 && values[1] == -7) {
      platform::CurrentBackend().GetCursorPos(pointer);
      target = platform::CurrentBackend().ClientToScreen(app.mainWindow.GetHandle(), platform::Point{100, 80});
    }
    return 1;
  };
  RunToEnd(app);
  const std::vector<int32_t> values = Variables(app);
  ASSERT_EQ(values.size(), 2u);
  EXPECT_NE(values[0], 0);
  EXPECT_EQ(values[1], 0);
  EXPECT_EQ(pointer.x, target.x);
  EXPECT_EQ(pointer.y, target.y);
}

// Native 800 with which 0 asks for the Windows folder: here the system's
// own folder, in the form the other folders take (the engine's path form,
// a closing backslash).
TEST_F(ScriptNativeAnswersProgramTest, Native800WithZeroNamesTheSystemsOwnFolder) {
  WriteScripts(R"(
vars
  int answer = -7
  int where = 0
scene MAIN
  native !GetSystemFolder @cells $answer
  mov @cells $where
  yield
  ret
data
cells:  word @buffer 0
buffer: space 300
)");
  GameApplication app;
  // The buffer is read while the scene that holds it is loaded.
  std::optional<std::string> folder;
  app.framePump = [&] {
    const std::vector<int32_t> values = Variables(app);
    std::string text;
    if (!folder && values.size() == 2 && values[1] != 0 &&
        app.scripts->Space().ReadLiveString(uint32_t(values[1]), text, 300)) {
      folder = text;
    }
    return 1;
  };
  RunToEnd(app);
  const std::vector<int32_t> values = Variables(app);
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0], 1);
  EXPECT_EQ(folder, std::optional<std::string>("Z:\\usr\\"));
}

// A voice whose speaker the scene shows (native 680 with the cue's index
// among the ids) keeps its amplitude envelope for the mouth only while the
// player's lip-sync byte (111) is set: off as shipped, the voice's sound
// answers no level; once a script sets the byte (native 5, group 3 index
// 12), the same voice answers its level.
TEST_F(ScriptNativeAnswersProgramTest, TheLipSyncByteDecidesWhetherASpeakersVoiceMovesTheMouth) {
  WriteScripts(R"(
vars
  int playedOff = -7
  int levelOff = -7
  int switched = -7
  int playedOn = -7
  int levelOn = -7
  int sound = 0
scene MAIN
  native !NativeSetChannelCount @channelCount @scratch
  native !NativeSetChannelKind @voiceChannel @scratch
  native !NativePlayVoice @voiceCells $playedOff
  native !NativeGetChannelSound @channelSix $sound
  mov $sound @amplitudeCells
  native !NativeGetSoundAmplitude @amplitudeCells $levelOff
  native !SetUserSetting @lipSyncOn $switched
  native !NativePlayVoice @voiceCells $playedOn
  native !NativeGetChannelSound @channelSix $sound
  mov $sound @amplitudeCells
  native !NativeGetSoundAmplitude @amplitudeCells $levelOn
  ret
data
scratch:        word 0
channelCount:   word 12
voiceChannel:   word 6 4
voiceCells:     word 6 @cue 1 0
cue:            string "V0001"
channelSix:     word 6
amplitudeCells: word 0 4000 100
lipSyncOn:      word 3 12 1
)");
  voiceinf::File voices;
  voices.extension = "OGG";
  voices.entries.push_back({"SPEAKER", std::nullopt, {"V"}});
  Write("script/VOICEINF.DAT", voiceinf::Write(voices));
  constexpr uint32_t kRate = 22050;
  std::filesystem::create_directories(folder_ / "VOICE");
  Write("VOICE/V0001.OGG", testing::EncodeOgg(kRate, 1, testing::Sine(kRate, 1, kRate, 440, 8000)));
  GameApplication app;
  RunToEnd(app);
  const std::vector<int32_t> values = Variables(app);
  ASSERT_EQ(values.size(), 6u);
  EXPECT_EQ(values[0], 0) << "the speaker is the first of the ids";
  EXPECT_EQ(values[1], 0) << "no envelope with the byte off";
  EXPECT_EQ(values[2], 0) << "the byte was set";
  EXPECT_EQ(values[3], 0);
  EXPECT_GT(values[4], 0) << "the envelope with the byte on";
  EXPECT_EQ(app.settings.blocks.appConfig[111], 1);
}

}  // namespace
}  // namespace orrivel
