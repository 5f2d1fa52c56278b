#pragma once
// An archive made in memory around fuzzing input: the input is the only
// entry's item, of the stored type given.

#include <cstdint>
#include <cstring>
#include <vector>

#include "qError.h"
#include "qFile.h"
#include "qMemory.h"
#include "qSuitCase.h"

namespace memoryArchive {

inline void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
inline void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// "SuIt", the format word, one table entry of the type and its stored item:
// lengths, method 0 and the payload (its length word, then the bytes).
inline std::vector<uint8_t> around(uint8_t const* data, size_t size, uint16_t type) {
  std::vector<uint8_t> out = {'S', 'u', 'I', 't'};
  put32(out, 0x00010001);
  put16(out, 1);
  uint32_t itemOffset = uint32_t(out.size()) + 12;
  put32(out, itemOffset);
  put16(out, type);
  put16(out, 0);
  put16(out, 0);
  put16(out, 0);
  uint32_t payload = uint32_t(size) + 4;
  put32(out, payload);
  put32(out, payload);
  put32(out, 0);
  put32(out, uint32_t(size));
  out.insert(out.end(), data, data + size);
  return out;
}

// The archive opened over a copy of the bytes; null when it does not open.
inline qSh::qSuitCase* open(uint8_t const* data, size_t size, uint16_t type) {
  std::vector<uint8_t> bytes = around(data, size, type);
  auto* copy = static_cast<uint8_t*>(qSh::qMemory::malloc(unsigned(bytes.size())));
  std::memcpy(copy, bytes.data(), bytes.size());
  auto* stream = new qSh::qIMemFile(copy, bytes.size(), true);
  try {
    return new qSh::qSuitCase(stream);
  } catch (qSh::qError const&) {
    delete stream;
    return nullptr;
  }
}

}  // namespace memoryArchive
