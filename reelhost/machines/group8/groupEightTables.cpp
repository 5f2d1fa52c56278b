#include "groupEightTables.h"

namespace reelhostNS::groupEight {

namespace {

constexpr uint32_t kAny = kAnySymbol;

// A row of `count` of the mask from reel 1, any symbol after; its code is the
// count unless the row carries a code of the member's own.
constexpr CodedPayRow left(uint32_t mask, uint32_t count, uint32_t pay, uint32_t code = 0) {
  CodedPayRow row{{kAny, kAny, kAny, kAny, kAny}, pay, code == 0 ? count : code};
  for (uint32_t reel = 0; reel < count; ++reel) row.mask[reel] = mask;
  return row;
}

// Model 8021: 0x2 from reel 1 starts the staged picks, 0x4 on reel 1 with
// 0x8 on reel 5 the prize after the lines (its row pays nothing and ends the
// scan), 0x1 shows nothing.
constexpr CodedPayRow kPays8021[] = {
    left(0x2, 5, 0, 15),  left(0x2, 4, 0, 14),  left(0x2, 3, 0, 13),
    CodedPayRow{{0x4, kAny, kAny, kAny, 0x8}, 0, 1},
    left(0x800, 5, 1000), left(0x800, 4, 200),  left(0x800, 3, 50),
    left(0x400, 5, 750),  left(0x400, 4, 150),  left(0x400, 3, 40),
    left(0x200, 5, 500),  left(0x200, 4, 100),  left(0x200, 3, 30),
    left(0x100, 5, 400),  left(0x100, 4, 80),   left(0x100, 3, 25),
    left(0x80, 5, 300),   left(0x80, 4, 60),    left(0x80, 3, 20),
    left(0x40, 5, 250),   left(0x40, 4, 50),    left(0x40, 3, 15),
    left(0x20, 5, 200),   left(0x20, 4, 40),    left(0x20, 3, 10),
    left(0x10, 5, 150),   left(0x10, 4, 30),    left(0x10, 3, 5),
};

// Model 8023: 0x2000 is wild, 0x2 the scatter, 0x10000000 shows nothing.
constexpr uint32_t kWild8023 = 0x2000;
constexpr CodedPayRow kPays8023[] = {
    left(0x1000 | kWild8023, 5, 6666), left(0x1000 | kWild8023, 4, 500), left(0x1000 | kWild8023, 3, 50),
    left(0x800 | kWild8023, 5, 1000),  left(0x800 | kWild8023, 4, 200),  left(0x800 | kWild8023, 3, 40),
    left(0x400 | kWild8023, 5, 750),   left(0x400 | kWild8023, 4, 150),  left(0x400 | kWild8023, 3, 30),
    left(0x200 | kWild8023, 5, 500),   left(0x200 | kWild8023, 4, 100),  left(0x200 | kWild8023, 3, 25),
    left(0x100 | kWild8023, 5, 400),   left(0x100 | kWild8023, 4, 80),   left(0x100 | kWild8023, 3, 20),
    left(0x80 | kWild8023, 5, 300),    left(0x80 | kWild8023, 4, 60),    left(0x80 | kWild8023, 3, 15),
    left(0x40 | kWild8023, 5, 250),    left(0x40 | kWild8023, 4, 50),    left(0x40 | kWild8023, 3, 10),
    left(0x20 | kWild8023, 5, 200),    left(0x20 | kWild8023, 4, 40),    left(0x20 | kWild8023, 3, 8),
    left(0x10 | kWild8023, 5, 150),    left(0x10 | kWild8023, 4, 30),    left(0x10 | kWild8023, 3, 6),
    left(0x8 | kWild8023, 5, 100),     left(0x8 | kWild8023, 4, 20),     left(0x8 | kWild8023, 3, 5),
    left(0x4 | kWild8023, 5, 80),      left(0x4 | kWild8023, 4, 15),     left(0x4 | kWild8023, 3, 4),
    left(0x1 | kWild8023, 5, 50),      left(0x1 | kWild8023, 4, 10),     left(0x1 | kWild8023, 3, 2),
};

// Model 8024: 0x4000 is wild, 0x4 and 0x8 pay by their cell counts, 0x2000
// shows nothing.
constexpr uint32_t kWild8024 = 0x4000;
constexpr CodedPayRow kPays8024[] = {
    left(kWild8024, 5, 1000),
    left(0x1000 | kWild8024, 5, 800), left(0x1000 | kWild8024, 4, 150), left(0x1000 | kWild8024, 3, 30),
    left(0x800 | kWild8024, 5, 600),  left(0x800 | kWild8024, 4, 120),  left(0x800 | kWild8024, 3, 25),
    left(0x400 | kWild8024, 5, 500),  left(0x400 | kWild8024, 4, 100),  left(0x400 | kWild8024, 3, 20),
    left(0x200 | kWild8024, 5, 400),  left(0x200 | kWild8024, 4, 80),   left(0x200 | kWild8024, 3, 15),
    left(0x100 | kWild8024, 5, 300),  left(0x100 | kWild8024, 4, 60),   left(0x100 | kWild8024, 3, 12),
    left(0x80 | kWild8024, 5, 250),   left(0x80 | kWild8024, 4, 50),    left(0x80 | kWild8024, 3, 10),
    left(0x40 | kWild8024, 5, 200),   left(0x40 | kWild8024, 4, 40),    left(0x40 | kWild8024, 3, 8),
    left(0x20 | kWild8024, 5, 150),   left(0x20 | kWild8024, 4, 30),    left(0x20 | kWild8024, 3, 6),
    left(0x10 | kWild8024, 5, 100),   left(0x10 | kWild8024, 4, 20),    left(0x10 | kWild8024, 3, 5),
    left(0x2 | kWild8024, 5, 80),     left(0x2 | kWild8024, 4, 15),     left(0x2 | kWild8024, 3, 4),
    left(0x1 | kWild8024, 5, 50),     left(0x1 | kWild8024, 4, 10),     left(0x1 | kWild8024, 3, 2),
};

// Model 8027: 0x1000 is wild, 0x40 the scatter of the pick bonus, 0x80 on
// reels 3-5 of a line the line bonus (row 19), 0x1 shows nothing.
constexpr uint32_t kWild8027 = 0x1000;
constexpr CodedPayRow kPays8027[] = {
    left(kWild8027, 5, 8000),          left(kWild8027, 4, 1000),          left(kWild8027, 3, 100),
    left(0x800 | kWild8027, 5, 1000),  left(0x800 | kWild8027, 4, 200),  left(0x800 | kWild8027, 3, 40),
    left(0x800 | kWild8027, 2, 5),
    left(0x400 | kWild8027, 5, 750),   left(0x400 | kWild8027, 4, 150),  left(0x400 | kWild8027, 3, 30),
    left(0x400 | kWild8027, 2, 3),
    left(0x200 | kWild8027, 5, 500),   left(0x200 | kWild8027, 4, 100),  left(0x200 | kWild8027, 3, 25),
    left(0x200 | kWild8027, 2, 2),
    left(0x100 | kWild8027, 5, 400),   left(0x100 | kWild8027, 4, 80),   left(0x100 | kWild8027, 3, 20),
    CodedPayRow{{kAny, kAny, 0x80, 0x80, 0x80}, 0, 8},
    left(0x20 | kWild8027, 5, 300),    left(0x20 | kWild8027, 4, 60),    left(0x20 | kWild8027, 3, 15),
    left(0x10 | kWild8027, 5, 250),    left(0x10 | kWild8027, 4, 50),    left(0x10 | kWild8027, 3, 10),
    left(0x8 | kWild8027, 5, 200),     left(0x8 | kWild8027, 4, 40),     left(0x8 | kWild8027, 3, 8),
    left(0x4 | kWild8027, 5, 150),     left(0x4 | kWild8027, 4, 30),     left(0x4 | kWild8027, 3, 6),
    left(0x2 | kWild8027, 5, 100),     left(0x2 | kWild8027, 4, 20),     left(0x2 | kWild8027, 3, 5),
};

// Model 8028: 0x1000 is wild, three to five of 0x4 start the line bonus,
// 0x8 is the scatter, 0x1 shows nothing.
constexpr uint32_t kWild8028 = 0x1000;
constexpr CodedPayRow kPays8028[] = {
    left(kWild8028, 5, 2000),          left(kWild8028, 4, 400),           left(kWild8028, 3, 50),
    left(kWild8028, 2, 10),
    left(0x4, 5, 0, 15),               left(0x4, 4, 0, 14),               left(0x4, 3, 0, 13),
    left(0x800 | kWild8028, 5, 1000),  left(0x800 | kWild8028, 4, 200),  left(0x800 | kWild8028, 3, 40),
    left(0x800 | kWild8028, 2, 5),
    left(0x400 | kWild8028, 5, 750),   left(0x400 | kWild8028, 4, 150),  left(0x400 | kWild8028, 3, 30),
    left(0x400 | kWild8028, 2, 4),
    left(0x200 | kWild8028, 5, 500),   left(0x200 | kWild8028, 4, 100),  left(0x200 | kWild8028, 3, 25),
    left(0x200 | kWild8028, 2, 3),
    left(0x100 | kWild8028, 5, 400),   left(0x100 | kWild8028, 4, 80),   left(0x100 | kWild8028, 3, 20),
    left(0x100 | kWild8028, 2, 2),
    left(0x80 | kWild8028, 5, 300),    left(0x80 | kWild8028, 4, 60),    left(0x80 | kWild8028, 3, 15),
    left(0x80 | kWild8028, 2, 2),
    left(0x40 | kWild8028, 5, 250),    left(0x40 | kWild8028, 4, 50),    left(0x40 | kWild8028, 3, 10),
    left(0x40 | kWild8028, 2, 1),
    left(0x20 | kWild8028, 5, 200),    left(0x20 | kWild8028, 4, 40),    left(0x20 | kWild8028, 3, 8),
    left(0x20 | kWild8028, 2, 1),
    left(0x10 | kWild8028, 5, 150),    left(0x10 | kWild8028, 4, 30),    left(0x10 | kWild8028, 3, 6),
    left(0x2 | kWild8028, 5, 100),     left(0x2 | kWild8028, 4, 20),     left(0x2 | kWild8028, 3, 5),
};

// Model 8029: 0x4 starts the match game, 0x2 the value table, 0x800, 0x400
// and 0x200 the small guess; their rows pay nothing themselves. 0x1000 is
// wild in the other rows, 0x1 shows nothing.
constexpr uint32_t kWild8029 = 0x1000;
constexpr CodedPayRow kPays8029[] = {
    left(0x4, 5, 0, 15),    left(0x4, 4, 0, 14),    left(0x4, 3, 0, 13),
    left(0x2, 5, 0, 25),    left(0x2, 4, 0, 24),    left(0x2, 3, 0, 23),
    left(0x800, 5, 0, 35),  left(0x800, 4, 0, 34),  left(0x800, 3, 0, 33),
    left(0x400, 5, 0, 45),  left(0x400, 4, 0, 44),  left(0x400, 3, 0, 43),
    left(0x200, 5, 0, 55),  left(0x200, 4, 0, 54),  left(0x200, 3, 0, 53),
    left(0x1000, 5, 1000),             left(0x1000, 4, 400),             left(0x1000, 3, 150),
    left(0x100 | kWild8029, 5, 500),   left(0x100 | kWild8029, 4, 150),  left(0x100 | kWild8029, 3, 50),
    left(0x80 | kWild8029, 5, 400),    left(0x80 | kWild8029, 4, 120),   left(0x80 | kWild8029, 3, 40),
    left(0x40 | kWild8029, 5, 300),    left(0x40 | kWild8029, 4, 100),   left(0x40 | kWild8029, 3, 30),
    left(0x20 | kWild8029, 5, 250),    left(0x20 | kWild8029, 4, 80),    left(0x20 | kWild8029, 3, 20),
    left(0x10 | kWild8029, 5, 200),    left(0x10 | kWild8029, 4, 60),    left(0x10 | kWild8029, 3, 10),
    left(0x8 | kWild8029, 5, 150),     left(0x8 | kWild8029, 4, 40),     left(0x8 | kWild8029, 3, 5),
};

// Model 8030: 0x400 is wild, a line run of 0x200 earns free spins, a line
// run of 0x10 plays the 16 game, 0x1 shows nothing.
constexpr uint32_t kWild8030 = 0x400;
constexpr CodedPayRow kPays8030[] = {
    left(kWild8030, 5, 30000),        left(kWild8030, 4, 2000),        left(kWild8030, 3, 200),
    left(0x100 | kWild8030, 5, 1000), left(0x100 | kWild8030, 4, 200), left(0x100 | kWild8030, 3, 40),
    left(0x100 | kWild8030, 2, 5),
    left(0x80 | kWild8030, 5, 750),   left(0x80 | kWild8030, 4, 150),  left(0x80 | kWild8030, 3, 30),
    left(0x40 | kWild8030, 5, 500),   left(0x40 | kWild8030, 4, 100),  left(0x40 | kWild8030, 3, 25),
    left(0x20 | kWild8030, 5, 400),   left(0x20 | kWild8030, 4, 80),   left(0x20 | kWild8030, 3, 20),
    left(0x8 | kWild8030, 5, 300),    left(0x8 | kWild8030, 4, 60),    left(0x8 | kWild8030, 3, 15),
    left(0x4 | kWild8030, 5, 200),    left(0x4 | kWild8030, 4, 40),    left(0x4 | kWild8030, 3, 10),
    left(0x2 | kWild8030, 5, 100),    left(0x2 | kWild8030, 4, 20),    left(0x2 | kWild8030, 3, 5),
};

constexpr int16_t kNoIndex = -1;  // 65535: the reel has no picture index of its own

// The twenty-five-line members' reel windows and stop heights.
constexpr LayoutValues layout25(int16_t pictures, int16_t numbers, int16_t kind, int16_t index) {
  return LayoutValues{pictures, 26, 2, numbers, kind, index, 20, {78, 126, 126}, {228, 345, 366}, {76, 115, 122}};
}

std::span<const Payline> twentyFive() { return video::lineSet(video::LineSetId::twentyFive); }

const MemberSpec kMembers[] = {
    {8021, twentyFive(), {35, 34, 34, 34, 35}, 35, Scan::leftToRight, kPays8021, false, 0, 0x1,
     layout25(180, 7, 0, kNoIndex)},
    {8023, twentyFive(), {35, 36, 45, 36, 36}, 45, Scan::bothWaysFirst, kPays8023, false, kWild8023, 0x10000000,
     layout25(182, 7, 1, 13)},
    {8024, twentyFive(), {79, 79, 79, 79, 79}, 79, Scan::leftToRight, kPays8024, false, kWild8024, 0x2000,
     layout25(183, 7, 0, kNoIndex)},
    {8027, twentyFive(), {69, 69, 73, 73, 74}, 74, Scan::bothWaysFirst, kPays8027, false, kWild8027, 0x1,
     layout25(180, 7, 1, 9)},
    {8028, twentyFive(), {36, 38, 36, 40, 41}, 41, Scan::leftToRight, kPays8028, false, kWild8028, 0x1,
     layout25(181, 7, 0, kNoIndex)},
    {8029, twentyFive(), {41, 41, 41, 41, 41}, 41, Scan::leftToRight, kPays8029, false, kWild8029, 0x1,
     layout25(185, 7, 0, kNoIndex)},
    {8030, twentyFive(), {62, 62, 62, 62, 62}, 62, Scan::bothWaysFirst, kPays8030, true, kWild8030, 0x1,
     layout25(186, 8, 0, kNoIndex)},
};

}  // namespace

std::span<const MemberSpec> members() { return kMembers; }

const MemberSpec* findMember(uint32_t id) {
  for (const MemberSpec& m : kMembers)
    if (m.id == id) return &m;
  return nullptr;
}

}  // namespace reelhostNS::groupEight
