// The resource and script-variable natives as a game's scripts call them in
// the running program: path splitting, the disc search and the listing's
// times, the variable stores' resets and snapshots with the state file's
// header, the voice table and the float arithmetic, animation files and
// layouts (damaged ones too), picture decoders from plug-ins, bitmaps of
// every stored form, the movie library's refusals, volume, seek and rate,
// music by number with its fades, the scene-flag file and the effect
// plug-ins. Each probe leaves its answers in the script's variables (or in
// buffers whose addresses it keeps there) and the test reads them, and what
// the game did, as the game runs and after it has ended.
#include <gtest/gtest.h>
#include <sys/time.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "../frame/FramePictures.h"
#include "DamagedLibraries.h"
#include "RunningGame.h"
#include "TestBuildDirs.h"
#include "VoiceInfoWriter.h"
#include "elg/BmpWriter.h"
#include "game/GameApplication.h"
#include "layout/LayoutWriter.h"
#include "lpk/LpkWriter.h"
#include "moviedll/MovieControl.h"
#include "natives/GameControlHost.h"
#include "natives/ScriptMovies.h"
#include "platform/DriveProbe.h"
#include "platform/PathResolver.h"
#include "platform/ScriptedRun.h"
#include "platform/SharedLibrary.h"
#include "platform/media/TestMovieWriter.h"
#include "resource/ArchiveManager.h"
#include "resource/ImageLoaderManager.h"
#include "resource/LadAnimation.h"
#include "resource/LagAnimation.h"
#include "resource/LzssCoder.h"
#include "scene/Control.h"
#include "sound/BgmTrack.h"
#include "sound/OggFixture.h"
#include "sound/SllManager.h"
#include "sound/SoundManager.h"
#include "sound/SpriteMovie.h"

namespace orrivel {
namespace {

class ResourceNativesProgramTest : public testing::RunningGameTest {
 protected:
  // The text a script left at an address it kept in a variable.
  static std::string TextAt(GameApplication& app, int32_t address) {
    std::string text;
    if (!app.scripts || !app.scripts->Space().ReadLiveString(uint32_t(address), text, 512)) return "<unreadable>";
    return text;
  }
  // The text of STR variable n.
  static std::string StrVariable(GameApplication& app, size_t n) {
    uint32_t buffer = 0;
    app.scripts->Space().Read32(app.scripts->LiveRecords()[n].address, buffer);
    return TextAt(app, int32_t(buffer));
  }

