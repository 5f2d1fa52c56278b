#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "qAlphaMap.h"
#include "qBitmap.h"
#include "qError.h"
#include "qFont.h"
#include "qMemory.h"
#include "qPal8.h"

namespace font_test {

using namespace qSh;

namespace {

// A font of the 95 printable characters, every glyph w pixels wide, height
// 5 with its baseline on row 3; glyph pixels are fully covered.
qFont* makeFont(int glyphWidth = 2, int count = 95) {
  auto* edges = static_cast<uint16_t*>(qMemory::malloc((count + 1) * sizeof(uint16_t)));
  for (int i = 0; i <= count; ++i) edges[i] = static_cast<uint16_t>(i * glyphWidth);
  std::vector<uint8_t> bytes(std::size_t(count) * glyphWidth * 5, 255);
  auto* strip = new qAlphaMap(qSize<short>(short(count * glyphWidth), 5), bytes.data());
  auto* font = new qFont(strip, static_cast<uint16_t>(count), 3, edges);
  strip->release();
  return font;
}

struct FontDeleter {
  void operator()(qFont* f) const { f->release(); }
};
using FontPtr = std::unique_ptr<qFont, FontDeleter>;

}  // namespace

TEST(Font, MetricsAndCopy) {
  FontPtr font(makeFont());
  EXPECT_EQ(font->getHeight(), 5);
  EXPECT_EQ(font->getAscent(), 4);
  EXPECT_EQ(font->getDescent(), 1);
  qFont copy(*font);
  EXPECT_EQ(copy.getAlpha(), font->getAlpha());
  EXPECT_NE(copy.getEdges(), font->getEdges());
  EXPECT_EQ(copy.getWidth("abc", 3, 0), 6);
}

TEST(Font, CloningAnExtendedFontIsRefused) {
  struct Extended : qFont {
    Extended() : qFont(nullptr, 0, 0, nullptr) { setInternalType(itFont2); }
  } extended;
  try {
    qFont copy(extended);
    FAIL();
  } catch (qShellError const& e) {
    EXPECT_STREQ(e.getMessage(), "Invalid attempt to clone an extended font!");
    EXPECT_EQ(e.getLine(), 478u);
  }
}

TEST(Font, WidthWithMarkersAndOutline) {
  FontPtr font(makeFont());
  EXPECT_EQ(font->getWidth("a~bc", 4, qFont::tildeMarks), font->getWidth("abc", 3, 0));
  EXPECT_EQ(font->getWidth("a~bc", 4, 0), 8);
  EXPECT_EQ(font->getWidth("a~~b", 4, qFont::tildeMarks), 6);
  EXPECT_EQ(font->getWidth("ab~", 3, qFont::tildeMarks), 6);
  EXPECT_EQ(font->getWidth("ab", 2, qFont::outline), 6);
  EXPECT_EQ(font->getWidth("a\tb\x80", 4, 0), 4);  // control and unknown codes count 0
  // Without 95 characters the tilde has no glyph.
  FontPtr small(makeFont(2, 90));
  EXPECT_EQ(small->getWidth("a~", 2, 0), 2);
}

TEST(Font, LineBreaking) {
  FontPtr font(makeFont());
  char const* words = "one two three";  // 26 pixels
  EXPECT_EQ(font->getLineBreak(words, 25, false, 0), 8);
  EXPECT_EQ(font->FastGetLineBreak(words, 25, false, 0), 8);
  std::unique_ptr<std::vector<int>> lines(font->layoutText(words, 25, 0));
  EXPECT_EQ(*lines, (std::vector<int>{0, 8}));

  struct Case {
    char const* text;
    int width;
    bool force;
    int slow, fast;
  };
  Case const cases[] = {
      {"\r\nabc", 100, false, 2, 2},
      {"\nabc", 100, false, 1, 1},
      {"a\r\nb", 100, false, 3, 1},
      {"abcdefgh", 7, false, 8, 8},   // one word, kept whole without force
      {"abcdefgh", 7, true, 3, 3},    // cut: 3 characters are 6 pixels
      {"abcdefgh", 6, true, 3, 2},    // fast keeps strictly below the width
      {"x", 0, true, 1, 0},
      {"", 10, false, 0, 0},
      {"ab  cd", 6, false, 4, 4},     // the blanks after the cut stay on the line
  };
  for (Case const& c : cases) {
    EXPECT_EQ(font->getLineBreak(c.text, c.width, c.force, 0), c.slow) << c.text << " " << c.width;
    EXPECT_EQ(font->FastGetLineBreak(c.text, c.width, c.force, 0), c.fast) << c.text << " " << c.width;
  }

  // A long paragraph breaks where its first line ends, and every line of
  // it starts at a word and fits.
  std::string paragraph;
  for (int i = 0; i < 2000; ++i) paragraph += "one two three ";
  EXPECT_EQ(font->getLineBreak(paragraph.c_str(), 25, false, 0), 8);
  lines.reset(font->layoutText(paragraph.c_str(), 60, 0));
  ASSERT_EQ(lines->size(), 1000u);  // two of the phrases a line
  for (size_t i = 0; i + 1 < lines->size(); ++i) {
    int start = (*lines)[i], length = (*lines)[i + 1] - start;
    ASSERT_NE(paragraph[start], ' ') << start;
    while (length > 0 && paragraph[start + length - 1] == ' ') --length;
    ASSERT_LE(font->getWidth(paragraph.c_str() + start, length, 0), 60) << start;
  }

  lines.reset(font->layoutText("abcdefgh", 7, 0));
  EXPECT_EQ(*lines, (std::vector<int>{0, 3, 6}));
  lines.reset(font->layoutText("", 7, 0));
  EXPECT_TRUE(lines->empty());
  lines.reset(font->layoutText("a\nb\r\n\nc", 100, 0));
  EXPECT_EQ(*lines, (std::vector<int>{0, 2, 5, 6}));
}

namespace {

constexpr uint32_t kPaper = 0xFFFFFFFFu;

uint32_t pixelAt(qBitmap* bm, int x, int y) {
  uint32_t v;
  std::memcpy(&v, bm->getData() + y * bm->getPitch() + x * 4, 4);
  return v;
}

// Columns of the paper that carry ink in row y, as a string of '#' and '.'.
std::string inkRow(qBitmap* bm, int y) {
  std::string s;
  for (int x = 0; x < bm->getSize().width(); ++x) s += pixelAt(bm, x, y) == kPaper ? '.' : '#';
  return s;
}

// A font whose glyphs are 2 pixels wide; 'a' (code 97) has a half-covered
// second column.
qFont* halfCoveredFont() {
  qFont* font = makeFont();
  uint8_t* strip = font->getAlpha()->getData();
  int pitch = font->getAlpha()->getPitch();
  for (int row = 0; row < 5; ++row) strip[row * pitch + (97 - 32) * 2 + 1] = 128;
  return font;
}

}  // namespace

TEST(Text, DrawsGlyphsAtThePenAndAdvancesIt) {
  qBitmap* bm = qBitmap::create({12, 6}, kPaper, qBitmap::pf32Bit, nullptr);
  FontPtr font(halfCoveredFont());
  bm->setFont(font.get());
  bm->setPenPos({1, 0});
  EXPECT_EQ(bm->textOut("ab", 0), qPoint<short>(5, 0));
  EXPECT_EQ(bm->getPenXFixed(), 5 * 65536);
  EXPECT_EQ(pixelAt(bm, 1, 0), 0xFF000000u);
  // Coverage 128 blends with lerp B: (0 * 128 + 255 * 127) >> 8 = 126.
  EXPECT_EQ(pixelAt(bm, 2, 4), 0xFF7E7E7Eu);
  EXPECT_EQ(inkRow(bm, 5), "............");
  bm->release();
}

TEST(Text, MarkersUnderlineAndMissingGlyphs) {
  qBitmap* bm = qBitmap::create({12, 5}, kPaper, qBitmap::pf32Bit, nullptr);
  FontPtr font(makeFont(2, 60));  // codes 32 to 91: no lower case, no tilde
  bm->setFont(font.get());
  uint8_t* strip = font->getAlpha()->getData();
  std::memset(strip, 0, std::size_t(font->getAlpha()->getPitch()) * 5);  // blank glyphs
  bm->textOut("~A\x01zB", qFont::tildeMarks);
  // Only A is underlined (the strip's last row); the byte 1 and z have no glyph.
  EXPECT_EQ(inkRow(bm, 4), "##..........");
  EXPECT_EQ(bm->getPenPos().x(), 4);
  bm->release();
}

TEST(Text, ClipCutsGlyphsAndTheAdvance) {
  qBitmap* bm = qBitmap::create({12, 5}, kPaper, qBitmap::pf32Bit, nullptr);
  FontPtr font(makeFont());
  bm->setFont(font.get());
  bm->setClip({0, 1, 5, 3});
  bm->textOut("abcd", 0);
  EXPECT_EQ(bm->getPenPos().x(), 5);  // 2 + 2 + 1 drawn
  EXPECT_EQ(inkRow(bm, 0), "............");
  EXPECT_EQ(inkRow(bm, 2), "#####.......");
  EXPECT_EQ(inkRow(bm, 4), "............");
  // Text far outside the bitmap draws nothing.
  std::vector<std::string> before;
  for (int y = 0; y < 5; ++y) before.push_back(inkRow(bm, y));
  bm->setPenPos({-30000, -30000});
  bm->textOut("abcd", 0);
  bm->setPenPos({30000, 2});
  bm->textOut("abcd", qFont::outline);
  for (int y = 0; y < 5; ++y) EXPECT_EQ(inkRow(bm, y), before[y]) << y;
  bm->release();
}

TEST(Text, BackgroundAndOutline) {
  qBitmap* bm = qBitmap::create({12, 8}, kPaper, qBitmap::pf32Bit, nullptr);
  FontPtr font(makeFont());
  bm->setFont(font.get());
  bm->setTextBGColor(0xFFFF0000u);
  bm->setPenPos({0, 0});
  EXPECT_EQ(bm->textOut("a", qFont::outline).x(), 4);
  // The halo in red around the glyph at (1, 1), the glyph in black.
  EXPECT_EQ(pixelAt(bm, 0, 0), 0xFFFF0000u);
  EXPECT_EQ(pixelAt(bm, 3, 6), 0xFFFF0000u);
  EXPECT_EQ(pixelAt(bm, 1, 1), 0xFF000000u);
  EXPECT_EQ(pixelAt(bm, 4, 0), kPaper);
  EXPECT_EQ(bm->getTextBGColor(), qColorSpec(0xFFFF0000u));
  bm->release();
}

TEST(Text, RectangleLayoutAndMeasuring) {
  qBitmap* bm = qBitmap::create({30, 12}, kPaper, qBitmap::pf32Bit, nullptr);
  FontPtr font(makeFont());
  bm->setFont(font.get());
  bm->setPenPos({7, 7});
  qRect<short> rect(0, 0, 25, 12);
  bm->textOut("one two three", rect, qBitmap::justCenter, true, 0);
  // "one two" (14) over "three" (10), centred in 25.
  EXPECT_EQ(rect, qRect<short>(5, 0, 14, 10));
  EXPECT_EQ(bm->getPenPos(), qPoint<short>(7, 7));
  for (int y = 0; y < 12; ++y) EXPECT_EQ(inkRow(bm, y), std::string(30, '.'));

  qRect<short> narrow(0, 0, 25, 12);
  bm->textOut("one two three", narrow, qBitmap::justRight, false, 0);
  EXPECT_EQ(inkRow(bm, 0), "...........##############.....");  // trailing blank dropped
  EXPECT_EQ(inkRow(bm, 5), "...............##########.....");
  EXPECT_EQ(bm->getPenPos(), qPoint<short>(7, 7));
  bm->release();
}

TEST(Text, NoFontDrawsNothing) {
  qBitmap* bm = qBitmap::create({4, 4}, kPaper, qBitmap::pf16Bit, nullptr);
  EXPECT_EQ(bm->textOut("abc", 0), qPoint<short>(0, 0));
  qRect<short> rect(0, 0, 4, 4);
  bm->textOut("abc", rect, qBitmap::justLeft, true, 0);
  EXPECT_EQ(rect, qRect<short>(0, 0, 4, 4));
  bm->release();
}

TEST(Text, SixteenAndEightBitTargets) {
  FontPtr font(halfCoveredFont());
  qBitmap* b16 = qBitmap::create({4, 5}, kPaper, qBitmap::pf16Bit, nullptr);
  b16->setFont(font.get());
  b16->setTextColor(0xFF0000FFu);
  b16->textOut("a", 0);
  uint16_t v;
  std::memcpy(&v, b16->getData(), 2);
  EXPECT_EQ(v, 0x001F);
  std::memcpy(&v, b16->getData() + 2, 2);
  // lerp B on 5 bits at 128: red (31 * 127) >> 8 = 15, blue (31 * 128 + 31 * 127) >> 8 = 30.
  EXPECT_EQ(v, (15 << 10) | (15 << 5) | 30);
  b16->release();

  std::vector<qColorSpec> colors(256, qColorSpec(0xFF000000u));
  colors[1] = 0xFFFFFFFFu;
  qBitmap* b8 = qBitmap::create({4, 5}, 0xFFFFFFFFu, qBitmap::pf8Bit, qPal8::create(colors.data(), false));
  b8->setFont(font.get());
  b8->textOut("b", 0);
  EXPECT_EQ(b8->getData()[0], 0);
  EXPECT_EQ(b8->getData()[3], 1);
  b8->release();
}

}  // namespace font_test
