// Every command that starts a layer action, a sprite action or a screen
// transition, played from a compiled module with each number of its
// argument text in turn at a 32-bit edge (the numbers inside its quoted
// texts too: zoom factors, angles, key paths), then stepped for some
// frames: what the action builds from them must not overflow (the
// sanitizer build ends the test at the first that does). The sweep also
// checks that its rows reach every action and transition registered by
// name, so a new one without a row here fails it.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "EdgeNumberFields.h"
#include "FrameOnLayersTest.h"
#include "effect/BuiltinEffects.h"
#include "frame/TgsScreenTransitions.h"
#include "platform/SoftSurface.h"
#include "raster/PixelFormat.h"
#include "scene/CanvasDrawObject.h"
#include "transition/BuiltinTransitions.h"

namespace orrivel {
namespace {

// The registries, noting each name an object was made for.
class NotingActions : public DcpManager {
 public:
  DcpObject* GetObject(std::string_view name) override {
    made.insert(std::string(name));
    return DcpManager::GetObject(name);
  }
  std::set<std::string> made;
};
class NotingTransitions : public TcpManager {
 public:
  TcpObject* CreateObjectV(const ObjectArgument& first, std::string_view name, const ObjectArguments& rest) override {
    made.insert(std::string(name));
    return TcpManager::CreateObjectV(first, name, rest);
  }
  std::set<std::string> made;
};

constexpr const char* kBg = "[bg \"BG01A.ELG\" 0]";
constexpr const char* kSprite = "[bg \"BG01A.ELG\" 0][sp 0 \"ABC01.ELG\" 0 0 0 0]";
constexpr const char* kScene = "[bg \"BG01A.ELG\" 0][sp 0 \"ABC01.ELG\" 0 0 0 0][bg \"BG02A.ELG\" 1]";
// A keyed part that moves, fades and zooms, and a looping one.
constexpr const char* kPartsTable =
    "*ABC01.ELG\r\nc 4,2\r\n0,0,255,1.0\r\nt200\r\nr 0,3\r\na 2.0\r\n40,30,128,1.5\r\nt100\r\nf\r\n0,0\r\n"
    "*XYZ01.ELG\r\nl 10,10,200,200\r\n0,0\r\nt200\r\n40,30\r\nb\r\n$XYZ01.ELG,10,20,40,255,0,1000\r\n";

struct EdgeRow {
  const char* before;  // module text read first, as it is
  const char* block;   // the command whose numbers are swept
};

void PrintTo(const EdgeRow& row, std::ostream* out) { *out << row.block; }

// Each command that starts an action or a transition, with a timed and,
// where the command has one, an endless form.
const EdgeRow kRows[] = {
    {kBg, "[bg_zoom 0 600 300 \"2.0\" \"1.5\" 200]"},
    {kBg, "[bg_rot 0 128 \"1.5\" 640 360 \"1.0\" 200]"},
    {kBg, "[bg_blur 0 640 360 200 \"1.0\" \"2.0\" \"64\" \"8\" 128]"},
    {kBg, "[bg_blur 0 640 360 200 \"1.0\" \"2.0\" \"0\" \"0\" 128 \"1.0\" 0 0 0 0 0 1]"},
    {kBg, "[bg_blur_path 0 \"(100,100)(640,360,2.0)\" 200 0 255]"},
    {kBg, "[bg_blur_path 0 \"(100,100)(640,360,2.0)(300,200,0.5)\" 200 1 128]"},
    {kBg, "[bg_blur_change 0 640 360 \"2.0\"]"},
    {kBg, "[bg_panime 0 \"p0,0 p100,20 p-40,-10\" 200 0 0]"},
    {kBg, "[bg_panime 0 \"p0,0 p100,20\" 200 65535 0]"},
    {kBg, "[bg_panime_control \"p100,20\" 0]"},
    {kBg, "[noise 1 1 2 3]"},
    {"[noise 1 1 2 3]", "[effect_control 1 7 8]"},
    {kBg, "[bg_distortion 0 0 8 4 100 -2 0 0 1]"},
    {kBg, "[bg_distortion 0 1 8 4 100 -2 0 0 1]"},
    {kBg, "[bg_loop 0 2 400 0]"},
    {kBg, "[bg_loop 0 1 400 2]"},
    {kBg, "[sp_parts \"PARTS.TXT\" 5 0 2]"},
    {kBg, "[sp_movie \"OPENING.MPG\" 1 0 0 100 80 200]"},
    {"[bg \"BG01A.ELG\" 0][bg \"BG02A.ELG\" 1]", "[bg_cross 300 -1 2 1]"},
    {kBg, "[weather 0 0 10 1 \"0.5\" 1 1]"},
    {kBg, "[weather 0 1 10 1 \"0.5\" 1 1]"},
    {kBg, "[weather 0 2 10 1 \"0.5\" 1 1]"},
    {kBg, "[weather 0 3 10 1 \"0.5\" 1 1]"},
    {kBg, "[bg_anime \"OPENING.LAD\" 0 0 0]"},
    {"[bg \"BG01A.ELG\" 0][bg_anime \"OPENING.LAD\" 0 0 0]", "[bg_anime_control 0 1 0 0]"},
    {kBg, "[sp_cfade 0 \"ABC01.ELG\" 1 100]"},
    {kSprite, "[sp_panime 0 \"p0,0 p100,20O77 p-30,40\" 200 1 0 0]"},
    {kSprite, "[sp_panime_control 0 \"p30,40O90\" 0 0]"},
    {"[bg \"BG01A.ELG\" 0][sp 0 \"ABC01.ELG\" 0 0 0 0]", "[sp_change 0 \"XYZ01.ELG\" 200 \"p10,0 p-20,5\" 1 2 0 0]"},
    {kSprite, "[sp_parts_table 0 1 3 0 0]"},
    {kBg, "[quake 4 4 4 1 200 0 1 1 0 0]"},
    {kBg, "[quake 100 4 4 1 0 0 1 1 0 0]"},
    {kBg, "[quake 0 4 3 1 0 1 1 1 0 0]"},
    {kScene, "[quake_filter 4 2 3 200 =0 1 1 0]"},
    {kScene, "[quake_filter 4 2 3 0 =0 1 1 0]"},
    {kScene, "[cross 100]"},
    {kScene, "[rule 1 100 8]"},
    {kScene, "[trans 100 1]"},
    {kScene, "[filter_transition 0 100 7 8 9]"},
    {kScene, "[filter_transition 1 100 7 8 9]"},
    {kScene, "[filter_transition 2 100 7 8 9]"},
    {kScene, "[filter_transition 3 100 7 8 9]"},
    {kScene, "[filter_transition 4 100 7 8 9]"},
    {kScene, "[filter_transition 5 100 7 8 9]"},
    {kScene, "[filter_transition 6 100 7 8 9]"},
    {kScene, "[scroll 100 258 3 \"2.0\"]"},
    {kScene, "[ripple 100 \"6.0\" 640 360 40 5 \"1.0\"]"},
    {kScene, "[flash 100 16777215]"},
    {kScene, "[bg_change \"BG02A.ELG\" 100 0]"},
    {kBg, "[sp_cross 0 \"ABC01.ELG\" 2 100]"},
    {kScene, "[sp_clear_cross -1 100 1 8]"},
};

// Made by name elsewhere than from a command: the staff roll and the
// sprite fades and loop by a native's cells (the staff roll's layout is
// swept in the effect tests), "tone" by a native's transition.
const std::set<std::string> kNotFromCommands = {"staff", "sp_fade", "sp_gfade", "sp_loop", "tone"};

class EdgeArgumentsTest : public test::FrameOnLayersTest {
 protected:
  void SetUp() override {
    FrameOnLayersTest::SetUp();
    test::WriteOpeningAnimation(pictures_);
    pictures_.Write("SYS/RULE001.ELG", test::RulePicture(1280, 720));
    pictures_.Write("PARTS.TXT", std::vector<uint8_t>(kPartsTable, kPartsTable + std::char_traits<char>::length(kPartsTable)));
    settings_[9] = 1;  // effects on
    RegisterStartupEffects(notingActions_);
    RegisterScriptHostEffects(screenObjectsUnused_, notingActions_, 1);
    ASSERT_EQ(RegisterStartupTransitions(transitions_), 0);
    ASSERT_EQ(RegisterScriptHostTransitions(transitions_), 0);
    ASSERT_EQ(target_.Create(1280, 720, platform::SurfaceFormat::X8R8G8B8), platform::kSurfaceOk);
    moreEnvironment_ = [this](TgsFrameEnvironment& environment) {
      environment.layerActions = &notingActions_;
      environment.screenObjects = &transitions_;
    };
  }

