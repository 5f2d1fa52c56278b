/*
 * Blends layers and sprites by scaling alpha values. A wrapper layer takes another layer's place
 * in the tree and, while partly transparent, paints a dimmed snapshot of it made by
 * captureLayerImage. A timer-driven fader does the same for sprites over time, working on private
 * copies of their pictures, and the shared running pointer admits one fader at a time. A polygon
 * hit test stands apart from both.
 */
#include "translucentLayer.h"

#include <cstring>

#include "qAlphaMap.h"
#include "qApp.h"
#include "qBitmap.h"
#include "qDisplay.h"
#include "slotSprite.h"

namespace reelfaceNS {

// Takes over the layer's rectangle, priority and parent, with the layer as a child at (0, 0). The
// old parent must be read before the layer is reparented, or it would be lost.
CTranslucentLayer::CTranslucentLayer(qSh::qLayer* layer)
    : qCompLayer(0, qSh::qRect<short>(layer->getPosition(), layer->getSize())), wrapped_(layer) {
  setPriority(layer->getPriority());
  qSh::qCompLayer* parent = layer->getParent();
  layer->setParent(this);
  layer->setPosition({0, 0});
  setVisible(true);
  if (parent) setParent(parent);
}

// The wrapped layer is not owned: it returns to the wrapper's parent at the wrapper's current
// position, so moves made meanwhile carry over.
CTranslucentLayer::~CTranslucentLayer() {
  if (wrapped_) {
    qSh::qCompLayer* parent = getParent();
    qSh::qPoint<short> at = getPosition();
    wrapped_->setParent(parent);
    wrapped_->setPosition(at);
  }
}

// Zero leaves the layer as it is and 255 makes its alpha zero.
void CTranslucentLayer::setTransparency(uint8_t amount) {
  amount_ = amount;
  setDirty();
}

void CTranslucentLayer::internalUpdate(qSh::qBitmap& bitmap, qSh::qPoint<short> const& origin,
                                       qSh::qRect<short> const& clip) {
  // Without transparency the children paint directly, which saves the temporary image.
  if (amount_ == 0) {
    qCompLayer::internalUpdate(bitmap, origin, clip);
    return;
  }
  if (!visible_ || !wrapped_) return;
  qSh::qBitmap* image = captureLayerImage(wrapped_);
  if (!image) return;
  if (uint8_t* alpha = image->getAlphaData()) {
    qSh::qSize<short> size = image->getSize();
    // An alpha of 200 with an amount of 64 becomes 200 * 191 / 255 = 149.
    for (int i = 0, n = size.width() * size.height(); i < n; ++i)
      alpha[i] = static_cast<uint8_t>(uint32_t(alpha[i]) * (255u - amount_) / 255u);
  }
  qSh::qPoint<short> at(static_cast<short>(origin.x() + position_.x()), static_cast<short>(origin.y() + position_.y()));
  bitmap.copyFrom(*image, {0, 0}, at, image->getSize());
  image->release();
}

// Returns an image whose reference the caller must release, or null when rendering fails.
qSh::qBitmap* captureLayerImage(qSh::qLayer* layer) {
  // The display is the root and takes no parent: it renders itself.
  if (layer->getType() == qSh::qLayer::ltDisplay)
    return static_cast<qSh::qCompLayer*>(layer)->createLayerImage(qSh::qBitmap::pf16Bit);
  // Rendered on its own at (0, 0), then put back where it was.
  qSh::qCompLayer* parent = layer->getParent();
  qSh::qPoint<short> at = layer->getPosition();
  auto* holder = new qSh::qCompLayer(0, qSh::qRect<short>({0, 0}, layer->getSize()));
  layer->setParent(holder);
  layer->setPosition({0, 0});
  holder->setVisible(true);
  qSh::qBitmap* image = holder->createLayerImage(qSh::qBitmap::pf16Bit);
  // The layer leaves the holder before the holder is deleted, and this happens even when no image
  // was made.
  layer->setParent(parent);
  layer->setPosition(at);
  delete holder;
  return image;
}

// Non-zero winding test with a ray towards larger x; the last point joins back to the first, and a
// count of zero gives false.
bool pointInPolygon(qSh::qPoint<short> const* points, int count, short x, short y) {
  int winding = 0;
  for (int i = 0; i < count; ++i) {
    qSh::qPoint<short> a = points[i], b = points[(i + 1) % count];
    // One end is strict and the other inclusive, so a vertex shared by two edges in the same
    // direction counts once. Horizontal edges match neither case, which keeps the division below
    // from having a zero divisor.
    bool upward = a.y() < y && b.y() >= y, downward = b.y() < y && a.y() >= y;
    if (!upward && !downward) continue;
    bool right;
    if (a.x() >= x && b.x() >= x) right = true;
    else {
      double cross = a.x() + double(y - a.y()) * (b.x() - a.x()) / double(b.y() - a.y());
      right = cross >= x;
    }
    // For the square (0,0), (10,0), (10,10), (0,10) and the point (5,5), only the edge at x 10
    // lies to the right, so the winding is 1.
    if (right) winding += upward ? 1 : -1;
  }
  return winding != 0;
}

// ---------------------------------------------------------------------------

namespace {
spriteFader* running = nullptr;
}

spriteFader* spriteFader::current() { return running; }

// Returns null when a fade is already running or there is no sprite; the running fade is left
// undisturbed.
spriteFader* spriteFader::start(CSlotSprite* sprite, uint32_t duration, uint8_t from, uint8_t to, bool pingPong,
                                bool deleteAtEnd) {
  if (running || !sprite) return nullptr;
  running = new spriteFader(duration, from, to, pingPong, deleteAtEnd);
  running->addSprite(sprite);
  return running;
}

spriteFader::spriteFader(uint32_t duration, uint8_t from, uint8_t to, bool pingPong, bool deleteAtEnd)
    : qTimer(10, true, nullptr), pingPong_(pingPong), deleteAtEnd_(deleteAtEnd), from_(from), to_(to),
      start_(getCurTime()), end_(start_ + duration), duration_(duration) {}

spriteFader::~spriteFader() {
  // Clears the shared pointer only if it still names this fader, since finish may have let a newer
  // one start.
  if (running == this) running = nullptr;
}

void spriteFader::PictureRelease::operator()(qSh::qBitmap* picture) const { picture->release(); }

void spriteFader::addSprite(CSlotSprite* sprite) {
  qSh::qBitmap* picture = sprite->getBitmap();
  // The entry is recorded even without a picture, so that deletion at the end still covers the
  // sprite.
  Faded entry{SlotSpriteRef(*sprite), nullptr, {}};
  if (picture) {
    qSh::qSize<short> size = picture->getSize();
    size_t n = size_t(size.width()) * size_t(size.height());
    if (uint8_t* alpha = picture->getAlphaData()) entry.savedAlpha.assign(alpha, alpha + n);
    // A private copy with an alpha plane of its own, so that the archive's
    // picture stays as it was.
    qSh::qBitmap* copy = qSh::qBitmap::create(*picture, true);
    if (copy) {
      if (!copy->getAlphaData()) {
        auto* map = new qSh::qAlphaMap(size, nullptr);
        qSh::qBitmap::setAlphaMap(copy, map);
        map->release();
      }
      if (uint8_t* alpha = copy->getAlphaData()) {
        // An empty savedAlpha marks a picture that had no alpha plane; the new plane then starts
        // at the from value.
        if (entry.savedAlpha.empty()) std::memset(alpha, from_, n);
        else std::memcpy(alpha, entry.savedAlpha.data(), n);
      }
      qSh::qRect<short> rect = sprite->getSrcRect();
      sprite->setImage(copy, &rect);
      // The entry keeps the creation reference, so the copy's address cannot be reused while
      // applyAlpha compares against it.
      entry.copy.reset(copy);
    }
  }
  // Hidden until the first step, since the copy may still carry its full saved alpha.
  if (from_ == 0) sprite->setVisible(false);
  sprites_.push_back(std::move(entry));
}

// Each sprite is looked up at the moment of deletion, so one that has already gone yields null and
// is skipped.
void spriteFader::finish() {
  done_ = true;
  if (deleteAtEnd_)
    for (Faded& f : sprites_) delete f.sprite.get();
  sprites_.clear();
  running = nullptr;
  cancel();
}

void spriteFader::stopCurrent() {
  if (running) running->finish();
}

void spriteFader::timerPopped(uint32_t now) {
  uint32_t a;
  // The signed difference keeps the comparison right when the 32-bit clock wraps around.
  if (static_cast<int32_t>(now - end_) < 0) {
    // After 250 of 1000 this gives 63, and a falling fade turns it into 192.
    a = uint32_t(now - start_) * 255u / std::max<uint32_t>(1, end_ - start_);
    if (to_ < from_) a = 255 - a;
  } else {
    a = to_;
    if (!pingPong_) {
      // The sprites kept at the end show the target alpha, not the last step's.
      if (!deleteAtEnd_) applyAlpha(a);
      finish();
      return;
    }
    // Ping-pong starts the next leg from now with the ends swapped, and goes on until stopCurrent.
    start_ = now;
    end_ = now + duration_;
    std::swap(from_, to_);
  }
  applyAlpha(a);
}

void spriteFader::applyAlpha(uint32_t a) {
  for (Faded& f : sprites_) {
    // The sprite may have gone with its screen or the script.
    CSlotSprite* sprite = f.sprite.get();
    if (!sprite) continue;
    if (from_ == 0) sprite->setVisible(true);
    // The script may have given the sprite another picture meanwhile, even
    // one of the same size: the fade shades only its own copy.
    qSh::qBitmap* picture = f.copy.get();
    if (!picture || sprite->getBitmap() != picture) continue;
    uint8_t* alpha = picture->getAlphaData();
    if (!alpha) continue;
    size_t n = size_t(picture->getSize().width()) * size_t(picture->getSize().height());
    bool shaded = !f.savedAlpha.empty();
    // Scaling starts from the saved alpha at each step, so rounding does not build up: 128 at step
    // 63 gives 31.
    for (size_t i = 0; i < n; ++i)
      alpha[i] = shaded ? uint8_t(uint32_t(f.savedAlpha[i]) * a / 255u) : uint8_t(a);
    sprite->bitMapChanged();
    sprite->setDirty();
  }
}

}  // namespace reelfaceNS
