// Filled records of the messages the programs exchange, encoded and decoded
// field by field: byte layouts, nested records and arrays, large messages.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "MessageFactory.h"
#include "messageRecords.h"
#include "qMemory.h"

namespace {

// Checks that records filled by hand survive the trip into message bytes and back, and that
// decoding takes no more memory than the content warrants. A round trip runs encode on a record
// with one MessageFactory, hands the bytes to decode with the same or another program's factory,
// and reads the fields of the record that comes out. decode parks the memory in a Block, whose
// deleter returns it through qMemory::freeA, so a record pointer is good only while its Block
// lives. Two tests write the bytes themselves, to claim more than they carry. A message opens with
// eight bytes, a tag and the id, so bodies start at offset 8.
struct BlockFree {
  void operator()(void* block) const { qSh::qMemory::freeA(block); }
};
using Block = std::unique_ptr<void, BlockFree>;

// The id goes out highest byte first: 1022 is 0x3FE, so the header ends in 00 00 03 FE.
std::string head(uint32_t id) {
  std::string bytes = "tKvR";
  for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>(id >> shift);
  return bytes;
}

// The bytes are copied out before codecFreeString releases the factory's string. A null result
// marks the test as failed but returns an empty string, so the caller runs on and its own
// comparisons fail too.
std::string encode(MessageFactory& factory, const void* record, int id) {
  std::string* encoded = factory.encode(const_cast<void*>(record), id);
  EXPECT_NE(encoded, nullptr) << id;
  std::string bytes = encoded ? *encoded : std::string();
  codecFreeString(encoded);
  return bytes;
}

// A decoded block holds the record, its strings and its arrays, and little
// more: at most twice the bytes of its content.
void expectSizedToContent(const Block& block, std::size_t content, const char* what) {
  // malloc_usable_size reports what the allocator really set aside, which may exceed the request,
  // and it accepts only a pointer to the start of a heap block. The factor of two leaves room for
  // that rounding and for alignment gaps, which the content sums leave out.
  EXPECT_LE(malloc_usable_size(block.get()), 2 * content) << what << ": content " << content;
}

// raw is taken by value because the factory wants a pointer to a mutable string, while callers
// still compare their own copy afterwards. The checks are EXPECT, since gtest's ASSERT macros need
// a function returning void; callers therefore test the returned pointer before using it.
template <class Record>
Record* decode(MessageFactory& factory, std::string raw, int expectedId, Block& keep) {
  int id = 0;
  keep.reset(factory.decode(&raw, &id));
  EXPECT_EQ(id, expectedId);
  EXPECT_TRUE(keep) << expectedId;
  return static_cast<Record*>(keep.get());
}

TEST(SlotsRecords, SpinRecordCarriesFiveStopsAndTwentyRandoms) {
  MessageFactory server(reelhostMessages()), client(reelfaceMessages());
  SpinRecord spin{};
  spin.sequence = 7;
  for (int i = 0; i < 5; ++i) spin.stops[i] = static_cast<int16_t>(i + 1);
  // Each product keeps four different bytes, so a wrong byte order or index shows. The last is
  // 0x01020304 * 20 = 0x14283C50, still a positive 32-bit number.
  for (int i = 0; i < 20; ++i) spin.randoms[i] = 0x01020304 * (i + 1);
  std::string raw = encode(server, &spin, msgid::SlotsSpinRecord);
  // The body is 4 bytes of sequence, 5 stops of 2 bytes and 20 randoms of 4: 4 + 10 + 80 = 94. The
  // expected prefix below needs its explicit length, as it contains zero bytes.
  ASSERT_EQ(raw.size(), 8u + 94u);
  EXPECT_EQ(raw.substr(8, 6), std::string("\0\0\0\x07\0\x01", 6));
  Block block;
  // Encoding names the message by its constant and decoding expects the plain number, so a changed
  // constant fails here.
  auto* decoded = decode<SpinRecord>(client, raw, 8023, block);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->sequence, 7);
  EXPECT_EQ(decoded->stops[4], 5);
  EXPECT_EQ(decoded->randoms[19], 0x01020304 * 20);
  expectSizedToContent(block, sizeof(SpinRecord), "spin record");
}

