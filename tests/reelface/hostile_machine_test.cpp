// Machine scripts and layouts that try to harm the player, met by the real
// client on the headless display: a script that reaches for files outside
// its machine's folder, scripts that try to keep the user-interface thread
// for themselves.

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "dialogTestSupport.h"
#include "qSprite.h"
#include "scriptCompiler.h"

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
// (through the search path and its fall-back to the installation folder).
TEST_F(HostileMachine, FileNativesReachTheMachinesFolderOnly) {
  std::vector<fs::path> const others = {app.prefs() / "hotlist.txt", app.userData() / "reels1/n1001.qcb",
                                        app.userData() / "vantrelslots.db", app.prefs() / "lobby.pref"};
  for (fs::path const& file : others) ClientApp::writeFile(file, "keep");
  ClientApp::writeFile(machineFolder() / "scratch.txt", "mine");
  // Each name traces 100 times its place, 10 when it exists and 1 when it
  // stayed after the remove.
  installScript(R"(
var names[] = "hotlist.txt\0reels1/n1001.qcb\0vantrelslots.db\0lobby.pref\0reelface.so\0reelface_tests\0scratch.txt";
var starts[] = {0, 12, 29, 45, 56, 68, 83};
function main() {
  var i = 0;
  while (i < 7) {
    var found = rtFileExists(names + starts[i]);
    rtTrace(100 * i + 10 * found + rtFileRemove(names + starts[i]));
    i += 1;
  }
}
)");
  playMachine();
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(traced("RT Trace: " + std::to_string(100 * i + 1))) << i << "\n" << traces();
  EXPECT_TRUE(traced("RT Trace: 610")) << traces();
  for (fs::path const& file : others) EXPECT_TRUE(fs::exists(file)) << file;
  EXPECT_FALSE(fs::exists(machineFolder() / "scratch.txt"));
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
    for (; outcome.elapsedMs < 1000 && std::chrono::steady_clock::now() - start < std::chrono::seconds(20); outcome.elapsedMs += 10) {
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

}  // namespace
