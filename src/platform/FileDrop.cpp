/*
 * Keeps the drops and the set of windows that accept them in one table for the whole process. A
 * drop is made only when PostDroppedFiles finds an accepting window. It is read through
 * DragQueryFile while it stays in the table, and DragFinish removes it. If posting fails, the drop
 * is removed at once, so PendingDropCount counts only drops that are still waiting for a receiver.
 */
#include "platform/FileDrop.h"

#include <cstring>
#include <map>
#include <mutex>
#include <set>

#include "base/Cp932.h"
#include "platform/WindowSystem.h"

namespace orrivel::platform {
namespace {

// Every function below holds this mutex for its whole body, so the handle counter, the drop map
// and the accepting set always change together.
struct DropTable {
  std::mutex mutex;
  std::map<DropHandle, std::vector<std::string>> drops;
  std::set<WindowId> accepting;
  DropHandle next = 1;
};

DropTable& Table() {
  static DropTable table;
  return table;
}

// The longest prefix of at most limit bytes that does not split a two-byte
// character.
size_t CutAtCharacter(const std::string& text, size_t limit) {
  size_t at = 0;
  while (at < text.size()) {
    // A lead byte that is the last byte of the text counts as a single byte. Example: with the
    // text 'A' plus a two-byte pair and a limit of 2, 'A' gives 1, the pair would give 3, which is
    // more than 2, so the result is 1.
    size_t step = (cp932::IsLeadByte(text[at]) && at + 1 < text.size()) ? 2 : 1;
    if (at + step > limit) break;
    at += step;
  }
  return at;
}

}  // namespace

DropHandle CreateDrop(std::vector<std::string> names) {
  DropTable& t = Table();
  std::lock_guard lock(t.mutex);
  DropHandle handle = t.next++;
  // When the counter wraps past its maximum it skips 0, so no handle is ever 0.
  if (t.next == 0) t.next = 1;
  t.drops[handle] = std::move(names);
  return handle;
}

uint32_t DragQueryFile(DropHandle drop, uint32_t index, char* buffer, uint32_t size) {
  DropTable& t = Table();
  std::lock_guard lock(t.mutex);
  auto it = t.drops.find(drop);
  if (it == t.drops.end()) return 0;
  const std::vector<std::string>& names = it->second;
  // The count query is checked before the range check, because its index would otherwise fail as
  // out of range.
  if (index == kDropQueryCount) return uint32_t(names.size());
  if (index >= names.size()) return 0;
  const std::string& name = names[index];
  // With no buffer, the size argument is ignored and the full name length is returned, so a caller
  // can allocate length + 1.
  if (!buffer) return uint32_t(name.size());
  if (size == 0) return 0;
  // One byte is held back for the NUL, so size 1 copies nothing and writes only the terminator.
  size_t count = CutAtCharacter(name, size - 1);
  std::memcpy(buffer, name.data(), count);
  buffer[count] = '\0';
  return uint32_t(count);
}

void DragFinish(DropHandle drop) {
  DropTable& t = Table();
  std::lock_guard lock(t.mutex);
  t.drops.erase(drop);
}

size_t PendingDropCount() {
  DropTable& t = Table();
  std::lock_guard lock(t.mutex);
  return t.drops.size();
}

void DragAcceptFiles(WindowId window, bool accept) {
  DropTable& t = Table();
  std::lock_guard lock(t.mutex);
  if (accept) t.accepting.insert(window);
  else t.accepting.erase(window);
}

bool AcceptsDroppedFiles(WindowId window) {
  DropTable& t = Table();
  std::lock_guard lock(t.mutex);
  return t.accepting.count(window) != 0;
}

bool AnyWindowAcceptsDroppedFiles() {
  DropTable& t = Table();
  std::lock_guard lock(t.mutex);
  return !t.accepting.empty();
}

bool PostDroppedFiles(WindowSystem& system, WindowId window, std::vector<std::string> names) {
  if (names.empty() || !AcceptsDroppedFiles(window)) return false;
  DropHandle drop = CreateDrop(std::move(names));
  if (system.PostMessage(window, WM_DROPFILES, drop, 0)) return true;
  // If posting fails, the drop is removed again, so no handle is left that no receiver will ever
  // finish.
  DragFinish(drop);
  return false;
}

}  // namespace orrivel::platform
