// The interactive machines of group 8 (8001-8030). Five of them pay a bonus
// that the player plays: when the record the play takes brings it, the
// reels land, a board of symbols covers them and the player picks (by a
// click or the number keys); each pick is sent as the member's bonus
// command, and the play is sent once the bonus is played, so the server
// pays it with the player's picks as the client shows it.
//   8019  the ladder: eight choices, climb (131) or try (132)
//   8022  picks: six of fifteen tiles, each worth its value (136)
//   8025  slots: seven picks filling the slots in turn (134)
//   8026  prizes: eight picks filling the prize slots in turn (138)
//   8027  the choice: one of three to seven bonuses (139)
// Each pick shows at once what its tile held; the last pick shows what
// every other tile held as well, for a while, before the prize is paid.
include "engine.qs";

// How a pick goes to the server: the command alone plus the tile (the
// ladder's climb or try), the command with the tile from 1, the command
// with the tile from 1 and its value, or the command with the pick's
// number and the tile's value.
const COMMAND_PLUS_TILE = 0;
const TILE = 1;
const TILE_AND_VALUE = 2;
const PICK_AND_VALUE = 3;

const MEMBER_COLUMNS = 7;
// {member, reset command (0: none), pick command, picks, tiles (0: drawn
// by the record), highest tile value, how a pick is sent}
var members[] = {8019, 130, 131, 8, 2, 0, COMMAND_PLUS_TILE,
                 8022, 135, 136, 6, 15, 60, TILE_AND_VALUE,
                 8025, 133, 134, 7, 15, 3, PICK_AND_VALUE,
                 8026, 137, 138, 8, 15, 35, PICK_AND_VALUE,
                 8027, 0, 139, 1, 0, 0, TILE};

const MAX_TILES = 15;
const TILE_PICTURES = 6;   // the symbols the tiles show in turn
const FRAME_FIRST = 440;   // the frame round tile t: 440 + t
const HELD_FIRST = 460;    // what tile t held, over it: 460 + t
const BOARD_DEPTH = 80;
const REVEAL_MS = 2500;    // every tile's value on the board before the prize

var member = -1;   // this machine's row of members, -1 for none
var tiles;
var picksLeft;
var picksMade;
var bonusUnits;    // the values picked so far
var tilePicked[15];
var boardPlay;     // the play whose bonus the board plays
var lastPicked;    // the tile picked last
var cellLeft;
var cellTop;
var cellReel;
var cellRow;

function column(index) { return members[member * MEMBER_COLUMNS + index]; }

function findMember() {
  var row = 0;
  while (row * MEMBER_COLUMNS < 5 * MEMBER_COLUMNS) {
    if (members[row * MEMBER_COLUMNS] == MACHINE_ID) return row;
    row += 1;
  }
  return -1;
}

// The record's random words are unsigned; the language's are signed.
function unsignedRemainder(value, divisor) {
  if (value >= 0) return value % divisor;
  return ((value & 0x7FFFFFFF) % divisor + (0x7FFFFFFF % divisor) + 1) % divisor;
}

function holdsPlayForChoice() {
  member = findMember();
  if (member < 0 || !spinFeatureStep(AWAITS_CHOICES_STEP)) return 0;
  spawn offerBoard(presentation);
  return 1;
}

// The board, once the reels show the record that brings the bonus.
function offerBoard(play) {
  waitForReels();
  if (play != presentation || state != CHOOSING) return;
  peekSpinRecord();
  boardPlay = play;
  tiles = column(4);
  // The choice offers three to seven bonuses, as the record draws.
  if (tiles == 0) tiles = unsignedRemainder(spinRandoms[0], 5) + 3;
  picksLeft = column(3);
  picksMade = 0;
  bonusUnits = 0;
  if (column(1)) {
    var reset[1] = {column(1)};
    sendPlayerCommand(1, reset);
  }
  var reel = 0;
  while (reel < reelCount) {
    var x = objectDesignX(REEL_FIRST + reel);
    var y = objectDesignY(REEL_FIRST + reel);
    createPictureObject(MACHINE_ARCHIVE, REEL_BACK_PICTURE, BOARD_FIRST + reel, BOARD_DEPTH, x, y, x, y, x, y);
    reel += 1;
  }
  var tile = 0;
  while (tile < tiles) {
    tilePicked[tile] = 0;
    placeTile(tile);
    tile += 1;
  }
  // The reels have landed: no stop to press while the board is up.
  setObjectsEnabledArgs(0, STOP_BUTTON);
  playSound(0, SOUND_ARCHIVE, MEDIUM_WIN_SOUND);
  showPrompt();
  if (picksLeft == 1) rtTraceFormat("bonus board of %d tiles, 1 pick", tiles);
  else rtTraceFormat("bonus board of %d tiles, %d picks", tiles, picksLeft);
}

