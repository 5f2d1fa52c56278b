// The generated machine art on the machine screen, as a player sees it:
// the screen is built from the layout the game server sends (its family's
// geometry) with the art tools/machineart drew into the data folder, the
// reels standing on a winning line, the line and its frames drawn and the
// model's own win on the meters. One machine of each family in the
// 800 x 600 art, and one machine in all three variants. A further test
// checks that every catalogue machine has its archives in every variant,
// another that every one stands beside the drawer pinned open.

#include <algorithm>
#include <bit>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "clientState.h"
#include "golden.h"
#include "machineCatalog.h"
#include "machineFactory.h"
#include "machineScreen.h"
#include "navigation.h"
#include "navPanel.h"
#include "numSprite.h"
#include "payLines.h"
#include "qAlphaMap.h"
#include "qDisplay.h"
#include "qSound.h"
#include "qSuitCase.h"
#include "restingCells.h"
#include "screenBuild.h"
#include "screenGeometry.h"
#include "screenPlacement.h"
#include "screenTestSupport.h"
#include "SlotsMachine.h"
#include "suitcaseLoader.h"
#include "testPaths.h"
#include "textSprite.h"

namespace machine_art_golden_test {

using namespace reelfaceNS;
namespace sg = screenGeometry;

namespace {

std::filesystem::path const kArt = MACHINE_ART_DATA;

reelhostNS::CatalogRow const* rowOf(uint32_t id) {
  for (reelhostNS::CatalogRow const& row : reelhostNS::machineCatalog())
    if (row.machineId == id) return &row;
  return nullptr;
}

// The lowest symbol bit from firstBit on with a picture that every reel
// shows somewhere.
uint32_t commonSymbol(MachineLayout const& layout, int firstBit = 0) {
  for (int bit = firstBit; bit < 32; ++bit) {
    bool everywhere = true;
    for (int r = 0; r < layout.reelCount && everywhere; ++r) {
      bool found = false;
      ReelLayout const& reel = layout.reels[r];
      for (int s = 0; s < reel.stopCount && !found; ++s)
        found = reel.stopEntries[s].picture >= 0 && uint32_t(reel.stopEntries[s].symbolBits) == (1u << bit);
      everywhere = found;
    }
    if (everywhere) return 1u << bit;
  }
  return 0;
}

// A layer's rectangle on the display (the display is the root of the layers).
qSh::qRect<short> rectOf(qSh::qLayer const& layer) {
  qSh::qRect<short> rect(layer.getPosition(), layer.getSize());
  for (qSh::qLayer const* up = layer.getParent(); up && up->getParent(); up = up->getParent())
    rect += up->getPosition();
  return rect;
}

bool meets(qSh::qRect<short> a, qSh::qRect<short> const& b) { return !(a &= b).isEmpty(); }

class MachineArtGolden : public screentest::ScreenTest {
 protected:
  void TearDown() override {
    delete payLineState();
    payLineState() = nullptr;
    reelhostNS::freeMachineLayout(layout_);
    reelhostNS::stopMachineRandom();
    ScreenTest::TearDown();
  }

  // Opens a display of the variant's size with machine `id`'s art and its
  // model's layout, the reels at their start stops.
  void openMachine(uint32_t id, int variant) {
    reelhostNS::CatalogRow const* row = rowOf(id);
    ASSERT_NE(row, nullptr);
    static int const rez[3] = {qSh::qDisplay::rez640x480, qSh::qDisplay::rez800x600, qSh::qDisplay::rez1024x768};
    openAt(rez[variant]);
    char letter = sg::kVariantLetters[variant];
    client.letter = letter;
    std::string code = row->code + letter + ".sui";
    for (auto [archive, path] : {std::pair{1, kArt / row->groupName / code},
                                 std::pair{25, kArt / (std::string("pack25") + letter + ".sui")}}) {
      EXPECT_TRUE(std::filesystem::exists(path)) << path;
      client.archives[archive] = new qSh::qSuitCase(path.string().c_str());
    }

    reelhostNS::startMachineRandom(20261215);
    model_.reset(reelhostNS::newMachine(id));
    layout_ = model_->screenLayout(0);
    ASSERT_NE(layout_, nullptr);
    client.machine = int(id);
    // The art centred on the display, as the screen placement does: the
    // sprites stand centred on the size the placement takes for the display.
    qSh::qSize<short> centredOn = reelfaceNS::displaySizeForCode(2);
    reelfaceNS::screenOffset() = {short((sg::kArtWidth[variant] - centredOn.width()) / 2),
                                  short((sg::kArtHeight[variant] - centredOn.height()) / 2)};
    client.lines = layout_->layoutLineCount;
  }

