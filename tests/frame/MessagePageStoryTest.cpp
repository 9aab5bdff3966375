// A page of the message window ends the same whether it was revealed over
// time or shown at once (after a load, with the reveal off): the same
// pixels, alpha included, over a translucent window, for every look of the
// text: plain, with a shadow, with an outline, and written downwards. A
// revealed page ends as the page laid once over the window, though its line
// boxes overlap, also when its lines are shorter than the reveal's soft
// edge, which then lies over two lines at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "../scene/SceneTestSupport.h"
#include "MessagePageSupport.h"
#include "frame/MessageTextWindow.h"
#include "raster/SpriteList.h"
#include "raster/SurfaceDrawing.h"
#include "scene/CanvasDrawImage.h"
#include "scene/SpriteCanvas.h"
#include "text/FontSettings.h"
#include "text/FontTestSupport.h"
#include "text/OutlineFont.h"

namespace orrivel {
namespace {

struct Look {
  const char* name;
  uint8_t effect;
  bool vertical;
  bool shortLines = false;  // a character a line
};

class MessagePageStory : public test::SceneTest {
 protected:
  void SetUp() override {
    test::SceneTest::SetUp();
    ResetFontSettings();
  }
  void TearDown() override {
    ResetFontSettings();
    test::SceneTest::TearDown();
  }

  // The window as the frame keeps it, over a translucent background, with a
  // name plate, ruby and a hanging indent; the page shown with the given
  // time per character and revealed to its end. The window's pixels after.
  std::vector<uint8_t> ShowStory(const Look& look, uint32_t timePerChar) {
    OutlineFont body, rubyFont;
    EXPECT_EQ(body.SetFont(18, 0, 0, Sjis("ＭＳ ゴシック").c_str()), 0);
    EXPECT_EQ(rubyFont.SetFont(9, 0, 0, Sjis("ＭＳ ゴシック").c_str()), 0);
    rubyFont.textRed = 255, rubyFont.textGreen = 220, rubyFont.textBlue = 120;
    body.effectMode = look.effect;
    body.effectRed = 40, body.effectGreen = 10, body.effectBlue = 90;
    body.shadowX = body.shadowY = 2;
    CanvasDrawImage canvas;
    MessageTextWindow window;
    WindowControl plate;
    const int32_t w = look.vertical ? 150 : 300, h = look.vertical ? 200 : 100;
    EXPECT_EQ(canvas.Load(w + 20, h + 50, 32, 1), 0);
    SpriteList& list = canvas.GetCanvas()->MainList();
    EXPECT_EQ(window.Create(&list, 2, w, h, 10, 40, &body, &rubyFont, 0), 0);
    window.SetBackground(0, 0x102040, 0x80);
    window.SetMargins(10, 10, 10, 10, false);
    window.SetGaps(2, 0, 1);
    window.SetRubyEnabled(true);
    EXPECT_EQ(window.SetVertical(look.vertical, true), 0);
    EXPECT_EQ(plate.Create(&list, 3, 100, 26, 16, 8, &body, nullptr, 0), 0);
    window.SetNameWindow(&plate);
    window.SetIndentChars(Sjis("「").c_str());
    window.SetCommandRunner([&window](const uint8_t* record, size_t, size_t& taken) {
      uint32_t words[2];
      std::memcpy(words, record, sizeof words);
      taken = words[0];
      if (words[1] == 1) window.BeginRuby();
      if (words[1] == 2) window.DrawRuby(Sjis("わがはい").c_str(), nullptr);
      return 0;
    });
    const std::string page = look.shortLines
                                 ? Sjis("吾\n輩\nは\n猫\nで\nあ\nる\n。")
                                 : Sjis("「") + test::PageCommand(1) + Sjis("吾輩") + test::PageCommand(2) +
                                       Sjis("は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。」");
    EXPECT_EQ(window.SetPageText(page.data(), page.size()), 0);
    window.SetNames(Sjis("猫").c_str(), "V001");
    window.SetTimePerChar(timePerChar);
    EXPECT_EQ(window.SetRevealEdge(24), 0);
    EXPECT_EQ(window.ShowPage(true), 0);
    if (timePerChar > 0) {
      EXPECT_EQ(window.RevealState(), MessageTextWindow::kRevealPrepared);
      // The page laid once over the window as it stands: what the reveal
      // ends with, though the line boxes overlap.
      Surface expected, page;
      EXPECT_EQ(expected.CreateLike(&window.GetSurface(), 0), 0);
      EXPECT_EQ(page.CreateLike(&window.PageSurface(), 0), 0);
      EXPECT_EQ(DrawComposite(&expected, &page, 255, window.PageOffsetX(), window.PageOffsetY(), nullptr), 0);
      // A frame every 1/40 of the reveal: the edge spans two lines often.
      const uint32_t duration = window.RevealDuration();
      window.Tick(1000);
      for (uint32_t step = 1; step < 40; ++step) window.Tick(1000 + duration * step / 40);
      EXPECT_TRUE(window.FinishReveal());
      EXPECT_EQ(Differing(test::Bytes(window.GetSurface()), test::Bytes(expected)), 0u) << "laid once";
    }
    EXPECT_EQ(window.RevealState(), MessageTextWindow::kRevealNone);
    return test::Bytes(window.GetSurface());
  }
  static size_t Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size()) return std::max(a.size(), b.size());
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
  }
};

TEST_F(MessagePageStory, APageRevealedEndsAsTheSamePageDrawnAtOnce) {
  const Look looks[] = {
      {"plain", kEffectNone, false},
      {"shadow", kEffectShadow, false},
      {"outline", kEffectOutline, false},
      {"vertical", kEffectShadow, true},
      {"short lines", kEffectOutline, false, true},
      {"short columns", kEffectOutline, true, true},
  };
  for (const Look& look : looks) {
    SCOPED_TRACE(look.name);
    const std::vector<uint8_t> atOnce = ShowStory(look, 0);
    const std::vector<uint8_t> revealed = ShowStory(look, 20);
    EXPECT_EQ(Differing(atOnce, revealed), 0u);
    // The text stands on the window: not every pixel is the corner's.
    size_t text = 0;
    for (size_t i = 0; i + 4 <= atOnce.size(); i += 4)
      if (std::memcmp(&atOnce[i], atOnce.data(), 4) != 0) ++text;
    EXPECT_GT(text, 100u);
  }
}

}  // namespace
}  // namespace orrivel
