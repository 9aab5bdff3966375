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
  native !NativeWriteSave @quick $first
  native !NativeWriteSave @quick $second
  native !NativeWriteSave @auto $automatic
  ret
data
quick: word 11 -1
auto:  word 10 -1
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
  native !NativeWriteSave @slot $score
  ret
data
slot: word 3 1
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

}  // namespace
}  // namespace orrivel
