// Natives 93 to 162 as consecutive script calls see them: search folders,
// archive members, file objects of the file pool, the preloader, folder
// listings, dropped files, the dialogs, programs and disk operations.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "NativeHarness.h"
#include "NativeSession.h"
#include "base/DropTarget.h"
#include "lpk/LpkWriter.h"
#include "natives/AppNativePort.h"
#include "natives/FileNativeSupport.h"
#include "natives/ObjectPool.h"
#include "natives/ProcessObjects.h"
#include "platform/FileDialogs.h"
#include "platform/FileDrop.h"
#include "platform/Process.h"
#include "resource/ArchiveManager.h"
#include "resource/FolderListing.h"
#include "resource/LpkDecoder.h"
#include "resource/LpkSettings.h"
#include "resource/Paths.h"
#include "resource/Preloader.h"
#include "scene/PictureFolder.h"

namespace orrivel::testing {
namespace {

// Drives the file natives through a NativeSession, which calls each native by name with 32-bit
// cells and has helpers that place text, blocks and variables in the script's space and read them
// back. The fixture installs its own ProcessObjects for each test, so the file and preload pools
// start empty and are released at the end. WriteDisk writes through a PictureFolder, and ReadDisk
// and HostPath resolve names under BaseFolder(). Each test checks return codes, bytes on disk,
// words written back into script variables, and the answers for null, released and unknown
// handles. Tests outside the fixture cover binding from a script, DOS time packing and command
// line splitting.
constexpr uint32_t kNull = 0;
// A handle value that FileCreate does not hand out in these tests, so the pool never holds it.
constexpr uint32_t kForged = 0x7FFF1234;

class FileNativesTest : public ::testing::Test {
 protected:
  // Installing objects_ here routes every native call of the test to this fixture's pools. The
  // destructor releases the pools before restoring the previous ProcessObjects, so nothing pooled
  // outlives objects_.
  FileNativesTest() { previous_ = SetProcessObjects(&objects_); }
  ~FileNativesTest() override {
    objects_.ReleasePools();
    SetProcessObjects(previous_);
  }

