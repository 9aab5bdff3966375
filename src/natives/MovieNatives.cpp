// Natives 629 to 648: one movie at a time through the sprite, primary-
// surface or object player. Every native but the open, the close, the two
// object-only ones and the sprite query asks the primary-surface player
// first, then the sprite player, then, under the movie lock, the object
// player; with none open it answers its "no movie" value. Times cross as
// milliseconds (the players keep units of 100 ns), rates as 16.16 cells.
#include <new>
#include <type_traits>
#include <string>

#include "base/ScopedLock.h"
#include "display/DisplayScreenDevice.h"
#include "natives/AppNativePort.h"
#include "natives/DisplayObjectArguments.h"
#include "natives/NativeBinder.h"
#include "natives/ScriptMovies.h"
#include "scene/DisplayObjectMoviePresentation.h"
#include "scene/DisplayPrimaryMovieScreen.h"
#include "scene/SpriteCanvas.h"
#include "sound/ObjectMovie.h"
#include "sound/SpriteMovie.h"

namespace orrivel {

// The destructor's Close removes any player this instance still has open on the current display,
// and drops the object player under the lock.
ScriptMovies::ScriptMovies() = default;
ScriptMovies::~ScriptMovies() { Close(); }

namespace {

// Set by SetScriptMovies; while it is null, CurrentScriptMovies hands out its own function-local
// instance.
ScriptMovies* g_installed = nullptr;

template <class T, class Object>
T* Listed(Object* object) {
  // Tolerates a null lookup and also yields null when the listed object has another type, so a
  // handle that now names something else reads as no player.
  return object != nullptr ? dynamic_cast<T*>(object) : nullptr;
}

}  // namespace

// Resolves the sprite player afresh from the stored handle on every call; with no current display,
// a zero handle or a handle naming another kind of sprite it gives null.
SpriteMovie* ScriptMovies::Sprite() const {
  DisplayScreenDevice* display = CurrentDisplayScreen();
  return display != nullptr && spriteHandle != 0 ? Listed<SpriteMovie>(display->GetSprite(spriteHandle)) : nullptr;
}

// The primary player lives inside a scene object that owns it, so the lookup goes through the
// scene object's handle and returns that object's movie.
PrimaryMovie* ScriptMovies::Primary() const {
  DisplayScreenDevice* display = CurrentDisplayScreen();
  if (display == nullptr || primaryHandle == 0) return nullptr;
  auto* scene = Listed<PrimaryMovieSceneObject>(display->GetSceneObject(primaryHandle));
  return scene != nullptr ? &scene->Movie() : nullptr;
}

// Unlike Dispatch, this asks the object player first, and the lock is dropped before the other two
// are tried; it answers false when no player is open.
bool ScriptMovies::SetPlayingVolume(int32_t level) {
  {
    ScopedLock held(*lock);
    if (object) {
      object->SetVolume(level);
      return true;
    }
  }
  if (PrimaryMovie* primary = Primary()) {
    primary->SetVolume(level);
    return true;
  }
  if (SpriteMovie* sprite = Sprite()) {
    sprite->SetVolume(level);
    return true;
  }
  return false;
}

void ScriptMovies::PollSpriteEnd() {
  if (SpriteMovie* sprite = Sprite()) sprite->PollEnd();
}

// Closes all three kinds, so a player of any kind is gone before PlayMovie opens the next one.
void ScriptMovies::Close() {
  CloseObject();
  ClosePrimary();
  CloseSprite();
}

void ScriptMovies::CloseObject() {
  // The player goes before its presentation, since the presentation was handed to it at open;
  // movieState returns to 0 only when a player was open.
  ScopedLock held(*lock);
  if (object) {
    object.reset();
    movieState->store(0);
  }
  objectPresentation.reset();
}

void ScriptMovies::ClosePrimary() {
  DisplayScreenDevice* display = CurrentDisplayScreen();
  // The display owns the scene object and with it the movie; the handle is zeroed even with no
  // display, and primaryScreen, which the movie was opened onto, goes after the movie.
  if (display != nullptr && primaryHandle != 0) display->RemoveSceneObject(primaryHandle);
  primaryHandle = 0;
  primaryScreen.reset();
}

void ScriptMovies::CloseSprite() {
  DisplayScreenDevice* display = CurrentDisplayScreen();
  if (display != nullptr && spriteHandle != 0) display->RemoveSprite(spriteHandle);
  spriteHandle = 0;
}

void ScriptMovies::PumpObjectMovieEvents() {
  ScopedLock held(*lock);
  if (object) object->Update();
}

ScriptMovies& CurrentScriptMovies() {
  // Made on the first call that finds nothing installed, and kept until the process ends.
  static ScriptMovies processWide;
  return g_installed != nullptr ? *g_installed : processWide;
}

ScriptMovies* SetScriptMovies(ScriptMovies* movies) {
  // Returns the previous instance so a caller can put it back; installing null falls back to the
  // function-local instance.
  ScriptMovies* previous = g_installed;
  g_installed = movies;
  return previous;
}

namespace {

// Upper bound on the bytes of the file-name argument that PlayMovie reads.
constexpr size_t kFileNameBytes = 259;
// There are 10,000 units of 100 ns in a millisecond, so 2,500 ms is 25,000,000 units.
constexpr int64_t kUnitsPerMs = 10000;
constexpr uint32_t kNoMovie = uint32_t(-1);
constexpr uint32_t kNoObjectMovie = 2;
constexpr uint32_t kCannotAllocate = 8;
// The user-block byte that sends mode-0 movies to the sprite player.
constexpr size_t kSpriteMovieByte = 5;

// The first open player takes the call: primary, sprite, then the object
// player under the lock. op is called with the player.
template <class Op>
uint32_t Dispatch(uint32_t none, Op&& op) {
  // op is generic and is instantiated once per player type; its int32 answer is cast to the cell,
  // so -1 comes back as 0xFFFFFFFF.
  ScriptMovies& movies = CurrentScriptMovies();
  if (PrimaryMovie* primary = movies.Primary()) return uint32_t(op(*primary));
  if (SpriteMovie* sprite = movies.Sprite()) return uint32_t(op(*sprite));
  // The lock is taken only when neither the primary nor the sprite player is open, and it is held
  // until op returns for the object player.
  ScopedLock held(*movies.lock);
  if (movies.object) return uint32_t(op(*movies.object));
  return none;
}

// Primary and sprite players are shown or hidden around a start or stop.
void Show(PrimaryMovie& movie, bool on) { movie.SetVisible(on); }
// The sprite player takes 1 or 0 rather than a bool.
void Show(SpriteMovie& movie, bool on) { movie.SetVisible(on ? 1 : 0); }
// The object player has no visibility of its own here, so showing and hiding it does nothing.
void Show(ObjectMovie&, bool) {}

// Both players live in the display's lists: without a display they
// cannot be made.
int32_t OpenSpriteMovie(ScriptMovies& movies, const std::string& file, uint32_t order) {
  // The player is made before the display is checked; with no display, the unique_ptr frees it on
  // return.
  DisplayScreenDevice* display = CurrentDisplayScreen();
  std::unique_ptr<SpriteMovie> made(new (std::nothrow) SpriteMovie());
  if (display == nullptr || !made) return int32_t(kCannotAllocate);
  SpriteMovie* movie = made.get();
  // From here the display owns the player and movie is only a raw pointer; a zero handle answers
  // kCannotAllocate.
  movies.spriteHandle = display->AddSprite(std::move(made));
  if (movies.spriteHandle == 0) return int32_t(kCannotAllocate);
  // The handle stays stored whatever Open answers, so Close later removes the sprite; the player
  // stays hidden until StartMovie and joins the canvas's main list at the script's order.
  const int32_t opened = movie->Open(file.c_str(), 0, 0, nullptr);
  movie->SetVisible(0);
  if (SpriteCanvas* screen = GetObjectSpriteCanvas(display, display->canvas)) screen->MainList().Add(movie, order, 0);
  return opened;
}

int32_t OpenPrimaryMovie(ScriptMovies& movies, const std::string& file) {
  DisplayScreenDevice* display = CurrentDisplayScreen();
  std::unique_ptr<PrimaryMovie> made(new (std::nothrow) PrimaryMovie());
  if (display == nullptr || !made) return int32_t(kCannotAllocate);
  PrimaryMovie* movie = made.get();
  // The scene object takes ownership of the movie, so movie stays valid while the scene object is
  // in the display.
  std::unique_ptr<PrimaryMovieSceneObject> scene(new (std::nothrow) PrimaryMovieSceneObject(std::move(made)));
  if (!scene) return int32_t(kCannotAllocate);
  PrimaryMovieSceneObject* object = scene.get();
  movies.primaryHandle = display->AddSceneObject(std::move(scene));
  if (movies.primaryHandle == 0) return int32_t(kCannotAllocate);
  movies.primaryScreen = std::make_unique<DisplayPrimaryMovieScreen>(*display);
  const int32_t opened = movie->Open(movies.primaryScreen.get(), file.c_str(), 0, 0, nullptr);
  movie->SetVisible(false);
  // Registered at priority 0 with flag 0, because scene objects are drawn only while registered.
  display->Registry().Add(object, 0, 0);
  return opened;
}

int32_t OpenObjectMovie(ScriptMovies& movies, const std::string& file) {
  DisplayScreenDevice* display = CurrentDisplayScreen();
  // The lock is held through the open; the presentation is made only when a display is current,
  // and otherwise Open gets null.
  ScopedLock held(*movies.lock);
  if (display != nullptr) movies.objectPresentation.reset(new (std::nothrow) DisplayObjectMoviePresentation(*display));
  movies.object.reset(new (std::nothrow) ObjectMovie(*movies.lock));
  if (!movies.object) return int32_t(kCannotAllocate);
  return movies.object->Open(movies.window, file.c_str(), nullptr, movies.objectPresentation.get());
}

uint32_t PlayMovie(NativeArgs& args) {
  const std::string file = args.String(0, kFileNameBytes);
  const int32_t mode = args.Int(1);
  const uint32_t order = args.Cell(2);
  ScriptMovies& movies = CurrentScriptMovies();
  // Closing comes before the argument check, so a call with a bad argument still leaves no movie
  // open.
  movies.Close();
  if (args.Failed()) return kNoMovie;
  // The player is kept even when its open fails: the close deletes it.
  if (mode != 0) return uint32_t(OpenObjectMovie(movies, file));
  // With mode 0, the sprite player is used when that user-block byte is nonzero, and the
  // primary-surface player otherwise.
  if (AppPort().user[kSpriteMovieByte] != 0) return uint32_t(OpenSpriteMovie(movies, file, order));
  return uint32_t(OpenPrimaryMovie(movies, file));
}

uint32_t StartMovie(NativeArgs&) {
  ScriptMovies& movies = CurrentScriptMovies();
  return Dispatch(kNoMovie, [&movies](auto& player) {
    Show(player, true);
    const int32_t played = player.Play();
    // The test is resolved at compile time, so the state store exists only in the object player's
    // instance, which runs under the lock that Dispatch holds.
    if constexpr (std::is_same_v<std::decay_t<decltype(player)>, ObjectMovie>) {
      // 1 while the object movie plays, 2 when the object paints itself into
      // the window (the window then asks it to).
      if (played == 0) movies.movieState->store(player.PlayStatus() != 0 ? 2 : 1);
    }
    return played;
  });
}

uint32_t StopMovie(NativeArgs&) {
  ScriptMovies& movies = CurrentScriptMovies();
  return Dispatch(kNoMovie, [&movies](auto& player) {
    // The player is hidden before the stop whatever the stop answers; the state returns to 0 only
    // when the stop succeeded.
    Show(player, false);
    const int32_t stopped = player.Stop();
    if constexpr (std::is_same_v<std::decay_t<decltype(player)>, ObjectMovie>) {
      if (stopped == 0) movies.movieState->store(0);
    }
    return stopped;
  });
}

// A script's rectangle may span more than 32 bits: its size wraps as the
// scripts' own arithmetic does.
int32_t WrappedExtent(int32_t from, int32_t to) { return int32_t(uint32_t(to) - uint32_t(from)); }

int32_t Place(PrimaryMovie& movie, const Rect& r) {
  // For example, left 10 and right 50 give a width of 40, while left 2,147,483,632 with right
  // -2,147,483,632 gives 32 rather than overflowing.
  movie.SetSizeAndPosition(WrappedExtent(r.left, r.right), WrappedExtent(r.top, r.bottom), r.left, r.top);
  return 0;
}
int32_t Place(SpriteMovie& movie, const Rect& r) {
  movie.SetDisplaySize(WrappedExtent(r.left, r.right), WrappedExtent(r.top, r.bottom));
  movie.SetPosition(r.left, r.top);
  return 0;
}
// The object player takes the rectangle itself and its answer is returned; the other two players
// always answer 0.
int32_t Place(ObjectMovie& movie, const Rect& r) { return movie.SetDisplayRect(r); }

int32_t Width(PrimaryMovie& movie) { return movie.SourceRect().right - movie.SourceRect().left; }
int32_t Width(SpriteMovie& movie) { return movie.Control() != nullptr ? movie.GetWidth() : 0; }
int32_t Width(ObjectMovie& movie) { return movie.FrameWidth(); }
int32_t Height(PrimaryMovie& movie) { return movie.SourceRect().bottom - movie.SourceRect().top; }
int32_t Height(SpriteMovie& movie) { return movie.Control() != nullptr ? movie.GetHeight() : 0; }
int32_t Height(ObjectMovie& movie) { return movie.FrameHeight(); }

// A time query in milliseconds; 0 when the player answers none.
template <class Query>
uint32_t Milliseconds(Query&& query) {
  return Dispatch(0, [&query](auto& player) {
    // units starts at 0, so a player that writes nothing answers 0 ms; division truncates, so
    // 25,009,999 units give 2,500 ms.
    int64_t units = 0;
    query(player, &units);
    return int32_t(units / kUnitsPerMs);
  });
}

// Only the object player answers these natives: with none open the answer is kNoObjectMovie, even
// when a primary or sprite movie is open.
uint32_t ObjectOnly(uint32_t none, int32_t (*op)(ObjectMovie&, int32_t), int32_t value) {
  ScriptMovies& movies = CurrentScriptMovies();
  ScopedLock held(*movies.lock);
  return movies.object ? uint32_t(op(*movies.object, value)) : none;
}

}  // namespace

void BindMovieNatives(NativeBinder& binder) {
  binder.Bind(629, PlayMovie);
  binder.Bind(630, [](NativeArgs&) {
    CurrentScriptMovies().Close();
    return 0u;
  });
  binder.Bind(631, [](NativeArgs& args) {
    const bool loop = args.Flag(0);
    // Native 631 ignores the player's answer and returns 0, even when no movie is open.
    Dispatch(0, [loop](auto& player) {
      player.SetLoop(loop);
      return 0;
    });
    return 0u;
  });
  binder.Bind(632, StartMovie);
  binder.Bind(633, StopMovie);
  binder.Bind(634, [](NativeArgs&) { return Dispatch(kNoMovie, [](auto& player) { return player.Pause(); }); });
  binder.Bind(635, [](NativeArgs&) { return Dispatch(kNoMovie, [](auto& player) { return player.Resume(); }); });
  binder.Bind(636, [](NativeArgs& args) {
    // Cells 0 to 3 give left, top, right and bottom.
    const Rect rect{args.Int(0), args.Int(1), args.Int(2), args.Int(3)};
    return Dispatch(kNoMovie, [&rect](auto& player) { return Place(player, rect); });
  });
  binder.Bind(637, [](NativeArgs&) {
    return Milliseconds([](auto& player, int64_t* units) { return player.GetDuration(units); });
  });
  binder.Bind(638, [](NativeArgs&) { return Dispatch(0, [](auto& player) { return Width(player); }); });
  binder.Bind(639, [](NativeArgs&) { return Dispatch(0, [](auto& player) { return Height(player); }); });
  binder.Bind(640, [](NativeArgs& args) {
    // The time is widened to 64 bits before scaling, so 1,500 ms becomes 15,000,000 units and even
    // INT32_MAX ms fits.
    const int64_t units = int64_t(args.Int(0)) * kUnitsPerMs;
    return Dispatch(kNoMovie, [units](auto& player) { return player.Seek(units); });
  });
  binder.Bind(641, [](NativeArgs&) {
    return Milliseconds([](auto& player, int64_t* units) { return player.GetPosition(units); });
  });
  binder.Bind(642, [](NativeArgs&) {
    return Dispatch(0, [](auto& player) {
      // 3 stays when the player writes no state; with no movie open at all, the answer is 0.
      int32_t state = 3;
      player.GetState(&state);
      return state;
    });
  });
  binder.Bind(643, [](NativeArgs& args) {
    const int32_t volume = args.Int(0);
    return Dispatch(kNoMovie, [volume](auto& player) { return player.SetVolume(volume); });
  });
  binder.Bind(644, [](NativeArgs&) {
    return ObjectOnly(kNoObjectMovie, [](ObjectMovie& movie, int32_t) { return movie.GetVolume(); }, 0);
  });
  binder.Bind(645, [](NativeArgs& args) {
    return ObjectOnly(
        kNoObjectMovie,
        [](ObjectMovie& movie, int32_t value) { return movie.GetBalance(&value); }, args.Int(0));
  });
  binder.Bind(646, [](NativeArgs& args) {
    // 16.16 fixed point: cell 0x00018000 (98,304) gives 1.5 and 0x00010000 gives 1.0.
    const double delta = double(args.Cell(0)) / 65536.0;
    return Dispatch(kNoMovie, [delta](auto& player) { return player.AdjustRate(delta); });
  });
  binder.Bind(647, [](NativeArgs& args) {
    const double rate = double(args.Cell(0)) / 65536.0;
    return Dispatch(kNoMovie, [rate](auto& player) { return player.SetRate(rate); });
  });
  // The open sprite movie by its handle in the display's sprite list, so
  // the sprite natives reach it like any other sprite.
  binder.Bind(648, [](NativeArgs&) {
    ScriptMovies& movies = CurrentScriptMovies();
    // Answers the handle only while it still resolves to a sprite player, and 0 otherwise.
    return movies.Sprite() != nullptr ? movies.spriteHandle : 0u;
  });
}

}  // namespace orrivel
