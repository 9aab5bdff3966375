// The one wrap of the program's boxes, dialogs and notices: Latin text
// breaks at the spaces between words, Japanese between any two characters;
// and every place of the program that measures text either wraps through
// it or is known to keep its text on the lines it was given.
#include "platform/TextWrap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "TestBuildDirs.h"
#include "platform/TextCodec.h"

namespace orrivel::platform {
namespace {

std::string Cp932(const char* utf8) { return Utf8ToCp932Lossy(utf8); }

// Every single-byte character 1 wide, every two-byte one 2.
int32_t Cells(const std::string& line) {
  int32_t width = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    if (lead && i + 1 < line.size()) ++i;
    width += lead ? 2 : 1;
  }
  return width;
}

TEST(TextWrap, LatinBreaksAtSpacesAndJapaneseAnywhere) {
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
      {"Latin after Japanese moves whole", Cp932("データ") + " OK now", 9, {Cp932("データ") + " OK", "now"}},
      {"signs belong to their word", "Quit (really)? yes", 10, {"Quit", "(really)?", "yes"}},
      {"no width: lines only at line feeds", "one two\nthree", 0, {"one two", "three"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WrapText(c.text, c.width, Cells), c.lines);
  }
}

TEST(TextWrap, NoMoreLinesThanAskedFor) {
  EXPECT_EQ(WrapText("one two three four", 5, Cells, 2), (std::vector<std::string>{"one", "two"}));
}

// Whether code measures a text: a font's MeasureText, or a face's Advance
// (a glyph's width) as a line is laid out.
bool MeasuresText(const std::string& code) {
  if (code.find("MeasureText(") != std::string::npos) return true;
  for (size_t at = code.find("Advance("); at != std::string::npos; at = code.find("Advance(", at + 1)) {
    size_t end = at;
    if (end >= 2 && code.compare(end - 2, 2, "->") == 0) {
      end -= 2;
    } else if (end >= 1 && code[end - 1] == '.') {
      end -= 1;
    } else {
      continue;
    }
    size_t start = end;
    while (start > 0 && (std::isalnum(static_cast<unsigned char>(code[start - 1])) || code[start - 1] == '_')) --start;
    const std::string object = code.substr(start, end - start);
    if (object.rfind("face", 0) == 0 || object.rfind("Face", 0) == 0) return true;
  }
  return false;
}

// The places that measure a text's width in pixels, found by reading the
// program's sources: a box, dialog or notice that lays text out wraps it
// through WrapText, and each other place is named here with why it never
// breaks a line by width. A new place that measures text fails this until
// it wraps through the one wrap or is added with its reason. The story's
// text windows and the script's widgets (text/, scene/, frame/) break by
// the game's line-break table instead, and the fonts there are what is
// measured with.
TEST(TextWrap, EveryPlaceThatMeasuresTextWrapsThroughTheOneWrap) {
  const std::map<std::string, const char*> keepTheirLines = {
      {"display/DdSurface.cpp", "a script's text picture: its lines are the script's"},
      {"display/TextImage.cpp", "a script's text picture: its lines are the script's"},
      {"game/ConfirmBox.cpp", "the question's lines and the one-line notice are the script's"},
      {"game/DrawnDialogs.cpp", "an edit's caret and scroll: the painter wraps what it shows"},
      {"game/DrawnMenuBar.cpp", "menu labels, one line each"},
      {"natives/ControlAccessNatives.cpp", "answers a script's measure"},
      {"natives/FontsAndScreenNatives.cpp", "answers a script's measure"},
      {"natives/GameControlHost.cpp", "a tool tip, the control's own text"},
      {"platform/font/DeviceContext.cpp", "the font service: one line a call"},
      {"platform/font/FontFace.cpp", "the font service: one line a call"},
  };
  const std::filesystem::path source = std::filesystem::path(ORRIVEL_SOURCE_DIR) / "src";

  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(source)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".cpp") continue;
    const std::string name = entry.path().lexically_relative(source).generic_string();
    const std::string folder = name.substr(0, name.find('/'));
    if (folder == "text" || folder == "scene" || folder == "frame" || name == "platform/TextWrap.cpp") continue;
    std::ifstream in(entry.path());
    const std::string code((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!MeasuresText(code)) continue;
    found.push_back(name);
    const bool wraps = code.find("WrapText(") != std::string::npos;
    EXPECT_TRUE(wraps || keepTheirLines.count(name) != 0)
        << name << " measures text but does not wrap through platform::WrapText";
    EXPECT_FALSE(wraps && keepTheirLines.count(name) != 0) << name << " wraps: it is no longer one that keeps its lines";
  }
  // The reading found the known places, so the search still sees them.
  for (const auto& [name, why] : keepTheirLines) {
    EXPECT_NE(std::find(found.begin(), found.end(), name), found.end()) << name << " no longer measures text";
  }
  for (const char* wrapper : {"platform/MessageBoxPainter.cpp", "game/DialogPainter.cpp", "game/GameDialogs.cpp"}) {
    EXPECT_NE(std::find(found.begin(), found.end(), wrapper), found.end()) << wrapper;
  }
}

}  // namespace
}  // namespace orrivel::platform
