#pragma once
// The navigation panel and map on the machine screen: built at the first
// machine set-up, kept for the client's life, placed after every set-up and
// display change. Other parts of the client reach them only through these
// functions.

struct MachineLayout;

namespace reelfaceNS {

struct NavPanel;
struct NavMap;
struct MenuHeader;

// The client's records (empty while there is no client or no machine yet).
NavPanel& navigationPanel();
NavMap& navigationMap();
MenuHeader& menuHeader();

// Set-up: the panel (a new bankroll meter each time), the map, and the menu
// header with the layout's menu buttons (hidden, with the sprites that go
// with it, until the machine's script shows them).
void buildNavigation(MachineLayout const& layout);
// The map's buttons available while the machine is taller than the display
// or the view stands away from the place the set-up gave it, so that the
// map can always bring the view back (after every placement of the machine
// screen).
void refreshNavigationMap();
// The panel and header at the display's top right; after a set-up or a display change.
void placeNavigation();
// How much of the display's right edge the drawer takes while the player
// keeps it pinned open (0 when it hides itself): the machine stands beside it.
int pinnedDrawerWidth();
// What the drawer pinned open takes beside a machine in the given art: 0
// as well when the art, with the chat pane, is too wide to stand beside it
// (the drawer then closes at set-up rather than cover the machine).
int drawerBeside(char letter);
// The panel's bankroll meter shows the player's bankroll (natives 16, 60, dialogs).
void refreshNavBankroll();
// The bankroll the server reported, shown at once between plays; during a
// play it waits for the play's end, or the drawer would tell the play's
// win before the reels stop.
void showServerBankroll();
// Enables or disables the panel buttons that lead away from play (native 238).
void navPanelCommand(bool enabled);
// The panel follows the player's options: pinned (not auto-hide) and sound;
// the machine moves beside a drawer pinned open, or back to the middle.
void syncNavigationPreferences();
// The drawer open beside the machine when the player keeps it pinned and
// the machine's art leaves it room on the display, closed otherwise.
void syncDrawerWithMachine();
// The panel's own pin and sound buttons change the player's options (the
// machine follows the pin as above).
void applyNavigationButton(int index);
// Deletes the panel, map and header (the client's end).
void destroyNavigation();

}  // namespace reelfaceNS
