#pragma once
// The lobby's start parameters. The whole command line arrives as one
// string (the program's arguments joined, those holding blanks in double
// quotes), may name an argument file whose lines replace it, and is parsed
// once: an early scan for the game name and the quiet switch, then the
// full parse of every switch.
//
//   /u=NAME /p=PASSWORD /g=GAME /x=N /y=N /r=RESERVATION /v=HOST /t=PORT
//   /k=TEXT /m=TEXT /aim /aol /mce /o /s /q
//
// A value may hold blanks inside double quotes; the quotes are not kept.

#include <memory>
#include <optional>
#include <string>

namespace lobbyClientNS {

// A login asked for on the command line: a user name with /o or /s.
struct commandLineLogin {
  std::string userName;
  std::string password;
  bool online = false;
};

// What the parse leaves behind.
struct commandLineValues {
  static constexpr int kNoPosition = -10000;

  std::string userName;                 // /u=, at most 127 characters
  std::string password;                 // /p=, at most 63 characters
  std::optional<std::string> gameName;  // /g=, at most 63; the first one found is kept
  int windowX = kNoPosition, windowY = kNoPosition;
  std::string reservation;  // /r=, TABs already converted
  std::string lobbyHost;    // /v=
  bool hostGiven = false;
  std::string lobbyPort;  // /t=
  bool portGiven = false;
  std::string loginTextK, loginTextM;  // /k= and /m=
  bool instantMessenger = false;        // /aim
  bool aol = false;                     // /aol
  std::string aolUserName, aolPassword;
  bool mediaCenter = false;  // /mce
  bool quiet = false;        // /q
  std::unique_ptr<commandLineLogin> login;

  // The window is moved only when both coordinates are at least -100.
  bool movesWindow() const { return windowX >= -100 && windowY >= -100; }
};

// Joins the program's arguments (after the program name) into one command
// line. An argument holding a blank is put in double quotes: a switch's
// value after its '=', anything else whole.
std::string joinArguments(int argc, char const* const* argv);

// The lines of the argument file the text names, joined with single
// spaces, or nothing when it names none or the file does not open. A text
// starting with '/' names no file, and neither does an absolute path in
// quotes: only a file relative to the search path is an argument file.
std::optional<std::string> expandArgumentFile(std::string const& argument);

// Reads a value from `position`: characters up to the first one below '!'
// outside double quotes, the quotes toggling and not kept, at most size - 1
// of them stored; then skips the characters below '!' that follow. Returns
// the position after them.
std::size_t readToken(std::string const& source, std::size_t position, std::string& value, std::size_t size);

// The early scan: /g= (game name) and /q (quiet) anywhere after the first '/'.
void scanEarlySwitches(std::string const& text, commandLineValues& values);

// The full parse, switch after switch from the first '/'.
void parseSwitches(std::string const& text, commandLineValues& values);

// Every marker byte of a reservation text becomes a TAB: the marker is its
// last character, or the byte 0xEA when that is a letter or digit.
void convertReservationTabs(std::string& reservation);

}  // namespace lobbyClientNS
