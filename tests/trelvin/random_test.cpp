/*
 * Pins the sequence qRandom produces and the range of its results. The expected values are those
 * of the multiplier 16807 modulo 2^31 - 1: seed 1 gives 16807, then 16807 squared, 282475249.
 * rand(0) returns the raw state, and rand(6) a value from 0 to 5.
 */
#include <gtest/gtest.h>

#include "qRandom.h"

namespace random_test {

using namespace qSh;

TEST(Random, FirstValuesAndTenThousandthFromSeedOne) {
  qRandom random(1);
  EXPECT_EQ(random.getInternalType(), itRandom);
  EXPECT_EQ(random.rand(0), 16807);
  EXPECT_EQ(random.rand(0), 282475249);
  EXPECT_EQ(random.rand(0), 1622650073);
  // Three values are already drawn, so i = 4 to 9999 discards the 4th to the 9,999th and the next
  // draw is the 10,000th.
  for (int i = 4; i < 10000; ++i) random.rand(0);
  EXPECT_EQ(random.rand(0), 1043618065);
}

TEST(Random, RangeAndRestart) {
  qRandom a(12345);
  qRandom b(12345);
  for (int i = 0; i < 1000; ++i) {
    int32_t value = a.rand(6);
    EXPECT_GE(value, 0);
    EXPECT_LT(value, 6);
    EXPECT_EQ(value, b.rand(6));
  }
  int32_t first = qRandom(777).rand(0);
  a.reSeed(777);
  EXPECT_EQ(a.getSeed(), 777);
  EXPECT_EQ(a.rand(0), first);
}

TEST(Random, SeedsThatWouldFreezeStartFromOne) {
  // 0 and the multiples of 2^31 - 1 would step to 2^31 - 1 forever.
  for (uint32_t seed : {0u, 0x7FFFFFFFu, 0x80000001u}) {
    qRandom random(seed);
    EXPECT_EQ(random.getSeed(), 1) << seed;
    EXPECT_EQ(random.rand(0), 16807) << seed;
    random.reSeed(static_cast<int32_t>(seed));
    EXPECT_EQ(random.rand(0), 16807) << seed;
  }
}

TEST(Random, NegativeSeedsStayInRange) {
  for (int32_t seed : {-1, INT32_MIN, -123456789}) {
    qRandom random(static_cast<uint32_t>(seed));
    for (int i = 0; i < 100; ++i) {
      int32_t value = random.rand(0);
      EXPECT_GT(value, 0);
      EXPECT_LT(value, 2147483647);
    }
  }
}

}  // namespace random_test
