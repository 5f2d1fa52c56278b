#pragma once
// The game server's record of one player: money (the bankroll in cents and
// the credit meter of the current machine, whose value is part of the
// bankroll), the coin value, the client's settings, and the record's place
// in the player database file.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "messageRecords.h"
#include "playerDatabase.h"

class Connection3;

namespace reelhostNS {

class PlayerRegistry;
class SlotsMachine;
struct SlotsGroup;

// What a play won, as the payment sees it.
struct PlayResult {
  uint32_t win = 0;  // credits
  bool topAward = false;
  bool playedFreeSpins = false;
  bool progressiveHit = false;
  uint32_t progressiveAmount = 0;  // cents
};


class SlotsPlayer {
 public:
  // Loads the stored record of the name from database (which may be null:
  // nothing is then loaded or saved). The key is the screen name by which
  // the user is found.
  SlotsPlayer(std::string name, PlayerDatabaseFile const* database);
  SlotsPlayer(std::string name, std::string key, PlayerDatabaseFile const* database);
  SlotsPlayer(SlotsPlayer const&) = delete;
  SlotsPlayer& operator=(SlotsPlayer const&) = delete;
  // Saves the record.
  virtual ~SlotsPlayer();

  std::string const& userName() const { return userName_; }

  void setDefaults();
  bool load();
  bool save();
  // Saves when money or settings changed since the last save. The server
  // calls it once a second, so a crash loses at most the last second.
  bool saveIfChanged();

  // Credits the bankroll cannot cover, and negative credits, are refused.
  bool setCredits(int32_t n);
  // credits += n, the bankroll moving by n x coinValue with them. Refused
  // (false, nothing changes) when credits or the bankroll would go below 0
  // or the credits would leave the 32-bit range.
  bool adjustCredits(int64_t n);
  // The bankroll grows by amount cents (never below 0); credits unchanged.
  void addToBankroll(int64_t amount);
  // Replaces one half of the bankroll, as the client's state message does.
  void setBankrollHalves(uint32_t low, uint32_t high);
  // Only the coin values a stored record may hold are accepted.
  bool setCoinValue(uint32_t value);
  static bool isValidCoinValue(uint32_t value);

  // Whether the player can pay a bet of that many credits.
  bool canPay(int64_t credits) const;

  uint32_t bankrollLow() const;
  uint32_t bankrollHigh() const;

  // The game fields, with the defaults of a new player.
  int64_t bankroll = 2'500'000;  // cents
  int32_t credits = 400;
  uint32_t coinValue = 100;       // cents per credit
  uint32_t spinCount = 1;
  uint32_t lastMachineId = 0;
  uint32_t displaySize = 0;
  uint16_t optionBits = 7;
  uint16_t optionChoice = 1;
  bool forcedOutcomes = false;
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
  // Empties the queue and draws, queues and sends count records.
  void refillSpinQueue(int count);
  // One play command: keeps the queue one ahead, takes the oldest record,
  // checks and debits the bet, evaluates and pays. Nothing when the player
  // has no machine or the bet is refused.
  std::optional<PlayResult> play(const int32_t* args, int count);
  // The same, and on a progressive hit the news to the winner and to every
  // other player at the same model.
  void playAndAnnounce(PlayerRegistry& registry, const int32_t* args, int count);
  // Sends a message to the player's connection; false without one.
  bool send(int id, void* record);

  // Marks the record as needing a save (settings changed by a message).
  void markChanged() { changed_ = true; }

  // The user part: who the player is, where its messages go, and its
  // login state (flag bits below).
  std::string key;
  std::string normalizedKey;  // set by the registry
  Connection3* connection = nullptr;
  unsigned long routingId = 0;
  SlotsGroup* group = nullptr;
  uint32_t flags = 0;
  uint32_t deadline = 0;  // ms of the millisecond clock; 0 = none
  std::string address;
  std::string seatWithUserName;
  std::string seatWithGroupName;
  std::string lobbyGroupName;

  static constexpr uint32_t kPingPending = 0x1;
  static constexpr uint32_t kAwaitingSeatInfo = 0x2;
  static constexpr uint32_t kAwaitingUser = 0x4;
  static constexpr uint32_t kAwaitingDatabase = 0x8;
  static constexpr uint32_t kDisconnectPending = 0x10;
  static constexpr uint32_t kSquelched = 0x20;
  static constexpr uint32_t kHostRights = 0x40;
  static constexpr uint32_t kProxy = 0x20000000;
  static constexpr uint32_t kLoggedIn = 0x80000000;
  static constexpr uint32_t kNotReadyMask = 0x2000001E;
  bool isReady() const { return (flags & kNotReadyMask) == 0; }

 protected:
  // The id of the machine in use, stored with the record.
  uint32_t currentMachineId() const;

 private:
  // Guests and the placeholder users made for refused connections have no
  // lasting identity: their records are neither loaded nor stored.
  bool hasStoredRecord() const;
  void apply(StoredPlayer const& stored);
  bool takeOldestSpinRecord(SpinRecord& out);
  StoredPlayer toStored() const;

  std::string userName_;
  PlayerDatabaseFile const* database_;
  bool changed_ = false;
};

}  // namespace reelhostNS
