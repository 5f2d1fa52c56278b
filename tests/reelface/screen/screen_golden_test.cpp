// What the player sees of a machine screen, compared with golden pictures:
// a five-reel, 25-line video machine at rest, spinning and after a win, and
// a classic three-reel machine with its meters, progressive jackpot and a
// coin shower. The art is drawn by the tests (machineArt.h); the screen is
// built from a layout message as the machine set-up builds it.

#include "coinShower.h"
#include "golden.h"
#include "machineArt.h"
#include "navPanel.h"
#include "numSprite.h"
#include "payLines.h"
#include "progressiveBar.h"
#include "qDisplay.h"
#include "qRandom.h"
#include "screenBuild.h"
#include "screenTestSupport.h"
#include "textSprite.h"

namespace screen_golden_test {

using namespace reelfaceNS;
using screentest::element;

namespace {

// Builds whole machine screens and compares the drawn frame with a stored picture. The fixture's
// set-up opens the display and writes the archives shared by both machines. A builder then adds
// its own archives, fills the row vectors held by the fixture and has build() pass them by pointer
// to buildScreenSprites, so every row must be in place before that call. Tests next set meters,
// start reels or move the driven clock, and end in frameMatches, which draws once more and
// compares. Archive pictures are found by position, so the order in which art is listed is part of
// the layout.
constexpr uint32_t kBadgeColours[9] = {0xD32F2F, 0x1976D2, 0x388E3C, 0xF57C00, 0x7B1FA2,
                                       0x0097A7, 0xC2185B, 0x5D4037, 0x455A64};

// The cabinet behind a machine: night-blue glass, a gold-framed reel bay,
// the title and the meter captions.
qSh::qBitmap* cabinet(std::string const& title, int reelX, int reelY, int reelW, int reelH,
                      std::vector<std::pair<std::string, int>> const& captions) {
  return art::draw(800, 600, [&](cairo_t* cr) {
    cairo_pattern_t* p = cairo_pattern_create_radial(400, 260, 40, 400, 300, 520);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.20, 0.08, 0.36);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.03, 0.02, 0.12);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
    // Rays of light behind the title.
    for (int i = 0; i < 24; ++i) {
      // Steps of pi/12 take the 24 rays once round the circle, each 0.09 radians wide. Their
      // length of 700 passes the far corners of the picture, about 682 pixels from (400, 48).
      double a = i * M_PI / 12;
      cairo_move_to(cr, 400, 48);
      cairo_line_to(cr, 400 + 700 * std::cos(a), 48 + 700 * std::sin(a));
      cairo_line_to(cr, 400 + 700 * std::cos(a + 0.09), 48 + 700 * std::sin(a + 0.09));
      cairo_close_path(cr);
      art::rgb(cr, 0xFFD54F, 0.05);
      cairo_fill(cr);
    }
    art::roundRect(cr, 6, 6, 788, 588, 22);
    art::rgb(cr, 0xC8A02A);
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
    art::text(cr, title, 400, 46, 44, 0xFFD54F, 0x7A1F00, 6);
    // The reel bay.
    art::roundRect(cr, reelX - 14, reelY - 14, reelW + 28, reelH + 28, 14);
    art::vGradient(cr, reelY - 14, reelY + reelH + 14, 0xE6C35C, 0x7A5A10);
    cairo_fill(cr);
    // The dark inset reaches 6 pixels beyond the reels and the gold plate under it 14, which
    // leaves an 8-pixel gold rim. It must be filled after the plate or the gold would cover it.
    art::roundRect(cr, reelX - 6, reelY - 6, reelW + 12, reelH + 12, 8);
    art::rgb(cr, 0x101018);
    cairo_fill(cr);
    // The meter panel and its captions.
    art::roundRect(cr, 30, 452, 740, 66, 12);
    art::rgb(cr, 0x000000, 0.55);
    cairo_fill(cr);
    // A caption's number is the middle of its meter: the credit meter starts at 60 and is 180
    // wide, so its caption stands at 150. Moving a meter means moving its caption too.
    for (auto const& c : captions) art::text(cr, c.first, c.second, 462, 12, 0xFFE9A8);
  });
}

