#pragma once
// The game module's state: one client at a time. Everything here belongs
// to the module and starts afresh on every entry (resetClientModule), since
// unloading a C++ module need not discard its globals.

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "machineVariables.h"
#include "messageRecords.h"

namespace qSh {
class qRandom;
}

namespace reelhostNS {
class EarnedFreeSpins;
}

namespace reelfaceNS {

class CSlotClient;
class ScriptRuntime;
class FrameworkScriptTimers;

// Client flags.
enum ClientFlag : uint32_t {
  cfEndAfterEvent = 0x002,
  cfQuitAfterEvent = 0x004,
  cfClosing = 0x008,
  cfSessionStarted = 0x010,
  cfRelayout = 0x020,
  cfMagnifierOffered = 0x080,
  cfHighPayWarned = 0x100,
  cfControlsLocked = 0x200,
  cfSetupDisplayChange = 0x400,
};

// Session flags: what the client waits for.
enum SessionFlag : uint32_t {
  sfSelectionOutstanding = 0x01,
  sfOpenMachineDialog = 0x04,
  sfOpenOptions = 0x08,
  sfNavigationRequest = 0x10,
  sfOpenMachineLobby = 0x20,
  sfOpenMachineDialog2 = 0x40,
};

// Catalogue flags the client reads.
enum CatalogFlag : uint16_t {
  cgViewOffsetA = 0x0010,
  cgControlsLocked = 0x0100,
  cgHotListed = 0x8000,
};

struct ProductProfile {
  std::string title;
  std::string dataFolder;
  uint32_t productMask = 0;
};

struct CatalogRow {
  uint32_t machineId = 0;
  std::string code;   // lower case: the machine's file name
  std::string title;
  std::string group;  // the machine's folder
  uint16_t flags = 0;
};

// The player state as the client keeps it (message 8032's fields).
struct PlayerState {
  uint16_t forcedOutcomes = 0;
  uint32_t altBankrollLow = 0, altBankrollHigh = 0;
  uint32_t receivedBankrollLow = 0, receivedBankrollHigh = 0;
  uint16_t lastMachineId = 0;
  uint16_t optionBits = 7;
  uint16_t optionChoice = 1;
  uint16_t optionFlagA = 0;
  bool optionFlagB = false;
  int16_t clientValueA = 0, clientValueB = 0;
  uint16_t optionFlagC = 0;
  uint8_t displayLetter = 0;  // the art variant the player asked for (0: automatic)
};

// The machine on screen: the client's copy of its layout message (the
// decoded block, owned) and the catalogue row it came from.
struct ClientLayout {
  ClientLayout() = default;
  ClientLayout(ClientLayout const&) = delete;
  ClientLayout& operator=(ClientLayout const&) = delete;
  ~ClientLayout();
  MachineLayout* record = nullptr;
};

// Field mask bits of message 8032.
enum StateBit : uint32_t {
  psForcedOutcomes = 1u << 0, psCoinValue = 1u << 1, psCredits = 1u << 2, psBankroll = 1u << 3,
  psLastMachine = 1u << 4, psDisplaySize = 1u << 5, psOptionBits = 1u << 6, psOptionChoice = 1u << 7,
  psOptionFlagA = 1u << 8, psOptionFlagB = 1u << 9, psLinesBet = 1u << 10, psBetPerLine = 1u << 11,
  psClientValueA = 1u << 12, psClientValueB = 1u << 13, psOptionFlagC = 1u << 14,
  psHasValues = 1u << 30, psRequest = 1u << 31,
};
inline constexpr uint32_t kFullStateRequest = 0x8000FFFF;
inline constexpr uint32_t kNavigationStateRequest = 0x8000FFEF;
// The credits and the bankroll of the wallet the server plays from.
inline constexpr uint32_t kWalletRequest = psRequest | psCredits | psBankroll;

// Spin records waiting for the script; a server that sends more than this
// ahead breaks the protocol.
inline constexpr std::size_t kMaxQueuedSpinRecords = 1000;

struct ClientModule {
  CSlotClient* client = nullptr;
  uint32_t clientFlags = 0;
  uint32_t sessionFlags = 0;
  ProductProfile profile;

  bool haveCatalogue = false;
  std::vector<CatalogRow> catalogue;
  int currentMachine = -1;  // index into the catalogue
  bool favouritesOnly = false;
  std::string machineDir;  // the current machine's group, relative to the data roots
  // The copies of the data folder on the discs in the machine's drives,
  // looked for at the first file missing from the data roots.
  std::optional<std::vector<std::string>> discDataRoots;

  PlayerState player;
  MachineVariables vars;
  std::unique_ptr<ClientLayout> layout;
  std::deque<SpinRecord> results;
  // The bonus choices (player commands 130-139) sent for the next play: the
  // server's model plays them once, and so does the client's evaluation.
  std::vector<std::vector<int32_t>> bonusCommands;
  uint32_t expectedSequence = 0;
  // The machine whose script did not load (0: none): a player state does not
  // choose it again, the machine dialog opens instead.
  uint32_t machineWithoutScript = 0;
  // What the player builds up on the machine's model from play to play
  // (8016's bonus meter) as the server keeps it: one value for each wallet
  // (forced outcomes or not) and coin value, from the machine's set-up on.
  // An evaluation's value waits for its play's record to be taken.
  std::map<std::pair<bool, uint32_t>, std::array<uint32_t, 2>> carriedValues;
  std::optional<std::array<uint32_t, 2>> evaluatedCarriedValue;
  // The free spins the player has earned on the machines whose client plays
  // them, counted as the server counts them: by wallet (forced outcomes or
  // not) and machine, kept from machine to machine for the session, as the
  // server keeps them for the player it holds. An evaluation's count waits
  // for its play's record to be taken.
  std::unique_ptr<reelhostNS::EarnedFreeSpins> earnedFreeSpins[2];  // [1]: forced outcomes
  std::unique_ptr<reelhostNS::EarnedFreeSpins> evaluatedEarnedFreeSpins;
  // The progressive jackpot the server paid for the current machine since
  // the last play was sent (cents), none until its message arrives.
  std::optional<uint32_t> jackpotPaidCents;

  std::unique_ptr<qSh::qRandom> random;
  std::unique_ptr<FrameworkScriptTimers> scriptTimers;
  std::unique_ptr<ScriptRuntime> script;
  std::vector<std::string> scriptTrace;  // the latest trace lines of the script, newest last
  uint32_t scriptTracesLogged = 0;       // trace lines of the session written to the log

  // The requested and the current art variant letter (the current one is a
  // machine variable).
  char requestedLetter = 0;
  bool letterChosen = false;
  // The screen objects that the script named, through its art-switch
  // native, as its buttons to the larger and to the smaller art (0: none).
  // They stay named across machines: every machine's script names its own.
  int16_t largerArtButton = 0;
  int16_t smallerArtButton = 0;
};

ClientModule& clientModule();
void resetClientModule();

inline CatalogRow const* currentMachineRow() {
  ClientModule& m = clientModule();
  return m.currentMachine >= 0 && m.currentMachine < int(m.catalogue.size()) ? &m.catalogue[m.currentMachine] : nullptr;
}
CatalogRow const* findCatalogRow(uint32_t machineId);
char currentArtLetter();

}  // namespace reelfaceNS
