// A library file's headers as the check before the system loader reads
// them: any bytes give a verdict without a fault, and only a whole ELF
// file is let through.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

#include "platform/SharedObjectCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string fault = orrivel::platform::SharedObjectFault(std::span<const uint8_t>(data, size));
  if (fault.empty() && (size < 64 || std::memcmp(data, "\x7F" "ELF", 4) != 0)) std::abort();
  return 0;
}
