#include "groupEightDesign.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

#include "groupEightReturns.h"
#include "videoStripDesign.h"

using namespace reelhostNS;
using namespace reelhostNS::groupEight;

namespace reelgen {
namespace {

// Stops per reel of every symbol but the filler, which takes the rest.
// Scatters, bonus and free-spin symbols keep their few stops whatever the
// filler takes.
struct Profile {
  uint32_t id;
  std::vector<SymbolStops> symbols;
  // The reel set of the free spins, when the member has one of its own,
  // placed with a fixed number of filler stops.
  std::vector<SymbolStops> freeSpinSymbols = {};
  int freeSpinFillerStops = 0;
  // A reel's own filler where the member's filler is busy there (0: the member's).
  std::array<uint32_t, video::kReels> fillers = {};
};

SymbolStops even(uint32_t symbol, int stops) { return {symbol, {stops, stops, stops, stops, stops}}; }

const std::vector<Profile>& profiles() {
  static const std::vector<Profile> list = {
      {8001, {even(0x200, 2), even(0x100, 2), even(0x80, 3), even(0x10, 3), even(0x8, 4), even(0x4, 4), even(0x2, 5),
              even(0x400, 2), {0x40, {2, 0, 2, 0, 2}}, {0x20, {0, 0, 2, 2, 2}}}},
      {8002, {even(0x80, 2), even(0x100, 3), even(0x40, 3), even(0x20, 3), even(0x10, 4), even(0x8, 4), even(0x4, 4),
              even(0x2, 5), even(0x400, 2), even(0x200, 2)}},
      {8003, {even(0x80, 2), even(0x40, 2), even(0x20, 3), even(0x10, 3), even(0x8, 3), even(0x4, 4), even(0x2, 3),
              even(0x200, 2), {0x100, {2, 2, 2, 0, 0}}}},
      // 8004's free spins play a set with more of 0x400, 0x800 and 0x1000
      // on reels 1, 2 and 3, which start the digits bonus.
      {8004,
       {even(0x40, 2), even(0x1000, 2), even(0x800, 2), even(0x400, 2), even(0x20, 3), even(0x10, 3), even(0x8, 4),
        even(0x4, 4), even(0x2, 5), even(0x200, 2), even(0x100, 1), even(0x80, 1)},
       {even(0x40, 2), {0x1000, {2, 2, 5, 2, 2}}, {0x800, {2, 5, 2, 2, 2}}, {0x400, {5, 2, 2, 2, 2}}, even(0x20, 3),
        even(0x10, 3), even(0x8, 4), even(0x4, 4), even(0x2, 5), even(0x200, 2), even(0x100, 1), even(0x80, 1)},
       40},
      {8005,
       {even(0x1, 1), even(0x2, 2), even(0x4, 2), even(0x8, 3), even(0x10, 3), even(0x20, 4), even(0x40, 4),
        even(0x80, 5), even(0x100, 5), even(0x200, 6), {0x400, {0, 0, 2, 0, 0}}, {0x800, {0, 0, 0, 2, 0}},
        {0x1000, {0, 0, 0, 0, 2}}},
       {},
       0,
       {0x400, 0x400, 0x800, 0x400, 0x400}},
      // 8006's scatter needs two cells of 0x800: one stop on one reel never
      // shows two, so its pay in credits cannot tip the return at small bets.
      {8006, {even(0x400, 3), even(0x200, 3), even(0x100, 4), even(0x80, 5), even(0x40, 6), even(0x20, 7),
              even(0x10, 8), even(0x8, 9), even(0x4, 9), even(0x2, 9), {0x800, {0, 0, 1, 0, 0}}}},
      // 8007's scatter symbol 16 is idle on reels 2-4 and fills them; reels 1
      // and 5 take the cheapest symbol. The scatter pays by the bet on a line,
      // so one stop on reels 1 and 5 keeps one line near all of them.
      {8007,
       {even(0x200, 3), even(0x1, 4), even(0x100, 5), even(0x80, 6), even(0x40, 7), even(0x20, 8), even(0x4, 9),
        even(0x2, 10), even(0x400, 8), even(0x8, 3), {0x10, {1, 0, 0, 0, 1}}},
       {},
       0,
       {0x2, 0x10, 0x10, 0x10, 0x2}},
      {8008, {even(0x400, 2), even(0x200, 2), even(0x100, 3), even(0x80, 3), even(0x20, 4), even(0x4, 4), even(0x2, 5),
              even(0x40, 1), even(0x8, 1), even(0x10, 1)}},
      {8009, {even(0x800, 5), even(0x400, 5), even(0x200, 7), even(0x100, 8), even(0x80, 10), even(0x40, 12),
              even(0x20, 14)}},
      {8010, {even(0x200, 2), even(0x100, 2), even(0x80, 3), even(0x40, 3), even(0x10, 3), even(0x8, 4),
              even(0x4, 4), even(0x20, 1), even(0x1, 1), even(0x800, 1), even(0x400, 1)}},
      {8011, {even(0x800, 3), even(0x2000, 3), even(0x200, 4), even(0x100, 5), even(0x80, 5), even(0x40, 6),
              even(0x20, 6), even(0x10, 7), even(0x4, 7), even(0x2, 8), even(0x400, 2), even(0x8, 2), even(0x1, 2),
              {0x1000, {2, 1, 2, 1, 2}}}},
      {8012, {even(0x800, 3), even(0x100, 3), even(0x80, 4), even(0x40, 4), even(0x20, 5), even(0x10, 5), even(0x8, 6),
              even(0x4, 6), even(0x400, 1), even(0x1, 1), even(0x2, 1)}},
      {8013, {even(0x400, 3), even(0x100, 2), even(0x80, 3), even(0x40, 3), even(0x20, 4), even(0x10, 4), even(0x8, 5),
              even(0x4, 5), even(0x2, 1), {0x1, {1, 0, 1, 0, 1}}}},
      {8014, {even(0x200, 2), even(0x1, 3), even(0x20, 3), even(0x10, 3), even(0x8, 4), even(0x4, 4),
              even(0x40, 1), even(0x80, 1), even(0x100, 1)}},
      {8015, {even(0x1000, 2), even(0x100, 2), even(0x80, 2), even(0x40, 3), even(0x20, 3), even(0x10, 3), even(0x8, 4),
              even(0x4, 4), even(0x2, 4), {0x400, {1, 0, 1, 0, 1}}, even(0x200, 1), even(0x800, 1)}},
      // Every symbol of 8016 pays (0x1 is its top), so two kinds are kept
      // off the reels that would complete them and fill the others: 0x4,
      // absent from reel 3, fills reels 1, 2, 4 and 5, and 0x2, absent from
      // reels 2 and 4, fills reel 3; the wild, which could complete them,
      // stands on reels 1 and 5 only (where it pays the meter).
      {8016,
       {{0x1000, {1, 0, 0, 0, 1}}, even(0x1, 1), even(0x100, 1), even(0x80, 2), even(0x40, 2), even(0x20, 2),
        even(0x10, 2), even(0x8, 2), {0x200, {1, 1, 1, 1, 0}}, {0x400, {1, 1, 1, 0, 0}}, {0x800, {0, 0, 1, 1, 1}}},
       {},
       0,
       {0x4, 0x4, 0x2, 0x4, 0x4}},
      {8017, {even(0x200, 2), even(0x100, 2), even(0x40, 3), even(0x20, 3), even(0x10, 3), even(0x8, 4),
              even(0x4, 4), even(0x2, 4), even(0x800, 1), even(0x80, 1), even(0x400, 1)}},
      {8018, {even(0x200, 1), even(0x100, 2), even(0x80, 2), even(0x40, 3), even(0x20, 3), even(0x10, 3),
              even(0x8, 4), even(0x4, 5), even(0x2, 5), {0x400, {1, 0, 1, 0, 1}}}},
      // 8019's ladder at the best choices is worth about 3000 x M, so its
      // bonus symbols show on a few reels only: 0x2000 from the left,
      // 0x1000 from the right, 0x800 with the wild's help.
      {8019, {even(0x4000, 1), {0x2000, {1, 1, 1, 0, 0}}, {0x1000, {0, 0, 1, 1, 1}}, {0x800, {1, 1, 0, 0, 0}},
              even(0x400, 2), even(0x200, 3), even(0x100, 3), even(0x80, 4), even(0x40, 4), even(0x20, 5),
              even(0x10, 5), even(0x8, 6), even(0x2, 6), even(0x4, 1)}},
      {8020, {even(0x8, 1), even(0x400, 1), even(0x200, 2), even(0x100, 2), even(0x80, 2), even(0x40, 3),
              even(0x20, 3), even(0x10, 3), {0x2, {1, 1, 1, 0, 0}}, {0x4, {1, 1, 1, 0, 0}}}},
      {8021, {even(0x800, 1), even(0x400, 2), even(0x200, 2), even(0x100, 3), even(0x80, 3), even(0x40, 3),
              even(0x20, 4), even(0x10, 4), {0x2, {2, 1, 1, 1, 1}}, {0x4, {2, 0, 0, 0, 0}}, {0x8, {0, 0, 0, 0, 2}}}},
      {8022, {even(0x1000, 2), even(0x800, 1), even(0x400, 2), even(0x200, 2), even(0x100, 2), even(0x80, 3),
              even(0x40, 3), even(0x20, 3), even(0x10, 4), even(0x8, 4), even(0x2, 1), even(0x4, 1)}},
      {8023, {even(0x2000, 2), even(0x1000, 1), even(0x800, 1), even(0x400, 2), even(0x200, 2), even(0x100, 2),
              even(0x80, 2), even(0x40, 3), even(0x20, 3), even(0x10, 3), even(0x8, 3), even(0x4, 3), even(0x1, 3),
              even(0x2, 1)}},
      {8024, {even(0x4000, 3), even(0x1000, 2), even(0x800, 3), even(0x400, 3), even(0x200, 4), even(0x100, 4),
              even(0x80, 5), even(0x40, 5), even(0x20, 6), even(0x10, 6), even(0x2, 7), even(0x1, 7), even(0x4, 2),
              even(0x8, 2)}},
      {8025, {even(0x400, 1), even(0x200, 1), {0x8, {1, 0, 0, 0, 1}}, even(0x100, 2), even(0x80, 2), even(0x40, 3),
              even(0x20, 3), even(0x10, 4), even(0x4, 4), even(0x2, 5)}},
      {8026, {even(0x1000, 1), even(0x800, 1), even(0x400, 1), even(0x200, 1), even(0x100, 2), even(0x80, 2),
              even(0x40, 3), even(0x20, 3), even(0x10, 3), even(0x8, 4), even(0x4, 4), even(0x2, 5)}},
      {8027, {even(0x1000, 2), even(0x800, 2), even(0x400, 3), even(0x200, 3), even(0x100, 4), even(0x20, 4),
              even(0x10, 5), even(0x8, 5), even(0x4, 6), even(0x2, 6), even(0x40, 2), {0x80, {2, 2, 3, 3, 3}}}},
      {8028, {even(0x1000, 2), even(0x800, 1), even(0x400, 2), even(0x200, 2), even(0x100, 2), even(0x80, 2),
              even(0x40, 3), even(0x20, 3), even(0x10, 3), even(0x2, 3), even(0x4, 2), even(0x8, 1)}},
      {8029, {even(0x1000, 3), even(0x100, 3), even(0x80, 3), even(0x40, 4), even(0x20, 4), even(0x10, 5),
              even(0x8, 5), even(0x4, 2), even(0x2, 2), even(0x800, 2), even(0x400, 2), even(0x200, 2)}},
      {8030, {even(0x400, 3), even(0x100, 2), even(0x80, 3), even(0x40, 3), even(0x20, 4), even(0x8, 4),
              even(0x4, 5), even(0x2, 5), even(0x200, 2), even(0x10, 2)}},
  };
  return list;
}

struct Design {
  int fillerStops = 0;            // the knob the strips were placed with
  std::vector<ReelStop> strips;   // 5 x stride
  std::vector<ReelStop> freeSpinStrips;  // empty when the free spins play `strips`
  std::vector<uint32_t> presets;  // kPresetRowsFull x 5
};

// The filler stops of every member as the checked-in tables record them, so
// that a check places the strips where the design put them instead of
// searching for them again (the search is most of the designer's time); a
// profile changed since then gives other strips, which the check reports.
constexpr char kFillerNote[] = "// filler stops of %u: %d\n";
std::map<uint32_t, int> recordedFillerStops(const std::string& dataPath) {
  std::map<uint32_t, int> stops;
  std::ifstream in(dataPath);
  std::string line;
  while (std::getline(in, line)) {
    unsigned id = 0;
    int knob = 0;
    if (std::sscanf(line.c_str(), "// filler stops of %u: %d", &id, &knob) == 2) stops[id] = knob;
  }
  return stops;
}

StripShape shapeOf(const MemberSpec& m) { return StripShape{m.id, video::kReels, m.stride, m.lengths}; }

std::vector<uint32_t> fillersOf(const MemberSpec& m, const Profile& p) {
  std::vector<uint32_t> fillers;
  for (uint32_t f : p.fillers) fillers.push_back(f != 0 ? f : m.fillerSymbol);
  return fillers;
}

// The mean of the returns at one line and at every line, by short runs. A
// play of one line costs a twenty-fifth of one of every line and sees as
// few rare wins, so the one-line run plays eight times as many.
constexpr uint64_t kQuickPlays = 60000;
const ReelStop* freeSpinReels(const std::vector<ReelStop>& strips) { return strips.empty() ? nullptr : strips.data(); }
double quickReturn(const MemberSpec& m, const std::vector<ReelStop>& strips, const std::vector<ReelStop>& freeSpins) {
  double perLine = expectedRowPay(m, strips.data());
  uint32_t all = uint32_t(m.lines.size());
  const ReelStop* free = freeSpinReels(freeSpins);
  double one = simulateReturn(m, strips.data(), 1, 8 * kQuickPlays, m.id, perLine, free).rtp;
  double full = simulateReturn(m, strips.data(), all, kQuickPlays, m.id, perLine, free).rtp;
  return (one + full) / 2;
}

// A row that pays symbols (bonus rows pay nothing themselves).
bool isPayRow(const CodedPayRow& row) { return row.pay > 0; }

// A row whose forced outcomes pay its category whatever the record: not
// one that a random multiplier changes (8005's kinds 2 and 3 of three or more).
bool isPresetRow(const MemberSpec& m, const CodedPayRow& row) {
  bool multiplied = m.id == 8005 && row.code >= 23 && row.code <= 35 && row.code % 10 >= 3;
  return isPayRow(row) && !multiplied;
}

uint32_t topPayOf(const MemberSpec& m) {
  uint32_t top = 0;
  for (const CodedPayRow& row : m.pays)
    if (isPayRow(row)) top = std::max(top, row.pay);
  return top;
}

// The symbol a row's mask stands for on a reel: one of its bits that is not
// the wild, the variant-th counting from the reel.
uint32_t symbolFor(const MemberSpec& m, uint32_t mask, int reel, int variant) {
  uint32_t plain = mask & ~m.wild;
  if (plain == 0) plain = mask;
  std::vector<uint32_t> bits;
  for (uint32_t bit = 1; bit != 0; bit <<= 1)
    if (plain & bit) bits.push_back(bit);
  return bits[size_t(reel + variant) % bits.size()];
}

std::vector<uint32_t> presetsFor(const MemberSpec& m, const Profile& p, const Design& d) {
  std::vector<uint32_t> breakers = {m.fillerSymbol};
  for (const SymbolStops& s : p.symbols) breakers.push_back(s.symbol);
  uint32_t lengths[video::kReels];
  std::copy(std::begin(m.lengths), std::end(m.lengths), lengths);
  PresetModel model{shapeOf(m),
                    d.strips,
                    m.rowsFor(false),
                    topPayOf(m),
                    [&m](const CodedPayRow& row) { return isPresetRow(m, row); },
                    [&](const int16_t* stops, const RecordRandoms& randoms) {
                      Window window = video::windowOf(d.strips.data(), m.stride, lengths, stops);
                      return evaluateSpin(m, window, Bet{1, 1}, randoms, BonusChoices{}).totalWin;
                    },
                    [&](uint32_t mask, int reel, int variant) { return symbolFor(m, mask, reel, variant); },
                    breakers,
                    fillersOf(m, p)};
  return designPresets(model);
}

void writeData(const std::string& path, const std::vector<std::pair<const MemberSpec*, Design>>& designs) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) failDesign("cannot write " + path);
  std::fprintf(f,
               "// Generated by tools/reelgen from tools/reelgen/groupEightDesign.cpp: edit the design and\n"
               "// run the generator again (the reelgen target) rather than editing these tables.\n\n"
               "#include \"groupEightMachines.h\"\n\n"
               "namespace reelhostNS::groupEight {\n\nnamespace {\n\n");
  for (const auto& [m, d] : designs) {
    std::fprintf(f, kFillerNote, m->id, d.fillerStops);
    writeStripTables(f, shapeOf(*m), d.strips, d.presets);
    if (!d.freeSpinStrips.empty()) writeStripTable(f, "kFreeSpinStrips", shapeOf(*m), d.freeSpinStrips);
  }
  std::fprintf(f, "const MemberData kMemberData[] = {\n");
  for (const auto& [m, d] : designs) {
    if (d.freeSpinStrips.empty())
      std::fprintf(f, "    {%u, kStrips%u, kPresets%u},\n", m->id, m->id, m->id);
    else
      std::fprintf(f, "    {%u, kStrips%u, kPresets%u, kFreeSpinStrips%u},\n", m->id, m->id, m->id, m->id);
  }
  std::fprintf(f,
               "};\n\n}  // namespace\n\nstd::span<const MemberData> memberData() { return kMemberData; }\n\n"
               "}  // namespace reelhostNS::groupEight\n");
  std::fclose(f);
}

