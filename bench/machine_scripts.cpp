// Compiling the family scripts: every catalogue machine's script compiled
// from its family source (as tools/machinescripts would if it compiled each
// machine afresh), verified and written as a script file; and one family
// source compiled once.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "machineCatalog.h"
#include "playRules.h"
#include "scriptCompiler.h"
#include "scriptVerifier.h"

namespace {

std::filesystem::path const kSources = MACHINE_SCRIPT_DIR;

std::optional<std::string> readSource(std::string const& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Compiles, verifies and writes one family source; its size in bytes, 0 on a fault.
size_t compileFamily(std::string const& name) {
  std::string path = (kSources / name).string();
  std::optional<std::string> text = readSource(path);
  reelfaceNS::ScriptImage image;
  std::string error;
  if (!text || !scriptc::compileScript(path, *text, readSource, {}, image, error) || reelfaceNS::verifyScript(image))
    return 0;
  return reelfaceNS::writeScriptImage(image).size();
}

void BM_CompileEveryCatalogueMachineScript(benchmark::State& state) {
  size_t machines = 0;
  for (auto _ : state) {
    machines = 0;
    for (reelhostNS::CatalogRow const& row : reelhostNS::machineCatalog()) {
      bool lineBets = reelhostNS::isLineRule(reelhostNS::betRuleOf(row.machineId));
      if (compileFamily(lineBets ? "video.qs" : "classic.qs") == 0) {
        state.SkipWithError("a family script does not compile");
        return;
      }
      ++machines;
    }
  }
  state.counters["machines"] = double(machines);
}
BENCHMARK(BM_CompileEveryCatalogueMachineScript)->Unit(benchmark::kMillisecond);

void BM_CompileFamilyScript(benchmark::State& state, char const* name) {
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = compileFamily(name);
    if (bytes == 0) {
      state.SkipWithError("the family script does not compile");
      return;
    }
  }
  state.counters["bytes"] = double(bytes);
}
BENCHMARK_CAPTURE(BM_CompileFamilyScript, classic, "classic.qs")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CompileFamilyScript, video, "video.qs")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
