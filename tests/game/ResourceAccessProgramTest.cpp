// What a game's files on disk and its scripts' natives reach of the resource
// access in the running program: archives a script mounts with the keys it
// passes to the archive decoder, damaged members, the image cache as the
// scripts load pictures, and the variable file with its voice settings that
// the script host keeps from one start of the game to the next.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../frame/FramePictures.h"
#include "layout/LayoutWriter.h"
#include "RunningGame.h"
#include "elg/PngFile.h"
#include "platform/ScriptedInput.h"
#include "platform/ScriptedRun.h"
#include "game/GameApplication.h"
#include "lpk/LpkWriter.h"
#include "resource/LpkSettings.h"
#include "TestBuildDirs.h"
#include "VoiceInfoWriter.h"

namespace orrivel {
namespace {

class ResourceAccessProgramTest : public testing::RunningGameTest {
 protected:
  ~ResourceAccessProgramTest() override {
    // The decoder's settings belong to the process, as in the program: a
    // test that changed them leaves them as a fresh start has them.
    SetLpkKeyWords(0, 0);
    SetLpkListing(false);
  }

  void WriteScripts(const char* text) {
    sob::Project project;
    std::string error;
    ASSERT_TRUE(sob::Assemble(text, project, error)) << error;
    for (auto& [name, bytes] : sob::ProjectFiles(project)) Write("script/" + name, bytes);
  }
};

constexpr uint32_t kKeyWord1 = 0x1234567;
constexpr uint32_t kKeyWord2 = 0x5A6B7C8D;

std::vector<uint8_t> Repeated(const std::string& piece, size_t size) {
  std::vector<uint8_t> out;
  while (out.size() < size) out.push_back(uint8_t(piece[out.size() % piece.size()]));
  return out;
}

// "DATA.LPK", keyed with the two words: a short stored member whose bytes
// and head are scrambled, a packed one, and a stored one at the end of the
// file that the test cuts short.
std::vector<uint8_t> KeyedArchive() {
  tools::LpkWriterOptions options;
  options.secondSize = true;
  options.scrambledHeads = true;
  options.keyWord1 = kKeyWord1;
  options.keyWord2 = kKeyWord2;
  const std::string note = "hello, archive\r\n";
  std::vector<tools::LpkWriterMember> members = {
      {"note.txt", std::vector<uint8_t>(note.begin(), note.end()), false, true},
      {"big.txt", Repeated("packed text ", 3000), true, false},
      {"tail.txt", Repeated("0123456789", 500), false, false},
  };
  std::vector<uint8_t> archive;
  std::string error;
  EXPECT_TRUE(tools::BuildLpk("DATA.LPK", options, members, &archive, &error)) << error;
  return archive;
}

// A script mounts a keyed archive over a folder of its name: before it passes
// the keys the archive is refused (its directory reads as nonsense), after it
// its members open by name in either case; a packed member loads whole but
// cannot be streamed, a member cut short by a damaged file is not found while
// the others are, and after the folder it stands for is unmounted nothing of
// it is found. Mounted again in listing mode, its members are named and
// described to the scripts.
TEST_F(ResourceAccessProgramTest, AScriptMountsAKeyedArchiveAndReadsItsMembers) {
  std::vector<uint8_t> archive = KeyedArchive();
  archive.resize(archive.size() - 7);
  Write("DATA.LPK", archive);
  WriteScripts(R"(
vars
  int unkeyed = -7
  int keyed = -7
  int mounted = -7
  int mounts = -7
  int members = -7
  int noteOpened = -7
  int noteSize = -7
  int noteByte = -7
  int bigOpened = -7
  int bigSize = -7
  int bigStreamed = -7
  int noteStreamed = -7
  int streamByte = -7
  int tailOpened = -7
  int tailLocated = -7
  int afterUnmount = -7
  int listed = -7
  int nameDiffers = -7
  int infoFound = -7
  int fullSize = -7
  int file = 0
  int scratch = 0
scene MAIN
  native !MountArchive @mount $unkeyed
  native !CallDecoderAssist @keys $keyed
  native !MountArchive @mount $mounted
  native !GetMountCount @none $mounts
  native !GetArchiveMemberCount @id $members
  native !FileCreate @none $file
  mov $file @openNote
  mov $file @openBig
  mov $file @streamBig
  mov $file @streamNote
  mov $file @openTail
  mov $file @openAgain
  mov $file @handle
  mov $file @read
  native !FileOpen @openNote $noteOpened
  native !FileGetSize @handle $noteSize
  native !FileRead @read $scratch
  mov @buffer $noteByte
  native !FileOpen @openBig $bigOpened
  native !FileGetSize @handle $bigSize
  native !FileOpenStream @streamBig $bigStreamed
  native !FileOpenStream @streamNote $noteStreamed
  set 0 @buffer
  native !FileRead @read $scratch
  mov @buffer $streamByte
  native !FileOpen @openTail $tailOpened
  native !LocateFile @locate $tailLocated
  native !UnmountArchive @unmount $scratch
  native !FileOpen @openAgain $afterUnmount
  native !CallDecoderAssist @listing $scratch
  native !MountArchive @mountListed $listed
  native !GetArchiveMemberName @secondMember $scratch
  mov $scratch @compare
  native !StrCmp @compare $nameDiffers
  native !GetArchiveMemberInfo @info $infoFound
  ret
data
none:       word 0
mount:      word @archive 7 1 1
keys:       word 1 1 0x1234567 0x5A6B7C8D
id:         word 7
openNote:   word 0 @note
openBig:    word 0 @big
streamBig:  word 0 @big
streamNote: word 0 @noteUpper
openTail:   word 0 @tail
openAgain:  word 0 @note
handle:     word 0
read:       word 0 @buffer 1
locate:     word @tail 0
unmount:    word @folder 0
buffer:     word 0
listing:    word 1 0 1
mountListed: word @archive 8 1 1
secondMember: word 8 1
compare:    word 0 @bigLower
info:       word 8 @bigLower 0 $fullSize 0 0 0
bigLower:   string "big.txt"
archive:    string "DATA.LPK"
folder:     string "DATA"
note:       string "data\\note.txt"
noteUpper:  string "DATA\\NOTE.TXT"
big:        string "Data\\Big.txt"
tail:       string "data\\tail.txt"
)");
  testing::ProgramObjects program;
  GameApplication app;
  RunToEnd(app);
  EXPECT_EQ(Variables(app), (std::vector<int32_t>{
                                1,     // refused without the keys
                                0,     // the keys taken
                                0,     // mounted
                                1,     // the one mount
                                3,     // its members
                                0, 16, 'h',
                                0, 3000,
                                3,     // packed: no stream
                                0, 'h',
                                3,     // cut short: not found
                                -1,    // yet the archive names it
                                3,     // unmounted
                                0,     // mounted again in listing mode
                                0,     // its second member's name
                                0,     // found by that name
                                3000,  // its full size
                                Variables(app)[20], Variables(app)[21]}));
}


// A script reads a file line by line until the reader answers 0. A line too
// long for its buffer answers 0 as the end does, with the position kept, so
// the loop stops there instead of spinning on it; a larger buffer then takes
// the line and the reading goes on to the end.
TEST_F(ResourceAccessProgramTest, AScriptsLineLoopStopsAtALineTooLongForItsBuffer) {
  const std::string lines = "AB\r\nCDEFG\r\nH";
  Write("LINES.TXT", std::vector<uint8_t>(lines.begin(), lines.end()));
  WriteScripts(R"(
vars
  int lines = 0
  int stoppedOn = -7
  int tellAfter = -7
  int longLine = -7
  int last = -7
  int atEnd = -7
  int file = 0
  int answer = 0
  int guard = 10
scene MAIN
  native !FileCreate @none $file
  mov $file @open
  mov $file @small
  mov $file @large
  mov $file @tell
  native !FileOpen @open $answer
loop:
  native !FileReadLine @small $answer
  mov $answer $stoppedOn
  mov $answer @check.1
check:
  bz 0 @done
  inc $lines
  dec $guard
  mov $guard @bounded.1
bounded:
  bz 0 @done
  jmp @loop
done:
  native !FileTell @tell $tellAfter
  native !FileReadLine @large $longLine
  native !FileReadLine @large $last
  native !FileReadLine @large $atEnd
  ret
data
none:   word 0
open:   word 0 @name
small:  word 0 @buffer 4
large:  word 0 @buffer 0
tell:   word 0
name:   string "LINES.TXT"
buffer: string "................................................................................................................................................................................................................................................................"
)");
  testing::ProgramObjects program;
  GameApplication app;
  RunToEnd(app);
  const std::vector<int32_t> variables = Variables(app);
  ASSERT_GE(variables.size(), 6u);
  EXPECT_EQ(std::vector<int32_t>(variables.begin(), variables.begin() + 6),
            (std::vector<int32_t>{1,    // "AB" read, then the loop stopped
                                  0,    // on the five-byte line
                                  4,    // which is still to be read
                                  7,    // read whole with the default buffer
                                  1,    // "H"
                                  0}));  // the end
}


// The speakers of the voice table: the second one has a second name, so it
// starts unheard.
std::vector<uint8_t> VoiceTable(int speakers) {
  voiceinf::File file;
  file.extension = "ogg";
  file.entries.push_back({"AKI", std::nullopt, {"a"}});
  file.entries.push_back({"BEN", std::string("BEN2"), {"b"}});
  if (speakers > 2) file.entries.push_back({"CAI", std::nullopt, {"c"}});
  return voiceinf::Write(file);
}

// Each start reads the variable file the last one left, reports what it found
// and changes the AutoSave, Save and plain variables and the second
// speaker's voice settings for the next.
constexpr const char* kKeepsItsVariables = R"(
vars
  int kept autosave = 1
  int saved save = 2
  int plain = 3
  int loaded = -7
  int keptAtStart = -7
  int savedAtStart = -7
  int plainAtStart = -7
  int level = -7
  int enabled = -7
  int unheard = -7
  int flagsLoaded = -7
  int scratch = 0
scene MAIN
  native !SetVariableFileName @name $scratch
  native !LoadVariableFile @none $loaded
  native !NativeSetSceneFlagFileName @flagName $scratch
  native !NativeLoadSceneFlags @none $flagsLoaded
  mov $kept $keptAtStart
  mov $saved $savedAtStart
  mov $plain $plainAtStart
  native !GetVoiceInfo @askLevel $level
  native !GetVoiceInfo @askEnabled $enabled
  native !GetVoiceInfo @askUnheard $unheard
  set 42 $kept
  set 43 $saved
  set 44 $plain
  native !SetVoiceInfo @setLevel $scratch
  native !SetVoiceInfo @setEnabled $scratch
  native !SetVoiceInfo @setUnheard $scratch
  ret
data
none:       word 0
name:       word @fileName
askLevel:   word 1 0
askEnabled: word 1 1
askUnheard: word 1 2
setLevel:   word 1 0 100
setEnabled: word 1 1 0
setUnheard: word 1 2 0
flagName:   word @flagFile
fileName:   string "GAMEVARS.DAT"
flagFile:   string "GAMEFLAGS.DAT"
)";

// The variable file the script host writes as the game ends holds the
// AutoSave variables and the voice settings: the next start reads them back
// and nothing else (the Save and plain variables start afresh). A voice table
// of another length keeps its own settings and the variables still come back.
// The scene-flag file named by the scripts is written at the end as well and
// read back at the next start. A damaged variable file changes nothing.
TEST_F(ResourceAccessProgramTest, TheVariableFileCarriesAutoSaveVariablesAndVoiceSettingsToTheNextStart) {
  Write("script/VOICEINF.DAT", VoiceTable(2));
  WriteScripts(kKeepsItsVariables);
  {
    GameApplication first;
    RunToEnd(first);
    const std::vector<int32_t> values = Variables(first);
    EXPECT_EQ(std::vector<int32_t>(values.begin() + 3, values.end() - 1),
              (std::vector<int32_t>{1, 1, 2, 3, 256, 1, 1, 1}));
  }
  ASSERT_TRUE(std::filesystem::exists(folder_ / "GAMEVARS.DAT"));
  {
    std::ifstream flags(folder_ / "GAMEFLAGS.DAT", std::ios::binary);
    char magic[4] = {};
    flags.read(magic, 4);
    EXPECT_EQ(std::string(magic, 4), "TLOG") << "the scene flags are written at the end too";
  }
  {
    GameApplication second;
    RunToEnd(second);
    const std::vector<int32_t> values = Variables(second);
    EXPECT_EQ(std::vector<int32_t>(values.begin() + 3, values.end() - 1),
              (std::vector<int32_t>{0, 42, 2, 3, 100, 0, 0, 0}));
  }
  Write("script/VOICEINF.DAT", VoiceTable(3));
  {
    GameApplication third;
    RunToEnd(third);
    const std::vector<int32_t> values = Variables(third);
    EXPECT_EQ(std::vector<int32_t>(values.begin() + 3, values.end() - 1),
              (std::vector<int32_t>{0, 42, 2, 3, 256, 1, 1, 0}));
  }
  // A variable file cut short is refused whole: the start keeps its initial
  // values and voice settings.
  std::filesystem::resize_file(folder_ / "GAMEVARS.DAT", 10);
  {
    GameApplication fourth;
    RunToEnd(fourth);
    const std::vector<int32_t> values = Variables(fourth);
    EXPECT_EQ(std::vector<int32_t>(values.begin() + 3, values.end() - 1),
              (std::vector<int32_t>{2, 1, 2, 3, 256, 1, 1, 0}));
  }
}


// The scripts load "P.ELG" into a surface, ask the cache to keep it (native
// 201) and, after the test has put a picture of another colour in its
// place, load it again; then they turn the cache off (native 200) and load
// it a third time.
constexpr const char* kLoadsAPictureThrice = R"(
vars
  int first = -7
  int kept = -7
  int missing = -7
  int second = -7
  int third = -7
  int keptWhenOff = -7
  int surface = 0
  int scratch = 0
scene MAIN
  native !NativeLoadSurface @load $surface
  mov $surface @pixel
  native !NativeGetPixel @pixel $first
  native !NativeReleaseCachedImage @name $kept
  native !NativeReleaseCachedImage @noName $missing
  yield
  yield
  native !NativeLoadSurface @load $surface
  mov $surface @pixel
  native !NativeGetPixel @pixel $second
  native !NativeSetImageCacheLimit @zero $scratch
  native !NativeLoadSurface @load $surface
  mov $surface @pixel
  native !NativeGetPixel @pixel $third
  native !NativeReleaseCachedImage @name $keptWhenOff
  ret
data
load:   word @picture 0
pixel:  word 0 2 2
name:   word @picture
noName: word @nothing
zero:   word 0
picture: string "P.ELG"
nothing: string "NONE.ELG"
)";

