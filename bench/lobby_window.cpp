// The lobby window on the headless display, logged in stand-alone: a chat
// line appended to a full pane (each line is one markup insertion; every
// half limit of lines the pane drops the lines it no longer keeps), at pane
// limits of 50, 500 and 5000 lines, beside the same full page set and laid
// out from scratch; a flood of hostile chat lines after few and after many
// lines; a long line of ordinary words, of one word and of nested tags;
// and a game list of 50 and of 500 entries laid out whole and paged
// one page down. A chat line should cost the same at every limit, far below
// the page from scratch, and fault in no fresh memory (the "faults" counter:
// page faults per line); a hostile line should not cost more after more
// lines; the layout grows with the entries it places.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "chatPane.h"
#include "headlessIFace.h"
#include "lobbyClient.h"
#include "lobbyControls.h"
#include "messageRecords.h"
#include "qApp.h"
#include "qDisplay.h"
#include "shell.h"

using namespace lobbyClientNS;

namespace {

// Runs the program's loop on the driven clock until `done`, at most `ms`.
template <typename Done>
bool runUntil(Done done, uint32_t ms = 20000) {
  auto& headless = static_cast<qSh::headlessIFace&>(*qSh::qApp::sys);
  for (uint32_t i = 0; i < ms && !done(); ++i) {
    headless.advanceTime(1);
    if (!qSh::qApp::app->handleEvent()) return false;
  }
  return done();
}

lobbyControls& window() { return *shell().client->window(); }

long pageFaults() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

constexpr char kChatLine[] = "evening all, who is on Vantrel Slots tonight? :-) <b>three sevens</b> again";

// A queue of the limit on the lobby pane, full and drawn.
struct fullPane {
  chatPaneCtl* pane = dynamic_cast<chatPaneCtl*>(window().control(lobbyControls::kLobbyPane));
  cChatQueue queue;
  explicit fullPane(int limit) : queue(pane, limit) {
    for (int n = 0; n < limit; ++n) queue.postLine("bob", kChatLine, 0);
    qSh::qApp::display->update();
  }
};

void BM_ChatLineOnAFullPane(benchmark::State& state) {
  int limit = int(state.range(0));
  if (!window().control(lobbyControls::kLobbyPane)) return state.SkipWithError("the lobby window has no chat pane");
  fullPane full(limit);
  long faults = pageFaults();
  for (auto _ : state) {
    full.queue.postLine("carla", kChatLine, 0);
    qSh::qApp::display->update();
  }
  state.counters["faults"] = benchmark::Counter(double(pageFaults() - faults), benchmark::Counter::kAvgIterations);
  state.SetComplexityN(limit);
}

// The reference: the page of a full pane set again and drawn.
void BM_ChatPageFromScratch(benchmark::State& state) {
  int limit = int(state.range(0));
  if (!window().control(lobbyControls::kLobbyPane)) return state.SkipWithError("the lobby window has no chat pane");
  fullPane full(limit);
  std::string page = full.pane->getText();
  long faults = pageFaults();
  for (auto _ : state) {
    full.pane->setText(page.c_str());
    qSh::qApp::display->update();
  }
  state.counters["faults"] = benchmark::Counter(double(pageFaults() - faults), benchmark::Counter::kAvgIterations);
}

std::string repeated(std::string const& piece, int times) {
  std::string text;
  for (int n = 0; n < times; ++n) text += piece;
  return text;
}

// A hostile flood at the lobby server's rate: a burst of five lines, then
// one a second (one per iteration here; the pane does not see the clock),
// each line the longest a chat record carries with the worst markup: 64 KB
// of nested bold, a line at the caps with a picture or a tag in every few
// bytes, 64 KB of emoticons. Arg: the lines that came before the measured
// ones; the time per line must not grow with it, and stays near that of an
// ordinary line (BM_ChatLineOnAFullPane).
void BM_HostileChatFlood(benchmark::State& state) {
  auto* pane = dynamic_cast<chatPaneCtl*>(window().control(lobbyControls::kLobbyPane));
  if (!pane) return state.SkipWithError("the lobby window has no chat pane");
  std::vector<std::string> const hostile = {repeated("<b>", 65534 / 3), repeated("<b>", 7) + repeated("<i>:)</i>", 56),
                                            repeated(":)", 65534 / 2)};
  cChatQueue queue(pane, cChatQueue::kLobbyLines);
  std::size_t sent = 0;
  auto post = [&] { queue.postLine("mallory", hostile[sent++ % hostile.size()], 0); };
  for (int n = 0; n < 5; ++n) post();  // the burst
  qSh::qApp::display->update();
  for (int64_t n = 0; n < state.range(0); ++n) post();
  qSh::qApp::display->update();
  for (auto _ : state) {
    post();
    qSh::qApp::display->update();
  }
  state.counters["lines_before"] = double(state.range(0));
}

// One line of 60,000 bytes on a full pane of 50, by its shape: ordinary
// words (0), one word without a break (1), "<i><b>" 10,000 times (2). The
// pane shows the line's first 512 bytes; the hostile line must cost no
// more than the ordinary ones, within a small factor.
void BM_LongChatLine(benchmark::State& state) {
  if (!window().control(lobbyControls::kLobbyPane)) return state.SkipWithError("the lobby window has no chat pane");
  std::string const lines[] = {repeated("what a spin ", 5000), repeated("a", 60000), repeated("<i><b>", 10000)};
  std::string const& line = lines[state.range(0)];
  fullPane full(50);
  for (auto _ : state) {
    full.queue.postLine("mallory", line, 0);
    qSh::qApp::display->update();
  }
}

// A game table of top-level games, each with a text button of its own.
void deliverGames(int count) {
  std::vector<std::string> titles;
  for (int n = 0; n < count; ++n) titles.push_back("Game " + std::to_string(n + 1));
  std::vector<gameDefinition> games;
  for (int n = 0; n < count; ++n)
    games.push_back({uint32_t(n), "reelhost", "reelface", 0x03020009, 0x03020009, "reelface", titles[n].c_str(), "",
                     uint32_t(n), "", false});
  LobbyGameList table{uint16_t(count), games.data()};
  shell().client->onMessage(msgid::LobbyGameList, &table, nullptr, 0);
}

void BM_GameListLayout(benchmark::State& state) {
  deliverGames(int(state.range(0)));
  for (auto _ : state) {
    window().layout();
    qSh::qApp::display->update();
  }
  state.SetComplexityN(state.range(0));
}

void BM_GameListPageDown(benchmark::State& state) {
  deliverGames(int(state.range(0)));
  for (auto _ : state) {
    if (window().endIndex() >= window().entryCount()) {
      state.PauseTiming();
      window().scrollToEntry(0);
      state.ResumeTiming();
    }
    window().pageDown();
    qSh::qApp::display->update();
  }
  state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(BM_ChatLineOnAFullPane)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond)->Complexity();
BENCHMARK(BM_ChatPageFromScratch)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HostileChatFlood)->Arg(0)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LongChatLine)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameListLayout)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond)->Complexity();
BENCHMARK(BM_GameListPageDown)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond)->Complexity();

int main(int argc, char** argv) {
  ::setenv("KESTOVAR_BACKEND", "headless", 1);
  std::string pattern = (std::filesystem::temp_directory_path() / "bench-lobby-XXXXXX").string();
  std::filesystem::path folder = ::mkdtemp(pattern.data());
  ::setenv("KESTOVAR_USER_ROOT", folder.c_str(), 1);
  benchmark::Initialize(&argc, argv);
  startLobby("/u=bench /s /q");  // no splash: straight to the lobby
  bool ready = runUntil([] {
    Client* client = shell().client;
    return client && client->loggedIn() && client->window() && client->window()->entryCount() > 0;
  });
  if (!ready) {
    std::fprintf(stderr, "bench_lobby_window: the lobby did not log in stand-alone\n");
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  _exit(0);  // the lobby's own shut-down is not what is measured
}
