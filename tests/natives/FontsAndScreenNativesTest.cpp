// Natives 163 to 218 as compiled scripts call them: fonts and their
// settings by kind, measuring and drawing text, the installed faces, the
// screen settings and group ids, the image-loader cache and plug-ins, tasks
// by handle and by type, and the named layer actions.
#include <gtest/gtest.h>

#include <string>

#include "../scene/GoldenSupport.h"
#include "DisplayNativeRig.h"
#include "NativeHarness.h"
#include "NativeSession.h"
#include "base/TimerList.h"
#include "effect/LayerAction.h"
#include "natives/AppNativePort.h"
#include "natives/DisplayObjectArguments.h"
#include "raster/Surface.h"
#include "resource/BmpDecoder.h"
#include "resource/DcpManager.h"
#include "resource/ImageLoaderManager.h"
#include "text/FontFaceList.h"
#include "text/OutlineFont.h"
#include "text/SurfaceText.h"

namespace orrivel::testing {
namespace {

// A task of a type that counts its pauses and stops.
class CountingTask final : public TimedTask {
 public:
  explicit CountingTask(int32_t type) : type_(type) {}
  int32_t GetTypeId() const override { return type_; }
  int32_t Step(uint32_t) override { return 0; }
  // Counts each stop so the test can tell which tasks a stop native reached; the task itself keeps
  // running until the timer list steps.
  void Stop() override { ++stops; }
  int stops = 0;

 private:
  // The type id handed in here is what GetTypeId reports, and the by-type pause, resume and stop
  // natives match tasks against it.
  int32_t type_;
};

// A layer action that records its set-up, answers control and query with
// its cells and writes through the first one.
class RecordingAction final : public LayerAction {
 public:
  // Static because the action manager builds instances through Make, so the test has no pointer of
  // its own to read SetupV's records from.
  static inline CanvasDrawObject* target = nullptr;
  static inline int32_t firstCell = 0;
  // Factory registered under "rec" in SetUp; it ignores its argument and gives a fresh action for
  // each start.
  static DcpObject* Make(int32_t) { return new RecordingAction(); }
  // Answers the sum of the first two cells, so the assist call with 3 and 4 expects 7.
  static int32_t Assist(const ObjectArguments& cells) { return cells.Cell(0) + cells.Cell(1); }

  const char* GetName() const override { return "rec"; }
  uint8_t GetCategory() const override { return kSpriteCategory; }
  int32_t Step(uint32_t) override { return 0; }
  void Stop() override {}
  using LayerAction::SetupV;
  // A negative first cell is refused with 3 before the action joins the timer list, which is why
  // the refused start at the end leaves the list empty; otherwise its result is that of
  // TimerList::Add.
  int32_t SetupV(TimerList* list, const ObjectArgument& t, const ObjectArguments& cells) override {
    target = t.Object<CanvasDrawObject>();
    firstCell = cells.Cell(0);
    if (firstCell < 0) return 3;  // refused
    return list->Add(this, 0, 16, 0);
  }
  // Ten times the first cell: a control with 3 answers 30.
  int32_t ControlV(const ObjectArguments& cells) override { return cells.Cell(0) * 10; }
  // The first cell plus one: a query with 3 answers 4.
  int32_t QueryV(const ObjectArguments& cells) override { return cells.Cell(0) + 1; }
};

class FontsAndScreenNativesTest : public DisplayNativeRig {
 protected:
  // Installs the fixture's loader manager on Surface and keeps the previous one, registers the
  // "rec" action, then builds the harness over the fixture's own timer list and action registry,
  // so every native sees the objects the test inspects.
  void SetUp() override {
    DisplayNativeRig::SetUp();
    previousLoaders_ = Surface::SetLoaderManager(&loaders_);
    actions_.RegisterObject(&RecordingAction::Make, "rec", 0, nullptr, &RecordingAction::Assist, 0);
    GameHostSetup setup;
    setup.objectTimers = &timers_;
    setup.actions = &actions_;
    harness_ = std::make_unique<NativeHarness>(std::move(setup));
  }
  // Drops the harness first, then the tasks it may still reach, the default font and the loader
  // manager, undoing SetUp in reverse before the base rig goes.
  void TearDown() override {
    harness_.reset();
    timers_.Clear();
    SetDefaultFont(nullptr);
    Surface::SetLoaderManager(previousLoaders_);
    DisplayNativeRig::TearDown();
  }

