#pragma once
// The games the lobby offers, read from game-definition text files in the
// "Lobby" folders. A file holds the number of its games, optionally a
// priority, and ten lines per game; comments start with ";" in the first
// column. The files are untrusted: module names must be plain names,
// numbers are clamped to 32 bits, texts are cut to a length every message
// can carry, and the table has a bounded size.

#include <cstdint>
#include <string>
#include <vector>

#include "genericQueue.h"

namespace qSh {
class qDataInput;
}

namespace hallhostNS {

// One game of the table, in the field order of the game list message.
struct gameEntry {
  uint32_t index = 0;
  std::string serverName;
  std::string moduleName;
  uint32_t minVersion = 0;
  uint32_t version = 0;
  std::string packageName;
  std::string title;
  std::string buttonSuitcase;
  uint32_t buttonIndex = 0;
  std::string label;
  bool hidden = false;
};

// The games of one file with the file's priority.
struct gameBlock {
  std::vector<gameEntry> games;
  int32_t priority = 0;
};

inline constexpr int32_t kDefaultPriority = 40000;
inline constexpr int32_t kExcludedPriority = 2000000000;
inline constexpr std::size_t kMaxDefinitionFiles = 50;
inline constexpr std::size_t kMaxGames = 1000;
inline constexpr std::size_t kMaxTextLength = 255;

// The names of the definition files: those starting with the prefix and
// ending in ".txt", each once in any letter case, at most 50.
class addonFileList {
 public:
  explicit addonFileList(std::string prefix = "addon3") : prefix_(std::move(prefix)) {}
  void setPrefix(std::string prefix) { prefix_ = std::move(prefix); }
  std::string const& prefix() const { return prefix_; }

  void collectAddonFile(const char* name);
  // Walks the "Lobby" folders of the preference, support and application
  // folders, in this order.
  void scanAddonFiles();
  void freeAddonFileList() { names_.clear(); }
  std::vector<std::string> names() const;

 private:
  std::string prefix_;
  VurozirIvo::genericQueue names_;
};

// Removes the bytes at both ends whose value as a signed 8-bit number is 32
// or less: blanks, control characters and bytes of 128 and above.
std::string trimLine(std::string const& line);
bool isAllDigits(std::string const& text);

// Reads one definition file; false when it yields no complete game.
bool readGameBlock(qSh::qDataInput& in, gameBlock& block);

// Orders the blocks by priority into one table and numbers its games.
std::vector<gameEntry> mergeGameBlocks(std::vector<gameBlock> blocks);

// Reads every listed file ("Lobby/<name>" along the search path). A file
// that cannot be opened, and an empty table, show the fatal dialog.
std::vector<gameEntry> loadGameDefinitions(std::vector<std::string> const& fileNames);

}  // namespace hallhostNS
