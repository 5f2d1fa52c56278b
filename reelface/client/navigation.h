#pragma once
// The navigation panel and map on the machine screen: built at the first
// machine set-up, kept for the client's life, placed after every set-up and
// display change. Other parts of the client reach them only through these
// functions.

namespace reelfaceNS {

struct NavPanel;
struct NavMap;

// The client's records (empty while there is no client or no machine yet).
NavPanel& navigationPanel();
NavMap& navigationMap();

// Set-up: the panel (a new bankroll meter each time) and the map.
void buildNavigation();
// The panel at the display's top right; after a set-up or a display change.
void placeNavigation();
// The panel's bankroll meter shows the player's bankroll (natives 16, 60, dialogs).
void refreshNavBankroll();
// Enables or disables the panel buttons that lead away from play (native 238).
void navPanelCommand(bool enabled);
// The panel follows the player's options: pinned (not auto-hide) and sound.
void syncNavigationPreferences();
// The panel's own pin and sound buttons change the player's options.
void applyNavigationButton(int index);
// Deletes the panel and map (the client's end).
void destroyNavigation();

}  // namespace reelfaceNS
