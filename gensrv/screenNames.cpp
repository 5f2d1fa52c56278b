#include "screenNames.h"

#include <cctype>
#include <strings.h>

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

bool makeGuestName(userList& users, std::string const& requested, std::string& name) {
  if (isKeepableGuestName(requested) && !users.findUserByName(requested)) {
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
    // An invented name is one nobody has under any key: a guest who asked
    // for no name in particular is not refused as a duplicate.
    if (!users.findUser(candidate, nullptr)) {
      name = candidate;
      return true;
    }
  }
}

}  // namespace VurozirIvo
