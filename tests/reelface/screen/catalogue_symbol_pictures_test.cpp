// Every symbol a reel of a catalogue machine can rest on shows a picture of
// its own, on every strip the machine reports: its own strips as its
// layout carries them, and the second strips its free spins and features
// rest on as the family script installs them (the pictures the win natives
// tell).
// For each machine the layout and the second strips give every symbol one
// picture (the blank none); in each art variant that picture is in the
// machine's art, and no two symbols show the same pixels, except the
// look-alikes the Parts make so. Then the reels rest on every stop of
// every strip in turn, and every cell draws the picture of the symbol the
// server scores there, read from the sprites as they are drawn: a symbol
// that shows another's picture is a fault, not a lemon in place of a star.

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "SlotsMachine.h"
#include "machineCatalog.h"
#include "machineData.h"
#include "machineFactory.h"
#include "nativesSpinWin.h"
#include "qSuitCase.h"
#include "restingCells.h"
#include "screenBuild.h"
#include "screenTestSupport.h"
#include "testPaths.h"

namespace catalogue_symbol_pictures_test {

using namespace reelfaceNS;
using reelhostNS::RecordStrips;

namespace {

std::filesystem::path const kArt = MACHINE_ART_DATA;

// Models 1019, 1020 and 8104: 0x40-0x400 show the pictures of 0x1-0x10,
// and 0x20 has none.
bool hasLookAlikes(uint32_t machine) { return machine == 1019 || machine == 1020 || machine == 8104; }

// The symbol whose picture a symbol shows: itself, or the one it looks like.
uint32_t lookedLike(uint32_t machine, uint32_t symbol) {
  return hasLookAlikes(machine) && symbol >= 0x40 && symbol <= 0x400 ? symbol >> 6 : symbol;
}

// The symbols the Parts give no picture, a space on the reel: the blank,
// 0x20 of the look-alike models and 2016's filler 0x100.
bool pictureless(uint32_t machine, uint32_t symbol) {
  return symbol == reelhostNS::kBlankSymbol || (hasLookAlikes(machine) && symbol == 0x20) ||
         (machine == 2016 && symbol == 0x100);
}

bool samePixels(qSh::qBitmap* a, qSh::qBitmap* b) {
  if (a->getSize() != b->getSize() || a->getFormat() != b->getFormat()) return false;
  int rowBytes = a->getSize().width() * int(a->getFormat());
  for (int y = 0; y < a->getSize().height(); ++y)
    if (!std::equal(a->getData() + y * a->getPitch(), a->getData() + y * a->getPitch() + rowBytes,
                    b->getData() + y * b->getPitch()))
      return false;
  uint8_t* alphaA = a->getAlphaData();
  uint8_t* alphaB = b->getAlphaData();
  if (!alphaA || !alphaB) return alphaA == alphaB;
  return std::equal(alphaA, alphaA + a->getSize().width() * a->getSize().height(), alphaB);
}

std::string hex(uint32_t value) {
  std::ostringstream out;
  out << "0x" << std::hex << value;
  return out.str();
}

// The faults of the catalogue: per machine how many, and the first.
struct Faults {
  std::map<uint32_t, std::pair<int, std::string>> byMachine;
  void add(uint32_t machine, std::string const& what) {
    auto& [count, first] = byMachine[machine];
    if (count++ == 0) first = what;
  }
  std::string list() const {
    std::string all;
    for (auto const& [machine, fault] : byMachine)
      all += std::to_string(machine) + ": " + std::to_string(fault.first) + " faults, the first: " + fault.second + "\n";
    return all;
  }
};

// The window's rows: the stop, the stop above, the stop below; and the
// reel's cell each shows in (0 above the line, 1 on it, 2 below).
constexpr int kRowStep[3] = {0, -1, 1};
constexpr int kCellOfRow[3] = {1, 0, 2};
constexpr char const* kRowNames[3] = {"on the line", "above the line", "below the line"};

class CatalogueSymbolPictures : public screentest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // Some layouts start their reels at drawn stops.
    reelhostNS::startMachineRandom(20261217);
  }
  void TearDown() override {
    reelhostNS::stopMachineRandom();
    ScreenTest::TearDown();
  }

