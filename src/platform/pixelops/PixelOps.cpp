// The pixel-operation library: a table of entries the engine calls by
// number, and the kernels the engine hands over at configuration.

#include <atomic>
#include <cstring>
#include <new>

#include "platform/pixelops/Entries.h"
#include "raster/PixelOpAbi.h"
#include "raster/PixelOpEntries.h"
#include "raster/Rect.h"

namespace {

using orrivel::PixelOpCopyKernel;
using orrivel::PixelOpLibraryTable;
using orrivel::PixelOpLibraryVtable;
using orrivel::Rect;

struct Kernels {
  PixelOpCopyKernel copy = nullptr;
  PixelOpCopyKernel colorOnly = nullptr;
  PixelOpCopyKernel alphaOnly = nullptr;
};

Kernels gKernels;
Rect gChangedRect;
// Calls of each entry since the library was loaded. The worker's frames
// and the window thread's boxes both draw through the entries.
std::atomic<int64_t> gCalls[orrivel::kPixelOpEntryCount + 1];

template <typename Fn>
void Put(PixelOpLibraryTable* table, int entry, Fn fn) {
  table->words[entry - 1] = reinterpret_cast<void*>(fn);
}

void DestroyTable(void* self) { delete static_cast<PixelOpLibraryTable*>(self); }

const PixelOpLibraryVtable kVtable = {&DestroyTable};

PixelOpLibraryTable* MakeTable() {
  auto* table = new (std::nothrow) PixelOpLibraryTable{};
  if (table == nullptr) return nullptr;
  table->vtable = &kVtable;
  std::memset(table->words, 0, sizeof table->words);
  table->words[orrivel::kPixelOpChangedRect - 1] = &gChangedRect;
  Put(table, orrivel::kPixelOpFillRect, &pixelops::FillRect);
  Put(table, orrivel::kPixelOpBlendColor, &pixelops::BlendColor);
  Put(table, orrivel::kPixelOpEntry5, &pixelops::BlendValue);
  Put(table, orrivel::kPixelOpEntry7, &pixelops::FillAlphaByte);
  Put(table, orrivel::kPixelOpEntry25, &pixelops::CrossBlend);
  Put(table, orrivel::kPixelOpEntry26, &pixelops::RuleBlend);
  Put(table, orrivel::kPixelOpDrawImage, &pixelops::DrawImage);
  Put(table, orrivel::kPixelOpBlendRows, &pixelops::BlendRows);
  Put(table, orrivel::kPixelOpStretchDrawImage, &pixelops::StretchDraw);
  Put(table, orrivel::kPixelOpTransformDrawImage, &pixelops::TransformDraw);
  Put(table, orrivel::kPixelOpEntry12, &pixelops::AffineDraw);
  Put(table, orrivel::kPixelOpEntry13, &pixelops::BoxBlur);
  Put(table, orrivel::kPixelOpSpriteBlend, &pixelops::SpriteBlend);
  Put(table, orrivel::kPixelOpSpriteStretch, &pixelops::SpriteStretch);
  Put(table, orrivel::kPixelOpSpriteRotate, &pixelops::SpriteRotate);
  Put(table, orrivel::kPixelOpMirrorA32, &pixelops::MirrorLeftRight32);
  Put(table, orrivel::kPixelOpMirrorA8, &pixelops::MirrorLeftRight8);
  Put(table, orrivel::kPixelOpMirrorB32, &pixelops::MirrorUpsideDown32);
  Put(table, orrivel::kPixelOpMirrorB8, &pixelops::MirrorUpsideDown8);
  return table;
}

}  // namespace

orrivel::Rect& pixelops::ChangedRect() { return gChangedRect; }

void pixelops::CountCall(int entry) {
  if (entry >= 1 && entry <= orrivel::kPixelOpEntryCount) gCalls[entry].fetch_add(1, std::memory_order_relaxed);
}

extern "C" {

__attribute__((visibility("default"))) void tvpglConfig(int32_t, PixelOpCopyKernel copy,
                                                        PixelOpCopyKernel colorOnly,
                                                        PixelOpCopyKernel alphaOnly) {
  gKernels = {copy, colorOnly, alphaOnly};
}

// How often entry k ran since the library was loaded; 0 for an entry that
// does not count or a number outside 1 to 234.
__attribute__((visibility("default"))) int64_t tvpglCallCount(int32_t entry) {
  return entry >= 1 && entry <= orrivel::kPixelOpEntryCount ? gCalls[entry].load(std::memory_order_relaxed) : 0;
}

__attribute__((visibility("default"))) PixelOpLibraryTable* GetLibrary(const void*) {
  return MakeTable();
}

}  // extern "C"
