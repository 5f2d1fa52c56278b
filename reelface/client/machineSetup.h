#pragma once
// The machine on screen: set up from the server's layout message, torn
// down at the next machine or the client's end, and its script loaded.

#include <cstdint>
#include <string>

#include "messageRecords.h"

namespace reelfaceNS {

struct CatalogRow;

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