// Tiles fill the middle row, then the top, then the bottom, each row's
// tiles centred across the reels.
// The tile's cell goes to cellReel and cellRow (screen rows: 0 the middle,
// 1 the top, 2 the bottom), its corner to cellLeft and cellTop.
function tileCell(tile) {
  var chunk = tile / 5;
  var inChunk = most(5, tiles - 5 * chunk);
  cellReel = (5 - inChunk) / 2 + tile % 5;
  cellRow = chunk;
  var right;
  var bottom;
  reelCellRect(cellReel, cellRow, &cellLeft, &cellTop, &right, &bottom);
}

// A tile is a symbol in a gold frame; a picked tile's symbol is gone (its
// button shows nothing while disabled), its frame stays.
function placeTile(tile) {
  tileCell(tile);
  var picture = FIRST_SYMBOL_PICTURE + tile % TILE_PICTURES;
  var x = cellLeft + 1;
  createButtonObject(MACHINE_ARCHIVE, picture, CHOICE_FIRST + tile, BOARD_DEPTH + 5, x, cellTop, x, cellTop, x,
                     cellTop, picture, -1);
  createPictureObject(MACHINE_ARCHIVE, WIN_FRAME_PICTURE, FRAME_FIRST + tile, BOARD_DEPTH + 8, cellLeft, cellTop,
                      cellLeft, cellTop, cellLeft, cellTop);
  // A new button takes no clicks until it is enabled.
  setObjectsEnabledArgs(1, CHOICE_FIRST + tile);
}

function showPrompt() {
  if (column(6) == COMMAND_PLUS_TILE) writeMessage(LADDER_TEXT, picksLeft, 0);
  else if (column(3) == 1) writeMessage(PICK_BONUS_TEXT, tiles, 0);
  else writeMessage(PICKS_TEXT, picksLeft, bonusUnits);
}

// A tile's value: drawn from the record, so the same board shows the same
// values to the player and to anyone replaying the play.
function tileValue(tile) {
  if (column(5) == 0) return 0;
  return unsignedRemainder(spinRandoms[tile], column(5)) + 1;
}

function pick(tile) {
  if (state != CHOOSING || boardPlay != presentation || picksLeft <= 0) return;
  if (tile < 0 || tile >= tiles) return;
  // The ladder's two choices may be taken again and again; a tile once.
  if (column(6) != COMMAND_PLUS_TILE) {
    if (tilePicked[tile]) return;
    tilePicked[tile] = 1;
    setObjectsEnabledArgs(0, CHOICE_FIRST + tile);
  }
  buttonSound();
  sendPick(tile);
  bonusUnits += tileValue(tile);
  picksMade += 1;
  picksLeft -= 1;
  lastPicked = tile;
  rtTraceFormat("bonus pick %d: tile %d", picksMade, tile + 1);
  showPrompt();
  if (column(6) != COMMAND_PLUS_TILE) showHeld(tile);
  if (picksLeft == 0) spawn closeBoard(presentation);
}

// What a tile held: the value it sends, or for a choice of bonus (8027)
// the prize the machine's model pays for that choice in this play.
function heldValue(tile) {
  if (column(6) != TILE) return tileValue(tile);
  var choice[2] = {column(2), tile + 1};
  var summary[8];
  evaluateSpinWin(5, playWords, 2, choice);
  spinScatterWin(summary);
  return summary[2];
}