  // The screen's sprites built from the layout, the buttons as the
  // machine's script leaves them at rest, the meters showing the bet and win.
  void buildScreen(uint32_t bet, uint32_t win) {
    buildScreenSprites(*layout_);
    for (int b = 0; b < sg::kButtonCount; ++b)  // as the machine's script does at rest
      findSlotSprite(sg::kButtonIds[b])->setEnabled(b != sg::stop);
    auto meter = [](int m) { return static_cast<CNumSprite*>(findSlotSprite(sg::kMeterIds[m])); };
    meter(sg::credits)->setSeparator(',', sg::kCommaPicture);
    meter(sg::credits)->setNumber(2500 + win);
    meter(sg::bet)->setNumber(bet);
    meter(sg::win)->setNumber(win);
    if (CSlotSprite* shown = findSlotSprite(sg::kMeterIds[sg::lineCount]))
      static_cast<CNumSprite*>(shown)->setNumber(bet);
  }

  // Builds machine `id` in variant `letter` on a display of the variant's
  // size, its line `line` (0 the first) winning with the common symbol on
  // the line's cell of every reel.
  void showWin(uint32_t id, int variant, int line = 0) {
    openMachine(id, variant);
    if (HasFatalFailure()) return;
    reelhostNS::SlotsMachine* model = model_.get();

    // Every reel with a common symbol in the line's row (the stop shows in
    // the middle row, the stop - 1 above it and the stop + 1 below): the
    // lowest symbol, or for a later line the lowest that pays on it.
    ASSERT_LT(size_t(line), model->payLines.size());
    int const fromStop[3] = {0, 1, -1};
    uint32_t const lines = uint32_t(line + 1);
    uint32_t win = 0;
    for (int bit = 0; bit < 32; ++bit) {
      uint32_t symbol = commonSymbol(*layout_, bit);
      ASSERT_NE(symbol, 0u) << "no symbol pays line " << line + 1;
      bit = std::countr_zero(symbol);
      SpinRecord record{};
      for (int r = 0; r < layout_->reelCount; ++r) {
        auto& reel = const_cast<ReelLayout&>(layout_->reels[r]);
        int shift = r < model->payLineReels ? fromStop[model->payLines[size_t(line)].rows[r]] : 0;
        for (int s = 0; s < reel.stopCount; ++s)
          if (uint32_t(reel.stopEntries[s].symbolBits) == symbol) {
            int stop = (s + shift + reel.stopCount) % reel.stopCount;
            reel.startStop = int16_t(stop);
            record.stops[r] = int16_t(stop);
            break;
          }
      }
      reelhostNS::evaluationContext = {};
      reelhostNS::evaluationContext.coinsBet = lines;
      reelhostNS::evaluationContext.linesPlayed = lines;
      reelhostNS::evaluationContext.betPerLine = 1;
      model->evaluate(&record);
      win = line == 0 ? reelhostNS::evaluationContext.totalWin : reelhostNS::evaluationContext.lineWins[line];
      if (line == 0 || win > 0) break;
    }

    buildScreen(lines, win);
    payLineState() = new PayLineState;
    payLineState()->init(int(id), variant, 900, 100, false);
    int const markers[5] = {1, 1, 1, layout_->reelCount > 3, layout_->reelCount > 4};
    payLineState()->showLineCells(true, line, markers);
    std::string message = "LINE " + std::to_string(line + 1) + " PAYS " + std::to_string(win);
    static_cast<CTextSprite*>(findSlotSprite(sg::kMessageTextId))->setText(message.c_str());
  }

