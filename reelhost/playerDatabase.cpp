#include "playerDatabase.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "qFile.h"
#include "savedFile.h"
#include "serverLog.h"

namespace reelhostNS {

namespace {

constexpr char kMagic[3] = {'K', 'V', 'T'};
constexpr std::size_t kHeaderBytes = 5;
constexpr uint8_t kWrittenVersion = 2;

uint32_t readU32(std::string_view bytes, std::size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) {
    std::size_t index = at + static_cast<std::size_t>(i);
    value = (value << 8) | (index < bytes.size() ? static_cast<uint8_t>(bytes[index]) : 0u);
  }
  return value;
}

void appendU32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

bool PlayerDatabaseFile::isStorableName(std::string_view name) {
  if (name.empty() || name.size() > kMaxNameBytes) return false;
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F) return false;
  return true;
}

bool checkPlayerFileHeader(qSh::qDataInput& input, uint8_t& version) {
  uint8_t header[kHeaderBytes] = {};
  int read = input.readBytes(header, int(kHeaderBytes));
  version = header[1];
  return read == int(kHeaderBytes) && header[0] == 0 && version == kWrittenVersion &&
         std::memcmp(header + 2, kMagic, sizeof kMagic) == 0;
}

bool writePlayerFileHeader(qSh::qDataOutput& output) {
  const uint8_t header[kHeaderBytes] = {0, kWrittenVersion, uint8_t(kMagic[0]), uint8_t(kMagic[1]),
                                        uint8_t(kMagic[2])};
  return output.writeBytes(header, int(kHeaderBytes)) == int(kHeaderBytes);
}

namespace {

// The end of the text line starting at 'at', as a file's readLine finds
// it: CR LF and LF CR are one line end, a lone CR or LF another. Returns
// the line's length and sets next past its end; npos without a line end.
std::size_t lineAt(std::string_view bytes, std::size_t at, std::size_t& next) {
  std::size_t end = bytes.find_first_of("\r\n", at);
  if (end == std::string_view::npos) return end;
  next = end + 1;
  if (next < bytes.size() && bytes[next] != bytes[end] && (bytes[next] == '\r' || bytes[next] == '\n')) ++next;
  return end - at;
}

}  // namespace

ParsedDatabase PlayerDatabaseFile::parse(std::string_view bytes) {
  ParsedDatabase parsed;
  // The first damage is the one reported; reading goes on past it where
  // the records can still be told apart.
  auto damage = [&](std::size_t at, const char* problem) {
    if (!parsed.clean) return;
    parsed.clean = false;
    parsed.damageAt = at;
    parsed.problem = problem;
  };
  if (bytes.empty()) return parsed;
  if (bytes.size() < kHeaderBytes) {
    damage(0, "a header cut short");
    return parsed;
  }
  qSh::qIMemFile headerBytes(bytes.data(), kHeaderBytes, false);
  uint8_t version = 0;
  bool knownHeader = checkPlayerFileHeader(headerBytes, version) ||
                     bytes.substr(0, kHeaderBytes) == std::string_view("\0\1KVT", kHeaderBytes);
  // Only the version byte says how the records read.
  if (!knownHeader) damage(0, "an unknown header");
  std::size_t valueCount = version == 1 ? pvCount - 1 : pvCount;
  std::size_t at = kHeaderBytes;
  while (at < bytes.size()) {
    std::size_t next = 0;
    std::size_t length = lineAt(bytes, at, next);
    // The name may itself be cut: nothing of it is taken.
    if (length == std::string_view::npos) {
      damage(at, "a name without a line end");
      break;
    }
    std::string_view name = bytes.substr(at, length);
    std::size_t whole = std::min(valueCount, (bytes.size() - next) / 4);
    at = std::min(bytes.size(), next + 4 * valueCount);
    if (whole < valueCount) damage(next - length - 1, "a record cut short");
    // A name no player can have (an empty line among them) takes its record
    // with it; the records after it read on.
    if (!isStorableName(name)) {
      damage(next - length - 1, name.empty() ? "an empty name line" : "a name line that no player can have");
      continue;
    }
    // Values the file does not hold count as 0, but money whose values are
    // not all there is not taken: that player starts again.
    if (whole <= pvCoinValue) continue;
    StoredPlayer player;
    player.name = std::string(name);
    player.hasOptionFlagC = version != 1;
    for (std::size_t i = 0; i < whole; ++i) player.values[i] = readU32(bytes, next + 4 * i);
    parsed.players.push_back(std::move(player));
  }
  return parsed;
}