// `perLine` is the strips' expected pay of one row (expectedRowPay), the
// same at every line count.
Simulation simulationOf(const MemberSpec& m, const Design& d, uint32_t lines, double perLine) {
  return [&m, &d, lines, perLine](uint64_t plays, uint64_t seed) {
    ReturnFigure f = simulateReturn(m, d.strips.data(), lines, plays, seed, perLine, freeSpinReels(d.freeSpinStrips));
    return SimulatedFigure{f.rtp, f.halfWidth, f.hitRate, f.plays};
  };
}

// How a member's strips and return rows are made: the strips at a recorded
// filler knob or searched for, the rows by full runs, re-checked against the
// recorded ones, or copied as recorded.
enum class Rows { fullRun, recheck, keepRecorded };
struct MemberPlan {
  std::optional<int> knob;
  Rows rows;
};

// The line counts between one and all share their features and lines with
// the two ends, so a shorter re-check serves them.
constexpr uint64_t kEndCheckPlays = 60000;
constexpr uint64_t kBetweenCheckPlays = 15000;

std::string figureRowOf(const MemberSpec& m, const Design& d, uint32_t lines, Rows rows, const std::string& recorded,
                        double perLine) {
  Simulation simulate = simulationOf(m, d, lines, perLine);
  bool end = lines == 1 || lines == m.lines.size();
  switch (rows) {
    case Rows::fullRun:
      return fullFigureRow(m.id, lines, simulate, m.id * 31 + lines);
    case Rows::recheck:
      return recheckFigureRow(m.id, lines, recorded, simulate, m.id * 7 + lines,
                              end ? kEndCheckPlays : kBetweenCheckPlays);
    case Rows::keepRecorded:
      return recordedFigureRow(m.id, lines, recorded);
  }
  return {};
}

