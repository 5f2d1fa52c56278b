// The command line as the player (or a launcher) writes it, and what the
// parse leaves behind.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "commandLine.h"
#include "lobby_fixture.h"

namespace command_line_test {

using namespace lobbyClientNS;

namespace {

// Both passes fill the same record, scanEarlySwitches first, so a test sees their combined result
// and cannot tell which pass set a field.
commandLineValues parsed(std::string const& text) {
  commandLineValues values;
  scanEarlySwitches(text, values);
  parseSwitches(text, values);
  return values;
}

// Only game may be null. The two other texts are compared with strings, so a row with none must
// give "". The online flag counts only in rows where login is true.
struct switchCase {
  char const* line;
  char const* userName;
  char const* password;
  char const* game;  // null: none stored
  bool login, online;
};

TEST(CommandLine, SwitchesTable) {
  switchCase const cases[] = {
      {"/u=ann /p=secret /o", "ann", "secret", nullptr, true, true},
      {"/u=ann /p=secret /s", "ann", "secret", nullptr, true, false},
      {"/o /u=ann /s /o", "ann", "", nullptr, true, true},         // the later of /o and /s wins
      {"/u=ann /p=secret", "ann", "secret", nullptr, false, false},  // no /o or /s: the dialog asks
      {"/U=ann /O", "ann", "", nullptr, false, false},                // /O is no switch
      {"/P=pw /u=\"ann lee\" /s", "ann lee", "pw", nullptr, true, false},
      {"/u=a\"n\"n /s", "ann", "", nullptr, true, false},            // quotes are not kept
      {"/g=Poker /G=Keno", "", "", "Poker", false, false},           // the first game named is kept
      {"junk /u=ann /s", "ann", "", nullptr, true, false},            // parsing starts at the first '/'
      {"/u=ann x /s", "ann", "", nullptr, false, false},              // a word that is no switch ends it
      {"/s /u=", "", "", nullptr, false, false},                       // no user name, no login
  };
  for (switchCase const& c : cases) {
    SCOPED_TRACE(c.line);
    commandLineValues v = parsed(c.line);
    EXPECT_EQ(v.userName, c.userName);
    EXPECT_EQ(v.password, c.password);
    // Presence is compared first, so a game stored where none is expected fails here. The guard
    // below then keeps an empty optional from being read.
    EXPECT_EQ(v.gameName.has_value(), c.game != nullptr);
    if (c.game && v.gameName) {
      EXPECT_EQ(*v.gameName, c.game);
    }
    // This has to be an ASSERT because the lines below read through login. A mismatch ends the
    // whole test, and the rows after it do not run.
    ASSERT_EQ(v.login != nullptr, c.login);
    if (c.login) {
      EXPECT_EQ(v.login->userName, c.userName);
      EXPECT_EQ(v.login->online, c.online);
    }
  }
}

// Each value is longer than its limit, and the excess must be dropped rather than read as a new
// word: a word that is no switch ends the parse, and the switches after it would be lost.
TEST(CommandLine, ValueLimits) {
  std::string longName(200, 'n');
  commandLineValues v = parsed("/u=" + longName + " /p=" + std::string(100, 'p') + " /g=" + std::string(80, 'g') +
                               " /k=" + std::string(400, 'k'));
  EXPECT_EQ(v.userName.size(), 127u);
  EXPECT_EQ(v.password.size(), 63u);
  EXPECT_EQ(v.gameName->size(), 63u);
  EXPECT_EQ(v.loginTextK.size(), 299u);
}

// Every row checks all five fields, so a switch that also sets a neighbour's field fails. The word
// aim matches in either case and with letters after it, while q counts only in lower case.
TEST(CommandLine, ModeSwitches) {
  struct modeCase {
    char const* line;
    bool aim, aol, mce, quiet;
    char const* textM;
  } const cases[] = {
      {"/aim", true, false, false, false, ""},
      {"/AIMx", true, false, false, false, ""},
      {"/aol /aim", false, true, false, false, ""},  // AOL mode keeps instant-messenger mode off
      {"/aim /aol", false, true, false, false, ""},
      {"/mce", false, false, true, false, ""},
      {"/m=ce", false, false, false, false, "ce"},  // m followed by '=' is the text
      {"/Mce /m=hi", false, false, true, false, "hi"},
      {"/q", false, false, false, true, ""},
      {"/Q", false, false, false, false, ""},
  };
  for (modeCase const& c : cases) {
    SCOPED_TRACE(c.line);
    commandLineValues v = parsed(c.line);
    EXPECT_EQ(v.instantMessenger, c.aim);
    EXPECT_EQ(v.aol, c.aol);
    EXPECT_EQ(v.mediaCenter, c.mce);
    EXPECT_EQ(v.quiet, c.quiet);
    EXPECT_EQ(v.loginTextM, c.textM);
  }
}

TEST(CommandLine, AolModeCopiesTheLogin) {
  commandLineValues v = parsed("/aol /u=ann /p=pw");
  EXPECT_EQ(v.aolUserName, "ann");
  EXPECT_EQ(v.aolPassword, "pw");
}

// The window moves only when both coordinates are given and neither is below -100: -100 itself
// passes, -101 does not.
TEST(CommandLine, WindowPositionLimits) {
  struct placeCase {
    char const* line;
    bool moves;
  } const cases[] = {
      {"/x=-150 /y=20", false}, {"/x=-100 /y=-100", true}, {"/x=10", false}, {"/X=5 /Y=7", true},
      {"/x=5 /y=-101", false},
  };
  for (placeCase const& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(parsed(c.line).movesWindow(), c.moves);
  }
}

// The text's last character, when it is no letter, is the marker that becomes a tab: "a|b|" ends
// in '|', so both bars turn, while "a|bc" ends in 'c' and keeps its bar. The 0xEA literal is split
// in two because the hex escape would otherwise take in the "cd" after it.
TEST(CommandLine, ReservationTabs) {
  struct tabCase {
    std::string line, reservation;
  } const cases[] = {
      {"/r=a|b|", "a\tb\t"},
      {"/r=ab\xEA" "cd", "ab\tcd"},  // ends in a letter: the byte 0xEA is the marker
      {"/r=a|bc", "a|bc"},
      {"/r=\"a b\"", "a b"},
      {"/r=", ""},
  };
  for (tabCase const& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(parsed(c.line).reservation, c.reservation);
  }
}

TEST(CommandLine, HostAndPort) {
  commandLineValues v = parsed("/v=lobby.example /t=9001");
  EXPECT_EQ(v.lobbyHost, "lobby.example");
  EXPECT_TRUE(v.hostGiven);
  EXPECT_EQ(v.lobbyPort, "9001");
  EXPECT_TRUE(v.portGiven);
  // A line without /v leaves the flag false, which tells a host the player gave from one that was
  // not given.
  EXPECT_FALSE(parsed("/u=x").hostGiven);
}

TEST(CommandLine, JoinedArgumentsQuoteBlanks) {
  char const* argv[] = {"lobby", "/u=ann lee", "/s", "/r=a\tb|"};
  // The program's name in argv[0] is left out. A switch's quotes open after its '=', a plain word
  // is quoted whole, and a tab counts as a blank.
  std::string line = joinArguments(4, argv);
  EXPECT_EQ(line, "/u=\"ann lee\" /s /r=\"a\tb|\"");
  char const* file[] = {"lobby", "my args.txt"};
  EXPECT_EQ(joinArguments(2, file), "\"my args.txt\"");
  commandLineValues v = parsed(line);
  EXPECT_EQ(v.userName, "ann lee");
  // The tab survives the quoting, and the closing '|' is then the marker, so it becomes the second
  // tab.
  EXPECT_EQ(v.reservation, "a\tb\t");
  EXPECT_EQ(joinArguments(1, argv), "");
}

class ArgumentFileTest : public LobbyAppTest {};

TEST_F(ArgumentFileTest, NamesAndFiles) {
  std::filesystem::create_directories(prefsFolder());
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before anything is expanded. Its line breaks come back as single blanks, with none at the end.
  std::ofstream(prefsFolder() / "args.txt") << "/u=ann\n/s\n";
  std::ofstream(prefsFolder() / "my args.txt") << "/u=bob /o\n";
  struct fileCase {
    std::string argument;
    std::optional<std::string> expanded;
  } const cases[] = {
      {"args.txt", "/u=ann /s"},
      {"  \"my args.txt\" ignored", "/u=bob /o"},
      {"/u=ann", std::nullopt},                                   // a switch is never a file
      {(prefsFolder() / "args.txt").string(), std::nullopt},      // nor an absolute path
      {"\"" + (prefsFolder() / "args.txt").string() + "\"", std::nullopt},
      {"missing.txt /s", std::nullopt},
  };
  for (fileCase const& c : cases) {
    SCOPED_TRACE(c.argument);
    // An empty result means the argument names no file to expand. Blanks before a name are
    // skipped, and in the quoted row the text after the closing quote is dropped.
    EXPECT_EQ(expandArgumentFile(c.argument), c.expanded);
  }
}

}  // namespace

}  // namespace command_line_test
