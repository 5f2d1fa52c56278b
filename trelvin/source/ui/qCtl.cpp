#include "qCtl.h"

#include "qApp.h"
#include "qDisplay.h"

namespace qSh {

qDialog* qDialog::activeDlg = nullptr;

qCtl::qCtl(unsigned long id, qRect<short> const& rect, ctlKind kind)
    : qCompLayer(id, rect), kind_(kind) {
  setInternalType(itCtl);
}

void qCtl::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  setDirty();
}

qDialog* qCtl::getDlg() const {
  for (qLayer* l = getParent(); l; l = l->getParent())
    if (l->getType() == ltDialog) return static_cast<qDialog*>(l);
  return nullptr;
}

qDialog::qDialog(unsigned long id, qRect<short> const& rect) : qCtl(id, rect, ckDialog) {
  setInternalType(itDialog);
}

qDialog::~qDialog() {
  if (activeDlg == this) activeDlg = nullptr;
  if (qApp::display) qApp::display->killModalDialog(this);
}

bool qDialog::internalContains(qLayer const* layer) const {
  return layer == this || containsLayer(layer);
}

void qDialog::setActive(qDialog* dialog) {
  bool shuttingDown = qApp::display && qApp::display->isShuttingDown();
  qDialog* previous = activeDlg;
  if (previous && previous != dialog && !shuttingDown) {
    bool keep = (previous->getAttrib() & kAttribKeepActive) &&
                !(dialog && (dialog->getAttrib() & kAttribKeepActive));
    if (keep) return;
    previous->setSelected(false);
  }
  activeDlg = dialog;
  if (dialog && !shuttingDown) dialog->setSelected(true);
}

}  // namespace qSh