// The member's rows at every line count from one to all; the runs of the
// line counts are independent and go side by side. The expected row pay
// they share is worked out once, and not at all for rows kept as recorded:
// it was most of the time of a regeneration that keeps every member.
std::string figureRowsOf(const MemberSpec& m, const Design& d, Rows rows, const std::string& recorded) {
  double perLine = rows == Rows::keepRecorded ? 0 : expectedRowPay(m, d.strips.data());
  std::vector<std::future<std::string>> runs;
  for (uint32_t lines = 1; lines <= m.lines.size(); ++lines)
    runs.push_back(std::async(std::launch::async, figureRowOf, std::cref(m), std::cref(d), lines, rows,
                              std::cref(recorded), perLine));
  std::string table;
  for (auto& run : runs) table += run.get();
  return table;
}

// Designs every member of the profile list as its plan says, writes
// group8/groupEightData.cpp under `output` and returns the members' rows.
std::string designMembers(const std::string& output, const std::string& recorded,
                          const std::function<MemberPlan(uint32_t)>& planOf) {
  std::vector<std::pair<const MemberSpec*, Design>> designs;
  std::string table;
  for (const Profile& p : profiles()) {
    const MemberSpec& m = *findMember(p.id);
    MemberPlan plan = planOf(m.id);
    std::printf("strips %u\n", m.id);
    Design d;
    if (!p.freeSpinSymbols.empty()) {
      d.freeSpinStrips = placeStrips(shapeOf(m), p.freeSpinSymbols, m.fillerSymbol, p.freeSpinFillerStops);
      if (d.freeSpinStrips.empty()) failDesign("no free-spin strips fit model " + std::to_string(m.id));
    }
    if (plan.knob) {
      d.fillerStops = *plan.knob;
      d.strips = placeStrips(shapeOf(m), p.symbols, fillersOf(m, p), d.fillerStops);
    } else {
      d.strips = designStrips(
          shapeOf(m), p.symbols, fillersOf(m, p),
          [&](const std::vector<ReelStop>& strips) { return quickReturn(m, strips, d.freeSpinStrips); },
          &d.fillerStops);
    }
    if (d.strips.empty()) failDesign("no strips fit model " + std::to_string(m.id));
    d.presets = presetsFor(m, p, d);
    table += figureRowsOf(m, d, plan.rows, recorded);
    designs.push_back({&m, std::move(d)});
  }
  writeData(output + "/group8/groupEightData.cpp", designs);
  return table;
}

