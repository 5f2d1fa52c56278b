#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "qAlphaMap.h"
#include "qError.h"
#include "qFont.h"
#include "qMemory.h"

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

  lines.reset(font->layoutText("abcdefgh", 7, 0));
  EXPECT_EQ(*lines, (std::vector<int>{0, 3, 6}));
  lines.reset(font->layoutText("", 7, 0));
  EXPECT_TRUE(lines->empty());
  lines.reset(font->layoutText("a\nb\r\n\nc", 100, 0));
  EXPECT_EQ(*lines, (std::vector<int>{0, 2, 5, 6}));
}
