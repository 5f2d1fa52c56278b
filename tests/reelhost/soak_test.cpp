// Sixty-four clients playing at once, a short run of the soak tool's books:
// every play is answered with the credits and bankroll the books expect,
// and the server's players and its saved database end where the books do.
// Driven a millisecond at a time until every client has made its plays.

#include "server_fixture.h"
#include "soak.h"

namespace {

constexpr int kClients = 64;
constexpr int64_t kPlaysEach = 30;
constexpr int kMostMs = 600'000;  // of the framework's clock: only a hang gets there

class ManyClients : public ServerTest {};

TEST_F(ManyClients, SixtyFourPlayingAtOnceLoseNothing) {
  startServer();
  reelsoak::Soak soak(kClients);
  int ms = 0;
  for (; ms < kMostMs && !soak.seated(); ++ms) soak.pass(1);
  ASSERT_TRUE(soak.seated());
  for (; ms < kMostMs && soak.fewestPlays() < kPlaysEach; ++ms) soak.pass(1);
  EXPECT_GE(soak.fewestPlays(), kPlaysEach);
  soak.stopPlaying();
  for (; ms < kMostMs && !soak.settled(); ++ms) soak.pass(1);
  ASSERT_TRUE(soak.settled());
  // The server saves what changed once a heartbeat, every second.
  for (int wait = 0; wait < 2500; ++wait) soak.pass(1);

  reelsoak::SoakFigures figures = soak.check();
  for (std::string const& problem : figures.problems) ADD_FAILURE() << problem;
  EXPECT_GE(figures.plays, kClients * kPlaysEach);
  EXPECT_EQ(figures.dropped, 0);
  EXPECT_GT(figures.wonCents, 0);
  EXPECT_EQ(figures.bankrollMoved, figures.wonCents - figures.betCents);
}

}  // namespace
