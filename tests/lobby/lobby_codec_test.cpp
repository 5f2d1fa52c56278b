// The lobby's own codec: what it carries beside the lobby server's, and
// what it leaves to the connection as raw bytes.

#include <gtest/gtest.h>

#include <memory>

#include "MessageFactory.h"
#include "messageRecords.h"
#include "qMemory.h"

namespace {

struct freeBlock {
  void operator()(void* block) const { qSh::qMemory::freeA(block); }
};

std::string encoded(MessageFactory& factory, void* record, int id) {
  std::string* bytes = factory.encode(record, id);
  if (!bytes) return "<none>";
  std::string copy = *bytes;
  codecFreeString(bytes);
  return copy;
}

TEST(LobbyCodec, ClientFamilyRecordWithAnEmptyArray) {
  MessageFactory lobby(lobbyMessages());
  LobbyClientMsg103 record{1, 2, 3, 0, nullptr};
  std::string bytes = encoded(lobby, &record, 103);
  EXPECT_EQ(bytes.size(), 8u + 12u);  // the header, then u32, u32, u16 and the count
  int id = 0;
  std::unique_ptr<void, freeBlock> block(lobby.decode(&bytes, &id));
  ASSERT_TRUE(block);
  EXPECT_EQ(id, 103);
  auto const* decoded = static_cast<LobbyClientMsg103 const*>(block.get());
  EXPECT_EQ(decoded->f3, 3);
  EXPECT_EQ(decoded->count, 0);
}

TEST(LobbyCodec, EmptyRecordIsTheHeaderAlone) {
  MessageFactory lobby(lobbyMessages());
  LobbyEcho echo{};
  EXPECT_EQ(encoded(lobby, &echo, 1059), std::string("tKvR\0\0\x04\x23", 8));
}

TEST(LobbyCodec, ServerOnlyMessagesReachTheLobbyUndecoded) {
  MessageFactory server(hallhost3Messages()), lobby(lobbyMessages());
  LobbyUserInfoPlayer player{7, "ann", false, false, false, 0, 0, "here"};
  std::string bytes = encoded(server, &player, 1063);
  ASSERT_NE(bytes, "<none>");
  int id = 0;
  EXPECT_EQ(lobby.decode(&bytes, &id), nullptr);  // the connection hands them over as text
  EXPECT_EQ(encoded(lobby, &player, 1063), "<none>");
}

TEST(LobbyCodec, TheLoginReadsTheSameOnBothSides) {
  MessageFactory server(hallhost3Messages()), lobby(lobbyMessages());
  LobbyLogin4 login{0, "ann", false, 0x03020009, 3, "seat\tone", "", "k", "m"};
  std::string bytes = encoded(lobby, &login, 1055);
  int id = 0;
  std::unique_ptr<void, freeBlock> block(server.decode(&bytes, &id));
  ASSERT_TRUE(block);
  auto const* decoded = static_cast<LobbyLogin4 const*>(block.get());
  EXPECT_STREQ(decoded->userName, "ann");
  EXPECT_EQ(decoded->packedVersion, 0x03020009u);
  EXPECT_STREQ(decoded->password, "seat\tone");  // the reservation's place in the record
  EXPECT_STREQ(decoded->loginTextM, "m");
}

}  // namespace