// The navigation panel's art: the closed tab and its pieces, the open
// drawer, thirteen buttons in four looks, the sound indicator, the bankroll
// digits; and the map's background and six buttons in three looks.
std::vector<qSh::qBitmap*> panelArt() {
  static char const* const labels[13] = {"UNPIN", "PIN", "?", "LOBBY", "MACHINES", "CASHIER", "OPTIONS",
                                         "SOUND ON", "SOUND OFF", "HELP", "QUIT", "< PREV", "NEXT >"};
  // Sizes go by the button's index in labels, so both lists must keep the same order.
  auto size = [](int i) -> std::pair<int, int> {
    if (i <= 1) return {60, 26};
    if (i == 2) return {30, 26};
    if (i >= 11) return {66, 28};
    return {158, 28};
  };
  std::vector<qSh::qBitmap*> items;
  // The outline is 40 wide on a picture of 28, so its right side and corners are cut off and the
  // tab ends in a straight edge. The drawer below does the same with 180 on 170.
  items.push_back(art::draw(28, 310, [](cairo_t* cr) {
    art::roundRect(cr, 2, 2, 40, 306, 10);
    art::vGradient(cr, 0, 310, 0x3A2A6A, 0x14102A);
    cairo_fill_preserve(cr);
    art::rgb(cr, 0xC8A02A);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
  }));
  items.push_back(art::draw(170, 310, [](cairo_t* cr) {
    art::roundRect(cr, 1, 1, 180, 308, 12);
    art::vGradient(cr, 0, 310, 0x3A2A6A, 0x14102A);
    cairo_fill_preserve(cr);
    art::rgb(cr, 0xC8A02A);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    art::text(cr, "BANKROLL", 90, 31, 9, 0xFFE9A8);
  }));
  for (int i = 2; i < 20; ++i)  // tab pieces (2-5, 8, 10 grey; 11-15, 17-19 gold) and the sound indicator (16)
    items.push_back(art::draw(18, 26, [i](cairo_t* cr) {
      art::ball(cr, 9, 13, 7, i >= 11 ? 0xFFF59D : 0xBDBDBD, i >= 11 ? 0xB8860B : 0x616161);
    }));
  uint32_t const looks[4][2] = {{0x5E35B1, 0x311B92}, {0x7E57C2, 0x4527A0}, {0x311B92, 0x1A0F5C}, {0x616161, 0x424242}};
  // Each entry is a row of looks, and its place here decides the picture numbers: 20 + 13 * place
  // + button. CASHIER, button 5, in its normal look (place 1) is picture 38.
  int const lookOrder[4] = {3, 0, 1, 2};  // disabled 20-32, normal 33-45, hover 46-58, pressed 59-71
  for (int look : lookOrder)
    for (int i = 0; i < 13; ++i) {
      auto [w, h] = size(i);
      items.push_back(art::button(w, h, labels[i], looks[look][0], looks[look][1], look == 2));
    }
  // The four looks end at picture 71, so the digits are 72 to 81, followed by the dollar sign at
  // 82, the comma at 83 and the point at 84.
  for (char c = '0'; c <= '9'; ++c) items.push_back(art::digit(std::string(1, c), 7, 16));
  items.push_back(art::digit("$", 7, 16));
  items.push_back(art::digit(",", 4, 16));
  items.push_back(art::digit(".", 4, 16));
  return items;
}