  testing::ProgramObjects program_;
};

// The path natives split a script's path without taking the backslash that
// ends a two-byte character for a separator; the disc search finds a file at
// the root of a mounted disc and names that root; a listing of files that
// goes down into sub-folders gives a file's last-write time in local time.
constexpr const char* kPathsProbe = R"(
vars
  int cut = -7
  int cutNone = -7
  int found = -7
  int missing = -7
  int listed = -7
  int info = -7
  int infoPast = -7
  int year = -7
  int month = -7
  int day = -7
  int hour = -7
  int minute = -7
  int second = -7
  int weekday = -7
  int extAt = 0
  int noExtAt = 0
  int nameAt = 0
  int lastPathAt = 0
  int lastAt = 0
  int cutAt = 0
  int rootAt = 0
  int firstName = 0
  int anyDisc = -7
  int n = 0
scene MAIN
  set @ext $extAt
  set @noExt $noExtAt
  set @name $nameAt
  set @lastPath $lastPathAt
  set @last $lastAt
  set @cutPath $cutAt
  set @root $rootAt
  native !NativeGetFileExtension @extArgs $n
  native !NativeRemoveFileExtension @noExtArgs $n
  native !NativeSplitPathName @splitArgs $n
  native !SplitLastComponent @lastArgs $n
  native !NativeCutToParentFolder @cutArgs $cut
  native !NativeCutToParentFolder @cutNoneArgs $cutNone
  native !NativeFindFileOnAllDrives @findArgs $found
  native !NativeFindFileOnAllDrives @missArgs $missing
  native !NativeFindFileOnAllDrives @anyArgs $anyDisc
  native !ListFolder @listArgs $listed
  native !GetListingInfo @infoArgs $info
  native !GetListingInfo @pastArgs $infoPast
  native !GetListingName @firstEntry $firstName
  ret
data
extArgs:     word @path @ext
noExtArgs:   word @path @noExt
splitArgs:   word @path @name
lastArgs:    word @lastPath @last
cutArgs:     word @cutPath
cutNoneArgs: word @plain
findArgs:    word @discFile @root
missArgs:    word @noFile 0
anyArgs:     word @noName 0
noName:      string ""
listArgs:    word @folder 0 0 1
firstEntry:  word 0
infoArgs:    word 1 $year $month $day $hour $minute $second $weekday
pastArgs:    word 2 $year
path:        string "A\\\x95\\B.TXT"
lastPath:    string "SYS\\PIC\\A.ELG"
cutPath:     string "A\\\x95\\B.TXT"
plain:       string "NOSEPARATOR"
discFile:    string "DISC.ID"
noFile:      string "NONE.ID"
folder:      string "TIMED"
ext:         space 64
noExt:       space 64
name:        space 64
last:        space 64
root:        space 300
)";

TEST_F(ResourceNativesProgramTest, PathNativesSplitAndTheDiscSearchAndListingTimesAnswer) {
  const std::filesystem::path disc = folder_ / "disc";
  std::filesystem::create_directories(disc);
  std::ofstream(disc / "DISC.ID") << "disc";
  std::filesystem::create_directories(folder_ / "TIMED");
  std::ofstream(folder_ / "TIMED" / "T.BIN") << "t";
  std::filesystem::create_directories(folder_ / "TIMED" / "SUB");
  std::ofstream(folder_ / "TIMED" / "SUB" / "S.BIN") << "s";
  // 2021-03-04 05:06:08 local time, a Thursday.
  std::tm local{};
  local.tm_year = 121;
  local.tm_mon = 2;
  local.tm_mday = 4;
  local.tm_hour = 5;
  local.tm_min = 6;
  local.tm_sec = 8;
  local.tm_isdst = -1;
  const std::time_t stamp = std::mktime(&local);
  const timeval times[2] = {{stamp, 0}, {stamp, 0}};
  ASSERT_EQ(::utimes((folder_ / "TIMED" / "T.BIN").c_str(), times), 0);
  WriteScripts(kPathsProbe);

  // The machine's discs are those the mount table lists as ISO 9660 or UDF.
  const std::filesystem::path mounts = folder_ / "mounts";
  std::ofstream(mounts) << "/dev/sda1 / ext4 rw 0 0\n/dev/sr0 " << disc.string() << " iso9660 ro 0 0\n";
  platform::DriveProbe probe;
  probe.mountTable = mounts.string();
  probe.readFileSystemType = [](const std::string&, uint64_t* type) {
    *type = 0xEF53;  // every folder on a fixed disk
    return true;
  };
  std::string discRoot = platform::ToInternalPath(disc.string()).value_or("?");
  if (discRoot.back() != '\\') discRoot += '\\';
  {
    platform::ScopedDriveProbe scoped(probe);
    GameApplication app;
    RunToEnd(app);
    const std::vector<int32_t> v = Variables(app);
    ASSERT_EQ(v.size(), 24u);
    EXPECT_EQ(TextAt(app, v[14]), "TXT");
    EXPECT_EQ(TextAt(app, v[15]), "A\\\x95\\B");
    EXPECT_EQ(TextAt(app, v[16]), "\x95\\B.TXT");
    EXPECT_EQ(TextAt(app, v[17]), "SYS\\PIC\\");
    EXPECT_EQ(TextAt(app, v[18]), "A.ELG");
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(TextAt(app, v[19]), "A\\") << "cut after the parent's separator, not inside the character";
    EXPECT_EQ(v[1], 0) << "no parent";
    EXPECT_EQ(v[2], 0) << "on the disc";
    EXPECT_EQ(TextAt(app, v[20]), discRoot);
    EXPECT_EQ(v[3], 2) << "a disc, but without the file";
    EXPECT_EQ(v[22], 0) << "no name: the first disc";
    EXPECT_EQ(v[4], 2) << "files only, the sub-folder's too";
    EXPECT_EQ(TextAt(app, v[21]), "SUB\\S.BIN") << "a sub-folder's files before the folder's own";
    EXPECT_EQ(v[5], 1);
    EXPECT_EQ(std::vector<int32_t>(v.begin() + 7, v.begin() + 14), (std::vector<int32_t>{2021, 3, 4, 5, 6, 8, 4}));
    EXPECT_EQ(v[6], 0) << "past the listing";
  }
  // Without a disc in the table the search examined nothing.
  std::ofstream(mounts) << "/dev/sda1 / ext4 rw 0 0\n";
  {
    platform::ScopedDriveProbe scoped(probe);
    GameApplication app;
    RunToEnd(app);
    const std::vector<int32_t> v = Variables(app);
    ASSERT_EQ(v.size(), 24u);
    EXPECT_EQ(v[2], 1);
    EXPECT_EQ(v[3], 1);
    EXPECT_EQ(v[22], 1);
  }
}

// The bulk variable natives choose by scope (0 every, 1 normal, 2 Save,
// 3 AutoSave) and kind (0 every, 1 int, 2 STR, 4 none); the answers are
// kept in the module's data while the bulk operations run over the
// variables, and copied into variables at the end. A state file written
// with a header int and text gives them back through native 29, which
// refuses an empty header field, a variable of the wrong kind and a file
// that is not there.
constexpr const char* kVariablesProbe = R"(
vars
  int plain = 5
  int kept save = 6
  int carried autosave = 7
  str text size 16 = "initial"
  str headerText size 16 = "chapter two"
  int headerNumber = 42
  int afterSnapshotClear = -7
  int afterRestoreNormalInts = -7
  int afterResetAutoSave = -7
  int afterNoKind = -7
  int oneStored = -7
  int oneOfNone = -7
  int afterRestoreSave = -7
  int written = -7
  int info = -7
  int infoNoText = -7
  int infoWrongKind = -7
  int infoMissing = -7
  int clearedText = -7
  int n = 0
scene MAIN
  mov $text @liveText
  mov $text @textOnly
  mov $headerText @emptyHeader
  set 50 $plain
  set 60 $kept
  set 70 $carried
  native !StrCopy @liveText $n
  native !StoreVariableSnapshot @everything $n
  native !ClearVariables @saveScope $n
  mov $kept @cap+0
  set 99 $plain
  native !RestoreVariableSnapshot @normalInts $n
  mov $plain @cap+4
  native !ResetVariables @autoSave $n
  mov $carried @cap+8
  native !ClearVariables @noKind $n
  mov $plain @cap+12
  native !ClearVariables @strings $n
  native !StrLen @textOnly $n
  mov $n @cap+36
  native !ResetVariables @strings $n
  set 123 $kept
  native !StoreOneVariableSnapshot @keptAddress $n
  mov $n @cap+16
  native !StoreOneVariableSnapshot @notAVariable $n
  mov $n @cap+20
  set 5 $kept
  native !RestoreVariableSnapshot @saveScope $n
  mov $kept @cap+24
  native !WriteStateFile @state $n
  mov $n @cap+28
  set 0 $headerNumber
  native !StrCopy @emptyHeader $n
  native !ReadStateFileInfo @info $n
  mov $n @cap+32
  mov @cap+0 $afterSnapshotClear
  mov @cap+4 $afterRestoreNormalInts
  mov @cap+8 $afterResetAutoSave
  mov @cap+12 $afterNoKind
  mov @cap+16 $oneStored
  mov @cap+20 $oneOfNone
  mov @cap+24 $afterRestoreSave
  mov @cap+28 $written
  mov @cap+32 $info
  mov @cap+36 $clearedText
  native !WriteStateFile @plainWrite $n
  native !ReadStateFileInfo @infoPlain $infoNoText
  native !ReadStateFileInfo @infoWrong $infoWrongKind
  native !ReadStateFileInfo @infoNone $infoMissing
  ret
data
liveText:     word 0 @live
textOnly:     word 0
emptyHeader:  word 0 @empty
everything:   word 0 0
saveScope:    word 2 0
normalInts:   word 1 1
autoSave:     word 3 0
noKind:       word 0 4
strings:      word 0 2
keptAddress:  word $kept
notAVariable: word @cap
state:        word @stateName 2 $headerNumber $headerText
info:         word @stateName $headerNumber $headerText
plainWrite:   word @plainState 2 0 0
infoPlain:    word @plainState 0 $headerText
infoWrong:    word @stateName $headerText 0
infoNone:     word @noState $headerNumber 0
stateName:    string "PROBE.STA"
plainState:   string "PLAIN.STA"
noState:      string "NONE.STA"
live:         string "live"
empty:        string ""
cap:          space 40
)";

TEST_F(ResourceNativesProgramTest, VariableNativesResetClearAndSnapshotByScopeAndKind) {
  WriteScripts(kVariablesProbe);
  GameApplication app;
  RunToEnd(app);
  const std::vector<int32_t> v = Variables(app);
  ASSERT_EQ(v.size(), 20u);
  EXPECT_EQ(v[6], 0) << "the Save scope cleared";
  EXPECT_EQ(v[7], 50) << "the normal ints back from the snapshot";
  EXPECT_EQ(v[8], 7) << "the AutoSave variable back to its initial value";
  EXPECT_EQ(v[9], 50) << "kind 4 chooses nothing";
  EXPECT_EQ(v[18], 0) << "the STR variables cleared";
  EXPECT_EQ(StrVariable(app, 3), "initial") << "and reset to their initial text";
  EXPECT_EQ(v[10], 0);
  EXPECT_EQ(v[11], 2) << "an address no variable has";
  EXPECT_EQ(v[12], 123) << "the one variable stored alone came back";
  EXPECT_EQ(v[13], 0) << "the state file written";
  EXPECT_EQ(v[14], 0) << "its header read back";
  EXPECT_EQ(v[5], 42);
  EXPECT_EQ(StrVariable(app, 4), "chapter two");
  EXPECT_EQ(v[15], 2) << "a file written without a header text";
  EXPECT_EQ(v[16], 3) << "a text variable given for the number";
  EXPECT_EQ(v[17], 1) << "no such file";
}

