// Natives 163 to 218: the screen device's fonts and text drawing into
// pictures, the installed font faces, a few screen settings and the group
// id of new display objects, the image-loader cache and plug-ins, control
// of running per-frame tasks by handle or type, and the named layer
// actions. Each native reads its cells, resolves its object (a stale or
// foreign handle finds nothing and gets the row's failure value) and calls
// one operation of the subsystem that owns it.
#include <algorithm>
#include <cstring>
#include <string>

#include "base/HandleSpace.h"
#include "base/TimerList.h"
#include "display/DisplayScreenDevice.h"
#include "effect/LayerAction.h"
#include "effect/LayerHost.h"
#include "effect/LayerActionLife.h"
#include "natives/AppNativePort.h"
#include "natives/CanvasLayerObject.h"
#include "natives/DisplayObjectArguments.h"
#include "natives/EngineServices.h"
#include "natives/GameScriptHost.h"
#include "natives/NativeBinder.h"
#include "natives/ScriptCellWindow.h"
#include "natives/ScriptTextFormat.h"
#include "raster/Surface.h"
#include "resource/DcpManager.h"
#include "resource/ImageLoaderManager.h"
#include "scene/CanvasDrawObject.h"
#include "text/FontFaceList.h"
#include "text/GdiFont.h"
#include "text/OutlineFont.h"
#include "text/SurfaceText.h"

