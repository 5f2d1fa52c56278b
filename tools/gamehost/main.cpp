// gamehost: plays the lobby's part for the game client. It loads the
// networking library and the game module by name, has the game server
// seat its player as the lobby server does before it sends a player to a
// game, fills the record a lobby hands a game, and runs the client against
// the game server, which the networking library starts in-process. In a
// window the player plays; headless (--headless) the clock is driven,
// and with --machine and --spins the host installs that machine's script
// when none is installed, makes it the only favourite so the machine list
// offers just it, waits for its screen and plays the spins by clicking
// (with --keys by pressing Space; a press that starts no spin, as one
// while the reels still turn, is pressed again), then prints what the
// client did and ends the game as a lobby does. --machines plays a list
// of machines in one session: they are the player's favourites, the first is chosen in the
// machine list and the others are reached with the navigation drawer's
// NEXT button, the player's own way to change machine (set to step among
// the favourites), each played for the spins asked. --script installs that
// compiled script instead of the host's player script, --pause sets the
// driven time between two plays, and --shot writes what the display shows
// a pause after the last play as a PNG picture (--shot-after MS: MS after
// it). The session ends a pause after the last play, or with the picture
// if that comes later, and not before the machine's script has said its
// check of every play when it checks them. --installed plays the machine
// with the script and art the build installed beside the programs.
// --first-keys types its letters before the first play on each machine (L
// on a video machine plays one line less), and --hurry MS presses Space
// again MS after each play's press, stopping the reels early.
// --pick-key KEYS types the letters or digits KEYS in turn three quarters of
// a pause after each play's press: the pick of an interactive machine's
// bonus board (1 picks a board's first tile left, C climbs the ladder).
// The time limit counts the driven time of the whole session.
//
// With --sessions N it plays N sessions in a row, unloading the game module
// after each and loading it again by name. --first-limit MS gives the first
// session a time limit of its own, so that the host ends that game at a
// chosen moment (reels turning, a dialog open) and the next game plays on;
// the exit status is then the later sessions'.
//
//   gamehost [--headless] [--machine ID | --machines ID,ID...] [--spins N] [--sessions N] [--name USER]
//            [--server NAME] [--user-root DIR] [--time-limit MS] [--first-limit MS] [--script QCB] [--keys]
//            [--pause MS] [--shot PNG] [--installed] [--first-keys LETTERS] [--hurry MS] [--pick-key KEYS]

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bitmapImage.h"
#include "gameInfo.h"
#include "headlessDisplay.h"
#include "headlessIFace.h"
#include "lobbySeat.h"
#include "machineCatalog.h"
#include "orderlyStop.h"
#include "qApp.h"
#include "qBitmap.h"
#include "qDisplay.h"
#include "qError.h"
#include "qFileSystem.h"
#include "qIniFile.h"
#include "qModule.h"
#include "qSuitCase.h"
#include "qTimer.h"
#include "seatRequest.h"
#include "toolUsage.h"

