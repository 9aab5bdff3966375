// Natives 354 to 398: scripts blend one surface into another, draw with
// add, subtract, composite, mask and blur, map and rotate pictures, filter
// a surface in place, run timed transition effects on a picture and reach
// the pixel-operation library's operations. Image cells resolve to their
// drawing surfaces; a cell that does not resolve gives the row's failure
// value and nothing is drawn.
#include <algorithm>
#include <array>
#include <optional>

#include "base/WrappingInt32.h"
#include "natives/BlitPlacement.h"
#include "natives/GameScriptHost.h"
#include "natives/ImageNativeCells.h"
#include "natives/NativeBinder.h"
#include "raster/LibraryImageOps.h"
#include "raster/Surface.h"
#include "raster/SurfaceDrawing.h"
#include "script/NativeArgs.h"
#include "script/ScriptAddressSpace.h"
#include "transition/TransitionEffect.h"

namespace orrivel {

namespace {

using P = const BlitPlacement&;


// --- blends ----------------------------------------------------------------------------------

uint32_t BlendModulated(NativeArgs& args) {
  // Both colours are read before the cells resolve and are captured by reference in the drawing
  // lambda; the destination is cell 0, the source cell 1 and the placement starts at cell 8, after
  // the two colour groups at 2 and 5.
  const uint32_t first = args.PackedColour(2), second = args.PackedColour(5);
  // PointBlitCells resolves the two image cells and the placement, then hands the destination
  // surface, the source and the placement to the lambda; an unresolved cell returns the failure
  // value without calling it.
  return PointBlitCells(args, 0, 1, 8, [&](Surface& d, Surface* s, P p) {
    return d.BlendModulated(s, first, second, p.x, p.y, p.RectOrNull());
  });
}

// Same layout as native 356, but the stretch form also passes the placement's size, or null when
// none is given.
uint32_t StretchBlendModulated(NativeArgs& args) {
  const uint32_t first = args.PackedColour(2), second = args.PackedColour(5);
  return StretchBlitCells(args, 0, 1, 8, [&](Surface& d, Surface* s, P p) {
    return d.StretchBlendModulated(s, first, second, p.SizeOrNull(), p.x, p.y, p.RectOrNull());
  });
}

// Layout B: mode 0, destination 1, source 2, placement from 3.
uint32_t BlendByMode(NativeArgs& args) {
  // The mode byte is read before PointBlitCells resolves cells 1 and 2, so every argument is taken
  // before any drawing starts.
  const uint8_t mode = args.Byte(0);
  return PointBlitCells(args, 1, 2, 3, [&](Surface& d, Surface* s, P p) { return d.BlendByMode(mode, s, p.x, p.y, p.RectOrNull()); });
}

uint32_t StretchBlendByMode(NativeArgs& args) {
  const uint8_t mode = args.Byte(0);
  return StretchBlitCells(args, 1, 2, 3, [&](Surface& d, Surface* s, P p) {
    return d.StretchBlendByMode(mode, s, p.SizeOrNull(), p.x, p.y, p.RectOrNull());
  });
}

// Layout A: byte a in 0, destination 1, source 2, byte b in 3, placement from 4.
uint32_t DrawAlphaBlendNative(NativeArgs& args) {
  // Cells 0 and 3 sit on either side of the image cells, so both bytes are read here first and
  // captured for the lambda.
  const uint8_t mode = args.Byte(0), level = args.Byte(3);
  return PointBlitCells(args, 1, 2, 4, [&](Surface& d, Surface* s, P p) {
    return DrawAlphaBlend(&d, mode, s, level, p.x, p.y, p.RectOrNull());
  });
}

uint32_t StretchDrawAlphaBlendNative(NativeArgs& args) {
  const uint8_t mode = args.Byte(0), level = args.Byte(3);
  return StretchBlitCells(args, 1, 2, 4, [&](Surface& d, Surface* s, P p) {
    return StretchDrawAlphaBlend(&d, mode, s, level, p.SizeOrNull(), p.x, p.y, p.RectOrNull());
  });
}

// Natives 366 and 367: the mask in cell 2 (0: none, the source's alpha
// serves), level, position and edge width, then the placement.
template <bool kProduct>
uint32_t DrawMaskedNative(NativeArgs& args) {
  // The raw handle is kept apart from the resolved surface so that 0 can mean "no mask", while a
  // nonzero handle that does not resolve is a failure.
  const uint32_t maskHandle = args.Cell(2);
  Surface* mask = maskHandle != 0 ? SurfaceCell(args, 2) : nullptr;
  const uint8_t level = args.Byte(3);
  const int32_t position = args.Int(4), width = args.Int(5);
  // A named mask that does not resolve returns kImageFailed before PointBlitCells runs; a zero
  // handle goes on with a null mask.
  if (maskHandle != 0 && mask == nullptr) return kImageFailed;
  return PointBlitCells(args, 0, 1, 6, [&](Surface& d, Surface* s, P p) {
    // The template flag picks the operation at compile time: 366 binds DrawMasked and 367 binds
    // DrawMaskedProduct, with identical arguments.
    return kProduct ? DrawMaskedProduct(&d, s, mask, level, position, width, p.x, p.y, p.RectOrNull())
                    : DrawMasked(&d, s, mask, level, position, width, p.x, p.y, p.RectOrNull());
  });
}

// Natives 368 and 369 share this layout (radius byte in cell 2, level byte in cell 3, placement
// from cell 4) and differ only in the operation passed as Op.
template <int (*Op)(Surface*, Surface*, int32_t, uint8_t, int32_t, int32_t, const Rect*)>
uint32_t DrawBlurredNative(NativeArgs& args) {
  const uint8_t radius = args.Byte(2), level = args.Byte(3);
  return PointBlitCells(args, 0, 1, 4, [&](Surface& d, Surface* s, P p) { return Op(&d, s, radius, level, p.x, p.y, p.RectOrNull()); });
}

// Natives 371 and 372: four destination points, then the source rectangle
// and the clip rectangle, each optional.
template <bool kFlagged>
uint32_t MapQuadNative(NativeArgs& args) {
  Surface* d = SurfaceCell(args, 0);
  Surface* s = SurfaceCell(args, 1);
  platform::Point points[4];
  // Point i takes cells 2+2i and 3+2i, so the four points fill cells 2 to 9 (point 3 is cells 8
  // and 9); the source rectangle then starts at 10 and the clip rectangle at 14.
  for (uint32_t i = 0; i < 4; ++i) points[i] = platform::Point{args.Int(2 + 2 * i), args.Int(3 + 2 * i)};
  const std::optional<Rect> source = ReadOptionalRect(args, 10);
  const std::optional<Rect> clip = ReadOptionalRect(args, 14);
  // Every cell is read before this check, so a failed read or an unresolved surface returns
  // kImageFailed before anything is drawn.
  if (d == nullptr || s == nullptr || args.Failed()) return kImageFailed;
  // Absent rectangles are passed on as null pointers.
  const Rect* sr = source ? &*source : nullptr;
  const Rect* cr = clip ? &*clip : nullptr;
  return uint32_t(kFlagged ? d->MapQuadFlagged(s, points, sr, cr) : d->MapQuad(s, points, sr, cr));
}

// The second rectangle of a pair counts only when the first is given.
struct RectPair {
  // Both rectangles are optional; First and Second give null pointers for absent ones.
  std::optional<Rect> first, second;
  const Rect* First() const { return first ? &*first : nullptr; }
  const Rect* Second() const { return second ? &*second : nullptr; }
};
RectPair ReadRectPair(NativeArgs& args, uint32_t at) {
  RectPair pair;
  pair.first = ReadOptionalRect(args, at);
  // The second rectangle is read from four cells after the first only when the first is present,
  // so ReadRectPair(args, 7) reads cells 7 to 10 and then 11 to 14; without a first, Second stays
  // null whatever the later cells hold.
  if (pair.first) pair.second = ReadOptionalRect(args, at + 4);
  return pair;
}

// Anchor byte in cell 2, then x, y, angle and scale in cells 3 to 6, then the rectangle pair from
// cell 7.
uint32_t DrawRotatedNative(NativeArgs& args) {
  Surface* d = SurfaceCell(args, 0);
  Surface* s = SurfaceCell(args, 1);
  const uint8_t anchor = args.Byte(2);
  const int32_t x = args.Int(3), y = args.Int(4), angle = args.Int(5), scale = args.Int(6);
  const RectPair rects = ReadRectPair(args, 7);
  if (d == nullptr || s == nullptr || args.Failed()) return kImageFailed;
  return uint32_t(d->DrawRotated(s, anchor, x, y, angle, scale, rects.First(), rects.Second()));
}

// The opacity byte in cell 7 moves the rectangle pair to cell 8; otherwise the layout matches
// native 373.
uint32_t DrawRotatedAltNative(NativeArgs& args) {
  Surface* d = SurfaceCell(args, 0);
  Surface* s = SurfaceCell(args, 1);
  const uint8_t anchor = args.Byte(2);
  const int32_t x = args.Int(3), y = args.Int(4), angle = args.Int(5), scale = args.Int(6);
  const uint8_t opacity = args.Byte(7);
  const RectPair rects = ReadRectPair(args, 8);
  if (d == nullptr || s == nullptr || args.Failed()) return kImageFailed;
  return uint32_t(d->DrawRotatedAlt(s, anchor, x, y, angle, scale, opacity, rects.First(), rects.Second()));
}

// --- filters ---------------------------------------------------------------------------------

uint32_t ToneNative(NativeArgs& args) {
  // Six integers from cells 1 to 6 go to Tone in order; the rectangle starts at cell 7.
  int32_t v[6];
  for (uint32_t i = 0; i < 6; ++i) v[i] = args.Int(1 + i);
  return OnSurfaceRect(args, 7, kImageFailed, [&](Surface& s, const Rect* r) { return Tone(&s, v[0], v[1], v[2], v[3], v[4], v[5], r); });
}

uint32_t ScaleSmoothNative(NativeArgs& args) {
  // This native's failure value is uint32_t(-2), not kImageFailed, for an unresolved surface.
  constexpr uint32_t kNoImage = uint32_t(-2);
  const uint8_t direction = args.Byte(1);
  // The colours sit at cells 2 and 5 after the direction byte in cell 1, so the rectangle starts
  // at cell 8.
  const uint32_t from = args.PackedColour(2), to = args.PackedColour(5);
  return OnSurfaceRect(args, 8, kNoImage, [&](Surface& s, const Rect* r) { return ScaleSmooth(&s, direction, from, to, r); });
}

// The level table is 256 bytes of the script's memory; a table that does
// not lie in the arena ends the step as invalid code.
uint32_t ApplyLevelTableNative(NativeArgs& args) {
  constexpr uint32_t kTableBytes = 256;
  const uint32_t address = args.Cell(1);
  // A failed read of the address cell returns 0 without marking the step as invalid code.
  if (args.Failed()) return 0;
  // Bytes yields null when the 256 bytes from address do not all lie in the arena; only then is
  // the step failed.
  const uint8_t* table = args.Space().Bytes(address, kTableBytes);
  if (table == nullptr) {
    args.Fail();
    return 0;
  }
  // The table is copied into a local array before OnSurfaceRect resolves the surface, so the
  // operation reads the copy, not the arena.
  std::array<uint8_t, kTableBytes> copy;
  std::copy(table, table + kTableBytes, copy.begin());
  // The rectangle starts at cell 2; this native and 382 report 0 for an unresolved surface and
  // pass the operation's outcome through ByteResult.
  return OnSurfaceRect(args, 2, 0, [&](Surface& s, const Rect* r) { return ByteResult(ApplyByteTable(&s, copy.data(), r)); });
}

// --- transition effects ----------------------------------------------------------------------

// The process's effect holder; effects run on the object timer list of the
// host that starts them.
TransitionEffectHolder& EffectHolderOf(GameScriptHost& host, NativeArgs&) {
  // One holder per process, shared by every host; SetList rebinds it on each call, so new effects
  // go to the object timer list of the host making the call.
  static TransitionEffectHolder holder;
  holder.SetList(host.ObjectTimers());
  return holder;
}

uint32_t StartTransitionEffect(GameScriptHost& host, NativeArgs& args) {
  int32_t kind = args.Int(0);
  uint32_t duration = args.Cell(1);
  Surface* target = SurfaceCell(args, 2);
  const uint32_t sourceHandle = args.Cell(3);
  // Cell 3 of 0 means no source image; a nonzero handle that fails to resolve makes the native
  // return 0 below.
  Surface* source = sourceHandle != 0 ? SurfaceCell(args, 3) : nullptr;
  // Placement: 65535 in cell 4 is the target's clip rectangle; 65535 in
  // cell 7 leaves the second group out.
  std::array<int32_t, 8> place{int32_t(NativeArgs::kAbsentMarker), 0, 0, int32_t(NativeArgs::kAbsentMarker), 0, 0, 0, 0};
  if (args.Given(4)) {
    for (uint32_t i = 0; i < 3; ++i) place[i] = args.Int(4 + i);
    if (args.Given(7))
      for (uint32_t i = 0; i < 5; ++i) place[3 + i] = args.Int(7 + i);
  }
  // Every failure returns 0, the same value as a failed Create, and nothing is created.
  if (target == nullptr || (sourceHandle != 0 && source == nullptr) || args.Failed()) return 0;
  // An unknown kind falls back to kind 0, so -1 or kTransitionEffectKinds itself both start kind
  // 0.
  if (kind < 0 || kind >= kTransitionEffectKinds) kind = 0;
  // A zero duration is raised to 1.
  if (duration == 0) duration = 1;
  const uint32_t effect = EffectHolderOf(host, args).Create(kind, duration, target, source, place[0], place[1], place[2],
                                                            place[3], place[4], place[5], place[6], place[7]);
  // The effect ends without drawing when either of its images is deleted.
  if (effect != 0) host.WatchDrawObjects(ScriptDisplayObjects());
  return effect;
}

// --- library operations ----------------------------------------------------------------------

uint32_t DrawImageOpNative(NativeArgs& args) {
  // Cell 3 is read as a byte and cell 4 as a flag turned into 0 or 1 before being widened to
  // int32_t.
  const int32_t a2 = args.Int(2), a3 = args.Byte(3), a4 = args.Flag(4) ? 1 : 0;
  return PointBlitCells(args, 0, 1, 5, [&](Surface& d, Surface* s, P p) { return DrawImageOp(&d, s, a2, a3, a4, p.x, p.y, p.RectOrNull()); });
}

// Entry 10 takes the source and destination as (x, y, width, height); a
// missing point draws the whole source over the whole destination. Cells 2
// to 5 are its mode, smoothing, opacity (byte) and last word.
uint32_t StretchDrawImageOpNative(NativeArgs& args) {
  const int32_t mode = args.Int(2), smoothing = args.Int(3), opacity = args.Byte(4), last = args.Flag(5) ? 1 : 0;
  return StretchBlitCells(args, 0, 1, 6, [&](Surface& d, Surface* s, P p) {
    // A missing source rectangle becomes the whole source and a missing size the whole
    // destination; WrappingMinus turns edges into a width and height, so {10, 20, 110, 70} gives
    // width 100 and height 50.
    const Rect source = p.sourceRect ? *p.sourceRect : Rect{0, 0, s->GetWidth(), s->GetHeight()};
    const Size size = p.size ? *p.size : Size{d.GetWidth(), d.GetHeight()};
    return StretchDrawImageOp(&d, s, source.left, source.top, WrappingMinus(source.right, source.left),
                              WrappingMinus(source.bottom, source.top), p.x, p.y, size.width, size.height, mode,
                              smoothing, opacity, last);
  });
}

// Natives 389 and 390: six matrix cells, cells 8 and 9, the opacity byte,
// two flags and a cell, then the source rectangle and the clip rectangle;
// the entry takes the cells in that order, the clip last.
template <bool kFixed>
uint32_t TransformDrawNative(NativeArgs& args) {
  // Matrix in cells 2 to 7, cells 8 and 9, opacity byte in 10, flags in 11 and 12, cell 13, then
  // the rectangle pair from cell 14 (14 to 17, then 18 to 21 when the first is given).
  Surface* d = SurfaceCell(args, 0);
  Surface* s = SurfaceCell(args, 1);
  int32_t m[6];
  for (uint32_t i = 0; i < 6; ++i) m[i] = args.Int(2 + i);
  const int32_t a8 = args.Int(8), a9 = args.Int(9), a10 = args.Byte(10);
  const int32_t a11 = args.Flag(11) ? 1 : 0, a12 = args.Flag(12) ? 1 : 0, a13 = args.Int(13);
  const RectPair rects = ReadRectPair(args, 14);
  if (d == nullptr || s == nullptr || args.Failed()) return kImageFailed;
  // Native 390 calls ApplyPixelOp12 and native 389 calls TransformDrawImageOp, with the same
  // argument list.
  if constexpr (kFixed) {
    return uint32_t(ApplyPixelOp12(d, s, m[0], m[1], m[2], m[3], m[4], m[5], a8, a9, a10, rects.First(), rects.Second(),
                                   a11, a12, a13));
  } else {
    return uint32_t(TransformDrawImageOp(d, s, m[0], m[1], m[2], m[3], m[4], m[5], a8, a9, a10, rects.First(),
                                         rects.Second(), a11, a12, a13));
  }
}

uint32_t ApplyPixelOp13Native(NativeArgs& args) {
  // Two integers and a flag in cells 1 to 3; the rectangle starts at cell 4.
  const int32_t across = args.Int(1), down = args.Int(2), flag = args.Flag(3) ? 1 : 0;
  return OnSurfaceRect(args, 4, kImageFailed, [&](Surface& s, const Rect* r) { return ApplyPixelOp13(&s, across, down, flag, r); });
}

// The mirror entries work on the rectangle, or on the whole image.
template <int (*Op)(Surface*, int32_t, const Rect*)>
uint32_t MirrorNative(NativeArgs& args) {
  // Op always gets 0 as its second argument; the rectangle starts at cell 1, right after the
  // surface.
  return OnSurfaceRect(args, 1, kImageFailed, [](Surface& s, const Rect* r) { return Op(&s, 0, r); });
}

// Natives 395 and 396: a surface in cell 0 and an integer in cell 1; an unresolved surface or
// failed read gives 0, else the operation's bool through ByteResult.
template <bool (*Op)(Surface*, int32_t)>
uint32_t TargetValueNative(NativeArgs& args) {
  Surface* s = SurfaceCell(args, 0);
  const int32_t value = args.Int(1);
  if (s == nullptr || args.Failed()) return 0;
  return ByteResult(Op(s, value));
}

uint32_t ApplyPixelOp21Native(NativeArgs& args) {
  Surface* s = SurfaceCell(args, 0);
  // The flag in cell 1 is reduced to 0 or 1 before it reaches the operation.
  const uint8_t flag = args.Flag(1) ? 1 : 0;
  if (s == nullptr || args.Failed()) return 0;
  return ByteResult(ApplyPixelOp21(s, flag));
}

// The pair chain of 397 and 398: the first pair whose first cell is 65535
// ends it, and that pair and every later one pass as zeros.
template <size_t kPairs>
std::array<int32_t, 2 * kPairs> ReadPairChain(NativeArgs& args, uint32_t first) {
  // Zero-initialised so that the pairs left after a break pass as zeros.
  std::array<int32_t, 2 * kPairs> cells{};
  for (size_t i = 0; i < kPairs; ++i) {
    const uint32_t at = first + uint32_t(2 * i);
    // Only the pair's first cell is tested; ReadPairChain<4>(args, 5) reads pairs at 5, 7, 9 and
    // 11, and if cell 9 is not given then c[4] to c[7] stay zero even when cell 11 holds values.
    if (!args.Given(at)) break;
    cells[2 * i] = args.Int(at);
    cells[2 * i + 1] = args.Int(at + 1);
  }
  return cells;
}

uint32_t ApplyPixelOp25Native(NativeArgs& args) {
  Surface* t = SurfaceCell(args, 0);
  Surface* from = SurfaceCell(args, 1);
  Surface* to = SurfaceCell(args, 2);
  // The two bytes in cells 3 and 4 put the pair chain at cell 5, with up to four pairs (cells 5 to
  // 12).
  const int32_t a3 = args.Byte(3), a4 = args.Byte(4);
  const auto c = ReadPairChain<4>(args, 5);
  if (t == nullptr || from == nullptr || to == nullptr || args.Failed()) return kImageFailed;
  return uint32_t(ApplyPixelOp25(t, from, to, a3, a4, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]));
}

uint32_t ApplyPixelOp26Native(NativeArgs& args) {
  Surface* t = SurfaceCell(args, 0);
  Surface* from = SurfaceCell(args, 1);
  Surface* to = SurfaceCell(args, 2);
  Surface* rule = SurfaceCell(args, 3);
  // Cells 4 to 6 sit after the rule image in cell 3, so the five-pair chain starts at cell 7.
  const int32_t a4 = args.Byte(4), a5 = args.Int(5), a6 = args.Byte(6);
  const auto c = ReadPairChain<5>(args, 7);
  if (t == nullptr || from == nullptr || to == nullptr || rule == nullptr || args.Failed()) return kImageFailed;
  return uint32_t(ApplyPixelOp26(t, from, to, rule, a4, a5, a6, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9]));
}

