/*
 * Checks the progressive jackpot meters, which are derived from a stored start time instead of a
 * stored amount. The tests cover the growth formula, then reading and writing the file of id and
 * clock pairs, then the clocks held in memory. Those are loaded from a path first, and later
 * closes and flushes write back to that file.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <iterator>

#include "appScope.h"
#include "fileBytes.h"
#include "progressiveClocks.h"
#include "testFolder.h"

namespace progressive_clock_test {

using namespace reelhostNS;

namespace {

// Builds the expected file bytes: each id and clock as four bytes, lowest first, so a pair takes
// eight. 3001 is 0xBB9 and gives B9 0B 00 00.
std::string pairs(std::initializer_list<std::pair<uint32_t, uint32_t>> list) {
  std::string out;
  for (auto [id, clock] : list)
    for (uint32_t value : {id, clock})
      for (int i = 0; i < 4; ++i) out.push_back(char((value >> (8 * i)) & 0xFF));
  return out;
}

constexpr uint32_t kNow = 1'700'000'000;

}  // namespace

TEST(ProgressiveMeter, GrowsFiveCentsASecond) {
  const ProgressiveModel* model = findProgressiveModel(2001);
  ASSERT_NE(model, nullptr);
  // 3600 seconds at 5 cents add 18,000 to the base.
  EXPECT_EQ(progressiveMeter(model->base, kNow, kNow + 3600), 50'000'000u + 18'000u);
  EXPECT_EQ(findProgressiveModel(1001), nullptr);
}

TEST(ProgressiveClockFile, ReadAcceptsOnlyPlausibleClocks) {
  TestFolder folder;
  std::string path = folder.file("csljp.dat");
  EXPECT_EQ(readProgressiveClock(path, 3001, kNow), kNow);  // no file
  // The temporary stream closes at the end of this statement, so the bytes are on disk before the
  // reads. The trailing "xyz" is shorter than a pair and must not disturb them.
  std::ofstream(path, std::ios::binary)
      << pairs({{3001, kNow - 100}, {2044, kNow + 5}, {3006, 900'000'000}, {3001, kNow - 7}}) << "xyz";
  EXPECT_EQ(readProgressiveClock(path, 3001, kNow), kNow - 100);  // the first pair counts
  EXPECT_EQ(readProgressiveClock(path, 2044, kNow), kNow);        // in the future
  EXPECT_EQ(readProgressiveClock(path, 3006, kNow), kNow);        // before September 2001
  EXPECT_EQ(readProgressiveClock(path, 2001, kNow), kNow);        // absent
}

TEST(ProgressiveClockFile, WriteKeepsOtherIdsOnceWithTheLaterClock) {
  AppScope app;
  TestFolder folder;
  std::string path = folder.file("csljp.dat");
  std::ofstream(path, std::ios::binary) << pairs({{3001, 10}, {2044, 20}, {3001, 30}});
  ASSERT_TRUE(writeProgressiveClock(path, 2044, 99));
  // The duplicate 3001 collapses to its later clock, 30, in the place where the id first stood
  // being irrelevant: 2044 comes out first.
  EXPECT_EQ(readFile(path), pairs({{2044, 99}, {3001, 30}}));
  // 1001 has no progressive model, so the write is refused and the file stays as it was.
  EXPECT_FALSE(writeProgressiveClock(path, 1001, 5));
  EXPECT_EQ(readFile(path), pairs({{2044, 99}, {3001, 30}}));
}

TEST(ProgressiveClocks, LimitRestartsTheMeterWhenAModelCloses) {
  AppScope app;
  TestFolder folder;
  std::string path = folder.file("reeldata/csljp.dat");
  loadProgressiveClocks(path, kNow);
  EXPECT_EQ(getProgressiveClockOf(5002), kNow);
  // Base and limit of model 5002 are equal: any time past the clock restarts it.
  closeProgressiveClock(5002, kNow + 1);
  EXPECT_EQ(getProgressiveClockOf(5002), kNow + 1);
  // Model 3001 one second later stays well under its limit.
  closeProgressiveClock(3001, kNow + 1);
  EXPECT_EQ(getProgressiveClockOf(3001), kNow);
  // Closing 3001 stored its clock even though the meter did not restart.
  EXPECT_EQ(readFile(path), pairs({{3001, kNow}, {5002, kNow + 1}}));

  setProgressiveClockOf(2001, kNow - 50);
  flushProgressiveClocks();
  EXPECT_EQ(readProgressiveClock(path, 2001, kNow), kNow - 50);
  loadProgressiveClocks(path, kNow + 10);
  EXPECT_EQ(getProgressiveClockOf(2001), kNow - 50);
  // 2002 was never stored, so it takes the time of this load, while 2001 keeps its saved clock.
  EXPECT_EQ(getProgressiveClockOf(2002), kNow + 10);
}

}  // namespace progressive_clock_test
