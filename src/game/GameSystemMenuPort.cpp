/*
 * Adapts the frame's system-menu port to the game: each operation forwards to a member of Services
 * and falls back to a neutral result (0, -1, false, null or nothing) when that member is empty.
 * LoadItems loads the layout through the factory and keeps weak links to the controls it makes;
 * PlaceItems then shifts them and PlaceBase puts the base picture on the same canvas. MakeFade
 * makes one fade task on the timer list, FadeParts aims it at every item's sprite and the base,
 * and DeleteFade completes and stops it. Callers speak UTF-8, while controls, boxes and save
 * captions take CP932, so text is converted at each crossing.
 */
#include "game/GameSystemMenuPort.h"

#include "base/ActionMap.h"
#include "base/InputDevice.h"
#include "base/TickSource.h"
#include "base/TimerList.h"
#include "effect/SpriteFadeAction.h"
#include "game/ConfirmBox.h"
#include "game/GameSaveService.h"
#include "game/PointerGlide.h"
#include "natives/LayerPlacement.h"
#include "natives/SaveService.h"
#include "natives/SystemNativePort.h"
#include "platform/TextCodec.h"
#include "raster/SpriteList.h"
#include "resource/LgmSpriteLayout.h"
#include "resource/plugin/ObjectArguments.h"
#include "scene/ButtonControl.h"
#include "scene/CheckButtonControl.h"
#include "scene/ControlFactory.h"
#include "scene/ControlHost.h"
#include "scene/LayoutControlFactory.h"
#include "scene/SpriteCanvas.h"

