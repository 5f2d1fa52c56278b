#pragma once
// A reference-counted line style: dash pattern, thickness, colour and mode.

#include <cstdint>

#include "qColor.h"
#include "qThing.h"

namespace qSh {

class qLnStyle : public qThing {
 public:
  // The pattern numbers; any other number draws solid.
  enum style : int32_t { solid = 0, dots = 1, dashes = 2 };
  enum drawmode : int32_t { copyMode = 0 };

  // Null when memory runs out.
  static qLnStyle* create(style lineStyle, int thickness, qColorSpec color, drawmode mode);
  // The eight on/off flags of a pattern number, walked one per pixel.
  static bool const* pattern(int lineStyle);

  style getStyle() const { return style_; }
  int getThickness() const { return thickness_; }
  qColorSpec getColor() const { return color_; }
  drawmode getMode() const { return mode_; }

  void use() { ++refCount_; }
  // Deletes the style when the last reference goes; returns the remaining count.
  int release();

 private:
  qLnStyle(style lineStyle, int thickness, qColorSpec color, drawmode mode);

  style style_;
  int thickness_;
  qColorSpec color_;
  drawmode mode_;
  int refCount_ = 1;
};

}  // namespace qSh
