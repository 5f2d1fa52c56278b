/*
 * Draws short texts as rows of glyph pictures into a bitmap of the meter's own. A 256-entry table
 * maps characters to picture numbers, with 0xFFFF for none; setNumber turns a value into text,
 * setText stores it, and draw clears the bitmap, measures the text and copies the glyphs. The
 * stored text outlives the bitmap, so purging or a change of art size can discard the picture and
 * draw it again. Glyph table, separator and strip setting must be in place before the draw that is
 * to use them.
 */
#include "numSprite.h"

#include <cctype>
#include <cstring>

#include "qAlphaMap.h"
#include "qBitmap.h"
#include "screenClient.h"

namespace reelfaceNS {

namespace {
bool showZeroSwitch = false;
}

// Hands out the shared switch itself, so a write through the reference counts for every meter but
// shows only at a meter's next draw.
bool& CNumSprite::showZero() { return showZeroSwitch; }

CNumSprite::CNumSprite(NumberMeterLayout const& layout)
    : CSlotSprite(layout.head, nullptr),
      alignment_(layout.alignment),
      spacing_(static_cast<int8_t>(layout.letterSpacing & 0xFF)) {
  std::fill(std::begin(glyphs_), std::end(glyphs_), uint16_t(0xFFFF));
  for (int d = 0; d < 10; ++d) glyphs_['0' + d] = static_cast<uint16_t>(pictureIndex_ + d);
  for (int i = 0; i < layout.digitCount; ++i) {
    // An entry packs the character in the low byte and the picture in the high byte: 0x522C maps
    // ',' (0x2C) to picture 82. The unsigned cast keeps the shift from dragging in a sign bit.
    uint16_t entry = static_cast<uint16_t>(layout.glyphs[i]);
    glyphs_[entry & 0xFF] = entry >> 8;
  }
  boxes_[0] = {layout.widthSmall, layout.heightSmall};
  boxes_[1] = {layout.widthMiddle, layout.heightMiddle};
  boxes_[2] = {layout.widthLarge, layout.heightLarge};
  uint32_t c = layout.backColor;
  if (c != 0xFFFFFFFFu) background_ = qSh::qColorSpec(uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 255);
  qSh::qBitmap* bitmap = createMeterBitmap(sizeForVariant(0));
  if (bitmap) {
    bitmap->setTextBGColor(background_);
    setImage(bitmap, nullptr);
    bitmap->release();
  }
}

CNumSprite::~CNumSprite() = default;

qSh::qSize<short> CNumSprite::sizeForVariant(char letter) const { return boxes_[variantColumn(letter)]; }

qSh::qBitmap* CNumSprite::createMeterBitmap(qSh::qSize<short> size) const {
  if (size.width() <= 0 || size.height() <= 0) return nullptr;
  auto* alpha = new qSh::qAlphaMap(size, nullptr);
  qSh::qBitmap* bitmap = qSh::qBitmap::create(size, qSh::qBitmap::pf16Bit, nullptr, nullptr, alpha);
  alpha->release();
  if (bitmap && background_.getAlpha())
    std::memset(alpha->getData(), 255, std::size_t(size.width()) * std::size_t(size.height()));
  return bitmap;
}

qSh::qBitmap* CNumSprite::glyph(unsigned char c, char letter, qSh::qRect<short>& rect) const {
  // In strip mode the characters are cut from the '0' picture: a strip 120 wide with 12 cells has
  // cells 10 wide, so '3' is cut at x = 30.
  uint16_t id = stripCells_ ? glyphs_[uint8_t('0')] : glyphs_[c];
  if (id == 0xFFFF) return nullptr;
  qSh::qBitmap* picture = loadScreenPicture(suitcaseId_, id, letter, true);
  if (!picture) return nullptr;
  qSh::qSize<short> size = picture->getSize();
  if (stripCells_) {
    short cell = static_cast<short>(size.width() / stripCells_);
    rect = qSh::qRect<short>(static_cast<short>((int(c) - '0') * cell), 0, cell, size.height());
  } else {
    rect = qSh::qRect<short>(size);
  }
  return picture;
}

void CNumSprite::setText(char const* text, char letter) {
  // A caller may pass the meter's own buffer, which is then left as it stands; null stores an
  // empty text.
  if (text != text_.c_str()) text_ = text ? text : "";
  draw(letter);
}

// Works in three passes: clear pixels and alpha, measure, then copy glyphs. Clearing comes before
// the early returns, so an empty text, a hidden zero, a missing glyph or an unknown alignment
// leaves a cleared picture rather than the old text.
void CNumSprite::draw(char letter) {
  qSh::qBitmap* bitmap = bitmap_;
  if (!bitmap) return;
  // The whole picture takes the background (or nothing at all).
  uint8_t* pixels = bitmap->lockData();
  qSh::qSize<short> size = bitmap->getSize();
  uint16_t fill = background_.getAlpha() ? background_.getRGB555() : 0;
  for (int y = 0; y < size.height(); ++y) {
    auto* row = reinterpret_cast<uint16_t*>(pixels + y * bitmap->getPitch());
    std::fill(row, row + size.width(), fill);
  }
  if (bitmap->getAlphaMap())
    std::memset(bitmap->getAlphaMap()->getData(), background_.getAlpha() ? 255 : 0,
                std::size_t(size.width()) * std::size_t(size.height()));
  bitmap->unlockData();
  bitMapChanged();
  setDirty();
  if (text_.empty() || (!showZeroSwitch && text_ == "0")) return;

  // Measure; a missing glyph leaves the meter blank.
  int total = 0, lastWidth = 0, spaces = 0;
  for (size_t i = 0; i < text_.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text_[i]);
    // A blank without a glyph of its own is as wide as the last glyph measured, which is known
    // only after the loop.
    if (std::isspace(c) && glyphs_[c] == 0xFFFF) {
      ++spaces;
      continue;
    }
    qSh::qRect<short> rect;
    qSh::qBitmap* picture = glyph(c, letter, rect);
    if (!picture) return;
    picture->release();
    lastWidth = rect.width();
    total += lastWidth + (i > 0 ? spacing_ : 0);
  }
  total += spaces * lastWidth;

