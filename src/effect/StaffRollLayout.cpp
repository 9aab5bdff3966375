/*
 * Reads a staff roll layout file line by line into entries, then places them. Each line is
 * trimmed, filtered for comments and handed by its leading keyword to ReadFields, which reads the
 * fields through FieldCursor and either updates the values in force or appends an entry carrying a
 * copy of them. Place runs after the roll has made a surface for each line entry. It sums heights
 * in 64 bits and fixes each line's x and base y and each group's start, end and span, refusing the
 * layout when any value leaves 32 bits.
 */
#include "effect/StaffRollLayout.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "resource/FileObject.h"
#include "script/ParamReader.h"

namespace orrivel {
namespace {

// The longest line read, its terminator included.
constexpr uint32_t kLineBuffer = 512;
// Room for a quoted string of at most n bytes.
constexpr size_t RoomFor(size_t n) { return n + 2; }
// A face above 30 bytes or a text above 510 bytes makes String return -1.
constexpr size_t kMaxFaceBytes = 30;
constexpr size_t kMaxTextBytes = 510;
// Names of pictures and music: the longest path a file name can have.
constexpr size_t kMaxNameBytes = 259;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Walks the comma-separated fields after a keyword. An empty field, or one
// that holds no value of the kind asked for, leaves the value as it was.
class FieldCursor {
 public:
  explicit FieldCursor(const char* p) : p_(p) {}

  // True when a number was read.
  bool Int(int32_t& value) {
    // The comma operator skips the empty field and still returns false, so the caller's value
    // stays.
    if (AtEmptyField()) return NextField(), false;
    ParamReader reader(p_);
    int32_t read = 0;
    const bool ok = reader.ReadInt(read) == ParamReader::kOk;
    if (ok) {
      value = read;
      p_ = reader.Position();
    }
    NextField();
    return ok;
  }
  // Read through int32, so a negative field wraps: -1 gives 4294967295. An absent field leaves the
  // value as it was, since v starts from it.
  bool Unsigned(uint32_t& value) {
    int32_t v = int32_t(value);
    const bool ok = Int(v);
    value = uint32_t(v);
    return ok;
  }
  // 0 absent, 1 read, -1 a string that is not one (or longer than
  // maxBytes).
  int String(std::string& value, size_t maxBytes) {
    if (AtEmptyField()) return NextField(), 0;
    std::string buffer(RoomFor(maxBytes), '\0');
    ParamReader reader(p_);
    // On failure the cursor stays at the field and the value is kept.
    if (reader.ReadQuoted(buffer.data(), buffer.size(), false) != ParamReader::kOk) return -1;
    // Copies up to the first NUL, so the string is as long as what was read, not as long as the
    // buffer.
    value.assign(buffer.c_str());
    p_ = reader.Position();
    NextField();
    return 1;
  }

 private:
  bool AtEmptyField() {
    while (IsBlank(*p_)) ++p_;
    return *p_ == ',' || *p_ == '\0';
  }
  // Past the comma that ends the field (extra text before it is ignored).
  void NextField() {
    while (*p_ != '\0' && *p_ != ',') ++p_;
    if (*p_ == ',') ++p_;
  }