// The voice table the game read at its start, as natives 7 and 8 give it to
// the scripts: levels and switches written and read back, the name in use
// following the second flag as the record's own first or second name (an
// empty second name keeps the first), the
// voice id paired with a speaker, and the answers for a speaker or field
// outside the table. The float natives compute in double precision and
// round once to the float they return.
constexpr const char* kVoicesAndFloatsProbe = R"(
vars
  int level = -7
  int setLevel = -7
  int levelAfter = -7
  int setSwitch = -7
  int switchAfter = -7
  int setPast = -7
  int setBadField = -7
  int countPast = -7
  int badField = -7
  int secondFlag = -7
  int inUse = -7
  int firstName = -7
  int secondName = -7
  int flagCleared = -7
  int inUseFirst = -7
  int emptySecondInUse = -7
  int voiceId = -7
  int noVoiceId = -7
  int sum = -7
  int difference = -7
  int product = -7
  int quotient = -7
  int byZero = -7
  int roundedOnce = -7
scene MAIN
  native !GetVoiceInfo @aLevel $level
  native !SetVoiceInfo @aLevelTo128 $setLevel
  native !GetVoiceInfo @aLevel $levelAfter
  native !SetVoiceInfo @cSwitchOff $setSwitch
  native !GetVoiceInfo @cSwitch $switchAfter
  native !SetVoiceInfo @pastSpeaker $setPast
  native !SetVoiceInfo @fieldThree $setBadField
  native !GetVoiceInfo @pastLevel $countPast
  native !GetVoiceInfo @fieldSeven $badField
  native !GetVoiceInfo @aSecond $secondFlag
  native !GetVoiceInfo @aInUse $inUse
  native !GetVoiceInfo @aFirstName $firstName
  native !GetVoiceInfo @aSecondName $secondName
  native !SetVoiceInfo @aSecondOff $flagCleared
  native !GetVoiceInfo @aInUse $inUseFirst
  native !GetVoiceInfo @bInUse $emptySecondInUse
  native !GetVoiceInfo @cVoiceId $voiceId
  native !GetVoiceInfo @bVoiceId $noVoiceId
  native !FloatAdd @addArgs $sum
  native !FloatSub @subArgs $difference
  native !FloatMul @mulArgs $product
  native !FloatDiv @divArgs $quotient
  native !FloatDiv @zeroArgs $byZero
  native !FloatAdd @onceArgs $roundedOnce
  ret
data
aLevel:      word 0 0
aLevelTo128: word 0 0 128
cSwitchOff:  word 2 1 0
cSwitch:     word 2 1
pastSpeaker: word 3 0 1
fieldThree:  word 0 3 1
pastLevel:   word 3 0
fieldSeven:  word 0 7
aSecond:     word 0 2
aInUse:      word 0 5
aFirstName:  word 0 3
aSecondName: word 0 4
aSecondOff:  word 0 2 0
bInUse:      word 1 5
cVoiceId:    word 2 6
bVoiceId:    word 1 6
addArgs:     word 0x3FC00000 0x40100000
subArgs:     word 0x3F800000 0x3E800000
mulArgs:     word 0x40400000 0xC0000000
divArgs:     word 0x3F800000 0x40400000
zeroArgs:    word 0xBF800000 0
onceArgs:    word 0x3F800000 0x33C00000
)";

TEST_F(ResourceNativesProgramTest, TheVoiceTableAndTheFloatNativesAnswerTheScripts) {
  voiceinf::File voices;
  voices.extension = "ogg";
  voices.entries = {{"Aki", std::string("AkiB"), {"a_"}}, {"Ben", std::string(""), {}}, {"Cho", std::nullopt, {"c_", "d_"}}};
  Write("script/VOICEINF.DAT", voiceinf::Write(voices));
  WriteScripts(kVoicesAndFloatsProbe);
  GameApplication app;
  RunToEnd(app);
  const std::vector<int32_t> v = Variables(app);
  ASSERT_EQ(v.size(), 24u);
  EXPECT_EQ(std::vector<int32_t>(v.begin(), v.begin() + 9), (std::vector<int32_t>{256, 0, 128, 0, 0, -1, -1, 3, 0}));
  EXPECT_EQ(v[9], 1) << "a stored second name starts in use";
  EXPECT_EQ(TextAt(app, v[11]), "Aki");
  EXPECT_EQ(TextAt(app, v[12]), "AkiB");
  EXPECT_EQ(v[10], v[12]) << "the name in use is the second name itself while the flag is set";
  EXPECT_EQ(TextAt(app, v[10]), "AkiB") << "and stays so when the flag changes later";
  EXPECT_EQ(v[13], 0);
  EXPECT_EQ(v[14], v[11]) << "then it is the first name";
  EXPECT_EQ(TextAt(app, v[14]), "Aki");
  EXPECT_EQ(TextAt(app, v[15]), "Ben") << "an empty second name keeps the first";
  EXPECT_EQ(TextAt(app, v[16]), "c_");
  EXPECT_EQ(v[17], 0) << "no voice id for that speaker";
  auto bits = [](float f) { return std::bit_cast<int32_t>(f); };
  EXPECT_EQ(v[18], bits(3.75f));
  EXPECT_EQ(v[19], bits(0.75f));
  EXPECT_EQ(v[20], bits(-6.0f));
  EXPECT_EQ(v[21], bits(float(1.0 / 3.0)));
  EXPECT_EQ(v[22], bits(-std::numeric_limits<float>::infinity()));
  EXPECT_EQ(v[23], bits(1.0f + std::ldexp(1.0f, -23))) << "1 + 1.5 * 2^-24 rounds once, up";
}

// Animation files and layouts the scripts load by name: a LAD animation
// answers its header words and record count, reloads and is released (its
// variable cleared); a LAD or LAG file that is cut short or carries a wrong
// magic is refused with its code, a damaged ELG picture gives no surface,
// and the game goes on to its end. A control layout (native 524) makes its
// parts the game's controls, which the control natives then reach.
constexpr const char* kAnimationFilesProbe = R"(
vars
  int lad = -7
  int sequences = -7
  int records = -7
  int word4 = -7
  int word6 = -7
  int past = -7
  int reloaded = -7
  int reloadCut = -7
  int reloadBadMagic = -7
  int released = -7
  int ladAfterRelease = -7
  int releasedAll = -7
  int cutLad = -7
  int missingLad = -7
  int lag = -7
  int reloadCutLag = -7
  int reloadBadLag = -7
  int badMagicLag = -7
  int damagedElg = -7
  int soundElg = -7
  int layout = -7
  int parts = -7
  int part = -7
  int tagged = -7
  int ladLoaded = 0
  int control = 0
  int canvas = 0
  int n = 0
