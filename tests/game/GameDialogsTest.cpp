// The game's message dialogs and version dialog on a running headless game.
#include "game/GameDialogs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../scene/GoldenSupport.h"
#include "RunningGame.h"
#include "game/DrawnDialogs.h"
#include "platform/Clipboard.h"
#include "platform/DesktopShell.h"
#include "platform/FileDialogs.h"
#include "platform/PathResolver.h"
#include "platform/headless/HeadlessInput.h"

namespace orrivel {
namespace {

using platform::DialogControl;
using platform::DialogRequest;
using platform::Rect;
using testing::ObservedDialogs;
using testing::Utf8;

std::string Cp932(const char* utf8) { return platform::Utf8ToCp932Lossy(utf8); }

// Every byte 6 pixels wide, lines 12 pixels high.
platform::Size FixedMeasure(const std::string& text, int32_t wrapWidth) {
  int32_t lines = 0, widest = 0, line = 0;
  for (char c : text + "\n") {
    if (c == '\n') {
      widest = std::max(widest, line);
      line = 0;
      ++lines;
      continue;
    }
    if (wrapWidth > 0 && line + 6 > wrapWidth) {
      widest = std::max(widest, line);
      line = 0;
      ++lines;
    }
    line += 6;
  }
  return {widest, lines * 12};
}

class GameDialogsTest : public testing::RunningGameTest {
 protected:
  // Where the dialog is drawn over the window: its border and caption
  // around its client area, in the window's frame.
  Rect DrawnArea(platform::WindowId window, const DialogRequest& request) {
    const platform::Point origin = DialogPainter::ClientOrigin();
    const platform::Point at =
        backend().ScreenToClient(window, {request.rect.left - origin.x, request.rect.top - origin.y});
    const platform::Size size = DialogPainter::FrameSize({request.rect.Width(), request.rect.Height()});
    return Rect{at.x, at.y, at.x + size.width, at.y + size.height};
  }
  // That part of what the window shows now.
  void TakeShown(platform::WindowId window, const Rect& area, Surface& shot) {
    const auto* shown = backend().Frames().LastFrame(window);
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shot.Create(area.Width(), area.Height(), 32, 0), 0);
    for (int32_t y = 0; y < area.Height(); ++y) {
      std::memcpy(shot.GetScanLine(y), &shown->pixels[size_t(area.top + y) * shown->width + area.left],
                  size_t(area.Width()) * 4);
    }
  }
};

TEST_F(GameDialogsTest, EachKindAnswersWithItsButtonsAndCheckBox) {
  struct Case {
    int kind;
    uint16_t button;
    int check;
    int result;
    uint8_t byte;
    std::vector<std::string> buttons;
  };
  const std::vector<std::string> ok{"OK"};
  const std::vector<std::string> yesNo{"はい", "いいえ"};
  const Case cases[] = {
      {0, 1, -1, 0, 7, ok},    {1, 1, 1, 0, 1, ok},    {1, 1, 0, 0, 0, ok},
      {2, 1, -1, 1, 7, yesNo}, {2, 2, -1, 0, 7, yesNo}, {3, 1, 1, 1, 1, yesNo}, {3, 2, 0, 0, 0, yesNo},
  };
  GameApplication app;
  RunWith(app, [&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " button " << c.button << " check " << c.check);
      dialogs_.Answer(c.button, c.check);
      uint8_t dontShow = 7;
      EXPECT_EQ(app.dialogs.ShowMessageDialog(Cp932("本文").c_str(), c.kind, &dontShow), c.result);
      EXPECT_EQ(dontShow, c.byte);
      const DialogRequest& shown = dialogs_.Transcript().back().request;
      EXPECT_EQ(shown.templateId, kMessageDialogTemplate + c.kind);
      EXPECT_EQ(Utf8(shown.caption), "COMMANDS");
      std::vector<std::string> buttons;
      for (const DialogControl& control : shown.controls) {
        if (control.kind == platform::DialogControlKind::Button) buttons.push_back(Utf8(control.text));
      }
      EXPECT_EQ(buttons, c.buttons);
      const DialogControl* check = shown.Find(kControlCheck);
      EXPECT_EQ(check != nullptr, c.kind == 1 || c.kind == 3);
      if (check) {
        EXPECT_EQ(Utf8(check->text), "今後、このメッセージを表示しない");
      }
    }
    const size_t shown = dialogs_.Transcript().size();
    EXPECT_EQ(app.dialogs.ShowMessageDialog(nullptr, 2), 0);
    EXPECT_EQ(app.dialogs.ShowMessageDialog("x", 4), 0);
    EXPECT_EQ(app.dialogs.ShowMessageDialogRecord(nullptr), 1);
    EXPECT_EQ(dialogs_.Transcript().size(), shown);
    MessageDialogRecord record;
    record.kind = 2;
    record.text = "q";
    record.caption = std::string("cap");
    dialogs_.Answer(1);
    EXPECT_EQ(app.dialogs.ShowMessageDialogRecord(&record), 0);
    EXPECT_EQ(record.result, 1);
    EXPECT_EQ(dialogs_.Transcript().back().request.caption, "cap");
  });
}

