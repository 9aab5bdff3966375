#pragma once
// Finds, in C++ source text, byte tests at the end of a text that a CP932
// second byte can pass: engine texts are CP932, and the second byte of a
// two-byte character may be '\\' (0x5C, as in "表" and "ソ") or any ASCII
// letter (0x58 'X' ends "ス"), so a test of a text's last byte against such
// a byte takes half a character for a separator or a letter. The helpers
// (cp932::LastSingleByteChar, cp932::EndsWithChar, FindLastSeparator,
// EndsWithSeparator and the path routines) walk the text by characters;
// every other place must go through them.
//
// Kinds of byte test found (X a byte 0x40 to 0x7E or 0x80 and above, as a
// character literal or in a string literal):
//   - a reverse search for X: find_last_of / find_last_not_of with X in the
//     set, rfind or ends_with of a text beginning with X (rfind(t, 0) is a
//     prefix test and is left alone), strrchr / memrchr of X;
//   - a last byte compared with X: back(), [size() - 1], [length() - 1],
//     [strlen(..) - 1], [n - 1], *rbegin() and *(end() - 1), on either side
//     of == or !=;
//   - a last byte case-folded: toupper / tolower of one of those.
// '/' (0x2F), '.', ':' and the blanks are never second bytes, so tests of
// them are left alone (host paths are tested for '/' everywhere).
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orrivel::test {

struct TrailByteTest {
  size_t line;       // 1-based
  std::string what;  // the source around it
};

// A byte a CP932 character's second byte can equal.
constexpr bool CanBeSecondByte(uint8_t b) { return (b >= 0x40 && b <= 0x7E) || b >= 0x80; }

namespace trail_scan {

// The source with comments blanked (newlines kept, so lines still count);
// string and character literals stay as they are.
inline std::string WithoutComments(std::string_view source) {
  std::string out(source);
  size_t i = 0;
  while (i < out.size()) {
    const char c = out[i];
    if (c == '"' || c == '\'') {
      // A raw string runs to its own closing delimiter.
      if (c == '"' && i > 0 && out[i - 1] == 'R') {
        const size_t open = out.find('(', i);
        if (open == std::string::npos) break;
        const std::string close = ")" + out.substr(i + 1, open - i - 1) + "\"";
        const size_t end = out.find(close, open);
        if (end == std::string::npos) break;
        i = end + close.size();
        continue;
      }
      // A digit separator (1'000) is no literal.
      if (c == '\'' && i > 0 && std::isxdigit(static_cast<unsigned char>(out[i - 1])) && i + 1 < out.size() &&
          std::isxdigit(static_cast<unsigned char>(out[i + 1]))) {
        ++i;
        continue;
      }
      for (++i; i < out.size() && out[i] != c && out[i] != '\n'; ++i)
        if (out[i] == '\\') ++i;
      ++i;
      continue;
    }
    if (c == '/' && i + 1 < out.size() && out[i + 1] == '/') {
      for (; i < out.size() && out[i] != '\n'; ++i) out[i] = ' ';
      continue;
    }
    if (c == '/' && i + 1 < out.size() && out[i + 1] == '*') {
      for (; i < out.size() && !(out[i] == '*' && i + 1 < out.size() && out[i + 1] == '/'); ++i)
        if (out[i] != '\n') out[i] = ' ';
      if (i + 1 < out.size()) out[i] = out[i + 1] = ' ';
      i += 2;
      continue;
    }
    ++i;
  }
  return out;
}

// The same text with the inside of every literal blanked: where calls and
// accesses are looked for (a literal that spells one is none).
inline std::string WithoutLiterals(std::string_view code);

inline size_t SkipSpaces(std::string_view s, size_t i) {
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  return i;
}

// The bytes a literal starting at s[i] ('c' or "text") stands for, and the
// index after it; nullopt when none starts there.
inline std::optional<std::pair<std::string, size_t>> LiteralAt(std::string_view s, size_t i) {
  if (i >= s.size() || (s[i] != '\'' && s[i] != '"')) return std::nullopt;
  const char quote = s[i];
  std::string bytes;
  for (++i; i < s.size() && s[i] != quote; ++i) {
    if (s[i] != '\\') {
      bytes.push_back(s[i]);
      continue;
    }
    if (++i >= s.size()) return std::nullopt;
    switch (s[i]) {
      case 'n': bytes.push_back('\n'); break;
      case 't': bytes.push_back('\t'); break;
      case 'r': bytes.push_back('\r'); break;
      case '0': bytes.push_back('\0'); break;
      case 'x': {
        unsigned value = 0;
        while (i + 1 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])))
          value = value * 16 + unsigned(std::isdigit(static_cast<unsigned char>(s[++i])) ? s[i] - '0'
                                                                                       : (s[i] | 0x20) - 'a' + 10);
        bytes.push_back(char(value));
        break;
      }
      default: bytes.push_back(s[i]);  // '\\', '\'', '"' and the like
    }
  }
  if (i >= s.size()) return std::nullopt;
  return std::make_pair(bytes, i + 1);
}

