/*
 * Keeps one player's money and settings in memory and moves them to and from a database record.
 * Construction sets the defaults and loads over them; destruction saves. Money changes act on the
 * wallet in play and mark the record changed, while a save takes the real wallet, whichever is in
 * play. The practice switch works by swapping the two wallets.
 */
#include "slotsPlayer.h"

#include <limits>
#include <utility>

#include "SlotsMachine.h"
#include "bankroll.h"
#include "playerRegistry.h"
#include "serverLog.h"

namespace reelhostNS {

using VurozirIvo::serverLog;

namespace {

constexpr char kGuestPrefix[] = "Guest~";
constexpr char kPlaceholderName[] = "ploxe";

bool isDisplaySize(uint32_t value) {
  return value == 0 || value == 0x31 || value == 0x36 || value == 0x38;
}

}  // namespace

SlotsPlayer::SlotsPlayer(std::string name, PlayerDatabaseFile* database)
    : SlotsPlayer(name, name, database) {}

SlotsPlayer::SlotsPlayer(std::string name, std::string screenName, PlayerDatabaseFile* database,
                         Connection3* connection, unsigned long routingId,
                         VurozirIvo::userMessageListener* listener)
    : userQueue(std::move(screenName), connection, std::move(name), routingId, listener, ""),
      database_(database) {
  // Must come before load, which leaves a field as it is when no record is taken or the stored
  // value is out of range.
  setDefaults();
  load();
}

// The members still exist while this body runs, so the machine id can be read; save writes whether
// or not anything changed.
SlotsPlayer::~SlotsPlayer() { save(); }

SlotsGroup* SlotsPlayer::group() const { return static_cast<SlotsGroup*>(userQueue::group()); }

void SlotsPlayer::setDefaults() {
  bankroll = kDefaultBankroll;
  credits = kDefaultCredits;
  otherWallet_ = Wallet{};
  earnedFreeSpins = {};
  carried_.clear();
  coinValue = 100;
  spinCount = 1;
  lastMachineId = 0;
  displaySize = 0;
  optionBits = 7;
  optionChoice = 1;
  forcedOutcomes = false;
  optionFlagC = true;
  optionFlagA = true;
  optionFlagB = false;
  linesBet = 1;
  betPerLineSetting = 1;
  clientValueA = 0;
  clientValueB = 0;
}

bool SlotsPlayer::isValidCoinValue(uint32_t value) {
  switch (value) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 10:
    case 25: case 50: case 100: case 500: case 1000: case 2000: case 5000: case 10000:
      return true;
    default:
      return false;
  }
}

bool SlotsPlayer::hasStoredRecord() const {
  return database_ != nullptr && !recordRefused_ && PlayerDatabaseFile::isStorableName(userName()) &&
         userName().rfind(kGuestPrefix, 0) != 0 && userName() != kPlaceholderName;
}

// A stored amount is taken exactly or not at all: a bankroll the writer
// cannot have written (a high half without a low one, a low half beyond
// 10^9, a high half beyond what a message carries) or credits beyond the
// meter's 32-bit range mean the record is not what it seems. Any credits
// the server holds are taken back as it saved them (those the bankroll
// does not cover are dropped in apply).
bool SlotsPlayer::moneyIsExact(PlayerValues const& v) {
  uint32_t low = v[pvBankrollLow], high = v[pvBankrollHigh];
  bool bankrollExact = low <= kBankrollUnit && (high == 0 || low >= 1) &&
                       high <= uint32_t(std::numeric_limits<int32_t>::max());
  // This limit lets apply cast the credits to int32_t without getting a negative number.
  return bankrollExact && v[pvCredits] <= uint32_t(std::numeric_limits<int32_t>::max());
}

