// The one table of native names that the compiler, the assembler, the
// disassembler and the client share.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "nativeIndex.h"

namespace native_index_test {

using namespace reelfaceNS;

// Walks both tables by index and takes each name back through nativeByName, so a lookup that lands
// in the other table or on another index fails.
TEST(NativeIndex, EveryNativeHasOneNameThatFindsItAgain) {
  std::set<std::string, std::less<>> names;
  for (NativeTable table : {NativeTable::Runtime, NativeTable::Client}) {
    for (uint32_t index = 0; index < nativeCount(table); ++index) {
      NativeId id{table, index};
      std::string_view name = nativeName(id);
      ASSERT_FALSE(name.empty()) << index;
      // The set spans both tables, so a name used once in each is caught as well.
      EXPECT_TRUE(names.emplace(name).second) << name << " names two natives";
      auto found = nativeByName(name);
      ASSERT_TRUE(found) << name;
      EXPECT_EQ(found->table, table);
      EXPECT_EQ(found->index, index);
      auto count = nativeArgumentCount(id);
      ASSERT_TRUE(count);
      EXPECT_GE(*count, kAnyArgumentCount);
      // A call's words start at word 1 and word 63 carries the count and then the result, which
      // leaves words 1 to 62 for arguments.
      EXPECT_LE(*count, 62);
    }
  }
  EXPECT_EQ(names.size(), kRuntimeNativeCount + kClientNativeCount);
}

// Pins names to fixed indexes: an entry inserted mid-table shifts the later ones, which the round
// trip above would not notice.
TEST(NativeIndex, KnownEntriesAndTheEndsOfTheTables) {
  struct Case {
    NativeId id;
    std::string_view name;
    int count;
  };
  for (auto const& c : {Case{{NativeTable::Runtime, 1}, "rtSleep", 1},
                        Case{{NativeTable::Runtime, 16}, "rtFormat", kAnyArgumentCount},
                        Case{{NativeTable::Client, 0}, "bindMachineVariables", 0},
                        Case{{NativeTable::Client, 37}, "spinReel", 5},
                        Case{{NativeTable::Client, 63}, "evaluateSpinWin", kAnyArgumentCount},
                        Case{{NativeTable::Client, 86}, "setObjectsEnabledArgs", kAnyArgumentCount},
                        Case{{NativeTable::Client, 243}, "redrawSpinRecords", 1}}) {
    EXPECT_EQ(nativeName(c.id), c.name);
    EXPECT_EQ(nativeArgumentCount(c.id), c.count) << c.name;
  }
  // The count itself is the first index past the end: it gives an empty name, or no argument
  // count.
  EXPECT_EQ(nativeName({NativeTable::Client, kClientNativeCount}), "");
  EXPECT_FALSE(nativeArgumentCount({NativeTable::Runtime, kRuntimeNativeCount}));
  EXPECT_FALSE(nativeByName("noSuchNative"));
}

}  // namespace native_index_test
