#pragma once
// The window's menu drawn by the program: a bar of the menu's top items in
// the plain grey look of the game's dialogs, above the window's picture (or
// over its top rows in full screen), and the pop-up of the item opened,
// dropped under it. Greyed items are drawn grey and never chosen.
//
// Track runs the menu loop: the player's keys and pointer on the window
// work the menu until an item is chosen or the menu is left. Keys: Left and
// Right move along the bar (an open pop-up follows), Down or Enter opens
// the pop-up, Up and Down move in it, Enter chooses, Esc closes the pop-up
// and then the menu, Alt or F10 pressed again leave it, and an item's
// underlined letter (with or without Alt) opens or chooses it. Pointer: a
// press on a bar item opens its pop-up, moving along the bar with a pop-up
// open opens the others, a release on an item chooses it, and a press
// anywhere else leaves the menu.
//
// The menu loop runs on the window thread; with the frames on the worker,
// the worker shows and hides the bar as the menu changes. The bar's state
// is kept under one lock, which the loop lets go while it waits.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Menu.h"
#include "platform/Presenter.h"
#include "platform/WindowSystem.h"
#include "raster/Surface.h"

namespace orrivel {

class Font;

class DrawnMenuBar {
 public:
  static constexpr int32_t kBarHeight = platform::kMenuBarHeight;
  static constexpr int32_t kRowHeight = 20;
  static constexpr int32_t kSeparatorHeight = 9;
  static constexpr int32_t kFontPixels = 12;

  DrawnMenuBar();
  ~DrawnMenuBar();
  DrawnMenuBar(const DrawnMenuBar&) = delete;
  DrawnMenuBar& operator=(const DrawnMenuBar&) = delete;

  // Where the parts lie, counted from the bar's top left: the bar's items,
  // and for the pop-up of top item `open` (-1: none) its rectangle and its
  // rows.
  struct Layout {
    std::vector<platform::Rect> items;
    platform::Rect popup;
    std::vector<platform::Rect> rows;
  };
  Layout Arrange(const platform::Menu& menu, int32_t width, int32_t open);

  // Shows the bar of the menu, as it stands now, in the window (`width`
  // pixels wide): above its picture, or over it. Shown again only when it
  // changed or the window lost it.
  void ShowBar(platform::WindowId window, const platform::Menu& menu, int32_t width, bool overPicture);
  // The window shows no menu any more.
  void HideBar(platform::WindowId window);

  // The menu loop over the window's menu; the command chosen, 0 for none.
  // A loop the pointer started begins with a press at `screenPoint` (on
  // the desktop); one the keyboard started with the first item selected,
  // or, for Alt and a letter pressed as one chord, as that letter would
  // in the menu (`letter`, the character): its item's pop-up opens or its
  // command is chosen, and with no item of that letter the loop ends.
  // `onIdle` runs while nothing waits (an input file's frames); true when
  // it did something. A machine without a display ends the loop when
  // nothing is left to work it.
  enum class Start : uint8_t { Keyboard, Pointer };
  uint32_t Track(platform::WindowId window, const platform::Menu& menu, int32_t width, bool overPicture,
                 Start start, platform::Point screenPoint, const std::function<bool()>& onIdle,
                 uint32_t letter = 0);

  bool Tracking() const { return tracking_; }

  // The lock over the bar's state, for a caller that must read the menu it
  // shows under it too (the strip's menu goes with the strip).
  std::recursive_mutex& StateLock() { return mutex_; }

 private:
  struct Shown {
    platform::WindowId window = platform::kNoWindow;
    int32_t width = 0;
    bool overPicture = false;
    std::vector<bool> states;
  };

  platform::WindowMenuPicture Paint(const platform::Menu& menu, int32_t width, bool overPicture);
  void PaintText(Surface& picture, const platform::Rect& box, const std::string& itemText, bool label, uint32_t rgb,
                 bool underline);
  int32_t TextWidth(const std::string& text);
  Font* MenuFont();
  void Present(platform::WindowId window, const platform::Menu& menu, int32_t width, bool overPicture);

  // The loop's answers to one message; true when the loop ends.
  bool OnKey(const platform::Menu& menu, uint32_t key, bool up);
  bool OnPointer(const platform::Menu& menu, platform::Point at, uint32_t message);
  bool Choose(const platform::MenuItem& item);
  void Open(const platform::Menu& menu, int32_t top, bool highlightFirst);
  int32_t NextRow(const platform::MenuItem& top, int32_t from, int step) const;

  std::recursive_mutex mutex_;
  std::unique_ptr<Font> font_;
  bool fontTried_ = false;
  Layout layout_;
  Shown shown_;
  std::atomic<bool> tracking_{false};
  int32_t selected_ = -1;     // the bar item selected, -1 none
  int32_t open_ = -1;         // the bar item whose pop-up is open, -1 none
  int32_t highlighted_ = -1;  // the pop-up's row, -1 none
  int32_t pressed_ = -1;      // a bar command item pressed by the pointer
  uint32_t chosen_ = 0;
};

}  // namespace orrivel
