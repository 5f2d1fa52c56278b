#pragma once
// Scripts for the tests: assembled from text (and, on the way, checked to
// come back byte for byte through the disassembler), loaded into a runtime
// whose traces the test reads.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "scriptAssembler.h"
#include "scriptRuntime.h"

namespace reelfaceNS {

// Function 0 of a test script: 256 zeroed bytes of globals from g:256 on.
inline constexpr char kZeroedGlobals[] = R"(
.function 0
    pushfill 64 4 0
    ret
.end
)";

// The bytes of the text; fails the test when it does not assemble or does
// not survive disassembling and assembling again unchanged.
inline std::vector<uint8_t> assembleForTest(std::string const& text) {
  ScriptImage image;
  std::string error;
  EXPECT_TRUE(assembleScript(text, image, error)) << error << "\n" << text;
  auto bytes = writeScriptImage(image);
  std::string listing = disassembleScript(image);
  ScriptImage again;
  EXPECT_TRUE(assembleScript(listing, again, error)) << error << "\n" << listing;
  EXPECT_EQ(writeScriptImage(again), bytes) << listing;
  return bytes;
}

// The code of one function, from its instructions.
inline std::vector<uint8_t> assembleFunctionForTest(std::string const& instructions) {
  ScriptImage image;
  std::string error;
  EXPECT_TRUE(assembleScript(".function 1\n" + instructions + "\n.end\n", image, error)) << error;
  return image.functions.empty() ? std::vector<uint8_t>{} : image.functions.front().code;
}

// A runtime with its traces collected.
class ScriptFixture {
 public:
  explicit ScriptFixture(ScriptTimerHost* timers = nullptr) : runtime(timers) {
    runtime.setTraceSink([this](std::string const& line) { traces.push_back(line); });
  }
  bool load(std::string const& text) { return runtime.loadScript(assembleForTest(text)); }
  // A 32-bit word of the global block.
  uint32_t global(uint32_t offset) const {
    uint32_t value = 0;
    auto const* block = runtime.globalBlock();
    if (block && offset + 4 <= block->size) std::memcpy(&value, block->bytes.get() + offset, 4);
    return value;
  }
  bool traced(std::string const& fragment) const {
    for (auto const& line : traces)
      if (line.find(fragment) != std::string::npos) return true;
    return false;
  }
  std::string allTraces() const {
    std::string all;
    for (auto const& line : traces) all += line + "\n";
    return all;
  }

  ScriptRuntime runtime;
  std::vector<std::string> traces;
};

}  // namespace reelfaceNS
