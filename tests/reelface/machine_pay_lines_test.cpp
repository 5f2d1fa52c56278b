// The pay lines of a machine the client sets up from the game server's
// layout, with the machine art the build draws: the set-up makes the
// pay-line display from the layout's label words, places it with the
// screen, and the script's pay-line natives light the won line on it.

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>

#include "dialogTestSupport.h"
#include "machineCatalog.h"
#include "machineFactory.h"
#include "machineNativeTest.h"
#include "machineScreen.h"
#include "numSprite.h"
#include "payLines.h"
#include "screenGeometry.h"
#include "screenPlacement.h"
#include "SlotsMachine.h"
#include "slotSprite.h"

using namespace reelfaceNS;
namespace sg = screenGeometry;

#ifdef MACHINE_ART_DATA

namespace {

std::filesystem::path const kArt = MACHINE_ART_DATA;

reelhostNS::CatalogRow const* rowOf(uint32_t id) {
  for (reelhostNS::CatalogRow const& row : reelhostNS::machineCatalog())
    if (row.machineId == id) return &row;
  return nullptr;
}

std::string lowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

// The game server's layout of the machine, every reel standing on a stop of
// the first symbol all its reels show, so that the middle row pays.
class ServerLayout {
 public:
  explicit ServerLayout(uint32_t id) {
    reelhostNS::startMachineRandom(20261215);
    model_.reset(reelhostNS::newMachine(id));
    layout = model_->screenLayout(0);
    if (!layout) return;
    SpinRecord record{};
    for (int bit = 0; bit < 32 && !win; ++bit) {
      bool everywhere = true;
      for (int r = 0; r < layout->reelCount && everywhere; ++r) {
        ReelLayout& reel = const_cast<ReelLayout&>(layout->reels[r]);
        int s = 0;
        while (s < reel.stopCount && !(reel.stopEntries[s].picture >= 0 && uint32_t(reel.stopEntries[s].symbolBits) == (1u << bit))) ++s;
        everywhere = s < reel.stopCount;
        if (everywhere) reel.startStop = record.stops[r] = int16_t(s);
      }
      if (!everywhere) continue;
      reelhostNS::evaluationContext = {};
      reelhostNS::evaluationContext.coinsBet = reelhostNS::evaluationContext.linesPlayed = 1;
      reelhostNS::evaluationContext.betPerLine = 1;
      model_->evaluate(&record);
      win = reelhostNS::evaluationContext.totalWin;
    }
  }
  ~ServerLayout() {
    reelhostNS::freeMachineLayout(layout);
    reelhostNS::stopMachineRandom();
  }
  ServerLayout(ServerLayout const&) = delete;
  ServerLayout& operator=(ServerLayout const&) = delete;

  MachineLayout* layout = nullptr;
  uint32_t win = 0;

 private:
  std::unique_ptr<reelhostNS::SlotsMachine> model_;
};

class MachinePayLines : public DialogSession {
 protected:
  void SetUp() override {
    DialogSession::SetUp();
    std::filesystem::remove_all(app.userData());
  }

  // The machine in the user's data: the art the build drew for variant '8'
  // and a script whose function 1000 + n calls client native n.
  void install(reelhostNS::CatalogRow const& row) {
    std::filesystem::path folder = app.userData() / row.groupName;
    std::filesystem::create_directories(folder);
    std::string art = row.code + "8.sui";
    ASSERT_TRUE(std::filesystem::exists(kArt / row.groupName / art)) << art;
    std::filesystem::copy_file(kArt / row.groupName / art, folder / art);
    std::vector<uint8_t> script = assembleForTest(machinenatives::nativeCallerScript());
    ClientApp::writeFile(folder / (lowerCase(row.code) + ".qcb"), std::string(script.begin(), script.end()));
  }

  // The client resumes the machine and the server answers with its layout.
  void playMachine(uint32_t id, MachineLayout const& layout) {
    reelhostNS::CatalogRow const* row = rowOf(id);
    ASSERT_NE(row, nullptr);
    install(*row);
    server = std::make_unique<FakeServer>();
    client = gameEntryPoint(&info, &lobby);
    ASSERT_NE(client, nullptr);
    settle(5);
    MachineGroupEntry group{row->code.c_str(), row->groupName, 0, 0};
    MachineCatalogEntry entry{id, row->code.c_str(), row->title.c_str(), 0x7, 1, &group};
    server->send(msgid::SlotsCatalog, SlotsCatalog{1, &entry});
    SlotsPlayerState state = fullState(uint16_t(id), 2500, 25, 100000);
    state.displaySize = '8';
    state.optionBits = 7;
    server->send(msgid::SlotsPlayerState, state);
    settle();
    ASSERT_TRUE(clientModule().sessionFlags & sfSelectionOutstanding) << "the client did not choose the machine";
    server->send(msgid::SlotsMachineLayout, layout);
    settle();
    ASSERT_NE(clientModule().client, nullptr) << lastCloseReason();
    ASSERT_NE(clientModule().layout, nullptr);
  }

