/*
 * Fetches the arguments of client natives and copies words and strings between the client and the
 * script's memory. A reference is checked before any byte moves; if it fails, the run is ended
 * through rtFailRun and the caller gets an empty optional or false. What is read comes back as a
 * copy, independent of later changes to script memory.
 */
#include "nativeArgs.h"

#include <algorithm>
#include <cstring>

#include "scriptRuntime.h"
#include "slotSprite.h"

namespace reelfaceNS {

namespace {

// Where the bytes lie, or an empty span after ending the run.
std::span<uint8_t> reach(ScriptRuntime& runtime, uint32_t ref, uint64_t bytes, char const* native) {
  std::span<uint8_t> place = runtime.rtResolveRef(ref);
  // The size is 64-bit so that a large count cannot wrap: 0x40000000 words need 4294967296 bytes,
  // which 32 bits would turn into 0. The span is cut to the exact size because callers copy
  // place.size() bytes.
  if (bytes == 0 || place.size() >= bytes) return place.first(std::min<std::size_t>(place.size(), bytes));
  runtime.rtFailRun(std::string("Client native ") + native + ": a reference outside the script's memory");
  return {};
}

}  // namespace

uint32_t arg(ScriptRuntime& runtime, uint32_t i) { return runtime.arg(i); }
int32_t sarg(ScriptRuntime& runtime, uint32_t i) { return int32_t(runtime.arg(i)); }
// Keeps the low 16 bits as a signed number: 65535 becomes -1.
int16_t half(ScriptRuntime& runtime, uint32_t i) { return int16_t(runtime.arg(i)); }
CSlotSprite* slotObject(ScriptRuntime& runtime, uint32_t i) { return findSlotSprite(half(runtime, i)); }

std::optional<std::vector<int32_t>> readScriptWords(ScriptRuntime& runtime, uint32_t ref, uint32_t count,
                                                    char const* native) {
  // Zero words must return here, since reach gives an empty span for them too, which the test
  // below takes for a failure.
  if (count == 0) return std::vector<int32_t>{};
  std::span<uint8_t> place = reach(runtime, ref, uint64_t(count) * 4, native);
  if (place.empty()) return std::nullopt;
  std::vector<int32_t> words(count);
  std::memcpy(words.data(), place.data(), place.size());
  return words;
}

bool writeScriptWords(ScriptRuntime& runtime, uint32_t ref, std::span<int32_t const> words, char const* native) {
  if (words.empty()) return true;
  std::span<uint8_t> place = reach(runtime, ref, uint64_t(words.size()) * 4, native);
  if (place.empty()) return false;
  std::memcpy(place.data(), words.data(), place.size());
  return true;
}

std::optional<std::string> readScriptString(ScriptRuntime& runtime, uint32_t ref, char const* native) {
  std::optional<std::string_view> text = runtime.stringAt(ref);
  if (!text) {
    runtime.rtFailRun(std::string("Client native ") + native + ": a string that does not end inside the script's memory");
    return std::nullopt;
  }
  return std::string(*text);
}

std::vector<int32_t> argumentsFrom(ScriptRuntime& runtime, uint32_t first) {
  // The cap keeps the loop from reading the count word itself as an argument. With 5 in the count
  // word and first 3, words 3, 4 and 5 are taken; a first beyond last gives an empty list.
  uint32_t last = std::min(runtime.arg(ScriptRuntime::kCountWord), ScriptRuntime::kCountWord - 1);
  std::vector<int32_t> words;
  for (uint32_t word = first; word <= last; ++word) words.push_back(int32_t(runtime.arg(word)));
  return words;
}

}  // namespace reelfaceNS
