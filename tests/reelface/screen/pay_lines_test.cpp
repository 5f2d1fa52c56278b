// The pay-line display over five reels.

#include "payLines.h"
#include "screenBuild.h"
#include "screenTestSupport.h"
#include "videoLines.h"

namespace pay_lines_test {

using namespace reelfaceNS;
using screentest::element;

namespace {

constexpr uint32_t kLabelColours[9] = {0xFFE03030, 0xFF30E030, 0xFF3030E0, 0xFFE0E030, 0xFFE030E0,
                                       0xFF30E0E0, 0xFFE08030, 0xFF8030E0, 0xFFF0F0F0};

class PayLinesTest : public screentest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    openAt(qSh::qDisplay::rez800x600);
    std::vector<qSh::qBitmap*> labels;
    for (uint32_t c : kLabelColours) labels.push_back(screentest::solidPicture(24, 20, c));
    for (int v = 0; v <= 41; ++v) labels.push_back(screentest::solidPicture(18, 14, 0xFF101000u + uint32_t(v * 4 & 0xF8)));
    addArchive(25, labels);
    for (int i = 0; i < 5; ++i) strips_.emplace_back(12, ReelStopLayout{90, 90, 90, -1, 0, 0});
    placeReels({150, 260, 370, 480, 590}, 100);
    client.lines = 25;
  }
  // Reels of 100 x 270 (three rows of 90) with their left edges at `lefts`.
  void placeReels(std::vector<int> const& lefts, int top) {
    deleteAllReels();
    for (size_t i = 0; i < lefts.size(); ++i) {
      ReelLayout layout{element(static_cast<int16_t>(200 + i), 0, -1, 50, short(lefts[i]), short(top), 0), 0,
                        100, 270, 100, 270, 100, 270, 12, strips_[i].data()};
      makeReel(layout, int(i));
    }
  }
  void TearDown() override {
    delete payLineState();
    ScreenTest::TearDown();
  }
  // A machine of 25 lines unless a test names another.
  PayLineState& lines(int machineId = 0, int variantIndex = 1) {
    if (machineId == 0) machineId = defaultMachine_;
    delete payLineState();
    payLineState() = new PayLineState;
    payLineState()->init(machineId, variantIndex, 900, 500, false);
    return *payLineState();
  }
  static uint32_t at(short x, short y) { return frameAt(x, y).getRGB() & 0xF0F0F0; }
  std::vector<std::vector<ReelStopLayout>> strips_;
  int defaultMachine_ = 8006;
};

TEST_F(PayLinesTest, TheLayerExistsOnlyWhileALineIsShown) {
  PayLineState& s = lines();
  uint8_t flags[25] = {};
  s.showPayLines(flags);
  EXPECT_EQ(s.layer(), nullptr);
  flags[3] = 1;
  s.showPayLines(flags);
  ASSERT_NE(s.layer(), nullptr);
  s.showPayLines(nullptr);
  EXPECT_EQ(s.layer(), nullptr);
  s.showPayLines(flags);
  EXPECT_NE(s.layer(), nullptr);
  // The first reel's spin start takes the lines away.
  ASSERT_TRUE(machineReels()[0]->startSpin(200, 30, 3, false));
  EXPECT_EQ(s.layer(), nullptr);
  CReel::stopAll();
}

