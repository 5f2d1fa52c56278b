// The machine script interpreter against Lua 5.4 on the same three
// programs: an integer loop summing 1 to 10^7, a recursive Fibonacci of 27,
// and passes over a global array of 1024 numbers with loads, stores and
// compares. The scripts are the assembler's text in bench/scripts/, written
// the way a script compiler translates them (locals in the frame, every
// array element's place worked out where it is used); the Lua programs are
// the idiomatic equivalents.

#include <benchmark/benchmark.h>
#include <lua5.4/lua.hpp>

#include <array>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>

#include "scriptAssembler.h"
#include "scriptRuntime.h"

using namespace reelfaceNS;

namespace {

constexpr uint32_t kSumTo = 10'000'000;
constexpr uint32_t kFibOf = 27;

std::unique_ptr<ScriptRuntime> loadBenchScript(char const* name) {
  std::ifstream in(std::string(BENCH_SCRIPT_DIR) + "/" + name, std::ios::binary);
  std::string text(std::istreambuf_iterator<char>(in), {});
  ScriptImage image;
  std::string error;
  if (!assembleScript(text, image, error)) throw std::runtime_error(error);
  auto runtime = std::make_unique<ScriptRuntime>();
  // The interpreter's own speed: no share of the client's time holds it back.
  runtime->setTimeShare(UINT64_MAX, UINT64_MAX);
  auto bytes = writeScriptImage(image);
  if (!runtime->loadScript(bytes)) throw std::runtime_error(runtime->lastError());
  return runtime;
}

// The expected result of each run in turn.
using Expected = std::function<uint32_t()>;

void runScript(benchmark::State& state, char const* file, uint32_t function, uint32_t argument, Expected expected) {
  auto runtime = loadBenchScript(file);
  for (auto _ : state) {
    runtime->setArg(1, argument);
    if (runtime->rtStartFunction(function) != kExecCompleted) state.SkipWithError("the script failed");
    if (runtime->arg(63) != expected()) state.SkipWithError("the script computed a wrong result");
  }
}

void runLua(benchmark::State& state, char const* program, uint32_t argument, Expected expected) {
  lua_State* lua = luaL_newstate();
  luaL_openlibs(lua);
  if (luaL_dostring(lua, program) != LUA_OK) state.SkipWithError(lua_tostring(lua, -1));
  for (auto _ : state) {
    lua_getglobal(lua, "run");
    lua_pushinteger(lua, argument);
    lua_call(lua, 1, 1);
    if (static_cast<uint32_t>(lua_tointeger(lua, -1)) != expected()) state.SkipWithError("Lua computed a wrong result");
    lua_pop(lua, 1);
  }
  lua_close(lua);
}

Expected always(uint32_t value) {
  return [value] { return value; };
}

constexpr uint32_t kSumExpected = static_cast<uint32_t>(uint64_t{kSumTo} * (kSumTo + 1) / 2);
constexpr uint32_t kFibExpected = 196418;
constexpr uint32_t kArrayPasses = 1000;

// The array program's count, worked out here. The array persists between
// runs, so each run of the benchmark starts where the last one stopped.
class ArrayExpectation {
 public:
  uint32_t nextRun() {
    uint32_t count = 0;
    for (uint32_t pass = 0; pass < kArrayPasses; ++pass)
      for (int& v : table_) {
        v = v < 1000 ? v + 7 : v - 1000;
        count += v == 500;
      }
    return count;
  }

 private:
  std::array<int, 1024> table_{};
};

void BM_ScriptSum(benchmark::State& state) { runScript(state, "sum.qasm", 1, kSumTo, always(kSumExpected)); }
void BM_LuaSum(benchmark::State& state) {
  runLua(state, "function run(n) local s = 0 for i = 1, n do s = s + i end return s end", kSumTo, always(kSumExpected));
}
void BM_ScriptFib(benchmark::State& state) { runScript(state, "fib.qasm", 2, kFibOf, always(kFibExpected)); }
void BM_LuaFib(benchmark::State& state) {
  runLua(state,
         "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end\n"
         "function run(n) return fib(n) end",
         kFibOf, always(kFibExpected));
}
void BM_ScriptArray(benchmark::State& state) {
  ArrayExpectation expectation;
  runScript(state, "array.qasm", 1, kArrayPasses, [&expectation] { return expectation.nextRun(); });
}
void BM_LuaArray(benchmark::State& state) {
  ArrayExpectation expectation;
  runLua(state,
         "values = {} for i = 1, 1024 do values[i] = 0 end\n"
         "function run(passes)\n"
         "  local count = 0\n"
         "  for pass = 1, passes do\n"
         "    for i = 1, 1024 do\n"
         "      local v = values[i]\n"
         "      if v < 1000 then v = v + 7 else v = v - 1000 end\n"
         "      values[i] = v\n"
         "      if v == 500 then count = count + 1 end\n"
         "    end\n"
         "  end\n"
         "  return count\n"
         "end",
         kArrayPasses, [&expectation] { return expectation.nextRun(); });
}

}  // namespace

BENCHMARK(BM_ScriptSum)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LuaSum)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScriptFib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LuaFib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScriptArray)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LuaArray)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
