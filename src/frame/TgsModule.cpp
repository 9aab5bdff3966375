/*
 * Loads compiled script modules into the script address space and moves reading between them.
 * Modules sit on a run stack or in a resident list. The current module, its resident position or
 * kTopOfRunStack, and the read position are changed together by Call, Jump and Return, which use a
 * fixed-depth call stack of frames. A read-flag table from the init file records which messages
 * and choices each script has shown, and is kept in flag files. Save states store module names,
 * frames and offsets; a load reads and rebuilds everything before anything in use is replaced.
 */
#include "frame/TgsModule.h"

#include <algorithm>
#include <new>

#include "base/Cp932.h"
#include "platform/SessionFiles.h"
#include "script/SceneFlagFile.h"
#include "script/ScriptAddressSpace.h"

namespace orrivel {

namespace {

// The tag SceneFlagFile writes into read-flag files and checks when it reads them back.
constexpr char kReadFlagMagic[5] = "TSLG";
// The smallest size of a saved name: its two-byte length plus the terminating NUL, even when the
// name itself is empty.
constexpr uint32_t kStateNameBytes = 3;  // u16 length and the NUL
// Each message of a module needs at least a command block of its own, so no
// module can hold this many; a table asking for more is damaged, and is
// refused before it makes the engine allocate for it.
constexpr uint32_t kMaxFlagBits = 1u << 24;

// Reads "TGS_INIT.DAT" into table: signed count, then per script u8 name
// length L, L name bytes (NUL included), u32 message count, u32 choice count.
bool ReadScriptTable(const std::vector<uint8_t>& file, SceneFlagTable& table) {
  SobCursor cursor(file.data(), file.size());
  const int32_t count = int32_t(cursor.U32());
  // A negative count, or a file too short for the count, is refused before any entry is made.
  if (!cursor.Ok() || count < 0) return false;
  // Each record takes at least 9 bytes, so the count is bounded by the file.
  if (uint64_t(count) * 9 > cursor.Remaining()) return false;
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t length = cursor.U8();
    const uint8_t* name = cursor.Take(length);
    const uint32_t messages = cursor.U32();
    const uint32_t choices = cursor.U32();
    // The cursor is checked once after all four reads, so a record cut short anywhere fails here.
    if (!cursor.Ok() || messages > kMaxFlagBits || choices > kMaxFlagBits) return false;
    SceneFlagEntry& entry = table.entries.emplace_back();
    entry.name.assign(reinterpret_cast<const char*>(name), length);
    entry.nameLength = length;
    // A Resize result of 2 fails the whole read; the caller then throws the partly filled table
    // away.
    if (entry.a.Resize(messages) == 2 || entry.b.Resize(choices) == 2) return false;
  }
  return true;
}

}  // namespace

// The image goes back to the address space it was allocated from, so a module must not outlive
// that space.
TgsLoadedModule::~TgsLoadedModule() { space.Free(image); }

// The call stack's capacity is reserved here, so pushes up to kCallDepth frames never reallocate.
TgsModule::TgsModule(ScriptAddressSpace& space)
    : space_(space), reader_(ReadScriptFile), writer_(WriteScriptFile) {
  callStack_.reserve(kCallDepth);
  ReserveArgumentStack(kArgumentCells);
}

TgsModule::~TgsModule() {
  // Read flags are saved to the log file before the modules go; the table does not depend on them.
  if (!logFileName_.empty()) SaveReadFlags(std::nullopt);
  Unload();
  space_.Free(argumentBase_);
}

int32_t TgsModule::LoadInit(std::string_view name) {
  const ScriptFileBytes file = reader_(folder_ + std::string(name));
  if (!file) return 1;
  // Reading into a local table and swapping only on success keeps the old table when the file is
  // damaged or memory runs out.
  try {
    SceneFlagTable table;
    if (!ReadScriptTable(*file, table)) return 2;
    table_.entries.swap(table.entries);
  } catch (const std::bad_alloc&) {
    return 2;
  }
  // Modules already loaded keep pointing at entries of the new table, never
  // at positions of the old one.
  for (const ModulePtr& module : runStack_) module->scriptIndex = table_.Find(cp932::ToUpper(module->name));
  for (const ModulePtr& module : resident_) module->scriptIndex = table_.Find(cp932::ToUpper(module->name));
  // No entry is current until the next SelectCurrent, so read marks and tests do nothing until
  // then.
  currentEntry_ = -1;
  return 0;
}

