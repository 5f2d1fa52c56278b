#include "machineSetup.h"

#include <algorithm>
#include <filesystem>

#include "aboutDialogs.h"
#include "clientDialogs.h"
#include "clientFiles.h"
#include "clientFormat.h"
#include "clientNatives.h"
#include "clientState.h"
#include "earnedFreeSpins.h"
#include "machineDialog.h"
#include "machineLobby.h"
#include "machineScreen.h"
#include "messageDialogs.h"
#include "nativesMeters.h"
#include "nativesSound.h"
#include "navigation.h"
#include "payLines.h"
#include "progressiveBar.h"
#include "qApp.h"
#include "qDisplay.h"
#include "qError.h"
#include "qEvent.h"
#include "qSound.h"
#include "reel.h"
#include "screenPlacement.h"
#include "scriptRuntime.h"
#include "sessionProtocol.h"
#include "slotClient.h"
#include "slotEvHandler.h"
#include "socialDialogs.h"
#include "suitcaseLoader.h"

namespace reelfaceNS {

namespace {

// Event class fired at the running script when its machine is replaced.
constexpr uint32_t kMachineReplacedEvent = 20;
// Archives of the machine's own art and standard sounds, dropped at every set-up.
constexpr uint16_t kMachineArchive = 1, kStandardSounds = 9;
constexpr int kLargeDisplay = 4;
constexpr char kFatalErrorTitle[] = "Fatal Error";
constexpr char kScriptsMissing[] = "Failed to load the scripts needed for the machine.";

// Runs a set-up step with the flag that tells the display code the change
// comes from the set-up.
template <typename Step>
void underSetupFlag(Step step) {
  ClientModule& m = clientModule();
  m.clientFlags |= cfSetupDisplayChange;
  step();
  m.clientFlags &= ~cfSetupDisplayChange;
}

void chooseArtVariant() {
  ClientModule& m = clientModule();
  // The session applies the display's size before the catalogue names any
  // machine, so no letter could be chosen then; without this the first
  // machine would take the smallest art whatever the display's size. The
  // art the player chose comes first, as the session could not take it
  // either. Art the player left to the game is chosen afresh for every
  // machine: a jackpot machine's 800 x 600 art would otherwise stay for the
  // machines after it, too wide to stand beside the drawer.
  if (m.vars.get(mvArtLetter) == 0 || m.player.displayLetter == 0)
    if (char best = setupArtLetter()) m.vars.set(mvArtLetter, uint32_t(uint8_t(best)));
  if (!machineArtExists(nullptr, '6', false) && !machineArtExists(nullptr, '8', false))
    underSetupFlag([] { applyDisplayMode(displayScreenMode(), kLargeDisplay); });
  if (!machineArtExists(nullptr, currentArtLetter(), false)) underSetupFlag([] { switchArtVariant(0, true, false); });
}

// What a machine's layout may hold. The largest machines have a few
// hundred screen elements, five reels and strips of a few hundred stops; a
// layout far beyond that is a server breaking the protocol, and building it
// would hold the player's screen for minutes.
constexpr int kMaxLayoutElements = 2048;
constexpr int kMaxReels = 16;
constexpr int kMaxReelStops = 4096;
constexpr int kMaxMeterDigits = 64;

// The notices of a machine's arrival: the magnifier notice for the
// session's first machine (on the products that offer it), the high-pay
// warning while forced outcomes are on and their warning is asked for. A
// notice whose archive is not installed is passed over.
void openArrivalNotices() {
  constexpr uint16_t kMagnifierArchive = 55, kWarningArchive = 57;
  ClientModule& m = clientModule();
  PlayerState const& p = m.player;
  bool highPay = p.forcedOutcomes && p.optionFlagA && !(m.clientFlags & cfHighPayWarned);
  bool warning = highPay;
  if (p.optionFlagC && !(m.clientFlags & cfMagnifierOffered)) {
    m.clientFlags |= cfMagnifierOffered;
    uint32_t product = m.profile.productMask;
    if (product < 0x100 && product != 0x20) {
      warning = false;
      if (CSlotSuitcase* archive = tryLoadSuitcase(kMagnifierArchive)) new CMagnifyDlg(*archive, highPay);
    }
  }
  if (warning && tryLoadSuitcase(kWarningArchive)) openHighPayWarning();
}

}  // namespace

static_assert(kProgressiveBarSprites == CProgressiveBar::kDigits + 5);
static_assert(kReelSprites == CReel::kSymbolSprites + 3);

ScreenWork screenWorkOf(MachineLayout const& layout) {
  ScreenWork work;
  work.sprites = uint64_t(std::max(0, int(layout.countA))) + uint64_t(std::max(0, int(layout.countB))) +
                 uint64_t(std::max(0, int(layout.countC))) + uint64_t(std::max(0, int(layout.countD))) +
                 uint64_t(std::max(0, int(layout.countE))) * kProgressiveBarSprites +
                 uint64_t(std::max(0, layout.reelCount)) * kReelSprites;
  for (int i = 0; i < layout.countD; ++i) {
    NumberMeterLayout const& m = layout.listD[i];
    uint64_t largest = 0;
    for (auto [w, h] : {std::pair{m.widthSmall, m.heightSmall}, std::pair{m.widthMiddle, m.heightMiddle},
                        std::pair{m.widthLarge, m.heightLarge}})
      if (w > 0 && h > 0) largest = std::max(largest, uint64_t(w) * uint64_t(h));
    work.meterPixels += largest;
  }
  return work;
}

namespace {

bool layoutWithinLimits(MachineLayout const& layout) {
  for (int count : {int(layout.countA), int(layout.countB), int(layout.countC), int(layout.countD), int(layout.countE)})
    if (count < 0 || count > kMaxLayoutElements) return false;
  if (layout.reelCount < 0 || layout.reelCount > kMaxReels) return false;
  for (int reel = 0; reel < layout.reelCount; ++reel)
    if (layout.reels[reel].stopCount < 0 || layout.reels[reel].stopCount > kMaxReelStops) return false;
  for (int meter = 0; meter < layout.countD; ++meter)
    if (layout.listD[meter].digitCount < 0 || layout.listD[meter].digitCount > kMaxMeterDigits) return false;
  ScreenWork work = screenWorkOf(layout);
  return work.sprites <= kMaxScreenSprites && work.meterPixels <= kMaxMeterPixels;
}

void takeLayoutCounts(MachineLayout const& layout) {
  MachineVariables& vars = clientModule().vars;
  vars.set(mvLayoutValueA, uint32_t(layout.maxCoinsPerLine));
  vars.set(mvPayLineCount, uint32_t(std::clamp<int32_t>(layout.layoutLineCount, 0, kMaxLineWins)));
  vars.set(mvReelCount, uint32_t(std::max<int32_t>(layout.reelCount, 0)));
}

// Keeps the delivered script when the verifier accepts it; a refused one
// leaves the installed script in place.
void storeScriptOf(MachineLayout const& layout, CatalogRow const& row) {
  if (layout.scriptSize <= 0 || !layout.script) return;
  std::string problem = storeDeliveredScript(row, {layout.script, std::size_t(layout.scriptSize)});
  if (!problem.empty() && qSh::qApp::app) qSh::qApp::app->writeLog("reelface: %s", problem.c_str());
}

bool setupMachine(MachineLayout* record) {
  ClientModule& m = clientModule();
  ScreenAnchor anchor = noteScreenAnchor();
  if (!(m.sessionFlags & sfSelectionOutstanding)) return true;
  m.sessionFlags &= ~sfSelectionOutstanding;
  if (!layoutWithinLimits(*record)) {
    closeClient("a layout beyond the client's limits");
    return true;
  }
  CatalogRow const* row = findCatalogRow(uint32_t(uint16_t(record->machineId)));
  if (!row) {
    closeClient("a layout for a machine outside the catalogue");
    return true;
  }
  int rowIndex = int(row - m.catalogue.data());
  bool sameMachine = false;
  if (m.layout) {
    int previousId = m.layout->record->machineId;
    sameMachine = previousId == record->machineId;
    fireScriptEvent(kMachineReplacedEvent, uint32_t(uint16_t(previousId)));
    if (!m.client) return true;
    releaseScriptAnimStreams();
    clearRegisteredSuitcaseNames();
  }
  setMachineDir(row->group);
  m.player.lastMachineId = uint16_t(record->machineId);
  storeScriptOf(*record, *row);
  m.vars.unbind();
  ReelPositions positions = sameMachine ? noteReelPositions() : ReelPositions{};
  if (qSh::qApp::sound) qSh::qApp::sound->stopAll();
  showAboutBox(false);
  if (PayLineState* payLines = payLineState()) {
    payLines->showPayLines(nullptr);
    payLines->showLineValues(nullptr);
  }
  m.results.clear();
  // The server's model of the machine starts afresh, and so does what the
  // player builds up on it.
  m.carriedValues.clear();
  m.evaluatedCarriedValue.reset();
  m.evaluatedEarnedFreeSpins.reset();
  resetMoneyNatives();
  releaseSuitcase(kMachineArchive);
  releaseSuitcase(kStandardSounds);

  m.layout = std::make_unique<ClientLayout>();
  m.layout->record = record;
  m.currentMachine = rowIndex;
  takeLayoutCounts(*record);
  if (m.catalogue[rowIndex].flags & cgControlsLocked) m.clientFlags |= cfControlsLocked;
  else m.clientFlags &= ~cfControlsLocked;

  chooseArtVariant();
  buildMachineScreen(*record, positions);
  buildNavigation(*record);
  buildPayLines(record->machineId, record->layoutWord9, record->layoutWord10, false);
  for (auto [archive, sound] : {std::pair{record->layoutWord2, record->layoutWord3},
                                std::pair{record->layoutWord7, record->layoutWord8}})
    if (archive != 0) preloadArchiveSound(uint16_t(archive), uint16_t(sound));
  if (m.script) m.script->rtUnloadAll();
  // The player's view is kept beyond the base of the art the screen was
  // built in; the view taken with the player state counted from another.
  placeForStoredView();
  keepScreenAnchor(anchor);
  refreshArtSwitchButtons();
  sendMachineField(uint16_t(record->machineId));
  if (qSh::qApp::display) qSh::qApp::display->setTitle(windowTitle().c_str());
  // Beside the chat pane (the view kept with the server) and the drawer
  // pinned open (only the set-up's own place: nothing for the server).
  if (isChatVisible()) placeMachineScreen(machineScreenOffset(), 0, 0, true);
  else if (pinnedDrawerWidth() > 0) placeMachineScreen(machineScreenOffset(), 0, 0, false);
  if (record->machineId / 1000 == 5 && m.client && m.client->inputHandler())
    m.client->inputHandler()->onSysEvent(qSh::qSysEvent(qSh::qSysEvent::displayModeChanged, nullptr));
  openArrivalNotices();
  return false;
}

// Shows the screen that was built and starts the machine's script.
void showMachine(MachineLayout* record) {
  ClientModule& m = clientModule();
  machineScreenShown();
  placeNavigation();
  relayoutClientDialogs();
  bool loaded = loadMachineScripts();
  clientLog(safeFormat("machine %d on screen with %d screen objects; its script %s",
                       {int32_t(record->machineId), uint32_t(machineScreenObjectCount()),
                        FormatValue::clientText(loaded ? "started" : "did not load")}));
  m.machineWithoutScript = loaded ? 0 : uint32_t(uint16_t(record->machineId));
  if (!loaded) {
    // The screen that was built stays; once the player has read why, the
    // machine dialog offers another machine (after the player state is back).
    showMessageBox(kFatalErrorTitle, kScriptsMissing, nullptr, nullptr, nullptr,
                   [] { requestPlayerState(sfOpenMachineDialog); });
  } else if (m.clientFlags & cfControlsLocked) {
    lockMachineScreen();
  }
}

}  // namespace

bool handleMachineLayout(MachineLayout* record) {
  ClientModule& m = clientModule();
  try {
    bool release = setupMachine(record);
    if (!release && m.client) showMachine(record);
    return release;
  } catch (qSh::qError const& error) {
    // Once the client's layout holds the record, the layout frees it: the
    // error ends the session here, or the message's guard would free it too.
    bool kept = m.layout && m.layout->record == record;
    fatalClientError(&error);
    return !kept;
  }
}

bool loadMachineScripts() {
  ClientModule& m = clientModule();
  if (!m.script) return false;
  m.vars.unbind();
  m.script->rtUnloadAll();
  CatalogRow const* row = currentMachineRow();
  if (!row) return false;
  std::string path = findMachineScript(*row);
  if (path.empty()) return false;
  // The script reaches this machine's files, not its group-mates'.
  m.script->setFileOwner(row->code);
  return m.script->rtLoadScriptFile(path.c_str());
}

void setMachineDir(std::string const& group) {
  ClientModule& m = clientModule();
  if (group == m.machineDir) return;
  if (!m.machineDir.empty())
    for (std::string const& root : dataRoots()) removeSearchDir(root + "/" + m.machineDir);
  m.machineDir = isPlainName(group) ? group : std::string();
  std::vector<std::string> folders;
  if (!m.machineDir.empty())
    for (std::string const& root : dataRoots()) {
      folders.push_back(root + "/" + m.machineDir);
      if (std::filesystem::is_directory(folders.back())) addSearchDirOnce(folders.back());
    }
  if (m.script) m.script->setFileFolders(std::move(folders));
}

bool hasAnyArt(CatalogRow const& row) {
  for (char letter : {'6', '8', '1'})
    if (machineArtIn(row.group, row.code, letter, false)) return true;
  return false;
}

void openMachineChoice(uint32_t sessionFlags) {
  if (sessionFlags & (sfOpenMachineDialog | sfOpenMachineDialog2))
    openMachineDialog((sessionFlags & sfOpenMachineDialog) == 0);
  else
    openMachineLobby();
}

std::string windowTitle() {
  CatalogRow const* row = currentMachineRow();
  return clientModule().profile.title + " [ " + (row ? row->title : std::string()) + " ]";
}

}  // namespace reelfaceNS
