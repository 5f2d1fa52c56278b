/*
 * Animates coins that fall unseen to an emitter sprite's bottom edge, emerge there, drop to a
 * landing sprite and roll sideways to a resting place. startCoinShower draws the start, speeds and
 * rest point of each coin; step() then picks the phase from the coin's y alone, so position is the
 * only record of progress. The coins share one emitter edge, so an earlier shower is deleted
 * before a new edge is set.
 */
#include "coinShower.h"

#include <algorithm>

#include "qApp.h"
#include "qBitmap.h"
#include "qDisplay.h"
#include "qRandom.h"
#include "screenClient.h"
#include "slotSprite.h"

namespace reelfaceNS {

namespace {

std::vector<CCoinSprite*>* coins = nullptr;
// The emitter's bottom edge, read by the coins at every step.
int16_t emitterBottom = 0;

// A spread of 0 or less would make the generator's draw unbounded: such a
// spread draws from 1 (always 0), keeping eight draws per coin.
int32_t spreadDraw(qSh::qRandom& random, int spread) { return random.rand(uint32_t(std::max(spread, 1))); }

}  // namespace

std::vector<CCoinSprite*> const& coinShower() {
  // A reference to a live shower's list ends with deleteCoinShower, so callers must not keep it.
  static std::vector<CCoinSprite*> const none;
  return coins ? *coins : none;
}

CCoinSprite::CCoinSprite(unsigned long id, qSh::qBitmap* picture) : qSprite(id, picture) {}

void CCoinSprite::reveal(int e) {
  if (!bitmap_) return;
  qSh::qSize<short> size = bitmap_->getSize();
  // With a picture 20 high, e = 7 shows rows 13 to 19, while e = 23 shows it whole and moves the
  // coin down by the 3 left over, at most to landY.
  int d = e - size.height();
  if (d <= 0) {
    qSh::qRect<short> lower(0, static_cast<short>(size.height() - e), size.width(), static_cast<short>(e));
    setBitmap(bitmap_, &lower);
    return;
  }
  setBitmap(bitmap_, nullptr);
  qSh::qPoint<short> p = getPosition();
  int y = p.y() + d > landY ? landY : p.y() + d;
  setPosition({p.x(), static_cast<short>(y)});
}

void CCoinSprite::step() {
  if (landed) return;
  qSh::qPoint<short> p = getPosition();
  int16_t y = p.y(), x = p.x();
  if (y < emitterBottom) {
    // The last step is cut short so that the coin stops exactly on the edge and emerges from a
    // distance of 0.
    move(0, static_cast<short>(std::min<int>(vy, emitterBottom - y)));
  } else if (y < landY) {
    int shown = getSrcRect().height();
    reveal(y + vy - emitterBottom + shown);
    if (getPosition().y() > landY) setPosition({getPosition().x(), landY});
  } else {
    move(vx, 0);
    x = getPosition().x();
    // The sign of vx tells which side of landX counts as arrived; land() then takes back the
    // overshoot.
    if ((vx > 0 && x >= landX) || (vx < 0 && x <= landX)) land();
  }
  setDirty();
}

void CCoinSprite::land() {
  if (landed) return;
  setPosition({landX, landY});
  landed = true;
}

void startCoinShower(qSh::qRandom& random, int count, int16_t firstId, int16_t priority, uint16_t archive,
                     int16_t pictureIndex, int16_t emitterId, int16_t landingId) {
  CSlotSprite* emitter = findSlotSprite(emitterId);
  CSlotSprite* landing = findSlotSprite(landingId);
  if (!emitter || !landing) return;
  deleteCoinShower();
  coins = new std::vector<CCoinSprite*>;
  count = std::clamp(count, 0, 25);
  qSh::qRect<short> e = emitter->getBounds(), l = landing->getBounds();
  int eLeft = e.left(), eRight = e.left() + e.width(), lLeft = l.left(), lRight = l.left() + l.width();
  emitterBottom = static_cast<int16_t>(e.top() + e.height());
  qSh::qBitmap* picture = loadScreenPicture(archive, pictureIndex, 0, false);
  int w = picture ? picture->getSize().width() : 0, h = picture ? picture->getSize().height() : 0;
  // For an emitter from 100 to 180 and a coin 20 wide, xMid is 130 and sA is 28, so draws of 0 to
  // 27 start coins at 103 to 157.
  int xMid = (eLeft + eRight - w) / 2, sA = xMid - eLeft - 2;
  int bMid = (lLeft + lRight - w) / 2, sB = bMid - lLeft - 20;
  int ty = l.top() - h / 2;
  qSh::qDisplay* display = qSh::qApp::display;
  for (int i = 0; i < count; ++i) {
    auto* coin = new CCoinSprite(static_cast<uint16_t>(firstId + i), picture);
    coins->push_back(coin);
    int startX = random.rand(2) ? xMid - spreadDraw(random, sA) : xMid + spreadDraw(random, sA);
    // Starting 4 to 100 above the edge staggers the moments at which the coins appear.
    int startY = emitterBottom - (4 * random.rand(25) + 4);
    coin->landX = static_cast<int16_t>(random.rand(2) ? bMid - spreadDraw(random, sB) : bMid + spreadDraw(random, sB));
    coin->landY = static_cast<int16_t>(ty);
    int sign = random.rand(2) ? 2 : -2;
    coin->vx = static_cast<int16_t>(sign * (random.rand(4) + 1));
    coin->vy = static_cast<int16_t>(random.rand(5) + 5);
    coin->setPriority(priority);
    coin->setPosition({static_cast<short>(startX), static_cast<short>(startY)});
    // A source of no height hides the coin and makes reveal() count its visible rows from 0.
    qSh::qRect<short> nothing(0, static_cast<short>(h), static_cast<short>(w), 0);
    if (picture) coin->setBitmap(picture, &nothing);
    coin->setVisible(true);
    if (display) coin->setParent(display);
  }
  if (picture) picture->release();
}

void stepCoinShower() {
  if (coins)
    for (CCoinSprite* coin : *coins) coin->step();
}

void landCoinShower() {
  if (coins)
    for (CCoinSprite* coin : *coins) coin->land();
}

void deleteCoinShower() {
  if (!coins) return;
  for (CCoinSprite* coin : *coins) delete coin;
  delete coins;
  coins = nullptr;
}

}  // namespace reelfaceNS
