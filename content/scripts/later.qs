// The later video machines (8111-8120): expanding wilds, held reels and
// free-spin runs with multipliers. A run's end shows its total with the
// banner; the run itself plays spin by spin as on every video machine.
include "engine.qs";

function holdsPlayForChoice() { return 0; }

function celebrate() {
  if (features[6] > 0) {
    writeMessage(BONUS_TEXT, win, 0);
    spawn flashBanner(presentation, 6);
  } else if (isBigWin()) {
    spawn flashBanner(presentation, 3);
  }
}
