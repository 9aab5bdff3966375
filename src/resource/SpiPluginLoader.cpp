/*
 * Loads Susie "*.SPI" libraries and binds each to the image or archive manager by its kind.
 * LoadSpiPlugin asks GetPluginInfo for answer 0, which gives the kind: "00IN" for a picture
 * library, "00AM" for an archive library. It then asks for answers 2 and 3, the filter and the
 * type name, and the extensions are taken from the filter. The call ends in BindPicture or
 * BindArchive, which look up that kind's entries and register a decoder object. ScanSpiPlugins
 * runs LoadSpiPlugin on every matching file of a folder.
 */
#include "resource/SpiPluginLoader.h"

#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "platform/GuardedCall.h"
#include "resource/ArchiveManager.h"
#include "resource/ImageLoaderManager.h"
#include "resource/Paths.h"
#include "resource/PluginLibrary.h"
#include "resource/SpiArchivePlugin.h"
#include "resource/SpiPicturePlugin.h"
#include "resource/SusieName.h"

namespace orrivel {
namespace {

// Size of the buffer that each GetPluginInfo answer is written into, terminator included.
constexpr std::int32_t kInfoBytes = 256;

// Every entry point a Susie library is asked for, of either kind.
constexpr const char* kSpiEntries[] = {"GetPluginInfo", "IsSupported",    "GetPicture", "GetPictureInfo",
                                       "GetPreview",    "GetArchiveInfo", "GetFile",    "ConfigurationDlg"};

// One answer of GetPluginInfo, always ended within the buffer. The entry
// runs guarded: a library that faults in it gives nullopt.
std::optional<std::string> PluginInfo(SusieGetPluginInfoFunc getInfo, std::int32_t number) {
  // Zeroed so that a library that writes nothing yields an empty string.
  char buffer[kInfoBytes] = {};
  platform::GuardedCall guard;
  if (!guard.Run([&] { getInfo(number, buffer, kInfoBytes); })) return std::nullopt;
  // A library that fills all 256 bytes without a terminator still gives at most 255 characters.
  buffer[kInfoBytes - 1] = '\0';
  return std::string(buffer);
}

// 0 when registered; 5 when IsSupported, GetPicture or the image manager is missing or
// registration fails; 4 when out of memory.
int BindPicture(const PluginLibraryPtr& library, ImageLoaderManager* images, std::string typeString,
                std::vector<std::string> extensions) {
  SpiPicturePlugin::Entries entries;
  entries.isSupported = PluginEntry<SusieIsSupportedFunc>(*library, "IsSupported");
  entries.getPicture = PluginEntry<SusieGetPictureFunc>(*library, "GetPicture");
  if (!entries.isSupported || !entries.getPicture || !images) return 5;
  // These three are optional and may stay null.
  entries.getPictureInfo = PluginEntry<SusieGetPictureInfoFunc>(*library, "GetPictureInfo");
  entries.getPreview = PluginEntry<SusieGetPictureFunc>(*library, "GetPreview");
  entries.configurationDlg = PluginEntry<SusieConfigurationDlgFunc>(*library, "ConfigurationDlg");
  auto* decoder = new (std::nothrow) SpiPicturePlugin(library, entries, typeString, extensions);
  if (!decoder) return 4;
  // The configuration entry is passed through a plain function-pointer cast to the GllProc type
  // the image manager stores.
  if (images->RegisterDecoder(decoder, std::move(extensions), std::move(typeString), kSpiPictureType, nullptr,
                              nullptr, reinterpret_cast<GllProc>(reinterpret_cast<void (*)()>(entries.configurationDlg))) != 0) {
    // The manager refused the decoder, so it is released here.
    PictureDecoder::Release(decoder);
    return 5;
  }
  return 0;
}

// Same codes as BindPicture; the unique_ptr frees the decoder on every return before registration.
int BindArchive(const PluginLibraryPtr& library, ArchiveManager* archives, std::string typeString,
                std::vector<std::string> extensions) {
  const auto getArchiveInfo = PluginEntry<SusieGetArchiveInfoFunc>(*library, "GetArchiveInfo");
  const auto getFile = PluginEntry<SusieGetFileFunc>(*library, "GetFile");
  if (!getArchiveInfo || !getFile || !archives) return 5;
  const auto configurationDlg = PluginEntry<SusieConfigurationDlgFunc>(*library, "ConfigurationDlg");
  std::unique_ptr<SpiArchivePlugin> decoder(new (std::nothrow) SpiArchivePlugin(
      library, getArchiveInfo, getFile, configurationDlg, typeString, extensions));
  if (!decoder) return 4;
  // The manager keeps the configuration entry by address only.
  if (archives->RegisterDecoder(std::move(decoder), std::move(extensions), std::move(typeString), kSpiArchiveType,
                                SpiArchiveAssist, SpiArchiveAssist2,
                                reinterpret_cast<AdlConfigDlg>(reinterpret_cast<void (*)()>(configurationDlg))) != 0) {
    return 5;
  }
  return 0;
}

}  // namespace

// 1 bad path, 2 not loadable, 3 no GetPluginInfo, 4 a fault, an unknown kind or an exception, -1
// for a kind the caller does not accept, else the binder's code.
int LoadSpiPlugin(std::string_view path, ArchiveManager* archives, ImageLoaderManager* images, bool acceptArchive,
                  bool acceptPicture) {
  std::string full;
  if (MakeFullPath(full, path) == 0) return 1;
  try {
    PluginLibraryPtr library = OpenPluginLibrary(full, kSpiEntries);
    if (!library) return 2;
    const auto getInfo = PluginEntry<SusieGetPluginInfoFunc>(*library, "GetPluginInfo");
    if (!getInfo) return RefusePlugin(*library, "no entry point GetPluginInfo", 3);
    const std::optional<std::string> kind = PluginInfo(getInfo, 0);
    if (!kind) return RefusePlugin(*library, "it faulted in GetPluginInfo", 4);
    // Compared against the whole answer, so any extra text makes the kind unknown.
    const bool picture = *kind == "00IN";
    const bool archive = *kind == "00AM";
    if (!picture && !archive) return RefusePlugin(*library, "not a picture or archive plug-in", 4);
    // A kind the caller does not accept is skipped with -1, not refused.
    if ((picture && !acceptPicture) || (archive && !acceptArchive)) return -1;
    const std::optional<std::string> filter = PluginInfo(getInfo, 2);
    // The type name is asked for only when the filter was read. A null typeName therefore covers
    // both faults, and filter is present by the time it is read below.
    const std::optional<std::string> typeName = filter ? PluginInfo(getInfo, 3) : std::nullopt;
    if (!typeName) return RefusePlugin(*library, "it faulted in GetPluginInfo", 4);
    std::vector<std::string> extensions = SusieFilterToExtensions(*filter);
    std::string typeString = *typeName;
    // The kind already found decides the binder; each binder checks its own manager for null.
    return picture ? BindPicture(library, images, std::move(typeString), std::move(extensions))
                   : BindArchive(library, archives, std::move(typeString), std::move(extensions));
  } catch (...) {
    return 4;
  }
}

int ScanSpiPlugins(std::string_view folder, ArchiveManager* archives, ImageLoaderManager* images,
                   bool acceptArchive, bool acceptPicture) {
  return ScanPluginFolder(folder, "*.SPI", kSpiEntries, [&](const std::string& path) {
    return LoadSpiPlugin(path, archives, images, acceptArchive, acceptPicture);
  });
}

}  // namespace orrivel
