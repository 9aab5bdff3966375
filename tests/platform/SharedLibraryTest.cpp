#include "platform/SharedLibrary.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "DamagedLibraries.h"
#include "TestBuildDirs.h"

namespace orrivel::platform {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// A temporary folder and the project's own Ogg library, read whole.
class SharedLibraryFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    library_ = test::FileBytes(SharedLibrary::ProgramFolder() + "wuvorbis.so");
    ASSERT_GT(library_.size(), 16000u) << "the Ogg library is not built beside the tests";
    std::string pattern = (fs::temp_directory_path() / "orrivel-libraries-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  Bytes library_;
  fs::path folder_;
};

TEST(SharedLibraryTest, MapsDllNamesToSharedObjects) {
  EXPECT_EQ(SharedLibrary::MapLibraryName("dir/tvpgl.dll"), "dir/tvpgl.so");
  EXPECT_EQ(SharedLibrary::MapLibraryName("WENDLE.DLL"), "WENDLE.so");
  EXPECT_EQ(SharedLibrary::MapLibraryName("plugin/a.spi"), "plugin/a.spi");
  EXPECT_EQ(SharedLibrary::MapLibraryName("dll"), "dll");
}

TEST(SharedLibraryTest, LoadsBesideTheProgramIgnoringCase) {
  const std::string folder = SharedLibrary::ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  SharedLibrary lib;
  ASSERT_TRUE(lib.Open(folder + "TVPGL.DLL")) << lib.Error();
  EXPECT_NE(lib.Symbol("GetLibrary"), nullptr);
  EXPECT_EQ(lib.Symbol("NoSuchExport"), nullptr);
  SharedLibrary moved = std::move(lib);
  EXPECT_FALSE(lib.IsOpen());
  EXPECT_TRUE(moved.IsOpen());
  moved.Close();
  EXPECT_EQ(moved.Symbol("GetLibrary"), nullptr);
}

TEST(SharedLibraryTest, MissingFileFailsWithAReason) {
  SharedLibrary lib;
  EXPECT_FALSE(lib.Open(SharedLibrary::ProgramFolder() + "no_such_library.dll"));
  EXPECT_FALSE(lib.IsOpen());
  EXPECT_FALSE(lib.Error().empty());
}

// Every library file the program loads goes through SharedLibrary (copied,
// sealed and tried apart before this process loads it); libraries of the
// system by their shared-object name through OpenSystemLibrary. A call of
// the system loader anywhere else in the sources is a load that skips the
// trial, and is named here with its place.
TEST(SharedLibraryRoadTest, NoSourceCallsTheSystemLoaderOutsideTheOneRoad) {
  const fs::path source = ORRIVEL_SOURCE_DIR;
  const std::vector<std::string> road = {"src/platform/SharedLibrary.cpp", "src/platform/LibraryTrial.cpp"};
  // A call: the name (dlopen or dlmopen) as a word of its own, then "(".
  const auto callsLoader = [](const std::string& line) {
    for (const std::string name : {"dlopen", "dlmopen"}) {
      for (size_t at = line.find(name); at != std::string::npos; at = line.find(name, at + 1)) {
        const char before = at == 0 ? ' ' : line[at - 1];
        if (std::isalnum(static_cast<unsigned char>(before)) || before == '_') continue;
        size_t after = at + name.size();
        while (after < line.size() && line[after] == ' ') ++after;
        if (after < line.size() && line[after] == '(') return true;
      }
    }
    return false;
  };
  std::vector<std::string> outside;
  size_t filesRead = 0;
  for (const char* top : {"src", "tools", "sample", "fuzz", "bench", "tests"}) {
    if (!fs::exists(source / top)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(source / top)) {
      const std::string extension = entry.path().extension().string();
      if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h" && extension != ".cc")) continue;
      const std::string relative = entry.path().lexically_relative(source).string();
      ++filesRead;
      if (std::find(road.begin(), road.end(), relative) != road.end()) continue;
      std::ifstream in(entry.path());
      std::string line;
      for (int number = 1; std::getline(in, line); ++number) {
        if (callsLoader(line)) outside.push_back(relative + ":" + std::to_string(number) + ": " + line);
      }
    }
  }
  EXPECT_GT(filesRead, 100u) << "the sources were not found under " << source;
  EXPECT_TRUE(outside.empty()) << ::testing::PrintToString(outside);
}

// The loader would fault on each of these copies (a dynamic segment or
// entry that points far from anything mapped); every header a look at the
// file can check is whole. Each is refused after its trial load, with a
// reason naming the file, and this process goes on; the whole library
// still loads, with its entry points.
TEST_F(SharedLibraryFileTest, LibrariesTheLoaderFaultsOnAreRefusedAfterATrialLoad) {
  for (const test::LibraryDamage& damage : test::LibraryDamages()) {
    SCOPED_TRACE(damage.name);
    const auto damaged = damage.make(library_);
    ASSERT_TRUE(damaged) << "the library lacks what is changed";
    const fs::path path = folder_ / "damaged.so";
    test::WriteFileBytes(path, *damaged);
    SharedLibrary lib;
    EXPECT_FALSE(lib.Open(path.string(), std::vector<const char*>{"wu_ov_read"}));
    EXPECT_FALSE(lib.IsOpen());
    EXPECT_EQ(lib.Error().rfind(path.string() + ": a trial load of it ended with signal ", 0), 0u) << lib.Error();
    EXPECT_EQ(lib.File(), path.string());
  }
  const fs::path whole = folder_ / "whole.so";
  test::WriteFileBytes(whole, library_);
  SharedLibrary lib;
  ASSERT_TRUE(lib.Open(whole.string(), std::vector<const char*>{"wu_ov_read"})) << lib.Error();
  EXPECT_NE(lib.Symbol("wu_ov_read"), nullptr);
  // A name not tried at the opening is tried on its own first.
  EXPECT_NE(lib.Symbol("wu_ov_info"), nullptr);
  EXPECT_EQ(lib.Symbol("NoSuchExport"), nullptr);
}

// One file opened twice is one library, as the loader makes it of one
// path: the same entry addresses, loaded until the last holder closes. A
// file the program holds may be replaced on disk meanwhile: its new
// contents are another library.
TEST_F(SharedLibraryFileTest, OneFileOpenedTwiceIsLoadedOnce) {
  const fs::path path = folder_ / "twice.so";
  test::WriteFileBytes(path, library_);
  SharedLibrary first, second;
  ASSERT_TRUE(first.Open(path.string())) << first.Error();
  ASSERT_TRUE(second.Open(path.string())) << second.Error();
  EXPECT_EQ(first.Symbol("wu_ov_read"), second.Symbol("wu_ov_read"));
  EXPECT_TRUE(SharedLibrary::IsLoaded(path.string()));
  first.Close();
  EXPECT_TRUE(SharedLibrary::IsLoaded(path.string()));
  second.Close();
  EXPECT_FALSE(SharedLibrary::IsLoaded(path.string()));
}

// A file deleted while its library is loaded, and a new file of the same
// bytes written after it (which the file system would readily give the
// freed inode number), is a file no one loaded.
TEST_F(SharedLibraryFileTest, ANewFileInADeletedLoadedFilesPlaceIsNotLoaded) {
  const fs::path first = folder_ / "first.so";
  test::WriteFileBytes(first, library_);
  SharedLibrary lib;
  ASSERT_TRUE(lib.Open(first.string())) << lib.Error();
  fs::remove(first);
  for (int i = 0; i < 8; ++i) {
    const fs::path next = folder_ / ("next" + std::to_string(i) + ".so");
    test::WriteFileBytes(next, library_);
    EXPECT_FALSE(SharedLibrary::IsLoaded(next.string())) << next;
    fs::remove(next);
  }
  EXPECT_NE(lib.Symbol("wu_ov_read"), nullptr);
}

// While a scan lives, an opening of one of its files loads the copy the
// scan made and tried, without reading the file again: the file cut after
// the scan still loads whole. After the scan the file is read anew.
TEST_F(SharedLibraryFileTest, AnOpeningDuringAScanLoadsTheScansCopy) {
  const fs::path path = folder_ / "scanned.so";
  test::WriteFileBytes(path, library_);
  const std::vector<const char*> entries{"wu_ov_read"};
  {
    const PreparedLibraries scan({path.string()}, entries);
    test::WriteFileBytes(path, Bytes(library_.begin(), library_.begin() + 4000));
    SharedLibrary lib;
    ASSERT_TRUE(lib.Open(path.string(), entries)) << lib.Error();
    EXPECT_NE(lib.Symbol("wu_ov_read"), nullptr);
  }
  SharedLibrary lib;
  EXPECT_FALSE(lib.Open(path.string(), entries));
  EXPECT_NE(lib.Error().find("cut short: 4000 bytes"), std::string::npos) << lib.Error();
}

// A file past any library's size (here a sparse one of 2 GiB) is refused
// with its reason before it is copied into memory.
TEST_F(SharedLibraryFileTest, AFileLargerThanAnyLibraryIsRefused) {
  const fs::path path = folder_ / "huge.so";
  test::WriteFileBytes(path, library_);
  fs::resize_file(path, uint64_t(2) << 30);
  SharedLibrary lib;
  EXPECT_FALSE(lib.Open(path.string()));
  EXPECT_EQ(lib.Error(), path.string() + ": larger than any library (over 1073741824 bytes)");
}

// The file is swapped with a copy cut at 4000 bytes (an exchange of two
// names, as an update in progress does) again and again while it is
// opened. The file is read once: each opening loads the whole library or
// refuses the cut one, never a mix of the two, and this process goes on.
// How often each happens depends on timing; that neither ends the process
// does not.
TEST_F(SharedLibraryFileTest, AFileSwappedWhileItIsOpenedLoadsWholeOrIsRefused) {
  const fs::path path = folder_ / "swapped.so", cut = folder_ / "cut.so";
  test::WriteFileBytes(path, library_);
  test::WriteFileBytes(cut, Bytes(library_.begin(), library_.begin() + 4000));
  std::atomic<bool> done{false};
  std::thread swapper([&] {
    while (!done.load()) ::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, cut.c_str(), RENAME_EXCHANGE);
  });
  int whole = 0, refused = 0;
  for (int i = 0; i < 30; ++i) {
    SharedLibrary lib;
    if (lib.Open(path.string(), std::vector<const char*>{"wu_ov_read"})) {
      ++whole;
      EXPECT_NE(lib.Symbol("wu_ov_read"), nullptr);
    } else {
      ++refused;
      EXPECT_NE(lib.Error().find("cut short: 4000 bytes"), std::string::npos) << lib.Error();
    }
  }
  done = true;
  swapper.join();
  EXPECT_EQ(whole + refused, 30);
}

}  // namespace
}  // namespace orrivel::platform