// The lines that the client's own table once drew otherwise than the
// server pays them: the screen's rows are the model's (every machine is
// compared in catalogue_pay_lines_test.cpp).
TEST_F(PayLinesTest, AMachinesLinesAreItsModelsOwn) {
  struct Case {
    int machine, line;
    std::array<int8_t, 5> rows;
  } const cases[] = {
      {8006, 0, {1, 1, 1, 1, 1}}, {8006, 3, {0, 1, 2, 1, 0}},  {8006, 9, {1, 0, 1, 0, 1}},
      {8006, 10, {1, 2, 1, 2, 1}}, {8006, 24, {2, 0, 0, 0, 2}}, {2048, 7, {1, 2, 1, 2, 1}},
      {2048, 8, {1, 0, 1, 0, 1}}, {3016, 8, {2, 1, 2, 1, 2}},  {2046, 3, {0, 1, 1, 2, 0}},
      {8111, 8, {0, 1, 0, 1, 0}}, {8118, 6, {1, 2, 1, 0, 0}},
  };
  for (Case const& c : cases) {
    MachinePayLines lines = machinePayLines(c.machine);
    ASSERT_LT(size_t(c.line), lines.rows.size()) << c.machine;
    EXPECT_EQ(lines.rows[size_t(c.line)], c.rows) << c.machine << " line " << c.line + 1;
  }
  EXPECT_EQ(machinePayLines(2046).reels, 4);
  EXPECT_EQ(machinePayLines(8006).rows.size(), 25u);
  EXPECT_EQ(machinePayLines(8116).rows.size(), 20u);
  EXPECT_TRUE(machinePayLines(0).rows.empty());
  EXPECT_TRUE(machinePayLines(99999).rows.empty());
}

TEST_F(PayLinesTest, LabelsOfLinesTenToFifteenStandRightOfTheReelsAtTheirSlots) {
  PayLineState& s = lines(8113);  // fifteen lines
  qSh::qPoint<short> slot0 = s.labelPosition(3);  // line 4 is at slot 0 on the left
  int pitch = (90 * 3 + 4) / 8;
  int const slots[6] = {3, 5, 7, 1, 8, 0};
  for (int i = 0; i < 6; ++i) {
    qSh::qPoint<short> p = s.numberLabel(9 + i)->getPosition();
    EXPECT_EQ(p.x(), s.grid().right() + (110 - 100) / 2) << i;
    EXPECT_EQ(p.y(), slot0.y() + slots[i] * pitch) << i;
  }
  EXPECT_EQ(s.numberLabel(0)->getPosition().x(), 150 - 5 - 24);
  EXPECT_EQ(s.numberLabel(15), nullptr);
}

// Lines 16 to 18 take the right slots that lines 10 to 15 leave; 19 to 25
// stand in a second column, half a slot down, between the first column's.
TEST_F(PayLinesTest, LabelsOfLinesSixteenToTwentyFiveStandRightOfTheFirstRightColumn) {
  PayLineState& s = lines(8006);
  qSh::qPoint<short> slot0 = s.labelPosition(3);
  int pitch = (90 * 3 + 4) / 8, right = s.grid().right() + (110 - 100) / 2;
  int const slots[3] = {2, 4, 6};
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(s.numberLabel(15 + i)->getPosition(), qSh::qPoint<short>(short(right), short(slot0.y() + slots[i] * pitch))) << i;
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(s.numberLabel(18 + i)->getPosition(),
              qSh::qPoint<short>(short(right + 24), short(slot0.y() + i * pitch + pitch / 2))) << i;
  // Each line of the second column ends at its label.
  s.showPayLines(std::array<uint8_t, 25>{}.data());
  uint8_t flags[25] = {};
  flags[24] = 1;
  s.showPayLines(flags);
  ASSERT_NE(s.layer(), nullptr);
  payLinesLayer::Polyline const& line25 = s.layer()->lines[24];
  qSh::qPoint<short> end = line25.points[line25.count - 1];
  EXPECT_EQ(end.x() + s.layer()->getPosition().x(), right + 24);
  EXPECT_EQ(end.y() + s.layer()->getPosition().y(), s.numberLabel(24)->getPosition().y() + (20 - s.layer()->lineWidth) / 2);
}

