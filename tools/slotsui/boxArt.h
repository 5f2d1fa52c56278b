#pragma once
// The pictures of the game client's small boxes: the about box's picture
// of the house, and the lit buttons of the about, credits and chat boxes.

#include <filesystem>
#include <map>
#include <string>

namespace boxArt {

// Archive file (under the data folder) -> manifest line by entry, for
// the about box (Reelfacea.sui), the credits box (creditdlga.sui) and the
// chat pane (slchata.sui); the dialog definitions are added by the caller.
std::map<std::string, std::map<int, std::string>> drawAll(std::filesystem::path const& work);

}  // namespace boxArt
