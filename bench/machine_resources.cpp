// What the game client costs with a catalogue machine on screen, run as the
// lobby runs it: the client module and the networking library loaded by
// name, the game server in-process, seating the player first at the lobby
// server's request, the build's generated machine art and script, the
// headless display at 1024x768. The player's record names the
// machine, so the session resumes it without the machine lobby.
//
// - BM_ResidentMemoryWithMachineOnScreen: the process's resident memory
//   against the decoded size of the pictures the screen holds (every
//   picture reachable from the display's layers, counted once with its
//   alpha plane). Target: at most 1.5 x that plus 64 MB.
// - BM_FramesWhileReelsSpin: the CPU time of one presented frame while the
//   reels spin after Space. Target: under a quarter of a 60 Hz frame.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "gameInfo.h"
#include "headlessDisplay.h"
#include "headlessIFace.h"
#include "lobbySeat.h"
#include "qAlphaMap.h"
#include "qApp.h"
#include "qBitmap.h"
#include "qDisplay.h"
#include "qModule.h"
#include "qLayer.h"
#include "qSprite.h"
#include "qTimer.h"
#include "residentMemory.h"
#include "seatRequest.h"

namespace {

constexpr uint32_t kMachine = 8119;    // the three-reel machine the lobby's first cabinet plays
constexpr char kPlayer[] = "bench";
constexpr char kConnectionPassword[] = "tulipfrost";  // the lobby's default setting
constexpr double kFrameBudgetMs = 1000.0 / 60.0 / 4.0;
constexpr double kMegabyte = 1024.0 * 1024.0;
// Frames measured after each Space: the reels of every family spin longer.
constexpr int kFramesPerSpin = 40;

// The game server's player database with one record: the machine last
// played, credits on it, and the 1024x768 art. Five header bytes, then the
// name line and 17 little-endian words.
void writePlayerRecord(std::filesystem::path const& file) {
  std::filesystem::create_directories(file.parent_path());
  std::string bytes{'\0', '\2', 'K', 'V', 'T'};
  bytes += std::string(kPlayer) + "\r\n";
  uint32_t values[17] = {};
  values[0] = 100000;    // bankroll: 1,000.00
  values[2] = 400;       // credits
  values[3] = 25;        // coin value in cents
  values[5] = kMachine;  // the machine last played
  values[6] = 0x31;      // its 1024x768 art
  for (uint32_t v : values)
    for (int shift = 0; shift < 32; shift += 8) bytes += char((v >> shift) & 0xFF);
  std::ofstream(file, std::ios::binary) << bytes;
}

struct Listener : lobbyClientNS::gameClientListener {
  void onGameClosed(gameClient*) override { closed = true; }
  void onReconnect() override {}
  bool closed = false;
};

qSh::headlessIFace& platform() { return qSh::headlessIFace::running(); }
qSh::headlessDisplay& display() { return qSh::headlessDisplay::running(); }

// The game in the program's own process; one per run, as in the program.
class Session {
 public:
  Session() {
    root_ = "/tmp/kestovar-bench-resources-" + std::to_string(::getpid());
    qSh::headlessIFace::choose();
    ::setenv("KESTOVAR_USER_ROOT", root_.c_str(), 1);
    writePlayerRecord(std::filesystem::path(root_) / ".local/share/Kestovar/reeldata/vantrelslots.db");
    qSh::qApp::internalInitQShell();
    program_ = qSh::qModule::createForProgram();
    qSh::qApp::app->internalSetAppModule(program_, false);
    qSh::qApp::display->setAppCaps(qSh::qDisplay::rez800x600 | qSh::qDisplay::rez1024x768);
    qSh::qApp::display->setPreferredMode(qSh::qDisplay::windowed);
    qSh::qApp::display->setPreferredRez(qSh::qDisplay::rez1024x768);
    qSh::qApp::display->openDisplay();
    qSh::qApp::app->addIdleProc(&busy_);
    wirlo_ = qSh::qModule::load("wirlo");
    game_ = qSh::qModule::load("reelface");
    auto entry = game_ ? reinterpret_cast<GameEntryPointFn>(game_->getEntryPoint(gameEntryPointName)) : nullptr;
    if (!wirlo_ || !entry) return;
    info_.netModule = wirlo_;
    info_.userName = kPlayer;
    info_.password = kConnectionPassword;
    info_.serverName = "reelhost";
    info_.gameModule = game_;
    // The player comes as from the lobby: seated on the server first.
    seat_ = std::make_unique<LobbySeat>(*wirlo_, info_.serverName, kPlayer, 1);
    for (uint32_t ms = 0; ms < hallhostNS::kSeatAnswerWaitMs && seat_->waiting(); ++ms) step(1);
    if (!seat_->seated()) return;
    client_ = entry(&info_, &listener_);
    // The server's answers and the machine's set-up come on the clock.
    for (int ms = 0; ms < 60000 && client_ && !listener_.closed && !machineShown(); ++ms) step(1);
  }
  ~Session() {
    if (client_ && !listener_.closed) delete client_;
    if (game_) {
      if (auto cleanup = reinterpret_cast<GameCleanupEntryFn>(game_->getEntryPoint(gameCleanupEntryName))) cleanup();
      game_->release();
    }
    seat_.reset();
    if (wirlo_) {
      if (auto netCleanup = reinterpret_cast<void (*)()>(wirlo_->getEntryPoint("Cleanup"))) netCleanup();
      wirlo_->release();
    }
    qSh::qApp::app->removeIdle(&busy_);
    qSh::qApp::app->internalTerminate();
    program_->release();
    qSh::qApp::internalTermQShell();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  // Why the machine is not on screen; empty when it is.
  std::string problem() const {
    if (!wirlo_ || !game_) return "the networking library or the game module did not load";
    if (!seat_ || !seat_->seated()) return "the game server did not seat the player";
    if (!client_ || listener_.closed) return "the game ended";
    if (!machineShown()) return "no machine came on screen";
    return {};
  }

  // One pass of the main loop, the clock moved on first.
  void step(uint32_t ms) {
    platform().advanceTime(ms);
    qSh::qApp::app->handleEvent();
  }
  // Runs the loop a millisecond at a time until the next present; the
  // milliseconds it took (at most a second).
  int nextFrame() {
    display().clearPresents();
    int ms = 0;
    while (display().presents().empty() && ms < 1000) {
      step(1);
      ++ms;
    }
    return ms;
  }
  void pressSpace() {
    display().typeKey(true, qSh::qKbdEvent::vkSpace, " ");
    display().typeKey(false, qSh::qKbdEvent::vkSpace, " ");
  }
  // Lets a play end: its reels stop and its win shows.
  void settle() {
    for (int ms = 0; ms < 8000; ++ms) step(1);
  }

 private:
  bool machineShown() const {
    char const* title = qSh::qApp::display->getTitle();
    return title && std::strstr(title, " [ ");
  }

  // An idle procedure keeps a pump step from waiting: the clock is driven.
  struct Busy : qSh::qCycleKiller {
    void onIdle() override {}
  } busy_;
  std::string root_;
  qSh::qModule* program_ = nullptr;
  qSh::qModule* wirlo_ = nullptr;
  qSh::qModule* game_ = nullptr;
  gameInfo info_;
  std::unique_ptr<LobbySeat> seat_;
  Listener listener_;
  gameClient* client_ = nullptr;
};

Session& theSession() {
  static Session* session = new Session;
  return *session;
}

// Bytes of the picture and its alpha plane.
double pictureBytes(qSh::qBitmap const& picture) {
  double bytes = double(picture.getPitch()) * picture.getSize().height();
  if (qSh::qAlphaMap const* alpha = picture.getAlphaMap()) bytes += double(alpha->getPitch()) * alpha->getSize().height();
  return bytes;
}

// Every picture the layer and the layers below it show, once each.
void collectPictures(qSh::qLayer* layer, std::set<qSh::qBitmap const*>& pictures) {
  if (auto* sprite = dynamic_cast<qSh::qSprite*>(layer))
    if (qSh::qBitmap* picture = sprite->getBitmap()) pictures.insert(picture);
  if (auto* composite = dynamic_cast<qSh::qCompLayer*>(layer))
    for (qSh::qLayer* child = composite->getFirst(); child; child = child->getNext()) collectPictures(child, pictures);
}

double decodedArtBytes() {
  std::set<qSh::qBitmap const*> pictures;
  collectPictures(qSh::qApp::display, pictures);
  double bytes = 0;
  for (qSh::qBitmap const* picture : pictures) bytes += pictureBytes(*picture);
  return bytes;
}

void BM_ResidentMemoryWithMachineOnScreen(benchmark::State& state) {
  Session& session = theSession();
  if (std::string problem = session.problem(); !problem.empty()) {
    state.SkipWithError(problem.c_str());
    return;
  }
  // One play first, so that what a play loads (its sounds, its win) is in.
  session.pressSpace();
  session.settle();
  double art = 0, resident = 0;
  for (auto _ : state) {
    art = decodedArtBytes();
    resident = residentBytes();
  }
  double target = 1.5 * art + 64 * kMegabyte;
  state.counters["art_MB"] = art / kMegabyte;
  state.counters["rss_MB"] = resident / kMegabyte;
  state.counters["target_MB"] = target / kMegabyte;
  state.counters["rss_to_target"] = resident / target;
}
BENCHMARK(BM_ResidentMemoryWithMachineOnScreen)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FramesWhileReelsSpin(benchmark::State& state) {
  Session& session = theSession();
  if (std::string problem = session.problem(); !problem.empty()) {
    state.SkipWithError(problem.c_str());
    return;
  }
  // The process's CPU time, whatever thread spends it (the server's and
  // the sound mixer's as well as the client's).
  auto processCpuMs = [] {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
  };
  int frame = kFramesPerSpin;
  double clockMs = 0, cpuMs = 0;
  for (auto _ : state) {
    if (frame == kFramesPerSpin) {
      state.PauseTiming();
      session.settle();
      session.pressSpace();
      frame = 0;
      state.ResumeTiming();
    }
    double before = processCpuMs();
    clockMs += session.nextFrame();
    cpuMs += processCpuMs() - before;
    ++frame;
  }
  double frames = double(state.iterations());
  state.counters["frame_interval_ms"] = clockMs / frames;
  state.counters["cpu_ms_per_frame"] = cpuMs / frames;
  state.counters["budget_ms"] = kFrameBudgetMs;
  state.counters["cpu_to_budget"] = cpuMs / frames / kFrameBudgetMs;
}
BENCHMARK(BM_FramesWhileReelsSpin)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  // The game and the application go before the program's statics.
  delete &theSession();
  benchmark::Shutdown();
  return 0;
}
