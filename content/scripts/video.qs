// Five-reel video machines: a bet per line on up to 25 lines, the won lines
// drawn in turn, free-spin runs played spin by spin; a big win brings the
// banner over the reels.
include "engine.qs";

function holdsPlayForChoice() { return 0; }

function celebrate() {
  if (isBigWin()) spawn flashBanner(presentation, 4);
}
