#pragma once
// The player database file: a five-byte header (0x00, version, "KVT") and
// then, to the end of the file, one record per player: the user name as a
// text line ending in CR LF (read, like every text line, ending in CR LF,
// LF CR, CR or LF), followed by the player's values as little-endian u32
// (17 of them; 16 in version 1 files).
//
// A file that does not parse cleanly to its end is never overwritten: what
// can be read loads, the file is set aside under a new name with a log
// line, and saving carries on with what loaded. Read past damage: a header
// other than the two known ones (its version byte still says 16 or 17
// values), the record of an empty or impossible name line (the records
// after it read on), and a record cut short by the end of the file (the
// values not there count as 0; one cut before its money is whole does not
// load). Each replace keeps the last good file as a backup.
//
// The parsed file is kept as an index by name between look-ups and saves;
// it is read again only when the file on disk changed under it. With
// deferred writes (the server's), a save changes the index alone and one
// flush writes every change at once.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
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

// What a file held: the records it could read, and where the first damage is.
struct ParsedDatabase {
  std::vector<StoredPlayer> players;
  bool clean = true;
  std::size_t damageAt = 0;  // byte offset of the first damage
  const char* problem = "";
};

class PlayerDatabaseFile {
 public:
  explicit PlayerDatabaseFile(std::string path) : path_(std::move(path)) {}
  PlayerDatabaseFile(PlayerDatabaseFile const&) = delete;
  PlayerDatabaseFile& operator=(PlayerDatabaseFile const&) = delete;
  // Writes what deferred saves left.
  ~PlayerDatabaseFile() { flush(); }

  std::string const& path() const { return path_; }

  // The first stored record of exactly that name, if any.
  std::optional<StoredPlayer> find(std::string_view name) const;

  // Puts this record first and keeps every other stored name after it, in
  // their previous order, and writes the file (or, with deferred writes,
  // leaves that to flush). Refuses (false) a name that cannot be stored,
  // and an existing file it cannot read, which it leaves alone.
  bool store(StoredPlayer const& player) { return storeAll({player}); }
  // The same for several records at once, the first of them first.
  bool storeAll(std::vector<StoredPlayer> const& first);

  // With deferred writes on, saves change the index and flush writes them.
  void setDeferredWrites(bool on) { deferred_ = on; }
  // Writes the file when saves changed the index since the last write;
  // true when nothing is left unwritten.
  bool flush();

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
  // Brings the index up to the file on disk; false when the file exists
  // but cannot be read (or, damaged, cannot be set aside).
  bool refresh() const;
  void putFirst(StoredPlayer player) const;
  bool write() const;

  // What identifies the file's contents without reading them.
  struct Stamp {
    bool exists = false;
    uint64_t device = 0, inode = 0, size = 0;
    int64_t modified = 0;  // nanoseconds
    bool operator==(Stamp const&) const = default;
  };
  std::optional<Stamp> stampOnDisk() const;

  std::string path_;
  bool deferred_ = false;
  // The index: records by their place in the file (lower first) and each
  // name's place. Read lazily, hence mutable.
  mutable bool loaded_ = false;
  mutable Stamp stamp_;
  mutable std::map<int64_t, StoredPlayer> byPlace_;
  mutable std::unordered_map<std::string, int64_t> placeOf_;
  mutable int64_t firstPlace_ = 0;
  // Saves the file does not hold yet.
  mutable bool dirty_ = false;
  // Every failing save is logged, and the first save that works after
  // them says so.
  mutable bool failing_ = false;
};

}  // namespace reelhostNS
