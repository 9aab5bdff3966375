/*
 * Decides whether a file's bytes form a 64-bit shared library for this processor and byte order
 * whose load segments and header tables all lie within its stated size. The result is the first
 * reason it must not be loaded, or an empty string. Every read goes through a reader callback, so
 * the same walk serves bytes already in memory and an open descriptor read with pread. The ELF
 * header is checked first, then the program header table, then the section header table; each step
 * relies only on fields the earlier steps have already vouched for.
 */
#include "platform/SharedObjectCheck.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace orrivel::platform {

namespace {

// The ELF structures read below are the 64-bit ones, so the check is built only where pointers are
// 64-bit.
static_assert(sizeof(void*) == 8, "the library check reads 64-bit libraries");

#if defined(__x86_64__)
// The machine a library must name is fixed at build time to the processor the check runs on, as is
// the byte order below.
constexpr uint16_t kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr uint16_t kMachine = EM_AARCH64;
#else
#error "no ELF machine number known for this processor"
#endif

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned char kByteOrder = ELFDATA2LSB;
#else
constexpr unsigned char kByteOrder = ELFDATA2MSB;
#endif

std::string Number(uint64_t value) { return std::to_string(value); }

// `count` entries of `entrySize` bytes at `offset` lie inside the file.
bool TableFits(uint64_t fileSize, uint64_t offset, uint64_t count, uint64_t entrySize) {
  // Dividing the room left by the entry size, instead of multiplying count by size, keeps a huge
  // count from wrapping. With 4096 bytes, offset 64 and 56-byte entries, at most 4032 / 56 = 72
  // entries fit. A zero entry size takes no room.
  if (offset > fileSize) return false;
  const uint64_t room = fileSize - offset;
  return entrySize == 0 || count <= room / entrySize;
}

// `length` bytes at `offset` lie inside the file.
bool RangeFits(uint64_t fileSize, uint64_t offset, uint64_t length) {
  // The offset is compared first so that the subtraction cannot go below zero.
  return offset <= fileSize && length <= fileSize - offset;
}

std::string HeaderFault(const Elf64_Ehdr& header) {
  // The first check that fails names the fault. The magic is tested before anything else because
  // the other fields mean nothing without it. The program header size must match the structure so
  // that the table can be read straight into it.
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) return "not a shared library (no ELF header)";
  if (header.e_ident[EI_CLASS] != ELFCLASS64) return "not a 64-bit library";
  if (header.e_ident[EI_DATA] != kByteOrder) return "a library of the other byte order";
  if (header.e_ident[EI_VERSION] != EV_CURRENT || header.e_version != EV_CURRENT) return "an unknown ELF version";
  if (header.e_type != ET_DYN) return "not a shared library (ELF type " + Number(header.e_type) + ")";
  if (header.e_machine != kMachine) return "a library for another machine (" + Number(header.e_machine) + ")";
  if (header.e_phentsize != sizeof(Elf64_Phdr)) return "program headers of an unknown size";
  if (header.e_phnum == 0) return "no segments to load";
  return {};
}

std::string SegmentFault(uint64_t fileSize, const std::vector<Elf64_Phdr>& segments) {
  bool loads = false;
  for (const Elf64_Phdr& segment : segments) {
    // Only the segments the loader maps are checked, and only for the bytes they take from the
    // file.
    if (segment.p_type != PT_LOAD) continue;
    loads = true;
    if (!RangeFits(fileSize, segment.p_offset, segment.p_filesz)) {
      return "cut short: " + Number(fileSize) + " bytes, and a segment to load lies at " + Number(segment.p_offset) +
             " for " + Number(segment.p_filesz) + " bytes";
    }
  }
  return loads ? std::string() : "no segments to load";
}

// The section header table, when the header names one. Its count stands
// in the first entry when the header's field cannot hold it.
std::string SectionTableFault(uint64_t fileSize, const Elf64_Ehdr& header, const SharedObjectReader& read) {
  if (header.e_shoff == 0) return {};
  if (header.e_shentsize != sizeof(Elf64_Shdr)) return "section headers of an unknown size";
  const std::string cut = "cut short: " + Number(fileSize) + " bytes, before the end of the section headers";
  uint64_t count = header.e_shnum;
  // A zero count with a table present means the count is kept in sh_size of entry zero, so that
  // entry must fit and be read before the whole table is measured.
  if (count == 0) {
    if (!TableFits(fileSize, header.e_shoff, 1, sizeof(Elf64_Shdr))) return cut;
    Elf64_Shdr first{};
    if (!read(header.e_shoff, &first, sizeof first)) return "unreadable";
    count = first.sh_size;
  }
  if (!TableFits(fileSize, header.e_shoff, count, sizeof(Elf64_Shdr))) return cut;
  return {};
}

}  // namespace

std::string SharedObjectFault(uint64_t fileSize, const SharedObjectReader& read) {
  if (fileSize == 0) return "an empty file";
  if (fileSize < sizeof(Elf64_Ehdr)) return "not a shared library (" + Number(fileSize) + " bytes)";
  Elf64_Ehdr header{};
  if (!read(0, &header, sizeof header)) return "unreadable";
  if (std::string fault = HeaderFault(header); !fault.empty()) return fault;
  if (!TableFits(fileSize, header.e_phoff, header.e_phnum, sizeof(Elf64_Phdr)))
    return "cut short: " + Number(fileSize) + " bytes, before the end of the program headers";
  // The table fits in the file, so its size is bounded by the file's.
  std::vector<Elf64_Phdr> segments(header.e_phnum);
  if (!read(header.e_phoff, segments.data(), segments.size() * sizeof(Elf64_Phdr))) return "unreadable";
  if (std::string fault = SegmentFault(fileSize, segments); !fault.empty()) return fault;
  return SectionTableFault(fileSize, header, read);
}

std::string SharedObjectFault(std::span<const uint8_t> bytes) {
  return SharedObjectFault(bytes.size(), [bytes](uint64_t offset, void* out, size_t length) {
    if (!RangeFits(bytes.size(), offset, length)) return false;
    std::memcpy(out, bytes.data() + offset, length);
    return true;
  });
}

bool ReadExactlyAt(int fd, uint64_t offset, void* out, size_t length) {
  auto* at = static_cast<char*>(out);
  while (length > 0) {
    // pread leaves the descriptor's position alone. A short read continues where it stopped, an
    // interrupted call is retried, and a read of zero bytes means the file ended early.
    const ssize_t n = ::pread(fd, at, length, off_t(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
    offset += uint64_t(n);
    length -= size_t(n);
  }
  return true;
}

std::string SharedObjectFileFault(const std::string& hostPath) {
  // The size and every read come from this one descriptor, so they all describe the same opened
  // file.
  const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::string("cannot be opened: ") + std::strerror(errno);
  struct stat st {};
  std::string fault;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
    fault = "not a regular file";
  } else {
    fault = SharedObjectFault(uint64_t(st.st_size), [fd](uint64_t offset, void* out, size_t length) {
      return ReadExactlyAt(fd, offset, out, length);
    });
  }
  ::close(fd);
  return fault;
}

}  // namespace orrivel::platform
