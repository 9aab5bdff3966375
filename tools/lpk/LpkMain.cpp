// lpk: packs a folder into an LPK archive, lists one or extracts it. Listing
// and extracting go through the engine's own archive manager and reader.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "lpk/ExtractPath.h"
#include "lpk/LpkWriter.h"
#include "NumberArgument.h"
#include "ToolFiles.h"
#include "platform/PathResolver.h"
#include "platform/TextCodec.h"
#include "resource/ArchiveManager.h"
#include "resource/LpkArchive.h"
#include "resource/LpkSettings.h"
#include "resource/MemoryBlock.h"

namespace fs = std::filesystem;
using namespace orrivel;

namespace {

// Only prints; each caller returns 2 itself.
void Usage() {
  std::fprintf(stderr,
               "usage:\n"
               "  lpk pack [options] <folder> <archive.lpk>\n"
               "    --units          offsets in 2048-byte units\n"
               "    --no-tree        no name tree (members by index only)\n"
               "    --wide-tree      32-bit tree links\n"
               "    --scramble-heads scramble the first words of every member\n"
               "    --second-size    entries carry the full size (needed by --pack)\n"
               "    --flag4          set the reserved flag bit 4\n"
               "    --pack           LZSS-pack members that shrink\n"
               "    --scramble-bytes byte-scramble every member\n"
               "    --head N         common head length (bytes every member shares)\n"
               "    --key1 X --key2 X key words (decimal or 0x hex)\n"
               "  lpk list [--key1 X --key2 X] <archive.lpk>\n"
               "  lpk extract [--key1 X --key2 X] <archive.lpk> <folder>\n");
}

int Pack(const tools::LpkWriterOptions& options, bool pack, bool scrambleBytes, const std::string& folder,
         const std::string& archive) {
  std::vector<tools::LpkWriterMember> members;
  std::vector<fs::path> files;
  // Gathers regular files recursively and sorts them by path, so the member order does not depend
  // on the order of directory iteration.
  tools::RequireFolderOrFail(folder);
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    tools::LpkWriterMember member;
    std::string relative = fs::relative(file, folder).generic_string();
    // Member names use backslashes and CP932. A name with no CP932 form stops the pack with status
    // 1 before anything is written.
    std::replace(relative.begin(), relative.end(), '/', '\\');
    const auto name = platform::Utf8ToCp932(relative);
    if (!name) {
      std::fprintf(stderr, "lpk: %s has no CP932 name\n", relative.c_str());
      return 1;
    }
    member.name = *name;
    member.data = tools::ReadWholeFileOrFail(file.string());
    // --pack and --scramble-bytes apply alike to every member.
    member.pack = pack;
    member.scrambleBytes = scrambleBytes;
    members.push_back(std::move(member));
  }
  std::string why;
  // WriteLpkFile gets the layout and key options and writes its reason into why on failure.
  if (!tools::WriteLpkFile(archive, options, members, &why)) {
    std::fprintf(stderr, "lpk: %s\n", why.c_str());
    return 1;
  }
  std::printf("%zu members\n", members.size());
  return 0;
}

LpkArchive* OpenArchive(const std::string& hostPath) {
  // The engine's reader opens the archive by its path: it is looked at
  // first as every input of a tool is, so that a FIFO never holds it.
  tools::RequirePlainFileOrFail(hostPath);
  const auto internal = platform::ToInternalPath(fs::absolute(hostPath).string());
  // A path with no internal form returns nullptr with no message of its own.
  if (!internal) return nullptr;
  platform::File none;
  int code = 0;
  // An empty platform::File is passed with the path, and the code of a failed open is printed.
  LpkArchive* archive = LpkArchive::Open(*internal, none, &code);
  if (!archive) std::fprintf(stderr, "lpk: cannot open %s (code %d)\n", hostPath.c_str(), code);
  return archive;
}

int List(const std::string& hostPath) {
  // Set before the archive opens, in List and Extract alike.
  SetLpkListing(true);
  ArchivePtr archive(OpenArchive(hostPath));
  if (!archive) return 1;
  for (const ArchiveListEntry& entry : *archive->GetEntryList()) {
    // The columns are index, full size and stored size, then the name as UTF-8. A stored size that
    // differs from the full size is marked packed.
    std::printf("%8u %10u %10u %s%s\n", entry.record.index, entry.record.fullSize, entry.record.storedSize,
                platform::Cp932ToUtf8Lossy(entry.name).c_str(),
                entry.record.storedSize != entry.record.fullSize ? " (packed)" : "");
  }
  return 0;
}