void SlotsPlayer::apply(StoredPlayer const& stored) {
  PlayerValues const& v = stored.values;
  setForcedOutcomes(false);  // the stored money is the real wallet
  bankroll = joinBankroll(v[pvBankrollLow], v[pvBankrollHigh]);
  credits = int32_t(v[pvCredits]);
  // An unlisted value keeps the present one. The coin value must be settled before the credit
  // check below: 400 credits need 40,000 cents at 100, but only 10,000 at 25.
  if (isValidCoinValue(v[pvCoinValue])) coinValue = v[pvCoinValue];
  if (v[pvMachineId] > 0) lastMachineId = v[pvMachineId];
  if (isDisplaySize(v[pvDisplaySize])) displaySize = v[pvDisplaySize];
  spinCount = v[pvSpinCount];
  if (v[pvOptionBits] <= 15) optionBits = uint16_t(v[pvOptionBits]);
  if (v[pvOptionChoice] <= 2) optionChoice = uint16_t(v[pvOptionChoice]);
  optionFlagA = v[pvOptionFlagA] != 0;
  optionFlagB = v[pvOptionFlagB] != 0;
  if (v[pvLinesBet] >= 1) linesBet = v[pvLinesBet];
  if (v[pvBetPerLine] >= 1) betPerLineSetting = v[pvBetPerLine];
  if (v[pvClientValueA] != 0) clientValueA = v[pvClientValueA];
  if (v[pvClientValueB] != 0) clientValueB = v[pvClientValueB];
  if (stored.hasOptionFlagC) optionFlagC = v[pvOptionFlagC] != 0;
  // Credits are part of the bankroll: credits it cannot cover are dropped.
  if (int64_t(credits) * coinValue > bankroll) credits = 0;
  // Comes last, because turning the switch on moves the amounts just read into otherWallet_ and
  // brings the practice wallet into play.
  setForcedOutcomes(v[pvForcedOutcomes] != 0);
}

void SlotsPlayer::setForcedOutcomes(bool on) {
  // Without this return, a repeated "on" would swap the real money back into play while the switch
  // still reads on.
  if (on == forcedOutcomes) return;
  // Must run before the switch changes, since it reads the key being left from the fields.
  switchCarriedValue({on, coinValue});
  std::swap(bankroll, otherWallet_.bankroll);
  std::swap(credits, otherWallet_.credits);
  std::swap(earnedFreeSpins, otherWallet_.earned);
  forcedOutcomes = on;
  markChanged();
}

// Sets the machine's carried pair aside under the key in play and gives it the pair kept for the
// new key, or zeros. With {3, 5} at 100 cents, a change to 25 stores {3, 5} and hands over {0, 0};
// going back to 100 restores {3, 5} and erases the entry, so the key in play has none.
void SlotsPlayer::switchCarriedValue(ValueKey to) {
  ValueKey from{forcedOutcomes, coinValue};
  if (!currentMachine || to == from) return;
  std::array<uint32_t, 2> current = currentMachine->carriedValue();
  if (current != std::array<uint32_t, 2>{}) carried_[from] = current;
  std::array<uint32_t, 2> next{};
  if (auto kept = carried_.find(to); kept != carried_.end()) {
    next = kept->second;
    carried_.erase(kept);
  }
  currentMachine->setCarriedValue(next);
}

StoredPlayer SlotsPlayer::toStored() const {
  StoredPlayer stored;
  stored.name = userName();
  // In practice mode this is the waiting real wallet. The switch is stored as well, so apply can
  // turn it on again.
  BankrollHalves halves = splitBankroll(realBankroll());
  PlayerValues& v = stored.values;
  v[pvBankrollLow] = halves.low;
  v[pvBankrollHigh] = halves.high;
  v[pvCredits] = uint32_t(realCredits());
  v[pvCoinValue] = coinValue;
  v[pvForcedOutcomes] = forcedOutcomes;
  v[pvMachineId] = currentMachineId();
  v[pvDisplaySize] = displaySize;
  v[pvSpinCount] = spinCount;
  v[pvOptionBits] = optionBits;
  v[pvOptionChoice] = optionChoice;
  v[pvOptionFlagA] = optionFlagA;
  v[pvOptionFlagB] = optionFlagB;
  v[pvLinesBet] = linesBet;
  v[pvBetPerLine] = betPerLineSetting;
  v[pvClientValueA] = clientValueA;
  v[pvClientValueB] = clientValueB;
  v[pvOptionFlagC] = optionFlagC;
  return stored;
}

