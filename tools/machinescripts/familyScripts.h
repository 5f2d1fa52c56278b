#pragma once
// The script a catalogue machine plays: its family's source (content/scripts)
// compiled under the machine's own constants, MACHINE_ID (the model, for
// the family's member-by-member features such as the interactive bonuses)
// and LINE_BETS (1 when the bet is a bet per line on the lines played, 0
// when it is a number of coins; some families hold machines of both).

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SlotsMachine.h"
#include "machineFactory.h"
#include "playRules.h"
#include "screenGeometry.h"
#include "scriptCompiler.h"
#include "scriptVerifier.h"

namespace machineScripts {

constexpr char const* kFamilySources[screenGeometry::kFamilyCount] = {"classic.qs",     "video.qs",
                                                                      "jackpot.qs",     "special.qs",
                                                                      "interactive.qs", "later.qs"};

inline std::optional<std::string> readSource(std::string const& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline char const* familySourceOf(uint32_t machineId) {
  std::unique_ptr<reelhostNS::SlotsMachine> machine(reelhostNS::newMachine(machineId));
  int reels = machine ? machine->reelCount : 5;
  return kFamilySources[static_cast<int>(screenGeometry::familyOf(machineId, reels))];
}

// The definitions a machine's script is compiled under, as `scriptc -D`
// takes them.
inline std::vector<scriptc::Definition> machineDefinitions(uint32_t machineId) {
  bool lineBets = reelhostNS::isLineRule(reelhostNS::betRuleOf(machineId));
  return {{"MACHINE_ID", static_cast<int32_t>(machineId)}, {"LINE_BETS", lineBets ? 1 : 0}};
}

// The machine's compiled script file; empty with "file:line:column: reason"
// in `error` when its family source does not compile or would be refused.
inline std::vector<uint8_t> compileMachineScript(std::filesystem::path const& sources, uint32_t machineId,
                                                 std::string& error) {
  std::string path = (sources / familySourceOf(machineId)).string();
  auto source = readSource(path);
  if (!source) {
    error = "cannot read " + path;
    return {};
  }
  scriptc::CompileOptions options;
  options.definitions = machineDefinitions(machineId);
  reelfaceNS::ScriptImage image;
  std::string problem;
  if (!scriptc::compileScript(path, *source, readSource, options, image, problem)) {
    error = "machine " + std::to_string(machineId) + ": " + problem;
    return {};
  }
  if (auto fault = reelfaceNS::verifyScript(image)) {
    error = path + ": machine " + std::to_string(machineId) + "'s compiled script would be refused: " + *fault;
    return {};
  }
  return reelfaceNS::writeScriptImage(image);
}

}  // namespace machineScripts