namespace orrivel {

namespace {

// Every native here follows one pattern: read its cells, stop on args.Failed() or a missing
// subsystem with that row's failure value, then make one call. The small With… and StoreIn…
// templates hold that pattern for fonts, the display, the image loaders and the timer list.
// BindFontsAndScreenNatives ties each number to its body. Native 190 fills one face list that
// lives for the whole run, and natives 191 and 192 index into whatever 190 listed last. Natives
// that take script arguments pass a ScriptCellWindow over the remaining cells to the callee.
constexpr uint32_t kFailed = uint32_t(-1);
// Reaches the script as 0xFFFFFFFE. Natives 178, 179, 181 and 182 answer it for a font of the
// other kind. Native 205 answers it when there is no loader manager or no usable assist.
constexpr uint32_t kWrongKind = uint32_t(-2);
// Byte cap for several name strings, not only face names: it also limits cached-image names,
// plug-in library names and plug-in folders.
constexpr size_t kFaceNameBytes = 260;
// Native 186 formats into 512 bytes, terminator included.
constexpr size_t kFormattedTextBytes = 511;

// --- fonts -----------------------------------------------------------------------------------

Font* FontAt(NativeArgs& args, uint32_t i) {
  const uint32_t handle = args.Cell(i);
  DrawObjectManager* objects = ScriptDisplayObjects();
  // A zero handle or a missing display-object manager yields null without any lookup. Otherwise
  // the manager alone decides whether the handle still names a font.
  return objects != nullptr && handle != 0 ? objects->GetFont(handle) : nullptr;
}

// Narrows FontAt to outline fonts, so a device font is handled by callers exactly like a missing
// font.
OutlineFont* OutlineFontAt(NativeArgs& args, uint32_t i) {
  Font* font = FontAt(args, i);
  return font != nullptr && font->GetKind() == kFontKindOutline ? static_cast<OutlineFont*>(font) : nullptr;
}

// Shared body of natives 164 and 165. It reads the face from cell 0 and the height from cell 1,
// then lets make create the font. It answers the handle written to out only when make returns 0,
// and answers 0 on every failure.
template <class Make>
uint32_t CreatedFont(NativeArgs& args, Make&& make) {
  const std::string face = args.String(0, kFaceNameBytes);
  const int32_t height = args.Int(1);
  DrawObjectManager* objects = ScriptDisplayObjects();
  // One Failed check covers both cell reads above it.
  if (objects == nullptr || args.Failed()) return 0;
  uint32_t out = 0;
  return make(*objects, &out, face.c_str(), height) == 0 ? out : 0;
}

// Answers 0 whether or not a manager exists, so the script cannot tell the two apart.
uint32_t NativeDeleteAllFonts(NativeArgs&) {
  DrawObjectManager* objects = ScriptDisplayObjects();
  if (objects == nullptr) return 0;
  objects->DeleteAllFonts();
  return 0;
}

// Cell 0 names a script variable that holds the font handle, not the handle itself. It answers -1
// on a failed read, 2 with no manager, or RemoveFont's own code.
uint32_t NativeDeleteFont(NativeArgs& args) {
  const uint32_t variable = args.Cell(0);
  uint32_t handle = args.Load(variable);
  DrawObjectManager* objects = ScriptDisplayObjects();
  if (args.Failed()) return kFailed;
  if (objects == nullptr) return 2;
  const int code = objects->RemoveFont(&handle);
  // Only a removal answering 0 clears the script's variable; any other code leaves the handle in
  // it.
  if (code == 0) args.Store(variable, 0);
  return uint32_t(code);
}

// Answers 1 once the font becomes the default, or 0 when cell 0 names no font.
uint32_t NativeSetDefaultTextFont(NativeArgs& args) {
  Font* font = FontAt(args, 0);
  if (font == nullptr) return 0;
  SetDefaultFont(font);
  return 1;
}

// A font operation answering its own code; -1 without a font.
template <class Apply>
uint32_t WithFont(NativeArgs& args, Apply&& apply) {
  Font* font = FontAt(args, 0);
  if (font == nullptr || args.Failed()) return kFailed;
  // The operation's int code is passed on bit for bit, so a negative code reaches the script as a
  // large unsigned value.
  return uint32_t(apply(*font));
}

// A field store answering 1; 0 without a font.
template <class Apply>
uint32_t StoreInFont(NativeArgs& args, Apply&& apply) {
  Font* font = FontAt(args, 0);
  if (font == nullptr || args.Failed()) return 0;
  apply(*font);
  return 1;
}

// Device fonts take the mode and the color through SetBackground. Outline fonts store only the
// color, and the mode byte is dropped. A font of any other kind is left unchanged, yet the native
// still answers 1.
uint32_t NativeSetFontBackground(NativeArgs& args) {
  // All four bytes are read before StoreInFont runs its Failed check, so a bad cell here still
  // yields 0.
  const uint8_t mode = args.Byte(1), r = args.Byte(2), g = args.Byte(3), b = args.Byte(4);
  return StoreInFont(args, [&](Font& font) {
    if (font.GetKind() == kFontKindDevice) {
      font.SetBackground(mode, r, g, b);
    } else if (font.GetKind() == kFontKindOutline) {
      font.backgroundRed = r;
      font.backgroundGreen = g;
      font.backgroundBlue = b;
    }
  });
}

// Natives 178 and 179 act on device fonts only and answer the code of
// making the font again.
template <class Apply>
uint32_t WithDeviceFont(NativeArgs& args, Apply&& apply) {
  Font* font = FontAt(args, 0);
  if (font == nullptr || args.Failed()) return kFailed;
  // A missing font answers -1 before the kind is checked, so -2 always means the font exists.
  if (font->GetKind() != kFontKindDevice) return kWrongKind;
  return uint32_t(apply(*font));
}

// Answers 0 for a missing font or any font that is not an outline font. The count comes from a
// 16-bit cell.
uint32_t NativeSetGlyphCacheLimit(NativeArgs& args) {
  OutlineFont* font = OutlineFontAt(args, 0);
  const uint16_t count = args.Word16(1);
  if (font == nullptr || args.Failed()) return 0;
  font->Cache().SetCapacity(count);
  return 1;
}

uint32_t NativeLoadPictureGlyphs(NativeArgs& args) {
  Font* font = FontAt(args, 0);
  if (font == nullptr || args.Failed()) return kFailed;
  if (font->GetKind() != kFontKindOutline) return kWrongKind;
  // A zero cell 1 means no picture name, and null is passed instead of reading a string.
  const bool named = args.Cell(1) != 0;
  const std::string name = named ? args.String(1, kFaceNameBytes) : std::string();
  const int32_t count = args.Int(2), cellWidth = args.Int(3), cellHeight = args.Int(4);
  const uint8_t which = args.Byte(5);
  // This second check covers cells 1 to 5, all read after the first check.
  if (args.Failed()) return kFailed;
  return uint32_t(static_cast<OutlineFont*>(font)->LoadPictureGlyphs(named ? name.c_str() : nullptr, count, cellWidth,
                                                                      cellHeight, which));
}

// Uses the same -1 then -2 order as WithDeviceFont, but for outline fonts. The top and bottom
// colors go through as raw cells.
uint32_t NativeSetFontGradient(NativeArgs& args) {
  Font* font = FontAt(args, 0);
  const uint8_t on = args.Byte(1);
  const uint32_t top = args.Cell(2), bottom = args.Cell(3);
  if (font == nullptr || args.Failed()) return kFailed;
  if (font->GetKind() != kFontKindOutline) return kWrongKind;
  return uint32_t(static_cast<OutlineFont*>(font)->SetGradient(on, top, bottom, 1));
}

// Answers 0 for a missing or non-outline font, or 1 after the edge is stored.
uint32_t NativeSetFontEdge(NativeArgs& args) {
  OutlineFont* font = OutlineFontAt(args, 0);
  const int32_t strength = args.Int(1), width = args.Int(2);
  if (font == nullptr || args.Failed()) return 0;
  font->SetEdge(strength, width);
  return 1;
}

// Measures with the effect included. The lines measured; the outputs are
// written only when that is not 0.
struct Measure {
  // The value -1 means no measurement ran, because the font was missing or a read failed. Both
  // measuring natives pass it straight back.
  int lines = -1;
  Size size{};
  // Offsets MeasureText reports along with the size; they are written to cell 4 and cell 5 only by
  // native 184.
  int32_t left = 0;
  int32_t top = 0;
};
Measure MeasureAt(NativeArgs& args) {
  Measure m;
  Font* font = FontAt(args, 0);
  if (font == nullptr || args.Failed()) return m;
  // A zero text cell is measured as null text, not as an empty string. The cell is tested again at
  // the call to choose null.
  const std::string text = args.Cell(1) != 0 ? args.String(1) : std::string();
  if (args.Failed()) return m;
  m.lines = font->MeasureText(args.Cell(1) != 0 ? text.c_str() : nullptr, &m.size, &m.left, &m.top, true, nullptr);
  return m;
}

uint32_t NativeMeasureText(NativeArgs& args) {
  const Measure m = MeasureAt(args);
  if (m.lines == -1) return kFailed;
  // Nothing is written when no lines were measured. Otherwise cells 2 to 5 get width, height, left
  // and top.
  if (m.lines != 0) {
    args.SetOptionalInt(2, uint32_t(m.size.width));
    args.SetOptionalInt(3, uint32_t(m.size.height));
    args.SetOptionalInt(4, uint32_t(m.left));
    args.SetOptionalInt(5, uint32_t(m.top));
  }
  return uint32_t(m.lines);
}

// Rotates a box at the origin with the measured size. It reports the rotated box's extent and its
// left/top, not MeasureText's offsets. For example, bounds with left -5 and right 15 give width 20
// and left -5.
uint32_t NativeMeasureRotatedText(NativeArgs& args) {
  const Measure m = MeasureAt(args);
  if (m.lines == -1) return kFailed;
  if (m.lines != 0) {
    Rect bounds;
    // The lookup is repeated here; a line count other than -1 means MeasureAt already found a font
    // for the same cell.
    FontAt(args, 0)->GetRotatedBounds(&bounds, 0, 0, m.size.width, m.size.height);
    args.SetOptionalInt(2, uint32_t(bounds.right - bounds.left));
    args.SetOptionalInt(3, uint32_t(bounds.bottom - bounds.top));
    args.SetOptionalInt(4, uint32_t(bounds.left));
    args.SetOptionalInt(5, uint32_t(bounds.top));
  }
  return uint32_t(m.lines);
}

// --- text drawing ----------------------------------------------------------------------------

using SurfaceTextDraw = int (Surface::*)(int32_t, int32_t, const char*, Font*);

// Cells: image, x, y, text, font (0: the default text font).
uint32_t DrawTextWith(NativeArgs& args, SurfaceTextDraw draw) {
  Surface* surface = GetObjectSurface(args.Cell(0));
  const int32_t x = args.Int(1), y = args.Int(2);
  if (surface == nullptr || args.Failed()) return kFailed;
  // A zero text cell draws an empty string. MeasureAt instead passes null for the same cell.
  const std::string text = args.Cell(3) != 0 ? args.String(3) : std::string();
  const uint32_t fontHandle = args.Cell(4);
  if (args.Failed()) return kFailed;
  // A null font tells the surface call to use the default text font.
  Font* font = nullptr;
  if (fontHandle != 0) {
    font = ScriptDisplayObjects()->GetFont(fontHandle);
    // A handle that names no font draws nothing rather than falling back
    // to the default: the drawing's own "no font" answer.
    if (font == nullptr) return 2;
  }
  // The surface call's own code is passed back unchanged.
  return uint32_t((surface->*draw)(x, y, text.c_str(), font));
}

// Cell 3 holds a format string whose values start at cell 4. An empty result from FormatScriptText
// answers -1.
uint32_t NativeDrawFormattedText(NativeArgs& args) {
  Surface* surface = GetObjectSurface(args.Cell(0));
  const int32_t x = args.Int(1), y = args.Int(2);
  if (surface == nullptr || args.Failed()) return kFailed;
  const std::string format = args.String(3);
  if (args.Failed()) return kFailed;
  std::optional<std::string> text = FormatScriptText(args, format, 4);
  if (!text) return kFailed;
  // The result is cut to the length CharBoundary picks within 511 bytes, keeping room for the
  // terminator.
  text->resize(CharBoundary(*text, kFormattedTextBytes));
  // Always drawn with the device text call and no font object, the same as native 187 with a zero
  // font cell.
  return uint32_t(surface->DrawGdiText(x, y, text->c_str(), nullptr));
}

// --- installed font faces --------------------------------------------------------------------

// The faces native 190 last listed, held for the whole run.
FontFaceList& FaceList() {
  // A function-local static, made on first use. Indices given to natives 191 and 192 refer to the
  // listing that native 190 made last.
  static FontFaceList list;
  return list;
}

// The charset is taken as given: 0 is a charset of its own (the Latin
// faces), not "none asked for".
uint32_t NativeEnumFontFaces(NativeArgs& args) {
  const uint8_t flags = args.Byte(0);
  const uint8_t charSet = args.Byte(1);
  if (args.Failed()) return 0;
  // EnumFontFaces's answer is returned as given.
  return uint32_t(FaceList().EnumFontFaces(flags, charSet));
}

const LogFont* FaceAt(NativeArgs& args) {
  const uint32_t index = args.Cell(0);
  const auto& faces = FaceList().Faces();
  // An index of -1 from the script is a huge unsigned value and simply falls out of range, like
  // any other index past the end.
  return !args.Failed() && index < faces.size() ? &faces[index] : nullptr;
}

std::string FaceName(const LogFont& face) {
  // The stored name may fill the array with no terminator, so strnlen is bounded by the array's
  // size.
  return std::string(face.faceName, strnlen(face.faceName, sizeof face.faceName));
}

uint32_t NativeGetFontFaceName(NativeArgs& args) {
  const LogFont* face = FaceAt(args);
  // Cell 1 is written either way, with an empty string when no face matches.
  args.WriteText(1, face != nullptr ? FaceName(*face) : std::string());
  return face != nullptr ? 1 : 0;
}

uint32_t NativeGetFontFaceNamePointer(GameScriptHost& host, NativeArgs& args) {
  const LogFont* face = FaceAt(args);
  // The name goes to the script as a host-held string under the given label. The native answers 0
  // when no face matches.
  return face != nullptr ? host.HostString("font face name", FaceName(*face)) : 0;
}

// --- screen settings -------------------------------------------------------------------------

template <class Apply>
uint32_t WithDisplay(Apply&& apply) {
  // With no current screen every screen native answers 0. For the natives whose body also returns
  // 0, that hides whether anything happened.
  if (DisplayScreenDevice* display = CurrentDisplayScreen()) return uint32_t(apply(*display));
  return 0;
}

uint32_t NativeSetBackgroundColor(NativeArgs& args) {
  const uint8_t r = args.Byte(0), g = args.Byte(1), b = args.Byte(2);
  if (args.Failed()) return 0;
  return WithDisplay([&](DisplayScreenDevice& d) {
    d.SetBackgroundColor(r, g, b);
    return 0;
  });
}

// SetImageGroupId's answer is returned.
uint32_t NativeSetGroupId(NativeArgs& args) {
  const uint32_t id = args.Cell(0);
  if (args.Failed()) return 0;
  return WithDisplay([&](DisplayScreenDevice& d) { return d.SetImageGroupId(id); });
}

uint32_t NativeDeleteGroup(NativeArgs& args) {
  const uint32_t group = args.Cell(0), flags = args.Cell(1);
  if (args.Failed()) return 0;
  return WithDisplay([&](DisplayScreenDevice& d) {
    // Cell 1 is passed as flags for the device to interpret.
    d.DeleteByGroup(group, flags);
    return 0;
  });
}

uint32_t NativeGetScaledPictureRect(NativeArgs& args) {
  DisplayScreenDevice* display = CurrentDisplayScreen();
  // Only a scaled display reports a rectangle; otherwise cells 0 to 3 are left untouched.
  if (display == nullptr || !display->Scaled()) return 0;
  const Rect placed = display->PlacedRect();
  args.SetOptionalInt(0, uint32_t(placed.left));
  args.SetOptionalInt(1, uint32_t(placed.top));
  args.SetOptionalInt(2, uint32_t(placed.right));
  // Cells 2 and 3 receive the right and bottom edges, not a width and height.
  args.SetOptionalInt(3, uint32_t(placed.bottom));
  return 1;
}

// --- the image loaders -----------------------------------------------------------------------

// Below -1 the size comes from the image-cache setting: the byte minus 1,
// times 4 when positive (so byte 0 asks for the choice by memory).
int32_t CacheLimitFor(int32_t size) {
  if (size >= -1) return size;
  const int32_t fromSetting = int32_t(AppPort().boot[10]) - 1;
  // Worked values: with boot byte 3 a size of -5 becomes (3-1)*4 = 8. Byte 1 gives 0, and byte 0
  // gives -1.
  return fromSetting > 0 ? fromSetting * 4 : fromSetting;
}

template <class Apply>
uint32_t WithLoaders(uint32_t none, Apply&& apply) {
  // The value none is each row's answer when Surface has no loader manager. It is 0 for natives
  // 200 and 204, 1 for 201, and -1 for 202 and 203.
  if (ImageLoaderManager* loaders = Surface::LoaderManager()) return uint32_t(apply(*loaders));
  return none;
}

uint32_t NativeSetImageCacheLimit(NativeArgs& args) {
  // The limit is derived before the Failed check, but the result is discarded when the read
  // failed.
  const int32_t size = CacheLimitFor(args.Int(0));
  if (args.Failed()) return 0;
  return WithLoaders(0, [&](ImageLoaderManager& m) {
    m.SetCacheLimit(size);
    return 0;
  });
}

uint32_t NativeReleaseCachedImage(NativeArgs& args) {
  const std::string name = args.String(0, kFaceNameBytes);
  if (args.Failed()) return kFailed;
  // ReleaseCachedImage's code is passed back; with no loader manager the native answers 1.
  return WithLoaders(1, [&](ImageLoaderManager& m) { return m.ReleaseCachedImage(name); });
}

uint32_t NativeUnloadImageLoaderPlugins(NativeArgs& args) {
  // An id of -1 selects every plug-in; any other id selects one plug-in.
  const int32_t id = args.Int(0);
  if (args.Failed()) return 0;
  return WithLoaders(0, [&](ImageLoaderManager& m) {
    // "All" means the plug-ins: without the engine's own decoders no
    // picture of the game's own formats would load again.
    if (id == -1) {
      m.UnloadPlugins();
    } else {
      m.UnloadPlugin(id);
    }
    return 0;
  });
}

// The loader's second assist entry takes a pointer to cells and answers a
// 32-bit value.
using LoaderAssist = int32_t (*)(uint32_t* cells);

// Answers -2 when there is no loader manager, a read failed, or no record fits. Otherwise it
// answers the assist's 32-bit value.
uint32_t NativeCallImageLoaderAssist(NativeArgs& args) {
  const int32_t type = args.Int(0);
  ImageLoaderManager* loaders = Surface::LoaderManager();
  if (loaders == nullptr || args.Failed()) return kWrongKind;
  const auto& records = loaders->Records();
  // Takes the first record, in Records order, that has the type and a second assist entry. Records
  // of the type without one are passed over.
  const auto found = std::find_if(records.begin(), records.end(), [&](const PictureDecoderRecord& r) {
    return r.type == type && r.assist2 != nullptr;
  });
  if (found == records.end()) return kWrongKind;
  // The assist sees the script's cells from cell 1 onward as one array.
  ScriptCellWindow cells(args, 1);
  const int32_t result = reinterpret_cast<LoaderAssist>(found->assist2)(cells.Cells());
  // Writes the cells back after the call, so values the assist changed reach the script.
  cells.CopyBack();
  return uint32_t(result);
}

// --- tasks -----------------------------------------------------------------------------------

template <class Apply>
uint32_t WithTasks(GameScriptHost& host, NativeArgs& args, Apply&& apply) {
  // Cell 0 is a task handle for some rows and a task type for others. There is no timer list or
  // the read failed: the answer is 0.
  const uint32_t cell = args.Cell(0);
  TimerList* list = host.ObjectTimers();
  if (list == nullptr || args.Failed()) return 0;
  return uint32_t(apply(*list, cell));
}

uint32_t NativeStopTask(GameScriptHost& host, NativeArgs& args) {
  const uint32_t variable = args.Cell(0);
  // As in native 166, cell 0 names a variable holding the handle.
  uint32_t handle = args.Load(variable);
  if (args.Failed()) return 0;
  // The variable is cleared whether or not the task is still there.
  args.Store(variable, 0);
  // StopTimerTaskByHandle receives a local copy of the handle, so it cannot touch the script
  // variable that was already cleared.
  return StopTimerTaskByHandle(host.ObjectTimers(), &handle) ? 1 : 0;
}

// --- layer actions ---------------------------------------------------------------------------

// The listed layer action with the handle, or null. The handle is looked up
// in the handle space like every other object a script names (a forged or
// stale one names nothing), then must still be on the script's list.
LayerAction* ActionOf(GameScriptHost& host, uint32_t handle) {
  TimerList* list = host.ObjectTimers();
  if (list == nullptr || handle == 0) return nullptr;
  // The HandleFamily check is what makes the static_cast to TimedTask fit the object found.
  auto* named = static_cast<TimedTask*>(HandleSpace::Process().Find(handle, HandleFamily::TimedTask));
  if (named == nullptr) return nullptr;
  // A handle-space match is not enough on its own. The task must also be in this script's timer
  // list and not finished. The dynamic_cast then gives null for a listed task that is not a layer
  // action.
  for (TimedTask* task : list->Tasks()) {
    if (task == named && !task->IsFinished()) return dynamic_cast<LayerAction*>(task);
  }
  return nullptr;
}

// Byte cap for the action names read by natives 215 and 218.
constexpr size_t kActionNameBytes = 64;

// The category of the action registered under the name; -1 when none.
int32_t CategoryOf(DcpManager& registry, const std::string& name) {
  DcpObject* probe = registry.GetObject(name);
  if (probe == nullptr) return -1;
  // A registered object that is not a layer action counts as having no category.
  const auto* action = dynamic_cast<const LayerAction*>(probe);
  const int32_t category = action != nullptr ? action->GetCategory() : -1;
  // The object GetObject answered is released on every path once it was found, after its category
  // was read.
  probe->Release();
  return category;
}

// Cell 0 is the canvas object, cell 1 the action name, and the action's own arguments start at
// cell 2. It answers the new task's handle, or 0.
uint32_t NativeStartLayerAction(GameScriptHost& host, NativeArgs& args) {
  CanvasDrawObject* canvas = GetCanvasPart(args.Cell(0));
  if (canvas == nullptr || args.Failed()) return 0;
  const std::string name = args.String(1, kActionNameBytes);
  DcpManager* registry = host.Actions();
  if (args.Failed() || registry == nullptr) return 0;
  ScriptCellWindow cells(args, 2);
  // Boot byte 15 switches the lowered priority of long effects off.
  const bool lowPriorityOff = AppPort().boot[15] != 0;
  // The background actions take the canvas as their layer (and keep only
  // its sprite canvas); every other action the canvas image itself (the
  // overlay effects, which want the frame, refuse it).
  CanvasLayerObject layer(*canvas, GetObjectImage(ScriptDisplayObjects(), args.Cell(0))->GetKind());
  // An unknown name has category -1 and so takes the canvas path. CreateLayerAction then refuses
  // or accepts the name.
  const ObjectArgument target = CategoryOf(*registry, name) == LayerAction::kBackgroundCategory
                                    ? ObjectArgument(static_cast<BackgroundLayer*>(&layer))
                                    : ObjectArgument(canvas);
  TimedTask* slot = nullptr;
  // Any answer other than kActionCreated gives 0. The new task is placed on the script's timer
  // list passed here.
  if (CreateLayerAction(*registry, &slot, name, host.ObjectTimers(), target, cells.Arguments(), lowPriorityOff) !=
      kActionCreated) {
    return 0;
  }
  // The script holds the action by its handle alone; no slot outlives this call.
  slot->SetOwnerSlot(nullptr);
  return slot->Handle();
}

using ActionRequest = int32_t (LayerAction::*)(const ObjectArguments&);

// Shared body of natives 216 and 217. It answers -1 when cell 0 names no live layer action on this
// script's list, and otherwise passes cells from 1 on to the chosen request.
uint32_t AskLayerAction(GameScriptHost& host, NativeArgs& args, ActionRequest request) {
  const uint32_t handle = args.Cell(0);
  if (args.Failed()) return kFailed;
  LayerAction* action = ActionOf(host, handle);
  if (action == nullptr) return kFailed;
  ScriptCellWindow cells(args, 1);
  return uint32_t((action->*request)(cells.Arguments()));
}

uint32_t NativeCallLayerActionAssist(GameScriptHost& host, NativeArgs& args) {
  const std::string name = args.String(0, kActionNameBytes);
  DcpManager* registry = host.Actions();
  if (args.Failed() || registry == nullptr) return kFailed;
  // The assist is found by the action's registered name, with no running action needed. A name
  // without one answers -1.
  CallbackAssistFunc2 assist = registry->FindCallbackAssist2(name);
  if (assist == nullptr) return kFailed;
  ScriptCellWindow cells(args, 1);
  return uint32_t(assist(cells.Arguments()));
}

}  // namespace

// The lambdas that capture host keep a reference to binder.Host(), so that object must outlive
// every call of natives 192, 202, 203 and 208 to 218.
void BindFontsAndScreenNatives(NativeBinder& binder) {
  GameScriptHost& host = binder.Host();
  binder.Bind(163, NativeDeleteAllFonts);
  binder.Bind(164, [](NativeArgs& args) {
    return CreatedFont(args, [](DrawObjectManager& m, uint32_t* out, const char* face, int32_t height) {
      return m.CreateGdiFont(out, face, height);
    });
  });
  binder.Bind(165, [](NativeArgs& args) {
    return CreatedFont(args, [](DrawObjectManager& m, uint32_t* out, const char* face, int32_t height) {
      return m.CreateOutlineFont(out, face, height);
    });
  });
  binder.Bind(166, NativeDeleteFont);
  binder.Bind(167, NativeSetDefaultTextFont);
  binder.Bind(168, [](NativeArgs& args) {
    // The face is read before WithFont resolves the font. A failed read is still caught by
    // WithFont's Failed check.
    const std::string face = args.String(1, kFaceNameBytes);
    return WithFont(args, [&](Font& f) { return f.SetFaceName(face.c_str()); });
  });
  binder.Bind(169, [](NativeArgs& args) {
    const int32_t height = args.Int(1);
    return WithFont(args, [&](Font& f) { return f.SetHeight(height); });
  });
  binder.Bind(170, [](NativeArgs& args) {
    const uint8_t bold = args.Byte(1);
    const int32_t italic = args.Int(2);
    return WithFont(args, [&](Font& f) { return f.SetBoldItalic(bold, italic); });
  });
  binder.Bind(171, [](NativeArgs& args) {
    const int32_t angle = args.Int(1);
    return WithFont(args, [&](Font& f) { return f.SetAngle(angle); });
  });
  binder.Bind(172, [](NativeArgs& args) {
    const uint8_t level = args.Byte(1);
    return StoreInFont(args, [&](Font& f) { f.SetAntialias(level); });
  });
  binder.Bind(173, [](NativeArgs& args) {
    const uint8_t r = args.Byte(1), g = args.Byte(2), b = args.Byte(3);
    return StoreInFont(args, [&](Font& f) {
      f.textRed = r;
      f.textGreen = g;
      f.textBlue = b;
    });
  });
  binder.Bind(174, [](NativeArgs& args) {
    const uint8_t kind = args.Byte(1);
    const int32_t dx = args.Int(2), dy = args.Int(3);
    return StoreInFont(args, [&](Font& f) {
      // The byte in cell 1 goes to effectMode as is, with cells 2 and 3 as the shadow offsets.
      f.effectMode = kind;
      f.shadowX = dx;
      f.shadowY = dy;
    });
  });
  binder.Bind(175, [](NativeArgs& args) {
    const uint8_t r = args.Byte(1), g = args.Byte(2), b = args.Byte(3);
    return StoreInFont(args, [&](Font& f) {
      f.effectRed = r;
      f.effectGreen = g;
      f.effectBlue = b;
    });
  });
  binder.Bind(176, NativeSetFontBackground);
  binder.Bind(177, [](NativeArgs& args) {
    const int32_t spacing = args.Int(1);
    return StoreInFont(args, [&](Font& f) { f.lineSpacing = spacing; });
  });
  binder.Bind(178, [](NativeArgs& args) {
    const uint8_t underline = args.Byte(1), strikeOut = args.Byte(2);
    return WithDeviceFont(args, [&](Font& f) { return f.SetUnderlineStrikeOut(underline, strikeOut); });
  });
  binder.Bind(179, [](NativeArgs& args) {
    const uint8_t quality = args.Byte(1);
    return WithDeviceFont(args, [&](Font& f) { return f.SetQuality(quality); });
  });
  binder.Bind(180, NativeSetGlyphCacheLimit);
  binder.Bind(181, NativeLoadPictureGlyphs);
  binder.Bind(182, NativeSetFontGradient);
  binder.Bind(183, NativeSetFontEdge);
  binder.Bind(184, NativeMeasureText);
  binder.Bind(185, NativeMeasureRotatedText);
  binder.Bind(186, NativeDrawFormattedText);
  binder.Bind(187, [](NativeArgs& args) { return DrawTextWith(args, &Surface::DrawGdiText); });
  binder.Bind(188, [](NativeArgs& args) { return DrawTextWith(args, &Surface::DrawFontText); });
  binder.Bind(189, [](NativeArgs& args) { return DrawTextWith(args, &Surface::DrawText); });
  binder.Bind(190, NativeEnumFontFaces);
  binder.Bind(191, NativeGetFontFaceName);
  binder.Bind(192, [&host](NativeArgs& args) { return NativeGetFontFaceNamePointer(host, args); });
  binder.Bind(193, [](NativeArgs& args) {
    const uint8_t mode = args.Byte(0);
    return WithDisplay([&](DisplayScreenDevice& d) {
      d.SetVsyncMode(mode);
      return 0;
    });
  });
  binder.Bind(194, [](NativeArgs&) { return WithDisplay([](DisplayScreenDevice& d) { return d.VsyncMode(); }); });
  binder.Bind(195, NativeSetBackgroundColor);
  binder.Bind(196, [](NativeArgs& args) {
    // Only bit 0 of cell 0 counts: 2 turns clearing off, and 3 turns it on.
    const bool on = (args.Cell(0) & 1) != 0;
    return WithDisplay([&](DisplayScreenDevice& d) {
      d.SetClearEachFrame(on);
      return 0;
    });
  });
  binder.Bind(197, [](NativeArgs&) {
    return WithDisplay([](DisplayScreenDevice& d) {
      d.DeleteAll();
      return 0;
    });
  });
  binder.Bind(198, NativeSetGroupId);
  binder.Bind(199, NativeDeleteGroup);
  binder.Bind(200, NativeSetImageCacheLimit);
  binder.Bind(201, NativeReleaseCachedImage);
  // Libraries load only from the game's own folders.
  binder.Bind(202, [&host](NativeArgs& args) {
    const std::string name = args.String(0, kFaceNameBytes);
    // A name that does not resolve among the game's library folders answers -1 without reaching
    // the loaders.
    if (args.Failed() || !host.FileRoots().ResolveLibrary(name)) return kFailed;
    return WithLoaders(kFailed, [&](ImageLoaderManager& m) { return m.LoadPlugin(name); });
  });
  binder.Bind(203, [&host](NativeArgs& args) {
    const std::string folder = args.String(0, kFaceNameBytes);
    // A folder outside what the file roots allow answers -1 before any plug-in is loaded.
    if (args.Failed() || !host.FileRoots().Allows(folder)) return kFailed;
    return WithLoaders(kFailed, [&](ImageLoaderManager& m) { return m.LoadPlugins(folder); });
  });
  binder.Bind(204, NativeUnloadImageLoaderPlugins);
  binder.Bind(205, NativeCallImageLoaderAssist);
  // Nothing ever sets the device's screen-mode flag.
  binder.Bind(206, [](NativeArgs&) { return 0u; });
  binder.Bind(207, NativeGetScaledPictureRect);
  binder.Bind(208, [&host](NativeArgs& args) {
    // Answers 1 while the task with the handle in cell 0 runs, otherwise 0.
    return WithTasks(host, args, [](TimerList& l, uint32_t h) { return IsTimerTaskRunning(&l, h) ? 1 : 0; });
  });
  binder.Bind(209, [&host](NativeArgs& args) { return NativeStopTask(host, args); });
  binder.Bind(210, [&host](NativeArgs& args) {
    return WithTasks(host, args, [](TimerList& l, uint32_t type) {
      // The type cell is read as signed, so a script's -1 stays -1 here.
      l.StopByType(int32_t(type));
      return 0;
    });
  });
  binder.Bind(211, [&host](NativeArgs& args) {
    // A zero handle answers 0 without calling PauseTask; ResumeTask in native 213 is guarded the
    // same way.
    return WithTasks(host, args, [](TimerList& l, uint32_t h) { return h != 0 && l.PauseTask(h) ? 1 : 0; });
  });
  binder.Bind(212, [&host](NativeArgs& args) {
    return WithTasks(host, args, [](TimerList& l, uint32_t type) {
      l.PauseByType(int32_t(type));
      return 0;
    });
  });
  binder.Bind(213, [&host](NativeArgs& args) {
    return WithTasks(host, args, [](TimerList& l, uint32_t h) { return h != 0 && l.ResumeTask(h) ? 1 : 0; });
  });
  binder.Bind(214, [&host](NativeArgs& args) {
    return WithTasks(host, args, [](TimerList& l, uint32_t type) {
      l.ResumeByType(int32_t(type));
      return 0;
    });
  });
  binder.Bind(215, [&host](NativeArgs& args) { return NativeStartLayerAction(host, args); });
  // Natives 216 and 217 differ only in the request, ControlV or QueryV, that they send to the
  // action.
  binder.Bind(216, [&host](NativeArgs& args) { return AskLayerAction(host, args, &LayerAction::ControlV); });
  binder.Bind(217, [&host](NativeArgs& args) { return AskLayerAction(host, args, &LayerAction::QueryV); });
  // Native 218 calls an action's assist by name, without creating or finding a running action.
  binder.Bind(218, [&host](NativeArgs& args) { return NativeCallLayerActionAssist(host, args); });
}

}  // namespace orrivel
