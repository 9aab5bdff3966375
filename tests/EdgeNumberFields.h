#pragma once
// A text a script or a game file hands over (a command's arguments, a
// layout, a table), made again with one of its number fields at a time set
// to a 32-bit edge: a sum or a difference built from it must not overflow.
// Number fields are the runs of digits with their sign, a decimal's
// fraction, or a "0x" number; those inside a file name (a word with a dot
// followed by a letter) and a "=N" left-out argument are not.
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

namespace orrivel::test {

inline constexpr const char* kEdgeNumbers[] = {"2147483632", "-2147483632", "2147483647", "-2147483648"};

struct EdgeVariant {
  std::string text;
  std::string what;  // the field and the value, for the report
};

namespace edge_detail {

inline bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
inline bool IsWordByte(char c) { return c != ' ' && c != '\t' && c != '"' && c != '[' && c != ']' && c != ',' && c != '(' && c != ')' && c != '\n'; }

// Whether the word around position `at` names a file.
inline bool InFileName(std::string_view text, size_t at) {
  size_t begin = at, end = at;
  while (begin > 0 && IsWordByte(text[begin - 1])) --begin;
  while (end < text.size() && IsWordByte(text[end])) ++end;
  for (size_t i = begin; i + 1 < end; ++i)
    if (text[i] == '.' && std::isalpha(static_cast<unsigned char>(text[i + 1]))) return true;
  return false;
}

}  // namespace edge_detail

// Where each number field starts and ends, in order.
inline std::vector<std::pair<size_t, size_t>> NumberFields(std::string_view text) {
  using namespace edge_detail;
  std::vector<std::pair<size_t, size_t>> fields;
  size_t i = 0;
  while (i < text.size()) {
    const bool sign = text[i] == '-' && i + 1 < text.size() && IsDigit(text[i + 1]);
    if (!sign && !IsDigit(text[i])) {
      ++i;
      continue;
    }
    const size_t begin = i;
    i += sign ? 1 : 0;
    if (text.substr(i, 2) == "0x") {
      i += 2;
      while (i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i]))) ++i;
    } else {
      while (i < text.size() && IsDigit(text[i])) ++i;
      if (i + 1 < text.size() && text[i] == '.' && IsDigit(text[i + 1])) {
        ++i;
        while (i < text.size() && IsDigit(text[i])) ++i;
      }
    }
    const bool leftOut = begin > 0 && text[begin - 1] == '=';
    if (!leftOut && !InFileName(text, begin)) fields.emplace_back(begin, i);
  }
  return fields;
}

// The text with each number field in turn at each edge.
inline std::vector<EdgeVariant> EdgeVariants(std::string_view text) {
  std::vector<EdgeVariant> variants;
  const auto fields = NumberFields(text);
  for (size_t f = 0; f < fields.size(); ++f) {
    const auto [begin, end] = fields[f];
    for (const char* edge : kEdgeNumbers) {
      std::string changed(text.substr(0, begin));
      changed += edge;
      changed += text.substr(end);
      variants.push_back({std::move(changed), "field " + std::to_string(f) + " at " + edge});
    }
  }
  return variants;
}

}  // namespace orrivel::test