TEST_F(PayLinesTest, PlacingTheDisplayFarLeftMovesEveryLabelAndTheLayerAndBack) {
  PayLineState& s = lines();
  uint8_t flags[25] = {1};
  s.showPayLines(flags);
  qSh::qPoint<short> label = s.numberLabel(0)->getPosition(), layer = s.layer()->getPosition();
  s.placeAt({-10000, 0});
  EXPECT_EQ(s.numberLabel(0)->getPosition().x(), label.x() - 10000);
  EXPECT_EQ(s.layer()->getPosition().x(), layer.x() - 10000);
  s.placeAt({0, 0});
  EXPECT_EQ(s.numberLabel(0)->getPosition(), label);
  EXPECT_EQ(s.layer()->getPosition(), layer);
}

TEST_F(PayLinesTest, ALineThroughItsCellsFramesThemAndRunsOnToTheRightEdge) {
  PayLineState& s = lines();
  int const markers[5] = {1, 1, 1, 0, 0};
  s.showLineCells(true, 0, markers);
  pass();
  uint32_t red = kLabelColours[0] & 0xF0F0F0;
  // The middle cells of reels 1 to 3 are framed (the top edge of each at y 190).
  for (int reel = 0; reel < 3; ++reel) {
    EXPECT_EQ(at(short(150 + 110 * reel + 50), 190), red) << reel;
    EXPECT_EQ(at(short(150 + 110 * reel), 230), red) << reel;
  }
  // Not the cells of reels 4 and 5, and not the top row.
  EXPECT_NE(at(150 + 330 + 50, 190), red);
  EXPECT_NE(at(150 + 50, 100), red);
  // Inside a framed cell there is no line; between cells and beyond reel 3 there is.
  int y = s.layer()->getPosition().y() + 4 * ((90 * 3 + 4) / 8) + (20 - 4) / 2 + 1;
  EXPECT_NE(at(150 + 50, short(y)), red);
  EXPECT_EQ(at(255, short(y)), red);
  EXPECT_EQ(at(150 + 330 + 50, short(y)), red);
  // Lines alone, without cells: the frames go.
  uint8_t flags[25] = {1};
  s.showPayLines(flags);
  pass();
  EXPECT_NE(at(150 + 50, 190), red);
  EXPECT_EQ(at(150 + 50, short(y)), red);
}

// A line reads clearly over the reels: a band several pixels wide in the
// label's colour, edged in dark, running through the middle of its label.
TEST_F(PayLinesTest, ALineIsAWideEdgedBandThroughTheMiddleOfItsLabel) {
  struct Case {
    int variant, minimumBand;
  } const cases[] = {{0, 4}, {1, 6}, {2, 7}};
  uint32_t const red = kLabelColours[0] & 0xF0F0F0;
  for (Case const& c : cases) {
    PayLineState& s = lines(0, c.variant);
    uint8_t flags[25] = {1};
    s.showPayLines(flags);
    pass();
    int middle = s.numberLabel(0)->getPosition().y() + 10;  // the labels are 20 high
    int first = -1, last = -1;
    for (int y = middle - 12; y <= middle + 12; ++y)
      if (at(255, short(y)) == red) {
        if (first < 0) first = y;
        last = y;
      }
    ASSERT_GE(first, 0) << c.variant;
    EXPECT_GE(last - first + 1, c.minimumBand) << c.variant;
    EXPECT_LE(std::abs((first + last + 1) / 2 - middle), 1) << c.variant;
    // The dark edge lies within three rows beyond each side of the band.
    auto darkest = [&](int from, int step) {
      uint32_t red = 0xFF;
      for (int i = 1; i <= 3; ++i) red = std::min(red, (frameAt(255, short(from + step * i)).getRGB() >> 16) & 0xFF);
      return red;
    };
    EXPECT_LT(darkest(first, -1), 0x60u) << c.variant;
    EXPECT_LT(darkest(last, 1), 0x60u) << c.variant;
  }
}

TEST_F(PayLinesTest, ValueLabelsShowForLinesWithAValue) {
  PayLineState& s = lines();
  int32_t values[25] = {};
  values[2] = 5;
  s.showLineValues(values);
  EXPECT_TRUE(s.valueLabel(2)->isVisible());
  EXPECT_FALSE(s.valueLabel(1)->isVisible());
  EXPECT_EQ(s.valueLabel(2)->getBitmap()->getPixel({0, 0}).getRGB() & 0xF8, 20u & 0xF8);
  EXPECT_EQ(s.valueLabel(2)->getPosition().x(), s.numberLabel(2)->getPosition().x() + 5);
}

