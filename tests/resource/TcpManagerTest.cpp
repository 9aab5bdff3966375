/*
 * Tests the registry of transition objects, fed both by a built-in creator and by plug-in
 * libraries loaded from a temporary folder. BuiltInTransition counts its live instances in
 * liveBuiltIns, and the hook functions append to hookLog, which every test starts empty. The tests
 * read both to see when initialisers, releasers and destructors ran. The registry's return codes,
 * its Records() and its Modules() show the outcome of registration, look-up, creation with set-up,
 * removal by type and refusal of broken libraries.
 */
#include "resource/TcpManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PluginTestSupport.h"
#include "resource/ArchiveManager.h"

namespace orrivel {
namespace {

// Goes up in each BuiltInTransition constructor and down in its destructor, so 0 after a test
// means every built-in object made was destroyed.
int liveBuiltIns = 0;
std::vector<std::string> hookLog;

class BuiltInTransition final : public TcpObject {
 public:
  BuiltInTransition() { ++liveBuiltIns; }
  ~BuiltInTransition() override { --liveBuiltIns; }
  // Keeps the first argument's number and the count of further arguments so a test can see what
  // CreateObject passed on.
  std::int32_t SetupV(const ObjectArgument& first, const ObjectArguments& rest) override {
    first_ = first.Number();
    restCount_ = rest.count;
    return first.Given() ? 0 : 1;  // a missing target is refused
  }
  std::int32_t first_ = 0;
  std::size_t restCount_ = 0;
};

// Ignores its argument, so every registered index gets the same kind of object.
TcpObject* MakeBuiltIn(std::int32_t) { return new BuiltInTransition(); }
void InitCross() { hookLog.push_back("init cross"); }
void ReleaseCross() { hookLog.push_back("release cross"); }
void InitRule() { hookLog.push_back("init rule"); }
void ReleaseRule() { hookLog.push_back("release rule"); }

class TcpManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { hookLog.clear(); }
};

TEST_F(TcpManagerTest, InitialiserRunsOnceAtTheFirstLookUpOfItsEntry) {
  TcpManager registry;
  // A null name is refused with 1, as a null creator is on the next line.
  EXPECT_EQ(registry.RegisterObject(MakeBuiltIn, nullptr, 1, 0, nullptr, nullptr), 1);
  EXPECT_EQ(registry.RegisterObject(nullptr, "cross", 1, 0, nullptr, nullptr), 1);
  ASSERT_EQ(registry.RegisterObject(MakeBuiltIn, "cross", 1, 4, InitCross, ReleaseCross), 0);
  // The second "cross" still becomes Records()[1], but look-ups return the first record with index
  // 4, so InitRule never runs for it.
  ASSERT_EQ(registry.RegisterObject(MakeBuiltIn, "cross", 2, 5, InitRule, ReleaseRule), 0);  // shadowed
  // Registration alone runs no initialiser; the first FindObject below runs InitCross, and the
  // second finds it already done.
  EXPECT_TRUE(hookLog.empty());
  std::int32_t index = 0;
  EXPECT_EQ(registry.FindObject("cross", &index), &MakeBuiltIn);
  EXPECT_EQ(index, 4);
  EXPECT_EQ(registry.FindObject("cross", &index), &MakeBuiltIn);
  index = 0;
  EXPECT_EQ(registry.FindCreator("cross", &index), &MakeBuiltIn);
  EXPECT_EQ(index, 4);
  // Names are matched with case.
  EXPECT_EQ(registry.FindCreator("Cross", &index), nullptr);
  // The 77 reaches SetupV as the first argument and the list {1, 2, 3} as the rest, so restCount_
  // is 3.
  TcpObject* object = registry.CreateObject(77, "cross", {1, 2, 3});
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(static_cast<BuiltInTransition*>(object)->first_, 77);
  EXPECT_EQ(static_cast<BuiltInTransition*>(object)->restCount_, 3u);
  object->Release();
  EXPECT_EQ(hookLog, std::vector<std::string>{"init cross"});
  EXPECT_TRUE(registry.Records()[0].initialised);
  EXPECT_FALSE(registry.Records()[1].initialised);
  // Releasers run for every record as it leaves, found or not.
  registry.ClearAll();
  EXPECT_EQ(hookLog, (std::vector<std::string>{"init cross", "release cross", "release rule"}));
  EXPECT_EQ(liveBuiltIns, 0);
}

TEST_F(TcpManagerTest, FailedSetUpReleasesTheObject) {
  TcpManager registry;
  ASSERT_EQ(registry.RegisterObject(MakeBuiltIn, "tone", 1, 0, nullptr, nullptr), 0);
  // SetupV refuses this set-up, so CreateObject returns null and the object it made is already
  // destroyed.
  EXPECT_EQ(registry.CreateObject(0, "tone", {}), nullptr);
  EXPECT_EQ(liveBuiltIns, 0);
  EXPECT_EQ(registry.CreateObjectV(1, "unknown", ObjectArguments{}), nullptr);
  // GetObject hands back a bare object that the caller must Release.
  TcpObject* raw = registry.GetObject("tone");
  ASSERT_NE(raw, nullptr);
  raw->Release();
  EXPECT_EQ(liveBuiltIns, 0);
}

TEST_F(TcpManagerTest, RemoveByTypeRunsReleasersAndCountsLibraryHolders) {
  testing::PluginFolder plugins;
  plugins.Add("TEST.TCP");
  TcpManager registry;
  ASSERT_EQ(registry.RegisterObject(MakeBuiltIn, "rule", 2, 0, InitRule, ReleaseRule), 0);
  EXPECT_EQ(registry.LoadPlugins(plugins.Folder()), 0);
  // One built-in record plus the plug-in's two names, "plug_fade" with type 1 and "plug_spin" with
  // type 2.
  ASSERT_EQ(registry.Records().size(), 3u);
  ASSERT_EQ(registry.Modules().Count(), 1u);

  const auto live = [&] { return testing::LiveObjectsOf(plugins, "TEST.TCP"); };
  TcpObject* spin = registry.CreateObject(1, "plug_spin", {7});
  ASSERT_NE(spin, nullptr);
  EXPECT_EQ(live(), 1);
  spin->Release();
  EXPECT_EQ(live(), 0);
  // The plug-in refuses a first further cell of -1; the object it made is gone again.
  EXPECT_EQ(registry.CreateObject(1, "plug_fade", {-1}), nullptr);
  EXPECT_EQ(live(), 0);

  // Type 2 is "plug_spin" and the built-in "rule": one of two plug-in
  // records leaves, the library stays.
  registry.RemoveByType(2);
  EXPECT_EQ(hookLog, std::vector<std::string>{"release rule"});
  ASSERT_EQ(registry.Records().size(), 1u);
  EXPECT_EQ(registry.Modules().Count(), 1u);
  EXPECT_EQ(registry.Modules().At(0)->holders, 0);
  // Removing the last record from the library also unloads it.
  registry.RemoveByType(1);
  EXPECT_TRUE(registry.Records().empty());
  EXPECT_EQ(registry.Modules().Count(), 0u);
}

TEST_F(TcpManagerTest, BrokenPluginsAreRefused) {
  testing::PluginFolder plugins;
  plugins.Add("NOTYPE.DCP", "NOTYPE.TCP");
  plugins.Add("NULLNAME.DCP", "NULLNAME.TCP");
  plugins.Add("FAULTS.TCP");
  TcpManager registry;
  // Each refused library counts once, so three broken files give 3.
  EXPECT_EQ(registry.LoadPlugins(plugins.Folder()), 3);
  EXPECT_EQ(registry.LoadPlugin(plugins.Path("NOTYPE.TCP")), kAdlMissingEntry);
  // The library reports four objects but names only three.
  EXPECT_EQ(registry.LoadPlugin(plugins.Path("NULLNAME.TCP")), kAdlNoDecoder);
  // Faults at its second type: refused as any other failure, and unloaded.
  EXPECT_EQ(registry.LoadPlugin(plugins.Path("FAULTS.TCP")), kAdlNoDecoder);
  EXPECT_FALSE(plugins.IsLoaded("FAULTS.TCP"));
  EXPECT_TRUE(registry.Records().empty());
  EXPECT_EQ(registry.Modules().Count(), 0u);
}

}  // namespace
}  // namespace orrivel
