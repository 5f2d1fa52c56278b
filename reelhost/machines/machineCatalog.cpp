/*
 * Joins a fixed order of ids, a table of id ranges and the title table into the catalogue rows,
 * and answers lookups by id or group name. The order list decides both which machines have a row
 * and where each row stands. For each id the first matching range gives the group and flags, and
 * the title table gives the text. The rows are built once, on the first request, and shared
 * afterwards; the other lookups scan their small tables on each call and do not need the rows.
 */
#include "machineCatalog.h"

namespace reelhostNS {

namespace {

// The array size is fixed by kCatalogRowCount, so an id too many does not compile, but an id too
// few leaves a 0 at the end, which would become a row of its own. Change the count together with
// the list.
constexpr uint32_t kCatalogOrder[kCatalogRowCount] = {
    8101, 8111, 8112, 8102, 8113, 8114, 8115, 8116, 8103, 8104, 8105, 8106, 8107, 8117, 8118, 8119,
    8108, 8109, 8120, 8110, 9001, 9002, 9003, 9004, 9005, 9006, 2046, 8007, 4017, 8003, 8016, 6007,
    3010, 3011, 7001, 3001, 4005, 4006, 2048, 4003, 8002, 3002, 8008, 8010, 8021, 8022, 3012, 8023,
    8024, 3013, 8025, 3014, 3015, 3016, 8015, 4013, 8011, 2045, 8017, 3017, 4019, 8026, 8027, 8014,
    4014, 8028, 4008, 8004, 4023, 2049, 4015, 3003, 3004, 8005, 4009, 4022, 4010, 3005, 8029, 5001,
    7002, 2050, 4024, 3006, 3018, 8009, 3019, 4016, 4018, 4011, 3020, 4020, 8013, 8001, 7003, 5002,
    4025, 4012, 8030, 3007, 3021, 4021, 3022, 8018, 4002, 4004, 3008, 8019, 4001, 3009, 2047, 3023,
    8006, 4007, 8020, 3024, 8012, 3025, 3031, 2031, 2020, 1001, 1002, 1003, 2004, 2001, 2003, 2005,
    3026, 2018, 2019, 1004, 2035, 2038, 2039, 2041, 2042, 3027, 3028, 2044, 3029, 3032, 2016, 2002,
    2036, 1005, 1006, 1007, 1008, 1009, 1010, 1011, 3033, 1012, 2012, 6002, 3034, 3035, 2014, 2030,
    1013, 1014, 1047, 1015, 1043, 2043, 2013, 2028, 2033, 1016, 1048, 2011, 2040, 1017, 1018, 2022,
    1019, 1020, 3036, 1021, 2007, 1044, 2010, 1022, 1023, 1024, 1025, 2008, 3037, 1026, 1027, 6004,
    6006, 3038, 3039, 3040, 2017, 3041, 1028, 1029, 1030, 3042, 2023, 1031, 1032, 1045, 2034, 2021,
    2015, 2006, 2032, 2024, 1033, 1034, 1035, 1036, 2025, 3043, 3044, 2009, 6003, 1037, 1038, 3045,
    6001, 3030, 1039, 1049, 1050, 2029, 2026, 1040, 1046, 3046, 2037, 1041, 1042, 6005, 2027,
};

// Group and flags by id range; the first range holding an id wins, so the
// exceptions stand before the ranges they cut into.
struct GroupRange {
  uint32_t first, last;
  const char* groupName;
  uint16_t flags;
};

// The single row for 8116 gives it 0x1E2F; placed after 8111 to 8120 it would never be reached and
// 8116 would get 0x7E2F. In the same way 3014 gets 0xCF here instead of the 0x4F of 3012 to 3021.
constexpr GroupRange kGroupRanges[] = {
    {1004, 1004, "reels1", 0x98},
    {1001, 1050, "reels1", 0x9F},
    {2035, 2035, "creels", 0x98},
    {2039, 2039, "creels", 0x98},
    {2001, 2044, "creels", 0x9F},
    {2045, 2050, "creels", 0x27},
    {3001, 3009, "reels3", 0x2F},
    {3010, 3011, "reels3", 0xCF},
    {3014, 3014, "reels3", 0xCF},
    {3019, 3020, "reels3", 0xCF},
    {3022, 3024, "reels3", 0xCF},
    {3012, 3021, "reels3", 0x4F},
    {3038, 3040, "reels3", 0x94},
    {3025, 3046, "reels3", 0x9F},
    {4001, 4025, "reels4", 0x2F},
    {5001, 5002, "reels5", 0x2F},
    {6007, 6007, "reels6", 0x2F},
    {6001, 6006, "reels6", 0x9F},
    {7001, 7001, "reels7", 0x01},
    {7002, 7003, "reels7", 0x400},
    {8001, 8005, "reels8", 0x2F},
    {8016, 8020, "reels8", 0x2F},
    {8006, 8030, "reels8", 0x7E2F},
    {8101, 8110, "VantrelSlots", 0x7E9F},
    {8116, 8116, "VantrelSlots", 0x1E2F},
    {8111, 8120, "VantrelSlots", 0x7E2F},
    {9001, 9006, "VantrelSlots", 0x7E2F},
};

// Scans in table order with both ends of a range included: 8018 stops at 8016 to 8020 with 0x2F
// and never gets to 8006 to 8030. The reference points into the static table, so it stays valid.
GroupRange const& rangeOf(uint32_t id) {
  for (GroupRange const& range : kGroupRanges)
    if (id >= range.first && id <= range.last) return range;
  return kGroupRanges[1];  // unreachable for catalogue ids
}

struct GroupWord {
  const char* groupName;
  const char* word;
};
constexpr GroupWord kGroupWords[] = {
    {"reels1", "Classic"}, {"creels", "Reels"},   {"reels3", "Lines"},   {"reels4", "Video"},       {"reels5", "Jackpot"},
    {"reels6", "Deluxe"},  {"reels7", "Feature"}, {"reels8", "Bonus"}, {"VantrelSlots", "Vantrel"},
};

std::vector<CatalogRow> buildCatalog() {
  std::vector<CatalogRow> rows;
  rows.reserve(kCatalogRowCount);
  for (uint32_t id : kCatalogOrder) {
    GroupRange const& range = rangeOf(id);
    // The values follow the field order of CatalogRow. Code and title are copies owned by the row,
    // while groupName still points at the literal in kGroupRanges. Id 8116 becomes code "N8116"
    // with title "Crystal Blast".
    rows.push_back({id, "N" + std::to_string(id), std::string(machineTitle(id)), range.flags, range.groupName});
  }
  return rows;
}

}  // namespace

std::vector<CatalogRow> const& machineCatalog() {
  // A function-local static is initialised by the first caller while concurrent callers wait, so
  // the rows are built once and the returned reference holds until the program ends.
  static const std::vector<CatalogRow> rows = buildCatalog();
  return rows;
}

// Compares ids one by one, so the title table may stand in any order. The view refers to a string
// literal and needs no copy to outlive the call.
std::string_view machineTitle(uint32_t machineId) {
  for (MachineTitle const& row : machineTitles())
    if (row.machineId == machineId) return row.title;
  return {};
}

std::string_view groupTitleWord(std::string_view groupName) {
  // The comparison is of characters, not of pointers, so a name read from elsewhere matches too;
  // it must be the whole name in the same case.
  for (GroupWord const& row : kGroupWords)
    if (groupName == row.groupName) return row.word;
  return {};
}

bool isKnownModelId(uint32_t id) {
  // These four ids have no catalogue row and no title, so they are accepted here before the list
  // is searched; 2051 is known although machineTitle gives an empty text for it.
  if (id >= 2051 && id <= 2054) return true;
  for (uint32_t catalogued : kCatalogOrder)
    if (catalogued == id) return true;
  return false;
}

}  // namespace reelhostNS
