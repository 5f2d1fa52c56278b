// The lobby window on the headless display, logged in online to the
// in-process lobby server through the online stand-in the tests use: a
// chat line appended to a full pane (each line is one markup insertion;
// every half limit of lines the pane drops the lines it no longer keeps),
// at pane limits of 50, 500 and 5000 lines, beside the same full page set
// and laid out from scratch; a flood of hostile chat lines after few and
// after many lines; lines of one length by their shape, ordinary words
// against hostile bytes, emoticons, markup and long words, each posted
// onto a pane full of its own kind; and a game list of 50 and of 500
// entries laid out whole and paged one page down. The "faults" counter is
// page faults per line. A case that cannot run says why and the others go
// on; no case fits a complexity, since the benchmark library crashes when
// every run of a fitted case was skipped.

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
#include "online_transport.h"
#include "qApp.h"
#include "qDisplay.h"
#include "shell.h"

using namespace lobbyClientNS;

namespace {

// Runs the program's loop on the driven clock until `done`, at most `ms`.
template <typename Done>
bool runUntil(Done done, uint32_t ms = 20000) {
  auto& headless = qSh::headlessIFace::running();
  for (uint32_t i = 0; i < ms && !done(); ++i) {
    headless.advanceTime(1);
    if (!qSh::qApp::app->handleEvent()) return false;
  }
  return done();
}

// The lobby window, or null when the lobby has none.
lobbyControls* window() {
  Client* client = shell().client;
  return client ? client->window() : nullptr;
}
constexpr char kNoWindow[] = "the lobby has no window";

// The lobby chat pane of the window, or null when there is none.
chatPaneCtl* lobbyPane() {
  return window() ? dynamic_cast<chatPaneCtl*>(window()->control(lobbyControls::kLobbyPane)) : nullptr;
}
constexpr char kNoPane[] = "the lobby window has no chat pane";

long pageFaults() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

constexpr char kChatLine[] = "evening all, who is on Vantrel Slots tonight? :-) <b>three sevens</b> again";

// A queue of the limit on the lobby pane, full of the line and drawn.
struct fullPane {
  cChatQueue queue;
  fullPane(chatPaneCtl* pane, int limit, std::string const& line = kChatLine) : queue(pane, limit) {
    for (int n = 0; n < limit; ++n) queue.postLine("bob", line, 0);
    qSh::qApp::display->update();
  }
};

void BM_ChatLineOnAFullPane(benchmark::State& state) {
  int limit = int(state.range(0));
  chatPaneCtl* pane = lobbyPane();
  if (!pane) return state.SkipWithError(kNoPane);
  fullPane full(pane, limit);
  long faults = pageFaults();
  for (auto _ : state) {
    full.queue.postLine("carla", kChatLine, 0);
    qSh::qApp::display->update();
  }
  state.counters["faults"] = benchmark::Counter(double(pageFaults() - faults), benchmark::Counter::kAvgIterations);
}

// The reference: the page of a full pane set again and drawn.
void BM_ChatPageFromScratch(benchmark::State& state) {
  int limit = int(state.range(0));
  chatPaneCtl* pane = lobbyPane();
  if (!pane) return state.SkipWithError(kNoPane);
  fullPane full(pane, limit);
  std::string page = pane->getText();
  long faults = pageFaults();
  for (auto _ : state) {
    pane->setText(page.c_str());
    qSh::qApp::display->update();
  }
  state.counters["faults"] = benchmark::Counter(double(pageFaults() - faults), benchmark::Counter::kAvgIterations);
}

std::string repeated(std::string const& piece, std::size_t times) {
  std::string text;
  for (std::size_t n = 0; n < times; ++n) text += piece;
  return text;
}
// The piece repeated to fill a line of the length.
std::string filled(std::string const& piece, std::size_t length) {
  return repeated(piece, length / piece.size() + 1).substr(0, length);
}

// A hostile flood at the lobby server's rate: a burst of five lines, then
// one a second (one per iteration here; the pane does not see the clock),
// each line the longest a chat record carries with the worst markup: 64 KB
// of nested bold, a line at the caps with a picture or a tag in every few
// bytes, 64 KB of emoticons. Arg: the lines that came before the measured
// ones; the time per line must not grow with it.
void BM_HostileChatFlood(benchmark::State& state) {
  chatPaneCtl* pane = lobbyPane();
  if (!pane) return state.SkipWithError(kNoPane);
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

// Chat lines by their shape, each the 512 bytes a pane shows of a line
// unless said: the ordinary words are the yardstick, and every other shape
// must cost within a small factor of them. The hostile ones are bytes that
// no character of the framework's text stands for (a UTF-8 continuation
// byte, which the fonts draw as the framework's "Ctrl" sign, after a
// letter; runs of another; a broken four-byte lead again and again), a
// well-formed UTF-8 character made of such bytes, a word of the widest
// letter, emoticon pictures and nested markup, lines of 60,000 bytes
// from a server that does not keep the caps, and character entities the
// pane does not know (drawn as written), bare or inside a font tag or a
// link, beside ones it knows.
struct lineShape {
  char const* label;
  std::string text;
};
std::string const kUnknownEntity = "&" + std::string(30, 'x') + ";";
std::vector<lineShape> const& lineShapes() {
  static std::vector<lineShape> const shapes = {
      {"ordinary words", filled("what a spin ", 512)},
      {"W then 0x82 x 505", "<b><i>W" + std::string(505, '\x82')},
      {"W then 0xBF x 511", "W" + std::string(511, '\xBF')},
      {"F0 82 82 82 x 128", repeated("\xF0\x82\x82\x82", 128)},
      {"E2 82 82 x 170", repeated("\xE2\x82\x82", 170)},
      {"W x 512", std::string(512, 'W')},
      {"emoticons x 256", repeated(":)", 256)},
      {"one word of 60,000 bytes", std::string(60000, 'a')},
      {"ordinary words, 60,000 bytes", filled("what a spin ", 60000)},
      {"<i><b> x 10,000", repeated("<i><b>", 10000)},
      {"&, 510 letters, ;", "&" + std::string(510, 'x') + ";"},
      {"16 x (&, 30 letters, ;)", repeated(kUnknownEntity, 16)},
      {"font tag, then &, 30 letters, ;", "<font color=red>" + filled(kUnknownEntity, 496)},
      {"link, then &, 30 letters, ;", "<a href=\"http://x.org/\">" + filled(kUnknownEntity, 488)},
      {"&#, 509 digits, ;", "&#" + std::string(509, '7') + ";"},
      {"& x 512", std::string(512, '&')},
      {"&amp; x 102", filled("&amp;", 512)},
  };
  return shapes;
}

void BM_ChatLineByShape(benchmark::State& state) {
  lineShape const& shape = lineShapes()[std::size_t(state.range(0))];
  state.SetLabel(shape.label);
  chatPaneCtl* pane = lobbyPane();
  if (!pane) return state.SkipWithError(kNoPane);
  fullPane full(pane, cChatQueue::kLobbyLines, shape.text);
  for (auto _ : state) {
    full.queue.postLine("mallory", shape.text, 0);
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
  if (!window()) return state.SkipWithError(kNoWindow);
  deliverGames(int(state.range(0)));
  for (auto _ : state) {
    window()->layout();
    qSh::qApp::display->update();
  }
}

void BM_GameListPageDown(benchmark::State& state) {
  if (!window()) return state.SkipWithError(kNoWindow);
  deliverGames(int(state.range(0)));
  for (auto _ : state) {
    if (window()->endIndex() >= window()->entryCount()) {
      state.PauseTiming();
      window()->scrollToEntry(0);
      state.ResumeTiming();
    }
    window()->pageDown();
    qSh::qApp::display->update();
  }
}

}  // namespace

BENCHMARK(BM_ChatLineOnAFullPane)->ArgName("count")->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChatPageFromScratch)->ArgName("count")->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HostileChatFlood)->ArgName("count")->Arg(0)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChatLineByShape)
    ->ArgName("shape")
    ->DenseRange(0, int(lineShapes().size()) - 1)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameListLayout)->ArgName("count")->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameListPageDown)->ArgName("count")->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  qSh::headlessIFace::choose();
  std::string pattern = (std::filesystem::temp_directory_path() / "bench-lobby-XXXXXX").string();
  std::filesystem::path folder = ::mkdtemp(pattern.data());
  ::setenv("KESTOVAR_USER_ROOT", folder.c_str(), 1);
  benchmark::Initialize(&argc, argv);
  startLobby("/u=bench /p=secret /o /q");  // no splash: straight to the lobby
  online_test::registerOnlineLibrary();  // kept to the end of the program
  bool ready = runUntil([] {
    Client* client = shell().client;
    return client && client->loggedIn() && client->window() && client->window()->entryCount() > 0;
  });
  if (!ready) {
    std::fprintf(stderr, "bench_lobby_window: the lobby did not log in online\n");
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  std::fflush(nullptr);  // _exit skips it: the report would be lost in a pipe
  _exit(0);  // the lobby's own shut-down is not what is measured
}
