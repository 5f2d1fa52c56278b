// Arbitrary bytes read as a game-definition file: the reader never offers
// a game whose server or module is not a plain name or whose texts are too
// long for a message, and merging any two readings numbers every game.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "gameDefinitions.h"
#include "qFile.h"

using namespace hallhostNS;

namespace {

bool isPlain(std::string const& name) {
  return !name.empty() && name.find_first_of("/\\. ") == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qSh::qIMemFile in(data, static_cast<unsigned long>(size), false);
  gameBlock block;
  bool read = readGameBlock(in, block);
  if (read != !block.games.empty() || block.games.size() > kMaxGames) std::abort();
  for (gameEntry const& game : block.games) {
    if (!isPlain(game.serverName) || !isPlain(game.moduleName)) std::abort();
    for (std::string const* text : {&game.title, &game.packageName, &game.label, &game.buttonSuitcase})
      if (text->size() > kMaxTextLength) std::abort();
  }
  gameBlock copy = block;
  std::vector<gameEntry> table = mergeGameBlocks(read ? std::vector<gameBlock>{block, copy} : std::vector<gameBlock>{});
  if (table.size() > kMaxGames) std::abort();
  for (std::size_t i = 0; i < table.size(); ++i)
    if (table[i].index != i) std::abort();
  return 0;
}