TEST_F(GameDialogsTest, FittedBoxesFollowTheirText) {
  GameApplication app;
  app.dialogs.SetMeasure(FixedMeasure);
  struct Case {
    const char* name;
    std::string text;
    bool fit;
    Rect box;
    Rect textRect;
    Rect yes;
    bool centred;
  };
  const Case cases[] = {
      // The template: text 260 x 36, buttons at 66 and 154.
      {"not fitted", "short", false, {0, 0, 300, 110}, {20, 20, 280, 56}, {66, 76, 146, 100}, false},
      {"one line", "short", true, {0, 0, 300, 110}, {20, 32, 280, 44}, {66, 76, 146, 100}, true},
      {"long line", std::string(70, 'w'), true, {0, 0, 460, 110}, {20, 32, 440, 44}, {146, 76, 226, 100}, true},
      {"many lines", "a\nb\nc\nd\ne", true, {0, 0, 300, 134}, {20, 20, 280, 80}, {66, 100, 146, 124}, false},
      // Widened to the widest fitted text, then wrapped to three lines.
      {"too long", std::string(200, 'w'), true, {0, 0, 600, 110}, {20, 20, 580, 56}, {216, 76, 296, 100}, false},
  };
  RunWith(app, [&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const DialogRequest layout = app.dialogs.MessageLayout(2, c.text, c.fit);
      EXPECT_EQ(layout.rect, c.box);
      const DialogControl* text = layout.Find(kControlText);
      EXPECT_EQ(text->rect, c.textRect);
      EXPECT_EQ(text->centredVertically, c.centred);
      EXPECT_EQ(layout.Find(kControlOk)->rect, c.yes);
      // The frame keeps its margin around the text, the No button its gap.
      EXPECT_EQ(layout.Find(kControlFrame)->rect.right, c.textRect.right + 10);
      EXPECT_EQ(layout.Find(kControlNo)->rect.left, c.yes.left + 88);
    }
  });
}

// A script's text may be huge (native 796 passes any): the box stops
// growing at what a screen shows, with the buttons still below the text.
TEST_F(GameDialogsTest, AHugeTextGrowsTheBoxOnlyToAScreensHeight) {
  GameApplication app;
  app.dialogs.SetMeasure(FixedMeasure);
  std::string lines;
  for (int i = 0; i < 20000; ++i) lines += "line\n";
  RunWith(app, [&] {
    for (const std::string& text : {lines, std::string(60000, 'w'), std::string(30000, '\x82')}) {
      const DialogRequest layout = app.dialogs.MessageLayout(2, text, true);
      EXPECT_LE(layout.rect.Height(), 480 + 110);
      EXPECT_LE(layout.rect.Width(), 600);
      EXPECT_GE(layout.Find(kControlOk)->rect.top, layout.Find(kControlText)->rect.bottom);
    }
  });
}

