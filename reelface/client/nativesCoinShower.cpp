#include "nativesCoinShower.h"

#include "clientState.h"
#include "coinShower.h"
#include "qRandom.h"
#include "scriptRuntime.h"

namespace reelfaceNS::coinShowerNatives {

// W1 coin count, W2 first sprite id, W3 priority, W4 archive, W5 picture,
// W6 emitter object, W7 landing object; the coins draw from the client's
// one generator.
void start(ScriptRuntime& rt) {
  ClientModule& m = clientModule();
  if (!m.random) m.random = std::make_unique<qSh::qRandom>();
  startCoinShower(*m.random, int32_t(rt.arg(1)), int16_t(rt.arg(2)), int16_t(rt.arg(3)), uint16_t(rt.arg(4)),
                  int16_t(rt.arg(5)), int16_t(rt.arg(6)), int16_t(rt.arg(7)));
}

void step(ScriptRuntime&) { stepCoinShower(); }
void land(ScriptRuntime&) { landCoinShower(); }

}  // namespace reelfaceNS::coinShowerNatives