// Result codes: 1 no file, 2 bad image or no address space, 3 the loaded table has no entry for
// the name. Without a table, scriptIndex stays -1.
TgsModule::ModulePtr TgsModule::MakeModule(std::string_view name, int32_t& code) {
  const ScriptFileBytes file = reader_(folder_ + std::string(name) + ".TOB");
  if (!file) {
    code = 1;
    return nullptr;
  }
  TobLayout layout;
  // Parsing comes before allocation, so a damaged file never takes address space.
  if (TobImage::Parse(file->data(), file->size(), layout) != TobImage::kOk) {
    code = 2;
    return nullptr;
  }
  int32_t scriptIndex = -1;
  if (table_.Exists()) {
    scriptIndex = table_.Find(cp932::ToUpper(name));
    if (scriptIndex < 0) {
      code = 3;
      return nullptr;
    }
  }
  const uint32_t image = space_.Allocate(file->size());
  if (!image) {
    code = 2;
    return nullptr;
  }
  space_.WriteBytes(image, file->data(), file->size());
  ModulePtr module(new TgsLoadedModule(space_, image));
  module->imageSize = uint32_t(file->size());
  module->name.assign(name);
  module->scriptIndex = scriptIndex;
  module->layout = layout;
  code = 0;
  return module;
}

// A run module goes on top of the run stack; a resident one goes at the end of the list.
int32_t TgsModule::LoadScript(std::string_view name, Placement placement) {
  int32_t code = 0;
  ModulePtr module = MakeModule(name, code);
  if (!module) return code;
  if (placement == Placement::kRun) runStack_.push_back(std::move(module));
  else resident_.push_back(std::move(module));
  return 0;
}

// Allowed only while the run stack is empty. LoadScript's codes are raised by one, so 1 means
// busy, 2 no file, 3 bad image, 4 not in the table.
int32_t TgsModule::LoadScriptByName(std::string_view name) {
  if (!runStack_.empty()) return 1;
  const int32_t code = LoadScript(name, Placement::kRun);
  if (code != 0) return code + 1;
  SelectCurrent(runStack_.back().get(), kTopOfRunStack);
  readPosition_ = current_->TextStart();
  return 0;
}

int32_t TgsModule::PreloadScript(std::string_view name) { return LoadScript(name, Placement::kResident); }

// resident_ is walked from its start, so a position past the end gives null.
const TgsLoadedModule* TgsModule::Resident(size_t position) const {
  if (position >= resident_.size()) return nullptr;
  return std::next(resident_.begin(), std::ptrdiff_t(position))->get();
}

TgsLoadedModule* TgsModule::ResidentAt(size_t position) {
  if (position >= resident_.size()) return nullptr;
  return std::next(resident_.begin(), std::ptrdiff_t(position))->get();
}

// currentEntry_ always follows the selected module's table entry, so read flags go to that script.
void TgsModule::SelectCurrent(TgsLoadedModule* module, int32_t index) {
  current_ = module;
  currentIndex_ = index;
  currentEntry_ = module ? module->scriptIndex : -1;
}

// Resident modules are searched first, ignoring case. Otherwise a new copy is loaded onto the run
// stack, even if one is already there.
const TgsLoadedModule* TgsModule::FindScript(std::string_view name) {
  int32_t position = 0;
  for (const ModulePtr& module : resident_) {
    if (cp932::CompareNoCase(module->name, name) == 0) {
      SelectCurrent(module.get(), position);
      return module.get();
    }
    ++position;
  }
  if (LoadScript(name, Placement::kRun) != 0) return nullptr;
  SelectCurrent(runStack_.back().get(), kTopOfRunStack);
  return current_;
}

