#pragma once
// Number meters: short texts (credits, bet, win, a bankroll) drawn with
// picture glyphs from the machine's archives into a bitmap of the meter's
// own. A meter has no clock: it shows the last text or number given, and a
// script counts a win up by setting successive values.

#include <cstdint>
#include <string>

#include "slotSprite.h"

namespace reelfaceNS {

class CNumSprite : public CSlotSprite {
 public:
  explicit CNumSprite(NumberMeterLayout const& layout);
  ~CNumSprite() override;

  // Stores and draws the text (0: the current letter's glyphs).
  void setText(char const* text, char letter = 0);
  // A non-zero alignment replaces the meter's; a purged meter keeps only that.
  void setNumber(int64_t value, int alignment = 0);
  // The stored text's glyph width and height (see the measuring rule).
  qSh::qSize<short> measureText(char letter = 0) const;
  void setGlyphRange(uint8_t first, uint8_t last, uint16_t firstPicture);
  void setGlyphs(char const* characters, uint16_t const* pictures);
  void setSeparator(char separator, uint16_t picture);
  // Digits cut from the '0' picture in that many cells; only values above 9 are taken.
  void setStripCells(uint16_t cells);
  // Pixels between two glyphs; the text is drawn again with it.
  void setLetterSpacing(int8_t spacing);
  qSh::qSize<short> sizeForVariant(char letter) const;
  char const* text() const { return text_.empty() ? nullptr : text_.c_str(); }

  void setPurged(bool purged) override;
  void relayout(char letter, int sizeCode) override;

  // Clear: a meter whose text is exactly "0" is drawn blank.
  static bool& showZero();

 protected:
  qSh::qSize<short> anchorSize(char letter) const override { return sizeForVariant(letter); }

 private:
  // The glyph picture (a reference for the caller) and its rectangle; null when missing.
  qSh::qBitmap* glyph(unsigned char c, char letter, qSh::qRect<short>& rect) const;
  qSh::qBitmap* createMeterBitmap(qSh::qSize<short> size) const;
  void draw(char letter);

  uint16_t glyphs_[256];
  int32_t alignment_;
  int8_t spacing_;
  uint16_t stripCells_ = 0;
  qSh::qSize<short> boxes_[3];
  qSh::qColorSpec background_;
  std::string text_;
  int8_t separator_ = 0;
};

// The bankroll on the navigation panel: a meter of fixed design whose
// position belongs to the panel, not to the art.
class NavBankrollSprite : public CNumSprite {
 public:
  NavBankrollSprite();
  void relayout(char letter, int sizeCode) override;
  // The bankroll in cents as two halves, as the client's money text.
  void update(uint32_t high, uint32_t low);
};

}  // namespace reelfaceNS
