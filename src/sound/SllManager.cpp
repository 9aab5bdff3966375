/*
 * Keeps the sound-decoder codecs, from loaded .SLL libraries and from built-in registrations, as
 * an ordered list of records, and chooses one to make a decoder for a file. LoadOne opens a
 * library, checks its required entry points, runs its set-up getters under a guard and records
 * type, names, extensions and codec. CreateDecoder asks the codec whose extension list names the
 * file first, then every other codec in record order from the file's start, and wraps a library
 * codec's decoder together with its library. Removing a record deletes its codec before the
 * library goes with the record.
 */
#include "sound/SllManager.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <new>
#include <span>

#include "base/Cp932.h"
#include "platform/GuardedCall.h"
#include "resource/Paths.h"
#include "sound/PluginSoundDecoder.h"

namespace orrivel {
namespace {

// The process-wide manager; SetSllManager returns the one it replaces.
std::atomic<SllManager*> g_sllManager{nullptr};

// Every entry point a sound-decoder library is asked for; all but the last
// are required.
constexpr const char* kSllEntries[] = {"GetSllType",    "GetSllTypeString",   "GetSllSupportExt", "SllAssistFunc",
                                       "SllAssistFunc2", "GetSllDecodeObject", "SllConfigDlg"};
// The first six entries are required; SllConfigDlg is optional.
constexpr std::span<const char* const> kSllRequired(kSllEntries, 6);

}  // namespace

SllManager* GetSllManager() { return g_sllManager.load(std::memory_order_acquire); }
SllManager* SetSllManager(SllManager* manager) { return g_sllManager.exchange(manager); }

SllManager::~SllManager() { UnloadAll(); }

void SllManager::RemoveRecord(size_t index) {
  SllRecord& record = records_[index];
  // The codec's code lives in the library: it goes first.
  delete record.codec;
  record.codec = nullptr;
  records_.erase(records_.begin() + std::ptrdiff_t(index));
}

void SllManager::Unload(uint32_t type) {
  // Walking backwards lets erasing leave the unvisited indices unchanged; every record of the type
  // goes.
  for (size_t i = records_.size(); i-- > 0;) {
    if (records_[i].type == type) RemoveRecord(i);
  }
}

void SllManager::UnloadAll() {
  while (!records_.empty()) RemoveRecord(records_.size() - 1);
}

// The manager takes the codec and deletes it when the record goes; with no library, Ask returns
// its decoders unwrapped. A null codec gives 1, and a repeated type is kept, but lookups by type
// find the first.
int32_t SllManager::RegisterBuiltIn(SoundCodec* codec, const char* extensionList, const char* typeString,
                                    uint32_t type, SllProc assist, SllProc assist2, SllProc configDialog) {
  if (!codec) return 1;
  SllRecord record;
  record.type = type;
  record.typeString = typeString ? typeString : "";
  record.extensions = ReadExtensionList(extensionList, false);
  record.codec = codec;
  record.assist = assist;
  record.assist2 = assist2;
  record.configDialog = configDialog;
  records_.push_back(std::move(record));
  return 0;
}

int32_t SllManager::LoadOne(std::string_view fileName) {
  std::string full;
  if (MakeFullPath(full, fileName) == 0) return kSllLoadBadPath;
  SllRecord record;
  try {
    record.library = OpenPluginLibrary(full, kSllEntries);
    if (!record.library) return kSllLoadNoLibrary;
    const platform::SharedLibrary& library = *record.library;
    const auto getType = PluginEntry<SllGetTypeFunc>(library, "GetSllType");
    const auto getTypeString = PluginEntry<SllGetTypeStringFunc>(library, "GetSllTypeString");
    const auto getExtensions = PluginEntry<SllGetSupportExtFunc>(library, "GetSllSupportExt");
    record.assist = PluginEntry<SllProc>(library, "SllAssistFunc");
    record.assist2 = PluginEntry<SllProc>(library, "SllAssistFunc2");
    const auto getCodec = PluginEntry<SllGetDecodeObjectFunc>(library, "GetSllDecodeObject");
    record.configDialog = PluginEntry<SllProc>(library, "SllConfigDlg");
    // The refusal names the required entries that are absent.
    if (!getType || !getTypeString || !getExtensions || !record.assist || !record.assist2 || !getCodec) {
      return RefusePlugin(library, MissingEntries(library, kSllRequired), kSllLoadMissingEntry);
    }
    // The getters run guarded: a library that faults in them, or hands
    // back texts that cannot be read, fails as any other failure does. A
    // codec it may have made by then is lost with it.
    uint32_t type = 0;
    const char* typeString = nullptr;
    std::size_t typeLength = 0;
    const char* extensions = nullptr;
    SoundCodec* codec = nullptr;
    platform::GuardedCall guard;
    if (!guard.Run([&] {
          type = getType();
          typeString = getTypeString();
          extensions = getExtensions();
          codec = getCodec();
          typeLength = PluginTextLength(typeString);
          // Called only to check the list inside the guard; its result is not used.
          ExtensionListExtent(extensions);
        })) {
      return RefusePlugin(library, "it faulted in its set-up entries", kSllLoadFailed);
    }
    record.type = type;
    record.codec = codec;
    if (!record.codec) return RefusePlugin(library, "GetSllDecodeObject made no decoder", kSllLoadNoCodec);
    // A library that names no type or lists no extensions is unusable.
    if (!typeString || !extensions || !*extensions) {
      // The codec is deleted here, while its library is still loaded.
      delete record.codec;
      record.codec = nullptr;
      return RefusePlugin(library, "it names no type or no extension", kSllLoadFailed);
    }
    record.typeString.assign(typeString, typeLength);
    record.extensions = ReadExtensionList(extensions, false);
    records_.push_back(std::move(record));
    return kSllLoadOk;
  } catch (...) {
    // A codec made before the exception is deleted here.
    delete record.codec;
    return kSllLoadFailed;
  }
}

int32_t SllManager::LoadPlugins(std::string_view folder) {
  return ScanPluginFolder(folder, "*.SLL", kSllEntries, [this](const std::string& path) { return LoadOne(path); });
}

SoundCodec* SllManager::FindByExtension(std::string_view fileName) {
  // Lists are upper case, so the extension is upper-cased the CP932 way; the first record listing
  // it wins.
  const std::string extension = cp932::ToUpper(GetFileExtension(fileName));
  for (const SllRecord& record : records_) {
    if (std::find(record.extensions.begin(), record.extensions.end(), extension) != record.extensions.end()) {
      return record.codec;
    }
  }
  return nullptr;
}

SoundCodec* SllManager::FindCodecByType(uint32_t type) {
  for (const SllRecord& record : records_) {
    if (record.type == type) return record.codec;
  }
  return nullptr;
}

SllProc SllManager::FindAssistFunc2(uint32_t type) const {
  for (const SllRecord& record : records_) {
    if (record.type == type) return record.assist2;
  }
  return nullptr;
}

std::shared_ptr<FileObject> SllManager::OpenFile(const char* fileName, bool streamed) const {
  // These codes are thrown for CreateDecoder to catch and report.
  if (!fileName) throw kSllNoStream;
  auto file = std::make_shared<FileObject>();
  // A stream is opened only when streamed and loadWhole_ is off; otherwise the whole file.
  const int opened = streamed && !loadWhole_ ? file->OpenStream(fileName) : file->Open(fileName);
  if (opened != 0) throw kSllOpenFailed;
  return file;
}

SoundDecoder* SllManager::Ask(const SllRecord& record, const std::shared_ptr<FileObject>& file) {
  SoundDecoder* decoder = nullptr;
  try {
    decoder = record.codec->CreateDecoder(file, nullptr);
  } catch (...) {
    return nullptr;  // a codec's own failure only means "not this codec"
  }
  if (!decoder || !record.library) return decoder;
  auto* wrapped = new (std::nothrow) PluginSoundDecoder(record.library, decoder);
  // When wrapping fails the decoder is released and the next codec gets its turn.
  if (!wrapped) decoder->Release();
  return wrapped;
}

SoundDecoder* SllManager::CreateDecoder(const char* fileName, std::shared_ptr<FileObject> file, bool streamed,
                                        int32_t* outError) {
  SoundDecoder* decoder = nullptr;
  int32_t code = kSllOk;
  try {
    if (!file) file = OpenFile(fileName, streamed);
    // No record holds a null codec, so without a name or a matching extension the first loop asks
    // no codec.
    const SoundCodec* first = fileName ? FindByExtension(fileName) : nullptr;
    for (const SllRecord& record : records_) {
      // The preferred codec reads a given file from wherever it stands; only the later ones are
      // rewound.
      if (record.codec == first) {
        decoder = Ask(record, file);
        break;
      }
    }
    for (const SllRecord& record : records_) {
      if (decoder) break;
      if (record.codec == first) continue;
      // A codec that failed may have left the file anywhere; the next one
      // reads from the start.
      file->SeekSet(0);
      decoder = Ask(record, file);
    }
    if (!decoder) throw kSllNoCodec;
  } catch (ESllErrorCode error) {
    code = error;
  } catch (const std::bad_alloc&) {
    code = kSllNoMemory;
  }
  // kSllOk with a decoder; otherwise the thrown code or kSllNoMemory, with a null result.
  if (outError) *outError = code;
  return decoder;
}

}  // namespace orrivel
