#pragma once
// The game server's player file, read on its own terms by the tests that
// run the whole program: what the server keeps of a player after play.

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace window_test {

// A five-byte header (0, version, "KVT"), then per player the name on a
// line of its own and the values as little-endian 32-bit words, the
// bankroll's two halves (low, then high, value = high x 10^9 + low cents)
// first.
struct StoredPlayer {
  int64_t bankrollCents = -1;
  uint32_t credits = 0, coinValue = 0, optionBits = 0, optionChoice = 0, machineId = 0;
  uint32_t spinCount = 0;  // 1 for a player who never played, one more for every play
};

inline std::optional<StoredPlayer> readPlayerFile(std::filesystem::path const& path, std::string const& name) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < 5 || bytes[0] != 0 || bytes.compare(2, 3, "KVT") != 0) return std::nullopt;
  std::size_t words = bytes[1] == 1 ? 16 : 17;
  std::size_t at = 5;
  auto word = [&](std::size_t start, std::size_t n) {
    uint32_t value = 0;
    for (int b = 3; b >= 0; --b) value = value << 8 | uint8_t(bytes[start + 4 * n + std::size_t(b)]);
    return value;
  };
  while (at < bytes.size()) {
    std::size_t end = bytes.find_first_of("\r\n", at);
    if (end == std::string::npos) return std::nullopt;
    std::string stored = bytes.substr(at, end - at);
    at = end + 1;
    if (at < bytes.size() && (bytes[at] == '\r' || bytes[at] == '\n') && bytes[at] != bytes[end]) ++at;
    if (at + 4 * words > bytes.size()) return std::nullopt;
    bool same = stored.size() == name.size() &&
                std::equal(stored.begin(), stored.end(), name.begin(),
                           [](char a, char b) { return std::tolower(uint8_t(a)) == std::tolower(uint8_t(b)); });
    if (same) {
      StoredPlayer player;
      player.bankrollCents = int64_t(word(at, 1)) * 1'000'000'000 + word(at, 0);
      player.credits = word(at, 2);
      player.coinValue = word(at, 3);
      player.machineId = word(at, 5);
      player.spinCount = word(at, 7);
      player.optionBits = word(at, 8);
      player.optionChoice = word(at, 9);
      return player;
    }
    at += 4 * words;
  }
  return std::nullopt;
}

}  // namespace window_test
