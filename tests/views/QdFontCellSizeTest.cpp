#include <gtest/gtest.h>

#include "QdUnits/views/QdFontCellSize.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphics.h"

#include <cwchar>
#include <vector>

TEST(FontCellSize, FollowsTheCanvasFont) {
  TBitmap bmp;
  bmp.SetSize(8, 8);
  TCanvas& canvas = bmp.Canvas();
  canvas.Font().SetName(u"MS Gothic");
  canvas.Font().SetHeight(-12);
  TSize small;
  GetFontCellSize(canvas, small);
  EXPECT_GT(small.cx, 0);
  EXPECT_GE(small.cy, 12);

  canvas.Font().SetHeight(-24);
  TSize big;
  GetFontCellSize(canvas, big);
  EXPECT_GT(big.cx, small.cx);
  EXPECT_GE(big.cy, 24);
  EXPECT_EQ(big.cy, canvas.TextMetrics().tmHeight);
}

// The faces the program draws Japanese with must give real glyphs on the machine the
// tests run on; an empty box in every view is what a missing font looks like.
namespace {

struct TFontProbe {
  HDC Dc = CreateCompatibleDC(nullptr);
  HFONT Font = nullptr;
  HGDIOBJ Old = nullptr;
  explicit TFontProbe(const LOGFONTW& lf) : Font(CreateFontIndirectW(&lf)) { Old = SelectObject(Dc, Font); }
  TFontProbe(const wchar_t* face, int height) : TFontProbe(Make(face, height)) {}
  ~TFontProbe() {
    SelectObject(Dc, Old);
    DeleteObject(Font);
    DeleteDC(Dc);
  }
  static LOGFONTW Make(const wchar_t* face, int height) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfCharSet = DEFAULT_CHARSET;
    wcsncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
  }
  bool HasGlyph(wchar_t ch) const {
    WORD index = 0;
    return GetGlyphIndicesW(Dc, &ch, 1, &index, GGI_MARK_NONEXISTING_GLYPHS) == 1 && index != 0xFFFF;
  }
  int Width(const wchar_t* text) const {
    SIZE size{};
    GetTextExtentPoint32W(Dc, text, static_cast<int>(wcslen(text)), &size);
    return size.cx;
  }
  // The character drawn black on white in a 64 x 64 DIB, as rows of pixels.
  std::vector<uint32_t> Render(wchar_t ch) const {
    TBitmap bmp;
    bmp.SetSize(64, 64);
    HDC dc = bmp.Canvas().Handle();
    HGDIOBJ old = SelectObject(dc, Font);
    RECT all{0, 0, 64, 64};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    ExtTextOutW(dc, 4, 4, 0, nullptr, &ch, 1, nullptr);
    GdiFlush();
    SelectObject(dc, old);
    std::vector<uint32_t> pixels;
    for (int y = 0; y < 64; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(bmp.ScanLine(y));
      for (int x = 0; x < 64; ++x) pixels.push_back(row[x] & 0xFFFFFF);
    }
    return pixels;
  }
};

}  // namespace

TEST(FontSetup, TheViewsFaceIsFixedPitchWithJapaneseGlyphsOfTwoCells) {
  for (const wchar_t* face : {L"ＭＳ ゴシック", L"MS Gothic"}) {
    SCOPED_TRACE(testing::Message() << "face " << static_cast<int>(face[0]));
    TFontProbe probe(face, -15);
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(probe.Dc, &tm));
    // The flag is set for a variable pitch.
    EXPECT_EQ(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, 0);
    EXPECT_TRUE(probe.HasGlyph(L'あ'));
    EXPECT_TRUE(probe.HasGlyph(L'漢'));
    EXPECT_EQ(probe.Width(L"i"), probe.Width(L"W"));
    EXPECT_EQ(probe.Width(L"あ"), 2 * probe.Width(L"A"));
  }
}

TEST(FontSetup, TheProportionalJapaneseFacesHaveGlyphs) {
  for (const wchar_t* face : {L"ＭＳ Ｐゴシック", L"MS UI Gothic"}) {
    TFontProbe probe(face, -12);
    EXPECT_TRUE(probe.HasGlyph(L'あ'));
  }
}

// Captions, menus and dialogs use the system's UI faces, which have no Japanese of
// their own: they must fall back to a face that has, not draw the missing-glyph box.
TEST(FontSetup, TheUiFacesDrawJapaneseNotTheMissingGlyph) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0));
  std::vector<LOGFONTW> fonts = {metrics.lfCaptionFont, metrics.lfMenuFont, metrics.lfMessageFont,
                                 metrics.lfStatusFont, TFontProbe::Make(L"Tahoma", -11)};
  for (const LOGFONTW& lf : fonts) {
    SCOPED_TRACE(testing::Message() << "UI face height " << lf.lfHeight);
    TFontProbe probe(lf);
    // U+E000 is a private-use character no font here has: its drawing is the box.
    const auto missing = probe.Render(0xE000);
    const auto hiragana = probe.Render(L'あ');
    const auto kanji = probe.Render(L'漢');
    EXPECT_NE(hiragana, missing);
    EXPECT_NE(kanji, missing);
    EXPECT_NE(hiragana, kanji);
  }
}

// Window frames draw their caption buttons with Marlett; without it they show letters.
TEST(FontSetup, TheCaptionButtonsFaceIsInstalled) {
  TFontProbe probe(L"Marlett", -13);
  wchar_t got[LF_FACESIZE] = {};
  GetTextFaceW(probe.Dc, LF_FACESIZE, got);
  EXPECT_STREQ(got, L"Marlett");
}
