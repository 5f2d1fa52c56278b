// Arbitrary bytes as the code of a confirmation challenge, deciphered with
// a password taken from the input's first bytes. Whatever is kept must fit
// inside the record it came from.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "blowfish.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  size_t keyLength = data[0] % 16;
  if (keyLength + 1 > size) return 0;
  std::string_view password(reinterpret_cast<char const*>(data + 1), keyLength);
  uint8_t const* code = data + 1 + keyLength;
  size_t count = size - 1 - keyLength;

  lobbyClientNS::confirmationCode confirmation;
  confirmation.take(code, count, password);
  if (confirmation.code().size() + 4 > count && !confirmation.code().empty()) std::abort();
  return 0;
}
