#pragma once
// The game server's record of one player: money (the bankroll in cents and
// the credit meter of the current machine, whose value is part of the
// bankroll), the coin value, the client's settings, and the record's place
// in the player database file.

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "earnedFreeSpins.h"
#include "messageRecords.h"
#include "orderedPointerSet.h"
#include "playerDatabase.h"
#include "serverLists.h"

class Connection3;

namespace reelhostNS {

class PlayerRegistry;
class SlotsMachine;
class SlotsGroup;

// What a play won, as the payment sees it.
struct PlayResult {
  uint32_t win = 0;  // credits
  bool topAward = false;
  bool playedFreeSpins = false;
  bool progressiveHit = false;
  uint32_t progressiveAmount = 0;  // cents
  bool freeSpin = false;  // an earned free spin the client played: nothing debited
  // Cents per credit of the win: an earned free spin's win is worth the coin
  // value of the play that earned it; 0 is the coin value in force.
  uint32_t coinValue = 0;
};


// The user record of the server library: the user name is the name the
// record is stored under, the second name the screen name by which the user
// is found (empty for guests and placeholders).
class SlotsPlayer : public VurozirIvo::userQueue {
 public:
  // Loads the stored record of the name from database (which may be null:
  // nothing is then loaded or saved). A user prepared for a later login has
  // no connection yet.
  SlotsPlayer(std::string name, PlayerDatabaseFile* database);
  SlotsPlayer(std::string name, std::string screenName, PlayerDatabaseFile* database,
              Connection3* connection = nullptr, unsigned long routingId = 0,
              VurozirIvo::userMessageListener* listener = nullptr);
  // Saves the record.
  ~SlotsPlayer() override;

  // The group the user is in, or null.
  SlotsGroup* group() const;

  void setDefaults();
  bool load();
  bool save();
  // Saves when money or settings changed since the last save. The server
  // calls it once a second, so a crash loses at most the last second.
  bool saveIfChanged();
  // The record a save would write, when money or settings changed since
  // the last save; the server writes many in one file write and then
  // calls markSaved on each.
  std::optional<StoredPlayer> changedRecord() const;
  void markSaved() { changed_ = false; }

  // Credits the bankroll cannot cover, and negative credits, are refused.
  bool setCredits(int32_t n);
  // credits += n, the bankroll moving by n x coinValue with them. Refused
  // (false, nothing changes) when credits or the bankroll would go below 0
  // or the credits would leave the 32-bit range.
  bool adjustCredits(int64_t n);
  // The bankroll grows by amount cents (never below 0); credits unchanged.
  void addToBankroll(int64_t amount);
  // Replaces the bankroll from its two stored halves.
  void setBankrollHalves(uint32_t low, uint32_t high);
  // Only the coin values a stored record may hold are accepted. What the
  // machine carries from spin to spin stays with the coin value it was
  // built at (see carried_).
  bool setCoinValue(uint32_t value);
  static bool isValidCoinValue(uint32_t value);

  // Whether the player can pay a bet of that many credits.
  bool canPay(int64_t credits) const;

  uint32_t bankrollLow() const;
  uint32_t bankrollHigh() const;

  // The forced-outcome switch is the player's high-pay practice mode: while
  // it is on, bankroll and credits are a session wallet that starts at the
  // defaults, is never stored and never reaches the real money, which waits
  // untouched until the switch goes off again.
  void setForcedOutcomes(bool on);
  // The real money, whichever wallet is in play.
  int64_t realBankroll() const { return forcedOutcomes ? otherWallet_.bankroll : bankroll; }
  int32_t realCredits() const { return forcedOutcomes ? otherWallet_.credits : credits; }
  // The session wallet, whichever wallet is in play.
  int64_t practiceBankroll() const { return forcedOutcomes ? bankroll : otherWallet_.bankroll; }

  // The game fields, with the defaults of a new player. bankroll and
  // credits are the wallet in play (see setForcedOutcomes).
  static constexpr int64_t kDefaultBankroll = 2'500'000;  // cents
  static constexpr int32_t kDefaultCredits = 400;
  int64_t bankroll = kDefaultBankroll;
  int32_t credits = kDefaultCredits;
  uint32_t coinValue = 100;       // cents per credit
  uint32_t spinCount = 1;
  uint32_t lastMachineId = 0;
  uint32_t displaySize = 0;
  uint16_t optionBits = 7;
  uint16_t optionChoice = 1;
  bool forcedOutcomes = false;  // changed through setForcedOutcomes
  bool optionFlagC = true;
  bool optionFlagA = true;
  bool optionFlagB = false;
  uint32_t linesBet = 1;
  uint32_t betPerLineSetting = 1;
  uint32_t clientValueA = 0;
  uint32_t clientValueB = 0;

  // The machine and the spin records sent ahead of play.
  std::unique_ptr<SlotsMachine> currentMachine;
  uint32_t spinSequence = 0;
  std::deque<SpinRecord> spinQueue;

