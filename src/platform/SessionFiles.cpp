#include "platform/SessionFiles.h"

#include <atomic>

namespace orrivel::platform {
namespace {

std::atomic<bool> g_hasFilesToWrite{false};

}  // namespace

void SetSessionHasFilesToWrite(bool has) { g_hasFilesToWrite.store(has); }

bool SessionHasFilesToWrite() { return g_hasFilesToWrite.load(); }

}  // namespace orrivel::platform
