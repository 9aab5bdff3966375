// No engine source tests a text's last byte, or searches a text backwards,
// for a byte a CP932 second byte can equal: each such test goes through the
// character-walking helpers. The scan visits every file under src/, so a
// test added anywhere tomorrow fails here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "TestBuildDirs.h"
#include "TrailByteTestScan.h"

namespace orrivel {
namespace {

namespace fs = std::filesystem;

// The helpers themselves: they walk by characters before they look at a byte.
const std::set<std::string> kHelpers = {"base/Cp932.cpp", "resource/Paths.cpp"};

TEST(TrailByteTestScan, FindsEveryKindOfByteTestAtATextsEnd) {
  struct Case {
    const char* code;
    bool found;
  };
  const Case cases[] = {
      {R"(size_t s = name.find_last_of("/\\");)", true},
      {R"(size_t s = name.find_last_of('\\');)", true},
      {R"(size_t s = name->find_last_not_of("\\");)", true},
      {R"(size_t s = name.rfind('\\');)", true},
      {R"(size_t s = name.rfind("X.TXT");)", true},
      {R"(const char* s = std::strrchr(path, '\\');)", true},
      {R"(const void* s = memrchr(path, 'X', n);)", true},
      {R"(bool x = name.ends_with('X');)", true},
      {R"(bool x = !base.empty() && (base.back() == 'X' || base.back() == 'x');)", true},
      {R"(if (path.back() != '\\') path += '\\';)", true},
      {R"(if ('\\' == path.back()) {})", true},
      {R"(if (p->name.back() == '\x5c') {})", true},
      {R"(if (path[path.size() - 1] == '\\') {})", true},
      {R"(if (text[length - 1] == '@') {})", true},
      {R"(if (buffer[std::strlen(buffer) - 1] == '\\') {})", true},
      {R"(if (*name.rbegin() == 'S') {})", true},
      {R"(if (*(name.end() - 1) == 'M') {})", true},
      {"const char last = base.empty() ? '\\0'\n    : char(std::toupper(static_cast<unsigned char>(base.back())));", true},
      {R"(char c = std::tolower(uint8_t(name[name.size() - 1]));)", true},
      // Bytes no second byte equals, prefix tests and other texts.
      {R"(size_t s = host.find_last_of('/');)", false},
      {R"(if (host.back() != '/') host += '/';)", false},
      {R"(while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();)", false},
      {R"(if (line.rfind("PRETTY_NAME=", 0) == 0) {})", false},
      {R"(size_t dot = name.rfind('.');)", false},
      {R"(if (queue.back() == next) {})", false},
      {R"(bool b = cp932::EndsWithChar(folder, '\\');)", false},
      {R"(const char last = cp932::LastSingleByteChar(base);)", false},
      // Comments and literals are not code.
      {"// name.find_last_of(\"/\\\\\") took a second byte\nint x = 1;", false},
      {"/* if (path.back() == '\\\\') */ int x = 1;", false},
      {R"(const char* text = "path.back() == 'X'";)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(!test::FindTrailByteTests(c.code).empty(), c.found);
  }
  // The line is the one the test is on.
  const auto found = test::FindTrailByteTests("int a;\n/* two\nlines */\nbool b = s.back() == 'X';\n");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].line, 4u);
  EXPECT_EQ(found[0].what, "bool b = s.back() == 'X';");
}

TEST(TrailByteTestScan, NoEngineSourceTestsATextsLastByteOutsideTheCp932Helpers) {
  const fs::path root = fs::path(ORRIVEL_SOURCE_DIR) / "src";
  size_t files = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    const fs::path& path = entry.path();
    if (!entry.is_regular_file() || (path.extension() != ".cpp" && path.extension() != ".h")) continue;
    const std::string relative = fs::relative(path, root).generic_string();
    ++files;
    if (kHelpers.count(relative)) continue;
    std::ifstream in(path, std::ios::binary);
    const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const test::TrailByteTest& found : test::FindTrailByteTests(source)) {
      ADD_FAILURE() << "src/" << relative << ":" << found.line << ": " << found.what
                    << "\n  a CP932 second byte can be this byte: test the last character with "
                       "cp932::LastSingleByteChar or cp932::EndsWithChar, and find separators with "
                       "FindLastSeparator or EndsWithSeparator";
    }
  }
  // The scan found the sources (a moved tree would pass with none).
  EXPECT_GT(files, 500u);
}

}  // namespace
}  // namespace orrivel