namespace {

struct Options {
  bool headless = false;
  std::vector<uint32_t> machines;  // played in the order the client steps among its favourites
  int spins = 0;
  int sessions = 1;
  std::string name = "gamehost";
  std::string server = "reelhost";
  char const* userRoot = nullptr;
  uint32_t timeLimitMs = 120'000;
  uint32_t firstLimitMs = 0;    // when set, the first session's time limit
  std::string script;           // the compiled script to install instead of the player script
  bool keys = false;            // plays with the Space key instead of clicks
  uint32_t pauseMs = 40;        // driven milliseconds between two plays
  std::string shot;             // the picture of the display after the last play
  uint32_t shotAfterMs = 0;     // when set, the picture this long after the last press, the play perhaps still shown
  bool installed = false;       // plays the script and art installed beside the programs
  std::string firstKeys;        // letters typed once before the first play
  uint32_t hurryMs = 0;         // when set, Space again this long after each play's press
  std::string pickKeys;         // typed after each play's press (a bonus board's pick)
};

// The connection password of game sessions; a lobby reads it from its settings.
constexpr char kConnectionPassword[] = "tulipfrost";
// When the host chooses the machine in the dialogs, and the pause while a dialog opens.
constexpr uint32_t kChoiceStartMs = 1000, kChoicePauseMs = 300;
// The navigation drawer's tab and its NEXT button, from the display's right edge.
constexpr short kTabCentre = 15, kNextButtonFromRight = 61, kNextButtonY = 288;
constexpr char kPlayerScript[] = "gamehost-player.qcb";
// Every message between client and server arrives within this much driven time.
constexpr uint32_t kDeliveryMs = 3;

constexpr char kUsage[] =
    "usage: gamehost [--headless] [--machine ID | --machines ID,ID...] [--spins N] [--sessions N] [--name USER] [--server NAME]\n"
    "                [--user-root DIR] [--time-limit MS] [--first-limit MS] [--script QCB] [--keys]\n"
    "                [--pause MS] [--shot PNG] [--shot-after MS] [--installed] [--first-keys LETTERS]\n"
    "                [--hurry MS] [--pick-key KEYS]\n";

// A whole decimal number from low to high, or nothing.
std::optional<uint32_t> numberIn(char const* text, uint32_t low, uint32_t high) {
  if (!std::isdigit(static_cast<unsigned char>(*text))) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  unsigned long long value = std::strtoull(text, &end, 10);
  if (errno != 0 || *end != '\0' || value < low || value > high) return std::nullopt;
  return uint32_t(value);
}

// One to eight letters or digits, taken in capitals; false for any other text.
bool pickKeysIn(std::string_view text, std::string& keys) {
  if (text.empty() || text.size() > 8) return false;
  if (!std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isalnum(c); })) return false;
  keys.clear();
  for (unsigned char c : text) keys += char(std::toupper(c));
  return true;
}

// A list of machine numbers separated by commas, each named once; the
// reason it cannot be taken, or empty.
std::string parseMachineList(std::string const& text, std::vector<uint32_t>& machines) {
  std::size_t start = 0;
  while (true) {
    std::size_t comma = text.find(',', start);
    std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    std::optional<uint32_t> id = numberIn(item.c_str(), 1, 0xFFFF);
    if (!id) return "--machines takes machine numbers from 1 to 65535 separated by commas, not \"" + text + "\"";
    if (std::find(machines.begin(), machines.end(), *id) != machines.end())
      return "--machines names machine " + std::to_string(*id) + " twice";
    machines.push_back(*id);
    if (comma == std::string::npos) return {};
    start = comma + 1;
  }
}

// The options whose value is a text; the numeric ones are in parse's table.
constexpr std::string_view kTextOptions[] = {"--machines", "--name",   "--server",     "--user-root",
                                             "--script",   "--shot",   "--first-keys", "--pick-key"};

