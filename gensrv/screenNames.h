#pragma once
// How names behave on a server: the listening name a server resolves
// through the preferences, the screen-name form on which every look-up of a
// user by name rests, and the names of guests.

#include <string>
#include <string_view>

namespace VurozirIvo {

class userList;
class userQueue;

// The preference value of section "Name" under the name, or the name itself.
std::string resolveServerName(std::string const& name);

// Lower case; with spacesIgnored, spaces left out as well.
std::string normalizeScreenName(std::string_view text, bool spacesIgnored);

// The screen-name option of "screennames.pref" (section and key
// "screennames"); false when the file cannot be read.
bool readScreenNameOption();

// A name as a person reads it: lower case, spaces left out. Guest names
// ("guest" and digits, or "Guest~" and a number) that read alike are one
// name to the players, whether or not spaces count in the look-ups.
std::string readingOf(std::string_view name);
bool readsAsGuestName(std::string_view reading);

// Whether the list holds a user whose name reads as the guest name `name`
// does (readingOf), among those `counts` accepts (every user when null).
// False for a name that does not read as a guest name. While spaces count
// in the look-ups this walks the list, which only logins do.
bool guestNameReadsAsPresent(userList& users, std::string const& name, bool (*counts)(userQueue const&));

// Keeps a free requested name of the form "guest" followed by digits and
// spaces, or invents "Guest~N" with the list's guest counter. A name is
// free when no user has it, nor a name that reads the same. False (and a
// log line) when ten invented names are all taken.
bool makeGuestName(userList& users, std::string const& requested, std::string& name);

}  // namespace VurozirIvo
