// Arbitrary text as a typed money amount. What is accepted must format and
// read back to the same amount, and every format must work on it.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "bigAmt.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  if (size > 256) return 0;
  std::string text(reinterpret_cast<char const*>(data), size);
  qSh::bigAmt amount;
  if (!qSh::bigAmt::parseString(text.c_str(), amount)) return 0;

  qSh::bigAmt back;
  if (!qSh::bigAmt::parseString(amount.format(true).c_str(), back) || back != amount) std::abort();
  amount.formatDollars();
  amount.formatValue(true);
  amount.formatMillions();
  return 0;
}
