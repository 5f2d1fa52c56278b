/*
 * Checks the table of machines offered to clients against fixed numbers: its size, order, ids,
 * group names, flags and titles. The tests only read the catalogue, the known-id check and the
 * title lookups, so they need no server, player or random seed and can run in any order. Adding or
 * removing a machine means changing the counts and id ranges here together.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <string_view>

#include "machineCatalog.h"

namespace machine_catalog_test {

using namespace reelhostNS;

TEST(MachineCatalog, HoldsEveryOfferedModelOnceInClientOrder) {
  std::vector<CatalogRow> const& rows = machineCatalog();
  // A fatal check, because the fixed index 121 and the calls to front and back below would read
  // out of bounds on a shorter table.
  ASSERT_EQ(rows.size(), 239u);
  EXPECT_EQ(rows.front().machineId, 8101u);
  EXPECT_EQ(rows[121].machineId, 1001u);
  EXPECT_EQ(rows.back().machineId, 2027u);

  std::set<uint32_t> ids;
  for (CatalogRow const& row : rows) {
    ids.insert(row.machineId);
    EXPECT_EQ(row.code, "N" + std::to_string(row.machineId));
    EXPECT_FALSE(row.title.empty());
  }
  // A repeated id would collapse in the set and leave fewer than 239.
  EXPECT_EQ(ids.size(), 239u);

  // The known ids are the catalogue plus 2051-2054, which a client reaches only by id.
  std::pair<uint32_t, uint32_t> idRanges[] = {{1001, 1050}, {2001, 2054}, {3001, 3046}, {4001, 4025},
                                             {5001, 5002}, {6001, 6007}, {7001, 7003}, {8001, 8030},
                                             {8101, 8120}, {9001, 9006}};
  int known = 0;
  for (auto [first, last] : idRanges)
    for (uint32_t id = first; id <= last; ++id) {
      EXPECT_TRUE(isKnownModelId(id)) << id;
      // Both sides are booleans: 2050 must be in the catalogue, while 2051 must be missing from it
      // although it is a known id.
      EXPECT_EQ(ids.count(id) == 1, id < 2051 || id > 2054) << id;
      ++known;
    }
  // The ranges add up to 239 catalogue ids plus the 4 outside it. As the set also holds 239, no
  // row can have an id outside these ranges.
  EXPECT_EQ(known, 243);
  // Mostly ids just past the edge of a range, such as 8031 and 8100 on either side of the gap
  // between 8030 and 8101.
  for (uint32_t id : {0u, 1000u, 1051u, 8031u, 8100u, 9007u, 9999u}) EXPECT_FALSE(isKnownModelId(id)) << id;
}

TEST(MachineCatalog, GroupsAndFlagsFollowTheIdRanges) {
  struct Expect { uint32_t id; const char* group; uint16_t flags; };
  Expect cases[] = {
      {1001, "reels1", 0x9F}, {1004, "reels1", 0x98}, {2035, "creels", 0x98}, {2044, "creels", 0x9F},
      {2046, "creels", 0x27}, {3009, "reels3", 0x2F}, {3014, "reels3", 0xCF}, {3015, "reels3", 0x4F},
      {3021, "reels3", 0x4F}, {3022, "reels3", 0xCF}, {3039, "reels3", 0x94}, {3046, "reels3", 0x9F},
      {4001, "reels4", 0x2F}, {5002, "reels5", 0x2F}, {6006, "reels6", 0x9F}, {6007, "reels6", 0x2F},
      {7001, "reels7", 0x01}, {7003, "reels7", 0x400}, {8005, "reels8", 0x2F}, {8006, "reels8", 0x7E2F},
      {8020, "reels8", 0x2F}, {8030, "reels8", 0x7E2F}, {8110, "VantrelSlots", 0x7E9F},
      {8116, "VantrelSlots", 0x1E2F}, {8120, "VantrelSlots", 0x7E2F}, {9006, "VantrelSlots", 0x7E2F},
  };
  for (Expect e : cases) {
    // Without this flag an id absent from the catalogue would pass, since no row would reach the
    // comparisons.
    bool found = false;
    for (CatalogRow const& row : machineCatalog()) {
      if (row.machineId != e.id) continue;
      found = true;
      EXPECT_STREQ(row.groupName, e.group) << e.id;
      EXPECT_EQ(row.flags, e.flags) << e.id;
    }
    EXPECT_TRUE(found) << e.id;
  }
}

// One title table names every machine wherever a player meets it: the
// catalogue sends its titles, and no two machines share one, so a machine
// seen in the walk or on a marquee is the one the machine list names.
TEST(MachineCatalog, EveryMachineHasATitleOfItsOwnFromTheTitleTable) {
  std::set<std::string> titles;
  std::set<uint32_t> titled;
  for (MachineTitle const& row : machineTitles()) {
    EXPECT_TRUE(titles.insert(row.title).second) << "two machines are called " << row.title;
    EXPECT_TRUE(titled.insert(row.machineId).second) << row.machineId << " has two titles";
    EXPECT_TRUE(isKnownModelId(row.machineId)) << row.machineId;
  }
  for (CatalogRow const& row : machineCatalog()) {
    EXPECT_FALSE(row.title.empty()) << row.machineId;
    EXPECT_EQ(row.title, machineTitle(row.machineId));
  }
  // The known-id check above would also accept a title for 2051; the equal counts rule out such an
  // extra.
  EXPECT_EQ(titled.size(), machineCatalog().size());
  EXPECT_EQ(machineTitle(2051), "");

  // The groups the lobby's games and the machine list's headings name.
  std::set<std::string_view> words;
  // The set keeps views, not copies, so the text behind each word has to outlive the loop.
  for (CatalogRow const& row : machineCatalog()) words.insert(groupTitleWord(row.groupName));
  EXPECT_EQ(words.size(), 9u);
  // An empty word would otherwise count as one of the nine.
  EXPECT_EQ(words.count(""), 0u);
  EXPECT_EQ(groupTitleWord("VantrelSlots"), "Vantrel");
}

}  // namespace machine_catalog_test
