// The ScriptHost's files: the variable file, the state files and the voice
// table.
#include <cstring>
#include <new>

#include "platform/SessionFiles.h"
#include "script/ByteWriter.h"
#include "script/PackedBody.h"
#include "script/ScriptHost.h"

namespace orrivel {

namespace {

// Level, enabled and unheard of one voice entry in the variable file.
constexpr uint64_t kVoiceRecordBytes = 6;
// Selector byte written just ahead of the variables in the variable file; it is also passed to
// AppendVariables to choose which variables go in.
constexpr uint8_t kAutoSaveSelector = 1;

}  // namespace

// A null name is rejected and the old name stays; an empty name is stored and makes SaveAll skip
// the variable file.
bool ScriptHost::SetVariableFileName(const char* name) {
  if (!name) return false;
  variableFileName_ = name;
  return true;
}

// Returns 2 when neither file has a name. The variable file is saved first, and a nonzero code
// from it stops the run, so a variable save that returns 3 leaves the scene flags unsaved;
// otherwise the flag save's code is returned.
int ScriptHost::SaveAll() {
  const bool variables = !variableFileName_.empty();
  const bool flags = !FlagFileName().empty();
  if (!variables && !flags) return 2;
  int code = 0;
  if (variables && (code = SaveVariableFile(nullptr)) != 0) return code;
  if (flags) code = SaveSceneFlags(nullptr);
  return code;
}

// Layout: u32 packed size, u32 unpacked size, packed body. The body holds a u32 voice count, 6
// bytes per voice, the selector byte, then the variables; two voices put 4 + 12 = 16 bytes before
// the selector. Returns 1 with no name, 2 when packing or memory fails, 3 when the write fails.
int ScriptHost::SaveVariableFile(const char* name) {
  const std::string fileName = FileNameOr(name);
  if (fileName.empty()) return 1;
  std::vector<uint8_t> file;
  try {
    std::vector<uint8_t> body;
    AppendU32(body, uint32_t(voices_.Entries().size()));
    for (const VoiceEntry& entry : voices_.Entries()) {
      AppendU32(body, entry.level);
      body.push_back(entry.enabled);
      body.push_back(entry.unheard);
    }
    body.push_back(kAutoSaveSelector);
    AppendVariables(body, kAutoSaveSelector, kLive);
    PackedBody packed;
    if (!PackBody(body, packed)) return 2;
    AppendU32(file, uint32_t(packed.stored.size()));
    AppendU32(file, packed.unpackedSize);
    file.insert(file.end(), packed.stored.begin(), packed.stored.end());
  } catch (const std::bad_alloc&) {
    // WriteFile is not reached on this path, so the file on disk is not touched.
    return 2;
  }
  return WriteFile(SavePath(fileName), file) ? 0 : 3;
}

int ScriptHost::LoadVariableFile(const char* name) {
  const std::string fileName = FileNameOr(name);
  if (fileName.empty()) return 1;
  ScriptFileBytes file;
  {
    // The guard lives only for the read; parsing below runs after it is gone.
    const platform::SessionSavePointsHeld reading;
    file = ReadFile(SavePath(fileName));
  }
  if (!file) return 1;
  SobCursor header(file->data(), file->size());
  const uint32_t storedSize = header.U32();
  const uint32_t unpackedSize = header.U32();
  const uint8_t* stored = header.Take(storedSize);
  // The file must be exactly 8 header bytes plus the packed size, so a stored size of 100 needs a
  // 108-byte file.
  if (!header.Ok() || header.Remaining() != 0) return 2;
  std::vector<uint8_t> body;
  if (!UnpackBody(stored, storedSize, unpackedSize, body)) return 2;

  SobCursor cursor(body.data(), body.size());
  const uint32_t voiceCount = cursor.U32();
  // Widened so the count times 6 cannot wrap: a count of 0x40000000 times 6 would not fit in 32
  // bits.
  const uint8_t* voiceFields = cursor.Take(uint64_t(voiceCount) * kVoiceRecordBytes);
  if (!cursor.Ok()) return 2;
  // Voice settings of another table are skipped; the variables still count.
  if (voiceCount == voices_.Entries().size()) {
    // The Take above succeeded, so this cursor covers exactly count * 6 bytes and the loop stays
    // inside them.
    SobCursor fields(voiceFields, uint64_t(voiceCount) * kVoiceRecordBytes);
    for (VoiceEntry& entry : voices_.Entries()) {
      entry.level = fields.U32();
      entry.enabled = fields.U8();
      entry.unheard = fields.U8();
    }
  }
  // A file from before the game's variables changed restores what still
  // matches; the rest keep their values.
  DeserializeVariables(cursor);
  // Success does not depend on how many variables DeserializeVariables could restore.
  return 0;
}

// The index is not range-checked. Example: a buffer of 8 holding "abc" then a zero gives 3; eight
// bytes with no zero give 7; no storage or size 0 gives 0.
uint32_t ScriptHost::StrLength(size_t index) const {
  const VariableRecord& record = LiveRecords()[index];
  const uint8_t* bytes = VariableBytes(kLive, index);
  if (!bytes || record.size == 0) return 0;
  // Text without its zero in the buffer is cut to leave room for one.
  const void* zero = std::memchr(bytes, 0, record.size);
  return zero ? uint32_t(static_cast<const uint8_t*>(zero) - bytes) : record.size - 1;
}

// Layout: packed size, unpacked size, int size and bytes, text size and bytes, selector, checksum,
// packed body. Returns 1 for no name or a failed write, 4 for a header variable that is missing or
// of the wrong kind, 2 when the selector picks nothing or no snapshot is kept, and 3 when packing
// or memory fails.
int ScriptHost::WriteStateFile(const char* name, uint8_t selector, uint32_t headerInt, uint32_t headerStr,
                               bool fromSnapshot) {
  if (!name || !*name) return 1;
  const auto& records = LiveRecords();
  // A zero address means that header value is absent.
  const int32_t intIndex = headerInt ? FindVariable(headerInt) : -1;
  const int32_t strIndex = headerStr ? FindVariable(headerStr) : -1;
  if (headerInt && (intIndex < 0 || records[size_t(intIndex)].kind != kVariableInt)) return 4;
  if (headerStr && (strIndex < 0 || records[size_t(strIndex)].kind != kVariableStr)) return 4;
  bool any = false;
  for (const VariableRecord& record : records) any = any || SelectorSelects(record, selector);
  if (!any || (fromSnapshot && !SnapshotImage().Kept())) return 2;

  std::vector<uint8_t> file;
  try {
    std::vector<uint8_t> body;
    AppendVariables(body, selector, fromSnapshot ? kSnapshot : kLive);
    PackedBody packed;
    if (!PackBody(body, packed)) return 3;
    AppendU32(file, uint32_t(packed.stored.size()));
    AppendU32(file, packed.unpackedSize);
    if (intIndex >= 0) {
      const uint32_t size = records[size_t(intIndex)].size;
      const uint8_t* bytes = VariableBytes(kLive, size_t(intIndex));
      AppendU32(file, size);
      // The whole int variable is written; zeros stand in when it has no storage.
      if (bytes) file.insert(file.end(), bytes, bytes + size);
      else file.insert(file.end(), size, 0);
    } else {
      AppendU32(file, 0);
    }
    // Example: a 16-byte buffer holding "hi" writes size 3 and then 'h', 'i', 0. A buffer of size
    // 0 is written as absent.
    if (strIndex >= 0 && records[size_t(strIndex)].size > 0) {
      const uint32_t length = StrLength(size_t(strIndex));
      const uint8_t* bytes = VariableBytes(kLive, size_t(strIndex));
      AppendU32(file, length + 1);
      if (bytes) file.insert(file.end(), bytes, bytes + length);
      else file.insert(file.end(), length, 0);
      file.push_back(0);
    } else {
      AppendU32(file, 0);
    }
    file.push_back(selector);
    uint8_t checksum = 0;
    // Byte sum modulo 256 of the packed body; ReadStateFile recomputes it.
    for (uint8_t byte : packed.stored) checksum = uint8_t(checksum + byte);
    file.push_back(checksum);
    file.insert(file.end(), packed.stored.begin(), packed.stored.end());
  } catch (const std::bad_alloc&) {
    return 3;
  }
  return WriteFile(SavePath(name), file) ? 0 : 1;
}

namespace {

// The fields of a state file, located and checked against its size.
struct StateFileLayout {
  // The pointers point into the file vector and are valid only while it lives.
  uint32_t storedSize = 0;
  uint32_t unpackedSize = 0;
  uint32_t intSize = 0;
  const uint8_t* intBytes = nullptr;
  uint32_t strSize = 0;
  const uint8_t* strBytes = nullptr;
  uint8_t selector = 0;
  uint8_t checksum = 0;
  const uint8_t* stored = nullptr;
};

// Header fields only (header) or the whole file; false when they run past
// its end, or, for the whole file, when bytes follow the body.
bool ReadLayout(const std::vector<uint8_t>& file, StateFileLayout& layout, bool whole) {
  // In header-only mode, selector, checksum and stored keep their zero and null defaults.
  SobCursor cursor(file.data(), file.size());
  layout.storedSize = cursor.U32();
  layout.unpackedSize = cursor.U32();
  layout.intSize = cursor.U32();
  layout.intBytes = cursor.Take(layout.intSize);
  layout.strSize = cursor.U32();
  layout.strBytes = cursor.Take(layout.strSize);
  if (!whole) return cursor.Ok();
  layout.selector = cursor.U8();
  layout.checksum = cursor.U8();
  layout.stored = cursor.Take(layout.storedSize);
  return cursor.Ok() && cursor.Remaining() == 0;
}

}  // namespace

// Copies only the header int and text into the live variables; the body is never unpacked. Returns
// 1 when the file is unreadable, 2 when a requested value is absent from the file, and 3 when a
// variable is missing, of the wrong kind or too small. Every check runs before any copy, so a
// failing call changes nothing.
int ScriptHost::ReadStateFileInfo(const char* name, uint32_t headerInt, uint32_t headerStr) {
  const std::string fileName = FileNameOr(name);
  if (fileName.empty()) return 1;
  ScriptFileBytes file = ReadFile(SavePath(fileName));
  if (!file) return 1;
  StateFileLayout layout;
  if (!ReadLayout(*file, layout, false)) return kStateFileDamaged;

  const auto& records = LiveRecords();
  int32_t intIndex = -1;
  int32_t strIndex = -1;
  if (headerInt) {
    if (layout.intSize == 0) return 2;
    intIndex = FindVariable(headerInt);
    if (intIndex < 0 || records[size_t(intIndex)].kind != kVariableInt) return 3;
    // A smaller stored int overwrites only its first intSize bytes; the rest keep their values.
    if (layout.intSize > records[size_t(intIndex)].size) return 3;
  }
  if (headerStr) {
    if (layout.strSize == 0) return 2;
    strIndex = FindVariable(headerStr);
    if (strIndex < 0 || records[size_t(strIndex)].kind != kVariableStr) return 3;
    // The text must fit the buffer whole, its zero included.
    if (layout.strSize > records[size_t(strIndex)].size) return 3;
    // strSize is at least 1 here, because of the check above.
    if (layout.strBytes[layout.strSize - 1] != 0) return kStateFileDamaged;
  }
  if (intIndex >= 0)
    if (uint8_t* target = VariableBytes(kLive, size_t(intIndex))) std::memcpy(target, layout.intBytes, layout.intSize);
  if (strIndex >= 0)
    if (uint8_t* target = VariableBytes(kLive, size_t(strIndex))) std::memcpy(target, layout.strBytes, layout.strSize);
  return 0;
}

// Returns 1 when the file is unreadable. It returns 2 on a bad layout, a checksum mismatch, an
// unpack failure or a restore mismatch.
int ScriptHost::ReadStateFile(const char* name) {
  const std::string fileName = FileNameOr(name);
  if (fileName.empty()) return 1;
  ScriptFileBytes file = ReadFile(SavePath(fileName));
  if (!file) return 1;
  StateFileLayout layout;
  if (!ReadLayout(*file, layout, true)) return 2;
  uint8_t checksum = 0;
  for (uint32_t i = 0; i < layout.storedSize; ++i) checksum = uint8_t(checksum + layout.stored[i]);
  if (checksum != layout.checksum) return 2;
  std::vector<uint8_t> body;
  if (!UnpackBody(layout.stored, layout.storedSize, layout.unpackedSize, body)) return 2;
  // As far as the body matches the current variables; a mismatch is
  // reported, the variables before it stay restored.
  SobCursor cursor(body.data(), body.size());
  // The selector comes from the file, not from the caller.
  return RestoreVariableBytes(cursor, layout.selector) == 0 ? 0 : 2;
}

// Returns -1 when both addresses are zero. It returns 3 for a missing variable, 1 when the int
// address is of the wrong kind, and 2 when the text address is. Outputs are written only on
// success; an address of zero reports 0.
int ScriptHost::GetVariableSizes(uint32_t intAddress, uint32_t strAddress, uint32_t* outIntSize,
                                 uint32_t* outStrSize) {
  if (!intAddress && !strAddress) return -1;
  const auto& records = LiveRecords();
  uint32_t intSize = 0;
  uint32_t strSize = 0;
  if (intAddress) {
    const int32_t index = FindVariable(intAddress);
    if (index < 0) return 3;
    if (records[size_t(index)].kind != kVariableInt) return 1;
    intSize = records[size_t(index)].size;
  }
  if (strAddress) {
    const int32_t index = FindVariable(strAddress);
    if (index < 0) return 3;
    if (records[size_t(index)].kind != kVariableStr) return 2;
    // Text length plus its zero, the same count WriteStateFile stores for a non-empty buffer.
    strSize = StrLength(size_t(index)) + 1;
  }
  if (outIntSize) *outIntSize = intSize;
  if (outStrSize) *outStrSize = strSize;
  return 0;
}

// The table is cleared first. A missing file leaves it empty and still returns 0; otherwise the
// result of Read is returned.
int ScriptHost::LoadVoiceInfo(const std::string& path) {
  voices_.Clear();
  ScriptFileBytes file = ReadFile(path);
  if (!file) return 0;
  return voices_.Read(file->data(), file->size());
}

}  // namespace orrivel
