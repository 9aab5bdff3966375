/*
 * Gives a native checked access to its argument block and to what the cells point at, all through
 * the script address space. Each accessor that uses a cell first reports the cell and its use to
 * the calling thread's watch, then reads it through Cell. Cell computes block + 4·i and sets the
 * sticky failed_ flag on an address out of range or unreadable. The text, output and optional
 * accessors build on Cell and then follow the address it gave, giving up after the first failure
 * rather than touching memory.
 */
#include "script/NativeArgs.h"

#include <bit>
#include <cstdlib>

#include "base/Cp932.h"
#include "script/ScriptAddressSpace.h"

namespace orrivel {

namespace {
// One watch per thread, so a watch set on one thread never sees cells read by natives running on
// another.
thread_local NativeCellWatch* t_cellWatch = nullptr;
}  // namespace

void NativeCellWatch::Set(NativeCellWatch* watch) { t_cellWatch = watch; }

// On every cell a native reads: inline (only this file calls it), one test
// of a thread-local pointer when no watch is set.
inline void NativeArgs::Told(uint32_t i, NativeCellWatch::Use use) {
  if (t_cellWatch != nullptr) [[unlikely]] t_cellWatch->Used(i, use);
}

uint32_t NativeArgs::Cell(uint32_t i) {
  Told(i, NativeCellWatch::kRead);
  // Summed in 64 bits so that an index past the 4 GiB edge fails instead of wrapping: block
  // 0xFFFFFFF0 with i 8 gives 0x100000010, which is refused rather than read at 0x10.
  uint64_t address = uint64_t(block_) + uint64_t(i) * 4;
  uint32_t value = 0;
  if (address > 0xFFFFFFFFu || !space_.Read32(uint32_t(address), value)) {
    // Nothing here clears failed_; once set it stays for the rest of the call.
    failed_ = true;
    return 0;
  }
  return value;
}

std::string NativeArgs::String(uint32_t i, size_t maxLength) {
  Told(i, NativeCellWatch::kText);
  std::string text;
  // Cell reports the same cell again as kRead, so a text cell is told both kText and kRead.
  uint32_t address = Cell(i);
  if (failed_) return text;
  if (!space_.ReadString(address, text, maxLength)) failed_ = true;
  return text;
}

bool NativeArgs::SetInt(uint32_t i, uint32_t value) {
  Told(i, NativeCellWatch::kOutput);
  uint32_t address = Cell(i);
  // Store is tried only when the address cell itself was read; a failed write sets failed_ too.
  return !failed_ && Store(address, value);
}

uint32_t NativeArgs::Load(uint32_t address) {
  uint32_t value = 0;
  if (!space_.Read32(address, value)) failed_ = true;
  return value;
}

bool NativeArgs::Store(uint32_t address, uint32_t value) {
  if (space_.Write32(address, value)) return true;
  failed_ = true;
  return false;
}

float NativeArgs::Float(uint32_t i) { return std::bit_cast<float>(Cell(i)); }

uint32_t NativeArgs::FloatBits(float value) { return std::bit_cast<uint32_t>(value); }

int32_t NativeArgs::DecimalText(uint32_t i, int32_t fallback) {
  Told(i, NativeCellWatch::kText);
  const uint32_t address = Cell(i);
  // failed_ is tested before the null check, so an earlier failure gives 0 and not fallback.
  if (failed_) return 0;
  if (address == 0) return fallback;
  std::string text;
  if (!space_.ReadString(address, text)) {
    failed_ = true;
    return 0;
  }
  return int32_t(std::strtol(text.c_str(), nullptr, 10));
}

NativeArgs::Rect NativeArgs::RectAt(uint32_t i) {
  return Rect{Int(i), Int(i + 1), Int(i + 2), Int(i + 3)};
}

std::optional<NativeArgs::Rect> NativeArgs::OptionalRect(uint32_t i) {
  if (!Given(i)) return std::nullopt;
  return RectAt(i);
}

uint32_t NativeArgs::PackedColour(uint32_t i) {
  // Byte keeps the low 8 bits, so cells 0x1FF, 0x80, 0x00 pack to 0xFF8000.
  return (uint32_t(Byte(i)) << 16) | (uint32_t(Byte(i + 1)) << 8) | Byte(i + 2);
}

bool NativeArgs::SetOptionalInt(uint32_t i, uint32_t value) {
  Told(i, NativeCellWatch::kOutput);
  const uint32_t address = Cell(i);
  // A null address means the output was not asked for: false, without marking the call failed.
  if (failed_ || address == 0) return false;
  return Store(address, value);
}

uint64_t NativeArgs::OutputCapacity(uint32_t i) {
  Told(i, NativeCellWatch::kOutput);
  const uint32_t address = Cell(i);
  return failed_ ? 0 : space_.WritableBytesAt(address);
}

bool NativeArgs::CopyOut(uint32_t i, const void* data, uint64_t size) {
  Told(i, NativeCellWatch::kOutput);
  const uint32_t address = Cell(i);
  if (failed_) return false;
  // The size is checked against the extent first, so a copy that would not fit writes nothing.
  if (size > space_.WritableBytesAt(address) || !space_.WriteBytes(address, data, size)) {
    failed_ = true;
    return false;
  }
  return true;
}

int64_t NativeArgs::WriteText(uint32_t i, std::string_view text) {
  Told(i, NativeCellWatch::kOutput);
  const uint32_t address = Cell(i);
  if (failed_) return -1;
  const uint64_t capacity = space_.WritableBytesAt(address);
  // Not even the terminating zero fits.
  if (capacity == 0) {
    failed_ = true;
    return -1;
  }
  // Whole characters only: a lead byte whose trail byte does not fit goes too.
  size_t length = 0;
  while (length < text.size()) {
    // A lead byte in the last position has no trail byte and counts as one byte. With capacity 4
    // and text "a", a double-byte character, "b": lengths 1 then 3 fit (3 + 1 for the zero is 4),
    // the "b" would need 5, so 3 bytes are written.
    const size_t step = cp932::IsLeadByte(text[length]) && length + 1 < text.size() ? 2 : 1;
    if (length + step + 1 > capacity) break;
    length += step;
  }
  const char zero = 0;
  space_.WriteBytes(address, text.data(), length);
  space_.WriteBytes(address + uint32_t(length), &zero, 1);
  return int64_t(length);
}

}  // namespace orrivel