int32_t TgsModule::LookupLabel(const ScriptAddressSpace& space, const TgsLoadedModule& module,
                               std::string_view label) {
  const uint8_t* image = space.Bytes(module.image, module.imageSize);
  return image ? TobImage::LookupLabel(image, module.layout, label) : -1;
}

int32_t TgsModule::GetResumePoint(uint32_t n) const {
  if (!current_) return -1;
  const uint8_t* image = space_.Bytes(current_->image, current_->imageSize);
  return image ? TobImage::ResumePoint(image, current_->layout, n) : -1;
}

int32_t TgsModule::PopRunStack() {
  if (runStack_.empty()) return 1;
  // The current module is deselected first, so current_ never points at a freed module.
  if (current_ == runStack_.back().get()) SelectCurrent(nullptr, kTopOfRunStack);
  runStack_.pop_back();
  return 0;
}

// The argument block stays allocated; only its top is reset.
void TgsModule::Unload() {
  SelectCurrent(nullptr, kTopOfRunStack);
  runStack_.clear();
  resident_.clear();
  callStack_.clear();
  argumentTop_ = 0;
  readPosition_ = 0;
}

// 0 means no address. With textSize 100, offset 99 gives TextStart() + 99, while 100 or -1 gives
// 0.
uint32_t TgsModule::TextAddress(int64_t offset) const {
  if (!current_ || offset < 0 || offset >= int64_t(current_->layout.textSize)) return 0;
  return current_->TextStart() + uint32_t(offset);
}

uint32_t TgsModule::Target(TgsName label, int64_t offset) const {
  if (!current_) return 0;
  // A label takes precedence over the offset; a missing label gives 0.
  if (label) {
    const int32_t at = LookupLabel(space_, *current_, *label);
    return at < 0 ? 0 : TextAddress(at);
  }
  return TextAddress(offset);
}

// The current module leaves the run stack when it is its top.
bool TgsModule::DropCurrentRunModule() {
  // A resident current module stays loaded; only the run stack's top is dropped.
  if (currentIndex_ != kTopOfRunStack) return true;
  SelectCurrent(nullptr, kTopOfRunStack);
  return PopRunStack() == 0;
}

uint32_t TgsModule::Call(TgsName script, TgsName label, int32_t offset) {
  // The stack holds kCallDepth frames; a deeper call fails like a call whose
  // module cannot load, before anything changes.
  if (!current_ || callStack_.size() >= kCallDepth) return 0;
  // The frame keeps the caller's position relative to its text. On a script call, the caller stays
  // on the run stack under the newly loaded module, or stays resident, and its index is recorded
  // for Return.
  callStack_.push_back({script ? currentIndex_ : kSameModule, readPosition_ - current_->TextStart()});
  if (script && !FindScript(*script)) return 0;
  return Target(label, offset);
}

uint32_t TgsModule::Jump(TgsName script, TgsName label, int32_t offset) {
  if (script) {
    // Jumping to another script drops a run-stack current module for good; no frame remembers it.
    if (!DropCurrentRunModule()) return 0;
    if (!FindScript(*script)) return 0;
  }
  return Target(label, offset);
}

uint32_t TgsModule::Return(TgsName script, TgsName label, int32_t offset) {
  if (callStack_.empty()) return 0;
  const TgsCallFrame frame = callStack_.back();
  callStack_.pop_back();
  // kSameModule frames keep the current module. Otherwise the callee, if it is the run top, is
  // dropped, and the caller becomes the new run top or the resident at the saved position.
  if (frame.moduleIndex != kSameModule) {
    if (!DropCurrentRunModule()) return 0;
    if (frame.moduleIndex == kTopOfRunStack) {
      if (runStack_.empty()) return 0;
      SelectCurrent(runStack_.back().get(), kTopOfRunStack);
    } else {
      TgsLoadedModule* caller = ResidentAt(size_t(frame.moduleIndex));
      if (!caller) return 0;
      SelectCurrent(caller, frame.moduleIndex);
    }
  }
  if (script) {
    if (!DropCurrentRunModule()) return 0;
    if (!FindScript(*script)) return 0;
  }
  // Example with a frame offset of 40: offset 0 returns to TextStart() + 40, offset -1 to
  // TextStart(), offset 12 to TextStart() + 12.
  if (label) return Target(label, 0);
  if (offset == 0) return TextAddress(frame.offset);
  return TextAddress(offset == -1 ? 0 : offset);
}

