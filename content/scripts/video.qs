// Five-reel video machines: a bet per line on the lines played.
const LINE_BETS = 1;
include "engine.qs";