std::size_t textBytes(const char* text) { return std::strlen(text) + 1; }

// Adds up what a decoded catalogue has to hold. Texts count once per use with their NUL, even
// where the source rows share one literal: "classic" adds 8 bytes in each of the 239 rows.
std::size_t catalogContent(const SlotsCatalog& catalog) {
  std::size_t bytes = sizeof catalog + catalog.count * sizeof(MachineCatalogEntry);
  for (int i = 0; i < catalog.count; ++i) {
    const MachineCatalogEntry& row = catalog.entries[i];
    bytes += textBytes(row.code) + textBytes(row.title) + row.groupCount * sizeof(MachineGroupEntry);
    for (int g = 0; g < row.groupCount; ++g) {
      bytes += textBytes(row.groups[g].classCode) + textBytes(row.groups[g].groupName);
    }
  }
  return bytes;
}

TEST(SlotsRecords, CatalogOfAllRowsDecodesIntoABlockOfItsSize) {
  MessageFactory server(reelhostMessages()), client(reelfaceMessages());
  // All three vectors get their full size first, because the rows keep pointers into groups and
  // titles that a later reallocation could leave dangling. The title buffer is reused on each
  // pass, so its text is copied into titles before a row points at it.
  std::vector<MachineGroupEntry> groups(239);
  std::vector<MachineCatalogEntry> rows(239);
  std::vector<std::string> titles(239);
  for (int i = 0; i < 239; ++i) {
    char title[48];
    std::snprintf(title, sizeof title, "Machine number %d with a long title", 1001 + i);
    titles[i] = title;
    groups[i] = MachineGroupEntry{"classic", "Three Reel Classics", 0, 0};
    rows[i] = MachineCatalogEntry{static_cast<uint32_t>(1001 + i), "n1001", titles[i].c_str(),
                                  static_cast<uint16_t>(i), 1, &groups[i]};
  }
  SlotsCatalog catalog{239, rows.data()};
  std::string raw = encode(server, &catalog, msgid::SlotsCatalog);
  Block block;
  auto* decoded = decode<SlotsCatalog>(client, raw, 8021, block);
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->count, 239);
  EXPECT_EQ(decoded->entries[238].machineId, 1239u);
  EXPECT_EQ(decoded->entries[238].title, titles[238]);
  EXPECT_STREQ(decoded->entries[0].groups[0].groupName, "Three Reel Classics");
  expectSizedToContent(block, catalogContent(catalog), "catalogue");
}

