#include "navigation.h"

#include "clientDialogs.h"
#include "clientState.h"
#include "machineScreen.h"
#include "navPanel.h"
#include "qApp.h"
#include "qDisplay.h"
#include "qSound.h"
#include "screenClient.h"
#include "screenPlacement.h"
#include "socialDialogs.h"

namespace reelfaceNS {

namespace {

bool pinnedOption() { return !clientModule().player.optionFlagB; }

// A machine whose art is too wide to stand beside the drawer (machines 5000
// to 5999 load their 800 x 600 art on any display) would lose its right-hand
// reel and its jackpot meter under the drawer pinned open: there the drawer
// stays closed and opens under the pointer, the player's option kept for
// the next machine. The drawer's own pin button still pins it.
bool drawerStaysOpen() { return pinnedOption() && drawerBeside(currentArtLetter()) > 0; }

}  // namespace

NavPanel& navigationPanel() {
  static NavPanel panel;
  return panel;
}

NavMap& navigationMap() {
  static NavMap map;
  return map;
}

MenuHeader& menuHeader() {
  static MenuHeader header;
  return header;
}

void buildNavigation(MachineLayout const& layout) {
  navigationPanel().build(pinnedOption(), soundsOn());
  syncDrawerWithMachine();
  navigationPanel().setSoundOutput(soundOutput());
  navigationMap().build();
  refreshNavigationMap();
  menuHeader().build(layout);
  menuHeader().hide();
  refreshNavBankroll();
}

int pinnedDrawerWidth() {
  if (!pinnedOption()) return 0;
  NavPanel const& panel = navigationPanel();
  return panel.layer ? panel.panelWidth : NavPanel::openWidth();
}

int drawerBeside(char letter) {
  int drawer = pinnedDrawerWidth();
  int display = qSh::qApp::display ? qSh::qApp::display->getBounds().width() : 640;
  return artSize(letter).width() + visibleChatWidth() + drawer <= display ? drawer : 0;
}

void refreshNavigationMap() {
  char letter = currentArtLetter();
  bool moved = machineScreenOffset().y() != artCentringOffset(letter, 2);
  navigationMap().setEnabled(machineTallerThanDisplay(letter) || moved);
}

void placeNavigation() {
  navigationPanel().place();
  menuHeader().place();
}

void refreshNavBankroll() {
  MachineVariables const& vars = clientModule().vars;
  navigationPanel().updateBankroll(vars.get(mvBankrollHigh), vars.get(mvBankrollLow));
}

void showServerBankroll() {
  if (navigationPanel().buttonsEnabled) refreshNavBankroll();
}

// The play's end shows the bankroll the server reported after it.
void navPanelCommand(bool enabled) {
  navigationPanel().setButtonsEnabled(enabled);
  if (enabled) refreshNavBankroll();
}

void syncNavigationPreferences() {
  navigationPanel().syncPreferences(drawerStaysOpen(), soundsOn());
  fitMachineBesideDrawer();
}

void syncDrawerWithMachine() { navigationPanel().syncPreferences(drawerStaysOpen(), soundsOn()); }

void applyNavigationButton(int index) {
  switch (index) {
    case 0: case 1:
      clientModule().player.optionFlagB = index == 0;
      fitMachineBesideDrawer();
      break;
    case 7: case 8:
      if (!qSh::qApp::sound) break;
      qSh::qApp::sound->disableSound(index == 8);
      if (index == 8) qSh::qApp::sound->stopAll();
      break;
    default: break;
  }
}

void destroyNavigation() {
  navigationPanel().destroy();
  navigationMap().destroy();
  menuHeader().destroy();
}

}  // namespace reelfaceNS
