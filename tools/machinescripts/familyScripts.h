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

// The machine's compiled script file; empty with "file:line:column: reason"
// in `error` when its family source does not compile or would be refused.
inline std::vector<uint8_t> compileMachineScript(std::filesystem::path const& sources, uint32_t machineId,
                                                 std::string& error) {
  bool lineBets = reelhostNS::isLineRule(reelhostNS::betRuleOf(machineId));
  std::string source = "const MACHINE_ID = " + std::to_string(machineId) + ";\nconst LINE_BETS = " +
                       (lineBets ? "1" : "0") + ";\ninclude \"" + familySourceOf(machineId) + "\";\n";
  // The machine's own source stands beside the family sources, so that
  // its include finds them.
  std::string path = (sources / ("machine" + std::to_string(machineId) + ".qs")).string();
  reelfaceNS::ScriptImage image;
  if (!scriptc::compileScript(path, source, readSource, {}, image, error)) return {};
  if (auto fault = reelfaceNS::verifyScript(image)) {
    error = path + ": the compiled script would be refused: " + *fault;
    return {};
  }
  return reelfaceNS::writeScriptImage(image);
}

}  // namespace machineScripts
