/*
 * Supplies the fixed inputs of the three-reel strip design as constant tables. Small helpers turn
 * symbol bits and stop counts into lists, some shared by several models, and the strip table
 * combines each list with a reel weight and placement limits. A second table states weights and
 * counts again without the shared lists, so the two can be compared. A third gives the
 * forced-outcome rows that are fixed beforehand. The tables refer to models only by number, so an
 * edit to one usually needs a look at the other two.
 */
#include "design.h"

namespace reelgen {

namespace {

// Shorthand: the same count on the three reels.
SymbolCount all(uint32_t symbol, int n) { return {symbol, {n, n, n}}; }
// Takes the counts in reel order 0, 1, 2. A zero keeps the symbol off that reel: each(0x1, 0, 0,
// 1) puts it on reel 2 alone.
SymbolCount each(uint32_t symbol, int a, int b, int c) { return {symbol, {a, b, c}}; }

// Eleven symbols a reel, which leaves 11 blanks of the 22 stops. Models 1001 and 1002 share this
// list, and 1044 writes the same counts out itself, so a change here does not reach it.
std::vector<SymbolCount> movingTen() {
  return {all(0x1, 1), all(0x2, 3), all(0x4, 2), all(0x8, 2), all(0x10, 2), all(0x20, 1)};
}
// Used by 1004 and 1021. Model 1028 repeats these counts inline and has to be edited separately.
std::vector<SymbolCount> sevensAndBars() {
  return {all(0x1, 1), all(0x2, 1), all(0x4, 1), all(0x8, 3), all(0x10, 2), all(0x20, 2), all(0x40, 1)};
}
// One stop for each kind, so a reel's variety comes from weights and order alone.
std::vector<SymbolCount> elevenKinds() {
  std::vector<SymbolCount> s;
  // The bits are listed rather than shifted because 0x80 is left out. Adding it would make 12
  // symbols and cut the blanks from 11 to 10.
  for (uint32_t b : {0x1u, 0x2u, 0x4u, 0x8u, 0x10u, 0x20u, 0x40u, 0x100u, 0x200u, 0x400u, 0x800u}) s.push_back(all(b, 1));
  return s;
}
// The doubled kinds are 0x2 and 0x8; with seven single ones they make 11 symbols a reel.
std::vector<SymbolCount> pairKinds() {
  return {all(0x1, 1), all(0x2, 2), all(0x4, 1), all(0x8, 2), all(0x10, 1),
          all(0x20, 1), all(0x40, 1), all(0x80, 1), all(0x100, 1)};
}
// Adds to 11 on every reel. Model 1012 has the same counts but its own inline list, with a reel
// weight of 90 instead of 64.
std::vector<SymbolCount> countTen() {
  return {all(0x1, 1), all(0x2, 3), all(0x4, 2), all(0x8, 2), all(0x10, 1), all(0x20, 1), all(0x40, 1)};
}
// Shared by 1007, 1008 and 1042. The single 0x10 is limited differently by each user: weight 1
// exactly in 1007 and 1042, 1 or 2 in 1008.
std::vector<SymbolCount> wildReel() {
  return {all(0x1, 2), all(0x2, 4), all(0x4, 2), all(0x8, 2), all(0x10, 1)};
}
// Five kinds are absent from at least one reel, so three of a kind cannot land for them: 0x1,
// 0x20, 0x100, 0x800 and 0x1000. The zeros are balanced so that each reel still holds 11 symbols;
// moving one means moving another on the same reel.
std::vector<SymbolCount> families() {
  return {each(0x1, 0, 0, 1),    all(0x2, 1),          all(0x4, 1),          all(0x8, 1),
          all(0x10, 1),          each(0x20, 1, 1, 0),  all(0x40, 1),         all(0x80, 1),
          each(0x100, 1, 0, 1),  all(0x200, 1),        all(0x400, 1),        each(0x800, 0, 1, 1),
          each(0x1000, 1, 1, 0)};
}
// Fifteen symbols leave only 7 blanks. Both users also ask for the four 0x20 stops to stand
// between blanks; with separate neighbours those would take 8, so at least one blank has to serve
// two of them. Another symbol here makes that placement tighter.
std::vector<SymbolCount> lookAlikes() {
  return {all(0x1, 1),   all(0x2, 2),   all(0x4, 1),   all(0x8, 1),   all(0x10, 1),  all(0x20, 4),
          all(0x40, 1),  all(0x80, 1),  all(0x100, 1), all(0x200, 1), all(0x400, 1)};
}
// Kinds 0x10, 0x20 and 0x40 exist on reel 2 only, taking 5 of its stops; 0x2 drops to 1 there to
// keep the sum at 11. The given row 99 of model 1035 relies on 0x40 being on reel 2.
std::vector<SymbolCount> featureReel() {
  return {all(0x1, 1), each(0x2, 6, 2, 1), each(0x4, 2, 6, 2), all(0x8, 2),
          each(0x10, 0, 0, 1), each(0x20, 0, 0, 3), each(0x40, 0, 0, 1)};
}
// One 0x1 and two of each other kind, 11 in all. Both users give 0x1 unit weight in a reel of 120.
std::vector<SymbolCount> sixSymbols() {
  return {all(0x1, 1), all(0x2, 2), all(0x4, 2), all(0x8, 2), all(0x10, 2), all(0x20, 2)};
}
// Reel 0 has 11 symbols, reels 1 and 2 have 10, so the blanks come to 11, 12 and 12, as
// statedStrips says for 1049 and 1050.
std::vector<SymbolCount> spreadSevens() {
  return {all(0x1, 1), each(0x2, 6, 1, 5), each(0x4, 2, 5, 2), each(0x8, 1, 2, 1), all(0x10, 1)};
}

}  // namespace

// Fields after the symbols are positional: even, rare, unit, then pins. The zeros matter: "0,
// 0x10" makes 0x10 rare, while "0, 0, 0x10" gives it unit weight. With one such stop in 72 on each
// reel, three together weigh 1 in 373248. Masks may join kinds: 0xC0 is 0x40 and 0x80, 0x410 is
// 0x10 and 0x400. The pins of 1001 fix stops 0 to 5 of reel 0 at 2+2+4+4+1+5 = 18 of its 72.
const std::vector<StripDesign>& stripDesigns() {
  // Built on the first call and kept until the program ends, so callers may hold the reference.
  static const std::vector<StripDesign> designs = {
      {1001, 72, movingTen(), 0, 0x20, 0,
       {{0, 0, kBlank, 2}, {0, 1, 0x8, 2}, {0, 2, kBlank, 4}, {0, 3, 0x4, 4}, {0, 4, kBlank, 1}, {0, 5, 0x2, 5}}},
      {1002, 72, movingTen(), 0, 0x20},
      {1003, 72, {all(0x1, 1), all(0x2, 4), all(0x4, 2), all(0x8, 2), all(0x10, 1), all(0x20, 1)}, 0, 0x20},
      {1004, 64, sevensAndBars(), 0, 0x40},
      {1005, 72, elevenKinds(), 0, 0x400},
      {1006, 72, elevenKinds(), 0, 0x400},
      {1007, 72, wildReel(), 0, 0, 0x10},
      {1008, 72, wildReel(), 0, 0x10},
      {1009, 64, countTen(), 0, 0x40},
      {1010, 64, countTen(), 0, 0x40},
      {1011, 64, {all(0x1, 1), all(0x2, 1), all(0x4, 1), all(0x8, 3), all(0x10, 2), all(0x20, 1), all(0x40, 1), all(0x80, 1)},
       0, 0xC0},
      {1012, 90, {all(0x1, 1), all(0x2, 3), all(0x4, 2), all(0x8, 2), all(0x10, 1), all(0x20, 1), all(0x40, 1)}, 0, 0x40},
      {1013, 64, {all(0x1, 2), all(0x2, 2), all(0x4, 3), all(0x8, 3), all(0x10, 1)}, 0, 0x10},
      {1014, 72, {all(0x1, 2), all(0x2, 2), all(0x4, 2), all(0x8, 2), all(0x10, 1), all(0x20, 2)}, 0, 0x20},
      {1015, 72, elevenKinds(), 0, 0x800},
      {1016, 90, {all(0x1, 1), all(0x2, 1), all(0x4, 2), all(0x8, 2), all(0x10, 2), all(0x20, 1), all(0x40, 2)}, 0, 0x1},
      {1017, 64, families(), 0, 0xE},
      {1018, 64, families(), 0, 0xE},
      {1019, 64, lookAlikes(), 0x20, 0x410},
      {1020, 64, lookAlikes(), 0x20, 0x410},
      {1021, 72, sevensAndBars(), 0, 0x40},
      {1022, 72, pairKinds(), 0, 0x100},
      {1023, 72, pairKinds(), 0, 0x100},
      {1024, 72, {all(0x1, 1), all(0x2, 3), all(0x4, 3), all(0x8, 2), all(0x10, 1), all(0x20, 1)}, 0, 0x20},
      {1025, 72, {all(0x1, 1), all(0x2, 3), all(0x4, 3), all(0x8, 2), all(0x10, 1), all(0x20, 1)}, 0, 0x20},
      {1028, 72, {all(0x1, 1), all(0x2, 1), all(0x4, 1), all(0x8, 3), all(0x10, 2), all(0x20, 2), all(0x40, 1)}, 0, 0,
       0x40},
      {1029, 72, {all(0x1, 2), all(0x2, 2), all(0x4, 2), all(0x8, 2), all(0x10, 1), all(0x20, 2)}, 0, 0x20},
      {1031, 64,
       {each(0x1, 2, 1, 1), each(0x2, 1, 3, 3), each(0x4, 2, 1, 1), all(0x8, 2), all(0x10, 2), all(0x20, 2)}},
      {1032, 64,
       {each(0x1, 2, 2, 1), all(0x2, 1), each(0x4, 1, 1, 2), each(0x8, 1, 3, 3), each(0x10, 3, 1, 3),
        each(0x20, 3, 3, 1)},
       0, 0x7},
      {1033, 64, {all(0x1, 3), each(0x2, 2, 3, 3), all(0x4, 2), all(0x8, 2), each(0x10, 2, 1, 1)}, 0, 0x10},
      {1034, 64, {all(0x1, 3), all(0x2, 2), all(0x4, 2), all(0x8, 2), all(0x10, 2)}, 0, 0x10},
      {1035, 64, featureReel(), 0, 0x10},
      {1036, 64, featureReel(), 0, 0x10},
      {1037, 120, sixSymbols(), 0, 0, 0x1},
      {1038, 120, sixSymbols(), 0, 0, 0x1},
      {1039, 72, {all(0x1, 2), each(0x2, 3, 2, 4), all(0x4, 2), each(0x8, 2, 3, 2), each(0x10, 2, 2, 1)}, 0, 0, 0x10},
      {1040, 200, {all(0x1, 1), all(0x2, 3), all(0x4, 3), all(0x8, 2), all(0x10, 1), all(0x20, 1)}, 0, 0, 0x20},
      {1042, 72, wildReel(), 0, 0, 0x10},
      {1043, 62, {all(0x1, 1), all(0x2, 2), all(0x4, 2), all(0x8, 2), all(0x10, 2), all(0x20, 1)}, 0, 0x20},
      {1044, 64, {all(0x1, 1), all(0x2, 3), all(0x4, 2), all(0x8, 2), all(0x10, 2), all(0x20, 1)}, 0, 0x20},
      {1045, 64,
       {each(0x1, 2, 3, 1), all(0x2, 1), each(0x4, 2, 1, 2), all(0x8, 2), each(0x10, 2, 2, 3), all(0x20, 2)}, 0, 0x7},
      {1046, 200, {all(0x1, 1), all(0x2, 2), each(0x4, 3, 3, 2), all(0x8, 2), all(0x10, 1), all(0x20, 1)}, 0, 0, 0x20},
      {1047, 72,
       {all(0x1, 1), each(0x2, 5, 1, 5), each(0x4, 2, 4, 1), each(0x8, 1, 3, 1), all(0x10, 1), all(0x20, 1)}, 0, 0x20},
      {1048, 89,
       {all(0x1, 1), all(0x2, 1), all(0x4, 2), each(0x8, 2, 2, 1), each(0x10, 2, 2, 1), all(0x20, 1), all(0x40, 1)}, 0,
       0x1},
      {1049, 72, spreadSevens(), 0, 0x10},
      {1050, 86, spreadSevens(), 0, 0x10},
  };
  return designs;
}

// An entry with only a total leaves counts empty, so it states the reel weight and nothing on
// symbols. Where counts are given they include blanks and reach 22 on each reel: for 1048, reel 2
// has 8 symbols and 14 blanks. The counts are written out instead of calling the shared lists, so
// that a slip in a shared list does not repeat itself here. A deliberate change to a model's strip
// has to be made in both tables.
const std::vector<StatedStrips>& statedStrips() {
  static const std::vector<StatedStrips> stated = {
      {{1043}, 62},
      {{1004, 1009, 1010, 1011, 1013, 1017, 1018, 1019, 1020, 1044}, 64},
      {{1050, 8109}, 86, {all(0x1, 1), each(0x2, 6, 1, 5), each(0x4, 2, 5, 2), each(0x8, 1, 2, 1), all(0x10, 1),
                          each(kBlank, 11, 12, 12)}},
      {{1048, 8103}, 89, {all(0x1, 1), all(0x2, 1), all(0x4, 2), each(0x8, 2, 2, 1), each(0x10, 2, 2, 1), all(0x20, 1),
                          all(0x40, 1), each(kBlank, 12, 12, 14)}},
      {{1012, 9002}, 90, {all(0x1, 1), all(0x2, 3), all(0x4, 2), all(0x8, 2), all(0x10, 1), all(0x20, 1), all(0x40, 1),
                          all(kBlank, 11)}},
      {{1016}, 90},
      {{1001, 1002, 1005, 1006, 1015, 1021, 1022, 1023, 1024, 1026, 1027, 8101, 8105, 8106}, 72},
      {{1028}, 72, {all(0x1, 1), all(0x2, 1), all(0x4, 1), all(0x8, 3), all(0x10, 2), all(0x20, 2), all(0x40, 1),
                    all(kBlank, 11)}},
      {{1029}, 72, {all(0x1, 2), all(0x2, 2), all(0x4, 2), all(0x8, 2), all(0x10, 1), all(0x20, 2), all(kBlank, 11)}},
      {{1032}, 64, {each(0x1, 2, 2, 1), all(0x2, 1), each(0x4, 1, 1, 2), each(0x8, 1, 3, 3), each(0x10, 3, 1, 3),
                    each(0x20, 3, 3, 1), all(kBlank, 11)}},
      {{1045}, 64, {each(0x1, 2, 3, 1), all(0x2, 1), each(0x4, 2, 1, 2), all(0x8, 2), each(0x10, 2, 2, 3), all(0x20, 2),
                    all(kBlank, 11)}},
      {{1033}, 64, {all(0x1, 3), each(0x2, 2, 3, 3), all(0x4, 2), all(0x8, 2), each(0x10, 2, 1, 1), all(kBlank, 11)}},
      {{1034, 8108}, 64, {all(0x1, 3), all(0x2, 2), all(0x4, 2), all(0x8, 2), all(0x10, 2), all(kBlank, 11)}},
      {{1035, 1036}, 64, {all(0x1, 1), each(0x2, 6, 2, 1), each(0x4, 2, 6, 2), all(0x8, 2), each(0x10, 0, 0, 1),
                          each(0x20, 0, 0, 3), each(0x40, 0, 0, 1), all(kBlank, 11)}},
      {{1037, 1038}, 120, {all(0x1, 1), all(0x2, 2), all(0x4, 2), all(0x8, 2), all(0x10, 2), all(0x20, 2),
                           all(kBlank, 11)}},
      {{1039, 9005}, 72, {all(0x1, 2), each(0x2, 3, 2, 4), all(0x4, 2), each(0x8, 2, 3, 2), each(0x10, 2, 2, 1),
                          all(kBlank, 11)}},
      {{1040}, 200, {all(0x1, 1), all(0x2, 3), all(0x4, 3), all(0x8, 2), all(0x10, 1), all(0x20, 1), all(kBlank, 11)}},
      {{1046}, 200, {all(0x1, 1), all(0x2, 2), each(0x4, 3, 3, 2), all(0x8, 2), all(0x10, 1), all(0x20, 1),
                     each(kBlank, 12, 12, 13)}},
      {{1049}, 72, {all(0x1, 1), each(0x2, 6, 1, 5), each(0x4, 2, 5, 2), each(0x8, 1, 2, 1), all(0x10, 1),
                    each(kBlank, 11, 12, 12)}},
      {{1007, 1041, 1042, 9006, 1008, 8110}, 72, {all(0x1, 2), all(0x2, 4), all(0x4, 2), all(0x8, 2), all(0x10, 1),
                                                  all(kBlank, 11)}},
      {{1014, 1030, 8102}, 72, {all(0x1, 2), all(0x2, 2), all(0x4, 2), all(0x8, 2), all(0x10, 1), all(0x20, 2),
                                all(kBlank, 11)}},
      {{8104}, 64, {all(0x1, 1), all(0x2, 2), all(0x4, 1), all(0x8, 1), all(0x10, 1), all(0x20, 4), all(0x40, 1),
                    all(0x80, 1), all(0x100, 1), all(0x200, 1), all(0x400, 1), all(kBlank, 7)}},
      {{1025, 8107}, 72, {all(0x1, 1), all(0x2, 3), all(0x4, 3), all(0x8, 2), all(0x10, 1), all(0x20, 1),
                          all(kBlank, 11)}},
      {{9001, 1003}, 72, {all(0x1, 1), all(0x2, 4), all(0x4, 2), all(0x8, 2), all(0x10, 1), all(0x20, 1),
                          all(kBlank, 11)}},
      {{1047, 9003}, 72, {all(0x1, 1), each(0x2, 5, 1, 5), each(0x4, 2, 4, 1), each(0x8, 1, 3, 1), all(0x10, 1),
                          all(0x20, 1), each(kBlank, 11, 11, 12)}},
      {{1031, 9004}, 64, {each(0x1, 2, 1, 1), each(0x2, 1, 3, 3), each(0x4, 2, 1, 1), all(0x8, 2), all(0x10, 2),
                          all(0x20, 2), all(kBlank, 11)}},
  };
  return stated;
}

// Masks are in reel order, and forcedStops shows how they are read. The top three bits are a rule:
// 0x80000010 finds 0x10 and rests one stop before it, so a find at stop 0 rests at 21. A zero mask
// borrows the nearest earlier nonzero one, less what is shown: in row 68 of 1001, after 0x2 and
// 0x4, reel 2 seeks 0x1E without 0x6, which is 0x18. An empty list gives no row, yet the model
// still owns a table.
const std::vector<PresetDesign>& presetDesigns() {
  // 0xFFFFFFCF leaves out 0x10 and 0x20 but keeps the blank bit, so row 72 of 1001 ends on a blank
  // or another symbol after two 0x10. Its three top bits together match none of the rules in
  // forcedStops, so the reel rests on the stop found. 0xFFFFFFFF accepts every symbol, which
  // leaves reels 0 and 1 of row 99 in 1035 free.
  static const std::vector<PresetDesign> designs = {
      {1001,
       {{0, {0x20, 0x20, 0x20}},
        {2, {0x20, 0x1, 0x1}},
        {34, {0x8, 0x8, 0x8}},
        {48, {0x80000010, 0x80000010, 0x80000010}},
        {68, {0x1E, 0x1E, 0}},
        {72, {0x10, 0x10, 0xFFFFFFCF}}}},
      {1004, {}},
      {1005, {}},
      {1007, {{0, {0x10, 0x10, 0x10}}, {1, {0x80000010, 0x10, 0x10}}}},
      {1009, {}},
      {1011, {}},
      {1012, {}},
      {1013, {}},
      {1014, {}},
      {1015, {}},
      {1016, {}},
      {1017, {}},
      {1019, {}},
      {1022, {}},
      {1023, {}},
      {1024, {}},
      {1026, {}},
      {1028, {{0, {0x40, 0x40, 0x40}}}},
      {1029, {}},
      {1031, {}},
      {1032, {}},
      {1033, {}},
      {1035, {{99, {0xFFFFFFFF, 0xFFFFFFFF, 0x40}}}},
      {1037, {}},
      {1039, {}},
      {1040, {}},
      {1043, {}},
      {1044, {}},
      {1045, {{0, {0x80000002, 0x80000004, 0x80000001}}}},
      {1046, {}},
      {1047, {}},
      {1048, {}},
      {1049, {}},
      {1050, {}},
  };
  return designs;
}

}  // namespace reelgen
