/*
 * Wraps the decoder a GLL plug-in library hands out, and loads such libraries. LoadGllPlugin turns
 * the path into a full one, opens the library, and looks up the six required entry points and the
 * optional configuration one. It then reads the type, type string and extensions, and builds a
 * PictureDecoderRecord whose decoder is a PluginPictureDecoder. That wrapper forwards every call
 * to the plug-in's decoder. After construction, both decodes and Free, it copies the decoder's
 * total size and pitch into its own inherited fields.
 */
#include "resource/PluginPictureDecoder.h"

#include <new>
#include <string>

#include "resource/Paths.h"
#include "resource/plugin/GllEntryPoints.h"

namespace orrivel {

PluginPictureDecoder::PluginPictureDecoder(PluginLibraryPtr library, PictureDecoder* decoder)
    : library_(std::move(library)), decoder_(decoder) {
  // Taken at once, so the copied sizes match the decoder even before any decode.
  TakeSizes();
}

// The body runs before the library_ member is destroyed, so the plug-in's decoder is released
// while its library is still loaded.
PluginPictureDecoder::~PluginPictureDecoder() { PictureDecoder::Release(decoder_); }

void PluginPictureDecoder::TakeSizes() {
  // These are inherited fields, which the manager reads without a call; they must be refreshed
  // after anything that can change the decoder's picture.
  totalBytes_ = decoder_->TotalBytes();
  pitch_ = decoder_->Pitch();
}

bool PluginPictureDecoder::IsSupported(const std::uint8_t* data, std::uint64_t size, const char* name) {
  return decoder_->IsSupported(data, size, name);
}

std::int32_t PluginPictureDecoder::DecodeInto(const std::uint8_t* data, std::uint64_t size,
                                              PictureAllocateFn allocate, void* user, bool as8bit,
                                              PictureProgressFn progress, void* progressUser) {
  const std::int32_t result = decoder_->DecodeInto(data, size, allocate, user, as8bit, progress, progressUser);
  TakeSizes();
  return result;
}

std::int32_t PluginPictureDecoder::Decode(const std::uint8_t* data, std::uint64_t size, PictureBlock* info,
                                          PictureBlock* pixels, PictureProgressFn progress, void* progressUser) {
  const std::int32_t result = decoder_->Decode(data, size, info, pixels, progress, progressUser);
  TakeSizes();
  return result;
}

std::int32_t PluginPictureDecoder::Save(std::int32_t mode, const std::uint8_t* pixels, std::int32_t width,
                                        std::int32_t height, std::int32_t bitCount, std::int32_t pitch,
                                        PictureWriteFn write, void* writeUser, const std::uint8_t* palette,
                                        PictureProgressFn progress, void* progressUser) {
  // Save reads only the caller's pixels, so the copied sizes are not refreshed here.
  return decoder_->Save(mode, pixels, width, height, bitCount, pitch, write, writeUser, palette, progress,
                        progressUser);
}

void PluginPictureDecoder::Free() {
  // After Free the copies are taken again, so they show the decoder's emptied state rather than
  // the last picture's sizes.
  decoder_->Free();
  TakeSizes();
}

void PluginPictureDecoder::SetOffset(std::int32_t x, std::int32_t y) { decoder_->SetOffset(x, y); }
std::int32_t PluginPictureDecoder::GetOffsetX() const { return decoder_->GetOffsetX(); }
std::int32_t PluginPictureDecoder::GetOffsetY() const { return decoder_->GetOffsetY(); }
PictureBlock PluginPictureDecoder::DetachExtraData(bool detach) { return decoder_->DetachExtraData(detach); }
std::uint64_t PluginPictureDecoder::GetExtraSize() const { return decoder_->GetExtraSize(); }
bool PluginPictureDecoder::CanSave() const { return decoder_->CanSave(); }

std::int32_t LoadGllPlugin(std::string_view path, PictureDecoderRecord* record) {
  std::string full;
  // MakeFullPath gives 0 when the path cannot be made absolute.
  if (MakeFullPath(full, path) == 0) return kGllLoadBadPath;
  try {
    PluginLibraryPtr library = OpenPluginLibrary(full, kGllEntries);
    if (!library) return kGllLoadFailed;
    const auto getType = PluginEntry<GllGetTypeFunc>(*library, "GetGllType");
    const auto getTypeString = PluginEntry<GllGetTypeStringFunc>(*library, "GetGllTypeString");
    const auto getExtensions = PluginEntry<GllGetSupportExtFunc>(*library, "GetGllSupportExt");
    const auto assist = PluginEntry<GllProc>(*library, "GllAssistFunc");
    const auto assist2 = PluginEntry<GllProc>(*library, "GllAssistFunc2");
    const auto getDecoder = PluginEntry<GllGetLoadObjectFunc>(*library, "GetGllLoadObject");
    // All six looked-up entries are required; only GllConfigDlg, fetched at the end, may be
    // absent.
    if (!getType || !getTypeString || !getExtensions || !assist || !assist2 || !getDecoder) {
      // The first six names of kGllEntries are exactly the required ones, so only those are
      // reported as missing.
      return RefusePlugin(*library, MissingEntries(*library, std::span(kGllEntries).first(6)), kGllLoadMissingEntry);
    }
    PictureDecoderRecord made;
    made.type = getType();
    const char* typeString = getTypeString();
    // A null type string is kept as an empty one.
    made.typeString = typeString ? typeString : "";
    made.extensions = ReadExtensionList(getExtensions());
    PictureDecoder* decoder = getDecoder();
    if (!decoder) return RefusePlugin(*library, "GetGllLoadObject made no decoder", kGllLoadNoDecoder);
    auto* wrapped = new (std::nothrow) PluginPictureDecoder(library, decoder);
    if (!wrapped) {
      // No wrapper owns the decoder yet, so it is released here directly.
      PictureDecoder::Release(decoder);
      return kGllLoadNoDecoder;
    }
    made.decoder = wrapped;
    made.module = library.get();
    made.assist = assist;
    made.assist2 = assist2;
    // May be null; a library without GllConfigDlg is still accepted.
    made.configDialog = PluginEntry<GllProc>(*library, "GllConfigDlg");
    *record = std::move(made);
  } catch (...) {
    // Any exception after the library opened counts as no decoder; record is left untouched.
    return kGllLoadNoDecoder;
  }
  return kGllLoadOk;
}

}  // namespace orrivel
