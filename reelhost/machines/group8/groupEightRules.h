#pragma once
// The rules of the group 8 video machines as pure functions of the symbol
// window, the bet, the record's random values and the player's bonus
// choices: the three line scans, the line loop, the half-word random stream
// and each member's line bonuses and features. The server's models, the reel
// designer and the return tables all call these.

#include <array>
#include <cstdint>
#include <optional>

#include "groupEightTables.h"

namespace reelhostNS::groupEight {

using video::LineSymbols;
using video::Window;
using Randoms = std::array<uint32_t, kRandoms>;

using video::Bet;

// The choices a player sends for the interactive bonuses (play commands
// 130-139). They belong to the player and serve that player's next
// evaluation only.
struct BonusChoices {
  uint32_t ladderChoices[8] = {};
  int32_t ladderChoiceCount = 0;
  uint32_t pickSum = 0;
  int32_t pickCount = 0;
  uint32_t pickSlots[7] = {};
  int32_t prizeSlots[8] = {};
  int32_t bonusChoice = 0;
};

// What a member keeps for its player from one spin to the next: 8016's
// bonus meter. It lives in the player's own model object, so another
// player's spins and selections never reach it; the player's own selection
// of the model starts it afresh.
struct PlayerState {
  uint32_t bonusMeterCredits = 0;  // credits bet not yet counted (0-24)
  uint32_t bonusMeterCount = 0;    // units of 25 credits
};

// Applies one bonus command of the member (w[0] the code 130-139) to the
// choices; a code of another member, or a value outside its limits, changes
// nothing.
void applyBonusCommand(uint32_t memberId, const int32_t* words, int count, BonusChoices& choices);

constexpr int kMaxLines = 25;

struct SpinResult {
  uint32_t totalWin = 0;
  // The part of totalWin that the pay rows alone pay (pay x bet per line on
  // every line), which the return tables integrate exactly.
  uint32_t rowPay = 0;
  uint32_t lineWins[kMaxLines] = {};
  uint8_t lineCodes[kMaxLines] = {};  // the matched row's code (+5 reversed), 0 for none
  // Of each paying line: the reels (bit r) whose cells paid. The matched
  // rows name them; a member whose line pays from a run of its own names
  // the run's cells.
  uint8_t lineReels[kMaxLines] = {};
  uint32_t featureValue = 0;
  uint32_t featureCount = 0;
  uint32_t bonusWin = 0;
  uint32_t freeSpinsWon = 0;  // free spins this evaluation earns (client-played members)
  uint16_t featureCells = 0;  // the cells that paid or won a feature off the lines (EvaluationContext's)
  // Evaluated in the member's free-spin form (other symbols or rows), so
  // rowPay is not what the ordinary rows pay.
  bool freeSpinForm = false;
  bool choicesUsed = false;   // the player's bonus choices entered the win
  // A bonus paid as units x a value that the record's random values alone
  // decide (8019's ladder: M units; 8025's slot bonus: one a line): the
  // units the lines make due counted line by line, the units the evaluation
  // paid, and what it paid. The return tables integrate the first exactly at
  // the value's mean, as they do the rows.
  uint32_t unitsByLine = 0;
  uint32_t unitsPaid = 0;
  uint32_t unitWin = 0;
};

// The match of a line: the row (null for none), whether it matched reversed.
struct LineMatch {
  const CodedPayRow* row = nullptr;
  bool reversed = false;
  uint32_t code() const { return row ? row->code + (reversed ? 5 : 0) : 0; }
};

bool rowMatches(const CodedPayRow& row, const LineSymbols& line, bool reversed);
// The units of the member's unit-paid bonus that a line's match makes due
// (0 for a member without one).
uint32_t bonusUnitsOf(const MemberSpec& member, const LineMatch& match);

// The first row by the member's scan (the left scan of bothWaysBoth).
LineMatch firstMatch(std::span<const CodedPayRow> rows, Scan scan, const LineSymbols& line);
// The reversed scan of bothWaysBoth: the first row matching reversed.
LineMatch firstReversedMatch(std::span<const CodedPayRow> rows, const LineSymbols& line);

// The record's twenty values as forty 16-bit halves, low half first. A draw
// answers the next half modulo n and advances. Past the fortieth half every
// draw answers 0, so a redraw loop that stops at a non-zero entry ends.
class HalfRandomStream {
 public:
  explicit HalfRandomStream(const Randoms& randoms) : randoms_(randoms) {}
  // n < 1 answers 0 without advancing.
  uint32_t next(uint32_t n);
  int used() const { return next_; }
  static constexpr int kHalves = 2 * kRandoms;

