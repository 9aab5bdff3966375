// The game's one menu as the player sees it in both places it is shown:
// the bar of the window and the strip over the top of the picture in full
// screen. The scripts allow save, load and the return to title; the items
// are read from what the program draws (black text for an item that can be
// chosen, grey for a greyed one), in a window, in full screen and back, in
// a run that starts in either; and the return to title is chosen from the
// strip with the keys.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "RunningGame.h"
#include "elg/PngFile.h"
#include "game/DrawnMenuBar.h"
#include "game/GameMenu.h"
#include "platform/Backend.h"
#include "platform/ScriptedInput.h"
#include "platform/ScriptedRun.h"

namespace orrivel {
namespace {

using platform::Rect;
using platform::WindowMenuPicture;

// The scripts allow save (option 8), load (9) and the return to title (10).
constexpr const char* kStoryPageSwitches = R"(
scene MAIN
  native !SetAppOption @save @scratch
  native !SetAppOption @load @scratch
  native !SetAppOption @title @scratch
loop:
  yield
  jmp @loop
data
scratch: word 0
save: word 8 1
load: word 9 1
title: word 10 1
)";

// The bar's items and the rows of the "System" pop-up, by place.
enum BarItem : int32_t { kSystem = 0, kSettings = 1, kSave = 2, kLoad = 3, kQuit = 4 };
constexpr int32_t kTitleRow = 1;

constexpr uint32_t kTextBlack = 0x000000;
constexpr uint32_t kTextGrey = 0x808080;

// How the text inside a box of 0x00RRGGBB words is drawn: "enabled" in
// black, "greyed" in grey, else "unclear".
template <typename Pixel>
std::string DrawnState(const Rect& box, Pixel pixel) {
  size_t black = 0, grey = 0;
  for (int32_t y = box.top; y < box.bottom; ++y) {
    for (int32_t x = box.left; x < box.right; ++x) {
      const uint32_t rgb = pixel(x, y);
      black += rgb == kTextBlack ? 1 : 0;
      grey += rgb == kTextGrey ? 1 : 0;
    }
  }
  if (black > 0 && grey == 0) return "enabled";
  if (grey > 0 && black == 0) return "greyed";
  return "unclear";
}

class MenuStatesProgramTest : public testing::RunningGameTest {
 protected:
  // The menu as the main window showed it at each frame of `frames`, with
  // the screen mode then.
  struct Seen {
    WindowMenuPicture menu;
    uint8_t screenMode = 0;
  };

  void Play(GameApplication& app, const std::string& input, const std::vector<uint32_t>& frames) {
    WriteScripts(kStoryPageSwitches);
    std::vector<platform::ScriptedEvent> events;
    std::string error;
    ASSERT_TRUE(platform::ParseScriptedInput(input, events, &error)) << error;
    platform::ScriptedRun run(std::move(events), true, folder_.string());
    RunInput(app, run, [&] {
      for (uint32_t frame : frames) {
        if (frame != app.framesRun) continue;
        const WindowMenuPicture* shown =
            platform::CurrentBackend().ScreenPresenter().WindowMenu(app.mainWindow.GetHandle());
        seen_[frame] = Seen{shown ? *shown : WindowMenuPicture{}, app.screenMode};
      }
    });
  }

  // An item of the bar as it was drawn at a frame (also the strip's, in
  // full screen).
  std::string BarState(uint32_t frame, BarItem item) {
    const WindowMenuPicture& menu = seen_[frame].menu;
    if (!menu.HasBar()) return "no bar";
    const DrawnMenuBar::Layout layout = bar_.Arrange(GameMenu(), menu.barWidth, -1);
    return DrawnState(layout.items[size_t(item)], [&](int32_t x, int32_t y) {
      return menu.bar[size_t(y) * size_t(menu.barWidth) + size_t(x)] & 0xFFFFFF;
    });
  }
  uint8_t ModeAt(uint32_t frame) { return seen_[frame].screenMode; }

