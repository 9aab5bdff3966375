#pragma once
// The command words of the `layout` program, read into the documents its
// writers take; shared with the tests, which build their fixtures from the
// same words a game's author types.
#include <cstdint>
#include <string>
#include <vector>

#include "layout/LayoutWriter.h"

namespace orrivel::tools {

// The document that `layout lad` writes from its words after the output
// name: SEQUENCES --size WxH [--pool FILE] [--name TEXT:V1:V2]...
// name:value:x:y:poolOffset... Every number is the whole field, in C
// notation (decimal, 0x hexadecimal, a leading 0 octal), within the range
// of what it is written into; the count is 1 to 65535. The size (header
// words 0 and 1) is required: a background animation shows its frames in a
// picture of that size, and an animation without one shows nothing. False,
// with the reason naming the word, on bad words or an unreadable pool file.
bool LadFromWords(const std::vector<std::string>& words, LadDocument* document, std::string* error);

// The ':'-separated fields of a command-line word.
std::vector<std::string> SplitFields(const std::string& word);
bool ReadHostFile(const std::string& hostPath, std::vector<uint8_t>* bytes);

}  // namespace orrivel::tools
