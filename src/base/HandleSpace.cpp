/*
 * Wraps a HandleTable of Entry pointers behind one mutex, storing each object with its family,
 * kind and holder in a heap Entry whose address stays fixed. Freed entries go on a spare list for
 * later inserts, so entries_ only grows. Lookups go through Live, which reports each handle to the
 * calling thread's watch and refuses an entry of another family.
 */
#include "base/HandleSpace.h"

namespace orrivel {

namespace {
// Per thread, so a watch set on one thread never hears another thread's lookups.
thread_local HandleLookupWatch* t_lookupWatch = nullptr;
}  // namespace

void HandleSpace::SetLookupWatch(HandleLookupWatch* watch) { t_lookupWatch = watch; }

HandleSpace& HandleSpace::Process() {
  static HandleSpace* space = new HandleSpace;  // outlives every static owner
  return *space;
}

uint32_t HandleSpace::Insert(void* object, HandleFamily family, uint8_t kind, void* holder) {
  if (!object) return 0;
  std::lock_guard<std::mutex> guard(lock_);
  Entry* entry;
  if (!spare_.empty()) {
    entry = spare_.back();
    spare_.pop_back();
  } else {
    entry = entries_.emplace_back(std::make_unique<Entry>()).get();
  }
  *entry = Entry{object, holder, family, kind};
  const uint32_t handle = table_.Insert(entry);
  // A full table gives 0, and the entry goes back to the spare list so it is not lost.
  if (handle == 0) spare_.push_back(entry);
  return handle;
}

const HandleSpace::Entry* HandleSpace::Live(uint32_t handle, HandleFamily family) const {
  // The watch is told before the lookup, so it also sees stale and wrong-family handles. Callers
  // hold lock_.
  if (t_lookupWatch != nullptr) t_lookupWatch->Looked(handle, family);
  const Entry* entry = table_.Get(handle);
  return entry && entry->family == family ? entry : nullptr;
}

void* HandleSpace::Find(uint32_t handle, HandleFamily family) const {
  std::lock_guard<std::mutex> guard(lock_);
  const Entry* entry = Live(handle, family);
  return entry ? entry->object : nullptr;
}

void* HandleSpace::Holder(uint32_t handle, HandleFamily family) const {
  std::lock_guard<std::mutex> guard(lock_);
  const Entry* entry = Live(handle, family);
  return entry ? entry->holder : nullptr;
}

int32_t HandleSpace::Kind(uint32_t handle, HandleFamily family) const {
  std::lock_guard<std::mutex> guard(lock_);
  const Entry* entry = Live(handle, family);
  return entry ? entry->kind : -1;
}

bool HandleSpace::Remove(uint32_t handle) {
  std::lock_guard<std::mutex> guard(lock_);
  Entry* entry = table_.Get(handle);
  // The entry is fetched before Remove because its address is needed for the spare list once the
  // handle is freed.
  if (!entry || !table_.Remove(handle)) return false;
  spare_.push_back(entry);
  return true;
}

size_t HandleSpace::Count() const {
  std::lock_guard<std::mutex> guard(lock_);
  return table_.Count();
}

}  // namespace orrivel
