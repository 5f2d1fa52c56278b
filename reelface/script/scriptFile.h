#pragma once
// The compiled machine script file (".qcb"): a debug flag, the debug symbols
// (only when the flag is set), the event bindings, the functions and an
// optional version trailer. Little-endian, unaligned, no header mark.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace reelfaceNS {

struct ScriptSymbol {
  int16_t number = 0;
  std::string name;
};

struct RTEventBinding {
  uint32_t eventClass = 0;
  uint32_t eventCode = 0;
  uint32_t functionId = 0;
};

struct ScriptFunctionEntry {
  uint32_t id = 0;
  std::vector<uint8_t> code;  // empty: an entry without code, which the count skips
};

// Every entry in file order, duplicates included (later ones win when loaded).
struct ScriptImage {
  uint8_t debugFlag = 0;
  std::vector<ScriptSymbol> symbols;
  std::vector<RTEventBinding> bindings;
  std::vector<ScriptFunctionEntry> functions;
  std::optional<uint32_t> version;     // the "VeRs" trailer
  uint32_t unreadBytes = 0;            // after the functions, other than the trailer
};

// Files above this size are refused before they are read.
inline constexpr uint32_t kMaxScriptFileBytes = 16u << 20;

// Reads a script the way the client loads one: a file that ends before the
// last function its count announces fails (false, with the reason, the
// image holding what was read before); what follows that function (the
// version trailer, or anything else) is not part of the script.
bool parseScriptImage(std::span<uint8_t const> bytes, ScriptImage& image, std::string& error);

// The file's bytes; the function count counts the entries with code.
std::vector<uint8_t> writeScriptImage(ScriptImage const& image);

}  // namespace reelfaceNS
