/*
 * Rolls credits up a layer: the layout's text and picture lines become sprites on the layer's
 * canvas and scroll together, while group pictures fade in, move and fade out as the scroll passes
 * their heights. Load reads and places the layout and must succeed before SetupV registers the
 * roll with the timer list. Each Step then derives every position and opacity from the time since
 * the first step. After the scroll the lines hold, fade out with the music, and End either
 * finishes the action or leaves it holding.
 */
#include "effect/StaffRoll.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "base/Application.h"
#include "base/TimerList.h"
#include "effect/EasedBackgroundAction.h"
#include "raster/SpriteList.h"
#include "scene/CanvasDrawObject.h"
#include "scene/SpriteCanvas.h"
#include "sound/SoundManager.h"
#include "sound/SoundTask.h"

namespace orrivel {
namespace {

// Positions are worked out wide and held at the ends of 32 bits: a layout
// may place a group or a line anywhere, and off screen it stays off screen.
int32_t Lerp(int32_t from, int32_t to, double p) {
  // Example: from 100, to 300, p 0.25 gives 100 + trunc(50) = 150; a p above 1 keeps going past
  // to.
  return TruncToInt32(double(from) + std::trunc((double(to) - double(from)) * p));
}

// Lines are centred and right-aligned on the game's screen, whatever the
// size of the layer that shows them. A roll made outside a game (no
// application) has only its layer to go by.
int32_t ScreenWidth(CanvasDrawObject& layer) {
  if (const Application* app = CurrentApplication()) return app->gameWidth;
  return layer.ImageWidth();
}

}  // namespace

StaffRoll::~StaffRoll() { Clear(); }

void StaffRoll::Clear() {
  lines_.clear();
  groups_.clear();
}

// The font object persists across lines, so it is rebuilt only for the first text line of a load
// or when the layout marked a face, size or weight change; the colour, which the layout does not
// mark, is set for every line. Returns false when the font or surface cannot be made.
bool StaffRoll::MakeTextSurface(const StaffRollEntry& entry, Surface& surface) {
  const StaffRollFont& f = entry.font;
  if (!fontMade_ || entry.remakeFont) {
    if (font_.SetFont(f.size, f.bold, f.italic, f.face.c_str()) != 0) return false;
    fontMade_ = true;
  }
  // The colour is 0xRRGGBB: 0x336699 gives red 0x33, green 0x66, blue 0x99.
  font_.textRed = uint8_t(f.colour >> 16);
  font_.textGreen = uint8_t(f.colour >> 8);
  font_.textBlue = uint8_t(f.colour);
  // An empty text still makes a line (of nothing): it only moves the lines
  // after it.
  if (entry.text.empty()) {
    if (surface.Create(1, 1, 32, 0) != 0) return false;
    surface.FillRect(0, nullptr);
    surface.SetHasAlpha(true);
    return true;
  }
  // The text's coverage is the surface's alpha, around the letters nothing.
  return surface.CreateFromText(entry.text.c_str(), &font_, 0) == 0;
}

// Makes one surface per line entry and per group, lets the layout place the lines by those sizes,
// then puts the sprites on the canvas's main list. Any failure clears everything made so far and
// returns the layout's code; running out of memory gives kLayoutFailed.
int32_t StaffRoll::Load(const char* fileName, SpriteCanvas* canvas, int32_t screenWidth) {
  Clear();
  if (canvas == nullptr) return kLayoutNoName;
  // Every layout starts from the default font.
  fontMade_ = false;
  int32_t result = layout_.Load(fileName);
  if (result != kLayoutOk) return result;
  using Kind = StaffRollEntry::Kind;
  try {
    // Indexed like the entries: only line entries get a pointer, and Place asks sizes only for
    // those. The pointers stay valid while lines_ grows because each surface lives in its own
    // heap-allocated Line.
    std::vector<Surface*> surfaces(layout_.Entries().size(), nullptr);
    // The loop stops after the first failing entry; the failed line or group is still stored so
    // Clear frees it.
    for (size_t i = 0; i < layout_.Entries().size() && result == kLayoutOk; ++i) {
      const StaffRollEntry& e = layout_.Entries()[i];
      if (e.kind == Kind::Text || e.kind == Kind::Picture) {
        auto line = std::make_unique<Line>();
        if (e.kind == Kind::Text && !MakeTextSurface(e, line->surface)) result = kLayoutTextSurfaceFailed;
        if (e.kind == Kind::Picture && line->surface.LoadImage(e.text.c_str(), nullptr, 0, 0) != 0) {
          result = kLayoutPictureFailed;
        }
        surfaces[i] = &line->surface;
        lines_.push_back(std::move(line));
      } else if (e.kind == Kind::Group) {
        auto group = std::make_unique<Group>();
        if (group->surface.LoadImage(e.text.c_str(), nullptr, 0, 0) != 0) result = kLayoutGroupPictureFailed;
        groups_.push_back(std::move(group));
      }
    }
    if (result != kLayoutOk) {
      Clear();
      return result;
    }
    result = layout_.Place(screenWidth, [&surfaces](size_t i, int32_t* w, int32_t* h) {
      *w = surfaces[i]->GetWidth();
      *h = surfaces[i]->GetHeight();
    });
    if (result != kLayoutOk) {
      Clear();
      return result;
    }
    // Walks the entries in the same order as the first pass, so the running counters pick the Line
    // or Group made for each entry.
    size_t line = 0, group = 0;
    for (const StaffRollEntry& e : layout_.Entries()) {
      if (e.kind == Kind::Text || e.kind == Kind::Picture) {
        Line& l = *lines_[line++];
        l.sprite.SetImage(&l.surface, nullptr, 0, 0);
        l.baseY = e.baseY;
        l.sprite.SetPosition(e.placedX, e.baseY);
        // A text line is blended by its letters' coverage: copied whole, each
        // letter would show as the block of its surface.
        if (e.kind == Kind::Text) l.sprite.SetDrawMode(Drawable::kModeAlpha);
        canvas->MainList().Add(&l.sprite, 0, 0);
      } else if (e.kind == Kind::Group) {
        Group& g = *groups_[group++];
        g.place = e;
        g.sprite.SetImage(&g.surface, nullptr, 0, 0);
        // Groups start hidden and fully transparent; AdvanceGroups shows them when the scroll
        // reaches their start height.
        g.sprite.SetVisible(0);
        g.sprite.SetOpacity(0);
        g.sprite.SetPosition(e.x, e.y);
        canvas->MainList().Add(&g.sprite, e.order, 0);
      }
    }
  } catch (const std::bad_alloc&) {
    Clear();
    return kLayoutFailed;
  }
  return kLayoutOk;
}

// Cell 0 names the layout file. Every refusal after a successful load frees the lines and groups
// again.
int32_t StaffRoll::SetupV(TimerList* timerList, const ObjectArgument& target, const ObjectArguments& cells) {
  auto* object = target.Object<CanvasDrawObject>();
  if (timerList == nullptr || object == nullptr || object->GetCanvas() == nullptr) return kBadTarget;
  if (Load(TextOrNull(cells.Text(0)), object->GetCanvas(), ScreenWidth(*object)) != kLayoutOk) {
    return kLayoutFailedToLoad;
  }
  if (lines_.empty()) {
    Clear();
    return kNoLines;
  }
  if (layout_.HasMusic() && GetSoundManager() == nullptr) {
    Clear();
    return kNoSoundManager;
  }
  scrollMs_ = layout_.ScrollMs();
  started_ = false;
  state_ = kRunning;
  // A refused timer puts the state back to idle and frees what was loaded.
  if (timerList->Add(this, 0, 0, 0) != 0) {
    state_ = kIdle;
    Clear();
    return kRefused;
  }
  EnterLowPriority();
  return 0;
}

// Only command 0 is known: it sets the speed factor from cell 1, raised to at least 1, so 0 or a
// negative value gives 1.
int32_t StaffRoll::ControlV(const ObjectArguments& cells) {
  if (cells.Cell(0) != 0) return -1;
  speed_ = std::max(1, cells.Cell(1));
  return 0;
}

int32_t StaffRoll::QueryV(const ObjectArguments&) { return state_; }

// A layout without a scroll time takes the music's length as its scroll time, so the roll ends
// with the music; Step therefore calls this before deriving the scroll rate.
void StaffRoll::StartMusic() {
  SoundManager* sound = GetSoundManager();
  if (!layout_.HasMusic() || sound == nullptr) return;
  sound->PlayMusic(layout_.Music().c_str(), nullptr, false);
  if (scrollMs_ == 0) scrollMs_ = sound->ActiveMusic().sound.GetLengthMs();
  musicStarted_ = true;
}

void StaffRoll::FadeOutMusic() {
  SoundManager* sound = GetSoundManager();
  if (!layout_.HasMusic() || sound == nullptr) return;
  MusicStream& music = sound->ActiveMusic();
  if (!music.sound.IsPlaying(nullptr, nullptr)) return;
  // The task is deleted here only when it fails to start.
  auto* fade = new (std::nothrow) MusicFadeOutTask(layout_.FadeMs());
  if (fade != nullptr && fade->Start(sound->GetTimerList(), sound, &music) != 0) delete fade;
}

// Returning -1 ends the action when the layout asks to finish at the end; otherwise the roll
// holds, and Step changes nothing more while the state is kHolding.
int32_t StaffRoll::End() {
  if (musicStarted_) {
    if (SoundManager* sound = GetSoundManager()) sound->StopMusic();
    musicStarted_ = false;
  }
  if (layout_.FinishAtEnd()) return -1;
  state_ = kHolding;
  return 0;
}

// scrolled is the scroll height in pixels and elapsed the time in ms since the start. Each call
// moves a group at most one phase further: waiting, fading in, shown, fading out, gone. Example:
// fadeInMs 800, maxOpacity 255 and 400 ms into the fade give opacity 127. A zero fade time goes
// straight to the final opacity without dividing by it.
void StaffRoll::AdvanceGroups(int32_t scrolled, uint32_t elapsed) {
  for (auto& g : groups_) {
    const StaffRollEntry& p = g->place;
    switch (g->phase) {
      case kWaiting:
        if (scrolled >= p.startHeight) {
          g->phase = kFadingIn;
          g->fadeInStart = elapsed;
          g->sprite.SetVisible(1);
        }
        break;
      case kFadingIn:
        if (elapsed >= g->fadeInStart + p.fadeInMs) {
          g->sprite.SetOpacity(p.maxOpacity);
          g->phase = kShown;
        } else {
          g->sprite.SetOpacity(uint8_t(double(elapsed - g->fadeInStart) / p.fadeInMs * p.maxOpacity));
        }
        break;
      case kShown:
        if (scrolled >= p.endHeight) {
          g->phase = kFadingOut;
          g->fadeOutStart = elapsed;
        }
        break;
      case kFadingOut:
        if (elapsed >= g->fadeOutStart + p.fadeOutMs) {
          g->phase = kGone;
          g->sprite.SetVisible(0);
        } else {
          g->sprite.SetOpacity(
              uint8_t(double(g->fadeOutStart + p.fadeOutMs - elapsed) / p.fadeOutMs * p.maxOpacity));
        }
        break;
      default:
        break;
    }
    // A waiting group is not moved; a gone one is still positioned, though hidden.
    if (g->phase == kWaiting) continue;
    // A group without span stays at its start; the position goes on past
    // its end.
    const double at = p.span != 0 ? (double(scrolled) - p.startHeight) / p.span : 0.0;
    // Example: startHeight 350, span 200 and scrolled 450 give at 0.5, halfway from (x, y) to
    // (endX, endY).
    g->sprite.SetPosition(Lerp(p.x, p.endX, at), Lerp(p.y, p.endY, at));
  }
}

// Returns 0 to keep running and End's -1 to finish. Positions come from the time since the first
// step, not from per-step increments, so a late step catches up at once.
int32_t StaffRoll::Step(uint32_t now) {
  if (state_ == kHolding) return 0;
  const int32_t total = layout_.TotalHeight();
  if (!started_) {
    StartMusic();
    // rate_ is in pixels per ms: total 2000 over 10000 ms gives 0.2.
    rate_ = scrollMs_ != 0 ? double(total) / scrollMs_ : 0.0;
    // A picture keeps moving through its fade-out.
    for (auto& g : groups_) {
      // Example: span 200, fadeOutMs 800 and rate 0.2 add 160, giving 360, so the group reaches
      // its end position only as its fade-out ends.
      g->place.span = TruncToInt32(double(g->place.span) + std::trunc(g->place.fadeOutMs * rate_));
    }
    scrollDone_ = false;
    fadeStarted_ = false;
    speed_ = 1;
    started_ = true;
    startTick_ = lastTick_ = now;
  }
  const uint32_t elapsed = now - startTick_;
  // Pulling startTick_ back by (speed - 1) times the time since the last step makes elapsed grow
  // speed times as fast from the next step on. Example: speed 3 and steps 10 ms apart move
  // startTick_ 20 ms back each step, so elapsed gains 30 ms per step.
  if (speed_ > 1) startTick_ -= (now - lastTick_) * uint32_t(speed_ - 1);
  lastTick_ = now;

  if (!scrollDone_) {
    const uint32_t e = std::min(elapsed, scrollMs_);
    // Without a scroll time the scroll is over at once: the lines stand
    // where it ends.
    const int32_t s = scrollMs_ != 0 ? int32_t(std::trunc(double(e) / scrollMs_ * total)) : total;
    // Example: total 2000, scrollMs 10000 and e 2500 give s 500, so a line with base y 600 is
    // drawn at y 100.
    for (auto& l : lines_) l->sprite.SetPosition(l->sprite.GetX(), TruncToInt32(double(l->baseY) - s));
    AdvanceGroups(s, e);
    // The scroll ends only when the clamped time reaches scrollMs_; without hold or fade time the
    // roll ends on that same step.
    if (e != scrollMs_) return 0;
    scrollDone_ = true;
    if (layout_.HoldMs() == 0 && layout_.FadeMs() == 0) return End();
  }
  // t counts from the scroll's end; groups keep moving at the scroll rate past the total height so
  // that they can finish their fade-out.
  const uint32_t t = elapsed - scrollMs_;
  AdvanceGroups(TruncToInt32(double(total) + std::trunc(t * rate_)), elapsed);
  if (t < layout_.HoldMs()) return 0;
  if (!fadeStarted_) {
    FadeOutMusic();
    fadeStarted_ = true;
  }
  const uint32_t fadeMs = layout_.FadeMs();
  const uint32_t f = std::min(t - layout_.HoldMs(), fadeMs);
  // The product is taken in 64 bits so that long fades do not overflow. Example: fadeMs 1000 and f
  // 500 give gone 127 and a line opacity of 128; with no fade time the lines vanish at once.
  const uint32_t gone = fadeMs != 0 ? uint32_t(uint64_t(f) * 255 / fadeMs) : 255;
  for (auto& l : lines_) l->sprite.SetOpacity(uint8_t(255 - gone));
  if (f == fadeMs) return End();
  return 0;
}

}  // namespace orrivel
