#pragma once
// How often our pixel-operation library ran an entry: the count the library
// keeps itself, read through its tvpglCallCount export from the module the
// binding loaded beside the program (opening it again hands back the same
// module).
#include <cstdint>

#include "platform/SharedLibrary.h"

namespace orrivel::testing {

inline int64_t LibraryCallCount(int entry) {
  platform::SharedLibrary module;
  if (!module.Open(platform::SharedLibrary::ProgramFolder() + "tvpgl.dll")) return -1;
  auto count = reinterpret_cast<int64_t (*)(int32_t)>(module.Symbol("tvpglCallCount"));
  return count != nullptr ? count(entry) : -1;
}

}  // namespace orrivel::testing
