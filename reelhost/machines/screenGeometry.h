#pragma once
// The machine screen of every family: which screen objects it has, their
// fixed sprite ids, where they stand in each art variant, and which picture
// of the machine's own art archive (archive 1, "<code><letter>.sui") each
// one shows. The game server's layout builders, the art generator and the
// machine scripts all read these values, so that the art is drawn where the
// layout puts it and a script reaches each object by the same number.
//
// Positions are designed once for the 800 x 600 art (variant '8') and
// scaled for 640 x 480 ('6') and 1024 x 768 ('1'); the art is drawn from
// vector shapes at each size, so the three variants look alike.

#include <cstdint>

namespace screenGeometry {

// One script and one look per family.
enum class Family : uint8_t { classic, video, jackpot, special, interactive, later };
constexpr int kFamilyCount = 6;

// Groups 5 and 6, group 7, group 8 (8001-8030) and 8111-8120 are families
// of their own; the other machines are classic with three or four reels and
// video with five.
constexpr Family familyOf(uint32_t machineId, int reelCount) {
  uint32_t group = machineId / 1000;
  if (group == 5 || group == 6) return Family::jackpot;
  if (group == 7) return Family::special;
  if (machineId >= 8001 && machineId <= 8030) return Family::interactive;
  if (machineId >= 8111 && machineId <= 8120) return Family::later;
  return reelCount >= 5 ? Family::video : Family::classic;
}

// ---------------------------------------------------------------------------
// Art variants: column 0 is '6', 1 is '8', 2 is '1' (the layout's order).

constexpr char kVariantLetters[3] = {'6', '8', '1'};
constexpr int kArtWidth[3] = {640, 800, 1024};
constexpr int kArtHeight[3] = {480, 600, 768};

// A length of the 800 x 600 design in a variant's art (rounded to nearest).
constexpr int16_t scaled(int value, int variant) {
  int num = variant == 0 ? 4 : variant == 2 ? 32 : 1;
  int den = variant == 0 ? 5 : variant == 2 ? 25 : 1;
  int v = value * num;
  return static_cast<int16_t>(v >= 0 ? (v + den / 2) / den : -((-v + den / 2) / den));
}

struct Box {
  int16_t x, y, w, h;  // in the 800 x 600 design
};

// ---------------------------------------------------------------------------
// Sprite ids (the same in every family).

constexpr int16_t kCabinetId = 100;  // the whole machine behind everything
constexpr int16_t kFirstReelId = 110;  // reel r is 110 + r (the layout's own rule)

// The pay-line display's label sprite ids and depths count up from these
// (the layout's pay-line words).
constexpr int16_t kPayLineLabelBase = 400, kPayLineDepthBase = 500;

enum Button : int { spin, betOne, maxBet, lines, stop, options, machines, leave, kButtonCount };
constexpr int16_t kButtonIds[kButtonCount] = {120, 121, 122, 123, 124, 125, 126, 127};

enum Meter : int { credits, bet, win, lineCount, kMeterCount };
constexpr int16_t kMeterIds[kMeterCount] = {130, 131, 132, 133};

// The text elements: the message line (wins, prompts) and the attendant's
// messages, which lie in the same place.
constexpr int16_t kMessageTextId = 159;
constexpr int16_t kAttendantTextId = 158;

// ---------------------------------------------------------------------------
// Pictures of the machine's archive (archive 1). Reel symbols keep the
// indexes the layout's stops name (2 to 159); the rest follow them.

constexpr uint16_t kMachineArchive = 1;
constexpr int16_t kCabinetPicture = 0;
constexpr int16_t kFirstButtonPicture = 160;  // button b: normal, pressed, disabled
constexpr int16_t buttonPicture(int button, int state) { return static_cast<int16_t>(kFirstButtonPicture + 3 * button + state); }
constexpr int16_t kFirstDigitPicture = 184;  // '0' to '9', then ',' '.' '$'
constexpr int16_t kCommaPicture = 194, kPointPicture = 195, kDollarPicture = 196;
constexpr int16_t kReelBackPicture = 197;   // the lit drum behind one reel's symbols
constexpr int16_t kWinFramePicture = 198;   // a frame around one winning cell
constexpr int16_t kBigWinPicture = 199;     // the big-win banner
constexpr int16_t kPreviewPicture = 200;    // the cabinet with the reels at rest
constexpr int16_t kMachinePictureCount = 201;

// The pay-line labels are archive 25 ("pack25<letter>.sui" in the data
// folder): nine numbered badges, then the value plate.
constexpr uint16_t kLineLabelArchive = 25;

// The sounds are archive 9 ("stdsnda.sui" in the data folder); the layout
// names the reel stop (3) and the spin loop (6).
constexpr uint16_t kSoundArchive = 9;

// A machine with a progressive jackpot shows its meter on the marquee's
// right, over a plate the cabinet draws. The meter's digits are archive 6
// ("prog<letter>.sui" in the data folder): pictures 0-2 are digit columns
// (0 on top, then 9 down to 0, one pitch apart, the glyph in the pitch's
// top part), 3-5 the thousands separators, 6 the decimal point.
constexpr uint16_t kProgressiveArchive = 6;
constexpr int16_t kProgressiveMeterId = 190;
constexpr int16_t kProgressiveMeterDepth = 40;
constexpr int16_t kProgressivePitch[3] = {29, 36, 46};
// What the client hides of each pitch under the digit window.
constexpr int16_t kProgressiveWindowCut[3] = {9, 11, 13};
enum Sound : int { buttonSound, coinSound, smallWinSound, reelStopSound, mediumWinSound, bigWinSound, spinLoopSound,
                   kSoundCount };

// ---------------------------------------------------------------------------
// Where things stand (800 x 600 design).

// The reels stand side by side, centred on the reel bay's centre.
struct ReelBay {
  int16_t centreX, centreY, gap;
};
constexpr ReelBay kReelBays[kFamilyCount] = {
    {400, 261, 26},  // classic: wide gaps between the drums
    {400, 261, 8},   // video
    {400, 261, 8},   // jackpot
    {400, 261, 8},   // special
    {400, 261, 8},   // interactive
    {400, 261, 8},   // later
};

// Design x, y of reel r of n reels whose window is w x h in a variant.
constexpr int16_t reelX(Family f, int variant, int reel, int reelCount, int windowWidth) {
  ReelBay const& bay = kReelBays[static_cast<int>(f)];
  int gap = scaled(bay.gap, variant);
  int total = reelCount * windowWidth + (reelCount - 1) * gap;
  return static_cast<int16_t>(scaled(bay.centreX, variant) - total / 2 + reel * (windowWidth + gap));
}
// A bay whose frame would reach the message line rises until the line
// stands clear below it, as long as its windows stay below the marquee.
constexpr int16_t kReelFrameMargin = 14;  // the bay's frame round its windows, as the art draws it
constexpr int16_t kMarqueeBottom = 84;
constexpr int16_t kMessageTop = 412;
constexpr int16_t reelY(Family f, int variant, int windowHeight) {
  int centred = scaled(kReelBays[static_cast<int>(f)].centreY, variant) - windowHeight / 2;
  int risen = scaled(kMessageTop - kReelFrameMargin - 2, variant) - windowHeight;
  if (centred > risen && risen >= scaled(kMarqueeBottom, variant)) return static_cast<int16_t>(risen);
  return static_cast<int16_t>(centred);
}

constexpr Box kButtonBoxes[kButtonCount] = {
    {590, 516, 196, 70},  // spin
    {374, 524, 92, 56},   // bet one
    {472, 524, 92, 56},   // max bet
    {276, 524, 92, 56},   // lines
    {590, 516, 196, 70},  // stop: where spin is; it shows while the reels run
    {182, 530, 78, 46},   // options
    {98, 530, 78, 46},    // machines
    {14, 530, 78, 46},    // leave
};
constexpr char const* kButtonLabels[kButtonCount] = {"SPIN", "BET ONE", "MAX BET", "LINES",
                                                     "STOP", "OPTIONS", "MACHINES", "LOBBY"};
// Spin and stop show nothing while disabled, so only one of them is seen;
// spin lies over stop, so a screen whose script has not yet disabled stop
// shows spin.
constexpr bool kHiddenWhenDisabled[kButtonCount] = {true, false, false, false, true, false, false, false};
constexpr int16_t kButtonDepths[kButtonCount] = {51, 50, 50, 50, 49, 50, 50, 50};

// The meter panel: a caption above each meter's window.
constexpr Box kMeterBoxes[kMeterCount] = {
    {40, 464, 200, 30},   // credits
    {364, 464, 110, 30},  // bet
    {560, 464, 200, 30},  // win
    {262, 464, 80, 30},   // lines
};
constexpr char const* kMeterCaptions[kMeterCount] = {"CREDITS", "BET", "WIN", "LINES"};
constexpr int16_t kDigitWidth = 18, kDigitHeight = 28;  // one meter digit
constexpr int16_t kMeterPanelTop = 438, kMeterPanelBottom = 504;

// The message line between the reels and the meters, and the title band.
constexpr Box kMessageBox = {100, kMessageTop, 600, 24};
constexpr Box kTitleBox = {0, 8, 800, kMarqueeBottom - 8};
// A machine whose reels reach down to the message line in any art shows the
// line along the title band's lower edge instead, in every art alike: the
// 800 x 600 screen has no other band free of the reels and the meters.
constexpr Box kMessageOverTitleBox = {100, kMarqueeBottom - 24, 600, 24};
constexpr Box kProgressivePlate = {512, 20, 240, 52};
// The digits stand from the plate's right edge, their window's top 9 px
// below the element's position.
constexpr int16_t kProgressiveDigitWidth = 16;

}  // namespace screenGeometry
