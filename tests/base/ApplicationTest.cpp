// Start-up and exit of the application: the order of the steps and the
// game's overrides, every refusal with its message, and the fall-backs.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "base/AppTestSupport.h"
#include "platform/DriveProbe.h"
#include "platform/InstanceLock.h"

namespace orrivel::test {
namespace {

using namespace platform;

class ApplicationTest : public HeadlessTest {};

// Run drives the whole start-up, the supplied main loop and Exit, and each step and override
// appends its name to app.calls, so the list below fixes their order.
TEST_F(ApplicationTest, RunCallsTheStepsAndOverridesInOrder) {
  std::vector<std::string> hooks;
  GetStartupHooks().identifyProcessor = [&] { hooks.push_back("identify"); };
  GetStartupHooks().maskProcessorFeatures = [&](bool, bool, bool, bool) { hooks.push_back("mask"); };
  GetStartupHooks().buildBlendTables = [&] { hooks.push_back("blend"); };
  // The app is built between the hook assignments so that the hooks set next can capture it; they
  // replace the identify and blend hooks set just above, so those two steps land in app.calls in
  // order with the app's own overrides.
  RecordingApp app;
  GetStartupHooks().buildBlendTables = [&] { app.Record("BuildBlendTables"); };
  GetStartupHooks().identifyProcessor = [&] { app.Record("IdentifyProcessor"); };
  // Stands in for the game's loop: it runs only while the main window exists and pumps the pending
  // messages once, which must return 0.
  app.mainLoop = [](RecordingApp& a) {
    EXPECT_TRUE(a.mainWindow.IsValid());
    EXPECT_EQ(a.PumpMessages(false), 0);
  };

  EXPECT_EQ(app.Run(nullptr, nullptr, "", SW_SHOWNORMAL), 0);

  // Configuration comes before processor identification, window resources before activation, blend
  // tables after activation and devices just before the loop; on exit the devices are released and
  // the settings saved, each with the exit code 0 appended.
  std::vector<std::string> expected = {
      "Configure",        "IdentifyProcessor", "CreateWindowResources", "OnScreenModeChanging",
      "OnWindowActivate", "BuildBlendTables",  "CreateDevices",         "MainLoop",
      "OnWindowDeactivate", "ReleaseDevices 0", "SaveSettings 0"};
  EXPECT_EQ(app.calls, expected);
  EXPECT_FALSE(app.mainWindow.IsValid());
  EXPECT_TRUE(backend.MessageBoxes().empty());
  EXPECT_EQ(app.screenMode, 2);  // policy 2 with an undecided mode starts in a window
  EXPECT_EQ(app.screenDepth, 3);
}

// Init alone, without Run, builds the window from the menu, accelerator and frame metrics
// registered on the backend beforehand.
TEST_F(ApplicationTest, InitBuildsTheMainWindowAsConfigured) {
  RecordingApp app;
  backend.SetMetrics(FrameMetrics{20, 3, 3, 19});
  app.menuId = 7;
  // Resources 7 and 9 must be registered before Init, which looks them up by these ids when it
  // creates the window and loads the single accelerator entry.
  backend.RegisterMenuResource(7, Menu({MenuItem{100, "File", false, true, {}}}));
  backend.RegisterAcceleratorResource(9, {Accelerator{FVIRTKEY, 'Q', 100}});
  app.acceleratorId = 9;
  ASSERT_EQ(app.Init(), 0);

  WindowId window = app.mainWindow.GetHandle();
  EXPECT_EQ(backend.GetWindowText(window), "Test Game");
  EXPECT_TRUE(backend.IsVisible(window));
  EXPECT_EQ(backend.GetClientRect(window), (Rect{0, 0, 640, 480}));
  // The non-client height adds the three frame metrics set above, 19 + 20 + 2 × 3 = 45, while the
  // client area stays 640 × 480.
  EXPECT_EQ(app.nonClientHeight, 19 + 20 + 2 * 3);
  EXPECT_EQ(backend.GetStyle(window) & WS_MAXIMIZEBOX, 0u);
  EXPECT_EQ(app.acceleratorWindow, window);
  ASSERT_EQ(app.accelerators.size(), 1u);
  EXPECT_FALSE(backend.IsTextInputEnabled(window));
  // Init publishes the app's screen device and monitor list as the current ones, so code that
  // reaches them through these lookups sees this app.
  EXPECT_EQ(CurrentScreenDevice(), &app.Screen());
  EXPECT_EQ(CurrentMonitorList(), &app.monitors);
  // Seventeen handlers always, eight for window-message input, two size-move.
  EXPECT_EQ(app.mainWindow.HandlerCount(), 17u + 8u + 2u);
  app.Exit(0);
}

// With input method 1 and thread mode 1 only one handler is added to the seventeen: the
// job-finished one; the eight window-message input handlers and the two size-move handlers are
// left out.
TEST_F(ApplicationTest, HandlerSetDependsOnInputMethodAndThreadMode) {
  RecordingApp app;
  app.inputMethod = 1;
  app.threadMode = 1;
  // A step count this large keeps the job from ending by itself, so StopJob must end it before
  // Exit.
  app.jobStepsBeforeEnd = 1000000;
  ASSERT_EQ(app.Init(), 0);
  EXPECT_EQ(app.mainWindow.HandlerCount(), 17u + 1u);
  EXPECT_TRUE(app.mainWindow.HasHandler(WM_APP_JOB_FINISHED));
  EXPECT_FALSE(app.mainWindow.HasHandler(WM_ENTERSIZEMOVE));
  EXPECT_FALSE(app.mainWindow.HasHandler(WM_KEYUP));
  app.StopJob();
  app.Exit(0);
}

// One way start-up can be refused: setUp creates the condition, code is what Run must return and
// message, when set, is the text of the single box, compared after Sjis conversion.
struct Refusal {
  const char* name;
  std::function<void(HeadlessBackend&, RecordingApp&, InstanceLock&, const std::string& folder)> setUp;
  int code;
  const char* message;  // UTF-8; nullptr for none
  MessageBoxIcon icon;
};

class ApplicationRefusalTest : public HeadlessTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(ApplicationRefusalTest, RefusesWithItsCodeAndMessage) {
  const Refusal& refusal = GetParam();
  RecordingApp app;
  InstanceLock other;
  // setUp gets the backend, the app, a second lock it may take to stand for another running copy,
  // and the test's folder.
  refusal.setUp(backend, app, other, Folder());

