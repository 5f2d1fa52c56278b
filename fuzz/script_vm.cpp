// A machine script is untrusted: any bytes must load or be refused, and a
// loaded script must run, sleep, wake and fire events without a crash, a
// hang or unbounded memory. The same bytes also run as an unverified
// function, which the interpreter alone must keep inside its memory.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "scriptRuntime.h"

using namespace reelfaceNS;

namespace {

// Timers that fire only when the target says so.
class RecordedTimers : public ScriptTimerHost {
 public:
  bool start(uint32_t ticket, uint32_t) override {
    pending.push_back(ticket);
    return true;
  }
  void cancel(uint32_t ticket) override { std::erase(pending, ticket); }
  void fireAll() {
    auto due = pending;
    pending.clear();
    for (uint32_t ticket : due) fire(ticket);
  }
  std::vector<uint32_t> pending;
};

}  // namespace

namespace {

// Runs the bytes as a script, then as one unverified function. The global
// block the script leaves must not depend on the decoded path; unverified
// code need only stay inside its memory on either path.
struct Outcome {
  std::vector<uint8_t> globals;
  bool outOfBudget = false;  // the paths count instructions differently
};

Outcome runScript(std::span<uint8_t const> bytes, bool decoded) {
  RecordedTimers timers;
  ScriptRuntime runtime(&timers);
  Outcome outcome;
  runtime.setTraceSink([&outcome](std::string const& line) {
    if (line.find("too many instructions") != std::string::npos) outcome.outOfBudget = true;
  });
  runtime.setInstructionLimit(20000);
  // A client native that fires an event from inside a run, as some natives do.
  runtime.setClientNative(80, [](ScriptRuntime& vm) { vm.rtFireEvent(16, vm.arg(1)); });
  runtime.setClientNative(5, [](ScriptRuntime& vm) { vm.rtSuspendRun(vm.arg(1)); });
  runtime.setDecodedPath(decoded);

  auto keepGlobals = [&] {
    if (auto const* block = runtime.globalBlock())
      outcome.globals.insert(outcome.globals.end(), block->bytes.get(), block->bytes.get() + block->size);
  };
  if (runtime.loadScript(bytes)) {
    for (uint32_t code = 0; code < 4; ++code) runtime.rtFireEvent(code, code);
    for (uint32_t id = 1; id < 8; ++id) runtime.rtStartFunction(id);
    for (int round = 0; round < 4 && !timers.pending.empty(); ++round) timers.fireAll();
  }
  keepGlobals();
  runtime.rtUnloadAll();
  if (runtime.loadScript(std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0})) {
    runtime.rtDefineFunction(1, bytes);
    runtime.rtStartFunction(1);
    runtime.setDebugMode(true);
    runtime.rtStartFunction(1);
    for (int round = 0; round < 4 && !timers.pending.empty(); ++round) timers.fireAll();
  }
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  std::span<uint8_t const> bytes(data, size);
  auto decoded = runScript(bytes, true);
  auto inPlace = runScript(bytes, false);
  if (!decoded.outOfBudget && !inPlace.outOfBudget && decoded.globals != inPlace.globals) std::abort();
  return 0;
}
