#pragma once
// The lobby's own resource archives, named below the data folder.

namespace lobbyClientNS {

// The parts of the lobby's controls: chat pane frames, emoticons, buttons.
inline constexpr char kPartsArchive[] = "Lobby/UIParts.SUI";
// The window's backdrop tiles, panel frames, logo and the link pictures.
inline constexpr char kTilesArchive[] = "Lobby/BgTiles.sui";

}  // namespace lobbyClientNS
