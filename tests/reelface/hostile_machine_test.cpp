// Machine scripts and layouts that try to harm the player, met by the real
// client on the headless display: a script that reaches for files outside
// its machine's folder, scripts that try to keep the user-interface thread
// for themselves, and the heaviest layouts the client's limits let through.

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "dialogTestSupport.h"
#include "machineCatalog.h"
#include "machineFactory.h"
#include "machineSetup.h"
#include "SlotsMachine.h"
#include "qSprite.h"
#include "scriptCompiler.h"
#include "worstLayouts.h"

namespace hostile_machine_test {

using namespace reelfaceNS;
namespace fs = std::filesystem;

namespace {

class HostileMachine : public DialogSession {
 protected:
  static constexpr uint16_t kMachine = lobbyTables::kArtTable[0].machineId;

  // The machine's script, compiled from the script language.
  void installScript(std::string const& source) {
    ScriptImage image;
    std::string error;
    ASSERT_TRUE(scriptc::compileScript("hostile.qs", source, {}, {}, image, error)) << error;
    std::vector<uint8_t> bytes = writeScriptImage(image);
    ClientApp::writeFile(machineFolder() / ("n" + std::to_string(kMachine) + ".qcb"), std::string(bytes.begin(), bytes.end()));
  }
  // The client resumes the machine; the server lays it out and its script starts.
  void playMachine(MachineLayout layout = emptyLayout(kMachine)) {
    start(kMachine, 100);
    ASSERT_TRUE(clientModule().sessionFlags & sfSelectionOutstanding)
        << "the client did not choose the machine: " << lastCloseReason() << " " << clientModule().catalogue.size();
    server->send(msgid::SlotsMachineLayout, layout);
    settle();
    ASSERT_NE(clientModule().client, nullptr) << lastCloseReason();
  }
  fs::path machineFolder() const { return app.userData() / "VantrelSlots"; }
  static bool traced(std::string const& fragment) {
    for (std::string const& line : clientModule().scriptTrace)
      if (line.find(fragment) != std::string::npos) return true;
    return false;
  }
  static std::string traces() {
    std::string all;
    for (std::string const& line : clientModule().scriptTrace) all += line + "\n";
    return all;
  }
};

// What a script got hold of before: the hot list, another machine's script,
// the game server's player file, the lobby's preferences and the programs
// (through the search path and its fall-back to the installation folder),
// and the script and art of a machine of its own group, whose folder it
// shares. Its own machine's files it may remove.
TEST_F(HostileMachine, FileNativesReachTheMachinesOwnFilesOnly) {
  static_assert(kMachine == 8101, "the group-mate below is 8110, of the same group");
  std::vector<fs::path> const others = {app.prefs() / "hotlist.txt", app.userData() / "reels1/n1001.qcb",
                                        app.userData() / "vantrelslots.db", app.prefs() / "lobby.pref",
                                        machineFolder() / "n8110.qcb", machineFolder() / "n81108.sui"};
  for (fs::path const& file : others) ClientApp::writeFile(file, "keep");
  ClientApp::writeFile(machineFolder() / "n8101scratch.txt", "mine");
  // Each name traces 100 times its place, 10 when it exists and 1 when it
  // stayed after the remove.
  installScript(R"(
var names[] = "hotlist.txt\0reels1/n1001.qcb\0vantrelslots.db\0lobby.pref\0reelface.so\0reelface_tests\0n8110.qcb\0n81108.sui\0n8101scratch.txt";
var starts[] = {0, 12, 29, 45, 56, 68, 83, 93, 104};
function main() {
  var i = 0;
  while (i < 9) {
    var found = rtFileExists(names + starts[i]);
    rtTrace(100 * i + 10 * found + rtFileRemove(names + starts[i]));
    i += 1;
  }
}
)");
  playMachine();
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(traced("RT Trace: " + std::to_string(100 * i + 1))) << i << "\n" << traces();
  EXPECT_TRUE(traced("RT Trace: 810")) << traces();
  for (fs::path const& file : others) EXPECT_TRUE(fs::exists(file)) << file;
  EXPECT_FALSE(fs::exists(machineFolder() / "n8101scratch.txt"));
}

// Frames the test's own animation gets presented over a second of the
// clock, while the script does its worst; the loop gives up after 20 s of
// real time, which an unbounded script takes.
class Responsiveness : public HostileMachine {
 protected:
  struct Outcome {
    uint32_t elapsedMs = 0;
    int frames = 0;
  };
  template <typename Provoke>
  Outcome animateForASecond(Provoke provoke) {
    qSh::qBitmap* picture = qSh::qBitmap::create(qSh::qSize<short>(8, 8), qSh::qColorSpec(255, 0, 0, 255), qSh::qBitmap::pf16Bit, nullptr);
    auto* moving = new qSh::qSprite(4242, picture);
    picture->release();
    moving->setPriority(30000);
    moving->setParent(qSh::qApp::display);
    moving->setVisible(true);
    Outcome outcome;
    auto const start = std::chrono::steady_clock::now();
    for (; outcome.elapsedMs < 1000 && std::chrono::steady_clock::now() - start < std::chrono::minutes(2); outcome.elapsedMs += 10) {
      moving->setPosition({short(outcome.elapsedMs / 10), 10});
      display().clearPresents();
      provoke(outcome.elapsedMs);
      ClientApp::advance(10);
      outcome.frames += display().presents().empty() ? 0 : 1;
    }
    delete moving;
    return outcome;
  }
};

// Twenty runs that each work for nearly the old limit of a slice and then
// sleep a millisecond held the thread for ever.
TEST_F(Responsiveness, SpawnedRunsThatWorkAndNapShareTheTime) {
  installScript(R"(
function burn() {
  while (1) {
    var i = 0;
    while (i < 100000000) { i += 1; }
    rtSleep(1);
  }
}
function main() {
  var n = 0;
  while (n < 20) {
    spawn burn();
    n += 1;
  }
}
)");
  playMachine();
  Outcome outcome = animateForASecond([](uint32_t) {});
  EXPECT_EQ(outcome.elapsedMs, 1000u);
  EXPECT_GE(outcome.frames, 95);
  EXPECT_TRUE(traced("used up their share of the client's time")) << traces();
  EXPECT_EQ(clientModule().script->runCount(), 0u) << "the runs that took too much were ended";
}

// A press handler that never ends costs each press a burst at most.
TEST_F(Responsiveness, AHandlerThatNeverEndsCostsAPressLittle) {
  installScript("on (2, 168) pressed;\nfunction pressed(c, k) { while (1) {} }\n");
  playMachine();
  Outcome outcome = animateForASecond([](uint32_t ms) {
    if (ms % 50 == 0) display().pressButton(qSh::qMouseEvent::leftDown);
    if (ms % 50 == 20) display().pressButton(qSh::qMouseEvent::leftUp);
  });
  EXPECT_EQ(outcome.elapsedMs, 1000u);
  EXPECT_GE(outcome.frames, 95);
  EXPECT_TRUE(traced("used up their share of the client's time")) << traces();
}

// The layers on the display.
std::size_t displayLayers() {
  struct counter : qSh::qLayerIterator {
    std::size_t count = 0;
    bool visit(qSh::qLayer*, void*) override { return ++count, true; }
  } layers;
  qSh::qApp::display->iterateChildren(layers, nullptr, false);
  return layers.count;
}

// The heaviest layouts within the count limits, with the machine's art at
// hand: beyond the client's work limits they end the session as hostile;
// within them they are built with no more sprites than the limit and taken
// down again by the next layout.
struct worstCase {
  char const* name;
  worstLayouts::layoutMaker make;
  worstLayouts::geometry geometry;
  bool refused;
};
void PrintTo(worstCase const& c, std::ostream* out) { *out << c.name; }

class WorstLayouts : public HostileMachine, public ::testing::WithParamInterface<worstCase> {};

TEST_P(WorstLayouts, AreRefusedOrBuiltWithinTheWorkLimits) {
  worstCase const& c = GetParam();
  ClientApp::writeArchive(machineFolder() / ("n" + std::to_string(kMachine) + "8.sui"), worstLayouts::kPictures, 96, 96);
  std::unique_ptr<worstLayouts::heldLayout> layout = c.make(kMachine, c.geometry, worstLayouts::kLargestValue);
  ScreenWork work = screenWorkOf(layout->record);
  EXPECT_EQ(c.refused, work.sprites > kMaxScreenSprites || work.meterPixels > kMaxMeterPixels);
  playMachine();
  std::size_t before = displayLayers();
  clientModule().sessionFlags |= sfSelectionOutstanding;
  server->send(msgid::SlotsMachineLayout, layout->record);
  settle();
  if (c.refused) {
    EXPECT_EQ(clientModule().layout, nullptr);
    EXPECT_NE(lastCloseReason().find("beyond the client's limits"), std::string::npos) << lastCloseReason();
    return;
  }
  ASSERT_NE(clientModule().client, nullptr) << lastCloseReason();
  EXPECT_LE(displayLayers(), before + kMaxScreenSprites);
  clientModule().sessionFlags |= sfSelectionOutstanding;
  server->send(msgid::SlotsMachineLayout, emptyLayout(kMachine));
  settle();
  ASSERT_NE(clientModule().client, nullptr) << lastCloseReason();
  EXPECT_EQ(displayLayers(), before);
}

// The work limits leave room for every machine the game server lays out.
TEST(WorkLimits, HoldEveryCatalogueMachinesLayout) {
  reelhostNS::startMachineRandom(20261216);  // the reels' starting stops
  for (reelhostNS::CatalogRow const& row : reelhostNS::machineCatalog()) {
    std::unique_ptr<reelhostNS::SlotsMachine> model(reelhostNS::newMachine(row.machineId));
    MachineLayout* layout = model->screenLayout(0);
    ASSERT_NE(layout, nullptr) << row.machineId;
    ScreenWork work = screenWorkOf(*layout);
    reelhostNS::freeMachineLayout(layout);
    EXPECT_LE(work.sprites, kMaxScreenSprites / 4) << row.machineId;
    EXPECT_LE(work.meterPixels, kMaxMeterPixels / 4) << row.machineId;
  }
  reelhostNS::stopMachineRandom();
}

using namespace worstLayouts;
INSTANTIATE_TEST_SUITE_P(Table, WorstLayouts, ::testing::Values(
    worstCase{"every_list_at_its_limit", everyList, kSane, true},
    worstCase{"every_list_absurd", everyList, kAbsurd, true},
    worstCase{"progressive_bars", progressiveBars, kSane, true},
    worstCase{"progressive_bars_absurd", progressiveBars, kAbsurd, true},
    worstCase{"meter_absurd", oneMeter, kAbsurd, true},
    worstCase{"most_progressive_bars_absurd", mostProgressiveBars, kAbsurd, false},
    worstCase{"pictures_and_buttons_at_their_limits", picturesAndButtons, kSane, true},
    worstCase{"most_buttons", mostButtons, kSane, false},
    worstCase{"largest_meter", oneMeter, kLargestMeter, false}),
    [](::testing::TestParamInfo<worstCase> const& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace hostile_machine_test
