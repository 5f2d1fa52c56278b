#pragma once
// The framework's pseudo-random generator: the minimal standard
// multiplicative congruential generator (multiplier 16807, modulus 2^31 - 1),
// stepped without leaving 32-bit signed arithmetic. Programs make their own
// instances; one shared instance stands behind the static operations.

#include <cstdint>

#include "qThing.h"

namespace qSh {

class qRandom : public qThing {
 public:
  // Seeded from the platform clock.
  qRandom();
  explicit qRandom(uint32_t seed);

  // Advances the state; returns it modulo n, or the raw state when n is 0.
  int32_t rand(uint32_t n);
  void reSeed(int32_t seed);
  int32_t getSeed() const { return state_; }

  // The shared instance, made and seeded from the clock on first use.
  static int32_t nextValue(uint32_t n) { return shared().rand(n); }
  static void setSeed(int32_t seed) { shared().reSeed(seed); }
  static int32_t curSeed() { return shared().getSeed(); }

 private:
  static qRandom& shared();

  int32_t state_;
};

}  // namespace qSh
