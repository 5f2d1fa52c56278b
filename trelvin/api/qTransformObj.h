#pragma once
// The sprite transform: turns a rectangle of a source bitmap into a picture
// scaled by two factors and turned clockwise by an angle (degrees), kept in
// a target bitmap that is reused from one change to the next. Exact right
// angles at scale 1 copy pixels; everything else maps each target pixel
// back into the source by three shears and copies the nearest pixel.
// Pixels from outside the allowed source area get the format's empty value
// (transparent).

#include <cstdint>

#include "qGeometry.h"

namespace qSh {

class qBitmap;

class TransformObj {
 public:
  // Quality: 0 counts as 1; 1 scales then rotates, 2 rotates then scales,
  // both taking pixels from the rectangle only; 3 rotates then scales about
  // the whole bitmap's centre with the whole bitmap allowed.
  TransformObj(qBitmap* source, qRect<short> const& srcRect, int quality, double scaleX,
               double scaleY, double angle);
  ~TransformObj();
  TransformObj(TransformObj const&) = delete;
  TransformObj& operator=(TransformObj const&) = delete;

  // A new source (either may be null) and rectangle, then recompute.
  void setSource(qRect<short> const& srcRect, qBitmap* source);
  // Rebuilds the target, its size and its offset from the fields. When the
  // picture cannot be made (a scale of 0, a side beyond 16-bit sizes, more
  // than 8192 x 8192 pixels when scaled or rotated, out of memory) the
  // transform keeps no target and an empty size.
  void recompute();

  // The owner writes these and then calls recompute.
  double scaleX;
  double scaleY;
  double angle;  // brought into 0..360 when an exact right angle is tested
  int quality;

  qBitmap* getTarget() const { return target_; }
  qSize<short> getOutSize() const { return outSize_; }
  // Where the picture goes against the rectangle's top-left: the centres
  // of the two coincide.
  qPoint<short> getOffset() const { return offset_; }
  qBitmap* getSource() const { return source_; }
  qRect<short> getSrcRect() const { return srcRect_; }

 private:
  struct Box {
    int left = 0, top = 0, width = 0, height = 0;
  };

  void computeGeometry(int q);
  bool turnRightAngle();
  // Makes or keeps the target buffer and gives the target the out size.
  bool prepareTarget();
  void dropTarget();
  void mapPixels(int q);
  void copyTurned(int angle);

  qSize<short> outSize_;
  qPoint<short> offset_;
  qBitmap* target_ = nullptr;
  qRect<short> srcRect_;
  qBitmap* source_;
  double shearA_ = 0;  // tan(theta / 2)
  double shearB_ = 0;  // -sin(theta)
  Box box_;            // of the turned rectangle, origin on centre_
  qPoint<short> centre_;
  uint64_t capacity_ = 0;      // pixels the buffer must hold
  uint64_t bufferPixels_ = 0;  // pixels the current buffer holds
  uint8_t const* bufferData_ = nullptr;
  qBitmap const* bufferSource_ = nullptr;
};

}  // namespace qSh