constexpr unsigned kFirstMember = 8001;
constexpr unsigned kLastMember = 8030;

bool isGroupEightRow(const std::string& row) {
  unsigned id = 0, lines = 0;
  return std::sscanf(row.c_str(), "%u %u", &id, &lines) == 2 && id >= kFirstMember && id <= kLastMember;
}

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) failDesign("cannot write " + path);
}

}  // namespace

std::string designGroupEight(const std::string& output, const std::string& recorded, const std::string& checkedIn) {
  std::map<uint32_t, int> recordedStops;
  if (!recorded.empty()) recordedStops = recordedFillerStops(checkedIn + "/group8/groupEightData.cpp");
  return designMembers(output, recorded, [&](uint32_t id) {
    MemberPlan plan{std::nullopt, recorded.empty() ? Rows::fullRun : Rows::recheck};
    if (auto known = recordedStops.find(id); known != recordedStops.end()) plan.knob = known->second;
    return plan;
  });
}

std::string withGroupEightRows(const std::string& table, const std::string& rows) {
  std::istringstream in(table);
  std::string result, row;
  bool placed = false;
  while (std::getline(in, row)) {
    if (!isGroupEightRow(row)) {
      result += row + "\n";
    } else if (!placed) {
      result += rows;
      placed = true;
    }
  }
  return placed ? result : result + rows;
}

