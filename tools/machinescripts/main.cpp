// machinescripts: compiles the family scripts (content/scripts) and installs
// the compiled script of every catalogue machine as <group>/<code>.qcb in
// the data folder, where the game client's catalogue filter finds it.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "SlotsMachine.h"
#include "machineCatalog.h"
#include "machineFactory.h"
#include "playRules.h"
#include "screenGeometry.h"
#include "scriptCompiler.h"
#include "scriptVerifier.h"
#include "toolUsage.h"

namespace {

constexpr char kUsage[] =
    "usage: machinescripts SOURCES DATA\n"
    "  compiles the family scripts in SOURCES and writes every catalogue\n"
    "  machine's script to DATA/<group>/<code>.qcb\n";

std::optional<std::string> readFile(std::string const& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The script of each family. The families whose own features have no
// script yet play their reels with the script of their bet: coins
// (classic.qs) or a bet per line on the lines (video.qs).
std::string familySource(screenGeometry::Family family, uint32_t machineId) {
  (void)family;
  return reelhostNS::isLineRule(reelhostNS::betRuleOf(machineId)) ? "video.qs" : "classic.qs";
}

}  // namespace

int main(int argc, char** argv) {
  if (toolUsage::asksForHelp(argc, argv)) return toolUsage::showHelp(kUsage);
  if (argc != 3 || toolUsage::hasUnknownOption(argc, argv)) return toolUsage::refuse(kUsage);
  std::filesystem::path sources = argv[1], data = argv[2];
  std::map<std::string, std::vector<uint8_t>> compiled;
  int written = 0;
  for (reelhostNS::CatalogRow const& row : reelhostNS::machineCatalog()) {
    std::unique_ptr<reelhostNS::SlotsMachine> machine(reelhostNS::newMachine(row.machineId));
    int reels = machine ? machine->reelCount : 5;
    std::string source = familySource(screenGeometry::familyOf(row.machineId, reels), row.machineId);
    auto found = compiled.find(source);
    if (found == compiled.end()) {
      std::string path = (sources / source).string();
      auto text = readFile(path);
      if (!text) {
        std::fprintf(stderr, "machinescripts: cannot open %s\n", path.c_str());
        return 1;
      }
      reelfaceNS::ScriptImage image;
      std::string error;
      if (!scriptc::compileScript(path, *text, readFile, {}, image, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
      }
      if (auto fault = reelfaceNS::verifyScript(image)) {
        std::fprintf(stderr, "machinescripts: %s would be refused: %s\n", path.c_str(), fault->c_str());
        return 1;
      }
      found = compiled.emplace(source, reelfaceNS::writeScriptImage(image)).first;
    }
    std::string code = row.code;
    std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    std::filesystem::path folder = data / row.groupName;
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    std::ofstream out(folder / (code + ".qcb"), std::ios::binary);
    out.write(reinterpret_cast<char const*>(found->second.data()), std::streamsize(found->second.size()));
    if (!out) {
      std::fprintf(stderr, "machinescripts: cannot write %s\n", (folder / (code + ".qcb")).c_str());
      return 1;
    }
    ++written;
  }
  std::printf("machinescripts: %d machine scripts in %s\n", written, data.c_str());
  return 0;
}
