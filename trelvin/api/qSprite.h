#pragma once
// Sprites: layers that show a bitmap, or a rectangle of one, at their
// position. A sprite's size crops its picture and never stretches it; its
// hit test is exact to the pixel, so transparent pixels let clicks through
// to what lies below. A purge sprite takes its bitmap from an entry of an
// archive file, gives it up when memory runs low while it is not shown, and
// loads it again when it is needed.
//
// Rotation and scaling (the sprite transform) are added to this class by
// the transform code; until then every sprite is drawn untransformed.

#include <string>

#include "qLayer.h"

namespace qSh {

class qBitmap;

class qSprite : public qLayer {
 public:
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
  bool wantVisible_ = false;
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
