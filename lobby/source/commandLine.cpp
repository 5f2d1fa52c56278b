/*
 * Turns the program's arguments into one text and that text into a commandLineValues record. The
 * early scan visits every '/' in the text, while the full parse moves by the position readToken
 * returns, from one switch to the next. The record carries results between the two: a game name
 * stored by the first call is kept when the second offers its own.
 */
#include "commandLine.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "qError.h"
#include "qFile.h"

namespace lobbyClientNS {

namespace {

// An argument file is the player's own, but a runaway one still must not
// fill memory: what lies beyond this is not read.
constexpr std::size_t kArgumentFileLimit = 64 * 1024;

// Sizes count one place more than is stored: readToken keeps at most size - 1 characters, so 128
// allows 127.
constexpr std::size_t kUserNameSize = 128, kPasswordSize = 64, kShortValueSize = 64, kReservationSize = 256,
                      kLoginTextSize = 300;
constexpr unsigned char kReservationMarker = 0xEA;

// Without the cast, bytes from 0x80 up would count as blank where char is signed.
bool blank(char c) { return static_cast<unsigned char>(c) < '!'; }

// Past the end this gives '\0', which matches no switch letter, '=' or '/', so callers look ahead
// without checking the length.
char at(std::string const& text, std::size_t position) { return position < text.size() ? text[position] : '\0'; }

bool lower(char c, char letter) { return std::tolower(static_cast<unsigned char>(c)) == letter; }

// The three letters of a word switch, in any case.
bool wordAt(std::string const& text, std::size_t position, char const* word) {
  // Compares only the start of a word, so "/aimx" counts as "/aim".
  for (std::size_t i = 0; word[i]; ++i)
    if (!lower(at(text, position + i), word[i])) return false;
  return true;
}

void storeGameName(commandLineValues& values, std::string const& name) {
  if (!name.empty() && !values.gameName) values.gameName = name;
}

}  // namespace

std::string joinArguments(int argc, char const* const* argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (!line.empty()) line += ' ';
    bool quote = std::any_of(argument.begin(), argument.end(), blank);
    // A switch's value is quoted after its '=', where the parse reads it;
    // anything else (an argument file's name) is quoted whole.
    std::size_t equals = argument.find('=');
    // front() is valid because quote is true only for a non-empty argument. With "/g=My Game" from
    // is 3, giving /g="My Game"; with "my args.txt" it is 0.
    std::size_t from = quote && argument.front() == '/' && equals != std::string::npos ? equals + 1 : 0;
    line += quote ? argument.substr(0, from) + '"' + argument.substr(from) + '"' : argument;
  }
  return line;
}

std::optional<std::string> expandArgumentFile(std::string const& argument) {
  std::size_t start = 0;
  while (start < argument.size() && blank(argument[start])) ++start;
  if (start >= argument.size() || argument[start] == '/') return std::nullopt;
  std::string name;
  if (argument[start] == '"') {
    // If the opening quote is the only one, rfind finds it again, close equals start, and the rest
    // of the text is the name.
    std::size_t close = argument.rfind('"');
    name = close > start ? argument.substr(start + 1, close - start - 1) : argument.substr(start + 1);
  } else {
    name = argument.substr(start);
  }
  // The test above sees only the first character, so an absolute path behind a quote is caught
  // here.
  if (name.empty() || name.front() == '/') return std::nullopt;
  // A qError while reading also ends in nothing; lines already joined are dropped.
  try {
    qSh::qInputFile file(name.c_str(), false);
    std::string joined;
    while (!file.atEOF() && joined.size() < kArgumentFileLimit) {
      std::string line = file.readLine();
      if (line.empty()) continue;
      if (!joined.empty()) joined += ' ';
      joined += line;
    }
    return joined;
  } catch (qSh::qError const&) {
    return std::nullopt;
  }
}

std::size_t readToken(std::string const& source, std::size_t position, std::string& value, std::size_t size) {
  value.clear();
  bool quoted = false;
  for (; position < source.size(); ++position) {
    char c = source[position];
    if (c == '"') {
      quoted = !quoted;
      continue;
    }
    if (!quoted && blank(c)) break;
    // Characters beyond the size are dropped but still consumed, so the returned position is right
    // even for a cut value. From 0, "My Game" in quotes followed by " /q" stores My Game and
    // returns 10, the place of the '/'.
    if (value.size() + 1 < size) value += c;
  }
  while (position < source.size() && blank(source[position])) ++position;
  return position;
}

