#pragma once
// The game host as the tests run it: it plays a seeded session of a machine
// headless, pressing Space, with the family scripts and art the build
// installed, the game server started in process, in a fresh user folder of
// its own under the temporary folder; its log and its picture of the screen
// are kept for the test. The tests that use it skip when the build has no
// game host (KESTOVAR_GAMEHOST is then undefined).

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "golden.h"
#include "testPaths.h"

namespace gamehost {

inline std::string readAll(std::filesystem::path const& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Session {
  // The user folder's name in the temporary folder; the test process's
  // number follows it, so that suites run side by side keep apart.
  std::string folder;
  uint32_t machine = 0;
  uint32_t seed = 0;  // of the server's random numbers
  int spins = 0;
  uint32_t pauseMs = 5000;  // driven time from one press to the next, and to the picture
  uint32_t timeLimitMs = 120000;
  std::string options{};  // further options of the host, as typed
  bool shot = false;    // a picture of the screen after the last play
  bool practice = false;  // the host's player is stored on the practice wallet
  std::vector<uint32_t> machines{};  // when given, played in one session in place of machine
};

struct Run {
  int status = -1;  // as std::system returns it
  std::string output;
  std::filesystem::path home, shot;
  bool exitedWith(int code) const { return WIFEXITED(status) && WEXITSTATUS(status) == code; }
};

// The game server's player file in the host's folder holding the host's
// player as a new player is stored, but on the practice wallet (the wallet
// is swapped in at login) and with the high-pay warning already seen.
inline void storePracticePlayer(std::filesystem::path const& home) {
  std::filesystem::path data = home / ".local/share/Kestovar/reeldata";
  std::filesystem::create_directories(data);
  std::ofstream out(data / "vantrelslots.db", std::ios::binary);
  out.write("\0\2KVTgamehost\r\n", 15);
  // Bankroll low and high, credits, coin value, the practice flag, machine,
  // display size, spins, sound options, reel speed, the warning flag, the
  // pin, lines, bet per line, two client values and the last flag.
  uint32_t const values[17] = {2500000, 0, 0, 100, 1, 0, 0, 0, 7, 1, 0, 0, 1, 1, 0, 0, 1};
  for (uint32_t value : values) {
    char bytes[4] = {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
    out.write(bytes, 4);
  }
}

// The host's option naming the session's machine, or its list of machines.
inline std::string machineOption(Session const& s) {
  if (s.machines.empty()) return " --machine " + std::to_string(s.machine);
  std::string list;
  for (uint32_t machine : s.machines) list += (list.empty() ? "" : ",") + std::to_string(machine);
  return " --machines " + list;
}

#ifdef KESTOVAR_GAMEHOST
inline Run play(Session const& s) {
  Run run;
  run.home = std::filesystem::temp_directory_path() / (s.folder + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(run.home);
  std::filesystem::create_directories(run.home);
  if (s.practice) storePracticePlayer(run.home);
  std::filesystem::path log = run.home / "gamehost.log";
  std::string command = "KESTOVAR_REELHOST_SEED=" + std::to_string(s.seed) + " " + std::string(KESTOVAR_GAMEHOST) +
                        " --headless --keys --installed --pause " + std::to_string(s.pauseMs) + " --time-limit " +
                        std::to_string(s.timeLimitMs) + machineOption(s) + " --spins " + std::to_string(s.spins) +
                        " --user-root " + run.home.string();
  if (!s.options.empty()) command += " " + s.options;
  if (s.shot) {
    run.shot = run.home / "shot.png";
    command += " --shot " + run.shot.string();
  }
  command += " >" + log.string() + " 2>&1";
  run.status = std::system(command.c_str());
  run.output = readAll(log);
  return run;
}
#endif

// Pixels a comparison leaves out: they change from run to run.
using Mask = std::function<void(std::vector<uint8_t>& rgba, int width, int height)>;

// The run's picture against the golden picture <name>.png: empty when they
// match; otherwise the failure, the picture kept beside the golden one as
// <name>.actual.png. A matching run's folder is removed.
inline std::string compareWithGolden(Run const& run, std::string const& name, Mask const& mask = {}) {
  std::filesystem::path dir = KESTOVAR_GOLDEN_DIR;
  std::filesystem::path goldenPath = dir / (name + ".png"), actual = dir / (name + ".actual.png");
  int aw = 0, ah = 0, gw = 0, gh = 0;
  std::vector<uint8_t> got = golden::readRGBA(run.shot.string(), aw, ah);
  std::vector<uint8_t> want = golden::readRGBA(goldenPath.string(), gw, gh);
  if (got.empty()) return "no picture of the screen";
  if (mask && !want.empty()) {
    mask(got, aw, ah);
    mask(want, gw, gh);
  }
  if (!want.empty() && aw == gw && ah == gh && got == want) {
    std::filesystem::remove(actual);
    std::filesystem::remove_all(run.home);
    return {};
  }
  std::filesystem::copy_file(run.shot, actual, std::filesystem::copy_options::overwrite_existing);
  return name + " differs from its golden picture " + goldenPath.string() + "; the actual picture is " +
         actual.string();
}

}  // namespace gamehost