  // Replaces the machine by a new object of the model.
  void createMachine(uint32_t machineId);
  // Draws a record with the machine, stamps and queues a copy; the caller
  // sends it and frees it with qMemory::free. Null without memory.
  SpinRecord* queueSpinRecord();
  void drawAndSendSpinRecord();
  // Sends the player a queue of at least count records for the machine and
  // mode in play. Real-money records already shown for this machine (and
  // reel set) are never thrown away: they are sent again, with new
  // sequence numbers, ahead of fresh ones. So no selection, reel-set
  // command, switch toggle or redraw request lets a client pass over a
  // record it has seen.
  void refillSpinQueue(int count);
  // Whether the queue was drawn for another machine, reel set or mode
  // than the one in play (the redraw command redraws only then).
  bool queueIsStale() const;
  // The reel set in play; the machine's reelSetCount bounds it.
  int reelSet = 0;
  // Free spins earned on the models whose client plays them, on the wallet
  // in play (the other wallet keeps its own); kept across machine
  // selections, like the queues of records they will play.
  EarnedFreeSpins earnedFreeSpins;
  // One play command: checks the bet, keeps the queue one ahead, takes the
  // oldest record, debits the bet, evaluates and pays. On a model whose
  // client plays its free spins, a play with word 4 non-zero is a free spin
  // at the bet that earned it while the player has one earned, and an
  // ordinary play otherwise. A refused play
  // (no machine, a bet it may not make, a queue drawn for another machine
  // or mode) changes nothing at all: the queue stays as it was, so a
  // client cannot pass over a record it has seen without paying for it.
  std::optional<PlayResult> play(const int32_t* args, int count);
  // Model 7001's preset spin: the queue emptied, the preset record for the
  // argument queued and sent, then nine drawn ones. Nothing for another model.
  void queuePresetSpin(int32_t argument);
  // The same, and on a progressive hit the news to the winner and to every
  // other player at the same model.
  void playAndAnnounce(PlayerRegistry& registry, const int32_t* args, int count);
  // Sends a message to the player's connection; false without one.
  bool send(int id, void* record);

  // Marks the record as needing a save (settings changed by a message).
  void markChanged();
  // The set the player enters whenever its record changes, so that the
  // heartbeat finds the changed records without reading every player's.
  void reportChangesTo(VurozirIvo::orderedPointerSet<SlotsPlayer>* changed) { changes_ = changed; }

  // The login state beside the user record (flag bits below).
  std::string address;
  std::string seatWithUserName;
  std::string seatWithGroupName;
  std::string lobbyGroupName;
  bool refused = false;  // refused by the server, waiting to be dropped
  // Whether the stored record of the name was refused when it loaded: the
  // session must not play on in its place.
  bool storedRecordRefused() const { return recordRefused_; }
  // A player that logged in under a name and is neither refused, nor a
  // proxy's own route, nor being dropped: only such a player's commands
  // reach a machine, a wallet or a shared meter.
  bool isPlaying() const {
    return !userName().empty() && !refused && !(flags & (kProxy | kDisconnectPending));
  }

  static constexpr uint32_t kPingPending = 0x1;
  static constexpr uint32_t kAwaitingSeatInfo = 0x2;
  static constexpr uint32_t kAwaitingUser = 0x4;
  static constexpr uint32_t kAwaitingDatabase = 0x8;
  static constexpr uint32_t kDisconnectPending = 0x10;
  static constexpr uint32_t kSquelched = 0x20;
  static constexpr uint32_t kHostRights = 0x40;
  static constexpr uint32_t kLobbyServer = 0x10000000;  // the lobby server's own connection
  static constexpr uint32_t kProxy = 0x20000000;
  static constexpr uint32_t kLoggedIn = 0x80000000;
  static constexpr uint32_t kNotReadyMask = 0x3000001E;
  bool isReady() const { return (flags & kNotReadyMask) == 0; }

 protected:
  // The id of the machine in use, stored with the record.
  uint32_t currentMachineId() const;

 private:
  // Guests and the placeholder users made for refused connections have no
  // lasting identity: their records are neither loaded nor stored.
  bool hasStoredRecord() const;
  static bool moneyIsExact(PlayerValues const& values);
  void apply(StoredPlayer const& stored);
  bool takeOldestSpinRecord(SpinRecord& out);
  StoredPlayer toStored() const;

  struct Wallet {
    int64_t bankroll = kDefaultBankroll;
    int32_t credits = kDefaultCredits;
    EarnedFreeSpins earned;
  };
  // What the machine carries from spin to spin is worth credits at one
  // coin value on one wallet: it is set aside under that key when either
  // changes, and taken back when they come back.
  struct ValueKey {
    bool forced = false;
    uint32_t coinValue = 0;
    auto operator<=>(ValueKey const&) const = default;
  };
  void switchCarriedValue(ValueKey to);
  // What the records of a queue were drawn for.
  struct QueueKey {
    uint32_t machineId = 0;
    int reelSet = 0;
    bool forced = false;
    auto operator<=>(QueueKey const&) const = default;
  };
  QueueKey keyInPlay() const;

  PlayerDatabaseFile* database_;
  bool changed_ = false;
  VurozirIvo::orderedPointerSet<SlotsPlayer>* changes_ = nullptr;
  bool recordRefused_ = false;  // its stored record was refused: never stored over
  Wallet otherWallet_;  // the wallet not in play
  QueueKey queueKey_;   // what spinQueue was drawn for
  // Real-money queues of the machines the player left, by machine and reel
  // set; bounded by the number of models and their reel sets.
  std::map<QueueKey, std::deque<SpinRecord>> parkedQueues_;
  // The current machine's carried values of the other coin values and
  // wallets; bounded by the coin values times two, emptied with a new machine.
  std::map<ValueKey, std::array<uint32_t, 2>> carried_;
};

}  // namespace reelhostNS