// Pictures the scripts had the image cache keep are loaded from it, so a
// changed file on disk shows only once the cache is off; with the player's
// setting that turns it off, every load reads the file.
TEST_F(ResourceAccessProgramTest, PicturesTheScriptsKeepInTheImageCacheComeFromIt) {
  constexpr uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF;
  const struct {
    const char* name;
    uint8_t cacheSetting;  // boot byte 10: 0 automatic, 1 off
    std::vector<int32_t> answers;
  } cases[] = {
      {"Automatic", 0, {int32_t(kRed), 0, 2, int32_t(kRed), int32_t(kBlue), 1}},
      {"Off", 1, {int32_t(kRed), 1, 1, int32_t(kBlue), int32_t(kBlue), 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteSettings(5, 2, [&](AppSettings& settings) { settings.boot[10] = c.cacheSetting; });
    Write("P.ELG", test::PlacedPicture(8, 8, 0, 0, kRed));
    WriteScripts(kLoadsAPictureThrice);
    GameApplication app;
    int frames = 0;
    app.framePump = [&] {
      if (++frames == 2) Write("P.ELG", test::PlacedPicture(8, 8, 0, 0, kBlue));
      return 1;
    };
    RunToEnd(app);
    const std::vector<int32_t> values = Variables(app);
    ASSERT_EQ(values.size(), 8u);
    EXPECT_EQ(std::vector<int32_t>(values.begin(), values.begin() + 6), c.answers);
  }
}


// An archive decoder from the game's "plugin" folder serves the scripts: an
// archive of its kind mounts beside the game's files, and its members load
// whole and as the plug-in's own streams.
TEST_F(ResourceAccessProgramTest, AnArchiveOfAPlugInsKindMountsAndServesItsMembers) {
  std::filesystem::create_directories(folder_ / "plugin");
  std::filesystem::copy_file(std::string(ORRIVEL_TEST_PLUGIN_DIR) + "TEST.ADL", folder_ / "plugin" / "TEST.ADL");
  const std::string text = "TXA1\nnote.txt=from the plug-in\n";
  Write("EXTRA.TXA", std::vector<uint8_t>(text.begin(), text.end()));
  WriteScripts(R"(
vars
  int mounted = -7
  int opened = -7
  int size = -7
  int streamed = -7
  int streamSize = -7
  int file = 0
scene MAIN
  native !MountArchive @mount $mounted
  native !FileCreate @none $file
  mov $file @open
  mov $file @handle
  native !FileOpen @open $opened
  native !FileGetSize @handle $size
  native !FileOpenStream @open $streamed
  native !FileGetSize @handle $streamSize
  ret
data
none:   word 0
mount:  word @archive 3 0 1
open:   word 0 @member
handle: word 0
archive: string "EXTRA.TXA"
member:  string "NOTE.TXT"
)");
  testing::ProgramObjects program;
  GameApplication app;
  RunToEnd(app);
  EXPECT_EQ(Variables(app), (std::vector<int32_t>{0, 0, 16, 0, 16, Variables(app)[5]}));
}


// MAIN shows a canvas and lays the screen "LAYOUT\MENU.LGM" out on it (native
// 519); three frames later it lays out "LAYOUT\BAD.LGM", whose second part's
// picture is missing.
constexpr const char* kLaysOutTwoScreens = R"(
vars
  int loaded = -7
  int parts = -7
  int badLoaded = -7
  int partsAfter = -7
  int canvas = 0
  int scratch = 0
scene MAIN
  native !NativeLoadCanvasImage @canvasArgs $canvas
  native !NativeSetScreenImage $canvas $scratch
  mov $canvas @good
  native !NativeLoadLayout @good $loaded
  native !NativeGetLayoutPartCount @none $parts
  set 3 $scratch
pause:
  yield
  dec $scratch
  mov $scratch @check.1
check:
  bz 1 @bad
  jmp @pause
bad:
  mov $canvas @damaged
  native !NativeLoadLayout @damaged $badLoaded
  native !NativeGetLayoutPartCount @none $partsAfter
wait:
  yield
  jmp @wait
data
none:       word 0
canvasArgs: word 640 480 32 1
good:       word 0 @goodName 0 0 0
damaged:    word 0 @badName 0 0 0
goodName:   string "LAYOUT\\MENU.LGM"
badName:    string "LAYOUT\\BAD.LGM"
)";

// A layout file a script loads puts its base picture behind the canvas and
// each part's picture where it says, a part with a stored size showing only
// that much of its picture; the pictures are found beside the layout. A
// layout whose part picture is missing answers 5 and leaves nothing of
// itself: its base picture and the parts it had made are gone again (the
// earlier layout's parts stay, its base went with the background).
TEST_F(ResourceAccessProgramTest, AScriptsLayoutShowsItsPicturesAndADamagedOneLeavesNothing) {
  std::filesystem::create_directories(folder_ / "layout");
  Write("layout/BASE.ELG", test::PlacedPicture(640, 480, 0, 0, 0xFFC00000));
  Write("layout/BASE2.ELG", test::PlacedPicture(640, 480, 0, 0, 0xFFC0C000));
  Write("layout/P1.ELG", test::PlacedPicture(16, 16, 0, 0, 0xFF0000C0));
  Write("layout/P2.ELG", test::PlacedPicture(32, 32, 0, 0, 0xFF00C000));
  tools::LgmDocument good;
  good.baseName = "BASE.ELG";
  good.parts.push_back({"P1.ELG", 0, 100, 100});
  good.parts.push_back({"P2.ELG", 1, 200, 100, 255, 1, 8, 8, 0});
  Write("layout/MENU.LGM", tools::WriteLgm(good, tools::LgmForm::kSprite));
  tools::LgmDocument bad;
  bad.baseName = "BASE2.ELG";
  bad.parts.push_back({"P1.ELG", 0, 300, 300});
  bad.parts.push_back({"MISSING.ELG", 0, 400, 300});
  Write("layout/BAD.LGM", tools::WriteLgm(bad, tools::LgmForm::kSprite));
  WriteScripts(kLaysOutTwoScreens);
  std::vector<platform::ScriptedEvent> events;
  std::string error;
  ASSERT_TRUE(platform::ParseScriptedInput("3 snapshot good\n30 snapshot bad\n32 quit\n", events, &error)) << error;
  platform::ScriptedRun run(std::move(events), true, folder_.string());
  testing::ProgramObjects program;
  GameApplication app;
  RunInput(app, run, [] {});
  const std::vector<int32_t> values = Variables(app);
  ASSERT_EQ(values.size(), 6u);
  EXPECT_EQ(std::vector<int32_t>(values.begin(), values.begin() + 4), (std::vector<int32_t>{0, 2, 5, 0}));
  const auto shown = [&](const std::string& shot, int32_t x, int32_t y) {
    tools::PngPicture picture;
    std::string readError;
    EXPECT_TRUE(tools::ReadPng((folder_ / (shot + ".png")).string(), &picture, &readError)) << readError;
    if (picture.width == 0) return 0xFFFFFFFFu;
    const size_t at = (size_t(y) * picture.width + size_t(x)) * 4;
    return uint32_t(picture.pixels[at + 2]) << 16 | uint32_t(picture.pixels[at + 1]) << 8 | picture.pixels[at];
  };
  EXPECT_EQ(shown("good", 50, 50), 0xC00000u) << "the base picture";
  EXPECT_EQ(shown("good", 108, 108), 0x0000C0u) << "the first part";
  EXPECT_EQ(shown("good", 204, 104), 0x00C000u) << "the second part";
  EXPECT_EQ(shown("good", 220, 120), 0xC00000u) << "cut to its stored size";
  EXPECT_EQ(shown("bad", 108, 108), 0x0000C0u) << "the earlier layout's part stays";
  EXPECT_NE(shown("bad", 50, 50), 0xC0C000u) << "the damaged layout's base is gone";
  EXPECT_NE(shown("bad", 50, 50), 0xC00000u) << "and took the background with it";
  EXPECT_NE(shown("bad", 308, 308), 0x0000C0u) << "its first part is gone";
}


// The preloader loads a range of the game's files on its thread while the
// scripts go on (natives 140 to 145): after the wait each slot holds its
// file, a missing file leaves its slot empty, and a slot closed is empty.
// The folder listing (natives 146 to 151) lists a folder of the game with the
// files' sizes, a folder marked as one.
TEST_F(ResourceAccessProgramTest, ThePreloaderAndTheFolderListingServeTheScripts) {
  std::filesystem::create_directories(folder_ / "data" / "inner");
  Write("data/A.BIN", std::vector<uint8_t>(100, 1));
  Write("data/B.BIN", std::vector<uint8_t>(2000, 2));
  WriteScripts(R"(
vars
  int allocated = -7
  int started = -7
  int waited = -7
  int sizeA = -7
  int sizeB = -7
  int sizeMissing = -7
  int stillPending = -7
  int sizeAfterClose = -7
  int listed = -7
  int firstSize = -7
  int secondSize = -7
  int folderKind = -7
  int scratch = 0
scene MAIN
  native !PreloadAllocate @three $allocated
  native !PreloadStart @range $started
  native !PreloadWait @none $waited
  native !PreloadGetSize @slot0 $sizeA
  native !PreloadGetSize @slot1 $sizeB
  native !PreloadGetSize @slot2 $sizeMissing
  native !PreloadClose @closeFirst $stillPending
  native !PreloadGetSize @slot0 $sizeAfterClose
  native !ListFolder @list $listed
  native !GetListingField @slot1 $firstSize
  native !GetListingField @slot2 $secondSize
  native !GetListingKind @slot0 $folderKind
  ret
data
none:       word 0
three:      word 3
range:      word 0 3 @nameA @nameB @nameC
slot0:      word 0
slot1:      word 1
slot2:      word 2
closeFirst: word 0 1
list:       word @folder 0 1 0
nameA:      string "DATA\\A.BIN"
nameB:      string "data\\b.bin"
nameC:      string "DATA\\NONE.BIN"
folder:     string "DATA"
)");
  testing::ProgramObjects program;
  GameApplication app;
  RunToEnd(app);
  const std::vector<int32_t> values = Variables(app);
  ASSERT_EQ(values.size(), 13u);
  // The wait answers 1 only when the load was still running: the thread may
  // be done before the scripts ask.
  EXPECT_TRUE(values[2] == 0 || values[2] == 1) << values[2];
  EXPECT_EQ(std::vector<int32_t>(values.begin(), values.begin() + 2), (std::vector<int32_t>{0, 0}));
  EXPECT_EQ(std::vector<int32_t>(values.begin() + 3, values.begin() + 8),
            (std::vector<int32_t>{100, 2000, 0, 0, 0}));
  EXPECT_EQ(values[8], 3) << "two files and a folder";
  // The folder comes first, then the files in the order the folder lists them.
  EXPECT_EQ(std::min(values[9], values[10]), 100);
  EXPECT_EQ(std::max(values[9], values[10]), 2000);
  EXPECT_EQ(values[11] & 0x10, 0x10);
}


// MAIN names the scene-flag file, reads it, sets the message text's two
// items (flag mode 0: the scene's second flag array, base 4), reports
// whether the second item's flag was set at the start and sets it.
std::string MarksAnItem(int bitsB) {
  return R"(
vars
  int loaded = -7
  int atStart = -7
  int result = 0
scene MAIN flags 16 )" + std::to_string(bitsB) + R"(
  native !NativeSetSceneFlagFileName @flagName $result
  native !NativeLoadSceneFlags @none $loaded
  native !NativeSetTextItems @itemsArgs $result
  native !NativeGetTextItemFlag @one $atStart
  native !NativeSetTextItemFlag @one $result
  ret
data
none:      word 0
one:       word 1
flagName:  word @flagFile
itemsArgs: word @items
flagFile:  string "READMARK.DAT"
items:     string "\x00\x04\x00\x04\x02\x06\x00Yes\x00\x05\x00No"
)";
}

// A choice's flag set in one start is in the scene-flag file the game writes
// at its end, and the next start that reads the file finds it set; scripts
// whose scene now has another number of those flags keep their own (clear).
TEST_F(ResourceAccessProgramTest, SceneFlagsSetInOneStartAreSetInTheNext) {
  const struct {
    const char* name;
    int bitsB;
    std::vector<int32_t> answers;  // loaded, set at the start
  } runs[] = {
      {"First", 16, {1, 0}},
      {"Second", 16, {0, 1}},
      {"OtherCount", 32, {0, 0}},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.name);
    WriteScripts(MarksAnItem(run.bitsB).c_str());
    testing::ProgramObjects program;
    GameApplication app;
    RunToEnd(app);
    const std::vector<int32_t> values = Variables(app);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(std::vector<int32_t>(values.begin(), values.begin() + 2), run.answers);
  }
}

}  // namespace
}  // namespace orrivel
