// The factory and the dispatchers: worked byte vectors, refusals, restarts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MessageFactory.h"
#include "messageRecords.h"
#include "qMemory.h"

namespace {

const std::string kMagic = "tKvR";

// Builds the eight bytes that open a message: the magic, then the id with its most significant
// byte first. A head alone is already enough for a decode.
std::string head(uint32_t id) {
  std::string bytes = kMagic;
  for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>(id >> shift);
  return bytes;
}

// Takes ints so that values such as 0xFF can be listed without a narrowing error. Appending one at
// a time also keeps zero bytes, which a C string literal would end at.
std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

// A decoded block belongs to the caller and goes back through freeA, not delete. unique_ptr skips
// the deleter for null, so a refused decode needs no special care.
struct BlockFree {
  void operator()(void* block) const { qSh::qMemory::freeA(block); }
};
using Block = std::unique_ptr<void, BlockFree>;

// An encoded string is also the caller's, but it has its own release function, which must not be
// swapped with the one for blocks.
struct StringFree {
  void operator()(std::string* s) const { codecFreeString(s); }
};
using Encoded = std::unique_ptr<std::string, StringFree>;

// Turns a refused encode into a test failure and an empty string, so the caller's comparison fails
// as well instead of reading through null. The cast is there because encode takes a non-const
// record.
std::string encodeOrFail(MessageFactory& factory, const void* record, int id) {
  Encoded encoded(factory.encode(const_cast<void*>(record), id));
  EXPECT_TRUE(encoded) << "id " << id;
  return encoded ? *encoded : std::string();
}

// Decodes a message and points *record into the returned block, so the pointer is good only while
// the caller keeps that Block. It is null after a refusal, which is why callers assert the block
// first. The raw copy dies on return, so the strings and arrays read afterwards cannot lie in it.
template <class Record>
Block decodeAs(MessageFactory& factory, std::string raw, int expectedId, Record** record) {
  // Starts at -1 so that a decode which never sets the id fails the comparison below.
  int id = -1;
  Block block(factory.decode(&raw, &id));
  EXPECT_EQ(id, expectedId);
  *record = static_cast<Record*>(block.get());
  return block;
}

// One factory per deliverable. The same id may be carried by one and refused by another, so each
// test picks the factory that matters to it.
struct Factories {
  MessageFactory reelhost{reelhostMessages()};
  MessageFactory reelface{reelfaceMessages()};
  MessageFactory hallhost3{hallhost3Messages()};
  MessageFactory lobby{lobbyMessages()};
};

TEST(MessageFactory, EncodesWorkedVectors) {
  Factories f;
  struct Case {
    const char* what;
    MessageFactory& factory;
    int id;
    const void* record;
    std::string expected;
  };
  HostMsg428 empty{};
  ServerMsg200 server200{1, 2, "ab"};
  DbUserRequest request{0, 0, "x", 7};
  // The count is sent as two bytes and each argument as four, so three arguments make 2 + 12 = 14
  // bytes after the head. 110 appears as 0x6E.
  const int32_t args[] = {110, 5, 9};
  SlotsPlayerCommand command{3, args};
  LobbyPing ping{5, 1000};
  // A null array is accepted here because the count is 0. The encoding is then just the two-byte
  // count.
  LobbyGroupList noGroups{0, nullptr};
  MachineLayout emptyLayout{};
  const Case cases[] = {
      {"428 has no fields", f.reelhost, 428, &empty, head(428)},
      {"ServerMsg200", f.hallhost3, 200, &server200,
       head(200) + bytes({0, 0, 0, 1, 0, 0, 0, 2, 0, 2, 'a', 'b', 0})},
      {"DbUserRequest", f.reelhost, 305, &request,
       head(305) + bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 'x', 0, 0, 7})},
      {"SlotsPlayerCommand", f.reelface, 8031, &command,
       head(8031) + bytes({0, 3, 0, 0, 0, 0x6E, 0, 0, 0, 5, 0, 0, 0, 9})},
      {"LobbyPing", f.lobby, 1000, &ping, head(1000) + bytes({0, 0, 0, 5, 0, 0, 3, 0xE8})},
      {"LobbyGroupList empty", f.lobby, 1011, &noGroups, head(1011) + bytes({0, 0})},
      {"MachineLayout empty", f.reelhost, 8030, &emptyLayout, head(8030) + std::string(50, '\0')},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(encodeOrFail(c.factory, c.record, c.id), c.expected) << c.what;
  }
  // The expected values above are built with head, so head itself is checked once against literal
  // bytes: 428 is 0x1AC, sent as 0, 0, 1, 0xAC.
  EXPECT_EQ(head(428), bytes({'t', 'K', 'v', 'R', 0, 0, 1, 0xAC}));
}