  const char* p_;
};

// Keywords are matched by prefix in this order, so the fields start right after the keyword's
// letters.
constexpr const char* kKeywords[] = {"init", "font", "layout", "text", "gtext", "laygrp", "grp", "egrp", "end"};

}  // namespace

// Resets the values in force and the comment depth as well as the entries, so each load starts
// from the defaults.
void StaffRollLayout::Clear() { *this = StaffRollLayout(); }

bool StaffRollLayout::HasLines() const {
  for (const StaffRollEntry& e : entries_) {
    if (e.kind == StaffRollEntry::Kind::Text || e.kind == StaffRollEntry::Kind::Picture) return true;
  }
  return false;
}

// A failed read clears the partial entries, so a refused layout leaves none behind.
int32_t StaffRollLayout::Load(const char* fileName) {
  if (fileName == nullptr) return kLayoutNoName;
  Clear();
  FileObject file;
  if (file.Open(fileName) != 0) return kLayoutCannotOpen;
  const int32_t result = Read(file);
  if (result != kLayoutOk) Clear();
  return result;
}

int32_t StaffRollLayout::Read(FileObject& file) {
  try {
    char line[kLineBuffer];
    for (;;) {
      const int32_t used = ReadLineOrRefuse(file, line, sizeof line);
      if (used == 0) break;
      // A line longer than the buffer is not one the layout can hold.
      if (used < 0) return kLayoutFailed;
      const int32_t result = ReadLine(line);
      if (result != kLayoutOk) return result;
    }
  } catch (const std::bad_alloc&) {
    return kLayoutFailed;
  }
  return kLayoutOk;
}

int32_t StaffRollLayout::ReadLine(const char* line) {
  while (IsBlank(*line) || *line == ',') ++line;
  if (*line == '\0') return kLayoutOk;
  if (std::strncmp(line, "/*", 2) == 0) {
    ++commentDepth_;
    return kLayoutOk;
  }
  if (commentDepth_ > 0) {
    if (std::strncmp(line, "*/", 2) == 0) --commentDepth_;
    return kLayoutOk;
  }
  if (std::strncmp(line, "//", 2) == 0) return kLayoutOk;
  for (const char* keyword : kKeywords) {
    const size_t n = std::strlen(keyword);
    if (std::strncmp(line, keyword, n) == 0) return ReadFields(keyword, line + n);
  }
  return kLayoutUnknownKeyword;
}

int32_t StaffRollLayout::ReadFields(const char* keyword, const char* fields) {
  FieldCursor f(fields);
  using Kind = StaffRollEntry::Kind;
  const std::string k(keyword);
  // A later "init" without a music name keeps the earlier music; a bad name is ignored here rather
  // than refused.
  if (k == "init") {
    f.Unsigned(scrollMs_);
    std::string music;
    const int got = f.String(music, kMaxNameBytes);
    if (got > 0) {
      hasMusic_ = true;
      music_ = music;
    }
    return kLayoutOk;
  }
  if (k == "font") {
    bool remake = false;
    const int face = f.String(font_.face, kMaxFaceBytes);
    if (face < 0) return kLayoutBadFace;
    // The font is remade for the next text line only when the face, size, bold or italic field was
    // read; a colour alone does not mark a change, as the roll applies the colour for every line
    // anyway.
    remake |= face > 0;
    remake |= f.Int(font_.size);
    int32_t colour = int32_t(font_.colour);
    f.Int(colour);
    // Kept to 24 bits: -1 gives 0xFFFFFF.
    font_.colour = uint32_t(colour) & 0xFFFFFF;
    remake |= f.Int(font_.bold);
    remake |= f.Int(font_.italic);
    fontChanged_ |= remake;
    return kLayoutOk;
  }
  if (k == "layout") {
    f.Int(line_.margin);
    f.Int(line_.alignment);
    return kLayoutOk;
  }
  if (k == "text" || k == "gtext") {
    const bool text = k == "text";
    // Text and picture lines each remember their own last offset and advance, so an empty field
    // repeats the previous line of the same kind.
    StaffRollEntry& last = text ? lastText_ : lastPicture_;
    f.Int(last.xOffset);
    f.Int(last.advance);
    std::string value;
    if (f.String(value, text ? kMaxTextBytes : kMaxNameBytes) <= 0) {
      return text ? kLayoutBadText : kLayoutBadPictureName;
    }
    StaffRollEntry entry;
    entry.kind = text ? Kind::Text : Kind::Picture;
    entry.text = std::move(value);
    entry.xOffset = last.xOffset;
    entry.advance = last.advance;
    entry.margin = line_.margin;
    entry.alignment = line_.alignment;
    if (text) {
      entry.font = font_;
      // The change mark goes with the first text line after it and is then cleared, so later lines
      // reuse the font already made.
      entry.remakeFont = fontChanged_;
      fontChanged_ = false;
    }
    entries_.push_back(std::move(entry));
    return kLayoutOk;
  }
  if (k == "laygrp") {
    f.Int(group_.startOffset);
    f.Int(group_.length);
    f.Unsigned(group_.fadeInMs);
    f.Unsigned(group_.fadeOutMs);
    f.Unsigned(group_.order);
    return kLayoutOk;
  }
  if (k == "grp") {
    f.Int(lastGroup_.x);
    f.Int(lastGroup_.y);
    std::string value;
    if (f.String(value, kMaxNameBytes) <= 0) return kLayoutBadGroupName;
    // A group starts as a copy of the "laygrp" settings. Its end position defaults to its own
    // start, not to the previous group's end, while its opacity is remembered for the next "grp".
    StaffRollEntry entry = group_;
    entry.kind = Kind::Group;
    entry.text = std::move(value);
    entry.x = lastGroup_.x;
    entry.y = lastGroup_.y;
    entry.endX = entry.x;
    entry.endY = entry.y;
    f.Int(entry.endX);
    f.Int(entry.endY);
    int32_t opacity = lastGroup_.maxOpacity;
    f.Int(opacity);
    // Truncated to a byte: 300 gives 44.
    lastGroup_.maxOpacity = uint8_t(opacity);
    entry.maxOpacity = lastGroup_.maxOpacity;
    entries_.push_back(std::move(entry));
    return kLayoutOk;
  }
  if (k == "egrp") {
    f.Int(lastEndGroupOffset_);
    StaffRollEntry entry;
    entry.kind = Kind::EndGroup;
    // The "egrp" offset travels in advance and the current "laygrp" start offset in startOffset;
    // Place adds both to the height so far.
    entry.advance = lastEndGroupOffset_;
    entry.startOffset = group_.startOffset;
    entries_.push_back(std::move(entry));
    return kLayoutOk;
  }
  // "end"
  f.Int(extraHeight_);
  f.Unsigned(holdMs_);
  f.Unsigned(fadeMs_);
  // The finish flag keeps its earlier value when the field is empty; any non-zero number sets it.
  int32_t finish = finishAtEnd_ ? 1 : 0;
  f.Int(finish);
  finishAtEnd_ = finish != 0;
  return kLayoutOk;
}

namespace {

// Heights are summed wide: a layout whose advances, offsets or lengths add
// past 32 bits cannot be rolled and is refused, not wrapped.
bool FitsInt32(int64_t value) { return value >= INT32_MIN && value <= INT32_MAX; }

}  // namespace

// Walks the entries once in file order, so a group's start depends only on the advances of the
// lines before it. Once a value fails to fit, every later kept field becomes 0, the loop stops and
// the total height is zeroed.
int32_t StaffRollLayout::Place(int32_t screenWidth, const std::function<void(size_t, int32_t*, int32_t*)>& size) {
  using Kind = StaffRollEntry::Kind;
  int64_t total = 0;
  int64_t lastHeight = 0;
  StaffRollEntry* group = nullptr;
  // Every height is checked before it is kept.
  bool fits = true;
  auto keep = [&fits](int32_t& field, int64_t value) {
    fits = fits && FitsInt32(value);
    field = fits ? int32_t(value) : 0;
  };
  auto closeSpan = [&](StaffRollEntry& g) { keep(g.span, int64_t(g.endHeight) - g.startHeight); };
  for (size_t i = 0; i < entries_.size() && fits; ++i) {
    StaffRollEntry& e = entries_[i];
    switch (e.kind) {
      case Kind::Text:
      case Kind::Picture: {
        int32_t width = 0, height = 0;
        size(i, &width, &height);
        int64_t x = e.xOffset;
        if (e.alignment == 0) x += e.margin;
        // Example: screen 640, width 200 and margin 0 give 220 when centred; right-aligned with
        // margin 600 gives 400. Any other alignment value uses xOffset alone.
        if (e.alignment == 1) x += e.margin + (int64_t(screenWidth) - width - e.margin) / 2;
        if (e.alignment == 2) x += int64_t(e.margin) - width;
        keep(e.placedX, x);
        total += e.advance;
        keep(e.baseY, total);
        // Only the last line's height is added at the end, so the scroll goes on until that line
        // has passed too.
        lastHeight = height;
        break;
      }
      case Kind::Group:
        keep(e.startHeight, total + e.startOffset);
        // Example: height so far 300, startOffset 50 and length 200 give start 350, end 550 and
        // span 200; a negative length leaves the end open at -1.
        keep(e.endHeight, e.length >= 0 ? int64_t(e.startHeight) + e.length : -1);
        if (group != nullptr) {
          // An open previous group ends where this one starts.
          if (group->endHeight == -1) group->endHeight = e.startHeight;
          closeSpan(*group);
        }
        group = &e;
        break;
      case Kind::EndGroup:
        // Closes the current group, which stays current, so the next group or the end still
        // computes its span.
        if (group != nullptr) keep(group->endHeight, total + e.advance + e.startOffset);
        break;
    }
    fits = fits && FitsInt32(total);
  }
  total += lastHeight + extraHeight_;
  keep(totalHeight_, total);
  if (fits && group != nullptr) {
    if (group->endHeight == -1) group->endHeight = totalHeight_;
    // Also a last group closed by "egrp": without its span it would never
    // move.
    closeSpan(*group);
  }
  if (!fits) totalHeight_ = 0;
  return fits ? kLayoutOk : kLayoutFailed;
}

}  // namespace orrivel
