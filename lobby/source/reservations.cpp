#include "reservations.h"

#include <algorithm>
#include <ctime>
#include <memory>

#include "programFiles.h"
#include "qError.h"
#include "qIniFile.h"
#include "qTimer.h"

namespace lobbyClientNS {

namespace {

// A preference file of the lobby's in its own folder.
std::string const kFile = std::string(programFiles::kLobbyFolder) + "/reservations.pref";
constexpr uint32_t kResaveMs = 60000;
constexpr char kTab = '\t', kStoredTab = '\xEA';

struct reservationState {
  std::string kept;
  std::string user;  // whom the minute's saving writes for
  bool keep = false;
  qSh::qTimer* resave = nullptr;
};
reservationState& state() {
  static reservationState s;
  return s;
}

uint32_t secondsNow() { return uint32_t(std::time(nullptr)); }

void write(std::string const& user, std::string const& text, uint32_t time) {
  try {
    qSh::qIniFile file(kFile.c_str());
    std::string stored = text;
    std::replace(stored.begin(), stored.end(), kTab, kStoredTab);
    file.setStr(user.c_str(), "reservation", stored.c_str());
    file.setInt(user.c_str(), "time", int(time));
  } catch (qSh::qError const&) {
    // A reservation that cannot be saved is offered only while this run lasts.
  }
}

// Saves the kept text once a minute under the user it was saved for: the
// lobby connection object of that user stops the saving when it goes.
class reservationStringTimer : public qSh::qTimer {
 public:
  reservationStringTimer() : qTimer(kResaveMs, true, nullptr) {}
  void timerPopped(uint32_t) override { write(state().user, state().kept, secondsNow()); }
};

}  // namespace

std::string& keptReservation() { return state().kept; }

void keepReservation(bool keep) { state().keep = keep; }

void saveReservation(std::string const& text, std::string const& user) {
  state().kept = text;
  state().user = user;
  write(user, text, secondsNow());
  if (!state().resave) state().resave = new reservationStringTimer();
}

std::string loadReservation(std::string const& user) {
  try {
    qSh::qIniFile file(kFile.c_str());
    uint32_t saved = uint32_t(file.getInt(user.c_str(), "time", 0));
    if (secondsNow() - saved >= kReservationLifetime) return {};
    char const* stored = file.getStr(user.c_str(), "reservation", "");
    std::string text = stored ? stored : "";
    std::replace(text.begin(), text.end(), kStoredTab, kTab);
    return text;
  } catch (qSh::qError const&) {
    return {};
  }
}

void forgetReservation(std::string const& user, bool erase) {
  reservationState& s = state();
  if (erase && !s.keep) {
    write(user, "", 0);
    s.kept.clear();
  }
  if (s.resave) {
    s.resave->cancel();
    s.resave = nullptr;
  }
}

}  // namespace lobbyClientNS
