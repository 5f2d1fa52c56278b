#pragma once
// The member table of the group 8 video machines: reels, pay lines, coded
// pay rows and the way each member scans them, whether the client plays its
// free spins, and the layout values. Data only; the rules that run it live in
// groupEightRules.h.

#include <cstdint>
#include <span>

#include "videoLines.h"

namespace reelhostNS::groupEight {

using video::CodedPayRow;
using video::kAnySymbol;
using video::Payline;

// How a member scans its pay rows on a line.
enum class Scan : uint8_t {
  leftToRight,     // rows in order, masks against reels 1-5
  bothWaysFirst,   // each row left to right, then reversed; the first match decides
  bothWaysBoth,    // a left and a reversed scan, each paying its own first match
};

// The presentation values that differ between members.
struct LayoutValues {
  int16_t pictures, buttons, texts, numbers;
  int16_t reelKind, reelIndex, depth;
  int16_t windowWidth[3], windowHeight[3];
  int16_t stopHeight[3];
};

struct MemberSpec {
  uint32_t id;
  std::span<const Payline> lines;
  uint16_t lengths[video::kReels];
  uint16_t stride;  // the longest reel
  Scan scan;
  std::span<const CodedPayRow> pays;
  // The client plays this member's free spins with play word 4; the server
  // keeps the count the evaluations earn.
  bool freeSpinWord;
  uint32_t wild;  // the symbol that stands in for others in their rows (0 for none)
  // The stop by whose number the designer sets the return: a symbol that no
  // pay row and no feature names, or else the member's cheapest symbol.
  uint32_t fillerSymbol;
  LayoutValues layout;
  // The last rows of `pays` that only the member's free spins scan.
  uint8_t freeSpinOnlyRows = 0;

  uint16_t maxBet() const { return static_cast<uint16_t>(lines.size() * (lines.size() == 25 ? 10 : 5)); }
  // The rows a spin scans: all of them in a free spin, else all but the
  // free spins' own.
  std::span<const CodedPayRow> rowsFor(bool freeSpin) const {
    return freeSpin ? pays : pays.first(pays.size() - freeSpinOnlyRows);
  }
};

const MemberSpec* findMember(uint32_t id);
std::span<const MemberSpec> members();

constexpr int kRandoms = 20;
constexpr int kSpinRandoms = 15;
constexpr int kLongestReel = 184;

}  // namespace reelhostNS::groupEight
