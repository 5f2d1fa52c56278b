/*
 * Turns definition files into one numbered game table in three stages. addonFileList gathers file
 * names, readGameBlock makes each file a block of games under one priority, and mergeGameBlocks
 * joins the blocks. loadGameDefinitions runs the last two stages over the names it is given, so
 * the scan has to come before it. A refused game or an unreadable file is left out and the rest
 * still load.
 */
#include "gameDefinitions.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "qApp.h"
#include "qFile.h"
#include "qFileSystem.h"
#include "serverLog.h"

namespace hallhostNS {

namespace {

// Must agree with the cases of setGameLine, which count from 0 to 9; a new field needs a change in
// both.
constexpr int kLinesPerGame = 10;

// atoi, with values beyond 32 bits held at the nearest limit.
int32_t toInt32(std::string const& text) {
  // Text without a leading number gives 0, and strtoll stops at its own limits, so even longer
  // digit strings end up clamped below.
  long long value = std::strtoll(text.c_str(), nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return int32_t(value);
}

// strtoul with base 0 (0x for hexadecimal, a leading 0 for octal), held at
// the largest 32-bit value.
uint32_t toUint32(std::string const& text) {
  // A minus sign is accepted and wraps, so "-1" ends at the largest 32-bit value.
  unsigned long long value = std::strtoull(text.c_str(), nullptr, 0);
  return value > UINT32_MAX ? UINT32_MAX : uint32_t(value);
}

// A module or connection name that names nothing but a module: letters,
// digits, "_" and "-".
bool isPlainModuleName(std::string const& name) {
  if (name.empty()) return false;
  // The bytes are taken as unsigned because isalnum is undefined for negative values other than
  // EOF.
  for (unsigned char c : name)
    if (!std::isalnum(c) && c != '_' && c != '-') return false;
  return true;
}

// The case numbers are the order of lines in the file, which differs from the field order of
// gameEntry: the title is third here.
void setGameLine(gameEntry& game, int line, std::string text) {
  if (text.size() > kMaxTextLength) text.resize(kMaxTextLength);
  switch (line) {
    case 0: game.serverName = std::move(text); break;
    case 1: game.moduleName = std::move(text); break;
    case 2: game.title = std::move(text); break;
    case 3: game.minVersion = toUint32(text); break;
    case 4: game.version = toUint32(text); break;
    case 5: game.packageName = std::move(text); break;
    case 6: game.buttonSuitcase = std::move(text); break;
    // Read as signed and then converted, so "-1" is stored as 0xFFFFFFFF.
    case 7: game.buttonIndex = uint32_t(toInt32(text)); break;
    case 8: game.label = std::move(text); break;
    default: game.hidden = toInt32(text) != 0; break;
  }
}

class addonIterator : public qSh::qDirIterator {
 public:
  explicit addonIterator(addonFileList& list) : list_(list) {}
  bool visitEntry(qSh::qFSEntry* entry, void*) override {
    if (entry) list_.collectAddonFile(entry->getName());
    return true;
  }

 private:
  addonFileList& list_;
};

}  // namespace

std::string trimLine(std::string const& line) {
  auto kept = [](char c) { return static_cast<signed char>(c) > 32; };
  std::size_t first = 0, last = line.size();
  while (first < last && !kept(line[first])) ++first;
  while (last > first && !kept(line[last - 1])) --last;
  return line.substr(first, last - first);
}

// A sign is no digit, so readGameBlock takes "-5" in the priority's place as the first line of a
// game.
bool isAllDigits(std::string const& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

void addonFileList::collectAddonFile(const char* name) {
  if (!name || names_.size() >= kMaxDefinitionFiles) return;
  std::size_t length = std::strlen(name);
  // The length test keeps the suffix pointer below inside the name and refuses a bare ".txt".
  if (length <= 4 || length < prefix_.size()) return;
  if (strncasecmp(name, prefix_.c_str(), prefix_.size()) != 0) return;
  if (strcasecmp(name + length - 4, ".txt") != 0) return;
  names_.addUniqueName(name);
}

void addonFileList::scanAddonFiles() {
  using folderOf = qSh::qDir const& (qSh::qApp::*)() const;
  qSh::qApp& app = *qSh::qApp::app;
  addonIterator iterator(*this);
  for (folderOf folder : {&qSh::qApp::getPrefsDir, &qSh::qApp::getAppSupportDir, &qSh::qApp::getAppDir}) {
    try {
      qSh::qDir lobby((app.*folder)(), "Lobby");
      if (lobby.exists()) lobby.iterate(iterator, nullptr);
    } catch (...) {
      // A folder that is not there or cannot be listed holds no definitions.
    }
  }
}

std::vector<std::string> addonFileList::names() const {
  std::vector<std::string> out;
  for (auto const* n = names_.first(); n; n = n->next) out.push_back(n->item);
  return out;
}

// The first line that is no comment is the count and the second may be the priority; after that
// every ten lines make a game. Blank lines count as values, and a game cut short by the end of the
// file is dropped.
bool readGameBlock(qSh::qDataInput& in, gameBlock& block) {
  bool haveCount = false, havePriority = false;
  int32_t announced = 0, complete = 0;
  int line = 0;
  gameEntry game;
  while (!in.atEOF() && block.games.size() < kMaxGames) {
    // A count of zero or less sets no limit, and games are read to the end of the file.
    if (announced > 0 && complete >= announced) break;
    std::string raw = in.readLine();
    // Tested before trimming, so a ";" after a blank is data.
    if (!raw.empty() && raw[0] == ';') continue;
    std::string text = trimLine(raw);
    if (!haveCount) {
      announced = toInt32(text);
      haveCount = true;
      continue;
    }
    if (!havePriority) {
      havePriority = true;
      if (isAllDigits(text)) {
        block.priority = toInt32(text);
        continue;
      }
      // No priority was given, so this line falls through as the first game's server name.
      block.priority = kDefaultPriority;
    }
    setGameLine(game, line, std::move(text));
    if (++line < kLinesPerGame) continue;
    line = 0;
    // Refused games count too, so that text after the announced number of games is not read as
    // another one.
    ++complete;
    if (isPlainModuleName(game.serverName) && isPlainModuleName(game.moduleName))
      block.games.push_back(std::move(game));
    else
      VurozirIvo::serverLog("Game definition \"%s\" left out: its server or module is not a plain name",
                            game.title.c_str());
    game = gameEntry{};
  }
  return !block.games.empty();
}

// Each block must hold at least one game, since front() is used on it; readGameBlock returns false
// for an empty one.
std::vector<gameEntry> mergeGameBlocks(std::vector<gameBlock> blocks) {
  std::vector<gameEntry> table;
  // A lone block is taken whatever its priority; the exclusion limit applies only from two blocks
  // up.
  if (blocks.size() < 2) {
    for (gameBlock& block : blocks)
      for (gameEntry& game : block.games) table.push_back(std::move(game));
  } else {
    std::vector<bool> taken(blocks.size(), false);
    // Each round takes the lowest priority left, and the earlier block wins a tie. Priorities 300,
    // 100, 300 give the order second, first, third.
    for (;;) {
      std::size_t best = blocks.size();
      for (std::size_t i = 0; i < blocks.size(); ++i)
        if (!taken[i] && blocks[i].priority < kExcludedPriority &&
            (best == blocks.size() || blocks[i].priority < blocks[best].priority))
          best = i;
      if (best == blocks.size()) break;
      taken[best] = true;
      // Copied, because the next line moves the games, and their titles, out of the block.
      std::string title = blocks[best].games.front().title;
      for (gameEntry& game : blocks[best].games) table.push_back(std::move(game));
      // Files of the same priority that start with the same game add their
      // other games right after.
      for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (taken[i] || blocks[i].priority != blocks[best].priority ||
            strcasecmp(blocks[i].games.front().title.c_str(), title.c_str()) != 0)
          continue;
        taken[i] = true;
        // Starts at 1 because the first game is already in the table.
        for (std::size_t g = 1; g < blocks[i].games.size(); ++g) table.push_back(std::move(blocks[i].games[g]));
      }
    }
  }
  if (table.size() > kMaxGames) table.resize(kMaxGames);
  // Numbered after the cut, so each index is the game's final position.
  for (std::size_t i = 0; i < table.size(); ++i) table[i].index = uint32_t(i);
  return table;
}

std::vector<gameEntry> loadGameDefinitions(std::vector<std::string> const& fileNames) {
  std::vector<gameBlock> blocks;
  for (std::string const& name : fileNames) {
    gameBlock block;
    bool read = false;
    try {
      qSh::qInputFile file(("Lobby/" + name).c_str());
      read = readGameBlock(file, block);
    } catch (...) {
      // Games read from this file before the exception are dropped with its block, and the loop
      // goes on to the next name.
      qSh::qApp::app->fatalDialog("Failed to open an addon file - may have bad permissions.");
      continue;
    }
    if (read) blocks.push_back(std::move(block));
  }
  std::vector<gameEntry> table = mergeGameBlocks(std::move(blocks));
  if (table.empty()) qSh::qApp::app->fatalDialog("Unable to find any game definitions - installation is incomplete.");
  return table;
}

}  // namespace hallhostNS