// The same for a literal ending just before s[end] (end is past the closing
// quote); nullopt when none ends there.
inline std::optional<std::string> LiteralEndingAt(std::string_view s, size_t end) {
  if (end == 0 || (s[end - 1] != '\'' && s[end - 1] != '"')) return std::nullopt;
  const char quote = s[end - 1];
  // The opening quote: the nearest one before that is not escaped.
  for (size_t start = end - 1; start-- > 0;) {
    if (s[start] != quote) continue;
    size_t slashes = 0;
    while (start > slashes && s[start - 1 - slashes] == '\\') ++slashes;
    if (slashes % 2 != 0) continue;
    const auto literal = LiteralAt(s, start);
    if (literal && literal->second == end) return literal->first;
    return std::nullopt;
  }
  return std::nullopt;
}

inline std::string WithoutLiterals(std::string_view code) {
  std::string out(code);
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] != '"' && out[i] != '\'') continue;
    if (out[i] == '\'' && i > 0 && std::isxdigit(static_cast<unsigned char>(out[i - 1])) && i + 1 < out.size() &&
        std::isxdigit(static_cast<unsigned char>(out[i + 1])))
      continue;
    size_t end = 0;
    if (out[i] == '"' && i > 0 && out[i - 1] == 'R') {
      const size_t open = out.find('(', i);
      if (open == std::string::npos) break;
      const std::string close = ")" + out.substr(i + 1, open - i - 1) + "\"";
      end = out.find(close, open);
      if (end == std::string::npos) break;
      end += close.size();
    } else {
      const auto literal = LiteralAt(code, i);
      if (!literal) continue;
      end = literal->second;
    }
    for (size_t j = i + 1; j + 1 < end; ++j)
      if (out[j] != '\n') out[j] = ' ';
    i = end - 1;
  }
  return out;
}

inline bool AnyCanBeSecondByte(std::string_view bytes) {
  for (const char c : bytes)
    if (CanBeSecondByte(uint8_t(c))) return true;
  return false;
}

// The arguments of the call whose '(' is at s[open], split at top-level
// commas; empty when the parenthesis is not closed.
inline std::vector<std::string_view> CallArguments(std::string_view s, size_t open, size_t* close = nullptr) {
  std::vector<std::string_view> arguments;
  int depth = 0;
  size_t start = open + 1;
  for (size_t i = open; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '\'' || c == '"') {
      const auto literal = LiteralAt(s, i);
      if (!literal) return {};
      i = literal->second - 1;
      continue;
    }
    if (c == '(' || c == '[' || c == '{') ++depth;
    if (c == ')' || c == ']' || c == '}') {
      if (--depth == 0) {
        arguments.push_back(s.substr(start, i - start));
        if (close) *close = i;
        return arguments;
      }
    }
    if (c == ',' && depth == 1) {
      arguments.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return {};
}

inline std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

inline bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Occurrences of a name followed by '(' (a call), as a whole word.
inline std::vector<size_t> CallsOf(std::string_view s, std::string_view name) {
  std::vector<size_t> opens;
  for (size_t at = s.find(name); at != std::string_view::npos; at = s.find(name, at + 1)) {
    if (at > 0 && IsWordChar(s[at - 1])) continue;
    const size_t open = SkipSpaces(s, at + name.size());
    if (open < s.size() && s[open] == '(') opens.push_back(open);
  }
  return opens;
}

// A last-byte access inside [begin, end) of s: back(), [.. - 1], rbegin().
struct Access {
  size_t begin;  // the start of the operand chain it ends
  size_t end;    // past it
};

// Walks back over the operand chain that ends just before s[end]:
// names, '.', '->', '::', '*', and bracketed groups.
inline size_t ChainStart(std::string_view s, size_t end) {
  size_t i = end;
  while (i > 0) {
    const char c = s[i - 1];
    if (IsWordChar(c) || c == '.' || c == ':' || c == '*') {
      --i;
    } else if (c == '>' && i > 1 && s[i - 2] == '-') {
      i -= 2;
    } else if (c == ')' || c == ']') {
      const char open = c == ')' ? '(' : '[';
      int depth = 0;
      size_t j = i;
      while (j > 0) {
        --j;
        if (s[j] == c) ++depth;
        if (s[j] == open && --depth == 0) break;
      }
      if (depth != 0) break;
      i = j;
    } else {
      break;
    }
  }
  return i;
}

inline std::vector<Access> LastByteAccesses(std::string_view s, std::string_view bare) {
  std::vector<Access> found;
  for (const std::string_view name : {"back", "rbegin"}) {
    for (const size_t open : CallsOf(bare, name)) {
      const size_t nameStart = open - name.size();
      if (nameStart == 0 || (s[nameStart - 1] != '.' && s[nameStart - 1] != '>')) continue;
      size_t close = 0;
      if (CallArguments(s, open, &close).size() != 1) continue;
      const size_t begin = ChainStart(s, close + 1);
      // Of rbegin(), only a read of what it points at.
      if (name == "rbegin" && s[begin] != '*') continue;
      found.push_back({begin, close + 1});
    }
  }
  // [<anything> - 1] and *(<chain>end() - 1)
  for (size_t at = bare.find("- 1"); at != std::string_view::npos; at = bare.find("- 1", at + 1)) {
    const size_t after = SkipSpaces(s, at + 3);
    if (after >= s.size()) break;
    if (s[after] == ']') {
      found.push_back({ChainStart(s, after + 1), after + 1});
    } else if (s[after] == ')') {
      const size_t end = after + 1;
      const size_t open = ChainStart(s, end);
      const std::string_view group = s.substr(open, end - open);
      if (group.find("end()") != std::string_view::npos && !group.empty() && group.front() == '*')
        found.push_back({open, end});
    }
  }
  return found;
}

inline size_t LineOf(std::string_view s, size_t at) {
  size_t line = 1;
  for (size_t i = 0; i < at && i < s.size(); ++i)
    if (s[i] == '\n') ++line;
  return line;
}

inline std::string Around(std::string_view s, size_t begin, size_t end) {
  const size_t from = s.rfind('\n', begin);
  const size_t to = s.find('\n', end);
  return std::string(Trimmed(s.substr(from == std::string_view::npos ? 0 : from + 1,
                                       (to == std::string_view::npos ? s.size() : to) -
                                           (from == std::string_view::npos ? 0 : from + 1))));
}

}  // namespace trail_scan