void updateGroupEight(const std::string& machines, const std::set<uint32_t>& redesign) {
  for (uint32_t id : redesign)
    if (std::none_of(profiles().begin(), profiles().end(), [id](const Profile& p) { return p.id == id; }))
      failDesign("model " + std::to_string(id) + " has no group 8 design");
  const std::string returnsPath = machines + "/returns.txt";
  const std::string recorded = readText(returnsPath);
  if (recorded.empty()) failDesign("cannot read " + returnsPath);
  std::map<uint32_t, int> recordedStops = recordedFillerStops(machines + "/group8/groupEightData.cpp");
  std::string rows = designMembers(machines, recorded, [&](uint32_t id) -> MemberPlan {
    auto known = recordedStops.find(id);
    if (redesign.count(id) || known == recordedStops.end()) return {std::nullopt, Rows::fullRun};
    const MemberSpec& m = *findMember(id);
    bool rowsRecorded = true;
    for (uint32_t lines = 1; lines <= m.lines.size(); ++lines)
      rowsRecorded = rowsRecorded && !recordedFigureRow(id, lines, recorded).empty();
    return {known->second, rowsRecorded ? Rows::keepRecorded : Rows::fullRun};
  });
  writeText(returnsPath, withGroupEightRows(recorded, rows));
}

}  // namespace reelgen