void convertReservationTabs(std::string& reservation) {
  if (reservation.empty()) return;
  unsigned char last = static_cast<unsigned char>(reservation.back());
  // A text ending in '|' uses that as its marker, so "a|b|" becomes a, TAB, b, TAB.
  unsigned char marker = std::isalnum(last) ? kReservationMarker : last;
  for (char& c : reservation)
    if (static_cast<unsigned char>(c) == marker) c = '\t';
}

void scanEarlySwitches(std::string const& text, commandLineValues& values) {
  for (std::size_t slash = text.find('/'); slash != std::string::npos; slash = text.find('/', slash + 1)) {
    char letter = at(text, slash + 1);
    if (lower(letter, 'g') && at(text, slash + 2) == '=') {
      std::string name;
      readToken(text, slash + 3, name, kShortValueSize);
      storeGameName(values, name);
    } else if (letter == 'q') {
      values.quiet = true;
    }
  }
}

void parseSwitches(std::string const& text, commandLineValues& values) {
  // Only these two fields are reset; what the early scan stored stays.
  values.reservation.clear();
  values.mediaCenter = false;
  std::string gameName;
  bool loginAsked = false, online = false;

  // The value switches: letter, destination and size.
  struct valueSwitch {
    char letter;
    std::string commandLineValues::*value;
    std::size_t size;
  };
  static valueSwitch const kValueSwitches[] = {
      {'u', &commandLineValues::userName, kUserNameSize},   {'p', &commandLineValues::password, kPasswordSize},
      {'r', &commandLineValues::reservation, kReservationSize}, {'v', &commandLineValues::lobbyHost, kShortValueSize},
      {'t', &commandLineValues::lobbyPort, kShortValueSize}, {'k', &commandLineValues::loginTextK, kLoginTextSize},
      {'m', &commandLineValues::loginTextM, kLoginTextSize},
  };

  std::size_t position = text.find('/');
  // The parse ends at the first token that does not start with '/': in "/q word /o" the /o is not
  // reached.
  while (position != std::string::npos && at(text, position) == '/') {
    std::size_t letterAt = position + 1;
    char letter = at(text, letterAt);
    bool hasValue = at(text, letterAt + 1) == '=';
    std::size_t valueAt = letterAt + 2;
    std::string word;

    valueSwitch const* chosen = nullptr;
    for (valueSwitch const& s : kValueSwitches)
      if (hasValue && lower(letter, s.letter)) chosen = &s;

    if (chosen) {
      position = readToken(text, valueAt, values.*(chosen->value), chosen->size);
      if (chosen->letter == 'r') convertReservationTabs(values.reservation);
      if (chosen->letter == 'v') values.hostGiven = true;
      if (chosen->letter == 't') values.portGiven = true;
    } else if (hasValue && lower(letter, 'g')) {
      position = readToken(text, valueAt, gameName, kShortValueSize);
    } else if (hasValue && (lower(letter, 'x') || lower(letter, 'y'))) {
      // atoi gives 0 for text without a number, so "/x=" sets 0, which movesWindow accepts, unlike
      // kNoPosition.
      position = readToken(text, valueAt, word, kShortValueSize);
      (lower(letter, 'x') ? values.windowX : values.windowY) = std::atoi(word.c_str());
    } else {
      // A word switch; its word is read and dropped like any unknown one.
      position = readToken(text, letterAt, word, kShortValueSize);
      if (wordAt(text, letterAt, "aim")) {
        // /aol wins over /aim in either order: it blocks a later one here and clears an earlier
        // one below.
        if (!values.aol) values.instantMessenger = true;
      } else if (wordAt(text, letterAt, "aol")) {
        values.aol = true;
        values.instantMessenger = false;
      } else if (wordAt(text, letterAt, "mce")) {
        values.mediaCenter = true;
      } else if (letter == 'o' || letter == 's') {
        loginAsked = true;
        // With both /o and /s given, the last one decides.
        online = letter == 'o';
      } else if (letter == 'q') {
        values.quiet = true;
      }
    }
  }

  // Copied after the loop, since /u= and /p= may follow /aol.
  if (values.aol) {
    values.aolUserName = values.userName;
    values.aolPassword = values.password;
  }
  if (!values.userName.empty() && loginAsked)
    values.login.reset(new commandLineLogin{values.userName, values.password, online});
  storeGameName(values, gameName);
}

}  // namespace lobbyClientNS
