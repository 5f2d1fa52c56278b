// The bonus board of an interactive machine as the player meets it, through
// the real game client and game server: the game host plays machine 8027
// headless with the script and art the build installed, the server's random
// numbers seeded so that the fifth play's record brings the pick bonus. The
// reels land, the board covers them with lit drums and five symbols to pick
// from, and the message line asks for the pick; the screen must match its
// golden picture, and no play may differ from what the server paid. A pick
// on that board shows what every tile held before the prize is paid.

#include <gtest/gtest.h>

#include <string>

#include "gameHostSupport.h"
#include "testPaths.h"

namespace {

TEST(BonusBoard, TheRecordThatBringsTheBonusOffersItsPicks) {
#ifndef KESTOVAR_GAMEHOST
  GTEST_SKIP() << "the game host or the machine scripts are not part of this build";
#else
  gamehost::Run run = gamehost::play({.folder = "kestovar-bonus-board", .machine = 8027, .seed = 3, .spins = 5,
                                      .timeLimitMs = 60000, .shot = true});
  // The fifth press brings the board, and that play waits for the player's
  // pick: the host plays four spins of the five asked and says so.
  std::string const& output = run.output;
  ASSERT_TRUE(run.exitedWith(1)) << output;
  EXPECT_NE(output.find("spins: 4\n"), std::string::npos) << output;
  EXPECT_EQ(output.find("differs from the server"), std::string::npos) << output;
  EXPECT_NE(output.find("script: bonus board of 5 tiles, 1 pick"), std::string::npos) << output;
  EXPECT_EQ(output.find("1 picks"), std::string::npos) << output;
  std::string differs = gamehost::compareWithGolden(run, "bonus_board_8027");
  EXPECT_TRUE(differs.empty()) << differs;
#endif
}

// The pick shows what it held: the player presses 3 on the same board; a
// moment later the third tile shows its prize in its frame, the other four
// theirs without one, and the message line names the prize, before the
// board gives way to the win. The play then pays what the tile held.
TEST(BonusBoard, APickShowsWhatEveryTileHeldBeforeThePrize) {
#ifndef KESTOVAR_GAMEHOST
  GTEST_SKIP() << "the game host or the machine scripts are not part of this build";
#else
  // The board is up some 3.6 s after the fifth press; 3 is typed 4.5 s
  // after it, and the picture taken 1.1 s later.
  gamehost::Run run = gamehost::play({.folder = "kestovar-bonus-reveal", .machine = 8027, .seed = 3, .spins = 5,
                                      .pauseMs = 6000, .timeLimitMs = 90000,
                                      .options = "--pick-key 3 --shot-after 5600", .shot = true});
  std::string const& output = run.output;
  ASSERT_EQ(run.status, 0) << output;
  EXPECT_NE(output.find("script: bonus pick 1: tile 3"), std::string::npos) << output;
  EXPECT_EQ(output.find("differs from the server"), std::string::npos) << output;
  std::string differs = gamehost::compareWithGolden(run, "bonus_reveal_8027");
  EXPECT_TRUE(differs.empty()) << differs;
#endif
}

}  // namespace
