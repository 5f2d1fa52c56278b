// Walks every message id of the table: a message filled with varied values
// decodes in every deliverable that carries it and encodes back to the same
// bytes; every other deliverable refuses it; every cut-short copy decodes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "MessageFactory.h"
#include "codecShapeFiller.h"
#include "codecShapes.h"
#include "qMemory.h"

namespace {

// A shape cut at the first variable array of the record itself: the fields
// before its count, the count's kind, the element and the fields after.
struct FirstArray {
  std::string before;
  char countKind;
  std::string element;
  std::string after;
};

std::optional<FirstArray> firstArray(const std::string& shape) {
  int depth = 0;
  for (std::size_t at = 0; at < shape.size(); ++at) {
    const char c = shape[at];
    if (c == '[' && depth == 0) {
      std::size_t close = at;
      for (int inner = 0;; ++close) {
        inner += shape[close] == '[' || shape[close] == '{' || shape[close] == '(';
        inner -= shape[close] == ']' || shape[close] == '}' || shape[close] == ')';
        if (inner == 0) break;
      }
      return FirstArray{shape.substr(0, at - 1), shape[at - 1],
                        shape.substr(at + 1, close - at - 1), shape.substr(close + 1)};
    }
    depth += c == '{' || c == '(' || c == '[';
    depth -= c == '}' || c == ')' || c == ']';
  }
  return std::nullopt;
}

// A message filled with varied values: counts of 0 to 3, texts of up to 7
// letters.
CodecShapeFiller varied(unsigned seed) { return CodecShapeFiller(CodecShapeFiller::Kind::varied, seed); }

bool carries(const CodecShape& shape, const char* deliverable) {
  std::string list = std::string(" ") + shape.carriers + " ";
  return list.find(std::string(" ") + deliverable + " ") != std::string::npos;
}

const CodecIdTable* const kTables[] = {&reelhostMessages(), &reelfaceMessages(),
                                       &hallhost3Messages(), &lobbyMessages()};

TEST(EveryMessage, RoundTripsByteForByteWhereCarriedAndIsRefusedElsewhere) {
  ASSERT_EQ(kCodecShapeCount, 294u);
  for (const CodecIdTable* table : kTables) {
    MessageFactory factory(*table);
    std::size_t carried = 0;
    for (std::size_t s = 0; s < kCodecShapeCount; ++s) {
      const CodecShape& shape = kCodecShapes[s];
      const bool expected = carries(shape, table->deliverable);
      carried += expected;
      for (unsigned seed = 0; seed < 4; ++seed) {
        std::string raw = codecMessageHead(shape.id) + varied(seed * 1000 + shape.id).fill(shape.shape);
        int id = -1;
        void* block = factory.decode(&raw, &id);
        EXPECT_EQ(id, static_cast<int>(shape.id));
        if (!expected) {
          EXPECT_EQ(block, nullptr) << table->deliverable << " carries " << shape.name;
          break;
        }
        ASSERT_NE(block, nullptr) << table->deliverable << " refuses " << shape.name;
        std::string* again = factory.encode(block, id);
        ASSERT_NE(again, nullptr) << shape.name;
        EXPECT_EQ(*again, raw) << table->deliverable << " " << shape.name << " seed " << seed;
        codecFreeString(again);
        std::string into = "left from an earlier message";
        EXPECT_TRUE(factory.encodeInto(block, id, into)) << shape.name;
        EXPECT_EQ(into, raw) << table->deliverable << " " << shape.name << " seed " << seed;
        qSh::qMemory::freeA(block);
      }
    }
    EXPECT_EQ(carried, table->count) << table->deliverable;
  }
}

TEST(EveryMessage, DecodesEveryCutShortCopy) {
  for (std::size_t s = 0; s < kCodecShapeCount; ++s) {
    const CodecShape& shape = kCodecShapes[s];
    const CodecIdTable* table = nullptr;
    for (const CodecIdTable* candidate : kTables) {
      if (!table && carries(shape, candidate->deliverable)) table = candidate;
    }
    ASSERT_NE(table, nullptr) << shape.name;
    MessageFactory factory(*table);
    const std::string raw = codecMessageHead(shape.id) + varied(shape.id).fill(shape.shape);
    // Every cut in the first bytes, then a sample: the two largest ids start
    // with a megabyte block each.
    for (std::size_t length = 8; length < raw.size(); length += length < 160 ? 1 : 13) {
      std::string cut = raw.substr(0, length);
      int id = 0;
      void* block = factory.decode(&cut, &id);
      EXPECT_NE(block, nullptr) << shape.name << " cut at " << length;
      qSh::qMemory::freeA(block);
    }
  }
}

// The shape of an id; every id of the table has one.
const CodecShape& shapeOf(uint32_t id) {
  const CodecShape* end = kCodecShapes + kCodecShapeCount;
  const CodecShape* found =
      std::find_if(kCodecShapes, end, [id](const CodecShape& shape) { return shape.id == id; });
  EXPECT_NE(found, end) << id;
  return *found;
}

// Decodes into a record of type Record followed by one guard byte, all of
// it holding kEarlier beforehand, as if an earlier message had left it.
template <class Record>
struct CallersRecord {
  static constexpr unsigned char kEarlier = 0xAB;
  alignas(Record) unsigned char bytes[sizeof(Record) + 1];

