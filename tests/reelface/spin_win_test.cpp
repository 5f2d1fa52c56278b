// The win natives: for seeded plays the client, evaluating the queued spin
// records with the machine's own model, finds the win the server pays. On
// every catalogue machine the reels then rest on each record the plays took,
// as the family script spins them, in the three art variants by turns: every
// cell they show is the cell of the server's window for that record.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Connection3.h"
#include "app_fixture.h"
#include "SlotsMachine.h"
#include "clientNatives.h"
#include "machineCatalog.h"
#include "machineFactory.h"
#include "messageRecords.h"
#include "nativesSpinWin.h"
#include "playRules.h"
#include "screenGeometry.h"
#include "clientState.h"
#include "qApp.h"
#include "qSuitCase.h"
#include "qTimer.h"
#include "screen/restingCells.h"
#include "screen/screenTestSupport.h"
#include "screenBuild.h"
#include "scriptCompiler.h"
#include "scriptTestSupport.h"
#include "slotsPlayer.h"
#include "testPaths.h"

namespace spin_win_test {

using namespace reelfaceNS;

namespace {

// The play's words at g:256 (five words), the win at g:276, the paying
// lines at g:280 and the feature summary at g:284; for each paying line
// (at most 15) its index at g:336 and its framed cells at g:396; each
// reel's resting stop from the record's at g:468; the line the jackpot was
// won on at g:488; of each record the play takes (at most 512), the strips
// it rests on at g:492 and the reels it holds at g:2540. Event 5 evaluates
// the play as if the bonus command at g:328 followed those sent. Event 6
// reads the second strip of the reel at g:4588 as the family script does:
// its stop count at g:4592, each stop's symbol from g:4596 and picture
// from g:5616. Event 7 calls a function with the four words at g:6636,
// which leaves them in argument words 1 to 4, then evaluates the play
// passing as many words as g:6652 says (one, two or three).
constexpr char kEvaluator[] = R"(
var words[5]; var win; var lines; var features[8]; var line[2]; var firstLineWin; var choice[2];
var paidLine[15]; var framed[15]; var jackpot; var wallet[2]; var moved[5]; var jackpotLine;
var recordStrips[512]; var recordHeld[512];
var secondReel; var secondCount; var secondSymbol[255]; var secondPicture[255];
function readMoney() {
  jackpot = spinFeatureStep(-99);
  wallet[0] = spinFeatureStep(-98);
  wallet[1] = spinFeatureStep(-97);
}
on (99, 4) readMoney;
function evaluate() {
  win = evaluateSpinWin(5, words);
  lines = spinWinLine(0, line);
  if (lines > 0) firstLineWin = line[1];
  spinScatterWin(features);
  jackpotLine = spinFeatureStep(-96);
  var i = 0;
  while (i < lines && i < 15) {
    spinWinLine(i, line);
    paidLine[i] = line[0];
    framed[i] = spinFeatureStep(-3 - i);
    i += 1;
  }
  i = 0;
  while (i < 5) {
    moved[i] = spinFeatureStep(-100 - i);
    i += 1;
  }
  i = 0;
  while (i < features[7] && i < 512) {
    recordStrips[i] = spinFeatureStep(-10000 - i);
    recordHeld[i] = spinFeatureStep(-20000 - i);
    i += 1;
  }
}
on (99, 1) evaluate;
function readSecondStrip() {
  secondCount = spinFeatureStep(-30000 - secondReel);
  var stop = 0;
  while (stop < secondCount && stop < 255) {
    secondSymbol[stop] = spinFeatureStep(-1000000 - secondReel * 1000 - stop);
    secondPicture[stop] = spinFeatureStep(-2000000 - secondReel * 1000 - stop);
    stop += 1;
  }
}
on (99, 6) readSecondStrip;
function evaluateChoice() { win = evaluateSpinWin(5, words, 2, choice); }
on (99, 5) evaluateChoice;
var staleWords[4]; var passedWords;
function leaveArgumentWords(a, b, c, d) {}
function evaluateAfterStaleWords() {
  leaveArgumentWords(staleWords[0], staleWords[1], staleWords[2], staleWords[3]);
  if (passedWords == 1) win = evaluateSpinWin(5);
  else if (passedWords == 2) win = evaluateSpinWin(5, words);
  else win = evaluateSpinWin(5, words, 2);
}
on (99, 7) evaluateAfterStaleWords;
function choose() { sendPlayerCommand(2, choice); }
on (99, 2) choose;
function played() { takeSpinRecord(); }
on (99, 3) played;
)";
constexpr uint32_t kWordsAt = 256, kWinAt = 276, kLinesAt = 280, kFeaturesAt = 284, kFirstLineWinAt = 324,
                   kChoiceAt = 328, kPaidLinesAt = 336, kFramedAt = 396, kJackpotAt = 456, kWalletAt = 460,
                   kMovedAt = 468, kJackpotLineAt = 488, kRecordStripsAt = 492, kRecordHeldAt = 2540;
constexpr int kMostShownRecords = 512;
constexpr uint32_t kSecondReelAt = 4588, kSecondCountAt = 4592, kSecondSymbolsAt = 4596, kSecondPicturesAt = 5616;
constexpr uint32_t kMostSecondStops = 255;
constexpr uint32_t kStaleWordsAt = 6636, kPassedWordsAt = 6652;

// Keeps every spin record the server sends, in the order the client
// receives them: a run longer than the queue takes records drawn during the
// play, and those leave the server's queue before the play ends.
class RecordKeeper : public Connection3 {
 public:
  void listen(const char*, ConnectionListener3*, CONN_TYPE, MessageFactory*, MessageListener3*) override {}
  void connect(const char*, ConnectionListener3*, MessageFactory*, MessageListener3*, CONN_TYPE,
               unsigned int) override {}
  void reconnect(const char*) override {}
  void disconnect(unsigned long) override {}
  void registerMessageFactory(MessageFactory*) override {}
  bool sendMessage(int id, void* record, unsigned long) override { return sendMessage(id, record); }
  bool sendMessage(int id, void* record) override {
    if (id == msgid::SlotsSpinRecord) sent.push_back(*static_cast<SpinRecord*>(record));
    return true;
  }
  bool sendMessage(std::string*, unsigned long, bool) override { return true; }
  bool sendMessage(std::string*, bool) override { return true; }
  void setMessageListener(MessageListener3*) override {}
  bool isConnectionSafe() override { return true; }
  void setUserName(const char*) override {}
  void setPassword(const char*) override {}