int Extract(const std::string& hostPath, const std::string& folder) {
  SetLpkListing(true);
  ArchivePtr archive(OpenArchive(hostPath));
  if (!archive) return 1;
  tools::MakeFolderOrFail(folder);
  int failures = 0;
  for (const ArchiveListEntry& entry : *archive->GetEntryList()) {
    // ExtractPath gives nothing for a name that would leave the folder. That member counts as a
    // failure and is skipped, and the other members still go on.
    const auto relative = tools::ExtractPath(entry.name, entry.record.index);
    if (!relative) {
      std::fprintf(stderr, "lpk: member %u: the name %s leaves the folder\n", entry.record.index,
                   platform::Cp932ToUtf8Lossy(entry.name).c_str());
      ++failures;
      continue;
    }
    MemoryBlock block;
    const int code = archive->LoadMemberByIndex(entry.record.index, ArchiveManagerAlloc, &block, nullptr, nullptr);
    if (code != 0) {
      std::fprintf(stderr, "lpk: %s: code %d\n", relative->c_str(), code);
      // The block is freed on both ways out of the loop body: after a failed load and after a
      // write.
      ArchiveManagerFree(&block);
      ++failures;
      continue;
    }
    const fs::path target = fs::path(folder) / *relative;
    std::string why;
    // Parent folders are made for each member, since member names may hold subfolders.
    if (!tools::MakeFolder(target.parent_path().string(), &why) ||
        !tools::WriteWholeFile(target.string(), block.pointer, block.size, &why)) {
      std::fprintf(stderr, "lpk: %s: %s\n", target.c_str(), why.c_str());
      ++failures;
    }
    ArchiveManagerFree(&block);
  }
  // Any failure makes the exit status 1, but only after every member has been tried.
  return failures ? 1 : 0;
}

int Run(int argc, char** argv) {
  if (argc < 2) {
    Usage();
    return 2;
  }
  const std::string command = argv[1];
  tools::LpkWriterOptions options;
  bool pack = false, scrambleBytes = false;
  std::vector<std::string> positional;
  // Options may come anywhere after the command and are read for every command, though only the
  // key words matter to list and extract.
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--units") options.unitOffsets = true;
    else if (arg == "--no-tree") options.nameTree = false;
    else if (arg == "--wide-tree") options.wideTree = true;
    else if (arg == "--scramble-heads") options.scrambledHeads = true;
    else if (arg == "--second-size") options.secondSize = true;
    else if (arg == "--flag4") options.reservedFlag4 = true;
    else if (arg == "--pack") pack = true;
    else if (arg == "--scramble-bytes") scrambleBytes = true;
    else if (arg == "--head" || arg == "--key1" || arg == "--key2") {
      // A missing value reads as an empty word and is refused like a bad number.
      const std::string given = i + 1 < argc ? argv[++i] : "";
      long long read = 0;
      if (!tools::ReadNumberArgument(given, 0, UINT32_MAX, &read))
        return tools::RefuseArgument("lpk", arg, given, "a number from 0 to 4294967295 follows it");
      uint32_t* value = arg == "--head" ? &options.commonHeadLength
                        : arg == "--key1" ? &options.keyWord1
                                          : &options.keyWord2;
      *value = uint32_t(read);
    }
    else if (!arg.empty() && arg[0] == '-') { Usage(); return 2; }
    else positional.push_back(arg);
  }
  // The key words are set before any command runs, so pack, list and extract all use the same
  // ones.
  SetLpkKeyWords(options.keyWord1, options.keyWord2);
  // Each command needs its exact count of positional words; any other count prints the usage and
  // returns 2.
  if (command == "pack" && positional.size() == 2) return Pack(options, pack, scrambleBytes, positional[0], positional[1]);
  if (command == "list" && positional.size() == 1) return List(positional[0]);
  if (command == "extract" && positional.size() == 2) return Extract(positional[0], positional[1]);
  Usage();
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  return tools::RunTool("lpk", [&] { return Run(argc, argv); });
}
