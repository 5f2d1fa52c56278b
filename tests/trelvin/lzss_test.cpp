#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "qError.h"
#include "qUtil.h"

namespace lzss_test {

using namespace qSh;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes encode(Bytes const& input) {
  Bytes out;
  auto sink = [](void* context, uint8_t const* bytes, uint32_t count) {
    auto* o = static_cast<Bytes*>(context);
    EXPECT_LE(count, 17u);  // one group per call
    o->insert(o->end(), bytes, bytes + count);
  };
  uint32_t written = lzssEncode(input.data(), uint32_t(input.size()), sink, &out);
  EXPECT_EQ(written, out.size());
  return out;
}

Bytes decode(Bytes const& stream, uint32_t size) {
  Bytes out(size);
  lzssDecode(stream.data(), uint32_t(stream.size()), out.data(), size);
  return out;
}

Bytes text(std::string const& s) { return Bytes(s.begin(), s.end()); }

// Runs a decode that must fail and returns the error's line.
unsigned long failingDecodeLine(Bytes const& stream, uint32_t size, std::string const& message) {
  Bytes out(size);  // exact size, so AddressSanitizer catches any write past it
  try {
    lzssDecode(stream.data(), uint32_t(stream.size()), out.data(), size);
  } catch (qShellError const& e) {
    EXPECT_EQ(message, e.getMessage());
    EXPECT_STREQ(e.getSourceFile(), "source\\qUtil");
    EXPECT_FALSE(e.fatalError());
    return e.getLine();
  }
  ADD_FAILURE() << "no error";
  return 0;
}

}  // namespace

TEST(Lzss, ExactEncodings) {
  std::string abc10 = "ABCDEFGHIJ";
  struct Case {
    Bytes input;
    Bytes expected;
  } cases[] = {
      {{}, {}},
      {text("abc"), {0x07, 'a', 'b', 'c'}},
      {text(abc10 + abc10 + abc10 + abc10),
       {0xff, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x03, 0x49, 0x4a, 0xee, 0xff, 0x00, 0x09}},
      {Bytes(40, ' '), {0x00, 0xdc, 0xff, 0xff, 0xff, 0x11, 0x01}},
  };
  for (auto const& c : cases) {
    Bytes encoded = encode(c.input);
    EXPECT_EQ(encoded, c.expected);
    EXPECT_EQ(decode(encoded, uint32_t(c.input.size())), c.input);
  }
}

TEST(Lzss, DecodesInitialSpacesAndOverlappingReferences) {
  // A reference to 4078 - 18 .. 4077 reads the initial spaces.
  EXPECT_EQ(decode({0x00, 0xdc, 0xff}, 18), Bytes(18, ' '));
  // "a", then a reference to 4078 (where the "a" went), length 18, overlapping the write position.
  EXPECT_EQ(decode({0x01, 'a', 0xee, 0xff}, 19), Bytes(19, 'a'));
  // Unused flag bits after the last code are ignored.
  EXPECT_EQ(decode({0x07, 'a', 'b', 'c'}, 3), text("abc"));
}

TEST(Lzss, DamagedStreamsRaiseWithoutWritingPastTheEnd) {
  std::string const eof = "Hit EOF on decompression";
  std::string const longer = "LZSS data longer than its unpacked size";
  // A stream that ends right after a flag byte.
  EXPECT_EQ(failingDecodeLine({0xff, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0x01}, 8, eof), 91u);
  EXPECT_EQ(failingDecodeLine({0x01}, 1, eof), 91u);
  // A reference cut after its first byte.
  EXPECT_EQ(failingDecodeLine({0x01, 'a', 0xee}, 19, eof), 101u);
  // A stream shorter than the unpacked size.
  failingDecodeLine({0x07, 'a', 'b', 'c'}, 4, eof);
  // A stream longer than the unpacked size: a literal and a reference too many.
  failingDecodeLine({0x07, 'a', 'b', 'c'}, 2, longer);
  failingDecodeLine({0x01, 'a', 0xee, 0xff}, 10, longer);
}

TEST(Lzss, RoundTripsRandomAndLargeBlocks) {
  std::mt19937 random(12345);
  std::vector<Bytes> blocks;
  for (uint32_t size : {1u, 2u, 17u, 18u, 19u, 34u, 35u, 4095u, 4096u, 4097u, 70000u}) {
    Bytes noise(size), fewSymbols(size), repetitive(size);
    for (uint32_t i = 0; i < size; ++i) {
      noise[i] = uint8_t(random());
      fewSymbols[i] = "ab \n"[random() % 4];
      repetitive[i] = uint8_t((i / 7) % 13 + (random() % 50 == 0));
    }
    blocks.push_back(noise);
    blocks.push_back(fewSymbols);
    blocks.push_back(repetitive);
  }
  Bytes large(1 << 20);  // a 16-bit picture's worth: gradients with noise
  for (size_t i = 0; i < large.size(); i += 2) {
    uint16_t pixel = uint16_t((i / 2) % 640 / 20 + ((i / 1280) % 32 << 5) + (random() % 8 == 0 ? 1 : 0));
    large[i] = uint8_t(pixel);
    large[i + 1] = uint8_t(pixel >> 8);
  }
  blocks.push_back(large);
  for (auto const& block : blocks) {
    Bytes encoded = encode(block);
    ASSERT_EQ(decode(encoded, uint32_t(block.size())), block) << "size " << block.size();
    EXPECT_LE(block.size(), lzssMaxDecodedSize(uint32_t(encoded.size())));
  }
}

TEST(Lzss, EqualBytesBecomeLongReferences) {
  Bytes same(5000, 'x');
  Bytes encoded = encode(same);
  // About 5000 / 18 references of two bytes, one flag byte per eight.
  EXPECT_LT(encoded.size(), 5000u / 18 * 2 * 9 / 8 + 20);
  EXPECT_EQ(decode(encoded, 5000), same);
}

}  // namespace lzss_test
