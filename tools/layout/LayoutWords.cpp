#include "layout/LayoutWords.h"

#include <cstdlib>
#include <sstream>

#include "ToolFiles.h"

namespace orrivel::tools {
namespace {

bool ParseFrameSize(const std::string& text, uint16_t* width, uint16_t* height) {
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  const long w = NumberOf(text.substr(0, x));
  const long h = NumberOf(text.substr(x + 1));
  if (w < 1 || w > 0xFFFF || h < 1 || h > 0xFFFF) return false;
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
  document->SetSequenceCount(uint16_t(NumberOf(words[0])));
  bool sized = false;
  for (size_t i = 1; i < words.size(); ++i) {
    const std::string& word = words[i];
    const bool hasValue = i + 1 < words.size();
    if (word == "--size" && hasValue) {
      uint16_t width = 0;
      uint16_t height = 0;
      if (!ParseFrameSize(words[++i], &width, &height)) {
        *error = "--size takes WIDTHxHEIGHT, each 1 to 65535: " + words[i];
        return false;
      }
      document->SetFrameSize(width, height);
      sized = true;
    } else if (word == "--pool" && hasValue) {
      std::string why;
      if (!ReadWholeFile(words[++i], &document->pool, &why)) {
        *error = "the pool file " + words[i] + ": " + why;
        return false;
      }
    } else if (word == "--name" && hasValue) {
      const auto f = SplitFields(words[++i]);
      if (f.size() != 3) {
        *error = "--name takes TEXT:V1:V2: " + words[i];
        return false;
      }
      document->names.push_back({f[0], uint16_t(NumberOf(f[1])), uint16_t(NumberOf(f[2]))});
    } else {
      const auto f = SplitFields(word);
      if (f.size() != 5) {
        *error = "a frame takes name:value:x:y:poolOffset: " + word;
        return false;
      }
      document->frames.push_back({int32_t(NumberOf(f[0])), int32_t(NumberOf(f[1])), int16_t(NumberOf(f[2])),
                                  int16_t(NumberOf(f[3])), uint32_t(NumberOf(f[4]))});
    }
  }
  if (!sized) {
    *error = "--size WIDTHxHEIGHT is missing: the animation's frame picture would have no size";
    return false;
  }
  return true;
}

std::vector<std::string> SplitFields(const std::string& word) {
  std::vector<std::string> fields;
  std::stringstream stream(word);
  std::string field;
  while (std::getline(stream, field, ':')) fields.push_back(field);
  return fields;
}

long NumberOf(const std::string& text) { return std::strtol(text.c_str(), nullptr, 0); }

bool ReadHostFile(const std::string& hostPath, std::vector<uint8_t>* bytes) {
  std::string why;
  return ReadWholeFile(hostPath, bytes, &why);
}

}  // namespace orrivel::tools
