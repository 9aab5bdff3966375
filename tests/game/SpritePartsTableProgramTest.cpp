// A parts table a game ships, as the text-adventure frame loads it: from a
// module's sp_parts line into an effect slot, and as a character's own
// table for its sprite. A keyed part with nothing to place it (only bounce
// lines or commands) refuses the table: the story reads on and no figure
// runs, where a table with a key starts its figure.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "SavedStoryGame.h"
#include "frame/TgsLayerSets.h"

namespace orrivel {
namespace {

using test::PlacedPicture;

struct TableCase {
  const char* name;
  const char* table;  // the part's heading is prepended
  bool starts;
};
constexpr TableCase kTables[] = {
    {"a key", "0,0\r\n10,0\r\n", true},
    {"a bounce line and a key", "l 1,2\r\n0,0\r\n", true},
    {"a bounce line only", "l 1,2\r\n", false},
    {"bounce lines only", "l 1,2\r\nl 3,4,5,6\r\n", false},
    {"a command only", "t 100\r\n", false},
    {"a bounce line and commands", "l 1,2\r\nt 100\r\na\r\n", false},
};

class SpritePartsTableProgramTest : public testing::SavedStoryGameTest {
 protected:
  void WriteTable(const std::string& name, const std::string& heading, const TableCase& c) {
    const std::string table = heading + "\r\n" + c.table;
    Write(name, std::vector<uint8_t>(table.begin(), table.end()));
  }
};

TEST_F(SpritePartsTableProgramTest, AModulesPartsFigureWithoutKeysStartsNothing) {
  for (const TableCase& c : kTables) {
    SCOPED_TRACE(c.name);
    WriteStory("module T\n[bg \"BG01A.ELG\" 0][sp_parts \"SYS/PARTS.TXT\" 1000 0 2 0 0 0]");
    Write("BG01A.ELG", PlacedPicture(1280, 720, 0, 0, 0xFF204060));
    Write("SYS/EYE.ELG", PlacedPicture(16, 8, 0, 0, 0xFF2050E0));
    WriteTable("SYS/PARTS.TXT", "*EYE.ELG", c);
    GameApplication app;
    PlayStory(app, [&](TgsFrame& frame) {
      TgsLayerSets& sets = *frame.Layers();
      EXPECT_EQ(sets.HolderRunning(sets.GetEffectSlot(2).holder), c.starts);
      StepTo(app, 0);
      StepTo(app, 500);
    });
  }
}

TEST_F(SpritePartsTableProgramTest, ACharactersTableWithoutKeysIsRefused) {
  for (const TableCase& c : kTables) {
    SCOPED_TRACE(c.name);
    WriteStory("module T\n[bg \"BG01A.ELG\" 0][sp 0 \"ABC01.ELG\" 0 0 0 0]");
    Write("BG01A.ELG", PlacedPicture(1280, 720, 0, 0, 0xFF204060));
    Write("ABC01.ELG", PlacedPicture(200, 400, 540, 320, 0xFFD07040));
    Write("SYS/EYE.ELG", PlacedPicture(16, 8, 0, 0, 0xFF2050E0));
    GameApplication app;
    PlayStory(app, [&](TgsFrame& frame) {
      TgsLayerSets& sets = *frame.Layers();
      sets.characters = {"ABC"};
      ASSERT_EQ(sets.ParseSpriteName(1, "ABC01.ELG", TgsLayerSets::kFront, 0), 0);
      TgsLayerSets::SpriteSlot& slot = *sets.FindSprite(1, TgsLayerSets::kFront, 0);
      const int32_t character = slot.record.characterIndex;
      ASSERT_GE(character, 0);
      ASSERT_LT(character, 40);
      WriteTable("SYS/CA0" + std::to_string(40 + character) + ".TXT", "*EYE.ELG", c);
      EXPECT_EQ(sets.LoadSpPartsTable(1, TgsLayerSets::kFront, 0, true, 0), c.starts ? 0 : 4);
      EXPECT_EQ(sets.HolderRunning(slot.action), c.starts);
      StepTo(app, 0);
      StepTo(app, 500);
    });
  }
}

}  // namespace
}  // namespace orrivel