  // A row of the open "System" pop-up in a snapshot: over the picture in
  // full screen; in a window the bar above the picture is not in it.
  std::string PopupRowState(const std::string& shot, bool barAbove, int32_t row) {
    tools::PngPicture picture;
    std::string error;
    if (!tools::ReadPng((folder_ / (shot + ".png")).string(), &picture, &error)) return error;
    const DrawnMenuBar::Layout layout = bar_.Arrange(GameMenu(), int32_t(picture.width), kSystem);
    Rect box = layout.rows[size_t(row)];
    const int32_t above = barAbove ? DrawnMenuBar::kBarHeight : 0;
    box.top -= above;
    box.bottom -= above;
    if (box.top < 0 || box.right > int32_t(picture.width) || box.bottom > int32_t(picture.height)) {
      return "off the picture";
    }
    return DrawnState(box, [&](int32_t x, int32_t y) {
      const size_t at = size_t(y) * picture.width + size_t(x);
      const uint8_t* p = picture.indexed ? &picture.palette[size_t(picture.pixels[at]) * 4] : &picture.pixels[at * 4];
      return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    });
  }

  // A dialog after the first `from` asked the text.
  bool Asked(const char* text, size_t from) const {
    const std::vector<std::string> texts = dialogs_.Texts();
    for (size_t i = from; i < texts.size(); ++i) {
      if (texts[i].find(text) != std::string::npos) return true;
    }
    return false;
  }

  std::map<uint32_t, Seen> seen_;
  DrawnMenuBar bar_;
};

constexpr const char* kTitlePrompt = "タイトルに戻ります。";

// A run goes between a window and full screen (Alt+Enter; Esc leaves the
// menu that Alt's release opens in full screen). In each the bar, or the
// strip the pointer opened at the top edge, shows save and load enabled as
// the scripts left them, and the "System" pop-up opened with the keys
// shows the return to title enabled; from the strip the keys reach it and
// its question is asked.
TEST_F(MenuStatesProgramTest, TheStripAndTheWindowsBarShowTheOneMenusStates) {
  struct Read {
    uint32_t frame;
    uint8_t screenMode;
  };
  struct Popup {
    const char* shot;
    bool barAbove;
  };
  struct Case {
    const char* name;
    bool startInFullScreen;
    const char* input;
    std::vector<Read> reads;
    std::vector<Popup> popups;
  };
  const Case cases[] = {
      {"a window taken to full screen and back", false,
       "4 key Alt\n5 key Down\n7 snapshot window-popup\n8 key Escape\n9 key Escape\n"
       "14 key Alt+Enter\n18 key Escape\n19 key Escape\n30 move 300 0\n"
       "50 key Alt\n51 key Down\n53 snapshot strip-popup\n54 key Escape\n55 key Escape\n"
       "80 key Alt\n81 key M\n82 key T\n90 move 300 200\n"
       "100 key Alt+Enter\n120 quit\n",
       {{3, 2}, {45, 1}, {115, 2}},
       {{"window-popup", true}, {"strip-popup", false}}},
      {"a run started in full screen, then in a window", true,
       "3 move 300 0\n25 key Alt\n26 key Down\n28 snapshot strip-popup\n29 key Escape\n30 key Escape\n"
       "55 key Alt\n56 key M\n57 key T\n65 move 300 200\n"
       "80 key Alt+Enter\n95 key Alt\n96 key Down\n98 snapshot window-popup\n99 key Escape\n100 key Escape\n"
       "110 quit\n",
       {{20, 1}, {90, 2}},
       {{"strip-popup", false}, {"window-popup", true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    seen_.clear();
    const size_t asked = dialogs_.Texts().size();
    WriteSettings(5, 2, [&](AppSettings& settings) {
      settings.window[0] = c.startInFullScreen ? 1 : 2;
      settings.window[11] = 30;  // the pointer rests 30 ms on the top edge
    });
    dialogs_.Answer(2);  // No to the return to title
    GameApplication app;
    std::vector<uint32_t> frames;
    for (const Read& read : c.reads) frames.push_back(read.frame);
    Play(app, c.input, frames);
    for (const Read& read : c.reads) {
      SCOPED_TRACE(read.frame);
      if (ModeAt(read.frame) != read.screenMode) {
        ADD_FAILURE() << "in screen mode " << int(ModeAt(read.frame));
        continue;
      }
      EXPECT_EQ(BarState(read.frame, kSave), "enabled");
      EXPECT_EQ(BarState(read.frame, kLoad), "enabled");
      EXPECT_EQ(BarState(read.frame, kQuit), "enabled");
    }
    for (const Popup& popup : c.popups) {
      EXPECT_EQ(PopupRowState(popup.shot, popup.barAbove, kTitleRow), "enabled") << popup.shot;
    }
    EXPECT_TRUE(Asked(kTitlePrompt, asked));
  }
}

}  // namespace
}  // namespace orrivel