// Picture 0 is the background and the buttons follow look by look, at 1 + 6 * look + button. LOW,
// button 3, in the last look is picture 16.
std::vector<qSh::qBitmap*> mapArt() {
  static char const* const labels[6] = {"TOP", "MID", "", "LOW", "^", "v"};
  static int const heights[6] = {24, 22, 8, 24, 10, 10};
  std::vector<qSh::qBitmap*> items;
  items.push_back(art::draw(40, 140, [](cairo_t* cr) {
    art::roundRect(cr, 1, 1, 38, 138, 8);
    art::vGradient(cr, 0, 140, 0x3A2A6A, 0x14102A);
    cairo_fill_preserve(cr);
    art::rgb(cr, 0xC8A02A);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    art::text(cr, "MAP", 20, 10, 8, 0xFFE9A8);
  }));
  uint32_t const looks[3][2] = {{0x1E88E5, 0x0D47A1}, {0x42A5F5, 0x1565C0}, {0x0D47A1, 0x06285E}};
  for (auto const& look : looks)
    for (int i = 0; i < 6; ++i) items.push_back(art::button(26, heights[i], labels[i], look[0], look[1], false));
  return items;
}

// Keeps the layout rows as members because MachineLayout takes bare pointers to them. Each test
// gets a fresh fixture, so the builders can append to empty vectors.
class ScreenGoldenTest : public screentest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // With the variant letter '8', a display of 800x600 leaves design positions unshifted, so the
    // coordinates in the builders are also screen coordinates.
    openAt(qSh::qDisplay::rez800x600);
    client.letter = '8';
    std::vector<qSh::qBitmap*> symbols;
    // The archive must follow the symbol numbers, since strip() uses one number both as a stop's
    // symbol and as its picture.
    for (int s = 0; s < art::kSymbols; ++s) symbols.push_back(art::symbol(s));
    addArchive(1, symbols);
    // Picture 0 only fills its place, so that the two shades get the numbers 1 and 2 that build()
    // relies on. Their width is that of the video machine's reels.
    addArchive(3, {screentest::solidPicture(1, 1, 0), art::shade(116, 44, true), art::shade(116, 44, false)});
    // Three pictures for each button: normal, pressed, disabled. The button rows name them by
    // number, so MAX BET starts at 6 and has 7 and 8 for its other states.
    addArchive(6, {art::button(150, 60, "SPIN", 0x43A047, 0x1B5E20, false), art::button(150, 60, "SPIN", 0x43A047, 0x1B5E20, true),
                   art::button(150, 60, "SPIN", 0x757575, 0x424242, false),
                   art::button(120, 48, "BET ONE", 0x1E88E5, 0x0D47A1, false), art::button(120, 48, "BET ONE", 0x1E88E5, 0x0D47A1, true),
                   art::button(120, 48, "BET ONE", 0x757575, 0x424242, false),
                   art::button(120, 48, "MAX BET", 0xE53935, 0x8E0000, false), art::button(120, 48, "MAX BET", 0xE53935, 0x8E0000, true),
                   art::button(120, 48, "MAX BET", 0x757575, 0x424242, false)});
    std::vector<qSh::qBitmap*> digits;
    for (char c = '0'; c <= '9'; ++c) digits.push_back(art::digit(std::string(1, c)));
    // The comma becomes picture 10 and the dollar sign 11, right after the ten digits. The marks
    // tables of the meters depend on these two numbers.
    digits.push_back(art::digit(",", 8));
    digits.push_back(art::digit("$"));
    addArchive(7, digits);
    std::vector<qSh::qBitmap*> badges;
    for (int i = 0; i < 9; ++i) badges.push_back(art::badge(std::to_string(i + 1), kBadgeColours[i]));
    // Plates follow the nine badges, so plate v is picture 9 + v: x20 is picture 29. Plate 0 is
    // left blank.
    for (int v = 0; v <= 41; ++v) badges.push_back(art::plate(v ? "x" + std::to_string(v) : ""));
    addArchive(25, badges);
  }
  // Pay lines and coins go first, while the reels, sprites and archives that the base class
  // deletes are still there.
  void TearDown() override {
    delete payLineState();
    deleteCoinShower();
    ScreenTest::TearDown();
  }

  // A strip of stopCount stops whose symbols follow the pattern from an offset.
  std::vector<ReelStopLayout>& strip(int stopCount, int offset, int16_t height) {
    static int const pattern[] = {art::cherry, art::bar,   art::lemon, art::seven, art::orange, art::grapes,
                                  art::bell,   art::cherry, art::diamond, art::lemon, art::bar, art::orange,
                                  art::seven,  art::grapes, art::bell, art::cherry, art::lemon, art::diamond};
    // When strips_ grows, the inner vectors are moved and keep their buffers, so the data()
    // pointers stored in reels_ stay valid. The returned reference does not: use it before the
    // next call of strip().
    auto& stops = strips_.emplace_back();
    for (int i = 0; i < stopCount; ++i) {
      // The 18-symbol pattern repeats on longer strips: with offset 0, stop 20 shows pattern[2], a
      // lemon.
      int kind = pattern[(i + offset) % std::size(pattern)];
      stops.push_back({height, height, height, static_cast<int16_t>(kind), kind, 0});
    }
    return stops;
  }
  // The first stop at or after `from` showing the symbol.
  int stopOf(std::vector<ReelStopLayout> const& stops, int symbol, int from = 0) {
    // The search goes once round the strip, so from 20 on 22 stops it looks at 20, 21, 0, 1 and so
    // on. A missing symbol gives 0 just as a hit on stop 0 does, so ask only for symbols the strip
    // has.
    for (size_t i = 0; i < stops.size(); ++i) {
      size_t at = (size_t(from) + i) % stops.size();
      if (stops[at].symbolBits == symbol) return int(at);
    }
    return 0;
  }

  // The five-reel video machine: reels 116 wide, three rows of 110.
  void buildVideoMachine() {
    // The bay is 620 wide for five reels of 116 with four gaps of 10, which is why the reels below
    // stand 126 apart.
    addArchive(2, {cabinet("LUCKY SEVENS", 90, 110, 620, 330, {{"CREDITS", 150}, {"BET", 350}, {"WIN", 560}}),
                   art::drum(116, 330)});
    pictures_ = {element(1, 2, 0, 1, 0, 0, 16)};
    buttons_ = {ButtonElement{element(10, 6, 0, 200, 620, 528, stMachineButton), 1, 2},
                ButtonElement{element(11, 6, 3, 200, 60, 534, stMachineButton), 4, 5},
                ButtonElement{element(12, 6, 6, 200, 200, 534, stMachineButton), 7, 8}};
    // The high byte is the picture in archive 7 and the low byte the character it draws. The table
    // is static because the rows in meters_ keep a pointer to it after this function returns.
    static int16_t const marks[2] = {int16_t(10 << 8 | ','), int16_t(11 << 8 | '$')};
    meters_ = {NumberMeterLayout{element(20, 7, 0, 200, 60, 478, stNumberMeter), 180, 30, 180, 30, 180, 30, 0, 4, 0xFFFFFFFFu, 2, marks},
               NumberMeterLayout{element(21, 7, 0, 200, 300, 478, stNumberMeter), 100, 30, 100, 30, 100, 30, 0, 4, 0xFFFFFFFFu, 2, marks},
               NumberMeterLayout{element(22, 7, 0, 200, 470, 478, stNumberMeter), 180, 30, 180, 30, 180, 30, 0, 4, 0xFFFFFFFFu, 2, marks}};
    texts_ = {TextElement{element(30, 0, -1, 300, 0, 84, 0), 0, 0, 0, 25, 25, 25, 0x7A1F0000u, 0xFFF59D00u, 0x00000000u,
                          CTextSprite::tfCentreWindowX | CTextSprite::tfFramed, nullptr}};
    for (int i = 0; i < 5; ++i) {
      // Reel i starts at stop 2i of a strip shifted by 3i, which is pattern[5i]: cherry, grapes,
      // bar, cherry and lemon (20 wraps to 2). A window of 330 holds three stops of 110.
      auto& stops = strip(22, 3 * i, 110);
      reels_.push_back(ReelLayout{element(static_cast<int16_t>(40 + i), 2, 1, 50, short(90 + 126 * i), 110, 0),
                                  static_cast<int16_t>(2 * i), 116, 330, 116, 330, 116, 330, 22, stops.data()});
    }
    build(8006, 25);
    for (int16_t id : {10, 11, 12}) findSlotSprite(id)->setEnabled(true);  // as the machine's script does
    meter(20)->setSeparator(',', 10);
    meter(20)->setNumber(12500);
    meter(21)->setNumber(25);
    // payLineState() gives access to the shared pointer itself. The object made here belongs to
    // the fixture, whose TearDown deletes it.
    payLineState() = new PayLineState;
    payLineState()->init(8006, 1, 900, 100, false);
  }

  // The classic three-reel machine: a progressive jackpot over the reels,
  // three meters, a coin chute over the reels and a tray under them.
  void buildClassicMachine() {
    addArchive(2, {cabinet("DIAMOND JACKPOT", 150, 140, 502, 300, {{"CREDITS", 150}, {"COINS PLAYED", 400}, {"WINNER PAID", 650}}),
                   art::drum(150, 300), art::tray(320, 16), art::tray(440, 34)});
    // Replaces the shades from SetUp, which are 116 wide, with ones for reels of 150. addArchive
    // deletes the earlier archive, so this has to come before any sprite is built from it.
    addArchive(3, {screentest::solidPicture(1, 1, 0), art::shade(150, 40, true), art::shade(150, 40, false)});
    std::vector<qSh::qBitmap*> progressive;
    // The bar's pictures are three digit columns (0 to 2), three commas (3 to 5) and the point
    // (6).
    for (int i = 0; i < 3; ++i) progressive.push_back(art::digitColumn(24, 40, 29));
    for (int i = 0; i < 3; ++i) progressive.push_back(art::digit(",", 10, 29));
    progressive.push_back(art::digit(".", 10, 29));
    addArchive(9, progressive);
    addArchive(5, {art::coin(30)});
    pictures_ = {element(1, 2, 0, 1, 0, 0, 16), element(2, 2, 2, 300, 240, 130, 1), element(3, 2, 3, 300, 150, 548, 1)};
    buttons_ = {ButtonElement{element(10, 6, 0, 200, 620, 528, stMachineButton), 1, 2}};
    static int16_t const marks[2] = {int16_t(10 << 8 | ','), int16_t(11 << 8 | '$')};
    meters_ = {NumberMeterLayout{element(20, 7, 0, 200, 60, 478, stNumberMeter), 180, 30, 180, 30, 180, 30, 0, 4, 0xFFFFFFFFu, 2, marks},
               NumberMeterLayout{element(21, 7, 0, 200, 350, 478, stNumberMeter), 100, 30, 100, 30, 100, 30, 0, 4, 0xFFFFFFFFu, 2, marks},
               NumberMeterLayout{element(22, 7, 0, 200, 560, 478, stNumberMeter), 180, 30, 180, 30, 180, 30, 0, 4, 0xFFFFFFFFu, 2, marks}};
    // The starting amount is in cents: 12345678 is shown as 123456.78.
    bars_ = {ProgressiveBarLayout{element(50, 9, -1, 250, 220, 74, stProgressiveBar), 360, 360, 360,
                                  40, 40, 40, 40, 40, 40, 12345678, 0}};
    for (int i = 0; i < 3; ++i) {
      auto& stops = strip(20, 5 * i, 100);
      // The strips are shifted by 0, 5 and 10, so the searches find stops 1, 3 and 0, and the
      // reels start on bar, diamond, bar.
      int start = stopOf(stops, i == 1 ? art::diamond : art::bar);
      reels_.push_back(ReelLayout{element(static_cast<int16_t>(40 + i), 2, 1, 50, short(150 + 176 * i), 140, 0),
                                  static_cast<int16_t>(start), 150, 300, 150, 300, 150, 300, 20, stops.data()});
    }
    build(2005, 1);
    meter(20)->setSeparator(',', 10);
    meter(20)->setNumber(3480);
    meter(21)->setNumber(3);
    meter(22)->setNumber(120);
  }

  // The client's machine and line count are set before any sprite is built, so that code asking
  // the client agrees with the layout. A list the builder left empty goes in with count 0, as the
  // classic machine's texts do.
  void build(int machineId, int lines) {
    client.machine = machineId;
    client.lines = lines;
    // The braces zero every field that is not set below.
    MachineLayout layout{};
    layout.layoutWord0 = 1;  // shades: pictures 1 and 2 of archive 3
    layout.layoutWord1 = 600;
    layout.countA = int16_t(pictures_.size());
    layout.listA = pictures_.data();
    layout.machineId = int16_t(machineId);
    layout.countB = int16_t(buttons_.size());
    layout.listB = buttons_.data();
    layout.countC = int16_t(texts_.size());
    layout.listC = texts_.data();
    layout.countD = int16_t(meters_.size());
    layout.listD = meters_.data();
    layout.countE = int16_t(bars_.size());
    layout.listE = bars_.data();
    layout.layoutLineCount = lines;
    layout.reelCount = int32_t(reels_.size());
    layout.reels = reels_.data();
    buildScreenSprites(layout);
  }
  // The cast is unchecked and an unknown id gives null, so pass only ids of number meters, after
  // build().
  static CNumSprite* meter(int16_t id) { return static_cast<CNumSprite*>(findSlotSprite(id)); }
  static void spinAll(std::vector<int> const& targets) {
    // The first argument grows by 250 per reel (700, 950, 1200, ...), so the reels do not all stop
    // together. There must be at least as many reels as targets. A failed assertion leaves only
    // this function, and the calling test goes on.
    for (size_t i = 0; i < targets.size(); ++i)
      ASSERT_TRUE(machineReels()[i]->startSpin(int(700 + 250 * i), 30, targets[i], false));
  }
  static void frameMatches(char const* name) {
    // Changes made since the last pass are not in the frame yet, so one more pass draws them
    // before the comparison.
    pass();
    golden::expectMatches(*display().frame(), name);
  }

  std::vector<std::vector<ReelStopLayout>> strips_;
  std::vector<LayoutElement> pictures_;
  std::vector<ButtonElement> buttons_;
  std::vector<NumberMeterLayout> meters_;
  std::vector<TextElement> texts_;
  std::vector<ProgressiveBarLayout> bars_;
  std::vector<ReelLayout> reels_;
};

