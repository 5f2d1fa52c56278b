#pragma once
// Client natives called by a real script runtime on the headless machine
// screen: function 1000 + n of the test script calls native n with the
// argument words the test put in place, the globals hold the bound machine
// variables and 1 KB of scratch memory for the natives' references.

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "clientNatives.h"
#include "clientState.h"
#include "screen/screenTestSupport.h"
#include "scriptTestSupport.h"

namespace machinenatives {

using namespace reelfaceNS;

// Where the scratch memory starts: a reference to globals offset o is o itself.
inline constexpr uint32_t kScratch = 768;

inline std::string nativeCallerScript() {
  std::string text = ".function 0\n    pushfill 384 4 0\n    call client.0\n    ret\n.end\n";
  for (int n = 1; n < 244; ++n)
    text += ".function " + std::to_string(1000 + n) + "\n    call client." + std::to_string(n) + "\n    ret\n.end\n";
  return text;
}

// Starts no timer: the test fires the sleeping runs' tickets itself.
class RecordingTimers : public ScriptTimerHost {
 public:
  bool start(uint32_t ticket, uint32_t delayMs) override {
    started.push_back({ticket, delayMs});
    return true;
  }
  void cancel(uint32_t) override {}
  void fireLast() { fire(started.back().first); }
  std::vector<std::pair<uint32_t, uint32_t>> started;  // ticket, delay
};

class MachineNativeTest : public screentest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    resetClientModule();
    installClientNatives(script.runtime);
    ASSERT_TRUE(script.load(nativeCallerScript())) << script.runtime.lastError();
    ASSERT_TRUE(clientModule().vars.bound());
  }
  void TearDown() override {
    resetClientModule();
    ScreenTest::TearDown();
  }

  // Calls the native with the words 1.. and their count in word 63; the run's result.
  int call(uint32_t native, std::vector<int32_t> const& words) {
    for (size_t i = 0; i < words.size(); ++i) script.runtime.setArg(uint32_t(i + 1), uint32_t(words[i]));
    script.runtime.setArg(63, uint32_t(words.size()));
    return script.runtime.rtStartFunction(1000 + native);
  }
  int32_t result() const { return int32_t(script.runtime.arg(63)); }
  // Calls and returns word 63, failing the test when the run did not complete.
  int32_t value(uint32_t native, std::vector<int32_t> const& words) {
    EXPECT_EQ(call(native, words), kExecCompleted) << "native " << native << "\n" << script.allTraces();
    return result();
  }
  // Script memory at a globals offset.
  void poke(uint32_t offset, std::vector<int32_t> const& words) {
    auto bytes = script.runtime.rtResolveRef(offset);
    ASSERT_GE(bytes.size(), words.size() * 4);
    if (!words.empty()) std::memcpy(bytes.data(), words.data(), words.size() * 4);
  }
  void pokeText(uint32_t offset, std::string const& text) {
    auto bytes = script.runtime.rtResolveRef(offset);
    ASSERT_GT(bytes.size(), text.size());
    std::memcpy(bytes.data(), text.c_str(), text.size() + 1);
  }
  int32_t peek(uint32_t offset) const { return int32_t(script.global(offset)); }
  MachineVariables& vars() { return clientModule().vars; }

  RecordingTimers timers;
  ScriptFixture script{&timers};
};

}  // namespace machinenatives