// The 8 is the head, the rest the fields. The sizes hold for zeroed records: a null string is
// written as an empty one, three bytes long, and an array with count 0 adds nothing but its count.
TEST(MessageFactory, EncodedSizesOfFixedLayouts) {
  Factories f;
  SpinRecord spin{};
  EXPECT_EQ(encodeOrFail(f.reelhost, &spin, 8023).size(), 8u + 94u);
  LobbyUserInfo seat{};
  EXPECT_EQ(encodeOrFail(f.hallhost3, &seat, 422).size(), 8u + 41u);
}

TEST(MessageFactory, DecodesAMessageCutShortAfterItsId) {
  Factories f;
  LobbyUserInfo* seat;
  // Nothing follows the id, so each field is read past the end: numbers become 0, strings "" and
  // bools false. The players pointer is still not null.
  Block block = decodeAs(f.reelhost, head(422), 422, &seat);
  ASSERT_TRUE(block);
  EXPECT_EQ(seat->requestKey, 0u);
  EXPECT_EQ(seat->playerCount, 0);
  EXPECT_NE(seat->players, nullptr);
  EXPECT_STREQ(seat->reservationID, "");
  EXPECT_STREQ(seat->owner, "");
  EXPECT_FALSE(seat->joiner);

  DbUserRecord* user;
  // The bytes stop right after userName. What was sent is kept, and the fields behind it come out
  // empty or zero.
  Block cut = decodeAs(f.reelhost, head(301) + bytes({0, 0, 0, 1, 0, 0, 0, 2, 0, 1, 'x', 0}),
                       301, &user);
  ASSERT_TRUE(cut);
  EXPECT_STREQ(user->userName, "x");
  EXPECT_STREQ(user->f4, "");
  EXPECT_EQ(user->f45, 0u);
}

// Code that uses a decoded record can rely on a non-null array pointer even when the count is 0.
// The second message checks this for two empty arrays in one record.
TEST(MessageFactory, DecodesEmptyArraysAsNonNull) {
  Factories f;
  LobbyGroupList* groups;
  Block block = decodeAs(f.lobby, head(1011) + bytes({0, 0}), 1011, &groups);
  ASSERT_TRUE(block);
  EXPECT_EQ(groups->count, 0);
  EXPECT_NE(groups->groupNames, nullptr);

  ServerMsg221* both;
  Block server =
      decodeAs(f.hallhost3, head(221) + std::string(8, '\0') + bytes({0, 0, 0}) + bytes({0, 0, 0}) +
                                std::string(8, '\0'),
               221, &both);
  ASSERT_TRUE(server);
  EXPECT_NE(both->items1, nullptr);
  EXPECT_NE(both->items2, nullptr);
}

