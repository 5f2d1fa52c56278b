#pragma once
// The client's side of the session with the game server: the opening
// requests, the catalogue and its filtering, the player state and its
// field mask, the machine choice and the queue of spin records.

#include <cstdint>

#include "clientFiles.h"
#include "messageRecords.h"

namespace reelfaceNS {

struct CatalogRow;

void startSession();
// Asks for the player state on the player's behalf; the flags say which
// dialog opens when it arrives.
void requestPlayerState(uint32_t sessionFlags);
// Sends the fields of the mask (bit 30 set for values, bit 31 for a request).
// A change of the high-pay mode also asks for the wallet the server now
// plays from.
void sendPlayerState(uint32_t mask);
// Chooses a machine: message 8022 with the local script version.
void selectMachine(CatalogRow const& row);
bool selectNextMachine(bool previous);
// Names the machine in use to the server (0: none) and lets the machine's
// progressive meter grow or stands it still accordingly.
void sendMachineField(uint16_t machineId);
void adjustViewOffset(int16_t delta, bool send);

// Message handlers; each returns whether the record may be freed.
bool handleCatalogue(SlotsCatalog* catalogue);
void handlePlayerState(SlotsPlayerState const& state);
// False when the record breaks the protocol (the session then ends).
bool handleSpinRecord(SpinRecord const& record);
// Whether a catalogue row's machine is installed here: its script and an art
// archive, its folders searched through `folders`.
bool machineInstalled(CatalogRow const& row, FolderListings& folders);

}  // namespace reelfaceNS