// The engine draws the dialog over the game screen: only the dialog's own
// area of the window changes while it is open, and it looks as it should
// (checked by eye once).
TEST_F(GameDialogsTest, AFittedQuestionIsDrawnOverTheGameScreen) {
  GameApplication app;
  RunWith(app, [&] {
    const platform::WindowId main = app.mainWindow.GetHandle();
    const auto* frame = backend().Frames().LastFrame(main);
    ASSERT_NE(frame, nullptr);
    const std::vector<uint32_t> before = frame->pixels;
    const int32_t width = frame->width;
    bool looked = false;
    dialogs_.whileOpen = [&](const DialogRequest& request) {
      looked = true;
      const auto* shown = backend().Frames().LastFrame(main);
      ASSERT_NE(shown, nullptr);
      ASSERT_EQ(shown->width, width);
      const Rect area = DrawnArea(main, request);
      EXPECT_EQ(shown->lastDirty, area);
      for (int32_t y = 0; y < shown->height; ++y) {
        for (int32_t x = 0; x < shown->width; ++x) {
          const bool inside = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
          if (inside) continue;
          ASSERT_EQ(shown->pixels[size_t(y) * width + x], before[size_t(y) * width + x]) << x << "," << y;
        }
      }
      Surface shot;
      TakeShown(main, area, shot);
      test::ExpectGolden(shot, "message_dialog_question", "game");
    };
    dialogs_.Answer(2, 1);
    uint8_t dontShow = 0;
    EXPECT_EQ(app.dialogs.ShowMessageDialog(Cp932("セーブしますか？").c_str(), 3, &dontShow), 0);
    EXPECT_TRUE(looked);
    EXPECT_EQ(dontShow, 1);
    dialogs_.whileOpen = nullptr;
    // Gone again: the game paints its screen once more.
    EXPECT_TRUE(backend().IsInvalid(main));
  });
}

// A question longer than the widest box wraps inside its text control, as
// the box's layout counted on: every line of it shows, down to the last,
// and no character is cut in two (checked by eye once).
TEST_F(GameDialogsTest, ALongQuestionIsWrappedWholeInItsBox) {
  const std::string question = Cp932(
      "「第三章　夜明けの駅」のセーブデータは、別の環境で作成された可能性があります。"
      "このまま読み込むと、一部の設定が初期状態に戻ります。音量や文字の速さは、読み込んだ後で設定画面から"
      "もう一度選び直してください。既読の印と選択肢の履歴はそのまま残りますので、続きからすぐに遊べます。"
      "本当によろしいですか？（最後まで読めますか）");
  GameApplication app;
  RunWith(app, [&] {
    const platform::WindowId main = app.mainWindow.GetHandle();
    bool looked = false;
    dialogs_.whileOpen = [&](const DialogRequest& request) {
      looked = true;
      const DialogControl* text = request.Find(kControlText);
      ASSERT_NE(text, nullptr);
      // The layout made the text control tall enough for the wrapped lines,
      // the last of them at its foot.
      ASSERT_GT(text->rect.Height(), 3 * DialogPainter::kFontPixels);
      const Rect area = DrawnArea(main, request);
      Surface shot;
      TakeShown(main, area, shot);
      // Ink on the text's last line: the question's end is there.
      const platform::Point client = DialogPainter::ClientOrigin();
      const int32_t lastTop = client.y + text->rect.bottom - DialogPainter::kFontPixels;
      int32_t ink = 0;
      for (int32_t y = lastTop; y < client.y + text->rect.bottom; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(shot.GetScanLine(y));
        for (int32_t x = client.x + text->rect.left; x < client.x + text->rect.right; ++x) {
          if ((row[x] & 0xFFFFFF) == 0) ++ink;
        }
      }
      EXPECT_GT(ink, 0) << "nothing drawn on the text's last line";
      test::ExpectGolden(shot, "message_dialog_long_question", "game");
    };
    dialogs_.Answer(1);
    EXPECT_EQ(app.dialogs.ShowMessageDialog(question.c_str(), 2), 1);
    EXPECT_TRUE(looked);
    dialogs_.whileOpen = nullptr;
  });
}