void BindBlends(NativeBinder& b) {
  // PointModeBlit and StretchModeBlit hand the lambda an opacity byte o along with the surfaces
  // and placement.
  b.Bind(354, [](NativeArgs& a) {
    return PointModeBlit(a, [](Surface& d, uint8_t o, Surface* s, P p) { return d.BlendOpacity(s, o, p.x, p.y, p.RectOrNull()); });
  });
  b.Bind(355, [](NativeArgs& a) {
    return StretchModeBlit(
        a, [](Surface& d, uint8_t o, Surface* s, P p) { return d.StretchBlendOpacity(s, o, p.SizeOrNull(), p.x, p.y, p.RectOrNull()); });
  });
  b.Bind(356, BlendModulated);
  b.Bind(357, StretchBlendModulated);
  b.Bind(358, BlendByMode);
  b.Bind(359, StretchBlendByMode);
  b.Bind(360, [](NativeArgs& a) {
    return PointModeBlit(a, [](Surface& d, uint8_t o, Surface* s, P p) { return DrawAdd(&d, s, o, p.x, p.y, p.RectOrNull()); });
  });
  b.Bind(361, [](NativeArgs& a) {
    return PointModeBlit(a, [](Surface& d, uint8_t o, Surface* s, P p) { return DrawSubtract(&d, s, o, p.x, p.y, p.RectOrNull()); });
  });
  b.Bind(362, DrawAlphaBlendNative);
  b.Bind(363, StretchDrawAlphaBlendNative);
  b.Bind(364, [](NativeArgs& a) {
    return PointModeBlit(a, [](Surface& d, uint8_t o, Surface* s, P p) { return DrawComposite(&d, s, o, p.x, p.y, p.RectOrNull()); });
  });
  b.Bind(365, [](NativeArgs& a) {
    return StretchModeBlit(
        a, [](Surface& d, uint8_t o, Surface* s, P p) { return StretchDrawComposite(&d, s, o, p.SizeOrNull(), p.x, p.y, p.RectOrNull()); });
  });
  b.Bind(366, DrawMaskedNative<false>);
  b.Bind(367, DrawMaskedNative<true>);
  b.Bind(368, DrawBlurredNative<&DrawBlurred>);
  b.Bind(369, DrawBlurredNative<&DrawBlurredAlpha>);
  b.Bind(370, [](NativeArgs& a) {
    return StretchBlit(a, [](Surface& d, Surface* s, P p) { return d.ScaleCopy(s, p.SizeOrNull(), p.x, p.y, p.RectOrNull()); });
  });
  b.Bind(371, MapQuadNative<false>);
  b.Bind(372, MapQuadNative<true>);
  b.Bind(373, DrawRotatedNative);
  b.Bind(374, DrawRotatedAltNative);
}

