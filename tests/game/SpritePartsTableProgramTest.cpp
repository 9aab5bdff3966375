// A parts table a game ships, as the text-adventure frame loads it: from a
// module's sp_parts line into an effect slot, and as a character's own
// table for its sprite. A keyed part with nothing to place it (only bounce
// lines or commands) refuses the table: the story reads on and no figure
// runs, where a table with a key starts its figure. Names that end in a
// two-byte character read as that character, whatever its second byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "SavedStoryGame.h"
#include "VoiceInfoWriter.h"
#include "effect/PartRecord.h"
#include "effect/SpriteChangeAction.h"
#include "effect/SpritePartsAction.h"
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
  // The voice table's one speaker, whose code the sprites' names begin with.
  void WriteSpeaker(const char* code) {
    voiceinf::File voices;
    voices.extension = "OGG";
    voices.entries.push_back({code, std::nullopt, {"V"}});
    Write("script/VOICEINF.DAT", voiceinf::Write(voices));
  }
  // The width of the first part's picture of the figure a holder runs; 0
  // when it runs none.
  static int32_t FirstPartWidth(TgsLayerSets& sets, const ActionHolder& holder) {
    auto* figure = dynamic_cast<SpritePartsAction*>(sets.ActionOf(holder));
    PartRecord* part = figure ? figure->GetPart(0) : nullptr;
    return part ? part->surface.GetWidth() : 0;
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

// The second byte of "ソ" and of "表" in the games' character set is the
// backslash's: a table named with one of them before its name is found in
// its own folder, and its pictures beside it, not in a folder named by the
// character's first half ("SYS/ソ" + "TH_BAR.ELG" is a picture of its own).
TEST_F(SpritePartsTableProgramTest, ATableWhoseNameHasABackslashSecondByteReadsFromItsOwnFolder) {
  for (const char* table : {"SYS/ソP.TXT", "SYS/表.TXT"}) {
    SCOPED_TRACE(table);
    WriteStory(std::string("module T\n[bg \"BG01A.ELG\" 0][sp_parts \"") + table + "\" 1000 0 2 0 0 0]");
    Write("BG01A.ELG", PlacedPicture(1280, 720, 0, 0, 0xFF204060));
    Write("SYS/TH_BAR.ELG", PlacedPicture(16, 8, 0, 0, 0xFF2050E0));
    Write("SYS/ソTH_BAR.ELG", PlacedPicture(24, 12, 0, 0, 0xFFE05020));
    WriteTable(table, "*TH_BAR.ELG", kTables[0]);
    GameApplication app;
    PlayStory(app, [&](TgsFrame& frame) {
      TgsLayerSets& sets = *frame.Layers();
      EXPECT_TRUE(sets.HolderRunning(sets.GetEffectSlot(2).holder));
      EXPECT_EQ(FirstPartWidth(sets, sets.GetEffectSlot(2).holder), 16);
    });
  }
}

// A figure's own parts table and the sprite change's cross-fade kind are
// chosen by the last letter of the sprite's name: "X" for the large
// figure's table and cross-fade, "S" and "M" for the small and middle
// ones. A name ending in a two-byte character ends in none of them, even
// when that character's second byte is the letter's ("ス" ends in 0x58,
// "ゴ" in 0x53 and "ギ" in 0x4D).
TEST_F(SpritePartsTableProgramTest, ASpriteNameEndingInATwoByteCharacterEndsInNoLetter) {
  struct Case {
    const char* sprite;
    int32_t partWidth;  // 16: the ordinary table CA040; 24: the large figure's CA080
    uint8_t changeMode;
  };
  const Case cases[] = {
      {"WATA", 16, 0}, {"WATス", 16, 0}, {"WATゴ", 16, 0}, {"WATギ", 16, 0},
      {"WATX", 24, 4}, {"WATS", 16, 2}, {"WATM", 16, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sprite);
    const std::string picture = std::string(c.sprite) + ".ELG";
    for (const bool change : {false, true}) {
      SCOPED_TRACE(change ? "sp_change style 2" : "sp_parts_table");
      WriteStory("module T\n[bg \"BG01A.ELG\" 0][sp 0 \"" + picture + "\" 0 0 0 0]" +
                 (change ? "[sp_change 0 \"XYZ01.ELG\" 500 \"p10,0\" 0 2 0 0]" : "[sp_parts_table 0 0 0 0 0]"));
      WriteSpeaker("WAT");
      Write("BG01A.ELG", PlacedPicture(1280, 720, 0, 0, 0xFF204060));
      Write(picture, PlacedPicture(200, 400, 540, 320, 0xFFD07040));
      Write("XYZ01.ELG", PlacedPicture(200, 400, 540, 320, 0xFF40D070));
      Write("SYS/SMALL.ELG", PlacedPicture(16, 8, 0, 0, 0xFF2050E0));
      Write("SYS/LARGE.ELG", PlacedPicture(24, 12, 0, 0, 0xFFE05020));
      WriteTable("SYS/CA040.TXT", "*SMALL.ELG", kTables[0]);
      WriteTable("SYS/CA080.TXT", "*LARGE.ELG", kTables[0]);
      GameApplication app;
      PlayStory(app, [&](TgsFrame& frame) {
        TgsLayerSets& sets = *frame.Layers();
        TgsLayerSets::SpriteSlot* slot = sets.FindSprite(0, TgsLayerSets::kFront, 0);
        ASSERT_NE(slot, nullptr);
        if (!change) {
          EXPECT_EQ(slot->record.characterIndex, 0);
          EXPECT_EQ(FirstPartWidth(sets, slot->action), c.partWidth);
          return;
        }
        auto* action = dynamic_cast<SpriteChangeAction*>(sets.ActionOf(slot->action));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->Mode(), c.changeMode);
      });
    }
  }
}

}  // namespace
}  // namespace orrivel