// The script's own line pictures and labels standing in for the display's:
// five lines, line pictures 700 + i, number labels 800 + i, value labels
// 850 + i, all grey squares until the display changes them.
class ScriptPayLinesTest : public PayLinesTest {
 protected:
  static constexpr uint32_t kGrey = 0xFF808080, kStrip[4] = {0xFFE02020, 0xFF20E020, 0xFF2020E0, 0xFFE0E020};
  void SetUp() override {
    PayLinesTest::SetUp();
    defaultMachine_ = 8016;  // five lines
    // Picture 0: four 10-pixel cells side by side; pictures 1 to 4 whole values.
    std::vector<qSh::qBitmap*> values{screentest::paint(40, 10, [](int x, int) { return qSh::qColorSpec(kStrip[x / 10]); })};
    for (uint32_t c : kStrip) values.push_back(screentest::solidPicture(10, 10, c));
    addArchive(31, values);
    for (int i = 0; i < 5; ++i)
      for (int16_t base : {700, 800, 850}) {
        qSh::qBitmap* grey = screentest::solidPicture(10, 10, kGrey);
        new CSlotSprite(element(int16_t(base + i), 30, 0, 60, short(20 * i), short(base - 600), 1), grey);
        grey->release();
      }
  }
  void TearDown() override {
    payLineDisplay() = {};
    PayLinesTest::TearDown();
  }
  static bool shown(int16_t id) { return findSlotSprite(id)->isVisible(); }
  static uint32_t colourOf(int16_t id) {
    pass();
    qSh::qPoint<short> p = findSlotSprite(id)->getPosition();
    return at(short(p.x() + 5), short(p.y() + 5));
  }
};

TEST_F(ScriptPayLinesTest, LinePicturesFollowTheFlagsAndNothingIsDrawn) {
  payLineDisplay().linePictureBase = 700;
  PayLineState& s = lines();
  s.showPayLines(std::array<uint8_t, 25>{1, 0, 1}.data());
  EXPECT_EQ(s.layer(), nullptr);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(shown(int16_t(700 + i)), i == 0 || i == 2) << i;
  s.showPayLines(nullptr);
  EXPECT_EQ(s.layer(), nullptr);
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(shown(int16_t(700 + i))) << i;
  // Cell frames still need the layer; showing it brings back the flagged lines' pictures.
  s.showPayLines(std::array<uint8_t, 25>{0, 1}.data());
  findSlotSprite(701)->setVisible(false);
  int const markers[5] = {1, 1, 1, 0, 0};
  s.showLineCells(false, 0, markers);
  ASSERT_NE(s.layer(), nullptr);
  EXPECT_TRUE(shown(701));
  EXPECT_FALSE(shown(700));
  // The display's own labels stay: only the lines are the script's.
  EXPECT_NE(s.numberLabel(0), nullptr);
}

