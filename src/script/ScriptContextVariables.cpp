// The ScriptContext's operations on its variable images: clearing,
// resetting to initial values, snapshots and serialising a save scope.
#include <cstring>
#include <utility>

#include "script/ScriptContext.h"

namespace orrivel {

namespace {

// Filters are one above the stored value so that 0 can mean every one: a filter of 2 selects
// stored value 1, and a filter past the last value plus one selects nothing.
bool ScopeSelected(uint8_t scope, uint32_t filter) { return filter == 0 || uint32_t(scope) + 1 == filter; }
bool KindSelected(uint8_t kind, uint32_t filter) { return filter == 0 || uint32_t(kind) + 1 == filter; }
// Only these two kinds are ever written to or read from a stream; SelectorSelects checks this
// before it looks at the scope.
bool Serialised(uint8_t kind) { return kind == kVariableInt || kind == kVariableStr; }

}  // namespace

// The index is checked against the slot's own records, and both address and size come from that
// slot's record, so a null result also covers an index the image does not have.
const uint8_t* ScriptContext::VariableBytes(ImageSlot slot, size_t index) const {
  const VariableImage& image = images_[slot];
  if (!image.Kept() || index >= image.records.size()) return nullptr;
  const VariableRecord& record = image.records[index];
  uint32_t address = record.address;
  // A STR variable's bytes are its character buffer, reached through its
  // cell; a script may have written anything into the cell, so the buffer
  // is checked like any other address.
  if (record.kind == kVariableStr && !space_.Read32(record.address, address)) return nullptr;
  // A null result here means the span is out of reach; callers then skip the variable or write
  // zeros in its place.
  return space_.Bytes(address, record.size);
}

uint8_t* ScriptContext::VariableBytes(ImageSlot slot, size_t index) {
  // Shares the const lookup so that both overloads apply the same checks.
  return const_cast<uint8_t*>(std::as_const(*this).VariableBytes(slot, index));
}

void ScriptContext::ClearVariables(uint32_t scopeFilter, uint32_t kindFilter) {
  const auto& records = images_[kLive].records;
  for (size_t i = 0; i < records.size(); ++i) {
    if (!ScopeSelected(records[i].scope, scopeFilter) || !KindSelected(records[i].kind, kindFilter)) continue;
    // A variable whose bytes are out of reach is skipped without an error.
    if (uint8_t* bytes = VariableBytes(kLive, i)) std::memset(bytes, 0, records[i].size);
  }
}

void ScriptContext::CopyVariables(ImageSlot from, ImageSlot to, uint32_t scopeFilter, uint32_t kindFilter) {
  // The live records choose the variables and give the copy length, while each side's bytes come
  // from its own slot's record.
  const auto& records = images_[kLive].records;
  for (size_t i = 0; i < records.size(); ++i) {
    if (!ScopeSelected(records[i].scope, scopeFilter) || !KindSelected(records[i].kind, kindFilter)) continue;
    const uint8_t* source = VariableBytes(from, i);
    uint8_t* target = VariableBytes(to, i);
    // A variable missing on either side is skipped, and memmove is used because the source and
    // target may overlap.
    if (source && target) std::memmove(target, source, records[i].size);
  }
}

int ScriptContext::ResetVariables(uint32_t scopeFilter, uint32_t kindFilter) {
  if (!images_[kInitial].Kept()) return 1;
  CopyVariables(kInitial, kLive, scopeFilter, kindFilter);
  return 0;
}

int ScriptContext::StoreSnapshot(uint32_t scopeFilter, uint32_t kindFilter) {
  if (!images_[kSnapshot].Kept()) return 1;
  CopyVariables(kLive, kSnapshot, scopeFilter, kindFilter);
  return 0;
}

int ScriptContext::RestoreSnapshot(uint32_t scopeFilter, uint32_t kindFilter) {
  if (!images_[kSnapshot].Kept()) return 1;
  CopyVariables(kSnapshot, kLive, scopeFilter, kindFilter);
  return 0;
}

int ScriptContext::StoreVariableSnapshot(uint32_t address) {
  if (!images_[kSnapshot].Kept()) return 1;
  // FindVariable matches live record addresses; for STR this is the cell's address, not the
  // character buffer.
  const int32_t index = FindVariable(address);
  if (index < 0) return 2;
  const uint8_t* source = VariableBytes(kLive, size_t(index));
  uint8_t* target = VariableBytes(kSnapshot, size_t(index));
  if (source && target) std::memmove(target, source, images_[kLive].records[size_t(index)].size);
  return 0;
}

int ScriptContext::QueueVariable(uint32_t address) {
  if (!images_[kSnapshot].Kept()) return 1;
  const int32_t index = FindVariable(address);
  if (index < 0) return 2;
  // The index is stored as found, so queuing the same address twice appends it twice.
  pending_.push_back(uint32_t(index));
  return 0;
}

// Example: 0 selects Save, 1 selects AutoSave, 0x103 selects both, and 2, 3 or any other value
// selects every scope.
bool ScriptContext::SelectorSelects(const VariableRecord& record, uint32_t selector) {
  if (!Serialised(record.kind)) return false;
  switch (selector) {
    case 0: return record.scope == kScopeSave;
    case 1: return record.scope == kScopeAutoSave;
    case kSaveScopesSelector: return record.scope == kScopeSave || record.scope == kScopeAutoSave;
    default: return true;
  }
}

uint64_t ScriptContext::GetSerializedSize(uint32_t selector, bool fromSnapshot) const {
  if (fromSnapshot && !images_[kSnapshot].Kept()) return 0;
  // Example: two selected int variables of 4 bytes each give 1 + 5 + 5 = 11 bytes.
  uint64_t size = 1;
  for (const VariableRecord& record : images_[kLive].records)
    if (SelectorSelects(record, selector)) size += uint64_t(record.size) + 1;
  return size;
}

// Produces the same bytes SerializeVariables writes after its selector byte.
void ScriptContext::AppendVariables(std::vector<uint8_t>& out, uint32_t selector, ImageSlot from) const {
  const auto& records = images_[kLive].records;
  for (size_t i = 0; i < records.size(); ++i) {
    if (!SelectorSelects(records[i], selector)) continue;
    out.push_back(records[i].kind);
    // Bytes a script has put out of reach are written as zeros, so the
    // stream keeps its layout.
    if (const uint8_t* bytes = VariableBytes(from, i)) out.insert(out.end(), bytes, bytes + records[i].size);
    else out.insert(out.end(), records[i].size, 0);
  }
}

int ScriptContext::SerializeVariables(ByteWriter& cursor, uint32_t selector, bool fromSnapshot) const {
  if (!cursor.HasBuffer()) return 1;
  if (fromSnapshot && !images_[kSnapshot].Kept()) return 2;
  // The whole size is checked first, so a short buffer returns 3 before any byte is written.
  if (cursor.Remaining() < GetSerializedSize(selector, fromSnapshot)) return 3;
  const ImageSlot from = fromSnapshot ? kSnapshot : kLive;
  // Only the low byte is stored, so kSaveScopesSelector is written as 3.
  cursor.U8(uint8_t(selector));
  const auto& records = images_[kLive].records;
  for (size_t i = 0; i < records.size(); ++i) {
    if (!SelectorSelects(records[i], selector)) continue;
    cursor.U8(records[i].kind);
    if (const uint8_t* bytes = VariableBytes(from, i)) cursor.Put(bytes, records[i].size);
    else cursor.Zeros(records[i].size);
  }
  return cursor.Ok() ? 0 : 3;
}

int ScriptContext::RestoreVariableBytes(SobCursor& cursor, uint32_t selector) {
  const auto& records = images_[kLive].records;
  for (size_t i = 0; i < records.size(); ++i) {
    if (!SelectorSelects(records[i], selector)) continue;
    // Records carry no lengths, so the first variable whose kind byte or
    // bytes are not there ends the restore; the variables before it keep
    // what they got. A game that added variables at the end still finds
    // every older one in a file saved before the change.
    SobCursor work = cursor;
    // These reads go to a copy, so a variable that fails to match leaves the caller's cursor just
    // after the last variable that was restored.
    const uint8_t kind = work.U8();
    const uint8_t* bytes = work.Take(records[i].size);
    if (!work.Ok() || kind != records[i].kind) return 1;
    // When the live target is out of reach, its bytes are consumed without being written and the
    // restore goes on.
    if (uint8_t* target = VariableBytes(kLive, i)) std::memcpy(target, bytes, records[i].size);
    cursor = work;
  }
  return 0;
}

int ScriptContext::DeserializeVariables(SobCursor& cursor) {
  // A stored 3 is passed unchanged and falls to SelectorSelects' default case, which selects every
  // scope.
  const uint8_t selector = cursor.U8();
  if (!cursor.Ok()) return 1;
  return RestoreVariableBytes(cursor, selector);
}

int ScriptContext::DeserializeGameSaveVariables(SobCursor& cursor) {
  const uint8_t stored = cursor.U8();
  if (!cursor.Ok()) return 1;
  // Only this path maps a stored 3 back to the Save and AutoSave scopes together.
  return RestoreVariableBytes(cursor, GameSaveSelector(stored));
}

}  // namespace orrivel
