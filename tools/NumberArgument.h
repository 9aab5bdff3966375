#pragma once
// Numbers given on a tool's command line. A tool answers an argument that
// does not read with a message naming it and a non-zero status, never with
// a number it made up or an abort.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace orrivel::tools {

// The whole of `text` as a number from low to high, in `base` (0: decimal,
// or hexadecimal after "0x"); false for anything else (no digits, a
// trailing part, a number out of range).
inline bool ReadNumberArgument(const std::string& text, long long low, long long high, long long* out, int base = 0) {
  if (text.empty() || text.front() == ' ' || text.front() == '\t') return false;
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, base);
  if (end == text.c_str() || *end != '\0' || errno == ERANGE || value < low || value > high) return false;
  *out = value;
  return true;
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
