// The boot of the game's scripts in the running program, with the game's
// own script host: the scene table, the user variables and the function
// library load before MAIN (MAIN starts with the variables' values and
// calls into the library), the voice table is read after them (a missing
// or damaged one is passed over without a word; one with bytes after its
// last entry keeps its entries, and the host says so once), and each
// system file or MAIN that cannot be used ends the start with its own
// message and code.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "RunningGame.h"
#include "voiceinf/VoiceInfoWriter.h"

namespace orrivel {
namespace {

// MAIN calls the library's `twice` on the variable `start` (1234) and asks
// the voice table for a speaker past its end, which answers the number of
// speakers (0 without a table).
constexpr const char* kBootedGame = R"(
vars
  int start = 1234
  int doubled = -9
  int speakers = -9
library
twice:
  mov $start @twiceAdd.1
  mov $start @twiceAdd.2
twiceAdd:
  add 0 0 $doubled
  ret
scene MAIN flags 16 8
MAINLINES
  call lib:twice
  native !GetVoiceInfo @askBeyond $speakers
  ret
data
askBeyond: word 99 0
)";

std::string Game(const std::string& mainLines = "") {
  std::string text = kBootedGame;
  text.replace(text.find("MAINLINES"), 9, mainLines);
  return text;
}

class ScriptBootProgramTest : public testing::RunningGameTest {
 protected:
  // The game's files as the assembler writes them, each then changed by
  // `damage` (a name mapped to no bytes is left out).
  void WriteGame(const std::string& text, const std::function<void(const std::string&, sob::Bytes&)>& damage) {
    sob::Project project;
    std::string error;
    ASSERT_TRUE(sob::Assemble(text, project, error)) << error;
    // The game's settings stay; its scripts and voice table are made anew.
    for (const char* name : {"SOB_INIT.DAT", "USER_VAR.SOB", "FUNC_LIB.SOB", "MAIN.SOB", "VOICEINF.DAT"})
      std::filesystem::remove(folder_ / "script" / name);
    for (auto& [name, bytes] : sob::ProjectFiles(project)) {
      damage(name, bytes);
      if (!bytes.empty()) Write("script/" + name, bytes);
    }
  }
  std::vector<std::string> Messages() {
    std::vector<std::string> texts;
    for (const auto& box : backend().MessageBoxes()) texts.push_back(testing::Utf8(box.text));
    return texts;
  }
};

std::vector<uint8_t> TwoSpeakers() {
  voiceinf::File file;
  file.extension = "ogg";
  file.entries.push_back({"AKI", std::nullopt, {"a"}});
  file.entries.push_back({"BEN", std::nullopt, {"b"}});
  return voiceinf::Write(file);
}

std::vector<uint8_t> WithTrailingByte(std::vector<uint8_t> bytes) {
  bytes.push_back(0);
  return bytes;
}

TEST_F(ScriptBootProgramTest, SystemFilesLoadBeforeMainAndEachFailureEndsTheStartWithItsMessage) {
  const auto none = [](const std::string&, sob::Bytes&) {};
  const auto cut = [](const char* file, size_t size) {
    return [file, size](const std::string& name, sob::Bytes& bytes) {
      if (name == file) bytes.resize(size);
    };
  };
  const auto renamed = [](const char* file, const char* magic) {
    return [file, magic](const std::string& name, sob::Bytes& bytes) {
      if (name == file) std::copy(magic, magic + 4, bytes.begin());
    };
  };
  // A scene table that lists one scene, OTHER (name length 6 with its
  // zero, 16 and 8 flags).
  const auto onlyOther = [](const std::string& name, sob::Bytes& bytes) {
    if (name == "SOB_INIT.DAT") bytes = {1, 0, 6, 'O', 'T', 'H', 'E', 'R', 0, 16, 0, 8, 0};
  };
  struct Case {
    const char* name;
    std::string game;
    std::function<void(const std::string&, sob::Bytes&)> damage;
    std::vector<uint8_t> voices;  // empty: no voice table
    int boot;
    const char* message;  // nullptr: none
    int speakers;         // what MAIN read, when it ran
    const char* logged = nullptr;  // the host's one line of the boot, if any
  };
  const char* kSystemFiles = "スクリプト初期化ファイルのロードに失敗";
  const Case cases[] = {
      {"everything in place", Game(), none, TwoSpeakers(), 0, nullptr, 2},
      {"no voice table", Game(), none, {}, 0, nullptr, 0},
      {"a damaged voice table is passed over", Game(), none, {'V', 'O', 'I', 0xFF, 0xFF, 0xFF}, 0, nullptr, 0},
      {"a byte after the voice table's last entry", Game(), none, WithTrailingByte(TwoSpeakers()), 0, nullptr, 2,
       "SCRIPT\\VOICEINF.DAT: 1 byte after the last entry passed over"},
      {"scene table cut short", Game(), cut("SOB_INIT.DAT", 3), TwoSpeakers(), 2, kSystemFiles, 0},
      {"variables cut short", Game(), cut("USER_VAR.SOB", 8), TwoSpeakers(), 2, kSystemFiles, 0},
      {"library not a library", Game(), renamed("FUNC_LIB.SOB", "SOB0"), TwoSpeakers(), 2, kSystemFiles, 0},
      {"no MAIN", Game(), cut("MAIN.SOB", 0), TwoSpeakers(), 3, "メインスクリプトを開けません", 0},
      {"MAIN not a scene", Game(), renamed("MAIN.SOB", "SOB2"), TwoSpeakers(), 4, "メインスクリプトが不正です", 0},
      {"MAIN missing from the scene table", Game(), onlyOther, TwoSpeakers(), 4, "メインスクリプトが不正です", 0},
      {"MAIN built for debugging", Game("  closing 1\n"), none, TwoSpeakers(), 5, "デバッグモード用のスクリプトです", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteGame(c.game, c.damage);
    if (!c.voices.empty()) Write("script/VOICEINF.DAT", c.voices);
    GameApplication app;
    RunToEnd(app);
    EXPECT_EQ(app.bootResult, c.boot);
    const std::vector<std::string> messages = Messages();
    if (c.message == nullptr) {
      EXPECT_TRUE(messages.empty()) << messages.front();
      const std::vector<int32_t> v = Variables(app);
      ASSERT_EQ(v.size(), 3u);
      EXPECT_EQ(v[0], 1234) << "the variables' own start";
      EXPECT_EQ(v[1], 2468) << "the library's function ran";
      EXPECT_EQ(v[2], c.speakers);
      std::vector<std::string> aboutTheTable;
      for (const std::string& line : app.scripts->LogLines())
        if (line.find("VOICEINF") != std::string::npos) aboutTheTable.push_back(line);
      EXPECT_EQ(aboutTheTable, c.logged ? std::vector<std::string>{c.logged} : std::vector<std::string>{});
    } else {
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0], c.message);
    }
  }
}

}  // namespace
}  // namespace orrivel
