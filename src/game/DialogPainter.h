#pragma once
// Draws the game's own dialogs: a dialog laid out as a platform dialog
// request (its caption, client size and controls) becomes one picture with
// a border and a caption bar around the client area, the controls drawn in
// the plain grey look of a system dialog with the dialogs' outline font.
// The picture holds everything the dialog shows, so what is drawn never
// leaves the dialog's own rectangle.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/DialogService.h"
#include "raster/Surface.h"

namespace orrivel {

class Font;

class DialogPainter {
 public:
  // Around the client area: a one-pixel border, and the caption bar above.
  static constexpr int32_t kBorder = 1;
  static constexpr int32_t kCaptionHeight = 20;
  static constexpr int32_t kFontPixels = 12;

  // With no font given, the dialog's own face (its request's font,
  // "ＭＳ Ｐゴシック" when it names none) at 12 pixels. Controls that name
  // a font of their own are drawn in it either way.
  explicit DialogPainter(Font* font = nullptr);
  ~DialogPainter();
  DialogPainter(const DialogPainter&) = delete;
  DialogPainter& operator=(const DialogPainter&) = delete;

  // The whole dialog's size for a client area.
  static constexpr platform::Size FrameSize(const platform::Size& client) {
    return platform::Size{client.width + 2 * kBorder, client.height + 2 * kBorder + kCaptionHeight};
  }
  // Where the client area starts inside the picture.
  static platform::Point ClientOrigin() { return {kBorder, kBorder + kCaptionHeight}; }

  // A slider's thumb: its centre runs from kThumbHalf pixels inside one end
  // of the control to the same inside the other.
  static constexpr int32_t kThumbHalf = 5;
  static int32_t SliderThumbX(const platform::DialogControl& slider);
  // The slider's value (0-maximum) for a point over it, to the nearest.
  static int32_t SliderValueAt(const platform::DialogControl& slider, platform::Point point);
  // A combo's open list: below the combo, above it when the client area
  // has no room below; the item at a point (-1 outside the list).
  static constexpr int32_t kListItemHeight = 16;
  static platform::Rect DropListRect(const platform::DialogRequest& request, const platform::DialogControl& combo);
  static int32_t DropListItemAt(const platform::DialogRequest& request, const platform::DialogControl& combo,
                                platform::Point point);

  // Multi-line edits and lists: their lines (an edit's text broken at its
  // line feeds, a list's items), how tall one is, how many the control
  // shows whole, where they are drawn, and the scroll bar at the right
  // edge when they do not all fit (an arrow button at each end, the thumb
  // between them).
  static constexpr int32_t kScrollBarWidth = 16;
  static std::vector<std::string> Lines(const platform::DialogControl& control);
  static int32_t LineHeight(const platform::DialogControl& control);
  static int32_t VisibleLines(const platform::DialogControl& control);
  static int32_t LineCount(const platform::DialogControl& control);
  static int32_t MaxScroll(const platform::DialogControl& control);
  static bool HasScrollBar(const platform::DialogControl& control);
  static platform::Rect LinesArea(const platform::DialogControl& control);
  static platform::Rect ScrollBarRect(const platform::DialogControl& control);
  static platform::Rect ScrollThumbRect(const platform::DialogControl& control);
  // The line under a point of the lines' area (may be past the last
  // line), -1 above the area.
  static int32_t LineAt(const platform::DialogControl& control, platform::Point point);
  // How wide a text is drawn in the control's font.
  int32_t MeasureText(const platform::DialogControl& control, const std::string& text);

  // Makes `picture` (32 bits, the frame's size) and draws the dialog into
  // it. False when the picture cannot be made.
  bool Paint(const platform::DialogRequest& request, Surface& picture);

 private:
  void DrawControl(Surface& picture, const platform::DialogControl& control, bool isDefault);
  void DrawFocus(Surface& picture, const platform::DialogControl& control);
  void DrawCaret(Surface& picture, const platform::DialogControl& edit);
  // A one-line edit's selected text.
  void DrawEditSelection(Surface& picture, const platform::DialogControl& edit);
  void DrawLines(Surface& picture, const platform::DialogControl& control);
  void DrawScrollBar(Surface& picture, const platform::DialogControl& control);
  void UseFontOf(const platform::DialogControl& control);
  void DrawDropList(Surface& picture, const platform::DialogRequest& request, const platform::DialogControl& combo);
  void DrawText(Surface& picture, const platform::Rect& box, const std::string& text, uint32_t rgb, bool centred,
                bool middle);
  int32_t TextWidth(const std::string& text);
  // The text as the boxes' one wrap (platform/TextWrap.h) breaks it in the active font for the box, one
  // line a line feed, as far as the box shows.
  std::string Wrapped(const std::string& text, const platform::Rect& box);
  // A face at a height, made on first use through the font mapping; null
  // when the face cannot be made.
  Font* FontFor(const std::string& face, int32_t pixels);

  Font* font_ = nullptr;
  bool fontGiven_ = false;
  // The dialog's font while a dialog is painted, and the font of the
  // control being drawn.
  Font* dialogFont_ = nullptr;
  Font* active_ = nullptr;
  std::map<std::pair<std::string, int32_t>, std::unique_ptr<Font>> faces_;
};

}  // namespace orrivel
