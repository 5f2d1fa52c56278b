#pragma once
// Exact figures of a group-one model, found by enumerating every weighted
// stop triple. Shared by the tests that check returns and simulations.

#include <vector>

#include "groupOneTable.h"

struct ExactFigures {
  double returnToPlayer;
  double hitFrequency;
  double variance;  // of the pay per unit bet
};

// One entry per coin count, from one coin to the full bet.
std::vector<ExactFigures> enumerateModel(const reelhostNS::groupOne::ModelEntry& model);
