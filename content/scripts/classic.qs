// Classic three- and four-reel machines: the bet is a number of coins.
const LINE_BETS = 0;
include "engine.qs";
