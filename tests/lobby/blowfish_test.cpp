// The lobby's Blowfish: the published vectors through its little-endian
// block layout, padding, and the confirmation codes the server sends.

#include "blowfish.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace blowfish_test {

using namespace lobbyClientNS;

namespace {

// Takes two digits at a time, so "F0E1" gives the bytes 0xF0 and 0xE1. An odd last digit is
// dropped, and std::stoul throws if a pair does not start with a hex digit.
std::vector<uint8_t> hex(std::string const& text) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i + 1 < text.size(); i += 2) bytes.push_back(uint8_t(std::stoul(text.substr(i, 2), nullptr, 16)));
  return bytes;
}

std::vector<uint8_t> bytesOf(std::string const& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// The published vectors are big-endian words; the lobby reads little-endian.
std::vector<uint8_t> reverseWords(std::vector<uint8_t> block) {
  // Only whole words of four bytes are turned round; a shorter tail stays as it is. Applying it
  // twice gives the block back.
  for (size_t at = 0; at + 4 <= block.size(); at += 4) std::reverse(block.begin() + at, block.begin() + at + 4);
  return block;
}

std::vector<uint8_t> encrypt(std::vector<uint8_t> const& key, std::vector<uint8_t> const& plain) {
  blowfish_ctx context;
  EXPECT_TRUE(blowfishInit(context, key.data(), key.size()));
  // The size is rounded up to whole blocks of eight: 9 plain bytes need 16, and 8 stay 8. The
  // cipher call below gets the unpadded length and must report this rounded one.
  std::vector<uint8_t> out((plain.size() + 7) / 8 * 8);
  EXPECT_EQ(blowfishEncrypt(out.data(), plain.data(), context, plain.size()), out.size());
  return out;
}

}  // namespace

TEST(Blowfish, PublishedVectorsHoldWithLittleEndianWords) {
  struct Case {
    char const* key;
    char const* plain;
    char const* cipher;
  };
  Case const cases[] = {
      {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
      {"F0", "FEDCBA9876543210", "F9AD597C49DB005E"},
      {"F0E1D2C3B4", "FEDCBA9876543210", "B39E44481BDB1E6E"},
      {"F0E1D2C3B4A59687", "FEDCBA9876543210", "E87A244E2CC85E82"},
      {"F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677", "FEDCBA9876543210", "05044B62FA52D080"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.key);
    // Only the blocks are reversed. The key is a string of bytes, from 1 to 24 of them in these
    // cases, and goes in as written.
    std::vector<uint8_t> plain = reverseWords(hex(c.plain));
    std::vector<uint8_t> cipher = encrypt(hex(c.key), plain);
    EXPECT_EQ(cipher, reverseWords(hex(c.cipher)));

    blowfish_ctx context;
    // Each temporary vector lives until the end of the full expression, so the key pointer is
    // still valid during the call.
    ASSERT_TRUE(blowfishInit(context, hex(c.key).data(), hex(c.key).size()));
    blowfishDecrypt(cipher.size(), cipher.data(), context, cipher.data());  // in place
    EXPECT_EQ(cipher, plain);
  }
}

TEST(Blowfish, AShortLastBlockIsPaddedWithZeros) {
  std::vector<uint8_t> key = bytesOf("key"), nine = bytesOf("123456789");
  std::vector<uint8_t> cipher = encrypt(key, nine);
  ASSERT_EQ(cipher.size(), 16u);
  std::vector<uint8_t> lastPadded = {'9', 0, 0, 0, 0, 0, 0, 0};
  // The second block must equal '9' and seven zeros encrypted alone, which also holds the blocks
  // to being independent: chaining them would make the two differ.
  EXPECT_EQ(std::vector<uint8_t>(cipher.begin() + 8, cipher.end()), encrypt(key, lastPadded));
}

TEST(ConfirmationCode, KeepsExactlyThePlainLengthOfAChallenge) {
  std::vector<uint8_t> record = encryptWithTestKey(bytesOf("ABCDE").data(), 5, "secret");
  // Four bytes of length, then five plain bytes padded to one block of eight.
  ASSERT_EQ(record.size(), 4u + 8u);
  confirmationCode code;
  code.take(record.data(), record.size(), "secret");
  EXPECT_EQ(code.code(), bytesOf("ABCDE"));
  EXPECT_EQ(code.release(), bytesOf("ABCDE"));
  EXPECT_TRUE(code.code().empty()) << "a code is sent once";
}

TEST(ConfirmationCode, TheSelfTestKeyIsTheDefault) {
  std::vector<uint8_t> data = bytesOf("timing");
  EXPECT_EQ(encryptWithTestKey(data.data(), data.size()), encryptWithTestKey(data.data(), data.size(), "ploxe"));
  // The 12 is the length word plus the one block that six bytes fill; the result must come back
  // without the two padding bytes.
  EXPECT_EQ(decryptServerField(encryptWithTestKey(data.data(), data.size()).data(), 12, "ploxe"), data);
}

// A record the server damaged, or a player with no password, leaves no code
// rather than reading past the record.
TEST(ConfirmationCode, RefusesRecordsThatCannotHoldTheirCode) {
  std::vector<uint8_t> good = encryptWithTestKey(bytesOf("ABCDEFGHIJ").data(), 10, "pw");  // 4 + 16 bytes
  struct Case {
    char const* what;
    std::vector<uint8_t> record;
    char const* key;
  };
  std::vector<uint8_t> overstated = good;
  // The length word is little-endian and stands unencrypted in front, so byte 0 is its lowest: 10
  // becomes 17, one past the 16 bytes that follow.
  overstated[0] = 17;  // more plain bytes than the two blocks hold
  std::vector<uint8_t> huge = good;
  // Byte 3 is the highest, so the length becomes 0xFF00000A.
  huge[3] = 0xFF;
  Case const cases[] = {
      {"no bytes", {}, "pw"},
      {"shorter than the length word", {5, 0, 0}, "pw"},
      {"a length word and no block", {1, 0, 0, 0}, "pw"},
      {"a length beyond its blocks", overstated, "pw"},
      {"a length of gigabytes", huge, "pw"},
      {"an empty password", good, ""},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    // A new object for each case, so that no earlier code or refusal can affect the result.
    confirmationCode code;
    code.take(c.record.data(), c.record.size(), c.key);
    EXPECT_TRUE(code.code().empty());
  }
  confirmationCode code;
  code.take(good.data(), 0, "pw");
  EXPECT_TRUE(code.code().empty()) << "a count of 0 carries no code";
  // The same object takes a good record after an empty one: a refusal must not block later codes.
  code.take(good.data(), good.size(), "pw");
  EXPECT_EQ(code.code(), bytesOf("ABCDEFGHIJ"));
}

}  // namespace blowfish_test