TEST_F(ScreenGoldenTest, AFiveReelMachineAtRest) {
  buildVideoMachine();
  frameMatches("video_at_rest");
}

TEST_F(ScreenGoldenTest, AFiveReelMachineMidSpin) {
  buildVideoMachine();
  spinAll({5, 7, 9, 11, 13});
  // 14 passes of 20 ms make 280 ms, well before the first reel's 700, so all five reels are caught
  // moving.
  for (int t = 0; t < 14; ++t) passAfter(20);
  frameMatches("video_mid_spin");
}

TEST_F(ScreenGoldenTest, AFiveReelMachineAfterAWinWithItsLineLabelsAndFrames) {
  buildVideoMachine();
  std::vector<int> targets;
  // Searching from stop 4 skips the seven at stop 3 of the first reel. The targets come out as 12,
  // 9 and 6 for the sevens and 6 and 6 for the cherries.
  for (int i = 0; i < 5; ++i) targets.push_back(stopOf(strips_[size_t(i)], i < 3 ? art::seven : art::cherry, 4));
  spinAll(targets);
  while (spinningReelCount() > 0) passAfter(20);
  // Checks the result before the picture, so that a reel on the wrong stop is reported as such and
  // not just as a differing frame.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(machineReels()[size_t(i)]->symbolAt(0), art::seven);
  // One marker per reel: the three sevens are marked, the two cherries are not.
  int const markers[5] = {1, 1, 1, 0, 0};
  payLineState()->showLineCells(true, 0, markers);
  // One value for each of the machine's 25 lines; all but the first stay 0.
  int32_t values[25] = {};
  values[0] = 20;
  payLineState()->showLineValues(values);
  meter(22)->setNumber(500);
  static_cast<CTextSprite*>(findSlotSprite(30))->setText("THREE SEVENS!  WIN 500");
  frameMatches("video_win");
}

