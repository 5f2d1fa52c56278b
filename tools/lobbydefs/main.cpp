// lobbydefs: writes the lobby's default game definitions from the game
// server's machine catalogue, one game per machine family, each pointing
// at the game server and the game client module, so that the lobby and
// the catalogue never disagree. A hidden header entry comes first: the
// lobby shows the games as the group its button opens.
//
// Beside OUTPUT it writes the package file of the game client module
// ("reelface.ini"), which tells the lobby the version this installation
// ships: the lobby then starts the games without asking for an update.
//
//   lobbydefs OUTPUT

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "machineCatalog.h"
#include "toolUsage.h"

namespace {

struct Family {
  std::string group;      // the catalogue's group name
  std::string titleWord;  // what players call the group
};

std::vector<Family> families() {
  std::vector<Family> out;
  for (reelhostNS::CatalogRow const& row : reelhostNS::machineCatalog()) {
    bool known = false;
    for (Family const& f : out) known = known || f.group == row.groupName;
    if (known) continue;
    out.push_back({row.groupName, std::string(reelhostNS::groupTitleWord(row.groupName))});
  }
  return out;
}

// The version of the game client package the games ask for and the
// installation ships, as the definitions write it.
constexpr uint32_t kPackageVersion = 0x03020009;
constexpr char kPackage[] = "reelface";

std::string versionText() {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", unsigned(kPackageVersion));
  return text;
}

bool writePackageFile(std::filesystem::path const& folder) {
  std::ofstream out(folder / (std::string(kPackage) + ".ini"), std::ios::binary | std::ios::trunc);
  out << "[" << kPackage << "]\nPkgVersion=" << kPackageVersion << "\n";
  out.close();
  return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
  constexpr char const* kUsage = "usage: lobbydefs OUTPUT\n";
  if (toolUsage::asksForHelp(argc, argv)) return toolUsage::showHelp(kUsage);
  if (argc != 2 || toolUsage::hasUnknownOption(argc, argv)) return toolUsage::refuse(kUsage);
  std::vector<Family> list = families();
  std::string const version = versionText();
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << "; The slots games of the lobby, one per machine family of the game\n"
         "; server's catalogue. Written by lobbydefs from the catalogue.\n"
      << list.size() + 1 << "\n100\n"
      // The header of the lobby's game list: a hidden entry whose button
      // opens the group of the games that follow it.
      << "reelhost\nreelface\nSlot Machines\n" << version << "\n" << version << "\n"
      << kPackage << "\n"
      << "Lobby/GameButtonsN.SUI\n0\nSlots\n1\n";
  for (std::size_t i = 0; i < list.size(); ++i) {
    Family const& f = list[i];
    out << "reelhost\nreelface\n"                    // game server, game module
        << f.titleWord << " Slots\n"                 // title
        << version << "\n" << version << "\n"        // minimum version, version
        << kPackage << "\n"                          // package
        << "\n" << i << "\n"                         // button archive (none), button index
        << f.titleWord << " machines (" << f.group << ")\n"
        << "0\n";                                    // shown
  }
  out.close();
  if (!out || !writePackageFile(std::filesystem::path(argv[1]).parent_path())) {
    std::fprintf(stderr, "lobbydefs: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
