// The text tables a game ships are read one CR LF line at a time. A table
// whose lines end with LF alone (as an editor on Linux writes it) reads as
// one line and is refused; the program names the file on its standard
// error, so the game's author learns which file and why. The program runs
// headless on a game whose scripts start the credits of such a table.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "SobAssembler.h"
#include "game/AppSettings.h"

namespace orrivel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using test::Child;
using test::Describe;
using test::kSlowMachine;

void WriteBytes(const fs::path& path, const Bytes& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// MAIN starts the credits of "STAFF.TXT" (native 215, "staff") on a
// 640 x 480 screen canvas, yields a few frames and ends.
constexpr const char* kStartsTheCredits = R"(
vars
  int roll = 0
  int canvas = 0
  int result = 0
scene MAIN
  native !NativeCreateCanvasImage @canvasArgs $canvas
  native !NativeSetScreenImage $canvas $result
  mov $canvas @rollArgs
  native !NativeStartLayerAction @rollArgs $roll
  yield
  yield
  yield
  ret
data
canvasArgs:   word 640 480 32 1
rollArgs:     word 0 @staff @layout
staff:        string "staff"
layout:       string "STAFF.TXT"
)";

class TextTableLinesProgramTest : public ::testing::Test {
 protected:
  TextTableLinesProgramTest() {
    root_ = fs::temp_directory_path() /
            ("orrivel-lines-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    game_ = root_ / "game";
  }
  ~TextTableLinesProgramTest() override {
    run_ = Child();
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  void WriteGame() {
    AppSettings settings;
    settings.SetSaveFolderMode(3);
    settings.info[0] = "PROGRAM";
    settings.info[4] = "Saves";
    settings.window[0] = 2;
    WriteBytes(game_ / "script" / "VQ_APP.SYS", EncodeSystemFile(settings.system));
    WriteBytes(game_ / "script" / "VQ_APP.INF", EncodeInfoFile(settings.version, settings.info));
    WriteBytes(game_ / "USER.CFG", EncodeUserConfig(settings));
    sob::Project project;
    std::string error;
    ASSERT_TRUE(sob::Assemble(kStartsTheCredits, project, error)) << error;
    for (auto& [name, bytes] : sob::ProjectFiles(project)) WriteBytes(game_ / "script" / name, bytes);
  }

  // Runs the game headless to the scripts' end; how it ended.
  std::string Run() {
    run_ = test::StartProgramInWindow("", root_, {"--headless", "/L" + game_.string()});
    const std::optional<int> status = run_.Wait(kSlowMachine);
    return status ? Describe(*status) : "still running";
  }

  fs::path root_, game_;
  Child run_;

 private:
  static inline int counter_ = 0;
};

TEST_F(TextTableLinesProgramTest, ATableWithLineFeedsAloneIsNamedWhenItIsRead) {
  const struct {
    const char* name;
    const char* lineEnd;
    bool named;
  } cases[] = {
      {"CR LF", "\r\n", false},
      {"LF alone", "\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteGame();
    std::string layout;
    for (const char* line : {"init 1000", "gtext 0, 300, \"LINE.ELG\"", "end -300, 300, 500, 0"})
      layout += std::string(line) + c.lineEnd;
    WriteBytes(game_ / "STAFF.TXT", Bytes(layout.begin(), layout.end()));
    ASSERT_EQ(Run(), "exit 0") << run_.Err();
    const std::string err = run_.Err();
    const std::string note =
        (game_ / "STAFF.TXT").string() + ": its lines end with LF alone; the game's text files end them with CR LF";
    EXPECT_EQ(err.find(note) != std::string::npos, c.named) << err;
  }
}

}  // namespace
}  // namespace orrivel
