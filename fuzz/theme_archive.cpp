// Arbitrary bytes read as a composite theme archive. The theme is refused
// with its error, or it lays out, hit-tests and draws a dialog with one
// control of every kind it draws from the archive, an open menu and a combo
// box's open list, in two states.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzzApplication.h"
#include "qApp.h"
#include "qBitmap.h"
#include "qButton.h"
#include "qComboCtl.h"
#include "qCompTheme.h"
#include "qDialog.h"
#include "qDisplay.h"
#include "qEditCtl.h"
#include "qError.h"
#include "qFile.h"
#include "qList.h"
#include "qMemory.h"
#include "qNumEdit.h"
#include "qPopup.h"
#include "qSlider.h"
#include "qStaticCtl.h"
#include "qSuitCase.h"
#include "qTabset.h"

using namespace qSh;

namespace {

class fuzzDialog : public qDialog {
 public:
  fuzzDialog(unsigned long attributes, qTheme* theme)
      : qDialog(1, 0, {20, 20, 360, 270}, "Theme", attributes, theme) {}
  bool handleCtlEvent(qCtl*, int) override { return true; }
};

void exercise(qTheme* theme, unsigned long attributes, qBitmap& target) {
  auto* d = new fuzzDialog(attributes, theme);
  qColorSpec inherit(0u), ink(0xFF202020);
  // The order matters: the list, tab set and combo box are picked out below by index (8, 9 and 13)
  // with unchecked casts. A control added before one of them shifts those numbers.
  qCtl* controls[] = {
      new qPushButton(2, d, 0, {10, 40, 90, 26}, "~Push", 0, inherit, nullptr),
      new q2StateButton(3, d, 0, {10, 80, 90, 4}, "Check", 1, inherit, nullptr),
      new qRadioButton(4, d, 0, {10, 110, 90, 20}, "Radio", 0, inherit, nullptr),
      new qGroupCtl(5, d, 0, {120, 40, 150, 90}, "Group", qGroupCtl::attrFramed, inherit, nullptr),
      new qStaticCtl(6, d, 0, {120, 140, 150, 20}, "Static", qStaticCtl::attrOpaque | qStaticCtl::attrIndented,
                     inherit, nullptr),
      new qScrollBar(7, d, 0, {280, 10, 16, 150}, false, inherit, nullptr, 1, 10, 3, 20, 0),
      new qSliderCtl(8, d, 0, {10, 150, 120, 20}, true, inherit, nullptr, 1, 5, 10, 0),
      new qMiniScroll(9, d, 0, {140, 150, 30, 16}, true, inherit, nullptr, 1, 1, 0, 9, 0),
      new qListCtl(10, d, 0, {180, 100, 90, 40}, 0, inherit, nullptr),
      new qTabset(11, d, 0, {10, 5, 200, 22}, 0, inherit, nullptr),
      new qEditCtl(12, d, 0, {10, 180, 120, 24}, "Edit", ink, 0, theme),
      new qEditCtl(13, d, 0, {140, 170, 130, 60}, "Several\nlines\nof\ntext\nto\nscroll", ink,
                   qEditCtl::editMultiLine, theme),
      new qNumEdit(14, d, 0, {10, 212, 80, 24}, ink, theme, 1, 10, 5, 100, 0),
      new qComboCtl(15, d, 0, {100, 236, 150, 24}, 0, ink, theme),
  };
  auto* list = static_cast<qListCtl*>(controls[8]);
  for (char const* text : {"One", "Two", "Three", "Four"}) list->insert(0, text, nullptr, -1);
  auto* tabs = static_cast<qTabset*>(controls[9]);
  for (char const* text : {"First", "Second"}) tabs->insertTab(-1, 0, text, nullptr);
  auto* combo = static_cast<qComboCtl*>(controls[13]);
  for (char const* text : {"Apple", "Apricot", "Banana"}) combo->insert(0, text, nullptr, -1);
  // The edit, number and combo controls already got the theme in their constructors; setting it on
  // each element here puts all fourteen on the same theme.
  for (qCtl* c : controls) c->setTheme(theme);
  auto* menu = new qPopup(16, d, 0, theme);
  menu->insert(1, "~Copy|^C", nullptr, -1);
  menu->insertSeparator(-1);
  menu->insert(2, "Paste", nullptr, -1);
  d->setVisible(true);
  menu->showMenu(0x11, {200, 60});
  combo->internalShowList();
  // Filled only after internalShowList, so that the combo's list is asked for once it has been
  // opened. The uses below still allow for a null list.
  qCtl* popups[] = {menu, combo->internalGetList()};
  qRect<short> all(target.getSize());
  // Bit 0 selects and bit 1 disables: state 0 is enabled and unselected, state 3 is disabled and
  // selected. The two mixed states are not drawn.
  for (int state : {0, 3}) {
    for (qCtl* c : controls) {
      c->setEnabled(!(state & 2));
      c->setSelected(state & 1);
    }
    d->setSelected(state & 1);
    d->internalUpdate(target, {}, all);
    // The popups are drawn after the dialog into the same bitmap, so they land on top of it.
    for (qCtl* p : popups)
      if (p) p->internalUpdate(target, {}, all);
    // The grid starts 10 pixels inside the dialog's corner at (20, 20). It has 12 rows (30 to 283)
    // and 13 columns (30 to 378), so 156 points are tested in each state. The answers are ignored;
    // the calls only have to return.
    for (short y = 30; y < 290; y += 23)
      for (short x = 30; x < 380; x += 29) {
        d->internalHitTest({x, y});
        for (qCtl* c : controls) c->internalHitTest({x, y});
        for (qCtl* p : popups)
          if (p) p->internalHitTest({x, y});
      }
  }
  delete menu;  // it lives on the display, not among the dialog's children
  delete d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  // One byte goes to the attributes and at least one must remain for the archive, so size - 1
  // below is never zero. The upper limit is 262144 bytes, attribute byte included.
  if (size < 2 || size > 1 << 18) return 0;
  fuzzApplication::start();
  // The first byte chooses the dialog's attributes (title style, close
  // box, resizing); the rest is the archive.
  unsigned long attributes = data[0];
  auto* copy = static_cast<uint8_t*>(qMemory::malloc(unsigned(size - 1)));
  std::memcpy(copy, data + 1, size - 1);
  auto* stream = new qIMemFile(copy, size - 1, true);
  qSuitCase* archive = nullptr;
  try {
    archive = new qSuitCase(stream);
  } catch (qError const&) {
    // No archive was built to take the stream over, so it is deleted here.
    delete stream;
    return 0;
  }
  qTheme* theme = nullptr;
  try {
    theme = qTheme::create(archive);  // the archive passes to the theme, or is deleted on refusal
  } catch (qShellError const&) {
    // A refused theme must not stay behind in the list of composite themes. The check also relies
    // on earlier inputs in the same process having left that list empty.
    if (!qCompTheme::cthemes().empty()) std::abort();
    return 0;
  }
  qBitmap* target = qBitmap::create(qSize<short>(400, 300), qColorSpec(0xFF000000u), qBitmap::pf16Bit, nullptr);
  exercise(theme, attributes, *target);
  target->release();
  // By now exercise has deleted its dialog, controls and menu, so this must be the last reference.
  // A count other than 0 means one of them kept the theme.
  if (theme->release() != 0) std::abort();
  // One process runs many inputs, so layers still on the display would carry over into the next.
  // Each is detached before it is deleted, and the loop asks for the first layer again until none
  // is left.
  while (qLayer* l = qApp::display->getFirst()) {
    l->setParent(nullptr);
    delete l;
  }
  return 0;
}