int32_t TgsModule::UnloadScript(TgsName name) {
  // Without a name, the last resident is unloaded. Codes: 1 none loaded, 2 not found, 3 current or
  // named by a frame.
  if (resident_.empty()) return 1;
  auto it = std::prev(resident_.end());
  if (name) {
    it = std::find_if(resident_.begin(), resident_.end(),
                      [&](const ModulePtr& module) { return cp932::CompareNoCase(module->name, *name) == 0; });
    if (it == resident_.end()) return 2;
  }
  const int32_t position = int32_t(std::distance(resident_.begin(), it));
  if (it->get() == current_) return 3;
  for (const TgsCallFrame& frame : callStack_)
    if (frame.moduleIndex == position) return 3;
  resident_.erase(it);
  // Frames naming later positions shift down, so they keep naming the same modules. For example,
  // erasing position 1 turns index 3 into 2.
  for (TgsCallFrame& frame : callStack_)
    if (frame.moduleIndex > position) --frame.moduleIndex;
  // The current index names a resident position too; it follows, so that a
  // saved state names the module that really is current.
  if (currentIndex_ > position) --currentIndex_;
  return 0;
}

uint32_t TgsModule::GetStateSize() const {
  // Three counts, 8 bytes per frame, and 8 for the current index and offset. One run module "AB"
  // with no residents or frames: 20 + 3 + 2 = 25.
  uint64_t size = 4 + 4 + 4 + 8 * uint64_t(callStack_.size()) + 8;
  for (const ModulePtr& module : runStack_) size += kStateNameBytes + module->name.size();
  for (const ModulePtr& module : resident_) size += kStateNameBytes + module->name.size();
  return uint32_t(size);
}

namespace {

void PutName(ByteWriter& out, const std::string& name) {
  // The stored length counts the NUL and is written low byte first.
  const uint16_t length = uint16_t(name.size() + 1);
  const uint8_t bytes[2] = {uint8_t(length), uint8_t(length >> 8)};
  out.Put(bytes, 2);
  out.Put(name.data(), name.size());
  out.U8(0);
}

bool TakeName(SobCursor& in, std::string& name) {
  const uint16_t length = in.U16();
  const uint8_t* bytes = in.Take(length);
  if (!in.Ok() || length == 0) return false;
  const auto* text = reinterpret_cast<const char*>(bytes);
  // The name ends at its first NUL within the stored length.
  name.assign(text, std::find(text, text + length, '\0'));
  return true;
}

}  // namespace

int32_t TgsModule::SaveState(ByteWriter& out) const {
  // Result 1 covers no buffer, no current module, a read position outside its text, or a failed
  // write.
  if (!out.HasBuffer() || !current_) return 1;
  // The offset is stored from the text's start, and a load takes only one
  // inside the text: a stopped reader (position 0) would be stored as a
  // wrapped offset, a save that reads as written and never loads.
  if (readPosition_ < current_->TextStart() || readPosition_ - current_->TextStart() >= current_->layout.textSize)
    return 1;
  out.U32(uint32_t(runStack_.size()));
  for (const ModulePtr& module : runStack_) PutName(out, module->name);
  out.U32(uint32_t(resident_.size()));
  for (const ModulePtr& module : resident_) PutName(out, module->name);
  out.U32(uint32_t(callStack_.size()));
  for (const TgsCallFrame& frame : callStack_) {
    out.U32(uint32_t(frame.moduleIndex));
    out.U32(frame.offset);
  }
  out.U32(uint32_t(currentIndex_));
  out.U32(readPosition_ - current_->TextStart());
  return out.Ok() ? 0 : 1;
}

