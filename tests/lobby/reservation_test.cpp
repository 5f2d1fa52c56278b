// Seat reservations kept for a login within the hour.

#include <gtest/gtest.h>

#include <ctime>

#include "lobby_fixture.h"
#include "reservations.h"

namespace reservation_test {

using namespace lobbyClientNS;

namespace {

// Reads the bytes unchanged, so the marker byte can be searched for. A file that cannot be opened
// gives an empty string, so a search for absent text holds whether the file was emptied or
// removed.
std::string fileText(std::filesystem::path const& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ReservationTest : public LobbyAppTest {
 protected:
  std::filesystem::path file() const { return prefsFolder() / "Lobby" / "reservations.pref"; }
  void writeSaved(long age) {
    std::filesystem::create_directories(file().parent_path());
    // The hex escape ends before the o, which is no hex digit, so one byte EA stands between the
    // words. The temporary stream closes with the statement, so the text is on disk before a test
    // loads it.
    std::ofstream(file(), std::ios::binary)
        << "[ann]\nreservation=seat\xEAone\ntime=" << long(std::time(nullptr)) - age << "\n";
  }
};

TEST_F(ReservationTest, TabsAreStoredAsMarkersAndReadBack) {
  saveReservation("seat\tone", "ann");
  forgetReservation("ann", false);  // stops the minute's saving only
  EXPECT_NE(fileText(file()).find("reservation=seat\xEAone"), std::string::npos) << fileText(file());
  EXPECT_EQ(loadReservation("ann"), "seat\tone");
  EXPECT_EQ(loadReservation("bob"), "");
  // With true the saved entry goes too, so neither the file nor the kept text offers it
  // afterwards.
  forgetReservation("ann", true);
  EXPECT_EQ(loadReservation("ann"), "");
  EXPECT_EQ(keptReservation(), "");
}

TEST_F(ReservationTest, OfferedForAnHour) {
  // The limit itself is excluded: one second short of the lifetime is still offered, exactly the
  // lifetime is not.
  writeSaved(kReservationLifetime - 1);
  EXPECT_EQ(loadReservation("ann"), "seat\tone");
  writeSaved(kReservationLifetime);
  EXPECT_EQ(loadReservation("ann"), "");
}

class ReservationLoginTest : public LobbyProgramTest {};

TEST_F(ReservationLoginTest, TheCommandLinesReservationIsSavedUntilTheLobbyEnds) {
  // Bars on the command line stand for tabs, the last one included: seat|one| is kept with two
  // tabs and saved with two markers.
  start("/u=guest8 /s /r=seat|one|");
  ASSERT_TRUE(runUntil(loggedIn));
  EXPECT_EQ(keptReservation(), "seat\tone\t");
  std::filesystem::path saved = prefsFolder() / "Lobby" / "reservations.pref";
  EXPECT_NE(fileText(saved).find("reservation=seat\xEAone\xEA"), std::string::npos) << fileText(saved);
  // The quit is only queued here; the next run handles it and returns false.
  qSh::qEvent::postEvent(new qSh::qSysEvent(qSh::qSysEvent::sysEventType(evQuit), nullptr));
  EXPECT_FALSE(run(10));
  EXPECT_EQ(keptReservation(), "");
  EXPECT_EQ(fileText(saved).find("seat"), std::string::npos) << fileText(saved);
}

}  // namespace

}  // namespace reservation_test