std::string PlayerDatabaseFile::serialise(std::vector<StoredPlayer> const& players) {
  qSh::qOMemFile header;
  writePlayerFileHeader(header);
  std::string out(reinterpret_cast<const char*>(header.getData()), header.getDataLen());
  for (StoredPlayer const& player : players) {
    out.append(player.name);
    out.append("\r\n");
    for (uint32_t value : player.values) appendU32(out, value);
  }
  return out;
}

std::optional<PlayerDatabaseFile::Stamp> PlayerDatabaseFile::stampOnDisk() const {
  struct stat info {};
  if (::stat(path_.c_str(), &info) != 0) {
    if (errno == ENOENT) return Stamp{};
    return std::nullopt;
  }
  return Stamp{true, uint64_t(info.st_dev), uint64_t(info.st_ino), uint64_t(info.st_size),
               int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

void PlayerDatabaseFile::putFirst(StoredPlayer player) const {
  if (auto placed = placeOf_.find(player.name); placed != placeOf_.end()) byPlace_.erase(placed->second);
  placeOf_[player.name] = --firstPlace_;
  byPlace_.emplace(firstPlace_, std::move(player));
}

bool PlayerDatabaseFile::refresh() const {
  // Unwritten saves are newer than anything on disk.
  if (loaded_ && dirty_) return true;
  std::optional<Stamp> stamp = stampOnDisk();
  if (loaded_ && stamp && *stamp == stamp_) return true;
  loaded_ = false;
  byPlace_.clear();
  placeOf_.clear();
  firstPlace_ = 0;
  std::string bytes;
  ReadResult read = readWholeFile(path_, bytes, kMaxFileBytes);
  if (read == ReadResult::failed) return false;
  ParsedDatabase parsed = parse(bytes);
  if (!parsed.clean) {
    std::string aside = setAside(path_);
    if (aside.empty()) return false;
    VurozirIvo::serverLog("ERROR: player database %s is damaged at byte %zu (%s): kept as %s; the %zu records it could read "
              "carry on",
              path_.c_str(), parsed.damageAt, parsed.problem, aside.c_str(), parsed.players.size());
  }
  // The file's order is kept; of two records of one name the first counts.
  for (auto player = parsed.players.rbegin(); player != parsed.players.rend(); ++player) {
    for (int flag : {pvForcedOutcomes, pvOptionFlagA, pvOptionFlagB})
      player->values[flag] = player->values[flag] != 0 ? 1 : 0;
    if (!player->hasOptionFlagC) player->values[pvOptionFlagC] = 1;
    player->hasOptionFlagC = true;
    putFirst(std::move(*player));
  }
  loaded_ = true;
  stamp_ = stamp.value_or(Stamp{});
  // What loaded before the damage is written at once, so that the file the
  // damaged one gave way to is there even if the server stops next.
  if (!parsed.clean) {
    dirty_ = true;
    write();
  }
  return true;
}

std::optional<StoredPlayer> PlayerDatabaseFile::find(std::string_view name) const {
  if (name.empty()) return std::nullopt;
  // The player then starts afresh, and the saves that follow fail too.
  if (!refresh()) {
    VurozirIvo::serverLog("ERROR: could not read the player database %s", path_.c_str());
    return std::nullopt;
  }
  auto placed = placeOf_.find(std::string(name));
  if (placed == placeOf_.end()) return std::nullopt;
  return byPlace_.at(placed->second);
}

bool PlayerDatabaseFile::failed(const char* what) const {
  VurozirIvo::serverLog("ERROR: could not save the player database %s: %s", path_.c_str(), what);
  failing_ = true;
  return false;
}

bool PlayerDatabaseFile::write() const {
  std::vector<StoredPlayer> players;
  players.reserve(byPlace_.size());
  for (auto const& [place, player] : byPlace_) players.push_back(player);
  // The file being replaced is the last good one: damaged files were set
  // aside when they were read.
  if (!writeFileAtomically(path_, serialise(players), stamp_.exists)) return failed(std::strerror(errno));
  if (failing_) VurozirIvo::serverLog("The player database %s is saved again", path_.c_str());
  failing_ = false;
  dirty_ = false;
  stamp_ = stampOnDisk().value_or(Stamp{});
  return true;
}

bool PlayerDatabaseFile::storeAll(std::vector<StoredPlayer> const& first) {
  for (StoredPlayer const& player : first)
    if (!isStorableName(player.name)) return false;
  if (!refresh()) return failed("the file cannot be read");
  for (auto player = first.rbegin(); player != first.rend(); ++player) {
    StoredPlayer stored = *player;
    stored.hasOptionFlagC = true;
    putFirst(std::move(stored));
  }
  dirty_ = true;
  return deferred_ || write();
}

bool PlayerDatabaseFile::flush() {
  return !dirty_ || write();
}

}  // namespace reelhostNS