  // Two glyphs 10 wide with a spacing of 2 total 22, so centred in a box of 90 the pen starts at
  // 34. Right alignment starts at the far edge and draws from the last character back.
  int pen;
  bool backwards = false;
  switch (alignment_) {
    case 1: pen = 0; break;
    case 4: pen = (size.width() - total) / 2; break;
    case 2: pen = size.width(), backwards = true; break;
    default: return;
  }
  auto drawOne = [&](unsigned char c) {
    if (std::isspace(c)) {
      pen += backwards ? -(spacing_ + lastWidth) : spacing_ + lastWidth;
      return;
    }
    qSh::qRect<short> rect;
    qSh::qBitmap* picture = glyph(c, letter, rect);
    if (!picture) return;
    // Going left, the pen stands at the glyph's right edge, so the width comes off before the copy
    // and the spacing after it.
    if (backwards) pen -= rect.width();
    bitmap->copyFrom(*picture, rect.getPos(), {static_cast<short>(pen), 0}, rect.getSize());
    picture->release();
    pen += backwards ? -spacing_ : rect.width() + spacing_;
  };
  if (backwards)
    for (size_t i = text_.size(); i-- > 0;) drawOne(static_cast<unsigned char>(text_[i]));
  else
    for (char c : text_) drawOne(static_cast<unsigned char>(c));
  bitMapChanged();
}

void CNumSprite::setNumber(int64_t value, int alignment) {
  if (alignment) alignment_ = alignment;
  if (isPurged()) return;
  // Digits from the least significant end, a separator before every further
  // group of three; the magnitude is taken unsigned so that no value overflows.
  uint64_t magnitude = value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value);
  // The longest case fits: 19 digits, 6 separators, a sign and the closing zero take 27 bytes.
  char buffer[48];
  char* p = buffer + sizeof buffer;
  *--p = 0;
  int digits = 0;
  do {
    // A separator goes in only when another digit follows on its left, so 1234567 becomes
    // 1,234,567 and 123 stays bare. A separator of zero turns grouping off.
    if (separator_ > 0 && digits > 0 && digits % 3 == 0) *--p = separator_;
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
    ++digits;
  } while (magnitude);
  if (value < 0) *--p = '-';
  setText(p, 0);
}

