/*
 * Turns pixel-operation library entries into surface operations. Each public function checks the
 * target and its sources, builds plain PixelOpImage views and calls the entry through CallPixelOp.
 * RunZero or RunTrue then turns the entry's result into a code and marks the returned changed
 * rectangle dirty only after a success. LibraryEntry asks for a current library on every lookup,
 * so an entry's presence is checked afresh at each call. Mirror and TargetOnly are shorter paths
 * for entries that take only the target; they report through their own results.
 */
#include "raster/LibraryImageOps.h"

#include <utility>

#include "raster/PixelBuffer.h"
#include "raster/PixelOpEntries.h"
#include "raster/PixelOpLibrary.h"
#include "raster/Surface.h"

namespace orrivel {

namespace {

// Codes of the code-returning operations; Mirror and the bool functions fold them into their own
// results.
constexpr int kDone = 0;
constexpr int kNoPixels = 1;
constexpr int kWrongDepthOrNoLibrary = 2;
constexpr int kLibraryFailed = 3;

// Depth is known only for DibImage and PixelBuffer, found by dynamic_cast. Any other Image gives
// 0, which fails every depth test below, so it is reported as 2 rather than as missing pixels.
int32_t DepthOf(Image* image) {
  if (auto* dib = dynamic_cast<DibImage*>(image)) return dib->GetBitsPerPixel();
  if (auto* buffer = dynamic_cast<PixelBuffer*>(image)) return buffer->GetBitsPerPixel();
  return 0;
}

// A null image counts as having no pixels, so a missing source gives 1 instead of being
// dereferenced.
bool HasPixels(Image* image) { return image != nullptr && image->GetBits() != nullptr; }

// The common checks of a code-returning operation; 0 when the entry may be called.
int CheckCommon(Surface* target, std::initializer_list<Image*> sources, int entry) {
  // Pixel checks run before depth checks, and the library lookup comes last. A source with no
  // pixels and the wrong depth therefore gives 1, not 2.
  if (!HasPixels(target)) return kNoPixels;
  for (Image* s : sources)
    if (!HasPixels(s)) return kNoPixels;
  if (target->GetBitsPerPixel() != 32) return kWrongDepthOrNoLibrary;
  for (Image* s : sources)
    if (DepthOf(s) != 32) return kWrongDepthOrNoLibrary;
  if (LibraryEntry(entry) == nullptr) return kWrongDepthOrNoLibrary;
  return kDone;
}

// Calls an entry that succeeds with 0; after a success what it changed
// goes into the target's region.
template <typename Call>
int RunZero(Surface* target, Call&& call) {
  Rect changed;
  // Only 0 counts as success here. On failure the dirty region is left as it was.
  if (CallPixelOp(std::forward<Call>(call), &changed) != 0) return kLibraryFailed;
  target->MarkDirty(changed);
  return kDone;
}

// The same for an entry that succeeds with true.
template <typename Call>
int RunTrue(Surface* target, Call&& call) {
  Rect changed;
  // Only the low byte of the result is tested, since the entry answers with a bool. A result of
  // 0x100, for example, counts as failure.
  if ((CallPixelOp(std::forward<Call>(call), &changed) & 0xFF) == 0) return kLibraryFailed;
  target->MarkDirty(changed);
  return kDone;
}

template <typename Fn>
Fn Entry(int entry) {
  // A missing entry stays null after the cast, so callers test the returned function pointer.
  return reinterpret_cast<Fn>(LibraryEntry(entry));
}

// Mirror does not use the shared codes. No pixels, no library or no entry all give 1, and a
// refusal gives 2. Any depth other than 32 takes the second entry without a further depth check.
int Mirror(Surface* target, int32_t a1, const Rect* rect, int entry32, int entryOther) {
  if (!HasPixels(target)) return 1;
  const int entry = target->GetBitsPerPixel() == 32 ? entry32 : entryOther;
  auto fn = Entry<PixelOpMirrorFn>(entry);
  if (fn == nullptr) return 1;
  const PixelOpImage view = ViewForLibrary(target);
  return RunTrue(target, [&] { return fn(&view, a1, rect); }) == kDone ? 0 : 2;
}

// All failures collapse into false. A null a1 selects the entry signature without an extra word;
// otherwise *a1 is read inside the call.
bool TargetOnly(Surface* target, int entry, const int32_t* a1) {
  if (!HasPixels(target) || target->GetBitsPerPixel() != 32) return false;
  void* fn = LibraryEntry(entry);
  if (fn == nullptr) return false;
  const PixelOpImage view = ViewForLibrary(target);
  return RunTrue(target, [&] {
           return a1 != nullptr ? reinterpret_cast<PixelOpTargetArgFn>(fn)(&view, *a1)
                                : reinterpret_cast<PixelOpTargetFn>(fn)(&view);
         }) == kDone;
}

// The view of any picture with a pixel pointer, given its depth.
template <class Picture>
PixelOpImage ViewWithDepth(Picture& image, int32_t bitsPerPixel) {
  // The depth comes from the caller rather than from the image. This lets the DibImage overload
  // skip the dynamic_cast in DepthOf.
  PixelOpImage view;
  view.bits = image.GetBits();
  view.width = image.GetWidth();
  view.height = image.GetHeight();
  view.pitch = image.GetPitch();
  view.bitsPerPixel = bitsPerPixel;
  return view;
}

}  // namespace

PixelOpImage ViewForLibrary(Image* image) {
  // A null image gives a value-initialised view rather than being dereferenced.
  return image != nullptr ? ViewWithDepth(*image, DepthOf(image)) : PixelOpImage{};
}

PixelOpImage ViewForLibrary(DibImage* image) {
  return image != nullptr ? ViewWithDepth(*image, image->GetBitsPerPixel()) : PixelOpImage{};
}

void* LibraryEntry(int entry) {
  // An entry address is returned only while a library is current.
  return CurrentPixelOpLibrary() != nullptr ? PixelOpEntryAddress(entry) : nullptr;
}

int ApplyPixelOp5(Surface* target, int32_t a1, uint8_t level, int32_t a3, const Rect* rect) {
  if (!HasPixels(target) || target->GetBitsPerPixel() != 32) return kNoPixels;
  // Level 0 answers done after the target checks but before any lookup, so it succeeds even
  // without a library.
  if (level == 0) return kDone;
  auto fn = Entry<PixelOpEntry5Fn>(kPixelOpEntry5);
  if (fn == nullptr) return kWrongDepthOrNoLibrary;
  const PixelOpImage t = ViewForLibrary(target);
  return RunTrue(target, [&] { return fn(&t, a1, level, rect, a3); });
}

int ApplyPixelOp7(Surface* target, int32_t a1, const Rect* rect) {
  if (!HasPixels(target) || target->GetBitsPerPixel() != 32) return kNoPixels;
  auto fn = Entry<PixelOpEntry7Fn>(kPixelOpEntry7);
  if (fn == nullptr) return kWrongDepthOrNoLibrary;
  const PixelOpImage t = ViewForLibrary(target);
  // Only the low byte of a1 reaches the entry; 0x1FF, for example, arrives as 255.
  return RunTrue(target, [&] { return fn(&t, a1 & 255, rect); });
}

int DrawImageOp(Surface* target, Image* source, int32_t a2, int32_t a3, int32_t a4, int32_t a5,
                int32_t a6, const Rect* a7) {
  // Any nonzero check code is returned unchanged, and the entry is not called.
  if (const int code = CheckCommon(target, {source}, kPixelOpDrawImage); code != 0) return code;
  const PixelOpImage t = ViewForLibrary(target), s = ViewForLibrary(source);
  auto fn = Entry<PixelOpDrawImageFn>(kPixelOpDrawImage);
  // The library takes the landing point (a5, a6) and the source rectangle a7 before the mode a2,
  // level a3 and a4.
  return RunZero(target, [&] { return fn(&t, &s, a5, a6, a7, a2, a3, a4); });
}

int StretchDrawImageOp(Surface* target, Image* source, int32_t a2, int32_t a3, int32_t a4,
                       int32_t a5, int32_t a6, int32_t a7, int32_t a8, int32_t a9, int32_t mode,
                       int32_t smoothing, int32_t opacity, int32_t reserved) {
  if (const int code = CheckCommon(target, {source}, kPixelOpStretchDrawImage); code != 0)
    return code;
  const PixelOpImage t = ViewForLibrary(target), s = ViewForLibrary(source);
  auto fn = Entry<PixelOpStretchDrawFn>(kPixelOpStretchDrawImage);
  return RunZero(target, [&] {
    // The entry receives the destination rectangle a6..a9 before the source rectangle a2..a5.
    return fn(&t, &s, a6, a7, a8, a9, a2, a3, a4, a5, mode, smoothing, opacity, reserved);
  });
}

int TransformDrawImageOp(Surface* target, Image* source, int32_t a2, int32_t a3, int32_t a4,
                         int32_t a5, int32_t a6, int32_t a7, int32_t a8, int32_t a9, int32_t a10,
                         const Rect* sourceRect, const Rect* clip, int32_t a11, int32_t a12,
                         int32_t a13) {
  if (const int code = CheckCommon(target, {source}, kPixelOpTransformDrawImage); code != 0)
    return code;
  const PixelOpImage t = ViewForLibrary(target), s = ViewForLibrary(source);
  auto fn = Entry<PixelOpTransformDrawFn>(kPixelOpTransformDrawImage);
  return RunZero(target, [&] {
    // sourceRect goes between a7 and a8, and clip is passed last.
    return fn(&t, &s, a2, a3, a4, a5, a6, a7, sourceRect, a8, a9, a10, a11, a12, a13, clip);
  });
}

int ApplyPixelOp12(Surface* target, Image* source, int32_t a2, int32_t a3, int32_t a4, int32_t a5,
                   int32_t a6, int32_t a7, int32_t a8, int32_t a9, int32_t a10,
                   const Rect* sourceRect, const Rect* clip, int32_t a11, int32_t a12, int32_t a13) {
  if (const int code = CheckCommon(target, {source}, kPixelOpEntry12); code != 0) return code;
  const PixelOpImage t = ViewForLibrary(target), s = ViewForLibrary(source);
  auto fn = Entry<PixelOpEntry12Fn>(kPixelOpEntry12);
  return RunZero(target, [&] {
    return fn(&t, &s, a2, a3, a4, a5, a6, a7, sourceRect, a8, a9, a10, a11, a12, a13, clip);
  });
}

int ApplyPixelOp13(Surface* target, int32_t across, int32_t down, int32_t flag, const Rect* rect) {
  // With no sources, only the target's pixels, its 32-bit depth and the entry are checked.
  if (const int code = CheckCommon(target, {}, kPixelOpEntry13); code != 0) return code;
  const PixelOpImage t = ViewForLibrary(target);
  auto fn = Entry<PixelOpEntry13Fn>(kPixelOpEntry13);
  return RunTrue(target, [&] { return fn(&t, across, down, flag, rect); });
}

int MirrorImageA(Surface* target, int32_t a1, const Rect* rect) {
  return Mirror(target, a1, rect, kPixelOpMirrorA32, kPixelOpMirrorA8);
}

int MirrorImageB(Surface* target, int32_t a1, const Rect* rect) {
  return Mirror(target, a1, rect, kPixelOpMirrorB32, kPixelOpMirrorB8);
}

bool ApplyPixelOp21(Surface* target, uint8_t flag) {
  // A nonzero flag selects entry 22, zero selects entry 21.
  return TargetOnly(target, flag != 0 ? kPixelOpEntry22 : kPixelOpEntry21, nullptr);
}

// The address of the by-value a1 stays valid for the whole synchronous call.
bool ApplyPixelOp23(Surface* target, int32_t a1) { return TargetOnly(target, kPixelOpEntry23, &a1); }

bool ApplyPixelOp24(Surface* target, int32_t a1) { return TargetOnly(target, kPixelOpEntry24, &a1); }

int ApplyPixelOp25(Surface* target, Image* source1, Image* source2, int32_t a3, int32_t a4,
                   int32_t a5, int32_t a6, int32_t a7, int32_t a8, int32_t a9, int32_t a10,
                   int32_t a11, int32_t a12) {
  if (const int code = CheckCommon(target, {source1, source2}, kPixelOpEntry25); code != 0)
    return code;
  const PixelOpImage t = ViewForLibrary(target), s1 = ViewForLibrary(source1),
                     s2 = ViewForLibrary(source2);
  auto fn = Entry<PixelOpEntry25Fn>(kPixelOpEntry25);
  return RunZero(target, [&] { return fn(&t, &s1, &s2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12); });
}

int ApplyPixelOp26(Surface* target, Image* source1, Image* source2, Image* rule, int32_t a4,
                   int32_t a5, int32_t a6, int32_t a7, int32_t a8, int32_t a9, int32_t a10,
                   int32_t a11, int32_t a12, int32_t a13, int32_t a14, int32_t a15, int32_t a16) {
  // The rule is checked for pixels before the common checks, so a missing rule gives 1 whatever
  // the target and sources are.
  if (!HasPixels(rule)) return kNoPixels;
  if (const int code = CheckCommon(target, {source1, source2}, kPixelOpEntry26); code != 0)
    return code;
  // The rule's depth is tested only after the common checks pass. An 8-bit rule is required, so a
  // 32-bit rule gives 2.
  if (DepthOf(rule) != 8) return kWrongDepthOrNoLibrary;
  const PixelOpImage t = ViewForLibrary(target), s1 = ViewForLibrary(source1),
                     s2 = ViewForLibrary(source2), r = ViewForLibrary(rule);
  auto fn = Entry<PixelOpEntry26Fn>(kPixelOpEntry26);
  return RunZero(target, [&] {
    return fn(&t, &s1, &s2, &r, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16);
  });
}

bool FillRectOp(Surface* target, uint32_t color, const Rect& rect) {
  // Every nonzero check code, whether no pixels, wrong depth or no library, becomes false.
  if (CheckCommon(target, {}, kPixelOpFillRect) != kDone) return false;
  const PixelOpImage t = ViewForLibrary(target);
  auto fn = Entry<PixelOpFillRectFn>(kPixelOpFillRect);
  return RunTrue(target, [&] { return fn(&t, color, &rect); }) == kDone;
}

bool BlendColorOp(Surface* target, uint32_t color, int32_t level, const Rect& rect) {
  // The level is passed through untouched, with the same checks as the fill.
  if (CheckCommon(target, {}, kPixelOpBlendColor) != kDone) return false;
  const PixelOpImage t = ViewForLibrary(target);
  auto fn = Entry<PixelOpBlendColorFn>(kPixelOpBlendColor);
  return RunTrue(target, [&] { return fn(&t, color, level, &rect); }) == kDone;
}

}  // namespace orrivel
