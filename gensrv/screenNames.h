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

// Keeps a requested name of the form "guest" followed by digits and spaces
// that findUserByName does not find, or invents "Guest~N" with the list's
// guest counter, skipping names any user has. False (and a log line) when
// ten invented names are all taken. Whether the name is free for a login
// is the login's duplicate check.
bool makeGuestName(userList& users, std::string const& requested, std::string& name);

}  // namespace VurozirIvo