  void checkMachine(reelhostNS::SlotsMachine& model, reelhostNS::CatalogRow const& row);
  void checkVariant(reelhostNS::SlotsMachine& model, MachineLayout const& layout, SecondStrips const& second,
                    std::map<uint32_t, int> const& pictureOf, std::string const& where);
  void restOnEveryStop(reelhostNS::SlotsMachine& model, RecordStrips strips, int reelCount,
                       std::map<uint32_t, qSh::qBitmap*> const& look, std::string const& where);

  uint32_t machine_ = 0;
  Faults faults_;
  int cellsChecked_ = 0;
};

// The reels resting on each stop of the strips in turn (stop k of every
// reel at once), each cell against the picture of the server's symbol.
void CatalogueSymbolPictures::restOnEveryStop(reelhostNS::SlotsMachine& model, RecordStrips strips, int reelCount,
                                              std::map<uint32_t, qSh::qBitmap*> const& look,
                                              std::string const& where) {
  std::vector<CReel*>& reels = machineReels();
  int longest = 0;
  for (int reel = 0; reel < reelCount; ++reel) longest = std::max(longest, reels[size_t(reel)]->stopCount());
  for (int k = 0; k < longest; ++k) {
    for (int reel = 0; reel < reelCount; ++reel)
      ASSERT_TRUE(reels[size_t(reel)]->startSpin(1000, 30, k % reels[size_t(reel)]->stopCount(), false)) << where;
    CReel::stopAll();
    client.events.clear();
    for (int reel = 0; reel < reelCount; ++reel) {
      CReel const& shown = *reels[size_t(reel)];
      int n = shown.stopCount(), stop = k % n;
      auto isGap = [&](int at) { return shown.stop(((at % n) + n) % n).height[variantColumn(0)] <= 0; };
      for (int row = 0; row < 3; ++row) {
        // A blank without height beside the line is the space at the
        // cell's edge: the cell shows the stop beyond it.
        int step = kRowStep[row];
        if (step != 0 && isGap(stop + step)) step *= 2;
        uint32_t symbol = model.symbolAt(strips, reel, stop + step);
        auto expected = look.find(symbol);
        qSh::qBitmap* drawn = screentest::shownInCell(shown, kCellOfRow[row]);
        ++cellsChecked_;
        if (expected != look.end() && drawn == expected->second) continue;
        std::ostringstream what;
        what << where << (strips == RecordStrips::second ? " second strips" : "") << ", reel " << reel + 1
             << " at stop " << stop << ": " << kRowNames[row] << " the server scores " << hex(symbol)
             << ", the cell shows ";
        if (!drawn) what << "no picture";
        else {
          auto other = std::find_if(look.begin(), look.end(), [&](auto const& entry) { return entry.second == drawn; });
          what << (other != look.end() ? "the picture of " + hex(other->first) : std::string("a picture of no symbol"));
        }
        faults_.add(machine_, what.str());
      }
    }
  }
}

// One art variant: every symbol's picture is in the art, no two symbols
// show the same pixels but look-alikes, and every cell of every strip
// draws its symbol's picture.
void CatalogueSymbolPictures::checkVariant(reelhostNS::SlotsMachine& model, MachineLayout const& layout,
                                           SecondStrips const& second, std::map<uint32_t, int> const& pictureOf,
                                           std::string const& where) {
  std::map<uint32_t, qSh::qBitmap*> look;
  for (auto [symbol, index] : pictureOf) {
    qSh::qBitmap* picture = index >= 0 ? loadScreenPicture(1, index, 0, true) : nullptr;
    if (index >= 0 && !picture) faults_.add(machine_, where + ": picture " + std::to_string(index) + " of " +
                                                          hex(symbol) + " is not in the art");
    look[symbol] = picture;
  }
  for (auto a = look.begin(); a != look.end(); ++a)
    for (auto b = std::next(a); b != look.end(); ++b)
      if (a->second && b->second && lookedLike(machine_, a->first) != lookedLike(machine_, b->first) &&
          samePixels(a->second, b->second))
        faults_.add(machine_, where + ": " + hex(a->first) + " and " + hex(b->first) + " show the same picture");

  int const reelCount = std::min<int>(layout.reelCount, 5);
  for (int reel = 0; reel < reelCount; ++reel) makeReel(layout.reels[reel], reel);
  restOnEveryStop(model, RecordStrips::main, reelCount, look, where);
  if (!second.empty() && !HasFatalFailure()) {
    // As the family script shows them: each stop with the picture the
    // natives tell for its symbol.
    for (int reel = 0; reel < reelCount && size_t(reel) < second.size(); ++reel) {
      std::vector<ScriptStop> stops;
      std::map<int32_t, int16_t> pictures;
      for (auto [symbol, picture] : second[size_t(reel)]) {
        stops.push_back({symbol, 0, true});
        if (picture >= 0) pictures[symbol] = int16_t(picture);
      }
      ASSERT_TRUE(machineReels()[size_t(reel)]->installStrip(stops, pictures)) << where;
    }
    restOnEveryStop(model, RecordStrips::second, reelCount, look, where);
  }
  deleteAllReels();
  for (auto [symbol, picture] : look)
    if (picture) picture->release();
}

