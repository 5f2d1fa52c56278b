// Assembling a script, disassembling it and assembling the text again gives
// the same bytes: for every script text in the tree, and for code of
// arbitrary bytes, which the disassembler prints as raw bytes where no
// instruction describes it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "scriptTestSupport.h"
#include "scriptVerifier.h"
#include "testPaths.h"

namespace script_round_trip_test {

using namespace reelfaceNS;

namespace {

std::vector<std::filesystem::path> scriptTexts() {
  std::vector<std::filesystem::path> paths;
  for (char const* folder : {TEST_SCRIPT_DIR, BENCH_SCRIPT_DIR})
    for (auto const& entry : std::filesystem::directory_iterator(folder))
      if (entry.path().extension() == ".qasm") paths.push_back(entry.path());
  return paths;
}

TEST(ScriptRoundTrip, EveryScriptTextComesBackUnchanged) {
  auto paths = scriptTexts();
  ASSERT_GE(paths.size(), 3u);
  for (auto const& path : paths) {
    SCOPED_TRACE(path.string());
    std::ifstream in(path);
    std::string text(std::istreambuf_iterator<char>(in), {});
    auto bytes = assembleForTest(text);  // checks the round trip
    ScriptImage image;
    std::string error;
    ASSERT_TRUE(parseScriptImage(bytes, image, error)) << error;
    auto fault = verifyScript(image);
    EXPECT_FALSE(fault.has_value()) << *fault;
    ScriptFixture fixture;
    EXPECT_TRUE(fixture.runtime.loadScript(bytes)) << fixture.runtime.lastError();
  }
}

TEST(ScriptRoundTrip, ArbitraryCodeComesBackUnchanged) {
  std::mt19937 random(20061130);
  for (int round = 0; round < 300; ++round) {
    ScriptImage image;
    image.debugFlag = round % 5 == 0 ? 1 : 0;
    for (uint32_t id = 1; id <= 3; ++id) {
      ScriptFunctionEntry function{id, {}};
      function.code.resize(random() % 64);
      for (auto& byte : function.code) byte = static_cast<uint8_t>(random() % 4 == 0 ? random() % 45 : random());
      image.functions.push_back(std::move(function));
    }
    auto bytes = writeScriptImage(image);
    std::string listing = disassembleScript(image);
    ScriptImage again;
    std::string error;
    ASSERT_TRUE(assembleScript(listing, again, error)) << error << "\n" << listing;
    ASSERT_EQ(writeScriptImage(again), bytes) << listing;
  }
}

}  // namespace

}  // namespace script_round_trip_test