// Every byte test of a text's end that a second byte can pass, in the
// order found.
inline std::vector<TrailByteTest> FindTrailByteTests(std::string_view source) {
  using namespace trail_scan;
  const std::string code = WithoutComments(source);
  const std::string bare = WithoutLiterals(code);
  const std::string_view s = code;
  std::vector<TrailByteTest> found;
  const auto report = [&](size_t begin, size_t end) {
    const size_t line = LineOf(s, begin);
    for (const TrailByteTest& known : found)
      if (known.line == line) return;
    found.push_back({line, Around(s, begin, end)});
  };

  // Reverse searches.
  struct Search {
    std::string_view name;
    size_t argument;   // which argument holds what is looked for
    bool wholeSet;     // every byte of it counts, not only its first
    bool member;       // called on an object (.name or ->name)
  };
  constexpr Search kSearches[] = {
      {"find_last_of", 0, true, true}, {"find_last_not_of", 0, true, true}, {"rfind", 0, false, true},
      {"ends_with", 0, false, true},   {"strrchr", 1, true, false},          {"memrchr", 1, true, false},
  };
  for (const Search& search : kSearches) {
    for (const size_t open : CallsOf(bare, search.name)) {
      const size_t nameStart = open - search.name.size();
      size_t before = nameStart;
      while (before > 0 && std::isspace(static_cast<unsigned char>(s[before - 1]))) --before;
      if (search.member && (before == 0 || (s[before - 1] != '.' && s[before - 1] != '>'))) continue;
      size_t close = 0;
      const std::vector<std::string_view> arguments = CallArguments(s, open, &close);
      if (arguments.size() <= search.argument) continue;
      // rfind(text, 0) asks whether the text starts with it.
      if (search.name == "rfind" && arguments.size() == 2 && Trimmed(arguments[1]) == "0") continue;
      const std::string_view what = Trimmed(arguments[search.argument]);
      const auto literal = LiteralAt(what, 0);
      if (!literal || literal->second != what.size() || literal->first.empty()) continue;
      const std::string_view bytes = literal->first;
      if (search.wholeSet ? AnyCanBeSecondByte(bytes) : CanBeSecondByte(uint8_t(bytes.front())))
        report(nameStart, close + 1);
    }
  }

  // Last bytes compared or case-folded.
  const std::vector<Access> accesses = LastByteAccesses(s, bare);
  for (const Access& access : accesses) {
    bool flagged = false;
    // <access> == 'X'
    size_t i = SkipSpaces(s, access.end);
    if (i + 1 < s.size() && (s[i] == '=' || s[i] == '!') && s[i + 1] == '=') {
      const auto literal = LiteralAt(s, SkipSpaces(s, i + 2));
      flagged = literal && literal->first.size() == 1 && CanBeSecondByte(uint8_t(literal->first[0]));
    }
    // 'X' == <access>
    size_t j = access.begin;
    while (j > 0 && std::isspace(static_cast<unsigned char>(s[j - 1]))) --j;
    if (!flagged && j >= 2 && s[j - 1] == '=' && (s[j - 2] == '=' || s[j - 2] == '!')) {
      size_t k = j - 2;
      while (k > 0 && std::isspace(static_cast<unsigned char>(s[k - 1]))) --k;
      const auto literal = LiteralEndingAt(s, k);
      flagged = literal && literal->size() == 1 && CanBeSecondByte(uint8_t((*literal)[0]));
    }
    if (flagged) report(access.begin, access.end);
  }
  for (const std::string_view fold : {"toupper", "tolower"}) {
    for (const size_t open : CallsOf(bare, fold)) {
      size_t close = 0;
      if (CallArguments(s, open, &close).empty()) continue;
      for (const Access& access : accesses) {
        if (access.begin > open && access.end <= close) {
          report(open - fold.size(), close + 1);
          break;
        }
      }
    }
  }
  return found;
}

}  // namespace orrivel::test
