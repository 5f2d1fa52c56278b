/*
 * Moves arrays of integers to and from byte buffers by shifting, so the byte buffers need no
 * alignment. Counts are in items, not bytes: a buffer must hold two or four bytes for each.
 */
#pragma once
// Little-endian conversion of 16-bit and 32-bit items, independent of the host.

#include <cstddef>
#include <cstdint>

namespace qSh::byteOrder {

// Bytes 0x34 0x12 give 0x1234.
inline void wordsFromLE(unsigned char const* bytes, uint16_t* words, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i, bytes += 2)
    words[i] = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

// Each byte is widened to unsigned before the shift; as a signed int, a top byte of 0x80 or more
// would not fit after 24 places.
inline void longsFromLE(unsigned char const* bytes, uint32_t* longs, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i, bytes += 4)
    longs[i] = uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
               uint32_t{bytes[3]} << 24;
}

inline void wordsToLE(uint16_t const* words, unsigned char* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i, bytes += 2) {
    bytes[0] = static_cast<unsigned char>(words[i]);
    bytes[1] = static_cast<unsigned char>(words[i] >> 8);
  }
}

inline void longsToLE(uint32_t const* longs, unsigned char* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i, bytes += 4)
    for (int b = 0; b < 4; ++b) bytes[b] = static_cast<unsigned char>(longs[i] >> (8 * b));
}

}  // namespace qSh::byteOrder