// Codes: 1 empty input, 3 malformed or out of range, 2 a named module fails to load. Staging
// leaves the running modules untouched.
int32_t TgsModule::StageState(SobCursor& in, StagedState& staged) {
  if (in.Remaining() == 0) return 1;
  // Read the whole state first: a cut or lying state changes nothing.
  std::vector<std::string> runNames, residentNames;
  auto takeNames = [&in](std::vector<std::string>& names) {
    const uint32_t count = in.U32();
    // Each name takes at least three bytes, so a count larger than the rest of the input is
    // refused before resize allocates for it.
    if (!in.Ok() || uint64_t(count) * kStateNameBytes > in.Remaining()) return false;
    names.resize(count);
    for (std::string& name : names)
      if (!TakeName(in, name)) return false;
    return true;
  };
  if (!takeNames(runNames) || !takeNames(residentNames)) return 3;
  const uint32_t depth = in.U32();
  if (!in.Ok() || depth > kCallDepth) return 3;
  std::vector<TgsCallFrame> frames(depth);
  for (TgsCallFrame& frame : frames) {
    frame.moduleIndex = int32_t(in.U32());
    frame.offset = in.U32();
    // Frame indices below kSameModule, or past the saved resident names, are refused.
    if (frame.moduleIndex < kSameModule || frame.moduleIndex >= int32_t(residentNames.size())) return 3;
  }
  const int32_t index = int32_t(in.U32());
  const uint32_t offset = in.U32();
  if (!in.Ok()) return 3;
  // kTopOfRunStack needs a run module; any other index must name a saved resident.
  if (index == kTopOfRunStack ? runNames.empty() : index < 0 || index >= int32_t(residentNames.size())) return 3;

  std::vector<ModulePtr> run;
  std::list<ModulePtr> resident;
  int32_t code = 0;
  for (const std::string& name : runNames) {
    run.push_back(MakeModule(name, code));
    // Modules are loaded afresh from their files; on failure, the ones already built are freed
    // with the local containers.
    if (!run.back()) return 2;
  }
  for (const std::string& name : residentNames) {
    resident.push_back(MakeModule(name, code));
    if (!resident.back()) return 2;
  }
  TgsLoadedModule* current =
      index == kTopOfRunStack ? run.back().get() : std::next(resident.begin(), index)->get();
  // The offset is checked against the text as the file now holds it.
  if (offset >= current->layout.textSize) return 3;

  staged.run = std::move(run);
  staged.resident = std::move(resident);
  staged.frames = std::move(frames);
  staged.current = current;
  staged.index = index;
  staged.offset = offset;
  return 0;
}

int32_t TgsModule::LoadState(SobCursor& in) {
  StagedState staged;
  if (const int32_t code = StageState(in, staged); code != 0) return code;
  // After the swaps, staged holds the old modules, which are freed when it goes out of scope.
  runStack_.swap(staged.run);
  resident_.swap(staged.resident);
  callStack_ = std::move(staged.frames);
  SelectCurrent(staged.current, staged.index);
  readPosition_ = staged.current->TextStart() + staged.offset;
  argumentTop_ = 0;
  return 0;
}

int32_t TgsModule::ResumeAt(const TgsLoadedModule& module, int32_t message, uint32_t savedOffset) const {
  // A negative message, or a module without a resume table, keeps the saved offset. Otherwise the
  // resume point is used, and -1 means none inside the text.
  if (message < 0 || !module.layout.hasResumeTable) return int32_t(savedOffset);
  const uint8_t* image = space_.Bytes(module.image, module.imageSize);
  const int32_t offset = image ? TobImage::ResumePoint(image, module.layout, uint32_t(message)) : -1;
  return offset >= 0 && uint32_t(offset) < module.layout.textSize ? offset : -1;
}

int32_t TgsModule::SetFolder(const char* path) {
  if (!path) return 1;
  folder_ = path;
  // The folder always ends in a backslash, so names append straight to it.
  if (!cp932::EndsWithChar(folder_, '\\')) folder_ += '\\';
  return 0;
}

int32_t TgsModule::SetLogFileName(const char* name) {
  if (!name) return 1;
  logFileName_ = name;
  return 0;
}

std::string TgsModule::FlagFilePath(TgsName name) const {
  // An explicit name is used over the log file name; the save folder, when set, is put in front.
  const std::string file = name ? std::string(*name) : logFileName_;
  if (file.empty()) return {};
  return saveFolder_ ? *saveFolder_ + file : file;
}

