/*
 * Stands in for a window with state held in memory: a desktop setting shared by the whole process,
 * and per display the last placement, the mouse, the buttons and the presented rectangles.
 * Settings go in through static calls and come out when the base class reads the desktop or places
 * the window. Presents only queue rectangles, and reading the frame later copies those areas from
 * the back buffer and empties the queue. Scripted input updates the stored mouse or button state
 * first and then calls the base class's event entry points.
 */
#include "headlessDisplay.h"

#include <algorithm>
#include <stdexcept>

#include "headlessIFace.h"
#include "qApp.h"

namespace qSh {

namespace {

struct desktopSetting {
  qRect<short> workArea{0, 0, 1280, 984};
  qSize<short> screen{1280, 1024};
  std::vector<qSize<short>> modes{{640, 480},   {800, 600},   {1024, 768},
                                  {1152, 864},  {1280, 1024}, {1280, 800}};
  bool fullScreenFails = false;
};

// Built on first use and not tied to a display, so settings can be made before one exists and
// outlast it until reset.
desktopSetting& desktop() {
  static desktopSetting setting;
  return setting;
}

}  // namespace

headlessDisplay::headlessDisplay() { initDesktop(); }

headlessDisplay& headlessDisplay::running() {
  headlessIFace::running();  // says why when the run has a window's backend
  if (auto* display = dynamic_cast<headlessDisplay*>(qApp::display)) return *display;
  throw std::logic_error("the application has no headless display");
}

headlessDisplay::~headlessDisplay() {
  if (frame_) frame_->release();
}

void headlessDisplay::setDesktop(qRect<short> const& workArea, qSize<short> const& screen,
                                 std::vector<qSize<short>> const& fullScreenModes) {
  desktop().workArea = workArea;
  desktop().screen = screen;
  desktop().modes = fullScreenModes;
}

// Also clears the full-screen failure switch, which setDesktop leaves alone.
void headlessDisplay::resetDesktop() { desktop() = desktopSetting(); }

void headlessDisplay::setFullScreenFails(bool fails) { desktop().fullScreenFails = fails; }

bufferDisplay::desktopInfo headlessDisplay::readDesktop() {
  desktopInfo info;
  info.workArea = desktop().workArea;
  info.screenWidth = desktop().screen.width();
  info.screenHeight = desktop().screen.height();
  info.modes = desktop().modes;
  return info;
}

bool headlessDisplay::placeWindow(placement const& where) {
  // A refusal returns before anything is stored, so the last placement and the shown state stay as
  // they were.
  if (where.how == placement::fullScreen && desktop().fullScreenFails) return false;
  placed_ = where;
  shown_ = true;
  return true;
}

void headlessDisplay::minimizeWindow(bool minimize) {
  shown_ = !minimize;
  onMinimize(minimize);
}

namespace {

// More unread rectangles than this merge into their bounding box.
constexpr std::size_t kMaxUnread = 64;

}  // namespace

void headlessDisplay::presentToWindow(qBitmap const&, qRect<short> const& rect) {
  if (rect == qRect<short>(getSize())) unread_.clear();
  if (unread_.size() == kMaxUnread) {
    qRect<short> box = unread_.front();
    for (qRect<short> const& r : unread_) {
      short left = std::min(box.left(), r.left()), top = std::min(box.top(), r.top());
      // The last two values are width and height, hence the subtraction: spans 0 to 10 and 20 to
      // 30 give left 0 and width 30.
      box = {left, top, static_cast<short>(std::max(box.right(), r.right()) - left),
             static_cast<short>(std::max(box.bottom(), r.bottom()) - top)};
    }
    unread_.assign(1, box);
  }
  unread_.push_back(rect);
  presents_.push_back(rect);
}

// The frame is as large as the display; it is made afresh when that changes.
qBitmap const* headlessDisplay::frame() const {
  qBitmap const* back = getBackBuffer();
  // Without a back buffer the queue is kept for a later read; the result is null if no frame was
  // ever made.
  if (unread_.empty() || !back) return frame_;
  qSize<short> size = getSize();
  if (!frame_ || !(frame_->getSize() == size) || frame_->getFormat() != back->getFormat()) {
    if (frame_) frame_->release();
    frame_ = qBitmap::create(size, qColorSpec(0xFF000000u), back->getFormat(), nullptr);
    // The queue is still intact here, so the next read tries again.
    if (!frame_) return nullptr;
  }
  for (qRect<short> const& rect : unread_) frame_->copyPixels(*back, rect.getPos(), rect.getPos(), rect.getSize());
  unread_.clear();
  return frame_;
}

void headlessDisplay::moveMouse(qPoint<short> const& point, bool inside) {
  mouse_ = point;
  onMouseMove(point, inside, buttons_, qEvent::kqNone);
}

void headlessDisplay::pressButton(qMouseEvent::mouseEvType kind, bool doubleClick, qEvent::keyQualState keys) {
  switch (kind) {
    case qMouseEvent::leftDown: buttons_ = qEvent::mouseButtonState(buttons_ | qEvent::mbLeft); break;
    case qMouseEvent::rightDown:
    // The middle button shares the right button's bit, so releasing either one clears it for both.
    case qMouseEvent::middleDown: buttons_ = qEvent::mouseButtonState(buttons_ | qEvent::mbRight); break;
    case qMouseEvent::leftUp: buttons_ = qEvent::mouseButtonState(buttons_ & ~qEvent::mbLeft); break;
    default: buttons_ = qEvent::mouseButtonState(buttons_ & ~qEvent::mbRight); break;
  }
  onMouseButton(kind, mouse_, buttons_, keys, doubleClick);
}

void headlessDisplay::wheel(int notches, std::optional<int> linesPerNotch) {
  onMouseWheel(mouse_, notches, linesPerNotch);
}

void headlessDisplay::typeKey(bool down, qKbdEvent::qVirtkey key, std::string const& chars,
                              qEvent::keyQualState keys) {
  onKey(down, false, key, keys, chars);
}

}  // namespace qSh
