#pragma once
// Text sprites: win amounts, messages and labels drawn with a standard
// bitmap font into a picture of the sprite's own, sized to the text and
// reused while it is large enough, placed by the design position, centred
// in a box, on the window, between the limit sprites or on the first reel.

#include <string>

#include "slotSprite.h"

namespace qSh {
class qFont;
}

namespace reelfaceNS {

class CTextSprite : public CSlotSprite {
 public:
  enum TextFlags : uint16_t {
    tfCentreWindowX = 0x0004,
    tfCentreWindowY = 0x0020,
    tfFramed = 0x0400,
    tfCentreLimitsX = 0x0800,
    tfCentreReelY = 0x1000,
  };

  explicit CTextSprite(TextElement const& element);
  ~CTextSprite() override;

  virtual void redraw();
  // Null or empty shows nothing (and hides the backdrop).
  void setText(char const* text);
  // A picture shown centred behind the text while it has text.
  void setBackdrop(qSh::qBitmap* picture);
  int fontFor(char letter) const { return fonts_[variantColumn(letter)]; }
  int boxWidthFor(char letter) const { return boxWidths_[variantColumn(letter)]; }
  // The format a number is written with into the text (by the client's
  // restricted formatter, never a C format function).
  std::string const& format() const { return format_; }
  std::string const& text() const { return text_; }

  void setPosition(qSh::qPoint<short> const& point) override;
  void setPurged(bool purged) override;
  void relayout(char letter, int sizeCode) override;

 private:
  void draw(bool empty);

  qSh::qFont* font_ = nullptr;
  int16_t boxWidths_[3];
  int16_t fonts_[3];
  qSh::qSprite* backdrop_ = nullptr;
  qSh::qColorSpec background_, textColour_, textBackground_;
  bool noBackground_;
  uint16_t textFlags_;
  std::string text_;
  std::string format_;
  qSh::qRect<short> pictureRect_;
};

}  // namespace reelfaceNS
