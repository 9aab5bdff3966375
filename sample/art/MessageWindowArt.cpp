// Draws the sample game's message-window pictures and writes them, with the
// button layout of the bar, into the folder given on the command line:
// the window frame, the name plate, the choice line (at rest and in
// focus), the bar, the two click-wait cursor strips (4 and 6 cells), ten
// bar buttons of four cells (normal, hover, pressed, disabled) and
// "SYS_FRAM.GMP" placing them, each button saying what it does; and
// the thirteen parts of the in-game question box: its corners and edges,
// which join into one frame around the box's inside, and its five buttons
// of two cells (normal, hover), each lettered with its word (はい, いいえ,
// OK) in the engine's own outline font; the system menu's
// panel, its twelve items lettered with their names, and its layout, the
// history screen's parts, rule picture 1 and the story's two backgrounds.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ToolFiles.h"
#include "elg/ElgWriter.h"
#include "layout/LayoutWriter.h"
#include "platform/TextCodec.h"
#include "raster/BlendTables.h"
#include "raster/DibImage.h"
#include "text/OutlineFont.h"

namespace {

struct Canvas {
  uint16_t width;
  uint16_t height;
  std::vector<uint32_t> argb;

  Canvas(uint16_t w, uint16_t h, uint32_t fill) : width(w), height(h), argb(size_t(w) * h, fill) {}

  void Fill(int x0, int y0, int x1, int y1, uint32_t colour) {
    for (int y = std::max(y0, 0); y < std::min<int>(y1, height); ++y)
      for (int x = std::max(x0, 0); x < std::min<int>(x1, width); ++x) argb[size_t(y) * width + x] = colour;
  }
  void Frame(int x0, int y0, int x1, int y1, int thickness, uint32_t colour) {
    Fill(x0, y0, x1, y0 + thickness, colour);
    Fill(x0, y1 - thickness, x1, y1, colour);
    Fill(x0, y0, x0 + thickness, y1, colour);
    Fill(x1 - thickness, y0, x1, y1, colour);
  }
  void Disc(int cx, int cy, int radius, uint32_t colour) {
    for (int y = cy - radius; y <= cy + radius; ++y)
      for (int x = cx - radius; x <= cx + radius; ++x)
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius) Fill(x, y, x + 1, y + 1, colour);
  }

  std::vector<uint8_t> Elg() const {
    orrivel::tools::ElgImage image;
    image.depth = 32;
    image.width = width;
    image.height = height;
    for (uint32_t pixel : argb)
      for (int b = 0; b < 4; ++b) image.pixels.push_back(uint8_t(pixel >> (8 * b)));
    return orrivel::tools::EncodeElg(image, orrivel::tools::ElgHeaderVariant::kOffset);
  }
};

// Each picture is written whole or not at all; a failure names the file.
bool Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  orrivel::tools::WriteWholeFileOrFail(path.string(), bytes);
  return true;
}

// A panel: translucent dark blue inside a light border.
Canvas Panel(uint16_t width, uint16_t height) {
  Canvas c(width, height, 0xC0101830);
  c.Frame(0, 0, width, height, 3, 0xFFB0C0E0);
  c.Frame(5, 5, width - 5, height - 5, 1, 0x80B0C0E0);
  return c;
}

// The choice list's line: two 800 x 40 cells side by side, the line at
// rest (a dark band, nearly opaque so its text keeps its colour) and the
// line in focus (lighter, in a yellow rim).
Canvas Selection() {
  Canvas c(1600, 40, 0);
  c.Fill(0, 0, 800, 40, 0xE8101830);
  c.Frame(0, 0, 800, 40, 1, 0xF0B0C0E0);
  c.Fill(800, 0, 1600, 40, 0xF0304870);
  c.Frame(800, 0, 1600, 40, 2, 0xFFFFF000);
  return c;
}

// A cursor strip: a dot that grows and shrinks over its cells.
Canvas CursorStrip(int cells, uint32_t colour) {
  Canvas c(uint16_t(24 * cells), 24, 0);
  for (int i = 0; i < cells; ++i) {
    const int radius = 4 + int(5 * std::sin(3.14159 * i / cells));
    c.Disc(24 * i + 12, 12, radius, colour);
  }
  return c;
}

