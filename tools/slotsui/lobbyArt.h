#pragma once
// The pictures, animations and music of the game client's dialogs and of
// the machine lobby walk, drawn with cairo into a work folder.

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace lobbyArt {

struct Files {
  // Archive file (under the data folder) -> manifest line by entry.
  std::vector<std::pair<std::string, std::map<int, std::string>>> archives;
  // QSA archive file -> its manifest.
  std::vector<std::pair<std::string, std::string>> animations;
  // Entries of the options dialog's archive: picture files.
  std::map<int, std::string> optionsPictures;
  std::string music;
};

Files drawAll(std::filesystem::path const& work);

}  // namespace lobbyArt
