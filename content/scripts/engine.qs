// The play of a reel machine, shared by the families: the bet (one more,
// the most, the lines), the spin and the stop press, the reels stopping on
// the spin record's stops, the win the machine's own model finds for the
// record shown line by line and counted up on the win meter, and the
// credits taken from the server's player state after every play. Keys work
// as well as clicks: Space or Enter spins (and stops), B bets one more, M
// bets the most and spins, L adds a line. A press while a win counts up
// ends the count at once and acts. A bet the credits cannot pay is lowered
// to what they allow; with no credits left SPIN offers the player's coins
// in from the bankroll, and a second press adds them. Between plays the
// panel's buttons open the options and the machine dialog, and LOBBY
// leaves the game for the lobby window; the navigation drawer's ways off
// the machine (lobby, machine dialog, options, the previous and next
// machine) wait for the play's end as well, or a play left half shown
// would never be checked against the server.
//
// The machine's own source sets LINE_BETS (1 when the bet is a bet per line
// times the lines played, 0 when it is a number of coins) and MACHINE_ID.
// Each family's script defines what its family has of its own:
//   holdsPlayForChoice()  1 when the play waits for the player's bonus
//                         choices before it is sent (the reels show the
//                         record meanwhile; the family sends the play
//                         with sendHeldPlay once the player has chosen)
//   celebrate()           the family's own show of a win, after the
//                         shared one has begun

include "machine.qs";

const IDLE = 0;
const SPINNING = 1;
const SHOWING = 2;
const FREE_SPINNING = 3;
const CHOOSING = 4;  // the reels show the record; the play waits for the player's choices
const START_CREDITS = 500;
const BANKROLL_WIN = 2500;  // wins from here on go to the bankroll
const BANKROLL_UNIT = 1000000000;  // the bankroll's low half holds up to this
const WHOLE_WIN_MS = 2500;  // the whole win on screen before the lines take turns
const LINE_WIN_MS = 1100;   // each won line's turn
const FREE_SPIN_PAUSE_MS = 900;  // between the free spins of a run
const FREE_SPIN_LONGEST_MS = 10000;
const JACKPOT_WAIT_MS = 10000;  // the longest wait for the jackpot the server paid
const LAST_REEL_AFTER_MS = 1200;  // the last reel stops this long after the first, however many reels
const MOST_SECOND_STOPS = 255;  // a strip the reels take holds at most this many stops

var state;
var stopped;
var playWords[5];
var win;
var playsDone;
var expectedCredits;
var expectedBankroll[2];  // its low and high halves: cents = high x 10^9 + low
var checking;
var playCredits;      // the credits before the play's bet
var playBankroll[2];  // the bankroll the play changes, before it (low and high halves)
var features[8];     // the evaluation's features: see spinScatterWin
var presentation;     // counts the plays: a play's win presentation ends when the next begins
var wonLine[2];       // a paying line: its index and its win
var counting;         // the play whose win the meter counts up, 0 for none
var creditsOffered;   // the credits the next SPIN adds from the bankroll, 0 for none
var chosenBet[2];     // the bet a line and the lines the player chose, which a bet lowered to the credits returns to
var reelSetShown;     // the strips the reels show: 0 the machine's own, 1 its second strips
var secondStrips[5 * (1 + 3 * MOST_SECOND_STOPS)];  // each reel's stop count, then symbol, extra, unused a stop
var secondPictures[2 * 5 * MOST_SECOND_STOPS];     // symbol and picture pairs of the second strips
var secondPictureCount;

function most(value, limit) { if (value > limit) return limit; return value; }

function maxLines() {
  if (!LINE_BETS || payLineCount < 1) return 1;
  return payLineCount;
}

function maxBetPerLine() {
  if (maxPerLine < 1) return 1;
  return maxPerLine;
}

function totalBet() { return betPerLine * linesBet; }

function keepChosenBet() {
  chosenBet[0] = betPerLine;
  chosenBet[1] = linesBet;
}

function showMeters() {
  setMeterNumber(CREDITS_METER, credits);
  setMeterNumber(BET_METER, totalBet());
  if (LINE_BETS) setMeterNumber(LINES_METER, linesBet);
}

