#pragma once
// Client natives run by a real script runtime on a small machine screen on
// the headless display: each native n is called by script function n + 1,
// with its argument words written by the test and its result read back
// from word 63. References point into the script's 256 zeroed globals.

#include <initializer_list>
#include <string>

#include "clientNatives.h"
#include "clientState.h"
#include "screen/screenTestSupport.h"
#include "scriptTestSupport.h"

namespace nativetest {

// Where the test's script data starts (g:256, a global reference).
inline constexpr uint32_t kData = 256;
// A reference that lies outside every block of the script.
inline constexpr uint32_t kWild = 0x7FF0;

class NativeTest : public screentest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    reelfaceNS::resetClientModule();
    reelfaceNS::installClientNatives(fixture.runtime);
  }
  void TearDown() override {
    fixture.runtime.rtUnloadAll();
    reelfaceNS::resetNativeRegistries();
    reelfaceNS::resetClientModule();
    ScreenTest::TearDown();
  }
  // Loads a script whose function n + 1 calls native n, for each native.
  void loadCallers(std::initializer_list<uint32_t> natives) {
    std::string text = reelfaceNS::kZeroedGlobals;
    for (uint32_t n : natives)
      text += ".function " + std::to_string(n + 1) + "\n    call client." + std::to_string(n) + "\n    ret\n.end\n";
    ASSERT_TRUE(fixture.load(text)) << fixture.runtime.lastError();
  }
  // Calls the native with the words; the result word (word 63 afterwards).
  uint32_t call(uint32_t native, std::initializer_list<int32_t> words) {
    uint32_t i = 1;
    for (int32_t w : words) fixture.runtime.setArg(i++, uint32_t(w));
    fixture.runtime.setArg(63, uint32_t(words.size()));
    lastExec = fixture.runtime.rtStartFunction(native + 1);
    return fixture.runtime.arg(63);
  }
  int32_t callSigned(uint32_t native, std::initializer_list<int32_t> words) { return int32_t(call(native, words)); }
  // Words of the script data at g:256 + offset.
  void put(uint32_t offset, std::initializer_list<int32_t> words) {
    auto bytes = fixture.runtime.rtResolveRef(kData + offset);
    ASSERT_GE(bytes.size(), words.size() * 4);
    uint32_t i = 0;
    for (int32_t w : words) std::memcpy(bytes.data() + 4 * i++, &w, 4);
  }
  int32_t get(uint32_t offset) { return int32_t(fixture.global(kData + offset)); }
  // A hostile reference ended the run with a trace line.
  void expectRefused() {
    EXPECT_EQ(lastExec, reelfaceNS::kExecFailed);
    EXPECT_TRUE(fixture.traced("outside the script's memory") || fixture.traced("does not end inside"))
        << fixture.allTraces();
    fixture.traces.clear();
  }

  reelfaceNS::ScriptFixture fixture;
  int lastExec = 0;
};

}  // namespace nativetest
