// save dump FILE [THUMB.png] [STATE.bin]
//   prints the header fields, the checksum check and the unpacked state's
//   sections (offset and size); writes the thumbnail as PNG and the
//   unpacked state when asked.
// save write OUT STATE.bin [--title T] [--comment C] [--thumb PNG] [--stored]
//   writes a save file around a state (packed unless --stored).
// save damage IN OUT KIND
//   writes a copy of a sound save with one kind of damage (see kDamages);
//   the header of the copy stays sound unless the kind is the header's.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ToolFiles.h"
#include "elg/PngFile.h"
#include "natives/GameSaveState.h"
#include "game/SaveFile.h"

namespace {

using orrivel::SaveFileLayout;
using Bytes = std::vector<uint8_t>;

using orrivel::tools::ReadWholeFileOrFail;
using orrivel::tools::ToolFailure;
using orrivel::tools::WriteWholeFileOrFail;

// Prints the command forms and returns 1, the exit code for bad arguments.
int Usage() {
  std::fprintf(stderr,
               "usage: save dump FILE [THUMB.png|-] [STATE.bin]\n"
               "       save write OUT STATE.bin [--title T] [--comment C] [--thumb PNG] [--stored]\n"
               "       save damage IN OUT KIND | save damage --list\n");
  return 1;
}

// Little-endian 32-bit word, or 0 when fewer than four bytes remain at that offset, so a short
// file prints zeros instead of reading past its end.
uint32_t U32At(const Bytes& b, size_t at) {
  return at + 4 <= b.size() ? uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
                                  uint32_t(b[at + 3]) << 24
                            : 0;
}

void PrintSection(const char* name, uint64_t at, uint64_t end) {
  std::printf("section %s at %llu size %llu\n", name, (unsigned long long)at, (unsigned long long)(end - at));
}

// The state's parts in blob order, each up to where the next begins.
void PrintSections(const Bytes& state) {
  orrivel::GameSaveStateLayout l;
  if (!orrivel::SplitGameSaveState(state, l)) {
    std::printf("sections not found\n");
    return;
  }
  PrintSection("variables", l.variables, l.historyFlag);
  PrintSection("history-flag", l.historyFlag, l.historyFlag + 1);
  // Text and snapshot exist only in states with text; the snapshot then runs up to the frame
  // block, or to the state's end when there is none.
  if (l.withText) {
    PrintSection("text", l.textState, l.snapshot);
    PrintSection("snapshot", l.snapshot, l.withFrame ? l.frameBlock : l.end);
  }
  if (!l.withFrame) return;
  const orrivel::TgsFrameBlockLayout& f = l.frame;
  // Frame offsets are relative to the frame block, so each is shifted by its start to give a
  // position in the state.
  const uint64_t base = l.frameBlock;
  PrintSection("frame", base, l.end);
  PrintSection("frame.modules", base, base + f.records);
  PrintSection("frame.records", base + f.records, base + f.historyFlag);
  PrintSection("frame.history-flag", base + f.historyFlag, base + f.historyFlag + 1);
  PrintSection("frame.history", base + f.historyFlag + 1, base + f.loopSounds);
  PrintSection("frame.loop-sounds", base + f.loopSounds, base + f.caption);
  PrintSection("frame.caption", base + f.caption, base + f.tail);
  PrintSection("frame.tail", base + f.tail, base + f.end);
}

int Dump(int argc, char** argv) {
  const Bytes file = ReadWholeFileOrFail(argv[2]);
  // The magic is printed with %.4s, so it needs no terminating zero; a file shorter than four
  // bytes prints it empty.
  std::printf("size %zu\nmagic %.4s\nversion %u\n", file.size(), file.size() >= 4 ? (const char*)file.data() : "",
              U32At(file, 4));
  orrivel::SaveFileInfo info;
  if (orrivel::ReadSaveFileInfo(file, info)) {
    std::printf("title \"%s\"\ncomment \"%s\"\nreserved %u\n", std::string(orrivel::BlockText(info.title)).c_str(),
                std::string(orrivel::BlockText(info.comment)).c_str(), info.reserved);
  }
  const uint32_t stored = U32At(file, SaveFileLayout::kStoredSizeOffset);
  std::printf("stored %u at %u\nunpacked %u\n", stored, SaveFileLayout::kStateOffset,
              U32At(file, SaveFileLayout::kUnpackedSizeOffset));
  // The checksum byte is the sum modulo 256 of the stored state's bytes, from kStateOffset for the
  // stored size and clipped at the file's end; bytes 200 and 100 sum to 44.
  if (file.size() > SaveFileLayout::kChecksumOffset) {
    uint8_t sum = 0;
    for (size_t i = SaveFileLayout::kStateOffset; i < file.size() && i < SaveFileLayout::kStateOffset + size_t(stored);
         ++i)
      sum = uint8_t(sum + file[i]);
    std::printf("checksum %u (%s)\n", file[SaveFileLayout::kChecksumOffset],
                sum == file[SaveFileLayout::kChecksumOffset] ? "ok" : "bad");
  }
  Bytes state;
  // Code 0 means the file loaded and state holds the unpacked state; any other code skips the
  // section listing and the state output.
  const int32_t code = orrivel::ParseSaveFile(file, state);
  std::printf("load %d\nstate %zu bytes\n", code, state.size());
  if (code == 0) PrintSections(state);
  // "-" skips the thumbnail so a state path can still follow as the next argument.
  if (argc > 3 && std::strcmp(argv[3], "-") != 0) {
    orrivel::tools::PngPicture png;
    png.width = SaveFileLayout::kThumbWidth;
    png.height = SaveFileLayout::kThumbHeight;
    // Thumbnail pixels are RGB triples; each gains an opaque alpha byte for the PNG.
    for (size_t i = 0; i < info.thumbnail.size(); i += 3) {
      png.pixels.insert(png.pixels.end(), {info.thumbnail[i], info.thumbnail[i + 1], info.thumbnail[i + 2], 255});
    }
    std::string error;
    if (!orrivel::tools::WritePng(argv[3], png, &error)) throw ToolFailure(argv[3], error);
  }
  // Exit code 2 for a bad save comes only after any thumbnail was written.
  if (argc > 4 && code == 0) WriteWholeFileOrFail(argv[4], state);
  if (code != 0) {
    std::fprintf(stderr, "save: %s: not a sound save (load %d)\n", argv[2], code);
    return 2;
  }
  return 0;
}

// One kind of damage: to the file's header fields, or to the state inside
// a file written anew with a sound header around it.
struct Damage {
  const char* name;
  // Returns false when the save lacks the part this damage needs; header damages change file,
  // state damages change state.
  bool (*apply)(Bytes& file, Bytes& state, const orrivel::GameSaveStateLayout& layout);
};

void PutU32(Bytes& b, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(value >> (8 * i));
}

// Looked up by name in DamageSave; --list prints them in this order.
const Damage kDamages[] = {
    // The header's own checks.
    {"state-cut", [](Bytes& file, Bytes&, const orrivel::GameSaveStateLayout&) {
       // One byte short, the file no longer holds as much state as its stored size claims.
       if (file.empty()) return false;
       file.resize(file.size() - 1);
       return true;
     }},
    {"checksum", [](Bytes& file, Bytes&, const orrivel::GameSaveStateLayout&) {
       // XOR with a non-zero value always changes the byte, so the sum no longer matches.
       file[SaveFileLayout::kChecksumOffset] ^= 0x5A;
       return true;
     }},
    {"unpacked-size", [](Bytes& file, Bytes&, const orrivel::GameSaveStateLayout&) {
       const uint32_t unpacked = U32At(file, SaveFileLayout::kUnpackedSizeOffset);
       // A zero unpacked size goes with an unpacked state (DamageSave packs only when this word is
       // non-zero), so there is no size to contradict.
       if (unpacked == 0) return false;
       PutU32(file, SaveFileLayout::kUnpackedSizeOffset, unpacked + 64);
       return true;
     }},
    // The state, in a file whose header holds together.
    {"history-flag", [](Bytes&, Bytes& state, const orrivel::GameSaveStateLayout& l) {
       state[l.historyFlag] = 7;
       return true;
     }},
    {"bytes-after", [](Bytes&, Bytes& state, const orrivel::GameSaveStateLayout&) {
       state.insert(state.end(), {1, 2, 3});
       return true;
     }},
    {"text-cut", [](Bytes&, Bytes& state, const orrivel::GameSaveStateLayout& l) {
       if (!l.withText) return false;
       // Removes the last byte of the text state, just before the snapshot, shifting every later
       // byte down by one.
       state.erase(state.begin() + long(l.snapshot) - 1);
       return true;
     }},
    {"snapshot-size", [](Bytes&, Bytes& state, const orrivel::GameSaveStateLayout& l) {
       if (!l.withText) return false;
       PutU32(state, l.snapshot, U32At(state, l.snapshot) + 1000);
       return true;
     }},
    {"frame-missing", [](Bytes&, Bytes& state, const orrivel::GameSaveStateLayout& l) {
       if (!l.withFrame) return false;
       // Cuts the state where the frame block would begin.
       state.resize(l.frameBlock);
       return true;
     }},
    {"frame-cut", [](Bytes&, Bytes& state, const orrivel::GameSaveStateLayout& l) {
       if (!l.withFrame) return false;
       // Cuts the state to five bytes before the frame block's end.
       state.resize(l.end - 5);
       return true;
     }},
    {"frame-history-flag", [](Bytes&, Bytes& state, const orrivel::GameSaveStateLayout& l) {
       if (!l.withFrame) return false;
       state[l.frameBlock + l.frame.historyFlag] = 2;
       return true;
     }},
    {"variable-retyped", [](Bytes&, Bytes& state, const orrivel::GameSaveStateLayout& l) {
       // Index 1 must lie inside the variables section, which runs up to the history flag.
       if (l.historyFlag < 2) return false;
       state[1] ^= 1;  // the first variable's kind byte
       return true;
     }},
};

int DamageSave(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[2], "--list") == 0) {
    for (const Damage& d : kDamages) std::printf("%s\n", d.name);
    return 0;
  }
  if (argc != 5) return Usage();
  // The original must load and split, so each damage starts from a sound file and a known layout.
  Bytes file = ReadWholeFileOrFail(argv[2]), state;
  if (orrivel::ParseSaveFile(file, state) != 0) {
    std::fprintf(stderr, "save: %s is not a sound save\n", argv[2]);
    return 1;
  }
  orrivel::GameSaveStateLayout layout;
  if (!orrivel::SplitGameSaveState(state, layout)) {
    std::fprintf(stderr, "save: the state of %s does not split into its sections\n", argv[2]);
    return 1;
  }
  for (const Damage& d : kDamages) {
    if (std::strcmp(d.name, argv[4]) != 0) continue;
    // Comparing with this copy afterwards tells whether the damage touched the state or only the
    // header.
    const Bytes sound = state;
    if (!d.apply(file, state, layout)) {
      std::fprintf(stderr, "save: %s cannot take damage %s\n", argv[2], d.name);
      return 1;
    }
    // A state damage gets a new file built around it from the original header info, packed when
    // the original was, so sizes and checksum match the damaged state; header damages are written
    // unchanged.
    if (state != sound) {
      orrivel::SaveFileInfo info;
      orrivel::ReadSaveFileInfo(file, info);
      file = orrivel::BuildSaveFile(info, state, U32At(file, SaveFileLayout::kUnpackedSizeOffset) != 0);
    }
    WriteWholeFileOrFail(argv[3], file);
    return 0;
  }
  std::fprintf(stderr, "save: unknown damage %s (save damage --list names them)\n", argv[4]);
  return 1;
}

