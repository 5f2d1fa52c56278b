/*
 * Shows the program in a window or full screen through a back buffer: layers and the software
 * cursor are drawn into a bitmap, and changed rectangles are then presented to the window.
 * initDesktop must come first, as openDisplay and setDisplayMode rely on the resolutions it
 * records. Each mode change tears down the buffers and cursor and builds them again, while the
 * window's messages come in through handlers that pass on events or change the mode. Two shared
 * flags guard this: drawing_ holds back nested updates and cursor presents, closing_ stops drawing
 * during a switch.
 */
#include "bufferDisplay.h"

#include <algorithm>

#include "qApp.h"
#include "qCursor.h"
#include "qError.h"
#include "qPal8.h"
#include "sysIFace.h"

namespace qSh {

namespace {

constexpr char kSource[] = "source\\display\\bufferDisplay";

// The row order steers the choices below: fallback searches step to lower indexes first, so moving
// a row changes which resolution is picked.
constexpr bufferDisplay::rezRow kTable[bufferDisplay::kRowCount] = {
    {qDisplay::rez640x480, 640, 480},     {qDisplay::rez800x600, 800, 600},
    {qDisplay::rez1024x768, 1024, 768},   {qDisplay::rez1152x864, 1152, 864},
    {qDisplay::rez1280x1024, 1280, 1024}, {qDisplay::rez1600x1200, 1600, 1200},
    {qDisplay::rez1280x800, 1280, 800},   {qDisplay::rez1440x900, 1440, 900},
    {qDisplay::rez1680x1050, 1680, 1050}, {qDisplay::rez1920x1200, 1920, 1200},
};

void trace(char const* text) {
  if (qApp::app) qApp::app->writeLog("%s", text);
}

void postSys(qSysEvent::sysEventType type) { qEvent::postEvent(new qSysEvent(type, nullptr)); }

// The fixed number tells the cases apart: 614 and 416 mean a code that is not in the table, 424
// that no row can be used for a window. Callers index rows_ right after their test, so this must
// not return.
[[noreturn]] void invalidRez(unsigned long line) {
  throw qShellError("Invalid display resolution requested", 0, kSource, line, true);
}

bool fits(short width, short height, qRect<short> const& area) {
  return width <= area.width() && height <= area.height();
}

}  // namespace

// Each display works on its own copy, because the device modes and the allowed flags are written
// into the rows.
bufferDisplay::bufferDisplay() { std::copy(std::begin(kTable), std::end(kTable), rows_); }

bufferDisplay::~bufferDisplay() {
  closing_ = true;
  dropBuffers();
}

int bufferDisplay::rowOf(int rez) const {
  for (int i = 0; i < kRowCount; ++i)
    if (rows_[i].code == rez) return i;
  return -1;
}

// The steps depend on each other: the modes come from the desktop just read, and the published
// flags from hasFullScreen_.
void bufferDisplay::initDesktop() {
  readDesktopIntoFields();
  recordModes(desktop_);
  hasFullScreen_ = !desktop_.modes.empty();
  publishCapabilities();
}

// A program with a window can always use one; full screen needs a device
// that offers modes, and a machine without one is marked as such.
void bufferDisplay::publishCapabilities() const {
  if (!qApp::app || qApp::app->isConsoleApp()) return;
  qApp::app->internalSetAppFlags(qApp::afWindowedMode);
  qApp::app->internalSetAppFlags(hasFullScreen_ ? qApp::afFullScreen : qApp::afNoAcceleration);
}

// The work area, the screen and the window-mode resolutions: every row that
// fits the work area, and 640x480 when only the screen holds it.
void bufferDisplay::readDesktopIntoFields() {
  desktop_ = readDesktop();
  windowedMax_ = desktop_.workArea;
  windowedPelSize_ = desktop_.bpp;
  screenWidth_ = desktop_.screenWidth;
  screenHeight_ = desktop_.screenHeight;
  // Built up from nothing, since the method runs again on every switch to a window and on desktop
  // changes, when fewer rows may fit.
  availRez_[windowed] = 0;
  for (rezRow const& r : rows_)
    if (fits(r.width, r.height, windowedMax_)) availRez_[windowed] |= r.code;
  if (!(availRez_[windowed] & rez640x480) && 640 <= screenWidth_ && 480 <= screenHeight_)
    availRez_[windowed] |= rez640x480;
}

// Each row gets the narrowest device mode that matches it, at its highest
// depth: a wide mode matches a row of its height that is not wider, any
// other mode a row of its width that is not higher; the first row wins.
void bufferDisplay::recordModes(desktopInfo const& desk) {
  availRez_[fullScreen] = 0;
  for (qSize<short> const& mode : desk.modes) {
    bool wide = mode.width() > mode.height();
    for (rezRow& r : rows_) {
      bool match = wide ? (r.height == mode.height() && r.width <= mode.width())
                        : (r.width == mode.width() && r.height <= mode.height());
      if (!match) continue;
      r.available = true;
      // With 1366x768 listed before 1024x768 at one depth, the 1024x768 row first records 1366 and
      // then 1024, as 1024 <= 1366. In the other order 1024 stays.
      bool record = wide ? (r.modeWidth == 0 || mode.width() <= r.modeWidth) : r.modeWidth == 0;
      if (record && desk.modeBpp >= r.modeBpp) {
        r.modeWidth = mode.width();
        r.modeHeight = mode.height();
        r.modeBpp = desk.modeBpp;
      }
      break;
    }
  }
  for (rezRow const& r : rows_)
    if (r.available) availRez_[fullScreen] |= r.code;
}

void bufferDisplay::openDisplay() {
  // Without capabilities no window is made, yet the same two events are posted as after a real
  // switch, so handlers hear of it the same way.
  if (appCaps_ == 0) {
    mode_ = noDisplay;
    rez_ = 0;
    displayBpp_ = 1;
    postSys(qSysEvent::displaySizeChanged);
    postSys(qSysEvent::displayModeChanged);
    return;
  }
  makeAppPalette();
  setDisplayMode(preferredMode_, preferredRez_, false);
  if (!cursor_) {
    try {
      setCursor(qCursor::stdCursor(qCursor::arrowCursor));
    } catch (qError const&) {
      trace("Standard cursors missing: no software cursor");
    }
  }
  if (actCursor_) actCursor_->setPosition(getMousePos());
}

// 8-bit pictures without a palette of their own are shown in the
// application's; on a desktop of 8 bits or fewer every colour drawn is
// looked up in it, so its nearest-colour table is built here once.
void bufferDisplay::makeAppPalette() const {
  if (!qApp::app) return;
  qPal8* palette = qApp::app->getAppPalette();
  if (!palette) {
    palette = qPal8::create(true);
    qApp::app->setAppPalette(palette);
  }
  if (palette && windowedPelSize_ <= 8) palette->internalGetRgb2ix();
}

// Resets the show count to zero however often the cursor was shown. The erase needs the old mode
// and buffers, so setDisplayMode calls this before it drops either.
void bufferDisplay::hideSoftwareCursorCompletely() {
  if (cursorShown_ > 0 && actCursor_) eraseCursor(actCursor_, false);
  cursorShown_ = 0;
  cursorOnBuffer_ = false;
  osCursor_ = true;
}

void bufferDisplay::setDisplayMode(int mode, int rez, bool force) {
  // A resizable program that asks for full screen gets a frameless window over the work area, and
  // so takes the switchToWindow branch below.
  bool fullWindowWanted = (appCaps_ & capResizable) && mode == fullScreen;
  // mode_ reads windowed for such a full window too, so fullWindow_ has to be compared as well;
  // otherwise going back to the framed window would look like no change.
  bool fullWindowNow = (appCaps_ & capResizable) && fullWindow_;
  if (mode == mode_ && rez == rez_ && fullWindowWanted == fullWindowNow && !force) return;

  int oldMode = mode_, oldRez = rez_;
  // The old mode is handed to rezConfirm_ at the end. At the first opening there is none, so a
  // 640x480 window takes its place.
  if (oldMode == noDisplay && !(qApp::app && qApp::app->isConsoleApp())) {
    oldMode = windowed;
    oldRez = rez640x480;
  }
  // Stays set until the new buffers exist: update and drawCursor return early, and onMove and
  // onResize do not take over positions and sizes reported while the window is being placed.
  closing_ = true;
  hideSoftwareCursorCompletely();
  dropBuffers();
  if (getCapture()) releaseMouse();
  mode_ = noDisplay;
  rez_ = 0;
  if (oldMode == fullScreen) hideWindow();

  int first = -1, last = -1;
  for (int i = 0; i < kRowCount; ++i) {
    rows_[i].allowed = (appCaps_ & rows_[i].code) != 0;
    if (rows_[i].allowed) {
      if (first < 0) first = i;
      last = i;
    }
  }
  // These two capabilities also allow the rows between the program's first and last: 640x480 and
  // 1024x768 let 800x600 in as well.
  if (first >= 0 && (appCaps_ & (capAnyTableRez | capResizable)))
    for (int i = first; i <= last; ++i) rows_[i].allowed = true;

  bool confirm = false;
  if (mode == fullScreen && hasFullScreen_ && !fullWindowWanted) {
    if (!switchToFullScreen(rez, confirm)) {
      closing_ = false;
      // mode_ is noDisplay by now, so this call passes the no-change test and does the whole
      // switch itself, buffers and events included.
      setDisplayMode(windowed, rez, false);
      return;
    }
  } else if (mode != noDisplay) {
    // A full-screen request on a machine without modes ends up here too. A request for noDisplay
    // takes neither branch and leaves mode_ as cleared above.
    switchToWindow(rez, fullWindowWanted);
  }
  createBuffers();
  qLayer::setDirty();
  // Posted, not dispatched, so that handlers run from the queue once the new mode and buffers are
  // complete.
  postSys(qSysEvent::displaySizeChanged);
  postSys(qSysEvent::displayModeChanged);
  closing_ = false;
  // Comes last, when closing_ is clear and the buffers are in place, so that update does not turn
  // away drawing done meanwhile.
  if (confirm && rezConfirm_) rezConfirm_->confirm(rez_, oldMode, oldRez);
}

// The requested row when the device offers it and the program accepts it,
// else the nearest earlier such row, else the nearest later one.
bool bufferDisplay::switchToFullScreen(int rez, bool& confirm) {
  int index = rowOf(rez);
  if (index < 0) invalidRez(614);
  auto usable = [this](rezRow const& r) {
    // Without capAnyTableRez the device mode must have exactly the row's size: 1024x768 served by
    // a 1366x768 mode is turned down.
    bool exact = (appCaps_ & capAnyTableRez) || (r.modeWidth == r.width && r.modeHeight == r.height);
    return r.allowed && r.available && exact;
  };
  int chosen = -1;
  if (usable(rows_[index])) chosen = index;
  // Earlier rows go first even when a later one is closer: asked for index 4 with 2 and 5 usable,
  // the search takes 2.
  for (int i = index - 1; chosen < 0 && i >= 0; --i)
    if (usable(rows_[i])) chosen = i;
  for (int i = index + 1; chosen < 0 && i < kRowCount; ++i)
    if (usable(rows_[i])) chosen = i;
  if (chosen < 0) return false;
  rezRow const& r = rows_[chosen];
  placement where;
  where.how = placement::fullScreen;
  where.client = {0, 0, r.modeWidth, r.modeHeight};
  // No display field has been changed yet, so returning false leaves a clean start for the
  // caller's switch to a window.
  if (!placeWindow(where)) {
    trace("Full screen mode could not be set; using a window");
    return false;
  }
  mode_ = fullScreen;
  rez_ = r.code;
  fullWindow_ = false;
  // The display takes the device mode's size, which can be wider than the row named by rez_, such
  // as 1366x768 under the code for 1024x768.
  setFixedSize({r.modeWidth, r.modeHeight});
  displayBpp_ = static_cast<uint8_t>(r.modeBpp);
  cursorShown_ = 1;
  osCursor_ = false;
  showSystemCursor(false);
  confirm = true;
  return true;
}

void bufferDisplay::switchToWindow(int rez, bool fullWindowWanted) {
  // Read again first, because the row search and the placement below must match the work area as
  // it is now.
  readDesktopIntoFields();
  int index = rowOf(rez);
  if (index < 0) invalidRez(416);
  while (index >= 0 && !(availRez_[windowed] & rows_[index].code)) --index;
  // The search only steps down: with a work area of 1366x728, a request for 1280x1024 passes
  // 1152x864 and 1024x768 and ends at 800x600.
  if (index < 0) invalidRez(424);
  rezRow const& r = rows_[index];
  qRect<short> work = windowedMax_;
  placement where;
  where.resizable = (appCaps_ & capResizable) != 0;
  if (fullWindowWanted) {
    where.how = placement::frameless;
    where.topmost = true;
    where.client = work;
    fullWindow_ = true;
  } else if (!fits(r.width, r.height, work)) {
    where.how = placement::frameless;
    where.client = {work.left(), work.top(), std::min(r.width, work.width()),
                    std::min(r.height, work.height())};
    // Only 640x480 gets here, the one row offered without fitting the work area; if that is 460
    // high, the client becomes 640x460. The flag keeps setPosition from moving it.
    fullWindow_ = true;
  } else {
    where.how = placement::framed;
    qRect<short> client(windowPos_, qSize<short>(r.width, r.height));
    // An x of -1 stands for no chosen position and centres the window: in a work area 1920 wide
    // starting at 0, a 1280 wide client gets left 320.
    if (windowPos_.x() == -1) {
      client.setLeft(static_cast<short>(work.left() + (work.width() - r.width) / 2));
      client.setTop(static_cast<short>(work.top() + (work.height() - r.height) / 2));
    }
    // Moved inside the work area: left, right, up, down.
    if (client.right() > work.right()) client.setLeft(static_cast<short>(work.right() - r.width));
    if (client.left() < work.left()) client.setLeft(work.left());
    if (client.bottom() > work.bottom()) client.setTop(static_cast<short>(work.bottom() - r.height));
    if (client.top() < work.top()) client.setTop(work.top());
    where.client = client;
    fullWindow_ = false;
  }
  if (minimized_) minimizeWindow(false);
  placeWindow(where);
  mode_ = windowed;
  rez_ = r.code;
  setFixedSize(where.client.getSize());
  displayBpp_ = windowedPelSize_;
  // Keeps the place actually used, which also replaces the -1, so the next window opens here
  // instead of being centred again.
  windowPos_ = where.client.getPos();
  qPoint<short> mouse = mouseInWindow();
  // With the mouse outside, the system pointer stays in charge until onMouseMove sees it enter.
  if (qRect<short>(getSize()).hasPoint(mouse)) {
    cursorShown_ = 1;
    osCursor_ = false;
    showSystemCursor(false);
  }
}

void bufferDisplay::createBuffers() {
  if (mode_ == noDisplay) return;
  if (saveUnder_) saveUnder_->release();
  saveUnder_ = nullptr;
  cursorOnBuffer_ = false;
  // Depths between the formats round up: a 15-bit display gets a 16-bit buffer, a 24-bit one 32
  // bits.
  qBitmap::pixelFormat format = displayBpp_ <= 8    ? qBitmap::pf8Bit
                                : displayBpp_ <= 16 ? qBitmap::pf16Bit
                                                    : qBitmap::pf32Bit;
  qSize<short> size = getSize();
  // A resizable window gets spare room, with the width a multiple of 4: 800x600 makes an 864x648
  // buffer, so small enlargements need no new one.
  if (mode_ == windowed && (appCaps_ & capResizable))
    size = {static_cast<short>((size.width() + 67) & ~3), static_cast<short>(size.height() + 48)};
  if (!backBuffer_) backBuffer_ = qBitmap::create(size, qColorSpec(0xFF000000u), format, nullptr);
  bufCount_ = 1;
  qLayer::setDirty();
}

// The pointers are cleared, so a second call does nothing, and the cursor counts as gone because
// its pixels went with the buffer.
void bufferDisplay::dropBuffers() {
  if (backBuffer_) backBuffer_->release();
  backBuffer_ = nullptr;
  if (saveUnder_) saveUnder_->release();
  saveUnder_ = nullptr;
  cursorOnBuffer_ = false;
}

qRect<short> bufferDisplay::cursorRectNow() const {
  if (cursorShown_ <= 0 || osCursor_ || !actCursor_) return {};
  return actCursor_->rectAt(actCursor_->getPosition());
}

// ------------------------------------------------------------ drawing

void bufferDisplay::update() {
  if (holdUpdates_) return;
  // Cleared after the hold test, so that a request made while updates are held stays pending.
  updateNeeded_ = false;
  if (mode_ == noDisplay || closing_ || !backBuffer_) return;
  // Drawing code called update again: it is only noted here, and the outer call repeats the update
  // when it has finished.
  if (drawing_) {
    recursiveUpdate_ = true;
    return;
  }
  if (minimized_ || (mode_ == fullScreen && inactive_)) {
    endUpdateTree();
    return;
  }
  drawing_ = true;
  try {
    updateDirty(*backBuffer_, cursorRectNow());
  } catch (...) {
    // Without this reset each later update would take itself for a nested one and draw nothing.
    drawing_ = false;
    throw;
  }
  drawing_ = false;
  endUpdateTree();
  if (recursiveUpdate_) {
    // Cleared before the repeat, or that update would start yet another one with no nested request
    // behind it.
    recursiveUpdate_ = false;
    trace("Recursive Update detected");
    qLayer::setDirty();
    update();
  }
}

void bufferDisplay::presentClipped(qRect<short> const& rect) {
  qRect<short> r = rect;
  r &= qRect<short>(getSize());
  if (!r.isEmpty() && backBuffer_) presentToWindow(*backBuffer_, r);
}

void bufferDisplay::copyRectToScreen(qRect<short> const& rect) {
  // An inactive full-screen program leaves the screen alone; onActivate presents the whole buffer
  // on return.
  if (mode_ == fullScreen && inactive_) return;
  presentClipped(rect);
}

void bufferDisplay::presentRect(qRect<short> const& rect) {
  bool cursor = !drawing_ && cursorShown_ > 0 && actCursor_ && !osCursor_;
  // The erased area is not presented by itself: drawCursor below shows it along with the cursor's
  // new place.
  if (cursor) eraseCursor(actCursor_, true);
  copyRectToScreen(rect);
  if (cursor) drawCursor(actCursor_, actCursor_->getPosition());
}

void bufferDisplay::copyToScreen(qBitmap const& bitmap, qRect<short> const& source,
                                 qPoint<short> const& dest) {
  if (!backBuffer_) return;
  // The cursor must be off the buffer before the copy, or a later erase would put old saved pixels
  // over the new picture.
  showCursor(false);
  backBuffer_->copyFrom(bitmap, source.getPos(), dest, source.getSize());
  presentRect({dest, source.getSize()});
  showCursor(true);
}

void bufferDisplay::redrawLayerNow(qLayer* layer, qRect<short> const& rect) {
  if (!backBuffer_) return;
  // An update called meanwhile is only noted in recursiveUpdate_, and the next full update then
  // repeats itself for it.
  drawing_ = true;
  try {
    internalRedrawLayer(*backBuffer_, layer, rect, cursorRectNow());
  } catch (...) {
    drawing_ = false;
    throw;
  }
  drawing_ = false;
}

// The pixels under the cursor go back from the save-under bitmap.
void bufferDisplay::eraseCursor(qCursor*, bool defer) {
  if (mode_ == noDisplay || !backBuffer_ || !saveUnder_ || lastCursorRect_.isEmpty()) return;
  if (cursorOnBuffer_) {
    qRect<short> r = lastCursorRect_;
    r &= qRect<short>(getSize());
    if (!r.isEmpty()) {
      // The saved pixels sit at their offset within the whole cursor: for one starting at x -5,
      // the visible part is read from column 5.
      qPoint<short> from(static_cast<short>(r.left() - lastCursorRect_.left()),
                         static_cast<short>(r.top() - lastCursorRect_.top()));
      backBuffer_->pushClip({});
      backBuffer_->copyPixels(*saveUnder_, from, r.getPos(), r.getSize());
      backBuffer_->popClip();
    }
    cursorOnBuffer_ = false;
  }
  if (drawing_) return;
  // A deferred erase changes only the buffer; drawCursor then presents old and new place together,
  // so the cursor does not vanish in between.
  if (defer)
    erasePending_ = true;
  else
    presentClipped(lastCursorRect_);
}

void bufferDisplay::drawCursor(qCursor* cursor, qPoint<short> const& point) {
  if (mode_ == noDisplay || !backBuffer_ || closing_) return;
  if (cursor != actCursor_) setActCurs(cursor);
  if (!actCursor_ || !actCursor_->getImage()) {
    // There is no picture to draw, but a deferred erase still has to reach the screen, or the old
    // cursor would stay visible.
    if (erasePending_ && !drawing_) presentClipped(lastCursorRect_);
    erasePending_ = false;
    return;
  }
  qRect<short> present;
  if (cursorOnBuffer_) {  // never save the cursor's own pixels
    present = lastCursorRect_;
    eraseCursor(actCursor_, true);
  }
  actCursor_->setPosition(point);
  qRect<short> r = actCursor_->rectAt(point);
  present |= r;
  if (erasePending_) present |= lastCursorRect_;
  erasePending_ = false;
  // Replaced only now, since the erase above needed the old rectangle to put its pixels back.
  lastCursorRect_ = r;
  qRect<short> shown = r;
  shown &= qRect<short>(getSize());
  if (!shown.isEmpty()) {
    qSize<short> need = r.getSize();
    // Sized for the whole cursor, not just its visible part, and kept until a larger cursor needs
    // more.
    if (!saveUnder_ || saveUnder_->getSize().width() < need.width() ||
        saveUnder_->getSize().height() < need.height()) {
      if (saveUnder_) saveUnder_->release();
      saveUnder_ = qBitmap::create(need, qColorSpec(0xFF000000u), backBuffer_->getFormat(), nullptr);
    }
    // With nowhere to save the pixels the cursor could not be taken off again, so it is not drawn.
    if (!saveUnder_) return;
    qPoint<short> into(static_cast<short>(shown.left() - r.left()),
                       static_cast<short>(shown.top() - r.top()));
    // Must come before the image is drawn, or the cursor would be saved as its own background and
    // never erased.
    saveUnder_->copyPixels(*backBuffer_, shown.getPos(), into, shown.getSize());
    backBuffer_->pushClip(shown);
    backBuffer_->copyFrom(*actCursor_->getImage(), into, shown.getPos(), shown.getSize());
    backBuffer_->popClip();
    cursorOnBuffer_ = true;
  }
  if (!drawing_) presentClipped(present);
}

// ------------------------------------------------------------ the window

qPoint<short> bufferDisplay::getMousePos() { return mouseInWindow(); }

void bufferDisplay::setMousePos(qPoint<short> const& point) {
  if (mode_ != noDisplay) warpMouse(point);
}

void bufferDisplay::setTitle(char const* title) {
  title_ = title ? title : "";
  showWindowTitle(title_.c_str());
}

void bufferDisplay::setVisible(bool visible) {
  if (mode_ == noDisplay || visible == visible_) return;
  visible_ = visible;
  minimizeWindow(!visible);
}

void bufferDisplay::setPosition(qPoint<short> const& position) {
  // Stored in every mode, so a position set during full screen is used by the next switch to a
  // window.
  windowPos_ = position;
  if (mode_ != windowed || fullWindow_) return;
  qRect<short> client(position, getSize());
  qRect<short> work = windowedMax_;
  // Only the left and top edges are held inside the work area; the window may reach past the right
  // and bottom ones.
  if (client.left() < work.left() && client.width() <= work.width()) client.setLeft(work.left());
  if (client.top() < work.top() && client.height() <= work.height()) client.setTop(work.top());
  placement where;
  where.client = client;
  where.resizable = (appCaps_ & capResizable) != 0;
  placeWindow(where);
  windowPos_ = client.getPos();
}

void bufferDisplay::setSize(qSize<short> const& size) {
  if (mode_ != windowed) return;
  // A buffer that is large enough is kept: 864x648 still serves 860x640, while 870x640 needs a new
  // one.
  if (backBuffer_ && (backBuffer_->getSize().width() < size.width() ||
                      backBuffer_->getSize().height() < size.height()))
    dropBuffers();
  // Must precede createBuffers, which takes the new buffer's size from getSize().
  setFixedSize(size);
  if (!backBuffer_) createBuffers();
  qLayer::setDirty();
}

// ------------------------------------------------------------ input

void bufferDisplay::onMouseButton(qMouseEvent::mouseEvType kind, qPoint<short> const& point,
                                  qEvent::mouseButtonState buttons, qEvent::keyQualState keys,
                                  bool doubleClick) {
  if (kind == qMouseEvent::rightDown) trace("Right Button down");
  if (kind == qMouseEvent::middleDown) trace("Middle Button down");
  handleMouse(qMouseEvent(kind, buttons, keys, point.x(), point.y(), doubleClick, findLayer(point)));
}

// Over the window the system pointer is hidden under the software cursor;
// leaving the window shows the system pointer again, also in a drag that a
// layer's capture holds.
void bufferDisplay::onMouseMove(qPoint<short> const& point, bool inside,
                                qEvent::mouseButtonState buttons, qEvent::keyQualState keys) {
  // A point the window reports as inside may still lie beyond the display's size, and then counts
  // as outside.
  inside = inside && qRect<short>(getSize()).hasPoint(point);
  if (!inside) {
    if (!osCursor_) {
      osCursor_ = true;
      showCursor(false);
      showSystemCursor(true);
    }
  } else if (osCursor_ && mode_ != noDisplay) {
    osCursor_ = false;
    showSystemCursor(false);
    // Moved before it is shown, so that the cursor appears where the mouse came in and not where
    // it left.
    if (actCursor_) actCursor_->setPosition(point);
    showCursor(true);
  }
  handleMouse(qMouseEvent(qMouseEvent::mouseMove, buttons, keys, point.x(), point.y(), false,
                          findLayer(point)));
}

void bufferDisplay::onMouseWheel(qPoint<short> const& point, int notches, std::optional<int> linesPerNotch) {
  int lines = linesPerNotch.value_or(1);
  // Zero lines per notch means scrolling by pages, with notches passed on unscaled. Otherwise 2
  // notches at 3 lines give 6, and a missing setting counts as 1.
  bool pages = lines == 0;
  handleMouseWheel(point, pages ? notches : notches * lines, pages);
}

void bufferDisplay::onKey(bool down, bool repeat, qKbdEvent::qVirtkey key, qEvent::keyQualState keys,
                          std::string const& chars) {
  // At most 256 characters ride on one key event, as many as the window queues.
  int count = static_cast<int>(std::min<std::size_t>(chars.size(), 256));
  handleKbd(qKbdEvent(down, repeat, key, keys, count, chars.data()));
}

void bufferDisplay::onAltEnter() {
  if (mode_ == fullScreen) {
    setDisplayMode(windowed, savedRez_ ? savedRez_ : rez_, false);
  } else if (mode_ == windowed) {
    // Full screen may settle on another row, so the window's own resolution is kept for the way
    // back.
    savedRez_ = rez_;
    setDisplayMode(fullScreen, rez_, false);
  }
}

void bufferDisplay::onCloseRequest() { postSys(qSysEvent::closeRequested); }

void bufferDisplay::onActivate(bool active) {
  if (active) {
    postSys(qSysEvent::appActivated);
    // Cleared before drawing, because update draws nothing in full screen while it is set. The old
    // buffer is shown first, then whatever changed meanwhile.
    inactive_ = false;
    if (!closing_) {
      presentClipped(qRect<short>(getSize()));
      update();
    }
    return;
  }
  postSys(qSysEvent::appDeactivated);
  DeactivateModals();
  inactive_ = true;
  releaseKbd();
  releaseMouse();
}

void bufferDisplay::onMinimize(bool minimized) {
  if (minimized) {
    minimized_ = true;
    return;
  }
  // Updates draw nothing while minimised, so everything is marked again on return. The test
  // matters because onResize calls this for each size message.
  if (minimized_) qLayer::setDirty();
  minimized_ = false;
}

// Maximising the window makes it cover the work area as the full-window
// mode does; restoring it goes back to the framed window.
void bufferDisplay::onResize(qSize<short> const& size, bool maximized) {
  onMinimize(false);
  if (closing_ || (mode_ == fullScreen && inactive_) || size == getSize()) return;
  setSize(size);
  // Sent to the handlers at once, not queued, so they have run before the mode switch below
  // begins.
  qEvent::internalDispatch(qSysEvent(qSysEvent::displaySizeChanged, nullptr));
  qEvent::internalDispatch(qSysEvent(qSysEvent::displayModeChanged, nullptr));
  if (fullWindow_ != maximized) setDisplayMode(maximized ? fullScreen : windowed, rez_, false);
}

void bufferDisplay::onMove(qPoint<short> const& position) {
  // Moves reported in full screen or during a switch are ignored, which keeps the window's place
  // for the return.
  if (mode_ == windowed && !closing_) windowPos_ = position;
}

// The window is fitted into the new work area once the messages that came
// with the change have been handled.
void bufferDisplay::onWorkAreaChange() {
  if (mode_ != windowed) return;
  if (qApp::sys) qApp::sys->handlePendingMessages();
  // Tested again because the messages just handled may have changed the mode. Forced, since mode
  // and resolution are the same and only the work area differs.
  if (mode_ == windowed) setDisplayMode(windowed, rez_, true);
}

// When the current resolution no longer fits the screen, the last table row
// at or before the last one that fits and that both the window mode and the
// program accept is taken (the current one when none is).
void bufferDisplay::onDesktopChange() {
  if (mode_ != windowed) return;
  readDesktopIntoFields();
  int current = rowOf(rez_);
  qRect<short> screen(0, 0, static_cast<short>(screenWidth_), static_cast<short>(screenHeight_));
  bool stillFits = current >= 0 && fits(rows_[current].width, rows_[current].height, screen);
  int chosen = rez_;
  if (!stillFits) {
    int lastFitting = -1;
    for (int i = 0; i < kRowCount; ++i)
      if (fits(rows_[i].width, rows_[i].height, screen)) lastFitting = i;
    // On a 1600x900 screen the last fitting row is 1440x900; if a smaller work area rules it out
    // for windows, 1280x800 is tried next. Rows in between that are too large fail the window-mode
    // test.
    for (int i = lastFitting; i >= 0; --i)
      if ((availRez_[windowed] & rows_[i].code) && (appCaps_ & rows_[i].code)) {
        chosen = rows_[i].code;
        break;
      }
  } else if (!fullWindow_ && getSize().width() < windowedMax_.width() &&
             getSize().height() < windowedMax_.height()) {
    // A framed window smaller than the work area both ways is left as it is.
    return;
  }
  setDisplayMode(windowed, chosen, true);
}

}  // namespace qSh
