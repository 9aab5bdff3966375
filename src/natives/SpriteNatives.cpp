// Natives 399 to 462 (436 is a sound native): scripts make image sprites
// and colour boxes in the screen device's sprite list, put them into the
// main or overlay list of a canvas image's sprite canvas, set that canvas's
// background and render it, change the common drawable properties, start
// the keyed path, size and rotation actions, and set what only image
// sprites or only colour boxes have. Every object cell is a handle of the
// device's lists, resolved by kind, so a stale, forged or other-kind handle
// gets the row's failure value before anything runs.
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/DecimalRange.h"
#include "base/WrappingInt32.h"
#include "display/DisplayScreenDevice.h"
#include "display/DrawObjectManager.h"
#include "natives/DisplayObjectArguments.h"
#include "natives/GameScriptHost.h"
#include "natives/NativeBinder.h"
#include "raster/ColorBox.h"
#include "raster/DirtyRegion.h"
#include "raster/SpriteList.h"
#include "scene/CanvasDrawObject.h"
#include "scene/DrawObjectCreation.h"
#include "scene/ImageSprite.h"
#include "scene/SpriteActions.h"
#include "scene/SpriteCanvas.h"
#include "script/ScriptAddressSpace.h"

namespace orrivel {

namespace {

// Scripts reach the screen device's sprites, sprite canvases and sprite actions through these
// natives. Most object cells go through DrawableAt, ImageSpriteAt, ColorBoxAt, CanvasAt, SurfaceAt
// or SceneObjectAt. Each of these reads the cell, looks it up in ScriptDisplayObjects() or the
// canvas and surface lookups, and returns null on a failed read, a missing device or a wrong kind,
// so a native only tests pointers before it returns its failure value. Canvas natives act on the
// canvas's main SpriteList and, through OnBothLists or OnHoldingList, on its optional overlay
// list. Action natives build a path, size or rotate action from the argument cells, key it from
// text or from an array of triples, start it on the host's object timers and hand its handle back
// through Started. BindSpriteNatives ties each function to its native number.
constexpr uint32_t kFailed = uint32_t(-1);
// kFailed and kNoDrawable are the -1 and -2 a script sees. Where a native can return both, they
// tell apart which of its two object arguments did not resolve.
constexpr uint32_t kNoDrawable = uint32_t(-2);
// Compared against cell 3 in NativeSetCanvasVisibleWhere to tell that the flags argument was left
// out.
constexpr uint32_t kAbsent = NativeArgs::kAbsentMarker;
// Kinds are compared with GetDrawableKind before any cast, so a handle of the other kind resolves
// to null in the kind-specific helpers and in IsSizedKind.
constexpr uint8_t kImageSpriteKind = 0;
constexpr uint8_t kColorBoxKind = 1;

// --- resolution -----------------------------------------------------------------------------

Drawable* DrawableAt(NativeArgs& args, uint32_t i) {
  // The cell is read first so that a failed read shows in args.Failed() below. On a failed read,
  // or with no display objects, the result is null and GetSprite is never asked.
  const uint32_t handle = args.Cell(i);
  const DrawObjectManager* objects = ScriptDisplayObjects();
  if (args.Failed() || objects == nullptr) return nullptr;
  return objects->GetSprite(handle);
}

// Null unless the drawable's kind is kImageSpriteKind. The kind test comes before the
// dynamic_cast, so a colour box handle gives null here, and the cast still gives null if the
// object is not an ImageSprite.
ImageSprite* ImageSpriteAt(NativeArgs& args, uint32_t i) {
  Drawable* drawable = DrawableAt(args, i);
  if (drawable == nullptr || drawable->GetDrawableKind() != kImageSpriteKind) return nullptr;
  return dynamic_cast<ImageSprite*>(drawable);
}

// Same as ImageSpriteAt but for kColorBoxKind, so an image sprite's handle resolves to null here.
ColorBox* ColorBoxAt(NativeArgs& args, uint32_t i) {
  Drawable* drawable = DrawableAt(args, i);
  if (drawable == nullptr || drawable->GetDrawableKind() != kColorBoxKind) return nullptr;
  return dynamic_cast<ColorBox*>(drawable);
}

// Canvas handles go to GetObjectSpriteCanvas, not to the device's sprite list. A failed read gives
// null without any lookup.
SpriteCanvas* CanvasAt(NativeArgs& args, uint32_t i) {
  const uint32_t handle = args.Cell(i);
  return args.Failed() ? nullptr : GetObjectSpriteCanvas(handle);
}

// Surfaces to draw into or to show come from GetObjectSurface. A failed read gives null without
// any lookup.
Surface* SurfaceAt(NativeArgs& args, uint32_t i) {
  const uint32_t handle = args.Cell(i);
  return args.Failed() ? nullptr : GetObjectSurface(handle);
}

// Decimal text as a double held to the range; the fallback for a null
// address, 0 for a text that is no number.
double DecimalAt(NativeArgs& args, uint32_t i, double fallback, const DecimalRange& range) {
  // A zero cell is a null address and picks the fallback without reading any text. Otherwise at
  // most 64 characters of text go to range.Read.
  if (args.Cell(i) == 0) return fallback;
  return range.Read(args.String(i, 64));
}

// The main list, then the overlay list when the canvas has one.
template <class Apply>
void OnBothLists(SpriteCanvas* canvas, Apply&& apply) {
  // The main list always exists as a reference, while the overlay is optional and is checked for
  // null before apply runs on it.
  apply(canvas->MainList());
  if (canvas->OverlayList() != nullptr) apply(*canvas->OverlayList());
}

// The main list first; the overlay list only when the main one did not hold
// the drawable.
template <class Apply>
uint32_t OnHoldingList(SpriteCanvas* canvas, Apply&& apply) {
  // apply reports whether the list acted. The result is 1 or 0, and the overlay is never touched
  // once the main list reports true.
  if (apply(canvas->MainList())) return 1;
  return canvas->OverlayList() != nullptr && apply(*canvas->OverlayList()) ? 1 : 0;
}

// --- the device's sprites ---------------------------------------------------------------------

uint32_t NativeCreateImageSprite(NativeArgs& args) {
  // Cells 1 to 4 are an optional source rectangle. The position cells 5 and 6 are read only when
  // the rectangle is given, so without it the sprite is placed at (0, 0).
  const uint32_t image = args.Cell(0);
  const auto cells = args.OptionalRect(1);
  const int32_t x = cells ? args.Int(5) : 0, y = cells ? args.Int(6) : 0;
  DrawObjectManager* objects = ScriptDisplayObjects();
  if (args.Failed() || objects == nullptr) return 0;
  // A Rect is built either way, but its address reaches CreateImageSpriteOver only when cells is
  // present; otherwise null goes in its place.
  const Rect source{cells ? cells->left : 0, cells ? cells->top : 0, cells ? cells->right : 0,
                    cells ? cells->bottom : 0};
  // The image resolves like every image native's: a memory picture, or the
  // surface of a canvas image.
  uint32_t out = 0;
  // A zero return from CreateImageSpriteOver means success, and the new handle written to out goes
  // back. Any other code gives 0, which the script reads as no sprite.
  return CreateImageSpriteOver(*objects, &out, GetObjectSurface(objects, image), cells ? &source : nullptr, x, y) == 0
             ? out
             : 0;
}

uint32_t NativeCopyImageSprite(NativeArgs& args) {
  // The raw handle is kept because CreateImageSpriteCopy takes a handle rather than the resolved
  // sprite.
  const uint32_t handle = args.Cell(0);
  // ImageSpriteAt returns non-null only when ScriptDisplayObjects() was non-null, which is why the
  // dereference below needs no check of its own. It also turns away colour boxes.
  if (ImageSpriteAt(args, 0) == nullptr) return 0;
  uint32_t out = 0;
  return CreateImageSpriteCopy(*ScriptDisplayObjects(), &out, handle) == 0 ? out : 0;
}

uint32_t NativeCreateColorBoxSprite(NativeArgs& args) {
  // Cells 0 to 4 are width, height, a colour word and the position. All are read before the
  // failure check, so any bad cell gives 0.
  const int32_t width = args.Int(0), height = args.Int(1);
  const uint32_t argb = args.Cell(2);
  const int32_t x = args.Int(3), y = args.Int(4);
  DrawObjectManager* objects = ScriptDisplayObjects();
  if (args.Failed() || objects == nullptr) return 0;
  uint32_t out = 0;
  // The new handle on a zero code, else 0.
  return objects->CreateColorBox(&out, width, height, argb, x, y) == 0 ? out : 0;
}

uint32_t NativeDeleteAllSprites(NativeArgs&) {
  // Nothing happens without a device, and the result is 0 either way.
  if (DrawObjectManager* objects = ScriptDisplayObjects()) objects->DeleteAllSprites();
  return 0;
}

uint32_t NativeSetSpriteGroupId(NativeArgs& args) {
  const uint32_t group = args.Cell(0);
  DrawObjectManager* objects = ScriptDisplayObjects();
  if (args.Failed() || objects == nullptr) return 0;
  // The manager's own result goes back unchanged.
  return objects->SetSpriteGroupId(group);
}

uint32_t NativeDeleteSpriteGroup(NativeArgs& args) {
  const uint32_t group = args.Cell(0);
  // invert is handed to DeleteSpritesByGroup with the group. The native returns 0 whether or not
  // anything was deleted.
  const uint8_t invert = args.Byte(1);
  DrawObjectManager* objects = ScriptDisplayObjects();
  if (!args.Failed() && objects != nullptr) objects->DeleteSpritesByGroup(group, invert);
  return 0;
}

// The variable keeps its handle unless the sprite really went.
uint32_t NativeDeleteSprite(NativeArgs& args) {
  // Cell 0 is the address of the script variable holding the handle, not the handle itself, so
  // that the native can clear the variable.
  const uint32_t variable = args.Cell(0);
  const uint32_t handle = args.Load(variable);
  DrawObjectManager* objects = ScriptDisplayObjects();
  // kFailed for a bad address and 2 when no device is active. Otherwise the result is
  // RemoveSprite's code, and only code 0 clears the variable.
  if (args.Failed()) return kFailed;
  if (objects == nullptr) return 2;
  const int code = objects->RemoveSprite(handle);
  if (code == 0) args.Store(variable, 0);
  return uint32_t(code);
}

// --- canvas lists -------------------------------------------------------------------------------

// Order -1 puts the drawable in the main list at order 0 without flags,
// whatever the overlay cell says.
uint32_t AddToCanvas(NativeArgs& args, bool afterEqual) {
  SpriteCanvas* canvas = CanvasAt(args, 0);
  Drawable* drawable = DrawableAt(args, 1);
  // Order 0xFFFFFFFF, the script's -1, is the defaults marker. Cells 3 and 4 are then not read at
  // all, so a call can leave them out without failing.
  const uint32_t order = args.Cell(2);
  const bool defaults = order == kFailed;
  const uint32_t flags = defaults ? 0 : args.Cell(3);
  const bool overlay = !defaults && args.Flag(4);
  if (args.Failed() || canvas == nullptr) return kFailed;
  SpriteList* list = &canvas->MainList();
  if (overlay) {
    // Asking for the overlay of a canvas that has none returns 4 and adds nothing. Example: order
    // 5, flags 2, overlay 1 gives 4 on such a canvas; on a canvas with an overlay list it adds at
    // key 5 with flags 2.
    if (canvas->OverlayList() == nullptr) return 4;
    list = canvas->OverlayList();
  }
  const uint32_t key = defaults ? 0 : order;
  // afterEqual picks AddAfterEqual for native 407 and Add for 406, and the list's code goes back
  // as the result.
  return uint32_t(afterEqual ? list->AddAfterEqual(drawable, key, flags) : list->Add(drawable, key, flags));
}

uint32_t NativeRemoveFromCanvas(NativeArgs& args) {
  SpriteCanvas* canvas = CanvasAt(args, 0);
  Drawable* drawable = DrawableAt(args, 1);
  // The helpers return null on a failed read, so checking the two pointers also covers
  // args.Failed(). The result is 1 when the main or the overlay list removed the drawable, else 0.
  if (canvas == nullptr || drawable == nullptr) return 0;
  return OnHoldingList(canvas, [&](SpriteList& list) { return list.Remove(drawable); });
}

uint32_t NativeRemoveOrderFromCanvas(NativeArgs& args) {
  SpriteCanvas* canvas = CanvasAt(args, 0);
  const uint32_t order = args.Cell(1);
  // Drawables with the order go from the main list and then from the overlay list, with 0 as the
  // second RemoveByOrder argument. The result is 0 whatever was removed.
  if (!args.Failed() && canvas != nullptr) OnBothLists(canvas, [&](SpriteList& list) { list.RemoveByOrder(order, 0); });
  return 0;
}

uint32_t NativeRemoveMatchingFromCanvas(NativeArgs& args) {
  SpriteCanvas* canvas = CanvasAt(args, 0);
  const uint32_t flags = args.Cell(1), tag = args.Cell(2);
  // invert is passed with flags and tag to RemoveMatching on both lists, and the result is always
  // 0.
  const uint8_t invert = args.Byte(3);
  if (!args.Failed() && canvas != nullptr) {
    OnBothLists(canvas, [&](SpriteList& list) { list.RemoveMatching(flags, tag, invert); });
  }
  return 0;
}

uint32_t SetCanvasOrder(NativeArgs& args, bool afterEqual) {
  SpriteCanvas* canvas = CanvasAt(args, 0);
  Drawable* drawable = DrawableAt(args, 1);
  const uint32_t order = args.Cell(2);
  // skipIfEqual goes unchanged to whichever list's order call runs.
  const uint8_t skipIfEqual = args.Byte(3);
  if (args.Failed() || canvas == nullptr || drawable == nullptr) return 0;
  // The main list is asked first. When its call reports false the overlay list is tried, so the
  // result is 1 only if one of them reported true.
  return OnHoldingList(canvas, [&](SpriteList& list) {
    return afterEqual ? list.SetOrderAfterEqual(drawable, order, skipIfEqual) : list.SetOrder(drawable, order, skipIfEqual);
  });
}

uint32_t NativeClearCanvas(NativeArgs& args) {
  // Both lists are emptied. An unknown canvas is skipped, and 0 comes back either way.
  if (SpriteCanvas* canvas = CanvasAt(args, 0)) OnBothLists(canvas, [](SpriteList& list) { list.Clear(); });
  return 0;
}

// Flags 65535: every drawable of the order, whatever its flags and tag.
uint32_t NativeSetCanvasVisibleWhere(NativeArgs& args) {
  SpriteCanvas* canvas = CanvasAt(args, 0);
  const uint8_t visible = args.Byte(1);
  const uint32_t order = args.Cell(2);
  // Cell 3 equal to the absent marker means the flags argument was left out. Flags and tag then
  // become SpriteList::kAny, invert becomes 0, and cells 4 and 5 are not read.
  const bool any = args.Cell(3) == kAbsent;
  const uint32_t flags = any ? SpriteList::kAny : args.Cell(3);
  const uint32_t tag = any ? SpriteList::kAny : args.Cell(4);
  const uint8_t invert = any ? 0 : args.Byte(5);
  if (!args.Failed() && canvas != nullptr) {
    // The same visibility and filter apply to the main list and, when present, to the overlay
    // list.
    OnBothLists(canvas, [&](SpriteList& list) { list.SetVisibleMatching(visible, order, flags, tag, invert); });
  }
  return 0;
}

// --- canvas background and output --------------------------------------------------------------

uint32_t NativeSetCanvasBackgroundImage(NativeArgs& args) {
  SpriteCanvas* canvas = CanvasAt(args, 0);
  // A zero cell asks for no background picture and skips SurfaceAt. A non-zero cell that names no
  // surface returns 0 rather than passing null on.
  const bool given = args.Cell(1) != 0;
  Surface* background = given ? SurfaceAt(args, 1) : nullptr;
  const int32_t x = args.Int(2), y = args.Int(3);
  const uint8_t redraw = args.Byte(4);
  if (args.Failed() || canvas == nullptr || (given && background == nullptr)) return 0;
  // The redraw byte goes with the picture and offsets, and SetBackgroundImage's result is
  // returned.
  return canvas->SetBackgroundImage(background, x, y, redraw);
}

// Mode 2 and above only records the colour: a background picture stays.
uint32_t NativeSetCanvasBackgroundColor(NativeArgs& args) {
  SpriteCanvas* canvas = CanvasAt(args, 0);
  const uint32_t colour = args.Cell(1);
  const uint8_t mode = args.Byte(2);
  if (args.Failed() || canvas == nullptr) return 0;
  // Modes 0 and 1 go to SetBackgroundValue together with the mode; higher modes take the
  // StoreBackgroundValue path. The native returns 1 whenever the canvas resolves.
  if (mode < 2) {
    canvas->SetBackgroundValue(colour, mode);
  } else {
    canvas->StoreBackgroundValue(colour);
  }
  return 1;
}

uint32_t NativeSetCanvasBackgroundOffset(NativeArgs& args) {
  SpriteCanvas* canvas = CanvasAt(args, 0);
  const int32_t x = args.Int(1), y = args.Int(2);
  if (args.Failed() || canvas == nullptr) return kFailed;
  int32_t oldX = 0, oldY = 0;
  // Only the offsets are wanted, so the other outputs of GetBackground are passed as null.
  canvas->GetBackground(nullptr, &oldX, &oldY, nullptr, nullptr, nullptr);
  // An unchanged offset returns 0 without marking the canvas changed. Example: offsets (10, 20)
  // set again to (10, 20) give 0, while (11, 20) moves the background and returns MarkAllChanged's
  // result.
  if (oldX == x && oldY == y) return 0;
  canvas->SetBackgroundOffsets(x, y);
  return uint32_t(canvas->MarkAllChanged());
}

uint32_t NativeSetCanvasBackgroundStretch(NativeArgs& args) {
  SpriteCanvas* canvas = CanvasAt(args, 0);
  const int32_t x = args.Int(1), y = args.Int(2), w = args.Int(3), h = args.Int(4);
  // Cells 5 to 8 are an optional source rectangle; without it SetBackgroundStretch gets null.
  const auto cells = args.OptionalRect(5);
  if (args.Failed() || canvas == nullptr) return kFailed;
  const Rect source{cells ? cells->left : 0, cells ? cells->top : 0, cells ? cells->right : 0,
                    cells ? cells->bottom : 0};
  // 1 when SetBackgroundStretch reports true, else 0.
  return canvas->SetBackgroundStretch(x, y, w, h, cells ? &source : nullptr) ? 1 : 0;
}

// Codes 0, 1, 2 and 4 name a corner or the middle; any other the
// bottom-right corner.
uint32_t NativeSetCanvasBackgroundPivot(NativeArgs& args) {
  SpriteCanvas* canvas = CanvasAt(args, 0);
  int32_t code = args.Int(1);
  const int32_t x = args.Int(2), y = args.Int(3);
  if (args.Failed() || canvas == nullptr) return kFailed;
  // Example: code 7 or -1 becomes 3, so SetBackgroundPivot only ever sees 0 to 4.
  if (code != 0 && code != 1 && code != 2 && code != 4) code = 3;
  // SetBackgroundPivot's result is narrowed to a byte before it widens to the return value.
  return uint8_t(canvas->SetBackgroundPivot(code, x, y));
}

uint32_t NativeSetCanvasBackgroundRotation(NativeArgs& args) {
  SpriteCanvas* canvas = CanvasAt(args, 0);
  const int32_t x = args.Int(1), y = args.Int(2), angle = args.Int(3);
  // Unlike NativeSetSpriteRotation, the scale here is a whole-number cell converted to double, not
  // decimal text.
  const double scale = double(args.Int(4));
  if (args.Failed() || canvas == nullptr) return kFailed;
  return canvas->SetBackgroundRotation(x, y, angle, scale) ? 1 : 0;
}

// The background goes back as the handle of the listed picture it is (0
// for none or a picture the scripts do not hold).
uint32_t NativeGetCanvasBackground(NativeArgs& args) {
  SpriteCanvas* canvas = CanvasAt(args, 0);
  if (args.Failed() || canvas == nullptr) return 0;
  Surface* image = nullptr;
  int32_t x = 0, y = 0;
  uint8_t red = 0, green = 0, blue = 0;
  canvas->GetBackground(&image, &x, &y, &red, &green, &blue);
  const DrawObjectManager* objects = ScriptDisplayObjects();
  // Only a surface that is an Image can have a handle, so any other surface gives handle 0 through
  // the dynamic_cast.
  const Image* listed = dynamic_cast<const Image*>(image);
  const uint32_t handle = objects != nullptr && listed != nullptr ? objects->HandleOfImage(listed) : 0;
  // x and y go out as the bit patterns of the signed offsets, so negative offsets read back as
  // negative ints.
  const uint32_t values[6] = {handle, uint32_t(x), uint32_t(y), red, green, blue};
  // Cells 1 to 6 receive, in order, the handle, x, y and the red, green and blue bytes.
  for (uint32_t i = 0; i < 6; ++i) args.SetOptionalInt(i + 1, values[i]);
  return 1;
}

uint32_t NativeMarkCanvasChanged(NativeArgs& args) {
  SpriteCanvas* canvas = CanvasAt(args, 0);
  // kFailed for an unknown canvas, else MarkAllChanged's result.
  return canvas == nullptr ? kFailed : uint32_t(canvas->MarkAllChanged());
}

uint32_t NativeAddCanvasDirtyRect(NativeArgs& args) {
  SpriteCanvas* canvas = CanvasAt(args, 0);
  // Cells 1 to 4 hold the rectangle's left, top, right and bottom, and they are read before the
  // failure check.
  const auto cells = args.RectAt(1);
  if (args.Failed() || canvas == nullptr) return 0;
  Rect rect{cells.left, cells.top, cells.right, cells.bottom};
  // The canvas gets the rectangle's address, and the native returns 1 once the canvas resolves.
  canvas->AddDirtyRect(&rect);
  return 1;
}

uint32_t NativeSetCanvasFullRedraw(NativeArgs& args) {
  const uint32_t handle = args.Cell(0);
  const uint8_t flag = args.Byte(1);
  // The handle goes to GetCanvasPart rather than to the sprite-canvas lookup. SetPrepared's result
  // is returned, or 0 for an unknown handle.
  CanvasDrawObject* part = args.Failed() ? nullptr : GetCanvasPart(handle);
  return part == nullptr ? 0 : part->SetPrepared(flag);
}

uint32_t NativeRenderCanvas(NativeArgs& args) {
  const uint32_t handle = args.Cell(0);
  // The handle is kept rather than going through CanvasAt, because it is needed again below for
  // GetCanvasPart.
  SpriteCanvas* canvas = args.Failed() ? nullptr : GetObjectSpriteCanvas(handle);
  if (canvas == nullptr) return kFailed;
  // painted collects the rectangles that Render drew; they are used only for the screen's own
  // canvas below.
  DirtyRegion painted;
  const int result = canvas->Render(&painted, nullptr, 0, 0);
  // The screen copies to the window what its canvas paints when it
  // presents; a script that paints the screen's canvas itself ahead of
  // that would leave the present nothing to copy, and the player would
  // never see what it painted (a control's tool tip among it). The painted
  // rectangles stay marked, so the next present paints and copies them.
  CanvasDrawObject* part = GetCanvasPart(handle);
  const DisplayScreenDevice* display = CurrentDisplayScreen();
  // The extra dirty marks apply only after a successful render (result 0) of the canvas that is
  // the current screen's image. Any other canvas returns Render's result alone.
  if (result == 0 && part != nullptr && display != nullptr &&
      display->GetScreenImage() == static_cast<ScreenImage*>(part)) {
    for (const Rect& rect : painted.Rects()) part->AddDirty(&rect);
  }
  return uint32_t(result);
}

uint32_t NativeRenderCanvasInto(NativeArgs& args) {
  SpriteCanvas* canvas = CanvasAt(args, 0);
  Surface* target = SurfaceAt(args, 1);
  const uint8_t filterMode = args.Byte(2);
  const uint32_t filterTag = args.Cell(3);
  const uint8_t overlay = args.Byte(4);
  // A bad read or unknown canvas gives kNoDrawable and a missing target gives kFailed, so the
  // script can tell which argument failed. filterMode, filterTag and overlay pass to RenderInto
  // unchanged.
  if (args.Failed() || canvas == nullptr) return kNoDrawable;
  if (target == nullptr) return kFailed;
  return uint32_t(canvas->RenderInto(target, filterMode, filterTag, overlay));
}

uint32_t NativeSetCanvasListsHidden(NativeArgs& args) {
  SpriteCanvas* canvas = CanvasAt(args, 0);
  const bool hideMain = args.Flag(1), hideOverlay = args.Flag(2);
  if (args.Failed() || canvas == nullptr) return kFailed;
  // Both flags are set on every call, so a script that changes one must pass the other's current
  // value.
  canvas->SetHideMain(hideMain);
  canvas->SetHideOverlay(hideOverlay);
  return 0;
}

uint32_t NativeSetCanvasSkipBackground(NativeArgs& args) {
  SpriteCanvas* canvas = CanvasAt(args, 0);
  const bool skip = args.Flag(1);
  if (args.Failed() || canvas == nullptr) return kFailed;
  // 0 after setting the flag, kFailed for an unknown canvas.
  canvas->SetNoBackground(skip);
  return 0;
}

// The switch selects the banded repaint of every canvas.
uint32_t NativeSetCompositorSwitch(NativeArgs& args) {
  const bool on = args.Flag(0);
  // SetBandedRendering is a static setting of SpriteCanvas, not of one canvas. A failed read
  // leaves it as it was.
  if (!args.Failed()) SpriteCanvas::SetBandedRendering(on);
  return 0;
}

// --- every drawable ---------------------------------------------------------------------------------

uint32_t NativeSetDrawableVisible(NativeArgs& args) {
  Drawable* drawable = DrawableAt(args, 0);
  const uint8_t visible = args.Byte(1);
  // Returns 0 whether or not the drawable resolved, so the script cannot tell the two apart.
  if (drawable != nullptr && !args.Failed()) drawable->SetVisible(visible);
  return 0;
}

uint32_t NativeGetDrawableState(NativeArgs& args) {
  const Drawable* drawable = DrawableAt(args, 0);
  // 0 for an unknown handle or for a drawable in no list. Otherwise the result is 2 when the
  // drawable is visible and 1 when it is hidden.
  if (drawable == nullptr || drawable->OwningList() == nullptr) return 0;
  return drawable->IsVisible() ? 2 : 1;
}

uint32_t NativeMarkDrawableChanged(NativeArgs& args) {
  Drawable* drawable = DrawableAt(args, 0);
  if (drawable == nullptr) return 0;
  // 1 once marked, 0 for an unknown handle.
  drawable->SetChanged(1);
  return 1;
}

// The rectangle is in the drawable's own coordinates.
uint32_t NativeDrawableRectVisible(NativeArgs& args) {
  const Drawable* drawable = DrawableAt(args, 0);
  const auto cells = args.RectAt(1);
  if (args.Failed() || drawable == nullptr) return 0;
  Rect bounds;
  drawable->GetBounds(&bounds);
  // The four rectangle cells follow the handle. Each edge goes to ClampedEdge with the bounds'
  // left or top to put the rectangle in the same space as the bounds, and the result is 1 when the
  // two intersect.
  const Rect placed{ClampedEdge(bounds.left, cells.left), ClampedEdge(bounds.top, cells.top),
                    ClampedEdge(bounds.left, cells.right), ClampedEdge(bounds.top, cells.bottom)};
  return IntersectRects(nullptr, placed, bounds) ? 1 : 0;
}

uint32_t NativeSetDrawableMode(NativeArgs& args) {
  Drawable* drawable = DrawableAt(args, 0);
  const uint8_t mode = args.Byte(1);
  // kNoDrawable for an unknown handle or a failed read, otherwise SetDrawMode's result.
  return drawable == nullptr || args.Failed() ? kNoDrawable : uint32_t(drawable->SetDrawMode(mode));
}

uint32_t NativeSetDrawableAlpha(NativeArgs& args) {
  Drawable* drawable = DrawableAt(args, 0);
  const uint8_t alpha = args.Byte(1);
  // kNoDrawable for an unknown handle or a failed read, otherwise SetOpacity's result.
  return drawable == nullptr || args.Failed() ? kNoDrawable : uint32_t(drawable->SetOpacity(alpha));
}

// The old tag comes back, so a script can swap two tags.
uint32_t NativeSetDrawableTag(NativeArgs& args) {
  Drawable* drawable = DrawableAt(args, 0);
  const uint32_t tag = args.Cell(1);
  // An old tag of 0 also gives a 0 result, so 0 alone does not show failure.
  if (drawable == nullptr || args.Failed()) return 0;
  // The old tag is read before SetTag overwrites it.
  const uint32_t old = drawable->GetTag();
  drawable->SetTag(tag);
  return old;
}

uint32_t NativeMoveDrawable(NativeArgs& args) {
  Drawable* drawable = DrawableAt(args, 0);
  const int32_t dx = args.Int(1), dy = args.Int(2);
  // dx and dy are offsets from the current place, as SetSizeAligned also uses MoveBy. The result
  // is 0 for an unknown handle, else MoveBy's result.
  return drawable == nullptr || args.Failed() ? 0 : uint32_t(drawable->MoveBy(dx, dy));
}

uint32_t NativeHitTestDrawable(NativeArgs& args) {
  Drawable* drawable = DrawableAt(args, 0);
  const int32_t x = args.Int(1), y = args.Int(2);
  const uint8_t pixels = args.Byte(3);
  // The pixels byte is passed with the point to HitTest, and 0 comes back for an unknown handle.
  return drawable == nullptr || args.Failed() ? 0 : uint32_t(drawable->HitTest(x, y, pixels));
}

uint32_t NativeDrawablesOverlap(NativeArgs& args) {
  const Drawable* drawable = DrawableAt(args, 0);
  const Drawable* other = DrawableAt(args, 1);
  // Both handles must resolve; if either is unknown the result is 0.
  return drawable == nullptr || other == nullptr ? 0 : uint32_t(drawable->Overlaps(other));
}

uint32_t NativeGetDrawableBounds(NativeArgs& args) {
  const Drawable* drawable = DrawableAt(args, 0);
  if (drawable == nullptr) return 0;
  Rect bounds;
  drawable->GetBounds(&bounds);
  const int32_t sides[4] = {bounds.left, bounds.top, bounds.right, bounds.bottom};
  // Cells 1 to 4 receive left, top, right and bottom as the bit patterns of the signed edges.
  for (uint32_t i = 0; i < 4; ++i) args.SetOptionalInt(i + 1, uint32_t(sides[i]));
  return 1;
}

// The drawable's changed mark stays as it was: the canvas still repaints it.
uint32_t NativeDrawDrawableInto(NativeArgs& args) {
  Surface* image = SurfaceAt(args, 0);
  Drawable* drawable = DrawableAt(args, 1);
  // The target is checked first: kFailed for no target, then kNoDrawable for no drawable,
  // otherwise DrawTo's result.
  if (image == nullptr) return kFailed;
  if (drawable == nullptr) return kNoDrawable;
  return uint32_t(drawable->DrawTo(image));
}

// Size and alignment: 0 keeps the left (top) edge, 1 the middle, 2 the
// right (bottom) edge where they were.
bool SetSizeAligned(Drawable* drawable, int32_t width, int32_t height, int32_t horizontal, int32_t vertical) {
  Rect before;
  drawable->GetBounds(&before);
  // Bounds are read before and after the resize because SetDisplaySize can move the left or top
  // edge as well as change the size; the shift below corrects for that.
  const bool resized = drawable->SetDisplaySize(width, height);
  Rect after;
  drawable->GetBounds(&after);
  const auto shift = [](int32_t align, int32_t oldExtent, int32_t newExtent) {
    // grown is the old extent minus the new one. The middle case halves it, truncating toward
    // zero, so a 21-pixel shrink moves by 10.
    const int32_t grown = WrappingMinus(oldExtent, newExtent);
    if (align == 1) return grown / 2;
    return align == 2 ? grown : 0;
  };
  const auto extent = [](int32_t from, int32_t to) { return WrappingMinus(to, from); };
  // dx is the alignment shift plus however far the resize moved the left edge. Example: bounds
  // 100..140 resized to width 20 become 100..120. Horizontal 1 gives 20 / 2 + 0 = 10, placing the
  // drawable at 110..130 with the same middle; horizontal 2 gives 20 and keeps the right edge at
  // 140.
  const int32_t dx = WrappingPlus(shift(horizontal, extent(before.left, before.right), extent(after.left, after.right)),
                                  WrappingMinus(before.left, after.left));
  const int32_t dy = WrappingPlus(shift(vertical, extent(before.top, before.bottom), extent(after.top, after.bottom)),
                                  WrappingMinus(before.top, after.top));
  // MoveBy runs only for a non-zero shift. The result is true if either the resize or the move
  // reported true.
  const bool moved = (dx != 0 || dy != 0) && drawable->MoveBy(dx, dy);
  return resized || moved;
}

bool IsSizedKind(const Drawable* drawable) {
  // Only image sprites and colour boxes can be sized; any other kind, and a null pointer, give
  // false.
  return drawable != nullptr && (drawable->GetDrawableKind() == kImageSpriteKind || drawable->GetDrawableKind() == kColorBoxKind);
}

uint32_t NativeSetDrawableSize(NativeArgs& args) {
  Drawable* drawable = DrawableAt(args, 0);
  const int32_t width = args.Int(1), height = args.Int(2);
  // 0 for an unknown handle or a kind that IsSizedKind turns away, else SetDisplaySize's result
  // without any re-alignment.
  return !IsSizedKind(drawable) || args.Failed() ? 0 : uint32_t(drawable->SetDisplaySize(width, height));
}

uint32_t NativeSetDrawableSizeAligned(NativeArgs& args) {
  Drawable* drawable = DrawableAt(args, 0);
  const int32_t width = args.Int(1), height = args.Int(2), horizontal = args.Int(3), vertical = args.Int(4);
  // Alignment codes other than 1 and 2 keep the left or top edge, as 0 does, since shift returns 0
  // for them.
  if (!IsSizedKind(drawable) || args.Failed()) return 0;
  return SetSizeAligned(drawable, width, height, horizontal, vertical) ? 1 : 0;
}

// --- sprite actions ---------------------------------------------------------------------------------

// Keys of an array: count triples of (a, b, opacity) cells.
bool KeyTriples(NativeArgs& args, uint32_t countCell, uint32_t arrayCell, std::vector<int32_t>& out) {
  const int32_t count = args.Int(countCell);
  const uint32_t address = args.Cell(arrayCell);
  // A non-positive count or a null array gives false without marking failure, so the caller simply
  // returns 0.
  if (args.Failed() || count <= 0 || address == 0) return false;
  // The count is trusted nowhere: keys that would lie past the arena end
  // the step, as a bad address does.
  if (!args.Space().Contains(address, 12ull * uint32_t(count))) {
    args.Fail();
    return false;
  }
  out.resize(size_t(count) * 3);
  // Cells are loaded in address order: a, b and opacity for each key in turn.
  for (size_t i = 0; i < out.size(); ++i) out[i] = int32_t(args.Load(address + uint32_t(i) * 4));
  // A failure in any Load makes the whole read false.
  return !args.Failed();
}

// The action's handle once keyed and started; every other outcome deletes it.
// A running action lets go of its target when the screen device deletes it.
template <class Action, class Keys, class Start>
uint32_t Started(GameScriptHost& host, std::unique_ptr<Action> action, Keys&& keys, Start&& start) {
  // A null action, a non-zero key load or a non-zero start ends here, and the unique_ptr deletes
  // the action when the function returns.
  if (!action || keys(*action) != 0 || start(*action) != 0) return 0;
  // The host starts watching the device's objects before release(). After release() the action is
  // no longer deleted here, and only its handle refers to it.
  host.WatchDrawObjects(ScriptDisplayObjects());
  return action.release()->Handle();
}

SceneObject* SceneObjectAt(NativeArgs& args, uint32_t i) {
  const uint32_t handle = args.Cell(i);
  const DrawObjectManager* objects = ScriptDisplayObjects();
  // The same as DrawableAt, but the lookup goes through GetSceneObject.
  return args.Failed() || objects == nullptr ? nullptr : objects->GetSceneObject(handle);
}

// An action's settings from the cells around its keys: time is the cell of
// the first timing value, first that of the second. With the option cell
// 65535 the rest are the defaults.
std::unique_ptr<SpritePathAction> PathAction(NativeArgs& args, uint32_t time, uint32_t first) {
  const uint32_t duration = args.Cell(time), delay = args.Cell(first);
  const uint8_t flag = args.Byte(first + 1);
  // Without the option cell the action gets easing 0.0, option 1, and 0 for spline, repeat and low
  // priority. Example with time 1 and first 3: duration is cell 1, delay 3, flag 4, option 5,
  // spline 6, easing text 7, repeat 8 and low priority 9.
  if (!args.Given(first + 2)) return std::make_unique<SpritePathAction>(duration, delay, flag, 0.0, 1, 0, 0, 0);
  const uint8_t option = args.Byte(first + 2), spline = args.Flag(first + 3);
  // easing is decimal text held to kCurveDecimals, and 0.0 when the address is null.
  const double easing = DecimalAt(args, first + 4, 0.0, kCurveDecimals);
  const uint8_t repeat = args.Flag(first + 5), lowPriority = args.Flag(first + 6);
  return std::make_unique<SpritePathAction>(duration, delay, flag, easing, option, spline, repeat, lowPriority);
}

uint32_t NativeStartObjectPath(GameScriptHost& host, NativeArgs& args) {
  SceneObject* object = SceneObjectAt(args, 0);
  // A zero keys cell is a null text address, and it gives 0 before any action is built.
  if (object == nullptr || args.Cell(2) == 0) return 0;
  const std::string keys = args.String(2);
  std::unique_ptr<SpritePathAction> action = PathAction(args, 1, 3);
  // A failed read inside PathAction gives 0 here, and the unique_ptr deletes the action that was
  // built.
  if (args.Failed()) return 0;
  return Started(
      host, std::move(action), [&](SpritePathAction& a) { return a.Load(keys.c_str()); },
      [&](SpritePathAction& a) { return a.StartWith(host.ObjectTimers(), object); });
}

uint32_t NativeStartObjectPathKeys(GameScriptHost& host, NativeArgs& args) {
  SceneObject* object = SceneObjectAt(args, 0);
  std::vector<int32_t> keys;
  // Cell 2 is the key count and cell 3 the array address, so the settings start one cell later
  // than in the text form, with first at 4.
  if (object == nullptr || !KeyTriples(args, 2, 3, keys)) return 0;
  std::unique_ptr<SpritePathAction> action = PathAction(args, 1, 4);
  if (args.Failed()) return 0;
  return Started(
      host, std::move(action), [&](SpritePathAction& a) { return a.SetKeys(int32_t(keys.size() / 3), keys.data()); },
      [&](SpritePathAction& a) { return a.StartWith(host.ObjectTimers(), object); });
}

// The size action's settings, as PathAction reads them.
std::unique_ptr<SpriteSizeAction> SizeAction(NativeArgs& args, uint32_t time, uint32_t first) {
  const uint32_t duration = args.Cell(time), delay = args.Cell(first);
  const uint8_t flag = args.Byte(first + 1);
  if (!args.Given(first + 2)) {
    // Without the option cell the defaults are easing 0.0, then 1 for option, word, flag7 and
    // flag8, and 0 for flag10 and flag11.
    return std::make_unique<SpriteSizeAction>(duration, delay, flag, 0.0, 1, 1, 1, 1, 0, 0);
  }
  const uint8_t option = args.Byte(first + 2), word = args.Byte(first + 3);
  const uint8_t flag7 = args.Flag(first + 4), flag8 = args.Flag(first + 5);
  // Counting from first, the cells are delay, flag, option, word, flag7, flag8, easing text,
  // flag10 and flag11. Here easing comes after four byte-sized settings, unlike in PathAction.
  const double easing = DecimalAt(args, first + 6, 0.0, kCurveDecimals);
  const uint8_t flag10 = args.Flag(first + 7), flag11 = args.Flag(first + 8);
  return std::make_unique<SpriteSizeAction>(duration, delay, flag, easing, option, word, flag7, flag8, flag10, flag11);
}

uint32_t NativeStartSpriteSize(GameScriptHost& host, NativeArgs& args) {
  // Only image sprites take a size action; a colour box handle gives 0.
  ImageSprite* sprite = ImageSpriteAt(args, 0);
  if (sprite == nullptr || args.Cell(2) == 0) return 0;
  const std::string keys = args.String(2);
  std::unique_ptr<SpriteSizeAction> action = SizeAction(args, 1, 3);
  if (args.Failed()) return 0;
  return Started(
      host, std::move(action), [&](SpriteSizeAction& a) { return a.Load(keys.c_str()); },
      [&](SpriteSizeAction& a) { return a.Start(host.ObjectTimers(), sprite); });
}

uint32_t NativeStartSpriteSizeKeys(GameScriptHost& host, NativeArgs& args) {
  ImageSprite* sprite = ImageSpriteAt(args, 0);
  std::vector<int32_t> keys;
  // Keys come from the count in cell 2 and the array in cell 3, so the settings start at cell 4.
  if (sprite == nullptr || !KeyTriples(args, 2, 3, keys)) return 0;
  std::unique_ptr<SpriteSizeAction> action = SizeAction(args, 1, 4);
  if (args.Failed()) return 0;
  return Started(
      host, std::move(action), [&](SpriteSizeAction& a) { return a.SetKeys(int32_t(keys.size() / 3), keys.data()); },
      [&](SpriteSizeAction& a) { return a.Start(host.ObjectTimers(), sprite); });
}

uint32_t NativeStartSpriteRotate(GameScriptHost& host, NativeArgs& args) {
  // Only image sprites take a rotate action; a colour box handle gives 0.
  ImageSprite* sprite = ImageSpriteAt(args, 0);
  if (sprite == nullptr || args.Cell(2) == 0) return 0;
  const std::string keys = args.String(2);
  const uint32_t duration = args.Cell(1), delay = args.Cell(3);
  const uint8_t flag = args.Byte(4);
  // The cells are duration 1, key text 2, delay 3 and flag 4. When cell 5 is given they go on with
  // option 5, a flag at 6, easing text at 7 and flags at 8 and 9; otherwise the settings are
  // easing 0.0, then 1, 1, 0 and 0. All these reads come before the failure check below, in
  // whatever order the constructor arguments are evaluated.
  std::unique_ptr<SpriteRotateAction> action =
      !args.Given(5) ? std::make_unique<SpriteRotateAction>(duration, delay, flag, 0.0, 1, 1, 0, 0)
                     : std::make_unique<SpriteRotateAction>(duration, delay, flag, DecimalAt(args, 7, 0.0, kCurveDecimals),
                                                            args.Byte(5), args.Flag(6), args.Flag(8), args.Flag(9));
  if (args.Failed()) return 0;
  return Started(
      host, std::move(action), [&](SpriteRotateAction& a) { return a.Load(keys.c_str()); },
      [&](SpriteRotateAction& a) { return a.Start(host.ObjectTimers(), sprite); });
}

// --- image sprites ------------------------------------------------------------------------------------

uint32_t NativeSetSpriteStretchSize(NativeArgs& args) {
  ImageSprite* sprite = ImageSpriteAt(args, 0);
  const int32_t width = args.Int(1), height = args.Int(2);
  // kNoDrawable for an unknown handle or a colour box, otherwise SetStretchSize's result.
  return sprite == nullptr || args.Failed() ? kNoDrawable : uint32_t(sprite->SetStretchSize(width, height));
}

uint32_t NativeSetSpriteSourceRect(NativeArgs& args) {
  ImageSprite* sprite = ImageSpriteAt(args, 0);
  const auto cells = args.RectAt(1);
  // This native returns kFailed, not kNoDrawable, for an unknown or other-kind handle.
  if (sprite == nullptr || args.Failed()) return kFailed;
  const Rect rect{cells.left, cells.top, cells.right, cells.bottom};
  return uint32_t(sprite->SetSourceRect(&rect));
}

uint32_t NativeSetSpriteSourceOffset(NativeArgs& args) {
  ImageSprite* sprite = ImageSpriteAt(args, 0);
  const int32_t x = args.Int(1), y = args.Int(2);
  // kFailed for an unknown or other-kind handle, else SetSourceOffset's result.
  return sprite == nullptr || args.Failed() ? kFailed : uint32_t(sprite->SetSourceOffset(x, y));
}

uint32_t NativeSetSpriteBlendMode(NativeArgs& args) {
  ImageSprite* sprite = ImageSpriteAt(args, 0);
  const uint8_t mode = args.Byte(1);
  // 0 for an unknown handle. The mode byte goes to SetBlendMode unchanged.
  return sprite == nullptr || args.Failed() ? 0 : uint32_t(sprite->SetBlendMode(mode));
}

// Codes 0 to 4 name a corner or the middle; any other places the centre at
// (x, y).
uint32_t NativeSetSpriteAnchor(NativeArgs& args) {
  ImageSprite* sprite = ImageSpriteAt(args, 0);
  const int32_t code = args.Int(1), x = args.Int(2), y = args.Int(3);
  if (sprite == nullptr || args.Failed()) return 0;
  const bool named = code >= 0 && code <= 4;
  // A named code is passed with a zero point, so x and y are ignored for it. Example: code 9 at
  // (30, 40) calls SetAnchor(-1, 30, 40), while code 2 calls SetAnchor(2, 0, 0).
  return sprite->SetAnchor(named ? code : -1, named ? 0 : x, named ? 0 : y) ? 1 : 0;
}

uint32_t NativeSetSpriteRotation(NativeArgs& args) {
  ImageSprite* sprite = ImageSpriteAt(args, 0);
  const int32_t angle = args.Int(1);
  // The scale is decimal text held to kScaleDecimals, or 1.0 for a null address. It is read before
  // the check, so a failed read of it also gives 0.
  const double scale = DecimalAt(args, 2, 1.0, kScaleDecimals);
  return sprite == nullptr || args.Failed() ? 0 : uint32_t(sprite->SetRotation(angle, scale));
}

uint32_t NativeReserveSpriteRotation(NativeArgs& args) {
  ImageSprite* sprite = ImageSpriteAt(args, 0);
  const double scale = DecimalAt(args, 1, 1.0, kScaleDecimals);
  // kNoDrawable for an unknown handle, else ReserveRotationBuffer's result for that scale.
  return sprite == nullptr || args.Failed() ? kNoDrawable : uint32_t(sprite->ReserveRotationBuffer(scale));
}

uint32_t NativeFreeSpriteCopy(NativeArgs& args) {
  ImageSprite* sprite = ImageSpriteAt(args, 0);
  // 1 once the sprite resolves, whatever FreeOwnedCopy did.
  if (sprite == nullptr) return 0;
  sprite->FreeOwnedCopy();
  return 1;
}

// Left -1 swaps the picture under the same layout; 65535 shows the whole
// picture; else the rectangle. The sprite stays where it is.
uint32_t NativeSetSpriteImage(NativeArgs& args) {
  ImageSprite* sprite = ImageSpriteAt(args, 0);
  Surface* image = SurfaceAt(args, 1);
  // left is the same cell 2 that OptionalRect(2) starts at, so the -1 test and the rectangle read
  // the same argument.
  const int32_t left = args.Int(2);
  const auto cells = args.OptionalRect(2);
  if (args.Failed() || sprite == nullptr) return kFailed;
  // kFailed for an unknown sprite and kNoDrawable for an image that does not resolve.
  if (image == nullptr) return kNoDrawable;
  if (left == -1) return uint32_t(sprite->ReplaceSurface(image));
  // The current position is passed back to SetImage so that the new picture does not move the
  // sprite.
  const int32_t x = sprite->GetX(), y = sprite->GetY();
  if (!cells) return uint32_t(sprite->SetImage(image, nullptr, x, y));
  const Rect rect{cells->left, cells->top, cells->right, cells->bottom};
  return uint32_t(sprite->SetImage(image, &rect, x, y));
}

uint32_t NativeSetSpriteOption(NativeArgs& args) {
  ImageSprite* sprite = ImageSpriteAt(args, 0);
  const uint8_t flag = args.Byte(1);
  // 0 for an unknown handle, else SetOptionFlag's result.
  return sprite == nullptr || args.Failed() ? 0 : uint32_t(sprite->SetOptionFlag(flag));
}

// --- colour boxes -----------------------------------------------------------------------------------------

uint32_t NativeSetColorBoxColor(NativeArgs& args) {
  ColorBox* box = ColorBoxAt(args, 0);
  const uint32_t colour = args.Cell(1);
  // ColorBoxAt turns away image sprites, so the colour box natives return 0 for them just as for
  // unknown handles.
  return box == nullptr || args.Failed() ? 0 : uint32_t(box->SetColor(colour));
}

uint32_t NativeSetColorBoxSize(NativeArgs& args) {
  ColorBox* box = ColorBoxAt(args, 0);
  const int32_t width = args.Int(1), height = args.Int(2);
  // 0 for an unknown handle or an image sprite, else SetSize's result.
  return box == nullptr || args.Failed() ? 0 : uint32_t(box->SetSize(width, height));
}

uint32_t NativeSetColorBoxSizeAndPosition(NativeArgs& args) {
  ColorBox* box = ColorBoxAt(args, 0);
  const int32_t width = args.Int(1), height = args.Int(2), x = args.Int(3), y = args.Int(4);
  // Size and position change in a single SetSizeAndPosition call rather than two.
  return box == nullptr || args.Failed() ? 0 : uint32_t(box->SetSizeAndPosition(width, height, x, y));
}

}  // namespace

void BindSpriteNatives(NativeBinder& binder) {
  // The lambdas below capture host by reference, so the host must outlive every native bound here.
  GameScriptHost& host = binder.Host();
  binder.Bind(399, NativeCreateImageSprite);
  binder.Bind(400, NativeCopyImageSprite);
  binder.Bind(401, NativeCreateColorBoxSprite);
  binder.Bind(402, NativeDeleteAllSprites);
  binder.Bind(403, NativeSetSpriteGroupId);
  binder.Bind(404, NativeDeleteSpriteGroup);
  binder.Bind(405, NativeDeleteSprite);
  // Natives 406 and 407 share AddToCanvas, and 407 adds after equal orders.
  binder.Bind(406, [](NativeArgs& args) { return AddToCanvas(args, false); });
  binder.Bind(407, [](NativeArgs& args) { return AddToCanvas(args, true); });
  binder.Bind(408, NativeRemoveFromCanvas);
  binder.Bind(409, NativeRemoveOrderFromCanvas);
  binder.Bind(410, NativeRemoveMatchingFromCanvas);
  // Natives 411 and 412 share SetCanvasOrder in the same way.
  binder.Bind(411, [](NativeArgs& args) { return SetCanvasOrder(args, false); });
  binder.Bind(412, [](NativeArgs& args) { return SetCanvasOrder(args, true); });
  binder.Bind(413, NativeClearCanvas);
  binder.Bind(414, NativeSetCanvasVisibleWhere);
  binder.Bind(415, NativeSetCanvasBackgroundImage);
  binder.Bind(416, NativeSetCanvasBackgroundColor);
  binder.Bind(417, NativeSetCanvasBackgroundOffset);
  binder.Bind(418, NativeSetCanvasBackgroundStretch);
  binder.Bind(419, NativeSetCanvasBackgroundPivot);
  binder.Bind(420, NativeSetCanvasBackgroundRotation);
  binder.Bind(421, NativeGetCanvasBackground);
  binder.Bind(422, NativeMarkCanvasChanged);
  binder.Bind(423, NativeAddCanvasDirtyRect);
  binder.Bind(424, NativeSetCanvasFullRedraw);
  binder.Bind(425, NativeRenderCanvas);
  binder.Bind(426, NativeRenderCanvasInto);
  binder.Bind(427, NativeSetCanvasListsHidden);
  binder.Bind(428, NativeSetCanvasSkipBackground);
  binder.Bind(429, NativeSetCompositorSwitch);
  binder.Bind(430, NativeSetDrawableVisible);
  binder.Bind(431, NativeGetDrawableState);
  binder.Bind(432, NativeMarkDrawableChanged);
  binder.Bind(433, NativeDrawableRectVisible);
  binder.Bind(434, NativeSetDrawableMode);
  binder.Bind(435, NativeSetDrawableAlpha);
  // Native number 436 is not bound here.
  binder.Bind(437, NativeSetDrawableTag);
  binder.Bind(438, NativeMoveDrawable);
  binder.Bind(439, NativeHitTestDrawable);
  binder.Bind(440, NativeDrawablesOverlap);
  binder.Bind(441, NativeGetDrawableBounds);
  binder.Bind(442, NativeDrawDrawableInto);
  binder.Bind(443, [&host](NativeArgs& args) { return NativeStartObjectPath(host, args); });
  binder.Bind(444, [&host](NativeArgs& args) { return NativeStartObjectPathKeys(host, args); });
  binder.Bind(445, [&host](NativeArgs& args) { return NativeStartSpriteSize(host, args); });
  binder.Bind(446, [&host](NativeArgs& args) { return NativeStartSpriteSizeKeys(host, args); });
  binder.Bind(447, [&host](NativeArgs& args) { return NativeStartSpriteRotate(host, args); });
  binder.Bind(448, NativeSetDrawableSize);
  binder.Bind(449, NativeSetDrawableSizeAligned);
  binder.Bind(450, NativeSetSpriteStretchSize);
  binder.Bind(451, NativeSetSpriteSourceRect);
  binder.Bind(452, NativeSetSpriteSourceOffset);
  binder.Bind(453, NativeSetSpriteBlendMode);
  binder.Bind(454, NativeSetSpriteAnchor);
  binder.Bind(455, NativeSetSpriteRotation);
  binder.Bind(456, NativeReserveSpriteRotation);
  binder.Bind(457, NativeFreeSpriteCopy);
  binder.Bind(458, NativeSetSpriteImage);
  binder.Bind(459, NativeSetSpriteOption);
  binder.Bind(460, NativeSetColorBoxColor);
  binder.Bind(461, NativeSetColorBoxSize);
  binder.Bind(462, NativeSetColorBoxSizeAndPosition);
}

}  // namespace orrivel
