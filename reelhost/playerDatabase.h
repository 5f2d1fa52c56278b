#pragma once
// The player database file: a five-byte header (0x00, version, "KVT") and
// then, to the end of the file, one record per player: the user name as a
// text line ending in CR LF, followed by the player's values as
// little-endian u32 (17 of them; 16 in version 1 files).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace reelhostNS {

// Positions of the stored values, in file order.
enum PlayerValue : int {
  pvBankrollLow, pvBankrollHigh, pvCredits, pvCoinValue, pvForcedOutcomes,
  pvMachineId, pvDisplaySize, pvSpinCount, pvOptionBits, pvOptionChoice,
  pvOptionFlagA, pvOptionFlagB, pvLinesBet, pvBetPerLine, pvClientValueA,
  pvClientValueB, pvOptionFlagC,
  pvCount
};

using PlayerValues = std::array<uint32_t, pvCount>;

struct StoredPlayer {
  std::string name;
  PlayerValues values{};
  // Version 1 files have no option flag C: the value is absent.
  bool hasOptionFlagC = true;
};

class PlayerDatabaseFile {
 public:
  explicit PlayerDatabaseFile(std::string path) : path_(std::move(path)) {}

  std::string const& path() const { return path_; }

  // The first stored record of exactly that name, if any.
  std::optional<StoredPlayer> find(std::string_view name) const;

  // Rewrites the file with this record first and every other stored name
  // after it, in their previous order. Refuses (false) a name that cannot
  // be stored, and an existing file it cannot read, which it leaves alone.
  bool store(StoredPlayer const& player) const;

  // Longer name lines are taken for damage.
  static constexpr std::size_t kMaxNameBytes = 1024;
  // Names that hold a control character would break the line structure.
  static bool isStorableName(std::string_view name);

  // Exposed for tests and the fuzz target: parse and build the file bytes.
  static std::vector<StoredPlayer> parse(std::string_view bytes);
  static std::string serialise(std::vector<StoredPlayer> const& players);

  // A bound on the file size the server reads (about a million players).
  static constexpr std::size_t kMaxFileBytes = 128u << 20;

 private:
  std::string path_;
};

}  // namespace reelhostNS
