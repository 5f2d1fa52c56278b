// The lobby program killed outright while a machine's reels spin, then
// started again with the same user folders: it starts cleanly (the login
// dialog, the machine the player left), and the player's
// money is what the game server had recorded at the kill, read from the
// server's player file by the test itself. A polite stop (SIGTERM) then
// ends the program with status 0, losing and making nothing.

#include <signal.h>

#include <array>
#include <map>

#include "lobby_window.h"

namespace lobby_kill_test {

using namespace window_test;

namespace {

// The values of a player's record, in file order.
enum : std::size_t { kBankrollLow, kBankrollHigh, kCredits, kCoinValue, kMachine = 5, kSpins = 7, kValues = 17 };
using Record = std::array<uint32_t, kValues>;

// The game server's player file, read without its code: five header bytes
// (0, 2, "KVT"), then for every player the name ending in CR LF and 17
// little-endian words. Empty when the file is missing or does not read
// cleanly to its end.
std::optional<std::map<std::string, Record>> readPlayerFile(std::filesystem::path const& file) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in || bytes.compare(0, 5, std::string("\0\2KVT", 5)) != 0) return std::nullopt;
  std::map<std::string, Record> players;
  for (std::size_t at = 5; at < bytes.size();) {
    std::size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos || end + 2 + 4 * kValues > bytes.size()) return std::nullopt;
    Record& record = players[bytes.substr(at, end - at)];
    at = end + 2;
    for (uint32_t& value : record) {
      value = 0;
      for (int byte = 0; byte < 4; ++byte) value |= uint32_t(uint8_t(bytes[at++])) << (8 * byte);
    }
  }
  return players;
}

// A bankroll of two halves, as the server stores it: whole 10^9 cents and the rest.
int64_t money(Record const& record) { return int64_t(record[kBankrollHigh]) * 1'000'000'000 + record[kBankrollLow]; }

class LobbyKillTest : public LobbyWindowTest {
 protected:
  std::filesystem::path playerFile() const { return userRoot_ / ".local/share/Kestovar/reeldata/vantrelslots.db"; }

  // The player's record once the file holds one that passes the check.
  template <typename Check>
  std::optional<Record> waitForRecord(std::string const& name, Check check, int milliseconds = kHangGuardMs) {
    auto end = clock_type::now() + std::chrono::milliseconds(milliseconds);
    do {
      if (auto players = readPlayerFile(playerFile()))
        if (auto found = players->find(name); found != players->end() && check(found->second)) return found->second;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (clock_type::now() < end);
    return std::nullopt;
  }

  // Files of the user folders a crash could have left half made.
  std::vector<std::string> leftovers() const {
    std::vector<std::string> found;
    for (auto const& entry : std::filesystem::recursive_directory_iterator(userRoot_)) {
      std::string name = entry.path().filename().string();
      if (name.find(".tmp") != std::string::npos || name.find(".damaged") != std::string::npos)
        found.push_back(entry.path().lexically_relative(userRoot_).string());
    }
    return found;
  }
};

TEST_F(LobbyKillTest, KilledWhileTheReelsSpinItStartsAgainWithTheRecordedMoney) {
  std::string const player = "gambler";
  std::string lobby = startAndLogIn(player);
  ASSERT_FALSE(lobby.empty());
  std::string machine = openFirstMachine(lobby);
  ASSERT_FALSE(machine.empty());
  // The machine took its credits from the bankroll; the server writes its
  // records within a second.
  std::optional<Record> seated = waitForRecord(player, [](Record const& r) { return r[kCredits] > 0; });
  ASSERT_TRUE(seated) << "the server recorded no credits for the player";

  // Space spins, wherever the machine's art puts its SPIN button.
  ASSERT_TRUE(xdotool({"windowfocus", "--sync", machine}));
  ASSERT_TRUE(xdotool({"key", "space"}));
  std::vector<uint32_t> before = windowPixels(xserver_->display(), machine);
  bool moving = false;
  for (auto end = clock_type::now() + std::chrono::milliseconds(kHangGuardMs); !moving && clock_type::now() < end;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    moving = before != windowPixels(xserver_->display(), machine);
  }
  ASSERT_TRUE(moving) << "the reels do not move";
  ASSERT_TRUE(program_->signal(SIGKILL));
  EXPECT_EQ(program_->waitExit(), -1);

  // What the server had recorded at the kill: the play or not yet, never a
  // broken file or a part of a play.
  std::optional<std::map<std::string, Record>> atKill = readPlayerFile(playerFile());
  ASSERT_TRUE(atKill) << "the player file does not read cleanly after the kill";
  ASSERT_TRUE(atKill->count(player));
  Record recorded = atKill->at(player);
  EXPECT_TRUE(recorded[kSpins] == (*seated)[kSpins] || recorded[kSpins] == (*seated)[kSpins] + 1)
      << (*seated)[kSpins] << " plays seated, " << recorded[kSpins] << " at the kill";
  if (recorded[kSpins] == (*seated)[kSpins]) {
    EXPECT_EQ(money(recorded), money(*seated));
  }
  EXPECT_EQ(recorded[kMachine], (*seated)[kMachine]);
  ASSERT_GT(recorded[kCredits], 0u);
  // The lobby's settings written at the login are whole too.
  EXPECT_NE(savedSettings().find("username=" + player), std::string::npos) << savedSettings();

  // Started again: the login dialog, and the game resumes the machine the
  // player left on its recorded credits, with no cabinet to click.
  lobby = startAndLogIn(player);
  ASSERT_FALSE(lobby.empty());
  // The first cabinet's machine, 8119, by its title in the window's.
  ASSERT_EQ(recorded[kMachine], 8119u);
  machine = waitForWindow("\\[ Neon Nights \\]");
  ASSERT_FALSE(machine.empty()) << "the game did not resume the machine:\n" << program_->transcript();
  EXPECT_TRUE(machineLit(machine)) << "the machine's screen is dark";

  // A polite stop ends the program with status 0; the player's money and
  // plays are what they were at the kill, and nothing half made is left.
  ASSERT_TRUE(program_->signal(SIGTERM));
  EXPECT_EQ(program_->waitExit(), 0) << program_->transcript();
  std::optional<Record> after = waitForRecord(player, [](Record const&) { return true; }, 0);
  ASSERT_TRUE(after) << "the player file does not read cleanly after the stop";
  EXPECT_EQ(money(*after), money(recorded));
  EXPECT_EQ((*after)[kCredits], recorded[kCredits]);
  EXPECT_EQ((*after)[kSpins], recorded[kSpins]);
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

}  // namespace

}  // namespace lobby_kill_test