// A button the machine has no use for stays unlit: LINES where the bet
// plays no choice of lines, BET ONE where a line takes one coin only.
function enableIdleButtons(enabled) {
  setObjectsEnabledArgs(enabled, SPIN_BUTTON, MAX_BET_BUTTON);
  setObjectsEnabledArgs(enabled && maxBetPerLine() > 1, BET_ONE_BUTTON);
  setObjectsEnabledArgs(enabled && maxLines() > 1, LINES_BUTTON);
  setObjectsEnabledArgs(enabled, OPTIONS_BUTTON, MACHINES_BUTTON, LOBBY_BUTTON);
  setNavigationButtonsEnabled(enabled);
  setObjectsEnabledArgs(!enabled, STOP_BUTTON);
}

function buttonSound() { playSound(0, SOUND_ARCHIVE, BUTTON_SOUND); }

function betOne() {
  if (state != IDLE) return;
  buttonSound();
  betPerLine += 1;
  if (betPerLine > maxBetPerLine()) betPerLine = 1;
  keepChosenBet();
  showMeters();
}

function moreLines() {
  if (state != IDLE || !LINE_BETS) return;
  buttonSound();
  linesBet += 1;
  if (linesBet > maxLines()) linesBet = 1;
  keepChosenBet();
  showMeters();
}

function maxBet() {
  if (state != IDLE) return;
  betPerLine = maxBetPerLine();
  linesBet = maxLines();
  keepChosenBet();
  showMeters();
  spin();
}

// The most credits the bankroll puts on the machine: the player's coins in,
// as far as the bankroll (which holds the credits) pays for them.
function creditsAffordable() {
  var wanted = START_CREDITS;
  if (coinsIn > 0) wanted = coinsIn;
  if (coinValue < 1) return 0;
  if (bankrollHigh > 0) return wanted;
  return most(wanted, bankrollLow / coinValue - credits);
}

// With no credits a first press says what SPIN adds, a second adds it;
// the server takes the new credits as the machine dialog's coins in.
function offerCredits() {
  if (creditsOffered < 1) {
    creditsOffered = creditsAffordable();
    buttonSound();
    if (creditsOffered > 0) writeMessage(CREDITS_OFFER_TEXT, creditsOffered, 0);
    else writeMessage(NO_MONEY_TEXT, 0, 0);
    return;
  }
  var words[2] = {SET_CREDITS_COMMAND, credits + creditsOffered};
  sendPlayerCommand(2, words);
  credits += creditsOffered;
  betAsChosen();
  writeMessage(CREDITS_ADDED_TEXT, creditsOffered, 0);
  creditsOffered = 0;
  playSound(0, SOUND_ARCHIVE, COIN_SOUND);
  showMeters();
}

// The player's own bet, as far as the credits pay for it: a bet lowered for
// the last credits goes back up once the credits allow. Answers 1 when it
// came down.
function betAsChosen() {
  betPerLine = chosenBet[0];
  linesBet = chosenBet[1];
  return lowerBetToCredits();
}

// A bet the credits cannot pay comes down to what they pay, as a machine's
// does: fewer coins a line on every line played, or one coin on fewer lines.
// Answers 1 when it came down.
function lowerBetToCredits() {
  if (credits >= totalBet()) return 0;
  if (credits < linesBet) {
    linesBet = credits;
    betPerLine = 1;
  } else {
    betPerLine = credits / linesBet;
  }
  return 1;
}

