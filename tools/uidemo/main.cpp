// Opens the display and shows a dialog built from a definition that
// dialogc compiled from demo.txt (uidemo.sui beside the program). Every
// event the dialog's controls report is printed as "event ID CODE", and
// "scroll ID FIRST" when a list's first visible item changed; after
// the dialog is shown the program prints "ready X Y" (where the display's
// top-left corner lies on the screen) and one line "control ID X Y W H"
// per control with its place on the display. A text control whose text
// changed also prints "text ID TEXT"; a combo box prints "choice ID TEXT"
// when an item is chosen and, when its list has opened, "list ID X Y H":
// the top-left corner of the list's first visible row on the display and
// the height of a row. A help page prints "copied ID TEXT" after a key it
// handled (Control+C), TEXT being the platform clipboard's text with its
// line ends as "|". Escape (or closing the window) ends the run.
//
//   trelvin-ui-demo [--seconds N] [--png FILE] [--dialog N] [--theme composite|lobby]
//   trelvin-ui-demo --help
//
// Dialog 0 (demo.txt) holds buttons, a group and a check box; dialog 1
// (lists.txt) a list box of 30 machines and a slider; dialog 2 (edits.txt)
// an edit field, a numeric field and a combo box; dialog 3 (help.txt) a
// help page with a link and a table. With --theme the dialog
// and its controls are drawn by the default composite theme or by the
// lobby's (theme2.sui beside the program).
//
// On the headless display it draws one frame, writes it to FILE and ends.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bitmapImage.h"
#include "headlessDisplay.h"
#include "qApp.h"
#include "qComboCtl.h"
#include "qCompTheme.h"
#include "qDialog.h"
#include "qDisplay.h"
#include "qEnhEditCtl.h"
#include "qError.h"
#include "qEvent.h"
#include "qList.h"
#include "qSuitCase.h"
#include "qTimer.h"

using namespace qSh;

namespace {

constexpr unsigned long kListId = 7, kComboId = 11, kHelpId = 12, kLastId = 12;

constexpr char kHelpPage[] =
    "<html><body><p>Spin the reels and win.</p><p>Wins are paid by the <a href=\"#pays\">pay table</a> "
    "below, on every line played.</p><a name=pays></a><table cellpadding=4 cellspacing=0><tr><th>Symbols</th><th>Pays</th></tr>"
    "<tr><td>Three bars</td><td>50</td></tr><tr><td>Any cherry</td><td>2</td></tr></table></body></html>";

class DemoDialog : public qDialog {
 public:
  DemoDialog(qSuitCase& archive, int index) : qDialog(archive, index, false) {
    if (auto* list = dynamic_cast<qList*>(getCtl(kListId)))
      for (int i = 1; i <= 30; ++i) list->insert(unsigned(i), ("Machine " + std::to_string(i)).c_str(), nullptr, -1);
    if (auto* combo = dynamic_cast<qComboCtl*>(getCtl(kComboId))) {
      unsigned long id = 0;
      for (char const* fruit : {"Cherry", "Lemon", "Orange", "Plum", "Melon", "Grape", "Bell"})
        combo->insert(++id, fruit, nullptr, -1);
      combo->selectItem(1);
    }
    if (qCtl* help = getCtl(kHelpId)) help->setText(kHelpPage);
  }
  bool handleCtlEvent(qCtl* sender, int code) override {
    std::printf("event %lu %d\n", sender->getId(), code);
    if (auto* list = dynamic_cast<qList*>(sender); list && list->getFirstVis() != firstShown_) {
      firstShown_ = list->getFirstVis();
      std::printf("scroll %lu %d\n", sender->getId(), firstShown_);
    }
    if (dynamic_cast<qEnhEditCtl*>(sender) && code == qEnhEditCtl::evTextChanged)
      std::printf("text %lu %s\n", sender->getId(), sender->getText());
    if (auto* combo = dynamic_cast<qComboCtl*>(sender)) printCombo(*combo, code);
    if (auto* page = dynamic_cast<qEnhEditCtl*>(sender); page && page->IsHTML() && code == qEnhEditCtl::evKeyHandled)
      printClipboard(sender->getId());
    std::fflush(stdout);
    if (sender == this && code == evClose) qApp::app->shutdown(0);
    return true;
  }

 private:
  static void printCombo(qComboCtl& combo, int code) {
    if (code == qComboCtl::evChosen) std::printf("choice %lu %s\n", combo.getId(), combo.getText());
    if (code != qComboCtl::evOpened) return;
    qList* list = combo.internalGetList();
    qPoint<short> row = list->clientArea().getPos();
    list->parentToDisplay(row);
    std::printf("list %lu %d %d %d\n", combo.getId(), row.x(), row.y(), list->getItemHeight());
  }

  static void printClipboard(unsigned long id) {
    std::string text;
    qApp::app->GetClipboard(text);
    for (char& c : text)
      if (c == '\n') c = '|';
    std::printf("copied %lu %s\n", id, text.c_str());
  }

