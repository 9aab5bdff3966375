/*
 * Turns the words of `layout lad` into a LadDocument. The first word is the sequence count. Each
 * later word is either an option that takes the next word as its value, or a frame record. Every
 * number goes through ReadField, which checks it against the width of the field it fills and
 * writes a reason naming the word. Parsing stops at the first refused word and leaves the document
 * partly filled. The frame size is the one option that must appear.
 */
#include "layout/LayoutWords.h"

#include <cstdint>
#include <sstream>

#include "NumberArgument.h"
#include "ToolFiles.h"

namespace orrivel::tools {
namespace {

// The field `text` of the word `word` as a number from low to high; false,
// with the reason naming both, when it is not one.
bool ReadField(const std::string& word, const std::string& text, long long low, long long high, long long* out,
               std::string* error) {
  if (ReadNumberArgument(text, low, high, out)) return true;
  *error = word + ": " + NumberRefusal(text, low, high);
  return false;
}

// Splits at the first 'x', so only the height may be written in 0x notation. "64x0x20" gives 64
// and 0x20, which is 32. A hexadecimal width such as "0x40x8" splits into "0" and "40x8", and the
// width 0 is refused.
bool ParseFrameSize(const std::string& text, uint16_t* width, uint16_t* height, std::string* error) {
  const size_t x = text.find('x');
  long long w = 0, h = 0;
  if (x == std::string::npos) {
    *error = "--size takes WIDTHxHEIGHT, each 1 to 65535: " + text;
    return false;
  }
  if (!ReadField("--size " + text, text.substr(0, x), 1, 0xFFFF, &w, error) ||
      !ReadField("--size " + text, text.substr(x + 1), 1, 0xFFFF, &h, error))
    return false;
  *width = uint16_t(w);
  *height = uint16_t(h);
  return true;
}

}  // namespace

bool LadFromWords(const std::vector<std::string>& words, LadDocument* document, std::string* error) {
  *document = LadDocument();
  if (words.empty()) {
    *error = "the sequence count is missing";
    return false;
  }
  // The reader takes at least one sequence, and the count is a 16-bit word.
  long long sequences = 0;
  if (!ReadField("the sequence count", words[0], 1, 0xFFFF, &sequences, error)) return false;
  document->SetSequenceCount(uint16_t(sequences));
  bool sized = false;
  for (size_t i = 1; i < words.size(); ++i) {
    const std::string& word = words[i];
    // An option given as the last word has no value. It falls through to the frame branch and is
    // refused there as a one-field frame.
    const bool hasValue = i + 1 < words.size();
    if (word == "--size" && hasValue) {
      uint16_t width = 0;
      uint16_t height = 0;
      // A repeated --size overwrites header words 0 and 1 each time, so the last one wins.
      if (!ParseFrameSize(words[++i], &width, &height, error)) return false;
      document->SetFrameSize(width, height);
      sized = true;
    } else if (word == "--pool" && hasValue) {
      std::string why;
      if (!ReadWholeFile(words[++i], &document->pool, &why)) {
        *error = "the pool file " + words[i] + ": " + why;
        return false;
      }
    } else if (word == "--name" && hasValue) {
      const std::string& argument = words[++i];
      const auto f = SplitFields(argument);
      if (f.size() != 3) {
        *error = "--name takes TEXT:V1:V2: " + argument;
        return false;
      }
      long long v1 = 0, v2 = 0;
      if (!ReadField("--name " + argument, f[1], 0, 0xFFFF, &v1, error) ||
          !ReadField("--name " + argument, f[2], 0, 0xFFFF, &v2, error))
        return false;
      // A ':' inside the text would add fields, so a name's text cannot hold one.
      document->names.push_back({f[0], uint16_t(v1), uint16_t(v2)});
    } else {
      const auto f = SplitFields(word);
      if (f.size() != 5) {
        *error = "a frame takes name:value:x:y:poolOffset: " + word;
        return false;
      }
      // name and value are 32-bit, x and y 16-bit, the pool offset unsigned.
      const long long low[] = {INT32_MIN, INT32_MIN, INT16_MIN, INT16_MIN, 0};
      const long long high[] = {INT32_MAX, INT32_MAX, INT16_MAX, INT16_MAX, UINT32_MAX};
      long long v[5] = {};
      for (size_t k = 0; k < 5; ++k)
        if (!ReadField(word, f[k], low[k], high[k], &v[k], error)) return false;
      // These casts keep every value because ReadField has already checked each field against the
      // range of the field it fills.
      document->frames.push_back({int32_t(v[0]), int32_t(v[1]), int16_t(v[2]), int16_t(v[3]), uint32_t(v[4])});
    }
  }
  if (!sized) {
    *error = "--size WIDTHxHEIGHT is missing: the animation's frame picture would have no size";
    return false;
  }
  return true;
}

// An empty word gives no fields. A trailing ':' adds no empty field ("a:b:" gives two), but a
// leading or inner one does ("a::b" gives three).
std::vector<std::string> SplitFields(const std::string& word) {
  std::vector<std::string> fields;
  std::stringstream stream(word);
  std::string field;
  while (std::getline(stream, field, ':')) fields.push_back(field);
  return fields;
}

// Reports only success; the reason from ReadWholeFile is discarded.
bool ReadHostFile(const std::string& hostPath, std::vector<uint8_t>* bytes) {
  std::string why;
  return ReadWholeFile(hostPath, bytes, &why);
}

}  // namespace orrivel::tools