  // Each native must have run; a failure is recorded without stopping the test and names the
  // native, and the call is still returned for its outputs.
  NativeCall Call(std::string_view native, const std::vector<Arg>& args = {}) {
    const NativeCall call = harness_->Call(native, args);
    EXPECT_TRUE(call.Ran()) << native;
    return call;
  }
  int32_t Result(std::string_view native, const std::vector<Arg>& args = {}) { return Call(native, args).Result(); }
  // Fonts get an empty face name and the given pixel height; the answer is the font handle, or 0
  // when creation fails.
  uint32_t MakeFont(const char* native, int32_t height = 16) {
    return uint32_t(Result(native, {Arg::Text(""), Arg::Int(height)}));
  }
  // A 32-bit canvas image with a last argument of 1; the handle comes back as an unsigned value.
  uint32_t Canvas(int32_t width, int32_t height) {
    return uint32_t(Result("NativeCreateCanvasImage", {Arg::Int(width), Arg::Int(height), Arg::Int(32), Arg::Int(1)}));
  }
  // RemoveFont gets the variable's address and may clear it; if it ends at 0 a fixed non-zero
  // handle is used instead, so the stale case never collapses into the 0 case.
  uint32_t StaleFont() {
    uint32_t font = MakeFont("NativeCreateOutlineFont");
    Display().RemoveFont(&font);
    return font == 0 ? 0x7FFFFFF0u : font;
  }

