// reelsoak: many clients playing the game server at once for a while, then
// a check that nothing was lost (see soak.h). The server and the clients
// run in this process through the networking library; the framework's clock
// follows the wall clock, so that the server's heartbeats, saves and ping
// rounds come as they do in play. Prints the figures as key=value lines
// and every problem found; exits 1 when anything does not add up.
//
//   reelsoak [--clients N] [--seconds S] [--seed S]

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "headlessIFace.h"
#include "qApp.h"
#include "qModule.h"
#include "qTimer.h"
#include "server.h"
#include "soak.h"
#include "toolUsage.h"

namespace {

constexpr char kUsage[] =
    "usage: reelsoak [--clients N] [--seconds S] [--seed S]\n"
    "  64 clients for 600 seconds unless told otherwise\n";

struct Options {
  int clients = 64;
  long seconds = 600;
  uint32_t seed = 20261216;
};

bool parse(int argc, char** argv, Options& options) {
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string option = argv[i];
    char* end = nullptr;
    long value = std::strtol(argv[i + 1], &end, 10);
    if (*argv[i + 1] == '\0' || *end != '\0' || value < 1) return false;
    if (option == "--clients" && value <= 5000) options.clients = int(value);
    else if (option == "--seconds" && value <= 86'400) options.seconds = value;
    else if (option == "--seed" && value <= 0xFFFFFFFFL) options.seed = uint32_t(value);
    else return false;
  }
  return argc % 2 == 1;
}

// Keeps the framework from waiting for events: the loop below is the clock.
class BusyIdle : public qSh::qCycleKiller {
 public:
  void onIdle() override {}
};

using Clock = std::chrono::steady_clock;

// Runs the soak, moving the framework's clock with the wall clock, until
// `done` says so.
template <typename Done>
void runUntil(reelsoak::Soak& soak, Clock::time_point& last, Done const& done) {
  while (!done()) {
    auto now = Clock::now();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count();
    if (ms == 0) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      continue;
    }
    last += std::chrono::milliseconds(ms);
    soak.pass(uint32_t(ms));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (toolUsage::asksForHelp(argc, argv)) return toolUsage::showHelp(kUsage);
  Options options;
  if (!parse(argc, argv, options)) return toolUsage::refuse(kUsage);

  std::filesystem::path folder = std::filesystem::temp_directory_path() / ("reelsoak-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  qSh::headlessIFace::choose();
  qSh::qApp::internalInitQShell();
  qSh::qApp::app->internalSetAppModule(qSh::qModule::createForProgram(), true);
  BusyIdle busy;
  qSh::qApp::app->addIdleProc(&busy);
  reelhostNS::ServerOptions serverOptions;
  serverOptions.dataFolder = (folder / "reeldata").string();
  serverOptions.randomSeed = options.seed;
  new reelhostNS::Server(serverOptions);

  reelsoak::SoakFigures figures;
  {
    reelsoak::Soak soak(options.clients);
    Clock::time_point last = Clock::now();
    const Clock::time_point end = last + std::chrono::seconds(options.seconds);
    runUntil(soak, last, [&] { return Clock::now() >= end; });
    soak.stopPlaying();
    runUntil(soak, last, [&] { return soak.settled(); });
    // The server saves what changed once a heartbeat, every second.
    const Clock::time_point saved = Clock::now() + std::chrono::milliseconds(2500);
    runUntil(soak, last, [&] { return Clock::now() >= saved; });
    figures = soak.check();
  }
  delete reelhostNS::theServer;
  std::filesystem::remove_all(folder);

  std::printf("clients=%d\nseconds=%ld\nplays=%lld\nrefills=%lld\nbet_cents=%lld\nwon_cents=%lld\n"
              "bankrolls_moved_cents=%lld\ndropped=%d\nproblems=%zu\n",
              options.clients, options.seconds, (long long)figures.plays, (long long)figures.refills,
              (long long)figures.betCents, (long long)figures.wonCents, (long long)figures.bankrollMoved,
              figures.dropped, figures.problems.size());
  // The first problems tell what went wrong; the count tells how often.
  constexpr std::size_t kProblemsShown = 20;
  for (std::size_t i = 0; i < std::min(figures.problems.size(), kProblemsShown); ++i)
    std::fprintf(stderr, "reelsoak: %s\n", figures.problems[i].c_str());
  bool whole = figures.problems.empty() && figures.bankrollMoved == figures.wonCents - figures.betCents;
  return whole ? 0 : 1;
}