bool SlotsPlayer::load() {
  if (!hasStoredRecord()) return false;
  std::optional<StoredPlayer> stored = database_->find(userName());
  if (!stored) return false;
  if (!moneyIsExact(stored->values)) {
    // The stored record stays as it is in the file for the operator; this
    // session runs on the defaults and is not stored over it.
    serverLog("ERROR: stored record of %s refused: bankroll %u/%u, credits %u", userName().c_str(),
              stored->values[pvBankrollHigh], stored->values[pvBankrollLow], stored->values[pvCredits]);
    // From here on hasStoredRecord is false, which stops save and changedRecord too.
    recordRefused_ = true;
    return false;
  }
  apply(*stored);
  return true;
}

bool SlotsPlayer::save() {
  if (!hasStoredRecord()) return false;
  if (!database_->store(toStored())) return false;
  // Cleared only after a successful store, so saveIfChanged tries a failed write again.
  changed_ = false;
  return true;
}

void SlotsPlayer::markChanged() {
  changed_ = true;
  if (changes_) changes_->insert(this);
}

bool SlotsPlayer::saveIfChanged() { return changed_ && save(); }

std::optional<StoredPlayer> SlotsPlayer::changedRecord() const {
  if (!changed_ || !hasStoredRecord()) return std::nullopt;
  return toStored();
}

bool SlotsPlayer::setCredits(int32_t n) {
  if (n < 0 || int64_t(n) * coinValue > bankroll) return false;
  credits = n;
  markChanged();
  return true;
}

// Moves both amounts together: a debit of 20 credits at 25 cents takes 400 credits to 380 and 500
// cents off the bankroll. A gain beyond the 32-bit meter is not refused: the credits stay put and
// its whole value goes to the bankroll.
bool SlotsPlayer::adjustCredits(int64_t n) {
  int64_t newCredits = int64_t(credits) + n;
  int64_t value = n * int64_t(coinValue);
  if (n < 0 && (newCredits < 0 || bankroll + value < 0)) return false;
  if (newCredits > std::numeric_limits<int32_t>::max()) {
    // The meter cannot show more: the win still belongs to the player.
    addToBankroll(value);
    return true;
  }
  credits = int32_t(newCredits);
  addCentsSaturating(bankroll, value);
  markChanged();
  return true;
}

void SlotsPlayer::addToBankroll(int64_t amount) {
  addCentsSaturating(bankroll, amount);
  if (bankroll < 0) bankroll = 0;
  markChanged();
}

void SlotsPlayer::setBankrollHalves(uint32_t low, uint32_t high) {
  bankroll = joinBankroll(low, high);
  markChanged();
}

bool SlotsPlayer::setCoinValue(uint32_t value) {
  if (!isValidCoinValue(value)) return false;
  switchCarriedValue({forcedOutcomes, value});
  coinValue = value;
  markChanged();
  return true;
}

// A coin value change leaves the credit count alone, so both limits matter: 400 credits at 10000
// with 2,500,000 cents allow a bet of 250 but not 251. Testing the credits first keeps the product
// within 64 bits.
bool SlotsPlayer::canPay(int64_t bet) const {
  return bet >= 0 && bet <= credits && bet * int64_t(coinValue) <= bankroll;
}

uint32_t SlotsPlayer::bankrollLow() const { return splitBankroll(bankroll).low; }
uint32_t SlotsPlayer::bankrollHigh() const { return splitBankroll(bankroll).high; }

}  // namespace reelhostNS
