// Parsing and laying out an HTML page must grow linearly with its length
// (10,000 paragraphs at most 12 times 1,000), and appending one chat line to
// a pane must not depend on how many lines the pane holds (a pane of 1,000
// lines at most 3 times a pane of 10).

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "headlessIFace.h"
#include "qApp.h"
#include "qHTMLPage.h"
#include "qModule.h"

using namespace qSh;

namespace {

// Fonts are made once for the whole program, as a control keeps them:
// making a scalable font loads its face, which is not what is measured.
QHTMLFontCache* fonts = nullptr;

std::string paragraphs(int count) {
  std::string page = "<html><body>";
  for (int i = 0; i < count; ++i)
    page += "<p>Paragraph " + std::to_string(i) + " tells the <b>player</b> how a <i>machine</i> pays.</p>";
  return page + "</body></html>";
}

void parseAndLayout(benchmark::State& state) {
  std::string page = paragraphs(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    QHTMLPage html;
    html.SetFontCache(fonts);
    html.SetFastMachine(true);
    html.SetHTML(page.c_str());
    html.Layout(600);
    benchmark::DoNotOptimize(html.Height());
  }
}

// The parse alone, to tell its share from the layout's.
void parseOnly(benchmark::State& state) {
  std::string page = paragraphs(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    QHTMLPage html;
    html.SetHTML(page.c_str());
    benchmark::DoNotOptimize(html.Nodes().size());
  }
}

std::string chatLine(int i) {
  return "<font color=#0000c0><b>Player" + std::to_string(i % 7) + ":</b> line " + std::to_string(i) +
         " of the chat</font><br>";
}

// A pane of the given number of lines, laid out.
std::unique_ptr<QHTMLPage> chatPane(int lines) {
  auto pane = std::make_unique<QHTMLPage>();
  pane->SetFontCache(fonts);
  pane->SetFastMachine(true);
  pane->SetHTML("<html><body>");
  pane->Layout(400);
  for (int i = 0; i < lines; ++i) pane->Append(chatLine(i).c_str());
  return pane;
}

void appendChatLine(benchmark::State& state) {
  int lines = static_cast<int>(state.range(0));
  std::unique_ptr<QHTMLPage> pane = chatPane(lines);
  std::string line = chatLine(lines);
  int appended = 0;
  for (auto _ : state) {
    // The pane is made afresh now and then (not timed), so that it keeps
    // about the size being measured.
    if (++appended == 20) {
      state.PauseTiming();
      pane = chatPane(lines);
      appended = 0;
      state.ResumeTiming();
    }
    pane->Append(line.c_str());
    benchmark::DoNotOptimize(pane->Height());
  }
}

}  // namespace

BENCHMARK(parseAndLayout)->ArgName("count")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(parseOnly)->ArgName("count")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(appendChatLine)->ArgName("count")->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The fonts need the application object and the framework's resources.
int main(int argc, char** argv) {
  qSh::headlessIFace::choose();
  qApp::internalInitQShell();
  qModule* program = qModule::createForProgram();
  qApp::app->internalSetAppModule(program, true);
  QHTMLFontCache cache;
  fonts = &cache;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fonts = nullptr;
  qApp::app->internalTerminate();
  program->release();
  qApp::internalTermQShell();
  return 0;
}