  CallersRecord() { std::memset(bytes, kEarlier, sizeof bytes); }
  Record& record() { return *reinterpret_cast<Record*>(bytes); }
  bool untouched() const {
    return std::all_of(std::begin(bytes), std::end(bytes), [](unsigned char b) { return b == kEarlier; });
  }
};

// Every deliverable's factory decodes the ids of Record's layout that it
// carries into the caller's record, for the whole message and every
// cut-short copy, to the fields the owning decode gives; it refuses (record
// untouched) an id it does not carry, another id than the message's, an id
// of another layout and a wrong magic. Adds the ids checked to `reached`.
template <class Record>
void checkDecodeInto(std::set<uint32_t>& reached) {
  for (const CodecCarriedId& carried : CodecFixedRecord<Record>::kIds) {
    const CodecShape& shape = shapeOf(carried.id);
    const int id = static_cast<int>(carried.id);
    const std::string raw = codecMessageHead(carried.id) + varied(carried.id + 7).fill(shape.shape);
    for (const CodecIdTable* table : kTables) {
      MessageFactory factory(*table);
      if (!(carried.carriers & table->carrier)) {
        CallersRecord<Record> into;
        EXPECT_FALSE(factory.decodeInto(raw, id, into.record())) << table->deliverable << shape.name;
        EXPECT_TRUE(into.untouched()) << shape.name;
        continue;
      }
      const CodecIdEntry* other = std::find_if(
          table->entries, table->entries + table->count,
          [&](const CodecIdEntry& entry) { return entry.layout != table->find(carried.id)->layout; });
      std::string wrongMagic = raw;
      wrongMagic[0] = 'x';
      CallersRecord<Record> refused;
      EXPECT_FALSE(factory.decodeInto(wrongMagic, id, refused.record())) << shape.name;
      EXPECT_FALSE(factory.decodeInto(raw, id + 1, refused.record())) << shape.name;
      EXPECT_FALSE(factory.decodeInto(codecMessageHead(other->id) + raw.substr(8), static_cast<int>(other->id),
                                      refused.record()))
          << shape.name << " as " << other->id;
      EXPECT_FALSE(factory.decodeInto(raw.substr(0, 7), id, refused.record())) << shape.name;
      EXPECT_TRUE(refused.untouched()) << shape.name;
      for (std::size_t length = 8; length <= raw.size(); ++length) {
        const std::string cut = raw.substr(0, length);
        CallersRecord<Record> into;
        ASSERT_TRUE(factory.decodeInto(cut, id, into.record())) << shape.name;
        EXPECT_EQ(into.bytes[sizeof(Record)], into.kEarlier) << shape.name << " wrote past its record";
        int decodedId = 0;
        void* block = factory.decode(const_cast<std::string*>(&cut), &decodedId);
        std::string* owned = factory.encode(block, id);
        std::string* again = factory.encode(&into.record(), id);
        ASSERT_TRUE(owned && again) << shape.name;
        EXPECT_EQ(*again, *owned) << table->deliverable << " " << shape.name << " cut at " << length;
        codecFreeString(owned);
        codecFreeString(again);
        qSh::qMemory::freeA(block);
      }
    }
    reached.insert(carried.id);
  }
}

template <class... Records>
std::set<uint32_t> checkDecodeIntoAll(CodecTypeList<Records...>) {
  std::set<uint32_t> reached;
  (checkDecodeInto<Records>(reached), ...);
  return reached;
}

// Every message whose record has no strings or arrays is reached through
// one record type or another; a layout shared by several record types is
// checked through each of them.
TEST(EveryMessage, FixedRecordsDecodeIntoTheCallersRecord) {
  std::set<uint32_t> fixedIds;
  for (std::size_t s = 0; s < kCodecShapeCount; ++s) {
    const std::string_view shape = kCodecShapes[s].shape;
    if (shape.find_first_of("s[") == std::string_view::npos) fixedIds.insert(kCodecShapes[s].id);
  }
  EXPECT_GT(fixedIds.size(), 30u);
  EXPECT_EQ(checkDecodeIntoAll(CodecFixedRecords{}), fixedIds);
}

// A count that claims more elements than the bytes hold is cut to the
// elements the bytes reach, the last one read as far as they go: two whole
// elements and the first byte of a third decode as three elements with
// their count, and encoding the decoded record writes just those. A few
// bytes never make the decoder fill a thousand elements.
TEST(EveryMessage, ElementsClaimedPastTheEndAreCutToTheBytes) {
  constexpr uint32_t kClaimed = 1000, kReached = 3;
  std::size_t checked = 0;
  for (std::size_t s = 0; s < kCodecShapeCount; ++s) {
    const CodecShape& shape = kCodecShapes[s];
    const std::optional<FirstArray> array = firstArray(shape.shape);
    if (!array) continue;
    const CodecIdTable* table = nullptr;
    for (const CodecIdTable* candidate : kTables) {
      if (!table && carries(shape, candidate->deliverable)) table = candidate;
    }
    MessageFactory factory(*table);
    CodecShapeFiller zeros(CodecShapeFiller::Kind::zeros, 0);
    const int countWidth = array->countKind == 'h' || array->countKind == 'H' ? 2 : 4;
    auto withCount = [&](uint32_t count) {
      std::string bytes = codecMessageHead(shape.id) + zeros.fill(array->before.c_str());
      for (int shift = 8 * (countWidth - 1); shift >= 0; shift -= 8) bytes += static_cast<char>(count >> shift);
      return bytes;
    };
    const std::string element = zeros.fill(array->element.c_str());
    std::string raw = withCount(kClaimed) + element + element + '\0';
    std::string expected = withCount(kReached);
    for (uint32_t i = 0; i < kReached; ++i) expected += element;
    expected += zeros.fill(array->after.c_str());

    int id = 0;
    void* block = factory.decode(&raw, &id);
    ASSERT_NE(block, nullptr) << shape.name;
    std::string* again = factory.encode(block, id);
    ASSERT_NE(again, nullptr) << shape.name;
    EXPECT_EQ(*again, expected) << shape.name;
    codecFreeString(again);
    qSh::qMemory::freeA(block);
    ++checked;
  }
  EXPECT_GE(checked, 40u);
}

}  // namespace
