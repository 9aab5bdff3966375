#pragma once
// Damaged copies of a whole shared library (the project's own Ogg library),
// each with one field changed so that the system loader, trusting it, reads
// far outside what it mapped. Every header a look at the file can check is
// left whole: the sizes, the loaded segments and the tables all fit.
#include <elf.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace orrivel::test {

// A file's bytes, whole (empty when it cannot be read).
inline std::vector<uint8_t> FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

struct LibraryDamage {
  const char* name;
  // The damaged copy, or nullopt when the library lacks what is changed.
  std::optional<std::vector<uint8_t>> (*make)(std::vector<uint8_t> library);
};

namespace damage_detail {

template <typename T>
T Read(const std::vector<uint8_t>& bytes, uint64_t at) {
  T value{};
  if (at + sizeof(T) <= bytes.size()) std::memcpy(&value, bytes.data() + at, sizeof(T));
  return value;
}

template <typename T>
void Write(std::vector<uint8_t>& bytes, uint64_t at, const T& value) {
  if (at + sizeof(T) <= bytes.size()) std::memcpy(bytes.data() + at, &value, sizeof(T));
}

// Where the program header of the dynamic segment lies in the file.
inline std::optional<uint64_t> DynamicHeaderAt(const std::vector<uint8_t>& bytes) {
  const auto header = Read<Elf64_Ehdr>(bytes, 0);
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) return std::nullopt;
  for (uint16_t i = 0; i < header.e_phnum; ++i) {
    const uint64_t at = header.e_phoff + uint64_t(i) * header.e_phentsize;
    if (Read<Elf64_Phdr>(bytes, at).p_type == PT_DYNAMIC) return at;
  }
  return std::nullopt;
}

// Where the first dynamic entry of the tag lies in the file.
inline std::optional<uint64_t> DynamicEntryAt(const std::vector<uint8_t>& bytes, int64_t tag) {
  const auto header = DynamicHeaderAt(bytes);
  if (!header) return std::nullopt;
  const auto dynamic = Read<Elf64_Phdr>(bytes, *header);
  for (uint64_t at = dynamic.p_offset; at + sizeof(Elf64_Dyn) <= dynamic.p_offset + dynamic.p_filesz;
       at += sizeof(Elf64_Dyn)) {
    const auto entry = Read<Elf64_Dyn>(bytes, at);
    if (entry.d_tag == DT_NULL) break;
    if (entry.d_tag == tag) return at;
  }
  return std::nullopt;
}

inline std::optional<std::vector<uint8_t>> SetEntry(std::vector<uint8_t> bytes, int64_t tag, uint64_t value) {
  const auto at = DynamicEntryAt(bytes, tag);
  if (!at) return std::nullopt;
  auto entry = Read<Elf64_Dyn>(bytes, *at);
  entry.d_un.d_val = value;
  Write(bytes, *at, entry);
  return bytes;
}

}  // namespace damage_detail

// The dynamic segment said to lie far past anything mapped (same size).
inline std::optional<std::vector<uint8_t>> FarDynamicSegment(std::vector<uint8_t> bytes) {
  const auto at = damage_detail::DynamicHeaderAt(bytes);
  if (!at) return std::nullopt;
  auto header = damage_detail::Read<Elf64_Phdr>(bytes, *at);
  header.p_vaddr = 0x7000000000;
  damage_detail::Write(bytes, *at, header);
  return bytes;
}

// The string table's address far away.
inline std::optional<std::vector<uint8_t>> FarStringTable(std::vector<uint8_t> bytes) {
  return damage_detail::SetEntry(std::move(bytes), DT_STRTAB, 0x7FFF00000000);
}

// A needed library's name far past the string table.
inline std::optional<std::vector<uint8_t>> FarNeededName(std::vector<uint8_t> bytes) {
  return damage_detail::SetEntry(std::move(bytes), DT_NEEDED, 0x7FFFFFF0);
}

inline const std::vector<LibraryDamage>& LibraryDamages() {
  static const std::vector<LibraryDamage> damages = {
      {"the dynamic segment far away", FarDynamicSegment},
      {"the string table far away", FarStringTable},
      {"a needed library's name far away", FarNeededName},
  };
  return damages;
}

}  // namespace orrivel::test
