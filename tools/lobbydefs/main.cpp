// lobbydefs: writes the lobby's default game definitions: the one slots
// game of this system, the game server with the game client module, whose
// machine lobby and machine dialog hold every machine of every family. A
// lobby whose table shows one game starts it as soon as the player has
// logged in. A hidden header entry comes first: its group is the one that
// further definition files of the same priority, whose first entry has the
// same title, add their games to.
//
// Beside OUTPUT it writes the package file of the game client module
// ("reelface.ini"), which tells the lobby the version this installation
// ships: the lobby then starts the game without asking for an update.
//
//   lobbydefs OUTPUT

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "toolUsage.h"

namespace {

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
  std::string const version = versionText();
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << "; The slots game of the lobby: every machine, on the game server with\n"
         "; the game client module. Written by lobbydefs.\n"
      << "2\n100\n"
      // The header of the lobby's game list: a hidden entry whose button
      // opens the group of the games that follow it.
      << "reelhost\nreelface\nSlot Machines\n" << version << "\n" << version << "\n"
      << kPackage << "\n"
      << "Lobby/GameButtonsN.SUI\n0\nSlots\n1\n"
      << "reelhost\nreelface\n"                  // game server, game module
      << "Vantrel Slots\n"                        // title
      << version << "\n" << version << "\n"      // minimum version, version
      << kPackage << "\n"                         // package
      << "\n0\n"                                 // button archive (none), button index
      << "Every machine\n"                       // label
      << "0\n";                                  // shown
  out.close();
  if (!out || !writePackageFile(std::filesystem::path(argv[1]).parent_path())) {
    std::fprintf(stderr, "lobbydefs: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
