// Pixel-operation libraries that cannot be bound: one lacks GetLibrary,
// another exports it but hands back no table, and three fault in their
// set-up: in tvpglConfig, in GetLibrary (a read through a null pointer),
// and in the table they hand back, whose words run into memory that cannot
// be read, so that the engine's copying of the table faults part-way.

#include <sys/mman.h>
#include <unistd.h>

#include "raster/PixelOpAbi.h"

// The faults are meant for the machine: the sanitizers of the checking
// build are told to let them through.
#define BROKEN_UNCHECKED __attribute__((noinline, no_sanitize("address", "undefined")))

namespace {

[[maybe_unused]] BROKEN_UNCHECKED int ReadThroughNull() {
  volatile int* volatile nowhere = nullptr;  // unknown to the compiler: the read stays
  return *nowhere;
}

[[maybe_unused]] void Destroy(void*) {}
[[maybe_unused]] const orrivel::PixelOpLibraryVtable kVtable{&Destroy};

// A table whose first words are readable and whose later words lie on a
// page that cannot be read.
[[maybe_unused]] orrivel::PixelOpLibraryTable* TableRunningOffItsPage() {
  const long page = ::sysconf(_SC_PAGESIZE);
  auto* pages = static_cast<char*>(::mmap(nullptr, size_t(page) * 2, PROT_READ | PROT_WRITE,
                                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  if (pages == MAP_FAILED) return nullptr;
  ::mprotect(pages + page, size_t(page), PROT_NONE);
  // Word 0 and entries 1 to 8 on the readable page.
  auto* table = reinterpret_cast<orrivel::PixelOpLibraryTable*>(pages + page - 9 * sizeof(void*));
  table->vtable = &kVtable;
  for (int k = 0; k < 8; ++k) table->words[k] = &table->words[k];
  return table;
}

}  // namespace

extern "C" {

BROKEN_UNCHECKED void tvpglConfig(int32_t, orrivel::PixelOpCopyKernel, orrivel::PixelOpCopyKernel,
                                  orrivel::PixelOpCopyKernel) {
#if defined(BROKEN_FAULTCONFIG)
  ReadThroughNull();
#endif
}

#if defined(BROKEN_REFUSING)
orrivel::PixelOpLibraryTable* GetLibrary(const void*) { return nullptr; }
#elif defined(BROKEN_FAULTCONFIG)
orrivel::PixelOpLibraryTable* GetLibrary(const void*) { return nullptr; }
#elif defined(BROKEN_FAULTLIBRARY)
BROKEN_UNCHECKED orrivel::PixelOpLibraryTable* GetLibrary(const void*) {
  ReadThroughNull();
  return nullptr;
}
#elif defined(BROKEN_FAULTTABLE)
orrivel::PixelOpLibraryTable* GetLibrary(const void*) { return TableRunningOffItsPage(); }
#endif

}  // extern "C"
