#pragma once
// The pay-line display: bet and won lines drawn over the reels, a numbered
// label per line beside them, value labels and frames around winning cells.

namespace reelfaceNS {

// The first reel's spin start shows no lines.
void hidePayLinesForSpin();

}  // namespace reelfaceNS
