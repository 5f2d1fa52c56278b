// A sorted list box of 1,000 and of 10,000 items on the headless display:
// inserting all the items in a shuffled order (each goes to its sorted
// place), scrolling one page down and drawing it, and a type-ahead search
// typed into the list for an item near its end. Each must grow no faster
// than n log n: compare the times at the two sizes.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "headlessIFace.h"
#include "qApp.h"
#include "qDialog.h"
#include "qDisplay.h"
#include "qList.h"

using namespace qSh;

namespace {

class benchDialog : public qDialog {
 public:
  benchDialog() : qDialog(1, 0, {0, 0, 400, 600}, "List", 0, qColorSpec(0xFFC5C5C5), nullptr) {}
  bool handleCtlEvent(qCtl*, int) override { return true; }
};

// Item texts like "k4821 ..." in a fixed shuffled order.
std::vector<std::string> texts(int count) {
  std::vector<std::string> all;
  for (int i = 0; i < count; ++i) {
    char text[32];
    std::snprintf(text, sizeof text, "k%d item", 100000 + i);
    all.emplace_back(text);
  }
  std::shuffle(all.begin(), all.end(), std::mt19937(7));
  return all;
}

qListCtl* filledList(benchDialog& dialog, std::vector<std::string> const& all) {
  auto* list = new qListCtl(2, &dialog, 0, {20, 40, 300, 500}, qList::attrSorted, qColorSpec(0u), nullptr);
  unsigned long id = 0;
  for (std::string const& text : all) list->insert(++id, text.c_str(), nullptr, -1);
  return list;
}

void BM_InsertSorted(benchmark::State& state) {
  std::vector<std::string> all = texts(int(state.range(0)));
  benchDialog dialog;
  for (auto _ : state) {
    qListCtl* list = filledList(dialog, all);
    state.PauseTiming();
    delete list;
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
}

void BM_ScrollOnePageAndDraw(benchmark::State& state) {
  std::vector<std::string> all = texts(int(state.range(0)));
  auto* dialog = new benchDialog;
  dialog->setVisible(true);
  qListCtl* list = filledList(*dialog, all);
  list->grabFocus();
  list->selectItemAtPos(0, qList::select, false, true);
  qApp::display->update();
  for (auto _ : state) {
    // Page Down moves the selection a page on, which scrolls the list; at
    // the end it starts again from the top.
    if (list->getSelectedPos() >= list->numItems() - 1) {
      state.PauseTiming();
      list->selectItemAtPos(0, qList::select, false, true);
      qApp::display->update();
      state.ResumeTiming();
    }
    list->handleKbd(qKbdEvent(true, false, qKbdEvent::vkPageDown, qEvent::kqNone, 0, nullptr));
    list->handleKbd(qKbdEvent(false, false, qKbdEvent::vkPageDown, qEvent::kqNone, 0, nullptr));
    qApp::display->update();
  }
  delete dialog;
  qApp::display->update();
  state.SetComplexityN(state.range(0));
}

void BM_TypeAheadSearch(benchmark::State& state) {
  int count = int(state.range(0));
  std::vector<std::string> all = texts(count);
  benchDialog dialog;
  qListCtl* list = filledList(dialog, all);
  auto& headless = headlessIFace::running();
  // "k1" then the digits of the last item's number, each within the
  // type-ahead time: the search runs from the top to the end.
  std::string target = std::to_string(100000 + count - 1);
  for (auto _ : state) {
    list->selectItemAtPos(0, qList::select, false, false);
    headless.advanceTime(1000);
    list->handleKbd(qKbdEvent(true, false, static_cast<qKbdEvent::qVirtkey>(qKbdEvent::vkA + ('k' - 'a')), qEvent::kqNone, 0, nullptr));
    for (char c : target) {
      headless.advanceTime(10);
      auto key = static_cast<qKbdEvent::qVirtkey>(qKbdEvent::vk0 + (c - '0'));
      list->handleKbd(qKbdEvent(true, false, key, qEvent::kqNone, 0, nullptr));
    }
    if (list->getSelectedPos() != count - 1) state.SkipWithError("the search did not find the last item");
  }
  state.SetComplexityN(count);
}

BENCHMARK(BM_InsertSorted)->ArgName("count")->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oNLogN);
BENCHMARK(BM_ScrollOnePageAndDraw)->ArgName("count")->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oNLogN);
BENCHMARK(BM_TypeAheadSearch)->ArgName("count")->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oNLogN);

}  // namespace

int main(int argc, char** argv) {
  qSh::headlessIFace::choose();
  std::string folder = (std::filesystem::temp_directory_path() / "bench-list-XXXXXX").string();
  if (!::mkdtemp(folder.data())) return 1;
  ::setenv("KESTOVAR_USER_ROOT", folder.c_str(), 1);
  qApp::internalInitQShell();
  qApp::app->internalSetAppModule(nullptr, false);
  qApp::display->setAppCaps(qDisplay::rez640x480);
  qApp::display->setPreferredMode(qDisplay::windowed);
  qApp::display->setPreferredRez(qDisplay::rez640x480);
  qApp::display->openDisplay();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  qApp::app->internalTerminate();
  qApp::internalTermQShell();
  std::filesystem::remove_all(folder);
  return 0;
}
