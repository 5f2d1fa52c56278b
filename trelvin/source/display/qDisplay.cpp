// The display's portable part: the update pass with its dirty list, the
// software cursor's bookkeeping, modal controls, capture and focus. Input
// routing is in qDisplayInput.cpp.

#include "qDisplay.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <memory>

#include "qApp.h"
#include "qBitmap.h"
#include "qDialog.h"
#include "qCursor.h"
#include "qError.h"
#include "qEvent.h"
#include "qFrameworkDialogs.h"
#include "qSuitCase.h"

namespace qSh {

qDisplay::dirtyEntry qDisplay::dirtyList_[qDisplay::kMaxDirtyRects] = {};
int qDisplay::lastDirty_ = 0;
qRect<short> qDisplay::portRect_;
bool qDisplay::cursorMoved_ = false;
qRect<short> qDisplay::lastCursorRect_;

namespace {

void trace(char const* text) {
  if (qApp::app) qApp::app->writeLog("%s", text);
}

// A full-screen switch is confirmed by the framework's confirmation
// dialog, which switches back unless the user keeps the new mode.
class qshRezConfirm : public qRezConfirm {
 public:
  void confirm(int newRez, int oldMode, int oldRez) override {
    try {
      std::unique_ptr<qSuitCase> archive = openFrameworkDialogs();
      new qRezConfirmDlg(*archive, oldMode, oldRez);
    } catch (qShellError const& e) {
      // Without its dialog the switch stands.
      if (qApp::app)
        qApp::app->writeLog("Full screen at resolution %d kept unconfirmed: %s", newRez, e.getMessage());
    }
  }
};

qshRezConfirm frameworkRezConfirm;

bool isComposite(qLayer const* l) {
  switch (l->getType()) {
    case qLayer::ltDisplay: case qLayer::ltCompLayer: case qLayer::ltControl:
    case qLayer::ltDialog: case qLayer::ltHungry:
      return true;
    default:
      return false;
  }
}

// The layer's first child when the walk descends into it.
qLayer* walkInto(qLayer const* l) {
  if (!l->isVisible() || !isComposite(l)) return nullptr;
  return static_cast<qCompLayer const*>(l)->getFirst();
}

bool shownInParent(qLayer const* l) {
  return l->isVisible() && (!l->getParent() || l->getPriority() >= l->getParent()->getPriorityFloor());
}

}  // namespace

qNetHandler::~qNetHandler() {
  if (qApp::display && qApp::display->netHandler_ == this) qApp::display->netHandler_ = nullptr;
}

qDisplay::qDisplay() : qCompLayer(0, {}), rezConfirm_(&frameworkRezConfirm) {
  setInternalType(itDisplay);
  setFixedSize({});
  visible_ = true;
}

// The children were deleted by internalPreShutdown; any left see no display.
qDisplay::~qDisplay() {
  if (qApp::display == this) qApp::display = nullptr;
  if (cursor_) cursor_->release();
  cursor_ = nullptr;
  if (actCursor_) actCursor_->release();
  actCursor_ = nullptr;
  qCursor::cleanUp();
}

qCompLayer* qDisplay::setParent(qCompLayer*) {
  trace("App attempt to set display's parent! - BAD");
  return nullptr;
}

short qDisplay::setPriority(short) {
  trace("App attempt to set display's priority! - BAD");
  return 0;
}

void* qDisplay::setNetHandler(qNetHandler* handler) {
  netHandler_ = handler;
  return nullptr;
}

uint32_t qDisplay::getAvailRezBits(int mode) const {
  return mode >= 0 && mode < 3 ? availRez_[mode] : 0;
}

void qDisplay::consoleWrite(char const* format, ...) {
  if (mode_ != noDisplay) return;
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  std::fflush(stdout);
}

bool qDisplay::handleCtlEvent(qCtl* ctl, int code) {
  qCtlEvent event(ctl ? ctl->getId() : 0, code);
  qEvent::internalDispatch(event);
  return true;
}

// ------------------------------------------------------------ capture and focus

void qDisplay::captureMouse(qLayer* layer) {
  if (layer != capture_) releaseMouse();
  capture_ = layer;
}

void qDisplay::releaseMouse() {
  qLayer* held = capture_;
  capture_ = nullptr;
  if (held)
    held->handleMouse(qMouseEvent(qMouseEvent::captureLost, qEvent::mbNone, qEvent::kqNone, 0, 0,
                                  false, held));
}

void qDisplay::setKbdFocus(qLayer* layer) {
  if (layer != kbdFocus_) releaseKbd();
  kbdFocus_ = layer;
  qDialog* active = qDialog::activeDlg;
  if (!active || !layer) return;
  if (layer->getType() != ltControl && layer->getType() != ltDialog) return;
  if (static_cast<qCtl*>(layer)->getDlg() == active) return;
  dropActiveDialog();
  update();
}

void qDisplay::releaseKbd() {
  qLayer* held = kbdFocus_;
  kbdFocus_ = nullptr;
  if (held) held->handleKbd(qKbdEvent());
}

void qDisplay::dropActiveDialog() {
  qDialog* active = qDialog::activeDlg;
  if (!active) return;
  if (shuttingDown_) {
    qDialog::activeDlg = nullptr;
    return;
  }
  if (active->getAttrib() & qDialog::attrModal) return;
  active->setSelected(false);
  qDialog::activeDlg = nullptr;
}

void qDisplay::activateTopDialog() {
  if (shuttingDown_ || qDialog::activeDlg) return;
  for (qLayer* l = getLast(); l; l = l->getPrev()) {
    if (!l->isVisible()) continue;
    qLayer* dialog = isDialogFrame(l) ? static_cast<qCompLayer*>(l)->getFirst() : l;
    if (dialog->getType() != ltDialog || !dialog->isVisible()) continue;
    auto* top = static_cast<qDialog*>(dialog);
    qDialog::setActive(top);
    top->GotActivation();  // the control that had the keys has them again
    return;
  }
}

void qDisplay::internalForgetLayer(qLayer* layer) {
  if (mouseLayer_ == layer) {
    try {
      setActCurs(qCursor::stdCursor(qCursor::arrowCursor));
    } catch (...) {
      setActCurs(nullptr);  // no standard cursors: nothing to show
    }
    mouseLayer_ = this;
  }
  std::erase_if(modalList_, [layer](qCtl* ctl) { return static_cast<qLayer*>(ctl) == layer; });
  if (capture_ == layer) releaseMouse();
  if (kbdFocus_ == layer) releaseKbd();
}

// ------------------------------------------------------------ modal controls

void qDisplay::setModalDialog(qCtl* ctl) {
  if (!ctl) return;
  // Registered twice, a control would stay listed after its removal.
  std::erase(modalList_, ctl);
  modalList_.push_front(ctl);
  if (ctl->getCtlType() == qCtl::ctDialog) {
    bool found = false;
    int highest = 0;
    for (qLayer* l = getFirst(); l; l = l->getNext()) {
      if (l == ctl || !l->isVisible()) continue;
      if (l->getType() != ltDialog && !isDialogFrame(l)) continue;
      highest = found ? std::max(highest, int(l->getPriority())) : l->getPriority();
      found = true;
    }
    int wanted = found ? highest + 100 : 100;
    if (ctl->getPriority() < wanted) ctl->setPriority(static_cast<short>(std::min(wanted, 0x7FFF)));
  }
  if (capture_ && capture_ != ctl && !ctl->containsLayer(capture_)) releaseMouse();
  if (kbdFocus_ && kbdFocus_ != ctl && !ctl->containsLayer(kbdFocus_)) releaseKbd();
}

void qDisplay::killModalDialog(qCtl* ctl) {
  auto at = std::find(modalList_.begin(), modalList_.end(), ctl);
  if (at == modalList_.end()) return;
  modalList_.erase(at);
  if (modalList_.empty()) return;
  qCtl* front = modalList_.front();
  if (front->getCtlType() != qCtl::ctDialog) return;
  kbdFocus_ = nullptr;
  qDialog::setActive(static_cast<qDialog*>(front));
}

void qDisplay::DeactivateModals() {
  std::list<qCtl*> const snapshot = modalList_;
  for (qCtl* ctl : snapshot)
    if (ctl->getCtlType() != qCtl::ctDialog) ctl->handleKbd(qKbdEvent());
}

// ------------------------------------------------------------ cursors

void qDisplay::setActCurs(qCursor* cursor) {
  if (cursor) cursor->use();
  if (actCursor_) actCursor_->release();
  actCursor_ = cursor;
}

void qDisplay::setCursor(qCursor* cursor) {
  if (cursor == cursor_) return;
  qCursor* old = cursor_;
  qPoint<short> at = old ? old->getPosition() : getMousePos();
  if (old && old == actCursor_) {
    if (cursorShown_ > 0) eraseCursor(old, cursor != nullptr);
    actCursor_->release();
    actCursor_ = nullptr;
  }
  if (old) old->release();
  cursor_ = cursor;
  if (!cursor) return;
  cursor->use();
  if (!actCursor_) setActCurs(cursor);
  if (cursor == actCursor_ && cursorShown_ > 0) drawCursor(cursor, at);
}

void qDisplay::showCursor(bool show) {
  if (show) {
    if (cursorShown_++ == 0 && actCursor_) drawCursor(actCursor_, getMousePos());
  } else {
    if (--cursorShown_ == 0 && actCursor_) eraseCursor(actCursor_, false);
  }
}

// ------------------------------------------------------------ port

qRect<short> qDisplay::getPortRect() const {
  if (portRect_.width() < 1 || portRect_.height() < 1) return qRect<short>(getSize());
  return portRect_;
}

int qDisplay::getPortRez() const {
  struct row { int rez, width, height; };
  static constexpr row kRows[] = {{rez640x480, 640, 480},   {rez800x600, 800, 600},
                                  {rez1024x768, 1024, 768}, {rez1152x864, 1152, 864},
                                  {rez1280x1024, 1280, 1024}, {rez1600x1200, 1600, 1200}};
  qSize<short> port = getPortSize();
  for (row const& r : kRows)
    if (port.width() <= r.width && port.height() <= r.height) return r.rez;
  return rez640x480;
}

void qDisplay::updateOptions() {
  qEvent::postEvent(new qSysEvent(qSysEvent::displayOptionsChanged, nullptr));
}

void qDisplay::internalPreShutdown() {
  shuttingDown_ = true;
  while (qLayer* child = getFirst()) {
    child->setParent(nullptr);
    delete child;
  }
  // Controls delete themselves from the list as they go.
  while (!modalList_.empty()) {
    qCtl* ctl = modalList_.front();
    modalList_.pop_front();
    delete ctl;
  }
}

// ------------------------------------------------------------ the update pass

int qDisplay::dirtyRectCount() const {
  int n = 0;
  for (int i = 0; i <= lastDirty_; ++i) n += !dirtyList_[i].isEmpty();
  return n;
}

qRect<short> qDisplay::dirtyRect(int index) const {
  for (int i = 0; i <= lastDirty_; ++i) {
    dirtyEntry const& e = dirtyList_[i];
    if (e.isEmpty()) continue;
    if (index-- == 0)
      return {e.left, e.top, static_cast<short>(e.right - e.left), static_cast<short>(e.bottom - e.top)};
  }
  return {};
}

// Two overlapping rectangles become their box only when the box covers at
// most half as much again as the two together; otherwise they stay apart
// (and the merge pass cuts the overlap out of one of them), so that many
// sprites moving over a large area do not make the whole area redrawn.
bool qDisplay::dirtyEntry::worthMerging(dirtyEntry const& o) const {
  dirtyEntry overlap{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
  int64_t covered = area() + o.area() - overlap.area();
  return boxWith(o).area() * 2 <= covered * 3;
}

bool qDisplay::appendDirty(dirtyEntry const& r) {
  if (lastDirty_ + 1 >= kMaxDirtyRects) return false;
  dirtyList_[++lastDirty_] = r;
  return true;
}

// Touching edges do not count; an empty rectangle overlaps nothing.
bool qDisplay::addDirtyRect(qRect<short> const& rect, bool add) {
  dirtyEntry r{rect.left(), rect.top(), rect.right(), rect.bottom()};
  bool overlapsAny = false;
  for (int i = 0; i <= lastDirty_; ++i) {
    dirtyEntry& e = dirtyList_[i];
    if (e.isEmpty()) {
      if (add) e = r;
      return true;
    }
    if (!r.isEmpty() && e.overlaps(r)) {
      overlapsAny = true;
      if (e.worthMerging(r)) {
        e = e.boxWith(r);
        return true;
      }
    }
  }
  // Without the add flag a rectangle may only widen what it overlaps; one
  // that overlaps only entries it is not worth merging with goes in too.
  if (!add && !overlapsAny) return false;
  return appendDirty(r);
}

// A scene whose rectangles cost more than a full redraw in one pass mostly
// does again in the next (sprites moving every frame): while at least as
// many layers are dirty as when the last collection gave up, the pass
// gives up after counting them, without collecting and comparing the
// rectangles it would not draw.
bool qDisplay::collectDirty() {
  if (busyDirtyLayers_ > 0 && !walkDirty(true)) return false;
  busyDirtyLayers_ = 0;  // set again when this collection gives up
  return walkDirty(false);
}

// Depth first from the display's first child, with the sum of the
// ancestors' positions; false on overflow, and as soon as the rectangles'
// overhead alone exceeds a full redraw's cost, so that a busy scene does not
// pay for collecting and merging a list it would not draw.
bool qDisplay::walkDirty(bool countOnly) {
  int depth = 0;
  int dirtyLayers = 0;
  qPoint<short> offset;
  qLayer* l = getFirst();
  int64_t const fullCost = int64_t(getSize().width()) * getSize().height();
  while (l) {
    if (l->isDirty()) {
      ++dirtyLayers;
      if (countOnly) {
        if (dirtyLayers >= busyDirtyLayers_) return false;
      } else {
        if (!addDirtyRect(l->getUpdateRect(l->getCurBuffer()), true)) return false;
        if (shownInParent(l)) {
          qRect<short> now = l->getBounds();
          now += offset;
          if (!addDirtyRect(now, true)) return false;
        }
        if (rectsCost(lastDirty_ + 1) >= fullCost) {
          busyDirtyLayers_ = dirtyLayers;
          return false;
        }
      }
    }
    if (qLayer* child = walkInto(l)) {
      if (depth + 1 >= kMaxDepth) return false;
      ++depth;
      offset += l->getPosition();
      l = child;
      continue;
    }
    while (l && !l->getNext()) {
      l = l->getParent();
      if (!l || l == this) return true;
      --depth;
      offset -= l->getPosition();
    }
    if (l) l = l->getNext();
  }
  return true;
}

void qDisplay::mergeDirty() {
  for (int i = 0; i < lastDirty_; ++i) {
    for (int j = i + 1; j <= lastDirty_; ++j) {
      dirtyEntry& a = dirtyList_[i];
      dirtyEntry b = dirtyList_[j];
      if (a.isEmpty() || b.isEmpty() || !a.overlaps(b)) continue;
      // b without a: the bands above and below a, and the parts beside it.
      dirtyEntry const pieces[4] = {
          {b.left, b.top, b.right, a.top},
          {b.left, a.bottom, b.right, b.bottom},
          {b.left, std::max(a.top, b.top), a.left, std::min(a.bottom, b.bottom)},
          {a.right, std::max(a.top, b.top), b.right, std::min(a.bottom, b.bottom)},
      };
      int count = 0;
      for (dirtyEntry const& piece : pieces) count += !piece.isEmpty();
      if (a.worthMerging(b) || lastDirty_ + count - 1 >= kMaxDirtyRects) {
        a = a.boxWith(b);
        dirtyList_[j] = {0, 0, 0, 0};
        i = -1;  // restart from the first entry
        break;
      }
      // The pieces overlap nothing a covers: the walk goes on from j.
      dirtyList_[j] = {0, 0, 0, 0};
      for (dirtyEntry const& piece : pieces) {
        if (piece.isEmpty()) continue;
        if (dirtyList_[j].isEmpty())
          dirtyList_[j] = piece;
        else
          appendDirty(piece);
      }
    }
  }
}

void qDisplay::fullRedraw(qBitmap& bitmap, bool cursorVisible) {
  qRect<short> whole(getSize());
  lastDirty_ = 0;
  dirtyList_[0] = {0, 0, whole.width(), whole.height()};
  lastPassFull_ = true;
  if (cursorVisible) eraseCursor(actCursor_, true);
  bitmap.pushClip(whole);
  internalUpdate(bitmap, {}, whole);
  bitmap.popClip();
  if (cursorVisible) drawCursor(actCursor_, actCursor_->getPosition());
  copyRectToScreen(whole);
}

// Every rectangle is drawn by its own walk over the layer tree and
// presented on its own, and is compared with the others when collected and
// merged, so many small rectangles can cost more than one full redraw.
// Costs are counted in pixels drawn: a rectangle costs its area, a fixed
// overhead (clip, present), a test per layer its walk meets and a
// comparison per other rectangle. Calibrated with 100 small sprites moving
// over a 1024x768 background, which break even at about 75 rectangles.
int64_t qDisplay::rectsCost(int64_t rects) const {
  constexpr int64_t kRectCost = 256;
  constexpr int64_t kLayerTestCost = 78;
  constexpr int64_t kComparisonCost = 21;
  return rects * (kRectCost + kLayerTestCost * walkedLayers_ + kComparisonCost * rects);
}

bool qDisplay::partialIsCheaper() const {
  int64_t cost = 0, rects = 0;
  for (int i = 0; i <= lastDirty_; ++i) {
    cost += dirtyList_[i].area();
    rects += !dirtyList_[i].isEmpty();
  }
  qSize<short> whole = getSize();
  return cost + rectsCost(rects) < int64_t(whole.width()) * whole.height();
}

void qDisplay::updateDirty(qBitmap& bitmap, qRect<short> const& cursorRect) {
  bool cursorVisible = cursorShown_ > 0 && actCursor_;
  lastPassFull_ = false;
  bool full = isDirty();
  bool redrawCursor = false;
  if (!full) {
    lastDirty_ = 0;
    dirtyList_[0] = {0, 0, 0, 0};
    full = !collectDirty();
    if (!full) {
      qRect<short> cursorRegion = cursorRect;
      if (cursorMoved_ && !lastCursorRect_.isEmpty()) cursorRegion |= lastCursorRect_;
      if (!cursorRegion.isEmpty() && cursorVisible) {
        redrawCursor = true;
        addDirtyRect(cursorRegion, cursorMoved_);
        cursorMoved_ = false;
      }
      mergeDirty();
      full = !partialIsCheaper();
    }
  }
  if (full) {
    dirty_ = true;  // the pass in progress redraws it all: no further pass needed
    fullRedraw(bitmap, cursorVisible);
  } else {
    if (redrawCursor) eraseCursor(actCursor_, false);
    for (int i = 0; i <= lastDirty_; ++i) {
      dirtyEntry const& e = dirtyList_[i];
      if (e.isEmpty()) continue;
      qRect<short> r(e.left, e.top, static_cast<short>(e.right - e.left),
                     static_cast<short>(e.bottom - e.top));
      bitmap.pushClip(r);
      internalUpdate(bitmap, {}, r);
      bitmap.popClip();
    }
    if (redrawCursor) drawCursor(actCursor_, actCursor_->getPosition());
    for (int i = 0; i <= lastDirty_; ++i) {
      dirtyEntry const& e = dirtyList_[i];
      if (!e.isEmpty())
        copyRectToScreen({e.left, e.top, static_cast<short>(e.right - e.left),
                          static_cast<short>(e.bottom - e.top)});
    }
  }
  if (cursorMoved_ && cursorVisible) {
    qRect<short> moved = lastCursorRect_;
    moved |= actCursor_->rectAt(actCursor_->getPosition());
    eraseCursor(actCursor_, true);
    bitmap.pushClip(moved);
    internalUpdate(bitmap, {}, moved);
    bitmap.popClip();
    drawCursor(actCursor_, actCursor_->getPosition());
    copyRectToScreen(moved);
  }
  cursorMoved_ = false;
  storeUpdateRects();
}

void qDisplay::storeUpdateRects() {
  qPoint<short> offset;
  qLayer* l = getFirst();
  walkedLayers_ = 0;
  while (l) {
    ++walkedLayers_;
    if (shownInParent(l)) {
      qRect<short> r = l->getBounds();
      r += offset;
      l->setUpdateRect(r);
    }
    if (qLayer* child = walkInto(l)) {
      offset += l->getPosition();
      l = child;
      continue;
    }
    while (l && !l->getNext()) {
      l = l->getParent();
      if (!l || l == this) return;
      offset -= l->getPosition();
    }
    if (l) l = l->getNext();
  }
}

void qDisplay::internalRedrawLayer(qBitmap& bitmap, qLayer* layer, qRect<short> const& rect,
                                   qRect<short> const& cursorRect) {
  qLayer* target = layer ? layer : this;
  qPoint<short> at;
  if (target != this) {
    at = target->getPosition();
    if (!target->parentToDisplay(at)) return;  // not shown: nothing to redraw
  }
  qRect<short> area = rect.width() < 1 || rect.height() < 1 ? qRect<short>(at, target->getSize())
                                                            : rect;
  if (!(rect.width() < 1 || rect.height() < 1)) area += at;
  qRect<short> covered = cursorRect;
  covered &= area;
  bool erased = !covered.isEmpty() && actCursor_ && cursorShown_ > 0;
  if (erased) eraseCursor(actCursor_, true);
  // Drawing the whole tree clipped to the area leaves it exactly as shown.
  bitmap.pushClip(area);
  internalUpdate(bitmap, {}, area);
  bitmap.popClip();
  if (erased) drawCursor(actCursor_, actCursor_->getPosition());
  copyRectToScreen(area);
}

}  // namespace qSh
