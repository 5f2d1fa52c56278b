// Every catalogue machine's pay lines on the machine screen are the lines
// its model pays: for each machine, in each art variant, on the reels of the
// layout the game server sends, the screen counts the model's lines, draws
// each one over the cells of the model's rows, frames those cells, and gives
// each line a label of its own, where its course begins or ends.

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "machineCatalog.h"
#include "machineFactory.h"
#include "payLines.h"
#include "qDisplay.h"
#include "screenBuild.h"
#include "screenTestSupport.h"
#include "SlotsMachine.h"

namespace catalogue_pay_lines_test {

using namespace reelfaceNS;

namespace {

constexpr int8_t kDisplayRow[3] = {1, 0, 2};  // the server's rows: the stop, above, below

class CataloguePayLines : public screentest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    openAt(qSh::qDisplay::rez800x600);
    std::vector<qSh::qBitmap*> labels;
    for (int i = 0; i < 51; ++i) labels.push_back(screentest::solidPicture(24, 18, 0xFF2040C0u + uint32_t(i)));
    addArchive(25, labels);
    // Some layouts start their reels at drawn stops.
    reelhostNS::startMachineRandom(20261215);
  }
  void TearDown() override {
    delete payLineState();
    payLineState() = nullptr;
    reelhostNS::stopMachineRandom();
    ScreenTest::TearDown();
  }
};

// The y (band middle) at which a course crosses x; nothing when it does not
// reach x.
std::optional<double> courseY(payLinesLayer const& layer, payLinesLayer::Polyline const& course, int x) {
  for (int p = 0; p + 1 < course.count; ++p) {
    qSh::qPoint<short> a = course.points[p], b = course.points[p + 1];
    if (a.x() > x || b.x() < x) continue;
    double t = b.x() == a.x() ? 0.0 : double(x - a.x()) / (b.x() - a.x());
    return a.y() + t * (b.y() - a.y()) + layer.lineWidth / 2.0;
  }
  return std::nullopt;
}

// Checks one machine in one variant; the failures name the machine, the
// variant and the line.
void checkMachine(reelhostNS::SlotsMachine& model, int variant) {
  uint32_t const id = model.machineId;
  std::string const where = "machine " + std::to_string(id) + " variant " + std::to_string(variant);
  MachineLayout* layout = model.screenLayout(0);
  ASSERT_NE(layout, nullptr) << where;
  for (int r = 0; r < layout->reelCount; ++r) makeReel(layout->reels[r], r);
  reelhostNS::freeMachineLayout(layout);
  delete payLineState();
  payLineState() = new PayLineState;
  PayLineState& state = *payLineState();
  state.init(int(id), variant, 900, 100, false);

  auto const server = model.payLines;
  ASSERT_EQ(state.payLines().rows.size(), server.size()) << where;
  if (server.empty()) {
    deleteAllReels();
    return;
  }
  ASSERT_EQ(state.payLines().reels, model.payLineReels) << where;
  std::vector<uint8_t> all(25, 0);
  std::fill_n(all.begin(), server.size(), uint8_t(1));
  state.showPayLines(all.data());
  payLinesLayer* layer = state.layer();
  ASSERT_NE(layer, nullptr) << where;
  ReelGrid const& grid = state.grid();
  std::set<std::pair<int, int>> labelPlaces;
  for (size_t line = 0; line < server.size(); ++line) {
    std::string const what = where + " line " + std::to_string(line + 1);
    payLinesLayer::Polyline const& course = layer->lines[line];
    for (int reel = 0; reel < model.payLineReels; ++reel) {
      int row = kDisplayRow[server[line].rows[reel]];
      EXPECT_EQ(state.payLines().rows[line][size_t(reel)], row) << what << " reel " << reel + 1;
      // The course crosses the line's cell over the middle of the reel.
      qSh::qRect<short> cell = grid.cell(reel, row);
      int x = cell.left() + cell.width() / 2 - layer->cellOrigin.x();
      std::optional<double> y = courseY(*layer, course, x);
      ASSERT_TRUE(y.has_value()) << what << " does not reach reel " << reel + 1;
      double top = cell.top() - layer->cellOrigin.y();
      EXPECT_TRUE(*y >= top && *y < top + cell.height()) << what << " misses its cell on reel " << reel + 1;
    }
    // Its label stands alone, at one end of its course.
    qSh::qSprite* label = state.numberLabel(int(line));
    ASSERT_NE(label, nullptr) << what;
    qSh::qPoint<short> at = label->getPosition();
    EXPECT_TRUE(labelPlaces.insert({at.x(), at.y()}).second) << what << " shares its label's place";
    qSh::qPoint<short> end = course.points[at.x() < grid.left ? 0 : course.count - 1];
    int endY = end.y() + layer->getPosition().y() + layer->lineWidth / 2;
    EXPECT_GE(endY, at.y()) << what;
    EXPECT_LE(endY, at.y() + 18) << what;
    // Its won cells are framed where the line crosses them.
    int markers[5] = {1, 1, 1, 1, 1};
    state.showLineCells(false, int(line), markers);
    for (int reel = 0; reel < 5; ++reel)
      for (int row = 0; row < 3; ++row) {
        bool framed = reel < model.payLineReels && row == kDisplayRow[server[line].rows[reel]];
        EXPECT_EQ(state.layer()->highlight[reel][row], framed) << what << " reel " << reel + 1 << " row " << row;
      }
    state.showPayLines(all.data());
    layer = state.layer();
  }
  // No label stands for a line the machine has not: a one-line classic shows its one.
  for (int line = int(server.size()); line < kMaxPayLines; ++line)
    if (qSh::qSprite* label = state.numberLabel(line)) {
      EXPECT_FALSE(label->isVisible()) << where << ": label " << line + 1 << " beyond the machine's lines";
    }
  deleteAllReels();
}

TEST_F(CataloguePayLines, EveryMachineDrawsLabelsAndFramesExactlyItsModelsLines) {
  auto const& catalogue = reelhostNS::machineCatalog();
  ASSERT_EQ(catalogue.size(), size_t(reelhostNS::kCatalogRowCount));
  for (reelhostNS::CatalogRow const& row : catalogue) {
    std::unique_ptr<reelhostNS::SlotsMachine> model(reelhostNS::newMachine(row.machineId));
    ASSERT_EQ(model->machineId, row.machineId);
    // The lines the model pays are the lines it offers to bet on.
    if (model->lineCount > 1) {
      EXPECT_EQ(model->payLines.size(), model->lineCount) << row.machineId;
    }
    for (int variant = 0; variant < 3; ++variant) {
      client.machine = int(row.machineId);
      checkMachine(*model, variant);
      if (HasFatalFailure()) return;
    }
  }
}

}  // namespace

}  // namespace catalogue_pay_lines_test