function spin() {
  if (state != IDLE) return;
  if (spinFeatureStep(EARNED_FREE_SPINS_STEP) > 0) {
    startEarnedFreeSpins();
    return;
  }
  if (credits < 1) {
    offerCredits();
    return;
  }
  creditsOffered = 0;
  var lowered = betAsChosen();
  playWords[0] = PLAY_COMMAND;
  playWords[1] = 0;
  playWords[2] = betPerLine;
  playWords[3] = linesBet;
  playWords[4] = 0;
  if (!LINE_BETS) playWords[3] = 0;
  playCredits = credits;
  playBankroll[0] = spinFeatureStep(PLAYED_BANKROLL_LOW_STEP);
  playBankroll[1] = spinFeatureStep(PLAYED_BANKROLL_HIGH_STEP);
  evaluatePlay();
  credits -= totalBet();
  stopped = 0;
  presentation += 1;
  hideLines();
  hideWinFrames();
  clearMessage();
  if (lowered) writeMessage(BET_LOWERED_TEXT, totalBet(), 0);
  setMeterNumber(WIN_METER, 0);
  showMeters();
  enableIdleButtons(0);
  if (holdsPlayForChoice()) {
    state = CHOOSING;
  } else {
    sendPlayerCommand(5, playWords);
    state = SPINNING;
  }
  spinAllReels(700, 0);
}

// The records the play takes are queued already; a free-spin run may need
// records the server sends while it plays, and is evaluated again when the
// reels have stopped.
function evaluatePlay() {
  win = evaluateSpinWin(5, playWords);
  spinScatterWin(features);
  expectFromWin();
}

// What the server's player state must say after the play: small wins go
// to the meter; large ones, top awards and jackpots to the bankroll. A
// jackpot's amount is added when the server's answer brings it.
function expectFromWin() {
  checking = win >= 0;
  if (!checking) return;
  expectedCredits = playCredits - totalBet();
  if (win > 0 && !features[5] && ((win < BANKROLL_WIN && !features[4]) || features[6])) expectedCredits += win;
  expectedBankroll[0] = playBankroll[0];
  expectedBankroll[1] = playBankroll[1];
  addToExpectedBankroll((win - totalBet()) * coinValue);
}

// The play held for the player's choices, sent once they are: evaluated
// again with them (the client replays the choices as the server applies
// them), then shown as any play whose reels have stopped.
function sendHeldPlay() {
  if (state != CHOOSING) return;
  evaluatePlay();
  sendPlayerCommand(5, playWords);
  state = SPINNING;
  playLanded();
}

// Waits (in a run of its own) until every reel has reported its stop; a
// reel that never does cannot hold the play up.
function waitForReels() {
  var waited = 0;
  while (stopped < reelCount && waited < FREE_SPIN_LONGEST_MS) {
    rtSleep(20);
    waited += 20;
  }
}

function hurry() {
  if (state == SPINNING || state == FREE_SPINNING) stopAllReels();
}

// Each reel to its stop in the oldest record, the play's record `record`
// (0 its first), on the strips the model drew that record on. On the
// play's first record a reel whose symbol the model moved onto the line
// rests where it shows it. A reel the record holds does not spin: it
// keeps what it shows, and counts as stopped. Every family keeps one pace:
// three reels stop as far apart as they take five to stop.
function spinAllReels(firstStopMs, record) {
  showReelSet(spinFeatureStep(RECORD_STRIPS_STEP - record));
  var held = spinFeatureStep(HELD_REELS_STEP - record);
  var gap = LAST_REEL_AFTER_MS;
  if (reelCount > 1) gap = LAST_REEL_AFTER_MS / (reelCount - 1);
  var reel = 0;
  while (reel < reelCount) {
    var stop = spinRecordStop(reel);
    if (record == 0) stop += spinFeatureStep(MOVED_STOP_STEP - reel);
    if ((held >> reel) & 1) stopped += 1;
    else spinReel(reel, firstStopMs + gap * reel, 30, stop, 0);
    reel += 1;
  }
}

// The reels on the strips of `set` while they stand: the second strips in
// place of the machine's own, or its own back.
function showReelSet(set) {
  if (set == reelSetShown) return;
  if (set == 1) {
    readSecondStrips();
    swapReelStripsWithValues(secondStrips, reelCount, secondPictures, secondPictureCount);
  } else {
    swapReelStrips(0, reelCount);
  }
  reelSetShown = set;
}