// Unlike draw, it skips characters without a glyph, and its height is one less than the tallest
// glyph. Two glyphs 10 wide and 16 high with a spacing of 2 give 22 by 15.
qSh::qSize<short> CNumSprite::measureText(char letter) const {
  if (text_.empty()) return {0, 0};
  int width = 0, height = 0;
  for (size_t i = 0; i < text_.size(); ++i) {
    qSh::qRect<short> rect;
    qSh::qBitmap* picture = glyph(static_cast<unsigned char>(text_[i]), letter, rect);
    if (!picture) continue;
    picture->release();
    width += rect.width() + (i + 1 < text_.size() ? spacing_ : 0);
    if (rect.height() > height) height = rect.height();
  }
  return {static_cast<short>(width), static_cast<short>(height - 1)};
}

void CNumSprite::setGlyphRange(uint8_t first, uint8_t last, uint16_t firstPicture) {
  // The int counter lets a range end at 255 without wrapping round for ever.
  for (int c = first; c <= last; ++c) glyphs_[c] = static_cast<uint16_t>(firstPicture + (c - first));
}

void CNumSprite::setGlyphs(char const* characters, uint16_t const* pictures) {
  if (!characters || !pictures) return;
  for (size_t i = 0; characters[i]; ++i) glyphs_[static_cast<unsigned char>(characters[i])] = pictures[i];
}

void CNumSprite::setSeparator(char separator, uint16_t picture) {
  glyphs_[static_cast<unsigned char>(separator)] = picture;
  separator_ = static_cast<int8_t>(separator);
}

void CNumSprite::setLetterSpacing(int8_t spacing) {
  spacing_ = spacing;
  if (!isPurged() && !text_.empty()) draw(0);
}

void CNumSprite::setStripCells(uint16_t cells) {
  if (cells > 9) stripCells_ = cells;
}

void CNumSprite::setPurged(bool purged) {
  if (purged && !isPurged()) {
    state_ |= ssPurged;
    // The visible bit is copied before setVisible(false) can clear it, so that a meter hidden
    // before the purge comes back hidden.
    state_ = static_cast<uint16_t>((state_ & ~ssRestoreVisible) | ((state_ & ssVisible) ? ssRestoreVisible : 0));
    saveSourceBox();
    setVisible(false);
    setImage(nullptr, nullptr);
  } else if (!purged && isPurged()) {
    state_ &= ~ssPurged;
    setVisible(state_ & ssRestoreVisible);
    qSh::qBitmap* bitmap = createMeterBitmap(sizeForVariant(0));
    if (bitmap) {
      bitmap->setTextBGColor(background_);
      setImage(bitmap, nullptr);
      bitmap->release();
    }
    // The text was kept through the purge, or replaced by setText meanwhile, and is drawn into the
    // new bitmap.
    draw(0);
  }
}

void CNumSprite::relayout(char letter, int sizeCode) {
  qSh::qSize<short> size = sizeForVariant(letter);
  if (bitmap_ && bitmap_->getSize() != size) {
    qSh::qBitmap* bitmap = createMeterBitmap(size);
    if (bitmap) {
      bitmap->setTextBGColor(background_);
      setImage(bitmap, nullptr);
      bitmap->release();
      draw(letter);
    }
  }
  CSlotSprite::relayout(letter, sizeCode);
}

// ---------------------------------------------------------------------------

namespace {

NumberMeterLayout bankrollLayout() {
  // The layout carries a pointer to this table, so the table must outlive the function.
  static int16_t const extra[3] = {int16_t(82 << 8 | '$'), int16_t(83 << 8 | ','), int16_t(84 << 8 | '.')};
  // It stands on the drawer, not on the machine screen.
  return NumberMeterLayout{LayoutElement{75, 72, 702, 31004, 0, 0, 0, 0, 0, 0, stNumberMeter | stWindowPlaced},
                           90, 20, 90, 20, 90, 20, 0, 2, 0xFFFFFFFFu, 3, extra};
}

}  // namespace

NavBankrollSprite::NavBankrollSprite() : CNumSprite(bankrollLayout()) {}

void NavBankrollSprite::relayout(char letter, int sizeCode) {
  // The base relayout may move the sprite, so the position the panel gave it is put back
  // afterwards.
  qSh::qPoint<short> kept = qSprite::getPosition();
  CNumSprite::relayout(letter, sizeCode);
  placeAbsolute(kept);
}

void NavBankrollSprite::update(uint32_t high, uint32_t low) {
  std::string text = screenClient().moneyText(high, low);
  setText(text.c_str(), 0);
}

}  // namespace reelfaceNS
