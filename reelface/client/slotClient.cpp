/*
 * Runs one game session, from the lobby's entry point to the client's destructor. The entry point
 * resets the shared ClientModule, picks a product profile and constructs the client, which opens
 * the connection with itself as message and connection listener. The server's answers then arrive
 * through onConnect and onMessage, and handleMessage hands each record to the part of the module
 * that deals with it. The script, its variables and the pointer to the live client sit in
 * ClientModule, so free functions can reach the session without holding the object. Script events,
 * errors and bad packets can delete the client, so code that goes on after them checks that
 * pointer first.
 */
#include "slotClient.h"

#include <cstdlib>
#include <strings.h>
#include <utility>

#include "MessageFactory.h"
#include "clientDialogs.h"
#include "clientFiles.h"
#include "clientFormat.h"
#include "clientNatives.h"
#include "clientState.h"
#include "earnedFreeSpins.h"
#include "idleDisp.h"
#include "machineScreen.h"
#include "nativesMeters.h"
#include "machineSetup.h"
#include "navigation.h"
#include "programFiles.h"
#include "progressiveBar.h"
#include "qApp.h"
#include "qError.h"
#include "qIniFile.h"
#include "qMemory.h"
#include "qModule.h"
#include "qRandom.h"
#include "qSound.h"
#include "qTimer.h"
#include "scriptRuntime.h"
#include "scriptTimers.h"
#include "sessionProtocol.h"
#include "slotEvHandler.h"
#include "socialDialogs.h"
#include "suitcaseLoader.h"
#include "translucentLayer.h"

namespace reelfaceNS {

namespace {

// Script trace lines a session writes to the log at most.
constexpr uint32_t kLoggedScriptTraces = 5000;

// Ties a server name to the profile an offline game on that server gets. Rows are tried in order
// and the first match ends the search.
struct ProfileRow {
  char const* serverName;
  ProductProfile profile;
};

ProductProfile const kThisProduct{"Vantrel Slots Orbitfolk", programFiles::kServerDataFolder, 0x14C};
ProductProfile const kDefaultProduct{"Kestovar Slots", programFiles::kServerDataFolder, 0x3E};
ProfileRow const kProfiles[] = {{"reelhost", kThisProduct}};

// Kept outside ClientModule, so resetClientModule leaves it alone and the reason can still be read
// after the client is gone. Closing with an empty reason keeps the text already stored.
std::string& closeReason() {
  static std::string reason;
  return reason;
}

// Ends the session a script asked to end, on the next pass of the main
// loop: the event that asked may have been fired by a reel's tick or by a
// native inside another script run, and the end of the client deletes the
// reels and the script under them.
class ScriptSessionEnd : public qSh::qTimer {
 public:
  // At most one end is pending: a second request before the timer pops finds the pointer set and
  // adds nothing.
  static void schedule() {
    if (!pending) pending = new ScriptSessionEnd;
  }
  // The client goes first; its end is no longer due.
  static void drop() {
    // The pointer is cleared before the cancel, so a later schedule() makes a new timer instead of
    // taking this one for a pending one.
    if (pending) std::exchange(pending, nullptr)->cancel();
  }
  void timerPopped(uint32_t) override {
    // Cleared first because closeClient runs the client's destructor, which calls drop(): with the
    // pointer still set, drop() would cancel the timer whose pop is being handled.
    pending = nullptr;
    closeClient("the script ended the session");
  }

