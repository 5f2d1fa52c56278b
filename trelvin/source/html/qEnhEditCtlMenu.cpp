// The rich text control's right-click menu (Copy, Cut, Paste, Find) and its
// find dialog.

#include <memory>

#include "qApp.h"
#include "qDisplay.h"
#include "qEnhEditCtl.h"
#include "qFrameworkDialogs.h"
#include "qPopup.h"
#include "qSuitCase.h"

namespace qSh {

namespace {

constexpr unsigned long kMenuIdBit = 0x80000000;

struct menuEntry {
  qEnhEditCtl::contextItem id;
  char const* text;
};
constexpr menuEntry kMenuEntries[] = {
    {qEnhEditCtl::menuCopy, "Copy"}, {qEnhEditCtl::menuCut, "Cut"},
    {qEnhEditCtl::menuPaste, "Paste"}, {qEnhEditCtl::menuFind, "Find"},
};

}  // namespace

// ------------------------------------------------------------ find dialog

bool qEnhEditCtl::AllowFind() const { return isMultiLine() && !findDialog_; }

bool qEnhEditCtl::HandleFind() {
  if (!AllowFind()) return false;
  std::unique_ptr<qSuitCase> archive = openFrameworkDialogs();
  findDialog_ = new QFindDlg(*archive, this, getTheme());
  return true;
}

// A find through other pages belongs to the dialog that started it.
void qEnhEditCtl::FindClosed() {
  findDialog_ = nullptr;
  stopPageSearch();
}

// ------------------------------------------------------------ right-click menu

void qEnhEditCtl::showContextMenu(qPoint<short> const& point) {
  if (!contextMenu_) {
    contextMenu_ = new qPopup(getId() ^ kMenuIdBit, this, qList::attrPopupMode, getTheme());
    contextMenuWatch_ = std::make_unique<deathWatch>(contextMenu_);
    for (menuEntry const& entry : kMenuEntries) contextMenu_->insert(entry.id, entry.text, nullptr, -1);
  }
  int start = 0, length = 0;
  getSelect(start, length);
  bool selected = IsHTML() ? !selectedHTMLText_.empty() : length > 0;
  contextMenu_->enableItem(menuCopy, selected);
  contextMenu_->enableItem(menuCut, !IsHTML() && selected && isEditable());
  contextMenu_->enableItem(menuPaste, AllowPaste());
  contextMenu_->enableItem(menuFind, AllowFind());
  // The selection stays visible while the menu has the focus.
  selectionNeedsFocus_ = false;
  setDirty();
  // Towards the middle of the display: left of the pointer on its right
  // half, below the pointer on its upper half.
  qSize<short> screen = qApp::display ? qApp::display->getSize() : qSize<short>();
  int flags = qPopup::leftAtPoint | qPopup::bottomAtPoint;
  if (point.x() >= screen.width() / 2) flags += 1;
  if (point.y() < screen.height() / 2) flags -= 0x10;
  contextMenu_->showMenu(flags, point);
}

bool qEnhEditCtl::contextMenuReport(int code) {
  bool chosen = code == qList::evSelDone || code == qList::evActivated;
  if (!chosen && code != qList::evCancelled) return true;
  selectionNeedsFocus_ = true;
  deathWatch watch(this);
  refocusKeepingSelection();
  if (watch.dead() || !chosen) return true;
  switch (contextMenu_->getSelected()) {
    case menuCopy: HandleCopy(false); break;
    case menuCut: HandleCopy(true); break;
    case menuPaste: HandlePaste(); break;
    case menuFind: return HandleFind();
    default: break;
  }
  if (watch.dead()) return true;
  refocusKeepingSelection();
  return true;
}

// Focusing a one-line field selects all of its text; the menu's user
// expects the selection the menu acted on.
void qEnhEditCtl::refocusKeepingSelection() {
  int anchorLine = anchorLine_, anchorColumn = anchorColumn_, caretLine = caretLine_, caretColumn = caretColumn_;
  bool caretAtEnd = caretAtEnd_;
  deathWatch watch(this);
  grabFocus();
  if (watch.dead()) return;
  anchorLine_ = anchorLine;
  anchorColumn_ = anchorColumn;
  caretLine_ = caretLine;
  caretColumn_ = caretColumn;
  caretAtEnd_ = caretAtEnd;
  setDirty();
}

}  // namespace qSh
