/*
 * Plays an LAD animation on a canvas background. SetupV makes a frame picture and a preloader
 * split into two equal halves. Select, Play and the timer-driven Step walk the current sequence's
 * steps, and the class-level flag picks whether late frames are skipped. A step with a picture
 * name is decoded from its preloaded slot into frame_, which stands in for the canvas's background
 * until RestoreBackground gives it back. A step without a name is a control: 0 or less ends the
 * sequence, kLoopMark records a loop point, and kLoopBack jumps to it. The shown half holds the
 * current sequence's pictures and the other half the next one's.
 */
#include "effect/BgAnimeAction.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <string_view>

#include "base/TimerList.h"
#include "effect/AssistCells.h"
#include "resource/LadAnimation.h"
#include "scene/SpriteCanvas.h"

namespace orrivel {
namespace {

// One switch for every bg_anime in the process, as the class-level entry
// sets it; read on the main thread only, atomic so a setter on another
// thread is still well defined.
std::atomic<bool> gCatchUp{false};

constexpr int32_t kLoopMark = 1;
constexpr int32_t kLoopBack = 2;
// ShowStep's answer for a closing step of the last sequence without the
// loop flag.
constexpr int32_t kNoSequenceAfter = -2;

// Reads a little-endian 16-bit word: bytes 0x40 and 0x01 give 0x0140, which is 320.
uint16_t HeaderWord(const LadAnimation& animation, size_t at) {
  return uint16_t(animation.Header()[at] | (animation.Header()[at + 1] << 8));
}

// The sequence's steps up to (not including) its closing record.
struct StepRange {
  int32_t first = 0;
  int32_t end = 0;
};

StepRange StepsOf(const LadAnimation& animation, int32_t sequence) {
  return {animation.GetSequenceStart(sequence), animation.GetSequenceEnd(sequence)};
}

// The distinct pictures of the sequence's frame steps, in step order.
std::vector<int32_t> PicturesOf(const LadAnimation& animation, int32_t sequence) {
  std::vector<int32_t> pictures;
  const StepRange range = StepsOf(animation, sequence);
  // The s >= 0 test skips a sequence whose start is negative. Steps naming pictures 3, 5, 3 and 7
  // give {3, 5, 7}; control steps have negative names and are left out.
  for (int32_t s = range.first; s >= 0 && s < range.end; ++s) {
    const int32_t name = animation.Frames()[size_t(s)].name;
    if (name >= 0 && std::find(pictures.begin(), pictures.end(), name) == pictures.end()) pictures.push_back(name);
  }
  return pictures;
}

}  // namespace

int32_t SetBgAnimeFlag(const ObjectArguments& cells) {
  gCatchUp.store(cells.Cell(0) != 0, std::memory_order_relaxed);
  return 0;
}

int32_t SetBgAnimeFlagVariadic(std::intptr_t first, ...) {
  va_list list;
  va_start(list, first);
  const int32_t result = ForwardWords<1>(&SetBgAnimeFlag, first, list);
  va_end(list);
  return result;
}

bool BgAnimeCatchUp() { return gCatchUp.load(std::memory_order_relaxed); }

BgAnimeAction::~BgAnimeAction() {
  // The canvas must not keep showing a picture that goes with the action.
  RestoreBackground();
  preloader_.Stop();
}

int32_t BgAnimeAction::SetupV(TimerList* timerList, const ObjectArgument& target, const ObjectArguments& cells) {
  canvas_ = CanvasOfTarget(target);
  Watch(canvas_);
  const auto* animation = cells.Object<const LadAnimation>(0);
  const std::optional<std::string> folderText = cells.Text(1);
  const char* folder = TextOrNull(folderText);
  // Any missing argument refuses before anything is kept.
  if (timerList == nullptr || canvas_ == nullptr || animation == nullptr || folder == nullptr) return kBadArguments;
  // A second set-up on the same action is refused.
  if (animation_ != nullptr) return kCannotHold;
  auto frame = std::make_unique<Surface>();
  const uint16_t width = HeaderWord(*animation, 0);
  const uint16_t height = HeaderWord(*animation, 2);
  // The frame picture is made before any member changes, so a refusal here leaves the action as it
  // was.
  if (animation->SequenceCount() == 0 || width == 0 || height == 0 ||
      frame->Create(width, height, 32, 0) != 0) {
    return kCannotHold;
  }
  // Each half must hold the largest sequence's distinct pictures, at least one. With six at most,
  // 12 slots are made: half 0 uses 0–5 and half 1 uses 6–11.
  uint32_t room = 1;
  for (int32_t s = 0; s < animation->SequenceCount(); ++s) {
    room = std::max(room, uint32_t(PicturesOf(*animation, s).size()));
  }
  if (preloader_.Allocate(2 * room) != 0) return kCannotHold;
  animation_ = animation;
  frame_ = std::move(frame);
  halfRoom_ = room;
  preloader_.SetBaseFolder(std::string_view(folder));
  loop_ = cells.Cell(4) != 0;
  // A negative start sequence leaves nothing selected; the action is still listed and waits for a
  // select command.
  if (cells.Cell(2) >= 0) {
    Select(cells.Cell(2), cells.Cell(3));
    // A failed first play undoes itself through StopPlaying before refusing.
    if (cells.Cell(5) != 0 && Play() != 0) {
      StopPlaying();
      return kStartFailed;
    }
  }
  if (timerList->Add(this, 0, 0, 0) != 0) {
    StopPlaying();
    return kNotListed;
  }
  return 0;
}

int32_t BgAnimeAction::ControlV(const ObjectArguments& cells) {
  if (animation_ == nullptr) return kWrongState;
  switch (cells.Cell(0)) {
    case 0:
      return Select(cells.Cell(1), cells.Cell(2));
    case 1:
      return state_ == kSelected ? Play() : kWrongState;
    case 2:
      if (state_ != kPlaying) return kWrongState;
      state_ = kPaused;
      return 0;
    case 3:
      if (state_ != kPaused) return kWrongState;
      state_ = kPlaying;
      // Setting firstUpdate_ makes the next Step restamp stepStart_, so the paused time does not
      // count toward the current frame's display time.
      firstUpdate_ = true;
      return 0;
    case 4:
      StopPlaying();
      return 0;
    case 5:
      // Ending the loop needs a loop point already passed; the next loop back then goes on instead
      // of jumping.
      if (loopPoint_ < 0) return kWrongState;
      endRequested_ = true;
      return 0;
    default:
      return kUnknownCommand;
  }
}

int32_t BgAnimeAction::QueryV(const ObjectArguments& cells) {
  switch (cells.Cell(0)) {
    case 0:
      return state_;
    case 1:
      // 1 while a loop point is held and no end of the loop has been asked.
      return loopPoint_ >= 0 && !endRequested_ ? 1 : 0;
    case 2:
      return sequence_;
    case 3:
      return step_;
    case 4:
      return NextLoopMark();
    case 5:
      return LaterLoopMark();
    default:
      return kUnknownCommand;
  }
}

int32_t BgAnimeAction::Select(int32_t sequence, int32_t step) {
  // An out-of-range sequence falls back to 0, and a step outside it to its first step. The loop
  // state is cleared, and the shown half starts loading this sequence's pictures.
  if (sequence < 0 || sequence >= animation_->SequenceCount()) sequence = 0;
  sequence_ = sequence;
  const StepRange range = StepsOf(*animation_, sequence);
  step_ = step >= range.first && step < range.end ? step : range.first;
  loopPoint_ = -1;
  endRequested_ = false;
  state_ = kSelected;
  Prepare(shownHalf_, sequence);
  return 0;
}

int32_t BgAnimeAction::Play() {
  // Waits for the select's loading, then loads the sequence that follows into the other half.
  preloader_.Wait();
  Prepare(shownHalf_ ^ 1, SequenceAfter(sequence_));
  // The canvas's own background and position are saved only while no frame is shown, so a later
  // play keeps the original to give back.
  if (!showingFrame_) {
    Surface* saved = nullptr;
    canvas_->GetBackground(&saved, &savedX_, &savedY_, nullptr, nullptr, nullptr);
    savedImage_ = saved;
    canvas_->SetBackgroundImage(frame_.get(), 0, 0, 1);
    showingFrame_ = true;
  }
  state_ = kPlaying;
  firstUpdate_ = true;
  // Walk answers 0 only once a frame is shown; anything else, including reaching the end without a
  // frame, leaves the action stopped.
  if (Walk() != 0) {
    state_ = kStopped;
    return kNothingShown;
  }
  return 0;
}

void BgAnimeAction::StopPlaying() {
  state_ = kStopped;
  loopPoint_ = -1;
  endRequested_ = false;
  RestoreBackground();
  preloader_.Stop();
  // Stop frees the slots; make them again so that a later select can load.
  preloader_.Allocate(2 * halfRoom_);
  // Both halves are marked empty, so no later step uses pictures from before the stop.
  for (Half& half : halves_) half = Half{};
}

// Unlike StopPlaying, this keeps the loop state and does not make the slots again.
void BgAnimeAction::Stop() {
  state_ = kStopped;
  RestoreBackground();
  preloader_.Stop();
}

void BgAnimeAction::RestoreBackground() {
  // Returns at once unless frames replaced the background, so a second call changes nothing.
  if (!showingFrame_ || canvas_ == nullptr) return;
  showingFrame_ = false;
  shownStep_ = -1;
  canvas_->SetBackgroundImage(savedImage_.Get(), savedX_, savedY_, 1);
  savedImage_.Reset();
  // The whole canvas is marked changed so the restored background is drawn everywhere.
  canvas_->MarkAllChanged();
}

int32_t BgAnimeAction::SequenceAfter(int32_t sequence) const {
  // With three sequences, 2 is followed by 0 with the loop flag and by -1 without it.
  if (sequence + 1 < animation_->SequenceCount()) return sequence + 1;
  return loop_ ? 0 : -1;
}

void BgAnimeAction::Prepare(int32_t halfIndex, int32_t sequence) {
  // Waits first so the worker is not still filling the slots about to be closed.
  preloader_.Wait();
  Half& half = halves_[size_t(halfIndex)];
  half.sequence = sequence;
  half.pictures.clear();
  half.stepPicture.clear();
  // The half's slots start at halfIndex × halfRoom_; they are closed even when no sequence
  // follows.
  const uint32_t first = uint32_t(halfIndex) * halfRoom_;
  preloader_.CloseRange(first, halfRoom_);
  if (sequence < 0) return;
  half.pictures = PicturesOf(*animation_, sequence);
  const StepRange range = StepsOf(*animation_, sequence);
  // stepPicture maps each step's offset in the sequence to its index in pictures, and control
  // steps map to -1. Steps naming 3, -1, 5, 3 with pictures {3, 5} give {0, -1, 1, 0}.
  for (int32_t s = range.first; s < range.end; ++s) {
    const int32_t name = animation_->Frames()[size_t(s)].name;
    const auto at = std::find(half.pictures.begin(), half.pictures.end(), name);
    half.stepPicture.push_back(at == half.pictures.end() ? -1 : int32_t(at - half.pictures.begin()));
  }
  std::vector<std::string_view> names;
  for (int32_t name : half.pictures) {
    // A name index past the table gets an empty name: its slot fails to
    // load and the frame is refused when shown.
    names.push_back(uint32_t(name) < animation_->NameCount() ? std::string_view(animation_->Names()[size_t(name)].name)
                                                             : std::string_view());
  }
  // Loading runs on the preloader's worker from slot first onward, one slot per distinct picture.
  if (!names.empty()) preloader_.Start(first, uint32_t(names.size()), names.data());
}

bool BgAnimeAction::IsFrameStep(int32_t step) const {
  // A frame step lies within the frame table and has a name that is not negative.
  return step >= 0 && uint32_t(step) < animation_->FrameCount() && animation_->Frames()[size_t(step)].name >= 0;
}

int32_t BgAnimeAction::ShowFrame(const LadFrame& frame) {
  const Half& half = halves_[size_t(shownHalf_)];
  const StepRange range = StepsOf(*animation_, half.sequence);
  const int32_t offset = step_ - range.first;
  // Refused unless the shown half holds the current sequence and the step maps to a picture of
  // that half.
  if (half.sequence != sequence_ || offset < 0 || size_t(offset) >= half.stepPicture.size() ||
      half.stepPicture[size_t(offset)] < 0 || uint32_t(frame.name) >= animation_->NameCount()) {
    return kBadFrame;
  }
  // With shownHalf_ 1, halfRoom_ 6 and picture index 2, the slot is 6 + 2 = 8.
  const uint32_t slot = uint32_t(shownHalf_) * halfRoom_ + uint32_t(half.stepPicture[size_t(offset)]);
  // Waits for the worker only while this slot is still loading.
  if (preloader_.IsPending(slot)) preloader_.Wait();
  const auto* data = static_cast<const uint8_t*>(preloader_.GetEntryData(slot));
  const uint32_t size = preloader_.GetEntrySize(slot);
  if (data == nullptr || size == 0) return kBadFrame;
  const int result = frame_->LoadByName(nullptr, data, size, frame.X(), frame.Y(), false);
  // LoadByName results 0 and -1 both count as a shown frame.
  if (result != 0 && result != -1) return kBadFrame;
  shownStep_ = step_;
  canvas_->MarkAllChanged();
  return 0;
}

int32_t BgAnimeAction::ShowStep() {
  const LadFrame& frame = animation_->Frames()[size_t(step_)];
  if (frame.name >= 0) return ShowFrame(frame);
  // A value of 0 or less ends the sequence. With a single sequence the walk just runs past the
  // closing record, where Walk wraps or stops.
  if (frame.value <= 0) {
    if (animation_->SequenceCount() > 1 && !MoveToNextSequence()) return kNoSequenceAfter;
    return kGoOn;
  }
  if (frame.value == kLoopMark) {
    endRequested_ = false;
    loopPoint_ = step_;
    return kGoOn;
  }
  // Any other control value is unknown and stops the walk.
  if (frame.value == kLoopBack) return JumpBack();
  return kBadStep;
}

int32_t BgAnimeAction::JumpBack() {
  // An asked end of the loop lets this loop back pass once and drops the loop point.
  if (endRequested_) {
    endRequested_ = false;
    loopPoint_ = -1;
    return kGoOn;
  }
  if (loopPoint_ < 0) return kGoOn;
  // The loop point may lie in another sequence. Its pictures come from the other half when that
  // half holds it; otherwise the shown half is loaded again.
  const int32_t sequence = animation_->FindSequence(loopPoint_, nullptr);
  if (sequence >= 0 && sequence != sequence_) {
    if (halves_[size_t(shownHalf_ ^ 1)].sequence == sequence) {
      preloader_.Wait();
      shownHalf_ ^= 1;
    } else {
      Prepare(shownHalf_, sequence);
    }
    sequence_ = sequence;
  }
  // Walk moves on by one after this, so play resumes at the step after the loop mark and the mark
  // is not taken again.
  step_ = loopPoint_;
  return kGoOn;
}

bool BgAnimeAction::MoveToNextSequence() {
  const int32_t next = SequenceAfter(sequence_);
  if (next < 0) return false;
  preloader_.Wait();
  // A prepared other half is swapped in; otherwise the shown half is loaded with the next
  // sequence.
  if (halves_[size_t(shownHalf_ ^ 1)].sequence == next) {
    shownHalf_ ^= 1;
  } else {
    Prepare(shownHalf_, next);
  }
  MakeCurrent(next);
  // The half just left is then loaded with the sequence after the new one.
  Prepare(shownHalf_ ^ 1, SequenceAfter(next));
  return true;
}

void BgAnimeAction::MakeCurrent(int32_t sequence) {
  sequence_ = sequence;
  // The walk moves on by one after a control step: land on the first step.
  step_ = animation_->GetSequenceStart(sequence) - 1;
}

int32_t BgAnimeAction::Walk() {
  // A walk that visits more steps than the animation holds without showing
  // a frame is going round a loop with no frame in it (a loop mark
  // followed at once by a loop back): refuse it rather than spin.
  const uint64_t limit = uint64_t(animation_->FrameCount()) + 1;
  uint64_t visited = 0;
  int wraps = 0;
  for (;;) {
    // With FrameCount 10 the limit is 11, so a twelfth visit without a shown frame refuses.
    if (++visited > limit) {
      state_ = kStopped;
      return kBadStep;
    }
    const StepRange range = StepsOf(*animation_, sequence_);
    // The closing record at range.end is still visited so its control value is read; only a step
    // beyond it wraps.
    if (step_ < range.first || step_ > range.end) {
      // Past the sequence's last step.
      if (!loop_ || ++wraps > 1) {
        state_ = kStopped;
        return kGoOn;
      }
      step_ = range.first;
      loopPoint_ = -1;
      endRequested_ = false;
    }
    const int32_t result = ShowStep();
    if (result == kNoSequenceAfter) {
      // The last sequence ended without the loop flag: the last frame stays.
      state_ = kStopped;
      return kGoOn;
    }
    // Positive results (kBadStep, kBadFrame) stop play; 0 means a frame was shown, and the walk
    // ends there.
    if (result > 0) state_ = kStopped;
    if (result != kGoOn) return result;
    ++step_;
  }
}

uint32_t BgAnimeAction::DisplayTime() const {
  // A frame step's value is its display time; negative values count as 0, and a control step has
  // none.
  return IsFrameStep(step_) ? uint32_t(std::max(animation_->Frames()[size_t(step_)].value, 0)) : 0;
}

int32_t BgAnimeAction::Step(uint32_t now) {
  if (state_ != kPlaying || animation_ == nullptr) return 0;
  // The first Step after play or resume only stamps the start of the current frame's time.
  if (firstUpdate_) {
    firstUpdate_ = false;
    stepStart_ = now;
    return 0;
  }
  // A display time of 0 keeps the frame shown until a command moves on.
  if (DisplayTime() == 0) return 0;
  if (BgAnimeCatchUp()) {
    CatchUp(now);
  } else if (now - stepStart_ >= DisplayTime()) {
    Advance(now);
  }
  return 0;
}

void BgAnimeAction::Advance(uint32_t now) {
  ++step_;
  Walk();
  stepStart_ = now;
}

void BgAnimeAction::CatchUp(uint32_t now) {
  // Each whole display time that has passed moves on one step. With 100 ms frames and a lag of
  // 250, two steps pass and stepStart_ is set 50 ms back, so the next frame is due 50 ms sooner.
  uint32_t lag = now - stepStart_;
  // A lag over kMaxLagMs is cut to the current display time, so one step moves on instead of many.
  if (lag > kMaxLagMs) lag = DisplayTime();
  while (state_ == kPlaying) {
    const uint32_t display = DisplayTime();
    if (display == 0 || lag < display) break;
    lag -= display;
    ++step_;
    // A walk that stops or fails ends the catching up, and stepStart_ still keeps the leftover
    // lag.
    if (Walk() != 0) break;
  }
  stepStart_ = now - lag;
}

int32_t BgAnimeAction::NextLoopMark() const {
  if (animation_ == nullptr) return -1;
  // Scans forward from the next step and gives up at the sequence's closing record (value 0 or
  // less).
  for (uint32_t s = uint32_t(std::max(step_ + 1, 0)); s < animation_->FrameCount(); ++s) {
    const LadFrame& frame = animation_->Frames()[s];
    if (frame.name >= 0) continue;
    if (frame.value <= 0) return -1;
    if (frame.value == kLoopMark) return int32_t(s);
  }
  return -1;
}

int32_t BgAnimeAction::LaterLoopMark() const {
  if (animation_ == nullptr) return -1;
  // Takes the first loop mark of each later sequence, in order. range.end is included, so the
  // closing record ends that sequence's scan.
  for (int32_t sequence = sequence_ + 1; sequence < animation_->SequenceCount(); ++sequence) {
    const StepRange range = StepsOf(*animation_, sequence);
    for (int32_t s = range.first; s >= 0 && s <= range.end; ++s) {
      const LadFrame& frame = animation_->Frames()[size_t(s)];
      if (frame.name >= 0) continue;
      if (frame.value == kLoopMark) return s;
      if (frame.value <= 0) break;
    }
  }
  return -1;
}

}  // namespace orrivel
