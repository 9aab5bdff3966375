/*
 * Paints a platform dialog request into a surface and supplies the geometry the rest of the dialog
 * code uses for hit-testing against the same layout: slider thumb and value, lines and scrolling
 * of multi-line edits and lists, scroll bar parts, and a combo's drop list. Paint draws the frame
 * and caption bar, then each control into a surface the size of the client area, then the open
 * drop list over everything, and copies that surface in at ClientOrigin. Fonts are cached per face
 * and pixel size in faces_. All measuring and drawing goes through active_, which UseFontOf
 * switches for each control, so a width is only right after the matching UseFontOf call.
 */
#include "game/DialogPainter.h"

#include <algorithm>

#include "platform/TextCodec.h"
#include "platform/TextWrap.h"
#include "text/OutlineFont.h"

namespace orrivel {

using platform::DialogControl;
using platform::DialogControlKind;
using platform::DialogRequest;
using platform::Point;

namespace {

// Surface colours are opaque ARGB; the *Rgb values below are plain 24-bit because DrawText splits
// them into the font's red, green and blue.
constexpr uint32_t kFace = 0xFFD4D0C8;       // dialog background
constexpr uint32_t kLight = 0xFFFFFFFF;      // raised edges
constexpr uint32_t kShadow = 0xFF808080;     // sunken edges
constexpr uint32_t kDark = 0xFF404040;       // outer shadows
constexpr uint32_t kWindow = 0xFFFFFFFF;     // edits, lists
constexpr uint32_t kCaption = 0xFF0A246A;    // the caption bar
constexpr uint32_t kFocus = 0xFF316AC5;      // the focused edit's edge
constexpr uint32_t kTextRgb = 0x000000;
constexpr uint32_t kGreyTextRgb = 0x808080;
constexpr uint32_t kLinkRgb = 0x0000FF;
constexpr uint32_t kCaptionTextRgb = 0xFFFFFF;
// RadioMark's row table has exactly kMarkSize entries, so changing this size means changing that
// table too.
constexpr int32_t kMarkSize = 13;  // check box and radio mark
constexpr int32_t kMarkGap = 5;
constexpr char kDefaultFace[] = "ＭＳ Ｐゴシック";

// Empty rectangles are skipped, so callers may pass shapes that collapse to nothing on small
// controls.
void Fill(Surface& s, const Rect& r, uint32_t argb) {
  if (r.IsEmpty()) return;
  s.FillBox(r.left, r.top, r.Width(), r.Height(), argb);
}

// A rectangle's outline, one pixel wide: top and left in one colour,
// bottom and right in the other.
void Edge(Surface& s, const Rect& r, uint32_t topLeft, uint32_t bottomRight) {
  // Below 2x2 nothing is drawn. The bottom and right strokes are drawn last and own the top-right
  // and bottom-left corner pixels.
  if (r.Width() < 2 || r.Height() < 2) return;
  Fill(s, Rect{r.left, r.top, r.right - 1, r.top + 1}, topLeft);
  Fill(s, Rect{r.left, r.top, r.left + 1, r.bottom - 1}, topLeft);
  Fill(s, Rect{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
  Fill(s, Rect{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
}

Rect Inset(const Rect& r, int32_t by) { return Rect{r.left + by, r.top + by, r.right - by, r.bottom - by}; }

// Two one-pixel rings, light and dark outside and face and shadow inside, give a two-pixel raised
// bevel.
void Raised(Surface& s, const Rect& r) {
  Edge(s, r, kLight, kDark);
  Edge(s, Inset(r, 1), kFace, kShadow);
}

// The fill comes first so the two sunken rings overwrite its outer two pixels.
void Sunken(Surface& s, const Rect& r, uint32_t inside) {
  Fill(s, r, inside);
  Edge(s, r, kShadow, kLight);
  Edge(s, Inset(r, 1), kDark, kFace);
}

// The square before a check box's or radio's text, vertically centred.
Rect MarkBox(const Rect& control) {
  // For a control 20 high the mark starts (20-13)/2 = 3 pixels down; a control lower than the mark
  // keeps it at its top, and it overhangs the bottom.
  const int32_t top = control.top + std::max(0, (control.Height() - kMarkSize) / 2);
  return Rect{control.left, top, control.left + kMarkSize, top + kMarkSize};
}

// The text starts kMarkSize + kMarkGap = 18 pixels after the control's left edge.
Rect AfterMark(const Rect& control) {
  return Rect{control.left + kMarkSize + kMarkGap, control.top, control.right, control.bottom};
}

void Tick(Surface& s, const Rect& box, uint32_t argb) {
  // A tick of three-pixel strokes: down to the bottom left, up to the right.
  const int32_t x = box.left + 3, y = box.top + 5;
  // With the box at 0,0 the strokes start at x=3,y=5: the falling columns x=3..5 go one row lower
  // each, then the rising columns x=6..9 go one row higher each.
  for (int32_t i = 0; i < 3; ++i) Fill(s, Rect{x + i, y + i, x + i + 1, y + i + 3}, argb);
  for (int32_t i = 0; i < 4; ++i) Fill(s, Rect{x + 3 + i, y + 1 - i, x + 4 + i, y + 4 - i}, argb);
}

// A round-looking radio mark made of rows, and its dot.
void RadioMark(Surface& s, const Rect& box, bool chosen, uint32_t inside) {
  // Each entry is how far that row is inset from both sides; the top and bottom rows span 13 - 8 =
  // 5 pixels.
  static constexpr int32_t kRows[kMarkSize] = {4, 2, 1, 1, 0, 0, 0, 0, 0, 1, 1, 2, 4};
  for (int32_t row = 0; row < kMarkSize; ++row) {
    const int32_t in = kRows[row];
    // Rows 0 to 5 take the shadow colour and rows 6 to 12 the light one, so the mark looks sunken
    // like a check box.
    const uint32_t rim = row < kMarkSize / 2 ? kShadow : kLight;
    Fill(s, Rect{box.left + in, box.top + row, box.right - in, box.top + row + 1}, rim);
    // The first and last rows are rim only; the inner rows are filled one pixel inside the rim so
    // one rim pixel stays at each end.
    if (row > 0 && row < kMarkSize - 1) {
      Fill(s, Rect{box.left + in + 1, box.top + row, box.right - in - 1, box.top + row + 1}, inside);
    }
  }
  // The dot is 13 - 8 = 5 pixels square, in the middle of the mark.
  if (chosen) Fill(s, Rect{box.left + 4, box.top + 4, box.right - 4, box.bottom - 4}, 0xFF000000);
}

// The focus mark: a dotted outline, every other pixel.
void Dotted(Surface& s, const Rect& r) {
  if (r.Width() < 2 || r.Height() < 2) return;
  constexpr uint32_t kDot = 0xFF000000;
  for (int32_t x = r.left; x < r.right; x += 2) {
    Fill(s, Rect{x, r.top, x + 1, r.top + 1}, kDot);
    Fill(s, Rect{x, r.bottom - 1, x + 1, r.bottom}, kDot);
  }
  for (int32_t y = r.top; y < r.bottom; y += 2) {
    Fill(s, Rect{r.left, y, r.left + 1, y + 1}, kDot);
    Fill(s, Rect{r.right - 1, y, r.right, y + 1}, kDot);
  }
}

// Where an edit's text starts, and whether it sits in the middle.
Rect EditTextBox(const Rect& r) { return Rect{r.left + 4, r.top + 2, r.right - 2, r.bottom - 2}; }
// Edits no taller than one line plus 10 pixels centre their text vertically; taller ones put it at
// the top.
bool EditTextCentred(const Rect& r) { return r.Height() <= DialogPainter::kFontPixels + 10; }
// The top of a one-line edit's caret and selection.
int32_t EditLineTop(const Rect& r) {
  const Rect box = EditTextBox(r);
  // For an edit exactly kFontPixels + 10 high the text box is kFontPixels + 6 high, so the line
  // starts (6 - 2) / 2 = 2 pixels below its top.
  return EditTextCentred(r) ? box.top + std::max(0, (box.Height() - DialogPainter::kFontPixels - 2) / 2) : box.top;
}

// The up or down arrow of a scroll bar's button.
void ScrollArrow(Surface& s, const Rect& button, bool up) {
  // The up arrow's point is its first row and the down arrow's its last; the -2 and -1 offsets
  // centre the four rows in the button.
  const int32_t cx = (button.left + button.right) / 2, cy = (button.top + button.bottom) / 2 + (up ? -2 : -1);
  for (int32_t row = 0; row < 4; ++row) {
    const int32_t half = up ? row : 3 - row;
    Fill(s, Rect{cx - half, cy + row, cx + half + 1, cy + row + 1}, 0xFF000000);
  }
}

// A combo's arrow button at its right end.
Rect ComboArrow(const Rect& r) {
  // The arrow button is a square of the combo's height less 4, inset 2 pixels from the right, top
  // and bottom; a combo 24 high gets a 20-pixel button.
  const int32_t side = std::max(0, r.Height() - 4);
  return Rect{r.right - 2 - side, r.top + 2, r.right - 2, r.bottom - 2};
}

}  // namespace

// The thumb's centre travels `span` pixels from left + kThumbHalf. The value is clamped to
// 0..maximum, a maximum of 0 or less keeps the thumb at the left, and the product runs in 64 bits
// so large maximums cannot overflow.
int32_t DialogPainter::SliderThumbX(const DialogControl& slider) {
  const Rect& r = slider.rect;
  const int32_t span = std::max(0, r.Width() - 2 * kThumbHalf - 1);
  const int32_t value = std::clamp(slider.value, 0, std::max(0, slider.maximum));
  return r.left + kThumbHalf + (slider.maximum > 0 ? int32_t(int64_t(span) * value / slider.maximum) : 0);
}

// Rounds to the nearest value: with a span of 100, a maximum of 10 and a point 46 pixels along,
// (460 + 50) / 100 = 5. Points beyond either end of the track clamp to 0 or maximum.
int32_t DialogPainter::SliderValueAt(const DialogControl& slider, Point point) {
  const int32_t span = slider.rect.Width() - 2 * kThumbHalf - 1;
  if (span <= 0 || slider.maximum <= 0) return 0;
  const int32_t along = std::clamp(point.x - slider.rect.left - kThumbHalf, 0, span);
  return int32_t((int64_t(along) * slider.maximum + span / 2) / span);
}

std::vector<std::string> DialogPainter::Lines(const DialogControl& control) {
  // A list's lines are its items; an edit's are its text split at its line ends.
  if (control.kind == DialogControlKind::List) return control.items;
  std::vector<std::string> lines;
  for (const auto& [start, length] : platform::TextLineSpans(control.text)) {
    lines.push_back(control.text.substr(start, length));
  }
  return lines;
}

int32_t DialogPainter::LineHeight(const DialogControl& control) {
  return (control.fontPixels > 0 ? control.fontPixels : kFontPixels) + 2;
}

int32_t DialogPainter::LineCount(const DialogControl& control) {
  if (control.kind == DialogControlKind::List) return int32_t(control.items.size());
  // Counts line feeds plus one instead of calling TextLineSpans, and DrawLines indexes those spans
  // by this count, so both must yield one line per line feed plus one.
  return int32_t(std::count(control.text.begin(), control.text.end(), '\n')) + 1;
}

int32_t DialogPainter::VisibleLines(const DialogControl& control) {
  // 4 pixels go to the sunken border above and below; at least one line counts as visible even in
  // a control too low for one.
  return std::max(1, (control.rect.Height() - 4) / LineHeight(control));
}

int32_t DialogPainter::MaxScroll(const DialogControl& control) {
  return std::max(0, LineCount(control) - VisibleLines(control));
}

// The bar exists only while lines overflow, and its presence also narrows LinesArea.
bool DialogPainter::HasScrollBar(const DialogControl& control) { return MaxScroll(control) > 0; }

Rect DialogPainter::LinesArea(const DialogControl& control) {
  const Rect& r = control.rect;
  return Rect{r.left + 2, r.top + 2, r.right - 2 - (HasScrollBar(control) ? kScrollBarWidth : 0), r.bottom - 2};
}

Rect DialogPainter::ScrollBarRect(const DialogControl& control) {
  const Rect& r = control.rect;
  // Computed even when the control has no bar; callers check HasScrollBar first.
  return Rect{r.right - 2 - kScrollBarWidth, r.top + 2, r.right - 2, r.bottom - 2};
}

Rect DialogPainter::ScrollThumbRect(const DialogControl& control) {
  const Rect bar = ScrollBarRect(control);
  // The track is the bar less its two square arrow buttons.
  const int32_t track = std::max(0, bar.Height() - 2 * kScrollBarWidth);
  const int32_t count = std::max(1, LineCount(control));
  // The thumb is sized by the visible share of the lines, at least 8 pixels and at most the track:
  // a 100-pixel track showing 4 of 10 lines gets 40. At scroll 3 of 6 it sits (100 - 40) * 3 / 6 =
  // 30 pixels below the up button.
  const int32_t size = std::min(track, std::max(8, int32_t(int64_t(track) * VisibleLines(control) / count)));
  const int32_t most = MaxScroll(control);
  const int32_t scroll = std::clamp(control.scroll, 0, most);
  const int32_t top = bar.top + kScrollBarWidth + (most > 0 ? int32_t(int64_t(track - size) * scroll / most) : 0);
  return Rect{bar.left, top, bar.right, top + size};
}

int32_t DialogPainter::LineAt(const DialogControl& control, Point point) {
  const Rect area = LinesArea(control);
  if (point.y < area.top) return -1;
  // Points above the lines give -1; points below the last line give an index past the line count,
  // so callers must check it.
  return std::max(0, control.scroll) + (point.y - area.top) / LineHeight(control);
}

void DialogPainter::UseFontOf(const DialogControl& control) {
  // Starting from the dialog's font each time keeps a previous control's own font from carrying
  // over; a face that cannot be made leaves the dialog's font in use.
  active_ = dialogFont_;
  if (!control.font.empty()) {
    if (Font* own = FontFor(control.font, control.fontPixels > 0 ? control.fontPixels : kFontPixels)) active_ = own;
  }
}

int32_t DialogPainter::MeasureText(const DialogControl& control, const std::string& text) {
  // Leaves this control's font active for any later measuring or drawing.
  UseFontOf(control);
  return TextWidth(text);
}

void DialogPainter::DrawLines(Surface& s, const DialogControl& control) {
  const Rect area = LinesArea(control);
  const int32_t height = LineHeight(control);
  const bool list = control.kind == DialogControlKind::List;
  const auto spans = list ? std::vector<std::pair<size_t, size_t>>{} : platform::TextLineSpans(control.text);
  // Start and end may come in either order, and negative values count as 0.
  const size_t selFrom = size_t(std::max(0, std::min(control.selectionStart, control.selectionEnd)));
  const size_t selTo = size_t(std::max(0, std::max(control.selectionStart, control.selectionEnd)));
  // A scroll past the last page is clamped so that page still shows.
  const int32_t first = std::clamp(control.scroll, 0, MaxScroll(control));
  const int32_t count = LineCount(control);
  for (int32_t i = 0; first + i < count; ++i) {
    const int32_t top = area.top + i * height;
    // The last row may be cut by the area's bottom; rows below it are not drawn.
    if (top >= area.bottom) break;
    const Rect row{area.left, top, area.right, std::min(area.bottom, top + height)};
    const int32_t line = first + i;
    if (list) {
      // A list's chosen row is its value; a disabled list marks it in the shadow colour instead of
      // the focus colour.
      const bool chosen = line == control.value;
      if (chosen) Fill(s, row, control.enabled ? kFocus : kShadow);
      DrawText(s, Rect{row.left + 2, row.top, row.right, row.bottom}, control.items[size_t(line)],
               chosen ? 0xFFFFFF : kTextRgb, false, true);
      if (chosen && control.focused) Dotted(s, row);
      continue;
    }
    const auto [start, length] = spans[size_t(line)];
    const std::string text = control.text.substr(start, length);
    const Rect box{row.left + 2, row.top, row.right, row.bottom};
    DrawText(s, box, text, kTextRgb, false, true);
    // The selected part of the line, white on the selection's colour.
    const size_t from = std::max(selFrom, start), to = std::min(selTo, start + length);
    if (selFrom < selTo && from < to) {
      // Positions come from the widths of the line's text before each end, so a proportional font
      // lines up; the lit part is then drawn again in white.
      const int32_t x0 = box.left + TextWidth(control.text.substr(start, from - start));
      const int32_t x1 = box.left + TextWidth(control.text.substr(start, to - start));
      const Rect lit{std::min(x0, box.right), box.top, std::min(x1, box.right), box.bottom};
      if (!lit.IsEmpty()) {
        Fill(s, lit, kFocus);
        DrawText(s, Rect{lit.left, lit.top, box.right, lit.bottom}, control.text.substr(from, to - from), 0xFFFFFF,
                 false, true);
      }
    } else if (selFrom < selTo && selFrom <= start + length && selTo > start + length) {
      // A selection across the line's end shows a little past its text.
      const int32_t x = box.left + TextWidth(text);
      if (x < box.right) Fill(s, Rect{x, box.top, std::min(box.right, x + 4), box.bottom}, kFocus);
    }
  }
  // The bar goes last, in the strip LinesArea leaves free.
  if (HasScrollBar(control)) DrawScrollBar(s, control);
}

void DialogPainter::DrawScrollBar(Surface& s, const DialogControl& control) {
  const Rect bar = ScrollBarRect(control);
  Fill(s, bar, 0xFFE8E6E2);
  const Rect up{bar.left, bar.top, bar.right, bar.top + kScrollBarWidth};
  const Rect down{bar.left, bar.bottom - kScrollBarWidth, bar.right, bar.bottom};
  // Each end of the bar holds a square raised button with its arrow.
  for (const Rect& button : {up, down}) {
    Fill(s, button, kFace);
    Raised(s, button);
  }
  ScrollArrow(s, up, true);
  ScrollArrow(s, down, false);
  const Rect thumb = ScrollThumbRect(control);
  Fill(s, thumb, kFace);
  Raised(s, thumb);
}

Rect DialogPainter::DropListRect(const DialogRequest& request, const DialogControl& combo) {
  // Each item takes kListItemHeight, plus one pixel of border above and below.
  const int32_t height = int32_t(combo.items.size()) * kListItemHeight + 2;
  const Rect& r = combo.rect;
  // The list opens upward only when it would pass the client area's bottom and fits above the
  // combo; otherwise it opens downward, even if it is then cut.
  if (r.bottom + height > request.rect.Height() && r.top - height >= 0) {
    return Rect{r.left, r.top - height, r.right, r.top};
  }
  return Rect{r.left, r.bottom, r.right, r.bottom + height};
}

int32_t DialogPainter::DropListItemAt(const DialogRequest& request, const DialogControl& combo, Point point) {
  const Rect list = DropListRect(request, combo);
  // The one-pixel border belongs to no item.
  if (point.x < list.left || point.x >= list.right || point.y < list.top + 1 || point.y >= list.bottom - 1) {
    return -1;
  }
  // A point at list.top + 1 + 2 * kListItemHeight falls on item 2; rows past the last item give
  // -1.
  const int32_t item = (point.y - list.top - 1) / kListItemHeight;
  return item < int32_t(combo.items.size()) ? item : -1;
}

// fontGiven_ keeps Paint from replacing a font the caller supplied with the request's face.
DialogPainter::DialogPainter(Font* font) : font_(font), fontGiven_(font != nullptr) {
  // The default face name is written in UTF-8 and converted to CP932 before the font is looked up.
  if (font_ == nullptr) font_ = FontFor(platform::Utf8ToCp932Lossy(kDefaultFace), kFontPixels);
  dialogFont_ = active_ = font_;
}

DialogPainter::~DialogPainter() = default;

// A face that fails to load still leaves an empty entry in faces_, so later requests for it return
// null at once instead of trying again.
Font* DialogPainter::FontFor(const std::string& face, int32_t pixels) {
  auto key = std::make_pair(face, pixels);
  auto found = faces_.find(key);
  if (found != faces_.end()) return found->second.get();
  auto made = std::make_unique<OutlineFont>();
  std::unique_ptr<Font>& slot = faces_[std::move(key)];
  // SetFont gives 0 on success; the font is set to draw plain glyphs with no effect.
  if (made->SetFont(pixels, 0, 0, face.c_str()) == 0) {
    made->effectMode = kEffectNone;
    slot = std::move(made);
  }
  return slot.get();
}

int32_t DialogPainter::TextWidth(const std::string& text) {
  // No active font, or no text, measures 0.
  if (active_ == nullptr || text.empty()) return 0;
  Size size;
  active_->MeasureText(text.c_str(), &size, nullptr, nullptr, false, nullptr);
  return size.width;
}

std::string DialogPainter::Wrapped(const std::string& text, const Rect& box) {
  // Lines below the box are cut: a script's long text is wrapped only as
  // far as it shows.
  const int32_t lineHeight = std::max(1, active_ != nullptr ? active_->PixelHeight() : kFontPixels);
  // Only the lines the box can show, plus one for a partly shown line, are wrapped: a box 50 high
  // with 16-pixel lines takes 50 / 16 + 1 = 4.
  const size_t shown = size_t(std::max(0, box.Height()) / lineHeight + 1);
  const std::vector<std::string> lines =
      platform::WrapText(text, box.Width(), [this](const std::string& part) { return TextWidth(part); }, shown);
  std::string joined;
  // Joined with line feeds, which DrawText draws as separate lines.
  for (size_t i = 0; i < lines.size(); ++i) joined += (i == 0 ? "" : "\n") + lines[i];
  return joined;
}

// Text is drawn inside its box only: a copy the size of the box takes it,
// so a long text is cut at the box's edge.
void DialogPainter::DrawText(Surface& picture, const Rect& box, const std::string& shown, uint32_t rgb, bool centred,
                             bool middle) {
  if (active_ == nullptr || shown.empty() || box.IsEmpty()) return;
  // A text of several lines breaks at its line feeds; the carriage
  // returns of its CR LF ends are no characters to draw.
  std::string text = shown;
  // Measuring and drawing then see only the line feeds.
  std::erase(text, '\r');
  Surface clip;
  // If the copy cannot be made, the text is silently left out.
  if (clip.Create(box.Width(), box.Height(), 32, 0) != 0) return;
  clip.Copy(&picture, 0, 0, &box, false);
  Size size;
  active_->MeasureText(text.c_str(), &size, nullptr, nullptr, false, nullptr);
  // A text wider than its box is not centred but starts at the box's left, so its beginning stays
  // visible.
  const int32_t x = centred ? std::max(0, (box.Width() - size.width) / 2) : 0;
  // A text taller than its box gets a negative y, so its overflow is cut equally at top and
  // bottom.
  const int32_t y = middle ? (box.Height() - size.height) / 2 : 0;
  // The colour lives on the shared font object, so every draw sets its own.
  active_->textRed = uint8_t(rgb >> 16);
  active_->textGreen = uint8_t(rgb >> 8);
  active_->textBlue = uint8_t(rgb);
  active_->DrawText(&clip, x, y, text.c_str(), nullptr, nullptr);
  const Rect all{0, 0, box.Width(), box.Height()};
  picture.Copy(&clip, box.left, box.top, &all, false);
}

void DialogPainter::DrawControl(Surface& s, const DialogControl& control, bool isDefault) {
  // Everything this control measures and draws uses its own font.
  UseFontOf(control);
  const Rect& r = control.rect;
  const uint32_t textRgb = control.enabled ? kTextRgb : kGreyTextRgb;
  switch (control.kind) {
    case DialogControlKind::Frame: {
      // An etched group frame, its title (if any) over the top line.
      const int32_t titleHalf = control.text.empty() ? 0 : kFontPixels / 2;
      const Rect line{r.left, r.top + titleHalf, r.right, r.bottom};
      Edge(s, line, kShadow, kLight);
      // A second outline one pixel in with the colours swapped makes the etched groove.
      Edge(s, Rect{line.left + 1, line.top + 1, line.right, line.bottom}, kLight, kShadow);
      if (!control.text.empty()) {
        // The title is kept at least 8 pixels clear of each end of the frame.
        const int32_t width = std::min(TextWidth(control.text) + 4, r.Width() - 16);
        const Rect title{r.left + 8, r.top, r.left + 8 + width, r.top + kFontPixels + 2};
        Fill(s, title, kFace);
        DrawText(s, Rect{title.left + 2, title.top, title.right, title.bottom}, control.text, textRgb, false, false);
      }
      break;
    }
    case DialogControlKind::Text:
      // A background of 0 means none; any other value is filled as ARGB.
      if (control.background != 0) Fill(s, r, control.background);
      // A text control wraps what is wider than itself, as its box's
      // layout counted on.
      DrawText(s, r, Wrapped(control.text, r), textRgb, false, control.centredVertically);
      break;
    case DialogControlKind::Link:
      DrawText(s, r, control.text, control.enabled ? kLinkRgb : kGreyTextRgb, false, false);
      if (const int32_t width = std::min(TextWidth(control.text), r.Width()); width > 0) {
        // The underline runs just below the text's height but stays inside the control.
        const int32_t under = std::min(r.bottom - 1, r.top + kFontPixels + 1);
        Fill(s, Rect{r.left, under, r.left + width, under + 1}, 0xFF0000FF);
      }
      break;
    case DialogControlKind::Button:
      Fill(s, r, kFace);
      // The default button gets an extra black outline, and its bevel moves one pixel in.
      if (isDefault) {
        Edge(s, r, 0xFF000000, 0xFF000000);
        Raised(s, Inset(r, 1));
      } else {
        Raised(s, r);
      }
      DrawText(s, Inset(r, 3), control.text, textRgb, true, true);
      break;
    case DialogControlKind::Tab: {
      // The page shown stands up from the row and joins the page below.
      const Rect tab = control.checked ? r : Rect{r.left + 1, r.top + 2, r.right - 1, r.bottom};
      Fill(s, tab, kFace);
      Fill(s, Rect{tab.left, tab.top, tab.right - 1, tab.top + 1}, kLight);
      Fill(s, Rect{tab.left, tab.top, tab.left + 1, tab.bottom}, kLight);
      Fill(s, Rect{tab.right - 1, tab.top + 1, tab.right, tab.bottom}, kDark);
      if (!control.checked) Fill(s, Rect{r.left, r.bottom - 1, r.right, r.bottom}, kLight);
      DrawText(s, Inset(tab, 2), control.text, textRgb, true, true);
      break;
    }
    case DialogControlKind::CheckBox: {
      const Rect box = MarkBox(r);
      Sunken(s, box, control.enabled ? kWindow : kFace);
      if (control.checked) Tick(s, box, control.enabled ? 0xFF000000 : 0xFF808080);
      DrawText(s, AfterMark(r), control.text, textRgb, false, true);
      break;
    }
    case DialogControlKind::Radio:
      RadioMark(s, MarkBox(r), control.checked, control.enabled ? kWindow : kFace);
      DrawText(s, AfterMark(r), control.text, textRgb, false, true);
      break;
    case DialogControlKind::Edit:
      Sunken(s, r, control.enabled ? kWindow : kFace);
      // An edit that is focused or checked gets a coloured ring inside its sunken edge.
      if (control.checked || control.focused) Edge(s, Inset(r, 1), kFocus, kFocus);
      // Multi-line edits draw their lines, scrolling and selection through DrawLines; one-line
      // edits draw their text and then their selection over it.
      if (control.multiLine) {
        DrawLines(s, control);
        break;
      }
      DrawText(s, EditTextBox(r), control.text, textRgb, false, EditTextCentred(r));
      DrawEditSelection(s, control);
      break;
    case DialogControlKind::List:
      Sunken(s, r, control.enabled ? kWindow : kFace);
      DrawLines(s, control);
      break;
    case DialogControlKind::Combo: {
      Sunken(s, r, control.enabled ? kWindow : kFace);
      const Rect arrow = ComboArrow(r);
      Fill(s, arrow, kFace);
      Raised(s, arrow);
      // The down arrow: four rows narrowing to a point.
      const int32_t cx = (arrow.left + arrow.right) / 2, cy = (arrow.top + arrow.bottom) / 2 - 1;
      for (int32_t row = 0; row < 4; ++row) {
        // Rows go from 7 pixels wide down to 1.
        Fill(s, Rect{cx - 3 + row, cy + row, cx + 4 - row, cy + row + 1}, control.enabled ? 0xFF000000 : 0xFF808080);
      }
      // The combo's text stops 2 pixels short of the arrow button.
      DrawText(s, Rect{r.left + 4, r.top + 2, arrow.left - 2, r.bottom - 2}, control.text, textRgb, false, true);
      break;
    }
    case DialogControlKind::Slider: {
      const int32_t mid = (r.top + r.bottom) / 2;
      // The groove is 4 pixels high and ends where the thumb's centre stops at either end.
      Sunken(s, Rect{r.left + kThumbHalf, mid - 2, r.right - kThumbHalf, mid + 2}, kFace);
      const int32_t x = SliderThumbX(control);
      // The thumb is 2 * kThumbHalf + 1 wide, centred on its x.
      const Rect thumb{x - kThumbHalf, r.top + 2, x + kThumbHalf + 1, r.bottom - 2};
      Fill(s, thumb, kFace);
      Raised(s, thumb);
      break;
    }
  }
}

void DialogPainter::DrawFocus(Surface& s, const DialogControl& control) {
  const Rect& r = control.rect;
  switch (control.kind) {
    case DialogControlKind::Button:
      Dotted(s, Inset(r, 4));
      break;
    case DialogControlKind::Tab:
      Dotted(s, Inset(r, 3));
      break;
    case DialogControlKind::CheckBox:
    case DialogControlKind::Radio: {
      const Rect text = AfterMark(r);
      // Check boxes and radios get the focus ring around their text only, up to 3 pixels past its
      // width and within the control.
      const int32_t right = std::min(r.right, text.left + TextWidth(control.text) + 3);
      Dotted(s, Rect{text.left - 2, r.top + 1, right, r.bottom - 1});
      break;
    }
    case DialogControlKind::Combo:
      Dotted(s, Rect{r.left + 3, r.top + 3, ComboArrow(r).left - 1, r.bottom - 3});
      break;
    case DialogControlKind::Slider:
    case DialogControlKind::Link:
      Dotted(s, r);
      break;
    default:
      break;  // an edit shows its focus by its edge and caret
  }
}

void DialogPainter::DrawEditSelection(Surface& s, const DialogControl& edit) {
  const int32_t size = int32_t(edit.text.size());
  // Both ends are clamped into the text, and either order is accepted; an empty selection draws
  // nothing.
  const size_t from = size_t(std::clamp(std::min(edit.selectionStart, edit.selectionEnd), 0, size));
  const size_t to = size_t(std::clamp(std::max(edit.selectionStart, edit.selectionEnd), 0, size));
  if (from >= to) return;
  // The selected part, white on the selection's colour, as high as the caret.
  const Rect box = EditTextBox(edit.rect);
  const int32_t x0 = box.left + TextWidth(edit.text.substr(0, from));
  const int32_t x1 = box.left + TextWidth(edit.text.substr(0, to));
  const int32_t top = EditLineTop(edit.rect);
  // The lit part is cut at the text box's right edge and is as high as the caret.
  const Rect lit{std::min(x0, box.right), top, std::min(x1, box.right), std::min(box.bottom, top + kFontPixels + 2)};
  if (lit.IsEmpty()) return;
  Fill(s, lit, kFocus);
  // The white text is drawn over the whole box height with the same vertical placement as the
  // plain text, so its glyphs cover the black ones exactly.
  DrawText(s, Rect{lit.left, box.top, box.right, box.bottom}, edit.text.substr(from, to - from), 0xFFFFFF, false,
           EditTextCentred(edit.rect));
}

void DialogPainter::DrawCaret(Surface& s, const DialogControl& edit) {
  const Rect box = EditTextBox(edit.rect);
  // A caret past the text's end stands after the text.
  const size_t before = std::min(size_t(edit.caret), edit.text.size());
  const int32_t x = box.left + TextWidth(edit.text.substr(0, before));
  // There is no horizontal scrolling: a caret beyond the box's right edge is not drawn.
  if (x >= box.right) return;
  const int32_t top = EditLineTop(edit.rect);
  Fill(s, Rect{x, top, x + 1, std::min(box.bottom, top + kFontPixels + 2)}, 0xFF000000);
}

void DialogPainter::DrawDropList(Surface& s, const DialogRequest& request, const DialogControl& combo) {
  const Rect list = DropListRect(request, combo);
  Fill(s, list, kWindow);
  Edge(s, list, 0xFF000000, 0xFF000000);
  for (size_t i = 0; i < combo.items.size(); ++i) {
    const int32_t top = list.top + 1 + int32_t(i) * kListItemHeight;
    const Rect row{list.left + 1, top, list.right - 1, top + kListItemHeight};
    // The combo's highlighted item is lit in the focus colour with white text.
    const bool lit = int32_t(i) == combo.highlighted;
    if (lit) Fill(s, row, kFocus);
    DrawText(s, Rect{row.left + 3, row.top, row.right - 2, row.bottom}, combo.items[i], lit ? 0xFFFFFF : kTextRgb,
             false, true);
  }
}

bool DialogPainter::Paint(const DialogRequest& request, Surface& picture) {
  // The dialog's own face, unless the painter was given its font.
  dialogFont_ = font_;
  if (!fontGiven_ && !request.font.empty()) {
    if (Font* face = FontFor(request.font, kFontPixels)) dialogFont_ = face;
  }
  active_ = dialogFont_;
  const platform::Size frame = FrameSize(platform::Size{request.rect.Width(), request.rect.Height()});
  // An empty frame draws nothing, and the false result makes DialogLayer show nothing.
  if (frame.width <= 0 || frame.height <= 0) return false;
  if (picture.Create(frame.width, frame.height, 32, 0) != 0) return false;
  const Rect all{0, 0, frame.width, frame.height};
  // The whole frame is first filled with the face colour and given one raised outer edge.
  Fill(picture, all, kFace);
  Edge(picture, all, kLight, kDark);
  const Rect caption{kBorder, kBorder, frame.width - kBorder, kBorder + kCaptionHeight};
  Fill(picture, caption, kCaption);
  DrawText(picture, Rect{caption.left + 6, caption.top, caption.right - 4, caption.bottom}, request.caption,
           kCaptionTextRgb, false, true);

  // The controls go into a picture of the client area, so none reaches
  // the border or the caption.
  Surface client;
  if (client.Create(request.rect.Width(), request.rect.Height(), 32, 0) != 0) return false;
  Fill(client, Rect{0, 0, request.rect.Width(), request.rect.Height()}, kFace);
  // If several combos are open, the last one in control order is the list drawn.
  const DialogControl* dropped = nullptr;
  for (const DialogControl& control : request.controls) {
    // Only a button whose id matches request.defaultButton is drawn as the default.
    DrawControl(client, control, control.kind == DialogControlKind::Button && control.id == request.defaultButton);
    if (control.focused && control.enabled) DrawFocus(client, control);
    // Only a focused, editable one-line edit with a caret of 0 or more shows a caret.
    if (control.kind == DialogControlKind::Edit && control.caret >= 0 && control.focused && !control.readOnly &&
        !control.multiLine) {
      DrawCaret(client, control);
    }
    if (control.kind == DialogControlKind::Combo && control.dropped && !control.items.empty()) dropped = &control;
  }
  // The open list lies over everything else.
  active_ = dialogFont_;
  if (dropped != nullptr) DrawDropList(client, request, *dropped);
  const Rect clientAll{0, 0, request.rect.Width(), request.rect.Height()};
  const Point origin = ClientOrigin();
  // ClientOrigin is the same offset DialogLayer subtracts from request.rect to find the frame's
  // top-left, so the client area lands where the request put it.
  picture.Copy(&client, origin.x, origin.y, &clientAll, false);
  return true;
}

}  // namespace orrivel
