#include "raster/PixelOpLibrary.h"

#include <atomic>
#include <mutex>
#include <string>

#include "platform/GuardedCall.h"
#include "raster/CompositeKernels32.h"
#include "raster/Kernels32.h"

namespace orrivel {

namespace {

void* gEntries[kPixelOpEntryCount + 1];
std::atomic<PixelOpLibrary*> gCurrent{nullptr};

// Never destroyed: a thread may still draw while the program exits.
std::recursive_mutex& CallMutex() {
  static auto* mutex = new std::recursive_mutex;
  return *mutex;
}

}  // namespace

PixelOpLibrary::PixelOpLibrary(const std::string& path, const void* processorInfo, bool mmxPresent) {
  const std::string full =
      !path.empty() && path[0] == '/' ? path : platform::SharedLibrary::ProgramFolder() + path;
  const char* const exports[] = {kPixelOpConfigExport, kPixelOpGetLibraryExport};
  if (!module_.Open(full, exports)) {
    error_ = module_.Error();
    return;
  }
  auto config = reinterpret_cast<PixelOpConfigFn>(module_.Symbol(kPixelOpConfigExport));
  auto getLibrary = reinterpret_cast<PixelOpGetLibraryFn>(module_.Symbol(kPixelOpGetLibraryExport));
  if (config == nullptr || getLibrary == nullptr) {
    error_ = "missing entry point";
    module_.Close();
    return;
  }
  // The library's set-up runs guarded: a library that faults in it is
  // released and the engine runs on without it, as when it is missing. Its
  // table is read inside the guard too, into a copy that is published only
  // once the whole of it was read.
  PixelOpLibraryTable* table = nullptr;
  void* entries[kPixelOpEntryCount] = {};
  bool usable = false;
  platform::GuardedCall guard;
  bool returned = false;
  try {
    returned = guard.Run([&] {
      if (mmxPresent)
        config(0, &CopyPixels32Packed, &CopyColorKeepAlpha32Mmx, &CopyAlphaKeepColor32Mmx);
      else
        config(0, &CopyPixels32, &CopyColorKeepAlpha32, &CopyAlphaKeepColor32);
      table = getLibrary(processorInfo);
      // A library that hands back no table cannot be used.
      if (table == nullptr || table->vtable == nullptr) return;
      for (int k = 1; k <= kPixelOpEntryCount; ++k) entries[k - 1] = table->words[k - 1];
      usable = true;
    });
  } catch (...) {
    returned = false;
  }
  if (!returned || !usable) {
    error_ = !returned && guard.FaultSignal() != 0
                 ? "library faulted in its set-up (signal " + std::to_string(guard.FaultSignal()) + ")"
                 : "library refused";
    module_.Close();
    return;
  }
  table_ = table;
  for (int k = 1; k <= kPixelOpEntryCount; ++k) gEntries[k] = entries[k - 1];
}

PixelOpLibrary::~PixelOpLibrary() {
  PixelOpLibrary* self = this;
  gCurrent.compare_exchange_strong(self, nullptr);
  if (table_ != nullptr) {
    // The entries point into the module about to be released.
    for (int k = 1; k <= kPixelOpEntryCount; ++k)
      if (gEntries[k] == table_->words[k - 1]) gEntries[k] = nullptr;
    if (table_->vtable->destroy != nullptr) table_->vtable->destroy(table_);
  }
  table_ = nullptr;
  module_.Close();
}

std::unique_ptr<PixelOpLibrary> BindPixelOpLibrary(const void* processorInfo, bool mmxPresent) {
  auto binding = std::make_unique<PixelOpLibrary>(
      platform::SharedLibrary::ProgramFolder() + "tvpgl.dll", processorInfo, mmxPresent);
  if (!binding->HasModule()) {
    SetCurrentPixelOpLibrary(nullptr);
    return nullptr;
  }
  SetCurrentPixelOpLibrary(binding.get());
  return binding;
}

void SetCurrentPixelOpLibrary(PixelOpLibrary* binding) {
  gCurrent.store(binding != nullptr && binding->HasModule() ? binding : nullptr);
}

PixelOpLibrary* CurrentPixelOpLibrary() { return gCurrent.load(); }

PixelOpCallLock::PixelOpCallLock() { CallMutex().lock(); }

PixelOpCallLock::~PixelOpCallLock() { CallMutex().unlock(); }

void* PixelOpEntryAddress(int k) {
  if (k < 1 || k > kPixelOpEntryCount) return nullptr;
  return gEntries[k];
}

Rect PixelOpChangedRect() {
  const auto* rect = static_cast<const Rect*>(gEntries[kPixelOpChangedRect]);
  return rect != nullptr ? *rect : Rect{};
}

void ResetPixelOpEntries() {
  gCurrent.store(nullptr);
  for (auto& e : gEntries) e = nullptr;
}

}  // namespace orrivel
