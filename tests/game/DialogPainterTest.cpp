// How a dialog's text control breaks its text into lines: Latin text at
// the spaces between words, Japanese between any two characters.
#include "game/DialogPainter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Cp932.h"
#include "platform/TextCodec.h"

namespace orrivel {
namespace {

// Converts a UTF-8 literal to CP932 bytes, so the Japanese cases hand the wrapper and Cells the
// same encoding the dialogs draw.
std::string Cp932(const char* utf8) { return platform::Utf8ToCp932Lossy(utf8); }

// Every single-byte character 1 wide, every two-byte one 2.
int32_t Cells(const std::string& line) {
  int32_t width = 0;
  // Steps by each character's byte length so a two-byte character is counted once as 2 cells and
  // never split; for example, "データ OK" is 6 + 3 = 9 cells, exactly the width 9 in its case.
  for (size_t i = 0; i < line.size(); i += cp932::CharLength(line, i)) width += int32_t(cp932::CharLength(line, i));
  return width;
}

TEST(DialogPainterWrap, LatinBreaksAtSpacesAndJapaneseAnywhere) {
  // In the Japanese case, width 6 holds three two-byte characters, which is why "しますか" is cut to
  // its first 6 bytes.
  const struct {
    const char* name;
    std::string text;
    int32_t width;
    std::vector<std::string> lines;
  } cases[] = {
      {"words move whole to the next line", "The save was made on another machine", 12,
       {"The save was", "made on", "another", "machine"}},
      {"the spaces at a break are dropped", "one   two three", 5, {"one", "two", "three"}},
      {"a word longer than the line breaks inside", "a supercalifragilistic word", 8,
       {"a", "supercal", "ifragili", "stic", "word"}},
      {"a line that fits is left alone", "Load it?", 8, {"Load it?"}},
      {"leading spaces of a paragraph stay", "  indented text", 11, {"  indented", "text"}},
      {"line feeds still end lines", "first line\r\nsecond line", 20, {"first line", "second line"}},
      {"Japanese breaks between any two characters", Cp932("セーブしますか"), 6,
       {Cp932("セーブ"), Cp932("しますか").substr(0, 6), Cp932("か")}},
      {"Latin after Japanese moves whole", Cp932("データ") + " OK now", 9,
       {Cp932("データ") + " OK", "now"}},
      {"signs belong to their word", "Quit (really)? yes", 10, {"Quit", "(really)?", "yes"}},
  };
  for (const auto& c : cases) {
    // Names the failing case in the message.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DialogPainter::WrapLines(c.text, c.width, Cells), c.lines);
  }
}

TEST(DialogPainterWrap, NoMoreLinesThanAskedFor) {
  // The fourth argument caps the count: width 5 would give four lines, and only the first two come
  // back.
  EXPECT_EQ(DialogPainter::WrapLines("one two three four", 5, Cells, 2), (std::vector<std::string>{"one", "two"}));
}

}  // namespace
}  // namespace orrivel