  // Shared with the harness as its object timer list: tasks, layer actions included, land here.
  TimerList timers_;
  DcpManager actions_;
  ImageLoaderManager loaders_;
  // Restored in TearDown so later tests see the manager that was installed before this one.
  ImageLoaderManager* previousLoaders_ = nullptr;
  std::unique_ptr<NativeHarness> harness_;
};

// Each setter answers per font kind; -2 marks a setter for the other kind, and a missing or stale
// font answers the value in the last column.
TEST_F(FontsAndScreenNativesTest, FontSettersAnswerByKind) {
  const uint32_t device = MakeFont("NativeCreateGdiFont");
  const uint32_t outline = MakeFont("NativeCreateOutlineFont");
  ASSERT_NE(device, 0u);
  ASSERT_NE(outline, 0u);
  ASSERT_EQ(Display().GetFont(device)->GetKind(), kFontKindDevice);
  ASSERT_EQ(Display().GetFont(outline)->GetKind(), kFontKindOutline);
  const uint32_t stale = StaleFont();
  // For example, the underline row answers 0 on a device font, -2 on an outline font and -1
  // without a font.
  struct Row {
    const char* native;
    std::vector<Arg> rest;
    int32_t onDevice, onOutline, withoutFont;
  };
  const Row rows[] = {
      {"NativeSetFontUnderline", {Arg::Int(1), Arg::Int(0)}, 0, -2, -1},
      {"NativeSetFontQuality", {Arg::Int(4)}, 0, -2, -1},
      {"NativeSetGlyphCacheLimit", {Arg::Int(0x10020)}, 0, 1, 0},
      {"NativeLoadPictureGlyphs", {Arg::Int(0), Arg::Int(1), Arg::Int(8), Arg::Int(8), Arg::Int(0)}, -2, 1, -1},
      {"NativeSetFontGradient", {Arg::Int(1), Arg::Int(0xFF0000), Arg::Int(0x0000FF)}, -2, 0, -1},
      {"NativeSetFontEdge", {Arg::Int(3), Arg::Int(2)}, 0, 1, 0},
      {"NativeSetFontColor", {Arg::Int(1), Arg::Int(2), Arg::Int(3)}, 1, 1, 0},
      {"NativeSetFontAntialias", {Arg::Int(1)}, 1, 1, 0},
      {"NativeSetFontLineSpacing", {Arg::Int(4)}, 1, 1, 0},
      {"NativeSetFontBackground", {Arg::Int(0), Arg::Int(9), Arg::Int(8), Arg::Int(7)}, 1, 1, 0},
      {"NativeSetFontHeight", {Arg::Int(20)}, 0, 0, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.native);
    // The font handle always goes first, followed by the row's own arguments.
    const auto with = [&](uint32_t font) {
      std::vector<Arg> args = {Arg::Int(font)};
      args.insert(args.end(), row.rest.begin(), row.rest.end());
      return Result(row.native, args);
    };
    EXPECT_EQ(with(device), row.onDevice);
    EXPECT_EQ(with(outline), row.onOutline);
    EXPECT_EQ(with(0), row.withoutFont);
    // A deleted font's handle must answer exactly as handle 0 does.
    EXPECT_EQ(with(stale), row.withoutFont);
  }
  // The values the successful calls above must have left on each font.
  Font* d = Display().GetFont(device);
  Font* o = Display().GetFont(outline);
  EXPECT_EQ(d->Logical().underline, 1);
  EXPECT_EQ(d->Logical().quality, 4);
  EXPECT_EQ(static_cast<OutlineFont*>(o)->Cache().Capacity(), 0x20u) << "the low 16 bits";
  EXPECT_EQ(static_cast<OutlineFont*>(o)->EdgeStrength(), 3);
  // The device font takes the whole background; the outline font its colour only.
  EXPECT_EQ(d->backgroundMode, 0);
  EXPECT_EQ(o->backgroundMode, 1);
  EXPECT_EQ(o->backgroundRed, 9);
  EXPECT_EQ(o->textBlue, 3);
  EXPECT_EQ(o->lineSpacing, 4);
  // The height setter answered 0 on the outline font, yet the height still moved from 16 to 20.
  EXPECT_EQ(o->PixelHeight(), 20);
}

TEST_F(FontsAndScreenNativesTest, DeletingFontsClearsTheVariableAndTheDefault) {
  const uint32_t font = MakeFont("NativeCreateOutlineFont");
  // Handle 0 is refused with 0, and a listed font is accepted with 1.
  EXPECT_EQ(Result("NativeSetDefaultTextFont", {Arg::Int(0)}), 0);
  EXPECT_EQ(Result("NativeSetDefaultTextFont", {Arg::Int(font)}), 1);
  EXPECT_EQ(DefaultFont(), Display().GetFont(font));
  // The handle travels in an out variable; on success the native answers 0 and clears that
  // variable.
  NativeCall call = Call("NativeDeleteFont", {Arg::OutInt(font)});
  EXPECT_EQ(call.result, 0u);
  EXPECT_EQ(call.ints[0], 0u);
  EXPECT_EQ(DefaultFont(), nullptr) << "nothing may draw with a deleted font";
  // The second delete finds no font, answers 2 and leaves the variable holding the old handle.
  call = Call("NativeDeleteFont", {Arg::OutInt(font)});
  EXPECT_EQ(call.result, 2u);
  EXPECT_EQ(call.ints[0], font);
  const uint32_t other = MakeFont("NativeCreateGdiFont");
  ASSERT_EQ(Result("NativeSetDefaultTextFont", {Arg::Int(other)}), 1);
  EXPECT_EQ(Result("NativeDeleteAllFonts"), 0);
  EXPECT_EQ(Display().FontCount(), 0u);
  EXPECT_EQ(DefaultFont(), nullptr);
  // However the display lets its fonts go, the default goes with them.
  ASSERT_EQ(Result("NativeSetDefaultTextFont", {Arg::Int(MakeFont("NativeCreateOutlineFont"))}), 1);
  // Deleting through the display directly, not through the native, must also clear the default.
  Display().DeleteAllFonts();
  EXPECT_EQ(DefaultFont(), nullptr);
  // A default font the scripts did not list stays.
  OutlineFont own;
  SetDefaultFont(&own);
  EXPECT_EQ(Result("NativeDeleteAllFonts"), 0);
  EXPECT_EQ(DefaultFont(), &own);
  // Reset before the local font goes out of scope, so the default never points at a destroyed
  // object.
  SetDefaultFont(nullptr);
}

TEST_F(FontsAndScreenNativesTest, MeasuresWriteOnlyTheOutputsGiven) {
  const uint32_t font = MakeFont("NativeCreateOutlineFont", 16);
  // Effect 1 with offsets -2 and 3 on the 16-pixel font, so the measured box includes the effect.
  ASSERT_EQ(Result("NativeSetFontEffect", {Arg::Int(font), Arg::Int(1), Arg::Int(-2), Arg::Int(3)}), 1);
  const uint32_t kUntouched = 0xABCD;
  NativeCall call = Call("NativeMeasureText", {Arg::Int(font), Arg::Text("Ab"), Arg::OutInt(kUntouched),
                                               Arg::OutInt(kUntouched), Arg::OutInt(kUntouched), Arg::Int(0)});
  EXPECT_EQ(call.result, 1u);
  // Outputs are read by argument position: 2 is the width, 3 the height and 4 the horizontal
  // offset.
  const uint32_t width = call.ints[2], height = call.ints[3];
  EXPECT_GT(width, 2u);
  EXPECT_GE(height, 19u) << "the shadow offset is part of the box";
  EXPECT_EQ(int32_t(call.ints[4]), -2) << "a negative shadow offset moves the text right";
  // No text measures no line: no output is written.
  call = Call("NativeMeasureText",
              {Arg::Int(font), Arg::Int(0), Arg::OutInt(kUntouched), Arg::OutInt(kUntouched)});
  EXPECT_EQ(call.result, 0u);
  EXPECT_EQ(call.ints[2], kUntouched);
  // Without a font the measure answers -1.
  EXPECT_EQ(Result("NativeMeasureText", {Arg::Int(0), Arg::Text("Ab"), Arg::OutInt(), Arg::OutInt()}), -1);

  // Turned a quarter: the rotated measure swaps the sides.
  ASSERT_EQ(Result("NativeSetFontAngle", {Arg::Int(font), Arg::Int(900)}), 0);
  call = Call("NativeMeasureRotatedText", {Arg::Int(font), Arg::Text("Ab"), Arg::OutInt(kUntouched),
                                           Arg::OutInt(kUntouched), Arg::OutInt(kUntouched), Arg::Int(0)});
  EXPECT_EQ(call.result, 1u);
  // After the turn the sides are compared crosswise within 2 pixels to allow for rounding in the
  // rotated box.
  EXPECT_NEAR(double(call.ints[2]), double(height), 2.0);
  EXPECT_NEAR(double(call.ints[3]), double(width), 2.0);
  EXPECT_NE(call.ints[4], kUntouched);
}

TEST_F(FontsAndScreenNativesTest, OutlineTextWithEdgeAndShadow) {
  const uint32_t canvas =
      uint32_t(Result("NativeCreateSurface", {Arg::Int(96), Arg::Int(40), Arg::Int(32), Arg::Int(0)}));
  Surface* surface = GetObjectSurface(canvas);
  ASSERT_NE(surface, nullptr);
  // Opaque: the glyph blend keeps the picture's alpha.
  for (int32_t y = 0; y < 40; ++y) {
    // Every pixel of the 96 x 40 surface gets the same four bytes, so the golden picture starts
    // from a uniform fill.
    for (int32_t x = 0; x < 96; ++x) std::memcpy(surface->GetScanLine(y) + 4 * x, "\x60\x30\x20\xFF", 4);
  }
  const uint32_t edged = MakeFont("NativeCreateOutlineFont", 20);
  const uint32_t shadowed = MakeFont("NativeCreateOutlineFont", 14);
  // Two-level glyphs: every covered pixel takes its colour whole.
  for (uint32_t f : {edged, shadowed}) ASSERT_EQ(Result("NativeSetFontAntialias", {Arg::Int(f), Arg::Int(0)}), 1);
  ASSERT_EQ(Result("NativeSetFontColor", {Arg::Int(edged), Arg::Int(255), Arg::Int(240), Arg::Int(64)}), 1);
  // Effect 2 and an edge of strength 4 and width argument 2 make the edged font; the shadowed font
  // gets a black effect colour and effect 1 offset by 2 and 2.
  ASSERT_EQ(Result("NativeSetFontEffect", {Arg::Int(edged), Arg::Int(2), Arg::Int(0), Arg::Int(0)}), 1);
  ASSERT_EQ(Result("NativeSetFontEdge", {Arg::Int(edged), Arg::Int(4), Arg::Int(2)}), 1);
  ASSERT_EQ(Result("NativeSetFontEffectColor", {Arg::Int(shadowed), Arg::Int(0), Arg::Int(0), Arg::Int(0)}), 1);
  ASSERT_EQ(Result("NativeSetFontEffect", {Arg::Int(shadowed), Arg::Int(1), Arg::Int(2), Arg::Int(2)}), 1);
  // A successful draw answers 0.
  EXPECT_EQ(Result("NativeDrawOutlineText", {Arg::Int(canvas), Arg::Int(4), Arg::Int(2), Arg::Text("Edge"),
                                             Arg::Int(edged)}),
            0);
  EXPECT_EQ(Result("NativeDrawOutlineText", {Arg::Int(canvas), Arg::Int(8), Arg::Int(22), Arg::Text("Shadow"),
                                             Arg::Int(shadowed)}),
            0);
  // Without an image, or with a picture of no surface, nothing is drawn.
  EXPECT_EQ(Result("NativeDrawOutlineText", {Arg::Int(0), Arg::Int(0), Arg::Int(0), Arg::Text("x"), Arg::Int(edged)}),
            -1);
  // The handle of a deleted font names no image, so drawing into it answers -1 as well.
  EXPECT_EQ(Result("NativeDrawText", {Arg::Int(StaleFont()), Arg::Int(0), Arg::Int(0), Arg::Text("x"), Arg::Int(0)}),
            -1);
  // The surface must match the stored golden image named here.
  test::ExpectGolden(*surface, "outline_text_edge_and_shadow", "natives");
}

TEST_F(FontsAndScreenNativesTest, FormattedTextIsCutAt511Characters) {
  const uint32_t font = MakeFont("NativeCreateGdiFont", 8);
  ASSERT_EQ(Result("NativeSetDefaultTextFont", {Arg::Int(font)}), 1);
  Font* f = Display().GetFont(font);
  // Measured directly: the width of 511 characters and of 600, the latter being what the unlimited
  // text would need.
  Size kept{}, whole{};
  ASSERT_EQ(f->MeasureText(std::string(511, 'W').c_str(), &kept, nullptr, nullptr, false, nullptr), 1);
  ASSERT_EQ(f->MeasureText(std::string(600, 'W').c_str(), &whole, nullptr, nullptr, false, nullptr), 1);
  // At least 8 pixels must separate the two widths, so ink past the cut cannot be mistaken for
  // rounding.
  ASSERT_GT(whole.width, kept.width + 8);
  const uint32_t picture = uint32_t(
      Result("NativeCreateSurface", {Arg::Int(whole.width + 8), Arg::Int(12), Arg::Int(32), Arg::Int(1)}));
  Surface* surface = GetObjectSurface(picture);
  ASSERT_NE(surface, nullptr);
  // Black everywhere, so any non-zero pixel afterwards is ink from the drawn text.
  surface->FillRgb(0, 0, 0, nullptr);
  // "%s%s" with two 300-character strings formats 600 characters; only the first 511 should reach
  // the picture.
  EXPECT_EQ(Result("NativeDrawFormattedText",
                   {Arg::Int(picture), Arg::Int(0), Arg::Int(0), Arg::Text("%s%s"), Arg::Text(std::string(300, 'W')),
                    Arg::Text(std::string(300, 'W'))}),
            0);
  // A column counts as inked if any of its 12 rows is non-zero.
  const auto columnInked = [&](int32_t x) {
    for (int32_t y = 0; y < 12; ++y) {
      if (PixelAt(surface, x, y) != 0) return true;
    }
    return false;
  };
  bool inkBefore = false;
  // The last six columns of the 511-character width must carry ink.
  for (int32_t x = kept.width - 6; x < kept.width; ++x) inkBefore |= columnInked(x);
  EXPECT_TRUE(inkBefore) << "the 511th character is drawn";
  // From 2 columns past the cut to the full width nothing may be drawn.
  for (int32_t x = kept.width + 2; x < whole.width; ++x) ASSERT_FALSE(columnInked(x)) << x;
}

// Flag 8 keeps the faces of the charset asked for, 0 (the Latin faces)
// as any other.
TEST_F(FontsAndScreenNativesTest, TheCharsetFilterKeepsTheFacesOfTheCharsetAsked) {
  for (const uint8_t charSet : {uint8_t(0), uint8_t(128)}) {
    SCOPED_TRACE(int(charSet));
    // An independent list enumerated with the same filter gives the count and names the native
    // must match.
    FontFaceList reference;
    const int32_t count = reference.EnumFontFaces(FontFaceList::kCharSetOnly, charSet);
    ASSERT_GT(count, 0) << "no face of the charset installed";
    EXPECT_EQ(Result("NativeEnumFontFaces", {Arg::Int(FontFaceList::kCharSetOnly), Arg::Int(charSet)}), count);
    for (int32_t i = 0; i < count; ++i) {
      // A 64-byte buffer preloaded with "old" receives the face name, read back as argument 1's
      // text.
      const NativeCall call = Call("NativeGetFontFaceName", {Arg::Int(i), Arg::Buffer(64, "old")});
      EXPECT_EQ(call.texts.at(1), std::string(reference.Faces()[size_t(i)].faceName));
      EXPECT_EQ(reference.Faces()[size_t(i)].charSet, charSet);
    }
  }
}

TEST_F(FontsAndScreenNativesTest, FaceListEntries) {
  FontFaceList reference;
  // Flags 0 and charset 0: no filtering.
  const int32_t count = reference.EnumFontFaces(0, 0);
  EXPECT_EQ(Result("NativeEnumFontFaces", {Arg::Int(0), Arg::Int(0)}), count);
  if (count > 0) {
    const NativeCall call = Call("NativeGetFontFaceName", {Arg::Int(0), Arg::Buffer(64, "old")});
    EXPECT_EQ(call.result, 1u);
    EXPECT_EQ(call.texts.at(1), std::string(reference.Faces()[0].faceName));
    EXPECT_NE(Result("NativeGetFontFaceNamePointer", {Arg::Int(0)}), 0);
  }
  // Index count is one past the last face: the native answers 0 and empties the buffer.
  const NativeCall outside = Call("NativeGetFontFaceName", {Arg::Int(count), Arg::Buffer(64, "old")});
  EXPECT_EQ(outside.result, 0u);
  EXPECT_EQ(outside.texts.at(1), "");
  EXPECT_EQ(Result("NativeGetFontFaceNamePointer", {Arg::Int(count)}), 0);
}

TEST_F(FontsAndScreenNativesTest, ScreenSettingsAndGroups) {
  // The mode is expected to read back as 2 after 0x102 was passed.
  EXPECT_EQ(Result("NativeSetPresentSync", {Arg::Int(0x102)}), 0);
  EXPECT_EQ(Display().VsyncMode(), 2);
  EXPECT_EQ(Result("NativeGetPresentSync"), 2);
  EXPECT_EQ(Result("NativeSetClearEachFrame", {Arg::Int(3)}), 0);
  EXPECT_TRUE(Display().ClearEachFrame());
  // Each component keeps only its low byte: 0x110, 0x20 and 0x30 give 0x102030.
  EXPECT_EQ(Result("NativeSetBackgroundColor", {Arg::Int(0x110), Arg::Int(0x20), Arg::Int(0x30)}), 0);
  EXPECT_EQ(Display().BackgroundColor(), 0x102030u);
  EXPECT_EQ(Result("NativeGetScreenModeFlag"), 0);

  // The previous group id comes back, so a script can restore it.
  EXPECT_EQ(Result("NativeSetGroupId", {Arg::Int(7)}), 0);
  // Created while group 7 is current, so the canvas joins group 7.
  const uint32_t seven = Canvas(4, 4);
  EXPECT_EQ(Result("NativeSetGroupId", {Arg::Int(8)}), 7);
  const uint32_t eight = Canvas(4, 4);
  EXPECT_EQ(Result("NativeSetGroupId", {Arg::Int(0)}), 8);
  // Bit 1 turns the choice round: every other group goes.
  EXPECT_EQ(Result("NativeDeleteGroup", {Arg::Int(7), Arg::Int(3)}), 0);
  EXPECT_NE(Display().GetImage(seven), nullptr);
  EXPECT_EQ(Display().GetImage(eight), nullptr);
  // Flags 1 without bit 1 delete group 7 itself.
  EXPECT_EQ(Result("NativeDeleteGroup", {Arg::Int(7), Arg::Int(1)}), 0);
  EXPECT_EQ(Display().GetImage(seven), nullptr);
  // Kept only to show that deleting all display objects empties the image list.
  Canvas(4, 4);
  EXPECT_EQ(Result("NativeDeleteAllDisplayObjects"), 0);
  EXPECT_EQ(Display().ImageCount(), 0u);
}

TEST_F(FontsAndScreenNativesTest, ImageCacheAndLoaderPlugins) {
  // A fixed 8 GiB memory size, so the limit derived from -1 is the same in both managers.
  loaders_.SetPhysicalMemorySource([] { return uint64_t(8) << 30; });
  ImageLoaderManager reference;
  reference.SetPhysicalMemorySource([] { return uint64_t(8) << 30; });
  reference.SetCacheLimit(-1);
  EXPECT_EQ(Result("NativeSetImageCacheLimit", {Arg::Int(-1)}), 0);
  EXPECT_EQ(loaders_.Cache().LimitBytes(), reference.Cache().LimitBytes());
  // With boot cell 10 at 3, the limit -2 becomes 8 << 20 bytes; the cell is reset to 0 afterwards.
  AppPort().boot[10] = 3;
  EXPECT_EQ(Result("NativeSetImageCacheLimit", {Arg::Int(-2)}), 0);
  EXPECT_EQ(loaders_.Cache().LimitBytes(), uint64_t(8) << 20);
  AppPort().boot[10] = 0;
  EXPECT_EQ(Result("NativeSetImageCacheLimit", {Arg::Int(0)}), 0);
  EXPECT_EQ(Result("NativeReleaseCachedImage", {Arg::Text("CG\\A.BMP")}), 1) << "the cache is off";
  // A folder that does not exist answers -1.
  EXPECT_EQ(Result("NativeLoadImageLoaderPlugins", {Arg::Text("no such folder")}), -1);

  // Built-ins give two records; unloading the other type leaves only the BMP decoder.
  loaders_.RegisterBuiltInDecoders();
  ASSERT_EQ(loaders_.Records().size(), 2u);
  EXPECT_EQ(Result("NativeUnloadImageLoaderPlugins", {Arg::Int(ImageLoaderManager::kElgType)}), 0);
  ASSERT_EQ(loaders_.Records().size(), 1u);
  EXPECT_EQ(loaders_.Records()[0].type, ImageLoaderManager::kBmpType);
  // -1 unloads the plug-ins; the engine's own decoder stays.
  EXPECT_EQ(Result("NativeUnloadImageLoaderPlugins", {Arg::Int(-1)}), 0);
  ASSERT_EQ(loaders_.Records().size(), 1u);
  EXPECT_EQ(loaders_.Records()[0].type, ImageLoaderManager::kBmpType);
  // Type 1 has no loader record here, so the assist call answers -2.
  EXPECT_EQ(Result("NativeCallImageLoaderAssist", {Arg::Int(1), Arg::Int(2)}), -2);
}

// A loader's second assist entry: sees the cells from cell 1 on, answers
// their sum and writes its own values back into the first two.
int32_t SummingAssist(uint32_t* cells) {
  // Worked through with the cells 7, 30, 12, 99: it sees 30 and 12, answers 42 and writes 0x51 and
  // 42 over them.
  const int32_t sum = int32_t(cells[0] + cells[1]);
  cells[0] = 0x51;
  cells[1] = uint32_t(sum);
  return sum;
}

TEST_F(FontsAndScreenNativesTest, LoaderAssistGetsTheCellsAndItsWritesReachTheScript) {
  // Registered as type 7 with SummingAssist in the second assist position, so a call naming type 7
  // reaches it.
  ASSERT_EQ(loaders_.RegisterDecoder(new BmpDecoder(), {"XBM"}, "assisted", 7, nullptr,
                                     reinterpret_cast<GllProc>(&SummingAssist), nullptr),
            0);
  NativeSession session;
  const uint32_t block = session.Block(4 * 4);
  for (uint32_t i = 0; i < 4; ++i) session.Space().Write32(block + 4 * i, std::vector<uint32_t>{7, 30, 12, 99}[i]);
  // The arguments start at the block, so cell 0 is the loader type the native reads.
  NativeArgs args(session.Space(), nullptr, block);
  // Native 205 is called directly so the cells' contents after the call can be checked in the
  // session's memory.
  EXPECT_EQ(session.Host().Natives()[ScriptNativeNumber(205)](args), 42u);
  EXPECT_FALSE(args.Failed());
  EXPECT_EQ(session.Word(block), 7u) << "the loader type stays";
  EXPECT_EQ(session.Word(block + 4), 0x51u);
  EXPECT_EQ(session.Word(block + 8), 42u);
  EXPECT_EQ(session.Word(block + 12), 99u) << "untouched cells stay";
  // Another type has no assist entry.
  EXPECT_EQ(session.CallInt("NativeCallImageLoaderAssist", {1, 2}), -2);
}

TEST_F(FontsAndScreenNativesTest, TasksByHandleAndByType) {
  auto* a = new CountingTask(5);
  auto* b = new CountingTask(5);
  auto* c = new CountingTask(6);
  // Each task gets a handle from the timer list, read after it is added.
  for (TimedTask* task : {static_cast<TimedTask*>(a), static_cast<TimedTask*>(b), static_cast<TimedTask*>(c)}) {
    ASSERT_EQ(timers_.Add(task, 0, 16, 0), 0);
  }
  const uint32_t ha = a->Handle(), hb = b->Handle(), hc = c->Handle();
  EXPECT_EQ(Result("NativeTaskExists", {Arg::Int(ha)}), 1);
  // Handle 0 names no task.
  EXPECT_EQ(Result("NativeTaskExists", {Arg::Int(0)}), 0);

  EXPECT_EQ(Result("NativePauseTask", {Arg::Int(ha)}), 1);
  EXPECT_EQ(a->PauseCount(), 1);
  EXPECT_EQ(Result("NativeResumeTask", {Arg::Int(ha)}), 1);
  EXPECT_EQ(a->PauseCount(), 0);
  // Only type 5 is paused; a was resumed just before, so both a and b show one pause while c shows
  // none.
  EXPECT_EQ(Result("NativePauseTasksOfType", {Arg::Int(5)}), 0);
  EXPECT_EQ(b->PauseCount(), 1);
  EXPECT_EQ(c->PauseCount(), 0);
  // -1 resumes every task, whatever its type.
  EXPECT_EQ(Result("NativeResumeTasksOfType", {Arg::Int(-1)}), 0);
  EXPECT_EQ(a->PauseCount() + b->PauseCount(), 0);
  EXPECT_EQ(Result("NativePauseTasksOfType", {Arg::Int(-3)}), 0);
  EXPECT_EQ(c->PauseCount(), 1) << "negative: every task";
  EXPECT_EQ(Result("NativeResumeTasksOfType", {Arg::Int(-1)}), 0);

  // Stopping by handle calls Stop once, answers 1 and clears the handle variable.
  NativeCall call = Call("NativeStopTask", {Arg::OutInt(ha)});
  EXPECT_EQ(call.result, 1u);
  EXPECT_EQ(call.ints[0], 0u);
  EXPECT_EQ(a->stops, 1);
  // Only c has type 6, so b is not stopped.
  EXPECT_EQ(Result("NativeStopTasksOfType", {Arg::Int(6)}), 0);
  EXPECT_EQ(c->stops, 1);
  EXPECT_EQ(b->stops, 0);
  // A step past the interval removes the stopped tasks from the list.
  timers_.Step(1000);
  // The finished tasks are gone: their handles name nothing, and the
  // variable is still cleared.
  call = Call("NativeStopTask", {Arg::OutInt(ha)});
  EXPECT_EQ(call.result, 0u);
  EXPECT_EQ(call.ints[0], 0u);
  for (const char* native : {"NativeTaskExists", "NativePauseTask", "NativeResumeTask"}) {
    SCOPED_TRACE(native);
    EXPECT_EQ(Result(native, {Arg::Int(hc)}), 0);
  }
  // b was never stopped, so it remains.
  EXPECT_EQ(Result("NativeTaskExists", {Arg::Int(hb)}), 1);
}

TEST_F(FontsAndScreenNativesTest, LayerActionsByNameAndHandle) {
  const uint32_t canvas = Canvas(8, 8);
  // Starting on a canvas passes the cells 4 and 5; SetupV stores the first one, and the answer is
  // the handle of the action.
  const uint32_t action =
      uint32_t(Result("NativeStartLayerAction", {Arg::Int(canvas), Arg::Text("rec"), Arg::Int(4), Arg::Int(5)}));
  ASSERT_NE(action, 0u);
  EXPECT_EQ(RecordingAction::target, GetCanvasPart(canvas));
  EXPECT_EQ(RecordingAction::firstCell, 4);
  // The action's handle is also its handle in the timer list.
  EXPECT_TRUE(timers_.Contains(action));
  EXPECT_EQ(Result("NativeControlLayerAction", {Arg::Int(action), Arg::Int(3)}), 30);
  EXPECT_EQ(Result("NativeQueryLayerAction", {Arg::Int(action), Arg::Int(3)}), 4);
  // The assist is found by name and gets the cells 3 and 4, so the sum is 7.
  EXPECT_EQ(Result("NativeCallLayerActionAssist", {Arg::Text("rec"), Arg::Int(3), Arg::Int(4)}), 7);
  // An unknown name answers -1.
  EXPECT_EQ(Result("NativeCallLayerActionAssist", {Arg::Text("nothing"), Arg::Int(3)}), -1);
  // The task natives control it by the same handle.
  EXPECT_EQ(Result("NativePauseTask", {Arg::Int(action)}), 1);
  // Stopped through the task native, then removed by the step, after which control answers -1.
  EXPECT_EQ(Call("NativeStopTask", {Arg::OutInt(action)}).result, 1u);
  timers_.Step(1000);
  EXPECT_EQ(Result("NativeControlLayerAction", {Arg::Int(action), Arg::Int(3)}), -1);

  // Refusals: no canvas, an unknown name, a refused set-up.
  const uint32_t picture =
      uint32_t(Result("NativeCreateSurface", {Arg::Int(4), Arg::Int(4), Arg::Int(32), Arg::Int(0)}));
  // A plain surface has no canvas part, so nothing starts and the answer is 0.
  EXPECT_EQ(Result("NativeStartLayerAction", {Arg::Int(picture), Arg::Text("rec"), Arg::Int(1)}), 0);
  EXPECT_EQ(Result("NativeStartLayerAction", {Arg::Int(canvas), Arg::Text("none"), Arg::Int(1)}), 0);
  // The set-up refuses a negative first cell; nothing joins the list, as the size check confirms.
  EXPECT_EQ(Result("NativeStartLayerAction", {Arg::Int(canvas), Arg::Text("rec"), Arg::Int(-1)}), 0);
  EXPECT_EQ(timers_.Size(), 0u);
}

}  // namespace
}  // namespace orrivel::testing