TEST_F(ScriptPayLinesTest, ScriptValueLabelsShowTheValuesPictureOrCell) {
  struct Case {
    char const* what;
    int32_t picture, offset, cells, value;
    uint32_t colour;  // of the value label afterwards
  } const cases[] = {
      {"whole pictures: picture + value", 1, 0, 1, 2, kStrip[2]},
      {"no cell count is whole pictures too", 0, 0, 0, 4, kStrip[3]},
      {"cells: cell value + offset", 0, 1, 4, 2, kStrip[3]},
      {"first cell", 0, -1, 4, 1, kStrip[0]},
      {"a value past the last cell keeps the label", 0, 1, 4, 3, kGrey},
      {"a picture number past any archive keeps the label", INT32_MAX, 0, 1, 2, kGrey},
  };
  for (Case const& c : cases) {
    payLineDisplay() = PayLineDisplay{0, 800, 850, 31, c.picture, c.offset, c.cells};
    PayLineState& s = lines();
    EXPECT_EQ(s.numberLabel(0), nullptr) << "no labels of the display's own";
    int32_t values[25] = {0, c.value};
    s.showLineValues(values);
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(shown(int16_t(800 + i)), i == 1) << c.what << " number label " << i;
      EXPECT_EQ(shown(int16_t(850 + i)), i == 1) << c.what << " value label " << i;
    }
    EXPECT_EQ(colourOf(851), c.colour & 0xF0F0F0) << c.what;
    // Script labels stay where the script put them.
    qSh::qPoint<short> label = findSlotSprite(851)->getPosition();
    s.placeAt({-10000, 0});
    EXPECT_EQ(findSlotSprite(851)->getPosition(), label) << c.what;
    // Back to grey for the next case.
    qSh::qBitmap* grey = screentest::solidPicture(10, 10, kGrey);
    findSlotSprite(851)->setImage(grey, nullptr);
    grey->release();
  }
}

}  // namespace

// Models 2045 to 2050 stand their labels by their own table and run line 4
// through their own reel centres; 3015 has its own courses; these models
// draw no line beyond 9.
TEST_F(PayLinesTest, ModelsWithTheirOwnGeometryPlaceLabelsAndLinesByIt) {
  struct ModelCase {
    int machine;
    int column, slot0, pitch;  // the art form '8' row of the model's table
    int lineFourMiddleX;       // design x of line 4's second point
    std::vector<int> centres;  // of the reels in the model's art
  };
  int const lead = 15, labelWidth = 24;
  std::vector<int> const wide = {178, 289, 400, 511, 622}, narrow = {192, 296, 400, 504, 608};
  ModelCase const cases[] = {
      {2045, 106, 76, 36, 400 - lead, wide},   {2046, 141, 116, 31, 301, {210, 301, 392, 483}},
      {2047, 106, 76, 36, 400 - lead, wide},   {2048, 112, 58, 37, 400 - lead, narrow},
      {2049, 112, 73, 37, 400 - lead, narrow}, {2050, 112, 66, 37, 400 - lead, narrow},
  };
  for (ModelCase const& c : cases) {
    // The reels where the model's art has them: the middle row level with label slot 4.
    std::vector<int> lefts;
    for (int centre : c.centres) lefts.push_back(centre - 50);
    placeReels(lefts, c.slot0 + 4 * c.pitch + 10 - 135);
    PayLineState& s = lines(c.machine);
    EXPECT_EQ(s.numberLabel(0)->getPosition(), qSh::qPoint<short>(short(c.column), short(c.slot0 + 4 * c.pitch)))
        << c.machine;
    EXPECT_EQ(s.numberLabel(3)->getPosition().y(), c.slot0) << c.machine;
    s.showPayLines(std::array<uint8_t, 25>{0, 0, 0, 1}.data());
    ASSERT_NE(s.layer(), nullptr);
    EXPECT_EQ(s.layer()->lines[3].points[1].x(), c.lineFourMiddleX - (c.column + labelWidth)) << c.machine;
    EXPECT_EQ(s.layer()->lines[9].count, 0) << c.machine;
  }
  placeReels({150, 260, 370, 480, 590}, 100);
  PayLineState& s3015 = lines(3015);
  s3015.showPayLines(std::array<uint8_t, 25>{0, 1}.data());
  ASSERT_NE(s3015.layer(), nullptr);
  // Line 2's label stands at slot 3, line 8's at slot 0 (the layer's top).
  EXPECT_EQ(s3015.layer()->lines[1].points[0].y(), s3015.labelPosition(1).y() - s3015.labelPosition(7).y() +
                                                       (20 - s3015.layer()->lineWidth) / 2)
      << "line 2 runs through its label at slot 3";
}

}  // namespace pay_lines_test
