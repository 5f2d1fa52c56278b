#pragma once
// A game definition file of the tests' own, in the player's "Lobby" folder:
// eight further slot games that follow the default table's one in its
// group. A table of one game starts it at the login and shows no lobby
// window; the tests of the lobby window give it these games to list.

#include <filesystem>
#include <fstream>
#include <string>

namespace lobby_test_games {

inline void writeMoreGames(std::filesystem::path const& prefsFolder) {
  std::filesystem::create_directories(prefsFolder / "Lobby");
  std::ofstream out(prefsFolder / "Lobby" / "addon3moregames.txt", std::ios::binary | std::ios::trunc);
  // A priority after the default table's: the games come after its own.
  out << "8\n101\n";
  int button = 1;
  for (char const* word : {"Reels", "Bonus", "Video", "Deluxe", "Lines", "Feature", "Jackpot", "Classic"})
    out << "reelhost\nreelface\n" << word << " Slots\n0x03020009\n0x03020009\nreelface\n\n" << button++ << "\n"
        << word << " machines\n0\n";
}

}  // namespace lobby_test_games
