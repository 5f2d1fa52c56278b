#include "qRandom.h"

#include "qTimer.h"

namespace qSh {

namespace {

constexpr int32_t kModulus = 2147483647;              // 2^31 - 1
constexpr int32_t kMultiplier = 16807;
constexpr int32_t kQuotient = kModulus / kMultiplier;  // 127773
constexpr int32_t kRemainder = kModulus % kMultiplier; // 2836

// A state that is a multiple of the modulus would step to 2^31 - 1 and stay
// there for good; such a seed starts the sequence at 1 instead.
int32_t usableState(int32_t seed) {
  return seed % kModulus == 0 ? 1 : seed;
}

}  // namespace

qRandom::qRandom(uint32_t seed) : state_(usableState(static_cast<int32_t>(seed))) {
  setInternalType(itRandom);
}

qRandom::qRandom() : qRandom(qTimer::getCurTime()) {}

qRandom& qRandom::shared() {
  static qRandom* instance = new qRandom;
  return *instance;
}

int32_t qRandom::rand(uint32_t n) {
  int32_t hi = state_ / kQuotient;
  int32_t lo = state_ % kQuotient;
  int32_t next = kMultiplier * lo - kRemainder * hi;
  if (next <= 0) next += kModulus;
  state_ = next;
  if (n == 0) return state_;
  return static_cast<int32_t>(static_cast<uint32_t>(state_) % n);
}

void qRandom::reSeed(int32_t seed) { state_ = usableState(seed); }

}  // namespace qSh