 private:
  ScriptSessionEnd() : qTimer(0, false, nullptr) {}
  static inline ScriptSessionEnd* pending = nullptr;
};

}  // namespace

ClientModule& clientModule() {
  static ClientModule module;
  return module;
}

// Puts session state back to its start values. It leaves client, script, scriptTimers, random and
// profile as they are: the entry point and the client's constructor and destructor look after
// those.
void resetClientModule() {
  ClientModule& m = clientModule();
  m.clientFlags = 0;
  m.sessionFlags = 0;
  m.haveCatalogue = false;
  m.catalogue.clear();
  m.currentMachine = -1;
  m.favouritesOnly = false;
  m.machineDir.clear();
  m.discDataRoots.reset();
  m.player = PlayerState{};
  m.vars.reset();
  m.layout.reset();
  m.results.clear();
  m.jackpotPaidCents.reset();
  m.expectedSequence = 0;
  for (auto& earned : m.earnedFreeSpins) earned.reset();
  m.evaluatedEarnedFreeSpins.reset();
  m.machineWithoutScript = 0;
  m.scriptTrace.clear();
  m.scriptTracesLogged = 0;
  m.requestedLetter = 0;
  m.letterChosen = false;
  m.largerArtButton = m.smallerArtButton = 0;
  resetNativeRegistries();
  resetMoneyNatives();
}

// The layout owns its record and returns it to the framework's allocator, so a record stored here
// must have come from qMemory.
ClientLayout::~ClientLayout() {
  if (record) qSh::qMemory::freeA(record);
}

// The result points into the catalogue and dangles once the catalogue is cleared or replaced. Null
// means that no row has this id.
CatalogRow const* findCatalogRow(uint32_t machineId) {
  for (CatalogRow const& row : clientModule().catalogue)
    if (row.machineId == machineId) return &row;
  return nullptr;
}

// Any value other than '8' or '1' counts as '6', so callers get a usable letter even while the
// variable is still 0.
char currentArtLetter() {
  char letter = char(clientModule().vars.get(mvArtLetter));
  return letter == '8' || letter == '1' ? letter : '6';
}

// The table is consulted just for offline games with a server name. An offline game on "REELHOST"
// gets kThisProduct, since case is ignored, while an online game on the same server keeps
// kDefaultProduct.
void selectProductProfile(gameInfo const* info) {
  ProductProfile profile = kDefaultProduct;
  if (info && !info->online && info->serverName)
    for (ProfileRow const& row : kProfiles)
      if (::strcasecmp(info->serverName, row.serverName) == 0) {
        profile = row.profile;
        break;
      }
  clientModule().profile = profile;
}

gameInfo const* currentGameInfo() {
  CSlotClient* client = clientModule().client;
  return client ? client->info() : nullptr;
}

std::string gameModuleName() {
  gameInfo const* info = currentGameInfo();
  if (!info || !info->gameModule) return "slots";
  return info->gameModule->getPlainName();
}

std::string const& lastCloseReason() { return closeReason(); }

void clientLog(std::string const& text) {
  if (qSh::qApp::app) qSh::qApp::app->writeLog("reelface: %s", text.c_str());
}

void closeClient(std::string const& reason) {
  if (!reason.empty()) closeReason() = reason;
  CSlotClient* client = clientModule().client;
  if (!client) return;
  clientLog("session ended" + (reason.empty() ? std::string() : ": " + reason));
  // Cleared before the delete, so that a nested closeClient from the destructor stops at the null
  // check above, and code testing for a live client already sees the session as over.
  clientModule().client = nullptr;
  delete static_cast<gameClient*>(client);
}

// Without a requestQuit callback this closes the client directly, so a member function that calls
// it must not touch its object afterwards. A null error skips the dialog but still ends the
// session.
void fatalClientError(qSh::qError const* error) {
  if (error) closeReason() = error->errorText("", false, false);
  if (error && qSh::qApp::app) qSh::qApp::app->fatalDialog(closeReason().c_str());
  gameInfo const* info = currentGameInfo();
  if (info && info->requestQuit) info->requestQuit();
  else closeClient();
}

bool fireScriptEvent(uint32_t eventClass, uint32_t eventCode) {
  ClientModule& m = clientModule();
  if (!m.script || !m.client) return false;
  bool bound = m.script->rtFireEvent(eventClass, eventCode);
  // A native run by the event can only leave a flag, because the script is still on the stack; the
  // request is carried out here, once the event has returned. Each flag is cleared before it is
  // acted on, so an event fired during the quit does not repeat it. A quit request goes before an
  // end request.
  if (m.clientFlags & cfQuitAfterEvent) {
    m.clientFlags &= ~cfQuitAfterEvent;
    if (gameInfo const* info = currentGameInfo(); info && info->requestQuit) info->requestQuit();
  } else if (m.clientFlags & cfEndAfterEvent) {
    m.clientFlags &= ~cfEndAfterEvent;
    ScriptSessionEnd::schedule();
  }
  return bound;
}

void cleanupModule() {
  ClientModule& m = clientModule();
  m.vars.unbind();
  // The runtime was given a raw pointer to scriptTimers, so it is unloaded and destroyed before
  // them. The null check lets this function run a second time, as it does when gameCleanupEntry
  // follows the client's destructor.
  if (m.script) m.script->rtUnloadAll();
  m.script.reset();
  m.scriptTimers.reset();
  // The idle procedure and the fade's timer sit in the application's lists,
  // which outlive the game: left there, the next game would run them.
  CIdleDisp::destroy();
  spriteFader::stopCurrent();
  resetNativeRegistries();
}

CSlotClient::CSlotClient(gameInfo* info, lobbyClientNS::gameClientListener* listener)
    : gameClient(listener), info_(info) {
  ClientModule& m = clientModule();
  // Set this early because gameModuleName(), used below for the preference file, finds the game
  // info through this pointer.
  m.client = this;
  auto newConnection = info && info->netModule
                           ? reinterpret_cast<NewConnection3Fn>(info->netModule->getEntryPoint("newConnection3"))
                           : nullptr;
  conn_ = newConnection ? newConnection() : nullptr;
  if (!conn_) {
    // A constructor that throws never has its destructor run, so the module's pointer has to be
    // taken back by hand here.
    m.client = nullptr;
    throw qSh::qAppError("Wrong qNet library.", 0, "slotclient", 0, false);
  }
  factory_ = new MessageFactory(reelfaceMessages());
  m.scriptTimers = std::make_unique<FrameworkScriptTimers>();
  m.script = std::make_unique<ScriptRuntime>(m.scriptTimers.get());
  m.script->setTraceSink([](std::string const& line) {
    auto& trace = clientModule().scriptTrace;
    // Keeps the newest 200 lines: once full, the oldest goes before the new one is added.
    if (trace.size() >= 200) trace.erase(trace.begin());
    trace.push_back(line);
    // The first traces of a session reach the log too, where a developer
    // follows a script; a script that traces without end cannot fill the disk.
    if (++clientModule().scriptTracesLogged <= kLoggedScriptTraces) clientLog("script: " + line);
  });
  installClientNatives(*m.script);
  // info needs no null check from here on: without it there would be no connection, and the
  // constructor would have thrown above.
  conn_->setUserName(info->userName ? info->userName : "");
  conn_->setPassword(info->password ? info->password : "");
  conn_->connect(info->serverName ? info->serverName : "", this, factory_, this, Connection3::connDefault, 0);
  std::vector<std::string> roots = dataRoots();
  // The roots are remembered so that the destructor can take them off the search path again. The
  // array has room for two, and further roots are not added.
  for (std::size_t i = 0; i < roots.size() && i < std::size(dataRootsAdded_); ++i) {
    dataRootsAdded_[i] = roots[i];
    addSearchDirOnce(roots[i]);
  }
  prefs_ = std::make_unique<qSh::qIniFile>(prefFilePath(gameModuleName()).c_str());
  input_ = std::make_unique<CSlotEvHandler>();
  installClientScreen(true);
}

CSlotClient::~CSlotClient() {
  ClientModule& m = clientModule();
  m.clientFlags |= cfClosing;
  // A script's pending end must not pop after this object is gone, when it could close the next
  // client.
  ScriptSessionEnd::drop();
  closeClientDialogs();
  for (std::string const& root : dataRootsAdded_)
    if (!root.empty()) removeSearchDir(root);
  setMachineDir({});
  if (qSh::qApp::sound) qSh::qApp::sound->stopAll();
  if (listener_) listener_->onGameClosed(this);
  m.catalogue.clear();
  m.haveCatalogue = false;
  m.currentMachine = -1;
  m.random.reset();
  // Already null when closeClient started the deletion; still set when the lobby deletes the
  // client itself.
  if (m.client == this) m.client = nullptr;
  tearDownMachineScreen();
  destroyNavigation();
  installClientScreen(false);
  m.layout.reset();
  input_.reset();
  // The connection was handed the message factory when it connected, so it is closed and deleted
  // before the factory.
  if (conn_) {
    conn_->disconnect(routingId_);
    delete conn_;
  }
  delete factory_;
  cleanupModule();
  freeSuitcaseCache();
  prefs_.reset();
}

void CSlotClient::onConnect(Connection3* conn, unsigned long routingId, std::string*) {
  if (conn) conn_ = conn;
  routingId_ = routingId;
  SlotsUser hello{0, info_->userName ? info_->userName : ""};
  send(msgid::SlotsUser, &hello);
  clientModule().clientFlags |= cfSessionStarted;
  // Copied now because info_ cannot be read once startSession has deleted this client.
  bool const online = info_->online;
  startSession();
  // The start can end the session, and that deletes this client.
  if (clientModule().client != this) return;
  // In online play the chat pane stands beside the game from the start.
  if (online) {
    // showChatPane throws when its archive cannot be loaded, and this callback does not pass
    // through the catch in onMessage.
    try {
      showChatPane(true);
    } catch (qSh::qError const& error) {
      fatalClientError(&error);
    }
  }
}

void CSlotClient::onConnectFailed(int code) { closeClient("the connection failed: code " + std::to_string(code)); }

void CSlotClient::onDisconnect(int, Connection3*, unsigned long) { closeClient("the server closed the connection"); }

bool CSlotClient::send(int id, void* record) { return conn_ && conn_->sendMessage(id, record, routingId_); }

// A framework error from any handler ends the session here instead of unwinding into the
// networking library. The message still counts as handled, and no member is touched after the
// catch because the client may be deleted by then.
bool CSlotClient::onMessage(int id, void* record, Connection3*, unsigned long) {
  try {
    return handleMessage(id, record);
  } catch (qSh::qError const& error) {
    fatalClientError(&error);
  }
  return true;
}

bool CSlotClient::handleMessage(int id, void* record) {
  switch (id) {
    case msgid::SlotsPing:
      send(msgid::SlotsPing, record);
      return true;
    case msgid::SlotsCredits: {
      uint32_t credits = static_cast<SlotsCredits*>(record)->credits;
      // A value with the top bit set is ignored and the old balance stays: 0xFFFFFFFF reads as -1
      // and never reaches the variable.
      if (int32_t(credits) >= 0) clientModule().vars.set(mvCredits, credits);
      return true;
    }
    case msgid::SlotsCatalog:
      return handleCatalogue(static_cast<SlotsCatalog*>(record));
    case msgid::SlotsSpinRecord:
      // A record the spin code rejects closes the session. closeClient deletes this object, so
      // nothing but the return may follow it.
      if (!handleSpinRecord(*static_cast<SpinRecord*>(record))) {
        closeClient(safeFormat("Unexpected packet received from server: %i",
                               {static_cast<SpinRecord*>(record)->sequence}));
      }
      return true;
    case msgid::SlotsMachineLayout:
      return handleMachineLayout(static_cast<MachineLayout*>(record));
    case msgid::SlotsPlayerState:
      handlePlayerState(*static_cast<SlotsPlayerState*>(record));
      return true;
    case msgid::GameTopTen:
      refreshTopTen(*static_cast<GameTopTen*>(record));
      return true;
    case msgid::SlotsProgressiveValue: {
      auto const& value = *static_cast<SlotsProgressiveValue*>(record);
      onProgressiveValueMessage(uint16_t(value.machineId), uint32_t(value.progressiveBase),
                                uint32_t(value.progressiveAmount));
      // The hit the last play made: its win shows the amount paid.
      if (CatalogRow const* row = currentMachineRow(); row && uint16_t(row->machineId) == uint16_t(value.machineId))
        clientModule().jackpotPaidCents = uint32_t(value.progressiveAmount);
      return true;
    }
    case msgid::SlotsJackpotHit: {
      auto const& hit = *static_cast<SlotsJackpotHit*>(record);
      if (onJackpotHitMessage(uint16_t(hit.machineId), uint32_t(hit.progressiveBase))) announceJackpotHit(hit.userName);
      return true;
    }
    default:
      // The chat pane's messages; the rest carries nothing for this client.
      handleChatMessage(id, record);
      return true;
  }
}

}  // namespace reelfaceNS

gameClient* gameEntryPoint(gameInfo* info, lobbyClientNS::gameClientListener* listener) {
  // The module's statics outlive a client, so they are reset before the profile is chosen and
  // before the constructor starts to fill them. A null result means that memory ran out; errors
  // thrown by the constructor pass through.
  std::srand(qSh::qTimer::getCurTime());
  reelfaceNS::resetClientModule();
  reelfaceNS::selectProductProfile(info);
  reelfaceNS::ClientModule& m = reelfaceNS::clientModule();
  if (!m.random) m.random = std::make_unique<qSh::qRandom>(qSh::qTimer::getCurTime());
  // A connection error leaves here as the framework's error, to the lobby.
  reelfaceNS::CSlotClient* client = new (std::nothrow) reelfaceNS::CSlotClient(info, listener);
  return client;
}

// Repeats the module's teardown for the case where no client's destructor ran it, and drops the
// caches that are not tied to a session.
void gameCleanupEntry() {
  reelfaceNS::cleanupModule();
  reelfaceNS::freeSuitcaseCache();
  reelfaceNS::forgetCdDrives();
}
