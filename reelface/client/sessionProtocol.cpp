#include "sessionProtocol.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "clientDialogs.h"
#include "clientFiles.h"
#include "clientFormat.h"
#include "clientState.h"
#include "machineSetup.h"
#include "navigation.h"
#include "optionsDialog.h"
#include "progressiveBar.h"
#include "qIniFile.h"
#include "screenPlacement.h"
#include "slotClient.h"
#include "suitcaseLoader.h"

namespace reelfaceNS {

namespace {

constexpr char kArtLettersInstalled[] = "816";

bool send(int id, void* record) {
  CSlotClient* client = clientModule().client;
  return client && client->send(id, record);
}

// The machine the full state asks for, when the session may resume it.
bool resumesMachine(uint32_t machineId, SlotsPlayerState const& state) {
  if (machineId == 0 || !findCatalogRow(machineId) || state.credits == 0) return false;
  ClientModule const& m = clientModule();
  uint32_t high = m.vars.get(mvBankrollHigh), low = m.vars.get(mvBankrollLow);
  return high != 0 || int64_t(state.credits) * int64_t(uint32_t(state.coinValue)) <= int64_t(low);
}

void takeFields(SlotsPlayerState const& state) {
  ClientModule& m = clientModule();
  uint32_t mask = state.fieldMask;
  PlayerState& p = m.player;
  if (mask & psForcedOutcomes) p.forcedOutcomes = uint16_t(state.forcedOutcomes);
  if (mask & psCoinValue) m.vars.set(mvCoinValue, uint32_t(state.coinValue));
  if ((mask & psCredits) && state.credits >= 0 && uint32_t(state.credits) != m.vars.get(mvCredits)) {
    m.vars.set(mvCredits, uint32_t(state.credits));
    clientLog(safeFormat("credits %d", {state.credits}));
    fireScriptEvent(19, 0);
    if (!m.client) return;
  }
  if (mask & psBankroll) {
    p.receivedBankrollLow = uint32_t(state.bankrollLow);
    p.receivedBankrollHigh = uint32_t(state.bankrollHigh);
    p.altBankrollLow = uint32_t(state.altBankrollLow);
    p.altBankrollHigh = uint32_t(state.altBankrollHigh);
    gameInfo const* info = currentGameInfo();
    bool alternate = p.forcedOutcomes != 0 && info && info->online;
    m.vars.set(mvBankrollLow, alternate ? p.altBankrollLow : p.receivedBankrollLow);
    m.vars.set(mvBankrollHigh, alternate ? p.altBankrollHigh : p.receivedBankrollHigh);
    // The drawer's bankroll is the server's figure after every play.
    showServerBankroll();
  }
  if (mask & psLastMachine) p.lastMachineId = uint16_t(state.lastMachineId);
  // The automatic art fits beside the drawer when the player keeps it pinned.
  if (mask & psOptionFlagB) p.optionFlagB = state.optionFlagB;
  if (mask & psDisplaySize) {
    p.displayLetter = uint8_t(state.displaySize & 0xFF);
    switchArtVariant(char(p.displayLetter), false, true);
  }
  if (mask & psOptionBits) p.optionBits = uint16_t(state.optionBits);
  if (mask & psOptionChoice) p.optionChoice = uint16_t(state.optionChoice);
  if (mask & psOptionFlagA) p.optionFlagA = uint16_t(state.optionFlagA);
  // The bet a machine's script holds is the player's, set on that machine;
  // the server's figures are the last play's, perhaps on another machine,
  // and would change the bet under the player (as an answer that opens a
  // dialog does).
  if (!m.vars.bound()) {
    if (mask & psLinesBet) m.vars.set(mvLinesBet, uint32_t(state.linesBet));
    if (mask & psBetPerLine) m.vars.set(mvBetPerLine, uint32_t(state.betPerLineSetting));
  }
  if (mask & psOptionFlagC) p.optionFlagC = uint16_t(state.optionFlagC);
  CatalogRow const* row = currentMachineRow();
  bool usesA = !row || (row->flags & cgViewOffsetA);
  if (mask & psClientValueA) {
    p.clientValueA = state.clientValueA;
    if (usesA) placeForViewOffset(state.clientValueA);
  }
  if (mask & psClientValueB) {
    p.clientValueB = state.clientValueB;
    if (!usesA) placeForViewOffset(state.clientValueB);
  }
}

}  // namespace

bool machineInstalled(CatalogRow const& row, FolderListings& folders) {
  if (!isPlainName(row.group) || !isPlainName(row.code)) return false;
  // The script and an art archive must lie in the same data root, whichever
  // root that is: a player's copy of a script does not hide the installed
  // machine. Art is found the way the loader finds it, by code and letter in
  // any case.
  for (std::string const& root : dataRoots()) {
    if (findMachineScriptInRoot(root, row, folders).empty()) continue;
    for (char letter : std::string_view(kArtLettersInstalled))
      if (machineArtInRoot(root, row.group, row.code, letter, false, folders)) return true;
  }
  return false;
}

void startSession() {
  SlotsCatalogRequest request{0};
  send(msgid::SlotsCatalogRequest, &request);
  clientModule().sessionFlags |= sfOpenMachineLobby;
  sendPlayerState(kFullStateRequest);
  if (!applyDisplayMode(displayScreenMode(), displaySizeCode())) closeClient("the display mode cannot be set");
}

void sendPlayerState(uint32_t mask) {
  ClientModule const& m = clientModule();
  PlayerState const& p = m.player;
  SlotsPlayerState state{};
  state.fieldMask = mask;
  state.text1 = "";
  state.text2 = "";
  if (mask & psHasValues) {
    state.forcedOutcomes = int16_t(p.forcedOutcomes);
    state.coinValue = int32_t(m.vars.get(mvCoinValue));
    state.credits = int32_t(m.vars.get(mvCredits));
    state.bankrollLow = int32_t(m.vars.get(mvBankrollLow));
    state.bankrollHigh = int32_t(m.vars.get(mvBankrollHigh));
    state.altBankrollLow = int32_t(p.altBankrollLow);
    state.altBankrollHigh = int32_t(p.altBankrollHigh);
    state.lastMachineId = int16_t(p.lastMachineId);
    state.displaySize = int16_t(p.displayLetter);
    state.optionBits = int16_t(p.optionBits);
    state.optionChoice = int16_t(p.optionChoice);
    state.optionFlagA = int16_t(p.optionFlagA);
    state.optionFlagB = p.optionFlagB;
    state.linesBet = int32_t(m.vars.get(mvLinesBet));
    state.betPerLineSetting = int32_t(m.vars.get(mvBetPerLine));
    state.clientValueA = p.clientValueA;
    state.clientValueB = p.clientValueB;
    state.optionFlagC = int16_t(p.optionFlagC);
  }
  send(msgid::SlotsPlayerState, &state);
  // The server keeps a wallet for each mode and plays from the other one at
  // once: the meters show its figures before the next play, whose credits
  // then follow from its win.
  if ((mask & psHasValues) && (mask & psForcedOutcomes)) sendPlayerState(kWalletRequest);
}

void requestPlayerState(uint32_t sessionFlags) {
  ClientModule& m = clientModule();
  if (!m.haveCatalogue) return;
  m.sessionFlags |= sessionFlags | sfNavigationRequest;
  sendPlayerState(kNavigationStateRequest);
}

void selectMachine(CatalogRow const& row) {
  SlotsSelectMachine select{row.machineId, readScriptVersion(row)};
  send(msgid::SlotsSelectMachine, &select);
  clientModule().sessionFlags |= sfSelectionOutstanding;
}

bool selectNextMachine(bool previous) {
  ClientModule& m = clientModule();
  if (m.currentMachine < 0 ||
      (m.sessionFlags & (sfSelectionOutstanding | sfOpenMachineDialog | sfOpenMachineDialog2)))
    return true;
  if (!m.haveCatalogue || m.catalogue.empty()) return false;
  CSlotClient* client = m.client;
  bool favourites = client && client->prefs() &&
                    client->prefs()->getInt(gameModuleName().c_str(), "useFavorites", 0) == 1;
  int count = int(m.catalogue.size());
  for (int step = 1; step < count; ++step) {
    int index = ((m.currentMachine + (previous ? -step : step)) % count + count) % count;
    CatalogRow const& row = m.catalogue[index];
    if (favourites && !(row.flags & cgHotListed)) continue;
    if (!hasAnyArt(row)) continue;
    selectMachine(row);
    return true;
  }
  return false;
}

void sendMachineField(uint16_t machineId) {
  clientModule().player.lastMachineId = machineId;
  sendPlayerState(psHasValues | psLastMachine);
  // The meter grows only while the server counts the player at a machine;
  // back at it, the time away counts, as the server's jackpot grew meanwhile.
  if (CProgressiveBar* bar = machineProgressiveMeter()) {
    if (machineId != 0) bar->resume();
    else bar->countTo(0);
  }
}

void adjustViewOffset(int16_t delta, bool send) {
  ClientModule& m = clientModule();
  CatalogRow const* row = currentMachineRow();
  bool usesA = !row || (row->flags & cgViewOffsetA);
  int16_t& value = usesA ? m.player.clientValueA : m.player.clientValueB;
  value = int16_t(value + delta);
  if (send) sendPlayerState(psHasValues | (usesA ? psClientValueA : psClientValueB));
}

bool handleCatalogue(SlotsCatalog* catalogue) {
  ClientModule& m = clientModule();
  std::vector<CatalogRow> rows;
  FolderListings folders;  // every group's folder read once for all its machines
  for (uint16_t i = 0; i < catalogue->count; ++i) {
    MachineCatalogEntry const& entry = catalogue->entries[i];
    if (entry.groupCount < 1 || !entry.groups || !entry.code || !entry.groups[0].groupName) continue;
    CatalogRow row;
    row.machineId = entry.machineId;
    row.code = entry.code;
    row.title = entry.title ? entry.title : "";
    row.group = entry.groups[0].groupName;
    row.flags = uint16_t(entry.flags & ~cgHotListed);
    // The machine's files are looked for under the code as it came; the
    // catalogue then keeps the code in lower case.
    if (!machineInstalled(row, folders)) continue;
    std::transform(row.code.begin(), row.code.end(), row.code.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    rows.push_back(std::move(row));
  }
  clientLog(safeFormat("catalogue of %d machines, %d installed here", {uint32_t(catalogue->count), uint32_t(rows.size())}));
  m.catalogue = std::move(rows);
  m.haveCatalogue = true;
  m.currentMachine = -1;
  readHotList(m.catalogue, m.favouritesOnly);
  return true;
}

void handlePlayerState(SlotsPlayerState const& state) {
  ClientModule& m = clientModule();
  uint32_t mask = state.fieldMask;
  if (mask & psHasValues) takeFields(state);
  if (!m.client) return;
  constexpr uint32_t kDialogFlags = sfOpenMachineDialog | sfOpenMachineLobby | sfOpenMachineDialog2;
  if (m.sessionFlags & kDialogFlags) {
    if (state.credits > 0) m.vars.set(mvCoinsIn, uint32_t(state.credits));
    if (!m.haveCatalogue || dialogSlots().machine) return;
    if (mask != 0x4000FFFF && mask != 0x4000FFEF) {
      sendPlayerState(kFullStateRequest);
      return;
    }
    uint32_t opened = m.sessionFlags & kDialogFlags;
    m.sessionFlags &= ~kDialogFlags;
    uint32_t machineId = uint16_t(state.lastMachineId);
    if (m.sessionFlags & sfNavigationRequest) {
      m.sessionFlags &= ~sfNavigationRequest;
    } else if (gameInfo const* info = currentGameInfo();
               info && info->online && !m.catalogue.empty() && (machineId == 0 || m.catalogue.size() == 1)) {
      machineId = m.catalogue.front().machineId;
    }
    if (machineId != m.machineWithoutScript && resumesMachine(machineId, state)) {
      selectMachine(*findCatalogRow(machineId));
      return;
    }
    openMachineChoice(opened);
    return;
  }
  if (!(m.sessionFlags & sfOpenOptions) || dialogSlots().options) return;
  if ((mask & 0xFFFF) == 0) {
    sendPlayerState(kFullStateRequest);
    return;
  }
  m.sessionFlags &= ~sfOpenOptions;
  openOptionsDialog();
}

bool handleSpinRecord(SpinRecord const& record) {
  ClientModule& m = clientModule();
  if (uint32_t(record.sequence) != m.expectedSequence || m.results.size() >= kMaxQueuedSpinRecords) return false;
  ++m.expectedSequence;
  m.results.push_back(record);
  return true;
}

}  // namespace reelfaceNS
