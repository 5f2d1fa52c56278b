#pragma once
// The display without a window: what is presented shows in a memory frame
// that tests read, every present is recorded, the desktop
// (work area, screen, full-screen modes) is whatever the test sets, and
// input is scripted through the same entry points a real window uses.

#include <optional>
#include <string>
#include <vector>

#include "bufferDisplay.h"

namespace qSh {

class headlessDisplay : public bufferDisplay {
 public:
  headlessDisplay();
  ~headlessDisplay() override;

  // The running application's display, which must be this one (see
  // headlessIFace::running).
  static headlessDisplay& running();

  // The desktop the next readings report: the default is a 1280x1024
  // screen whose work area leaves 40 pixels for a task bar, 16 bits per
  // pixel, and full-screen modes for every table row up to 1280x1024.
  static void setDesktop(qRect<short> const& workArea, qSize<short> const& screen,
                         std::vector<qSize<short>> const& fullScreenModes);
  static void resetDesktop();
  // Whether setting a full-screen mode fails, as a device may.
  static void setFullScreenFails(bool fails);

  // The memory frame: what the window shows, in the back buffer's format.
  // A present only notes its rectangle: the frame takes the pixels of the
  // rectangles presented since it was last read from the back buffer when
  // it is read, so that presenting copies nothing (the back buffer changes
  // only in draws that present what they change).
  qBitmap const* frame() const;
  // The rectangles presented since the last clear, in order.
  std::vector<qRect<short>> const& presents() const { return presents_; }
  void clearPresents() { presents_.clear(); }
  // How the window was last placed, and whether it is shown.
  using bufferDisplay::placement;
  placement const& lastPlacement() const { return placed_; }
  bool windowShown() const { return shown_; }
  bool systemCursorShown() const { return systemCursor_; }

  // Scripted input. The mouse position is kept between calls; it starts
  // outside the window.
  void moveMouse(qPoint<short> const& point, bool inside = true);
  void pressButton(qMouseEvent::mouseEvType kind, bool doubleClick = false,
                   qEvent::keyQualState keys = qEvent::kqNone);
  // linesPerNotch: the system's setting, none when it cannot be read.
  void wheel(int notches, std::optional<int> linesPerNotch = 3);
  void typeKey(bool down, qKbdEvent::qVirtkey key, std::string const& chars = {},
               qEvent::keyQualState keys = qEvent::kqNone);

 protected:
  desktopInfo readDesktop() override;
  bool placeWindow(placement const& where) override;
  void hideWindow() override { shown_ = false; }
  void minimizeWindow(bool minimize) override;
  void presentToWindow(qBitmap const& backBuffer, qRect<short> const& rect) override;
  qPoint<short> mouseInWindow() override { return mouse_; }
  void warpMouse(qPoint<short> const& point) override { mouse_ = point; }
  void showWindowTitle(char const*) override {}
  void showSystemCursor(bool show) override { systemCursor_ = show; }

 private:
  mutable qBitmap* frame_ = nullptr;
  // Presented since the frame was last read; a present of the whole
  // display replaces them, and too many merge into their bounding box.
  mutable std::vector<qRect<short>> unread_;
  std::vector<qRect<short>> presents_;
  placement placed_;
  bool shown_ = false;
  bool systemCursor_ = true;
  qPoint<short> mouse_{-1, -1};  // not over the window until moved there
  qEvent::mouseButtonState buttons_ = qEvent::mbNone;
};

}  // namespace qSh