// Owns the storage that layout points into. The fixture must outlive each use of layout, and a
// copy of it would still point into the vectors of the original.
struct LayoutFixture {
  std::vector<LayoutElement> pictures{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0x8001},
                                      {-1, -2, -3, -4, -5, -6, -7, -8, -9, -10, 16}};
  std::vector<ButtonElement> buttons{{{1, 2, 300, 4, 5, 6, 7, 8, 9, 10, 0x40}, 11, -1}};
  std::vector<TextElement> texts{{{1, 2, 301, 4, 5, 6, 7, 8, 9, 10, 0x400}, 100, 120, 150, 1, 2,
                                  3, 0xFFFFFFFF, 0x00FF00FF, 0x12345678, 0x0C04, "%s credits"}};
  std::vector<int16_t> glyphs{0x2C10, 0x2E11};
  std::vector<NumberMeterLayout> numbers{
      {{1, 2, 302, 4, 5, 6, 7, 8, 9, 10, 8}, 60, 20, 75, 25, 96, 32, -1, 2, 0xFFFFFFFF, 2, nullptr}};
  std::vector<ProgressiveBarLayout> meters{
      {{1, -1, 3501, 500, 5, 6, 7, 8, 9, 10, 8}, 1, 2, 3, 4, 5, 6, 7, 8, 9, 2500000, 0}};
  std::vector<std::vector<ReelStopLayout>> stops;
  std::vector<ReelLayout> reels;
  std::vector<unsigned char> script;
  MachineLayout layout{};

  explicit LayoutFixture(int stopCount, std::size_t scriptSize) {
    // The pointer can't be given in the initializer above, so it is filled in here; the two glyphs
    // match the digit count of 2.
    numbers[0].glyphs = glyphs.data();
    for (int r = 0; r < 3; ++r) {
      stops.emplace_back();
      for (int s = 0; s < stopCount; ++s) {
        // The values vary with the stop so that a shifted or repeated entry is noticed. Stop 30
        // gets 2 + 3 = 5, the bit 1 << 2 = 4 and the weight 1 + 0 = 1. The shift stays below 28,
        // which keeps the bits positive in an int32_t.
        stops.back().push_back(ReelStopLayout{76, 92, 122, static_cast<int16_t>(2 + s % 9),
                                              static_cast<int32_t>(1u << (s % 28)),
                                              static_cast<int16_t>(1 + s % 5)});
      }
    }
    // A second loop, because stops[r].data() may be taken only once that row has stopped growing.
    for (int r = 0; r < 3; ++r) {
      reels.push_back(ReelLayout{{3, 2, static_cast<int16_t>(110 + r), 20, 1, 2, 3, 4, 5, 6, 0x80},
                                 static_cast<int16_t>(r),
                                 98, 130, 122, 164, 158, 208,
                                 static_cast<int16_t>(stopCount),
                                 stops[r].data()});
    }
    // Steps of 7 run through all 256 byte values before repeating, zero included, so the script
    // must be carried by its size and can't end at a NUL. Byte 37 is 259 - 256 = 3.
    for (std::size_t i = 0; i < scriptSize; ++i) script.push_back(static_cast<unsigned char>(i * 7));
    // The initializers go by position. A list's count stands just before its pointer and has to be
    // changed together with the vector it describes.
    layout = MachineLayout{1, 2, 3,
                           2, pictures.data(),
                           1017, 1, buttons.data(),
                           4, 1, texts.data(),
                           5, 6, 7,
                           1, numbers.data(),
                           8, 1, meters.data(),
                           3, 1,
                           3, reels.data(),
                           9, 10, 11,
                           static_cast<int32_t>(scriptSize), script.data()};
  }
};

// Samples fields from the lists; the caller's comparison of re-encoded bytes covers what is not
// sampled. A failed ASSERT leaves only this helper, and the calling test carries on.
void expectSameLayout(const MachineLayout& a, const MachineLayout& b) {
  EXPECT_EQ(a.machineId, b.machineId);
  ASSERT_EQ(a.countA, b.countA);
  EXPECT_EQ(a.listA[1].yLarge, b.listA[1].yLarge);
  EXPECT_EQ(a.listA[0].flags, b.listA[0].flags);
  EXPECT_EQ(a.listB[0].disabledPicture, b.listB[0].disabledPicture);
  EXPECT_STREQ(a.listC[0].format, b.listC[0].format);
  EXPECT_EQ(a.listC[0].textBackColor, b.listC[0].textBackColor);
  ASSERT_EQ(a.listD[0].digitCount, b.listD[0].digitCount);
  EXPECT_EQ(a.listD[0].glyphs[1], b.listD[0].glyphs[1]);
  EXPECT_EQ(a.listE[0].startValue, b.listE[0].startValue);
  ASSERT_EQ(a.reelCount, b.reelCount);
  for (int r = 0; r < a.reelCount; ++r) {
    ASSERT_EQ(a.reels[r].stopCount, b.reels[r].stopCount);
    EXPECT_EQ(a.reels[r].head.elementId, b.reels[r].head.elementId);
    for (int s = 0; s < a.reels[r].stopCount; ++s) {
      EXPECT_EQ(a.reels[r].stopEntries[s].symbolBits, b.reels[r].stopEntries[s].symbolBits);
      EXPECT_EQ(a.reels[r].stopEntries[s].weight, b.reels[r].stopEntries[s].weight);
    }
  }
  EXPECT_EQ(a.layoutWord10, b.layoutWord10);
  ASSERT_EQ(a.scriptSize, b.scriptSize);
  // An empty script may have a null pointer, which memcmp must not be given even for zero bytes.
  if (a.scriptSize > 0) {
    EXPECT_EQ(0, std::memcmp(a.script, b.script, static_cast<std::size_t>(a.scriptSize)));
  }
}

