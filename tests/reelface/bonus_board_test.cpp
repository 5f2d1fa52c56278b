// The bonus board of an interactive machine as the player meets it, through
// the real game client and game server: the game host plays machine 8027
// headless with the script and art the build installed, the server's random
// numbers seeded so that the fifth play's record brings the pick bonus. The
// reels land, the board covers them with lit drums and five symbols to pick
// from, and the message line asks for the pick; the screen must match its
// golden picture, and no play may differ from what the server paid.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "golden.h"

namespace {

std::string readAll(std::filesystem::path const& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(BonusBoard, TheRecordThatBringsTheBonusOffersItsPicks) {
#ifndef KESTOVAR_GAMEHOST
  GTEST_SKIP() << "the game host or the machine scripts are not part of this build";
#else
  std::filesystem::path home = std::filesystem::temp_directory_path() / "kestovar-bonus-board";
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home);
  std::filesystem::path shot = home / "shot.png", log = home / "gamehost.log";
  std::string command = std::string("KESTOVAR_REELHOST_SEED=3 ") + KESTOVAR_GAMEHOST +
                        " --headless --keys --installed --pause 5000 --time-limit 60000 --machine 8027 --spins 5"
                        " --user-root " + home.string() + " --shot " + shot.string() + " >" + log.string() + " 2>&1";
  // The fifth press brings the board, and that play waits for the player's
  // pick: the host plays four spins of the five asked and says so.
  int status = std::system(command.c_str());
  std::string output = readAll(log);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << output;
  EXPECT_NE(output.find("spins: 4\n"), std::string::npos) << output;
  EXPECT_EQ(output.find("differs from the server"), std::string::npos) << output;
  EXPECT_NE(output.find("script: bonus board of 5 tiles, 1 picks"), std::string::npos) << output;

  std::filesystem::path dir = KESTOVAR_GOLDEN_DIR;
  std::filesystem::path goldenPath = dir / "bonus_board_8027.png", actual = dir / "bonus_board_8027.actual.png";
  int aw = 0, ah = 0, gw = 0, gh = 0;
  std::vector<uint8_t> got = golden::readRGBA(shot.string(), aw, ah);
  std::vector<uint8_t> want = golden::readRGBA(goldenPath.string(), gw, gh);
  ASSERT_FALSE(got.empty()) << "no picture of the screen";
  if (!want.empty() && aw == gw && ah == gh && got == want) {
    std::filesystem::remove(actual);
    std::filesystem::remove_all(home);
    return;
  }
  std::filesystem::copy_file(shot, actual, std::filesystem::copy_options::overwrite_existing);
  ADD_FAILURE() << "the bonus board differs from its golden picture " << goldenPath << "; the actual picture is "
                << actual;
#endif
}

}  // namespace