scene MAIN
  native !NativeCreateCanvasImage @canvasArgs $canvas
  native !NativeSetScreenImage $canvas $n
  native !NativeSetControlCanvas $canvas $n
  native !NativeLoadLadAnimation @ladName $lad
  mov $lad $ladLoaded
  mov $lad @info0
  mov $lad @info1
  mov $lad @info2
  mov $lad @info3
  mov $lad @info4
  mov $lad @reload
  mov $lad @reloadCut
  mov $lad @reloadBad
  native !NativeGetLadAnimationInfo @info0 $sequences
  native !NativeGetLadAnimationInfo @info1 $records
  native !NativeGetLadAnimationInfo @info2 $word4
  native !NativeGetLadAnimationInfo @info3 $word6
  native !NativeGetLadAnimationInfo @info4 $past
  native !NativeReloadLadAnimation @reloadCut $reloadCut
  native !NativeReloadLadAnimation @reloadBad $reloadBadMagic
  native !NativeReloadLadAnimation @reload $reloaded
  native !NativeReleaseLadAnimation @ladCell $released
  mov $lad $ladAfterRelease
  native !NativeReleaseAllLadAnimations @none $releasedAll
  native !NativeLoadLadAnimation @cutLadName $cutLad
  native !NativeLoadLadAnimation @noLadName $missingLad
  native !NativeLoadLagAnimation @lagArgs $lag
  mov $lag @reloadLagCut
  mov $lag @reloadLagBad
  native !NativeReloadLagAnimation @reloadLagCut $reloadCutLag
  native !NativeReloadLagAnimation @reloadLagBad $reloadBadLag
  native !NativeLoadLagAnimation @badLagArgs $badMagicLag
  native !NativeLoadSurface @damagedArgs $damagedElg
  native !NativeLoadSurface @soundArgs $soundElg
  native !NativeLoadSpriteLayout @layoutArgs $layout
  native !NativeGetSpriteLayoutPartCount @none $parts
  native !NativeGetSpriteLayoutPart @partArgs $part
  mov $control @tagArgs
  native !NativeSetControlTag @tagArgs $tagged
  yield
  ret
data
none:        word 0
ladName:     word @ladFile
cutLadName:  word @cutLadFile
noLadName:   word @noLadFile
info0:       word 0 0
info1:       word 0 1
info2:       word 0 2
info3:       word 0 3
info4:       word 0 4
reload:      word 0 @ladFile
reloadCut:   word 0 @cutLadFile
reloadBad:   word 0 @badLadFile
ladCell:     word $lad
lagArgs:     word @lagFile 0
badLagArgs:  word @badLagFile 0
reloadLagCut: word 0 @cutLagFile 0
reloadLagBad: word 0 @badPictureLagFile 0
damagedArgs: word @damagedFile 0
soundArgs:   word @soundFile 0
layoutArgs:  word @layoutFile 40 0 0
partArgs:    word 0 $control 0 0 0
tagArgs:     word 0 77
canvasArgs:  word 640 480 32 1
ladFile:     string "ANIM.LAD"
cutLadFile:  string "CUT.LAD"
badLadFile:  string "MAGIC.LAD"
noLadFile:   string "NONE.LAD"
lagFile:     string "ANIM.LAG"
cutLagFile:  string "CUT.LAG"
badPictureLagFile: string "PICTURE.LAG"
badLagFile:  string "MAGIC.LAG"
damagedFile: string "CUT.ELG"
soundFile:   string "SOUND.ELG"
layoutFile:  string "UI\\MENU.LGM"
)";

std::vector<uint8_t> CutTo(std::vector<uint8_t> bytes, size_t size) {
  bytes.resize(std::min(size, bytes.size()));
  return bytes;
}

TEST_F(ResourceNativesProgramTest, AnimationFilesAndLayoutsLoadByNameAndDamagedOnesAreRefused) {
  tools::LadDocument lad;
  lad.header = {0x34, 0x12, 0x20, 0, 0, 0, 1, 0, 0, 0, 0, 0};
  lad.frames = {{0, 1, 0, 0, 0}, {-1, 0, 0, 0, 0}};
  lad.names = {{"A", 1, 2}};
  const std::vector<uint8_t> ladBytes = tools::WriteLad(lad);
  Write("ANIM.LAD", ladBytes);
  Write("CUT.LAD", CutTo(ladBytes, 8));
  std::vector<uint8_t> badMagic = ladBytes;
  badMagic[0] ^= 0x20;
  Write("MAGIC.LAD", badMagic);

  tools::LagDocument lag;
  lag.SetSequenceCount(1);
  lag.frames = {{0, 10, tools::LagPlace(1, 2), 0}, {-1, 0, 0, 0}};
  lag.pictures = {{tools::WriteFlatBmp32(4, 2, 0x40), -1, 0}};
  const std::vector<uint8_t> lagBytes = tools::WriteLag(lag);
  Write("ANIM.LAG", lagBytes);
  Write("CUT.LAG", CutTo(lagBytes, lagBytes.size() - 10));
  tools::LagDocument noPicture = lag;
  noPicture.pictures[0].file = std::vector<uint8_t>(40, 0x5A);
  Write("PICTURE.LAG", tools::WriteLag(noPicture));
  std::vector<uint8_t> badLag = lagBytes;
  badLag[0] ^= 0x20;
  Write("MAGIC.LAG", badLag);

  const std::vector<uint8_t> elg = test::PlacedPicture(16, 16, 0, 0, 0xFFFF0000);
  Write("CUT.ELG", CutTo(elg, elg.size() / 2));
  Write("SOUND.ELG", std::vector<uint8_t>{'O', 'g', 'g', 'S', 0, 2, 0, 0});

  std::filesystem::create_directories(folder_ / "UI");
  Write("UI/B.BMP", tools::WriteFlatBmp32(24, 6, 0x40));
  tools::LgmDocument layout;
  layout.parts.push_back({"B.BMP", 1, 5, 6, 255, 1, 0, 0, 4});
  layout.parts.push_back({"B.BMP", 6, 20, 6, 255, 0, 0, 0, 0});
  Write("UI/MENU.LGM", tools::WriteLgm(layout, tools::LgmForm::kControl));
  WriteScripts(kAnimationFilesProbe);

  GameApplication app;
  size_t controlsWhileRunning = 0;
  int32_t tagWhileRunning = -1;
  app.framePump = [&] {
    const std::vector<int32_t> v = Variables(app);
    if (v.size() == 28 && v[23] != -7 && controlsWhileRunning == 0) {
      const std::vector<Control*> hosted = program_.objects.ControlHost().Controls();
      controlsWhileRunning = hosted.size();
      if (!hosted.empty()) tagWhileRunning = hosted[0]->GetTag();
    }
    return 1;
  };
  RunToEnd(app);
  const std::vector<int32_t> v = Variables(app);
  ASSERT_EQ(v.size(), 28u);
  EXPECT_EQ(std::vector<int32_t>(v.begin() + 1, v.begin() + 6), (std::vector<int32_t>{1, 2, 0x1234, 0x20, 0}))
      << "the sequence count, the records, the header's words at 4 and 6, nothing for selector 4";
  EXPECT_EQ(v[6], 0) << "reloaded from its own file";
  EXPECT_EQ(v[7], kLadNoSequence) << "a header cut short";
  EXPECT_EQ(v[8], kLadBadMagic);
  EXPECT_EQ(v[9], 0) << "released";
  EXPECT_EQ(v[10], 0) << "the script's handle cleared";
  EXPECT_NE(v[24], 0) << "the handle the load gave";
  EXPECT_EQ(v[11], 0);
  EXPECT_EQ(v[12], 0) << "a LAD file cut short loads nothing";
  EXPECT_EQ(v[13], 0) << "no such file";
  EXPECT_NE(v[14], 0) << "the LAG animation loaded";
  EXPECT_EQ(v[15], kLagTruncated);
  EXPECT_EQ(v[16], kLagBadPicture);
  EXPECT_EQ(v[17], 0) << "a LAG file with a wrong magic loads nothing";
  EXPECT_EQ(v[18], 0) << "half an ELG picture gives no surface";
  EXPECT_EQ(v[19], 0) << "nor does a file of another kind";
  EXPECT_EQ(v[20], 0) << "the control layout loaded";
  EXPECT_EQ(v[21], 2);
  EXPECT_EQ(v[22], 1);
  EXPECT_EQ(v[23], 1) << "the control natives reach the layout's control";
  EXPECT_EQ(controlsWhileRunning, 2u) << "both parts joined the game's controls";
  EXPECT_EQ(tagWhileRunning, 77);
}

