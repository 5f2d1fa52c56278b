// Guest names and screen names.

#include <gtest/gtest.h>

#include <string>

#include "screenNames.h"
#include "serverLists.h"

namespace screen_names_test {

using namespace VurozirIvo;

TEST(ScreenNames, LowerCaseAndSpacesByOption) {
  struct Case {
    const char* name;
    bool spacesIgnored;
    const char* normalised;
  } cases[] = {
      {"Big Al", true, "bigal"}, {"Big Al", false, "big al"}, {"BIGAL", false, "bigal"}, {"", true, ""},
  };
  for (Case const& c : cases) EXPECT_EQ(normalizeScreenName(c.name, c.spacesIgnored), c.normalised) << c.name;
}

TEST(GuestNames, RequestedGuestNamesAreKeptOnlyInTheirOwnForm) {
  struct Case {
    std::string requested;
    bool kept;
  } cases[] = {
      {"Guest 12", true}, {"GUEST7", true}, {"guest 1 2", true},          {"guest", false},
      {"guest x1", false}, {"guests", false}, {"Bob", false},             {"guest" + std::string(249, '1'), true},
      {"guest" + std::string(250, '1'), false},  // 255 characters
      {"guest\n7", false}, {"guest=7", false}, {"guest\t7", false}, {"guest\x01" "7", false}, {"guest 7 ", true},
  };
  for (Case const& c : cases) {
    userList users(false);
    std::string name;
    ASSERT_TRUE(makeGuestName(users, c.requested, name));
    if (c.kept)
      EXPECT_EQ(name, c.requested);
    else
      EXPECT_EQ(name, "Guest~2") << c.requested;
  }
}

TEST(GuestNames, InventedNamesSkipTakenOnesAndGiveUpAfterTen) {
  userList users(false);
  std::string name;
  users.add(std::make_unique<userQueue>("", nullptr, "guest12", 0, nullptr, "0"));
  ASSERT_TRUE(makeGuestName(users, "guest12", name));  // found by name: invented instead
  EXPECT_EQ(name, "Guest~2");
  // The look-up by name asks for the key "0": a user of another key keeps
  // no guest from asking for the name (the login then checks for a
  // duplicate), but has it taken for an invented one.
  users.add(std::make_unique<userQueue>("", nullptr, "guest 9", 0, nullptr, ""));
  ASSERT_TRUE(makeGuestName(users, "GUEST 9", name));
  EXPECT_EQ(name, "GUEST 9");
  users.add(std::make_unique<userQueue>("", nullptr, "Guest~3", 0, nullptr, ""));
  ASSERT_TRUE(makeGuestName(users, "", name));
  EXPECT_EQ(name, "Guest~4");

  for (int n = 5; n <= 14; ++n)
    users.add(std::make_unique<userQueue>("", nullptr, "Guest~" + std::to_string(n), 0, nullptr, "0"));
  EXPECT_FALSE(makeGuestName(users, "", name));  // 5 to 14 taken; 15 made but never tried
  ASSERT_TRUE(makeGuestName(users, "", name));
  EXPECT_EQ(name, "Guest~16");
}

TEST(GuestNames, TheCounterIsWrittenAsASignedNumberAndSkipsZero) {
  userList users(false);
  std::string name;
  users.guestCounter() = 2147483647u;
  ASSERT_TRUE(makeGuestName(users, "", name));
  EXPECT_EQ(name, "Guest~-2147483648");
  users.guestCounter() = 0xFFFFFFFFu;
  ASSERT_TRUE(makeGuestName(users, "", name));
  EXPECT_EQ(name, "Guest~1");
}

}  // namespace screen_names_test
