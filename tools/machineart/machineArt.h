#pragma once
// The art and sounds of the catalogue machines, drawn with cairo from
// vector shapes, DejaVu lettering and Noto Color Emoji symbols, and
// synthesised sounds:
//
//   <data>/<group>/<code><letter>.sui  every machine's own archive in the
//        variants '6', '8' and '1': cabinet, reel symbols, buttons in their
//        states, meter digits, reel drum, win frame and big-win banner, at
//        the picture indexes of reelhost/machines/screenGeometry.h;
//   <data>/pack25<letter>.sui          the pay-line badges and value plate;
//   <data>/prog<letter>.sui            the jackpot meter's digits;
//   <data>/navpanela.sui, navmapa.sui  the navigation panel and map
//        (navigationArt.h);
//   <data>/stdsnda.sui                 the machine sounds.
//
// Each family has its own cabinet; each machine its own colours and the
// title the catalogue's title table gives it;
// a symbol (a bit of the model's symbol value) looks the same everywhere.
// Everything is deterministic: the same catalogue gives the same files.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "screenGeometry.h"

struct MachineLayout;

namespace machineArt {

// What the art of one machine is drawn from.
struct MachineArt {
  uint32_t machineId;
  std::string code;   // the catalogue code, the archive's file-name stem
  std::string group;  // the catalogue group, the folder
};

// A machine's colours: every machine of a family shares the family's
// cabinet style, in a hue of its own.
struct Palette {
  uint32_t body, bodyDark, trim, trimDark, accent, glow, meterInk, title, titleDark;
};
Palette paletteOf(screenGeometry::Family family, uint32_t machineId);

// Writes the machine's three archives into <data>/<group>/ from the layout
// the game server sends for it (the reels' windows and stops decide the
// symbol sizes). Raises std::runtime_error when a file cannot be written.
void writeMachineArchives(MachineArt const& machine, MachineLayout const& layout, std::string const& dataFolder);

// Writes the shared archives: the pay-line labels, the jackpot digits, the
// navigation panel and map, and the sounds.
void writeSharedArchives(std::string const& dataFolder);

// One of `count` shares of the catalogue: the machines whose place in it
// leaves `index` when divided by `count`. The first share also writes the
// shared archives, so shares drawn side by side write each file once.
struct CataloguePart {
  std::size_t index = 0, count = 1;
};

// Everything for the catalogue's machines (all of them when `only` is
// empty) in the share `part`; the game server's models give the layouts.
// Returns the number of machines written.
int writeCatalogueArt(std::string const& dataFolder, std::vector<uint32_t> const& only, CataloguePart part = {});

// The sounds as WAV files (16-bit mono), in the order of screenGeometry's
// Sound list.
std::vector<std::vector<uint8_t>> machineSounds();

}  // namespace machineArt