// The same sum for a layout: the arrays, then what hangs below their elements, which are the
// formats with their NULs, the glyphs and the stops of each reel.
std::size_t layoutContent(const MachineLayout& layout) {
  std::size_t bytes = sizeof layout + layout.countA * sizeof(LayoutElement) +
                      layout.countB * sizeof(ButtonElement) + layout.countC * sizeof(TextElement) +
                      layout.countD * sizeof(NumberMeterLayout) +
                      layout.countE * sizeof(ProgressiveBarLayout) +
                      layout.reelCount * sizeof(ReelLayout) + layout.scriptSize;
  for (int i = 0; i < layout.countC; ++i) bytes += textBytes(layout.listC[i].format);
  for (int i = 0; i < layout.countD; ++i) bytes += layout.listD[i].digitCount * sizeof(int16_t);
  for (int i = 0; i < layout.reelCount; ++i) {
    bytes += layout.reels[i].stopCount * sizeof(ReelStopLayout);
  }
  return bytes;
}

TEST(SlotsRecords, MachineLayoutRoundTripsWithEveryListInABlockOfItsSize) {
  MessageFactory server(reelhostMessages()), client(reelfaceMessages());
  struct Case {
    int stops;
    std::size_t scriptSize;
  };
  // One small layout without a script, and one with 3 * 250 stops and a script of 1.5 million
  // bytes, to try both ends of the size range.
  for (Case c : {Case{22, 0}, Case{250, 1500000}}) {
    LayoutFixture fixture(c.stops, c.scriptSize);
    std::string raw = encode(server, &fixture.layout, msgid::SlotsMachineLayout);
    Block block;
    auto* decoded = decode<MachineLayout>(client, raw, 8030, block);
    ASSERT_TRUE(decoded);
    expectSameLayout(fixture.layout, *decoded);
    // Encoding the decoded record again must give the identical bytes, so any encoded field that
    // was lost or altered on the way in shows up here.
    EXPECT_EQ(encode(client, decoded, 8030), raw);
    expectSizedToContent(block, layoutContent(fixture.layout), "layout");
  }
}

// In two bytes 65535 and -1 are both FF FF. The first 8 bytes are cut off because the ids in them
// differ, 8020 against 8033.
TEST(SlotsRecords, CatalogRequestAndProtocolVersionShareTheirBytes) {
  MessageFactory factory(reelhostMessages());
  SlotsCatalogRequest request{65535};
  SlotsProtocolVersion version{-1};
  EXPECT_EQ(encode(factory, &request, 8020).substr(8), encode(factory, &version, 8033).substr(8));
}

TEST(HostRecords, SeatRequestRoundTripsWithItsPlayers) {
  // The two programs have message tables of their own, so this also checks that both describe 422
  // and 414 alike.
  MessageFactory lobbyServer(hallhost3Messages()), gameServer(reelhostMessages());
  LobbyUserInfoPlayer players[] = {{1, "alice", true, false, false, 3, 4, "127.0.0.1"},
                                   {2, "bob", false, true, true, 5, 6, ""}};
  LobbyUserInfo seat{42, 2, players, "res-1", "alice", "group", "lobby group", "t5", true,
                     9, "t8", true, false, "t11", "alice", "t13", true};
  std::string raw = encode(lobbyServer, &seat, msgid::LobbyUserInfo);
  Block block;
  auto* decoded = decode<LobbyUserInfo>(gameServer, raw, 422, block);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->requestKey, 42u);
  ASSERT_EQ(decoded->playerCount, 2);
  EXPECT_STREQ(decoded->players[1].playername, "bob");
  EXPECT_TRUE(decoded->players[1].squelched);
  EXPECT_STREQ(decoded->owner, "alice");
  EXPECT_TRUE(decoded->f17);
  EXPECT_EQ(encode(gameServer, decoded, 422), raw);

  // 414 carries a text and then the whole 400 record, arrays included.
  const uint32_t values[] = {7, 8};
  HostMsg414 wrapped{"outer", HostMsg400{1, 2, players, "a", "b", "c", true, 2, values, 3}};
  std::string raw414 = encode(lobbyServer, &wrapped, 414);
  Block block414;
  auto* decoded414 = decode<HostMsg414>(gameServer, raw414, 414, block414);
  ASSERT_TRUE(decoded414);
  EXPECT_STREQ(decoded414->f1, "outer");
  EXPECT_STREQ(decoded414->inner.players[0].address, "127.0.0.1");
  EXPECT_EQ(decoded414->inner.values[1], 8u);
  EXPECT_EQ(decoded414->inner.f10, 3u);
}