// The tile's symbol gives way to what it held.
function showHeld(tile) {
  setObjectsEnabledArgs(0, CHOICE_FIRST + tile);
  tileCell(tile);
  createCellNumberMeter(MACHINE_ARCHIVE, FIRST_DIGIT_PICTURE, HELD_FIRST + tile, BOARD_DEPTH + 10, heldValue(tile),
                        cellReel, cellRow);
}

// The tiles not picked show what they held, without the frame that marks
// the picks; a single pick names its prize.
function revealBoard() {
  var tile = 0;
  while (tile < tiles) {
    if (!tilePicked[tile]) {
      deleteObjectsArgs(FRAME_FIRST + tile);
      showHeld(tile);
    }
    tile += 1;
  }
  if (column(3) == 1) writeMessage(BONUS_HELD_TEXT, lastPicked + 1, heldValue(lastPicked));
}

function sendPick(tile) {
  var form = column(6);
  var words[3] = {column(2), tile + 1, tileValue(tile)};
  if (form == COMMAND_PLUS_TILE) {
    words[0] = column(2) + tile;
    sendPlayerCommand(1, words);
  } else if (form == TILE) {
    sendPlayerCommand(2, words);
  } else {
    if (form == PICK_AND_VALUE) words[1] = picksMade;
    sendPlayerCommand(3, words);
  }
}

// The last pick stays a moment on the board, then every tile shows what
// it held; then the play is sent and its win shown.
function closeBoard(play) {
  rtSleep(700);
  if (play != presentation) return;
  if (column(6) != COMMAND_PLUS_TILE) {
    revealBoard();
    rtSleep(REVEAL_MS);
    if (play != presentation) return;
  }
  var tile = 0;
  while (tile < MAX_TILES) {
    deleteObjectsArgs(CHOICE_FIRST + tile, FRAME_FIRST + tile, HELD_FIRST + tile);
    tile += 1;
  }
  deleteObjectsArgs(BOARD_FIRST, BOARD_FIRST + 1, BOARD_FIRST + 2, BOARD_FIRST + 3, BOARD_FIRST + 4);
  clearMessage();
  sendHeldPlay();
}

function celebrate() {
  if (boardPlay != presentation) {
    if (isBigWin()) spawn flashBanner(presentation, 3);
    return;
  }
  writeMessage(BONUS_TEXT, win, 0);
  spawn flashBanner(presentation, 4);
}

function onChoice(eventClass, id) { pick(id - CHOICE_FIRST); }

// The ladder's keys are C (climb) and T (try); on a board the number keys
// pick the first, second ... tile not yet picked, so that every tile of a
// board of fifteen can be reached from the keyboard.
function onChoiceKey(eventClass, key) {
  if (member < 0 || state != CHOOSING) return;
  if (column(6) == COMMAND_PLUS_TILE) {
    if (key == KEY_C) pick(0);
    else if (key == KEY_T) pick(1);
    return;
  }
  var wanted = key - KEY_1;
  var tile = 0;
  while (tile < tiles) {
    if (!tilePicked[tile]) {
      if (wanted == 0) {
        pick(tile);
        return;
      }
      wanted -= 1;
    }
    tile += 1;
  }
}

on (RELEASE, 400) onChoice;
on (RELEASE, 401) onChoice;
on (RELEASE, 402) onChoice;
on (RELEASE, 403) onChoice;
on (RELEASE, 404) onChoice;
on (RELEASE, 405) onChoice;
on (RELEASE, 406) onChoice;
on (RELEASE, 407) onChoice;
on (RELEASE, 408) onChoice;
on (RELEASE, 409) onChoice;
on (RELEASE, 410) onChoice;
on (RELEASE, 411) onChoice;
on (RELEASE, 412) onChoice;
on (RELEASE, 413) onChoice;
on (RELEASE, 414) onChoice;
on (KEY, 0x31) onChoiceKey;
on (KEY, 0x32) onChoiceKey;
on (KEY, 0x33) onChoiceKey;
on (KEY, 0x34) onChoiceKey;
on (KEY, 0x35) onChoiceKey;
on (KEY, 0x36) onChoiceKey;
on (KEY, 0x37) onChoiceKey;
on (KEY, KEY_C) onChoiceKey;
on (KEY, KEY_T) onChoiceKey;
