#pragma once

// The look at a library file's headers that comes before the system loader
// gets it. The loader maps the segments a library names and touches them;
// a segment that lies past the end of a cut file is mapped all the same,
// and the first touch ends the process with SIGBUS. So a file is handed
// over only when it is a shared library for this machine and holds every
// segment it asks to load and both header tables it names.
//
// Every offset and length is read as the file states it, in 64-bit
// arithmetic that cannot wrap, and only within the file's size.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace orrivel::platform {

// Reads `length` bytes at `offset` into `out`; false when it cannot.
using SharedObjectReader = std::function<bool(uint64_t offset, void* out, size_t length)>;

// Why a file of `fileSize` bytes, read through `read`, must not be loaded;
// empty when it may be.
std::string SharedObjectFault(uint64_t fileSize, const SharedObjectReader& read);

// The same for a file's whole contents in memory.
std::string SharedObjectFault(std::span<const uint8_t> bytes);

// Reads exactly `length` bytes at `offset` of an open file; false when the
// file ends first or cannot be read.
bool ReadExactlyAt(int fd, uint64_t offset, void* out, size_t length);

// The same for the file at a host path (a file that cannot be opened or is
// not a regular file is refused too).
std::string SharedObjectFileFault(const std::string& hostPath);

}  // namespace orrivel::platform