// Picture decoders the scripts load from a plug-in file (native 202) serve
// the next load by name; unloaded again (native 204) they serve none. A
// folder scan (native 203) answers the number of files that failed: 0 for
// a folder that is not there, -1 for one above the root.
constexpr const char* kLoaderPluginProbe = R"(
vars
  int before = -7
  int loaded = -7
  int colour = -7
  int unloaded = -7
  int after = -7
  int folderLoaded = -7
  int missing = -7
  int noFolder = -7
  int surface = 0
  int n = 0
scene MAIN
  native !NativeSetImageCacheLimit @zero $n
  native !NativeLoadSurface @picture $before
  native !NativeLoadImageLoaderPlugin @plugin $loaded
  native !NativeLoadSurface @picture $surface
  mov $surface @pixel
  native !NativeGetPixel @pixel $colour
  native !NativeUnloadImageLoaderPlugins @all $unloaded
  native !NativeLoadSurface @picture $after
  native !NativeLoadImageLoaderPlugins @folder $folderLoaded
  native !NativeLoadImageLoaderPlugins @missingFolder $missing
  native !NativeLoadImageLoaderPlugins @noSuchFolder $noFolder
  ret
data
zero:    word 0
all:     word -1
picture: word @pictureName 0
pixel:   word 0 1 0
plugin:  word @pluginName
folder:  word @folderName
noSuchFolder: word @noFolderName
missingFolder: word @missingName
missingName:  string "NO SUCH FOLDER"
pictureName:  string "T.TPC"
pluginName:   string "LOADERS\\TEST.GLL"
folderName:   string "LOADERS"
noFolderName: string "..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\X"
)";

TEST_F(ResourceNativesProgramTest, APictureDecoderFromAPlugInServesLoadsUntilItIsUnloaded) {
  std::filesystem::create_directories(folder_ / "LOADERS");
  std::filesystem::copy_file(std::string(ORRIVEL_TEST_PLUGIN_DIR) + "TEST.GLL", folder_ / "LOADERS" / "TEST.GLL");
  // A 2 x 1 picture of the plug-in's own format: rows top-down, B G R A.
  Write("T.TPC", {'T', 'P', 'I', 'C', 2, 1, 0x10, 0x20, 0x30, 0xFF, 0x40, 0x80, 0xC0, 0xFF});
  WriteScripts(kLoaderPluginProbe);
  GameApplication app;
  RunToEnd(app);
  const std::vector<int32_t> v = Variables(app);
  ASSERT_EQ(v.size(), 10u);
  EXPECT_EQ(v[0], 0) << "no decoder knows the picture yet";
  EXPECT_EQ(v[1], 0) << "the plug-in loaded";
  EXPECT_EQ(uint32_t(v[2]) & 0xFFFFFF, 0xC08040u) << "the second pixel, as the plug-in decoded it";
  EXPECT_EQ(v[3], 0);
  EXPECT_EQ(v[4], 0) << "unloaded, the picture has no decoder again";
  EXPECT_EQ(v[5], 0) << "every plug-in of the folder loaded";
  EXPECT_EQ(v[6], 0) << "a folder that is not there has nothing that failed";
  EXPECT_EQ(v[7], -1) << "a folder above the root has no full path";
}

// A script loads plug-in files of four kinds by name (natives 100, 113,
// 202 and 595), each a copy of the project's own Ogg library on which the
// system loader would fault (a dynamic segment or entry pointing far
// away). Each answers as a library that does not load, and the game goes
// on to its end.
constexpr const char* kDamagedPluginProbe = R"(
vars
  int archive = -7
  int susie = -7
  int loader = -7
  int sound = -7
scene MAIN
  native !LoadArchivePlugin @adl $archive
  native !LoadSusiePlugin @spi $susie
  native !NativeLoadImageLoaderPlugin @gll $loader
  native !NativeLoadSoundDecoder @sll $sound
  ret
data
adl: word @adlName
spi: word @spiName
gll: word @gllName
sll: word @sllName
adlName: string "BAD.ADL"
spiName: string "BAD.SPI"
gllName: string "BAD.GLL"
sllName: string "BAD.SLL"
)";

TEST_F(ResourceNativesProgramTest, PlugInsTheLoaderFaultsOnAnswerAsLibrariesThatDoNotLoad) {
  const std::vector<uint8_t> library = test::FileBytes(platform::SharedLibrary::ProgramFolder() + "wuvorbis.so");
  ASSERT_GT(library.size(), 16000u) << "the Ogg library is not built beside the tests";
  WriteScripts(kDamagedPluginProbe);
  for (const test::LibraryDamage& damage : test::LibraryDamages()) {
    SCOPED_TRACE(damage.name);
    const auto damaged = damage.make(library);
    ASSERT_TRUE(damaged) << "the library lacks what is changed";
    for (const char* name : {"BAD.ADL", "BAD.SPI", "BAD.GLL", "BAD.SLL"}) Write(name, *damaged);
    GameApplication app;
    RunToEnd(app);
    EXPECT_EQ(Variables(app), (std::vector<int32_t>{kAdlLoadFailed, 2, kGllLoadFailed, kSllLoadNoLibrary}));
  }
}

// Bitmaps stored run-length (8 and 4 bits) and with bit-field masks load by
// name as the scripts' surfaces, each pixel in its place.
constexpr const char* kBitmapFormsProbe = R"(
vars
  int rle8a = -7
  int rle8b = -7
  int rle8c = -7
  int rle4a = -7
  int rle4b = -7
  int rle4c = -7
  int fieldsA = -7
  int fieldsB = -7
  int surface = 0
  int n = 0
scene MAIN
  native !NativeLoadSurface @rle8 $surface
  mov $surface @p00
  mov $surface @p20
  mov $surface @p31
  native !NativeGetPixel @p00 $rle8a
  native !NativeGetPixel @p20 $rle8b
  native !NativeGetPixel @p31 $rle8c
  native !NativeLoadSurface @rle4 $surface
  mov $surface @p00
  mov $surface @p20
  mov $surface @p31
  native !NativeGetPixel @p00 $rle4a
  native !NativeGetPixel @p20 $rle4b
  native !NativeGetPixel @p31 $rle4c
  native !NativeLoadSurface @fields $surface
  mov $surface @p00
  mov $surface @p10
  native !NativeGetPixel @p00 $fieldsA
  native !NativeGetPixel @p10 $fieldsB
  ret
