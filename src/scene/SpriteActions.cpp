/*
 * Runs timed sprite actions on a timer list. SpriteAction keeps the keys, with entry 0 filled from
 * the target at start, and owns the clock: start delay, easing, repeat and pauses. Each frame it
 * hands a segment index and fraction to the subclass hooks TakeStartValue, Prepare, ApplySegment
 * and ApplyLast. The path, size and rotate actions turn those into a move, a resize or a rotation.
 * Calls go in order: Load or SetKeys, then Start, then Step from the list on each frame until it
 * returns 1; a deleted target or Stop clears running_ and ends it the same way.
 */
#include "scene/SpriteActions.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "base/DecimalRange.h"
#include "base/LowPriority.h"
#include "base/TimerList.h"
#include "display/SceneObject.h"
#include "raster/SpriteList.h"
#include "scene/ImageSprite.h"
#include "scene/SplinePath.h"
#include "scene/SpriteCanvas.h"
#include "script/ParamReader.h"

namespace orrivel {

namespace {

// A byte in these ranges starts a two-byte character; CountOpenings skips its second byte, so a
// trailing byte that equals "(" is never counted.
bool IsLeadByte(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The "(" of the text, two-byte characters skipped whole.
int32_t CountOpenings(const char* text) {
  int32_t count = 0;
  for (const char* p = text; *p != 0; ++p) {
    if (IsLeadByte(uint8_t(*p))) {
      // A lead byte at the very end has no second byte; stopping here keeps the walk from stepping
      // past the terminator.
      if (p[1] == 0) break;
      ++p;
    } else if (*p == '(') {
      ++count;
    }
  }
  return count;
}

// An integer that really has a digit: a lone sign or "0x" is no number.
bool ReadWholeInt(ParamReader& reader, int32_t& out) {
  reader.SkipSeparators();
  const char* before = reader.Position();
  if (reader.ReadInt(out) != ParamReader::kOk) return false;
  const char* after = reader.Position();
  // The last consumed character must be a digit, so a read that stopped after a lone "+", "-" or
  // "0x" counts as missing.
  return after > before && std::isxdigit(uint8_t(after[-1])) != 0;
}

// A decimal word of at most 31 characters that is a number and nothing else.
bool ReadDecimalWord(ParamReader& reader, double& out) {
  reader.SkipSeparators();
  char word[33];
  if (reader.ReadWord(word, sizeof word) != ParamReader::kOk) return false;
  reader.SkipWord();
  const char* p = word;
  // The whole word must be used: "1.5" is accepted and gives 1.5, while "1.5a" or "." is rejected.
  return ParsePathReal(p, out) && *p == 0;
}

// A drawable that shows frames of its own (the kind query that answers
// false for an image sprite).
bool ShowsOwnFrames(const ImageSprite& sprite) { return sprite.GetDrawableKind() != 0; }

int32_t Truncate(double v) { return DoubleToInt32Clamped(v); }

double Lerp(double a, double b, double t) { return a + (b - a) * t; }

uint8_t LerpOpacity(uint8_t a, uint8_t b, double t) {
  // The difference is taken in int so a fade down, such as 255 to 0, gives a negative step instead
  // of wrapping in uint8_t.
  return uint8_t(int(a) + Truncate((int(b) - int(a)) * t));
}

}  // namespace

// --- common ----------------------------------------------------------------------------

SpriteAction::SpriteAction(int32_t baseTypeId, uint32_t timePerSegment, uint32_t startDelay,
                           uint8_t visibleWhileRunning, double easing, uint8_t repeat,
                           uint8_t lowPriority)
    : timePerSegment_(timePerSegment),
      startDelay_(startDelay),
      visibleWhileRunning_(visibleWhileRunning),
      easing_(easing),
      repeat_(repeat),
      lowPriority_(lowPriority),
      baseTypeId_(baseTypeId) {}

SpriteAction::~SpriteAction() {
  // State 2 is set only by StartOn after EnterLowPriority, so the leave call matches an earlier
  // enter.
  if (lowPriority_ == 2) LeaveLowPriority();
}

int32_t SpriteAction::GetTypeId() const {
  // Example: a size action (12001) on a sprite in an overlay list gives 12003 + 2 + 1 = 12006.
  if (!onSprite_) return baseTypeId_;
  // 12000 + k: 12003 + 2k off the overlay list, 12004 + 2k on it.
  return 12003 + 2 * (baseTypeId_ - 12000) + (inOverlay_ ? 1 : 0);
}

int SpriteAction::LoadText(const char* text, bool scaleAsWord, int32_t minimumKeys) {
  if (running_) return kRunning;
  if (text == nullptr) return 1;
  const int32_t count = CountOpenings(text);
  // The number of "(" decides the key count, so text with values but no "(" is refused with 2.
  if (count == 0 || count < minimumKeys) return 2;
  // Slot 0 is left for the start value that TakeStartValue fills. The keys are built locally, so a
  // failure leaves keys_ as it was.
  std::vector<Key> keys(size_t(count) + 1);
  ParamReader reader(text);
  for (int32_t i = 1; i <= count; ++i) {
    Key& key = keys[size_t(i)];
    int32_t a = 0;
    int32_t opacity = 0;
    if (!ReadWholeInt(reader, a)) return 2;
    if (scaleAsWord) {
      if (!ReadDecimalWord(reader, key.b)) return 2;
    } else {
      int32_t b = 0;
      if (!ReadWholeInt(reader, b)) return 2;
      key.b = b;
    }
    if (!ReadWholeInt(reader, opacity)) return 2;
    key.a = a;
    key.opacity = uint8_t(opacity);
  }
  keys_ = std::move(keys);
  return 0;
}

int SpriteAction::SetKeyTriples(int32_t count, const int32_t* triples, int32_t minimumKeys) {
  if (running_) return kRunning;
  if (count <= 0 || triples == nullptr || count < minimumKeys) return 1;
  std::vector<Key> keys(size_t(count) + 1);
  for (int32_t i = 0; i < count; ++i) {
    Key& key = keys[size_t(i) + 1];
    key.a = triples[3 * i];
    key.b = triples[3 * i + 1];
    key.opacity = uint8_t(triples[3 * i + 2]);
  }
  keys_ = std::move(keys);
  return 0;
}

void SpriteAction::AimAt(ImageSprite* sprite, SceneObject* object) {
  sprite_.Reset(sprite);
  object_.Reset(object);
  onSprite_ = sprite != nullptr;
  // When either target is deleted, running_ is cleared and the next Step returns 1, so the list
  // drops the action without touching the target.
  sprite_.SetOnBroken([this] { running_ = false; });
  object_.SetOnBroken([this] { running_ = false; });
}

int SpriteAction::StartOn(TimerList* list, ImageSprite* sprite, SceneObject* object) {
  if (running_) return kRunning;
  if (list == nullptr || keys_.size() < 2 || (sprite == nullptr && object == nullptr)) return 1;
  // A sprite wins: the object link is cleared so ApplyOpacity, SetTargetVisible and MoveTo all
  // pick the same single target.
  AimAt(sprite, sprite != nullptr ? nullptr : object);
  inOverlay_ = false;
  if (sprite_ != nullptr) {
    SpriteList* owner = sprite_->OwningList();
    auto* canvas = owner != nullptr ? dynamic_cast<SpriteCanvas*>(owner->Owner()) : nullptr;
    inOverlay_ = canvas != nullptr && canvas->OverlayList() == owner;
  }
  if (!TakeStartValue()) {
    // On refusal both links are reset, so a failed start never leaves the action aimed at
    // anything.
    AimAt(nullptr, nullptr);
    return 2;
  }
  // Example: 4 loaded keys (5 entries) at 250 ms per segment give total_ = 1000.
  total_ = uint32_t(keys_.size() - 1) * timePerSegment_;
  if (timePerSegment_ == 0) {
    // With no time per segment the end state is shown at once and the action never joins the list;
    // running_ stays false.
    ApplyLast();
    return kJumpedToEnd;
  }
  // Prepare runs before the list can step the action, so spline coefficients or sprite buffers
  // exist by the first ApplySegment.
  Prepare();
  if (list->Add(this, 0, 0, 0) != 0) return 2;
  clockTaken_ = false;
  delayPassed_ = false;
  delay_ = startDelay_;
  running_ = true;
  // Low priority is entered only for a non-repeating action, since only that kind ever ends and
  // lets the destructor leave it.
  if (lowPriority_ == 1 && repeat_ == 0 && HasEnterLowPriorityHook()) {
    EnterLowPriority();
    lowPriority_ = 2;
  }
  return 0;
}

uint32_t SpriteAction::EasedTime(uint32_t elapsed) const {
  if (easing_ == 0.0 || total_ == 0) return elapsed;
  const double total = double(total_);
  const double share = double(elapsed) / total;
  // Example: total 1000, elapsed 500, easing 2 gives share 0.5 and a time of 250, so the start
  // runs slowly.
  if (easing_ > 0.0) return uint32_t(std::trunc(total * std::pow(share, easing_)));
  // With easing -2 the same input gives 1000 x (1 - 0.25) = 750, so the motion eases out at the
  // end.
  return uint32_t(std::trunc(total * (1.0 - std::pow(1.0 - share, -easing_))));
}

int32_t SpriteAction::Step(uint32_t now) {
  if (!running_) return 1;
  if (!clockTaken_) {
    clockTaken_ = true;
    timeBase_ = now;
  }
  if (!delayPassed_) {
    // Unsigned subtraction keeps the delay test right even when the tick counter wraps.
    if (now - timeBase_ < delay_) return 0;
    timeBase_ = now;
    delay_ = 0;
    delayPassed_ = true;
    if (visibleWhileRunning_ != 0) SetTargetVisible(true);
  }
  uint32_t elapsed = now - timeBase_;
  if (elapsed >= total_) {
    if (repeat_ == 0) {
      Finish();
      return 1;
    }
    // A repeat restarts at segment 0 on this frame. The overshoot past total_ is dropped because
    // timeBase_ moves to now.
    timeBase_ += elapsed;
    elapsed = 0;
  }
  // Capping at total_ - 1 keeps segment below the last index, so keys_[segment + 1] is always
  // valid. Example: 100 ms per segment, total 200, time 150 gives segment 1 and t 0.5.
  const uint32_t time = std::min(EasedTime(elapsed), total_ - 1);
  const uint32_t segment = time / timePerSegment_;
  const double t = double(time - segment * timePerSegment_) / double(timePerSegment_);
  ApplySegment(int32_t(segment), t);
  if (opacityOption_ != 0) {
    ApplyOpacity(LerpOpacity(keys_[segment].opacity, keys_[segment + 1].opacity, t));
  }
  return 0;
}

void SpriteAction::Finish() {
  ApplyLast();
  if (visibleWhileRunning_ != 0) SetTargetVisible(false);
  running_ = false;
}

bool SpriteAction::AimsAt(const Drawable* sprite) const {
  return sprite != nullptr && sprite_ != nullptr && static_cast<const Drawable*>(sprite_.Get()) == sprite;
}

namespace {

template <class Target>
void StopActionsAimedAt(TimerList& list, const Target* target) {
  if (target == nullptr) return;
  // Handles first: stopping never removes entries, but keep the walk plain.
  std::vector<uint32_t> handles;
  for (TimedTask* task : list.Tasks()) {
    auto* action = dynamic_cast<SpriteAction*>(task);
    if (action != nullptr && action->AimsAt(target)) handles.push_back(action->Handle());
  }
  for (uint32_t handle : handles) list.Stop(handle);
}

}  // namespace

void StopSpriteActionsAimedAt(TimerList& list, const Drawable* sprite) { StopActionsAimedAt(list, sprite); }
void StopSpriteActionsAimedAt(TimerList& list, const SceneObject* object) { StopActionsAimedAt(list, object); }

void SpriteAction::Pause(uint32_t now) {
  // The pause time is kept only for the outermost pause, so nested pauses are measured from the
  // first one.
  if (PauseCount() == 0) pausedAt_ = now;
  TimedTask::Pause(now);
}

void SpriteAction::Resume(uint32_t now) {
  // The count is read before the base call. The clock shifts once, when the outermost pause ends.
  // Example: paused at 1000 and resumed at 1300 moves timeBase_ forward by 300.
  const bool last = PauseCount() == 1;
  TimedTask::Resume(now);
  if (last && clockTaken_) timeBase_ += now - pausedAt_;
}

void SpriteAction::ApplyOpacity(uint8_t opacity) {
  if (sprite_ != nullptr) {
    sprite_->SetOpacity(opacity);
  } else if (object_ != nullptr) {
    object_->SetAlpha(opacity);
  }
}

void SpriteAction::SetTargetVisible(bool visible) {
  if (sprite_ != nullptr) {
    sprite_->SetVisible(visible ? 1 : 0);
  } else if (object_ != nullptr) {
    object_->SetVisible(visible);
  }
}

// --- path --------------------------------------------------------------------------------

SpritePathAction::SpritePathAction(uint32_t timePerSegment, uint32_t startDelay,
                                   uint8_t visibleWhileRunning, double easing, uint8_t targetOption,
                                   uint8_t spline, uint8_t repeat, uint8_t lowPriority)
    : SpriteAction(12000, timePerSegment, startDelay, visibleWhileRunning, easing, repeat, lowPriority),
      targetOption_(targetOption),
      spline_(spline) {}

int SpritePathAction::Load(const char* text) { return LoadText(text, false, spline_ != 0 ? 2 : 1); }

int SpritePathAction::SetKeys(int32_t count, const int32_t* triples) {
  return SetKeyTriples(count, triples, spline_ != 0 ? 2 : 1);
}

int SpritePathAction::Start(TimerList* list, ImageSprite* sprite) {
  if (running_) return kRunning;
  // Source-offset mode on a sprite that shows its own frames is refused. The returns mirror
  // StartOn's order, 1 before 2.
  if (sprite != nullptr && targetOption_ != 0 && targetOption_ != 1 && ShowsOwnFrames(*sprite)) {
    return list == nullptr || keys_.empty() ? 1 : 2;
  }
  return StartOn(list, sprite, nullptr);
}

int SpritePathAction::StartWith(TimerList* list, SceneObject* object) {
  return StartOn(list, nullptr, object);
}

bool SpritePathAction::TakeStartValue() {
  Key& start = keys_[0];
  if (sprite_ != nullptr) {
    if (targetOption_ == 1 || targetOption_ == 0) {
      start.a = sprite_->GetX();
      start.b = sprite_->GetY();
    } else {
      // Any target option other than 0 or 1 pans the picture, so key 0 starts from the current
      // source offset.
      start.a = sprite_->GetSourceOffsetX();
      start.b = sprite_->GetSourceOffsetY();
    }
    opacityOption_ = 1;
    start.opacity = sprite_->GetOpacity();
    return true;
  }
  const int kind = object_->GetKind();
  // Kinds 9 and 10 are refused. StartOn then unlinks the target and returns 2.
  if (kind == 9 || kind == 10) return false;
  int32_t x = 0;
  int32_t y = 0;
  object_->GetPosition(&x, &y);
  start.a = x;
  start.b = y;
  uint8_t alpha = 255;
  // Only kinds 4 to 8 whose alpha can be read animate opacity; in every other case the keys'
  // opacities are ignored and entry 0 keeps 255.
  opacityOption_ = kind >= 4 && kind <= 8 && object_->GetAlpha(&alpha) ? 1 : 0;
  start.opacity = alpha;
  return true;
}

void SpritePathAction::PrepareSpline() {
  splineX_.clear();
  splineY_.clear();
  // Without the spline flag, or with target option 0, the vectors stay empty and ApplySegment uses
  // straight lines.
  if (spline_ == 0 || targetOption_ == 0) return;
  const size_t n = keys_.size();
  auto solve = [&](bool first) {
    std::vector<double> m(n, 0.0);
    if (n < 3) return m;
    auto p = [&](size_t i) { return first ? keys_[i].a : keys_[i].b; };
    std::vector<double> diagonal(n, 0.0), right(n, 0.0);
    for (size_t i = 1; i + 1 < n; ++i) {
      // The right side is the second difference of the points. Together with diagonal 4 and
      // off-diagonal 1 it forms the tridiagonal system for the inner coefficients; both ends stay
      // 0.
      right[i] = (p(i + 1) - p(i)) - (p(i) - p(i - 1));
      diagonal[i] = 4.0;
      if (i > 1) {
        const double factor = 1.0 / diagonal[i - 1];
        // Forward elimination: each row subtracts the row above, scaled by 1 over its diagonal.
        diagonal[i] = 4.0 - factor;
        right[i] -= factor * right[i - 1];
      }
    }
    // Back substitution from the last inner row down. m[n - 1] stays 0, which gives the natural
    // end.
    for (size_t i = n - 2; i >= 1; --i) m[i] = (right[i] - m[i + 1]) / diagonal[i];
    return m;
  };
  splineX_ = solve(true);
  splineY_ = solve(false);
}

double SpritePathAction::Spline(const std::vector<double>& m, bool first, int32_t i, double t) const {
  const double p0 = first ? keys_[size_t(i)].a : keys_[size_t(i)].b;
  const double p1 = first ? keys_[size_t(i) + 1].a : keys_[size_t(i) + 1].b;
  const double mi = m[size_t(i)];
  const double mj = m[size_t(i) + 1];
  // Example: x keys 0, 10, 0 give m[1] = -20 / 4 = -5. Segment 0 at t 0.5 gives 0 + 0.5 x 15 + 0 -
  // 5 x 0.125 = 6.875. At t 1 it gives exactly 10, so segments meet at the keys.
  return p0 + t * ((p1 - p0) - 2.0 * mi - mj) + 3.0 * mi * t * t + (mj - mi) * t * t * t;
}

void SpritePathAction::ApplySegment(int32_t i, double t) {
  if (targetOption_ == 0) return;
  if (!splineX_.empty()) {
    MoveTo(Spline(splineX_, true, i, t), Spline(splineY_, false, i, t));
    return;
  }
  const Key& a = keys_[size_t(i)];
  const Key& b = keys_[size_t(i) + 1];
  MoveTo(Lerp(a.a, b.a, t), Lerp(a.b, b.b, t));
}

void SpritePathAction::MoveTo(double x, double y) {
  if (targetOption_ == 0) return;
  if (sprite_ != nullptr) {
    if (targetOption_ == 1) {
      sprite_->SetPosition(Truncate(x), Truncate(y));
    } else {
      sprite_->SetSourceOffset(Truncate(x), Truncate(y));
    }
  } else if (object_ != nullptr) {
    // A scene object always takes a position, whatever the target option.
    object_->SetPosition(Truncate(x), Truncate(y));
  }
}

void SpritePathAction::ApplyLast() {
  const Key& last = keys_.back();
  MoveTo(last.a, last.b);
  if (opacityOption_ != 0) ApplyOpacity(last.opacity);
}

// --- size --------------------------------------------------------------------------------

SpriteSizeAction::SpriteSizeAction(uint32_t timePerSegment, uint32_t startDelay,
                                   uint8_t visibleWhileRunning, double easing,
                                   uint8_t horizontalAlign, uint8_t verticalAlign, uint8_t fixedBase,
                                   uint8_t opacity, uint8_t repeat, uint8_t lowPriority)
    : SpriteAction(12001, timePerSegment, startDelay, visibleWhileRunning, easing, repeat, lowPriority),
      horizontalAlign_(horizontalAlign),
      verticalAlign_(verticalAlign),
      fixedBase_(fixedBase) {
  // For the size and rotate actions opacity is a constructor choice, not decided by the target.
  opacityOption_ = opacity;
}

int SpriteSizeAction::Load(const char* text) { return LoadText(text, false, 1); }

int SpriteSizeAction::SetKeys(int32_t count, const int32_t* triples) {
  return SetKeyTriples(count, triples, 1);
}

int SpriteSizeAction::Start(TimerList* list, ImageSprite* sprite) { return StartOn(list, sprite, nullptr); }

bool SpriteSizeAction::TakeStartValue() {
  Rect bounds;
  sprite_->GetBounds(&bounds);
  keys_[0].a = bounds.Width();
  keys_[0].b = bounds.Height();
  keys_[0].opacity = sprite_->GetOpacity();
  startX_ = sprite_->GetX();
  startY_ = sprite_->GetY();
  shiftX_ = shiftY_ = 0;
  return true;
}

void SpriteSizeAction::Prepare() {
  // A sprite that shows its own frames gets no stretch size. Otherwise the size covers the largest
  // key, key 0 included.
  if (ShowsOwnFrames(*sprite_)) return;
  int32_t largestWidth = 0;
  int32_t largestHeight = 0;
  for (const Key& key : keys_) {
    largestWidth = std::max(largestWidth, Truncate(key.a));
    largestHeight = std::max(largestHeight, Truncate(key.b));
  }
  sprite_->SetStretchSize(largestWidth, largestHeight);
}

void SpriteSizeAction::Resize(double widthValue, double heightValue) {
  const int32_t width = Truncate(widthValue);
  const int32_t height = Truncate(heightValue);
  const int32_t w0 = Truncate(keys_[0].a);
  const int32_t h0 = Truncate(keys_[0].b);
  const auto shift = [](uint8_t align, int32_t start, int32_t now) {
    // Example: middle alignment, start width 100, now 60 gives a shift of 20, so the middle stays
    // put. Right alignment would shift by 40.
    if (align == 1) return (start - now) >> 1;
    if (align == 2) return start - now;
    return 0;
  };
  // Without a fixed base the previous shift is taken back from the current position, so moves made
  // by others during the action are kept.
  const int32_t baseX = fixedBase_ != 0 ? startX_ : sprite_->GetX() - shiftX_;
  const int32_t baseY = fixedBase_ != 0 ? startY_ : sprite_->GetY() - shiftY_;
  shiftX_ = shift(horizontalAlign_, w0, width);
  shiftY_ = shift(verticalAlign_, h0, height);
  sprite_->SetDisplaySize(width, height);
  sprite_->SetPosition(baseX + shiftX_, baseY + shiftY_);
}

void SpriteSizeAction::ApplySegment(int32_t i, double t) {
  const Key& a = keys_[size_t(i)];
  const Key& b = keys_[size_t(i) + 1];
  Resize(Lerp(a.a, b.a, t), Lerp(a.b, b.b, t));
}

void SpriteSizeAction::ApplyLast() {
  Resize(keys_.back().a, keys_.back().b);
  if (opacityOption_ != 0) ApplyOpacity(keys_.back().opacity);
}

// --- rotate ------------------------------------------------------------------------------

SpriteRotateAction::SpriteRotateAction(uint32_t timePerSegment, uint32_t startDelay,
                                       uint8_t visibleWhileRunning, double easing,
                                       uint8_t scaleOption, uint8_t opacity, uint8_t repeat,
                                       uint8_t lowPriority)
    : SpriteAction(12002, timePerSegment, startDelay, visibleWhileRunning, easing, repeat, lowPriority),
      scaleOption_(scaleOption) {
  opacityOption_ = opacity;
}

int SpriteRotateAction::Load(const char* text) { return LoadText(text, true, 1); }

int SpriteRotateAction::Start(TimerList* list, ImageSprite* sprite) {
  if (running_) return kRunning;
  // Unlike the path action, any sprite that shows its own frames is refused, whatever the options.
  if (sprite != nullptr && ShowsOwnFrames(*sprite)) return list == nullptr || keys_.empty() ? 1 : 2;
  return StartOn(list, sprite, nullptr);
}

bool SpriteRotateAction::TakeStartValue() {
  keys_[0].a = sprite_->GetAngle();
  keys_[0].b = sprite_->GetScale();
  keys_[0].opacity = sprite_->GetOpacity();
  return true;
}

void SpriteRotateAction::Prepare() {
  double largest = keys_[0].b;
  // The start scale is reserved, or the largest scale of all entries when the scale option is on
  // and at least two keys were loaded.
  if (scaleOption_ != 0 && keys_.size() > 2) {
    for (const Key& key : keys_) largest = std::max(largest, key.b);
  }
  sprite_->ReserveRotationBuffer(largest);
}

void SpriteRotateAction::ApplySegment(int32_t i, double t) {
  const Key& a = keys_[size_t(i)];
  const Key& b = keys_[size_t(i) + 1];
  // Without the scale option the scale stays at the start value, and only the angle, truncated to
  // an integer, moves.
  const double scale = scaleOption_ != 0 ? Lerp(a.b, b.b, t) : keys_[0].b;
  sprite_->SetRotation(Truncate(Lerp(a.a, b.a, t)), scale);
}

void SpriteRotateAction::ApplyLast() {
  const Key& last = keys_.back();
  sprite_->SetRotation(Truncate(last.a), scaleOption_ != 0 ? last.b : keys_[0].b);
  if (opacityOption_ != 0) ApplyOpacity(last.opacity);
}

}  // namespace orrivel
