#include "game/LostDisplayWrites.h"

#include <atomic>

#include "game/GameApplication.h"
#include "platform/DisplayLoss.h"

namespace orrivel {
namespace {

std::atomic<GameApplication*> g_app{nullptr};

// The program ends right after: the files are written by this thread,
// whatever the others were doing, as the only chance left to keep them.
void WriteBeforeTheEnd() {
  if (GameApplication* app = g_app.load()) app->WriteSessionFilesNow();
}

}  // namespace

LostDisplayWrites::LostDisplayWrites(GameApplication& app) {
  g_app.store(&app);
  platform::SetLostDisplayLastAction(WriteBeforeTheEnd);
}

LostDisplayWrites::~LostDisplayWrites() {
  platform::SetLostDisplayLastAction(nullptr);
  g_app.store(nullptr);
}

}  // namespace orrivel