data
rle8:   word @rle8Name 0
rle4:   word @rle4Name 0
fields: word @fieldsName 0
p00:    word 0 0 0
p10:    word 0 1 0
p20:    word 0 2 0
p31:    word 0 3 1
rle8Name:   string "PIC\\RLE8.BMP"
rle4Name:   string "pic\\rle4.bmp"
fieldsName: string "PIC\\FIELDS.BMP"
)";

TEST_F(ResourceNativesProgramTest, RunLengthAndBitFieldBitmapsLoadByName) {
  std::filesystem::create_directories(folder_ / "PIC");
  // Top row 1 1 2 2, bottom row 3 3 3 1; stored bottom row first.
  const std::vector<uint8_t> stored = {3, 3, 3, 1, 1, 1, 2, 2};
  const std::vector<uint8_t> colors = {0, 0, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0};
  for (const int bits : {8, 4}) {
    tools::BmpFile file;
    file.width = 4;
    file.height = 2;
    file.bitCount = uint16_t(bits);
    file.compression = bits == 8 ? 1 : 2;
    file.colors = colors;
    file.colorsUsed = 4;
    file.data = bits == 8 ? tools::EncodeRle8(stored.data(), 4, 2) : tools::EncodeRle4(stored.data(), 4, 2);
    Write(bits == 8 ? "PIC/RLE8.BMP" : "PIC/RLE4.BMP", tools::WriteBmpFile(file));
  }
  tools::BmpFile fields;
  fields.width = 2;
  fields.height = 1;
  fields.bitCount = 16;
  fields.compression = 3;
  fields.writeMasks = true;
  fields.masks = {0xF800, 0x07E0, 0x001F};
  fields.data = {0x00, 0xF8, 0xE0, 0x07};  // full red, then full green
  Write("PIC/FIELDS.BMP", tools::WriteBmpFile(fields));
  WriteScripts(kBitmapFormsProbe);
  GameApplication app;
  RunToEnd(app);
  const std::vector<int32_t> v = Variables(app);
  ASSERT_EQ(v.size(), 10u);
  std::vector<uint32_t> rgb;
  for (size_t i = 0; i < 8; ++i) rgb.push_back(uint32_t(v[i]) & 0xFFFFFF);
  EXPECT_EQ(rgb, (std::vector<uint32_t>{0xFF0000, 0x00FF00, 0xFF0000, 0xFF0000, 0x00FF00, 0xFF0000, 0xF80000,
                                        0x00FC00}));
}

// A wait of the given number of frames in a probe script.
std::string WaitFrames(const std::string& label, int frames) {
  return "  set " + std::to_string(frames) + " $n\n" + label + ":\n  yield\n  dec $n\n  mov $n @" + label +
         "Test.1\n" + label + "Test:\n  bz 0 @" + label + "Done\n  jmp @" + label + "\n" + label + "Done:\n";
}

// The movie library as the script's movie natives reach it: archive members
// of the Windows Media kinds are refused by the library (the movie answers
// 6) and those of a kind the program does not know never reach it (3),
// while a loose file of the same name plays, the library opening files
// itself; the volume goes to the library as an attenuation; a seek of
// 1500 ms is 15 000 000 units of 100 ns; the rate the script sets and then
// adjusts is the speed the movie runs at, and a rate of 0 is refused.
std::string MovieProbe() {
  return R"(
vars
  int wmv = -7
  int asf = -7
  int ogm = -7
  int looseWmv = -7
  int opened = -7
  int half = -7
  int silent = -7
  int loud = -7
  int started = -7
  int seek = -7
  int p0 = -7
  int p1 = -7
  int rate = -7
  int p2 = -7
  int adjustZero = -7
  int adjust = -7
  int p3 = -7
  int zeroRate = -7
  int step = 0
  int n = 0
scene MAIN
  native !PlayMovie @wmvArgs $wmv
  native !PlayMovie @asfArgs $asf
  native !PlayMovie @ogmArgs $ogm
  native !PlayMovie @looseArgs $looseWmv
  native !PlayMovie @mpgArgs $opened
  native !SetMovieVolume @v128 $half
  set 1 $step
  yield
  native !SetMovieVolume @v0 $silent
  set 2 $step
  yield
  native !SetMovieVolume @v300 $loud
  set 3 $step
  yield
  native !StartMovie @none $started
  native !SeekMovie @seekArgs $seek
  set 4 $step
  yield
  set 5 $step
  native !GetMoviePosition @none $p0
)" + WaitFrames("atOne", 25) +
         R"(  native !GetMoviePosition @none $p1
  native !SetMovieRate @halfSpeed $rate
)" + WaitFrames("atHalf", 25) +
         R"(  native !GetMoviePosition @none $p2
  native !AdjustMovieRate @none $adjustZero
  native !AdjustMovieRate @andOneHalf $adjust
  native !SetMovieRate @none $zeroRate
)" + WaitFrames("atTwo", 25) +
         R"(  native !GetMoviePosition @none $p3
  native !CloseMovie @none $n
  ret
data
none:       word 0
wmvArgs:    word @wmvName 0 5
asfArgs:    word @asfName 0 5
ogmArgs:    word @ogmName 0 5
looseArgs:  word @looseName 0 5
mpgArgs:    word @mpgName 0 5
v128:       word 128
v0:         word 0
v300:       word 300
seekArgs:   word 1500
halfSpeed:  word 0x8000
andOneHalf: word 0x18000
wmvName:    string "CLIP.WMV"
asfName:    string "clip.asf"
ogmName:    string "CLIP.OGM"
looseName:  string "LOOSE.WMV"
mpgName:    string "CLIP.MPG"
)";
}

