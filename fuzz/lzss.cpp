// Arbitrary bytes as an LZSS stream with an arbitrary unpacked size, and as
// a block that must survive encoding and decoding unchanged.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "qError.h"
#include "qUtil.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  if (size < 2 || size > (1u << 20)) return 0;
  uint32_t srcLength = uint32_t(size - 2);
  uint8_t const* src = data + 2;

  // The first two bytes pick the unpacked size, up to what the stream can hold.
  uint32_t dstLength = uint32_t(data[0] | data[1] << 8) % uint32_t(qSh::lzssMaxDecodedSize(srcLength) + 1);
  std::vector<uint8_t> out(dstLength);
  try {
    qSh::lzssDecode(src, srcLength, out.data(), dstLength);
  } catch (qSh::qShellError const&) {
  }

  std::vector<uint8_t> packed;
  uint32_t written = qSh::lzssEncode(src, srcLength,
                                     [](void* c, uint8_t const* b, uint32_t n) {
                                       auto* v = static_cast<std::vector<uint8_t>*>(c);
                                       v->insert(v->end(), b, b + n);
                                     },
                                     &packed);
  std::vector<uint8_t> back(srcLength);
  qSh::lzssDecode(packed.data(), written, back.data(), srcLength);
  if (srcLength && std::memcmp(back.data(), src, srcLength) != 0) std::abort();
  return 0;
}
