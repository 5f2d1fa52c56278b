#pragma once
// A scene of every common kind of layer, the same on every backend: the
// headless golden picture "scene" and the real SDL2 window show it.

#include "qBitmap.h"
#include "qDisplay.h"
#include "qLayer.h"
#include "qSprite.h"

namespace scene {

struct layers {
  qSh::qCompLayer* panel;
  qSh::qSprite* plate;  // opaque, inside the panel
  qSh::qSprite* glass;  // half-transparent, over the plate
  qSh::qSprite* ring;   // opaque with a transparent hole, on the display
};

inline qSh::qSprite* solidSprite(qSh::qCompLayer* parent, short x, short y, short w, short h, uint32_t color) {
  qSh::qBitmap* picture = qSh::qBitmap::create({w, h}, qSh::qColorSpec(color), qSh::qBitmap::pf16Bit, nullptr);
  auto* s = new qSh::qSprite(0, picture);
  picture->release();
  s->setPosition({x, y});
  s->setParent(parent);
  s->setVisible(true);
  return s;
}

inline layers build(qSh::qDisplay& d) {
  layers made{};
  d.setBgColor(qSh::qColorSpec(0xFF183048));
  made.panel = new qSh::qCompLayer(0, {40, 40, 320, 240});
  made.panel->setBgColor(qSh::qColorSpec(0xFF905020));
  made.panel->setParent(&d);
  made.panel->setVisible(true);
  made.plate = solidSprite(made.panel, 20, 20, 100, 60, 0xFFE0E0E0);
  made.glass = solidSprite(made.panel, 90, 50, 120, 120, 0xC000C000);
  qSh::qBitmap* holed =
      qSh::qBitmap::create({80, 80}, qSh::qColorSpec(0xFFFF4040), qSh::qBitmap::pf16Bit, nullptr);
  holed->fill(qSh::qColorSpec(0u), qSh::qRect<short>(20, 20, 40, 40));
  made.ring = new qSh::qSprite(0, holed);
  holed->release();
  made.ring->setPosition({400, 120});
  made.ring->setParent(&d);
  made.ring->setVisible(true);
  return made;
}

}  // namespace scene