int Write(int argc, char** argv) {
  const Bytes state = ReadWholeFileOrFail(argv[3]);
  orrivel::SaveFileInfo info;
  bool pack = true;
  // Each of --title, --comment and --thumb consumes the following argument through ++i.
  for (int i = 4; i < argc; ++i) {
    const std::string option = argv[i];
    // Empty when nothing follows, but such an option is refused before value is used.
    const char* value = i + 1 < argc ? argv[i + 1] : "";
    const bool takesValue = option == "--title" || option == "--comment" || option == "--thumb";
    if (takesValue && i + 1 >= argc) {
      std::fprintf(stderr, "save: %s: a value follows it\n", option.c_str());
      return 1;
    }
    if (option == "--stored") {
      pack = false;
    } else if (option == "--title") {
      info.title = orrivel::MakeSaveTitle(value), ++i;
    } else if (option == "--comment") {
      const std::string cut = orrivel::CutSaveComment(value);
      // The cut comment overwrites the start of the comment block.
      std::memcpy(info.comment.data(), cut.data(), cut.size()), ++i;
    } else if (option == "--thumb") {
      orrivel::tools::PngPicture png;
      std::string error;
      // Only a non-indexed PNG of exactly the thumbnail size is accepted.
      if (!orrivel::tools::ReadPng(value, &png, &error) || png.indexed || png.width != SaveFileLayout::kThumbWidth ||
          png.height != SaveFileLayout::kThumbHeight) {
        std::fprintf(stderr, "save: --thumb %s: %s\n", value,
                     error.empty() ? "the thumbnail must be a 132 x 74 colour PNG" : error.c_str());
        return 1;
      }
      // Drops alpha: the source steps 4 bytes per pixel, the destination 3.
      for (size_t p = 0, o = 0; o < info.thumbnail.size(); p += 4, o += 3)
        std::memcpy(&info.thumbnail[o], &png.pixels[p], 3);
      ++i;
    } else {
      std::fprintf(stderr, "save: unknown option %s\n", option.c_str());
      return 1;
    }
  }
  WriteWholeFileOrFail(argv[2], orrivel::BuildSaveFile(info, state, pack));
  return 0;
}

int Run(int argc, char** argv) {
  // Each command needs its leading arguments; dump and damage check the rest themselves, and any
  // other form prints usage.
  if (argc >= 3 && std::strcmp(argv[1], "dump") == 0) return Dump(argc, argv);
  if (argc >= 4 && std::strcmp(argv[1], "write") == 0) return Write(argc, argv);
  if (argc >= 3 && std::strcmp(argv[1], "damage") == 0) return DamageSave(argc, argv);
  return Usage();
}

}  // namespace

int main(int argc, char** argv) {
  return orrivel::tools::RunTool("save", [&] { return Run(argc, argv); });
}
