/*
 * Turns a module, a read-flag log or a script table into a readable listing. Dump chooses the
 * reader from the leading bytes and clears `sound`; each reader sets it only when the whole file
 * reads through. A module is laid out by TobImage::Parse, and its text is walked item by item with
 * TobImage::TextItemAt. A log's body is first unpacked with UnpackBody and its records are read
 * after that. A table is read directly with a SobCursor. Each reader returns its listing up to
 * where the damage starts instead of failing outright.
 */
#include <cstdio>
#include <cstring>
#include <string>

#include "TobCompiler.h"
#include "frame/TobImage.h"
#include "platform/TextCodec.h"
#include "script/PackedBody.h"
#include "script/SobCursor.h"

namespace orrivel::tob {

namespace {

// Callers pass %llu conversions, which is why every value is widened to unsigned long long;
// snprintf cuts any line longer than 127 characters.
std::string Format(const char* format, uint64_t a, uint64_t b = 0, uint64_t c = 0) {
  char line[128];
  std::snprintf(line, sizeof line, format, (unsigned long long)a, (unsigned long long)b, (unsigned long long)c);
  return line;
}

// Names and text are CP932, and lossy conversion keeps bytes that do not decode from ending the
// listing.
std::string Printable(const uint8_t* bytes, size_t n) {
  return platform::Cp932ToUtf8Lossy(std::string_view(reinterpret_cast<const char*>(bytes), n));
}

std::string DumpModule(const Bytes& file, bool* sound) {
  TobLayout layout;
  // `sound` is set as soon as Parse accepts the layout, and nothing in the text walk below clears
  // it again.
  if (TobImage::Parse(file.data(), file.size(), layout) != TobImage::kOk) return "not a sound module\n";
  *sound = true;
  std::string out = layout.hasResumeTable ? "module TOB1\n" : "module TOB0\n";
  out += Format("text offset %llu, text size %llu\n", layout.textOffset, layout.textSize);
  uint64_t at = layout.labelsOffset;
  for (uint32_t i = 0; i < layout.labelCount; ++i) {
    // A label is a length byte followed by its name, and the name is read as a NUL-ended string
    // just after that byte.
    const char* name = reinterpret_cast<const char*>(file.data() + at + 1);
    out += "label " + std::string(name) + Format(" at %llu\n", TobImage::LookupLabel(file.data(), layout, name));
    // The next label begins length + 1 bytes on, so a length byte of 5 at offset 100 puts the next
    // label at 106.
    at += 1 + uint64_t(file[at]);
  }
  // The resume table holds one 32-bit entry per message, 4 bytes apart, so message n is read at
  // resumeOffset + 4n.
  for (uint32_t n = 0; n < layout.resumeCount; ++n)
    out += Format("message %llu at %llu\n", n, SobCursor(file.data() + layout.resumeOffset + 4 * n, 4).U32());
  // The text as the reader walks it: runs of the characters it shows (two-
  // byte characters whole, "[[" as the "[" it shows), each block by its
  // place and size, and every NUL byte by its place.
  const uint8_t* text = file.data() + layout.textOffset;
  const uint64_t size = layout.textSize;
  // The walk stops before the final text byte, and that byte is listed as the end after the loop.
  const uint64_t last = size - 1;
  std::string run;
  // Each run of shown characters becomes one text line; flushing before every NUL and every block
  // keeps runs from straddling them.
  auto flush = [&] {
    if (!run.empty()) out += "text \"" + Printable(reinterpret_cast<const uint8_t*>(run.data()), run.size()) + "\"\n";
    run.clear();
  };
  for (uint64_t i = 0; i < last;) {
    const TobTextItem item = TobImage::TextItemAt(text, size, i);
    switch (item.kind) {
      case TobTextItem::Kind::kCharacter:
        // The bytes are taken from item.character rather than from i, so a two-byte character is
        // appended whole.
        run.append(reinterpret_cast<const char*>(text + item.character), size_t(item.characterBytes));
        i = item.next;
        break;
      case TobTextItem::Kind::kNul:
        flush();
        out += Format("[%llu] NUL\n", i);
        i = item.next;
        break;
      case TobTextItem::Kind::kDroppedBracket: i = item.next; break;
      case TobTextItem::Kind::kInlineBlock:
      case TobTextItem::Kind::kScriptBlock: {
        flush();
        const bool inlineBlock = item.kind == TobTextItem::Kind::kInlineBlock;
        const uint64_t body = item.next;
        // A block's body starts at item.next, just past its marker, and its size is measured
        // within the bytes before the final byte.
        const uint64_t blockSize = inlineBlock ? TobImage::InlineBlockSize(text + body, last - body)
                                               : TobImage::ScriptBlockSize(text + body, last - body);
        if (inlineBlock)
          out += Format("[%llu] command %llu, %llu bytes\n", i, SobCursor(text + body, 4).U32(), blockSize);
        else
          out += Format("[%llu] script block, %llu bytes\n", i, blockSize);
        i = body + blockSize;
        break;
      }
    }
  }
  flush();
  out += Format("[%llu] end\n", last);
  return out;
}

std::string DumpReadFlags(const Bytes& file, bool* sound) {
  // The header holds 4 magic bytes, already matched by Dump, then the stored size, the unpacked
  // size and the record count, followed by the packed body.
  SobCursor header(file.data(), file.size());
  header.Take(4);
  const uint32_t stored = header.U32();
  const uint32_t unpacked = header.U32();
  const uint32_t count = header.U32();
  const uint8_t* body = header.Take(stored);
  std::vector<uint8_t> records;
  // This single test covers a short header, a body shorter than `stored` and a failed unpack.
  if (!header.Ok() || !UnpackBody(body, stored, unpacked, records)) return "damaged TEXT_LOG.DAT\n";
  std::string out = Format("TEXT_LOG.DAT: %llu records\n", count);
  SobCursor cursor(records.data(), records.size());
  for (uint32_t i = 0; i < count && cursor.Ok(); ++i) {
    const uint8_t length = cursor.U8();
    const uint8_t* name = cursor.Take(length);
    uint64_t counts[4] = {};
    uint64_t set[2] = {};
    // There are two groups, the first for messages read and the second for choices; each holds a
    // count, a byte length and that many bitmap bytes. For example, count 10 with the bytes 0x0F
    // 0x01 lists "read 5 of 10".
    for (int k = 0; k < 2; ++k) {
      counts[2 * k] = cursor.U32();
      counts[2 * k + 1] = cursor.U32();
      const uint8_t* bits = cursor.Take(counts[2 * k + 1]);
      for (uint64_t b = 0; bits && b < counts[2 * k + 1]; ++b) set[k] += __builtin_popcount(bits[b]);
    }
    if (!cursor.Ok()) return out + "damaged record\n";
    // The name is shown only up to its first NUL.
    std::string shown = Printable(name, length ? std::strlen(reinterpret_cast<const char*>(name)) : 0);
    out += shown + Format(": read %llu of %llu", set[0], counts[0]) +
           Format(", choices %llu of %llu\n", set[1], counts[2]);
  }
  *sound = cursor.Ok();
  return out;
}

// A record takes at least its length byte and its two counts.
constexpr uint64_t kShortestScriptRecord = 9;

std::string DumpScriptTable(const Bytes& file, bool* sound) {
  SobCursor cursor(file.data(), file.size());
  const uint32_t count = cursor.U32();
  // Dump sends here every file that is neither a module nor a log, which is why the count is
  // checked against the file size first: a 22-byte file holds at most (22 - 4) / 9 = 2 records.
  if (!cursor.Ok()) return "not a TGS_INIT.DAT: no count\n";
  // A count the file cannot hold is no table (a file of another kind).
  if (count > (file.size() - 4) / kShortestScriptRecord) return Format("not a TGS_INIT.DAT: %llu scripts in %llu bytes\n", count, file.size());
  std::string out = Format("TGS_INIT.DAT: %llu scripts\n", count);
  for (uint32_t i = 0; i < count; ++i) {
    // Each record is a length byte, the name, the message count and the choice count.
    const uint8_t length = cursor.U8();
    const uint8_t* name = cursor.Take(length);
    const uint32_t messages = cursor.U32();
    const uint32_t choices = cursor.U32();
    if (!cursor.Ok()) return out + "cut inside a record\n";
    out += Printable(name, length ? std::strlen(reinterpret_cast<const char*>(name)) : 0) +
           Format(": %llu messages, %llu choices\n", messages, choices);
  }
  // Bytes left over after the last record make the file unsound, even when every record read
  // cleanly.
  if (cursor.Remaining() != 0) return out + Format("%llu bytes after the last record\n", cursor.Remaining());
  *sound = true;
  return out;
}

}  // namespace

std::string Dump(const Bytes& file, bool* sound) {
  *sound = false;
  // Only "TOB" is compared, so any fourth byte goes to the module reader; files shorter than 4
  // bytes fall through to the table reader, which stops at "no count".
  if (file.size() >= 4 && std::memcmp(file.data(), "TOB", 3) == 0) return DumpModule(file, sound);
  if (file.size() >= 4 && std::memcmp(file.data(), "TSLG", 4) == 0) return DumpReadFlags(file, sound);
  return DumpScriptTable(file, sound);
}

// This overload drops the soundness result and returns only the listing.
std::string Dump(const Bytes& file) {
  bool sound = false;
  return Dump(file, &sound);
}

}  // namespace orrivel::tob