 private:
  const Randoms& randoms_;
  int next_ = 0;
};

// Cells of the window that equal the value; reels (0-4) whose rows show it.
int cellCount(const Window& window, uint32_t value);
int reelsShowing(const Window& window, uint32_t value);
// Reels with a cell that shares a bit with the mask.
int reelsCarrying(const Window& window, uint32_t mask);
bool reelShows(const Window& window, int reel, uint32_t value);
// The cells of the reels of reelBits (bit i for reel i) that equal the value,
// bit 3 x reel + row as SpinResult::featureCells.
using video::cellsShowing;
// The length of the line run of the value: reels 1-3 (then 4, 5) equal it,
// or else reels 5-3 (then 2, 1); 0 for none. The run's reels (bit r for
// reel r) are added to reels, when given.
int lineRun(const LineSymbols& line, uint32_t value, uint8_t* reels = nullptr);

// One evaluation of the member: lines 1 to bet.lines (never beyond its set),
// then its features. freeSpinWord is play word 4 of a free spin that the
// client plays with an earned spin (0 for any other play). The player's
// state, when given, is read and kept; without it the spin starts from
// none.
SpinResult evaluateSpin(const MemberSpec& member, const Window& window, Bet bet, const Randoms& randoms,
                        const BonusChoices& choices, int32_t freeSpinWord = 0, PlayerState* state = nullptr);

// What a symbol counts as in a positive free spin of a member whose free
// spins count some symbols as others; none for a member without that form.
std::optional<uint32_t> freeSpinSymbol(uint32_t memberId, uint32_t symbol);

// The choices that pay the most for this record: what a client that knows
// every rule and every record makes of the member's bonus commands.
BonusChoices bestChoices(const MemberSpec& member, const Randoms& randoms);

// --- Bonus values (credits at the given bet) ---
// Routines taking Randoms& replace the values they use by their results, as
// the member's later features of the same spin read them.

// 8001: the digits bonus (x bet per line), the pick game (x total bet), a
// pick's value, and the bonus of 32 (credits).
uint32_t digits8001(Randoms& r);
uint32_t pickGame8001(Randoms& r);
uint32_t pickValue8001(uint32_t x);
uint32_t bonusOf32For8001(Randoms& r, uint32_t totalBet);
// 8002: the climb of n = 3-5 (credits) and the prize a pick line offers (x bet per line).
uint32_t climb8002(Randoms& r, uint32_t n, uint32_t betPerLine);
uint32_t prizePick8002(uint32_t code, uint32_t x);
// 8003: the pick bonus (x total bet).
uint32_t pickBonus8003(const Randoms& r);
// 8004: the digits bonus and the tree bonus of n = 3-5 (x bet per line);
// the tree replaces randoms[3] to randoms[7] by its groups, board and tiles.
uint32_t digits8004(const Randoms& r);
uint32_t treeBonus8004(Randoms& r, uint32_t n);
// 8005: the multiplier of the lines of kinds 2 and 3, and what a free spin
// pays by the reels carrying each symbol (x bet per line).
uint32_t lineMultiplier8005(const Randoms& r);
uint32_t freeSpinPay8005(const Window& window);
// 8007: the line bonus and the scatter (x bet per line).
uint32_t lineBonus8007(const Randoms& r);
uint32_t scatter8007(const Randoms& r);
// 8016: the pick of the scatter runs for n = 3-5 reels (x total bet).
uint32_t scatterPick8016(uint32_t n, uint32_t x);
// 8017: the box bonus of n = 3-5 (x bet per line) and the two scatters of n
// reels (x total bet).
uint32_t boxBonus8017(const Randoms& r, uint32_t n);
uint32_t scatterOf128For8017(const Randoms& r, int n);
uint32_t scatterOf1024For8017(const Randoms& r, int n);
// 8018: the path bonus (x total bet).
uint32_t path8018(const Randoms& r);
// 8020: the line multiplier and the pick bonus of the mix with `fours`
// symbols 0x4 (x bet per line).
uint32_t lineMultiplier8020(const Randoms& r);
uint32_t pickBonus8020(const Randoms& r, uint32_t fours);
// 8008: the runs of 64 (of the length) and of 8 at occurrence k, and of 16 (x bet per line).
uint32_t runOf64For8008(const Randoms& r, uint32_t k, int length);
uint32_t runOf8For8008(const Randoms& r, uint32_t k);
uint32_t runOf16For8008(const Randoms& r);
// 8010: the runs of 32 (of the length) and of 1 from the occurrence's value (x bet per line).
uint32_t runOf32For8010(uint32_t x, int length);
uint32_t runOf1For8010(uint32_t x);
// 8011: the bonus of three 0x400 (credits, whatever the bet).
uint32_t bonusOf400For8011(uint32_t x, uint32_t betPerLine);
// 8012: the games of the line runs of 1 and of 2 (x bet per line), from the stream.
uint32_t runOf1Game8012(HalfRandomStream& stream);
uint32_t runOf2Game8012(HalfRandomStream& stream, int length);
// 8013: the scatter picks (x total bet).
uint32_t scatterPicks8013(const Randoms& r);
// 8014: the games of 64 and of 128 (x bet per line).
uint32_t game64For8014(const Randoms& r);
uint32_t game128For8014(const Randoms& r);
// 8015: the path's value (x bet per line).
uint32_t path8015(const Randoms& r);

uint32_t lineBonus8027(const Randoms& r);  // x 60 x bet per line
uint32_t scatterPicks8027(const Randoms& r, int32_t choice, uint32_t totalBet);
uint32_t game16Of8030(HalfRandomStream& stream, uint32_t betPerLine);
// 8019: the ladder played with the player's choices (codes 131 climb, 132
// try; x M x bet per line), the eight choices that pay it the most for the
// record (their ladder value returned), and the scatter of three or more
// reels showing 4 (x total bet).
uint32_t ladder8019(const Randoms& r, std::span<const uint32_t> choices);
uint32_t bestLadder8019(const Randoms& r, uint32_t choices[8]);
uint32_t scatter8019(const Randoms& r);
uint32_t ladderUnits8019(const LineMatch& match);  // the match's part of M
// 8022: the multiplier feature (credits).
uint32_t multiplier8022(const Randoms& r, uint32_t totalBet);
// 8025: the line bonus (x bet per line), the slots' drawn limits and the
// slot bonus of the player's values (x bet per line).
uint32_t lineBonus8025(const Randoms& r);
void slotLimits8025(const Randoms& r, uint32_t limits[7]);
uint32_t slotBonus8025(const Randoms& r, const uint32_t slots[7]);
// The mean of the slot bonus at the best choices (every slot at its limit).
double meanBestSlotBonus8025();
// 8026: the line bonus and the prize slots of the player's values (x bet per line).
uint32_t lineBonus8026(const Randoms& r);
uint32_t prizeSlots8026(const int32_t slots[8]);
// 8021's staged pick bonus (x bet per line), drawn from the stream.
uint32_t stagedPicks8021(HalfRandomStream& stream);
// 8029's match game (x bet per line).
uint32_t matchGame8029(const Randoms& r);

}  // namespace reelhostNS::groupEight