TEST_F(ScreenGoldenTest, TheNavigationPanelPinnedOpenAndTheMapBesideATallMachine) {
  struct MoneyClient : screentest::FakeClient {
    std::string moneyText(uint32_t high, uint32_t low) const override {
      // The amount comes in two parts, high counting thousands of millions of cents. The 64-bit
      // cast must come before the multiplication, which would otherwise overflow.
      uint64_t cents = uint64_t(high) * 1000000000u + low;
      std::string dollars = std::to_string(cents / 100);
      // Commas go in from the right, so the places still to come do not shift: 1234567 becomes
      // 1234,567 and then 1,234,567.
      for (int i = int(dollars.size()) - 3; i > 0; i -= 3) dollars.insert(size_t(i), ",");
      char tail[8];
      std::snprintf(tail, sizeof tail, ".%02u", unsigned(cents % 100));
      return "$" + dollars + tail;
    }
  } money;
  money.letter = '8';
  addArchive(75, panelArt());
  addArchive(78, mapArt());
  buildVideoMachine();
  // Copies pointers only, so both clients share the archives and the fixture's client still owns
  // them. It has to follow the last addArchive, or the panel and map art would be missing here.
  money.archives = client.archives;
  money.machine = client.machine;
  money.lines = client.lines;
  setScreenClient(&money);
  // The window is smaller than the machine: the screen is centred and
  // scrolled half way down, as the screen placement moves it.
  openAt(qSh::qDisplay::rez640x480);
  // Half the difference in size: (640 - 800) / 2 is -80 and (480 - 600) / 2 is -60.
  screenOffset() = {-80, -60};
  // Size code 2 stands for 800x600 and adds no centring of its own. The code for 640x480 would
  // shift by -80, -60 as well, and the sprites would move twice.
  for (auto& entry : spriteRegistry()) entry.second->relayout('8', 2);
  // The background is a tile and not a placed sprite, so it is moved by its own offset, with the
  // opposite sign.
  qSh::qApp::display->setTileOffset({80, 60});
  payLineState()->placeAt(screenOffset());
  NavPanel panel;
  NavMap map;
  panel.build(true, true);
  // 123456789 cents, shown as $1,234,567.89.
  panel.updateBankroll(0, 123456789);
  map.build();
  frameMatches("navigation_pinned");
  // The panel and map end while their client is still installed. That client is local to this
  // test, so the fixture's own must be back in place before it goes.
  panel.destroy();
  map.destroy();
  // Drops the shared pointers without deleting them; TearDown deletes the archives through the
  // fixture's client.
  money.archives.clear();
  setScreenClient(&client);
}

