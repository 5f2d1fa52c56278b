// The wire runtime: writer, reader and decode arena.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codecRuntime.h"
#include "qMemory.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Copies only the bytes up to position. The writer's size is the room it has, which can be larger
// than what was written.
Bytes written(const CodecWriter& w) { return Bytes(w.owned, w.owned + w.position); }

// Integers go out with the most significant byte first, so 258 becomes 1, 2. A string is a 16-bit
// length, its characters and a NUL that the length does not count: "abc" takes 2 + 3 + 1 = 6
// bytes.
TEST(CodecWriter, WritesBigEndianFieldsAndStrings) {
  struct Case {
    const char* what;
    void (*write)(CodecWriter&);
    Bytes expected;
  };
  const Case cases[] = {
      {"u32 1", [](CodecWriter& w) { codecWriteU32(w, 1); }, {0, 0, 0, 1}},
      {"u16 258", [](CodecWriter& w) { codecWriteU16(w, 258); }, {1, 2}},
      {"u64 1", [](CodecWriter& w) { codecWriteU64(w, 1); }, {0, 0, 0, 0, 0, 0, 0, 1}},
      {"i32 -2", [](CodecWriter& w) { codecWriteI32(w, -2); }, {0xFF, 0xFF, 0xFF, 0xFE}},
      {"empty string", [](CodecWriter& w) { codecWriteString(w, ""); }, {0, 0, 0}},
      {"abc", [](CodecWriter& w) { codecWriteString(w, "abc"); }, {0, 3, 'a', 'b', 'c', 0}},
      {"null string as empty", [](CodecWriter& w) { codecWriteString(w, nullptr); }, {0, 0, 0}},
      {"bool", [](CodecWriter& w) { codecWriteBool(w, true); }, {1}},
  };
  for (const Case& c : cases) {
    CodecWriter w;
    c.write(w);
    EXPECT_EQ(written(w), c.expected) << c.what;
    EXPECT_FALSE(w.failed) << c.what;
  }
}

TEST(CodecWriter, GrowsKeepingWhatWasWritten) {
  CodecWriter w;
  for (int i = 0; i < 1024; ++i) codecWriteByte(w, static_cast<uint8_t>(i));
  EXPECT_EQ(w.size, 1024u);
  // The block holds exactly 1024 bytes and is full, so this byte forces the growth, which doubles
  // it to 2048.
  codecWriteByte(w, 0xAB);
  EXPECT_EQ(w.size, 2048u);
  ASSERT_EQ(w.position, 1025u);
  for (int i = 0; i < 1024; ++i) ASSERT_EQ(w.owned[i], static_cast<uint8_t>(i));
  EXPECT_EQ(w.owned[1024], 0xAB);
}

// The longest string accepted has 65534 characters, 65535 with its NUL. One character more is
// refused, and the writer remembers it in failed.
TEST(CodecWriter, RefusesAStringTooLongForItsLength) {
  CodecWriter w;
  EXPECT_TRUE(codecWriteString(w, std::string(65534, 'x').c_str()));
  EXPECT_FALSE(codecWriteString(w, std::string(65535, 'x').c_str()));
  EXPECT_TRUE(w.failed);
}

TEST(CodecReader, ReadsZerosPastTheEnd) {
  const std::string bytes("\x01\x02\x03", 3);
  CodecReader r;
  ASSERT_TRUE(readerAttach(r, &bytes));
  EXPECT_EQ(codecReadU16(r), 0x0102);
  // One byte is left for a four-byte read. It stays the most significant byte and zeros fill the
  // rest, giving 0x03000000, and position stops at 3.
  EXPECT_EQ(codecReadU32(r), 0x03000000u);
  EXPECT_EQ(codecReadByte(r), 0);
  EXPECT_EQ(r.position, 3u);
}

TEST(CodecReader, TypesTheSameBitsAsTheField) {
  const std::string bytes("\xFF\xFF\x07\x07", 4);
  CodecReader r;
  readerAttach(r, &bytes);
  EXPECT_EQ(codecReadI16(r), -1);
  EXPECT_TRUE(codecReadBool(r));
  EXPECT_EQ(codecReadU8(r), 7);
}