TEST_F(ResourceNativesProgramTest, TheMovieLibraryRefusesWindowsMediaStreamsAndTakesVolumeSeekAndRate) {
  media::TestMovieRecipe recipe;
  recipe.framesPerSecond = 25;
  recipe.frames = 500;
  recipe.withSound = true;
  std::string error;
  const std::filesystem::path moviePath = folder_ / "LOOSE.WMV";
  ASSERT_TRUE(media::WriteTestMovie(moviePath.string(), recipe, &error)) << error;
  std::vector<uint8_t> movie(std::filesystem::file_size(moviePath));
  std::ifstream(moviePath, std::ios::binary).read(reinterpret_cast<char*>(movie.data()), std::streamsize(movie.size()));
  tools::LpkWriterOptions options;
  options.secondSize = true;
  std::vector<uint8_t> archive;
  ASSERT_TRUE(tools::BuildLpk("PATCH.LPK", options,
                              {{"clip.wmv", movie, false, false},
                               {"clip.asf", movie, false, false},
                               {"clip.ogm", movie, false, false},
                               {"clip.mpg", movie, false, false}},
                              &archive, &error))
      << error;
  Write("PATCH.LPK", archive);
  WriteSettings(5, 2, [](AppSettings& settings) {
    settings.boot[7] = 1;  // movies, shown as sprites
    settings.user[5] = 1;
  });
  WriteScripts(MovieProbe().c_str());
  GameApplication app;
  std::map<int32_t, int32_t> attenuation;
  int64_t afterSeek = -1;
  platform::ScriptedRun frames({}, true);
  RunInput(
      app, frames,
      [&] {
        const std::vector<int32_t> v = Variables(app);
        SpriteMovie* movie = app.movies.Sprite();
        if (v.size() != 20 || movie == nullptr || movie->Control() == nullptr) return;
        const int32_t step = v[18];
        if (step >= 1 && step <= 3 && !attenuation.count(step)) attenuation[step] = movie->Control()->GetVolume();
        if (step == 4 && afterSeek < 0) movie->Control()->GetPosition(&afterSeek);
      },
      900);
  const std::vector<int32_t> v = Variables(app);
  ASSERT_EQ(v.size(), 20u);
  EXPECT_EQ(v[0], 6) << "a wmv member reaches the library, which refuses it";
  EXPECT_EQ(v[1], 6) << "as does an asf member";
  EXPECT_EQ(v[2], 3) << "a kind the program does not know";
  EXPECT_EQ(v[3], 0) << "a loose file is opened by the library itself";
  EXPECT_EQ(v[4], 0) << "an mpg member plays";
  EXPECT_EQ(std::vector<int32_t>(v.begin() + 5, v.begin() + 8), (std::vector<int32_t>{0, 0, 0}));
  EXPECT_EQ(attenuation[1], -636) << "half the level";
  EXPECT_EQ(attenuation[2], -10000) << "silent";
  EXPECT_EQ(attenuation[3], 0) << "above the full level is the full level";
  EXPECT_EQ(v[8], 0);
  EXPECT_EQ(v[9], 0);
  EXPECT_NEAR(double(afterSeek), 15000000.0, 400000.0) << "1500 ms in units of 100 ns";
  EXPECT_EQ(v[12], 0);
  EXPECT_EQ(v[14], 0) << "no change";
  EXPECT_EQ(v[15], 0);
  EXPECT_EQ(v[17], 2) << "a rate of 0 is refused and the movie keeps its rate";
  const double atOne = v[11] - v[10], atHalf = v[13] - v[11], atTwo = v[16] - v[13];
  EXPECT_GT(atOne, 200.0) << v[10] << " " << v[11];
  EXPECT_NEAR(atHalf / atOne, 0.5, 0.1) << v[11] << " " << v[13];
  EXPECT_NEAR(atTwo / atOne, 2.0, 0.3) << v[13] << " " << v[16];
}

// Music by number (native 55, command 0) with fade times: from silence it
// fades in, over music it cross-fades to the new number's parts, number 0
// fades it out; number 0 again, while music started by other natives
// plays, stops that music at once.
constexpr const char* kMusicFadesProbe = R"(
vars
  int fadeIn = -7
  int crossFade = -7
  int fadeOut = -7
  int played = -7
  int stopAgain = -7
  int step = 0
  int n = 0
scene MAIN
  native !NativeSystemCommand @threeFading $fadeIn
  set 1 $step
WAIT1
  set 2 $step
  native !NativeSystemCommand @sevenFading $crossFade
  set 3 $step
WAIT2
  set 4 $step
  native !NativeSystemCommand @zeroFading $fadeOut
  set 5 $step
WAIT3
  set 6 $step
  native !NativePlayMusic @musicArgs $played
  set 7 $step
  yield
  yield
  native !NativeSystemCommand @zero $stopAgain
  set 8 $step
  yield
  yield
  ret
data
threeFading: word 0 3 300 1
sevenFading: word 0 7 300 1
zeroFading:  word 0 0 300 1
zero:        word 0 0 0 1
musicArgs:   word @musicName 65535 0
musicName:   string "MUSIC.OGG"
)";

TEST_F(ResourceNativesProgramTest, MusicByNumberFadesInCrossFadesFadesOutAndZeroAgainStops) {
  std::filesystem::create_directories(folder_ / "BGM");
  constexpr uint32_t kRate = 22050;
  Write("BGM/BGM03.OGG", testing::EncodeOgg(kRate, 1, testing::Sine(kRate, 1, 4 * kRate, 440, 8000)));
  Write("BGM/BGM07A.OGG", testing::EncodeOgg(kRate, 1, testing::Sine(kRate, 1, kRate, 220, 8000)));
  Write("BGM/BGM07B.OGG", testing::EncodeOgg(kRate, 1, testing::Sine(kRate, 1, kRate, 330, 8000)));
  Write("MUSIC.OGG", testing::EncodeOgg(kRate, 1, testing::Sine(kRate, 1, kRate, 550, 8000)));
  std::string script = kMusicFadesProbe;
  for (int i = 1; i <= 3; ++i) {
    const std::string mark = "WAIT" + std::to_string(i) + "\n";
    script.replace(script.find(mark), mark.size(), WaitFrames("wait" + std::to_string(i), 90));
  }
  WriteScripts(script.c_str());
  SetCurrentBgmNumber(0);
  GameApplication app;
  struct Seen {
    bool seen = false;
    uint8_t fade = 0xFF;
    bool active = false;
    std::string file;
  };
  // What the music did on the first and on the last frame of each step.
  std::vector<Seen> first(9), last(9);
  app.framePump = [&] {
    const std::vector<int32_t> v = Variables(app);
    SoundManager* sounds = GetSoundManager();
    if (v.size() != 7 || sounds == nullptr) return 1;
    Seen now{true, sounds->musicFadeState, sounds->IsMusicActive(), sounds->ActiveMusic().file.value_or("")};
    const size_t step = size_t(v[5]) % first.size();
    if (!first[step].seen) first[step] = now;
    last[step] = now;
    return 1;
  };
  RunToEnd(app);
  SetCurrentBgmNumber(0);
  const std::vector<int32_t> v = Variables(app);
  ASSERT_EQ(v.size(), 7u);
  EXPECT_EQ(std::vector<int32_t>(v.begin(), v.begin() + 5), (std::vector<int32_t>{0, 0, 0, 0, 0}));
  EXPECT_EQ(first[1].fade, kMusicFadingIn);
  EXPECT_TRUE(first[1].active);
  EXPECT_EQ(last[1].fade, kMusicNoFade) << "faded in";
  EXPECT_EQ(last[1].file, "BGM\\BGM03.OGG");
  EXPECT_EQ(first[3].fade, kMusicCrossFading);
  EXPECT_EQ(last[3].fade, kMusicNoFade) << "cross-faded";
  EXPECT_EQ(last[3].file, "BGM\\BGM07B.OGG");
  EXPECT_EQ(first[5].fade, kMusicFadingOut);
  EXPECT_TRUE(first[5].active);
  EXPECT_FALSE(last[5].active) << "faded out";
  EXPECT_TRUE(first[7].active) << "music of another native";
  EXPECT_FALSE(first[8].active) << "0 once more stops it";
}

// One scene's record of a "TLOG" scene-flag file.
struct FlagRecord {
  std::string name;
  uint32_t bitsA = 0;
  std::vector<uint8_t> a;
  uint32_t bitsB = 0;
  std::vector<uint8_t> b;
};

uint32_t U32At(const std::vector<uint8_t>& bytes, size_t at) {
  return at + 4 <= bytes.size() ? uint32_t(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24)
                                 : 0;
}
void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