// The model's second strips in the form the reels take, with the picture
// each of their symbols shows; read once.
function readSecondStrips() {
  if (secondPictureCount > 0) return;
  var at = 0;
  var reel = 0;
  while (reel < reelCount && reel < 5) {
    var count = most(spinFeatureStep(SECOND_LENGTH_STEP - reel), MOST_SECOND_STOPS);
    secondStrips[at] = count;
    at += 1;
    var stop = 0;
    while (stop < count) {
      var symbol = spinFeatureStep(SECOND_SYMBOL_STEP - reel * STOP_RANGE - stop);
      var picture = spinFeatureStep(SECOND_PICTURE_STEP - reel * STOP_RANGE - stop);
      secondStrips[at] = symbol;
      secondStrips[at + 1] = 0;
      secondStrips[at + 2] = 0;
      at += 3;
      if (picture >= 0) {
        secondPictures[2 * secondPictureCount] = symbol;
        secondPictures[2 * secondPictureCount + 1] = picture;
        secondPictureCount += 1;
      }
      stop += 1;
    }
    reel += 1;
  }
}

function onReelStopped(eventClass, reel) {
  if (state == FREE_SPINNING || state == CHOOSING) {
    stopped += 1;
    return;
  }
  if (state != SPINNING) return;
  stopped += 1;
  if (stopped < reelCount) return;
  playLanded();
}

// Every reel shows the play's record: its win, its free spins.
function playLanded() {
  state = SHOWING;
  if (win < 0) {
    win = evaluateSpinWin(5, playWords);
    spinScatterWin(features);
    expectFromWin();
  }
  var evaluated = win >= 0;
  if (win < 0) win = 0;
  spinScatterWin(features);
  playsDone += 1;
  // The play's records leave the queue; the next play starts from the one
  // after them. The records after the first are the play's free spins,
  // each shown on the reels.
  takeSpinRecord();
  if (evaluated && features[7] > 1) spawn playFreeSpins(features[7] - 1);
  else if (evaluated && features[5]) spawn presentJackpot();
  else presentWin();
}

// A progressive hit pays the meter in place of its line: the amount comes
// with the server's answer to the play, and the win shown includes it.
function presentJackpot() {
  var cents = spinFeatureStep(JACKPOT_PAID_STEP);
  var waited = 0;
  while (cents < 0 && waited < JACKPOT_WAIT_MS) {
    rtSleep(20);
    waited += 20;
    cents = spinFeatureStep(JACKPOT_PAID_STEP);
  }
  if (cents < 0) {
    rtTraceFormat("play of %d: the jackpot the server paid has not arrived", totalBet());
    checking = 0;
  } else {
    addToExpectedBankroll(cents);
    if (coinValue > 0) win += cents / coinValue;
  }
  presentWin();
}

// The free spins the play won: the reels spin to each of the run's records
// in turn, the message line counting them, the WIN meter the run's win so far.
function playFreeSpins(count) {
  showFeatureCells();
  writeMessage(FREE_SPINS_WON_TEXT, count, 0);
  playSound(0, SOUND_ARCHIVE, MEDIUM_WIN_SOUND);
  rtSleep(FREE_SPIN_PAUSE_MS);
  hideLines();
  hideWinFrames();
  var spin = 1;
  while (spin <= count) {
    writeMessage(FREE_SPIN_TEXT, spin, count);
    state = FREE_SPINNING;
    stopped = 0;
    spinAllReels(400, spin);
    waitForReels();
    takeSpinRecord();
    setMeterNumber(WIN_METER, spinFeatureStep(spin - 1));
    rtSleep(FREE_SPIN_PAUSE_MS);
    spin += 1;
  }
  state = SHOWING;
  presentWin();
}

function presentWin() {
  // The jackpot's line is drawn and labelled as the jackpot's.
  setJackpotLine(spinFeatureStep(JACKPOT_LINE_STEP));
  if (win > 0) {
    showWholeWin();
    var sound = SMALL_WIN_SOUND;
    if (isBigWin()) sound = BIG_WIN_SOUND;
    else if (win >= 5 * totalBet()) sound = MEDIUM_WIN_SOUND;
    playSound(0, SOUND_ARCHIVE, sound);
    spawn countUp(win, presentation);
    celebrate();
  } else {
    finishPlay();
  }
}

function isBigWin() { return win >= 20 * totalBet() || isJackpot(); }

// The top award or the progressive jackpot.
function isJackpot() { return features[4] || features[5]; }

