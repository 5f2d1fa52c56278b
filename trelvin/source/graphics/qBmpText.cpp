// Text drawing with bitmap fonts.

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "qAlphaMap.h"
#include "qApp.h"
#include "qBitmap.h"
#include "qFont.h"
#include "qFont2.h"
#include "qPixel.h"

namespace qSh {

namespace {

// With no application object the result is null, and textFont then hands null on to its callers.
qFont* applicationFont() { return qApp::app ? qApp::app->getDefaultFont() : nullptr; }

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Rounds a 16.16 value to the nearest pixel, halves upwards: 0x18000 (1.5) gives 2 and -0x8000
// (-0.5) gives 0. The 64-bit sum keeps the added half from overflowing.
int fixedToPixel(int32_t v) { return int((int64_t(v) + 0x8000) >> 16); }

// The text of one laid-out line: without line ends, and without trailing
// blanks unless it is the last line.
std::string lineText(char const* text, int start, int end, bool last) {
  std::string line;
  for (int i = start; i < end; ++i)
    if (text[i] != '\r' && text[i] != '\n') line += text[i];
  // Blanks left at a wrap would count in the measured width and shift centred or right-aligned
  // lines.
  if (!last)
    while (!line.empty() && isBlank(line.back())) line.pop_back();
  return line;
}

}  // namespace

qFont* qBitmap::textFont() {
  if (!font_) setFont(applicationFont());
  return font_;
}

qPoint<short> qBitmap::textOut(char const* text, unsigned long flags) {
  qFont* font = textFont();
  if (!font || !text) return pen_;
  int n = static_cast<int>(std::strlen(text));
  bool trueType = font->getInternalType() == itFont2;
  // TrueType text moves a 16.16 pen; it follows the integer pen whenever
  // the two have come apart.
  if (trueType && (fixedToPixel(penXFixed_) != pen_.x() || fixedToPixel(penYFixed_) != pen_.y())) {
    // Restarting drops the fraction. While the pens agree it is kept, so successive calls add up
    // exact advances instead of rounded ones.
    penXFixed_ = int32_t(pen_.x()) * 65536;
    penYFixed_ = int32_t(pen_.y()) * 65536;
  }
  int32_t advance;
  if ((flags & qFont::outline) && textBGColor_.getAlpha() > 0) {
    // A halo: the text in the background colour at the eight neighbours of
    // (1, 1) from the pen, then in the text colour at (1, 1).
    static constexpr int kOffsets[9][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1},
                                           {0, 1},   {-1, 1}, {-1, 0}, {0, 0}};
    qColorSpec textColor = textColor_, background = textBGColor_;
    // renderHP replaces the predecessor after each glyph. Unless every pass starts from the same
    // one, the first glyph would be kerned differently and the passes would not line up.
    uint32_t predecessor = kernPredecessor_;
    textBGColor_ = qColorSpec();
    for (int pass = 0; pass < 9; ++pass) {
      textColor_ = pass < 8 ? background : textColor;
      kernPredecessor_ = predecessor;
      advance = drawTextPass(text, n, flags & ~qFont::outline, 1 + kOffsets[pass][0], 1 + kOffsets[pass][1]);
    }
    textColor_ = textColor;
    textBGColor_ = background;
    // The halo adds a pixel on either side, matching the 2 that getWidth adds for outlined text.
    advance += 2 * 65536;
  } else {
    if (textBGColor_.getAlpha() > 0)
      fill(textBGColor_, qRect<short>(pen_, qSize<short>(short(font->getWidth(text, n, flags)),
                                                         short(font->getHeight()))));
    advance = drawTextPass(text, n, flags, 0, 0);
  }
  penXFixed_ += advance;
  // A bitmap font counts from pen_, because penXFixed_ was brought into step above for TrueType
  // only. Its advance is whole pixels times 65536, so the division is exact.
  pen_.setX(trueType ? short(fixedToPixel(penXFixed_)) : short(pen_.x() + advance / 65536));
  return pen_;
}

// Draws at an offset from the pen without moving it; textOut moves it once after the last pass.
// Both kinds of font return their advance in 16.16.
int32_t qBitmap::drawTextPass(char const* text, int n, unsigned long flags, int dx, int dy) {
  if (font_->getInternalType() == itFont2)
    return static_cast<qFont2*>(font_)->renderHP(*this, {penXFixed_ + dx * 65536, penYFixed_ + dy * 65536}, text, n,
                                                 flags);
  qPoint<short> at(short(pen_.x() + dx), short(pen_.y() + dy));
  return drawBitmapText(at, text, n, flags) * 65536;
}