  static void frameMatches(std::string const& name) {
    pass();
    golden::expectMatches(*display().frame(), name.c_str());
  }

  std::unique_ptr<reelhostNS::SlotsMachine> model_;
  MachineLayout* layout_ = nullptr;
};

}  // namespace

struct GoldenCase {
  uint32_t id;
  int variant;
  char const* name;
  int line = 0;  // the winning line, 0 the first
};

void PrintTo(GoldenCase const& c, std::ostream* out) { *out << c.name; }

class MachineArtGoldens : public MachineArtGolden, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(MachineArtGoldens, AfterAWinningSpin) {
  showWin(GetParam().id, GetParam().variant, GetParam().line);
  frameMatches(GetParam().name);
}

// One machine of each family in the 800 x 600 art, one video machine in all
// three variants, a 25-line machine winning on line 22 (its label in the
// second right column), the four-reel machine winning on line 6, and a
// machine whose reels reach down to the message line, which then shows its
// message along the title band.
INSTANTIATE_TEST_SUITE_P(Families, MachineArtGoldens,
                         ::testing::Values(GoldenCase{1001, 1, "art_classic_1001"}, GoldenCase{4001, 1, "art_video_4001"},
                                           GoldenCase{5001, 1, "art_jackpot_5001"},
                                           GoldenCase{7002, 1, "art_special_7002"},
                                           GoldenCase{8007, 1, "art_interactive_8007"},
                                           GoldenCase{8111, 1, "art_later_8111"},
                                           GoldenCase{3002, 0, "art_video_3002_640"},
                                           GoldenCase{3002, 1, "art_video_3002_800"},
                                           GoldenCase{3002, 2, "art_video_3002_1024"},
                                           GoldenCase{8006, 1, "art_line22_8006", 21},
                                           GoldenCase{2046, 1, "art_four_reels_2046", 5},
                                           GoldenCase{8027, 1, "art_tall_reels_8027"}),
                         [](::testing::TestParamInfo<GoldenCase> const& info) { return std::string(info.param.name); });

// A classic machine whose blanks are the space between two symbols (stops
// without height) comes to rest on the blanks the server drew: machine 2031's
// record of stops 20, 6 and 0, which pays nothing. Each reel turns to its
// blank and settles there: the line runs through the space between the
// symbols before and after each blank, and no symbol stands on it.
TEST_F(MachineArtGolden, AClassicMachineRestsOnTheBlanksTheServerDrew) {
  openMachine(2031, 1);
  ASSERT_FALSE(HasFatalFailure());
  buildScreen(1, 0);
  int const stops[3] = {20, 6, 0};
  for (int r = 0; r < 3; ++r) {
    ASSERT_EQ(model_->symbolAt(r, stops[r]), 0x10000000u) << "reel " << r + 1;
    ASSERT_TRUE(machineReels()[size_t(r)]->startSpin(700 + 600 * r, 30, stops[r], false));
  }
  for (int t = 0; t < 500 && spinningReelCount() > 0; ++t) passAfter(20);
  ASSERT_EQ(spinningReelCount(), 0);
  for (int r = 0; r < 3; ++r) {
    CReel const& reel = *machineReels()[size_t(r)];
    EXPECT_EQ(reel.currentStop(), stops[r]);
    EXPECT_EQ(screentest::shownInCell(reel, 1), nullptr) << "a symbol on the line of reel " << r + 1;
    for (auto [cell, stop] : {std::pair{0, stops[r] - 1}, std::pair{2, stops[r] + 1}}) {
      qSh::qBitmap* expected = nullptr;
      ASSERT_TRUE(screentest::lookOf(reel, int32_t(model_->symbolAt(r, stop)), expected));
      EXPECT_NE(expected, nullptr);
      EXPECT_EQ(screentest::shownInCell(reel, cell), expected) << "reel " << r + 1 << " cell " << cell;
    }
  }
  frameMatches("rest_blank_2031");
}

// Every machine's archive holds every picture, and its preview for the
// machine dialog is the cabinet with its reels at rest, not the cabinet's
// empty reel windows.
TEST_F(MachineArtGolden, EveryCatalogueMachineHasItsArchivesInEveryVariant) {
  for (reelhostNS::CatalogRow const& row : reelhostNS::machineCatalog())
    for (char letter : sg::kVariantLetters) {
      std::filesystem::path path = kArt / row.groupName / (row.code + letter + ".sui");
      ASSERT_TRUE(std::filesystem::exists(path)) << path;
      qSh::qSuitCase archive(path.string().c_str());
      EXPECT_GE(archive.getCount(), sg::kMachinePictureCount) << path;
      if (letter != '8') continue;  // the preview the dialog takes first
      qSh::qBitmap* cabinet = archive.loadBitmap(sg::kCabinetPicture, false);
      qSh::qBitmap* atRest = archive.loadBitmap(sg::kPreviewPicture, false);
      ASSERT_TRUE(cabinet && atRest) << path;
      ASSERT_EQ(cabinet->getSize(), atRest->getSize()) << path;
      size_t bytes = size_t(cabinet->getPitch()) * size_t(cabinet->getSize().height());
      EXPECT_NE(std::memcmp(cabinet->getData(), atRest->getData(), bytes), 0) << path << ": no reels at rest";
      cabinet->release();
      atRest->release();
    }
  for (char letter : sg::kVariantLetters)
    EXPECT_TRUE(std::filesystem::exists(kArt / (std::string("pack25") + letter + ".sui"))) << letter;
  qSh::qSuitCase sounds((kArt / "stdsnda.sui").string().c_str());
  ASSERT_EQ(sounds.getCount(), sg::kSoundCount);
  for (int i = 0; i < sg::kSoundCount; ++i) {
    qSh::qSoundEffect* sound = sounds.loadSound(i, false);
    ASSERT_NE(sound, nullptr) << i;
    sound->release();
  }
}

// A picture that nothing shows through carries no alpha plane once it is
// loaded, so that the display copies it as whole rows (the reel windows
// above all, which every frame of a spin copies); a picture with a pixel
// that is not wholly opaque keeps its plane and is blended pixel by pixel.
TEST_F(MachineArtGolden, OnlyPicturesThatShowTheSceneThroughCarryAnAlphaPlane) {
  for (uint32_t id : {3001u, 8027u})
    for (char letter : sg::kVariantLetters) {
      reelhostNS::CatalogRow const* row = rowOf(id);
      ASSERT_NE(row, nullptr);
      std::filesystem::path path = kArt / row->groupName / (row->code + letter + ".sui");
      SCOPED_TRACE(path.string());
      qSh::qSuitCase archive(path.string().c_str());
      int planes = 0;
      for (int i = 0; i < archive.getCount(); ++i) {
        if (archive.getType(i) != qSh::qSuitCase::bitmap) continue;
        qSh::qBitmap* picture = archive.loadBitmap(i, false);
        ASSERT_NE(picture, nullptr) << i;
        if (qSh::qAlphaMap const* plane = picture->getAlphaMap()) {
          ++planes;
          uint8_t const* bytes = plane->getData();
          std::size_t count = std::size_t(plane->getSize().width()) * std::size_t(plane->getSize().height());
          EXPECT_TRUE(std::any_of(bytes, bytes + count, [](uint8_t a) { return a != 255; }))
              << "picture " << i << " carries a plane that is opaque everywhere";
        }
        if (i == sg::kReelBackPicture) {
          EXPECT_EQ(picture->getAlphaMap(), nullptr) << "the reel window";
        }
        picture->release();
      }
      EXPECT_GT(planes, 0) << "no picture keeps its plane";
    }
}

// The drawer pinned open, as a new player meets it, stands beside every
// catalogue machine in every art: on the smallest display (of those a
// window of the test's desktop takes) that the client shows each art on
// with the drawer pinned, nothing of the machine (every
// sprite of its screen, hidden ones too, the line labels and value plates,
// the pay lines' layer) meets the drawer's rectangle.
TEST_F(MachineArtGolden, EveryCatalogueMachineStandsBesideTheDrawerPinnedOpen) {
  struct Shown {
    int sizeCode;
    int variant;
  } const shown[] = {{qSh::qDisplay::rez800x600, 0}, {qSh::qDisplay::rez1024x768, 1}, {qSh::qDisplay::rez1280x800, 2}};
  reelhostNS::startMachineRandom(20261215);
  resetClientModule();
  clientModule().player.optionFlagB = false;  // pinned: a new player's drawer
  client.archives[75] = new qSh::qSuitCase((kArt / "navpanela.sui").string().c_str());
  for (Shown const& display : shown) {
    char letter = sg::kVariantLetters[display.variant];
    SCOPED_TRACE(letter);
    openAt(display.sizeCode);
    ASSERT_EQ(qSh::qApp::display->getRez(), display.sizeCode);
    client.letter = letter;
    NavPanel& panel = navigationPanel();
    panel.build(true, true);
    ASSERT_TRUE(panel.layer && panel.layer->isOpen());
    EXPECT_EQ(variantOrder(display.sizeCode, pinnedDrawerWidth()).front(), letter);
    qSh::qRect<short> drawer = rectOf(*panel.layer);
    qSh::qSuitCase labels((kArt / (std::string("pack25") + letter + ".sui")).string().c_str());
    client.archives[25] = &labels;
    for (reelhostNS::CatalogRow const& row : reelhostNS::machineCatalog()) {
      // Machines 5000 to 5999 have only the 800 x 600 art: it stands beside
      // the drawer from 1024 x 768 up, and on the 800 x 600 display the
      // drawer covers its corner, as it does any art too wide for the room.
      if (row.machineId / 1000 == 5 && letter != '8') continue;
      SCOPED_TRACE(row.machineId);
      qSh::qSuitCase art((kArt / row.groupName / (row.code + letter + ".sui")).string().c_str());
      client.archives[1] = &art;
      std::unique_ptr<reelhostNS::SlotsMachine> model(reelhostNS::newMachine(row.machineId));
      MachineLayout* layout = model->screenLayout(0);
      ASSERT_NE(layout, nullptr);
      client.machine = int(row.machineId);
      client.lines = layout->layoutLineCount;
      buildScreenSprites(*layout);
      payLineState() = new PayLineState;
      payLineState()->init(int(row.machineId), display.variant, 900, 100, false);
      std::vector<uint8_t> everyLine(kMaxPayLines, 0);
      std::fill_n(everyLine.begin(), payLineState()->payLines().rows.size(), uint8_t(1));
      payLineState()->showPayLines(everyLine.data());
      placeMachineScreen({0, 0}, letter, 2, false);

      std::vector<std::pair<std::string, qSh::qRect<short>>> parts;
      for (auto const& [id, sprite] : spriteRegistry())
        if (sprite->getParent() != panel.layer) parts.emplace_back("sprite " + std::to_string(id), rectOf(*sprite));
      for (int line = 0; line < kMaxPayLines; ++line) {
        std::string const number = std::to_string(line + 1);
        if (qSh::qSprite* label = payLineState()->numberLabel(line))
          parts.emplace_back("line label " + number, rectOf(*label));
        if (qSh::qSprite* plate = payLineState()->valueLabel(line))
          parts.emplace_back("value plate " + number, rectOf(*plate));
      }
      if (payLinesLayer* lines = payLineState()->layer()) parts.emplace_back("pay lines", rectOf(*lines));
      for (auto const& [what, rect] : parts)
        EXPECT_FALSE(meets(rect, drawer)) << what << " at " << rect.left() << "," << rect.top() << " " << rect.width()
                                          << "x" << rect.height() << " under the drawer at " << drawer.left() << ","
                                          << drawer.top() << " " << drawer.width() << "x" << drawer.height();

      delete payLineState();
      payLineState() = nullptr;
      deleteAllReels();
      deleteAllSlotSprites();
      reelhostNS::freeMachineLayout(layout);
      client.archives.erase(1);
      // Two passes repair both buffers, which ends the removed sprites'
      // placeholders: without them each new sprite's place in the
      // display's list is sought past every machine's leftovers.
      pass();
      pass();
      if (HasFailure()) break;
    }
    client.archives.erase(25);
    panel.destroy();
  }
  resetClientModule();
}

}  // namespace machine_art_golden_test
