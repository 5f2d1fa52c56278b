// A dialog of 50 controls (push, check and radio buttons in two group
// boxes, static captions) built from its definition in a resource archive
// and drawn once on the headless display at 1024x768, with the building
// and the drawing also measured alone. The target is building and drawing
// in under 2 ms on one core.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "dialogCompiler.h"
#include "headlessIFace.h"
#include "qApp.h"
#include "qDialog.h"
#include "qDisplay.h"
#include "qSuitCase.h"

using namespace qSh;

namespace {

// Builds a fifty-control dialog from a compiled resource and times construction and drawing,
// together and apart. The text from fiftyControls is compiled and packed into a file by main,
// which opens it as the shared archive; each benchmark then constructs its dialogs from that
// archive. Main must therefore fill the archive before the benchmarks run and release it before
// the application is shut down.
class benchDialog : public qDialog {
 public:
  benchDialog(qSuitCase& archive) : qDialog(archive, 0, false) {}
  bool handleCtlEvent(qCtl*, int) override { return true; }
};

// The loops add 15 push buttons, 10 check boxes, 2 groups with 5 radio buttons each and 13
// captions: 15 + 10 + 2 + 10 + 13 = 50. The dialog itself has id 1, so the controls take ids 2 to
// 51 in the order written.
std::string fiftyControls() {
  std::string text = "version 11\ndialog id=1 rect=0,0,900,700 text=\"Fifty controls\" attrib=0x8\n";
  int id = 2;
  auto rect = [](int x, int y, int w, int h) {
    return " rect=" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," +
           std::to_string(h);
  };
  // Five buttons to a row: button 7 is in column 2 of row 1, at x = 20 + 2 * 110 = 240 and y = 40
  // + 34 = 74.
  for (int i = 0; i < 15; ++i)
    text += "push id=" + std::to_string(id++) + rect(20 + (i % 5) * 110, 40 + (i / 5) * 34, 100, 26) +
            " text=\"Button " + std::to_string(i) + "\"\n";
  for (int i = 0; i < 10; ++i)
    text += "check id=" + std::to_string(id++) + rect(20 + (i % 5) * 110, 160 + (i / 5) * 28, 100, 20) +
            " text=\"Check " + std::to_string(i) + "\"\n";
  for (int g = 0; g < 2; ++g) {
    text += "group id=" + std::to_string(id++) + rect(20 + g * 300, 230, 280, 180) + " text=\"Group\" attrib=1 {\n";
    for (int i = 0; i < 5; ++i)
      text += "  radio id=" + std::to_string(id++) + rect(16, 24 + i * 28, 200, 20) + " text=\"Choice " +
              std::to_string(i) + "\"\n";
    text += "}\n";
  }
  for (int i = 0; i < 13; ++i)
    text += "static id=" + std::to_string(id++) + rect(620 + (i % 2) * 130, 40 + (i / 2) * 30, 120, 20) +
            " text=\"Caption " + std::to_string(i) + "\"\n";
  return text;
}

std::unique_ptr<qSuitCase> archive;

void drawNow() { qApp::display->update(); }

void BM_BuildFiftyControlDialogAndDrawIt(benchmark::State& state) {
  for (auto _ : state) {
    auto* d = new benchDialog(*archive);
    d->setVisible(true);
    drawNow();
    // Deletion and the update after it run with the clock stopped, so that any repainting they
    // cause is not charged to the next pass.
    state.PauseTiming();
    delete d;
    drawNow();
    state.ResumeTiming();
  }
}

void BM_BuildFiftyControlDialog(benchmark::State& state) {
  for (auto _ : state) {
    auto* d = new benchDialog(*archive);
    state.PauseTiming();
    delete d;
    state.ResumeTiming();
  }
}

void BM_DrawFiftyControlDialog(benchmark::State& state) {
  auto* d = new benchDialog(*archive);
  d->setVisible(true);
  // The first drawing happens before the loop, which keeps its cost out of the measured redraws.
  drawNow();
  for (auto _ : state) {
    d->setDirty();
    drawNow();
  }
  delete d;
  drawNow();
}

BENCHMARK(BM_BuildFiftyControlDialogAndDrawIt)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildFiftyControlDialog)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawFiftyControlDialog)->Unit(benchmark::kMicrosecond);

}  // namespace

// One application for the whole run, on the headless display at 1024x768.
int main(int argc, char** argv) {
  qSh::headlessIFace::choose();
  std::string folder = (std::filesystem::temp_directory_path() / "bench-ui-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so from here on folder holds the real directory
  // name.
  if (!::mkdtemp(folder.data())) return 1;
  ::setenv("KESTOVAR_USER_ROOT", folder.c_str(), 1);
  qApp::internalInitQShell();
  qApp::app->internalSetAppModule(nullptr, false);
  qApp::display->setAppCaps(qDisplay::rez1024x768);
  qApp::display->setPreferredMode(qDisplay::windowed);
  qApp::display->setPreferredRez(qDisplay::rez1024x768);
  qApp::display->openDisplay();
  std::string path = folder + "/fifty.sui";
  {
    // The inner block destroys the packer before the same path is opened for reading.
    std::vector<uint8_t> bytes = dialogc::compile(fiftyControls());
    qSuitCasePacker packer(path.c_str());
    packer.add(bytes.data(), uint32_t(bytes.size()), tocEntry::dialog);
    packer.commit();
  }
  archive.reset(new qSuitCase(path.c_str()));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Released by hand because a global would otherwise outlive main, and with it the application
  // and the folder.
  archive.reset();
  qApp::app->internalTerminate();
  qApp::internalTermQShell();
  std::filesystem::remove_all(folder);
  return 0;
}