  std::vector<SpinRecord> sent;
};

// What a machine's seeded plays found.
struct PlayCount {
  int checked = 0, winning = 0, lateRecords = 0, payingLines = 0, framedLines = 0;
  std::set<uint32_t> differing;  // machines where a play's win differed
  std::set<uint32_t> unframed;   // machines with a paying line whose paying cells none named
  std::set<uint32_t> misframed;  // machines that framed other cells than the server's paying row
  // Machines with pay lines whose winning plays never showed a paying line.
  std::set<uint32_t> lineless;
  int restsShown = 0, gapsOnTheLine = 0;
  // Machines whose reels showed a cell the server's window has not: how
  // many such cells, and the first.
  std::map<uint32_t, std::pair<int, std::string>> misshown;
  // Machines where the free spins the client counts as earned differ from
  // the server's count, or a play's money moved otherwise than by its win
  // less its bet; and the free spins the client played.
  std::set<uint32_t> miscounted, moneyOff;
  int clientFreeSpins = 0, freeSpinsAfterPlays = 0;
  void misshow(uint32_t machine, std::string const& what) {
    auto& [cells, first] = misshown[machine];
    if (cells++ == 0) first = what;
  }
  std::string misshownCells() const {
    std::string all;
    for (auto const& [machine, fault] : misshown)
      all += std::to_string(machine) + ": " + std::to_string(fault.first) + " cells, the first " + fault.second + "\n";
    return all;
  }
};

// The strips a record rests on and the reels it holds (bit r for reel r).
struct RecordShown {
  reelhostNS::RecordStrips strips = reelhostNS::RecordStrips::main;
  uint32_t heldReels = 0;
};

// A record as the reels rest on it: the stop of each reel (moved where the
// model moved a symbol onto the line, the stop it rested on for the record
// before where the server held it) and the server's strip around it, from
// two stops above to two below, on the strips the server drew the record
// on: row 0 of the window (the stop) is strip[2], row 1 (above) strip[1],
// row 2 (below) strip[3]. `shown` is what the client's evaluation tells
// the reels: the strips to rest on and the reels to leave still; the
// others spin to the record's stop, `spinTo`.
struct Rest {
  int play, record;
  int stops[5];
  uint32_t strip[5][5];
  RecordShown shown;
  int spinTo[5];
};

// The window's rows: the stop, the stop above, the stop below.
constexpr int kRowStep[3] = {0, -1, 1};
// The reel's cell each row of the window shows in: on, above, below the line.
constexpr int kCellOfRow[3] = {1, 0, 2};

struct ModelCase {
  uint32_t machineId;
  bool lineBets;  // a bet per line times lines, else coins
};

class SpinWin : public ::testing::Test {
 protected:
  void SetUp() override {
    qSh::qApp::internalInitQShell();
    qSh::qApp::app->internalSetAppModule(nullptr, false);
    resetClientModule();
    installClientNatives(fixture.runtime);
    reelfaceNS::setScreenClient(&screen);
    screen.soundBits = 0;
    // Thousands of plays follow one another without the clock moving: the
    // wins are checked here, not the scripts' share of the time.
    fixture.runtime.setTimeShare(UINT64_MAX, UINT64_MAX);
    ScriptImage image;
    std::string error;
    ASSERT_TRUE(scriptc::compileScript("evaluator.qs", kEvaluator, {}, {}, image, error)) << error;
    ASSERT_TRUE(fixture.runtime.loadScript(writeScriptImage(image))) << fixture.runtime.lastError();
  }
  void TearDown() override {
    deleteAllReels();
    reelfaceNS::setScreenClient(nullptr);
    resetClientModule();
    reelhostNS::stopMachineRandom();
    qSh::qApp::app->internalTerminate();
    endTestApplication();
  }

  void setGlobal(uint32_t offset, int32_t value) {
    std::memcpy(fixture.runtime.globalBlock()->bytes.get() + offset, &value, 4);
  }

  // The client's win for the play on the queue it was sent; -1 when it
  // needs records it has not been sent yet.
  int32_t clientWin(std::vector<int32_t> const& words, std::deque<SpinRecord> const& queue) {
    clientModule().results = queue;
    for (size_t i = 0; i < words.size(); ++i) setGlobal(kWordsAt + 4 * uint32_t(i), words[i]);
    EXPECT_TRUE(fixture.runtime.rtFireEvent(99, 1));
    return int32_t(fixture.global(kWinAt));
  }