// Drawing leaves rect alone and puts the pen back; measuring draws nothing and shrinks rect to the
// laid-out text. Empty lines still take up a line's height.
void qBitmap::textOut(char const* text, qRect<short>& rect, TJustify justify, bool measureOnly,
                      unsigned long flags) {
  qFont* font = textFont();
  if (!font || !text) return;
  qPoint<short> savedPen = pen_;
  int32_t savedX = penXFixed_, savedY = penYFixed_;
  std::unique_ptr<std::vector<int>> lines(font->layoutText(text, rect.width(), flags));
  int length = static_cast<int>(std::strlen(text));
  int y = rect.top(), widest = 0;
  for (std::size_t i = 0; i < lines->size(); ++i) {
    bool last = i + 1 == lines->size();
    std::string line = lineText(text, (*lines)[i], last ? length : (*lines)[i + 1], last);
    if (!line.empty()) {
      int width = font->getWidth(line.c_str(), static_cast<int>(line.size()), flags);
      widest = std::max(widest, width);
      if (!measureOnly) {
        int x = justify == justLeft     ? rect.left()
                : justify == justCenter ? rect.left() + (rect.width() - width) / 2
                : justify == justRight  ? rect.left() + rect.width() - width
                                        : pen_.x();
        setPenPos(qPoint<short>(short(x), short(y)));
        textOut(line.c_str(), flags);
      }
    }
    y += font->getHeight();
  }
  if (!measureOnly) {
    pen_ = savedPen;
    // The fixed pen is restored as well, or the fraction it held before the call would be lost.
    penXFixed_ = savedX;
    penYFixed_ = savedY;
    return;
  }
  rect.setHeight(short(y - rect.top() + ((flags & qFont::outline) ? 2 : 0)));
  // The new left edge depends on the old width, so the width is replaced last.
  if (justify == justCenter) rect.setLeft(short(rect.left() + (rect.width() - widest) / 2));
  if (justify == justRight) rect.setLeft(short(rect.left() + rect.width() - widest));
  rect.setWidth(short(widest));
}

// Returns the pixels advanced, which stop at the drawing area's right edge. The caller must have
// made sure that font_ is set.
int qBitmap::drawBitmapText(qPoint<short> const& at, char const* text, int n, unsigned long flags) {
  qFont* font = font_;
  qAlphaMap const* strip = font->getAlpha();
  qRect<short> area = drawingArea();
  if (!strip || area.isEmpty()) return 0;
  int height = strip->getSize().height(), stripWidth = strip->getSize().width();
  int firstRow = std::max(0, area.top() - at.y());
  // With at.y() 5, a bottom of 20 and a height of 16, endRow is 15: the last row is cut off, and
  // the underline with it.
  int endRow = std::min(height, area.bottom() - at.y());  // exclusive
  bool underlineVisible = endRow == height && firstRow < height;
  uint16_t const* edges = font->getEdges();

  pixel::PixelLock lock(*this);
  pixel::PixelTarget target(*this, lock.data());
  if (!target.ready()) return 0;
  uint32_t raw = target.rawValue(textColor_);
  pixel::BlendRules const rules{true, false, false, pixel::BlendRules::opaque};

  int drawn = 0;
  bool underline = false;
  for (int i = 0; i < n; ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    // A tilde met while underline is set falls through and is drawn, so "~~" gives one underlined
    // tilde.
    if ((flags & qFont::tildeMarks) && c == '~' && !underline) {
      underline = true;
      continue;
    }
    int glyphWidth = font->glyphWidth(c);
    // Zero also covers bytes outside the font and a missing edge table, so the edges lookup below
    // stays in range.
    if (glyphWidth == 0) {
      underline = false;
      continue;
    }
    int x0 = at.x() + drawn;
    // With the right edge at 100 and x0 at 95, a glyph 8 wide shows 5 columns; later glyphs then
    // start at 100 and show none. Columns left of the area are skipped but still counted.
    int visible = std::clamp(area.right() - x0, 0, glyphWidth);
    int column0 = edges[c - 32];
    for (int row = firstRow; row < endRow; ++row) {
      int y = at.y() + row;
      uint8_t const* coverage = strip->getData() + std::size_t(row) * stripWidth;
      for (int col = std::max(0, area.left() - x0); col < visible; ++col) {
        // Reading past the strip's width would pick up pixels of the next row.
        if (column0 + col >= stripWidth) break;
        int a = coverage[column0 + col];
        if (a == 255)
          target.writeRaw(x0 + col, y, raw);
        else if (a)
          target.blend(x0 + col, y, textColor_, a, rules);
      }
    }
    if (underline && underlineVisible && height > 0)
      for (int col = std::max(0, area.left() - x0); col < visible; ++col)
        target.writeRaw(x0 + col, at.y() + height - 1, raw);
    drawn += visible;
    underline = false;
  }
  return drawn;
}

}  // namespace qSh
