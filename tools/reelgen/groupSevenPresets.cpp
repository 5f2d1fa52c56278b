/*
 * Builds a model's preset rows from its pay table and proves them against finished strips.
 * Candidates come from expanding each pay row into single kinds; each is first judged on a window
 * holding it alone, then on every window its masks can reach. A row enters the result only if all
 * those windows, on all strip sets, fall in one category. The result is flat, row after row, and
 * its order carries the categories.
 */
#include "groupSevenPresets.h"

#include <algorithm>
#include <string>

using namespace reelhostNS;

namespace reelgen::groupSeven {

// The top pay is tested first, so a top pay below 50 still gives category 1. A negative win gives
// 0, like no win, so callers test for it beforehand.
int winCategory(double win, double topPay) {
  if (win >= topPay) return 1;
  if (win >= 50) return 2;
  if (win >= 10) return 3;
  return win > 0 ? 4 : 0;
}

std::vector<Masks> rowCandidates(std::span<const video::LinePayRow> rows, int reels, const std::vector<uint32_t>& kinds,
                                 uint32_t wild, uint32_t skipPay) {
  std::vector<Masks> list;
  for (const video::LinePayRow& row : rows) {
    if (row.pay == skipPay) continue;
    // Grows the rows reel by reel: two open reels and 8 kinds turn one pay row into 64 candidates.
    std::vector<Masks> partial = {{}};
    for (int r = 0; r < reels; ++r) {
      Masks choices;
      if (row.mask[r] == video::kAnySymbol) choices = kinds;
      else choices = {row.mask[r] == wild ? wild : row.mask[r] & ~wild};
      std::vector<Masks> next;
      for (const Masks& p : partial)
        for (uint32_t c : choices) {
          Masks q = p;
          q.push_back(c);
          next.push_back(q);
        }
      partial = std::move(next);
    }
    for (const Masks& p : partial) {
      video::LineSymbols line{};
      for (int r = 0; r < reels; ++r) line.onReel[r] = p[static_cast<size_t>(r)];
      // Kept only when this row, and no earlier one, is the line's pay.
      bool earlier = false;
      for (const video::LinePayRow& before : rows) {
        if (&before == &row) break;
        bool meets = true;
        for (int r = 0; r < reels && meets; ++r) meets = (before.mask[r] & line.onReel[r]) != 0;
        earlier |= meets;
      }
      if (!earlier) list.push_back(p);
    }
  }
  return list;
}

bool landsCategory(const std::vector<Strip>& reels, const Masks& masks, int category, double topPay,
                   const WindowWin& win) {
  int count = static_cast<int>(reels.size());
  std::vector<std::vector<int>> reachable(reels.size());
  for (int r = 0; r < count; ++r) {
    const Strip& s = reels[static_cast<size_t>(r)];
    for (int stop = 0; stop < s.length(); ++stop)
      if (s.at(stop) & masks[static_cast<size_t>(r)]) reachable[static_cast<size_t>(r)].push_back(stop);
    // A mask that no stop meets can never land.
    if (reachable[static_cast<size_t>(r)].empty()) return false;
  }
  // Every combination, counted like an odometer.
  std::vector<size_t> at(reels.size(), 0);
  // Holds kReels stops, so a set may not have more reels than that.
  int stops[video::kReels] = {};
  for (;;) {
    for (int r = 0; r < count; ++r) stops[r] = reachable[static_cast<size_t>(r)][at[static_cast<size_t>(r)]];
    double w = win(windowAt(reels, stops, count));
    if (w < 0 || winCategory(w, topPay) != category) return false;
    // The first reel turns fastest. With 2 and 3 reachable stops the carry passes the last reel
    // after 6 windows, which ends the search.
    int r = 0;
    while (r < count && ++at[static_cast<size_t>(r)] == reachable[static_cast<size_t>(r)].size()) at[static_cast<size_t>(r++)] = 0;
    if (r == count) return true;
  }
}

Masks presetRows(const Masks& top, const std::vector<Masks>& leading, const std::vector<Masks>& candidates, const std::vector<std::vector<Strip>>& sets,
                 double topPay, const WindowWin& win, const char* model) {
  auto landsEverywhere = [&](const Masks& masks, int category) {
    for (const auto& set : sets)
      if (!landsCategory(set, masks, category, topPay, win)) return false;
    return true;
  };
  if (!landsEverywhere(top, 1)) fail(std::string(model) + ": the top preset row does not land");
  std::vector<Masks> byCategory[5];
  for (const Masks& masks : leading) {
    if (!landsEverywhere(masks, 2)) fail(std::string(model) + ": a leading preset row does not land category 2");
    byCategory[2].push_back(masks);
  }
  for (const Masks& masks : candidates) {
    // The category the row itself pays, judged on a window of the row alone.
    video::Window alone{};
    for (size_t r = 0; r < masks.size(); ++r) alone.cells[0][r] = masks[r];
    double w = win(alone);
    int category = w < 0 ? 0 : winCategory(w, topPay);
    // Categories 0 and 1 are dropped, and a category with 33 rows takes no more, which spares the
    // costly walk over all stops.
    if (category < 2 || byCategory[category].size() >= 33 ||
        std::find(leading.begin(), leading.end(), masks) != leading.end())
      continue;
    if (landsEverywhere(masks, category)) byCategory[category].push_back(masks);
  }
  Masks rows = top;
  for (int category = 2; category <= 4; ++category) {
    const auto& list = byCategory[category];
    if (list.empty()) fail(std::string(model) + ": no preset row lands category " + std::to_string(category));
    // A short list repeats: with 5 rows, the 33rd entry (i = 32) is row 2 again.
    for (size_t i = 0; i < 33; ++i) {
      const Masks& row = list[i % list.size()];
      rows.insert(rows.end(), row.begin(), row.end());
    }
  }
  return rows;
}

}  // namespace reelgen::groupSeven
