// The look at a library's headers before the system loader gets it: the
// project's own Ogg library, whole, loads; cut at any point before its last
// segment or its section headers, with its header changed to another
// machine's, or replaced by junk, it is refused with a reason, and
// SharedLibrary::Open answers it as a library that does not load (the
// loader would map the segments a cut file lacks and end the process with
// SIGBUS on the first touch).
#include "platform/SharedObjectCheck.h"

#include <elf.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/SharedLibrary.h"

namespace orrivel::platform {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

Bytes ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

template <typename T>
T Get(const Bytes& bytes, uint64_t offset) {
  T value{};
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

template <typename T>
void Put(Bytes& bytes, uint64_t offset, const T& value) {
  std::memcpy(bytes.data() + offset, &value, sizeof value);
}

class SharedObjectCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    library_ = ReadBytes(SharedLibrary::ProgramFolder() + "wuvorbis.so");
    ASSERT_GT(library_.size(), 16000u) << "the Ogg library is not built beside the tests";
    std::string pattern = (fs::temp_directory_path() / "orrivel-elf-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  Elf64_Ehdr Header() const { return Get<Elf64_Ehdr>(library_, 0); }
  // The end of the segment to load that ends last in the file.
  uint64_t LastLoadEnd() const {
    const Elf64_Ehdr header = Header();
    uint64_t end = 0;
    for (uint16_t i = 0; i < header.e_phnum; ++i) {
      const auto segment = Get<Elf64_Phdr>(library_, header.e_phoff + uint64_t(i) * sizeof(Elf64_Phdr));
      if (segment.p_type == PT_LOAD) end = std::max<uint64_t>(end, segment.p_offset + segment.p_filesz);
    }
    return end;
  }
  // The library's first segment to load, at its place in the table.
  uint64_t FirstLoadAt() const {
    const Elf64_Ehdr header = Header();
    for (uint16_t i = 0; i < header.e_phnum; ++i) {
      const uint64_t at = header.e_phoff + uint64_t(i) * sizeof(Elf64_Phdr);
      if (Get<Elf64_Phdr>(library_, at).p_type == PT_LOAD) return at;
    }
    ADD_FAILURE() << "no segment to load";
    return 0;
  }
  fs::path Write(const std::string& name, const Bytes& bytes) const {
    const fs::path path = folder_ / name;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
  }

  Bytes library_;
  fs::path folder_;
};

TEST_F(SharedObjectCheckTest, TheWholeLibraryPassesAndLoads) {
  EXPECT_EQ(SharedObjectFault(library_), "");
  const fs::path copy = Write("whole.so", library_);
  EXPECT_EQ(SharedObjectFileFault(copy.string()), "");
  SharedLibrary library;
  ASSERT_TRUE(library.Open(copy.string())) << library.Error();
  EXPECT_NE(library.Symbol("wu_ov_read"), nullptr);
}

// Each case is refused by the check on the bytes and on the file, and
// Open answers false with the check's reason, the process going on.
TEST_F(SharedObjectCheckTest, DamagedAndForeignFilesAreRefusedBeforeTheLoader) {
  const Elf64_Ehdr header = Header();
  ASSERT_GT(header.e_shoff, LastLoadEnd()) << "the section headers are expected after the segments";
  const uint64_t firstLoad = FirstLoadAt();
  struct Case {
    std::string name;
    std::function<void(Bytes&)> change;
    std::string reason;  // a part of the refusal's text
  };
  const auto cut = [](uint64_t size) { return [size](Bytes& bytes) { bytes.resize(size); }; };
  const auto setHeader = [](auto field, auto value) {
    return [field, value](Bytes& bytes) {
      auto header = Get<Elf64_Ehdr>(bytes, 0);
      header.*field = value;
      Put(bytes, 0, header);
    };
  };
  const auto setFirstLoad = [firstLoad](uint64_t offset, uint64_t fileSize) {
    return [=](Bytes& bytes) {
      auto segment = Get<Elf64_Phdr>(bytes, firstLoad);
      segment.p_offset = offset;
      segment.p_filesz = fileSize;
      Put(bytes, firstLoad, segment);
    };
  };
  const std::vector<Case> cases = {
      {"empty", cut(0), "empty"},
      {"63 bytes", cut(63), "not a shared library"},
      {"cut at 64 bytes (the header alone)", cut(64), "program headers"},
      {"cut at 1000 bytes", cut(1000), "cut short"},
      {"cut at 4000 bytes", cut(4000), "cut short"},
      {"cut at 12000 bytes", cut(12000), "cut short"},
      {"cut one byte before its last segment's end", cut(LastLoadEnd() - 1), "cut short"},
      {"cut at its last segment's end, without its section headers", cut(LastLoadEnd()), "section headers"},
      {"cut one byte short", cut(library_.size() - 1), "section headers"},
      {"junk", [](Bytes& bytes) { bytes.assign(5000, 0x5A); }, "no ELF header"},
      {"a 32-bit library", [](Bytes& bytes) { bytes[EI_CLASS] = ELFCLASS32; }, "64-bit"},
      {"the other byte order", [](Bytes& bytes) { bytes[EI_DATA] = ELFDATA2MSB; }, "byte order"},
      {"another machine", setHeader(&Elf64_Ehdr::e_machine, Elf64_Half(EM_386)), "another machine"},
      {"a program, not a library", setHeader(&Elf64_Ehdr::e_type, Elf64_Half(ET_EXEC)), "ELF type"},
      {"program headers of another size", setHeader(&Elf64_Ehdr::e_phentsize, Elf64_Half(32)), "unknown size"},
      {"no program headers", setHeader(&Elf64_Ehdr::e_phnum, Elf64_Half(0)), "no segments"},
      {"program headers past the end", setHeader(&Elf64_Ehdr::e_phoff, Elf64_Off(~uint64_t(0) - 8)),
       "program headers"},
      {"a segment whose end wraps past 2^64", setFirstLoad(~uint64_t(0) - 15, 64), "cut short"},
      {"a segment past the end", setFirstLoad(library_.size() - 100, 101), "cut short"},
      {"section headers past the end", setHeader(&Elf64_Ehdr::e_shoff, Elf64_Off(~uint64_t(0) - 8)),
       "section headers"},
      {"section headers of another size", setHeader(&Elf64_Ehdr::e_shentsize, Elf64_Half(40)), "unknown size"},
      // No count in the header: the first section header holds it, here
      // one far beyond the file.
      {"a section count beyond the file",
       [](Bytes& bytes) {
         auto header = Get<Elf64_Ehdr>(bytes, 0);
         header.e_shnum = 0;
         Put(bytes, 0, header);
         auto first = Get<Elf64_Shdr>(bytes, header.e_shoff);
         first.sh_size = uint64_t(1) << 60;
         Put(bytes, header.e_shoff, first);
       },
       "section headers"},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes = library_;
    c.change(bytes);
    const std::string fault = SharedObjectFault(bytes);
    EXPECT_NE(fault.find(c.reason), std::string::npos) << "refused as: \"" << fault << "\"";
    const fs::path file = Write("case" + std::to_string(index++) + ".so", bytes);
    EXPECT_EQ(SharedObjectFileFault(file.string()), fault);
    SharedLibrary library;
    EXPECT_FALSE(library.Open(file.string()));
    EXPECT_FALSE(library.IsOpen());
    EXPECT_NE(library.Error().find(fault), std::string::npos) << library.Error();
  }
}

// A folder or a file that cannot be read is no library either.
TEST_F(SharedObjectCheckTest, WhatIsNoReadableFileIsRefused) {
  fs::create_directories(folder_ / "folder.so");
  EXPECT_NE(SharedObjectFileFault((folder_ / "folder.so").string()), "");
  EXPECT_NE(SharedObjectFileFault((folder_ / "missing.so").string()), "");
}

}  // namespace
}  // namespace orrivel::platform
