#pragma once
// The five-reel video machines of group 4: what each member states (bets,
// lines, top values, its feature routines and presentation) and the tables
// that the reel designer writes for it (strips, line pay tables, line-bonus
// tables and the win combinations its forced outcomes come from).
//
// Evaluation is a pure function of the window, the bet and the record's
// random values, so the return tools and the tests run the server's code.

#include <cstdint>
#include <span>

#include "SlotsMachine.h"
#include "videoLines.h"

namespace reelhostNS::groupFour {

constexpr int kRandoms = 20;

// A row of a line-bonus table: the combination, the number of its bonus
// symbols and its prizes; a doubling bonus keeps its multiplier in prize[0].
struct LineBonusRow {
  uint32_t mask[video::kReels];
  uint32_t count;
  uint32_t prize[4];
};

// A row of a wild pay table describes its combination for the client: the
// reel (1-5) of its first wild and the number of wilds plus one, or 0 and 1
// in a combination of one symbol only (five wilds included). Its pay already
// includes the wilds.
struct WildDetail {
  uint32_t firstWildReel;
  uint32_t wildFactor;
};

// What the reel designer writes for a model (groupFourData.cpp).
struct DesignedTables {
  uint32_t id;
  uint32_t lengths[video::kReels];
  uint32_t stride;
  const ReelStop* strips;
  std::span<const video::LinePayRow> pays;
  std::span<const video::LinePayRow> secondPays;  // searched when the first pays nothing
  std::span<const WildDetail> wildDetails;        // one per row of the second table
  std::span<const LineBonusRow> lineBonuses;
  std::span<const WinCombo> combos;
};

std::span<const DesignedTables> designedTables();
const DesignedTables* designedTablesOf(uint32_t id);

// What a feature routine reads of the spin being evaluated.
struct Spin {
  const video::Window& window;
  const uint32_t* randoms;  // the record's kRandoms values
  const DesignedTables& tables;
  uint32_t bet;  // the total bet, betPerLine x linesPlayed
  uint32_t totalBet() const { return bet; }
};

// A line routine returns the reels (bit i for reel i) whose symbols started
// the model's line bonus on the line, 0 when it did not start; no later line
// is looked at once it has.
using LineRoutine = unsigned (*)(const Spin& spin, const video::LineSymbols& line, EvaluationContext& context);
using SpinRoutine = void (*)(const Spin& spin, EvaluationContext& context);

struct Features {
  LineRoutine onEmptyLine = nullptr;  // a line that pays nothing from the tables
  LineRoutine onAnyLine = nullptr;    // every line, whatever it pays
  SpinRoutine afterLines = nullptr;   // scatters and bonuses
};

struct Presentation {
  int16_t reelKind;
  int16_t reelIndex;
  int16_t stopHeights[3];
  int16_t windowWidths[3];
  int16_t windowHeights[3];
  int16_t symbolPictures;
};

struct Member {
  uint32_t id;
  uint16_t maxBet;
  uint16_t lineCount;
  uint32_t comboSymbolMask;
  uint32_t topPay;        // the top value of the first pay table, 0 for none
  uint32_t secondTopPay;  // the top value of the second pay table, 0 for none
  Presentation presentation;
};

std::span<const Member> members();
const Member* findMember(uint32_t id);

// The feature routines of a model (groupFourFeatures.cpp).
Features featuresOf(uint32_t id);

// Pays the bonus win the client reports (requestBonus) into featureValue:
// only on a spin whose window shows the bonus symbol on reels 1, 3 and 5,
// and never more than the bonus game's largest prize (kReportedBonusLimit
// times the total bet). A bonus paid frames the bonus symbols of those reels
// (featureCells).
constexpr uint32_t kReportedBonusLimit = 25;
void payReportedBonus(const video::Window& window, uint32_t bonusSymbol, EvaluationContext& context);

// The layout record of a model (freeMachineLayout releases it).
MachineLayout* buildLayout(const SlotsMachine& machine, const Member& member);

// The member's pay lines: the first lineCount of the standard nine.
std::span<const video::Payline> linesOf(const Member& member);

// Pays the lines and runs the features: totalWin, topAwardHit, lineWins and
// the feature fields of `context` (the cells of the features won off the
// lines among them), from its betPerLine and linesPlayed.
void evaluateSpin(const Member& member, const DesignedTables& tables, const video::Window& window,
                  const uint32_t* randoms, EvaluationContext& context);

}  // namespace reelhostNS::groupFour