TEST_F(ScreenGoldenTest, AClassicThreeReelMachineWithMetersAndARunningProgressiveJackpot) {
  buildClassicMachine();
  CProgressiveBar* jackpot = machineProgressiveMeter();
  ASSERT_NE(jackpot, nullptr);
  EXPECT_TRUE(jackpot->isRunning());
  // Two seconds after the start the amount has grown by ten cents.
  for (int t = 0; t < 100; ++t) passAfter(20);
  // 100 passes of 20 ms are the two seconds: 123456.78 + 0.10. The small tolerance allows for
  // floating-point rounding.
  EXPECT_NEAR(jackpot->shownValue(), 123456.88, 1e-6);
  frameMatches("classic_progressive");
}

TEST_F(ScreenGoldenTest, ACoinShowerMidFallOverTheClassicMachine) {
  buildClassicMachine();
  machineProgressiveMeter()->countTo(0);
  // A fixed seed gives the same coins on every run, without which no stored picture could match.
  qSh::qRandom random(20261215);
  startCoinShower(random, 25, 800, 400, 5, 0, 2, 3);
  // The coins are moved by direct calls, 14 steps with no clock time between them, so their
  // positions depend on the step count.
  for (int step = 0; step < 14; ++step) stepCoinShower();
  frameMatches("coin_shower");
}

}  // namespace

}  // namespace screen_golden_test