TEST(ServerRecords, FixedArraysAndSixtyFourBitFields) {
  MessageFactory factory(reelhostMessages());
  ServerMsg259 record{};
  // record{} leaves the text pointers null, so both get an empty text. Each then takes 3 bytes, a
  // two-byte length of 0 and the NUL, which is the 6 in the expected size.
  record.f3 = "";
  record.f4 = "";
  record.first[3] = 0x11223344;
  record.second[0] = -1;
  std::string raw = encode(factory, &record, 259);
  EXPECT_EQ(raw.size(), 8u + 8u + 6u + 96u);
  // The 12 skips three four-byte elements to reach first[3], whose highest byte comes first.
  EXPECT_EQ(raw.substr(8 + 14 + 4 + 12, 4), "\x11\x22\x33\x44");
  EXPECT_EQ(raw.substr(8 + 14 + 4 + 16 + 32, 4), "\xFF\xFF\xFF\xFF");
}

// The count sits at offset 16, after the header and two four-byte fields, and -1 goes out as FF FF
// FF FF with no elements behind it. The rest is "x" in 4 bytes and three more numbers in 12.
// Decoding those same bytes must give null and no record.
TEST(ServerRecords, NegativeCountIsSentButRefusedOnArrival) {
  MessageFactory factory(hallhost3Messages());
  ServerMsg231 record{1, 2, -1, nullptr, "x", 3, 4, 5};
  std::string raw = encode(factory, &record, 231);
  EXPECT_EQ(raw.substr(16, 4), "\xFF\xFF\xFF\xFF");
  EXPECT_EQ(raw.size(), 8u + 12u + 4u + 12u);
  int id = 0;
  EXPECT_EQ(factory.decode(&raw, &id), nullptr);
}

TEST(LinkRecords, NestedMemberListOfAnElementIsNonNullWhenEmpty) {
  MessageFactory factory(hallhost3Messages());
  LinkItemB item{"a", "b", "c", 0, nullptr};
  ServerLinkMsg506 record{9, 1, &item};
  std::string raw = encode(factory, &record, 506);
  // Reads as the number 9, a two-byte count of 1, three texts of 4 bytes each and a member count
  // of 0: 4 + 2 + 12 + 2 = 20. The literal is split before a, b and c because they are hex digits
  // and would be drawn into the \x01 escape.
  EXPECT_EQ(raw.substr(8), std::string("\0\0\0\x09\0\x01\0\x01" "a\0\0\x01" "b\0\0\x01" "c\0\0\0", 20));
  Block block;
  auto* decoded = decode<ServerLinkMsg506>(factory, raw, 506, block);
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->count, 1);
  EXPECT_EQ(decoded->items[0].count, 0);
  EXPECT_NE(decoded->items[0].members, nullptr);
}

TEST(LinkRecords, ItemsClaimedPastTheEndAreCutToTheBytes) {
  MessageFactory factory(reelhostMessages());
  // The count claims 262,144 items; the bytes hold the first one and the
  // start of the second, whose string has lost its NUL and claims 300
  // characters. The record holds the two items the bytes reach, and its
  // count says so; the cut string holds the character that arrived.
  const std::string raw = head(518) + std::string("\0\x04\0\0" "\0\x02" "ab\0" "\0\0\0\x07" "\x01\x2C" "z", 16);
  Block block;
  auto* decoded = decode<ServerLinkMsg518>(factory, raw, 518, block);
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->count, 2u);
  EXPECT_STREQ(decoded->items[0].f1, "ab");
  EXPECT_EQ(decoded->items[0].f2, 7u);
  EXPECT_STREQ(decoded->items[1].f1, "z");
  // No bytes were left for this field, so it reads as zero.
  EXPECT_EQ(decoded->items[1].f2, 0u);
  // The 3 and 2 are "ab" and "z" with their NULs. Memory reserved for the claimed 262,144 items or
  // 300 characters would break the bound.
  expectSizedToContent(block, sizeof(ServerLinkMsg518) + 2 * sizeof(LinkItemA) + 3 + 2, "claimed items");
}