// Writes line `line` of the message line's texts with its numbers; an
// amount of one takes the line's singular.
function writeMessage(line, a, b) {
  if (a == 1) line = singularOf(line);
  if (line == BONUS_HELD_TEXT && b == 1) line = BONUS_HELD_ONE_TEXT;
  var words[6] = {1, MESSAGE_TEXT, line, a, b, 0};
  writeTextLine(6, words);
}

function clearMessage() {
  var words[2] = {0, MESSAGE_TEXT};
  writeTextLine(2, words);
}

// The text of a line whose first number is an amount, for an amount of one.
function singularOf(line) {
  if (line == WIN_TEXT) return WIN_ONE_TEXT;
  if (line == FREE_SPINS_WON_TEXT) return FREE_SPIN_WON_TEXT;
  if (line == BONUS_TEXT) return BONUS_ONE_TEXT;
  if (line == BET_LOWERED_TEXT) return BET_LOWERED_ONE_TEXT;
  if (line == CREDITS_ADDED_TEXT) return CREDIT_ADDED_TEXT;
  return line;
}

// Every won line drawn, or with none the cells that paid off the lines
// framed; the whole win written on the message line.
function showWholeWin() {
  var lines = spinWinLine(0, wonLine);
  if (lines == 1) showWonLine(0);
  else if (lines > 1 || !showFeatureCells()) showPayingLines(lines);
  if (isJackpot()) writeMessage(JACKPOT_TEXT, win, 0);
  else if (features[3] && !spinWinLine(0, wonLine)) writeMessage(BONUS_TEXT, win, 0);
  else if (isBigWin()) writeMessage(BIG_WIN_TEXT, win, 0);
  else writeMessage(WIN_TEXT, win, 0);
}

// Every paying line at once, the jackpot's among them.
function showPayingLines(count) {
  hideWinFrames();
  var lines[25];
  var i = 0;
  while (i < count && i < 25) {
    spinWinLine(i, wonLine);
    lines[i] = wonLine[0];
    i += 1;
  }
  showLines(i, lines);
}

// One won line alone, the cells that paid framed and its win written. A
// machine without drawn pay lines pays on its one line, the middle row:
// the frames of the machine's art stand on its cells.
function showWonLine(index) {
  spinWinLine(index, wonLine);
  var paid = spinFeatureStep(PAYING_CELLS_STEP - index);
  hideWinFrames();
  if (!showLineWins(wonLine[0], MESSAGE_TEXT)) {
    frameMiddleRow(paid);
    return;
  }
  var cells[5] = {-1, -1, -1, -1, -1};
  var reel = 0;
  while (reel < reelCount && reel < 5) {
    if ((paid >> reel) & 1) cells[reel] = 0;
    reel += 1;
  }
  showLineFramedCells(wonLine[0], cells);
}

// The cells whose symbols paid or won a feature off the lines (scatters,
// triggers) framed, every one of them, a reel's two or three as well: a
// turn of the win of their own, with no line drawn. Answers 0 when the
// play has none.
function showFeatureCells() {
  var cells = spinFeatureStep(FEATURE_CELLS_STEP);
  if (cells == 0) return 0;
  hideLines();
  frameCells(cells);
  return 1;
}

// A machine without drawn pay lines frames the cells of the reels that
// paid on its one line, the middle row.
function frameMiddleRow(paid) {
  var cells = 0;
  var reel = 0;
  while (reel < reelCount && reel < 5) {
    if ((paid >> reel) & 1) cells = cells | (1 << (3 * reel));
    reel += 1;
  }
  frameCells(cells);
}

// The machine's win frame over each cell of the mask, bit 3 x reel + row
// (rows: 0 the middle, 1 the top, 2 the bottom), and over no other cell.
function frameCells(cells) {
  hideWinFrames();
  var left;
  var top;
  var right;
  var bottom;
  var cell = 0;
  while (cell < 15) {
    if (cell / 3 < reelCount && ((cells >> cell) & 1)) {
      reelCellRect(cell / 3, cell % 3, &left, &top, &right, &bottom);
      createPictureObject(MACHINE_ARCHIVE, WIN_FRAME_PICTURE, WIN_FRAME_FIRST + cell, 60, left, top, left, top, left,
                          top);
    }
    cell += 1;
  }
}