void BindFilters(NativeBinder& b) {
  // Each filter resolves the surface in cell 0 and reads its rectangle after its own arguments;
  // 375 has none, so its rectangle starts at cell 1.
  b.Bind(375, [](NativeArgs& a) { return OnSurfaceRect(a, 1, kImageFailed, [](Surface& s, const Rect* r) { return GrayScale(&s, r); }); });
  b.Bind(376, ToneNative);
  b.Bind(377, [](NativeArgs& a) {
    // The byte is read outside the inner lambda and captured by reference, so it is taken before
    // OnSurfaceRect reads the rectangle from cell 2.
    const uint8_t mode = a.Byte(1);
    return OnSurfaceRect(a, 2, kImageFailed, [&](Surface& s, const Rect* r) { return Negate(&s, mode, r); });
  });
  b.Bind(378, [](NativeArgs& a) {
    const uint8_t mode = a.Byte(1);
    return OnSurfaceRect(a, 2, kImageFailed, [&](Surface& s, const Rect* r) { return Blur(&s, mode, r); });
  });
  b.Bind(379, [](NativeArgs& a) {
    // Block size in cell 1 and anchor byte in cell 2 put the rectangle at cell 3.
    const int32_t block = a.Int(1);
    const uint8_t anchor = a.Byte(2);
    return OnSurfaceRect(a, 3, kImageFailed, [&](Surface& s, const Rect* r) { return Mosaic(&s, block, anchor, r); });
  });
  b.Bind(380, ScaleSmoothNative);
  b.Bind(381, ApplyLevelTableNative);
  b.Bind(382, [](NativeArgs& a) {
    const int32_t scale = a.Int(1), offset = a.Int(2);
    return OnSurfaceRect(a, 3, 0, [&](Surface& s, const Rect* r) { return ByteResult(AdjustLevels(&s, scale, offset, r)); });
  });
}