// The question box's face: the very colour the engine fills its inside
// with, so the frame's parts and the inside join without a seam.
constexpr uint32_t kBoxFace = 0xB3004B91;
constexpr uint32_t kBoxRim = 0xFFB0C0E0;
constexpr uint32_t kBoxLine = 0xC0B0C0E0;
// The frame's outer corners are rounded to this radius.
constexpr int kBoxRadius = 8;

// A pixel of the question box's frame by how far it lies inside the box's
// outer edge: a rim of two pixels, a fine line two pixels further in, the
// face beyond. Below 0: outside the box.
uint32_t BoxPixel(double inside) {
  if (inside < 0) return 0;
  if (inside < 2) return kBoxRim;
  if (inside >= 4 && inside < 5) return kBoxLine;
  return kBoxFace;
}

// How far a pixel lies inside the box, `across` and `down` pixels from the
// two outer edges of a corner (rounded there).
double InsideCorner(int across, int down) {
  if (across >= kBoxRadius || down >= kBoxRadius) return std::min(across, down);
  const double dx = kBoxRadius - (across + 0.5), dy = kBoxRadius - (down + 0.5);
  return std::floor(kBoxRadius - std::sqrt(dx * dx + dy * dy));
}

// A corner of the question box: `right` and `bottom` say which.
Canvas BoxCorner(uint16_t width, uint16_t height, bool right, bool bottom) {
  Canvas c(width, height, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      c.Fill(x, y, x + 1, y + 1, BoxPixel(InsideCorner(right ? width - 1 - x : x, bottom ? height - 1 - y : y)));
  return c;
}

// An edge of the question box, repeated along it: the outer edge is at
// the top, bottom, left or right of the piece.
enum class Side { kTop, kBottom, kLeft, kRight };
Canvas BoxEdge(uint16_t width, uint16_t height, Side outer) {
  Canvas c(width, height, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int inside = outer == Side::kTop ? y : outer == Side::kBottom ? height - 1 - y
                         : outer == Side::kLeft ? x : width - 1 - x;
      c.Fill(x, y, x + 1, y + 1, BoxPixel(inside));
    }
  return c;
}

// Draws the button's word in the middle of a cell, with the engine's own
// outline font, blended over what the cell shows.
class ButtonLettering {
 public:
  explicit ButtonLettering(int32_t pixels = 18) {
    orrivel::BuildBlendTables();
    made_ = font_.SetFont(pixels, 0, 0, orrivel::platform::Utf8ToCp932Lossy("ＭＳ Ｐゴシック").c_str()) == 0;
  }

  bool Draw(Canvas& c, int x0, int width, const char* utf8, uint32_t colour) {
    if (!made_) return false;
    const std::string text = orrivel::platform::Utf8ToCp932Lossy(utf8);
    orrivel::Size size;
    font_.MeasureText(text.c_str(), &size, nullptr, nullptr, false, nullptr);
    orrivel::DibImage mask;
    if (mask.Create(size.width, size.height, 32, false) != 0) return false;
    font_.textRed = uint8_t(colour >> 16);
    font_.textGreen = uint8_t(colour >> 8);
    font_.textBlue = uint8_t(colour);
    if (font_.DrawTextClipped(&mask, 0, 0, text.c_str(), nullptr, nullptr) != 0) return false;
    // A word wider than its cell would run into the next one.
    if (size.width > width - 2) return false;
    const int left = x0 + (width - size.width) / 2, top = (c.height - size.height) / 2;
    for (int y = 0; y < size.height; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(mask.GetScanLine(y));
      for (int x = 0; x < size.width; ++x) Blend(c, left + x, top + y, row[x]);
    }
    return true;
  }

 private:
  // The letter's pixel (its coverage in alpha) over the cell's.
  static void Blend(Canvas& c, int x, int y, uint32_t over) {
    if (x < 0 || y < 0 || x >= c.width || y >= c.height) return;
    uint32_t& under = c.argb[size_t(y) * c.width + x];
    const uint32_t a = over >> 24;
    uint32_t out = under & 0xFF000000;
    for (int shift : {16, 8, 0}) {
      const uint32_t top = over >> shift & 0xFF, bottom = under >> shift & 0xFF;
      out |= ((top * a + bottom * (255 - a)) / 255) << shift;
    }
    under = out;
  }

  orrivel::OutlineFont font_;
  bool made_ = false;
};

// The bar's buttons: ten of 58 x 24, 62 pixels apart along the bar's right
// part, each saying in a word or two what it does (the tool tip names it in
// full).
constexpr int kBarButtonWidth = 58;
constexpr int kBarButtonPitch = 62;
constexpr int kBarButtonsLeft = 1280 - 10 * kBarButtonPitch;
constexpr const char* kBarButtonWords[10] = {"Qセーブ", "Qロード", "戻る", "セーブ", "ロード",
                                             "スキップ", "オート", "履歴", "設定", "消去"};

// A bar button: four cells, normal, hover, pressed and disabled, each with
// the button's word.
bool BarButton(const std::filesystem::path& path, ButtonLettering& lettering, const char* word) {
  const uint32_t faces[] = {0xE0304060, 0xE0506890, 0xE0203050, 0x80303030};
  const uint32_t marks[] = {0xFFFFFFFF, 0xFFFFF000, 0xFFC0C0C0, 0xFF707070};
  Canvas c(uint16_t(4 * kBarButtonWidth), 24, 0);
  for (int cell = 0; cell < 4; ++cell) {
    const int x0 = kBarButtonWidth * cell;
    c.Fill(x0, 0, x0 + kBarButtonWidth, 24, faces[cell]);
    c.Frame(x0, 0, x0 + kBarButtonWidth, 24, 1, marks[cell]);
    if (!lettering.Draw(c, x0, kBarButtonWidth, word, marks[cell] & 0xFFFFFF)) return false;
  }
  return Write(path, c.Elg());
}

// A question-box button: two cells of the given width, 32 high (normal,
// and hovered: lighter, its word in yellow), each saying its word.
bool BoxButton(const std::filesystem::path& path, ButtonLettering& lettering, int cellWidth, const char* word) {
  Canvas c(uint16_t(2 * cellWidth), 32, 0);
  const uint32_t faces[] = {0xF0203C70, 0xF04070B0};
  const uint32_t words[] = {0xFFFFFF, 0xFFF000};
  for (int cell = 0; cell < 2; ++cell) {
    const int x0 = cellWidth * cell;
    c.Fill(x0, 0, x0 + cellWidth, 32, faces[cell]);
    c.Frame(x0, 0, x0 + cellWidth, 32, 1, 0xFFD0E0FF);
    if (!lettering.Draw(c, x0, cellWidth, word, words[cell])) return false;
  }
  return Write(path, c.Elg());
}

bool WriteQuestionBoxParts(const std::filesystem::path& out) {
  // Corners 25 wide; the top row 19 and the bottom row 66 high.
  bool ok = Write(out / "IF_LT.ELG", BoxCorner(25, 19, false, false).Elg()) &&
            Write(out / "IF_RT.ELG", BoxCorner(25, 19, true, false).Elg()) &&
            Write(out / "IF_LB.ELG", BoxCorner(25, 66, false, true).Elg()) &&
            Write(out / "IF_RB.ELG", BoxCorner(25, 66, true, true).Elg());
  ok = ok && Write(out / "IF_TBAR.ELG", BoxEdge(1, 19, Side::kTop).Elg()) &&
       Write(out / "IF_BBAR.ELG", BoxEdge(1, 66, Side::kBottom).Elg());
  ok = ok && Write(out / "IF_LBAR.ELG", BoxEdge(25, 1, Side::kLeft).Elg()) &&
       Write(out / "IF_RBAR.ELG", BoxEdge(25, 1, Side::kRight).Elg());
  // Set widths: OK 70 alone; OK and CANCEL 101 each, 116 apart; YES and NO
  // 83 each, 125 apart. Every question the engine asks in the sample (a
  // load, a save, the title, the end) takes a yes or a no: its OK and
  // CANCEL pair says so too.
  ButtonLettering lettering;
  ok = ok && BoxButton(out / "IF_OK2.ELG", lettering, 70, "OK");
  ok = ok && BoxButton(out / "IF_OK.ELG", lettering, 101, "はい") &&
       BoxButton(out / "IF_CANCL.ELG", lettering, 101, "いいえ");
  ok = ok && BoxButton(out / "IF_YES.ELG", lettering, 83, "はい") && BoxButton(out / "IF_NO.ELG", lettering, 83, "いいえ");
  return ok;
}

// The system menu's items in their order, by name.
constexpr const char* kMenuItemNames[12] = {"オートプレイ", "スキップ",     "前の選択肢に戻る", "テキスト履歴",
                                            "ウィンドウを消去", "セーブ",   "ロード",           "クイックセーブ",
                                            "クイックロード", "環境設定", "タイトルに戻る",   "ゲーム終了"};

// The system menu: a panel of 148 x 330 and twelve items of three 132 x 22
// cells (normal, hover, pressed) each saying its name, placed by
// "SM_BG.GMP" 24 pixels apart from 43 down.
bool WriteSystemMenuParts(const std::filesystem::path& out, ButtonLettering& lettering) {
  bool ok = Write(out / "SM_BASE.ELG", Panel(148, 330).Elg());
  orrivel::tools::LgmDocument layout;
  const uint32_t faces[] = {0xE0304060, 0xE0506890, 0xE0203050};
  const uint32_t marks[] = {0xFFFFFFFF, 0xFFFFF000, 0xFFC0C0C0};
  for (int i = 0; i < 12; ++i) {
    Canvas c(3 * 132, 22, 0);
    for (int cell = 0; cell < 3; ++cell) {
      const int x0 = 132 * cell;
      c.Fill(x0, 0, x0 + 132, 22, faces[cell]);
      c.Frame(x0, 0, x0 + 132, 22, 1, marks[cell]);
      ok = ok && lettering.Draw(c, x0, 132, kMenuItemNames[i], marks[cell] & 0xFFFFFF);
    }
    const std::string name = "SM_IT" + std::to_string(i) + ".ELG";
    ok = ok && Write(out / name, c.Elg());
    layout.parts.push_back({name, 1, 8, int16_t(43 + 24 * i), 255, 1, 132, 22, 0});
  }
  return ok && Write(out / "SM_BG.GMP", orrivel::tools::WriteLgm(layout, orrivel::tools::LgmForm::kControl));
}

// The history screen: its background, the separator line, the voice mark
// (two 33 x 35 cells), the close button (two cells) and the scroll bar:
// a thumb of three 24-pixel cells (normal, hover, pressed) whose 6-pixel
// ends are kept as it stretches, and two arrow buttons of three cells.
bool WriteHistoryParts(const std::filesystem::path& out) {
  Canvas base(1280, 720, 0xE0101828);
  base.Frame(220, 40, 1002, 696, 2, 0xFFB0C0E0);
  Canvas line(758, 2, 0x80B0C0E0);
  Canvas voice(66, 35, 0);
  voice.Disc(16, 17, 10, 0xFFB0C0E0);
  voice.Disc(49, 17, 12, 0xFFFFF000);
  Canvas close(2 * 48, 28, 0);
  for (int cell = 0; cell < 2; ++cell) {
    close.Fill(48 * cell, 0, 48 * cell + 48, 28, cell ? 0xE0506890 : 0xE0304060);
    close.Frame(48 * cell, 0, 48 * cell + 48, 28, 1, 0xFFD0E0FF);
    for (int d = 0; d < 12; ++d) {
      close.Fill(48 * cell + 18 + d, 8 + d, 48 * cell + 20 + d, 10 + d, 0xFFFFFFFF);
      close.Fill(48 * cell + 30 - d, 8 + d, 48 * cell + 32 - d, 10 + d, 0xFFFFFFFF);
    }
  }
  const uint32_t faces[] = {0xE0304060, 0xE0506890, 0xE0203050};
  Canvas thumb(3 * 24, 40, 0);
  for (int cell = 0; cell < 3; ++cell) {
    thumb.Fill(24 * cell + 2, 0, 24 * cell + 22, 40, faces[cell]);
    thumb.Frame(24 * cell + 2, 0, 24 * cell + 22, 40, 1, 0xFFB0C0E0);
  }
  auto arrow = [&faces](bool up) {
    Canvas c(3 * 24, 24, 0);
    for (int cell = 0; cell < 3; ++cell) {
      c.Fill(24 * cell, 0, 24 * cell + 24, 24, faces[cell]);
      for (int r = 0; r < 8; ++r) {
        const int y = up ? 8 + r : 15 - r;
        c.Fill(24 * cell + 12 - r, y, 24 * cell + 12 + r, y + 1, 0xFFFFFFFF);
      }
    }
    return c;
  };
  return Write(out / "TH_BASE.ELG", base.Elg()) && Write(out / "TH_LINE.ELG", line.Elg()) &&
         Write(out / "TH_VOICE.ELG", voice.Elg()) && Write(out / "TH_RET.ELG", close.Elg()) &&
         Write(out / "TH_BAR.ELG", thumb.Elg()) && Write(out / "TH_UP.ELG", arrow(true).Elg()) &&
         Write(out / "TH_DOWN.ELG", arrow(false).Elg());
}

// Rule picture 1: an 8-bit grey picture of the screen's size whose level
// runs along the diagonal, so a rule transition sweeps from the top left.
bool WriteRulePicture(const std::filesystem::path& out) {
  orrivel::tools::ElgImage rule;
  rule.depth = 8;
  rule.width = 1280;
  rule.height = 720;
  for (int y = 0; y < 720; ++y)
    for (int x = 0; x < 1280; ++x) rule.pixels.push_back(uint8_t((x + y) * 255 / (1280 + 720 - 2)));
  for (int i = 0; i < 256; ++i) rule.palette.insert(rule.palette.end(), {uint8_t(i), uint8_t(i), uint8_t(i), 0});
  return Write(out / "RULE001.ELG", orrivel::tools::EncodeElg(rule, orrivel::tools::ElgHeaderVariant::kOffset));
}

// The story's two backgrounds: night rain and dawn, as vertical gradients.
bool WriteBackgrounds(const std::filesystem::path& out) {
  auto gradient = [](uint32_t top, uint32_t bottom) {
    Canvas c(1280, 720, 0);
    for (int y = 0; y < 720; ++y) {
      uint32_t colour = 0xFF000000;
      for (int shift : {16, 8, 0}) {
        const int a = int(top >> shift & 0xFF), b = int(bottom >> shift & 0xFF);
        colour |= uint32_t(a + (b - a) * y / 719) << shift;
      }
      c.Fill(0, y, 1280, y + 1, colour);
    }
    return c;
  };
  return Write(out / "BG_NIGHT.ELG", gradient(0x081020, 0x203858).Elg()) &&
         Write(out / "BG_DAWN.ELG", gradient(0x304878, 0xF0A060).Elg());
}

int Draw(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sample_art OUTDIR\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  orrivel::tools::MakeFolderOrFail(out.string());
  bool ok = Write(out / "MS_FRM.ELG", Panel(1280, 200).Elg());
  ok = ok && Write(out / "MS_NAME.ELG", Panel(240, 40).Elg());
  ok = ok && Write(out / "MS_SEL.ELG", Selection().Elg());
  Canvas bar(1280, 32, 0xA0000000);
  bar.Fill(0, 0, 1280, 1, 0xFFB0C0E0);
  ok = ok && Write(out / "MS_BAR.ELG", bar.Elg());
  ok = ok && Write(out / "MS_CUR0.ELG", CursorStrip(4, 0xFFFFFFFF).Elg());
  ok = ok && Write(out / "MS_CUR1.ELG", CursorStrip(6, 0xFFFFF000).Elg());
  orrivel::tools::LgmDocument layout;
  ButtonLettering small(13);
  for (int i = 0; i < 10; ++i) {
    const std::string name = "MS_BTN" + std::to_string(i) + ".ELG";
    ok = ok && BarButton(out / name, small, kBarButtonWords[i]);
    layout.parts.push_back(
        {name, 1, int16_t(kBarButtonsLeft + kBarButtonPitch * i), 692, 255, 1, kBarButtonWidth, 24, 0});
  }
  ok = ok && WriteQuestionBoxParts(out);
  ok = ok && WriteSystemMenuParts(out, small) && WriteHistoryParts(out) && WriteRulePicture(out) &&
            WriteBackgrounds(out);
  ok = ok && Write(out / "SYS_FRAM.GMP", orrivel::tools::WriteLgm(layout, orrivel::tools::LgmForm::kControl));
  if (!ok) {
    std::fprintf(stderr, "sample_art: cannot write into %s\n", argv[1]);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return orrivel::tools::RunTool("sample_art", [&] { return Draw(argc, argv); });
}