  void playMachine(reelhostNS::SlotsPlayer& player, ModelCase model, int plays, PlayCount& count,
                   std::vector<Rest>* rests = nullptr);
  void showRests(reelhostNS::SlotsMachine& model, std::vector<Rest> const& rests, PlayCount& count);
  // The second strips the client's evaluations told, once a play rested on them.
  std::vector<std::vector<std::pair<int32_t, int32_t>>> secondStrips;
  void restReels(CReel* const* reels, int reelCount, Rest const& rest, bool animated);
  // The second strips of the play the client evaluated last, as its
  // evaluation tells them: each reel's stops, their symbols and pictures
  // (-1 for none).
  std::vector<std::vector<std::pair<int32_t, int32_t>>> clientSecondStrips(int reelCount) {
    std::vector<std::vector<std::pair<int32_t, int32_t>>> reels;
    for (int reel = 0; reel < reelCount; ++reel) {
      setGlobal(kSecondReelAt, reel);
      EXPECT_TRUE(fixture.runtime.rtFireEvent(99, 6));
      auto& stops = reels.emplace_back();
      for (uint32_t stop = 0; stop < std::min(fixture.global(kSecondCountAt), kMostSecondStops); ++stop)
        stops.emplace_back(int32_t(fixture.global(kSecondSymbolsAt + 4 * stop)),
                           int32_t(fixture.global(kSecondPicturesAt + 4 * stop)));
    }
    return reels;
  }
  // The strips and held reels of each record of the play the client evaluated last.
  std::vector<RecordShown> clientShown() {
    std::vector<RecordShown> shown;
    int records = std::min<int>(int(fixture.global(kFeaturesAt + 28)), kMostShownRecords);
    for (uint32_t k = 0; k < uint32_t(records); ++k)
      shown.push_back({reelhostNS::RecordStrips(fixture.global(kRecordStripsAt + 4 * k)),
                       fixture.global(kRecordHeldAt + 4 * k)});
    return shown;
  }
  void compareCells(CReel* const* reels, int reelCount, Rest const& rest, uint32_t machineId, PlayCount& count);

  // The cells the client framed on each paying line of a play of one
  // record, against the cells of the pay row the server's evaluation of
  // that record matched.
  void compareFramedCells(uint32_t machineId, PlayCount& count) {
    reelhostNS::EvaluationContext const& server = reelhostNS::evaluationContext;
    uint32_t lines = std::min<uint32_t>(fixture.global(kLinesAt), 15);
    for (uint32_t i = 0; i < lines; ++i) {
      uint32_t line = fixture.global(kPaidLinesAt + 4 * i), framed = fixture.global(kFramedAt + 4 * i);
      ++count.framedLines;
      if (framed == 0) count.unframed.insert(machineId);
      else if (line < std::size(server.linePayingReels) && framed != server.linePayingReels[line])
        count.misframed.insert(machineId);
    }
  }

