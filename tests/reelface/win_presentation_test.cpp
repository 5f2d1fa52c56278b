// A winning play as the player sees it, through the real game client and
// game server: the game host plays a machine headless with the family script
// and art the build installed, the server's random numbers seeded, until
// the last play wins; the screen a moment later must match its golden
// picture: the won lines drawn, the win counted up on the WIN meter and
// written on the message line, the credits the server's.

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>

#include "gameHostSupport.h"
#include "testPaths.h"

namespace {

// A rectangle of the picture, right and bottom excluded; empty: none.
struct Area {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// The jackpot grows with the game server's own clock, not the driven one,
// so its amount differs from run to run: the plate's pixels are left out
// of the comparison (the rest of the marquee is still compared). It stands
// on the marquee's right, of the 800 x 600 art filling the display or of
// the 640 x 480 art beside the drawer.
constexpr Area kPlateOn800Art{500, 8, 770, 84}, kPlateBesideDrawer{396, 64, 616, 130};

struct WinCase {
  uint32_t machine;
  uint32_t seed;
  int plays;
  char const* name;
  Area plate = {};           // a progressive machine's jackpot meter
  int pauseMs = 4000;        // driven time from the last press to the picture
  bool jackpotHit = false;   // the last play wins the jackpot
  int shotAfterMs = 0;       // when set, the picture this long after the last press instead
};

void PrintTo(WinCase const& c, std::ostream* out) { *out << c.name; }

gamehost::Mask blanking(Area area) {
  return [area](std::vector<uint8_t>& rgba, int width, int height) {
    for (int y = area.top; y < std::min(area.bottom, height); ++y)
      for (int x = area.left; x < std::min(area.right, width); ++x)
        std::fill_n(rgba.begin() + (std::ptrdiff_t(y) * width + x) * 4, 4, uint8_t(0));
  };
}

class WinPresentation : public ::testing::TestWithParam<WinCase> {};

TEST_P(WinPresentation, TheLastPlayWinsAndShowsItsLinesAndTheWin) {
#ifndef KESTOVAR_GAMEHOST
  GTEST_SKIP() << "the game host or the machine scripts are not part of this build";
#else
  WinCase const& c = GetParam();
  // Space plays; the picture is taken a pause (driven) after the last
  // press: the reels have stopped, the win has been counted up and the
  // family's celebration is over.
  std::string options = c.shotAfterMs ? "--shot-after " + std::to_string(c.shotAfterMs) : "";
  gamehost::Run run = gamehost::play({.folder = std::string("kestovar-win-") + c.name, .machine = c.machine,
                                      .seed = c.seed, .spins = c.plays, .pauseMs = uint32_t(c.pauseMs),
                                      .options = options, .shot = true});
  ASSERT_EQ(run.status, 0) << run.output;
  std::string const& output = run.output;
  EXPECT_EQ(output.find("differs from the server"), std::string::npos) << output;
  std::smatch last;
  std::regex const play("shows the server's win ([0-9]+) on ([0-9]+) lines?");
  int plays = 0;
  for (auto it = std::sregex_iterator(output.begin(), output.end(), play); it != std::sregex_iterator(); ++it, ++plays)
    last = *it;
  ASSERT_EQ(plays, c.plays) << output;
  EXPECT_GT(std::stoi(last[1]), 0) << "the last play must win: " << output;
  if (c.jackpotHit) {
    // The meter is paid in place of the line the jackpot stands on.
    EXPECT_NE(output.find("shows the server's win 10000 on 1 line,"), std::string::npos) << output;
  }
  // A jackpot won pays the meter to the cent, but the win is counted in
  // whole credits of the coin value (a dollar), which the meter's five
  // cents a second leave alone for the first twenty seconds of the
  // server's life; the drawer that would show the bankroll's cents stays
  // closed beside a machine in the 800 x 600 art.
  gamehost::Mask mask;
  if (c.plate.right > 0) mask = blanking(c.plate);
  std::string differs = gamehost::compareWithGolden(run, c.name, mask);
  EXPECT_TRUE(differs.empty()) << differs;
#endif
}

// A player does not wait for the win meter: Space pressed while the sixth
// play's win of 18 counts up ends the count at once and plays the seventh,
// so every press of the run is a play the server pays as the screen shows.
TEST(WinPresentationPress, APressWhileTheWinCountsUpEndsTheCountAndPlays) {
#ifndef KESTOVAR_GAMEHOST
  GTEST_SKIP() << "the game host or the machine scripts are not part of this build";
#else
  // A play's reels stop some 3.6 s (driven) after its press, and a win of
  // 18 counts up for 360 ms after that: presses 3.8 s apart find every
  // play ended but the sixth, whose count the seventh press cuts short.
  gamehost::Run run = gamehost::play(
      {.folder = "kestovar-win-press", .machine = 3001, .seed = 4, .spins = 8, .pauseMs = 3800, .timeLimitMs = 60000});
  ASSERT_EQ(run.status, 0) << run.output;
  std::string const& output = run.output;
  std::regex const play("play of [0-9]+ shows the server's win ([0-9]+)");
  std::vector<int> wins;
  for (auto it = std::sregex_iterator(output.begin(), output.end(), play); it != std::sregex_iterator(); ++it)
    wins.push_back(std::stoi((*it)[1]));
  ASSERT_EQ(wins.size(), 8u) << "a press was lost:\n" << output;
  EXPECT_EQ(wins[5], 18) << output;
  EXPECT_EQ(output.find("differs from the server"), std::string::npos) << output;
  std::filesystem::remove_all(run.home);
#endif
}

// The meters do not tell a win before the reels do: the server's credits
// and bankroll after the sixth play of 3001 (a win of 18) arrive while its
// reels spin, yet the picture taken then shows the credits less the bet on
// the meter, and the drawer the bankroll from before the play. Both take
// the server's figures when the play has shown its win.
TEST(WinPresentationMeters, TheMetersWaitForTheReelsToTellTheWin) {
#ifndef KESTOVAR_GAMEHOST
  GTEST_SKIP() << "the game host or the machine scripts are not part of this build";
#else
  gamehost::Run run = gamehost::play({.folder = "kestovar-win-spinning", .machine = 3001, .seed = 4, .spins = 6,
                                      .pauseMs = 4000, .options = "--shot-after 600", .shot = true});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output.find("differs from the server"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("play of 9 shows the server's win 18"), std::string::npos) << run.output;
  std::string differs = gamehost::compareWithGolden(run, "win_spinning_3001", blanking(kPlateBesideDrawer));
  EXPECT_TRUE(differs.empty()) << differs;
#endif
}

// Free spins that hold reels: the 25th play of 8115 (seeded) wins three
// free spins that hold its middle reels. The picture taken as the first
// of them has landed shows those three reels still on the symbols of the
// play that won them, the outer reels on the free spin's own.
TEST(WinPresentationHeldReels, TheHeldReelsKeepTheirSymbolsThroughAFreeSpin) {
#ifndef KESTOVAR_GAMEHOST
  GTEST_SKIP() << "the game host or the machine scripts are not part of this build";
#else
  gamehost::Run run = gamehost::play({.folder = "kestovar-respin-held", .machine = 8115, .seed = 7, .spins = 25,
                                      .pauseMs = 2800, .timeLimitMs = 600000, .options = "--shot-after 3700",
                                      .shot = true});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output.find("differs from the server"), std::string::npos) << run.output;
  std::string differs = gamehost::compareWithGolden(run, "respin_held_8115");
  EXPECT_TRUE(differs.empty()) << differs;
#endif
}

// Free spins the client plays (a play with word 4 each): the seeded play
// that wins them is followed by the run, each spin debiting nothing, its
// win checked against the server with the run's end. The picture, taken as
// a spin of the run has landed, shows "FREE SPIN n OF m", the WIN meter
// the run's win so far, and the reels on the strips the server scored the
// spin on: 8004's own free-spin reel set; 8010's main strips, where its
// free spins count some symbols as others; 8011's, where the star counts as
// 0x100000 and shows that symbol's own picture (reel 1, on the line); 8012's
// and 8013's, which play their free spins as any other spin. 8013 earns
// them with 0x2 on reels 1 to 3 of a paying line, which its own wallet
// sees once in thousands of plays: its player plays the practice wallet,
// whose forced outcomes land that row often.
struct FreeSpinCase {
  uint32_t machine;
  uint32_t seed;
  int plays;        // the play that wins the free spins, and one press more, made during the run
  uint32_t pauseMs;
  int shotAfterMs;  // from the last press
  char const* name;
  bool practice = false;  // the player plays the practice wallet
};

void PrintTo(FreeSpinCase const& c, std::ostream* out) { *out << c.name; }

class FreeSpinRun : public ::testing::TestWithParam<FreeSpinCase> {};

TEST_P(FreeSpinRun, TheFreeSpinsWonArePlayedOneAfterAnother) {
#ifndef KESTOVAR_GAMEHOST
  GTEST_SKIP() << "the game host or the machine scripts are not part of this build";
#else
  FreeSpinCase const& c = GetParam();
  gamehost::Run run = gamehost::play({.folder = std::string("kestovar-") + c.name, .machine = c.machine,
                                      .seed = c.seed, .spins = c.plays, .pauseMs = c.pauseMs, .timeLimitMs = 900000,
                                      .options = "--shot-after " + std::to_string(c.shotAfterMs), .shot = true,
                                      .practice = c.practice});
  ASSERT_EQ(run.status, 0) << run.output;
  for (char const* fault : {"differs from the server", "not checked"})
    EXPECT_EQ(run.output.find(fault), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(" free spins played, their win "), std::string::npos) << run.output;
  std::string differs = gamehost::compareWithGolden(run, c.name);
  EXPECT_TRUE(differs.empty()) << differs;
#endif
}

INSTANTIATE_TEST_SUITE_P(Machines, FreeSpinRun,
                         ::testing::Values(FreeSpinCase{8004, 3, 4, 5000, 300, "free_spin_8004"},
                                           FreeSpinCase{8010, 5, 42, 5000, 300, "free_spin_8010"},
                                           FreeSpinCase{8011, 9, 15, 5000, 4500, "free_spin_8011"},
                                           FreeSpinCase{8012, 4, 38, 5000, 300, "free_spin_8012"},
                                           FreeSpinCase{8013, 12, 14, 5000, 300, "free_spin_8013", true}),
                         [](::testing::TestParamInfo<FreeSpinCase> const& info) { return std::string(info.param.name); });

// One machine of each family whose last play wins: a video machine on
// several lines (a progressive one: its jackpot meter runs on the marquee),
// a classic machine on its one line, a jackpot machine and an interactive
// machine on two lines, a later machine on three, and a special machine
// whose lines its own rules add up (7002: every won line drawn). Then the cells framed on a
// line turn of a machine paying both ways (8019: only the right-hand match
// of line 3 paid), and a classic win whose symbol the model moved onto the
// line (1001: the reel rests with the moved symbol on it, framed alone on
// the machine's one line, drawn; LINES unlit, for the machine bets coins).
// Then a progressive jackpot won on the first play (5002: five tops on the
// ninth line): the ninth line drawn through its five framed cells, and the
// win meter and the message line show the meter the server paid, in
// credits, with the family's jackpot text and banner. Last, a win off the
// lines (8004's third play: three scatters pay 18 and win five free spins),
// pictured as the message line announces the spins before they begin: no
// line drawn, the scatters' cells framed, the win on its meter, the
// drawer's bankroll the play's. And a bonus two runs of symbols start off
// the lines (8016's 68th play, its presses hurried: 7s on reels 1-3 and
// diamonds on reels 3-5), whose third reel holds a cell of each run: all
// six cells framed, that reel's two with them. Last, a scatter of a video
// machine of group 3 (3003's first play: scatters on two reels, lined up
// with reel 3's, pay 36 on no line): the two scatters framed. And the
// scatter run of a machine of group 5 (5001's eleventh play: diamonds on
// reels 2 to 4, reel 4's a row below the others, pay 90 on no line): the
// run's three cells framed. And a scatter of group 4 (4019's first play:
// scatters on reels 1, 2 and 5, in two rows, pay 45 on no line): the three
// framed, no line drawn.
INSTANTIATE_TEST_SUITE_P(Machines, WinPresentation,
                         ::testing::Values(WinCase{3001, 4, 6, "win_video_3001", kPlateBesideDrawer}, WinCase{1001, 2, 3, "win_classic_1001"},
                                           WinCase{5001, 1, 8, "win_jackpot_5001"}, WinCase{7002, 1, 1, "win_special_7002"},
                                           WinCase{8007, 1, 1, "win_interactive_8007", Area{}, 9000},
                                           WinCase{8111, 2, 5, "win_later_8111", Area{}, 9000},
                                           WinCase{8019, 8, 1, "win_both_ways_8019", Area{}, 6900},
                                           WinCase{1001, 1, 1, "win_classic_moved_1001"},
                                           WinCase{5002, 14955, 1, "win_jackpot_hit_5002", kPlateOn800Art, 6000, true},
                                           WinCase{8004, 3, 3, "win_scatter_8004", Area{}, 5000, false, 3400},
                                           WinCase{8016, 92, 68, "win_scatter_8016", Area{}, 300, false, 7000},
                                           WinCase{3003, 1, 1, "win_scatter_3003"},
                                           WinCase{5001, 6, 11, "win_scatter_5001"},
                                           WinCase{4019, 22, 1, "win_scatter_4019"}),
                         [](::testing::TestParamInfo<WinCase> const& info) { return std::string(info.param.name); });

}  // namespace
