/*
 * Starts screen transitions made by the registry as the front display's timed present, with the
 * back display paired to it as the picture it blends into. Every command first goes through
 * BeginCommand, which ends any running transition and, in skip mode, flips at once. Otherwise
 * StartNamed builds the arguments, exchanges the layer records as the transition starts and leaves
 * the canvas exchange to its end. A refused start flips at once instead. running_, the quake
 * record and the cached rule picture are shared by all commands, and StopRunningTransition, also
 * installed as the layer sets' stop hook, clears the first two.
 */
#include "frame/TgsScreenTransitions.h"

#include <cstdio>
#include <vector>

#include "frame/TgsLayerSets.h"
#include "raster/Image.h"
#include "raster/LibraryImageOps.h"
#include "raster/Surface.h"
#include "resource/TcpManager.h"
#include "scene/CanvasDrawObject.h"
#include "scene/CanvasTransitionTask.h"

namespace orrivel {

namespace {

// Read by StartFilterTransition only after its range check, so indexes 0 to 6 each pick one name;
// more names than kFilterCount would not compile.
constexpr const char* kFilterNames[TgsScreenTransitions::kFilterCount] = {
    "zoomflip", "wave", "mosaic", "rotaxis", "rotcenter", "addsub", "hblur"};
// Present modes: named transitions and a whole-screen quake pass kPresentSwapsScenes, a
// background-only quake passes kPresentSwapsBackgrounds.
constexpr uint8_t kPresentSwapsScenes = 1;
constexpr uint8_t kPresentSwapsBackgrounds = 2;
constexpr uint8_t kApplyAtEnd = 1;

// A zero duration means the default: 0 becomes 1000, 500 stays 500.
uint32_t OrDefault(uint32_t duration) { return duration ? duration : TgsScreenTransitions::kDefaultDuration; }

}  // namespace

TgsScreenTransitions::TgsScreenTransitions(TgsLayerSets& layers, TgsTransitionEnvironment environment)
    : layers_(layers), environment_(std::move(environment)) {
  // The back display is paired with the front, and the layer sets get a hook to end a running
  // transition; the destructor undoes both.
  if (CanvasDrawObject* front = FrontDisplay()) front->SetPairedImage(BackDisplay());
  layers_.Environment().stopTransition = [this] { StopRunningTransition(); };
}

TgsScreenTransitions::~TgsScreenTransitions() {
  // The hook is cleared first so the layer sets cannot call into this object once it is gone.
  layers_.Environment().stopTransition = nullptr;
  if (CanvasDrawObject* front = FrontDisplay()) {
    // A transition still drawing ends where it is: the displays outlive it.
    front->EndTimedPresent(0);
    front->SetPairedImage(nullptr);
  }
}

CanvasDrawObject* TgsScreenTransitions::FrontDisplay() const {
  return layers_.Display(TgsLayerSets::kFront).Display();
}

CanvasDrawObject* TgsScreenTransitions::BackDisplay() const {
  return layers_.Display(TgsLayerSets::kBack).Display();
}

bool TgsScreenTransitions::Skipping(uint32_t mask) const {
  const auto& skipping = layers_.Environment().skipping;
  return skipping && skipping(mask);
}

// An empty pump hook reads as 0, which RunTransition takes as the program closing.
int TgsScreenTransitions::Pump() const {
  const auto& pump = layers_.Environment().pumpFrame;
  return pump ? pump() : 0;
}

bool TgsScreenTransitions::LowPriority() const {
  const auto& off = layers_.Environment().lowPriorityOff;
  // True unless a lowPriorityOff hook exists and answers true.
  return !(off && off());
}

// --- common steps ------------------------------------------------------------------------

int32_t TgsScreenTransitions::PrepareTransition(CanvasDrawObject* display, std::string_view name, uint8_t mode,
                                                uint8_t flag, const ObjectArguments& arguments) {
  // Codes: 1 no display; 2 no registry, or the registry did not make the transition; 3 any other
  // non-zero start result.
  if (display == nullptr) return 1;
  if (environment_.registry == nullptr) return 2;
  const int started =
      StartCanvasTransition(*environment_.registry, *display, name, arguments, mode, flag, LowPriority() ? 1 : 0);
  if (started == kTransitionNotMade) return 2;
  return started != 0 ? 3 : 0;
}

void TgsScreenTransitions::BeginTransition() {
  running_ = true;
  // Only the records change places here; the canvases follow when the transition ends, so the
  // records already describe the picture that is becoming visible.
  layers_.SwapLayerSetPointers();
  if (exchangeMode_ == kExchangeAll) layers_.SwapLayerArrays();
}

// Makes at once both exchanges a started and finished transition would make, keeping canvases and
// records in step.
void TgsScreenTransitions::FlipLayers() {
  CanvasDrawObject* front = FrontDisplay();
  CanvasDrawObject* back = BackDisplay();
  // The displays change places the way a finished transition leaves them,
  // so the canvases follow the records exchanged below.
  if (front != nullptr && back != nullptr) {
    if (exchangeMode_ == kExchangeBackground)
      front->ExchangeBackgrounds(back);
    else
      front->ExchangeCanvases(back);
    front->AddDirty(nullptr);
  }
  layers_.SwapLayerSetPointers();
  if (exchangeMode_ == kExchangeAll) layers_.SwapLayerArrays();
}

int32_t TgsScreenTransitions::RunTransition(bool skippable) {
  if (quake_.kind != 0) {
    // The endless quake filter never ends by itself: waiting ends it.
    StopRunningTransition();
    return 0;
  }
  CanvasDrawObject* front = FrontDisplay();
  int32_t result = 0;
  // Pumps one frame per pass; a pump of 0 ends the wait with -1.
  while (front != nullptr && front->TimedPresentRunning()) {
    if (Pump() == 0) {
      result = -1;
      break;
    }
    // Checked again after the frame, so a transition that ended on its own is reported as ended,
    // not skipped.
    if (!front->TimedPresentRunning()) break;
    if (skippable && Skipping(kSkipInput | kSkipMode)) {
      front->EndTimedPresent(front->TimedPresentEndOption());
      // The extra pump draws the ended state; a 0 from it still reports closing.
      result = Pump() == 0 ? -1 : 1;
      break;
    }
  }
  running_ = false;
  return result;
}

void TgsScreenTransitions::StopRunningTransition() {
  CanvasDrawObject* front = FrontDisplay();
  // The present is ended only while running_ is set, so a present this object did not start is
  // left alone.
  if (running_ && front != nullptr && front->TimedPresentRunning())
    front->EndTimedPresent(front->TimedPresentEndOption());
  running_ = false;
  // Clearing the kind keeps RestartQuakeFilter from starting a quake that has been stopped.
  quake_.kind = 0;
}

int32_t TgsScreenTransitions::LoadRuleImage(int32_t number) {
  // The held picture is reused for the same number. SetRuleMirror and SetRuleFlip reset
  // ruleNumber_ to -1 so that the next call loads the file again.
  if (number == ruleNumber_ && rule_) return 0;
  char path[32];
  // For rule 7 the path is "SYS\RULE007.ELG".
  std::snprintf(path, sizeof path, "SYS\\RULE%03d.ELG", int(number));
  auto picture = std::make_unique<Surface>();
  const int loaded = environment_.loadPicture ? environment_.loadPicture(path, *picture)
                                              : picture->LoadImageIndexed(path, nullptr, 0, 0);
  // On failure rule_ and ruleNumber_ keep their previous values.
  if (loaded != 0) return 1;
  if (ruleMirror_) MirrorImageA(picture.get(), 0);
  if (ruleFlip_) MirrorImageB(picture.get(), 0);
  rule_ = std::move(picture);
  ruleNumber_ = number;
  return 0;
}

void TgsScreenTransitions::SetRuleMirror(bool on) {
  ruleMirror_ = on;
  ruleNumber_ = -1;
}

void TgsScreenTransitions::SetRuleFlip(bool on) {
  ruleFlip_ = on;
  ruleNumber_ = -1;
}

// --- transition commands ---------------------------------------------------------------------

bool TgsScreenTransitions::BeginCommand() {
  StopRunningTransition();
  exchangeMode_ = kExchangeAll;
  // In skip mode the command flips at once and its caller returns 0 without a transition.
  if (!Skipping(kSkipMode)) return false;
  FlipLayers();
  return true;
}

int32_t TgsScreenTransitions::StartNamed(std::string_view name, uint32_t duration,
                                         std::initializer_list<ObjectArgument> words) {
  // The duration always goes first: StartRule(5, 0, 0) passes {1000, picture, 32}.
  std::vector<ObjectArgument> list{OrDefault(duration)};
  list.insert(list.end(), words.begin(), words.end());
  const int32_t code = PrepareTransition(FrontDisplay(), name, kPresentSwapsScenes, kApplyAtEnd,
                                         ObjectArguments{list.data(), list.size()});
  // A transition that cannot start still flips, so the screen ends as if it had run in no time;
  // the code is passed on.
  if (code != 0) {
    FlipLayers();
    return code;
  }
  BeginTransition();
  return 0;
}

void TgsScreenTransitions::KeepCurrentPicture() {
  // The display's own picture, whole, is what is shown next.
  if (CanvasDrawObject* front = FrontDisplay()) front->AddDirty(nullptr);
}

int32_t TgsScreenTransitions::StartCross(uint32_t duration) {
  if (BeginCommand()) return 0;
  return StartNamed("cross", duration, {});
}

int32_t TgsScreenTransitions::StartRule(int32_t rule, uint32_t duration, int32_t edge) {
  if (BeginCommand()) return 0;
  if (LoadRuleImage(rule) != 0) {
    FlipLayers();
    return -1;
  }
  // Picture arguments travel as the Image the transition reads.
  const Image* picture = rule_.get();
  // An edge below 1 takes the default of 32.
  return StartNamed("rule", duration, {picture, edge < 1 ? kDefaultRuleEdge : edge});
}

int32_t TgsScreenTransitions::StartTrans(uint32_t duration, bool keep) {
  if (BeginCommand()) return 0;
  if (keep) KeepCurrentPicture();
  // The records change places as the transition starts, so its end must
  // hand the entered scene to the display with the keep flag too: an end
  // that left the display as it was would show the old picture under
  // records that describe the new one.
  const int32_t code = StartNamed("trans", duration, {});
  // The flip of a refused start exchanged the canvases, so the display is marked to show its
  // current picture again.
  if (code != 0 && keep) KeepCurrentPicture();
  return code;
}

int32_t TgsScreenTransitions::StartFilterTransition(int32_t index, uint32_t duration, const ObjectArgument& w1,
                                                    const ObjectArgument& w2, const ObjectArgument& w3) {
  if (BeginCommand()) return 0;
  if (index < 0 || index >= kFilterCount) return -1;
  return StartNamed(kFilterNames[index], duration, {w1, w2, w3, 0, 0});
}

int32_t TgsScreenTransitions::StartScroll(uint32_t duration, uint8_t b1, uint8_t b2, const char* easing) {
  if (BeginCommand()) return 0;
  return StartNamed("scroll", duration, {b1, b2, easing});
}

int32_t TgsScreenTransitions::StartRipple(uint32_t duration, const char* speed, int32_t x, int32_t y,
                                          int32_t wavelength, int32_t rings, const char* scale) {
  if (BeginCommand()) return 0;
  return StartNamed("ripple", duration, {x, y, wavelength, scale, speed, rings});
}

int32_t TgsScreenTransitions::StartQuakeFilter(int32_t amplitude, int32_t x, int32_t y, uint32_t duration,
                                               const char* endScale, uint8_t fill, uint8_t wholeMode,
                                               bool lowPriority) {
  // Any layer quake on either set stops first. A timed quake is dropped in skip mode, but an
  // endless one (duration 0) still starts.
  layers_.StopQuake(TgsLayerSets::kFront);
  layers_.StopQuake(TgsLayerSets::kBack);
  if (duration != 0 && Skipping(kSkipMode)) return 0;
  CanvasDrawObject* front = FrontDisplay();
  if (front == nullptr || environment_.registry == nullptr) return 2;
  const ObjectArgument words[] = {amplitude, x, y, duration, endScale, fill};
  CanvasTransitionTask* task =
      MakeCanvasTransitionTask(*environment_.registry, *front, "quake", ObjectArguments{words, std::size(words)});
  // No task gives 2, the same code PrepareTransition gives when a transition is not made.
  if (task == nullptr) return 2;
  const uint8_t mode = wholeMode ? kPresentSwapsScenes : kPresentSwapsBackgrounds;
  // The shaken picture is the display's own, which this present never
  // composes: a background set in the same step, or a scene a load has just
  // put back, would otherwise shake as the picture shown before it (black
  // when nothing was shown yet).
  if (mode == kPresentSwapsBackgrounds) front->ComposeScene();
  const bool low = duration != 0 && lowPriority && LowPriority();
  if (front->StartTimedPresent(task, mode, 0, low ? 1 : 0) != 0) {
    // The refused present did not take the task, so the hold on it is released here.
    PresentTask::Release(task);
    return 3;
  }
  running_ = true;
  // Only an endless quake is recorded, with kind 1, so a load can start it again.
  if (duration == 0) quake_ = QuakeRecord{1, amplitude, x, y, fill, wholeMode};
  return 0;
}

int32_t TgsScreenTransitions::RestartQuakeFilter() {
  if (quake_.kind != 1) return 0;
  // Restarted endless (duration 0) and not at low priority; StartQuakeFilter records the same
  // values again.
  const QuakeRecord record = quake_;
  return StartQuakeFilter(record.amplitude, record.x, record.y, 0, nullptr, uint8_t(record.fill),
                          uint8_t(record.wholeMode), false);
}

}  // namespace orrivel
