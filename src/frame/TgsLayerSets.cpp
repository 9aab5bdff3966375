// The background layers and sprite slots of the two sets. The effect
// commands live in TgsLayerEffects.cpp.
#include "frame/TgsLayerSets.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/Cp932.h"
#include "base/DecimalRange.h"
#include "base/TimerList.h"
#include "frame/BackgroundTintClass.h"
#include "frame/PictureColourModes.h"
#include "raster/LibraryImageOps.h"
#include "raster/Surface.h"
#include "resource/DcpManager.h"
#include "resource/Paths.h"
#include "scene/CanvasDrawObject.h"
#include "scene/ImageSprite.h"
#include "scene/SpriteCanvas.h"

namespace orrivel {

namespace {

// LoadSpriteImage sets a sprite's base as this anchor minus the picture's two user values. For
// example, a picture whose first user value is 100 gets baseX 540. MoveSprite uses the anchor
// itself for a centred sprite.
constexpr int32_t kAnchorX = 640;
constexpr int32_t kAnchorY = 720;
// These are the record x values MoveSprite gives to place 1 and to any place above 1 when the
// sprite is not moved outside.
constexpr int32_t kLeftX = 320;
constexpr int32_t kRightX = 960;
// This is the width of the fixed name fields. FieldText stops here when a field has no terminating
// NUL.
constexpr size_t kImageNameBytes = 32;
constexpr int32_t kPivotAt = 5;  // any code past the corners: (x, y)

// The view ends at the first NUL or after `bytes` characters, whichever comes first. A field
// filled to the brim without a terminator therefore still gives a bounded view.
std::string_view FieldText(const char* field, size_t bytes) { return {field, strnlen(field, bytes)}; }

// The stored name and the requested name are compared case-insensitively through cp932. Callers
// use this to skip reloading a picture whose name has not changed.
bool SameName(const char* field, std::string_view name) {
  return cp932::CompareNoCase(FieldText(field, kImageNameBytes), name) == 0;
}

// Returns the part after the position FindLastSeparator reports, or the whole name when it reports
// npos.
std::string_view FileBaseName(std::string_view name) {
  const size_t slash = FindLastSeparator(name);
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

// A fresh surface holding the named picture, or null.
std::shared_ptr<Surface> LoadPicture(std::string_view name) {
  // Any nonzero result from LoadImage counts as failure, and the new surface is then dropped with
  // its pointer. The name is copied into a std::string because a string_view need not end in a
  // NUL.
  auto picture = std::make_shared<Surface>();
  const std::string path(name);
  if (picture->LoadImage(path.c_str(), nullptr, 0, 0) != 0) return nullptr;
  return picture;
}

// Bit of the group in a group mask: 1 group 1, 2 group 0, 4 group 2.
uint32_t GroupBit(int32_t group) { return group == 1 ? 1u : (group == 2 ? 4u : 2u); }

}  // namespace

// Returns null when no display is bound. Every caller of Canvas checks for that.
SpriteCanvas* TgsLayerDisplay::GetLayerCanvas() { return display_ ? display_->GetCanvas() : nullptr; }

// Both displays are bound before anything else reads a canvas.
TgsLayerSets::TgsLayerSets(TgsLayerEnvironment environment) : environment_(std::move(environment)) {
  for (int32_t set = 0; set < 2; ++set) displays_[set].Bind(environment_.displays[set]);
  // The front display is given the back display as its second page.
  displays_[kFront].SetSecondPage(&displays_[kBack]);
  // Each slot starts at its group's base plus number times kOrderStep, so higher numbers stack
  // above lower ones within a group. For example, slot 2 gets base + 2 * kOrderStep. Every later
  // reset of a slot keeps this order value.
  for (int32_t group = 0; group < kGroupCount; ++group)
    for (int32_t set = 0; set < 2; ++set)
      for (uint32_t number = 0; number < GroupSlots(group); ++number)
        Slot(group, set, number).record.order = GroupBase(group) + number * kOrderStep;
}

TgsLayerSets::~TgsLayerSets() {
  // Actions draw into the canvases and pictures held here: they end first.
  for (EffectSlot& slot : effects_) ReleaseActionSlot(slot.holder);
  // Each layer's effect, quake and animation holders are released, in that order.
  for (Layer& layer : layers_)
    for (ActionHolder* holder : {&layer.effect, &layer.quake, &layer.animation}) ReleaseActionSlot(*holder);
  for (auto& group : slots_)
    for (auto& set : group)
      for (SpriteSlot& slot : set) {
        ReleaseSpriteAction(slot);
        // The sprite leaves its canvas list before the slot's pointer frees it, so the list keeps
        // no pointer to a destroyed sprite.
        if (slot.sprite && slot.sprite->OwningList()) slot.sprite->OwningList()->Remove(slot.sprite.get());
      }
  // Each canvas keeps its current background value but has it set again with 0 as the second
  // argument, where ShowLayerColour passes 1.
  for (int32_t set = 0; set < 2; ++set)
    if (SpriteCanvas* canvas = Canvas(set)) canvas->SetBackgroundValue(canvas->GetBackgroundValue(), 0);
}

// The set passes through SetIndex before it picks one of the two displays.
SpriteCanvas* TgsLayerSets::Canvas(int32_t set) { return displays_[SetIndex(set)].GetLayerCanvas(); }

// The screen surface is the front set's canvas target. It is null when that set has no canvas.
Surface* TgsLayerSets::GetScreenSurface() {
  SpriteCanvas* canvas = Canvas(kFront);
  return canvas ? canvas->GetTarget() : nullptr;
}

// Group and set are mapped through GroupIndex and SetIndex, but the number is used as given. The
// caller must keep it below GroupSlots(group); FindSprite performs that check for the public
// calls.
TgsLayerSets::SpriteSlot& TgsLayerSets::Slot(int32_t group, int32_t set, uint32_t number) {
  return slots_[size_t(GroupIndex(group))][size_t(SetIndex(set))][number];
}

// A flat index walks the groups in the order 1, 0, 2, and within a group takes all of set 0's
// slots before set 1's. For example, with 10 slots in group 1, index 13 gives set 1, number 3, and
// index 20 becomes group 0, set 0, number 0. An index past all groups gives the last slot of group
// 2, set 1.
TgsLayerSets::SpriteSlot& TgsLayerSets::SlotAt(size_t index) {
  static constexpr int32_t kSaveGroups[] = {1, 0, 2};
  for (int32_t group : kSaveGroups) {
    const size_t count = GroupSlots(group);
    if (index < 2 * count) return Slot(group, int32_t(index / count), uint32_t(index % count));
    index -= 2 * count;
  }
  return Slot(2, 1, GroupSlots(2) - 1);
}

// --- sharing -------------------------------------------------------------------

bool TgsLayerSets::LayerPictureShared(int32_t set) const {
  // Two sets share a picture only when both point to the same surface, as PrepareBackLayers leaves
  // them. A null picture never counts as shared.
  const Layer& mine = layers_[SetIndex(set)];
  const Layer& twin = layers_[1 - SetIndex(set)];
  return mine.picture && mine.picture == twin.picture;
}

bool TgsLayerSets::SlotPictureShared(int32_t group, int32_t set, uint32_t number) {
  SpriteSlot& mine = Slot(group, set, number);
  return mine.picture && mine.picture == Slot(group, 1 - SetIndex(set), number).picture;
}

// Before an in-place edit, a shared picture is replaced by a new surface built with CreateLike
// from it, so the edit cannot show up in the twin set. This returns true when nothing was shared,
// and false when CreateLike fails, in which case the picture stays shared.
bool TgsLayerSets::OwnLayerPicture(int32_t set) {
  if (!LayerPictureShared(set)) return true;
  Layer& layer = GetLayer(set);
  auto copy = std::make_shared<Surface>();
  if (copy->CreateLike(layer.picture.get(), 0) != 0) return false;
  layer.picture = std::move(copy);
  // While a capture is shown, the canvas draws the capture, so the canvas is left alone.
  // ShowLayerPicture points it at the new surface once the capture ends. Otherwise the background
  // is re-pointed at the new surface with its current offsets kept.
  if (SpriteCanvas* canvas = Canvas(set); canvas && layer.record.captureMask == 0) {
    int32_t x = 0, y = 0;
    canvas->GetBackground(nullptr, &x, &y, nullptr, nullptr, nullptr);
    canvas->SetBackgroundImage(layer.picture.get(), x, y, 1);
  }
  return true;
}

// This is the sprite counterpart of OwnLayerPicture. The sprite's surface is replaced as well, so
// it draws the new picture rather than the twin's.
bool TgsLayerSets::AttachSpriteImage(SpriteSlot& slot, SpriteSlot& twin) {
  if (!slot.picture || slot.picture != twin.picture) return true;
  auto copy = std::make_shared<Surface>();
  if (copy->CreateLike(slot.picture.get(), 0) != 0) return false;
  slot.picture = std::move(copy);
  if (slot.sprite) slot.sprite->ReplaceSurface(slot.picture.get());
  return true;
}

// --- background layers ----------------------------------------------------------

void TgsLayerSets::ShowLayerColour(int32_t set) {
  if (SpriteCanvas* canvas = Canvas(set)) canvas->SetBackgroundValue(GetLayer(set).record.colour, 1);
}

// With no picture the layer falls back to its colour. Otherwise the colour is only stored behind
// the image, and the image goes up at the record's offsets.
void TgsLayerSets::ShowLayerPicture(int32_t set) {
  Layer& layer = GetLayer(set);
  SpriteCanvas* canvas = Canvas(set);
  if (!canvas) return;
  if (!layer.picture) {
    ShowLayerColour(set);
    return;
  }
  canvas->StoreBackgroundValue(layer.record.colour);
  canvas->SetBackgroundImage(layer.picture.get(), layer.record.x, layer.record.y, 1);
}

// Pixel edits made in place are not reported to the canvas, so every region is marked as changed
// after them.
void TgsLayerSets::RedrawLayer(int32_t set) {
  if (SpriteCanvas* canvas = Canvas(set)) canvas->MarkAllChanged();
}

// Returns 0 when the load succeeds or the name is empty, and 1 when loading fails; in both of
// those cases the layer then shows colour 0. Reloading the same name is skipped unless the record
// reports a pending change. An empty name never takes that shortcut.
int32_t TgsLayerSets::LoadLayerImage(std::string_view name, int32_t set) {
  ClearLayerActions(set, false);
  Layer& layer = GetLayer(set);
  LayerRecord& r = layer.record;
  if (!name.empty() && SameName(r.imageName, name) && !r.HasPendingChange()) return 0;
  // The capture must end before the record is reset, because CaptureScreenToLayer reads
  // captureMask to show the hidden groups again and bring back the live picture.
  if (r.captureMask) CaptureScreenToLayer(0, set);
  CopyNameField(r.imageName, sizeof r.imageName, name);
  // The tint class comes from the name alone, so it is set even if the load below fails.
  r.tintClass = BackgroundTintClass(name, tintTable);
  r.colour = 0;
  r.captureMask = r.colourMode = r.mirror = r.flip = r.cinemaBars = r.pixelOpStrength = 0;
  r.ClearPlacement();
  layer.picture.reset();
  if (SpriteCanvas* canvas = Canvas(set)) canvas->ReleaseBackCopy();
  if (name.empty()) {
    ShowLayerColour(set);
    return 0;
  }
  layer.picture = LoadPicture(name);
  if (!layer.picture) {
    ShowLayerColour(set);
    return 1;
  }
  ShowLayerPicture(set);
  // The automatic colour mode is applied right after a successful load, with no mirror, flip or
  // bars.
  if (autoColourMode) ApplyLayerImageEffects(autoColourMode, false, false, false, set);
  return 0;
}

// autoColourMode is switched off for this one load and then restored, so the caller's colour is
// set on an unaltered picture. The result is the load's own code.
int32_t TgsLayerSets::LoadLayerSurface(std::string_view name, uint32_t colour, int32_t set) {
  const uint8_t automatic = std::exchange(autoColourMode, uint8_t(0));
  const int32_t loaded = LoadLayerImage(name, set);
  autoColourMode = automatic;
  SetLayerColour(colour, set);
  // If the load failed, the layer now shows the caller's colour instead of the colour 0 that
  // LoadLayerImage left.
  if (!GetLayer(set).picture) ShowLayerColour(set);
  return loaded;
}

// This clears the layer the way an empty-name load does, but keeps the given colour and always
// returns 0.
int32_t TgsLayerSets::ClearLayer(uint32_t colour, int32_t set) {
  ClearLayerActions(set, false);
  Layer& layer = GetLayer(set);
  if (layer.record.captureMask) CaptureScreenToLayer(0, set);
  LayerRecord& r = layer.record;
  std::memset(r.imageName, 0, sizeof r.imageName);
  r.tintClass = 0;
  r.captureMask = r.colourMode = r.mirror = r.flip = r.cinemaBars = r.pixelOpStrength = 0;
  r.ClearPlacement();
  r.colour = colour;
  layer.picture.reset();
  ShowLayerColour(set);
  return 0;
}

// The colour is only stored; while a picture is shown it stays behind it. ShowLayerColour is what
// puts it on screen.
int32_t TgsLayerSets::SetLayerColour(uint32_t colour, int32_t set) {
  GetLayer(set).record.colour = colour;
  if (SpriteCanvas* canvas = Canvas(set)) canvas->StoreBackgroundValue(colour);
  return 0;
}

// Returns 1 when there is no picture. Returns 2 when the requested mode is not allowed after the
// current one, the shared picture cannot be made private, or the effects fail.
int32_t TgsLayerSets::ApplyLayerImageEffects(uint8_t colourMode, bool mirror, bool flip, bool cinemaBars,
                                             int32_t set) {
  ClearLayerActions(set, false);
  Layer& layer = GetLayer(set);
  LayerRecord& r = layer.record;
  if (!layer.picture) return 1;
  if (!ColourModeAllowed(r.colourMode, colourMode) || !OwnLayerPicture(set)) return 2;
  Surface* picture = layer.picture.get();
  if (!ApplyImageEffects(picture, r.colourMode, r.mirror, r.flip, colourMode, mirror, flip)) return 2;
  // The bars stay black whatever the picture's colours become since: a
  // negative or a tone given later recolours the bars too, and a load,
  // which puts the bars on last, would show them black again.
  if (cinemaBars) r.cinemaBars = 1;
  // The bars are refilled whenever the record has them, including bars set by an earlier call,
  // because the effects above change the whole picture.
  if (r.cinemaBars) FillCinemaBars(picture);
  RedrawLayer(set);
  return 0;
}

// The pixel op applies once per picture. It is refused with 2 when bars are present or a strength
// is already recorded. A strength of 0 is treated as 1 and used for both strength arguments.
int32_t TgsLayerSets::ApplyLayerPixelOp(uint8_t strength, int32_t set) {
  ClearLayerActions(set, false);
  Layer& layer = GetLayer(set);
  if (!layer.picture) return 1;
  if (layer.record.cinemaBars || layer.record.pixelOpStrength) return 2;
  if (!OwnLayerPicture(set)) return 2;
  const uint8_t s = strength ? strength : 1;
  layer.record.pixelOpStrength = s;
  ApplyPixelOp13(layer.picture.get(), s, s, 0, 0);
  RedrawLayer(set);
  return 0;
}

// Moving the layer cancels any zoom or rotation, in the record and by dropping the canvas's back
// copy, and then marks the whole canvas as changed.
int32_t TgsLayerSets::SetLayerPosition(int32_t x, int32_t y, int32_t set) {
  ClearLayerActions(set, false);
  LayerRecord& r = GetLayer(set).record;
  r.ClearZoomAndRotation();
  r.x = x;
  r.y = y;
  if (SpriteCanvas* canvas = Canvas(set)) {
    canvas->ReleaseBackCopy();
    canvas->SetBackgroundOffsets(x, y);
    canvas->MarkAllChanged();
  }
  return 0;
}

// The mask uses GroupBit, so bit 1 is group 1, bit 2 is group 0 and bit 4 is group 2. For example,
// mask 5 touches groups 1 and 2. Empty slots are skipped and the result is always 0.
int32_t TgsLayerSets::CallLayerSlots(int32_t set, uint32_t groupMask, bool visible) {
  for (int32_t group = 0; group < kGroupCount; ++group) {
    if (!(groupMask & GroupBit(group))) continue;
    for (uint32_t number = 0; number < GroupSlots(group); ++number)
      if (ImageSprite* sprite = Slot(group, set, number).sprite.get()) sprite->SetVisible(visible ? 1 : 0);
  }
  return 0;
}

// The sprites of the groups in the mask are rendered with the background into a snapshot, which
// then becomes the background while those groups are hidden. Returns 1 when the mask equals the
// current one, 2 when there is no target or the snapshot cannot be made or rendered, and 0
// otherwise.
int32_t TgsLayerSets::CaptureScreenToLayer(uint8_t mask, int32_t set) {
  ClearLayerActions(set, false);
  Layer& layer = GetLayer(set);
  if (mask == layer.record.captureMask) return 1;
  SpriteCanvas* canvas = Canvas(set);
  const uint8_t previous = layer.record.captureMask;
  // Any earlier capture is fully undone first, so a failure below leaves no capture at all.
  if (previous) {
    // Back to the live picture before anything is captured again.
    CallLayerSlots(set, previous, true);
    layer.capture.reset();
    layer.record.captureMask = 0;
    ShowLayerPicture(set);
  }
  if (mask == 0) return 0;
  if (!canvas || !canvas->GetTarget()) return 2;
  Surface* target = canvas->GetTarget();
  layer.capture = std::make_unique<Surface>();
  if (layer.capture->Create(target->GetWidth(), target->GetHeight(), 32, 0) != 0) {
    layer.capture.reset();
    return 2;
  }
  // Only the groups in the mask go into the snapshot. For example, mask 1 gives ~1 & 7 = 6, so
  // groups 0 and 2 are hidden for the render and shown again afterwards.
  CallLayerSlots(set, ~uint32_t(mask) & 7u, false);
  const int rendered = canvas->RenderInto(layer.capture.get(), 0, 0, 0);
  CallLayerSlots(set, ~uint32_t(mask) & 7u, true);
  if (rendered != 0) {
    layer.capture.reset();
    return 2;
  }
  // The captured groups are hidden so they are not drawn twice, once in the snapshot and once as
  // sprites.
  CallLayerSlots(set, mask, false);
  canvas->SetBackgroundImage(layer.capture.get(), 0, 0, 1);
  layer.record.captureMask = mask;
  return 0;
}

// The zoom rectangle is kept only while the canvas holds a back copy; otherwise the placement
// stays cleared. For example, x 100, y 50, w 200, h 100 gives 100, 50, 300, 150.
void TgsLayerSets::ApplyZoomRectangle(int32_t set, int32_t x, int32_t y, int32_t w, int32_t h) {
  LayerRecord& r = GetLayer(set).record;
  r.ClearPlacement();
  SpriteCanvas* canvas = Canvas(set);
  if (canvas && canvas->BackCopy()) {
    r.zoomLeft = x;
    r.zoomTop = y;
    r.zoomRight = x + w;
    r.zoomBottom = y + h;
  }
}

// The source rectangle is stretched over the whole target. Returns 0 when the stretch succeeds or
// a back copy exists, and 1 otherwise or when there is no target.
int32_t TgsLayerSets::SetLayerClip(int32_t x, int32_t y, int32_t w, int32_t h, int32_t set) {
  ClearLayerActions(set, false);
  SpriteCanvas* canvas = Canvas(set);
  if (!canvas || !canvas->GetTarget()) return 1;
  canvas->SetBackgroundOffsets(0, 0);
  const Rect source{x, y, x + w, y + h};
  Surface* target = canvas->GetTarget();
  const bool stretched = canvas->SetBackgroundStretch(0, 0, target->GetWidth(), target->GetHeight(), &source);
  ApplyZoomRectangle(set, x, y, w, h);
  return stretched || canvas->BackCopy() ? 0 : 1;
}

int32_t TgsLayerSets::SetLayerZoom(int32_t w1, int32_t w2, const char* w3, int32_t set) {
  ClearLayerActions(set, false);
  // The zoom itself is computed by the "bg_zoom" assist found through the actions environment.
  // Without that assist the call returns -2.
  CallbackAssistFunc2 assist = environment_.actions ? environment_.actions->FindCallbackAssist2("bg_zoom") : nullptr;
  if (!assist) return -2;
  int32_t x = 0, y = 0, w = 0, h = 0;
  // The assist takes the display and the three arguments, and writes the rectangle through the
  // four pointers that follow. Any nonzero code it returns is passed on unchanged.
  const ObjectArgument cells[] = {static_cast<LayerObject*>(&Display(set)), w1, w2, w3, &x, &y, &w, &h};
  if (const int32_t code = assist(ObjectArguments{cells, std::size(cells)}); code != 0) return code;
  GetLayer(set).record.zoomLeft = LayerRecord::kNoZoom;
  ApplyZoomRectangle(set, x, y, w, h);
  return 0;
}

int32_t TgsLayerSets::SetLayerRotation(int32_t angle, const char* scaleText, int32_t x, int32_t y, int32_t set) {
  ClearLayerActions(set, false);
  LayerRecord& r = GetLayer(set).record;
  r.ClearZoomAndRotation();
  // A missing or unreadable scale text gives 1.0.
  const double scale = kScaleDecimals.Read(scaleText, 1.0);
  SpriteCanvas* canvas = Canvas(set);
  if (!canvas) return 1;
  canvas->SetBackgroundOffsets(0, 0);
  canvas->SetBackgroundPivot(kPivotAt, x, y);
  const bool turned = canvas->SetBackgroundRotation(0, 0, angle, scale);
  r.x = x;
  r.y = y;
  r.rotationAngle = angle;
  // The scale is kept only when a back copy exists. PrepareBackLayers treats a scale of 0 as no
  // rotation.
  r.rotationScale = canvas->BackCopy() ? float(scale) : 0.0f;
  return turned || canvas->BackCopy() ? 0 : 1;
}

// --- sprites -------------------------------------------------------------------------

TgsLayerSets::SpriteSlot* TgsLayerSets::FindSprite(int32_t number, int32_t set, int32_t group) {
  // Negative numbers and numbers at or past the group's slot count give null, and every public
  // sprite call then returns 1.
  if (number < 0 || uint32_t(number) >= GroupSlots(GroupIndex(group))) return nullptr;
  return &Slot(group, set, uint32_t(number));
}

// The first three characters of the file's base name are compared case-insensitively with the
// first three of each entry, over at most kCharacterEntries entries. For example, "abc01" matches
// an entry starting "ABC". An empty base name never matches, and no match gives kUnlisted.
int32_t TgsLayerSets::CharacterIndexOf(std::string_view name) const {
  const std::string_view base = FileBaseName(name);
  const std::string_view code = base.substr(0, std::min<size_t>(3, base.size()));
  const size_t searched = std::min(characters.size(), kCharacterEntries);
  for (size_t i = 0; i < searched; ++i) {
    const std::string_view entry = std::string_view(characters[i]).substr(0, 3);
    if (!code.empty() && cp932::CompareNoCase(code, entry) == 0) return int32_t(i);
  }
  return SpriteSlotRecord::kUnlisted;
}

// The outgoing sprite leaves its list before it and its picture are released.
void TgsLayerSets::DropOutgoing(SpriteSlot& slot) {
  if (slot.outgoing && slot.outgoing->OwningList()) slot.outgoing->OwningList()->Remove(slot.outgoing.get());
  slot.outgoing.reset();
  slot.outgoingPicture.reset();
}

void TgsLayerSets::ReleaseSpriteAction(SpriteSlot& slot) {
  ReleaseActionSlot(slot.action);
  DropOutgoing(slot);
}

// The slot is emptied completely except for its order, so its stacking place within the group
// survives.
void TgsLayerSets::ReleaseSlot(SpriteSlot& slot) {
  ReleaseSpriteAction(slot);
  if (slot.sprite && slot.sprite->OwningList()) slot.sprite->OwningList()->Remove(slot.sprite.get());
  slot.sprite.reset();
  // The twin keeps its own reference to a shared picture.
  slot.picture.reset();
  const uint32_t order = slot.record.order;
  slot.record = SpriteSlotRecord{};
  slot.record.order = order;
}

// Returns 1 for a bad number, -1 when the slot is already empty, and 0 once it is cleared. Any
// transition is stopped first.
int32_t TgsLayerSets::ClearSprite(int32_t number, int32_t set, int32_t group) {
  SpriteSlot* slot = FindSprite(number, set, group);
  if (!slot) return 1;
  StopTransition();
  if (slot->record.IsEmpty() && !slot->sprite) return -1;
  ReleaseSlot(*slot);
  return 0;
}

// An empty name clears the slot. The same name with no colour mode and a live sprite is left as it
// is; a recoloured picture is reloaded fresh. The position is carried over the reset, and the
// order is kept by ReleaseSlot.
int32_t TgsLayerSets::ParseSpriteName(int32_t number, std::string_view name, int32_t set, int32_t group) {
  SpriteSlot* slot = FindSprite(number, set, group);
  if (!slot) return 1;
  if (name.empty()) return ClearSprite(number, set, group);
  StopTransition();
  if (SameName(slot->record.imageName, name) && slot->record.colourMode == 0 && slot->sprite) return 0;
  const int32_t x = slot->record.x, y = slot->record.y;
  ReleaseSlot(*slot);
  slot->record.x = x;
  slot->record.y = y;
  CopyNameField(slot->record.imageName, sizeof slot->record.imageName, name);
  cp932::ToUpperAscii(slot->record.imageName, sizeof slot->record.imageName);
  slot->record.characterIndex = CharacterIndexOf(name);
  // newSpriteOrder is passed as the order setting, so 1 sends the sprite to the back of its group,
  // 2 brings it to the front, and other values keep its order.
  if (const int32_t loaded = LoadSpriteImage(number, set, group, newSpriteOrder); loaded != 0) return loaded;
  uint8_t mode = autoColourMode;
  const uint32_t tint = GetLayer(set).record.tintClass;
  // Without an automatic mode, a listed character on a tinted layer gets mode tint + 4. For
  // example, tint class 2 gives mode 6.
  if (!mode && tintsOn && tint && slot->record.characterIndex < SpriteSlotRecord::kUnlisted)
    mode = uint8_t(tint + 4);
  if (mode) ApplySpriteImageEffects(number, mode, false, false, set, group);
  return 0;
}

void TgsLayerSets::PlaceSprite(SpriteSlot& slot) {
  // The screen position is the record position minus the base. For example, x 640 with baseX 540
  // draws at 100.
  if (slot.sprite) slot.sprite->SetPosition(slot.record.x - slot.record.baseX, slot.record.y - slot.record.baseY);
}

int32_t TgsLayerSets::LoadSpriteImage(int32_t number, int32_t set, int32_t group, uint8_t orderSetting) {
  SpriteSlot* slot = FindSprite(number, set, group);
  if (!slot) return 1;
  // Any existing sprite and its action are removed first, so the reorder below re-keys only the
  // other sprites.
  if (slot->sprite) {
    ReleaseSpriteAction(*slot);
    if (slot->sprite->OwningList()) slot->sprite->OwningList()->Remove(slot->sprite.get());
    slot->sprite.reset();
    slot->picture.reset();
  }
  if (orderSetting == 1 || orderSetting == 2) ReorderGroup(group, set, uint32_t(number), orderSetting == 2);
  SpriteCanvas* canvas = Canvas(set);
  slot->picture = LoadPicture(FieldText(slot->record.imageName, kImageNameBytes));
  auto sprite = std::make_unique<ImageSprite>();
  // On a missing canvas or failed load the whole slot is reset and 2 is returned. The new sprite
  // is freed by its unique_ptr.
  if (!canvas || !slot->picture) {
    ReleaseSlot(*slot);
    return 2;
  }
  SpriteSlotRecord& r = slot->record;
  r.baseX = kAnchorX - slot->picture->GetUserValue1();
  r.baseY = kAnchorY - slot->picture->GetUserValue2();
  if (sprite->SetImage(slot->picture.get(), nullptr, r.x - r.baseX, r.y - r.baseY) != 0 ||
      canvas->MainList().Add(sprite.get(), ListKey(r.order), 0) != 0) {
    ReleaseSlot(*slot);
    return 2;
  }
  sprite->SetOpacity(r.alpha);
  // The slot takes ownership only after the sprite is in the canvas list.
  slot->sprite = std::move(sprite);
  return 0;
}

// Returns 1 for a bad number. Returns 2 when there is no picture or sprite, the mode is not
// allowed, the twin's shared picture cannot be made private, or the effects fail. The slot's
// action ends and its kind is reset before any change.
int32_t TgsLayerSets::ApplySpriteImageEffects(int32_t number, uint8_t colourMode, bool mirror, bool flip,
                                              int32_t set, int32_t group) {
  SpriteSlot* slot = FindSprite(number, set, group);
  if (!slot) return 1;
  if (!slot->picture || !slot->sprite) return 2;
  StopTransition();
  ReleaseSpriteAction(*slot);
  SpriteSlotRecord& r = slot->record;
  r.actionKind = SpriteSlotRecord::kNoAction;
  if (!ColourModeAllowed(r.colourMode, colourMode) ||
      !AttachSpriteImage(*slot, Slot(group, 1 - SetIndex(set), uint32_t(number))))
    return 2;
  if (!ApplyImageEffects(slot->picture.get(), r.colourMode, r.mirror, r.flip, colourMode, mirror, flip)) return 2;
  // The sprite is told its whole source changed, since the pixels were edited in place.
  slot->sprite->InvalidateSourceRect(nullptr);
  return 0;
}

// Like the layer pixel op, this applies once, treats strength 0 as 1 and makes a shared picture
// private first. Unlike the other sprite edits it leaves the slot's action running.
int32_t TgsLayerSets::SetSpriteState(int32_t number, uint8_t strength, int32_t set, int32_t group) {
  SpriteSlot* slot = FindSprite(number, set, group);
  if (!slot) return 1;
  if (!slot->picture || slot->record.pixelOpStrength) return 2;
  StopTransition();
  if (!AttachSpriteImage(*slot, Slot(group, 1 - SetIndex(set), uint32_t(number)))) return 2;
  const uint8_t s = strength ? strength : 1;
  slot->record.pixelOpStrength = s;
  ApplyPixelOp13(slot->picture.get(), s, s, 0, 0);
  if (slot->sprite) slot->sprite->InvalidateSourceRect(nullptr);
  return 0;
}

// A place of 0 or below centres the sprite, 1 puts it left, and anything above 1 puts it right.
// With outside set, the sprite lands just off-screen: left gives a screen x of minus its width,
// right gives kScreenWidth, and centre gives a screen y of kAnchorY once PlaceSprite subtracts
// baseY.
int32_t TgsLayerSets::MoveSprite(int32_t number, int32_t place, bool outside, int32_t set, int32_t group) {
  SpriteSlot* slot = FindSprite(number, set, group);
  if (!slot) return 1;
  StopTransition();
  ReleaseSpriteAction(*slot);
  SpriteSlotRecord& r = slot->record;
  r.actionKind = SpriteSlotRecord::kNoAction;
  const int32_t width = slot->picture ? slot->picture->GetWidth() : 0;
  r.y = kAnchorY;
  if (place <= 0) {
    r.x = kAnchorX;
    if (outside) r.y = kAnchorY + r.baseY;
  } else if (place == 1) {
    r.x = outside ? r.baseX - width : kLeftX;
  } else {
    r.x = outside ? r.baseX + kScreenWidth : kRightX;
  }
  PlaceSprite(*slot);
  return 0;
}

int32_t TgsLayerSets::SetSpritePosition(int32_t number, int32_t x, int32_t y, int32_t set, int32_t group) {
  SpriteSlot* slot = FindSprite(number, set, group);
  if (!slot) return 1;
  StopTransition();
  ReleaseSpriteAction(*slot);
  slot->record.actionKind = SpriteSlotRecord::kNoAction;
  // x and y are screen coordinates: adding the base here makes PlaceSprite draw the sprite exactly
  // at (x, y).
  slot->record.x = slot->record.baseX + x;
  slot->record.y = slot->record.baseY + y;
  PlaceSprite(*slot);
  return 0;
}

// Going to the back, the siblings below the old key step up and the moved slot takes the base.
// Going to the front, the siblings above step down and it takes the top. For example, keys B, B+S,
// B+2S with the middle slot sent to the front become B, B+2S, B+S. Only the siblings are re-keyed
// on the canvas here.
void TgsLayerSets::RecordGroupOrder(int32_t group, int32_t set, uint32_t number, bool toFront) {
  const uint32_t count = GroupSlots(GroupIndex(group));
  const uint32_t base = GroupBase(GroupIndex(group));
  SpriteSlot& moved = Slot(group, set, number);
  const uint32_t old = moved.record.order;
  for (uint32_t i = 0; i < count; ++i) {
    SpriteSlot& other = Slot(group, set, i);
    if (i == number) continue;
    if (!toFront && other.record.order < old) other.record.order += kOrderStep;
    if (toFront && other.record.order > old) other.record.order -= kOrderStep;
  }
  moved.record.order = toFront ? base + (count - 1) * kOrderStep : base;
  SpriteCanvas* canvas = Canvas(set);
  if (!canvas) return;
  // A sprite that takes the moved one's old key keeps its side of it until
  // the moved one goes: over it when that goes to the front, under it when
  // it goes to the back.
  for (uint32_t i = 0; i < count; ++i) {
    SpriteSlot& slot = Slot(group, set, i);
    // The moved slot and any slot whose sprite is not in a list are skipped.
    if (i == number || !slot.sprite || !slot.sprite->OwningList()) continue;
    if (toFront)
      canvas->MainList().SetOrder(slot.sprite.get(), ListKey(slot.record.order), 1);
    else
      canvas->MainList().SetOrderAfterEqual(slot.sprite.get(), ListKey(slot.record.order), 1);
  }
}

// The moved sprite is re-keyed last, after its siblings have already taken their new keys.
void TgsLayerSets::ReorderGroup(int32_t group, int32_t set, uint32_t number, bool toFront) {
  RecordGroupOrder(group, set, number, toFront);
  SpriteSlot& moved = Slot(group, set, number);
  SpriteCanvas* canvas = Canvas(set);
  if (canvas && moved.sprite && moved.sprite->OwningList())
    canvas->MainList().SetOrder(moved.sprite.get(), ListKey(moved.record.order), 1);
}

// With endAction set, the slot's action ends and its kind resets before the move. Returns 1 for a
// bad number and 0 otherwise.
int32_t TgsLayerSets::MoveWithinGroup(int32_t number, int32_t set, int32_t group, bool endAction, bool toFront) {
  SpriteSlot* slot = FindSprite(number, set, group);
  if (!slot) return 1;
  StopTransition();
  if (endAction) {
    ReleaseSpriteAction(*slot);
    slot->record.actionKind = SpriteSlotRecord::kNoAction;
  }
  ReorderGroup(group, set, uint32_t(number), toFront);
  return 0;
}

int32_t TgsLayerSets::SendSpriteToBack(int32_t number, int32_t set, int32_t group, bool endAction) {
  return MoveWithinGroup(number, set, group, endAction, false);
}

int32_t TgsLayerSets::BringSpriteToFront(int32_t number, int32_t set, int32_t group, bool endAction) {
  return MoveWithinGroup(number, set, group, endAction, true);
}

int32_t TgsLayerSets::ClearSpriteGroup(int32_t set, int32_t group) {
  StopTransition();
  for (int32_t g = 0; g < kGroupCount; ++g) {
    // A negative group clears every group of the set; otherwise only the one matching
    // GroupIndex(group) is cleared.
    if (group >= 0 && GroupIndex(group) != g) continue;
    for (uint32_t number = 0; number < GroupSlots(g); ++number) ReleaseSlot(Slot(g, set, number));
  }
  return 0;
}

// --- the two sets -----------------------------------------------------------------------

void TgsLayerSets::PrepareBackLayers() {
  // The back set is rebuilt as a copy of the front. Its layer is cleared to the front's colour and
  // all its sprites are dropped. Then the front's picture and record are shared, and every sprite
  // slot is copied.
  Layer& front = layers_[kFront];
  Layer& back = layers_[kBack];
  ClearLayer(front.record.colour, kBack);
  ClearSpriteGroup(kBack, -1);
  if (front.picture) {
    // The back animation is released before its record is overwritten.
    ReleaseActionSlot(back.animation);
    const uint8_t ownMask = back.record.captureMask;
    back.record = front.record;
    // The back keeps its own capture mask, and its animation state starts at 0.
    back.record.captureMask = ownMask;
    back.record.animationState = 0;
    back.picture = front.picture;
    if (SpriteCanvas* canvas = Canvas(kBack)) {
      canvas->SetBackgroundImage(back.picture.get(), back.record.x, back.record.y, 1);
      const LayerRecord& r = back.record;
      // The front's zoom or rotation is set up again on the back canvas, because the shared record
      // alone does not change how that canvas draws.
      if (r.HasZoom()) {
        const Rect source{r.zoomLeft, r.zoomTop, r.zoomRight, r.zoomBottom};
        if (Surface* target = canvas->GetTarget())
          canvas->SetBackgroundStretch(0, 0, target->GetWidth(), target->GetHeight(), &source);
      } else if (r.rotationScale != 0.0f) {
        canvas->SetBackgroundPivot(kPivotAt, r.x, r.y);
        canvas->SetBackgroundOffsets(0, 0);
        canvas->SetBackgroundRotation(0, 0, r.rotationAngle, r.rotationScale);
      }
    }
  }
  for (int32_t group = 0; group < kGroupCount; ++group)
    for (uint32_t number = 0; number < GroupSlots(group); ++number) CopySpriteFromTwin(group, number);
  // The groups the front hides for its capture are shown in the back set.
  if (front.record.captureMask) CallLayerSlots(kBack, front.record.captureMask, true);
}

// Returns 1 for a bad number, 2 when the back canvas is missing or the copy cannot be made or
// listed, and 0 otherwise. In every case with a valid number, the back slot ends with the front's
// order.
int32_t TgsLayerSets::CopySpriteFromTwin(int32_t group, uint32_t number) {
  if (number >= GroupSlots(GroupIndex(group))) return 1;
  SpriteSlot& front = Slot(group, kFront, number);
  SpriteSlot& back = Slot(group, kBack, number);
  if (!front.sprite) {
    ReleaseSlot(back);
    back.record.order = front.record.order;
    return 0;
  }
  // The front slot's action is also ended before the copy.
  ReleaseSpriteAction(front);
  ReleaseSlot(back);
  SpriteCanvas* canvas = Canvas(kBack);
  auto sprite = std::make_unique<ImageSprite>();
  if (!canvas || sprite->CopyFrom(front.sprite.get()) != 0 ||
      canvas->MainList().Add(sprite.get(), ListKey(front.record.order), 0) != 0) {
    back.record.order = front.record.order;
    return 2;
  }
  // The picture is shared, not duplicated, so later edits on either side first make it private.
  back.picture = front.picture;
  back.sprite = std::move(sprite);
  back.record = front.record;
  return 0;
}

// The layer records and pictures trade places while displays_ stays where it is, so each canvas
// now serves the other layer. The effect slots' records are updated to match.
void TgsLayerSets::SwapLayerSetPointers() {
  std::swap(layers_[kFront], layers_[kBack]);
  for (EffectSlot& slot : effects_) SwapEffectSlotLayerSets(slot.record);
}

void TgsLayerSets::SwapLayerArrays() {
  // The sprite slots of every group trade sets. This is separate from SwapLayerSetPointers, and
  // each swap happens only when it is called.
  for (auto& group : slots_) std::swap(group[kFront], group[kBack]);
}

}  // namespace orrivel