// The records of the flag file the game wrote (empty when it cannot be read).
std::vector<FlagRecord> ReadFlagFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (file.size() < 16 || std::string(file.begin(), file.begin() + 4) != "TLOG") return {};
  const uint32_t stored = U32At(file, 4), unpacked = U32At(file, 8), count = U32At(file, 12);
  if (file.size() < 16 + size_t(stored)) return {};
  std::vector<uint8_t> body(file.begin() + 16, file.begin() + 16 + stored);
  if (unpacked != 0) {
    std::vector<uint8_t> plain;
    if (LzssDecode(body.data(), body.size(), plain, unpacked) != 0) return {};
    body = plain;
  }
  // Each length is checked against what is there: a file the game wrote
  // wrongly reads as no records, not past the body's end.
  const auto fits = [&](size_t at, size_t length) { return at <= body.size() && length <= body.size() - at; };
  std::vector<FlagRecord> records;
  size_t at = 0;
  for (uint32_t i = 0; i < count && at < body.size(); ++i) {
    FlagRecord record;
    const size_t length = body[at++];
    if (!fits(at, length)) return {};
    record.name.assign(body.begin() + long(at), body.begin() + long(at + length));
    at += length;
    for (auto [bits, bytes] : {std::pair{&record.bitsA, &record.a}, std::pair{&record.bitsB, &record.b}}) {
      if (!fits(at, 8)) return {};
      *bits = U32At(body, at);
      const size_t size = U32At(body, at + 4);
      if (!fits(at + 8, size)) return {};
      bytes->assign(body.begin() + long(at + 8), body.begin() + long(at + 8 + size));
      at += 8 + size;
    }
    records.push_back(record);
  }
  return records;
}

// The flag file with its body stored as it is.
std::vector<uint8_t> FlagFile(const std::vector<FlagRecord>& records) {
  std::vector<uint8_t> body;
  for (const FlagRecord& record : records) {
    body.push_back(uint8_t(record.name.size()));
    body.insert(body.end(), record.name.begin(), record.name.end());
    PutU32(body, record.bitsA);
    PutU32(body, uint32_t(record.a.size()));
    body.insert(body.end(), record.a.begin(), record.a.end());
    PutU32(body, record.bitsB);
    PutU32(body, uint32_t(record.b.size()));
    body.insert(body.end(), record.b.begin(), record.b.end());
  }
  std::vector<uint8_t> file = {'T', 'L', 'O', 'G'};
  PutU32(file, uint32_t(body.size()));
  PutU32(file, 0);
  PutU32(file, uint32_t(records.size()));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

std::string FlagsGame(int bitsA) {
  return R"(
vars
  int loaded = -7
  int n = 0
scene MAIN flags )" + std::to_string(bitsA) + R"( 8
  native !NativeSetSceneFlagFileName @flagName $n
  native !NativeLoadSceneFlags @none $loaded
  ret
data
none:     word 0
flagName: word @flagFile
flagFile: string "FLAGS.DAT"
)";
}

// The scene's first flag array (the pages' read marks) goes through the
// running game as its second does: a scene-flag file whose bits the game
// reads at the start holds the same bits in the file it writes at its end,
// each array sized to its scene's bit count; an array whose stored bit
// count is not the scene's is not taken, and the scene keeps its own bits.
TEST_F(ResourceNativesProgramTest, TheScenesReadMarkBitsGoThroughTheFlagFile) {
  WriteScripts(FlagsGame(13).c_str());
  {
    GameApplication first;
    RunToEnd(first);
    ASSERT_EQ(Variables(first)[0], 1) << "no flag file yet";
  }
  std::vector<FlagRecord> records = ReadFlagFile(folder_ / "FLAGS.DAT");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].bitsA, 13u);
  EXPECT_EQ(records[0].a, (std::vector<uint8_t>{0, 0})) << "13 bits in 2 bytes, none set";
  records[0].a = {0xA5, 0x1A};
  records[0].b = {0x81};
  Write("FLAGS.DAT", FlagFile(records));
  {
    GameApplication second;
    RunToEnd(second);
    EXPECT_EQ(Variables(second)[0], 0);
  }
  records = ReadFlagFile(folder_ / "FLAGS.DAT");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].a, (std::vector<uint8_t>{0xA5, 0x1A}));
  EXPECT_EQ(records[0].b, (std::vector<uint8_t>{0x81}));
  WriteScripts(FlagsGame(20).c_str());
  {
    GameApplication third;
    RunToEnd(third);
    EXPECT_EQ(Variables(third)[0], 0);
  }
  records = ReadFlagFile(folder_ / "FLAGS.DAT");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].bitsA, 20u);
  EXPECT_EQ(records[0].a, (std::vector<uint8_t>{0, 0, 0})) << "the stored 13 bits were not this scene's";
  EXPECT_EQ(records[0].b, (std::vector<uint8_t>{0x81}));
}

// Whether the library at path is loaded in this process.
bool LibraryLoaded(const std::filesystem::path& path) { return platform::SharedLibrary::IsLoaded(path.string()); }

// The effect and transition plug-ins of the game's "plugin" folder: a
// library without the registry's entry points is let go at once and leaves
// no record, the others stay loaded while the game runs and are let go when
// the game's registries go at its end.
TEST_F(ResourceNativesProgramTest, EffectPlugInsWithoutTheirEntriesAreLetGoAndTheOthersGoAtTheEnd) {
  std::filesystem::create_directories(folder_ / "plugin");
  const std::filesystem::path plugins = folder_ / "plugin";
  std::filesystem::copy_file(std::string(ORRIVEL_TEST_PLUGIN_DIR) + "TEST.DCP", plugins / "TEST.DCP");
  std::filesystem::copy_file(std::string(ORRIVEL_TEST_PLUGIN_DIR) + "TEST.TCP", plugins / "TEST.TCP");
  // Libraries of another kind under the registries' extensions.
  std::filesystem::copy_file(std::string(ORRIVEL_TEST_PLUGIN_DIR) + "TEST.GLL", plugins / "OTHER.DCP");
  std::filesystem::copy_file(std::string(ORRIVEL_TEST_PLUGIN_DIR) + "TEST.ADL", plugins / "OTHER.TCP");
  bool whileRunning[4] = {};
  {
    GameApplication app;
    RunWith(app, [&] {
      int i = 0;
      for (const char* name : {"TEST.DCP", "TEST.TCP", "OTHER.DCP", "OTHER.TCP"})
        whileRunning[i++] = LibraryLoaded(plugins / name);
    });
    EXPECT_EQ(app.dcpObjects.Modules().Count(), 1u);
    EXPECT_EQ(app.tcpObjects.Modules().Count(), 1u);
    int32_t index = -1;
    EXPECT_NE(app.dcpObjects.FindObject("plug_snow", &index), nullptr);
    EXPECT_NE(app.tcpObjects.FindObject("plug_spin", &index), nullptr);
  }
  EXPECT_TRUE(whileRunning[0]);
  EXPECT_TRUE(whileRunning[1]);
  EXPECT_FALSE(whileRunning[2]) << "no effect entry points: let go at once";
  EXPECT_FALSE(whileRunning[3]) << "no transition entry points: let go at once";
  EXPECT_FALSE(LibraryLoaded(plugins / "TEST.DCP")) << "let go with the game's registries";
  EXPECT_FALSE(LibraryLoaded(plugins / "TEST.TCP"));
}

}  // namespace
}  // namespace orrivel
