// lobbydefs: writes the lobby's default game definitions from the game
// server's machine catalogue, one game per machine family, each pointing
// at the game server and the game client module, so that the lobby and
// the catalogue never disagree. A hidden header entry comes first: the
// lobby shows the games as the group its button opens.
//
//   lobbydefs OUTPUT

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "machineCatalog.h"
#include "toolUsage.h"

namespace {

struct Family {
  std::string group;      // the catalogue's group name
  std::string titleWord;  // what its machines' titles start with
};

std::vector<Family> families() {
  std::vector<Family> out;
  for (reelhostNS::CatalogRow const& row : reelhostNS::machineCatalog()) {
    bool known = false;
    for (Family const& f : out) known = known || f.group == row.groupName;
    if (known) continue;
    out.push_back({row.groupName, row.title.substr(0, row.title.rfind(' '))});
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  constexpr char const* kUsage = "usage: lobbydefs OUTPUT\n";
  if (toolUsage::asksForHelp(argc, argv)) return toolUsage::showHelp(kUsage);
  if (argc != 2 || toolUsage::hasUnknownOption(argc, argv)) return toolUsage::refuse(kUsage);
  std::vector<Family> list = families();
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << "; The slots games of the lobby, one per machine family of the game\n"
         "; server's catalogue. Written by lobbydefs from the catalogue.\n"
      << list.size() + 1 << "\n100\n"
      // The header of the lobby's game list: a hidden entry whose button
      // opens the group of the games that follow it.
      << "reelhost\nreelface\nSlot Machines\n0x03020009\n0x03020009\nreelface\n"
      << "Lobby/GameButtonsN.SUI\n0\nSlots\n1\n";
  for (std::size_t i = 0; i < list.size(); ++i) {
    Family const& f = list[i];
    out << "reelhost\nreelface\n"                    // game server, game module
        << f.titleWord << " Slots\n"                 // title
        << "0x03020009\n0x03020009\n"                // minimum version, version
        << "reelface\n"                              // package
        << "\n" << i << "\n"                         // button archive (none), button index
        << f.titleWord << " machines (" << f.group << ")\n"
        << "0\n";                                    // shown
  }
  out.close();
  if (!out) {
    std::fprintf(stderr, "lobbydefs: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
