#include "screenNames.h"

#include <cctype>
#include <strings.h>
#include <unordered_set>

#include "qApp.h"
#include "qIniFile.h"
#include "serverLists.h"
#include "serverLog.h"

namespace VurozirIvo {

namespace {

constexpr std::size_t kGuestPrefixLength = 5;  // "guest"
constexpr std::size_t kLongestKeptGuestName = 254;
constexpr int kGuestNameAttempts = 11;

// "guest" followed by at least one digit and nothing but digits and spaces.
bool isKeepableGuestName(std::string const& name) {
  if (name.size() < kGuestPrefixLength || strncasecmp(name.c_str(), "guest", kGuestPrefixLength) != 0) return false;
  int digits = 0;
  for (std::size_t i = kGuestPrefixLength; i < name.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (std::isdigit(c))
      ++digits;
    else if (c != ' ')
      return false;
  }
  return digits > 0 && name.size() <= kLongestKeptGuestName;
}

}  // namespace

std::string resolveServerName(std::string const& name) {
  if (!qSh::qApp::app) return name;
  const char* value = qSh::qApp::app->getProfileString("Name", name.c_str(), name.c_str());
  return value ? value : name;
}

std::string normalizeScreenName(std::string_view text, bool spacesIgnored) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (spacesIgnored && c == ' ') continue;
    out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  return out;
}

bool readScreenNameOption() {
  try {
    qSh::qIniFile file("screennames.pref");
    return file.getInt("screennames", "screennames", 0) != 0;
  } catch (...) {
    return false;
  }
}

std::string readingOf(std::string_view name) { return normalizeScreenName(name, true); }

bool readsAsGuestName(std::string_view reading) { return reading.starts_with("guest"); }

bool guestNameReadsAsPresent(userList& users, std::string const& name, bool (*counts)(userQueue const&)) {
  std::string reading = readingOf(name);
  if (!readsAsGuestName(reading)) return false;
  if (users.spacesIgnored()) {
    userQueue* found = users.findUser(name, nullptr);
    return found && (!counts || counts(*found));
  }
  bool present = false;
  users.forEachUser([&](userQueue* user) {
    present = present || ((!counts || counts(*user)) && readingOf(user->userName()) == reading);
  });
  return present;
}

// A guest name must be free under every key, and read like no present
// user's name: a user who registered a name of the guest form, or an
// earlier guest, keeps it ("guest 7" is not given while "Guest7" is
// present), and the guest gets an invented name instead of being refused
// as a duplicate.
bool makeGuestName(userList& users, std::string const& requested, std::string& name) {
  // While spaces count in the look-ups, the readings of the present guest
  // names, taken in one walk for every candidate.
  std::unordered_set<std::string> readings;
  if (!users.spacesIgnored())
    users.forEachUser([&](userQueue* user) {
      if (std::string reading = readingOf(user->userName()); readsAsGuestName(reading)) readings.insert(reading);
    });
  auto taken = [&](std::string const& candidate) {
    return users.findUser(candidate, nullptr) != nullptr || readings.contains(readingOf(candidate));
  };
  if (isKeepableGuestName(requested) && !taken(requested)) {
    name = requested;
    return true;
  }
  uint32_t& counter = users.guestCounter();
  for (int made = 1;; ++made) {
    if (++counter == 0) counter = 1;
    // Written as a signed number, as the counter always was.
    std::string candidate = "Guest~" + std::to_string(static_cast<int32_t>(counter));
    if (made == 2) serverLog("WARNING: Guest name creation failed once.");
    if (made == kGuestNameAttempts) {
      serverLog("ERROR: Guest add failed.");
      return false;
    }
    if (!taken(candidate)) {
      name = candidate;
      return true;
    }
  }
}

}  // namespace VurozirIvo