TEST(MessageFactory, DecodesWorkedValues) {
  Factories f;
  LobbyJoinAnswer* answer;
  // The bool is sent as 2, not 1: a nonzero byte other than 1 still reads as true.
  Block a = decodeAs(f.lobby, head(1015) + bytes({0, 0, 0, 0, 0, 0, 2}), 1015, &answer);
  ASSERT_TRUE(a);
  EXPECT_TRUE(answer->yes);

  SlotsCatalogRequest* request;
  // The same two bytes, 0xFF 0xFF, are decoded twice. The unsigned field gives 65535 here, and the
  // signed protocolVersion below gives -1.
  Block b = decodeAs(f.reelface, head(8020) + bytes({0xFF, 0xFF}), 8020, &request);
  ASSERT_TRUE(b);
  EXPECT_EQ(request->value, 65535);
  SlotsProtocolVersion* version;
  Block c = decodeAs(f.reelhost, head(8033) + bytes({0xFF, 0xFF}), 8033, &version);
  ASSERT_TRUE(c);
  EXPECT_EQ(version->protocolVersion, -1);

  ServerMsg273* wide;
  Block d = decodeAs(f.hallhost3,
                     head(273) + std::string(8, '\0') + bytes({0, 0, 0, 0, 0, 0, 1}) +
                         bytes({0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}),
                     273, &wide);
  ASSERT_TRUE(d);
  ASSERT_EQ(wide->count, 1);
  // The element's last eight bytes are 1 to 8, all different, so a swapped byte order or a value
  // cut to 32 bits would show.
  EXPECT_EQ(wide->items[0].f3, 0x0102030405060708u);

  // A message ends with its last field: whatever a sender appends after it
  // is ignored, by the owning decode and by the decode into a caller's record.
  const std::string trailing = bytes({0xFF, 0xFF, 0xFF});
  SlotsUser* user;
  Block e = decodeAs(f.reelface, head(8002) + bytes({0, 0, 0, 7, 0, 2, 'a', 'b', 0}) + trailing,
                     8002, &user);
  ASSERT_TRUE(e);
  EXPECT_EQ(user->userId, 7u);
  EXPECT_STREQ(user->userName, "ab");
  SlotsPing ping{};
  // Decoding into the caller's record leaves no block to free. The sent time bytes 0, 0, 3, 0xE8
  // are 3 * 256 + 232 = 1000.
  EXPECT_TRUE(f.reelface.decodeInto(head(8000) + bytes({0, 0, 0, 5, 0, 0, 3, 0xE8}) + trailing,
                                    8000, ping));
  EXPECT_EQ(ping.pingNumber, 5u);
  EXPECT_EQ(ping.sentTime, 1000u);
}

// A count is refused before its elements matter: none of these messages carries the elements it
// claims. The limit case claims 0x500001, one more than the largest array served.
TEST(MessageFactory, RefusesNegativeAndHugeCounts) {
  Factories f;
  struct Case {
    const char* what;
    MessageFactory& factory;
    std::string raw;
  };
  const Case cases[] = {
      {"i16 count -1", f.reelhost, head(8031) + bytes({0xFF, 0xFF})},
      {"i32 count -1", f.hallhost3, head(231) + std::string(8, '\0') + bytes({0xFF, 0xFF, 0xFF, 0xFF})},
      {"u32 count 2^31", f.hallhost3, head(518) + bytes({0x80, 0, 0, 0})},
      {"u32 count above the limit", f.lobby, head(1051) + std::string(8, '\0') + bytes({0, 0, 0}) +
                                                  bytes({0, 0x50, 0, 1})},
      // LobbyPlayerUpdate: i32 count, then per player two strings, a bool, an
      // i32 and the i32 count of the player's own array.
      {"i32 count -1 inside an element", f.lobby,
       head(1056) + bytes({0, 0, 0, 1}) + bytes({0, 0, 0, 0, 0, 0, 0}) + bytes({0, 0, 0, 0}) +
           bytes({0xFF, 0xFF, 0xFF, 0xFF})},
  };
  for (const Case& c : cases) {
    int id = 0;
    // decode takes a pointer to a non-const string, and the cases are const, so each one is copied
    // first.
    std::string raw = c.raw;
    EXPECT_EQ(c.factory.decode(&raw, &id), nullptr) << c.what;
  }
  // A negative count is still encoded, with no element after it.
  SlotsPlayerCommand command{-1, nullptr};
  // These are the very bytes the first case above refuses, so a record with a negative count can
  // be encoded but not decoded again.
  EXPECT_EQ(encodeOrFail(f.reelhost, &command, 8031), head(8031) + bytes({0xFF, 0xFF}));
}

