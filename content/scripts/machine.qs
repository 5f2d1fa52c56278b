// What every machine script shares: the machine variables the client binds
// to the first globals (their order and places are fixed), the ids of the
// machine screen's objects, the sounds, events and player commands.

var pressedId;        // 0: the object a press began on
var pointerId;        // 4
var completedId;      // 8: the object a press was completed on
var artLetter;        // 12
var maxPerLine;       // 16: the layout's most coins a line (value A)
var payLineCount;     // 20: the machine's pay lines (value B)
var reelCount;        // 24
var ownWord28;
var ownWord32;
var coinValue;        // 36: cents a credit
var coinsIn;          // 40
var linesBet;         // 44
var betPerLine;       // 48
var bankrollLow;      // 52
var bankrollHigh;     // 56
var ownWord60;
var credits;          // 64: the credit meter, the server's after every play
var ownWords68[9];
var spinSequence;     // 104
var spinRandoms[20];  // 108
var lineWins[25];     // 188: each line's win, written by the win evaluation

// Screen objects (the same in every family).
const REEL_FIRST = 110;
const SPIN_BUTTON = 120;
const BET_ONE_BUTTON = 121;
const MAX_BET_BUTTON = 122;
const LINES_BUTTON = 123;
const STOP_BUTTON = 124;
const OPTIONS_BUTTON = 125;
const MACHINES_BUTTON = 126;
const LOBBY_BUTTON = 127;
const CREDITS_METER = 130;
const BET_METER = 131;
const WIN_METER = 132;
const LINES_METER = 133;
const MESSAGE_TEXT = 159;
const WIN_FRAME_FIRST = 170;  // a win frame over the cell of reel r, row w: 170 + 3 r + w
// The scripts' own objects, apart from the layout's ids.
const CHOICE_FIRST = 400;     // the bonus choices offered: 400 + choice (at most 15)
const BOARD_FIRST = 420;      // the bonus board's drum behind reel r: 420 + r
const BANNER_ID = 430;        // the big-win banner over the reels

// Pictures of the machine's art archive.
const MACHINE_ARCHIVE = 1;
const FIRST_SYMBOL_PICTURE = 5;  // a video machine's symbol k: 5 + k
const FIRST_DIGIT_PICTURE = 184; // the meters' digits '0' to '9'
const REEL_BACK_PICTURE = 197;  // the lit drum behind one reel's symbols
const WIN_FRAME_PICTURE = 198;  // one cell's frame
const BIG_WIN_PICTURE = 199;    // the big-win banner

// The message line's texts (the lines of its template, in the layout).
const WIN_TEXT = 0;          // WINNER!  %i CREDITS
const BIG_WIN_TEXT = 1;      // BIG WIN!  %i CREDITS
const FREE_SPINS_WON_TEXT = 2;
const FREE_SPIN_TEXT = 3;    // FREE SPIN %i OF %i
const JACKPOT_TEXT = 4;
const BONUS_TEXT = 5;
const PICK_BONUS_TEXT = 6;   // PICK A BONUS  -  PRESS 1 TO %i
const GOOD_LUCK_TEXT = 7;
const PICKS_TEXT = 8;        // PICK %i MORE  -  BONUS %i
const LADDER_TEXT = 9;       // CLIMB (LEFT) OR TRY (RIGHT)?  %i LEFT
const BET_LOWERED_TEXT = 10;   // BET LOWERED TO %i CREDITS
const CREDITS_OFFER_TEXT = 11; // OUT OF CREDITS  -  SPIN ADDS %i
const CREDITS_ADDED_TEXT = 12; // %i CREDITS ADDED  -  GOOD LUCK!
const NO_MONEY_TEXT = 13;      // NO MONEY LEFT  -  SEE MACHINES
const BONUS_HELD_TEXT = 14;    // BONUS %i HELD %i CREDITS
// The singulars of the texts above whose amount is one.
const WIN_ONE_TEXT = 15;          // WINNER!  %i CREDIT
const FREE_SPIN_WON_TEXT = 16;    // %i FREE SPIN WON!
const BONUS_ONE_TEXT = 17;        // BONUS PAYS %i CREDIT
const BET_LOWERED_ONE_TEXT = 18;  // BET LOWERED TO %i CREDIT
const CREDIT_ADDED_TEXT = 19;     // %i CREDIT ADDED  -  GOOD LUCK!
const BONUS_HELD_ONE_TEXT = 20;   // BONUS %i HELD %i CREDIT

// Sounds of the shared sound archive.
const SOUND_ARCHIVE = 9;
const BUTTON_SOUND = 0;
const COIN_SOUND = 1;
const SMALL_WIN_SOUND = 2;
const MEDIUM_WIN_SOUND = 4;
const BIG_WIN_SOUND = 5;

// Script events.
const RELEASE = 3;         // code: the object released over
const KEY = 11;            // code: the key
const REEL_STOPPED = 14;   // code: the reel
const CREDITS_CHANGED = 19;

// Keys.
const KEY_ENTER = 0x0D;
const KEY_SPACE = 0x20;
const KEY_B = 0x42;
const KEY_L = 0x4C;
const KEY_M = 0x4D;
const KEY_S = 0x53;
const KEY_C = 0x43;
const KEY_T = 0x54;
const KEY_1 = 0x31;

// Player commands.
const PLAY_COMMAND = 110;
const SET_CREDITS_COMMAND = 101;
