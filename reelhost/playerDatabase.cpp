#include "playerDatabase.h"

#include "savedFile.h"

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

std::vector<StoredPlayer> PlayerDatabaseFile::parse(std::string_view bytes) {
  std::vector<StoredPlayer> players;
  if (bytes.size() < kHeaderBytes) return players;
  // Only the version byte of the header decides anything: the record length.
  bool version1 = static_cast<uint8_t>(bytes[1]) == 1;
  std::size_t valueCount = version1 ? pvCount - 1 : pvCount;
  std::size_t at = kHeaderBytes;
  while (at < bytes.size()) {
    std::size_t lineEnd = bytes.find('\n', at);
    if (lineEnd == std::string_view::npos) break;
    std::string_view name = bytes.substr(at, lineEnd - at);
    if (!name.empty() && name.back() == '\r') name.remove_suffix(1);
    // A longer line is no user name: the rest of the file is damaged.
    if (name.size() > kMaxNameBytes) break;
    at = lineEnd + 1;
    StoredPlayer player;
    player.name = std::string(name);
    player.hasOptionFlagC = !version1;
    // A record cut short by the end of the file reads its missing values as 0.
    for (std::size_t i = 0; i < valueCount; ++i) player.values[i] = readU32(bytes, at + 4 * i);
    at += 4 * valueCount;
    // An empty name line cannot be a player; the records after it still are.
    if (!player.name.empty()) players.push_back(std::move(player));
  }
  return players;
}

std::string PlayerDatabaseFile::serialise(std::vector<StoredPlayer> const& players) {
  std::string out;
  out.push_back('\0');
  out.push_back(static_cast<char>(kWrittenVersion));
  out.append(kMagic, sizeof kMagic);
  for (StoredPlayer const& player : players) {
    out.append(player.name);
    out.append("\r\n");
    for (uint32_t value : player.values) appendU32(out, value);
  }
  return out;
}

std::optional<StoredPlayer> PlayerDatabaseFile::find(std::string_view name) const {
  if (name.empty()) return std::nullopt;
  std::string bytes;
  if (readWholeFile(path_, bytes, kMaxFileBytes) != ReadResult::ok) return std::nullopt;
  for (StoredPlayer& player : parse(bytes))
    if (player.name == name) return std::move(player);
  return std::nullopt;
}

bool PlayerDatabaseFile::store(StoredPlayer const& player) const {
  if (!isStorableName(player.name)) return false;
  std::string bytes;
  ReadResult read = readWholeFile(path_, bytes, kMaxFileBytes);
  if (read == ReadResult::failed) return false;

  std::vector<StoredPlayer> players{player};
  players.front().hasOptionFlagC = true;
  for (StoredPlayer& other : parse(bytes)) {
    if (other.name == player.name || !isStorableName(other.name)) continue;
    for (int flag : {pvForcedOutcomes, pvOptionFlagA, pvOptionFlagB})
      other.values[flag] = other.values[flag] != 0 ? 1 : 0;
    if (!other.hasOptionFlagC) other.values[pvOptionFlagC] = 1;
    players.push_back(std::move(other));
  }
  return writeFileAtomically(path_, serialise(players));
}

}  // namespace reelhostNS
