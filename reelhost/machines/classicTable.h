#pragma once
// The member tables of the classic models of groups 2, 3 and 6: bet, reels,
// the reel weights and symbols that their rules state, the preset row of
// their top combination, their pay scheme and their presentation shape. The
// strips and preset tables themselves are designed by tools/reelgen and
// generated into each group's data file.

#include <array>
#include <cstdint>
#include <span>

#include "classicRules.h"
#include "machineData.h"

namespace reelhostNS::classic {

constexpr int kReelStops = 22;
constexpr int kPresetRows = 100;

// Which context field carries the coins of the bet.
enum class BetField : uint8_t { coins, lines, betPerLine };

// Which random values of the record evaluate copies into the context before
// the rules run (the rules read them from the record).
enum class Copies : uint8_t { none, toStep, toFeature, toFeatureAndCount, toDraws };

enum class Buttons : uint8_t { shared, own, hidden, groupSix };
enum class Windows : uint8_t { classic, tall, narrow };

struct LayoutShape {
  uint8_t pictureCount;
  Buttons buttons;
  uint8_t numberCount;
  std::array<int16_t, 3> heights;
  bool blankHeightsZero;
  int16_t reelKind;
  int16_t reelIndex;
  Windows windows = Windows::classic;
  bool videoWords = false;       // layoutWord9 and 10 are 400 and 500
  int16_t lastReelIndex = 0;     // a fourth reel with its own index (6002)
};

struct ModelEntry {
  uint32_t id;
  uint8_t reels;
  uint16_t maxBet;
  uint16_t lineCount;
  BetField bet;
  const PayScheme* pays;
  std::array<uint16_t, 4> totals;   // stated weight of each reel
  std::array<uint32_t, 4> symbols;  // stated symbols of each reel, the blank aside
  bool blanks;                      // the reels carry blank stops
  std::array<uint32_t, 4> top;      // preset row 0: the top combination
  Copies copies;
  LayoutShape layout;
  // The symbol pictures the model names itself; when empty, symbol bit k
  // shows picture 5 + k.
  std::span<const SymbolPicture> ownPictures = {};
};

// A model's symbol picture table: first what shows no picture (the blank,
// or the filler 0x100 of a model without blanks), then one entry per symbol
// (bits 0 to 27 at most).
struct SymbolPictures {
  std::array<SymbolPicture, 29> entries{};
  int count = 0;
  std::span<const SymbolPicture> table() const { return {entries.data(), size_t(count)}; }
};
SymbolPictures symbolPicturesOf(const ModelEntry& m);

// The bet that opens every pay, and the smallest bet.
inline uint32_t fullBet(const ModelEntry& m) { return m.maxBet; }

// A model's designed tables (generated).
struct ModelData {
  uint32_t id;
  const ReelStop* strips;    // reels x kReelStops
  const uint32_t* presets;   // kPresetRows rows of `reels` masks
};

struct GroupModels {
  const ModelEntry* models;
  int count;
};

// Every group of classic models built on this frame.
extern const GroupModels kGroupTwo;
extern const GroupModels kGroupThree;
extern const GroupModels kGroupSix;
inline const GroupModels* const kClassicGroups[] = {&kGroupTwo, &kGroupThree, &kGroupSix};

// Calls f(entry) for every classic model of every group.
template <class F>
void forEachClassicModel(F f) {
  for (const GroupModels* group : kClassicGroups)
    for (int i = 0; i < group->count; ++i) f(group->models[i]);
}

const ModelEntry* findClassicModel(uint32_t id);
// The designed tables of a model (in the game server, which links them).
const ModelData* findClassicData(uint32_t id);

// The symbols of a reel of a record: [row][reel].
Grid gridOf(const ReelStop* strips, int reels, const int16_t* stops);
// The coins of the bet as the model's rules read them.
uint32_t coinsOf(const ModelEntry& m, uint32_t coinsBet, uint32_t linesPlayed, uint32_t betPerLine);

}  // namespace reelhostNS::classic
