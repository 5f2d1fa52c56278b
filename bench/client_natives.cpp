// What a call of a client native costs a machine script, against a call of
// a script function: loops of 100,000 calls of a do-nothing native (an
// empty slot of the client's table), of native 7 (a reel's stop in the
// oldest spin record, with a record queued) and of a script function that
// only returns, beside the bare loop. Subtract the bare loop and divide by
// 100,000 for one call's cost.

#include <benchmark/benchmark.h>

#include <stdexcept>

#include "clientNatives.h"
#include "clientState.h"
#include "scriptAssembler.h"
#include "scriptRuntime.h"

using namespace reelfaceNS;

namespace {

constexpr uint32_t kCalls = 100'000;

// Function 1 + k runs the loop with body k: nothing, a do-nothing native,
// native 7, a script function.
std::string loopScript() {
  char const* bodies[] = {"", "    call client.63\n", "    mov u32 [arg:1], u8 2\n    call client.7\n", "    call 10\n"};
  std::string text = ".function 0\n    ret\n.end\n.function 10\n    ret\n.end\n";
  for (int k = 0; k < 4; ++k) {
    std::string f = std::to_string(1 + k), i = "[f" + f + ":0]";  // the loop counter in the function's own frame
    text += ".function " + f + "\n    pushfill 1 4 0\n    mov s32 " + i + ", s32 0\nloop" + f + ":\n    cmp s32 " + i +
            ", s32 [arg:2]\n    jge done" + f + "\n" + bodies[k] + "    add s32 " + i + ", s32 1\n    jmp loop" + f +
            "\ndone" + f + ":\n    pop 4\n    ret\n.end\n";
  }
  return text;
}

void callLoop(benchmark::State& state, uint32_t function) {
  resetClientModule();
  SpinRecord record{};
  record.stops[2] = 17;
  clientModule().results.push_back(record);
  ScriptRuntime runtime;
  installClientNatives(runtime);
  ScriptImage image;
  std::string error;
  if (!assembleScript(loopScript(), image, error)) throw std::runtime_error(error);
  if (!runtime.loadScript(writeScriptImage(image))) throw std::runtime_error(runtime.lastError());
  runtime.setTimeLimit(60'000);
  runtime.setTimeShare(UINT64_MAX, UINT64_MAX);
  std::string trace;
  runtime.setTraceSink([&trace](std::string const& line) { trace = line; });
  for (auto _ : state) {
    runtime.setArg(2, kCalls);
    if (runtime.rtStartFunction(function) != kExecCompleted) {
      state.SkipWithError(("the loop failed: " + trace).c_str());
      break;
    }
  }
  if (function == 3 && runtime.arg(63) != 17) state.SkipWithError("native 7 read a wrong stop");
  state.SetItemsProcessed(int64_t(state.iterations()) * kCalls);
  resetClientModule();
}

void BM_BareLoop(benchmark::State& state) { callLoop(state, 1); }
void BM_DoNothingNative(benchmark::State& state) { callLoop(state, 2); }
void BM_Native7(benchmark::State& state) { callLoop(state, 3); }
void BM_ScriptFunctionCall(benchmark::State& state) { callLoop(state, 4); }

BENCHMARK(BM_BareLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DoNothingNative)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Native7)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScriptFunctionCall)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