// A long Latin question wraps at the spaces between its words, as the
// box's layout measured it: no word is cut at a line's end, and the last
// line still shows (checked by eye once).
TEST_F(GameDialogsTest, ALatinQuestionBreaksBetweenItsWords) {
  const std::string question =
      "This saved game was written by another installation of the program, and loading it brings several "
      "settings back to their defaults. Do you really want to continue loading the chapter?";
  GameApplication app;
  RunWith(app, [&] {
    const platform::WindowId main = app.mainWindow.GetHandle();
    bool looked = false;
    dialogs_.whileOpen = [&](const DialogRequest& request) {
      looked = true;
      const DialogControl* text = request.Find(kControlText);
      ASSERT_NE(text, nullptr);
      ASSERT_GE(text->rect.Height(), 2 * DialogPainter::kFontPixels);
      const Rect area = DrawnArea(main, request);
      Surface shot;
      TakeShown(main, area, shot);
      // Ink on the text's second line: the words carried over are there.
      const platform::Point client = DialogPainter::ClientOrigin();
      const int32_t secondTop = client.y + text->rect.top + DialogPainter::kFontPixels;
      int32_t ink = 0;
      for (int32_t y = secondTop; y < secondTop + DialogPainter::kFontPixels; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(shot.GetScanLine(y));
        for (int32_t x = client.x + text->rect.left; x < client.x + text->rect.right; ++x) {
          if ((row[x] & 0xFFFFFF) == 0) ++ink;
        }
      }
      EXPECT_GT(ink, 0) << "nothing drawn on the text's second line";
      test::ExpectGolden(shot, "message_dialog_latin_question", "game");
    };
    dialogs_.Answer(1);
    EXPECT_EQ(app.dialogs.ShowMessageDialog(question.c_str(), 2), 1);
    EXPECT_TRUE(looked);
    dialogs_.whileOpen = nullptr;
  });
}

TEST_F(GameDialogsTest, TheBoxSitsOnItsOwnerAndTheCursorOnItsDefaultButton) {
  for (const bool glide : {true, false}) {
    SCOPED_TRACE(glide);
    GameApplication app;
    RunWith(app, [&] {
      app.centreCursorAfterModeChange = glide;
      // The dialog as drawn, frame and all, in the middle of the game's
      // picture (the client area, not the window with its menu bar).
      Rect client;
      app.GetClientScreenRect(client);
      const size_t moves = backend().CursorMoves().size();
      for (const int kind : {0, 2}) {
        app.dialogs.ShowMessageDialog("x", kind);
        const DialogRequest& shown = dialogs_.Transcript().back().request;
        EXPECT_EQ(shown.owner, app.mainWindow.GetHandle());
        const platform::Size frame = DialogPainter::FrameSize(platform::Size{shown.rect.Width(), shown.rect.Height()});
        const platform::Point origin = DialogPainter::ClientOrigin();
        EXPECT_EQ(shown.rect.left - origin.x, client.left + (client.Width() - frame.width) / 2);
        EXPECT_EQ(shown.rect.top - origin.y, client.top + (client.Height() - frame.height) / 2);
        if (!glide) continue;
        const Rect button = shown.Find(kControlOk)->rect;
        ASSERT_FALSE(backend().CursorMoves().empty());
        const platform::Point to = backend().CursorMoves().back();
        EXPECT_EQ(to.x, shown.rect.left + button.left + (kind == 2 ? 60 : 56));
        EXPECT_EQ(to.y, shown.rect.top + button.top + 8);
      }
      if (!glide) {
        EXPECT_EQ(backend().CursorMoves().size(), moves);
      }
    });
  }
}

