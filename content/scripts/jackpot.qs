// The jackpot machines of groups 5 and 6: the progressive meter on the
// marquee grows with every play of every player; a hit pays it, and the
// machine rings its bells: the banner blinks over the reels and the
// jackpot sounds again and again while the meter counts the prize up.
include "engine.qs";

const JACKPOT_BELLS = 6;

function holdsPlayForChoice() { return 0; }

function celebrate() {
  if (!isJackpot()) {
    if (isBigWin()) spawn flashBanner(presentation, 3);
    return;
  }
  spawn flashBanner(presentation, 10);
  spawn ringBells(presentation);
}

function ringBells(play) {
  var rung = 0;
  while (rung < JACKPOT_BELLS && play == presentation) {
    playSound(0, SOUND_ARCHIVE, BIG_WIN_SOUND);
    rtSleep(700);
    rung += 1;
  }
}
