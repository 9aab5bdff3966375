#include "game/LostDisplayWrites.h"

#include <atomic>

#include "game/GameApplication.h"
#include "platform/DisplayLoss.h"

namespace orrivel {
namespace {

std::atomic<GameApplication*> g_app{nullptr};

// The program ends right after: the files are written now, by the thread
// that owns them, as the only chance left to keep them.
void WriteBeforeTheEnd() {
  if (GameApplication* app = g_app.load()) app->WriteSessionFilesBeforeTheEnd();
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
