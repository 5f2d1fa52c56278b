// The specials of group 7: mini games and prize lines whose features pay on
// top of the lines, and free spins drawn ahead of the play. A feature's
// prize is announced on its own with the banner and the medium win sound.
include "engine.qs";

function holdsPlayForChoice() { return 0; }

function celebrate() {
  if (features[2] > 0 || features[3] > 0) {
    writeMessage(BONUS_TEXT, win, 0);
    playSound(0, SOUND_ARCHIVE, MEDIUM_WIN_SOUND);
    spawn flashBanner(presentation, 5);
  } else if (isBigWin()) {
    spawn flashBanner(presentation, 3);
  }
}
