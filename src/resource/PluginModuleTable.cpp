/*
 * Keeps plug-in module records with a hold count, and loads libraries that expose named objects
 * through four entry points. PluginModuleTable owns each record through a unique_ptr and removes
 * it only once its holds are spent; the record's library reference keeps the code loaded while it
 * stays. OpenNamedObjectLibrary checks the four entries before handing the library out.
 * ReadNamedObjects calls those entries under a guard and copies their answers only after the
 * guarded calls return.
 */
#include "resource/PluginModuleTable.h"

#include <algorithm>
#include <string>

#include "platform/GuardedCall.h"
#include "resource/ArchiveManager.h"
#include "resource/Paths.h"

namespace orrivel {

PluginModuleRecord* PluginModuleTable::Add(PluginLibraryPtr library) {
  auto record = std::make_unique<PluginModuleRecord>();
  record->library = std::move(library);
  modules_.push_back(std::move(record));
  // The pointer stays valid while the record is in the table, because the unique_ptr's target does
  // not move when the vector grows.
  return modules_.back().get();
}

void PluginModuleTable::ReleaseHold(PluginModuleRecord* module) {
  if (!module) return;
  // holders counts holds beyond the first: a record with holders 1 is removed by the second
  // ReleaseHold, not the first.
  if (module->holders > 0) {
    --module->holders;
    return;
  }
  // Erasing destroys the record and drops its library reference; a module pointer not in the table
  // changes nothing.
  std::erase_if(modules_, [module](const std::unique_ptr<PluginModuleRecord>& m) { return m.get() == module; });
}

int OpenNamedObjectLibrary(std::string_view path, NamedObjectLibrary* out) {
  std::string full;
  if (MakeFullPath(full, path) == 0) return kAdlBadPath;
  PluginLibraryPtr library = OpenPluginLibrary(full, kNamedObjectEntries);
  if (!library) return kAdlLoadFailed;
  NamedObjectLibrary found;
  found.getObjectNum = library->Symbol("GetObjectNum");
  found.getObject = library->Symbol("GetObject");
  found.getObjectName = library->Symbol("GetObjectName");
  found.getObjectType = library->Symbol("GetObjectType");
  if (!found.getObjectNum || !found.getObject || !found.getObjectName || !found.getObjectType) {
    // Returning here drops the only library reference, so a refused library is unloaded.
    return RefusePlugin(*library, MissingEntries(*library, std::span(kNamedObjectEntries).first(4)), kAdlMissingEntry);
  }
  // The library moves in beside its symbol addresses, so those addresses stay valid for as long as
  // the NamedObjectLibrary holds it.
  found.library = std::move(library);
  *out = std::move(found);
  return kAdlOk;
}

int ReadNamedObjects(const NamedObjectLibrary& library, std::vector<NamedObjectEntry>* out) {
  const auto getCount = reinterpret_cast<std::int32_t (*)()>(library.getObjectNum);
  const auto getName = reinterpret_cast<const char* (*)(std::int32_t)>(library.getObjectName);
  const auto getType = reinterpret_cast<std::uint8_t (*)(std::int32_t)>(library.getObjectType);
  platform::GuardedCall guard;
  std::int32_t count = 0;
  // A negative count, like a fault, is answered with kAdlNoDecoder, and nothing is written to out.
  if (!guard.Run([&] { count = getCount(); }) || count < 0) return kAdlNoDecoder;
  // Room for the answers is made before the entries run: a fault leaves
  // the guarded body without freeing anything it made.
  std::vector<const char*> names(std::size_t(count), nullptr);
  std::vector<std::size_t> lengths(std::size_t(count), 0);
  std::vector<std::uint8_t> types(std::size_t(count), 0);
  bool named = true;
  const bool returned = guard.Run([&] {
    for (std::int32_t i = 0; i < count; ++i) {
      const char* name = getName(i);
      // A null name at any index fails the whole read; whatever was gathered so far is dropped.
      if (!name) {
        named = false;
        return;
      }
      names[std::size_t(i)] = name;
      lengths[std::size_t(i)] = PluginTextLength(name);
      types[std::size_t(i)] = getType(i);
    }
  });
  if (!returned || !named) return kAdlNoDecoder;
  std::vector<NamedObjectEntry> entries;
  entries.reserve(std::size_t(count));
  // The texts are copied only here, outside the guard, using the lengths measured inside it; out
  // is replaced only on success.
  for (std::size_t i = 0; i < std::size_t(count); ++i)
    entries.push_back(NamedObjectEntry{std::string(names[i], lengths[i]), types[i]});
  *out = std::move(entries);
  return kAdlOk;
}

}  // namespace orrivel