// Codes: 1 no path, 2 no table loaded, 3 encoding or writing failed.
int32_t TgsModule::SaveReadFlags(TgsName name) {
  const std::string path = FlagFilePath(name);
  if (path.empty()) return 1;
  if (!table_.Exists()) return 2;
  std::vector<uint8_t> file;
  if (SceneFlagFile::Write(table_, file, kReadFlagMagic) != SceneFlagFile::kOk) return 3;
  return writer_(path, file) ? 0 : 3;
}

int32_t TgsModule::LoadReadFlags(TgsName name) {
  // Without a table there is nothing to fill, and the call counts as done.
  if (!table_.Exists()) return 0;
  const std::string path = FlagFilePath(name);
  if (path.empty()) return 1;
  ScriptFileBytes file;
  {
    // The guard lives only for the read; parsing happens after it is released.
    const platform::SessionSavePointsHeld reading;
    file = reader_(path);
  }
  if (!file) return 1;
  if (SceneFlagFile::Read(file->data(), file->size(), table_, kReadFlagMagic) != SceneFlagFile::kOk) return 2;
  return 0;
}

bool TgsModule::IsMessageRead(int32_t id) const {
  // No current entry, a negative id or an id past the bit count all read as unread.
  if (currentEntry_ < 0 || size_t(currentEntry_) >= table_.Count() || id < 0) return false;
  const BitArray& bits = table_.entries[size_t(currentEntry_)].a;
  return uint32_t(id) < bits.BitCount() && bits.Test(uint32_t(id));
}

int32_t TgsModule::MarkMessageRead(int32_t id) {
  // -1 without a current entry; otherwise the bit array's Set result.
  if (currentEntry_ < 0 || size_t(currentEntry_) >= table_.Count()) return -1;
  return table_.entries[size_t(currentEntry_)].a.Set(uint32_t(id), 1);
}

const SceneFlagEntry* TgsModule::FindEntryNoCase(std::string_view name) const {
  for (const SceneFlagEntry& entry : table_.entries)
    if (cp932::CompareNoCase(entry.SceneName(), name) == 0) return &entry;
  return nullptr;
}

template <typename Count>
uint32_t TgsModule::SumOverEntries(TgsName name, Count count) const {
  // A name sums only that entry (0 when absent); without one, every entry is counted.
  if (name) {
    const SceneFlagEntry* entry = FindEntryNoCase(*name);
    return entry ? count(*entry) : 0;
  }
  uint32_t sum = 0;
  for (const SceneFlagEntry& entry : table_.entries) sum += count(entry);
  return sum;
}

uint32_t TgsModule::CountMessages(TgsName name) const {
  return SumOverEntries(name, [](const SceneFlagEntry& entry) { return entry.a.BitCount(); });
}

uint32_t TgsModule::CountReadMessages(TgsName name) const {
  return SumOverEntries(name, [](const SceneFlagEntry& entry) { return entry.a.CountSet(); });
}

bool TgsModule::AllMessagesRead(TgsName name) const {
  // With a name, a missing entry answers false.
  if (!table_.Exists()) return false;
  if (name) {
    const SceneFlagEntry* entry = FindEntryNoCase(*name);
    return entry && entry->a.AllSet();
  }
  return std::all_of(table_.entries.begin(), table_.entries.end(),
                     [](const SceneFlagEntry& entry) { return entry.a.AllSet(); });
}

// The new block is allocated before the old one is freed, so a failure (2) keeps the old stack.
// Each cell is 4 bytes, so 256 cells take 1024 bytes; 0 cells changes nothing.
int32_t TgsModule::ReserveArgumentStack(uint32_t cells) {
  if (cells == 0) return 0;
  const uint32_t block = space_.Allocate(uint64_t(cells) * 4);
  if (!block) return 2;
  space_.Free(argumentBase_);
  argumentBase_ = block;
  argumentCapacity_ = cells;
  argumentTop_ = 0;
  return 0;
}

}  // namespace orrivel
