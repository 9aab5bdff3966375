#include "platform/ImeService.h"

#include <algorithm>

#include "base/Cp932.h"
#include "platform/Backend.h"
#include "platform/TextCodec.h"

namespace orrivel::platform {
namespace {

// The first byte where two CP932 strings differ, on a character boundary.
int32_t FirstDifference(const std::string& a, const std::string& b) {
  size_t i = 0;
  while (i < a.size() && i < b.size()) {
    size_t length = cp932::IsLeadByte(a[i]) ? 2 : 1;
    if (a.compare(i, length, b, i, length) != 0) break;
    i += length;
  }
  return int32_t(std::min({i, a.size(), b.size()}));
}

// The UTF-8 text of the first `count` characters.
std::string_view Utf8Prefix(std::string_view utf8, int32_t count) {
  size_t i = 0;
  for (int32_t n = 0; n < count && i < utf8.size(); ++n) {
    ++i;
    while (i < utf8.size() && (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) ++i;
  }
  return utf8.substr(0, i);
}

// What the window hears of a composition, in the order the input method of
// the desktop the engine was written for sends it: the start with the
// candidate list opening, each change, and the list closing with the end.
// The text the player commits does not come this way: it arrives as typed
// characters (WM_CHAR), so no result string is announced.
void NotifyCompositionStarted(WindowId window) {
  CurrentBackend().PostMessage(window, WM_IME_STARTCOMPOSITION, 0, 0);
  CurrentBackend().PostMessage(window, WM_IME_NOTIFY, IMN_OPENCANDIDATE, 1);
}

void NotifyCompositionChanged(WindowId window) {
  CurrentBackend().PostMessage(window, WM_IME_COMPOSITION, 0, intptr_t(GCS_COMPSTR | GCS_CURSORPOS | GCS_DELTASTART));
}

void NotifyCompositionEnded(WindowId window) {
  CurrentBackend().PostMessage(window, WM_IME_NOTIFY, IMN_CLOSECANDIDATE, 1);
  CurrentBackend().PostMessage(window, WM_IME_ENDCOMPOSITION, 0, 0);
}

}  // namespace

uint32_t ImeService::GetContext(WindowId window) {
  return window != kNoWindow && CurrentBackend().IsWindow(window) ? window : 0;
}

void ImeService::ReleaseContext(WindowId, uint32_t) {}

bool ImeService::SetOpenStatus(uint32_t context, bool open) {
  if (context == 0 || !CurrentBackend().IsWindow(context)) return false;
  CurrentBackend().SetTextInputEnabled(context, open);
  // Closing the input method ends what it was composing.
  if (!open && EraseComposition(context)) NotifyCompositionEnded(context);
  return true;
}

bool ImeService::GetOpenStatus(uint32_t context) {
  return context != 0 && CurrentBackend().IsTextInputEnabled(context);
}

bool ImeService::GetConversionStatus(uint32_t, uint32_t*, uint32_t*) { return false; }

bool ImeService::GetCompositionClauses(uint32_t, std::vector<uint32_t>& offsets) {
  offsets.clear();
  return false;
}

bool ImeService::SetCandidateWindow(uint32_t context, int32_t x, int32_t y) {
  if (context == 0 || !CurrentBackend().IsWindow(context)) return false;
  CurrentBackend().SetTextInputSpot(context, Rect{x, y, x, y});
  return true;
}

bool ImeService::EraseComposition(WindowId window) {
  std::lock_guard lock(mutex_);
  return compositions_.erase(window) != 0;
}

bool ImeService::GetComposition(uint32_t context, Composition& out) {
  out = Composition{};
  if (context == 0) return false;
  std::lock_guard lock(mutex_);
  auto it = compositions_.find(context);
  if (it != compositions_.end()) out = it->second;
  return true;
}

bool ImeService::GetCompositionText(uint32_t context, std::string& text) {
  Composition composition;
  const bool found = GetComposition(context, composition);
  text = std::move(composition.text);
  return found;
}

int32_t ImeService::GetCompositionCursor(uint32_t context) {
  Composition composition;
  GetComposition(context, composition);
  return composition.cursor;
}

int32_t ImeService::GetCompositionDeltaStart(uint32_t context) {
  Composition composition;
  GetComposition(context, composition);
  return composition.deltaStart;
}

void ImeService::SetComposition(WindowId window, std::string_view utf8, int32_t cursorChars) {
  if (utf8.empty()) {
    if (EraseComposition(window)) NotifyCompositionEnded(window);
    return;
  }
  // Made before the lock: the reader waits only for the copy.
  std::string text = Utf8ToCp932Lossy(utf8);
  const int32_t cursor = cursorChars <= 0 ? 0 : int32_t(Utf8ToCp932Lossy(Utf8Prefix(utf8, cursorChars)).size());
  bool started = false;
  {
    std::lock_guard lock(mutex_);
    started = compositions_.count(window) == 0;
    Composition& composition = compositions_[window];
    composition.deltaStart = FirstDifference(composition.text, text);
    composition.text = std::move(text);
    composition.cursor = cursor;
  }
  // The window hears of it outside the lock: its messages take the window
  // system's own.
  if (started) NotifyCompositionStarted(window);
  NotifyCompositionChanged(window);
}

void ImeService::ShowStatusWindow(WindowId window, bool shown) {
  std::lock_guard lock(mutex_);
  if (shown) {
    statusShown_.insert(window);
  } else {
    statusShown_.erase(window);
  }
}

namespace {

ImeService& WindowSystemIme() {
  static ImeService service;
  return service;
}

ImeService* currentService = nullptr;

}  // namespace

ImeService& Ime() { return currentService != nullptr ? *currentService : WindowSystemIme(); }

ImeService* SetImeService(ImeService* service) {
  ImeService* previous = currentService != nullptr ? currentService : &WindowSystemIme();
  currentService = service;
  return previous;
}

}  // namespace orrivel::platform
