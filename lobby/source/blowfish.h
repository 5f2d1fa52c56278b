// Blowfish in ECB mode as the lobby server speaks it, and the confirmation
// code the lobby deciphers with the player's password and sends back.
//
// The cipher is the standard one (nettle's), with one twist of byte order:
// each 8-byte block is two 32-bit words read little-endian, the first four
// bytes being the left word. A short last block is padded with zero bytes.
#pragma once

#include <nettle/blowfish.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lobbyClientNS {

// The standard key schedule; false (and a context to leave unused) for an
// empty key, which the cipher does not define.
bool blowfishInit(blowfish_ctx& context, uint8_t const* key, size_t length);

// Enciphers `length` bytes into the blocks that cover them and returns that
// padded length; `out` may equal `in` and must hold the padded length.
size_t blowfishEncrypt(uint8_t* out, uint8_t const* in, blowfish_ctx const& context, size_t length);

// Deciphers the blocks covering `length` bytes; `out` may equal `in`, and
// both hold the padded length.
void blowfishDecrypt(size_t length, uint8_t* out, blowfish_ctx const& context, uint8_t const* in);

// A code from the server: a little-endian u32 plain length, then the
// ciphertext. Returns the deciphered plain bytes, or nothing when the key is
// empty or the record is damaged (too short for its length word, or stating
// more plain bytes than its blocks hold).
std::vector<uint8_t> decryptServerField(uint8_t const* code, size_t count, std::string_view key);

// The key the lobby window's timing self-test enciphers with, unless the
// settings name another.
inline constexpr std::string_view kDefaultTestKey = "ploxe";

// Enciphers `data` into a record {u32 length, ciphertext} with `key`.
std::vector<uint8_t> encryptWithTestKey(uint8_t const* data, size_t length, std::string_view key = kDefaultTestKey);

// The code the server last asked the lobby to confirm: taken from a
// challenge, sent once with the player's confirmation text, then dropped.
class confirmationCode {
 public:
  // Keeps the deciphered code of a challenge (none when its count is 0 or
  // it does not decipher).
  void take(uint8_t const* code, size_t count, std::string_view password);
  // The code to send with the confirmation; the stored one is dropped.
  std::vector<uint8_t> release();
  std::vector<uint8_t> const& code() const { return code_; }

  // The longest confirmation text the player may type.
  static constexpr size_t kMaxTextLength = 10;

 private:
  std::vector<uint8_t> code_;
};

}  // namespace lobbyClientNS