void CatalogueSymbolPictures::checkMachine(reelhostNS::SlotsMachine& model, reelhostNS::CatalogRow const& row) {
  std::string const where = std::to_string(row.machineId);
  MachineLayout* layout = model.screenLayout(0);
  ASSERT_NE(layout, nullptr) << where;
  client.lines = layout->layoutLineCount;
  SecondStrips const second = secondStripsOf(model);
  // One picture for each symbol wherever it stands (-1: none).
  std::map<uint32_t, int> pictureOf;
  auto note = [&](uint32_t symbol, int picture, char const* strips) {
    auto [entry, fresh] = pictureOf.emplace(symbol, picture);
    if (!fresh && entry->second != picture)
      faults_.add(machine_, where + ": " + hex(symbol) + " shows picture " + std::to_string(entry->second) +
                                " and, on the " + strips + ", picture " + std::to_string(picture));
  };
  for (int reel = 0; reel < std::min<int>(layout->reelCount, 5); ++reel)
    for (int stop = 0; stop < layout->reels[reel].stopCount; ++stop) {
      ReelStopLayout const& s = layout->reels[reel].stopEntries[stop];
      note(uint32_t(s.symbolBits), std::max<int>(-1, s.picture), "reels");
    }
  for (auto const& stops : second)
    for (auto [symbol, picture] : stops) note(uint32_t(symbol), picture, "second strips");
  for (auto [symbol, picture] : pictureOf)
    if (picture < 0 && !pictureless(machine_, symbol)) faults_.add(machine_, where + ": " + hex(symbol) + " has no picture");
  for (auto a = pictureOf.begin(); a != pictureOf.end(); ++a)
    for (auto b = std::next(a); b != pictureOf.end(); ++b)
      if (a->second >= 0 && a->second == b->second && lookedLike(machine_, a->first) != lookedLike(machine_, b->first))
        faults_.add(machine_, where + ": " + hex(a->first) + " and " + hex(b->first) + " share picture " +
                                  std::to_string(a->second));

  // Machines of group 5 have the 800 x 600 art alone.
  int variants = 0;
  for (char letter : {'6', '8', '1'}) {
    std::filesystem::path archive = kArt / row.groupName / (row.code + letter + ".sui");
    if (!std::filesystem::exists(archive)) continue;
    ++variants;
    client.letter = letter;
    client.archives[1] = new qSh::qSuitCase(archive.string().c_str());
    checkVariant(model, *layout, second, pictureOf, where + " in '" + letter + "'");
    delete client.archives[1];
    client.archives.erase(1);
    if (HasFatalFailure()) break;
  }
  EXPECT_GT(variants, 0) << where << " has no art";
  reelhostNS::freeMachineLayout(layout);
}

TEST_F(CatalogueSymbolPictures, EveryCellOfEveryStripDrawsThePictureOfTheSymbolTheServerScores) {
  auto const& catalogue = reelhostNS::machineCatalog();
  ASSERT_EQ(catalogue.size(), size_t(reelhostNS::kCatalogRowCount));
  int withSecondStrips = 0;
  for (reelhostNS::CatalogRow const& row : catalogue) {
    std::unique_ptr<reelhostNS::SlotsMachine> model(reelhostNS::newMachine(row.machineId));
    ASSERT_TRUE(model) << row.machineId;
    machine_ = row.machineId;
    client.machine = int(row.machineId);
    withSecondStrips += model->secondStrips != nullptr;
    checkMachine(*model, row);
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(withSecondStrips, 0);
  EXPECT_TRUE(faults_.byMachine.empty()) << "machines drawing a symbol otherwise than with its own picture:\n"
                                         << faults_.list();
  RecordProperty("cells", cellsChecked_);
}

}  // namespace

}  // namespace catalogue_symbol_pictures_test
