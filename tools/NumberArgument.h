#pragma once
// The one road by which a tool reads a number: from its command line, from
// a field of an argument, or from a source file it compiles. A number is
// the whole word, within the range of the field it goes into; anything
// else is answered with a message naming the word, never with a number
// made up from part of it, cut to fit, or wrapped around.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace orrivel::tools {

// The forms a number is written in: C notation (decimal, 0x hexadecimal, a
// leading 0 for octal), plain decimal, hexadecimal digits alone, or decimal
// with 0x hexadecimal (a leading 0 still decimal).
enum NumberForm : int { kCNotation = 0, kDecimalOrHex = 1, kDecimal = 10, kHexDigits = 16 };

// The whole of `text` as a number from low to high, in `form`; false for
// anything else (no digits, a space or a '+' before them, a trailing part,
// a number out of range).
inline bool ReadNumberArgument(std::string_view text, long long low, long long high, long long* out,
                               int form = kCNotation) {
  // A digit, or a sign before one: never a space or a '+' strtoll would skip.
  const auto isDigit = [form](char c) {
    return (c >= '0' && c <= '9') || (form == kHexDigits && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
  };
  const std::string_view digits = !text.empty() && text.front() == '-' ? text.substr(1) : text;
  if (digits.empty() || !isDigit(digits.front())) return false;
  const std::string word(text);
  int base = form;
  if (form == kDecimalOrHex) base = digits.size() > 1 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X') ? 16 : 10;
  // Hexadecimal digits alone never take a 0x of their own.
  if (form == kHexDigits && digits.size() > 1 && (digits[1] == 'x' || digits[1] == 'X')) return false;
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(word.c_str(), &end, base);
  if (end == word.c_str() || *end != '\0' || errno == ERANGE || value < low || value > high) return false;
  *out = value;
  return true;
}

// Why `text` is not a number of the field: "WORD is not a number from LOW
// to HIGH".
inline std::string NumberRefusal(std::string_view text, long long low, long long high) {
  return "\"" + std::string(text) + "\" is not a number from " + std::to_string(low) + " to " + std::to_string(high);
}

// Tells on standard error that the argument `name`, given as `value`, does
// not read, and why; the status the tool ends with for it.
inline int RefuseArgument(const char* tool, const std::string& name, const std::string& value, const char* why) {
  if (value.empty())  // an option given without its value
    std::fprintf(stderr, "%s: %s: %s\n", tool, name.c_str(), why);
  else
    std::fprintf(stderr, "%s: %s %s: %s\n", tool, name.c_str(), value.c_str(), why);
  return 2;
}

}  // namespace orrivel::tools
