#pragma once
// Shift-JIS (code page 932) byte rules shared by every scanner of engine text.
// A lead byte and its trail byte always travel together; trail bytes include
// '@', '[', '\\' and ASCII letters, so byte-wise case folding would corrupt
// names. Only letters of single-byte characters are folded.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orrivel::cp932 {

constexpr bool IsLeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
constexpr bool IsLeadByte(char c) { return IsLeadByte(uint8_t(c)); }

// Bytes of the character at text[i]: 2 for a lead byte followed by a
// non-NUL byte inside the text, else 1.
constexpr size_t CharLength(std::string_view text, size_t i) {
  return (IsLeadByte(text[i]) && i + 1 < text.size() && text[i + 1] != '\0') ? 2 : 1;
}

// In-place folds over a NUL-terminated buffer or a bounded one.
void ToUpperAscii(char* text);
void ToLowerAscii(char* text);
void ToUpperAscii(char* text, size_t length);
void ToLowerAscii(char* text, size_t length);

std::string ToUpper(std::string_view text);
std::string ToLower(std::string_view text);

// Case-insensitive comparison with the same folding (ASCII letters of
// single-byte characters only). Returns <0, 0 or >0 like strcmp.
int CompareNoCase(std::string_view a, std::string_view b);

// The text's last character when it is a single byte, else '\0': the
// second byte of a two-byte character (0x5C after 表, 0x58 'X' after ス)
// is never taken for a separator or a letter. Every test of a text's last
// character goes through here or EndsWithChar (a source check in the tests
// finds byte tests of a text's end made elsewhere).
char LastSingleByteChar(std::string_view text);

// True when the text's last character is the single-byte character c.
bool EndsWithChar(std::string_view text, char c);

}  // namespace orrivel::cp932
