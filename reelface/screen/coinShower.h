#pragma once
// The coin shower: coins come out under one screen object, fall onto
// another, roll sideways and rest there. One shower at a time; each step is
// driven from outside (the script decides the pace).

#include <cstdint>
#include <vector>

#include "qSprite.h"

namespace qSh {
class qRandom;
}

namespace reelfaceNS {

class CCoinSprite : public qSh::qSprite {
 public:
  CCoinSprite(unsigned long id, qSh::qBitmap* picture);
  void step();
  void land();
  // Shows the lower rows of the coin as it comes out (height e).
  void reveal(int e);

  int16_t vx = 0, vy = 0;
  int16_t landX = 0, landY = 0;
  bool landed = false;
};

// The coins of the current shower, in creation order.
std::vector<CCoinSprite*> const& coinShower();
// Up to 25 coins (fewer below 1: none) with ids from firstId, drawing eight
// values each from the generator. The emitter and the landing object must
// both exist, else nothing happens. Coins of an earlier shower are deleted.
void startCoinShower(qSh::qRandom& random, int count, int16_t firstId, int16_t priority, uint16_t archive,
                     int16_t picture, int16_t emitterId, int16_t landingId);
void stepCoinShower();
void landCoinShower();
void deleteCoinShower();

}  // namespace reelfaceNS
