#pragma once
// Sprites: layers that show a bitmap, or a rectangle of one, at their
// position. A sprite's size crops its picture and never stretches it; its
// hit test is exact to the pixel, so transparent pixels let clicks through
// to what lies below. A purge sprite takes its bitmap from an entry of an
// archive file, gives it up when memory runs low while it is not shown, and
// loads it again when it is needed.
//
// A sprite can be rotated and scaled: it then owns a sprite transform that
// keeps the turned picture, made again whenever the bitmap, its pixels, the
// source rectangle, the angle, the scale or the quality change, and drawing
// copies that picture. The stored position stays the untransformed top-left;
// getPosition() and getSize() give where the turned picture is shown.

#include <string>

#include "qLayer.h"

namespace qSh {

class qBitmap;
class TransformObj;

class qSprite : public qLayer {
 public:
  // How a transformed sprite is resampled (nearest pixel in every case).
  enum transformType : int32_t {
    ttKeep = 0,         // keep the current quality (a new transform takes 1)
    ttScaleRotate = 1,  // scale, then rotate; pixels from the source rectangle
    ttRotateScale = 2,  // rotate, then scale; pixels from the source rectangle
    ttWholeBitmap = 3,  // rotate, then scale about the whole bitmap's centre
  };

  // Without a source rectangle the whole bitmap is shown.
  qSprite(unsigned long id, qBitmap* bitmap, qRect<short> const* srcRect = nullptr);
  ~qSprite() override;

  // Shows (a rectangle of) another bitmap; null hides the sprite and
  // remembers whether it was shown.
  void setBitmap(qBitmap* bitmap, qRect<short> const* srcRect = nullptr);
  virtual qBitmap* getBitmap() { return bitmap_; }
  qRect<short> getSrcRect() const { return srcRect_; }
  // Called by the program after it changed the bitmap's pixels.
  void bitMapChanged();

  // Angles are in degrees, clockwise on the screen, kept in [0, 360).
  // Reaching no rotation at scale (1, 1) drops the transform.
  void setRotation(double angle, transformType quality = ttKeep);
  void rotate(double delta, transformType quality = ttKeep);
  void setScale(qPoint<double> const& scale, transformType quality = ttKeep);
  // Multiplies the current scale.
  void scale(qPoint<double> const& factors, transformType quality = ttKeep);
  void setScaleRotation(qPoint<double> const& scale, double angle, transformType quality = ttKeep);
  void scaleRotate(qPoint<double> const& factors, double delta, transformType quality = ttKeep);
  // (1, 1) and 0 while the sprite is not transformed.
  qPoint<double> getScale() const;
  double getRotation() const;
  bool isTransformed() const { return transform_ != nullptr; }

  // The shown top-left and size: those of the turned picture when transformed.
  qPoint<short> getPosition() const override;
  qSize<short> getSize() const override;
  void setVisible(bool visible) override;
  void setPosition(qPoint<short> const& position) override;
  void setSize(qSize<short> const& size) override;
  layerType getType() const override { return ltSprite; }
  qLayer* findLayer(qPoint<short> const& point) override;
  void internalUpdate(qBitmap& bitmap, qPoint<short> const& origin,
                      qRect<short> const& clip) override;

 protected:
  // Whether the picture's pixel at the point (picture coordinates) is solid.
  static bool solidPixel(qBitmap const& picture, qPoint<short> const& at);

  qBitmap* bitmap_ = nullptr;
  qRect<short> srcRect_;
  TransformObj* transform_ = nullptr;
  bool wantVisible_ = false;

 private:
  // The picture drawn and hit tested, and its rectangle; null when none.
  qBitmap* shownPicture(qRect<short>& rect);
  // Applies a new scale and angle; an identity drops the transform, and
  // without one a transform is made unless the result is an identity and
  // makeForIdentity is false.
  void transformTo(qPoint<double> const& scale, double angle, transformType quality, bool makeForIdentity);
  void dropTransform();
};

class qPurgeSprite : public qSprite {
 public:
  // Loads the entry's bitmap at once; raises "Unable to create sprite"
  // when it cannot.
  qPurgeSprite(unsigned long id, char const* archivePath, int entry,
               qRect<short> const* srcRect = nullptr);
  ~qPurgeSprite() override;

  // The bitmap, loaded again first when it was purged; null when that fails.
  qBitmap* getBitmap() override;
  // Gives the bitmap up unless the sprite is shown on the display.
  bool purgeBitmap();
  bool isPurged() const { return bitmap_ == nullptr; }

  // Purges every purge sprite that can be purged; true when any was.
  static bool purgeAll();

 private:
  bool reloadBitmap();

  qPurgeSprite* nextPurge_ = nullptr;
  std::string path_;
  int entry_;
};

}  // namespace qSh
