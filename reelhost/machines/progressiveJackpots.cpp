/*
 * Holds the jackpot table and works out a meter from elapsed time, so no running total has to be
 * stored or updated.
 */
#include "progressiveJackpots.h"

namespace reelhostNS {

// At 5 cents a second, model 2044 climbs from its base to its limit in 4'500'000 / 5 = 900'000
// seconds.
const ProgressiveModel kProgressiveModels[kProgressiveModelCount] = {
    {2044, 500'000, 5'000'000},         {2004, 1'000'000'000, 2'000'000'000},
    {2001, 50'000'000, 500'000'000},    {2002, 200'000'000, 2'000'000'000},
    {2003, 50'000'000, 500'000'000},    {2005, 50'000'000, 500'000'000},
    {3004, 10'000'000, 100'000'000},    {3001, 50'000'000, 100'000'000},
    {3006, 10'000'000, 100'000'000},    {3028, 4'000'000, 40'000'000},
    {3026, 200'000'000, 2'000'000'000}, {3039, 100'000'000, 1'000'000'000},
    {3038, 100'000'000, 1'000'000'000}, {3040, 100'000'000, 1'000'000'000},
    {3044, 500'000, 5'000'000},         {5002, 1'000'000, 1'000'000},
    {6006, 1'000'000'000, 2'000'000'000},
};

const ProgressiveModel* findProgressiveModel(uint32_t machineId) {
  for (ProgressiveModel const& model : kProgressiveModels)
    if (model.machineId == machineId) return &model;
  return nullptr;
}

// With base 500'000, clock 100 and now 160 the meter is 500'300. A clock later than now wraps the
// unsigned difference, and the result falls below the base.
uint32_t progressiveMeter(uint32_t base, uint32_t clock, uint32_t now) {
  return base + 5u * (now - clock);
}

}  // namespace reelhostNS
