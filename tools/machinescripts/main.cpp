// machinescripts: compiles the family scripts (content/scripts) and installs
// the compiled script of every catalogue machine as <group>/<code>.qcb in
// the data folder, where the game client's catalogue filter finds it.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "familyScripts.h"
#include "machineCatalog.h"
#include "toolUsage.h"

namespace {

constexpr char kUsage[] =
    "usage: machinescripts SOURCES DATA\n"
    "  compiles the family scripts in SOURCES and writes every catalogue\n"
    "  machine's script to DATA/<group>/<code>.qcb\n";

}  // namespace

int main(int argc, char** argv) {
  // Help is looked for first, because a lone help option would fail the argument count below.
  if (toolUsage::asksForHelp(argc, argv)) return toolUsage::showHelp(kUsage);
  if (argc != 3 || toolUsage::hasUnknownOption(argc, argv)) return toolUsage::refuse(kUsage);
  std::filesystem::path sources = argv[1], data = argv[2];
  int written = 0;
  // Machines of one family share a source but not its constants, so the source is compiled anew
  // for each row.
  for (reelhostNS::CatalogRow const& row : reelhostNS::machineCatalog()) {
    std::string error;
    std::vector<uint8_t> script = machineScripts::compileMachineScript(sources, row.machineId, error);
    // An empty result is the failure signal. The run stops at the first such machine, and scripts
    // already written stay in place.
    if (script.empty()) {
      std::fprintf(stderr, "machinescripts: %s\n", error.c_str());
      return 1;
    }
    std::string code = row.code;
    // The cast to unsigned char matters, as tolower is undefined for negative char values.
    std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    std::filesystem::path folder = data / row.groupName;
    // With an error code the call does not throw; a folder that could not be made shows up below,
    // when the file fails to open.
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    std::ofstream out(folder / (code + ".qcb"), std::ios::binary);
    out.write(reinterpret_cast<char const*>(script.data()), std::streamsize(script.size()));
    if (!out) {
      std::fprintf(stderr, "machinescripts: cannot write %s\n", (folder / (code + ".qcb")).c_str());
      return 1;
    }
    ++written;
  }
  std::printf("machinescripts: %d machine scripts in %s\n", written, data.c_str());
  return 0;
}
