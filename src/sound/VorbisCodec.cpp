/*
 * Loads the Ogg Vorbis shared library, binds its entry points into one shared table, and makes
 * decoders that all use that table. BindLibrary resolves the library's path and opens it. It
 * checks that the library's per-file state fits vorbis::kWuStateBytes, binds every other entry,
 * then passes the detected CPU type back to the library. Any failure leaves the codec with no
 * table. Register keeps a codec only when it is active. CreateDecoder gives each decoder a share
 * of the table and reports why it made none through an error code.
 */
#include "sound/VorbisCodec.h"

#include <new>

#include "platform/PathResolver.h"
#include "platform/SharedLibrary.h"
#include "resource/Paths.h"
#include "sound/SllManager.h"
#include "sound/VorbisDecoder.h"

namespace orrivel {
namespace {

// Looks the name up with PluginEntry and always assigns the result, so the caller's pointer is
// null after a failed lookup. Returns whether the name was found.
template <typename F>
bool Bind(const platform::SharedLibrary& library, const char* name, F& entry) {
  entry = PluginEntry<F>(library, name);
  return entry != nullptr;
}

// Every entry point the codec binds.
constexpr const char* kVorbisEntries[] = {
    "Query_sizeof_OggVorbis_File", "wu_ov_clear",    "wu_ov_open_callbacks", "wu_ov_seekable", "wu_ov_pcm_total",
    "wu_ov_time_total",            "wu_ov_raw_seek", "wu_ov_time_seek",      "wu_ov_raw_tell", "wu_ov_pcm_tell",
    "wu_ov_time_tell",             "wu_ov_info",     "wu_ov_read",           "wu_SetCPUType",  "wu_DetectCPU"};

std::shared_ptr<VorbisEntries> BindLibrary(std::string_view libraryName) {
  std::string full;
  // A zero return from MakeFullPath counts as failure, and nothing is opened.
  if (MakeFullPath(full, libraryName) == 0) return nullptr;
  // The name asked for is the system's ("wuvorbis.dll"); the loader finds
  // the library under its own name beside it.
  const auto host = platform::ResolveHostPath(full, platform::ResolveMode::Create);
  auto entries = std::make_shared<VorbisEntries>();
  // The library handle lives inside the table it serves, so every decoder holding a share of the
  // table also keeps the library that its function pointers point into.
  entries->library = std::make_shared<platform::SharedLibrary>();
  // An unresolved path and a failed open give the same null result. Open is handed the full list
  // of entry names with the path.
  if (!host || !entries->library->Open(*host, kVorbisEntries)) return nullptr;
  const platform::SharedLibrary& library = *entries->library;
  vorbis::WuQuerySizeFunc querySize = nullptr;
  if (!Bind(library, "Query_sizeof_OggVorbis_File", querySize)) return nullptr;
  const int stateBytes = querySize();
  // The library reports how many bytes its per-file state needs. A negative count, or one larger
  // than vorbis::kWuStateBytes, rejects the whole library.
  if (stateBytes < 0 || size_t(stateBytes) > vorbis::kWuStateBytes) return nullptr;
  VorbisEntries& e = *entries;
  // The && chain stops at the first missing name, so a library lacking any one entry gives no
  // table rather than a partly bound one.
  const bool bound = Bind(library, "wu_ov_clear", e.clear) &&
                     Bind(library, "wu_ov_open_callbacks", e.openCallbacks) &&
                     Bind(library, "wu_ov_seekable", e.seekable) && Bind(library, "wu_ov_pcm_total", e.pcmTotal) &&
                     Bind(library, "wu_ov_time_total", e.timeTotal) &&
                     Bind(library, "wu_ov_raw_seek", e.rawSeek) && Bind(library, "wu_ov_time_seek", e.timeSeek) &&
                     Bind(library, "wu_ov_raw_tell", e.rawTell) && Bind(library, "wu_ov_pcm_tell", e.pcmTell) &&
                     Bind(library, "wu_ov_time_tell", e.timeTell) && Bind(library, "wu_ov_info", e.info) &&
                     Bind(library, "wu_ov_read", e.read) && Bind(library, "wu_SetCPUType", e.setCpuType) &&
                     Bind(library, "wu_DetectCPU", e.detectCpu);
  if (!bound) return nullptr;
  // The CPU type is set only after every entry is bound, because setCpuType and detectCpu are
  // themselves bound entries.
  e.setCpuType(e.detectCpu());
  return entries;
}

}  // namespace

// A failed bind leaves entries_ null, and CreateDecoder then answers kSllAssistNotOffered.
VorbisCodec::VorbisCodec(std::string_view libraryName) : entries_(BindLibrary(libraryName)) {}

std::string VorbisCodec::DefaultLibraryPath() {
  const auto folder = platform::ToInternalPath(platform::SharedLibrary::ProgramFolder());
  // Falls back to the bare library name when the program folder cannot be turned into an internal
  // path.
  return folder ? *folder + kLibraryName : std::string(kLibraryName);
}

bool VorbisCodec::Register(SllManager& manager, std::string_view libraryName) {
  auto* codec = new VorbisCodec(libraryName);
  // A codec that failed to bind is deleted here and never reaches the manager.
  if (!codec->IsActive()) {
    delete codec;
    return false;
  }
  // Registration succeeds only when RegisterBuiltIn returns 0.
  return manager.RegisterBuiltIn(codec, kExtensionList, kTypeString, SllManager::kOggType, nullptr, nullptr,
                                 nullptr) == 0;
}

SoundDecoder* VorbisCodec::CreateDecoder(const std::shared_ptr<FileObject>& file, int32_t* outError) {
  int32_t scratch = 0;
  // Without a caller's slot, errors go to a local, so every path can assign error unconditionally.
  int32_t& error = outError ? *outError : scratch;
  if (!entries_) {
    error = kSllAssistNotOffered;
    return nullptr;
  }
  if (!file) {
    error = kSllNoStream;
    return nullptr;
  }
  try {
    // Because of nothrow, an allocation failure becomes kSllNoMemory. An exception thrown from the
    // constructor or from Open is still caught below and reported as kSllCodecFailed.
    auto* decoder = new (std::nothrow) VorbisDecoder(entries_);
    if (!decoder) {
      error = kSllNoMemory;
      return nullptr;
    }
    const int32_t opened = decoder->Open(file);
    if (opened != kVorbisOpenOk) {
      // The decoder is released, not deleted, and Open's own code is passed back as the error.
      decoder->Release();
      // The next codec reads the same file from its start.
      file->SeekSet(0);
      error = opened;
      return nullptr;
    }
    error = kSllOk;
    return decoder;
  } catch (...) {
    error = kSllCodecFailed;
    return nullptr;
  }
}

}  // namespace orrivel