TEST(CodecReader, StringsEndWithANulWhateverTheSenderWrote) {
  // The explicit length is needed because the data starts with a zero byte. The length field says
  // 2, and an X stands where the NUL belongs.
  const std::string bytes("\x00\x02hiX", 5);
  CodecReader r;
  readerAttach(r, &bytes);
  DecodeArena a;
  const char* text = codecReadString(r, a);
  EXPECT_STREQ(text, "hi");
  EXPECT_EQ(a.used, 3u);
}

TEST(DecodeArena, FirstRequestSizesTheBlock) {
  struct Case {
    uint64_t size;
    uint32_t start;
    std::size_t capacity;
  };
  // A start of 0 gives 1024 bytes. A start of 16 is too small for 40 bytes, so the block gets 40 +
  // 512 = 552.
  for (Case c : {Case{36, 0, 1024}, Case{40, 16, 552}, Case{8, 1000000, 1000000}}) {
    DecodeArena a;
    EXPECT_NE(arenaAlloc(a, c.size, 8, c.start), nullptr);
    EXPECT_EQ(a.capacity, c.capacity) << c.size << " " << c.start;
    EXPECT_EQ(a.used, c.size);
  }
}

TEST(DecodeArena, RegrowsAndRestartsWhenARequestDoesNotFit) {
  struct Case {
    uint64_t request;
    std::size_t capacity;
  };
  // With 1000 bytes used, 100 more fit in a doubled block of 2048. 3000 more do not, so the
  // capacity becomes 1000 + 3000 + 512 = 4512.
  for (Case c : {Case{100, 2048}, Case{3000, 4512}}) {
    DecodeArena a;
    arenaAlloc(a, 1000, 8, 0);
    // The throw comes with the larger block already in place and used back at 0. Pointers handed
    // out earlier no longer count, so the decode has to start over.
    EXPECT_THROW(arenaAlloc(a, c.request, 1, 0), tag_codecError);
    EXPECT_EQ(a.capacity, c.capacity);
    EXPECT_EQ(a.used, 0u);
    EXPECT_NE(a.base, nullptr);
  }
}

TEST(DecodeArena, AlignsEachRequestForItsType) {
  DecodeArena a;
  arenaAlloc(a, 3, 8, 0);
  unsigned char* pointers = arenaAlloc(a, 16, alignof(void*), 0);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(pointers) % alignof(void*), 0u);
  // With 8-byte pointers the second request starts at 8 instead of 3, and 8 + 16 = 24.
  EXPECT_EQ(a.used, 24u);
}

TEST(DecodeArena, ServesExactlyTheRequestLimit) {
  DecodeArena a;
  EXPECT_NE(arenaAlloc(a, 0x500000, 1, 0), nullptr);
  DecodeArena b;
  EXPECT_THROW(arenaAlloc(b, 0x500001, 1, 0), tag_codecFailure);
  EXPECT_EQ(b.base, nullptr);
  DecodeArena c;
  // The arena gets a block first, to show that a refused request also leaves it without the block
  // it had.
  arenaAlloc(c, 8, 8, 0);
  EXPECT_THROW(arenaAllocArray(c, -1, 4, 4), tag_codecFailure);
  EXPECT_EQ(c.base, nullptr);
  EXPECT_EQ(c.capacity, 0u);
}

TEST(DecodeArena, DetachesOnlyAUsedBlock) {
  DecodeArena empty;
  EXPECT_EQ(arenaDetach(empty), nullptr);
  DecodeArena a;
  arenaAlloc(a, 1, 1, 0);
  // Detaching passes the block to the caller, who must free it with freeA. The arena forgets it.
  void* block = arenaDetach(a);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(a.base, nullptr);
  EXPECT_EQ(a.used, 0u);
  qSh::qMemory::freeA(block);
}

}  // namespace