  // The whole file is read in binary, so CR LF and 0x1A bytes come back unchanged. A file that
  // does not open gives an empty string.
  std::string ReadDisk(const std::string& relative) {
    std::ifstream in(HostPath(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Names are resolved under BaseFolder() with ResolveMode::Create. Tests use this both for files
  // they read back and for paths they expect never to exist.
  std::string HostPath(const std::string& relative) {
    return *platform::ResolveHostPath(BaseFolder() + relative, platform::ResolveMode::Create);
  }
  // Only the text bytes are written, with no terminating zero.
  void WriteDisk(const std::string& relative, const std::string& text) { folder_.Write(relative, {text.begin(), text.end()}); }

  test::PictureFolder folder_;
  ProcessObjects objects_;
  ProcessObjects* previous_ = nullptr;
  NativeSession session_;
};

// GetSearchFolder with -2 asks for the folder count, as the next test shows, and it succeeds with
// no folders added. Ran() therefore shows the harness reaches the natives before the binding loop
// is checked.
TEST(FileNativesBinding, EveryNumberIsBoundAndCallableFromAScript) {
  NativeHarness harness;
  const NativeCall call = harness.Call("GetSearchFolder", {Arg::Int(-2)});
  ASSERT_TRUE(call.Ran());
  // The range is inclusive, which covers 70 numbers, and a failure prints the unbound number.
  for (uint32_t number = 93; number <= 162; ++number) EXPECT_FALSE(harness.Host().IsNotBuilt(number)) << number;
  // A path split straight from a script's buffers.
  const NativeCall split = harness.Call("SplitLastComponent", {Arg::Buffer(64, "SYS\\PIC\\A.ELG"), Arg::Buffer(64)});
  // The split is at the last backslash, and the separator stays with the folder half.
  EXPECT_EQ(split.texts.at(0), "SYS\\PIC\\");
  EXPECT_EQ(split.texts.at(1), "A.ELG");
}

TEST_F(FileNativesTest, SearchFolderIndexesCountLastAndPastTheEnd) {
  ASSERT_EQ(session_.Call("AddSearchFolder", {session_.Text("DATA"), 1}), 0u);
  ASSERT_EQ(session_.Call("AddSearchFolder", {session_.Text("EXTRA"), 1}), 0u);
  // Index -2 answers the count, -1 the last folder and 0 the first.
  EXPECT_EQ(session_.Call("GetSearchFolder", {uint32_t(-2)}), 2u);
  // The manager keeps its folders absolute and lower-cased.
  const std::string last = session_.String(session_.Call("GetSearchFolder", {uint32_t(-1)}));
  EXPECT_NE(last.find("extra"), std::string::npos) << last;
  EXPECT_NE(session_.String(session_.Call("GetSearchFolder", {0})).find("data"), std::string::npos);
  // Index 2 equals the count, so it is past the end and answers 0 instead of a string.
  EXPECT_EQ(session_.Call("GetSearchFolder", {2}), 0u);
  EXPECT_EQ(session_.Call("ClearSearchFolders", {}), 0u);
  EXPECT_EQ(session_.Call("GetSearchFolder", {uint32_t(-2)}), 0u);
}

TEST_F(FileNativesTest, FileRoundTripThroughTheNatives) {
  const uint32_t file = session_.Call("FileCreate", {});
  ASSERT_NE(file, 0u);
  ASSERT_EQ(session_.Call("FileOpenForWrite", {file, session_.Text("OUT.TXT"), 1}), 0u);
  // All 11 bytes are written as given, including CR LF and 0x1A, and the answer is the byte count.
  EXPECT_EQ(session_.Call("FileWrite", {file, session_.Text("one\r\ntwo\x1A\r\n"), 11}), 11u);
  // The formatted text is cut to 511 bytes before it is written.
  const std::string longText(600, 'x');
  // "%s|%d" with 600 x's formats to 602 characters, which are cut to 511.
  EXPECT_EQ(session_.Call("FilePrintf", {file, session_.Text("%s|%d"), session_.Text(longText), 7}), 511u);
  EXPECT_EQ(session_.Call("FilePrintf", {file, session_.Text("<%d>"), 42}), 4u);
  EXPECT_EQ(session_.Call("FileClose", {file}), 0u);
  const std::string disk = ReadDisk("OUT.TXT");
  // 11 + 511 + 4 = 526 bytes, so the three writes were appended in order.
  ASSERT_EQ(disk.size(), 11u + 511u + 4u);
  EXPECT_EQ(disk.substr(0, 11), "one\r\ntwo\x1A\r\n");
  EXPECT_EQ(disk.substr(disk.size() - 4), "<42>");

  // The file was written as OUT.TXT, and the lower-case name opens it.
  ASSERT_EQ(session_.Call("FileOpen", {file, session_.Text("out.txt")}), 0u);
  EXPECT_EQ(session_.Call("FileGetSize", {file}), disk.size());
  EXPECT_EQ(SplitPathName(session_.String(session_.Call("FileGetName", {file})), false), "out.txt");  // as opened
  const uint32_t line = session_.Block(32);
  // A null buffer with size 0 answers the room the next line needs: 3 characters plus the zero,
  // which makes 4. The read position must not move, because the next call still reads "one".
  EXPECT_EQ(session_.Call("FileReadLine", {file, kNull, 0}), 4u);  // room for "one" and its zero
  // The answer counts the bytes consumed: "one" plus CR LF is 5.
  EXPECT_EQ(session_.Call("FileReadLine", {file, line, 32}), 5u);
  EXPECT_EQ(session_.String(line), "one");
  // Size 0 with a real buffer still fills it. "two", 0x1A and CR LF are 6 bytes consumed.
  EXPECT_EQ(session_.Call("FileReadLine", {file, line, 0}), 6u);
  EXPECT_EQ(session_.String(line), "two");  // the trailing 0x1A is dropped
  // 5 + 6 = 11, which is the end of the first write.
  EXPECT_EQ(session_.Call("FileTell", {file}), 11u);
  EXPECT_EQ(session_.Call("FileSeek", {file, 4}), 0u);
  // Seeking to 4 and then moving by 1 leaves the position at 5, the start of "two".
  EXPECT_EQ(session_.Call("FileSeekRelative", {file, 1}), 0u);
  const uint32_t buffer = session_.Block(8);
  EXPECT_EQ(session_.Call("FileRead", {file, buffer, 3}), 3u);
  EXPECT_EQ(session_.Bytes(buffer, 3), "two");
  // The data is an arena copy that the script reads directly.
  const uint32_t data = session_.Call("FileGetData", {file});
  ASSERT_NE(data, 0u);
  EXPECT_EQ(session_.Bytes(data, uint32_t(disk.size())), disk);
  // A second call answers the same address, so the copy is made once and reused.
  EXPECT_EQ(session_.Call("FileGetData", {file}), data);
  // Reading past the variable's block is a script error, not an overrun.
  EXPECT_EQ(session_.Call("FileRead", {file, buffer, 64}), 0u);
  EXPECT_TRUE(session_.LastFailed());

  // A stream open, and an existing file opened for reading and writing.
  EXPECT_EQ(session_.Call("FileOpenStream", {file, session_.Text("OUT.TXT")}), 0u);
  EXPECT_EQ(session_.Call("FileRead", {file, buffer, 3}), 3u);
  EXPECT_EQ(session_.Bytes(buffer, 3), "one");
  // Writes through FileOpenExisting land at offset 0, so "one" becomes "ONE" on disk after the
  // close.
  EXPECT_EQ(session_.Call("FileOpenExisting", {file, session_.Text("OUT.TXT")}), 0u);
  EXPECT_EQ(session_.Call("FileWrite", {file, session_.Text("ONE"), 3}), 3u);
  session_.Call("FileClose", {file});
  EXPECT_EQ(ReadDisk("OUT.TXT").substr(0, 3), "ONE");
}

// Each row gives the cells that follow the handle and the answer expected for a bad handle. The
// opens and seeks answer 5, FileTell answers -1 and the rest answer 0, for a null handle, a
// released one and one that was never pooled.
TEST_F(FileNativesTest, NullStaleAndForgedHandlesGetTheRowsNullAnswer) {
  const uint32_t released = session_.Call("FileCreate", {});
  // FileRelease takes the address of a variable, so the handle is released through one. `released`
  // then keeps a value the pool no longer holds.
  const uint32_t variable = session_.Var(released);
  ASSERT_EQ(session_.Call("FileRelease", {variable}), 0u);
  const uint32_t buffer = session_.Block(16);
  struct Row {
    const char* name;
    std::vector<uint32_t> rest;
    uint32_t answer;
  };
  const std::vector<Row> rows = {
      {"FileOpen", {session_.Text("A")}, 5},
      {"FileOpenMember", {0, session_.Text("A"), 0}, 5},
      {"FileOpenStream", {session_.Text("A")}, 5},
      {"FileOpenForWrite", {session_.Text("A"), 1}, 5},
      {"FileOpenExisting", {session_.Text("A")}, 5},
      {"FileClose", {}, 0},
      {"FileGetData", {}, 0},
      {"FileGetSize", {}, 0},
      {"FileGetName", {}, 0},
      {"FileTell", {}, uint32_t(-1)},
      {"FileSeek", {0}, 5},
      {"FileSeekRelative", {0}, 5},
      {"FileRead", {buffer, 4}, 0},
      {"FileReadLine", {buffer, 16}, 0},
      {"FileWrite", {buffer, 4}, 0},
      {"FilePrintf", {session_.Text("x")}, 0},
  };
  for (const Row& row : rows) {
    for (uint32_t handle : {kNull, released, kForged}) {
      std::vector<uint32_t> cells = {handle};
      cells.insert(cells.end(), row.rest.begin(), row.rest.end());
      EXPECT_EQ(session_.Call(row.name, cells), row.answer) << row.name << " " << handle;
    }
  }
  // None of the opens with a bad handle, including FileOpenForWrite, created "A" on disk.
  EXPECT_FALSE(std::filesystem::exists(HostPath("A")));
}

TEST_F(FileNativesTest, ReleaseCodesLeaveThePoolAndVariableAsTheySay) {
  const uint32_t file = session_.Call("FileCreate", {});
  ASSERT_EQ(objects_.Files().Count(), 1u);
  // A null variable address and a variable that holds 0 both answer 1, and the pool count stays at
  // 1.
  EXPECT_EQ(session_.Call("FileRelease", {kNull}), 1u);
  EXPECT_EQ(session_.Call("FileRelease", {session_.Var(0)}), 1u);
  EXPECT_EQ(objects_.Files().Count(), 1u);
  const uint32_t notPooled = session_.Var(kForged);
  // A handle the pool does not hold answers 2 and leaves the variable's word as it was.
  EXPECT_EQ(session_.Call("FileRelease", {notPooled}), 2u);
  EXPECT_EQ(session_.Word(notPooled), kForged);
  const uint32_t variable = session_.Var(file);
  // A successful release answers 0, clears the variable and removes the object from the pool.
  EXPECT_EQ(session_.Call("FileRelease", {variable}), 0u);
  EXPECT_EQ(session_.Word(variable), 0u);
  EXPECT_EQ(objects_.Files().Count(), 0u);

  const uint32_t a = session_.Call("FileCreate", {});
  session_.Call("FileCreate", {});
  EXPECT_EQ(session_.Call("FileReleaseAll", {}), 0u);
  EXPECT_EQ(objects_.Files().Count(), 0u);
  // After FileReleaseAll, the handle in a is stale and gets the null answer 0.
  EXPECT_EQ(session_.Call("FileGetSize", {a}), 0u);
}

TEST_F(FileNativesTest, ArchiveMembersByNameAndIndexAndTheirInfo) {
  ArchiveManager& archives = *GetArchiveManager();
  archives.RegisterLpkDecoder();
  // The script asks the decoder for member listings before mounting.
  EXPECT_EQ(session_.Call("CallDecoderAssist", {uint32_t(kLpkDecoderType), 0, 1}), 0u);
  // A decoder type with no registered decoder answers -2. CallInt reads the answer as signed.
  EXPECT_EQ(session_.CallInt("CallDecoderAssist", {12345, 0, 1}), -2);
  tools::LpkWriterOptions options;
  std::string error;
  const std::string archivePath = HostPath("PACK.LPK");
  ASSERT_TRUE(tools::WriteLpkFile(archivePath, options,
                                  {{"FIRST.TXT", {'a', 'b', 'c'}, false, false},
                                   {"SECOND.TXT", {'h', 'e', 'l', 'l', 'o'}, false, false}},
                                  &error))
      << error;
  // The second cell, 7, is the id the archive is mounted under. The later calls address it by that
  // id.
  ASSERT_EQ(session_.Call("MountArchive", {session_.Text("PACK.LPK"), 7, 0, 1}), 0u);
  EXPECT_EQ(session_.Call("GetMountCount", {}), 1u);
  EXPECT_EQ(session_.Call("GetArchiveMemberCount", {7}), 2u);
  // Id 8 was never mounted, so its member count is 0.
  EXPECT_EQ(session_.Call("GetArchiveMemberCount", {8}), 0u);

  const uint32_t file = session_.Call("FileCreate", {});
  // Member names match without regard to case: "second.txt" opens SECOND.TXT.
  ASSERT_EQ(session_.Call("FileOpenMember", {file, 7, session_.Text("second.txt"), 0}), 0u);
  EXPECT_EQ(session_.Bytes(session_.Call("FileGetData", {file}), 5), "hello");
  // A null name with index 0 opens the first member, FIRST.TXT, which is 3 bytes.
  ASSERT_EQ(session_.Call("FileOpenMember", {file, 7, kNull, 0}), 0u);
  EXPECT_EQ(session_.Call("FileGetSize", {file}), 3u);

  // time starts at 99, so reading 0 later shows that the native wrote it.
  const uint32_t sizeA = session_.Var(), sizeB = session_.Var(), time = session_.Var(99);
  EXPECT_EQ(session_.Call("GetArchiveMemberInfo", {7, session_.Text("FIRST.TXT"), sizeA, sizeB, time, 0, 0}), 0u);
  EXPECT_EQ(session_.Word(sizeA), 3u);
  EXPECT_EQ(session_.Word(time), 0u);  // the archive keeps no time
  // An id with no archive answers 1, and a missing member in a mounted archive answers 2.
  EXPECT_EQ(session_.Call("GetArchiveMemberInfo", {9, session_.Text("FIRST.TXT")}), 1u);
  EXPECT_EQ(session_.Call("GetArchiveMemberInfo", {7, session_.Text("NONE.TXT")}), 2u);
  // ArchiveCommand on the unmounted id 9 answers -3.
  EXPECT_EQ(session_.Call("ArchiveCommand", {9, 0}), uint32_t(-3));
  EXPECT_EQ(session_.CallInt("LocateFile", {session_.Text("FIRST.TXT"), 0}), -1);
  // Names come back lower-cased, and index 2, past the two members, answers 0.
  EXPECT_EQ(session_.String(session_.Call("GetArchiveMemberName", {7, 1})), "second.txt");
  EXPECT_EQ(session_.Call("GetArchiveMemberName", {7, 2}), 0u);
  EXPECT_EQ(session_.Call("UnmountArchive", {0, 7}), 0u);
  ResetLpkSettings();
  // After unmounting id 7 and resetting the LPK settings, no mounts remain.
  EXPECT_EQ(session_.Call("GetMountCount", {}), 0u);
}

TEST(FileNativesDosTime, PacksLocalTimesFrom1980To2107) {
  struct Case {
    int year, month, day, hour, minute, second;
  };
  // A stamp of 0 means none; local times make the expected words.
  EXPECT_EQ(PackDosTime(0), 0u);
  // The cases are the first packable moment, the last even second of 2107, and an odd second, 31,
  // that the halving rounds down to 30.
  for (const Case& c : {Case{1980, 1, 1, 0, 0, 0}, Case{2107, 12, 31, 23, 59, 58}, Case{2024, 6, 15, 13, 45, 31}}) {
    std::tm local{};
    local.tm_year = c.year - 1900;
    local.tm_mon = c.month - 1;
    local.tm_mday = c.day;
    local.tm_hour = c.hour;
    local.tm_min = c.minute;
    local.tm_sec = c.second;
    // A tm_isdst of -1 lets mktime decide daylight saving, so the stamp matches the local fields
    // the expected word is built from.
    local.tm_isdst = -1;
    const std::time_t stamp = std::mktime(&local);
    ASSERT_GT(stamp, 0);
    if (stamp > 0xFFFFFFFFLL) continue;  // past what a 32-bit stamp holds
    // Years since 1980 go in bits 25 and up, the month at 21, the day at 16, the hour at 11, the
    // minute at 5 and half the seconds in the low 5 bits. For example, 13:45:31 stores 31 / 2 =
    // 15.
    const uint32_t expected = (uint32_t(c.year - 1980) << 25) | (uint32_t(c.month) << 21) | (uint32_t(c.day) << 16) |
                              (uint32_t(c.hour) << 11) | (uint32_t(c.minute) << 5) | uint32_t(c.second / 2);
    EXPECT_EQ(PackDosTime(uint32_t(stamp)), expected) << c.year;
  }
  // Before 1980 (here 1975) packs as 1980-01-01 00:00:00, not a negative year.
  EXPECT_EQ(PackDosTime(157766400u), (1u << 21) | (1u << 16));
}

TEST_F(FileNativesTest, PreloaderNativesReadThreeFilesAndCountZeroStopsEverything) {
  WriteDisk("P0.DAT", "zero");
  WriteDisk("P1.DAT", "one!");
  WriteDisk("P2.DAT", "two!!");
  // Four slots, 0 to 3, are allocated. The start then loads three names into slots 0 to 2.
  ASSERT_EQ(session_.Call("PreloadAllocate", {4}), 0u);
  ASSERT_EQ(session_.Call("PreloadStart", {0, 3, session_.Text("P0.DAT"), session_.Text("P1.DAT"),
                                           session_.Text("P2.DAT")}),
            0u);
  // Waiting lets every pending load finish, so the sizes and data read next are final.
  session_.Call("PreloadWait", {});
  const char* expected[] = {"zero", "one!", "two!!"};
  for (uint32_t slot = 0; slot < 3; ++slot) {
    const uint32_t size = session_.Call("PreloadGetSize", {slot});
    EXPECT_EQ(size, std::string(expected[slot]).size());
    EXPECT_EQ(session_.Bytes(session_.Call("PreloadGetData", {slot}), size), expected[slot]);
  }
  // Slot 3 is allocated but never loaded, and slot 9 is past the allocation. Both answer 0.
  EXPECT_EQ(session_.Call("PreloadGetData", {3}), 0u);
  EXPECT_EQ(session_.Call("PreloadGetData", {9}), 0u);
  // A range of two that starts at slot 3 reaches slot 4, beyond the four allocated, and answers 1.
  EXPECT_EQ(session_.Call("PreloadStart", {3, 2, session_.Text("X"), session_.Text("Y")}), 1u);
  // Closing one entry at slot 1 frees only that slot. Slot 2 keeps its 5 bytes.
  EXPECT_EQ(session_.Call("PreloadClose", {1, 1}), 0u);
  EXPECT_EQ(session_.Call("PreloadGetSize", {1}), 0u);
  EXPECT_EQ(session_.Call("PreloadGetSize", {2}), 5u);
  // Count 0 stops a pending range and frees every entry.
  session_.Call("PreloadStart", {3, 1, session_.Text("P0.DAT")});
  EXPECT_EQ(session_.Call("PreloadClose", {0, 0}), 0u);
  // After count 0, nothing is loading and the pool holds no entries.
  EXPECT_FALSE(objects_.Preloads().IsLoading());
  EXPECT_EQ(objects_.Preloads().Count(), 0u);
  EXPECT_EQ(session_.Call("PreloadGetData", {2}), 0u);
}

TEST_F(FileNativesTest, FolderListingGivesNamesKindsSizesAndTimes) {
  WriteDisk("LIST/B.TXT", "12345");
  std::filesystem::create_directories(HostPath("LIST") + "/SUB");
  // With a null pattern and mode 1, both B.TXT and the SUB folder are listed, so the count is 2.
  EXPECT_EQ(session_.Call("ListFolder", {session_.Text("LIST"), kNull, 1, 0}), 2u);
  bool sawFile = false, sawFolder = false;
  for (uint32_t i = 0; i < 2; ++i) {
    const std::string name = session_.String(session_.Call("GetListingName", {i}));
    const uint32_t kind = session_.Call("GetListingKind", {i});
    if (name == "B.TXT") {
      sawFile = true;
      // For a file, GetListingField answers its size, which is 5 for "12345".
      EXPECT_EQ(session_.Call("GetListingField", {i}), 5u);
      EXPECT_EQ(kind & kAttributeFolder, 0u);
    } else {
      sawFolder = true;
      EXPECT_EQ(kind & kAttributeFolder, uint32_t(kAttributeFolder)) << name;
    }
    const uint32_t year = session_.Var(), month = session_.Var(), weekday = session_.Var();
    // Cells of 0 skip those fields. The answer 1 means the entry exists and the given variables
    // were filled.
    EXPECT_EQ(session_.Call("GetListingInfo", {i, year, month, 0, 0, 0, 0, weekday}), 1u);
    // Both entries were created during the test, so their year is recent, and the weekday falls in
    // 0 to 6.
    EXPECT_GE(session_.Word(year), 2020u);
    EXPECT_GE(session_.Word(month), 1u);
    EXPECT_LE(session_.Word(weekday), 6u);
  }
  EXPECT_TRUE(sawFile && sawFolder);
  // Index 2 is past the two entries, so both the name and the info answer 0.
  EXPECT_EQ(session_.Call("GetListingName", {2}), 0u);
  EXPECT_EQ(session_.Call("GetListingInfo", {2, session_.Var()}), 0u);
  EXPECT_EQ(session_.Call("ClearListing", {}), 0u);
  // After ClearListing, even index 0 answers 0.
  EXPECT_EQ(session_.Call("GetListingKind", {0}), 0u);
}

// What the folder cell names: a folder of the game, the base folder for an
// empty name, "." or none at all, and nothing outside the game's roots.
TEST_F(FileNativesTest, TheFolderCellNamesWhatIsListed) {
  // The base folder is expected to hold only the LIST folder, and LIST only SUB, so each listing
  // that succeeds has one entry.
  std::filesystem::create_directories(HostPath("LIST") + "/SUB");
  struct Row {
    const char* folder;  // nullptr: no folder cell
    uint32_t listed;
    const char* first;
  };
  const Row rows[] = {
      {"LIST", 1, "SUB\\"}, {"", 1, "LIST\\"}, {".", 1, "LIST\\"}, {nullptr, 1, "LIST\\"}, {"..", 0, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.folder != nullptr ? std::string("\"") + row.folder + "\"" : std::string("no folder"));
    const uint32_t folder = row.folder != nullptr ? session_.Text(row.folder) : kNull;
    // Folders only, the way a script shows the folders it may open.
    EXPECT_EQ(session_.Call("ListFolder", {folder, kNull, 2, 0}), row.listed);
    const uint32_t name = session_.Call("GetListingName", {0});
    EXPECT_EQ(name != 0 ? session_.String(name) : std::string(), row.first != nullptr ? row.first : "");
  }
}

TEST_F(FileNativesTest, DroppedFilesCountNamesAndClear) {
  DropTarget drops;
  AppNativePort port;
  bool accepted = false;
  port.dropTarget = &drops;
  // EnableFileDrop hands its flag to the port's callback, and the drop target collects the files.
  port.enableFileDrop = [&accepted](bool accept) { accepted = accept; };
  AppNativePort* previous = SetAppPort(&port);
  session_.Call("EnableFileDrop", {1});
  EXPECT_TRUE(accepted);
  ASSERT_EQ(drops.OnDropFiles(platform::CreateDrop({"Z:\\A.TXT", "Z:\\B.TXT"})), 0);
  // Index -1 answers the number of dropped files. Index 2 is past the end and answers 0.
  EXPECT_EQ(session_.Call("GetDroppedFile", {uint32_t(-1)}), 2u);
  EXPECT_EQ(session_.String(session_.Call("GetDroppedFile", {1})), "Z:\\B.TXT");
  EXPECT_EQ(session_.Call("GetDroppedFile", {2}), 0u);
  session_.Call("ClearDroppedFiles", {});
  EXPECT_EQ(session_.Call("GetDroppedFile", {uint32_t(-1)}), 0u);
  SetAppPort(previous);
}

TEST_F(FileNativesTest, DialogsAnswerFromTheScriptedReplies) {
  platform::ScriptedFileDialogs dialogs;
  // For the life of scoped, the dialog natives take their answers from the queue in dialogs and
  // record each request.
  platform::ScopedFileDialogs scoped(dialogs);
  const uint32_t path = session_.Block(260), title = session_.Block(64);
  // No buffer: no dialog.
  EXPECT_EQ(session_.Call("OpenFileDialog", {session_.Text("Open"), kNull, title, 0, 0}), 0u);
  EXPECT_TRUE(dialogs.Requests().empty());

  // The answer is accepted, gives a path and gives a filter index.
  dialogs.QueueAnswer({true, "Z:\\GAME\\SAVE\\A.DAT", 1});
  // The filter text is tab-separated pairs of name and patterns. "Data", "*.DAT", "All" and "*.*"
  // make two filters.
  const uint32_t open = session_.Call("OpenFileDialog", {session_.Text("Open"), path, title, 0,
                                                         session_.Text("Data\t*.DAT\tAll\t*.*\t")});
  EXPECT_EQ(open, 1u);
  EXPECT_EQ(session_.String(path), "Z:\\GAME\\SAVE\\A.DAT");
  // The title buffer gets the last component of the chosen path.
  EXPECT_EQ(session_.String(title), "A.DAT");
  ASSERT_EQ(dialogs.Requests().size(), 1u);
  ASSERT_EQ(dialogs.Requests()[0].filters.size(), 2u);
  EXPECT_EQ(dialogs.Requests()[0].filters[1].patterns, "*.*");
  // With the folder cell 0, the dialog opens at BaseFolder().
  EXPECT_EQ(dialogs.Requests()[0].initialFolder, BaseFolder());

  dialogs.QueueAnswer({true, "Z:\\B.DAT", 2});
  EXPECT_EQ(session_.Call("SaveFileDialog", {session_.Text("Save"), path, title, 0, 0, session_.Text("DAT")}), 3u);
  // The one queued answer was used by the previous save, so this call gets none and answers 0.
  EXPECT_EQ(session_.Call("SaveFileDialog", {session_.Text("Save"), path, title, 0, 0, 0}), 0u);  // cancelled

  const uint32_t folder = session_.Block(260);
  dialogs.QueueAnswer({true, "Z:\\GAME", 0});
  EXPECT_EQ(session_.Call("BrowseFolderDialog", {session_.Text("Where"), 0, folder}), 1u);
  // A trailing backslash is added when the folder lacks one, and it is not doubled when the folder
  // already has one.
  EXPECT_EQ(session_.String(folder), "Z:\\GAME\\");
  dialogs.QueueAnswer({true, "Z:\\GAME\\", 0});
  EXPECT_EQ(session_.Call("BrowseFolderDialog", {session_.Text("Where"), 0, folder}), 1u);
  EXPECT_EQ(session_.String(folder), "Z:\\GAME\\");
  // With no output buffer, BrowseFolderDialog answers 0.
  EXPECT_EQ(session_.Call("BrowseFolderDialog", {session_.Text("Where"), 0, kNull}), 0u);
}

TEST_F(FileNativesTest, ProcessOutputAndDiskOperationsWithTheirCodes) {
  // A small program of the game's own writes the text the native collects.
  WriteDisk("HELLO.SH", "#!/bin/sh\necho collected\n");
  // owner_all includes execute permission, so the script can be run as a program.
  std::filesystem::permissions(HostPath("HELLO.SH"), std::filesystem::perms::owner_all);
  const std::string program = "HELLO.SH";
  // Flag 1 with a log name collects the program's standard output into OUT.LOG.
  EXPECT_EQ(session_.Call("RunProcess", {session_.Text(program), 1, session_.Text("OUT.LOG")}), 0u);
  EXPECT_EQ(ReadDisk("OUT.LOG"), "collected\n");

  EXPECT_EQ(session_.Call("CreateFolder", {session_.Text("NEW")}), 0u);
  EXPECT_TRUE(std::filesystem::is_directory(HostPath("NEW")));
  // A 300-character folder name answers 1 instead of creating a folder.
  EXPECT_EQ(session_.Call("CreateFolder", {session_.Text(std::string(300, 'c'))}), 1u);

  WriteDisk("MOVE.TXT", "m");
  // A failing move leaves its source in place. A bad source name answers 1, a bad destination 2
  // and a missing source 3.
  EXPECT_EQ(session_.Call("MoveFileNative", {session_.Text(std::string(300, 'a')), session_.Text("X.TXT")}), 1u);
  EXPECT_TRUE(std::filesystem::exists(HostPath("MOVE.TXT")));
  EXPECT_EQ(session_.Call("MoveFileNative", {session_.Text("MOVE.TXT"), session_.Text(std::string(300, 'b'))}), 2u);
  EXPECT_EQ(session_.Call("MoveFileNative", {session_.Text("NONE.TXT"), session_.Text("X.TXT")}), 3u);
  // The backslash in the script's path selects the NEW folder created above.
  EXPECT_EQ(session_.Call("MoveFileNative", {session_.Text("MOVE.TXT"), session_.Text("NEW\\MOVED.TXT")}), 0u);
  EXPECT_EQ(ReadDisk("NEW/MOVED.TXT"), "m");

  EXPECT_EQ(session_.Call("CopyFileNative", {session_.Text("NEW\\MOVED.TXT"), session_.Text("COPY.TXT"), 0}), 0u);
  EXPECT_EQ(ReadDisk("COPY.TXT"), "m");
  // Copying again onto the existing COPY.TXT with third cell 1 answers 2.
  EXPECT_EQ(session_.Call("CopyFileNative", {session_.Text("NEW\\MOVED.TXT"), session_.Text("COPY.TXT"), 1}), 2u);

  // 2024-01-01 00:00:00.250 UTC as a file time.
  const uint64_t fileTime = (1704067200ull * 10000000ull) + 116444736000000000ull + 2500000ull;
  const uint32_t stamp = session_.Block(8);
  // The 64-bit file time is stored as its low word, then its high word.
  session_.Space().Write32(stamp, uint32_t(fileTime));
  session_.Space().Write32(stamp + 4, uint32_t(fileTime >> 32));
  const uint32_t year = session_.Var(), millisecond = session_.Var();
  EXPECT_EQ(session_.Call("FileTimeToLocal", {stamp, year, 0, 0, 0, 0, 0, millisecond}), 1u);
  // The local time zone can move UTC midnight of New Year back into 2023.
  EXPECT_TRUE(session_.Word(year) == 2024u || session_.Word(year) == 2023u);
  EXPECT_EQ(session_.Word(millisecond), 250u);
  // File times whose years the clock cannot count (the first file time,
  // the largest) answer 0 and leave the fields alone.
  for (const uint64_t beyond : {0ull, 0x7FFFFFFFFFFFFFFFull}) {
    session_.Space().Write32(stamp, uint32_t(beyond));
    session_.Space().Write32(stamp + 4, uint32_t(beyond >> 32));
    EXPECT_EQ(session_.Call("FileTimeToLocal", {stamp, year, 0, 0, 0, 0, 0, millisecond}), 0u) << beyond;
    // millisecond still holds 250 from the earlier call, which shows a failed conversion wrote
    // nothing.
    EXPECT_EQ(session_.Word(millisecond), 250u) << beyond;
  }
}

TEST_F(FileNativesTest, PathNativesSplitWithoutTakingTrailBytesForSeparators) {
  // 0x95 0x5C is one character whose trail byte is a backslash.
  const uint32_t path = session_.Block(64), out = session_.Block(64);
  // The 9 characters plus their terminating zero are 10 bytes.
  session_.Space().WriteBytes(path, "A\\\x95\\B.TXT", 10);
  EXPECT_EQ(session_.Call("NativeGetFileExtension", {path, out}), 0u);
  EXPECT_EQ(session_.String(out), "TXT");
  EXPECT_EQ(session_.Call("NativeRemoveFileExtension", {path, out}), 0u);
  EXPECT_EQ(session_.String(out), "A\\\x95\\B");
  EXPECT_EQ(session_.Call("NativeSplitPathName", {path, out}), 0u);
  // The backslash after 0x95 is taken as part of that character, so the last separator is the one
  // after "A".
  EXPECT_EQ(session_.String(out), "\x95\\B.TXT");
  // The path is cut in place just after its last separator, and the native answers 1. A path with
  // no separator answers 0.
  EXPECT_EQ(session_.Call("NativeCutToParentFolder", {path}), 1u);
  EXPECT_EQ(session_.String(path), "A\\");
  EXPECT_EQ(session_.Call("NativeCutToParentFolder", {session_.Text("NOSEPARATOR")}), 0u);
  // size starts at 77, so 3 shows the native wrote it. A missing file answers 0.
  const uint32_t size = session_.Var(77);
  WriteDisk("SIZED.BIN", "123");
  EXPECT_EQ(session_.Call("NativeGetLooseFileSize", {session_.Text("SIZED.BIN"), size}), 1u);
  EXPECT_EQ(session_.Word(size), 3u);
  EXPECT_EQ(session_.Call("NativeGetLooseFileSize", {session_.Text("NONE.BIN"), size}), 0u);
  // The search record: attributes, times, size words, then the name at 44.
  const uint32_t found = session_.Block(320);
  EXPECT_EQ(session_.Call("FindLooseFile", {session_.Text("SIZED.BIN"), found}), 0u);
  // The word at offset 32 holds the size, 3, and the name starts at 44.
  EXPECT_EQ(session_.Word(found + 32), 3u);
  EXPECT_EQ(session_.String(found + 44), "SIZED.BIN");
  // A missing file answers 3.
  EXPECT_EQ(session_.Call("FindLooseFile", {session_.Text("NONE.BIN"), found}), 3u);
}

}  // namespace
}  // namespace orrivel::testing

namespace orrivel::testing {
namespace {

TEST(CommandLineSplit, QuotesAndBackslashesAsTheGamesWriteThem) {
  struct Case {
    const char* line;
    std::vector<std::string> args;
  };
  // Backslashes are literal unless they come before a quote. A pair before a quote gives one
  // backslash and leaves the quote to open a group, and a single one escapes the quote. A trailing
  // backslash is kept, "" gives an empty argument, and shell characters are ordinary text.
  const Case cases[] = {
      {"prog a  b", {"prog", "a", "b"}},
      {"prog \"a b\" c", {"prog", "a b", "c"}},
      {"prog a\\\\\"b c\"", {"prog", "a\\b c"}},  // two backslashes and a quote: one backslash, then a group
      {"prog a\\\"b", {"prog", "a\"b"}},
      {"prog C:\\dir\\ \"\"", {"prog", "C:\\dir\\", ""}},
      {"prog a;rm x|y >z $HOME", {"prog", "a;rm", "x|y", ">z", "$HOME"}},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::SplitCommandLine(c.line), c.args) << c.line;
}

TEST_F(FileNativesTest, RunProcessPassesShellCharactersThrough) {
  // The script echoes its arguments joined by spaces, so the log shows exactly what it received.
  WriteDisk("ECHO.SH", "#!/bin/sh\necho \"$@\"\n");
  std::filesystem::permissions(HostPath("ECHO.SH"), std::filesystem::perms::owner_all);
  EXPECT_EQ(
      session_.Call("RunProcess", {session_.Text("ECHO.SH safe;touch INJECTED $HOME"), 1, session_.Text("O.LOG")}),
      0u);
  EXPECT_EQ(ReadDisk("O.LOG"), "safe;touch INJECTED $HOME\n");
  // Both the host folder and the current directory are checked, to show that ";touch INJECTED"
  // reached the program as text and was never run.
  EXPECT_FALSE(std::filesystem::exists(HostPath("INJECTED")) || std::filesystem::exists("INJECTED"));
}

}  // namespace
}  // namespace orrivel::testing