// A worker asks through the main window: the real answer comes back; while
// another prompt runs, or without a window, nothing is shown and the answer
// is 0 (never a Yes the player did not give).
TEST_F(GameDialogsTest, OtherThreadsGetTheRealAnswerOrNone) {
  GameApplication app;
  RunWith(app, [&] {
    const auto askFromWorker = [&](uint8_t kind) {
      std::atomic<bool> done{false};
      uint8_t answer = 0xFF;
      std::thread worker([&] {
        answer = app.dialogs.SendMessageIfWindow(kind, "from the worker");
        done = true;
      });
      while (!done) {
        app.PumpMessages(true);
        backend().WaitMessage(2);
      }
      worker.join();
      return answer;
    };
    dialogs_.Answer(2);
    EXPECT_EQ(askFromWorker(2), 0);
    dialogs_.Answer(1);
    EXPECT_EQ(askFromWorker(2), 1);
    EXPECT_EQ(askFromWorker(0), 1);  // a notice that was shown
    EXPECT_EQ(dialogs_.Transcript().size(), 3u);

    // The version dialog is open when the request arrives.
    uint8_t whileModal = 0xFF;
    dialogs_.whileOpen = [&](const DialogRequest&) {
      dialogs_.whileOpen = nullptr;
      whileModal = askFromWorker(2);
    };
    app.windowCommands.OnMenuCommand(40004, 0);
    EXPECT_EQ(whileModal, 0);
    EXPECT_EQ(dialogs_.Transcript().size(), 4u);
    // A stray request message names no record the window sent.
    MessageDialogRecord stray;
    stray.kind = 2;
    stray.text = "stray";
    app.mainWindow.SendWindowMessage(platform::WM_APP_DIALOG_REQUEST, reinterpret_cast<uintptr_t>(&stray), 0);
    EXPECT_EQ(stray.result, 0);
    EXPECT_EQ(dialogs_.Transcript().size(), 4u);
  });
  EXPECT_EQ(app.dialogs.SendMessageIfWindow(2, "after the end"), 0);
}

TEST_F(GameDialogsTest, VersionLine) {
  EXPECT_EQ(GameDialogs::VersionLine(1, 0, 0), "Version 1.00");
  EXPECT_EQ(GameDialogs::VersionLine(2, 5, 0x0B), "Version 2.05b ");
}

