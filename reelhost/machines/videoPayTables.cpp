/*
 * Builds the line pay tables of the video machines as ordered lists of match rows, once, on first
 * use. schedules() describes each table as kinds with their pays, a wild rule and a row order;
 * generate() expands a schedule into LinePayRow entries through emitKind and rowOf; store() keeps
 * the results for the two lookup functions at the end. Row order carries the rules: a scan stops
 * at its first match, and the row of a short combination also matches a longer one, so the order
 * of steps and kinds decides what a line pays.
 */
#include "videoPayTables.h"

#include <algorithm>
#include <vector>

namespace reelhostNS::video {

namespace {

// The reels that carry a kind's mask in a row; every other reel is open.
enum Pattern : uint8_t { five, left4, right4, left3, middle3, right3, left2, right2, ends, alone1, kPatterns };
// Bit r of reels stands for reel r, counted from the left at 0. length is the number of those
// bits, and payFor turns it into an index into Kind::pays.
struct Shape {
  unsigned reels;
  int length;
};
// Indexed by Pattern, so the entries must keep the enum's order. For example right4 is 0x1E, reels
// 1 to 4, and ends is 0x11, reels 0 and 4 with length 2, so it earns the pay of a two.
constexpr Shape kShapes[kPatterns] = {{0x1F, 5}, {0x0F, 4}, {0x1E, 4}, {0x07, 3}, {0x0E, 3},
                                      {0x1C, 3}, {0x03, 2}, {0x18, 2}, {0x11, 2}, {0x01, 1}};

// Pattern p becomes bit p of the set: five, left4, left3 and left2 are bits 0, 1, 3 and 6, which
// makes kFromLeft 0x4B. Inserting a pattern in the enum shifts these bits, but the sets follow
// because they are built from the names.
constexpr unsigned bitsOf(std::initializer_list<Pattern> patterns) {
  unsigned bits = 0;
  for (Pattern p : patterns) bits |= 1u << p;
  return bits;
}
// The patterns of each direction; a kind uses those its pays reach.
constexpr unsigned kFromLeft = bitsOf({five, left4, left3, left2});
constexpr unsigned kFromLeftAndAlone = kFromLeft | bitsOf({alone1});
constexpr unsigned kBothWays = bitsOf({five, left4, right4, left3, right3});
constexpr unsigned kBothWaysTwos = kBothWays | bitsOf({left2, right2});
constexpr unsigned kBothWaysTwosEnds = kBothWaysTwos | bitsOf({ends});
constexpr unsigned kBothWaysMiddle = kBothWays | bitsOf({middle3});
constexpr unsigned kAllPatterns = (1u << kPatterns) - 1;

enum class Wild {
  none,
  onReels2And4,  // on the second and fourth reel of every row but the end pair
  joins,         // stands in for the joined kinds on every reel of their rows
  doubling,      // as joins, in a row of its own that pays twice the plain row
};

// One symbol, or a mix when mask has several bits: a mixed kind such as 0xE accepts any of its
// symbols on each reel, so the reels of one combination need not agree.
struct Kind {
  uint32_t mask;
  uint32_t pays[4];  // five, four, three, two of the kind; a three-pay kind has no two
  int reach;         // the shortest combination paid: 3 or 2
  uint32_t alone = 0;  // the pay of the kind alone on reel 1, 0 for none
};
// The number of pays given picks the overload and with it the reach: three pays stop at three of a
// kind, and the unused fourth pay stays 0.
Kind kind(uint32_t mask, uint32_t a, uint32_t b, uint32_t c) { return {mask, {a, b, c, 0}, 3}; }
// A fourth pay lowers the reach to 2, which adds rows for every two-reel pattern the schedule
// allows, the end pair included.
Kind kind(uint32_t mask, uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t alone = 0) {
  return {mask, {a, b, c, d}, 2, alone};
}

// One step of a table's row order: for each listed kind (all kinds when
// none are listed), its rows of the listed patterns, plain before doubled;
// the step's rows optionally by falling pay (stable, so ties keep this order).
struct Step {
  std::vector<uint32_t> kinds;
  // Narrows the schedule's own patterns and cannot widen them: emitKind uses only those in both
  // sets, so kAllPatterns here means whatever the schedule allows.
  unsigned patterns = kAllPatterns;
  // Sorting would put a doubled row ahead of its plain row, and a line without the wild would then
  // match the doubled one. The schedules with Wild::doubling therefore keep their steps unsorted.
  bool byFallingPay = false;
};

struct Schedule {
  uint32_t model;
  int which;
  // Copied into the published table and not used by generate, so a change to kinds, patterns or
  // steps needs a new count here. For example, three kinds that reach twos over the seven patterns
  // of kBothWaysTwos make 21 rows.
  int rows;
  // Becomes the table's topPay, which is compared with a row's pay and not with its kind: in the
  // first table of 3002 the fives of all three kinds pay 5000, so each is a top award. 0 means the
  // table has none.
  uint32_t top;
  unsigned patterns;
  Wild wild;
  uint32_t wildBit;
  uint32_t joinedKinds;  // a kind is joined when all its bits lie here
  // The order matters even under sorting: kinds with equal pays keep it, and a step that lists no
  // kinds walks them in it.
  std::vector<Kind> kinds;
  std::vector<Step> steps = {{{}, kAllPatterns, true}};
  // The kind whose rows a zero-pay five of mixed wild and kind must follow.
  uint32_t zeroFiveFollows = 0;
};

// A row together with the mask of the kind it came from. The row's own masks may have the wild bit
// mixed in, so moveZeroFiveAfterKind needs the plain mask to recognise a kind's rows.
struct Generated {
  LinePayRow row;
  uint32_t kind;
};

// pays runs from five of a kind down, so length 5 reads index 0 and length 2 index 3. The
// single-reel pattern would give index 4, past the end, and is answered from alone first.
uint32_t payFor(const Kind& k, Pattern pattern) {
  if (pattern == alone1) return k.alone;
  return k.pays[5 - kShapes[pattern].length];
}

// Decides by reach and not by the pay, so a kind whose five pays 0 still gets a row for it. Such a
// row matters, because matching it ends the scan with no win.
bool kindHas(const Kind& k, Pattern pattern) {
  if (pattern == alone1) return k.alone != 0;
  return kShapes[pattern].length >= k.reach;
}

// Builds one match row: reels outside the pattern accept any symbol, the others the kind and,
// where allowed, the wild. withWild has no effect under onReels2And4, where the reel alone
// decides.
LinePayRow rowOf(const Schedule& s, const Kind& k, Pattern pattern, bool withWild, uint32_t pay) {
  LinePayRow row{};
  for (int reel = 0; reel < kReels; ++reel) {
    if (!(kShapes[pattern].reels & (1u << reel))) {
      row.mask[reel] = kAnySymbol;
      continue;
    }
    // Reels 1 and 3 are the second and fourth from the left. With kind 0x8 and wild bit 0x1, a
    // five becomes 0x8, 0x9, 0x8, 0x9, 0x8, and a left2 becomes 0x8, 0x9 and three open reels.
    bool wildReel = s.wild == Wild::onReels2And4 ? pattern != ends && (reel == 1 || reel == 3) : withWild;
    row.mask[reel] = k.mask | (wildReel ? s.wildBit : 0);
  }
  row.pay = pay;
  return row;
}

// Appends the kind's rows in Pattern order, longest first, so that in an unsorted step a five is
// tried before the four that would also match it.
void emitKind(const Schedule& s, const Kind& k, unsigned patterns, std::vector<Generated>& out) {
  // Every bit of the kind must lie in joinedKinds. In 3007 the set is 0x1E0, so 0x20 takes the
  // wild while the mix 0xE does not.
  bool joined = s.wild != Wild::none && (k.mask & ~s.joinedKinds) == 0;
  for (int p = 0; p < kPatterns; ++p) {
    auto pattern = static_cast<Pattern>(p);
    if (!(patterns & s.patterns & (1u << p)) || !kindHas(k, pattern)) continue;
    uint32_t pay = payFor(k, pattern);
    if (s.wild == Wild::doubling) {
      out.push_back({rowOf(s, k, pattern, false, pay), k.mask});
      // The wild row accepts the kind's own symbol too, so it also matches a line without any
      // wild. It has to follow the plain row, which catches that line first at the single pay.
      if (joined) out.push_back({rowOf(s, k, pattern, true, 2 * pay), k.mask});
    } else {
      out.push_back({rowOf(s, k, pattern, s.wild == Wild::joins && joined, pay), k.mask});
    }
  }
}

const Kind* findKind(const Schedule& s, uint32_t mask) {
  for (const Kind& k : s.kinds)
    if (k.mask == mask) return &k;
  return nullptr;
}

// Moves the first zero-pay row to just behind the last row of the kind follows. In 3021, sorting
// leaves the zero five of 0x1000 at the very end, where a line of five 0x1000 would already have
// matched the four of that kind and been paid 20. After the move the line meets the zero row first
// and pays nothing, while a line that starts with two 0x1 still gets its 20 from the row before.
void moveZeroFiveAfterKind(std::vector<Generated>& rows, uint32_t follows) {
  auto zero = std::find_if(rows.begin(), rows.end(), [](const Generated& g) { return g.row.pay == 0; });
  if (zero == rows.end()) return;
  // Copied before the erase, which invalidates the iterator; the search for the other kind runs
  // only afterwards for the same reason.
  Generated moved = *zero;
  rows.erase(zero);
  auto last = std::find_if(rows.rbegin(), rows.rend(), [&](const Generated& g) { return g.kind == follows; });
  // base() of a reverse iterator points one past the element found, so the row lands directly
  // behind it. If no row has the kind, it lands at the front of the table.
  rows.insert(last.base(), moved);
}

// Expands the steps one after another into the final table. Each step appends its rows behind
// those of earlier steps, so an earlier step wins wherever rows of both match a line.
std::vector<LinePayRow> generate(const Schedule& s) {
  std::vector<Generated> rows;
  for (const Step& step : s.steps) {
    std::vector<Generated> part;
    if (step.kinds.empty()) {
      for (const Kind& k : s.kinds) emitKind(s, k, step.patterns, part);
    } else {
      // A listed mask must equal a kind's whole mask; one that the schedule does not define adds
      // no rows.
      for (uint32_t mask : step.kinds)
        if (const Kind* k = findKind(s, mask)) emitKind(s, *k, step.patterns, part);
    }
    // Sorts this step's rows only. Within the step, the first match is then also the highest pay a
    // line can get; rows of equal pay keep the order of the kinds.
    if (step.byFallingPay)
      std::stable_sort(part.begin(), part.end(), [](const Generated& a, const Generated& b) { return a.row.pay > b.row.pay; });
    rows.insert(rows.end(), part.begin(), part.end());
  }
  // Runs after all steps are joined, because it places the row by its position in the whole table.
  if (s.zeroFiveFollows != 0) moveZeroFiveAfterKind(rows, s.zeroFiveFollows);
  std::vector<LinePayRow> table;
  for (const Generated& g : rows) table.push_back(g.row);
  return table;
}

// Kind lists that several tables share.
std::vector<Kind> endPairKinds(uint32_t top, uint32_t k1, uint32_t k2, uint32_t k3) {
  return {kind(k1, top, 300, 30, 3), kind(k2, top, 200, 20, 2), kind(k3, top, 100, 10, 1)};
}
// The position of a mask sets its pay, not its value: the first gets 300, 100 and 25, the last 50,
// 10 and 4. This lets machines share the pays while numbering their symbols differently.
std::vector<Kind> reelChoiceSecondKinds(const uint32_t (&masks)[6]) {
  return {kind(masks[0], 300, 100, 25), kind(masks[1], 250, 50, 18), kind(masks[2], 200, 40, 12),
          kind(masks[3], 150, 30, 9),   kind(masks[4], 100, 20, 6),  kind(masks[5], 50, 10, 4)};
}

// Model 4003's kinds; its free spins pay twos of four more kinds.
std::vector<Kind> groupFour4003Kinds(bool freeSpins) {
  // Without free spins the last pay is dropped, so the kind stops at threes. With the patterns of
  // the two 4003 schedules this gives 4 x 4 + 8 x 3 = 40 rows in the base table and 8 x 7 + 4 x 5
  // = 76 in free spins.
  auto twoIn = [&](uint32_t mask, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    return freeSpins ? kind(mask, a, b, c, d) : kind(mask, a, b, c);
  };
  return {kind(0x1, 10000, 1000, 150, 10),   kind(0x2, 2500, 500, 100, 5),     kind(0x4, 1000, 250, 50, 3),
          kind(0x8, 750, 150, 40, 2),        twoIn(0x10, 500, 120, 30, 2),     twoIn(0x20, 400, 100, 25, 2),
          twoIn(0x40, 300, 80, 20, 1),       twoIn(0x80, 250, 60, 15, 1),      kind(0x100, 200, 50, 12),
          kind(0x200, 150, 40, 10),          kind(0x400, 120, 30, 8),          kind(0x800, 100, 25, 5)};
}

// Each entry fills Schedule in field order, and one that gives no steps gets the default single
// step: all rows by falling pay. The pairs of model and which must stay distinct, since
// videoPayTable returns the first that fits.
std::vector<Schedule> schedules() {
  // Has every bit set, so the wild joins all kinds of the table. The wild's own rows do not
  // change, as 0x1 | 0x1 is still 0x1.
  constexpr uint32_t kEveryKind = ~0u;
  // The fives of these kinds come before the wild's threes and their shorter rows after. Three 0x2
  // followed by two 0x40 pay the five's 200, but three 0x2, one 0x40 and one 0x100 pay the wild's
  // 50 and not the 20 of four 0x40.
  const std::vector<uint32_t> joined2048 = {0x40, 0x400, 0x200, 0x80, 0x100};
  const std::vector<uint32_t> high3001 = {0x4, 0x8, 0x10, 0x20, 0x40};
  // Kept apart from the high kinds because the three of 0x2, at 100, stands between their fives
  // and fours. Three 0x2 and two 0x80 pay the doubled five, 200; three 0x2, one 0x80 and one 0x1
  // pay 100, ahead of the doubled four's 50.
  const std::vector<uint32_t> low3001 = {0x80, 0x100, 0x200, 0x400};
  return {
      {2045, 0, 21, 2500, kBothWaysTwos, Wild::onReels2And4, 0x1, 0, endPairKinds(2500, 0x8, 0x4, 0x2)},
      {2045, 1, 30, 0, kBothWays, Wild::onReels2And4, 0x1, 0,
       reelChoiceSecondKinds({0x800, 0x400, 0x200, 0x100, 0x80, 0x40})},
      {2047, 0, 21, 2500, kBothWaysTwos, Wild::onReels2And4, 0x1, 0, endPairKinds(2500, 0x8, 0x4, 0x2)},
      {2047, 1, 30, 0, kBothWays, Wild::onReels2And4, 0x1, 0,
       reelChoiceSecondKinds({0x400, 0x100, 0x800, 0x80, 0x40, 0x20})},
      {2048, 0, 66, 5000, kBothWaysMiddle, Wild::joins, 0x2, 0x7C0,
       {kind(0x2, 5000, 500, 50), kind(0x1, 2500, 250, 25), kind(0x4, 2500, 250, 25), kind(0x8, 1000, 150, 20),
        kind(0x10, 1000, 150, 20), kind(0x20, 750, 100, 15), kind(0x40, 200, 20, 5), kind(0x400, 200, 20, 5),
        kind(0x200, 150, 15, 5), kind(0x80, 150, 15, 5), kind(0x100, 100, 10, 5)},
       // Among the kinds the wild joins, the first kind that forms a
       // combination decides, whatever its length.
       {{{0x2}, bitsOf({five, left4, right4})},
        {{0x1, 0x4, 0x8, 0x10, 0x20}},
        {joined2048, bitsOf({five})},
        {{0x2}, bitsOf({left3, middle3, right3})},
        {joined2048, bitsOf({left4, right4, left3, middle3, right3})}}},
      {3001, 0, 73, 10000, kFromLeft, Wild::doubling, 0x2, ~0x3u,
       {kind(0x1, 10000, 1000, 100), kind(0x2, 10000, 1000, 100, 10), kind(0x4, 500, 100, 20, 2),
        kind(0x8, 500, 100, 20, 2), kind(0x10, 200, 50, 10), kind(0x20, 200, 50, 10), kind(0x40, 200, 50, 10),
        kind(0x80, 100, 25, 5, 2), kind(0x100, 100, 25, 5, 2), kind(0x200, 100, 25, 5, 2),
        kind(0x400, 100, 25, 5, 2)},
       {{{0x1}, bitsOf({five, left4, left3})},
        {{0x2}, bitsOf({five, left4})},
        {high3001, bitsOf({five, left4})},
        {low3001, bitsOf({five})},
        {{0x2}, bitsOf({left3})},
        {low3001, bitsOf({left4})},
        {{0x4, 0x8, 0x10, 0x20, 0x40, 0x80, 0x100, 0x200, 0x400}, bitsOf({left3})},
        {{0x2}, bitsOf({left2})},
        {{0x4, 0x8, 0x80, 0x100, 0x200, 0x400}, bitsOf({left2})}}},
      {3002, 0, 24, 5000, kBothWaysTwosEnds, Wild::onReels2And4, 0x8, 0,
       {kind(0x4, 5000, 300, 30, 3), kind(0x2, 5000, 200, 20, 2), kind(0x1, 5000, 100, 10, 1)}},
      {3002, 1, 30, 0, kBothWays, Wild::onReels2And4, 0x8, 0,
       reelChoiceSecondKinds({0x2000, 0x1000, 0x800, 0x400, 0x200, 0x100})},
      {3003, 0, 29, 5000, kFromLeft, Wild::joins, 0x1, kEveryKind,
       {kind(0x1, 5000, 500, 50, 10), kind(0x2, 1000, 75, 20), kind(0x4, 1000, 75, 20), kind(0x8, 500, 50, 10),
        kind(0x10, 500, 50, 10), kind(0x20, 250, 25, 5), kind(0x40, 200, 15, 5), kind(0x80, 200, 15, 5),
        kind(0x100, 100, 10, 5, 2)}},
      {3004, 0, 25, 5000, kFromLeft, Wild::joins, 0x1, kEveryKind,
       {kind(0x1, 5000, 1000, 100, 10), kind(0x2, 500, 100, 10, 5), kind(0x4, 400, 100, 5, 2), kind(0x8, 200, 25, 5),
        kind(0x10, 75, 20, 5), kind(0x20, 75, 25, 5, 2), kind(0x80, 75, 25, 5)}},
      {3005, 0, 28, 5000, kFromLeftAndAlone, Wild::joins, 0x1, 0x1C0,
       {kind(0x1, 5000, 500, 100, 10, 2), kind(0x40, 100, 25, 5), kind(0x80, 100, 25, 5), kind(0x100, 100, 25, 5),
        kind(0x4, 500, 200, 100, 10), kind(0x8, 500, 200, 100, 10), kind(0x10, 200, 100, 20),
        kind(0x20, 100, 25, 10)}},
      {3006, 0, 32, 10000, kFromLeftAndAlone, Wild::joins, 0x1, kEveryKind,
       {kind(0x1, 10000, 500, 100, 5, 2), kind(0x2, 2500, 200, 25, 5), kind(0x4, 2500, 200, 25, 5),
        kind(0x8, 500, 100, 15, 5), kind(0x10, 500, 100, 15, 5), kind(0x20, 250, 50, 5, 2),
        kind(0x80, 100, 15, 5, 2), kind(0x100, 50, 10, 5)}},
      // The mix of 0x2, 0x4 and 0x8 pays only when none of them forms a
      // combination alone: their rows come first, kind by kind.
      {3007, 0, 29, 10000, kFromLeftAndAlone, Wild::joins, 0x1, 0x1E0,
       {kind(0x2, 2500, 100, 50), kind(0x4, 250, 50, 25), kind(0x8, 250, 50, 25), kind(0xE, 100, 40, 5),
        kind(0x1, 10000, 1000, 50, 5, 2), kind(0x20, 150, 25, 10), kind(0x40, 150, 25, 10), kind(0x80, 50, 10, 5),
        kind(0x100, 50, 10, 5)},
       {{{0x2, 0x4, 0x8, 0xE}}, {{0x1, 0x20, 0x40, 0x80, 0x100}, kAllPatterns, true}}},
      {3008, 0, 29, 1000, kFromLeftAndAlone, Wild::joins, 0x1, 0x1E0,
       {kind(0x2, 1000, 200, 50), kind(0x4, 500, 200, 10), kind(0x8, 500, 200, 10), kind(0xE, 150, 50, 2),
        kind(0x1, 1000, 100, 10, 5, 1), kind(0x20, 200, 50, 5), kind(0x40, 200, 50, 5), kind(0x80, 100, 10, 5),
        kind(0x100, 100, 10, 5)}},
      {3009, 0, 8, 1000, kBothWaysTwosEnds, Wild::onReels2And4, 0x1, 0, {kind(0x2, 1000, 500, 25, 5)}},
      {3009, 1, 30, 0, kBothWays, Wild::onReels2And4, 0x1, 0,
       {kind(0x8, 500, 100, 25), kind(0x10, 250, 50, 15), kind(0x20, 200, 25, 10), kind(0x40, 200, 25, 10),
        kind(0x80, 100, 20, 5), kind(0x100, 50, 10, 5)}},
      // The first kind in this order that forms a combination decides.
      {3013, 0, 78, 25000, kBothWaysMiddle, Wild::none, 0, 0,
       {kind(0x40, 25000, 5000, 250), kind(0x80, 15000, 1000, 100), kind(0x200, 5000, 250, 50),
        kind(0x440, 250, 100, 50), kind(0x42, 250, 100, 50), kind(0x2040, 250, 100, 50), kind(0xA0, 100, 25, 10),
        kind(0x90, 100, 25, 10), kind(0x88, 100, 25, 10), kind(0x201, 25, 10, 5), kind(0x1200, 25, 10, 5),
        kind(0xA00, 25, 10, 5), kind(0x4, 25, 10, 5)},
       {{{}, kAllPatterns, false}}},
      {3016, 0, 78, 5000, kBothWaysMiddle, Wild::none, 0, 0,
       {kind(0x2000, 5000, 1000, 250), kind(0x2400, 250, 100, 50), kind(0x2200, 250, 100, 50),
        kind(0x2100, 250, 100, 50), kind(0x1000, 5000, 500, 100), kind(0x1080, 100, 25, 10),
        kind(0x1040, 100, 25, 10), kind(0x1020, 100, 25, 10), kind(0x800, 5000, 250, 50), kind(0x810, 25, 10, 5),
        kind(0x808, 25, 10, 5), kind(0x804, 25, 10, 5), kind(0x2, 25, 10, 5)}},
      // The longest combination pays; among those of one length the highest.
      {3017, 0, 65, 2500, kFromLeft, Wild::doubling, 0x1, ~0x1u,
       {kind(0x1, 2500, 250, 50), kind(0x2, 500, 75, 20), kind(0x4, 500, 75, 20), kind(0x8, 300, 50, 15),
        kind(0x10, 300, 50, 15), kind(0x20, 250, 25, 10), kind(0x40, 200, 20, 5), kind(0x80, 200, 20, 5),
        kind(0x100, 150, 15, 5), kind(0x200, 150, 15, 5), kind(0x400, 100, 10, 5, 2)},
       {{{}, bitsOf({five})}, {{}, bitsOf({left4})}, {{}, bitsOf({left3})}, {{}, bitsOf({left2})}}},
      {3018, 0, 66, 2000, kBothWaysMiddle, Wild::joins, 0x2, 0xF80,
       {kind(0x2, 2000, 500, 50), kind(0x4, 1000, 200, 20), kind(0x8, 1000, 200, 20), kind(0x10, 500, 100, 15),
        kind(0x20, 500, 100, 15), kind(0x40, 250, 50, 10), kind(0x80, 200, 30, 10), kind(0x100, 200, 30, 10),
        kind(0x200, 150, 25, 5), kind(0x400, 150, 25, 5), kind(0x800, 100, 15, 5)},
       {{{}, bitsOf({five})}, {{}, bitsOf({left4, right4})}, {{}, bitsOf({left3, middle3, right3})}}},
      // A line of nothing but 0x1 and 0x1000 pays only its run of 0x1: the
      // zero five of 0x1000 with the wild stands right after the 0x1 rows.
      {3021, 0, 43, 2500, kFromLeft, Wild::joins, 0x1, kEveryKind,
       {kind(0x1, 2500, 500, 100, 20), kind(0x2, 1000, 100, 25, 10), kind(0x4, 1000, 100, 25, 10),
        kind(0x8, 500, 50, 15, 5), kind(0x10, 500, 50, 15, 5), kind(0x20, 250, 25, 10, 2),
        kind(0x40, 200, 20, 5, 2), kind(0x80, 200, 20, 5, 2), kind(0x200, 100, 15, 5, 2),
        kind(0x400, 100, 15, 5, 2), kind(0x1000, 0, 20, 2)},
       {{{}, kAllPatterns, true}},
       0x1},
      // Group 4: model 4001's five 0x2 is its only row of 2500 (the ninth
      // line pays it 10000); 4004 searches three tables in turn.
      {4001, 0, 30, 2500, kFromLeft, Wild::none, 0, 0,
       {kind(0x2, 2500, 500, 100, 10), kind(0x4, 1000, 250, 50, 5), kind(0x8, 500, 150, 40, 3),
        kind(0x10, 300, 125, 35), kind(0x20, 250, 100, 30), kind(0x40, 200, 80, 25, 2), kind(0x80, 150, 60, 20, 2),
        kind(0x100, 120, 50, 15, 2)}},
      // 4002: five 0x2 (5000) before the top, five 0x1; 4003 pays both ways
      // in its free spins.
      {4002, 0, 69, 10000, kBothWaysTwos, Wild::none, 0, 0,
       {kind(0x1, 10000, 1000, 200, 20), kind(0x2, 5000, 750, 150, 15), kind(0x4, 2000, 400, 75, 10),
        kind(0x8, 1000, 250, 50, 5), kind(0x10, 750, 150, 40, 5), kind(0x20, 500, 100, 30, 3),
        kind(0x40, 400, 80, 25, 2), kind(0x80, 300, 60, 20), kind(0x100, 250, 50, 15), kind(0x200, 200, 40, 12),
        kind(0x400, 150, 30, 10)},
       {{{0x2}, bitsOf({five})},
        {{0x1}, bitsOf({five})},
        {{0x4, 0x8, 0x10, 0x20, 0x40, 0x80, 0x100, 0x200, 0x400}, bitsOf({five}), true},
        {{}, kBothWaysTwos & ~bitsOf({five}), true}}},
      {4003, 0, 40, 10000, kFromLeft, Wild::none, 0, 0, groupFour4003Kinds(false)},
      {4003, 1, 76, 10000, kBothWaysTwos, Wild::none, 0, 0, groupFour4003Kinds(true)},
      // 5001: five 0x1 and five 0x2 are its two top rows (rows 0 and 4).
      {5001, 0, 58, 10000, kAllPatterns, Wild::none, 0, 0,
       {kind(0x1, 10000, 1000, 100, 10), kind(0x2, 10000, 500, 50, 5), kind(0x4, 2000, 250, 30, 2),
        kind(0x8, 1000, 150, 25), kind(0x10, 750, 100, 20), kind(0x20, 500, 75, 15), kind(0x40, 400, 60, 12),
        kind(0x80, 300, 50, 10), kind(0x100, 200, 40, 8), kind(0x200, 150, 30, 6), kind(0x400, 100, 25, 5)},
       {{{0x1}, bitsOf({five, left4, left3, left2})},
        {{0x2}, bitsOf({five})},
        {{0x1}, bitsOf({right4, right3})},
        {{0x4, 0x8, 0x10, 0x20, 0x40, 0x80, 0x100, 0x200, 0x400}, bitsOf({five}), true},
        {{0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x80, 0x100, 0x200, 0x400}, bitsOf({left4, right4, left3, right3, left2}),
         true}}},
      {5002, 0, 60, 10000, kBothWays, Wild::none, 0, 0,
       {kind(0x1, 10000, 1000, 100), kind(0x2, 5000, 500, 50), kind(0x4, 2000, 250, 30), kind(0x8, 1000, 150, 25),
        kind(0x10, 750, 100, 20), kind(0x20, 500, 75, 15), kind(0x40, 400, 60, 12), kind(0x80, 300, 50, 10),
        kind(0x100, 200, 40, 8), kind(0x200, 150, 30, 6), kind(0x400, 100, 25, 5), kind(0x800, 75, 20, 4)}},
      {4004, 0, 15, 10000, kFromLeft, Wild::none, 0, 0,
       {kind(0x1, 10000, 1000, 100), kind(0x2, 2500, 500, 50), kind(0x4, 1000, 250, 40), kind(0x8, 750, 150, 30),
        kind(0x10, 500, 120, 25)}},
      {4004, 1, 12, 0, kFromLeft, Wild::none, 0, 0,
       {kind(0x20, 400, 100, 25), kind(0x40, 300, 80, 20), kind(0x80, 250, 60, 15), kind(0x100, 200, 50, 12)}},
      {4004, 2, 12, 0, kFromLeft, Wild::none, 0, 0,
       {kind(0x200, 150, 40, 10, 2), kind(0x400, 120, 30, 8, 2), kind(0x600, 60, 15, 5, 1)}},
  };
}

// The spans in tables view the buffers held by rows, so the two belong together. Moving a Store
// keeps those buffers, but the spans of a copy would still view the rows of the Store it was
// copied from.
struct Store {
  std::vector<std::vector<LinePayRow>> rows;
  std::vector<VideoPayTable> tables;
};

const Store& store() {
  // A function-local static is initialised once, on the first call, even when several threads
  // arrive together; later calls only return it. It is const, so the row buffers behind the spans
  // stay put.
  static const Store built = [] {
    Store s;
    std::vector<Schedule> all = schedules();
    // Room for one row list per schedule, so the outer vector does not reallocate while spans of
    // its elements are being taken.
    s.rows.reserve(all.size());
    for (const Schedule& schedule : all) {
      s.rows.push_back(generate(schedule));
      s.tables.push_back({schedule.model, schedule.which, schedule.rows, {s.rows.back(), schedule.top}});
    }
    return s;
  }();
  return built;
}

}  // namespace

// All tables in schedule order. The span and the rows it leads to belong to the store and need no
// freeing by the caller.
std::span<const VideoPayTable> videoPayTables() { return store().tables; }

// Searches the tables in order for the pair. An unknown pair gives a table without rows and with
// topPay 0, so no line can match in it; a known one comes back as a view of the store's rows, not
// a copy of them.
LinePayTable videoPayTable(uint32_t model, int which) {
  for (const VideoPayTable& t : videoPayTables())
    if (t.model == model && t.which == which) return t.table;
  return {};
}

}  // namespace reelhostNS::video