void BindEffects(NativeBinder& b) {
  // The lambdas capture the host by reference, so every effect native reaches the same holder
  // through EffectHolderOf.
  GameScriptHost& host = b.Host();
  b.Bind(383, [&host](NativeArgs& a) { return StartTransitionEffect(host, a); });
  b.Bind(384, [&host](NativeArgs& a) {
    const uint32_t handle = a.Cell(0);
    // A failed handle read returns 1 here and in 385, but 0 in 386.
    return a.Failed() ? 1u : uint32_t(EffectHolderOf(host, a).CompleteIfAccepted(handle));
  });
  b.Bind(385, [&host](NativeArgs& a) {
    const uint32_t handle = a.Cell(0);
    return a.Failed() ? 1u : uint32_t(EffectHolderOf(host, a).ScheduleValue(handle));
  });
  b.Bind(386, [&host](NativeArgs& a) {
    const uint32_t handle = a.Cell(0);
    return a.Failed() ? 0u : ByteResult(EffectHolderOf(host, a).Accepts(handle));
  });
}

void BindLibraryOps(NativeBinder& b) {
  b.Bind(387, DrawImageOpNative);
  b.Bind(388, StretchDrawImageOpNative);
  b.Bind(389, TransformDrawNative<false>);
  b.Bind(390, TransformDrawNative<true>);
  b.Bind(391, ApplyPixelOp13Native);
  b.Bind(392, MirrorNative<&MirrorImageA>);
  b.Bind(393, MirrorNative<&MirrorImageB>);
  b.Bind(394, ApplyPixelOp21Native);
  b.Bind(395, TargetValueNative<&ApplyPixelOp23>);
  b.Bind(396, TargetValueNative<&ApplyPixelOp24>);
  b.Bind(397, ApplyPixelOp25Native);
  b.Bind(398, ApplyPixelOp26Native);
}

}  // namespace

// The four groups bind natives 354 to 374, 375 to 382, 383 to 386 and 387 to 398, in that order.
void BindImageDrawNatives(NativeBinder& binder) {
  BindBlends(binder);
  BindFilters(binder);
  BindEffects(binder);
  BindLibraryOps(binder);
}

}  // namespace orrivel
