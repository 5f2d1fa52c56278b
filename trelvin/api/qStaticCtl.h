#pragma once
// Static and user controls. A static control shows a caption or a picture
// and takes no input. A user control is drawn by the program: programs
// derive from it and implement render. A dialog definition cannot carry
// program code, so a user control there is a placeholder that draws
// nothing until the program puts its own control in its place (plugIn).

#include <cstdint>

#include "qCtl.h"

namespace qSh {

class qStaticCtl : public qCtl {
 public:
  // Caption justification and look (low attribute bits).
  static constexpr uint32_t attrRight = 0x1;
  static constexpr uint32_t attrCentre = 0x2;
  static constexpr uint32_t attrOpaque = 0x4;     // on the control's colour
  static constexpr uint32_t attrPlainColour = 0x8;  // text in the control's colour
  static constexpr uint32_t attrIndented = 0x10;

  qStaticCtl(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds,
             char const* caption, unsigned long attributes, qTheme* theme);
  qStaticCtl(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds,
             char const* caption, unsigned long attributes, qColorSpec color, qFont* font);
  qStaticCtl(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds,
             unsigned long attributes, qBitmap& picture);
};

class qUserCtl : public qCtl {
 public:
  qUserCtl(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds,
           char const* text, unsigned long attributes, qColorSpec color, qFont* font);

  bool render(qBitmap& target, qPoint<short> const& origin, qRect<short> const& update) override = 0;
};

// The placeholder of a user control in a dialog definition: draws nothing.
class qDummyUserCtl : public qUserCtl {
 public:
  using qUserCtl::qUserCtl;
  bool render(qBitmap& target, qPoint<short> const& origin, qRect<short> const& update) override;
};

}  // namespace qSh
