// The client's native table: native 0 ties the machine variables to the
// script's globals, the spin-record natives read the queue, handles name
// objects of one kind, and the script sprite ids wrap.

#include <gtest/gtest.h>

#include "clientNatives.h"
#include "clientState.h"
#include "scriptTestSupport.h"

namespace client_natives_test {

using namespace reelfaceNS;

namespace {

// Globals of 544 bytes from g:256 (the machine variables and the line
// wins); function 1 writes the coin value, function 2 copies the credits
// to g:700.
constexpr char kBinding[] = R"(
.function 0
    pushfill 136 4 0
    call client.0
    ret
.end
.function 1
    mov u32 [g:292], u32 25
    ret
.end
.function 2
    mov u32 [g:700], u32 [g:320]
    ret
.end
)";

class ClientNatives : public ::testing::Test {
 protected:
  void SetUp() override {
    resetClientModule();
    installClientNatives(fixture.runtime);
  }
  void TearDown() override { resetClientModule(); }
  MachineVariables& vars() { return clientModule().vars; }

  ScriptFixture fixture;
};

TEST_F(ClientNatives, Native0BindsTheMachineVariables) {
  vars().set(mvCredits, 40);
  vars().set(mvCoinValue, 5);
  vars().set(mvReelCount, 5);
  vars().set(mvArtLetter, '8');
  ASSERT_TRUE(fixture.load(kBinding)) << fixture.runtime.lastError();
  ASSERT_TRUE(vars().bound());
  // Bound: the client's values are now the script's globals.
  EXPECT_EQ(fixture.global(256 + mvCredits), 40u);
  EXPECT_EQ(fixture.global(256 + mvReelCount), 5u);
  EXPECT_EQ(fixture.global(256 + mvArtLetter), uint32_t('8'));
  vars().set(mvCredits, 77);  // a player state message changes the credits
  EXPECT_EQ(fixture.runtime.rtStartFunction(2), kExecCompleted);
  EXPECT_EQ(fixture.global(700), 77u);
  EXPECT_EQ(fixture.runtime.rtStartFunction(1), kExecCompleted);
  EXPECT_EQ(vars().get(mvCoinValue), 25u);  // the script changed the coin value the client sends

  // A new machine: the player's values come back, the layout counts and input ids do not.
  // The coins in the machine dialog set for the new machine while this one
  // was bound are the new machine's refill.
  vars().set(mvPointerId, 9);
  vars().set(mvCoinsIn, 30);
  vars().unbind();
  EXPECT_FALSE(vars().bound());
  EXPECT_EQ(vars().get(mvCoinValue), 25u);
  EXPECT_EQ(vars().get(mvCredits), 77u);
  EXPECT_EQ(vars().get(mvCoinsIn), 30u);
  EXPECT_EQ(vars().get(mvPointerId), 0u);
  vars().set(mvCredits, 3);
  vars().set(mvReelCount, 3);
  EXPECT_EQ(fixture.global(256 + mvCredits), 77u);
  EXPECT_EQ(fixture.global(256 + mvReelCount), 5u);
  vars().set(mvCoinValue, 30);
  EXPECT_EQ(fixture.runtime.rtStartFunction(1), kExecCompleted);
  EXPECT_EQ(vars().get(mvCoinValue), 30u);
}

// A script with no room of its own for the machine variables, only its
// three strings: binding would write the client's values over them.
TEST_F(ClientNatives, GlobalsSmallerThanTheMachineVariablesAreRefused) {
  vars().set(mvCredits, 40);
  vars().set(mvArtLetter, '6');
  std::string const strings[] = {std::string(40, 'a'), std::string(40, 'b'), std::string(40, 'c')};
  std::string script = ".function 0\n";
  for (std::string const& text : strings) script += "    pushdata 1 \"" + text + "\\0\"\n";
  ASSERT_TRUE(fixture.load(script + "    call client.0\n    ret\n.end\n")) << fixture.runtime.lastError();
  EXPECT_FALSE(vars().bound());
  EXPECT_TRUE(fixture.traced("too small for the machine variables: 123 bytes, not 288")) << fixture.allTraces();
  char const* globals = reinterpret_cast<char const*>(fixture.runtime.globalBlock()->bytes.get()) + 256;
  for (std::string const& text : strings) {
    EXPECT_EQ(std::string(globals), text);
    globals += text.size() + 1;
  }
  EXPECT_EQ(vars().get(mvCredits), 40u);
}

TEST_F(ClientNatives, UnloadingTheScriptLeavesTheValuesReadable) {
  ASSERT_TRUE(fixture.load(kBinding));
  vars().set(mvCredits, 12);
  fixture.runtime.rtUnloadAll();
  // Without globals the client's own storage answers; nothing dangles.
  vars().set(mvCredits, 13);
  EXPECT_EQ(vars().get(mvCredits), 13u);
}

TEST_F(ClientNatives, SpinRecordsAreReadOldestFirst) {
  ASSERT_TRUE(fixture.load(kBinding + std::string(".function 3\n    call client.185\n    ret\n.end\n"
                                                   ".function 4\n    call client.74\n    ret\n.end\n")));
  for (int32_t sequence : {0, 1}) {
    SpinRecord record{};
    record.sequence = sequence;
    record.randoms[0] = 100 + sequence;
    record.randoms[19] = 200 + sequence;
    clientModule().results.push_back(record);
  }
  EXPECT_EQ(fixture.runtime.rtStartFunction(3), kExecCompleted);
  EXPECT_EQ(clientModule().results.size(), 2u);
  EXPECT_EQ(fixture.global(256 + mvSpinRandoms), 100u);
  EXPECT_EQ(fixture.runtime.rtStartFunction(4), kExecCompleted);
  EXPECT_EQ(fixture.runtime.rtStartFunction(4), kExecCompleted);
  EXPECT_EQ(fixture.global(256 + mvSpinSequence), 1u);
  EXPECT_EQ(fixture.global(256 + mvSpinRandoms + 76), 201u);
  EXPECT_TRUE(clientModule().results.empty());
  // An empty queue leaves the last record's words as they are.
  EXPECT_EQ(fixture.runtime.rtStartFunction(4), kExecCompleted);
  EXPECT_EQ(fixture.global(256 + mvSpinSequence), 1u);
}

// The table's empty slots hold the win natives: without a machine native
// 63 evaluates nothing (-1) and native 233 counts no steps.
TEST_F(ClientNatives, TheEmptySlotsHoldTheWinNatives) {
  ASSERT_TRUE(fixture.load(std::string(kZeroedGlobals) + ".function 1\n    call client.63\n    ret\n.end\n"
                                                         ".function 2\n    call client.233\n    ret\n.end\n"));
  fixture.runtime.setArg(1, 0);
  fixture.runtime.setArg(2, 0);
  fixture.runtime.setArg(63, 2);
  EXPECT_EQ(fixture.runtime.rtStartFunction(1), kExecCompleted);
  EXPECT_EQ(fixture.runtime.arg(63), uint32_t(-1));
  fixture.runtime.setArg(1, uint32_t(-1));
  fixture.runtime.setArg(63, 1);
  EXPECT_EQ(fixture.runtime.rtStartFunction(2), kExecCompleted);
  EXPECT_EQ(fixture.runtime.arg(63), 0u);
  for (uint32_t slot : {63u, 229u, 230u, 233u}) EXPECT_NE(findClientNativeFn(slot), nullptr) << slot;
  EXPECT_EQ(findClientNativeFn(244), nullptr);
  EXPECT_NE(findClientNativeFn(0), nullptr);
}

TEST_F(ClientNatives, PlayerCommandWordsMustLieInScriptMemory) {
  // Without a client the command goes nowhere; a reference past the globals is refused with a trace.
  ASSERT_TRUE(fixture.load(std::string(kZeroedGlobals) + ".function 1\n    call client.36\n    ret\n.end\n"));
  fixture.runtime.setArg(1, 10);
  fixture.runtime.setArg(2, 256 + 250);
  fixture.runtime.setArg(63, 2);
  EXPECT_EQ(fixture.runtime.rtStartFunction(1), kExecFailed);
  EXPECT_TRUE(fixture.traced("outside the script's memory")) << fixture.allTraces();
}

TEST(HandleTable, HandlesNameOneObjectOfOneKind) {
  int deleted = 0;
  HandleTable table;
  auto counter = [&](void*) { ++deleted; };
  int a = 0, b = 0;
  uint32_t first = table.add(HandleKind::AnimStream, &a, counter);
  uint32_t second = table.add(HandleKind::CompositeLayer, &b, counter);
  EXPECT_NE(first, 0u);
  EXPECT_NE(first, second);
  EXPECT_EQ(table.find<int>(HandleKind::AnimStream, first), &a);
  EXPECT_EQ(table.find<int>(HandleKind::CompositeLayer, first), nullptr);
  EXPECT_EQ(table.find<int>(HandleKind::AnimStream, 0), nullptr);
  EXPECT_EQ(table.find<int>(HandleKind::AnimStream, 0xDEADBEEF), nullptr);
  EXPECT_FALSE(table.destroy(HandleKind::CompositeLayer, first));
  EXPECT_TRUE(table.destroy(HandleKind::AnimStream, first));
  EXPECT_EQ(table.find<int>(HandleKind::AnimStream, first), nullptr);
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(table.add(HandleKind::AnimStream, nullptr, counter), 0u);
  table.clear();
  EXPECT_EQ(deleted, 2);
}

TEST(ScriptSpriteIds, StartAgainBeforeTheyRunOut) {
  resetNativeRegistries();
  EXPECT_EQ(takeScriptSpriteIds(5), 10000);
  EXPECT_EQ(takeScriptSpriteIds(1), 10005);
  nativeRegistries().nextScriptSpriteId = 65400;
  EXPECT_EQ(takeScriptSpriteIds(200), 10000);
  nativeRegistries().nextScriptSpriteId = 65400;
  EXPECT_EQ(takeScriptSpriteIds(100), 65400);
  resetNativeRegistries();
}

}  // namespace

}  // namespace client_natives_test