function hideWinFrames() {
  var cell = 0;
  while (cell < 15) {
    deleteObjectsArgs(WIN_FRAME_FIRST + cell);
    cell += 1;
  }
}

// The big-win banner over the reels for a while, blinking, unless the next
// play begins first.
function flashBanner(play, flashes) {
  var x = objectDesignX(REEL_FIRST) + reelCellWidth() / 2;
  var y = objectDesignY(REEL_FIRST) + reelCellHeight(0, 1);
  createPictureObject(MACHINE_ARCHIVE, BIG_WIN_PICTURE, BANNER_ID, 90, x, y, x, y, x, y);
  // Centred over the reel bay, whatever the picture's size.
  var left = objectDesignX(REEL_FIRST) + (reelBayWidth() - objectWidth(BANNER_ID)) / 2;
  var top = objectDesignY(REEL_FIRST) + (3 * reelCellHeight(0, 1) - objectHeight(BANNER_ID)) / 2;
  createPictureObject(MACHINE_ARCHIVE, BIG_WIN_PICTURE, BANNER_ID, 90, left, top, left, top, left, top);
  var shown = 0;
  while (shown < 2 * flashes && play == presentation) {
    setObjectsVisibleArgs(1 - shown % 2, BANNER_ID);
    rtSleep(400);
    shown += 1;
  }
  deleteObjectsArgs(BANNER_ID);
}

function reelCellWidth() { return objectWidth(REEL_FIRST); }

// From the first reel's left edge to the last reel's right edge.
function reelBayWidth() {
  return objectDesignX(REEL_FIRST + reelCount - 1) + reelCellWidth() - objectDesignX(REEL_FIRST);
}

// The win meter counts up in steps; then the won lines take turns, each
// alone with its win, then the cells that paid off the lines, and all
// together again, until the next play.
function countUp(amount, play) {
  counting = play;
  var shown = 0;
  var step = amount / 40 + 1;
  while (shown < amount && counting == play) {
    shown = most(shown + step, amount);
    setMeterNumber(WIN_METER, shown);
    rtSleep(20);
  }
  endCountUp();
  var lines = spinWinLine(0, wonLine);
  if (lines == 0) return;
  while (1) {
    rtSleep(WHOLE_WIN_MS);
    var index = 0;
    while (index < lines) {
      if (play != presentation) return;
      showWonLine(index);
      rtSleep(LINE_WIN_MS);
      index += 1;
    }
    if (play != presentation) return;
    if (showFeatureCells()) rtSleep(LINE_WIN_MS);
    if (play != presentation) return;
    showWholeWin();
  }
}

// The whole win on the meter and the play done: when the count-up ends, or
// at once when the player presses a key or a button meanwhile.
function endCountUp() {
  if (counting == 0) return;
  counting = 0;
  setMeterNumber(WIN_METER, win);
  playSound(0, SOUND_ARCHIVE, COIN_SOUND);
  finishPlay();
}

// A play that earned free spins on a machine whose client plays them goes
// on with them.
function finishPlay() {
  checkWithServer();
  state = IDLE;
  showMeters();
  if (spinFeatureStep(EARNED_FREE_SPINS_STEP) > 0) {
    startEarnedFreeSpins();
    return;
  }
  enableIdleButtons(1);
}

function startEarnedFreeSpins() {
  state = FREE_SPINNING;
  enableIdleButtons(0);
  spawn playEarnedFreeSpins();
}

