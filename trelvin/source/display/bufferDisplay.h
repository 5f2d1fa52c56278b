#pragma once
// The display over a back buffer and a window: the resolution table, the
// choice of window or full screen, the software cursor with its save-under
// pixels, presenting, and the window's input turned into framework events.
// A backend supplies the window itself (SDL2, or the headless memory frame
// that tests read) through the protected hooks, and calls the on...
// operations with what its window system reports.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "qBitmap.h"
#include "qDisplay.h"
#include "qEvent.h"

namespace qSh {

class bufferDisplay : public qDisplay {
 public:
  // One row of the resolution table with what was found at run time.
  struct rezRow {
    int code;
    short width, height;
    bool allowed = false;
    bool available = false;
    short modeWidth = 0, modeHeight = 0;
    int modeBpp = 0;
  };
  static constexpr int kRowCount = 10;

  ~bufferDisplay() override;

  void setDisplayMode(int mode, int rez, bool force) override;
  void update() override;
  qPoint<short> getMousePos() override;
  void setMousePos(qPoint<short> const& point) override;
  void openDisplay() override;
  void copyToScreen(qBitmap const& bitmap, qRect<short> const& source,
                    qPoint<short> const& dest) override;
  void setTitle(char const* title) override;
  char const* getTitle() const override { return title_.c_str(); }
  void presentRect(qRect<short> const& rect) override;
  void copyRectToScreen(qRect<short> const& rect) override;
  void eraseCursor(qCursor* cursor, bool defer) override;
  void drawCursor(qCursor* cursor, qPoint<short> const& point) override;
  void redrawLayerNow(qLayer* layer, qRect<short> const& rect) override;
  void setVisible(bool visible) override;
  void setPosition(qPoint<short> const& position) override;
  void setSize(qSize<short> const& size) override;

  qBitmap* getBackBuffer() const { return backBuffer_; }
  bool isMinimized() const { return minimized_; }
  bool isInactive() const { return inactive_; }
  bool isFullWindow() const { return fullWindow_; }
  rezRow const& row(int index) const { return rows_[index]; }

  // What the window reports. Points are in the window's client area.
  void onMouseButton(qMouseEvent::mouseEvType kind, qPoint<short> const& point,
                     qEvent::mouseButtonState buttons, qEvent::keyQualState keys, bool doubleClick);
  // inside: the pointer is over this window's client area.
  void onMouseMove(qPoint<short> const& point, bool inside, qEvent::mouseButtonState buttons,
                   qEvent::keyQualState keys);
  // Wheel notches (positive away from the user) at the lines per notch the
  // system is set to, none when it has no such setting; 0 lines means a
  // page per notch.
  void onMouseWheel(qPoint<short> const& point, int notches, std::optional<int> linesPerNotch);
  void onKey(bool down, bool repeat, qKbdEvent::qVirtkey key, qEvent::keyQualState keys,
             std::string const& chars);
  // Alt+Enter released: toggles window and full screen.
  void onAltEnter();
  void onCloseRequest();
  void onActivate(bool active);
  void onMinimize(bool minimized);
  // The window's client area has this size now, maximised or not.
  void onResize(qSize<short> const& size, bool maximized);
  // The window's client area moved to this point of the screen.
  void onMove(qPoint<short> const& position);
  // The desktop changed its size or its screens.
  void onDesktopChange();
  // The desktop's work area changed (a task bar came, went or moved).
  void onWorkAreaChange();

 protected:
  struct desktopInfo {
    qRect<short> workArea;
    short screenWidth = 0, screenHeight = 0;
    uint8_t bpp = 16;
    // Full-screen modes the device offers; none means no full screen.
    std::vector<qSize<short>> modes;
    int modeBpp = 16;
  };
  struct placement {
    enum kind { framed, frameless, fullScreen } how = framed;
    qRect<short> client;  // on the screen
    bool resizable = false;
    bool topmost = false;
  };

  bufferDisplay();
  // Reads the desktop; the backend's constructor calls it once.
  void initDesktop();

  // The backend's window.
  virtual desktopInfo readDesktop() = 0;
  // Shows the window so; false when a full-screen mode cannot be set.
  virtual bool placeWindow(placement const& where) = 0;
  virtual void hideWindow() = 0;
  virtual void minimizeWindow(bool minimize) = 0;
  // Shows the rectangle of the back buffer in the window.
  virtual void presentToWindow(qBitmap const& backBuffer, qRect<short> const& rect) = 0;
  virtual qPoint<short> mouseInWindow() = 0;
  virtual void warpMouse(qPoint<short> const& point) = 0;
  virtual void showWindowTitle(char const* title) = 0;
  // The system's own pointer over the window.
  virtual void showSystemCursor(bool show) = 0;

 private:
  int rowOf(int rez) const;
  void readDesktopIntoFields();
  void recordModes(desktopInfo const& desk);
  void publishCapabilities() const;
  void makeAppPalette() const;
  // Full screen over the device; false when it fell back to a window.
  bool switchToFullScreen(int rez, bool& confirm);
  void switchToWindow(int rez, bool fullWindowWanted);
  void createBuffers();
  void dropBuffers();
  qRect<short> cursorRectNow() const;
  void hideSoftwareCursorCompletely();
  void presentClipped(qRect<short> const& rect);

  std::string title_;
  rezRow rows_[kRowCount];
  desktopInfo desktop_;
  bool closing_ = false;
  bool drawing_ = false;
  bool recursiveUpdate_ = false;
  bool inactive_ = false;
  bool fullWindow_ = false;
  bool minimized_ = false;
  bool hasFullScreen_ = false;
  bool osCursor_ = true;
  bool erasePending_ = false;
  bool cursorOnBuffer_ = false;
  int savedRez_ = 0;
  qBitmap* backBuffer_ = nullptr;
  qBitmap* saveUnder_ = nullptr;
};

}  // namespace qSh