  // Calls client native n with the argument words, as the machine's script does.
  static int32_t callNative(uint32_t native, std::vector<int32_t> const& words) {
    ScriptRuntime& script = *clientModule().script;
    for (size_t i = 0; i < words.size(); ++i) script.setArg(uint32_t(i + 1), uint32_t(words[i]));
    script.setArg(63, uint32_t(words.size()));
    EXPECT_EQ(script.rtStartFunction(1000 + native), kExecCompleted) << "native " << native;
    return int32_t(script.arg(63));
  }
  static void poke(uint32_t offset, std::vector<int32_t> const& words) {
    auto bytes = clientModule().script->rtResolveRef(offset);
    ASSERT_GE(bytes.size(), words.size() * 4);
    std::memcpy(bytes.data(), words.data(), words.size() * 4);
  }
};

TEST_F(MachinePayLines, WonLineShowsWithItsFramesOnTheMachineScreen) {
  ServerLayout server8119(8119);
  ASSERT_NE(server8119.layout, nullptr);
  ASSERT_GT(server8119.win, 0u);
  playMachine(8119, *server8119.layout);

  // The set-up made the display from the layout's label words; the
  // player's switch to the 800 x 600 art builds it again for that art.
  ASSERT_NE(payLineState(), nullptr);
  EXPECT_EQ(payLineState()->variantIndex(), currentArtLetter() == '8' ? 1 : 0);
  switchArtVariant('8', true, true);
  ASSERT_EQ(currentArtLetter(), '8');
  PayLineState* payLines = payLineState();
  ASSERT_NE(payLines, nullptr);
  EXPECT_EQ(payLines->machineId(), 8119);
  EXPECT_EQ(payLines->variantIndex(), 1);
  EXPECT_EQ(payLines->labelIdBase(), server8119.layout->layoutWord9);
  EXPECT_EQ(payLines->labelDepthBase(), server8119.layout->layoutWord10);
  ASSERT_NE(payLines->numberLabel(0), nullptr);
  EXPECT_EQ(payLines->numberLabel(0)->getPosition(), payLines->labelPosition(0));
  EXPECT_EQ(payLines->layer(), nullptr) << "no line shows before the script lights one";

  // The script pays line 1: it lights the won lines, then line 1 with its
  // win text, then frames the line's cells on every reel.
  clientModule().vars.set(mvLineWins, server8119.win);
  EXPECT_EQ(callNative(17, {-1, 0}), int32_t(server8119.win));
  ASSERT_NE(payLines->layer(), nullptr);
  EXPECT_FALSE(payLines->layer()->cellMode);
  EXPECT_TRUE(payLines->layer()->lineFlags[0]);
  EXPECT_EQ(callNative(17, {0, sg::kMessageTextId}), int32_t(server8119.win));
  poke(machinenatives::kScratch, {0, 0, 0, 0, 0});
  callNative(19, {0, int32_t(machinenatives::kScratch)});
  EXPECT_TRUE(payLines->layer()->cellMode);
  EXPECT_TRUE(payLines->layer()->cellLine);
  for (int reel = 0; reel < 5; ++reel) EXPECT_EQ(payLines->layer()->selectedRow[reel], 1) << "reel " << reel;

  auto meter = [](sg::Meter m) { return static_cast<CNumSprite*>(findSlotSprite(sg::kMeterIds[m])); };
  meter(sg::credits)->setSeparator(',', sg::kCommaPicture);
  meter(sg::credits)->setNumber(2500 + server8119.win);
  meter(sg::bet)->setNumber(1);
  meter(sg::win)->setNumber(server8119.win);
  if (CNumSprite* lines = meter(sg::lineCount)) lines->setNumber(1);
  for (int b = 0; b < sg::kButtonCount; ++b) findSlotSprite(sg::kButtonIds[b])->setEnabled(b != sg::stop);
  expectScreen("client_win_8119");
}

// The display stands where the screen stands: a scroll of the screen moves
// the labels and the layer with the reels, a purge puts them out of sight
// and back; a layout without label words has no pay lines.
TEST_F(MachinePayLines, DisplayFollowsTheScreenAndTheLayout) {
  ServerLayout server3001(3001);
  ASSERT_NE(server3001.layout, nullptr);
  playMachine(3001, *server3001.layout);
  PayLineState* payLines = payLineState();
  ASSERT_NE(payLines, nullptr);
  callNative(173, {2});
  ASSERT_NE(payLines->layer(), nullptr);
  qSh::qPoint<short> label = payLines->numberLabel(2)->getPosition();
  qSh::qPoint<short> layer = payLines->layer()->getPosition();
  qSh::qRect<short> reel;
  ASSERT_TRUE(screenObjectBounds(sg::kFirstReelId, reel));

  placeMachineScreen({machineScreenOffset().x(), short(machineScreenOffset().y() - 40)}, 0, 2, false);
  qSh::qRect<short> movedReel;
  ASSERT_TRUE(screenObjectBounds(sg::kFirstReelId, movedReel));
  int shift = movedReel.top() - reel.top();
  ASSERT_NE(shift, 0) << "the screen did not move";
  EXPECT_EQ(payLines->numberLabel(2)->getPosition().y(), label.y() + shift);
  EXPECT_EQ(payLines->layer()->getPosition().y(), layer.y() + shift);

  // Native 43 purges screen objects and takes the display out of sight;
  // restoring them brings it back.
  qSh::qPoint<short> origin(0, 0);
  centreOnDisplay(origin, currentArtLetter(), 2);
  int originX = origin.x() + machineScreenOffset().x();
  for (int restore : {0, 1}) {
    poke(machinenatives::kScratch, {restore, sg::kMeterIds[0]});
    callNative(43, {2, int32_t(machinenatives::kScratch)});
    EXPECT_EQ(payLines->numberLabel(2)->getPosition().x(), label.x() - (restore ? 0 : 10000 + originX))
        << "restore " << restore;
  }

  MachineLayout plain = *server3001.layout;
  plain.layoutWord9 = plain.layoutWord10 = 0;
  clientModule().sessionFlags |= sfSelectionOutstanding;
  server->send(msgid::SlotsMachineLayout, plain);
  settle();
  ASSERT_NE(clientModule().client, nullptr) << lastCloseReason();
  EXPECT_EQ(payLineState(), nullptr);
  EXPECT_EQ(callNative(17, {-1, 0}), 0);
}

}  // namespace

#endif
