/*
 * Measures a text line by line, renders it into a 16-bit bitmap large enough to hold it and then
 * places the result. Drawing leaves the shown size in pictureRect_, and setPosition centres with
 * that size, so a draw has to come before the placement that depends on it. New text and layout
 * changes go through redraw, which keeps this order. The optional backdrop is a separate sprite
 * owned here and moved along with each placement.
 */
#include "textSprite.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "qAlphaMap.h"
#include "qApp.h"
#include "qBitmap.h"
#include "qDisplay.h"
#include "qFont.h"
#include "reel.h"
#include "screenClient.h"

namespace reelfaceNS {

namespace {

// The layout's colours come as red, green, blue and a fourth byte.
qSh::qColorSpec layoutColour(uint32_t v) {
  // The fourth byte is dropped and the alpha forced to opaque: 0x11223344 becomes 0xFF112233.
  return qSh::qColorSpec(0xFF000000u | ((v >> 24) & 0xFF) << 16 | ((v >> 16) & 0xFF) << 8 | ((v >> 8) & 0xFF));
}

}  // namespace

CTextSprite::CTextSprite(TextElement const& element)
    : CSlotSprite(element.head, nullptr),
      boxWidths_{element.boxWidthSmall, element.boxWidthMiddle, element.boxWidthLarge},
      fonts_{element.fontSmall, element.fontMiddle, element.fontLarge},
      background_(layoutColour(element.backColor)),
      textColour_(layoutColour(element.textColor)),
      textBackground_(layoutColour(element.textBackColor)),
      noBackground_(element.backColor == 0xFFFFFFFFu),
      textFlags_(element.textFlags),
      format_(element.format && *element.format ? element.format : "%s") {
  font_ = qSh::qFont::create(static_cast<qSh::qFont::stdFont>(fontFor(0)));
  setPosition(designPosition(0, 2));
}

CTextSprite::~CTextSprite() {
  // The backdrop belongs to this sprite alone, while the font is reference counted, so only this
  // sprite's reference is given up.
  delete backdrop_;
  if (font_) font_->release();
}

void CTextSprite::draw(bool empty) {
  if (empty || text_.empty() || !font_) {
    qSh::qRect<short> none(0, 0, 0, 0);
    // The bitmap is handed back with an empty source rectangle, so nothing shows but a later draw
    // can still reuse it.
    setImage(bitmap_, &none);
    pictureRect_ = none;
    return;
  }
  // The result holds the start offset of each line and is owned here; null counts as one line
  // covering the whole text.
  std::unique_ptr<std::vector<int>> lines(font_->layoutText(text_.c_str(), 32767, 0));
  int n = lines ? int(lines->size()) : 1;
  // One row separates neighbouring lines and none follows the last: three lines of a font 12 high
  // give 13 * 3 - 1 = 38.
  int height = (font_->getHeight() + 1) * n - 1;
  int width = 0;
  for (int i = 0; i < n; ++i) {
    int start = lines ? (*lines)[size_t(i)] : 0;
    int end = lines && i + 1 < n ? (*lines)[size_t(i + 1)] : int(text_.size());
    width = std::max(width, font_->getWidth(text_.c_str() + start, end - start, 2));
  }
  qSh::qRect<short> picture(0, 0, static_cast<short>(width), static_cast<short>(height));
  qSh::qRect<short> drawing = picture;
  if (textFlags_ & tfFramed) {
    // The frame adds 20 to each dimension, so text measuring 100 by 30 gets a picture of 120 by
    // 50.
    picture = qSh::qRect<short>(0, 0, static_cast<short>(width + 20), static_cast<short>(height + 20));
    drawing = qSh::qRect<short>(0, 10, static_cast<short>(width + 20), static_cast<short>(height - 10));
  }
  // Text that measures to nothing takes the empty path; that call returns from the first branch,
  // so it recurses only once.
  if (picture.isEmpty()) {
    draw(true);
    return;
  }
  qSh::qBitmap* bitmap = bitmap_;
  bool reuse = bitmap && bitmap->getSize().width() >= picture.width() && bitmap->getSize().height() >= picture.height();
  if (!reuse) {
    auto* alpha = new qSh::qAlphaMap(picture.getSize(), nullptr);
    bitmap = qSh::qBitmap::create(picture.getSize(), qSh::qBitmap::pf16Bit, nullptr, nullptr, alpha);
    alpha->release();
    // On failure the previous picture and pictureRect_ both stay as they were.
    if (!bitmap) return;
  } else {
    // This extra reference balances the release below, which also gives up the creation reference
    // of a new bitmap.
    bitmap->use();
  }
  // Clear the rows the picture covers, then the background.
  uint8_t* pixels = bitmap->lockData();
  // Pixels take two bytes each. A reused bitmap may be wider than the picture, so rows advance by
  // the pitch and only the covered part is cleared.
  for (int y = 0; y < picture.height(); ++y)
    std::memset(pixels + y * bitmap->getPitch(), 0, std::size_t(picture.width()) * 2);
  if (qSh::qAlphaMap* alpha = bitmap->getAlphaMap())
    for (int y = 0; y < picture.height(); ++y)
      std::memset(alpha->getData() + y * alpha->getPitch(), noBackground_ ? 0 : 255, std::size_t(picture.width()));
  bitmap->unlockData();
  // Colour 0 leaves the picture transparent: without a background (and
  // with a pure white one, which reads the same) and over a backdrop.
  bool transparent = background_.getRGB() == 0xFFFFFFFFu || backdrop_;
  bitmap->fill(transparent ? qSh::qColorSpec(0) : background_, picture);
  bitmap->setTextBGColor(textBackground_);
  bitmap->setTextColor(textColour_);
  bitmap->pushFont(font_);
  bitmap->textOut(text_.c_str(), drawing, qSh::qBitmap::justCenter, false, 2);
  bitmap->popFont();
  // The rectangle limits a larger reused bitmap to the part just drawn.
  setImage(bitmap, &picture);
  bitmap->release();
  pictureRect_ = picture;
  // A reused bitmap keeps its pointer while its pixels change, so the change is announced
  // explicitly.
  bitMapChanged();
}

void CTextSprite::redraw() {
  draw(false);
  setPosition(designPosition(placementLetter(), placementSizeCode()));
}

void CTextSprite::setText(char const* text) {
  if (!text || !*text) {
    text_.clear();
    if (backdrop_) backdrop_->setVisible(false);
  } else {
    // A caller may pass this sprite's own text back in; the assignment is then skipped.
    if (text != text_.c_str()) text_ = text;
    if (backdrop_) backdrop_->setVisible(true);
  }
  redraw();
}

// Replaces and deletes any earlier backdrop. The new one stays hidden until a setText call brings
// text.
void CTextSprite::setBackdrop(qSh::qBitmap* picture) {
  delete backdrop_;
  backdrop_ = new qSh::qSprite(0, picture);
  backdrop_->setPriority(static_cast<short>(depth_ - 1));
  if (qSh::qApp::display) backdrop_->setParent(qSh::qApp::display);
  backdrop_->setVisible(false);
}

// With a box width the requested point is ignored and the design point used instead. The window
// and limit flags then override x, the window flag winning, and the window and reel flags override
// y in the same way.
void CTextSprite::setPosition(qSh::qPoint<short> const& requested) {
  char letter = placementLetter();
  int sizeCode = placementSizeCode();
  qSh::qPoint<short> point = requested;
  int box = boxWidthFor(letter);
  short pictureW = pictureRect_.width(), pictureH = pictureRect_.height();
  if (box > 0) {
    point = designPosition(letter, sizeCode);
    // A box of 200 and a picture of 120 shift x by 40; a picture wider than the box sticks out on
    // both sides.
    point = {static_cast<short>(point.x() + (box - pictureW) / 2), point.y()};
  }
  CSlotSprite::setPosition(point);
  qSh::qPoint<short> at = qSprite::getPosition();
  int x = at.x(), y = at.y();
  qSh::qSize<short> window = qSh::qApp::display ? qSh::qApp::display->getSize() : qSh::qSize<short>(800, 600);
  CSlotSprite* left = findSlotSprite(limitSpriteId(limitLeft));
  CSlotSprite* right = findSlotSprite(limitSpriteId(limitRight));
  if (textFlags_ & tfCentreWindowX) {
    x = (window.width() - pictureW) / 2;
  } else if ((textFlags_ & tfCentreLimitsX) && left && right) {
    // Centres between the left limit's left edge and the right limit's right edge: with 100, 600 +
    // 40 and a picture of 120, x is 310.
    x = (left->getPosition().x() - pictureW + right->getPosition().x() + right->getSize().width()) / 2;
    if (box > 0) x += (box - pictureW) / 2;
  }
  if (textFlags_ & tfCentreWindowY) {
    y = (window.height() - pictureH) / 2;
  } else if ((textFlags_ & tfCentreReelY) && !machineReels().empty() && machineReels()[0]) {
    CReel* reel = machineReels()[0];
    y = reel->getPosition().y() + (reel->windowSize(letter).height() - pictureH) / 2;
  }
  // These coordinates are already absolute; the base setPosition would add the screen offset
  // again.
  if (x != at.x() || y != at.y()) placeAbsolute({static_cast<short>(x), static_cast<short>(y)});
  if (backdrop_) {
    qSh::qSize<short> b = backdrop_->getSize();
    // Shares the picture's centre: a backdrop 200 wide behind a picture 120 wide at x 340 starts
    // at 300.
    backdrop_->setPosition({static_cast<short>(x - (b.width() - pictureW) / 2), static_cast<short>(y - (b.height() - pictureH) / 2)});
  }
}

void CTextSprite::setPurged(bool purged) {
  // Purging only draws the empty state. The text is kept, so leaving the purged state can render
  // it again.
  draw(purged);
  if (!purged) setPosition(designPosition(placementLetter(), placementSizeCode()));
}

// The font for the new letter must be in place before redraw, which measures and renders with it.
void CTextSprite::relayout(char letter, int sizeCode) {
  if (font_) font_->release();
  font_ = qSh::qFont::create(static_cast<qSh::qFont::stdFont>(fontFor(letter)));
  CSlotSprite::relayout(letter, sizeCode);
  redraw();
  setPosition(designPosition(letter, sizeCode));
}

}  // namespace reelfaceNS
