/*
 * Keeps an ordered list of named object records, each with a factory, two assist callbacks, an
 * index and, for plug-in entries, the module record of its library, whose holder count tracks how
 * many records use it. Records come from RegisterObject for built-in entries, with no module, or
 * from LoadPlugin, which adds one record per named object a library lists. Every look-up scans the
 * list front to back, so the earliest record with a name wins. Objects are made by calling the
 * factory with the record's index, and CreateObjectV then sets them up.
 */
#include "resource/DcpManager.h"

#include <new>

#include "resource/ArchiveManager.h"

namespace orrivel {

DcpManager::~DcpManager() { ClearAll(); }

void DcpManager::RemoveByType(std::uint8_t type) {
  // i moves on only past a kept record, because erase shifts the next record into slot i.
  for (size_t i = 0; i < records_.size();) {
    if (records_[i].type != type) {
      ++i;
      continue;
    }
    // The module pointer is taken before the erase, since the record no longer exists after it.
    PluginModuleRecord* module = records_[i].module;
    records_.erase(records_.begin() + std::ptrdiff_t(i));
    modules_.ReleaseHold(module);
  }
}

void DcpManager::ClearAll() {
  // Records are cleared before modules so that no record is left pointing at a module the table
  // has dropped.
  records_.clear();
  modules_.Clear();
}

int DcpManager::RegisterObject(DcpGetObjectFunc getObject, const char* name, std::uint8_t type,
                               CallbackAssistFunc assist, CallbackAssistFunc2 assist2, std::int32_t index) {
  // Nothing is added on a missing factory or name.
  if (!getObject || !name) return 1;
  try {
    records_.push_back(DcpObjectRecord{type, name, getObject, assist, assist2, nullptr, index});
  } catch (const std::bad_alloc&) {
    return 1;
  }
  return 0;
}

int DcpManager::LoadPlugin(std::string_view path) {
  NamedObjectLibrary library;
  if (const int code = OpenNamedObjectLibrary(path, &library); code != kAdlOk) return code;
  try {
    std::vector<NamedObjectEntry> objects;
    if (const int code = ReadNamedObjects(library, &objects); code != kAdlOk) return code;
    const auto getObject = reinterpret_cast<DcpGetObjectFunc>(library.getObject);
    const auto assist = PluginEntry<CallbackAssistFunc>(*library.library, "CallbackAssistFunc");
    const auto assist2 = PluginEntry<CallbackAssistFunc2>(*library.library, "CallbackAssistFunc2");
    // The records are gathered apart and appended only once every one of
    // them is made, so a library that fails part-way leaves no record
    // pointing into it after it is unloaded.
    std::vector<DcpObjectRecord> made;
    // Reserving first keeps the loop below from reallocating part-way.
    made.reserve(objects.size());
    for (std::size_t i = 0; i < objects.size(); ++i) {
      made.push_back(DcpObjectRecord{objects[i].type, std::move(objects[i].name), getObject, assist, assist2, nullptr,
                                     std::int32_t(i)});
    }
    // Reserving here means the push_back calls after modules_.Add cannot throw, so holder counts
    // match the records actually added.
    records_.reserve(records_.size() + made.size());
    PluginModuleRecord* module = modules_.Add(std::move(library.library));
    for (DcpObjectRecord& record : made) {
      record.module = module;
      ++module->holders;
      records_.push_back(std::move(record));
    }
  } catch (...) {
    return kAdlNoDecoder;
  }
  return kAdlOk;
}

int DcpManager::LoadPlugins(std::string_view folder) {
  return ScanPluginFolder(folder, "*.DCP", kNamedObjectEntries,
                          [this](const std::string& path) { return LoadPlugin(path); });
}

const DcpObjectRecord* DcpManager::Find(std::string_view name) const {
  for (const DcpObjectRecord& record : records_) {
    if (record.name == name) return &record;
  }
  return nullptr;
}

DcpGetObjectFunc DcpManager::FindObject(std::string_view name, std::int32_t* index) const {
  const DcpObjectRecord* record = Find(name);
  if (!record) return nullptr;
  // The index pointer is optional; null skips it.
  if (index) *index = record->index;
  return record->getObject;
}

DcpObject* DcpManager::CreateObject(std::string_view name, std::initializer_list<ObjectArgument> arguments) {
  return CreateObjectV(name, ObjectArguments{arguments.begin(), arguments.size()});
}

DcpObject* DcpManager::GetObject(std::string_view name) {
  std::int32_t index = 0;
  const DcpGetObjectFunc factory = FindObject(name, &index);
  // An unknown name gives null without calling anything.
  return factory ? factory(index) : nullptr;
}

DcpObject* DcpManager::CreateObjectV(std::string_view name, const ObjectArguments& arguments) {
  DcpObject* object = GetObject(name);
  if (!object) return nullptr;
  // A non-zero set-up result releases the object, so the caller gets null rather than a half-made
  // object.
  if (object->SetupV(arguments) != 0) {
    object->Release();
    return nullptr;
  }
  return object;
}

CallbackAssistFunc DcpManager::FindCallbackAssist(std::string_view name) const {
  const DcpObjectRecord* record = Find(name);
  return record ? record->assist : nullptr;
}

CallbackAssistFunc2 DcpManager::FindCallbackAssist2(std::string_view name) const {
  const DcpObjectRecord* record = Find(name);
  return record ? record->assist2 : nullptr;
}

}  // namespace orrivel