TEST_F(GameDialogsTest, TheVersionDialogShowsCopiesAndSavesTheSystemInformation) {
  platform::RecordingDesktopShell shell;
  platform::ScopedDesktopShell scopedShell(shell);
  platform::ScriptedFileDialogs files;
  platform::ScopedFileDialogs scopedFiles(files);
  const std::string saved = (folder_ / "info.txt").string();
  files.QueueAnswer({true, *platform::ToInternalPath(saved), 1});
  GameApplication app;
  RunWith(app, [&] {
    AppSettings::AppConfigBlock& config = app.settings.blocks.appConfig;
    config[0] = 1;  // ask before the web page
    config[1] = 0;  // no system information yet
    dialogs_.Answer(kControlCheck, 1);  // the information appears
    dialogs_.Answer(kControlLink);      // the question about the page ...
    dialogs_.Answer(kControlOk, 1);     // ... Yes, and never ask again
    dialogs_.Answer(kControlCopy);
    dialogs_.Answer(kControlOk);        // the copy notice
    dialogs_.Answer(kControlSave);
    dialogs_.Answer(kControlOk);        // the dialog closes
    app.windowCommands.OnMenuCommand(40004, 0);
    EXPECT_EQ(config[1], 1);
    EXPECT_EQ(config[0], 0);
  });
  const auto& shown = dialogs_.Transcript();
  ASSERT_EQ(shown.size(), 7u);
  const DialogRequest& first = shown[0].request;
  EXPECT_EQ(first.templateId, kVersionDialogTemplate);
  EXPECT_EQ(Utf8(first.caption), "バージョン情報");
  EXPECT_NE(Utf8(first.Find(kControlText)->text).find("Version 1.00"), std::string::npos);
  EXPECT_FALSE(first.Find(kControlCheck)->checked);
  EXPECT_TRUE(first.Find(kControlFrame)->text.empty());
  const DialogRequest& filled = shown[1].request;
  EXPECT_TRUE(filled.Find(kControlCheck)->checked);
  const std::string info = filled.Find(kControlFrame)->text;
  EXPECT_NE(info.find("COMMANDS"), std::string::npos);
  EXPECT_EQ(Utf8(shown[2].request.Find(kControlText)->text), "「Ferrowick」のWebページを表示します。\nよろしいですか？");
  ASSERT_EQ(shell.Requests().size(), 1u);
  EXPECT_EQ(shell.Requests()[0].target, "https://example.invalid/");
  EXPECT_EQ(Utf8(shown[4].request.Find(kControlText)->text), "クリップボードにシステム情報をコピーしました。");
  EXPECT_EQ(platform::CurrentClipboard().GetText().value_or(""), info);
  ASSERT_EQ(files.Requests().size(), 1u);
  EXPECT_EQ(Utf8(files.Requests()[0].title), "ログを保存");
  EXPECT_EQ(Utf8(files.Requests()[0].proposedName), "「COMMANDS」システム情報.txt");
  std::ifstream in(saved, std::ios::binary);
  std::stringstream written;
  written << in.rdbuf();
  EXPECT_EQ(written.str(), info);
}

// The drawn dialogs, each request they were shown kept.
class RecordedDrawnDialogs final : public platform::DialogService {
 public:
  platform::DialogAnswer Show(const DialogRequest& request) override {
    shown.push_back(request);
    return drawn.Show(request);
  }
  DrawnDialogs drawn{true};
  std::vector<DialogRequest> shown;
};

// A window that notes the cursor shown whenever it is sent WM_USER: the
// drawn dialog delivers it in turn with the player's input.
class CursorProbe final : public platform::WindowClient {
 public:
  intptr_t WindowProcedure(platform::WindowId window, uint32_t message, uintptr_t wParam, intptr_t lParam) override {
    if (message == platform::WM_USER) seen.push_back(input->ShownCursor());
    return platform::CurrentBackend().DefWindowProc(window, message, wParam, lParam);
  }
  platform::HeadlessInput* input = nullptr;
  std::vector<uint32_t> seen;
};