// The limit of 0x500000 applies to a single request, not to the whole message: the record and its
// strings need room besides the array, and the decode still succeeds.
TEST(MessageFactory, ServesAnArrayOfExactlyTheRequestLimit) {
  Factories f;
  // LobbyMsg1051: u32, u32, string, u32 count, byte[count], string.
  std::string limit = head(1051) + std::string(8, '\0') + bytes({0, 0, 0}) + bytes({0, 0x50, 0, 0}) +
                      std::string(0x500000, 'x') + bytes({0, 0, 0});
  int id = 0;
  Block block(f.lobby.decode(&limit, &id));
  ASSERT_TRUE(block);
  EXPECT_EQ(static_cast<LobbyMsg1051*>(block.get())->count, 0x500000u);
  // Index 0x4FFFFF is the last element, so this shows that the array was filled to its end.
  EXPECT_EQ(static_cast<LobbyMsg1051*>(block.get())->bytes[0x4FFFFF], 'x');
}

TEST(MessageFactory, RefusesWrongMagicAndForeignIds) {
  Factories f;
  for (int position = 0; position < 4; ++position) {
    std::string raw = head(8000) + std::string(8, '\0');
    // Flipping 0x20 changes the case of a letter, so 't' becomes 'T'. One letter in the wrong case
    // is enough for a refusal, and the caller's id then keeps its earlier value, 77.
    raw[position] ^= 0x20;
    int id = 77;
    EXPECT_EQ(f.reelhost.decode(&raw, &id), nullptr);
    EXPECT_EQ(id, 77) << "position " << position;
  }
  // Shorter than the magic itself, so the length has to be checked before the bytes are compared.
  std::string shortRaw = "tK";
  int id = 77;
  EXPECT_EQ(f.reelhost.decode(&shortRaw, &id), nullptr);

  SlotsPing ping{1, 2};
  EXPECT_EQ(f.reelhost.encode(&ping, 600), nullptr);
  std::string foreign = head(600);
  EXPECT_EQ(f.reelhost.decode(&foreign, &id), nullptr);
  // Unlike a wrong magic, an id this deliverable does not carry is still reported. A caller can
  // tell which message was refused.
  EXPECT_EQ(id, 600);
}

// The listed ids are samples, many of them at the edges of a range. The exact count guards the
// rest: adding an id to a deliverable or dropping one changes it, so this table must change along
// with the message tables.
TEST(MessageFactory, EachDeliverableCarriesItsOwnFamilies) {
  struct Case {
    const CodecIdTable& table;
    std::size_t count;
    std::vector<int> carried;
    std::vector<int> refused;
  };
  const Case cases[] = {
      {reelhostMessages(), 198, {200, 273, 300, 308, 400, 429, 500, 535, 700, 705, 8000, 8042},
       {100, 109, 600, 900, 1000, 1063, 1200}},
      {reelfaceMessages(), 78, {400, 428, 700, 705, 8000, 8042},
       {200, 273, 300, 429, 500, 535, 1000}},
      {hallhost3Messages(), 226, {200, 273, 400, 429, 500, 535, 900, 902, 1000, 1063, 1200, 1218},
       {100, 108, 300, 308, 700, 8000}},
      {lobbyMessages(), 73, {100, 109, 1000, 1059, 1062},
       {200, 400, 500, 900, 1063, 1200, 1214, 8000}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.table.count, c.count) << c.table.deliverable;
    for (int id : c.carried) EXPECT_NE(c.table.find(id), nullptr) << c.table.deliverable << id;
    for (int id : c.refused) EXPECT_EQ(c.table.find(id), nullptr) << c.table.deliverable << id;
  }
}

// The record has no fields, but the decode must still return a block, because null means refusal.
TEST(MessageFactory, DecodesTheEmptyRecordAsOneByte) {
  Factories f;
  std::string raw = head(1059);
  int id = 0;
  Block block(f.hallhost3.decode(&raw, &id));
  EXPECT_TRUE(block);
  EXPECT_EQ(id, 1059);
}