  EXPECT_EQ(app.Run(nullptr, nullptr, "", SW_SHOWNORMAL), refusal.code);
  // Cleared right after Run so that the probe the CdRomStart case installs affects no later case.
  SetDriveProbe(nullptr);

  if (refusal.message) {
    ASSERT_EQ(backend.MessageBoxes().size(), 1u);
    const MessageBoxRequest& box = backend.MessageBoxes()[0];
    EXPECT_EQ(box.text, Sjis(refusal.message));
    EXPECT_EQ(box.icon, refusal.icon);
    EXPECT_EQ(box.caption, "Test Game");
    EXPECT_EQ(box.owner, kDesktopWindow);
    EXPECT_TRUE(box.systemModal);
  } else {
    EXPECT_TRUE(backend.MessageBoxes().empty());
  }
  // Exit runs after every refusal, tolerating what never happened.
  ASSERT_GE(app.calls.size(), 2u);
  // The last two calls are always the release and save steps carrying the refusal's code, so Exit
  // ran even where Init stopped early.
  EXPECT_EQ(app.calls[app.calls.size() - 2], "ReleaseDevices " + std::to_string(refusal.code));
  EXPECT_EQ(app.calls.back(), "SaveSettings " + std::to_string(refusal.code));
  EXPECT_FALSE(app.mainWindow.IsValid());
  // The instance guard is given up as well, so the refusal leaves nothing held.
  EXPECT_FALSE(app.instanceMutex);
}

// Each case is reported under its name field, through the name generator at the end.
INSTANTIATE_TEST_SUITE_P(
    Init, ApplicationRefusalTest,
    ::testing::Values(
        Refusal{"ConfigureFails", [](auto&, auto& app, auto&, auto&) { app.configureResult = 1; }, 1, nullptr,
                MessageBoxIcon::None},
        Refusal{"CdRomStart",
                [](auto&, auto&, auto&, auto&) {
                  // The game's folder on a disc, as the machine's probe sees it.
                  DriveProbe disc;
                  // Reporting an ISO 9660 file system for the game's folder is what makes Run
                  // treat it as a disc start and refuse with 2.
                  disc.readFileSystemType = [](const std::string&, uint64_t* type) {
                    *type = kIso9660FileSystem;
                    return true;
                  };
                  SetDriveProbe(&disc);
                },
                2, "ハードディスクから起動してください", MessageBoxIcon::Exclamation},
        Refusal{"SecondInstance",
                [](auto&, auto&, InstanceLock& lock, const std::string& folder) {
                  // Taking the guard under the same name and folder first makes the app's own
                  // attempt find it held; the name is the fixed prefix followed by the title.
                  ASSERT_EQ(lock.Acquire("Tamberlo DXTest Game", folder), InstanceLock::Result::Acquired);
                },
                // No window of the first copy here to raise (the headless
                // machine reaches no other program's): the copy ends silently.
                3, nullptr, MessageBoxIcon::None},
        Refusal{"Depth8WindowOnly",
                [](auto& b, auto& app, auto&, auto&) {
                  // An 8-bit desktop with policy 0 is refused with code 5 and an information box.
                  b.SetDesktop(DisplayMode{1280, 1024, 8, 60});
                  app.desktopDepth = 8;
                  app.screenModePolicy = 0;
                },
                5, "画面モードをHighColor(16bit)以上にして起動して下さい", MessageBoxIcon::Information},
        Refusal{"ScreenSmallerThanGame",
                [](auto& b, auto& app, auto&, auto&) {
                  // A 640 × 400 desktop is smaller than the 640 × 480 client; Refresh makes the
                  // monitor list see it before Run.
                  b.SetDesktop(DisplayMode{640, 400, 32, 60});
                  app.monitors.Refresh();
                  app.screenModePolicy = 0;
                },
                5, "画面解像度を現在の設定より大きくして起動して下さい", MessageBoxIcon::Information},
        Refusal{"NoMonitorInfoFullScreenOnly",
                [](auto& b, auto& app, auto&, auto&) {
                  // Under policy 1 a failed monitor enumeration refuses with 5; under the default
                  // policy it falls back to a window instead, as
                  // MissingMonitorInfoFallsBackToWindowMode shows.
                  b.FailMonitorEnumeration(true);
                  app.screenModePolicy = 1;
                },
                5, "ディスプレイデバイスの情報を取得できません。", MessageBoxIcon::Stop},
        Refusal{"ReportCannotBeCreated",
                [](auto&, auto& app, auto&, const std::string& folder) {
                  // Static because saveFolder keeps only the pointer from c_str, which must stay
                  // valid after this lambda returns.
                  static std::string missing;
                  missing = folder + "/missing/folder/";
                  app.writeReport = 1;
                  app.reportInProgramFolder = 0;
                  app.saveFolder = missing.c_str();
                },
                6, "ログファイルの作成に失敗", MessageBoxIcon::Stop},
        Refusal{"CanvasFails", [](auto&, auto& app, auto&, auto&) { app.UseFakeScreen().failCanvas = true; }, 7,
                "ディスプレイキャンバスの作成に失敗", MessageBoxIcon::Stop},
        Refusal{"WindowResourcesFail", [](auto&, auto& app, auto&, auto&) { app.windowResourcesResult = 1; }, 8,
                nullptr, MessageBoxIcon::None},
        Refusal{"WindowCreationFails", [](auto& b, auto&, auto&, auto&) { b.FailCreateWindow(true); }, 11,
                "ウィンドウの作成に失敗", MessageBoxIcon::Stop},
        Refusal{"ClassRegistrationFails", [](auto& b, auto&, auto&, auto&) { b.FailRegisterClass(true); }, 11,
                "ウィンドウの作成に失敗", MessageBoxIcon::Stop},
        Refusal{"ScreenModeFails",
                [](auto&, auto& app, auto&, auto&) {
                  // Here failureCode 4 appears as 5 in the message, while
                  // FullScreenFailureWithoutDeviceObjectIsNotRetried shows -3 passed through as
                  // is.
                  auto& screen = app.UseFakeScreen();
                  screen.failWindow = true;
                  screen.failureCode = 4;  // reported as 5
                },
                12, "画面の初期化に失敗 : 5", MessageBoxIcon::Stop},
        Refusal{"DevicesFail", [](auto&, auto& app, auto&, auto&) { app.devicesResult = 1; }, 13, nullptr,
                MessageBoxIcon::None}),
    [](const auto& info) { return std::string(info.param.name); });

// Both copies live in one process, so the second one's Init, which returns 3, can reach the first
// copy's window, restore it from minimised and make it active.
TEST_F(ApplicationTest, SecondInstanceRaisesTheFirstCopysWindow) {
  RecordingApp first;
  ASSERT_EQ(first.Init(), 0);
  backend.ShowWindow(first.mainWindow.GetHandle(), SW_MINIMIZE);
  {
    RecordingApp second;
    EXPECT_EQ(second.Init(), 3);
    second.Exit(3);
  }
  EXPECT_FALSE(backend.IsMinimized(first.mainWindow.GetHandle()));
  EXPECT_EQ(backend.GetActiveWindow(), first.mainWindow.GetHandle());
  first.Exit(0);
  // The guard is free again once the first copy ends.
  InstanceLock after;
  EXPECT_EQ(after.Acquire("Tamberlo DXTest Game", Folder()), InstanceLock::Result::Acquired);
}

// Without a title Init fails at the window class, yet the guard was already taken under the bare
// prefix, and Exit frees it.
TEST_F(ApplicationTest, MissingTitleStillMakesAGuardName) {
  RecordingApp app;
  app.titleless = true;
  // No title: no window class either, but the guard is taken first.
  EXPECT_EQ(app.Init(), kInitWindowFailed);
  EXPECT_TRUE(app.instanceMutex);
  InstanceLock other;
  EXPECT_EQ(other.Acquire("Tamberlo DX", Folder()), InstanceLock::Result::HeldElsewhere);
  app.Exit(kInitWindowFailed);
  EXPECT_EQ(other.Acquire("Tamberlo DX", Folder()), InstanceLock::Result::Acquired);
}

// A failed enumeration with full screen requested shows one exclamation box, forces policy 0 and
// window mode 2, and clears bit 0x04 of the system key flags.
TEST_F(ApplicationTest, MissingMonitorInfoFallsBackToWindowMode) {
  backend.FailMonitorEnumeration(true);
  RecordingApp app;
  app.screenMode = 1;
  ASSERT_EQ(app.Init(), 0);
  ASSERT_EQ(backend.MessageBoxes().size(), 1u);
  EXPECT_EQ(backend.MessageBoxes()[0].text,
            Sjis("ディスプレイデバイスの情報取得に失敗しました。\nウィンドウモードのみ利用可能です。"));
  EXPECT_EQ(backend.MessageBoxes()[0].icon, MessageBoxIcon::Exclamation);
  EXPECT_EQ(app.screenModePolicy, 0);
  EXPECT_EQ(app.screenMode, 2);
  EXPECT_EQ(app.systemKeyFlags & 0x04, 0);
  app.Exit(0);
}

// Policy 1 turns a request for mode 2 into mode 1, both in the app and in its screen device.
TEST_F(ApplicationTest, FullScreenOnlyPolicyTurnsAWindowRequestIntoFullScreen) {
  RecordingApp app;
  app.screenModePolicy = 1;
  app.screenMode = 2;
  ASSERT_EQ(app.Init(), 0);
  EXPECT_EQ(app.screenMode, 1);
  EXPECT_EQ(app.Screen().mode, 1);
  app.Exit(0);
}

// The full-screen attempt fails but leaves a device object, so Init tries once more in a window:
// two mode calls, with error code 2 seen by the devices step and cleared by the game.
TEST_F(ApplicationTest, FailedFullScreenStartFallsBackToAWindowOnce) {
  RecordingApp app;
  auto& screen = app.UseFakeScreen();
  screen.failFullScreen = true;
  screen.deviceObjectOnFailure = true;
  app.screenMode = 1;
  ASSERT_EQ(app.Init(), 0);
  EXPECT_EQ(screen.modeCalls, 2);
  EXPECT_EQ(app.errorCodeSeenByDevices, 2);
  EXPECT_EQ(app.errorCode, 0);  // the game cleared it
  EXPECT_EQ(app.screenMode, 2);
  EXPECT_EQ(screen.drawingMethod, 0);
  app.Exit(0);
  EXPECT_TRUE(backend.MessageBoxes().empty());
}

// Without a device object the failure is final: one mode call, Run returns 12 and the box carries
// the failure code.
TEST_F(ApplicationTest, FullScreenFailureWithoutDeviceObjectIsNotRetried) {
  RecordingApp app;
  auto& screen = app.UseFakeScreen();
  screen.failFullScreen = true;
  screen.failureCode = -3;
  app.screenMode = 1;
  EXPECT_EQ(app.Run(nullptr, nullptr, "", 1), 12);
  EXPECT_EQ(screen.modeCalls, 1);
  ASSERT_EQ(backend.MessageBoxes().size(), 1u);
  EXPECT_EQ(backend.MessageBoxes()[0].text, Sjis("画面の初期化に失敗 : -3"));
}

// A nonzero error code makes Exit show a stop box with that code, even though the exit code itself
// is 0.
TEST_F(ApplicationTest, ExitShowsARunTimeErrorCode) {
  RecordingApp app;
  ASSERT_EQ(app.Init(), 0);
  app.errorCode = 1;
  app.Exit(0);
  ASSERT_EQ(backend.MessageBoxes().size(), 1u);
  EXPECT_EQ(backend.MessageBoxes()[0].text, Sjis("予期せぬエラーが発生したため、強制終了しました。ErrorCode：1"));
  EXPECT_EQ(backend.MessageBoxes()[0].icon, MessageBoxIcon::Stop);
}

// Each setting is switched off only for the run and put back at exit to what it was before Init.
TEST_F(ApplicationTest, PowerSettingsAreSwitchedOffForTheRunAndBackAtExit) {
  RecordingApp app;
  app.suppressScreenSaver = 1;
  app.suppressPowerSaving = 1;
  app.keepSystemAwake = 1;
  backend.SetPowerSetting(PowerSetting::LowPower, false);
  ASSERT_EQ(app.Init(), 0);
  EXPECT_FALSE(backend.GetPowerSetting(PowerSetting::ScreenSaver));
  EXPECT_FALSE(backend.GetPowerSetting(PowerSetting::PowerOff));
  EXPECT_EQ(backend.SetExecutionState(1), 1u);
  app.Exit(0);
  EXPECT_TRUE(backend.GetPowerSetting(PowerSetting::ScreenSaver));
  EXPECT_TRUE(backend.GetPowerSetting(PowerSetting::PowerOff));
  EXPECT_FALSE(backend.GetPowerSetting(PowerSetting::LowPower));  // was off before: stays off
}

// The blend hook runs after the report's blocks are written, so it takes a copy of them; Init then
// closes the report, leaving only the final file and no .tmp copy behind.
TEST_F(ApplicationTest, ReportIsWrittenInItsBlocksAndClosedWithInit) {
  RecordingApp app;
  std::string folder = Folder() + "/";
  app.writeReport = 1;
  app.reportInProgramFolder = 0;
  app.saveFolder = folder.c_str();
  std::vector<int> blocks;
  app.mainLoop = [&](RecordingApp&) {};
  GetStartupHooks().buildBlendTables = [&] { blocks = app.Report()->Blocks(); };
  ASSERT_EQ(app.Init(), 0);
  EXPECT_EQ(blocks, (std::vector<int>{1, 2, 3, 4, 5}));  // the display block follows the screen mode
  EXPECT_EQ(app.Report(), nullptr);
  EXPECT_TRUE(std::filesystem::exists(folder + "SYS_LOG.TXT"));
  EXPECT_FALSE(std::filesystem::exists(folder + "SYS_LOG.TXT.tmp"));
  app.Exit(0);
}

// In thread mode the job runs its begin step, three steps and its end step, and only then are the
// devices released and the settings saved.
TEST_F(ApplicationTest, ThreadModeRunsTheJobAndEndsWithTheJobFinishedMessage) {
  RecordingApp app;
  app.threadMode = 1;
  app.jobStepsBeforeEnd = 3;
  EXPECT_EQ(app.Run(nullptr, nullptr, "", 1), 0);
  std::vector<std::string> tail(app.calls.end() - 7, app.calls.end());
  std::vector<std::string> expected = {"JobBegin", "JobStep", "JobStep", "JobStep", "JobEnd", "ReleaseDevices 0",
                                       "SaveSettings 0"};
  // The main thread may see the window deactivate before the releases.
  tail.erase(std::remove(tail.begin(), tail.end(), "OnWindowDeactivate"), tail.end());
  // Removing the deactivations from the whole list before taking the last seven entries keeps the
  // comparison at seven even when a deactivation falls among them.
  app.calls.erase(std::remove(app.calls.begin(), app.calls.end(), "OnWindowDeactivate"), app.calls.end());
  std::vector<std::string> last(app.calls.end() - 7, app.calls.end());
  EXPECT_EQ(last, expected);
  EXPECT_FALSE(app.mainWindow.IsValid());
}

// With GetMessage failing, Run still returns 0 after one system-modal stop box, and the exit path
// still reaches SaveSettings.
TEST_F(ApplicationTest, GetMessageFailureShowsTheErrorOnceAndExits) {
  RecordingApp app;
  app.threadMode = 1;
  app.jobStepsBeforeEnd = 1000000;
  backend.FailGetMessage(1);
  EXPECT_EQ(app.Run(nullptr, nullptr, "", 1), 0);
  ASSERT_EQ(backend.MessageBoxes().size(), 1u);
  EXPECT_EQ(backend.MessageBoxes()[0].text, Sjis("GetMessage()でエラーが発生しました"));
  EXPECT_EQ(backend.MessageBoxes()[0].caption, "Test Game");
  EXPECT_EQ(backend.MessageBoxes()[0].icon, MessageBoxIcon::Stop);
  EXPECT_TRUE(backend.MessageBoxes()[0].systemModal);
  EXPECT_EQ(app.calls.back(), "SaveSettings 0");
}

}  // namespace
}  // namespace orrivel::test
