/*
 * Builds the run-wide objects in a fixed order and destroys them in the reverse order, reporting
 * each build and each destruction to the optional recorder. It keeps the current instance in a
 * file-level pointer that GetProcessObjects reads. Destroy stops the sound manager before anything
 * else, and removes the control factory before the loans and the host. Reset is Destroy followed
 * by Build, so everything comes back empty.
 */
#include "natives/ProcessObjects.h"

#include "frame/TimerArray.h"
#include "natives/ControlLoans.h"
#include "natives/GameControlHost.h"
#include "natives/ObjectPool.h"
#include "resource/AnimationPlayer.h"
#include "resource/FileObject.h"
#include "resource/FolderListing.h"
#include "resource/LadAnimation.h"
#include "resource/LagAnimation.h"
#include "resource/LgmLayout.h"
#include "resource/LgmSpriteLayout.h"
#include "resource/Preloader.h"
#include "scene/ControlFactory.h"
#include "scene/LayoutControlFactory.h"
#include "natives/GameSoundManager.h"
#include "sound/SoundManager.h"

namespace orrivel {

namespace {
ProcessObjects* g_current = nullptr;
}  // namespace

ProcessObjects* GetProcessObjects() { return g_current; }

ProcessObjects* SetProcessObjects(ProcessObjects* objects) {
  ProcessObjects* previous = g_current;
  g_current = objects;
  return previous;
}

ProcessObjects::ProcessObjects(Recorder recorder) : recorder_(std::move(recorder)) { Build(); }

ProcessObjects::~ProcessObjects() {
  Destroy();
  // The current pointer is cleared only when it still names this instance, so destroying another
  // instance leaves the installed one alone.
  if (g_current == this) g_current = nullptr;
}

void ProcessObjects::Reset() {
  Destroy();
  Build();
}

template <class T>
void ProcessObjects::Make(std::unique_ptr<T>& slot, const char* name) {
  // Replaces whatever the slot held; the recorder hears of it after the object exists.
  slot = std::make_unique<T>();
  if (recorder_) recorder_(name, true);
}

template <class T>
void ProcessObjects::Unmake(std::unique_ptr<T>& slot, const char* name) {
  // An empty slot is skipped without a report, so a second Destroy reports nothing twice.
  if (!slot) return;
  slot.reset();
  if (recorder_) recorder_(name, false);
}

void ProcessObjects::Build() {
  Make(timerArray_, "timer array");
  Make(preloader_, "preloader");
  Make(files_, "file pool");
  Make(folder_, "folder listing");
  Make(lagAnimations_, "LAG animation pool");
  Make(ladAnimations_, "LAD animation pool");
  Make(systemMenuLayout_, "system-menu layout");
  Make(players_, "animation player pool");
  saveFileName_.clear();
  Make(controlHost_, "game control host");
  // Made without Make, so the recorder never hears of it; it must exist before the factory is
  // given it as its deletion listener.
  controlLoans_ = std::make_unique<ControlLoans>();
  Make(controlFactory_, "control factory");
  controlFactory_->SetDeletionListener(controlLoans_.get());
  Make(spriteLayout_, "sprite layout");
  // Holds references to the factory and the host, so it is made after both and reset in Destroy
  // before either goes.
  layoutControls_ = std::make_unique<LayoutControlFactory>(*controlFactory_, *controlHost_);
}

void ProcessObjects::Destroy() {
  StopSoundManager();
  Unmake(spriteLayout_, "sprite layout");
  layoutControls_.reset();
  // The factory's controls leave the host before the host goes.
  Unmake(controlFactory_, "control factory");
  // Reset only after the factory that reports deletions to it is gone.
  controlLoans_.reset();
  Unmake(controlHost_, "game control host");
  saveFileName_.clear();
  Unmake(players_, "animation player pool");
  Unmake(systemMenuLayout_, "system-menu layout");
  Unmake(ladAnimations_, "LAD animation pool");
  Unmake(lagAnimations_, "LAG animation pool");
  Unmake(folder_, "folder listing");
  Unmake(files_, "file pool");
  Unmake(preloader_, "preloader");
  Unmake(timerArray_, "timer array");
}

// There are no null checks, so this is valid only between Build and Destroy.
void ProcessObjects::ReleasePools() {
  files_->ReleaseAll();
  lagAnimations_->ReleaseAll();
  ladAnimations_->ReleaseAll();
  players_->ReleaseAll();
}

void ProcessObjects::ClearFolderListing() { folder_->Clear(); }

SoundManager* ProcessObjects::StartSoundManager(TimerList* timers) {
  // A manager that is already running is stopped first, so at most one from this instance is
  // published at a time.
  StopSoundManager();
  sounds_ = std::make_unique<GameSoundManager>();
  sounds_->SetTimerList(timers);
  SetSoundManager(sounds_.get());
  if (controlHost_) controlHost_->SetSoundManager(sounds_.get());
  if (recorder_) recorder_("sound manager", true);
  return sounds_.get();
}

void ProcessObjects::StopSoundManager() {
  if (!sounds_) return;
  if (controlHost_) controlHost_->SetSoundManager(nullptr);
  // Unpublished only when the process-wide manager is still this one, so a manager installed
  // elsewhere stays.
  if (GetSoundManager() == sounds_.get()) SetSoundManager(nullptr);
  sounds_.reset();
  if (recorder_) recorder_("sound manager", false);
}

}  // namespace orrivel
