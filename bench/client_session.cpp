// The game client's cost of its session's messages: building a 25-line,
// 5-reel machine screen from its layout message (the whole machine set-up
// with the machine's script), and handling one received spin record.
#include <benchmark/benchmark.h>

#include <chrono>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "MessageFactory.h"
#include "SlotsMachine.h"
#include "clientState.h"
#include "gameInfo.h"
#include "headlessIFace.h"
#include "machineScreen.h"
#include "machineFactory.h"
#include "qApp.h"
#include "qBitmap.h"
#include "qDisplay.h"
#include "qMemory.h"
#include "qModule.h"
#include "qSuitCase.h"
#include "scriptAssembler.h"
#include "slotClient.h"
#include "worstLayouts.h"

using namespace reelfaceNS;

namespace {

constexpr uint32_t kMachine = 8007;  // a 25-line, 5-reel video machine
constexpr char kGroup[] = "reels8";
constexpr char kCode[] = "n8007";
constexpr char kScript[] = ".function 0\n    pushfill 136 4 0\n    call client.0\n    ret\n.end\n";

struct Lobby : lobbyClientNS::gameClientListener {
  void onGameClosed(gameClient*) override {}
  void onReconnect() override {}
};

std::string encoded(int id, void const* record) {
  std::string* bytes = encodeMessage(reelfaceMessages(), record, id);
  std::string copy = bytes ? *bytes : std::string();
  if (bytes) codecFreeString(bytes);
  return copy;
}

// A client with the machine installed and its catalogue received; one per
// process, as the application is.
class ClientBench {
 public:
  ClientBench() {
    root_ = "/tmp/kestovar-bench-client-" + std::to_string(::getpid());
    qSh::headlessIFace::choose();
    ::setenv("KESTOVAR_USER_ROOT", root_.c_str(), 1);
    qSh::qApp::internalInitQShell();
    program_ = qSh::qModule::createForProgram();
    qSh::qApp::app->internalSetAppModule(program_, false);
    // The client builds its screen on an open display, as in play.
    qSh::qDisplay& screen = *qSh::qApp::display;
    screen.setAppCaps(qSh::qDisplay::rez800x600);
    screen.setPreferredMode(qSh::qDisplay::windowed);
    screen.setPreferredRez(qSh::qDisplay::rez800x600);
    screen.openDisplay();
    reelhostNS::startMachineRandom(7);
    install();
    wirlo_ = qSh::qModule::load("wirlo");
    info_.netModule = wirlo_;
    info_.userName = "bench";
    info_.password = "";
    info_.serverName = "nohost";
    client_ = static_cast<CSlotClient*>(gameEntryPoint(&info_, &lobby_));
    MachineGroupEntry group{kCode, kGroup, 0, 0};
    MachineCatalogEntry entry{kMachine, kCode, "Bench", 0, 1, &group};
    SlotsCatalog catalogue{1, &entry};
    receive(encoded(msgid::SlotsCatalog, &catalogue));
    reelhostNS::SlotsMachine* machine = reelhostNS::newMachine(kMachine);
    MachineLayout* layout = machine->buildLayout(0);
    layoutBytes_ = encoded(msgid::SlotsMachineLayout, layout);
    reelhostNS::freeMachineLayout(layout);
    delete machine;
  }
  ~ClientBench() {
    if (clientModule().client) delete static_cast<gameClient*>(client_);
    gameCleanupEntry();
    wirlo_->release();
    reelhostNS::stopMachineRandom();
    qSh::qApp::app->internalTerminate();
    program_->release();
    qSh::qApp::internalTermQShell();
    std::filesystem::remove_all(root_);
  }

  // Decodes the message and hands it to the client, as the connection does.
  void receive(std::string const& bytes) {
    if (!alive()) return;
    int id = 0;
    void* record = decodeMessage(reelfaceMessages(), &bytes, &id);
    if (record && client_->onMessage(id, record, nullptr, 0)) qSh::qMemory::freeA(record);
  }
  void layOut() { layOut(layoutBytes_); }
  void layOut(std::string const& bytes) {
    clientModule().sessionFlags |= sfSelectionOutstanding;
    receive(bytes);
  }
  bool alive() const { return clientModule().client != nullptr; }