  int firstShown_ = 0;
};

void printPlaces(qDialog& dialog) {
  qPoint<short> screen = qApp::display->getPosition();
  std::printf("ready %d %d\n", screen.x(), screen.y());
  for (unsigned long id = 1; id <= kLastId; ++id) {
    qCtl* c = dialog.getCtl(id);
    if (!c) continue;
    qPoint<short> at = c->getPosition();
    c->parentToDisplay(at);
    std::printf("control %lu %d %d %d %d\n", id, at.x(), at.y(), c->getSize().width(), c->getSize().height());
  }
  std::fflush(stdout);
}

class CloseWatch : public qEvHandler {
 public:
  CloseWatch() { qEvent::addHandler(*this); }
  ~CloseWatch() override { qEvent::remHandler(*this, true); }
  bool onSysEvent(qSysEvent const& e) override {
    if (e.getType() == qSysEvent::closeRequested) qApp::app->shutdown(0);
    return false;
  }
};

// Ends the run after the given time; cyclic, so that it stays valid to
// cancel after it fired.
class TimeLimit : public qTimer {
 public:
  explicit TimeLimit(uint32_t ms) : qTimer(ms, true, nullptr) {}
  void timerPopped(uint32_t) override { qApp::app->shutdown(0); }
};

// Gives the theme to the control and everything inside it.
void applyTheme(qLayer* layer, qTheme* theme) {
  if (layer->getType() == qLayer::ltControl || layer->getType() == qLayer::ltDialog)
    static_cast<qCtl*>(layer)->setTheme(theme);
  if (auto* composite = dynamic_cast<qCompLayer*>(layer))
    for (qLayer* child = composite->getFirst(); child; child = child->getNext()) applyTheme(child, theme);
}

// The composite theme named on the command line, with one reference.
qTheme* namedTheme(std::string const& name, std::filesystem::path const& folder) {
  if (name == "composite") return qTheme::create(static_cast<qSuitCase*>(nullptr));
  if (name == "lobby") return qTheme::create(new qSuitCase((folder / "theme2.sui").string().c_str()));
  return nullptr;
}

}  // namespace

constexpr char kUsage[] = "usage: trelvin-ui-demo [--seconds N] [--png FILE] [--dialog N] [--theme composite|lobby]\n";

// The window system's libraries that SDL2 loads keep a few blocks for the
// life of the process; sanitizer builds of the demo do not report them.
extern "C" char const* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n"
         "leak:libX11.so\n"
         "leak:libSDL2\n";
}

int main(int argc, char** argv) {
  int seconds = 60, index = 0;
  char const* png = nullptr;
  std::string themeName;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--help")) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) seconds = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--png") && i + 1 < argc) png = argv[++i];
    else if (!std::strcmp(argv[i], "--dialog") && i + 1 < argc) index = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--theme") && i + 1 < argc) themeName = argv[++i];
    else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  std::string archivePath = (folder / "uidemo.sui").string();
  try {
    qApp::internalInitQShell();
    qApp::app->internalSetAppModule(nullptr, false);
    auto* headless = dynamic_cast<headlessDisplay*>(qApp::display);
    qApp::display->setAppCaps(qDisplay::rez640x480);
    qApp::display->setPreferredMode(qDisplay::windowed);
    qApp::display->setPreferredRez(qDisplay::rez640x480);
    qApp::display->setTitle("Kestovar dialog demo");
    qApp::display->openDisplay();
    qApp::display->setBgColor(qColorSpec(0xFF203040));
    {
      qSuitCase archive(archivePath.c_str());
      CloseWatch watch;
      auto* dialog = new DemoDialog(archive, index);
      if (!themeName.empty()) {
        qTheme* theme = namedTheme(themeName, folder);
        if (!theme) {
          std::fprintf(stderr, "trelvin-ui-demo: no theme %s\n", themeName.c_str());
          delete dialog;
          return 2;
        }
        applyTheme(dialog, theme);
        theme->release();  // the dialog and its controls hold it now
      }
      dialog->setVisible(true);
      qApp::display->update();
      qApp::app->handleEvent();
      printPlaces(*dialog);
      if (!headless) {
        auto* limit = new TimeLimit(uint32_t(seconds) * 1000u);
        while (qApp::app->handleEvent()) {
        }
        limit->cancel();
      }
      if (headless && png && headless->frame() && !kestovar::writePNG(*headless->frame(), png)) {
        std::fprintf(stderr, "trelvin-ui-demo: cannot write %s\n", png);
        return 1;
      }
      delete dialog;
    }
    qApp::app->internalTerminate();
    qApp::internalTermQShell();
  } catch (qError const& error) {
    std::fprintf(stderr, "trelvin-ui-demo: %s\n", error.getMessage());
    return 1;
  }
  return 0;
}
