// A dialog of 50 controls (push, check and radio buttons in two group
// boxes, static captions) in the default composite theme on the headless
// display at 1024x768: the first draw, which builds every control's
// picture from the theme's pieces, against a redraw from the cached
// pictures. The redraw should be at least five times faster.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "headlessIFace.h"
#include "qApp.h"
#include "qButton.h"
#include "qCompTheme.h"
#include "qDialog.h"
#include "qDisplay.h"
#include "qStaticCtl.h"

using namespace qSh;

namespace {

// Stands in for an application's dialog: its handler answers true to every control event, so the
// controls need no logic behind them.
class benchDialog : public qDialog {
 public:
  benchDialog() : qDialog(1, 0, {40, 30, 900, 700}, "Fifty controls", 0, qColorSpec(0xFFC5C5C5), nullptr) {}
  bool handleCtlEvent(qCtl*, int) override { return true; }
};

// Set by main before the benchmarks run and released there after them; giveTheme only lends it to
// the controls.
qTheme* theme = nullptr;

// Walks the layer tree depth first, so one call on the dialog also reaches the radio buttons
// inside the group boxes. The type test must come before the static_cast, since a layer of another
// type need not be a qCtl.
void giveTheme(qLayer* layer) {
  if (layer->getType() == qLayer::ltControl || layer->getType() == qLayer::ltDialog)
    static_cast<qCtl*>(layer)->setTheme(theme);
  if (auto* group = dynamic_cast<qCompLayer*>(layer))
    for (qLayer* child = group->getFirst(); child; child = child->getNext()) giveTheme(child);
}

// The fifty controls, laid out in rows; every control gets the theme.
benchDialog* fiftyControls() {
  auto* d = new benchDialog;
  qColorSpec inherit(0u);
  auto name = [](char const* kind, int i) { return std::string(kind) + " " + std::to_string(i); };
  // Five to a row: button 7 falls in column 2, row 1, at x = 20 + 2 * 110 = 240 and y = 40 + 34 =
  // 74. The ids run from 2 to 16, clear of the ranges used below.
  for (int i = 0; i < 15; ++i)
    new qPushButton(unsigned(2 + i), d, 0, {short(20 + (i % 5) * 110), short(40 + (i / 5) * 34), 100, 26},
                    name("Button", i).c_str(), 0, inherit, nullptr);
  for (int i = 0; i < 10; ++i)
    new q2StateButton(unsigned(20 + i), d, 0, {short(20 + (i % 5) * 110), short(160 + (i / 5) * 28), 100, 20},
                      name("Check", i).c_str(), 0, inherit, nullptr);
  for (int g = 0; g < 2; ++g) {
    auto* group = new qGroupCtl(unsigned(30 + g), d, 0, {short(20 + g * 300), 230, 280, 180}, "Group",
                                qGroupCtl::attrFramed, inherit, nullptr);
    // Ids are 40 to 44 in the first group and 45 to 49 in the second. Both groups use the same
    // rectangles, the last ending at 24 + 4 * 28 + 20 = 156 of the box's 180 rows.
    for (int i = 0; i < 5; ++i)
      new qRadioButton(unsigned(40 + g * 5 + i), group, 0, {16, short(24 + i * 28), 200, 20}, name("Choice", i).c_str(),
                       0, inherit, nullptr);
  }
  for (int i = 0; i < 13; ++i)
    new qStaticCtl(unsigned(60 + i), d, 0, {short(620 + (i % 2) * 130), short(40 + (i / 2) * 30), 120, 20},
                   name("Caption", i).c_str(), 0, inherit, nullptr);
  // Must follow the creation of all controls, as the walk finds only layers already in the tree.
  giveTheme(d);
  d->setVisible(true);
  return d;
}

void drawNow() { qApp::display->update(); }

// Each iteration needs a new dialog, because one already drawn would have its pictures cached.
// Only the first drawNow is timed.
void BM_FirstDrawInTheCompositeTheme(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    benchDialog* d = fiftyControls();
    state.ResumeTiming();
    drawNow();
    state.PauseTiming();
    delete d;
    // Repaints the area the deleted dialog covered while the clock is stopped, so that work
    // doesn't fall into the next iteration's timed draw.
    drawNow();
    state.ResumeTiming();
  }
}

void BM_CachedRedrawInTheCompositeTheme(benchmark::State& state) {
  benchDialog* d = fiftyControls();
  // Builds the cached pictures before the timed loop starts.
  drawNow();
  for (auto _ : state) {
    // Marks the dialog for repainting; without it the update would have no change to draw.
    d->setDirty();
    drawNow();
  }
  delete d;
  drawNow();
}

BENCHMARK(BM_FirstDrawInTheCompositeTheme)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CachedRedrawInTheCompositeTheme)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  qSh::headlessIFace::choose();
  std::string folder = (std::filesystem::temp_directory_path() / "bench-comptheme-XXXXXX").string();
  // Overwrites the X's in place, so folder names the real directory from here on, for the
  // environment variable and the final removal.
  if (!::mkdtemp(folder.data())) return 1;
  ::setenv("KESTOVAR_USER_ROOT", folder.c_str(), 1);
  qApp::internalInitQShell();
  qApp::app->internalSetAppModule(nullptr, false);
  qApp::display->setAppCaps(qDisplay::rez1024x768);
  qApp::display->setPreferredMode(qDisplay::windowed);
  qApp::display->setPreferredRez(qDisplay::rez1024x768);
  qApp::display->openDisplay();
  theme = qTheme::create(static_cast<qSuitCase*>(nullptr));
  if (!theme) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The dialogs that used the theme are deleted by now, and the application is still up.
  theme->release();
  qApp::app->internalTerminate();
  qApp::internalTermQShell();
  std::filesystem::remove_all(folder);
  return 0;
}