  ScriptFixture fixture;
  RecordKeeper client;
  screentest::FakeClient screen;
};

// The server's report of each record of the play it evaluated last.
std::vector<RecordShown> serverShown() {
  reelhostNS::EvaluationContext const& server = reelhostNS::evaluationContext;
  std::vector<RecordShown> shown;
  for (uint32_t k = 0; k < std::min<uint32_t>(server.recordsReported, reelhostNS::kMostReportedRecords); ++k)
    shown.push_back({reelhostNS::RecordStrips(server.recordStrips[k]), server.recordHeldReels[k]});
  return shown;
}

// The records a play took, as the reels rest on them: the first with the
// stops the model moved, the rest (free spins, respins) on their own stops
// of the strips the server drew them on, a reel the server held where it
// rested for the record before.
void keepRests(reelhostNS::SlotsMachine const& model, int play, std::deque<SpinRecord> const& records, int taken,
               int32_t const* moved, std::vector<RecordShown> const& server, std::vector<RecordShown> const& client,
               std::vector<Rest>& rests) {
  for (int r = 0; r < taken && size_t(r) < records.size(); ++r) {
    RecordShown drawn = size_t(r) < server.size() ? server[size_t(r)] : RecordShown{};
    Rest rest{play, r, {}, {}, size_t(r) < client.size() ? client[size_t(r)] : RecordShown{}, {}};
    for (int reel = 0; reel < model.reelCount && reel < 5; ++reel) {
      rest.spinTo[reel] = records[size_t(r)].stops[reel] + (r == 0 ? moved[reel] : 0);
      if (r > 0 && (drawn.heldReels >> reel) & 1) {
        rest.stops[reel] = rests.back().stops[reel];
        std::copy(std::begin(rests.back().strip[reel]), std::end(rests.back().strip[reel]), rest.strip[reel]);
        continue;
      }
      rest.stops[reel] = rest.spinTo[reel];
      for (int step = -2; step <= 2; ++step)
        rest.strip[reel][step + 2] = model.symbolAt(drawn.strips, reel, rest.stops[reel] + step);
    }
    rests.push_back(rest);
  }
}

// The reels on the second strips the client was told, each stop showing
// the picture it was told for its symbol, as the family script installs
// them; or on their own strips again.
void showStrips(CReel* const* reels, int reelCount,
                std::vector<std::vector<std::pair<int32_t, int32_t>>> const& secondStrips,
                reelhostNS::RecordStrips strips) {
  for (int reel = 0; reel < reelCount; ++reel) {
    if (strips == reelhostNS::RecordStrips::main || size_t(reel) >= secondStrips.size()) {
      reels[reel]->restoreStrip();
      continue;
    }
    std::vector<ScriptStop> stops;
    std::map<int32_t, int16_t> pictures;
    for (auto [symbol, picture] : secondStrips[size_t(reel)]) {
      stops.push_back({symbol, 0, true});
      if (picture >= 0) pictures[symbol] = int16_t(picture);
    }
    reels[reel]->installStrip(stops, pictures);
  }
}

// Plays of every catalogue machine.
constexpr int kCataloguePlays = 300;

// Seeded plays at several bets: the client's evaluated win equals the win
// the server pays, including plays whose free-spin runs take records that
// are sent only while the play runs (the client then evaluates again once
// they have arrived).
void SpinWin::playMachine(reelhostNS::SlotsPlayer& player, ModelCase model, int plays, PlayCount& count,
                          std::vector<Rest>* rests) {
  player.createMachine(model.machineId);
  ASSERT_TRUE(player.currentMachine) << model.machineId;
  secondStrips.clear();
  ASSERT_EQ(player.currentMachine->machineId, model.machineId);
  clientModule().catalogue = {CatalogRow{model.machineId, "m", "M", "g", 0}};
  clientModule().currentMachine = 0;
  clientModule().carriedValues.clear();  // as the machine's set-up does
  player.refillSpinQueue(10);
  uint16_t maxBet = player.currentMachine->maxBet, lineCount = player.currentMachine->lineCount;
  int winning = 0, withLines = 0;
  // The plays, and then the free spins the client still counts as earned
  // (each a play with word 4, as the family script sends them, positive and
  // negative by turns): none may be left over.
  int const mostPlays = plays + 1000;
  for (int play = 0; play < mostPlays; ++play) {
    bool freeSpin = reelfaceNS::earnedFreeSpins().count(model.machineId) > 0;
    if (play >= plays && !freeSpin) break;
    player.setCredits(int32_t(std::min<int64_t>(player.bankroll, 100000)));
    int32_t first = model.lineBets ? 1 + play % std::max(1, maxBet / std::max<int>(1, lineCount)) : 1 + play % maxBet;
    int32_t second = model.lineBets ? 1 + (play * 7) % std::max<int>(1, lineCount) : 0;
    std::vector<int32_t> words{110, 0, first, second, freeSpin ? (play % 2 ? -1 : 1) : 0};
    count.clientFreeSpins += freeSpin;
    count.freeSpinsAfterPlays += play >= plays;
    auto bet = reelhostNS::betOfWords(model.machineId, reelhostNS::PlayWords::from(words.data(), int(words.size())),
                                      maxBet, lineCount);
    int64_t bankrollBefore = player.realBankroll();
    std::deque<SpinRecord> before(player.spinQueue.begin(), player.spinQueue.end());
    int32_t evaluated = clientWin(words, before);
    // Cells a model leaves alone stay empty: those it fills are its window.
    std::memset(reelhostNS::evaluationContext.symbolGrid, 0, sizeof reelhostNS::evaluationContext.symbolGrid);
    size_t sentBefore = client.sent.size();
    auto result = player.play(words.data(), int(words.size()));
    ASSERT_TRUE(result) << model.machineId << " play " << play;
    if (result->freeSpin != freeSpin) count.miscounted.insert(model.machineId);
    int64_t cents = int64_t(result->win) * (result->coinValue ? result->coinValue : player.coinValue) +
                    (result->progressiveHit ? result->progressiveAmount : 0) -
                    (result->freeSpin || !bet ? 0 : bet->debit * player.coinValue);
    if (player.realBankroll() - bankrollBefore != cents) count.moneyOff.insert(model.machineId);
    std::vector<RecordShown> drawn = serverShown();
    if (evaluated == -1) {
      // The run took records drawn during the play: with them sent, the
      // client evaluates the same play again.
      ++count.lateRecords;
      std::deque<SpinRecord> sent = before;
      for (SpinRecord const& record : client.sent)
        if (record.sequence > sent.back().sequence) sent.push_back(record);
      evaluated = clientWin(words, sent);
    }
    if (rests) {
      // The records drawn during the play follow the queue it started from.
      std::deque<SpinRecord> taken = before;
      for (size_t i = sentBefore; i < client.sent.size(); ++i)
        if (client.sent[i].sequence > taken.back().sequence) taken.push_back(client.sent[i]);
      int32_t moved[5];
      for (int reel = 0; reel < 5; ++reel) moved[reel] = int32_t(fixture.global(kMovedAt + 4 * uint32_t(reel)));
      size_t first = rests->size();
      std::vector<RecordShown> shown = clientShown();
      keepRests(*player.currentMachine, play, taken, int(fixture.global(kFeaturesAt + 28)), moved, drawn, shown,
                *rests);
      if (secondStrips.empty() && std::any_of(shown.begin(), shown.end(), [](RecordShown const& record) {
            return record.strips == reelhostNS::RecordStrips::second;
          }))
        secondStrips = clientSecondStrips(player.currentMachine->reelCount);
      // The window the server scored, where its model keeps it, is the
      // window at the record's stops: a play of one record whose model
      // moved no symbol onto the line.
      reelhostNS::EvaluationContext const& server = reelhostNS::evaluationContext;
      if (rests->size() == first + 1 && std::all_of(moved, moved + 5, [](int32_t m) { return m == 0; })) {
        Rest const& last = rests->back();
        for (int row = 0; row < 3; ++row)
          for (int reel = 0; reel < player.currentMachine->reelCount && reel < 5; ++reel)
            if (uint32_t held = last.strip[reel][2 + kRowStep[row]];
                server.symbolGrid[row][reel] != 0 && server.symbolGrid[row][reel] != held) {
              std::ostringstream what;
              what << "play " << play << " record " << last.record << " reel " << reel + 1 << " row " << row
                   << ": the server scored 0x" << std::hex << server.symbolGrid[row][reel] << ", its strip holds 0x"
                   << held;
              count.misshow(model.machineId, what.str());
            }
      }
    }
    // The play's records taken: what it built up on the model (8016's
    // bonus meter) serves the next play, as on the server.
    EXPECT_TRUE(fixture.runtime.rtFireEvent(99, 3));
    if (evaluated != int32_t(result->win)) count.differing.insert(model.machineId);
    if (reelfaceNS::earnedFreeSpins().count(model.machineId) != player.earnedFreeSpins.count(model.machineId))
      count.miscounted.insert(model.machineId);
    if (fixture.global(kFeaturesAt + 28) == 1) compareFramedCells(model.machineId, count);
    ++count.checked;
    count.winning += result->win != 0;
    count.payingLines += fixture.global(kLinesAt) != 0;
    winning += result->win != 0;
    withLines += fixture.global(kLinesAt) != 0;
    // The first paying line wins credits, unless the jackpot was won on it.
    if (fixture.global(kLinesAt) != 0 && fixture.global(kPaidLinesAt) != fixture.global(kJackpotLineAt)) {
      EXPECT_NE(fixture.global(kFirstLineWinAt), 0u);
    }
    EXPECT_EQ(fixture.global(kFeaturesAt + 28) >= 1, true);  // records the play takes
  }
  if (!player.currentMachine->payLines.empty() && winning > 0 && withLines == 0) count.lineless.insert(model.machineId);
  if (player.earnedFreeSpins.count(model.machineId) != 0) count.miscounted.insert(model.machineId);
}

// A stop without height in the art shown: a blank that is the space
// between two symbols.
bool isGap(CReel const& reel, int stop) {
  int n = reel.stopCount();
  return reel.stop(((stop % n) + n) % n).height[variantColumn(0)] <= 0;
}

// Every reel of the layout to its stop of the record, then all at rest: by
// stopAll, or moved by the reels' own ticks on the driven clock to the end
// of their bounce. A reel the client holds does not spin.
void SpinWin::restReels(CReel* const* reels, int reelCount, Rest const& rest, bool animated) {
  for (int reel = 0; reel < reelCount; ++reel) {
    if ((rest.shown.heldReels >> reel) & 1) continue;
    ASSERT_TRUE(reels[reel]->startSpin(animated ? 300 + 100 * reel : 1000, 30, rest.spinTo[reel], false));
  }
  if (!animated) {
    CReel::stopAll();
    return;
  }
  uint32_t now = qSh::qTimer::getCurTime();
  for (int tick = 0; tick < 1000 && spinningReelCount() > 0; ++tick) reels[0]->tick(now += 20);
  ASSERT_EQ(spinningReelCount(), 0);
}

// Each cell of every reel at rest, read from its sprites, against the
// server's window of the record.
void SpinWin::compareCells(CReel* const* reels, int reelCount, Rest const& rest, uint32_t machineId,
                           PlayCount& count) {
  for (int reel = 0; reel < reelCount; ++reel) {
    count.gapsOnTheLine += reels[reel]->rowSprite(0) == nullptr;
    for (int row = 0; row < 3; ++row) {
      // A blank without height beside the line is the space at the
      // cell's edge: the cell shows the stop beyond it, part in view.
      int step = kRowStep[row];
      if (step != 0 && isGap(*reels[reel], rest.stops[reel] + step)) step *= 2;
      uint32_t symbol = rest.strip[reel][2 + step];
      qSh::qBitmap* expected = nullptr;
      bool onStrip = screentest::lookOf(*reels[reel], int32_t(symbol), expected);
      qSh::qBitmap* shown = screentest::shownInCell(*reels[reel], kCellOfRow[row]);
      if (onStrip && shown == expected) continue;
      static char const* const kRowNames[3] = {"on the line", "above the line", "below the line"};
      std::ostringstream what;
      what << "in '" << screen.letter << "', play " << rest.play << " record " << rest.record << ", reel "
           << reel + 1 << " at stop " << rest.stops[reel] << ": " << kRowNames[row] << " the server has 0x"
           << std::hex << symbol << (onStrip ? expected ? "" : " (a space)" : " (not on the reel)")
           << ", the reel shows "
           << (shown ? "a picture of another symbol" : "the space between symbols");
      count.misshow(machineId, what.str());
    }
  }
}

// The machine's layout in each art variant, its reels resting on the
// rests of the plays by turns (a play's records in one variant, in order,
// on the strips the client shows each on; every tenth moved there tick by
// tick), each cell read from the sprites and compared with the server's
// window.
void SpinWin::showRests(reelhostNS::SlotsMachine& model, std::vector<Rest> const& rests, PlayCount& count) {
  static std::filesystem::path const art = MACHINE_ART_DATA;
  reelhostNS::CatalogRow const* row = nullptr;
  for (reelhostNS::CatalogRow const& r : reelhostNS::machineCatalog())
    if (r.machineId == model.machineId) row = &r;
  ASSERT_NE(row, nullptr);
  MachineLayout* layout = model.screenLayout(0);
  ASSERT_NE(layout, nullptr);
  screen.machine = int(model.machineId);
  screen.lines = layout->layoutLineCount;
  int const reelCount = std::min<int>(layout->reelCount, 5);
  // Machines of group 5 have the 800 x 600 art alone.
  std::vector<char> letters;
  for (char letter : {'6', '8', '1'})
    if (std::filesystem::exists(art / row->groupName / (row->code + letter + ".sui"))) letters.push_back(letter);
  ASSERT_FALSE(letters.empty()) << model.machineId;
  for (size_t variant = 0; variant < letters.size(); ++variant) {
    screen.letter = letters[variant];
    std::filesystem::path archive = art / row->groupName / (row->code + screen.letter + ".sui");
    screen.archives[1] = new qSh::qSuitCase(archive.string().c_str());
    CReel* reels[5] = {};
    for (int reel = 0; reel < reelCount; ++reel) reels[reel] = makeReel(layout->reels[reel], reel);
    reelhostNS::RecordStrips shownStrips = reelhostNS::RecordStrips::main;
    for (size_t i = 0; i < rests.size(); ++i) {
      Rest const& rest = rests[i];
      if (size_t(rest.play) % letters.size() != variant) continue;
      if (rest.shown.strips != shownStrips) showStrips(reels, reelCount, secondStrips, shownStrips = rest.shown.strips);
      restReels(reels, reelCount, rest, i % 30 < 3);
      if (HasFatalFailure()) break;
      ++count.restsShown;
      compareCells(reels, reelCount, rest, model.machineId, count);
      screen.events.clear();
    }
    deleteAllReels();
    delete screen.archives[1];
    screen.archives.erase(1);
    if (HasFatalFailure()) break;
  }
  reelhostNS::freeMachineLayout(layout);
}

TEST_F(SpinWin, TheClientFindsTheWinTheServerPays) {
  reelhostNS::startMachineRandom(20261215);
  reelhostNS::SlotsPlayer player("tester", "tester", nullptr, &client);
  player.setCoinValue(1);
  PlayCount count;
  for (ModelCase model : {ModelCase{1001, false}, ModelCase{1017, false}, ModelCase{1050, false},
                          ModelCase{2001, true}, ModelCase{2014, true}, ModelCase{3001, true}, ModelCase{3012, true},
                          ModelCase{3015, true}, ModelCase{3017, true}, ModelCase{4001, true}}) {
    playMachine(player, model, 300, count);
    if (HasFatalFailure()) return;
  }
  EXPECT_EQ(count.checked, 3000);
  EXPECT_TRUE(count.differing.empty()) << ::testing::PrintToString(count.differing);
  EXPECT_GT(count.winning, 300);
  EXPECT_GT(count.payingLines, 100);
  RecordProperty("late", count.lateRecords);
}

// A progressive jackpot is won on a line: the client names the line the
// server's model won it on, counts it among the paying lines with no win
// of its own (the meter is paid in its place) and frames the cells it
// stands on. A classic's one line across its three reels, and the ninth
// line's five cells of the video and jackpot machines.
TEST_F(SpinWin, AJackpotIsShownOnTheLineAndCellsItWasWonOn) {
  struct JackpotCase {
    uint32_t machine;
    uint32_t symbol;  // the jackpot's symbol, on every cell of its line
    uint32_t line;    // from 0
    uint32_t cells;
  };
  reelhostNS::startMachineRandom(20261218);
  for (JackpotCase c : {JackpotCase{2044, 0x10, 0, 0x7}, JackpotCase{3001, 0x1, 8, 0x1F},
                        JackpotCase{5002, 0x1, 8, 0x1F}}) {
    SCOPED_TRACE(c.machine);
    std::unique_ptr<reelhostNS::SlotsMachine> machine(reelhostNS::newMachine(c.machine));
    ASSERT_TRUE(machine);
    ASSERT_GT(machine->payLines.size(), c.line);
    // The stops that put the symbol on each reel's cell of the line (its
    // rows: 0 the stop, 1 above it, 2 below it).
    SpinRecord record{};
    for (int reel = 0; reel < machine->reelCount; ++reel) {
      int offset = std::array{0, -1, 1}[size_t(machine->payLines[c.line].rows[reel])];
      int length = int(machine->reelLengths[reel]);
      for (int stop = 0; stop < length; ++stop)
        if (machine->symbolAt(reel, (stop + offset + length) % length) == c.symbol) record.stops[reel] = int16_t(stop);
    }
    clientModule().catalogue = {CatalogRow{c.machine, "m", "M", "g", 0}};
    clientModule().currentMachine = 0;
    bool lineBets = reelhostNS::isLineRule(reelhostNS::betRuleOf(c.machine));
    std::vector<int32_t> words{110, 0, lineBets ? 1 : int32_t(machine->maxBet),
                               lineBets ? int32_t(machine->lineCount) : 0, 0};
    clientWin(words, {record});
    ASSERT_EQ(fixture.global(kFeaturesAt + 20), 1u) << "the record wins the jackpot";
    EXPECT_EQ(fixture.global(kJackpotLineAt), c.line);
    bool listed = false;
    for (uint32_t i = 0; i < std::min<uint32_t>(fixture.global(kLinesAt), 15); ++i) {
      if (fixture.global(kPaidLinesAt + 4 * i) != c.line) continue;
      listed = true;
      EXPECT_EQ(fixture.global(kFramedAt + 4 * i), c.cells);
    }
    EXPECT_TRUE(listed) << "the jackpot's line is not among the paying lines";
  }
  // A play without the jackpot names no line.
  clientWin({110, 0, 1, 9, 0}, {SpinRecord{}});
  EXPECT_EQ(int32_t(fixture.global(kJackpotLineAt)), -1);
}

// Every catalogue machine, a family at a time, as its family script plays
// it: a bet per line on the lines, or coins, as the machine takes its bet.
class CatalogueFamily : public SpinWin, public ::testing::WithParamInterface<screenGeometry::Family> {};

TEST_P(CatalogueFamily, TheClientFindsTheWinTheServerPaysOnEveryPlayOfEveryMember) {
  reelhostNS::startMachineRandom(20261216 + uint32_t(GetParam()));
  reelhostNS::SlotsPlayer player("tester", "tester", nullptr, &client);
  player.setCoinValue(1);
  PlayCount count;
  int members = 0;
  for (reelhostNS::CatalogRow const& row : reelhostNS::machineCatalog()) {
    std::unique_ptr<reelhostNS::SlotsMachine> machine(reelhostNS::newMachine(row.machineId));
    ASSERT_TRUE(machine) << row.machineId;
    if (screenGeometry::familyOf(row.machineId, machine->reelCount) != GetParam()) continue;
    ++members;
    bool lineBets = reelhostNS::isLineRule(reelhostNS::betRuleOf(row.machineId));
    std::vector<Rest> rests;
    playMachine(player, ModelCase{row.machineId, lineBets}, kCataloguePlays, count, &rests);
    if (HasFatalFailure()) return;
    showRests(*player.currentMachine, rests, count);
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(members, 0);
  EXPECT_EQ(count.checked, members * kCataloguePlays + count.freeSpinsAfterPlays);
  EXPECT_TRUE(count.differing.empty()) << ::testing::PrintToString(count.differing);
  // No machine is let off: every line pay is shown on its line, its
  // paying cells framed, and those are the cells the server paid.
  EXPECT_TRUE(count.unframed.empty()) << "frame no cell: " << ::testing::PrintToString(count.unframed);
  EXPECT_TRUE(count.misframed.empty()) << ::testing::PrintToString(count.misframed);
  EXPECT_TRUE(count.lineless.empty()) << "never show a paying line: " << ::testing::PrintToString(count.lineless);
  // Every free spin the server counts is one the client counts and plays.
  EXPECT_TRUE(count.miscounted.empty()) << "free spins left unplayed: " << ::testing::PrintToString(count.miscounted);
  EXPECT_TRUE(count.moneyOff.empty()) << "money not moved by win less bet: " << ::testing::PrintToString(count.moneyOff);
  EXPECT_GT(count.winning, 0);
  // The reels rest on every record of every play, and show the server's
  // window in every cell.
  EXPECT_GE(count.restsShown, members * kCataloguePlays);
  EXPECT_TRUE(count.misshown.empty()) << "machines showing other cells than the server's window:\n"
                                      << count.misshownCells();
  RecordProperty("members", members);
  RecordProperty("rests", count.restsShown);
  RecordProperty("gapsOnTheLine", count.gapsOnTheLine);
  RecordProperty("clientFreeSpins", count.clientFreeSpins);
}

std::string familyName(::testing::TestParamInfo<screenGeometry::Family> const& info) {
  static char const* const kNames[] = {"classic", "video", "jackpot", "special", "interactive", "later"};
  return kNames[size_t(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Families, CatalogueFamily,
                         ::testing::Values(screenGeometry::Family::classic, screenGeometry::Family::video,
                                           screenGeometry::Family::jackpot, screenGeometry::Family::special,
                                           screenGeometry::Family::interactive, screenGeometry::Family::later),
                         familyName);

// The records after a play's first, start to end of each run: free spins
// on the second strips (4002, 7002), free spins that hold reels (8115) and
// respins that hold them (3017). Each rests on the server's window: the
// reels show the strips the server drew the record on, and a held reel
// stays where it stood.
TEST_F(SpinWin, EveryRecordOfAFeatureRunShowsTheServersWindow) {
  reelhostNS::startMachineRandom(20261219);
  reelhostNS::SlotsPlayer player("tester", "tester", nullptr, &client);
  player.setCoinValue(1);
  constexpr int kPlays = 2000;
  for (uint32_t machine : {3017u, 4002u, 7002u, 8115u}) {
    SCOPED_TRACE(machine);
    PlayCount count;
    std::vector<Rest> rests;
    bool lineBets = reelhostNS::isLineRule(reelhostNS::betRuleOf(machine));
    playMachine(player, ModelCase{machine, lineBets}, kPlays, count, &rests);
    if (HasFatalFailure()) return;
    std::set<int> runs;
    for (Rest const& rest : rests)
      if (rest.record > 0) runs.insert(rest.play);
    std::erase_if(rests, [&](Rest const& rest) { return !runs.contains(rest.play); });
    ASSERT_FALSE(rests.empty()) << "no play ran a feature";
    showRests(*player.currentMachine, rests, count);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(count.misshown.empty()) << count.misshownCells();
    RecordProperty("runRecords" + std::to_string(machine), int(rests.size()));
  }
}

// A play is evaluated from the words its call passes, whatever an earlier
// call left in the argument words after them: one word names no play
// (nothing is evaluated, and the run goes on), two or three no bonus
// choice. A stale reference lies outside the script's memory, or points
// at the play's own words.
struct StaleWordsCase {
  char const* name;
  int32_t passed;    // the words the call passes
  int32_t stale[4];  // words 1 to 4 as the call before left them
  bool evaluated;
};

TEST_F(SpinWin, APlayReadsOnlyTheArgumentWordsItsCallPasses) {
  constexpr int32_t kOutside = 0x7FFF0000, kPlayWords = int32_t(kWordsAt);
  StaleWordsCase const cases[] = {
      {"one word, a reference outside the memory after it", 1, {5, kOutside, 5, kOutside}, false},
      {"one word, a reference to a play after it", 1, {5, kPlayWords, 5, kPlayWords}, false},
      {"two words, a choice outside the memory after them", 2, {5, kPlayWords, 5, kOutside}, true},
      {"three words, a reference outside the memory after them", 3, {5, kPlayWords, 2, kOutside}, true},
  };
  reelhostNS::startMachineRandom(20261222);
  clientModule().catalogue = {CatalogRow{8027, "m", "M", "g", 0}};
  clientModule().currentMachine = 0;
  std::vector<int32_t> const words{110, 0, 1, 25, 0};
  for (size_t i = 0; i < words.size(); ++i) setGlobal(kWordsAt + 4 * uint32_t(i), words[i]);
  for (StaleWordsCase const& c : cases) {
    SCOPED_TRACE(c.name);
    fixture.traces.clear();
    clientModule().results = {SpinRecord{}};
    for (uint32_t i = 0; i < 4; ++i) setGlobal(kStaleWordsAt + 4 * i, c.stale[i]);
    setGlobal(kPassedWordsAt, c.passed);
    setGlobal(kWinAt, -7);  // the run ended before the win was stored
    EXPECT_TRUE(fixture.runtime.rtFireEvent(99, 7));
    int32_t win = int32_t(fixture.global(kWinAt));
    if (c.evaluated) EXPECT_GE(win, 0) << fixture.allTraces();
    else EXPECT_EQ(win, -1) << fixture.allTraces();
    EXPECT_EQ(fixture.allTraces(), "");
  }
}

// A bonus choice sent before a play (8027: how many picks its scatter
// bonus takes) reaches the server's model and the client's evaluation
// alike, for that play only; a choice evaluated before it is sent (what it
// would pay) pays what it pays once sent.
TEST_F(SpinWin, BonusChoicesServeTheNextPlayOnBothSides) {
  reelhostNS::startMachineRandom(20261217);
  reelhostNS::SlotsPlayer player("tester", nullptr);
  player.setCoinValue(1);
  player.createMachine(8027);
  ASSERT_TRUE(player.currentMachine);
  clientModule().catalogue = {CatalogRow{8027, "m", "M", "g", 0}};
  clientModule().currentMachine = 0;
  player.refillSpinQueue(10);
  int picked = 0, changed = 0;
  for (int play = 0; play < 600; ++play) {
    player.setCredits(100000);
    std::vector<int32_t> words{110, 0, 1, int32_t(player.currentMachine->lineCount), 0};
    std::deque<SpinRecord> queue(player.spinQueue.begin(), player.spinQueue.end());
    int32_t foreseen = -1;
    if (play % 2 == 0) {
      // Every other play the player chooses; the play after uses none.
      int32_t command[2] = {139, play % 8};
      setGlobal(kChoiceAt, command[0]);
      setGlobal(kChoiceAt + 4, command[1]);
      clientModule().results = queue;
      for (size_t i = 0; i < words.size(); ++i) setGlobal(kWordsAt + 4 * uint32_t(i), words[i]);
      ASSERT_TRUE(fixture.runtime.rtFireEvent(99, 5));
      foreseen = int32_t(fixture.global(kWinAt));
      EXPECT_TRUE(clientModule().bonusCommands.empty()) << "a choice foreseen is not sent";
      ASSERT_TRUE(fixture.runtime.rtFireEvent(99, 2));
      player.currentMachine->handleBonusRequest(command, 2);
    }
    // What the play would pay without the choice, to count the plays the choice changed.
    std::vector<std::vector<int32_t>> sent = std::exchange(clientModule().bonusCommands, {});
    int32_t unchosen = clientWin(words, queue);
    clientModule().bonusCommands = sent;
    int32_t evaluated = clientWin(words, queue);
    auto result = player.play(words.data(), int(words.size()));
    ASSERT_TRUE(result);
    ASSERT_EQ(evaluated, int32_t(result->win)) << "play " << play;
    if (foreseen != -1) { EXPECT_EQ(foreseen, evaluated) << "play " << play; }
    picked += play % 2 == 0 && clientModule().bonusCommands.size() == 1;
    changed += evaluated != unchosen;
    ASSERT_TRUE(fixture.runtime.rtFireEvent(99, 3));
    EXPECT_TRUE(clientModule().bonusCommands.empty());
  }
  EXPECT_EQ(picked, 300);
  EXPECT_GT(changed, 0);
  RecordProperty("changed", changed);
}

// A progressive hit's amount comes with the server's answer: none until
// it arrives, and none again once the next play is sent. The bankroll the
// plays change is the practice wallet's while the player practises.
TEST_F(SpinWin, TheJackpotPaidAndThePlayedWalletAsTheServerSentThem) {
  auto read = [&] {
    EXPECT_TRUE(fixture.runtime.rtFireEvent(99, 4));
    return std::array<int32_t, 3>{int32_t(fixture.global(kJackpotAt)), int32_t(fixture.global(kWalletAt)),
                                  int32_t(fixture.global(kWalletAt + 4))};
  };
  PlayerState& p = clientModule().player;
  p.receivedBankrollLow = 500, p.receivedBankrollHigh = 1, p.altBankrollLow = 700, p.altBankrollHigh = 0;
  EXPECT_EQ(read(), (std::array<int32_t, 3>{-1, 500, 1}));
  clientModule().jackpotPaidCents = 123456;
  p.forcedOutcomes = 1;
  EXPECT_EQ(read(), (std::array<int32_t, 3>{123456, 700, 0}));
  setGlobal(kChoiceAt, 110);  // a play sent
  ASSERT_TRUE(fixture.runtime.rtFireEvent(99, 2));
  EXPECT_EQ(read()[0], -1);
}

TEST_F(SpinWin, NothingIsEvaluatedWithoutMachineRecordsOrAValidBet) {
  reelhostNS::startMachineRandom(5);
  EXPECT_EQ(clientWin({110, 0, 1, 1, 0}, {}), -1);  // no machine
  clientModule().catalogue = {CatalogRow{2001, "m", "M", "g", 0}};
  clientModule().currentMachine = 0;
  EXPECT_EQ(clientWin({110, 0, 1, 1, 0}, {}), -1);  // no record
  SpinRecord record{};
  EXPECT_EQ(clientWin({110, 0, 0, 1, 0}, {record}), -1);     // no coins
  EXPECT_EQ(clientWin({110, 0, 100000, 1, 0}, {record}), -1);  // more than the machine takes
  EXPECT_NE(clientWin({110, 0, 1, 1, 0}, {record}), -1);
}

}  // namespace

}  // namespace spin_win_test
