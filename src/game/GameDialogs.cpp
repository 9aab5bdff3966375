/*
 * Builds, fits, places and shows the game's message dialogs and its version dialog. MessageLayout
 * lays out a request in client coordinates and can grow it to fit the text using measure_.
 * PlaceOnOwner then moves it into screen coordinates, and Show draws it in the DialogLayer while
 * the platform dialog service waits for the answer. Message dialogs called from another thread go
 * through SendMessageIfWindow: the address of a stack record is registered in sent_ only while the
 * main window handles it, and IsSentRecord checks incoming addresses against that set. The version
 * dialog shows itself again after each answering control.
 */
#include "game/GameDialogs.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "base/Cp932.h"
#include "base/FileDialog.h"
#include "base/SystemInfo.h"
#include "game/GameApplication.h"
#include "platform/Backend.h"
#include "platform/Clipboard.h"
#include "platform/DesktopShell.h"
#include "platform/FileSystem.h"
#include "platform/TextCodec.h"
#include "platform/TextWrap.h"
#include "text/OutlineFont.h"

namespace orrivel {

using platform::DialogAnswer;
using platform::DialogControl;
using platform::DialogControlKind;
using platform::DialogRequest;
using platform::Rect;
using platform::Size;
using platform::WindowId;

namespace {

// Written in UTF-8 like every literal here, and converted with Cp932 wherever it is used.
constexpr char kDialogFont[] = "ＭＳ Ｐゴシック";
// The version dialog's information box and title.
constexpr char kInfoFont[] = "ＭＳ ゴシック";
constexpr int32_t kInfoFontPixels = 12;
constexpr char kTitleFont[] = "ＭＳ Ｐ明朝";
constexpr int32_t kTitleFontPixels = 16;
constexpr uint32_t kTitleBrush = 0xFFFFFFFF;
// The pointing hand over the web link.
constexpr uint32_t kLinkCursor = 120;
// 9 points at the display's 96 pixels per inch.
constexpr int32_t kDialogFontPixels = 12;
// A fitted box grows to show a line this wide at most, then wraps.
constexpr int32_t kWidestFittedText = 560;
// A text of many lines (a script may pass tens of thousands) stops growing
// the box here.
constexpr int32_t kTallestFittedText = 480;
// Given to ReplaceFileContents when a saved system report replaces the chosen file.
constexpr char kInfoTempPrefix[] = "VQS";

// Dialog texts and font names go to the controls and to the measure in CP932, so each UTF-8
// literal passes through here.
std::string Cp932(const char* utf8) { return platform::Utf8ToCp932Lossy(utf8); }

DialogControl MakeControl(uint16_t id, DialogControlKind kind, Rect rect, std::string text = std::string()) {
  DialogControl control;
  control.id = id;
  control.kind = kind;
  control.rect = rect;
  control.text = std::move(text);
  return control;
}

void Offset(Rect& rect, int32_t dx, int32_t dy) {
  rect.left += dx;
  rect.right += dx;
  rect.top += dy;
  rect.bottom += dy;
}

// Kinds 2 and 3 get Yes and No buttons; kinds 0 and 1 get one OK button.
bool IsQuestion(int kind) { return kind == 2 || kind == 3; }
// Kinds 1 and 3 add the check box, which pushes the buttons 22 pixels lower.
bool HasCheckBox(int kind) { return kind == 1 || kind == 3; }

// The size of a CP932 text's lines, each wrapped at width (0: never) as a
// dialog's text control shows them.
Size WrappedSize(const std::string& text, int32_t wrapWidth, int32_t lineHeight, const platform::LineWidth& lineWidth) {
  // The width is that of the widest wrapped line, and the height counts every wrapped line at one
  // fixed line height.
  int32_t widest = 0;
  const std::vector<std::string> lines = platform::WrapText(text, wrapWidth, lineWidth);
  for (const std::string& line : lines) widest = std::max(widest, lineWidth(line));
  return Size{widest, int32_t(lines.size()) * lineHeight};
}

// The dialogs' font; without it a character is measured as half (single
// byte) or all of the font's height wide.
DialogTextMeasure OutlineMeasure() {
  // The lambda holds a shared reference to the font, so the font lives as long as any copy of the
  // measure; SetFont runs only once, here.
  auto font = std::make_shared<OutlineFont>();
  const bool made = font->SetFont(kDialogFontPixels, 0, 0, Cp932(kDialogFont).c_str()) == 0;
  return [font, made](const std::string& text, int32_t wrapWidth) {
    const auto width = [&](const std::string& line) -> int32_t {
      // Fallback measure: a two-byte CP932 character counts 12 pixels and a single byte 6, so "Aあ"
      // measures 6 + 12 = 18.
      if (!made) {
        int32_t w = 0;
        for (size_t i = 0; i < line.size(); i += cp932::CharLength(line, i)) {
          w += cp932::CharLength(line, i) == 2 ? kDialogFontPixels : kDialogFontPixels / 2;
        }
        return w;
      }
      Size size;
      font->MeasureText(line.c_str(), &size, nullptr, nullptr, false, nullptr);
      return size.width;
    };
    // The line height is always kDialogFontPixels, so one line measures 12 pixels high whether or
    // not the font was made.
    return WrappedSize(text, wrapWidth, kDialogFontPixels, width);
  };
}

}  // namespace

GameDialogs::GameDialogs(GameApplication& app) : app_(app) {}

std::string GameDialogs::VersionLine(uint8_t major, uint8_t minor, uint8_t build) {
  char text[48];
  // For example, 1 and 5 give "Version 1.05".
  std::snprintf(text, sizeof text, "Version %d.%02d", major, minor);
  std::string line = text;
  if (build != 0) {
    std::snprintf(text, sizeof text, "%x ", build);
    line += text;
  }
  return line;
}

DialogRequest GameDialogs::MessageLayout(int kind, const std::string& text, bool fit) {
  // The measure is made on first use unless SetMeasure already supplied one.
  if (!measure_) measure_ = OutlineMeasure();
  DialogRequest request;
  // For example, kind 3 gives template 109; kinds range over 106 to 109.
  request.templateId = uint16_t(kMessageDialogTemplate + kind);
  request.font = Cp932(kDialogFont);
  const bool check = HasCheckBox(kind);
  const int32_t buttonsTop = check ? 98 : 76;
  // Box height is 110 without the check box and 132 with it: the buttons' top plus 34.
  request.rect = Rect{0, 0, 300, buttonsTop + 34};
  request.controls.push_back(MakeControl(kControlFrame, DialogControlKind::Frame, Rect{10, 10, 290, 66}));
  request.controls.push_back(MakeControl(kControlText, DialogControlKind::Text, Rect{20, 20, 280, 56}, text));
  if (check) {
    request.controls.push_back(MakeControl(kControlCheck, DialogControlKind::CheckBox, Rect{20, 72, 280, 88},
                                       Cp932("今後、このメッセージを表示しない")));
  }
  if (IsQuestion(kind)) {
    request.controls.push_back(
        MakeControl(kControlOk, DialogControlKind::Button, Rect{66, buttonsTop, 146, buttonsTop + 24}, Cp932("はい")));
    request.controls.push_back(
        MakeControl(kControlNo, DialogControlKind::Button, Rect{154, buttonsTop, 234, buttonsTop + 24}, Cp932("いいえ")));
    // Closing or escaping a question answers No; a notice's only button takes that role.
    request.cancelButton = kControlNo;
    request.icon = platform::MessageBoxIcon::Question;
  } else {
    request.controls.push_back(
        MakeControl(kControlOk, DialogControlKind::Button, Rect{110, buttonsTop, 190, buttonsTop + 24}, "OK"));
    request.cancelButton = kControlOk;
    request.icon = platform::MessageBoxIcon::Exclamation;
  }
  // Unfitted dialogs keep the fixed layout, in which the text area is 260 by 36 pixels.
  if (!fit) return request;

  DialogControl& textControl = *request.Find(kControlText);
  const int32_t lineHeight = measure_("A", 0).height;
  // Widths beyond kWidestFittedText are capped, so longer lines wrap instead of widening the box
  // further.
  const int32_t wide = std::min(measure_(text, 0).width, kWidestFittedText);
  // A wider text widens the control, its frame and the box; the buttons
  // stay in the middle.
  if (const int32_t grow = wide - textControl.rect.Width(); grow > 0) {
    request.rect.right += grow;
    for (DialogControl& control : request.controls) {
      if (control.kind == DialogControlKind::Text || control.kind == DialogControlKind::Frame) {
        control.rect.right += grow;
      } else if (control.kind == DialogControlKind::Button) {
        Offset(control.rect, grow / 2, 0);
      }
    }
  }
  // Measured after any widening, so wrapping follows the control's final width.
  Size wrapped = measure_(text, textControl.rect.Width());
  // A taller text makes the box longer, up to what a screen shows (the
  // control cuts what is below); what is below the text moves down.
  wrapped.height = std::min(wrapped.height, kTallestFittedText);
  // With a 260-pixel control, five wrapped lines are 60 high, so grow = 60 - 36 = 24. The box,
  // frame and text grow 24 taller, and the check box and buttons move down 24.
  if (const int32_t grow = wrapped.height - textControl.rect.Height(); grow > 0) {
    request.rect.bottom += grow;
    for (DialogControl& control : request.controls) {
      if (control.kind == DialogControlKind::Text || control.kind == DialogControlKind::Frame) {
        control.rect.bottom += grow;
      } else {
        Offset(control.rect, 0, grow);
      }
    }
  }
  // One line sits in the middle of the control.
  if (wrapped.height <= lineHeight) {
    textControl.centredVertically = true;
    const int32_t top = textControl.rect.top + (textControl.rect.Height() - lineHeight) / 2;
    textControl.rect.top = top;
    textControl.rect.bottom = top + lineHeight;
  }
  return request;
}

void GameDialogs::PlaceOnOwner(DialogRequest& request) {
  // The dialog as drawn, its caption bar and border around the client
  // area, is centred as any window of the game is.
  const platform::Size client{request.rect.Width(), request.rect.Height()};
  // The layout's rect starts at 0,0 and holds only the client size; the frame size adds the
  // caption and border before centring.
  const Rect frame = app_.CentredOnOwner(request.owner, DialogPainter::FrameSize(client));
  const platform::Point origin = DialogPainter::ClientOrigin();
  // The result is the client area in screen coordinates, which MoveCursorToDefault and the dialog
  // service take.
  request.rect = Rect{frame.left + origin.x, frame.top + origin.y, frame.left + origin.x + client.width,
                      frame.top + origin.y + client.height};
}

void GameDialogs::MoveCursorToDefault(const DialogRequest& request, bool question) {
  // Runs only after PlaceOnOwner, because the button's position is offset from the placed rect.
  if (!app_.centreCursorAfterModeChange) return;
  const DialogControl* button = request.Find(kControlOk);
  if (button == nullptr) return;
  platform::CurrentBackend().SetCursorPos(platform::Point{
      request.rect.left + button->rect.left + (question ? 60 : 56), request.rect.top + button->rect.top + 8});
}

DialogLayer& GameDialogs::Layer() {
  // Made lazily, and kept for later dialogs once made.
  if (!layer_) layer_.emplace();
  return *layer_;
}

DialogAnswer GameDialogs::Show(const DialogRequest& request) {
  // A dialog opened inside another modal state keeps that state's pause.
  const bool enter = !app_.modalBoxOpen;
  // Only the outermost dialog enters the modal state and leaves it again, so nested dialogs do not
  // end their caller's pause.
  if (enter) app_.EnterModalState();
  // The engine draws the dialog over the game screen; the service in use
  // takes the answer. The window's menu bar shows first: before the first
  // frame nothing has shown it, and the window would show the dialog's
  // picture in its middle, half a bar above the client area where the
  // player's clicks are counted.
  app_.windowCommands.RefreshMenuBar();
  Layer().Show(request);
  const DialogAnswer answer = platform::CurrentDialogs().Show(request);
  // The layer hides only after the service has returned its answer.
  Layer().Hide();
  if (enter) app_.LeaveModalState();
  return answer;
}

int GameDialogs::ShowMessageDialog(const char* text, int kind, uint8_t* dontShowAgain, const char* caption, bool fit,
                                   WindowId owner) {
  // Kinds outside 0 to 3 and a null text return before anything is shown, and the check box byte
  // is left untouched.
  if (text == nullptr || kind < 0 || kind > 3) return 0;
  DialogRequest request = MessageLayout(kind, text, fit);
  if (owner == platform::kNoWindow) {
    owner = app_.mainWindow.IsValid() ? app_.mainWindow.GetHandle() : platform::kDesktopWindow;
  }
  request.owner = owner;
  // Caption order: the one given, else the game title, else an empty string.
  const char* title = caption ? caption : app_.GetTitle();
  request.caption = title ? title : "";
  PlaceOnOwner(request);
  // The box starts with its check box off, and so does the byte.
  if (HasCheckBox(kind) && dontShowAgain != nullptr) *dontShowAgain = 0;
  MoveCursorToDefault(request, IsQuestion(kind));
  const DialogAnswer answer = Show(request);
  if (HasCheckBox(kind) && dontShowAgain != nullptr) *dontShowAgain = answer.checked ? 1 : 0;
  // Notices always return 0, whichever button closed them.
  if (!IsQuestion(kind)) return 0;
  return answer.button == kControlOk ? 1 : 0;
}

int GameDialogs::ShowMessageDialogRecord(MessageDialogRecord* record) {
  if (record == nullptr) return 1;
  const char* caption = record->caption ? record->caption->c_str() : nullptr;
  const int answer = ShowMessageDialog(record->text.c_str(), record->kind, record->dontShowAgain, caption, record->fit);
  // A notice that was shown counts as answered with OK.
  record->result = IsQuestion(record->kind) ? uint8_t(answer) : uint8_t(record->kind <= 1 ? 1 : 0);
  return 0;
}

bool GameDialogs::IsSentRecord(const MessageDialogRecord* record) {
  // Takes the same lock the sender uses, since the sender registers and removes records on another
  // thread.
  std::lock_guard hold(sentLock_);
  return sent_.count(record) != 0;
}

uint8_t GameDialogs::SendMessageIfWindow(uint8_t kind, const std::string& text, const char* caption,
                                         uint8_t* dontShowAgain, bool fit) {
  // With no main window the record is never built, and 0 comes back.
  if (!app_.mainWindow.IsValid()) return 0;
  MessageDialogRecord record;
  record.kind = kind;
  record.text = text;
  if (caption) record.caption = std::string(caption);
  record.dontShowAgain = dontShowAgain;
  record.fit = fit;
  {
    std::lock_guard hold(sentLock_);
    // Registered before the message is sent, so the window's IsSentRecord check accepts this stack
    // address. It is erased after the send returns, before the record goes out of scope.
    sent_.insert(&record);
  }
  // Painting stays off for the duration of the send and is turned back on afterwards.
  app_.canPaint = false;
  app_.mainWindow.SendWindowMessage(platform::WM_APP_DIALOG_REQUEST, reinterpret_cast<uintptr_t>(&record), 0);
  app_.canPaint = true;
  {
    std::lock_guard hold(sentLock_);
    sent_.erase(&record);
  }
  // If the window did not show the dialog, result is still the record's default of 0.
  return record.result;
}

std::string GameDialogs::SystemInformationText() {
  AppInformation info;
  const char* title = app_.GetTitle();
  info.title = title ? title : "";
  info.major = app_.versionMajor;
  info.minor = app_.versionMinor;
  info.revision = app_.versionLetter;
  // Only entries 1 and 2 of appInfo go into the report, and only those that are set; entry 3 is
  // the link address.
  for (size_t i = 1; i <= 2; ++i) {
    if (app_.appInfo[i]) info.lines.push_back(*app_.appInfo[i]);
  }
  InfoTextSettings settings;
  settings.highResolutionTimer = app_.settings.blocks.boot[2] != 0;
  settings.frameSkip = app_.settings.blocks.boot[5] != 0;
  settings.soundActive = app_.soundOutputCode == kSoundDeviceOk;
  std::string text;
  app_.systemInfo.FillText(text, app_.measureCpuClock != 0, info, settings);
  return text;
}

DialogRequest GameDialogs::VersionLayout(bool systemInfo, const std::string& info) {
  DialogRequest request;
  request.templateId = kVersionDialogTemplate;
  request.font = Cp932(kDialogFont);
  request.caption = Cp932("バージョン情報");
  request.rect = Rect{0, 0, 400, 330};
  const char* title = app_.GetTitle();
  DialogControl heading = MakeControl(
      kControlText, DialogControlKind::Text, Rect{20, 14, 380, 40},
      std::string(title ? title : "") + "  " + VersionLine(app_.versionMajor, app_.versionMinor, app_.versionLetter));
  heading.font = Cp932(kTitleFont);
  heading.fontPixels = kTitleFontPixels;
  heading.background = kTitleBrush;
  heading.centredVertically = true;
  request.controls.push_back(heading);
  DialogControl edit = MakeControl(kControlFrame, DialogControlKind::Edit, Rect{20, 48, 380, 220}, info);
  edit.font = Cp932(kInfoFont);
  edit.fontPixels = kInfoFontPixels;
  edit.readOnly = true;
  // The whole report is there to read, scroll, select and copy.
  edit.multiLine = true;
  request.controls.push_back(edit);
  // The box fills or empties the information at once: its click answers.
  DialogControl check =
      MakeControl(kControlCheck, DialogControlKind::CheckBox, Rect{20, 228, 160, 244}, Cp932("システム情報"));
  check.checked = systemInfo;
  // Ticking the box ends Show at once, so ShowVersionDialog can rebuild the report and open the
  // dialog again.
  check.answers = true;
  request.controls.push_back(check);
  request.controls.push_back(
      MakeControl(kControlDetail, DialogControlKind::Text, Rect{164, 228, 380, 244}, Cp932("詳細な情報を取得する")));
  // With no address set, the link shows an empty text.
  const std::string address = app_.appInfo[3].value_or(std::string());
  DialogControl link = MakeControl(kControlLink, DialogControlKind::Link, Rect{20, 254, 380, 270}, address);
  link.cursor = kLinkCursor;
  request.controls.push_back(link);
  request.controls.push_back(MakeControl(kControlCopy, DialogControlKind::Button, Rect{20, 290, 120, 314}, Cp932("コピー")));
  request.controls.push_back(MakeControl(kControlSave, DialogControlKind::Button, Rect{128, 290, 228, 314}, Cp932("保存")));
  request.controls.push_back(MakeControl(kControlOk, DialogControlKind::Button, Rect{300, 290, 380, 314}, "OK"));
  request.icon = platform::MessageBoxIcon::Information;
  return request;
}

void GameDialogs::AskBeforeWebPage(bool& open) {
  // The page opens without a question when the ask byte is 0.
  open = true;
  uint8_t& ask = app_.settings.blocks.appConfig[0];
  if (ask == 0) return;
  uint8_t dontAsk = 0;
  open = ShowMessageDialog(Cp932("「Ferrowick」のWebページを表示します。\nよろしいですか？").c_str(), 3, &dontAsk) == 1;
  // Ticking the check box clears the setting, so later link clicks open the page without asking.
  if (dontAsk != 0) ask = 0;
}

void GameDialogs::SaveSystemInformation(const std::string& info) {
  const char* title = app_.GetTitle();
  std::vector<char> file(kDialogPathRoom, '\0');
  std::vector<char> fileTitle(kDialogTitleRoom, '\0');
  const std::string proposed = Cp932("「") + (title ? title : "") + Cp932("」システム情報.txt");
  // Copies at most one byte fewer than the buffer holds, so the zero-filled buffer always keeps
  // its terminator.
  std::copy_n(proposed.begin(), std::min(proposed.size(), file.size() - 1), file.begin());
  std::vector<char> documents(kDialogPathRoom, '\0');
  // If the folder is not found the start directory is left empty.
  if (!GetSpecialFolderPath(documents.data(), 0x05)) documents[0] = '\0';
  std::string filter = Cp932("システム情報ファイル(*.TXT)") + "\t*.TXT\t";
  std::vector<char> filterBuffer(filter.begin(), filter.end());
  // The filter gets an explicit trailing NUL, since the vector copy leaves it out.
  filterBuffer.push_back('\0');
  FileDialog dialog;
  if (dialog.ShowSaveFileDialog(app_.mainWindow.GetHandle(), Cp932("ログを保存").c_str(), file.data(),
                                fileTitle.data(), documents.data(), filterBuffer.data(), "txt") == 0) {
    return;
  }
  const auto* bytes = reinterpret_cast<const uint8_t*>(info.data());
  platform::ReplaceFileContents(file.data(), {bytes, info.size()}, kInfoTempPrefix);
}

void GameDialogs::ShowVersionDialog() {
  uint8_t& systemInfoByte = app_.settings.blocks.appConfig[1];
  bool systemInfo = systemInfoByte != 0;
  // The report is built only while the check box is on; otherwise the box is empty.
  std::string info = systemInfo ? SystemInformationText() : std::string();
  for (;;) {
    // Every answer closes the dialog, so it is laid out and placed again on each turn of the loop,
    // with the current check state and report.
    DialogRequest request = VersionLayout(systemInfo, info);
    request.owner = app_.mainWindow.IsValid() ? app_.mainWindow.GetHandle() : platform::kDesktopWindow;
    PlaceOnOwner(request);
    const DialogAnswer answer = Show(request);
    switch (answer.button) {
      case kControlCheck:
        // setsCheck tells whether the answer carries the box's state; without it the state flips.
        systemInfo = answer.setsCheck ? answer.checked : !systemInfo;
        // The new state is also written to the settings byte, so the next opening starts with it.
        systemInfoByte = systemInfo ? 1 : 0;
        info = systemInfo ? SystemInformationText() : std::string();
        break;
      case kControlLink: {
        bool open = false;
        AskBeforeWebPage(open);
        if (!open) break;
        platform::CurrentDesktopShell().Open(app_.appInfo[3].value_or(std::string()));
        // In full screen the page would open behind the game.
        if (app_.screenMode == 1) return;
        break;
      }
      case kControlCopy:
        platform::CurrentClipboard().SetText(info);
        ShowMessageDialog(Cp932("クリップボードにシステム情報をコピーしました。").c_str(), 0);
        break;
      case kControlSave:
        SaveSystemInformation(info);
        break;
      default:
        // OK, and any other answer, including a cancel, ends the dialog.
        return;
    }
  }
}

}  // namespace orrivel
