#include "navigation.h"

#include "clientDialogs.h"
#include "clientState.h"
#include "navPanel.h"
#include "qApp.h"
#include "qSound.h"
#include "screenPlacement.h"

namespace reelfaceNS {

namespace {

bool pinnedOption() { return !clientModule().player.optionFlagB; }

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
  navigationPanel().setSoundOutput(soundOutput());
  navigationMap().build();
  menuHeader().build(layout);
  menuHeader().hide();
  refreshNavBankroll();
}

int pinnedDrawerWidth() {
  if (!pinnedOption()) return 0;
  NavPanel const& panel = navigationPanel();
  return panel.layer ? panel.panelWidth : NavPanel::openWidth();
}

void placeNavigation() {
  navigationPanel().place();
  menuHeader().place();
}

void refreshNavBankroll() {
  MachineVariables const& vars = clientModule().vars;
  navigationPanel().updateBankroll(vars.get(mvBankrollHigh), vars.get(mvBankrollLow));
}

void navPanelCommand(bool enabled) { navigationPanel().setButtonsEnabled(enabled); }

void syncNavigationPreferences() {
  navigationPanel().syncPreferences(pinnedOption(), soundsOn());
  fitMachineBesideDrawer();
}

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