// The version dialog drawn over the game and answered by the player's
// pointer: the pointing hand over the web link (and the game's cursor
// again off it), a click on "システム情報" fills the information box with
// the machine's description at once and keeps the dialog open, OK closes
// it, and application settings byte 1 keeps the box's state.
TEST_F(GameDialogsTest, APlayersClickOnTheSystemInformationBoxFillsItAndKeepsTheSetting) {
  platform::HeadlessInput input;
  input.AddResourceCursor(120);
  platform::ScopedInputSource useInput(input);
  RecordedDrawnDialogs drawn;
  platform::ScopedDialogs useDrawn(drawn);
  CursorProbe probe;
  probe.input = &input;
  std::vector<std::string> infoShown;
  GameApplication app;
  RunWith(app, [&] {
    platform::HeadlessBackend& machine = backend();
    app.settings.blocks.appConfig[1] = 0;
    machine.RegisterClass(platform::WindowClass{"CursorProbe"});
    platform::WindowCreateParams params;
    params.className = "CursorProbe";
    params.style = platform::WS_POPUP;
    params.width = 10;
    params.height = 10;
    params.client = &probe;
    const platform::WindowId probeWindow = machine.CreateWindow(params);
    const platform::WindowId game = app.mainWindow.GetHandle();
    // Where the dialog's client area lies: its frame centred on the game's
    // picture (the window's client area).
    platform::Rect picture;
    app.GetClientScreenRect(picture);
    const platform::Size frame = DialogPainter::FrameSize(platform::Size{400, 330});
    const platform::Point origin = DialogPainter::ClientOrigin();
    const platform::Point dialog{picture.left + (picture.Width() - frame.width) / 2 + origin.x,
                                 picture.top + (picture.Height() - frame.height) / 2 + origin.y};
    auto post = [&](uint32_t message, platform::Point inDialog) {
      const platform::Point client = machine.ScreenToClient(game, {dialog.x + inDialog.x, dialog.y + inDialog.y});
      machine.PostMessage(game, message, 0, intptr_t((uint32_t(client.y) << 16) | uint32_t(client.x & 0xFFFF)));
    };
    auto click = [&](platform::Point inDialog) {
      post(platform::WM_LBUTTONDOWN, inDialog);
      post(platform::WM_LBUTTONUP, inDialog);
    };
    post(platform::WM_MOUSEMOVE, {30, 262});  // over the web link
    machine.PostMessage(probeWindow, platform::WM_USER, 0, 0);
    post(platform::WM_MOUSEMOVE, {200, 150});  // over the information box
    machine.PostMessage(probeWindow, platform::WM_USER, 0, 0);
    click({25, 236});   // "システム情報"
    click({340, 302});  // OK
    app.windowCommands.OnMenuCommand(40004, 0);
    EXPECT_EQ(app.settings.blocks.appConfig[1], 1);
    machine.DestroyWindow(probeWindow);
  });
  ASSERT_EQ(probe.seen.size(), 2u);
  EXPECT_EQ(probe.seen[0], 0x10000u + 120);  // the hand
  EXPECT_NE(probe.seen[1], 0x10000u + 120);
  EXPECT_NE(input.ShownCursor(), 0x10000u + 120);
  // Shown twice: empty, then at once again with the description.
  ASSERT_EQ(drawn.shown.size(), 2u);
  EXPECT_FALSE(drawn.shown[0].Find(kControlCheck)->checked);
  EXPECT_TRUE(drawn.shown[0].Find(kControlFrame)->text.empty());
  EXPECT_TRUE(drawn.shown[1].Find(kControlCheck)->checked);
  const std::string info = Utf8(drawn.shown[1].Find(kControlFrame)->text);
  size_t at = 0;
  for (const char* piece : {"「COMMANDS」Version 1.00\r\n", "\r\n------ システム ------\r\nOS              : ",
                            "画面更新方法    : ", "------ ウィンドウモード ------\r\n", "------ CPU ------\r\nCPU情報    : ",
                            "----- DirectSound -----\r\nDirectSound状態 : ", "\r\n----- 入力デバイス -----\r\n入力検知方式    : Window Message\r\n",
                            "----- ドライブ情報 -----\r\n", "\r\n----- プロセス -----\r\n", "------ デバイス ------",
                            "\r\nSSE命令         : "}) {
    const size_t found = info.find(piece, at);
    EXPECT_NE(found, std::string::npos) << piece << "\n" << info;
    if (found != std::string::npos) at = found;
  }
  EXPECT_EQ(info.find("[ System ]"), std::string::npos);
  // The box's own faces: the information in the fixed-width gothic, the
  // title in the proportional mincho on its own ground; the hand over the
  // link.
  const platform::DialogControl& box = *drawn.shown[1].Find(kControlFrame);
  EXPECT_EQ(Utf8(box.font), "ＭＳ ゴシック");
  EXPECT_EQ(box.fontPixels, 12);
  const platform::DialogControl& title = *drawn.shown[1].Find(kControlText);
  EXPECT_EQ(Utf8(title.font), "ＭＳ Ｐ明朝");
  EXPECT_NE(title.background, 0u);
  EXPECT_EQ(drawn.shown[1].Find(kControlLink)->cursor, 120u);
}

}  // namespace
}  // namespace orrivel
