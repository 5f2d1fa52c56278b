#pragma once
// WAV images for the sound tests, chunk by chunk, so that a test can put
// chunks in any order and give them any length field.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "qMemory.h"
#include "qSound.h"

namespace wav {

using Bytes = std::vector<uint8_t>;

inline void put16(Bytes& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
inline void put32(Bytes& b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

// A chunk whose length field is the body's unless stated.
inline Bytes chunk(std::string const& id, Bytes const& body, int64_t statedLength = -1) {
  Bytes b(id.begin(), id.end());
  put32(b, statedLength < 0 ? uint32_t(body.size()) : uint32_t(statedLength));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

inline Bytes fmt(uint32_t rate, uint32_t channels, uint32_t bits, uint32_t tag = 1) {
  Bytes b;
  put16(b, tag);
  put16(b, channels);
  put32(b, rate);
  put32(b, rate * channels * bits / 8);
  put16(b, channels * bits / 8);
  put16(b, bits);
  return chunk("fmt ", b);
}

// "RIFF", a length and "WAVE", then the chunks.
inline Bytes riff(std::vector<Bytes> const& chunks) {
  Bytes body = {'W', 'A', 'V', 'E'};
  for (Bytes const& c : chunks) body.insert(body.end(), c.begin(), c.end());
  return chunk("RIFF", body);
}

inline Bytes samples16(std::vector<int16_t> const& values) {
  Bytes b;
  for (int16_t v : values) put16(b, uint16_t(v));
  return b;
}

// A complete PCM file.
inline Bytes file(uint32_t rate, uint32_t channels, uint32_t bits, Bytes const& data) {
  return riff({fmt(rate, channels, bits), chunk("data", data)});
}

// An effect over a copy of the bytes.
inline qSh::qSoundEffect* effect(int32_t rate, int16_t channels, int16_t bits, Bytes const& data) {
  auto* copy = static_cast<uint8_t*>(qSh::qMemory::malloc(data.size() ? data.size() : 1));
  if (!data.empty()) std::memcpy(copy, data.data(), data.size());
  return new qSh::qSoundEffect(rate, channels, bits, copy, uint32_t(data.size()));
}

}  // namespace wav
