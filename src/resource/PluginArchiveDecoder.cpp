/*
 * Wraps an archive decoder taken from an ADL plug-in library so that the decoder, each archive it
 * opens and each member stream such an archive gives all hold a shared reference to the library.
 * PluginArchiveDecoder::Open passes the call to the plug-in's decoder and wraps the returned
 * archive in a PluginArchive. That archive's two stream-opening methods wrap each stream in a
 * PluginStream, and every other call is forwarded unchanged. LoadAdlPlugin opens the library,
 * checks its required entry points and runs its set-up getters under a guard. Only after that does
 * it build the record around the wrapped decoder.
 */
#include "resource/PluginArchiveDecoder.h"

#include <cstddef>
#include <new>
#include <string>

#include "platform/GuardedCall.h"
#include "resource/Paths.h"
#include "resource/plugin/AdlEntryPoints.h"

namespace orrivel {
namespace {

// Forwards every call to the plug-in's stream; its only addition is the library reference it
// carries for as long as the stream lives.
class PluginStream final : public Stream {
 public:
  PluginStream(PluginLibraryPtr library, Stream* stream) : library_(std::move(library)), stream_(stream) {}
  uint32_t GetSize() const override { return stream_->GetSize(); }
  uint32_t Tell() const override { return stream_->Tell(); }
  bool IsEof() const override { return stream_->IsEof(); }
  int SeekSet(uint32_t offset) override { return stream_->SeekSet(offset); }
  int SeekCurrent(int32_t offset) override { return stream_->SeekCurrent(offset); }
  int SeekEnd(uint32_t offset) override { return stream_->SeekEnd(offset); }
  uint32_t Read(void* buffer, uint32_t count) override { return stream_->Read(buffer, count); }
  void* GetBuffer(bool detach) override { return stream_->GetBuffer(detach); }

 private:
  // Members are destroyed in reverse order of declaration, so the StreamPtr below releases the
  // plug-in's stream while this reference still keeps the library's code loaded.
  PluginLibraryPtr library_;  // declared first: outlives the stream
  StreamPtr stream_;
};

// Forwards each archive call, reserved slots included, to the plug-in's archive; only the two
// stream openers add anything, by wrapping their result.
class PluginArchive final : public Archive {
 public:
  PluginArchive(PluginLibraryPtr library, Archive* archive) : library_(std::move(library)), archive_(archive) {}
  uint32_t GetCount() const override { return archive_->GetCount(); }
  const std::vector<ArchiveListEntry>* GetEntryList() const override { return archive_->GetEntryList(); }
  bool HasMember(std::string_view name) const override { return archive_->HasMember(name); }
  const ArchiveEntryRecord* FindListEntry(std::string_view name) const override {
    return archive_->FindListEntry(name);
  }
  const ArchiveEntryRecord* GetListEntry(uint32_t index, std::string_view* name) const override {
    return archive_->GetListEntry(index, name);
  }
  int LoadMember(std::string_view name, BlockAlloc alloc, MemoryBlock* block, ProgressFunc progress,
                 void* user) const override {
    return archive_->LoadMember(name, alloc, block, progress, user);
  }
  int LoadMemberByIndex(uint32_t index, BlockAlloc alloc, MemoryBlock* block, ProgressFunc progress,
                        void* user) const override {
    return archive_->LoadMemberByIndex(index, alloc, block, progress, user);
  }
  int Reserved9() const override { return archive_->Reserved9(); }
  int Reserved10() const override { return archive_->Reserved10(); }
  Stream* OpenMemberStream(std::string_view name, int* code) const override {
    return Wrap(archive_->OpenMemberStream(name, code), code);
  }
  Stream* OpenMemberStreamByIndex(uint32_t index, int* code) const override {
    return Wrap(archive_->OpenMemberStreamByIndex(index, code), code);
  }
  int Reserved13() const override { return archive_->Reserved13(); }
  int Reserved14() const override { return archive_->Reserved14(); }

 private:
  // A null stream passes straight through. If the wrapper cannot be allocated, the plug-in's
  // stream is released at once, and the caller gets null with code set to kFileNoMemory, so no
  // stream is left without a holder.
  Stream* Wrap(Stream* stream, int* code) const {
    if (!stream) return nullptr;
    auto* wrapped = new (std::nothrow) PluginStream(library_, stream);
    if (!wrapped) {
      stream->Release();
      if (code) *code = kFileNoMemory;
    }
    return wrapped;
  }