TEST(LobbyRecords, StringListsFollowTheirCountsInOrder) {
  MessageFactory factory(hallhost3Messages());
  const char* first[] = {"one", "two"};
  const char* third[] = {"three"};
  HallMsg1215 record{1, 2, "a", "b", "c", 3, 4, 5, 6, 7, 8, 2, first, 0, nullptr, 1, third};
  std::string raw = encode(factory, &record, 1215);
  // Only the end of the message is compared, so the fields before the lists need not be spelled
  // out. Each list is a four-byte count and its texts; the empty second list is just four zero
  // bytes between "two" and the count of 1.
  const std::string tail = std::string("\0\0\0\x02\0\x03one\0\0\x03two\0\0\0\0\0\0\0\0\x01\0\x05three\0", 32);
  EXPECT_EQ(raw.substr(raw.size() - tail.size()), tail);
  Block block;
  auto* decoded = decode<HallMsg1215>(factory, raw, 1215, block);
  ASSERT_TRUE(decoded);
  EXPECT_STREQ(decoded->list1[1], "two");
  EXPECT_NE(decoded->list2, nullptr);
  EXPECT_STREQ(decoded->list3[0], "three");
}

TEST(LobbyRecords, NestedItemsOfPlayerUpdatesStayInTheBlock) {
  MessageFactory lobby(lobbyMessages());
  LobbyPlayerUpdateItem items[] = {{"x", 1, 2}, {"y", 3, 4}, {"z", 5, 6}};
  LobbyPlayerUpdateEntry entries[] = {{"p", "q", true, 1, 3, items}, {"r", "s", false, 2, 0, nullptr}};
  LobbyPlayerUpdate update{2, entries};
  std::string raw = encode(lobby, &update, 1056);
  Block block;
  auto* decoded = decode<LobbyPlayerUpdate>(lobby, raw, 1056, block);
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->count, 2);
  ASSERT_EQ(decoded->entries[0].itemCount, 3);
  EXPECT_STREQ(decoded->entries[0].items[2].name, "z");
  EXPECT_EQ(decoded->entries[0].items[2].code, 5);
  EXPECT_EQ(decoded->entries[1].itemCount, 0);
  // The Block frees a single pointer, so even items two levels down must lie inside that one
  // allocation. They come after its start, where the record itself sits.
  const auto* begin = static_cast<const unsigned char*>(block.get());
  const auto* item = reinterpret_cast<const unsigned char*>(decoded->entries[0].items);
  EXPECT_GT(item, begin);
  EXPECT_LT(item, begin + malloc_usable_size(block.get()));
  EXPECT_EQ(encode(lobby, decoded, 1056), raw);
}

TEST(LobbyRecords, CodeBytesMissingFromTheMessageAreCutFromTheCount) {
  MessageFactory lobbyServer(hallhost3Messages());
  // The count ends in 01 2C, which claims 300 bytes, but only ten digits follow; the decoded count
  // must be 10.
  std::string raw = head(1022) + std::string("\0\0\0\x01\x2C", 5) + "0123456789";
  Block block;
  auto* decoded = decode<LobbyConfirmCode>(lobbyServer, raw, 1022, block);
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->count, 10);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(decoded->code), 10), "0123456789");
}

TEST(LobbyRecords, GroupMembersWithNoMembers) {
  MessageFactory lobby(lobbyMessages());
  LobbyGroupMembers members{"g", 0, nullptr};
  // The name takes 4 bytes and the count 2; with a count of 0 nothing follows, and the null member
  // pointer is fine.
  EXPECT_EQ(encode(lobby, &members, 1010), head(1010) + std::string("\0\x01g\0\0\0", 6));
}

}  // namespace