  // Plays the text in a new frame, then some frames more; every frame
  // steps the actions and presents the front display (which steps its
  // transition).
  void Play(const std::string& text) {
    TgsFrame& frame = MakeFrame({"ABCDEF"});
    ASSERT_EQ(frame.BeginRun(false), 0);
    fixture_.onPump = [this] {
      StepAt(clock_.TickMs() + 16);
      if (CanvasDrawObject* front = fixture_.frame->Transitions()->FrontDisplay())
        front->Present(nullptr, nullptr, &target_, kPixelFormatX8R8G8B8, 1);
    };
    fixture_.AddStory("module T\n" + text + "[wait 120]\n");
    fixture_.Play("T");
    frame.EndRun();
    timers_.Clear();
  }

  NotingActions notingActions_;
  NotingTransitions transitions_;
  // The layer actions' registration step fills one with the screen filters
  // it has no creators for; the frame makes them from transitions_.
  TcpManager screenObjectsUnused_;
  platform::SoftSurface target_;
};

TEST_F(EdgeArgumentsTest, RowsReachEveryNamedActionAndTransition) {
  std::set<std::string> reached;
  for (const EdgeRow& row : kRows) {
    SCOPED_TRACE(row.block);
    notingActions_.made.clear();
    transitions_.made.clear();
    Play(std::string(row.before) + row.block);
    reached.insert(notingActions_.made.begin(), notingActions_.made.end());
    reached.insert(transitions_.made.begin(), transitions_.made.end());
  }
  std::vector<std::string> names;
  for (const auto& rows : {StartupLayerActions(), ScriptHostLayerActions()})
    for (const BuiltinLayerAction& row : rows)
      if (row.create) names.push_back(row.name);
  for (const TcpObjectRecord& record : transitions_.Records()) names.push_back(record.name);
  for (const std::string& name : names)
    EXPECT_TRUE(reached.count(name) || kNotFromCommands.count(name)) << name << " is made by no row";
}

// One case a row: its block with each number in turn at each edge.
class EdgeArgumentsSweep : public EdgeArgumentsTest, public ::testing::WithParamInterface<EdgeRow> {};

TEST_P(EdgeArgumentsSweep, EveryNumberAtTheEdges) {
  const EdgeRow& row = GetParam();
  const std::vector<test::EdgeVariant> variants = test::EdgeVariants(row.block);
  ASSERT_FALSE(variants.empty()) << row.block;
  for (const test::EdgeVariant& variant : variants) {
    SCOPED_TRACE(variant.text);
    Play(std::string(row.before) + variant.text);
  }
}

INSTANTIATE_TEST_SUITE_P(Commands, EdgeArgumentsSweep, ::testing::ValuesIn(kRows));

}  // namespace
}  // namespace orrivel
