#pragma once
// Small facilities of the game screen: a layer that draws another layer's
// whole subtree with reduced opacity, a snapshot of a layer's subtree, a
// point-in-polygon test, and the fader that fades sprites' alpha over time.

#include <cstdint>
#include <memory>
#include <vector>

#include "qGeometry.h"
#include "qLayer.h"
#include "qTimer.h"
#include "slotSprite.h"

namespace qSh {
class qBitmap;
class qSprite;
}  // namespace qSh

namespace reelfaceNS {

class CTranslucentLayer : public qSh::qCompLayer {
 public:
  // Takes the layer in at (0, 0), standing where it stood.
  explicit CTranslucentLayer(qSh::qLayer* layer);
  // Gives the layer back its parent and place.
  ~CTranslucentLayer() override;
  // 0 draws normally, 255 not at all.
  void setTransparency(uint8_t amount);
  uint8_t transparency() const { return amount_; }
  void internalUpdate(qSh::qBitmap& bitmap, qSh::qPoint<short> const& origin, qSh::qRect<short> const& clip) override;

 private:
  qSh::qLayer* wrapped_;
  uint8_t amount_ = 0;
};

// A new 16-bit picture with alpha of the layer's subtree; the caller owns it.
qSh::qBitmap* captureLayerImage(qSh::qLayer* layer);

// Non-zero winding: inside when the crossings to the right do not cancel.
bool pointInPolygon(qSh::qPoint<short> const* points, int count, short x, short y);

// Fades the alpha of sprites from one level to another over a time, on a
// 10 ms timer; one fade at a time.
class spriteFader : public qSh::qTimer {
 public:
  // Null when a fade is already running.
  static spriteFader* start(CSlotSprite* sprite, uint32_t duration, uint8_t from, uint8_t to, bool pingPong,
                            bool deleteAtEnd);
  static spriteFader* current();
  // Stops the running fade (its sprites deleted when it says so).
  static void stopCurrent();
  void addSprite(CSlotSprite* sprite);
  void timerPopped(uint32_t now) override;
  bool isDone() const { return done_; }

 private:
  spriteFader(uint32_t duration, uint8_t from, uint8_t to, bool pingPong, bool deleteAtEnd);
  ~spriteFader() override;
  void finish();
  void applyAlpha(uint32_t a);

  struct PictureRelease {
    void operator()(qSh::qBitmap* picture) const;
  };
  struct Faded {
    SlotSpriteRef sprite;  // it may go while it fades, and another take its id and memory
    // The fade's own copy of the sprite's picture, one use held: the fade
    // writes only into it, never into a picture the script gave the sprite
    // meanwhile (that one is shown as it is).
    std::unique_ptr<qSh::qBitmap, PictureRelease> copy;
    std::vector<uint8_t> savedAlpha;  // empty when the picture had none
  };
  std::vector<Faded> sprites_;
  bool done_ = false;
  bool pingPong_;
  bool deleteAtEnd_;
  uint8_t from_, to_;
  uint32_t start_, end_, duration_;
};

}  // namespace reelfaceNS
