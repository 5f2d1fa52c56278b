#pragma once
// The player database file: a five-byte header (0x00, version, "KVT") and
// then, to the end of the file, one record per player: the user name as a
// text line ending in CR LF (read, like every text line, ending in CR LF,
// LF CR, CR or LF), followed by the player's values as little-endian u32
// (17 of them; 16 in version 1 files).
//
// A file that does not parse cleanly to its end is never overwritten: the
// records before the damage load, the file is set aside under a new name
// with a log line, and saving carries on with what loaded. Each replace
// keeps the last good file as a backup.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qSh {
class qDataInput;
class qDataOutput;
}  // namespace qSh

namespace reelhostNS {

// Reads the five header bytes; true only for 0x00, 2, "KVT". The version
// byte is handed out whatever the rest holds.
bool checkPlayerFileHeader(qSh::qDataInput& input, uint8_t& version);
// Writes 0x00, 2, "KVT"; true when all five bytes were written.
bool writePlayerFileHeader(qSh::qDataOutput& output);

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

// What a file held: the records up to the first damage, and where that is.
struct ParsedDatabase {
  std::vector<StoredPlayer> players;
  bool clean = true;
  std::size_t damageAt = 0;  // byte offset of the first damage
  const char* problem = "";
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
  bool store(StoredPlayer const& player) const { return storeAll({player}); }
  // The same for several records in one write (the server's heartbeat).
  bool storeAll(std::vector<StoredPlayer> const& first) const;

  // Longer name lines are taken for damage.
  static constexpr std::size_t kMaxNameBytes = 1024;
  // Names that hold a control character would break the line structure.
  static bool isStorableName(std::string_view name);

  // Exposed for tests and the fuzz target: parse and build the file bytes.
  static ParsedDatabase parse(std::string_view bytes);
  static std::string serialise(std::vector<StoredPlayer> const& players);

  // A bound on the file size the server reads (about a million players).
  static constexpr std::size_t kMaxFileBytes = 128u << 20;

 private:
  bool failed(const char* what) const;

  std::string path_;
  // A failing save is logged once, when the failures begin.
  mutable bool failing_ = false;
};

}  // namespace reelhostNS
