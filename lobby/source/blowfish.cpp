#include "blowfish.h"

#include <algorithm>
#include <utility>

namespace lobbyClientNS {

namespace {

constexpr size_t kBlock = BLOWFISH_BLOCK_SIZE;
constexpr size_t kLengthWord = 4;

size_t paddedLength(size_t length) { return (length + kBlock - 1) / kBlock * kBlock; }

// nettle reads each word big-endian; the lobby's blocks are little-endian
// words, so every word is reversed on the way in and on the way out.
void swapWords(uint8_t* block) {
  std::reverse(block, block + 4);
  std::reverse(block + 4, block + 8);
}

template <typename Cipher>
void eachBlock(uint8_t* out, uint8_t const* in, size_t length, Cipher cipher) {
  for (size_t at = 0; at < paddedLength(length); at += kBlock) {
    uint8_t block[kBlock] = {};
    std::copy_n(in + at, std::min(kBlock, length - std::min(length, at)), block);
    swapWords(block);
    cipher(block);
    swapWords(block);
    std::copy_n(block, kBlock, out + at);
  }
}

uint32_t readLittle32(uint8_t const* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

bool blowfishInit(blowfish_ctx& context, uint8_t const* key, size_t length) {
  if (length == 0) return false;
  // nettle's answer says whether the key is weak; Blowfish itself accepts
  // every key, and so must we to understand the server.
  blowfish_set_key(&context, length, key);
  return true;
}

size_t blowfishEncrypt(uint8_t* out, uint8_t const* in, blowfish_ctx const& context, size_t length) {
  eachBlock(out, in, length, [&](uint8_t* block) { blowfish_encrypt(&context, kBlock, block, block); });
  return paddedLength(length);
}

void blowfishDecrypt(size_t length, uint8_t* out, blowfish_ctx const& context, uint8_t const* in) {
  // Decryption reads whole blocks: the caller's buffer holds them.
  eachBlock(out, in, paddedLength(length), [&](uint8_t* block) { blowfish_decrypt(&context, kBlock, block, block); });
}

std::vector<uint8_t> decryptServerField(uint8_t const* code, size_t count, std::string_view key) {
  if (count < kLengthWord) return {};
  size_t plainLength = readLittle32(code);
  size_t cipherLength = (count - kLengthWord) / kBlock * kBlock;
  blowfish_ctx context;
  if (plainLength > cipherLength ||
      !blowfishInit(context, reinterpret_cast<uint8_t const*>(key.data()), key.size()))
    return {};
  std::vector<uint8_t> plain(cipherLength);
  blowfishDecrypt(cipherLength, plain.data(), context, code + kLengthWord);
  plain.resize(plainLength);
  return plain;
}

std::vector<uint8_t> encryptWithTestKey(uint8_t const* data, size_t length, std::string_view key) {
  blowfish_ctx context;
  if (!blowfishInit(context, reinterpret_cast<uint8_t const*>(key.data()), key.size())) return {};
  std::vector<uint8_t> record(kLengthWord + paddedLength(length));
  for (size_t i = 0; i < kLengthWord; ++i) record[i] = uint8_t(uint32_t(length) >> (8 * i));
  blowfishEncrypt(record.data() + kLengthWord, data, context, length);
  return record;
}

void confirmationCode::take(uint8_t const* code, size_t count, std::string_view password) {
  code_ = count == 0 ? std::vector<uint8_t>() : decryptServerField(code, count, password);
}

std::vector<uint8_t> confirmationCode::release() { return std::exchange(code_, {}); }

}  // namespace lobbyClientNS
