#pragma once
// LZSS, the dictionary coder of method-1 archive items: a 4096-byte ring
// that starts full of spaces, look-ahead 18, matches of 3 to 18 bytes.
// A stream is a run of groups: one flag byte (least significant bit first,
// 1 = literal byte, 0 = two-byte reference to an absolute ring position)
// followed by up to eight codes. The stream carries no length of its own.

#include <cstdint>

namespace qSh {

// Decodes the srcLength compressed bytes into exactly dstLength bytes.
// Never writes past dstLength. Raises qShellError "Hit EOF on decompression"
// when the stream ends before dstLength bytes came out, and
// "LZSS data longer than its unpacked size" when it holds more.
void lzssDecode(uint8_t const* src, uint32_t srcLength, uint8_t* dst, uint32_t dstLength);

// Receives the compressed stream, one complete group per call.
using lzssSink = void (*)(void* context, uint8_t const* bytes, uint32_t count);

// Compresses length bytes; returns the number of compressed bytes handed to
// the sink (0 for an empty block). Raises qShellError when its working
// storage cannot be allocated.
uint32_t lzssEncode(void const* data, uint32_t length, lzssSink sink, void* context);

// An upper bound of what srcLength compressed bytes can decode to (a
// two-byte reference gives at most 18 bytes): an item claiming more is
// damaged, and no buffer needs to be allocated for it.
uint64_t lzssMaxDecodedSize(uint32_t srcLength);

}  // namespace qSh