// The free spins the player has earned on a machine whose client plays
// them (the server counts them, this client alike): one after another,
// each a play of its own sent with the free-spin word, debiting nothing,
// at the bet that earned it. A spin that wins more lengthens the run. The
// WIN meter adds their wins; the run is checked against the server at its
// end, as one play.
function playEarnedFreeSpins() {
  var left = spinFeatureStep(EARNED_FREE_SPINS_STEP);
  var runWin = 0;
  presentation += 1;
  // The drawer shows the bankroll the play that won the spins left.
  refreshNavigationBankroll();
  // What won the spins stays framed, and its win on the meter, while the
  // message says so.
  showFeatureCells();
  writeMessage(FREE_SPINS_WON_TEXT, left, 0);
  playSound(0, SOUND_ARCHIVE, MEDIUM_WIN_SOUND);
  rtSleep(FREE_SPIN_PAUSE_MS);
  hideLines();
  hideWinFrames();
  setMeterNumber(WIN_METER, 0);
  checking = 1;
  expectedCredits = credits;
  expectedBankroll[0] = spinFeatureStep(PLAYED_BANKROLL_LOW_STEP);
  expectedBankroll[1] = spinFeatureStep(PLAYED_BANKROLL_HIGH_STEP);
  var spin = 1;
  while (left > 0) {
    writeMessage(FREE_SPIN_TEXT, spin, spin - 1 + left);
    playEarnedFreeSpin();
    if (win > 0) runWin += win;
    // The server's credits and bankroll after the spin came while its
    // reels turned: the meter and the drawer show them spin by spin.
    setMeterNumber(CREDITS_METER, credits);
    refreshNavigationBankroll();
    setMeterNumber(WIN_METER, runWin);
    rtSleep(FREE_SPIN_PAUSE_MS);
    left = spinFeatureStep(EARNED_FREE_SPINS_STEP);
    spin += 1;
  }
  win = runWin;
  rtTraceFormat("%d free spins played, their win %d", spin - 1, runWin);
  state = SHOWING;
  presentWin();
}

// One earned free spin: sent, its reels to the record on the strips the
// model scored it on, its win expected on the meters.
function playEarnedFreeSpin() {
  playWords[0] = PLAY_COMMAND;
  playWords[1] = 0;
  playWords[2] = betPerLine;
  playWords[3] = linesBet;
  playWords[4] = 1;
  if (!LINE_BETS) playWords[3] = 0;
  win = evaluateSpinWin(5, playWords);
  sendPlayerCommand(5, playWords);
  stopped = 0;
  spinAllReels(400, 0);
  waitForReels();
  if (win < 0) win = evaluateSpinWin(5, playWords);
  spinScatterWin(features);
  expectFreeSpinWin();
  playsDone += 1;
  takeSpinRecord();
}

// An earned free spin's win on the meters, as the server pays it: worth
// the coin value it was earned at; small wins to the credits while that is
// the coin value in force, the others to the bankroll.
function expectFreeSpinWin() {
  if (win < 0) {
    checking = 0;
    win = 0;
    return;
  }
  var worth = spinFeatureStep(PLAY_COIN_VALUE_STEP);
  if (worth == coinValue && win > 0 && !features[5] && win < BANKROLL_WIN && !features[4]) expectedCredits += win;
  addToExpectedBankroll(win * worth);
}

// The server's player state: the meter takes its credits between plays. The
// state after a play comes while the reels still spin, and the meter shows
// it when the play ends (finishPlay), not before the reels tell the win.
function onCreditsChanged(eventClass, code) {
  if (state == IDLE) setMeterNumber(CREDITS_METER, credits);
}

// The credits are part of the bankroll and the large wins go to it: the
// bankroll changes by the win less the bet wherever the win goes. The
// halves stay normalised: a high half has a low half from 1 to 10^9.
function addToExpectedBankroll(cents) {
  expectedBankroll[0] += cents;
  if (expectedBankroll[0] > BANKROLL_UNIT) {
    expectedBankroll[0] -= BANKROLL_UNIT;
    expectedBankroll[1] += 1;
  } else if (expectedBankroll[0] < 1 && expectedBankroll[1] > 0) {
    expectedBankroll[0] += BANKROLL_UNIT;
    expectedBankroll[1] -= 1;
  }
}