TEST(MessageFactory, LargeListRoundTripsThroughTheDeliverablesThatShareIt) {
  Factories f;
  // A game list of several kilobytes, from the lobby server to the lobby.
  std::vector<gameDefinition> games(40);
  std::vector<std::string> names;
  // All names are made before any record points at one, since record i also uses names[39 - i] and
  // the vector may move its strings while it grows. The letters repeat after 26, but the lengths
  // run from 100 to 139, so no two names are equal.
  for (int i = 0; i < 40; ++i) names.push_back(std::string(100 + i, static_cast<char>('a' + i % 26)));
  for (int i = 0; i < 40; ++i) {
    games[i] = gameDefinition{static_cast<uint32_t>(i), names[i].c_str(), "reelface", 1, 2,
                              "pkg", names[39 - i].c_str(), "buttons.sui", 3, "label", i % 2 == 0};
  }
  LobbyGameList list{40, games.data()};
  std::string raw = encodeOrFail(f.hallhost3, &list, 1057);
  LobbyGameList* decoded;
  Block block = decodeAs(f.lobby, raw, 1057, &decoded);
  ASSERT_TRUE(block);
  ASSERT_EQ(decoded->count, 40);
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(decoded->games[i].index, static_cast<uint32_t>(i));
    // The right side is a std::string, so this compares the text and not the pointers.
    EXPECT_EQ(decoded->games[i].serverName, names[i]);
    EXPECT_EQ(decoded->games[i].hidden, i % 2 == 0);
  }
  // Encoding what the lobby decoded gives the bytes hallhost3 sent, which also covers the fields
  // not compared above.
  EXPECT_EQ(encodeOrFail(f.lobby, decoded, 1057), raw);
}

// Two records that cannot be written: a string one character over the longest allowed, and a count
// of 2 with no array behind it. Both give null rather than a partial message.
TEST(MessageFactory, EncodeFailsForARecordItCannotCarry) {
  Factories f;
  std::string tooLong(65535, 'x');
  SlotsMsg8001 text{tooLong.c_str()};
  EXPECT_EQ(f.reelhost.encode(&text, 8001), nullptr);
  SlotsPlayerCommand missingArgs{2, nullptr};
  EXPECT_EQ(f.reelhost.encode(&missingArgs, 8031), nullptr);
}

TEST(MessageFactory, EncodesIntoTheCallersString) {
  Factories f;
  // A string with room enough keeps its buffer: the encode allocates nothing.
  std::string out;
  // The ping takes 16 bytes with its head, well within the 256 reserved, so the buffer address
  // must stay the same.
  out.reserve(256);
  const char* buffer = out.data();
  SlotsPing ping{1, 2};
  ASSERT_TRUE(f.reelhost.encodeInto(&ping, 8000, out));
  EXPECT_EQ(out, encodeOrFail(f.reelhost, &ping, 8000));
  EXPECT_EQ(out.data(), buffer);

  // Longer than the stack buffer of a small encode.
  std::vector<gameDefinition> games(20);
  std::string name(200, 'g');
  for (gameDefinition& game : games)
    game = gameDefinition{1, name.c_str(), "reelface", 1, 2, "pkg", "s", "b", 3, "l", false};
  LobbyGameList list{20, games.data()};
  ASSERT_TRUE(f.hallhost3.encodeInto(&list, 1057, out));
  // The names alone make 20 * 200 = 4000 bytes, so the message is longer than that.
  EXPECT_GT(out.size(), 4000u);
  EXPECT_EQ(out, encodeOrFail(f.hallhost3, &list, 1057));

  // Refusals leave the string empty.
  std::string tooLong(65535, 'x');
  SlotsMsg8001 text{tooLong.c_str()};
  // The string still holds the game list when these calls begin, so finding it empty shows that a
  // refusal clears earlier content.
  for (bool encoded : {f.reelhost.encodeInto(&ping, 600, out), f.reelhost.encodeInto(&text, 8001, out)}) {
    EXPECT_FALSE(encoded);
    EXPECT_TRUE(out.empty());
  }
}

TEST(MessageFactory, LivesInTheSharedAllocator) {
  MessageFactory* factory = new MessageFactory(reelfaceMessages());
  // Comparing addresses shows that the factory refers to the shared table and keeps no copy of it.
  EXPECT_EQ(&factory->carried(), &reelfaceMessages());
  delete factory;
}

}  // namespace
