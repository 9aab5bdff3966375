// The save natives in the running program: the rings of automatic and
// quick saves go on where the last run left them (their next slots live in
// the settings written at exit), and damaged or missing save files answer
// each native with its own code.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "RunningGame.h"
#include "elg/ElgWriter.h"
#include "game/GameApplication.h"
#include "game/GameSaveService.h"
#include "platform/PathResolver.h"

namespace orrivel {
namespace {

namespace fs = std::filesystem;
using testing::RunningGameTest;
using Bytes = std::vector<uint8_t>;

constexpr size_t kChecksumOffset = 29509;

Bytes ReadHost(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteHost(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// An opaque blue 160 x 90 picture, large enough to be a save's thumbnail.
tools::ElgImage BluePicture() {
  tools::ElgImage image;
  image.depth = 32;
  image.width = 160;
  image.height = 90;
  for (int i = 0; i < 160 * 90; ++i) image.pixels.insert(image.pixels.end(), {0xFF, 0x00, 0x00, 0xFF});
  return image;
}

class SaveFilesProgramTest : public RunningGameTest {
 protected:
  fs::path SaveFolder(GameApplication& app) {
    const auto folder = platform::ResolveHostPath(app.GetSaveFolder(), platform::ResolveMode::Existing);
    return folder ? fs::path(*folder) : fs::path();
  }
  // The program's process-wide objects, the current save file name among
  // them.
  testing::ProgramObjects program_;
};

// Two quick saves and an automatic one, then the program ends; the next run
// of the program puts its quick save in the slot after them, and a load of
// "the newest quick save" finds it.
TEST_F(SaveFilesProgramTest, TheRingsGoOnWhereTheLastRunLeftThem) {
  // Settings and saves kept beside the game, written back at the end.
  WriteSettings(1);
  WriteScripts(R"(
vars
  int score save = 41
  int first = -7
  int second = -7
  int automatic = -7
scene MAIN
  native !NativeCreateCanvasImage @screenArgs @thumbnailArgs
  native !NativeSetSaveThumbnailSource @thumbnailArgs @thumbnailArgs+8
  native !NativeWriteSave @quick $first
  native !NativeWriteSave @quick $second
  native !NativeWriteSave @auto $automatic
  ret
data
quick: word 11 -1
auto:  word 10 -1
screenArgs:    word 640 480 32 1
thumbnailArgs: word 0 0 0
)");
  fs::path saves;
  {
    GameApplication app;
    RunToEnd(app);
    EXPECT_EQ(Variables(app), (std::vector<int32_t>{41, 0, 0, 0}));
    saves = SaveFolder(app);
  }
  ASSERT_FALSE(saves.empty());
  EXPECT_TRUE(fs::exists(saves / "DATA1105.SAV"));
  EXPECT_TRUE(fs::exists(saves / "DATA1106.SAV"));
  EXPECT_TRUE(fs::exists(saves / "DATA1000.SAV"));

  WriteScripts(R"(
vars
  int score save = 99
  int quick = -7
  int automatic = -7
  int loaded = -7
  int loadedScore = -7
  int named = -7
  int loadedNamed = -7
scene MAIN
  native !NativeCreateCanvasImage @screenArgs @thumbnailArgs
  native !NativeSetSaveThumbnailSource @thumbnailArgs @thumbnailArgs+8
  native !NativeWriteSave @quick $quick
  native !NativeWriteSave @auto $automatic
  set 5 $score
  native !NativeLoadSave @quick $loaded
  mov $score $loadedScore
  native !NativeSetSaveFileName @firstQuick $named
  native !NativeLoadSave @current $loadedNamed
  ret
data
quick:      word 11 -1
auto:       word 10 -1
firstQuick: word 11 5
current:    word -1 0
screenArgs:    word 640 480 32 1
thumbnailArgs: word 0 0 0
)");
  GameApplication app;
  RunToEnd(app);
  // The quick save of this run went after the two of the last one, and the
  // load of the newest quick save brought its 99 back; the first run's
  // first quick save, named and loaded as the current save file, its 41.
  EXPECT_EQ(Variables(app), (std::vector<int32_t>{41, 0, 0, 0, 99, 0, 0}));
  EXPECT_TRUE(fs::exists(saves / "DATA1107.SAV"));
  EXPECT_TRUE(fs::exists(saves / "DATA1001.SAV"));
}

// Save files a script meets damaged or missing: each native answers its
// code and the script's state stays as it was.
TEST_F(SaveFilesProgramTest, DamagedAndMissingSavesAnswerEachNativesCode) {
  WriteScripts(R"(
vars
  int score save = 41
scene MAIN
  native !NativeCreateCanvasImage @screenArgs @thumbnailArgs
  native !NativeSetSaveThumbnailSource @thumbnailArgs @thumbnailArgs+8
  native !NativeWriteSave @slot $score
  ret
data
slot: word 3 1
screenArgs:    word 640 480 32 1
thumbnailArgs: word 0 0 0
)");
  fs::path saves;
  {
    GameApplication app;
    RunToEnd(app);
    saves = SaveFolder(app);
  }
  ASSERT_FALSE(saves.empty());
  const Bytes good = ReadHost(saves / "DATA0301.SAV");
  ASSERT_GT(good.size(), kChecksumOffset + 1);
  Bytes version = good;
  version[4] = 1;
  WriteHost(saves / "DATA0302.SAV", version);
  Bytes magic = good;
  magic[0] = 'X';
  WriteHost(saves / "DATA0303.SAV", magic);
  Bytes checksum = good;
  checksum[kChecksumOffset] ^= 0x5A;
  WriteHost(saves / "DATA0304.SAV", checksum);
  WriteHost(saves / "DATA0305.SAV", Bytes(good.begin(), good.begin() + 100));

  WriteScripts(R"(
vars
  int score save = 7
  int version = -7
  int magic = -7
  int checksum = -7
  int cut = -7
  int missing = -7
  int versionCaption = -7
  int magicCaption = -7
  int missingCaption = -7
  int missingInfo = -7
  int magicComment = -7
  int missingCopy = -7
  int missingDelete = -7
  int noSnapshot = -7
scene MAIN
  native !NativeLoadSave @version $version
  native !NativeLoadSave @magic $magic
  native !NativeLoadSave @checksum $checksum
  native !NativeLoadSave @cut $cut
  native !NativeLoadSave @missing $missing
  native !NativeMakeSaveCaption @versionCaption $versionCaption
  native !NativeMakeSaveCaption @magicCaption $magicCaption
  native !NativeMakeSaveCaption @missingCaption $missingCaption
  native !NativeReadSaveInfo @missing $missingInfo
  native !NativeWriteSaveComment @magicComment $magicComment
  native !NativeCopySaveFile @missingCopy $missingCopy
  native !NativeDeleteSaveFile @missing $missingDelete
  native !NativeRestoreStateSnapshot 0 $noSnapshot
  ret
data
version:  word 3 2
magic:    word 3 3
checksum: word 3 4
cut:      word 3 5
missing:  word 3 9 0 0 0 0 0 0
versionCaption: word @caption 3 2 0
magicCaption:   word @caption 3 3 0
missingCaption: word @caption 3 9 0
magicComment:   word 3 3 @comment
missingCopy:    word 3 9 3 8
caption: space 300
comment: string "A comment"
)");
  GameApplication app;
  RunToEnd(app);
  EXPECT_EQ(Variables(app), (std::vector<int32_t>{7, 5, 3, 3, 3, -1, 0, 3, -1, -1, 2, 1, 1, -1}));
  EXPECT_FALSE(fs::exists(saves / "DATA0308.SAV"));
  // The damaged file whose comment was asked for is as it was.
  EXPECT_EQ(ReadHost(saves / "DATA0303.SAV"), magic);
}

// A game without a text frame saves the screen object its scripts named
// (native 38). Before they name one a save is refused with 1 and nothing is
// written, the quick ring keeps its place, even while the display shows a
// canvas of the scripts' and a save picture is named; a picture named with
// an object that is no canvas is refused the same. Once the shown canvas is
// named the same saves are written.
TEST_F(SaveFilesProgramTest, ASaveWithoutAScreenObjectIsRefusedAndWritesNothing) {
  Write("SYS/_SAVED.ELG", tools::EncodeElg(BluePicture(), tools::ElgHeaderVariant::kDepthOnly));
  WriteScripts(R"(
vars
  int canvas = 0
  int picture = 0
  int result = 0
  int unnamed = -7
  int unnamedQuick = -7
  int pictureOnly = -7
  int notACanvas = -7
  int named = -7
  int namedQuick = -7
scene MAIN
  native !NativeCreateCanvasImage @canvasArgs $canvas
  native !NativeSetScreenImage $canvas $result
  native !NativeCreateSurface @pictureArgs $picture
  native !NativeWriteSave @first $unnamed
  native !NativeWriteSave @quick $unnamedQuick
  native !NativeSetSaveThumbnailSource @pictureOnlyArgs $result
  native !NativeWriteSave @second $pictureOnly
  mov $picture @surfaceArgs
  native !NativeSetSaveThumbnailSource @surfaceArgs $result
  native !NativeWriteSave @third $notACanvas
  mov $canvas @canvasNamed
  native !NativeSetSaveThumbnailSource @canvasNamed $result
  native !NativeWriteSave @fourth $named
  native !NativeWriteSave @quick $namedQuick
  ret
data
canvasArgs:      word 640 480 32 1
pictureArgs:     word 64 64 32 0
first:           word 3 1
second:          word 3 2
third:           word 3 3
fourth:          word 3 4
quick:           word 11 -1
pictureOnlyArgs: word 0 @saved
surfaceArgs:     word 0 0
canvasNamed:     word 0 0
saved:           string "SAVED.ELG"
)");
  GameApplication app;
  RunToEnd(app);
  const std::vector<int32_t> seen = Variables(app);
  ASSERT_EQ(seen.size(), 9u);
  EXPECT_EQ(std::vector<int32_t>(seen.begin() + 3, seen.end()), (std::vector<int32_t>{1, 1, 1, 1, 0, 0}));
  const fs::path saves = SaveFolder(app);
  ASSERT_FALSE(saves.empty());
  for (const char* refused : {"DATA0301.SAV", "DATA0302.SAV", "DATA0303.SAV", "DATA1106.SAV"})
    EXPECT_FALSE(fs::exists(saves / refused)) << refused;
  EXPECT_TRUE(fs::exists(saves / "DATA0304.SAV"));
  // The refused quick save took no slot of the ring: the written one has
  // the ring's first.
  EXPECT_TRUE(fs::exists(saves / "DATA1105.SAV"));
}

}  // namespace
}  // namespace orrivel