 private:
  void install() {
    auto folder = std::filesystem::path(root_) / ".local/share/Kestovar/reeldata" / kGroup;
    std::filesystem::create_directories(folder);
    reelfaceNS::ScriptImage image;
    std::string error;
    assembleScript(kScript, image, error);
    auto bytes = writeScriptImage(image);
    std::ofstream(folder / (std::string(kCode) + ".qcb"), std::ios::binary)
        .write(reinterpret_cast<char const*>(bytes.data()), std::streamsize(bytes.size()));
    qSh::qSuitCasePacker art((folder / (std::string(kCode) + "6.sui")).c_str());
    for (int i = 0; i < 64; ++i) {
      qSh::qBitmap* picture = qSh::qBitmap::create(qSh::qSize<short>(96, 96), qSh::qColorSpec(uint8_t(i * 4), 80, 160, 255),
                                                   qSh::qBitmap::pf16Bit, nullptr);
      art.add(picture);
      picture->release();
    }
    art.commit();
  }

  std::string root_;
  qSh::qModule* program_ = nullptr;
  qSh::qModule* wirlo_ = nullptr;
  gameInfo info_;
  Lobby lobby_;
  CSlotClient* client_ = nullptr;
  std::string layoutBytes_;
};

ClientBench& theBench() {
  static ClientBench* bench = new ClientBench;
  return *bench;
}

void BM_BuildScreenFromLayout(benchmark::State& state) {
  ClientBench& bench = theBench();
  for (auto _ : state) {
    bench.layOut();
    // The frame after the set-up (not timed) repairs where the old screen
    // stood and drops the place holders it left; without frames they pile
    // up and every later set-up walks them all.
    state.PauseTiming();
    qSh::qApp::display->update();
    state.ResumeTiming();
  }
  if (!bench.alive()) state.SkipWithError("the client ended the session");
  state.counters["screen_objects"] = double(machineScreenObjectCount());
}
BENCHMARK(BM_BuildScreenFromLayout)->Unit(benchmark::kMicrosecond);

void BM_ReceiveSpinRecord(benchmark::State& state) {
  ClientBench& bench = theBench();
  bench.layOut();
  // Records 0 to 499, received again and again: the queue and the expected
  // sequence start afresh between the batches, outside the timing.
  constexpr int kBatch = 500;
  std::vector<std::string> batch;
  for (int i = 0; i < kBatch; ++i) {
    SpinRecord record{};
    record.sequence = i;
    for (int k = 0; k < 20; ++k) record.randoms[k] = i * 977 + k;
    batch.push_back(encoded(msgid::SlotsSpinRecord, &record));
  }
  int next = kBatch;
  for (auto _ : state) {
    if (next == kBatch) {
      state.PauseTiming();
      clientModule().results.clear();
      clientModule().expectedSequence = 0;
      next = 0;
      state.ResumeTiming();
    }
    bench.receive(batch[next++]);
  }
  if (!bench.alive()) state.SkipWithError("the client ended the session");
}
BENCHMARK(BM_ReceiveSpinRecord);

// The heaviest layouts the client's limits accept: the time to build each
// (the set-up and its first frame) and to close it (the next, empty layout
// and its frame). One pass each, as a player meets them.
void worstLayout(benchmark::State& state, worstLayouts::layoutMaker make, worstLayouts::geometry geometry,
                 uint32_t startCents) {
  ClientBench& bench = theBench();
  std::string heavy = encoded(msgid::SlotsMachineLayout, &make(kMachine, geometry, startCents)->record);
  MachineLayout empty{};
  empty.machineId = kMachine;
  empty.maxCoinsPerLine = 5;
  empty.layoutLineCount = 25;
  std::string light = encoded(msgid::SlotsMachineLayout, &empty);
  using clock = std::chrono::steady_clock;
  auto seconds = [](clock::time_point since) { return std::chrono::duration<double>(clock::now() - since).count(); };
  for (auto _ : state) {
    clock::time_point start = clock::now();
    bench.layOut(heavy);
    if (!bench.alive()) break;
    qSh::qApp::display->update();
    state.counters["build_s"] = seconds(start);
    state.counters["screen_objects"] = double(machineScreenObjectCount());
    start = clock::now();
    bench.layOut(light);
    qSh::qApp::display->update();
    state.counters["close_s"] = seconds(start);
  }
  if (!bench.alive()) state.SkipWithError("the client ended the session");
}
BENCHMARK_CAPTURE(worstLayout, most_progressive_bars_absurd, worstLayouts::mostProgressiveBars, worstLayouts::kAbsurd,
                  worstLayouts::kLargestValue)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(worstLayout, most_buttons, worstLayouts::mostButtons, worstLayouts::kSane,
                  worstLayouts::kValue)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(worstLayout, largest_meter, worstLayouts::oneMeter, worstLayouts::kLargestMeter,
                  worstLayouts::kValue)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  // The client and the application go before the program's statics.
  delete &theBench();
  benchmark::Shutdown();
  return 0;
}
