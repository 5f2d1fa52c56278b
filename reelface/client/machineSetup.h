#pragma once
// The machine on screen: set up from the server's layout message, torn
// down at the next machine or the client's end, and its script loaded.

#include <cstdint>
#include <string>

#include "messageRecords.h"

namespace reelfaceNS {

struct CatalogRow;

// The work a layout may ask of the client, beyond its counts: the sprites
// its elements make (a progressive bar one per digit and mark, a reel one
// per symbol and shade), and the pixels of the number meters' own
// pictures at the largest of their three sizes. The largest machines make
// a few hundred sprites and meters of a few thousand pixels each; a layout
// beyond these is hostile, and building it would hold the screen for
// seconds (a button loads three pictures of its own) or take gigabytes.
struct ScreenWork {
  uint64_t sprites = 0, meterPixels = 0;
};
constexpr uint64_t kMaxScreenSprites = 2048;
constexpr uint64_t kMaxMeterPixels = 4 * 1024 * 768;
constexpr int kProgressiveBarSprites = 16;  // eleven digits, three separators, the currency, the point
constexpr int kReelSprites = 12;            // nine symbols, two shades, the frame
ScreenWork screenWorkOf(MachineLayout const& layout);

// Handles message 8030: the whole set-up and the script's start. Returns
// whether the connection may free the record (false: the client keeps it
// as its layout).
bool handleMachineLayout(MachineLayout* layout);
// Unloads every script and loads the current machine's; false when there
// is no machine, no script file, or the loader refuses it.
bool loadMachineScripts();
// Deletes the machine's screen objects.
void tearDownMachineScreen();
// Makes the group folder the machine directory (empty: none) and keeps it
// on the application's search path.
void setMachineDir(std::string const& group);
// Whether the machine has art in any of the variants.
bool hasAnyArt(CatalogRow const& row);
// The player has to choose a machine: the dialog the flags ask for.
void openMachineChoice(uint32_t sessionFlags);
// The window title while a machine is shown.
std::string windowTitle();

}  // namespace reelfaceNS