namespace orrivel {

namespace {

// Key mode and value handed to LoadAndPlaceLayerObject with the base picture.
constexpr int32_t kBaseKeyMode = -2;
constexpr int32_t kBaseKeyValue = 255;
// The two values SetItemState gives a check button's SetState.
constexpr uint8_t kCheckOn = 3;
constexpr uint8_t kCheckOff = 0;
// The question box: OK and CANCEL; at the pointer or centred.
constexpr int32_t kOkCancel = 1;
constexpr int32_t kAtPointer = -2;
constexpr int32_t kCentred = -1;
constexpr uint8_t kCaptionOnTwoLines = 1;

// A control with no sprite, or null, gives null; Parts keeps that null so part indices stay
// matched to fade slots.
Drawable* DrawableOf(Control* control) {
  if (auto* button = dynamic_cast<ButtonControl*>(control)) return &button->Sprite();
  if (auto* check = dynamic_cast<CheckButtonControl*>(control)) return &check->Sprite();
  return nullptr;
}

}  // namespace

GameSystemMenuPort::GameSystemMenuPort(Services services) : services_(std::move(services)) {}

// The fade holds a pointer to the base sprite among its targets, so it is stopped before FreeBase
// resets that sprite.
GameSystemMenuPort::~GameSystemMenuPort() {
  DeleteFade();
  FreeBase();
}

// Without an injected clock the process tick counter is used.
uint32_t GameSystemMenuPort::Now() const { return services_.now ? services_.now() : CurrentTickMs(); }

// Without a pump the result is 0, the value that means the program is closing.
int GameSystemMenuPort::Pump() { return services_.pump ? services_.pump() : 0; }

// --- the controls --------------------------------------------------------------------------

void GameSystemMenuPort::OpenControls() {
  if (services_.restoreMenuState) services_.restoreMenuState();
  if (services_.host) services_.host->PushControls();
}

void GameSystemMenuPort::CloseControls() {
  // DeleteByGroup removes every control in the item group, so the weak links would read null
  // anyway; the host pops the level OpenControls pushed, so the two calls must pair.
  items_.clear();
  if (services_.factory) services_.factory->DeleteByGroup(kItemGroup, false);
  if (services_.host) services_.host->PopControls();
}

// Order: the explicit canvas, then the screen's current one asked on every call, then the
// factory's own; the result may be null.
SpriteCanvas* GameSystemMenuPort::MenuCanvas() const {
  if (services_.canvas) return services_.canvas;
  SpriteCanvas* current = services_.currentCanvas ? services_.currentCanvas() : nullptr;
  if (current) return current;
  return services_.factory ? services_.factory->GetCanvas() : nullptr;
}

// Resolved on each call, so a save service installed after construction is still found.
SaveService& GameSystemMenuPort::Saves() const { return services_.saves ? *services_.saves : SystemSaves(); }

int32_t GameSystemMenuPort::LoadItems() {
  items_.clear();
  // Any missing service leaves no items and returns 0.
  if (!services_.factory || !services_.host || !services_.layout || !services_.layoutControls) return 0;
  LayoutControlFactory& controls = *services_.layoutControls;
  int code = 0;
  {
    // The factory makes controls only on a canvas: the menu's, for the
    // load, over everything else when the canvas has an overlay list.
    const ControlFactoryScope scope(*services_.factory, MenuCanvas(), kItemGroup);
    code = services_.layout->Load(&controls, &controls, kLayoutFile, 0, kItemOrder, false, nullptr);
  }
  // A load code other than 0 leaves items_ empty; only ports that produced a control become items,
  // so item indices follow the controls found.
  if (code == 0)
    for (const ControlPort* port : services_.layout->PartControls())
      if (Control* control = controls.ControlOf(port)) {
        // Tagging with the item group is what lets CloseControls delete these controls.
        control->SetGroup(kItemGroup);
        items_.emplace_back(control);
      }
  // Runs on success and failure alike; the controls stay with the factory after the layout is
  // cleared.
  services_.layout->Clear();
  return int32_t(items_.size());
}

Control* GameSystemMenuPort::Item(int32_t item) const {
  // Negative or past-the-end indices and controls that have gone give null, so each per-item call
  // below does nothing for them.
  return item >= 0 && size_t(item) < items_.size() ? items_[size_t(item)].Get() : nullptr;
}

void GameSystemMenuPort::PlaceItems(int32_t x, int32_t y) {
  for (const WeakLink<Control>& item : items_) {
    Control* control = item.Get();
    if (control == nullptr) continue;
    control->SetVisible(true);
    // The offset is relative to the layout's position: a control at (10, 20) placed with (100, 50)
    // ends at (110, 70), and a second call shifts it again.
    control->SetPosition(control->GetX() + x, control->GetY() + y);
  }
}

bool GameSystemMenuPort::PlaceBase(int32_t x, int32_t y) {
  LayerPlace place;
  place.x = x;
  place.y = y;
  place.priority = kBaseOrder;
  place.visible = true;
  // The items' canvas; over everything else when it has an overlay list.
  place.canvas = MenuCanvas();
  // A null canvas, or one with no overlay list, places the base in the normal list.
  place.overlay = place.canvas != nullptr && place.canvas->OverlayList() != nullptr;
  // LeftPressedOutside relies on this flag before hit-testing the base.
  basePlaced_ =
      LoadAndPlaceLayerObject(&baseSprite_, &baseSurface_, kBaseFile, kBaseKeyMode, kBaseKeyValue, place) == 0;
  return basePlaced_;
}

void GameSystemMenuPort::FreeBase() {
  // The sprite leaves its list before it is reset and its surface freed; basePlaced_ then drops so
  // hit tests stop using it.
  if (SpriteList* list = baseSprite_.OwningList()) list->Remove(&baseSprite_);
  baseSprite_.Reset();
  baseSurface_.FreeBuffers();
  basePlaced_ = false;
}

void GameSystemMenuPort::SetItemEnabled(int32_t item, bool on) {
  if (Control* control = Item(item)) control->SetEnabled(on);
}

void GameSystemMenuPort::SetItemState(int32_t item, bool on) {
  // Only items deriving from CheckButtonBase take a state; other items ignore the call.
  if (auto* check = dynamic_cast<CheckButtonBase*>(Item(item))) check->SetState(on ? kCheckOn : kCheckOff);
}

void GameSystemMenuPort::SetItemName(int32_t item, const char* utf8) {
  if (Control* control = Item(item)) control->SetName(platform::Utf8ToCp932Lossy(utf8).c_str());
}

void GameSystemMenuPort::ItemPosition(int32_t item, int32_t& left, int32_t& top) {
  Control* control = Item(item);
  // A missing item reports (0, 0).
  left = control ? control->GetX() : 0;
  top = control ? control->GetY() : 0;
}

void GameSystemMenuPort::PointerPosition(int32_t& x, int32_t& y) {
  // (-1, -1) is what callers see when there is no host.
  x = y = -1;
  if (services_.host) services_.host->GetPointerPos(&x, &y);
}

int32_t GameSystemMenuPort::PointerEdge() { return services_.pointerEdge ? services_.pointerEdge() : 0; }

void GameSystemMenuPort::PlaySound(int32_t effect) {
  if (services_.playSound) services_.playSound(effect);
}

// --- the fade of the parts -------------------------------------------------------------------

std::vector<Drawable*> GameSystemMenuPort::Parts() {
  std::vector<Drawable*> parts;
  for (const WeakLink<Control>& item : items_) parts.push_back(DrawableOf(item.Get()));
  parts.push_back(&baseSprite_);
  return parts;
}

bool GameSystemMenuPort::MakeFade() {
  // An existing fade returns true without making another; with no timer list the result is false
  // and FadeParts sets opacities directly.
  if (fade_ || !services_.timers) return fade_ != nullptr;
  auto made = std::make_unique<SpriteFadeAction>();
  // The first cell asks for kItems + 1 targets: one per item, then the base.
  const ObjectArgument cells[] = {TgsSystemMenu::kItems + 1, 0, 0};
  if (made->SetupV(services_.timers, nullptr, ObjectArguments{cells, 3}) != 0) return false;
  // On success the timer list owns the task; the owner slot lets it clear fade_ when it goes. On
  // failure the unique_ptr deletes it.
  fade_ = made.release();
  fade_->SetOwnerSlot(&fade_);
  return true;
}

void GameSystemMenuPort::FadeParts(bool show) {
  // The cast holds because fade_ is only ever set from a SpriteFadeAction in MakeFade.
  auto* fade = static_cast<SpriteFadeAction*>(fade_);
  const std::vector<Drawable*> parts = Parts();
  for (size_t i = 0; i < parts.size(); ++i) {
    Drawable* part = parts[i];
    if (part == nullptr) continue;
    if (fade == nullptr) {
      // With no fade the opacity jumps to its end value at once, and FadeFinished already reports
      // true.
      part->SetOpacity(show ? 255 : 0);
      continue;
    }
    // Each part starts from the other end and fades towards the flag.
    part->SetOpacity(show ? 0 : 255);
    // Slot i matches part i; each fade lasts kFadeMs, 150 ms.
    fade->SetTarget(int32_t(i), part, show, kFadeMs, 0, false, 0, 0, 0);
  }
}

bool GameSystemMenuPort::FadeFinished() {
  const auto* fade = static_cast<SpriteFadeAction*>(fade_);
  // No fade counts as finished, so a wait on it ends at once.
  return fade == nullptr || !fade->Running();
}

void GameSystemMenuPort::DeleteFade() {
  if (!fade_) return;
  // Complete runs while the task is still attached; the slot is detached and fade_ cleared before
  // Stop, so stopping does not write through the slot, and the handle is read through the local
  // copy.
  static_cast<SpriteFadeAction*>(fade_)->Complete();
  TimedTask* fade = fade_;
  fade_->SetOwnerSlot(nullptr);
  fade_ = nullptr;
  if (services_.timers) services_.timers->Stop(fade->Handle());
}

// --- the pointer and input -------------------------------------------------------------------

void GameSystemMenuPort::FocusItem(int32_t item) {
  if (Control* control = Item(item); control && services_.host) services_.host->SetFocus(control);
}

int32_t GameSystemMenuPort::GlidePointer(int32_t x, int32_t y, uint32_t ms) {
  if (!services_.host) return 0;
  // Uses this port's clock and pump for the glide; without a host the result is 0 at once.
  return ::orrivel::GlidePointer(*services_.host, x, y, ms, [this] { return Now(); }, services_.pump);
}

int32_t GameSystemMenuPort::UpdateControls() {
  if (!services_.host) return -1;
  // The host updates first so an activation from this very update is reported; -1 means none, or
  // no host.
  services_.host->Update(Now());
  return services_.takeActivated ? services_.takeActivated() : -1;
}

void GameSystemMenuPort::ResetActivation() {
  if (services_.host) services_.host->ResetInput();
}

bool GameSystemMenuPort::DismissPressed() {
  if (!services_.host) return false;
  const ActionMap* actions = services_.host->GetActionMap();
  const InputDevice* pointer = services_.host->GetPointerDevice();
  // Either the cancel action or the right button counts as a dismissal.
  return (actions && actions->IsPressed(kActionCancel)) || (pointer && pointer->IsPressed(kRightButton));
}

bool GameSystemMenuPort::LeftPressedOutside() {
  if (!services_.host) return false;
  const InputDevice* pointer = services_.host->GetPointerDevice();
  if (!pointer || !pointer->IsPressed(kLeftButton)) return false;
  int32_t x = 0, y = 0;
  services_.host->GetPointerPos(&x, &y);
  // With no base placed any left press counts as outside.
  return !basePlaced_ || !baseSprite_.HitTest(x, y, 0);
}

// --- questions, notices and quick saves -------------------------------------------------------

int32_t GameSystemMenuPort::Confirm(const std::string& utf8, bool centred) {
  // No box answers 0, the same as a no.
  if (!services_.box) return 0;
  const std::string text = platform::Utf8ToCp932Lossy(utf8);
  const int32_t x = centred ? kCentred : kAtPointer;
  // y is always centred; only x follows the centred flag.
  const int32_t answer = services_.box->Run(kOkCancel, text.c_str(), x, kCentred, 0, nullptr);
  // A box that cannot be shown counts as a no.
  return answer == -2 ? 0 : answer;
}

void GameSystemMenuPort::Notice(const std::string& utf8, int32_t time) {
  if (!services_.box) return;
  // Empty text opens the box with null text and zero time, without conversion.
  if (utf8.empty()) {
    services_.box->Open(nullptr, 0);
    return;
  }
  services_.box->Open(platform::Utf8ToCp932Lossy(utf8).c_str(), uint32_t(time));
}

bool GameSystemMenuPort::QuickSave() {
  // WriteSave returns 0 on success.
  return Saves().WriteSave(kQuickSaveGroup, kQuickSaveSlot) == 0;
}

std::optional<std::string> GameSystemMenuPort::QuickSaveCaption() {
  std::string caption;
  // Any failure to build the caption gives nullopt; the CP932 caption is returned as UTF-8.
  if (Saves().MakeSaveCaption(kQuickSaveGroup, kQuickSaveSlot, kCaptionOnTwoLines, &caption) != 0)
    return std::nullopt;
  return platform::Cp932ToUtf8Lossy(caption);
}

std::optional<std::string> GameSystemMenuPort::QuickSaveFileName() {
  std::string path;
  if (Saves().MakeSaveFileName(kQuickSaveGroup, kQuickSaveSlot, &path) != 0)
    return std::nullopt;
  // The whole file is checked against the running game while the story
  // can still go on: a save that cannot be loaded is never chosen.
  if (CheckSaveBeforeLoad(Saves(), path) != kSaveFileOk) return std::nullopt;
  return path;
}

bool GameSystemMenuPort::QuickSaveDamaged() {
  std::string path;
  if (Saves().MakeSaveFileName(kQuickSaveGroup, kQuickSaveSlot, &path) != 0) return false;
  const int32_t code = CheckSaveBeforeLoad(Saves(), path);
  // A file that could not be opened is not reported as damaged, and neither is a failure to make
  // the name; any other failing check is.
  return code != kSaveFileOk && code != kSaveFileNotOpened;
}

void GameSystemMenuPort::SetCurrentSaveFile(const std::string& name) {
  // Each forwarder from here on does nothing when its callback is empty.
  if (services_.setCurrentSaveFile) services_.setCurrentSaveFile(name);
}

void GameSystemMenuPort::QuitFade() {
  if (services_.quitFade) services_.quitFade();
}

void GameSystemMenuPort::RequestQuit() {
  if (services_.requestQuit) services_.requestQuit();
}

void GameSystemMenuPort::RestartAutoTimer() {
  if (services_.restartAutoTimer) services_.restartAutoTimer();
}

void GameSystemMenuPort::Log(const std::string& line) {
  if (services_.log) services_.log(line);
}

}  // namespace orrivel