// By the end of a play the server's player state has arrived: the credits
// and the bankroll of the wallet played (the practice one while the player
// practises) must be what the win shown leaves. A play that cannot be
// checked says why.
function checkWithServer() {
  if (!checking) {
    rtTraceFormat("play of %d not checked: its win could not be evaluated", totalBet());
    return;
  }
  checking = 0;
  var low = spinFeatureStep(PLAYED_BANKROLL_LOW_STEP);
  var high = spinFeatureStep(PLAYED_BANKROLL_HIGH_STEP);
  if (low != expectedBankroll[0] || high != expectedBankroll[1])
    rtTraceFormat("play of %d differs from the server: win %d, bankroll %d/%d, expected %d/%d", totalBet(), win,
                  high, low, expectedBankroll[1], expectedBankroll[0]);
  else if (credits == expectedCredits && spinWinLine(0, wonLine) == 1)
    rtTraceFormat("play of %d shows the server's win %d on 1 line, credits %d", totalBet(), win, credits);
  else if (credits == expectedCredits)
    rtTraceFormat("play of %d shows the server's win %d on %d lines, credits %d", totalBet(), win,
                  spinWinLine(0, wonLine), credits);
  else
    rtTraceFormat("play of %d differs from the server: win %d, credits %d, expected %d", totalBet(), win, credits,
                  expectedCredits);
}

function onRelease(eventClass, id) {
  endCountUp();
  if (id == SPIN_BUTTON) spin();
  else if (id == STOP_BUTTON) hurry();
  else if (id == BET_ONE_BUTTON) betOne();
  else if (id == MAX_BET_BUTTON) maxBet();
  else if (id == LINES_BUTTON) moreLines();
  else if (state == IDLE) leaveThePlay(id);
}

// A dialog, or the end of the game, between plays only: a play under way
// keeps its records and meters to itself.
function leaveThePlay(id) {
  buttonSound();
  if (id == OPTIONS_BUTTON) openOptionsDialog();
  else if (id == MACHINES_BUTTON) openMachineDialog();
  else if (id == LOBBY_BUTTON) endSession();
}

function onKey(eventClass, key) {
  endCountUp();
  if (key == KEY_SPACE || key == KEY_ENTER || key == KEY_S) {
    if (state == IDLE) spin(); else hurry();
  } else if (key == KEY_B) betOne();
  else if (key == KEY_M) maxBet();
  else if (key == KEY_L) moreLines();
}

function main() {
  bindMachineVariables();
  if (betPerLine < 1 || betPerLine > maxBetPerLine()) betPerLine = 1;
  // A machine opens with every line played.
  linesBet = maxLines();
  keepChosenBet();
  // The credits come from the bankroll: the machine dialog's part, until it
  // opens here.
  if (credits == 0) {
    var words[2] = {SET_CREDITS_COMMAND, START_CREDITS};
    sendPlayerCommand(2, words);
    credits = START_CREDITS;
  }
  state = IDLE;
  enableIdleButtons(1);
  showMeters();
  setMeterNumber(WIN_METER, 0);
  // Free spins earned here before, and still counted, wait for SPIN.
  var earned = spinFeatureStep(EARNED_FREE_SPINS_STEP);
  if (earned > 0) writeMessage(FREE_SPINS_WON_TEXT, earned, 0);
}

on (RELEASE, SPIN_BUTTON) onRelease;
on (RELEASE, STOP_BUTTON) onRelease;
on (RELEASE, BET_ONE_BUTTON) onRelease;
on (RELEASE, MAX_BET_BUTTON) onRelease;
on (RELEASE, LINES_BUTTON) onRelease;
on (RELEASE, OPTIONS_BUTTON) onRelease;
on (RELEASE, MACHINES_BUTTON) onRelease;
on (RELEASE, LOBBY_BUTTON) onRelease;
on (KEY, KEY_SPACE) onKey;
on (KEY, KEY_ENTER) onKey;
on (KEY, KEY_S) onKey;
on (KEY, KEY_B) onKey;
on (KEY, KEY_M) onKey;
on (KEY, KEY_L) onKey;
on (REEL_STOPPED, 0) onReelStopped;
on (REEL_STOPPED, 1) onReelStopped;
on (REEL_STOPPED, 2) onReelStopped;
on (REEL_STOPPED, 3) onReelStopped;
on (REEL_STOPPED, 4) onReelStopped;
on (CREDITS_CHANGED, 0) onCreditsChanged;