// Parses the command line; the reason it cannot be taken, or empty.
std::string parse(int argc, char** argv, Options& options) {
  constexpr uint32_t kMost = 0x7FFFFFFF;
  struct NumberOption {
    char const* name;
    uint32_t low, high;
    std::function<void(uint32_t)> take;
  } const numbers[] = {
      {"--machine", 1, 0xFFFF, [&](uint32_t n) { options.machines.assign(1, n); }},
      {"--spins", 0, kMost, [&](uint32_t n) { options.spins = int(n); }},
      {"--sessions", 1, 1000, [&](uint32_t n) { options.sessions = int(n); }},
      {"--time-limit", 1, kMost, [&](uint32_t n) { options.timeLimitMs = n; }},
      {"--first-limit", 1, kMost, [&](uint32_t n) { options.firstLimitMs = n; }},
      {"--pause", 1, kMost, [&](uint32_t n) { options.pauseMs = n; }},
      {"--hurry", 1, kMost, [&](uint32_t n) { options.hurryMs = n; }},
      {"--shot-after", 1, kMost, [&](uint32_t n) { options.shotAfterMs = n; }},
  };
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--headless" || arg == "--keys" || arg == "--installed") {
      (arg == "--keys" ? options.keys : arg == "--installed" ? options.installed : options.headless) = true;
      continue;
    }
    auto number = std::find_if(std::begin(numbers), std::end(numbers), [&](auto const& n) { return arg == n.name; });
    bool takesText = std::find(std::begin(kTextOptions), std::end(kTextOptions), arg) != std::end(kTextOptions);
    if (number == std::end(numbers) && !takesText) return "unknown option " + arg;
    if (i + 1 >= argc) return arg + " needs a value";
    char const* value = argv[++i];
    if (number != std::end(numbers)) {
      std::optional<uint32_t> n = numberIn(value, number->low, number->high);
      if (!n)
        return arg + " takes a number from " + std::to_string(number->low) + " to " + std::to_string(number->high) +
               ", not \"" + value + "\"";
      number->take(*n);
    } else if (arg == "--machines") {
      options.machines.clear();
      if (std::string why = parseMachineList(value, options.machines); !why.empty()) return why;
    } else if (arg == "--name") options.name = value;
    else if (arg == "--server") options.server = value;
    else if (arg == "--user-root") options.userRoot = value;
    else if (arg == "--script") options.script = value;
    else if (arg == "--shot") options.shot = value;
    else if (arg == "--first-keys") options.firstKeys = value;
    else if (arg == "--pick-key" && pickKeysIn(value, options.pickKeys)) continue;
    else return "--pick-key takes one to eight letters or digits";
  }
  if (!std::all_of(options.firstKeys.begin(), options.firstKeys.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
    return "--first-keys takes capital letters";
  if (options.spins > 0 && options.machines.empty()) return "--spins needs --machine";
  if (options.sessions > 1 && !options.headless) return "--sessions needs --headless";
  if (options.firstLimitMs != 0 && options.sessions < 2) return "--first-limit needs --sessions 2 or more";
  return {};
}

// The lobby's listener: the game tells it when its client object is gone.
struct HostListener : lobbyClientNS::gameClientListener {
  void onGameClosed(gameClient*) override { closed = true; }
  void onReconnect() override {}
  bool closed = false;
};

// An idle procedure keeps a pump step from waiting: the host drives the
// clock, or waits for the game server.
struct BusyIdle : qSh::qCycleKiller {
  void onIdle() override {}
};

bool quitRequested = false;
void requestQuit() { quitRequested = true; }
// The game asked to quit, or the operator to stop.
bool stopping() { return quitRequested || orderlyStop::asked(); }

std::string nativePath(qSh::qDir const& dir) { return qSh::qApp::fileSystem->toNativePath(dir.getFullPath()); }

// Makes the machines the player's favourites, so that the machine list's
// favourites, where the host chooses, hold just them among all the
// installed ones (the file is the client's hot list), and has the
// navigation drawer's NEXT step among the favourites, as the player sets
// it in the options dialog.
void markFavourites(std::vector<std::string> const& codes) {
  std::filesystem::path prefs = nativePath(qSh::qApp::app->getPrefsDir());
  std::filesystem::create_directories(prefs);
  std::ofstream hotList(prefs / "hotlist.txt");
  hotList << "inhotlist = no\n";
  for (std::string const& code : codes) hotList << code << "\n";
  qSh::qIniFile settings("reelface.pref");
  settings.setInt("reelface", "useFavorites", 1);
}

// Puts the player script and one picture of art where the client finds the
// machine, unless the machine is installed already. The machine's code as
// the client's files name it; empty for a machine the server does not have.
std::string installMachine(uint32_t machineId, std::string const& scriptFile, bool useInstalled) {
  for (reelhostNS::CatalogRow const& row : reelhostNS::machineCatalog()) {
    if (row.machineId != machineId) continue;
    std::string code = row.code;
    for (char& c : code) c = char(std::tolower(static_cast<unsigned char>(c)));
    std::filesystem::path folder = std::filesystem::path(nativePath(qSh::qApp::app->getAppSupportDir())) / "reeldata" / row.groupName;
    std::filesystem::path script = folder / (code + ".qcb");
    if (useInstalled) {
      std::printf("machine %u: as installed beside the programs\n", machineId);
      return code;
    }
    if (std::filesystem::exists(script)) {
      std::printf("machine %u: installed already in %s\n", machineId, folder.c_str());
      return code;
    }
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(scriptFile.empty() ? std::filesystem::path(nativePath(qSh::qApp::app->getAppDir())) / kPlayerScript
                                                  : std::filesystem::path(scriptFile),
                               script);
    // The machine dialog plays a machine only with its 800 x 600 art.
    qSh::qSuitCasePacker art((folder / (code + "8.sui")).c_str());
    qSh::qBitmap* picture = qSh::qBitmap::create(qSh::qSize<short>(64, 48), qSh::qColorSpec(30, 90, 160, 255),
                                                 qSh::qBitmap::pf16Bit, nullptr);
    art.add(picture);
    picture->release();
    art.commit();
    std::printf("machine %u: installed the player script in %s\n", machineId, folder.c_str());
    return code;
  }
  std::fprintf(stderr, "gamehost: the server has no machine %u\n", machineId);
  return {};
}

// Installs the machines asked for and makes them the favourites; false
// when the server lacks one.
bool installMachines(Options const& options) {
  std::vector<std::string> codes;
  for (uint32_t machineId : options.machines) {
    codes.push_back(installMachine(machineId, options.script, options.installed));
    if (codes.back().empty()) return false;
  }
  markFavourites(codes);
  return true;
}

// What the client logged since the run began.
void printClientLog(std::uintmax_t from) {
  std::filesystem::path log = std::filesystem::path(nativePath(qSh::qApp::app->getPrefsDir())) / "gamehost.log";
  std::ifstream file(log);
  if (!file) return;
  file.seekg(std::streamoff(from));
  for (std::string line; std::getline(file, line);) {
    std::size_t at = line.find("reelface: ");
    if (at != std::string::npos) std::printf("client: %s\n", line.c_str() + at + 10);
  }
}

std::uintmax_t logSize() {
  std::error_code error;
  auto size = std::filesystem::file_size(
      std::filesystem::path(nativePath(qSh::qApp::app->getPrefsDir())) / "gamehost.log", error);
  return error ? 0 : size;
}

// What the client logged since the last look: the spin records the script
// took, the machine whose screen came last, and the family script's checks
// of its plays against the server since then.
struct ClientNews {
  int spinRecordsTaken = 0;
  uint32_t machineOnScreen = 0;  // 0: none came
  int playsChecked = 0;
};

// The client's log as it grows from where the session began.
class ClientLogWatch {
 public:
  explicit ClientLogWatch(std::uintmax_t from) : offset_(from) {}
  ClientNews read() {
    ClientNews news;
    // The file stays open: opening it at every look was most of the host's own time.
    if (!file_.is_open())
      file_.open(std::filesystem::path(nativePath(qSh::qApp::app->getPrefsDir())) / "gamehost.log", std::ios::binary);
    if (!file_.is_open()) return news;
    file_.clear();
    file_.seekg(std::streamoff(offset_));
    std::string text((std::istreambuf_iterator<char>(file_)), std::istreambuf_iterator<char>());
    // A line still being written is read again whole next time.
    std::size_t complete = text.rfind('\n');
    if (complete == std::string::npos) return news;
    offset_ += complete + 1;
    text.resize(complete + 1);
    for (std::size_t start = 0; start < text.size();) {
      std::size_t end = text.find('\n', start);
      std::string_view line(text.data() + start, end - start);
      start = end + 1;
      if (line.find(kTaken) != std::string_view::npos) ++news.spinRecordsTaken;
      if (line.find(kChecked) != std::string_view::npos) ++news.playsChecked;
      std::size_t shown = line.find(kShown);
      if (shown != std::string_view::npos && line.find(kOnScreen) != std::string_view::npos) {
        news.machineOnScreen = uint32_t(std::atoi(line.data() + shown + std::strlen(kShown)));
        news.playsChecked = 0;  // the checks before it were the last machine's
      }
    }
    return news;
  }

 private:
  static constexpr char kTaken[] = "taken by the script";
  static constexpr char kChecked[] = "script: play of ";
  static constexpr char kShown[] = "reelface: machine ";
  static constexpr char kOnScreen[] = " on screen with ";
  std::uintmax_t offset_;
  std::ifstream file_;
};

class Host {
 public:
  Host(Options const& options, uint32_t timeLimitMs, gameInfo& info, HostListener& listener, GameEntryPointFn entry,
       uint32_t requestKey)
      : options_(options), timeLimitMs_(timeLimitMs), info_(info), listener_(listener), entry_(entry),
        seat_(*info.netModule, options.server, options.name, requestKey) {
    if (options.spins > 0) toPlay_ = options.machines;
  }

  // Runs the game once the server has seated the player, as a lobby
  // starts it; the exit status.
  int run() {
    if (!awaitSeat()) {
      std::fprintf(stderr, "gamehost: %s did not seat %s\n", options_.server.c_str(), options_.name.c_str());
      return 1;
    }
    client_ = entry_(&info_, &listener_);
    if (!client_) {
      std::fprintf(stderr, "gamehost: the game did not start\n");
      return 1;
    }
    std::printf("game started against %s as %s\n", options_.server.c_str(), options_.name.c_str());
    if (options_.headless) return runHeadless();
    while (!listener_.closed && !stopping() && qSh::qApp::app->handleEvent()) {
    }
    return finish(true);
  }

 private:
  bool awaitSeat() {
    BusyIdle busy;
    qSh::qApp::app->addIdleProc(&busy);
    uint32_t deadline = qSh::qTimer::getCurTime() + hallhostNS::kSeatAnswerWaitMs;
    while (seat_.waiting() && !stopping() && int32_t(deadline - qSh::qTimer::getCurTime()) > 0) {
      if (options_.headless) qSh::headlessIFace::running().advanceTime(1);
      qSh::qApp::app->handleEvent();
    }
    qSh::qApp::app->removeIdle(&busy);
    return seat_.seated();
  }

  int runHeadless() {
    BusyIdle busy;
    qSh::qApp::app->addIdleProc(&busy);
    int status = playHeadless();
    qSh::qApp::app->removeIdle(&busy);
    return status;
  }

  // Presses for the next spin once the previous press started one (the
  // client's log names each spin record the script takes) and a pause has
  // passed; a press that started none, as one that lands while the reels
  // still turn, is pressed again when the pause is over, so that --spins
  // counts spins played, not presses. Once a machine has had its spins,
  // NEXT takes the player to the next favourite, pressed again each pause
  // while the drawer's buttons wait for a play to end.
  int playHeadless() {
    auto& platform = qSh::headlessIFace::running();
    auto* display = dynamic_cast<qSh::headlessDisplay*>(qSh::qApp::display);
    uint32_t now = 0;
    for (; now < timeLimitMs_ && !listener_.closed && !stopping() && !wentRound_; ++now) {
      platform.advanceTime(1);
      qSh::qApp::app->handleEvent();
      if (display && hurryAt_ && now == hurryAt_) typeKey(*display, qSh::qKbdEvent::vkSpace, ' ');
      if (display && pickAt_ && now == pickAt_) typePickKeys(*display);
      if (display && shotAt_ && now == shotAt_ && !shot_) shot_ = writeShot(display);
      // The log is read every 10 ms, and before every press.
      bool due = current_ != 0 && now >= nextPress_ && now >= shownAt_;
      if (now % 10 == 0 || due) takeClientNews(now);
      if (options_.spins == 0 || !display) continue;
      if (current_ == 0) {
        if (!machineShown()) chooseMachine(*display, now);
        continue;
      }
      // The spin records follow the layout: the first play waits for them.
      if (now < nextPress_ || now < shownAt_) continue;
      if (playing_ && playedHere_ < options_.spins) {
        if (!firstKeysTyped_)
          for (char letter : options_.firstKeys) typeKey(*display, qSh::qKbdEvent::vkA + (letter - 'A'), letter);
        firstKeysTyped_ = true;
        pressForSpin(*display, now);
        pressOutstanding_ = true;
      } else if (toPlay_.empty()) {
        // The picture is taken a pause after the last press, whenever the
        // check comes, or --shot-after from that press, however long that
        // is; with a script that checks its plays against the server, the
        // session ends once it has checked them all (or at the time limit).
        if (!shot_ && !shotAt_) shot_ = writeShot(display);
        if (shot_ && (!scriptChecks_ || checkedHere_ >= playedHere_)) return finish(*shot_);
        nextPress_ = now + 10;  // the log's next reading
        continue;
      } else {
        pressNextMachine(*display);
      }
      nextPress_ = now + options_.pauseMs;
    }
    if (orderlyStop::asked()) {
      // The plays already sent reach the server before the game ends, and
      // the host counts each one the client made.
      for (uint32_t delivery = 0; delivery < kDeliveryMs; ++delivery) {
        platform.advanceTime(1);
        qSh::qApp::app->handleEvent();
      }
      takeClientNews(now);
    }
    // The picture of where the spins stopped short (a bonus board waiting
    // for a pick, say) tells what held them.
    bool shot = shot_ ? *shot_ : writeShot(display);
    bool allPlayed = toPlay_.empty() && playedHere_ == options_.spins;
    if (!allPlayed) reportUnplayed();
    return finish(shot && allPlayed);
  }

  void takeClientNews(uint32_t now) {
    ClientNews news = log_.read();
    if (pressOutstanding_ && news.spinRecordsTaken > 0) {
      pressOutstanding_ = false;
      ++playedHere_;
      ++played_;
    }
    if (news.machineOnScreen != 0 && news.machineOnScreen != current_) machineArrived(news.machineOnScreen, now);
    checkedHere_ += news.playsChecked;
    scriptChecks_ = scriptChecks_ || news.playsChecked > 0;
  }

  // A machine's screen stands: one still to play is played now. Another
  // one first (the machine the session resumed) is left with NEXT at once;
  // later, it means NEXT went round the favourites without reaching the rest.
  void machineArrived(uint32_t machineId, uint32_t now) {
    auto listed = std::find(toPlay_.begin(), toPlay_.end(), machineId);
    playing_ = listed != toPlay_.end();
    if (!playing_ && current_ != 0) wentRound_ = true;
    current_ = machineId;
    if (!playing_) return;
    toPlay_.erase(listed);
    playedHere_ = 0;
    checkedHere_ = 0;
    pressOutstanding_ = false;
    firstKeysTyped_ = false;
    shownAt_ = now + options_.pauseMs;
  }

  void reportUnplayed() const {
    if (playing_ && playedHere_ < options_.spins)
      std::printf("machine %u played %d of %d spins\n", current_, playedHere_, options_.spins);
    for (uint32_t machineId : toPlay_) std::printf("machine %u not reached\n", machineId);
  }

  // The navigation drawer opens when the pointer comes onto its tab at the
  // display's right edge; its NEXT button goes to the next favourite.
  static void pressNextMachine(qSh::headlessDisplay& display) {
    short right = display.getBounds().width();
    display.moveMouse(qSh::qPoint<short>(short(right - kTabCentre), kNextButtonY));
    click(display, qSh::qPoint<short>(short(right - kNextButtonFromRight), kNextButtonY));
  }

  void pressForSpin(qSh::headlessDisplay& display, uint32_t now) {
    ++clicks_;
    if (options_.shotAfterMs && playedHere_ + 1 == options_.spins) shotAt_ = now + options_.shotAfterMs;
    if (options_.keys) {
      typeKey(display, qSh::qKbdEvent::vkSpace, ' ');
      if (options_.hurryMs) hurryAt_ = now + options_.hurryMs;
      if (!options_.pickKeys.empty()) pickAt_ = now + options_.pauseMs * 3 / 4;
      return;
    }
    qSh::qRect<short> bounds = display.getBounds();
    display.moveMouse(qSh::qPoint<short>(short(bounds.width() / 2), short(bounds.height() / 2)));
    display.pressButton(qSh::qMouseEvent::leftDown);
    display.pressButton(qSh::qMouseEvent::leftUp);
  }

  static void typeKey(qSh::headlessDisplay& display, int key, char character) {
    char const text[] = {character, 0};
    auto virtualKey = qSh::qKbdEvent::qVirtkey(key);
    display.typeKey(true, virtualKey, text);
    display.typeKey(false, virtualKey, text);
  }

  void typePickKeys(qSh::headlessDisplay& display) const {
    for (char key : options_.pickKeys) {
      bool digit = key >= '0' && key <= '9';
      typeKey(display, digit ? qSh::qKbdEvent::vk0 + (key - '0') : qSh::qKbdEvent::vkA + (key - 'A'), key);
    }
  }

  // Without a machine to resume, the session opens the machine lobby: the
  // host goes to the machine list (the lobby's "Machines" button), shows
  // the favourites and presses Return there, which plays the machine selected in the list
  // with the coins and bankroll the server keeps for the player.
  void chooseMachine(qSh::headlessDisplay& display, uint32_t now) {
    if (now == kChoiceStartMs) {
      click(display, qSh::qPoint<short>(79, 568));
    } else if (now == kChoiceStartMs + kChoicePauseMs) {
      // The list's Favourites button: the host's machine is the only one.
      click(display, qSh::qPoint<short>(308, 448));
    } else if (now == kChoiceStartMs + 2 * kChoicePauseMs) {
      display.typeKey(true, qSh::qKbdEvent::vkReturn, "\r");
      display.typeKey(false, qSh::qKbdEvent::vkReturn, "\r");
    }
  }

  // The display's picture when a shot was asked for; false when it cannot be written.
  bool writeShot(qSh::headlessDisplay const* display) const {
    if (options_.shot.empty()) return true;
    bool written = display && display->frame() && kestovar::writePNG(*display->frame(), options_.shot.c_str());
    if (!written) std::fprintf(stderr, "gamehost: cannot write the picture %s\n", options_.shot.c_str());
    return written;
  }

  static void click(qSh::headlessDisplay& display, qSh::qPoint<short> at) {
    display.moveMouse(at);
    display.pressButton(qSh::qMouseEvent::leftDown);
    display.pressButton(qSh::qMouseEvent::leftUp);
  }

  bool machineShown() const {
    char const* title = qSh::qApp::display ? qSh::qApp::display->getTitle() : nullptr;
    return title && std::strstr(title, " [ ");
  }

  int finish(bool done) {
    char const* title = qSh::qApp::display ? qSh::qApp::display->getTitle() : "";
    std::printf("window title: %s\nclicks: %d\nspins: %d\n", title ? title : "", clicks_, played_);
    bool endedByGame = listener_.closed;
    if (!endedByGame) delete client_;  // the lobby ends the game
    char const* why = quitRequested          ? " (the game asked to quit)"
                      : orderlyStop::asked() ? " (the operator asked to stop)"
                                             : "";
    std::printf("session ended by %s%s\n", endedByGame ? "the game" : "the host", why);
    return done && !endedByGame ? 0 : 1;
  }

  Options const& options_;
  uint32_t timeLimitMs_;
  std::optional<bool> shot_;  // the picture, once taken: whether it was written
  gameInfo& info_;
  HostListener& listener_;
  GameEntryPointFn entry_;
  LobbySeat seat_;
  gameClient* client_ = nullptr;
  ClientLogWatch log_{logSize()};
  std::vector<uint32_t> toPlay_;  // the machines not yet on screen
  uint32_t current_ = 0;          // the machine on screen
  bool playing_ = false;          // it is one of the machines to play
  bool wentRound_ = false;        // NEXT came back to a machine played already
  int clicks_ = 0;      // presses for a spin
  int played_ = 0;      // presses that started one
  int playedHere_ = 0;  // of them, on the machine on screen
  int checkedHere_ = 0;  // its plays the script checked against the server
  bool scriptChecks_ = false;  // the machine scripts check their plays
  bool pressOutstanding_ = false;
  bool firstKeysTyped_ = false;
  uint32_t nextPress_ = 0;
  uint32_t shownAt_ = 0;
  uint32_t hurryAt_ = 0;  // when the host presses Space to stop the reels; 0 for never
  uint32_t pickAt_ = 0;   // when the host types the pick keys; 0 for never
  uint32_t shotAt_ = 0;   // when the host takes the picture during the last play; 0 for never
};

// One session: the game module loaded by name, the player seated with
// the request key, the game played, the module cleaned up and released as
// a lobby does. The exit status.
int playSession(Options const& options, uint32_t timeLimitMs, qSh::qModule* wirlo, uint32_t requestKey) {
  qSh::qModule* game = qSh::qModule::load("reelface");
  auto entry = game ? reinterpret_cast<GameEntryPointFn>(game->getEntryPoint(gameEntryPointName)) : nullptr;
  auto cleanup = game ? reinterpret_cast<GameCleanupEntryFn>(game->getEntryPoint(gameCleanupEntryName)) : nullptr;
  int status = 1;
  // The title names the machine once its screen stands; a new session starts without one.
  qSh::qApp::display->setTitle("gamehost");
  if (!entry || !cleanup) {
    std::fprintf(stderr, "gamehost: the game module cannot be loaded\n");
  } else {
    gameInfo info;
    info.netModule = wirlo;
    info.userName = options.name.c_str();
    info.password = kConnectionPassword;
    info.serverName = options.server.c_str();
    info.gameModule = game;
    info.requestQuit = &requestQuit;
    HostListener listener;
    Host session(options, timeLimitMs, info, listener, entry, requestKey);
    status = session.run();
    cleanup();
  }
  if (game) game->release();
  return status;
}

int host(Options const& options) {
  qSh::qApp::internalInitQShell();
  qSh::qModule* program = qSh::qModule::createForProgram();
  qSh::qApp::app->internalSetAppModule(program, false);
  qSh::qApp::display->setAppCaps(qSh::qDisplay::rez800x600 | qSh::qDisplay::rez1024x768);
  qSh::qApp::display->setPreferredMode(qSh::qDisplay::windowed);
  qSh::qApp::display->setPreferredRez(qSh::qDisplay::rez800x600);
  qSh::qApp::display->openDisplay();
  // Nobody listens to a headless session: its sounds play on, unkept.
  if (options.headless) qSh::headlessIFace::running().keepMixedSound(false);
  // The client reports its session in the application's log, which the host prints.
  qSh::qApp::app->enableLogging(true);

  int status = 1;
  qSh::qModule* wirlo = qSh::qModule::load("wirlo");
  auto netCleanup = wirlo ? reinterpret_cast<void (*)()>(wirlo->getEntryPoint("Cleanup")) : nullptr;
  if (!netCleanup) {
    std::fprintf(stderr, "gamehost: the networking library cannot be loaded\n");
  } else if (options.machines.empty() || installMachines(options)) {
    status = 0;
    for (int session = 1; session <= options.sessions && !orderlyStop::asked(); ++session) {
      std::printf("session %d\n", session);
      std::uintmax_t logStart = logSize();
      // A first session cut short on purpose is not a failure of the run.
      bool cutShort = session == 1 && options.firstLimitMs != 0;
      uint32_t limitMs = cutShort ? options.firstLimitMs : options.timeLimitMs;
      int played = playSession(options, limitMs, wirlo, uint32_t(session));
      // Nor is a session the operator stopped.
      if (!cutShort && !orderlyStop::asked()) status |= played;
      printClientLog(logStart);
    }
    netCleanup();
  }
  if (wirlo) wirlo->release();
  qSh::qApp::app->internalTerminate();
  program->release();
  qSh::qApp::internalTermQShell();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (toolUsage::asksForHelp(argc, argv)) return toolUsage::showHelp(kUsage);
  Options options;
  if (std::string why = parse(argc, argv, options); !why.empty()) {
    std::fprintf(stderr, "gamehost: %s\n", why.c_str());
    return toolUsage::refuse(kUsage);
  }
  // In a window the platform takes the ending signals as the window's close request.
  if (options.headless) {
    qSh::headlessIFace::choose();
    orderlyStop::takeEndingSignals();
  }
  if (options.userRoot) ::setenv("KESTOVAR_USER_ROOT", options.userRoot, 1);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  try {
    return host(options);
  } catch (qSh::qError const& error) {
    std::fprintf(stderr, "gamehost: %s\n", error.errorText("", false, false).c_str());
  }
  return 1;
}