  PluginLibraryPtr library_;  // declared first: outlives the archive
  ArchivePtr archive_;
};

}  // namespace

PluginArchiveDecoder::PluginArchiveDecoder(PluginLibraryPtr library, ArchiveDecoder* decoder)
    : library_(std::move(library)), decoder_(decoder) {}

// The destructor body runs before the library_ member is destroyed, so the plug-in's decoder is
// deleted while its library is still loaded.
PluginArchiveDecoder::~PluginArchiveDecoder() { delete decoder_; }

Archive* PluginArchiveDecoder::Open(std::string_view path, platform::File& file, int* error) {
  Archive* archive = decoder_->Open(path, file, error);
  if (!archive) return nullptr;
  // Same allocation-failure rule as the stream wrapper: the plug-in's archive is released and
  // error becomes kFileNoMemory.
  auto* wrapped = new (std::nothrow) PluginArchive(library_, archive);
  if (!wrapped) {
    archive->Release();
    if (error) *error = kFileNoMemory;
  }
  return wrapped;
}

int LoadAdlPlugin(std::string_view path, ArchiveDecoderRecord* record) {
  std::string full;
  // MakeFullPath answering 0 means the path could not be made absolute.
  if (MakeFullPath(full, path) == 0) return kAdlBadPath;
  // A thrown exception, such as an allocation failure while copying texts, becomes
  // kAdlOtherFailure. Leaving by any path drops the local library reference, so a refused plug-in
  // is unloaded unless the record already holds it through the wrapper.
  try {
    PluginLibraryPtr library = OpenPluginLibrary(full, kAdlEntries);
    if (!library) return kAdlLoadFailed;
    const auto getType = PluginEntry<AdlGetTypeFunc>(*library, "GetAdlType");
    const auto getTypeString = PluginEntry<AdlGetTypeStringFunc>(*library, "GetAdlTypeString");
    const auto getExtensions = PluginEntry<AdlGetSupportExtFunc>(*library, "GetAdlSupportExt");
    const auto assist = PluginEntry<AdlAssistFunc>(*library, "AdlAssistFunc");
    const auto assist2 = PluginEntry<AdlAssistFunc2>(*library, "AdlAssistFunc2");
    const auto getDecoder = PluginEntry<AdlGetDecodeObjectFunc>(*library, "GetAdlDecodeObject");
    // All six required entry points must resolve; AdlConfigDlg, the seventh of kAdlEntries, is
    // looked up last and may be null.
    if (!getType || !getTypeString || !getExtensions || !assist || !assist2 || !getDecoder) {
      return RefusePlugin(*library, MissingEntries(*library, std::span(kAdlEntries).first(6)), kAdlMissingEntry);
    }
    // A library that faults in its getters, or hands back texts that
    // cannot be read, fails as any other failure does.
    int32_t type = 0;
    const char* typeString = nullptr;
    std::size_t typeLength = 0;
    const char* extensions = nullptr;
    ArchiveDecoder* decoder = nullptr;
    // Only plain values are written inside the guarded body, since a fault leaves it without
    // running destructors. The volatile length and extent reads make a fault from an unreadable
    // text happen here rather than during the copies below.
    platform::GuardedCall guard;
    if (!guard.Run([&] {
          type = getType();
          typeString = getTypeString();
          typeLength = PluginTextLength(typeString);
          extensions = getExtensions();
          ExtensionListExtent(extensions);
          decoder = getDecoder();
        })) {
      return RefusePlugin(*library, "it faulted in its set-up entries", kAdlOtherFailure);
    }
    ArchiveDecoderRecord made;
    made.type = type;
    made.typeString = typeString ? std::string(typeString, typeLength) : "";
    made.extensions = ReadExtensionList(extensions);
    if (!decoder) return RefusePlugin(*library, "GetAdlDecodeObject made no decoder", kAdlNoDecoder);
    auto wrapped = std::unique_ptr<PluginArchiveDecoder>(new (std::nothrow) PluginArchiveDecoder(library, decoder));
    if (!wrapped) {
      // The wrapper was never built, so the plug-in's decoder is deleted here, while the local
      // library reference still keeps its code loaded.
      delete decoder;
      return kAdlOtherFailure;
    }
    made.decoder = std::move(wrapped);
    // module is a plain pointer; shared ownership of the library lives in the wrapped decoder
    // moved into the record just above, and *record is written only on success.
    made.module = library.get();
    made.assist = assist;
    made.assist2 = assist2;
    made.configDialog = PluginEntry<AdlConfigDlg>(*library, "AdlConfigDlg");
    *record = std::move(made);
  } catch (...) {
    return kAdlOtherFailure;
  }
  return kAdlOk;
}

}  // namespace orrivel
