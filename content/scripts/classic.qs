// Classic three- and four-reel machines: one pay line across the middle
// row (or a few lines on the newer ones), the win framed on the reels and
// paid into the tray coin by coin.
include "engine.qs";

const TRAY_COINS = 12;  // the most coins heard dropping for one win

function holdsPlayForChoice() { return 0; }

function celebrate() { spawn dropCoins(most(win, TRAY_COINS), presentation); }

// The coins drop one after another while the win meter counts up.
function dropCoins(coins, play) {
  while (coins > 0 && play == presentation) {
    playSound(0, SOUND_ARCHIVE, COIN_SOUND);
    rtSleep(110);
    coins -= 1;
  }
}
