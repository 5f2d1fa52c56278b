#pragma once
// The display: the root layer of the screen and the framework's one place
// for drawing, input routing and the software cursor. Its update pass turns
// dirty layers into merged rectangles of the back buffer, redraws and
// presents only those. Mouse, wheel and key input are routed through the
// tree with mouse capture, keyboard focus and a stack of modal controls.
//
// The platform's part (window, back buffer, presenting, cursor pixels,
// mode switching) lies behind the pure virtual operations; the framework's
// buffer display implements them over a window that a backend provides.

#include <algorithm>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "qLayer.h"

namespace qSh {

class qCtl;
class qDialog;

// Asked to confirm a switch to full screen; may restore the old mode.
class qRezConfirm {
 public:
  virtual void confirm(int newRez, int oldMode, int oldRez) = 0;
  virtual ~qRezConfirm() = default;
};

class qNetHandler {
 public:
  virtual void onNetMessage() = 0;
  // Uninstalls itself from the display when it is the installed handler.
  virtual ~qNetHandler();
};

class qDisplay : public qCompLayer {
 public:
  enum displayMode : int32_t { noDisplay = 0, fullScreen = 1, windowed = 2 };
  enum displayRez : int32_t {
    rez640x480 = 1, rez800x600 = 2, rez1024x768 = 4, rez1152x864 = 8, rez1280x1024 = 16,
    rez1600x1200 = 32, rez1280x800 = 64, rez1440x900 = 128, rez1680x1050 = 256,
    rez1920x1200 = 512,
  };
  // Application capabilities beside the accepted resolutions (low ten bits).
  enum appCapBits : uint16_t {
    capRezMask = 0x03FF,
    capResizable = 0x2000,     // resizable window; full screen as a work-area window
    capAnyTableRez = 0x4000,   // full screen may use every row between the accepted ones
  };
  // Many moving sprites make many small rectangles: kept apart, they are
  // redrawn far more cheaply than the box around them all.
  static constexpr int kMaxDirtyRects = 256;
  static constexpr int kMaxDepth = 20;

  ~qDisplay() override;

  // The platform's part.
  virtual void setDisplayMode(int mode, int rez, bool force) = 0;
  virtual void update() = 0;
  virtual qPoint<short> getMousePos() = 0;
  virtual void setMousePos(qPoint<short> const& point) = 0;
  virtual void openDisplay() = 0;
  virtual void copyToScreen(qBitmap const& bitmap, qRect<short> const& source,
                            qPoint<short> const& dest) = 0;
  virtual void setTitle(char const* title) = 0;
  virtual char const* getTitle() const = 0;
  // Returns the platform's window handle (none here).
  virtual void* setNetHandler(qNetHandler* handler);
  virtual void presentRect(qRect<short> const& rect) = 0;
  virtual void copyRectToScreen(qRect<short> const& rect) = 0;
  virtual void eraseCursor(qCursor* cursor, bool defer) = 0;
  virtual void drawCursor(qCursor* cursor, qPoint<short> const& point) = 0;
  virtual void redrawLayerNow(qLayer* layer, qRect<short> const& rect) = 0;
  virtual bool isFullScreen() const { return mode_ == fullScreen; }

  // Refused: the display is always the root.
  qCompLayer* setParent(qCompLayer* parent) override;
  short setPriority(short priority) override;
  // The window's position on the screen; the drawing origin stays (0,0).
  qPoint<short> getPosition() const override { return windowPos_; }
  layerType getType() const override { return ltDisplay; }
  bool handleCtlEvent(qCtl* ctl, int code) override;
  bool handleMouse(qMouseEvent const& event) override;
  bool handleKbd(qKbdEvent const& event) override;
  // Sets the default cursor of every layer without one.
  void setCursor(qCursor* cursor) override;
  qCursor* getCursor() const override { return cursor_; }

  // Wheel notches become Up/Down (or Page Up/Down) key pairs.
  void handleMouseWheel(qPoint<short> const& point, int delta, bool pages);

  void setPreferredMode(int mode) { preferredMode_ = mode; }
  void setPreferredRez(int rez) { preferredRez_ = rez; }
  int getPreferredMode() const { return preferredMode_; }
  int getPreferredRez() const { return preferredRez_; }
  void setAppCaps(uint16_t caps) { appCaps_ = caps; }
  uint16_t getAppCaps() const { return appCaps_; }
  int getMode() const { return mode_; }
  int getRez() const { return rez_; }
  uint8_t getDisplayBPP() const { return displayBpp_; }
  qRect<short> getWindowedMax() const { return windowedMax_; }
  uint8_t getWindowedPelSize() const { return windowedPelSize_; }
  int internalBufCount() const { return bufCount_; }
  uint32_t getAvailRezBits(int mode) const;
  void setRezConfirm(qRezConfirm* hook) { rezConfirm_ = hook; }
  qRezConfirm* getRezConfirm() const { return rezConfirm_; }
  qNetHandler* getNetHandler() const { return netHandler_; }

  // printf-style output to standard output while there is no display.
  void consoleWrite(char const* format, ...) __attribute__((format(printf, 2, 3)));

  void captureMouse(qLayer* layer);
  void releaseMouse();
  qLayer* getCapture() const { return capture_; }
  void setKbdFocus(qLayer* layer);
  void releaseKbd();
  qLayer* getKbdFocus() const { return kbdFocus_; }
  void setModalDialog(qCtl* ctl);
  void killModalDialog(qCtl* ctl);
  void DeactivateModals();
  std::list<qCtl*> const& getModalList() const { return modalList_; }

  void setActCurs(qCursor* cursor);
  qCursor* getActCurs() const { return actCursor_; }
  void showCursor(bool show);
  bool isCursorShown() const { return cursorShown_ > 0; }
  qLayer* getMouseLayer() const { return mouseLayer_; }

  static void setPortRect(qRect<short> const& rect) { portRect_ = rect; }
  qRect<short> getPortRect() const;
  qSize<short> getPortSize() const { return getPortRect().getSize(); }
  int getPortRez() const;

  // Posts the display-options-changed system event.
  void updateOptions();
  bool updateNeeded() const { return updateNeeded_ && !holdUpdates_; }
  void scheduleUpdate(bool needed) { updateNeeded_ = needed; }
  void holdUpdates(bool hold) { holdUpdates_ = hold; }
  bool isShuttingDown() const { return shuttingDown_; }
  // Deletes every layer and modal control before the display goes.
  void internalPreShutdown();

  // Redraws the area of the layer (its whole bounds for an empty rectangle)
  // into the bitmap as the tree shows it, and presents it.
  void internalRedrawLayer(qBitmap& bitmap, qLayer* layer, qRect<short> const& rect,
                           qRect<short> const& cursorRect);
  // Forgets a layer that is being deleted: mouse layer, capture, focus.
  void internalForgetLayer(qLayer* layer);
  // A layer is being deleted: a mouse event (or wheel key) being delivered
  // to it ends there.
  void internalForgetTarget(qLayer const* layer) {
    for (qLayer*& l : delivering_)
      if (l == layer) l = nullptr;
  }
  // Drops the active dialog unless it asked to stay (attribute bit 0x2).
  void dropActiveDialog();
  // When no dialog is active, the topmost shown dialog becomes active and
  // gets back the control that had the keys: a program calls it when a
  // message it showed over its dialogs goes, so the player's keys reach
  // the dialog under it again.
  void activateTopDialog();

  void dumpLayers(char const*) {}
  void traceUpdate(int) {}
  int updateTrace() { return 0; }

  // The dirty list of the last pass, for tests.
  int dirtyRectCount() const;
  qRect<short> dirtyRect(int index) const;
  bool lastPassWasFull() const { return lastPassFull_; }

 protected:
  qDisplay();

  // The update pass over the back buffer; cursorRect is where the software
  // cursor now is (empty when it is not shown).
  void updateDirty(qBitmap& bitmap, qRect<short> const& cursorRect);
  // Stores where every shown layer was drawn in the current buffer.
  void storeUpdateRects();
  // A pass over the tree after the drawing.
  void endUpdateTree() { internalEndUpdate(); }
  // The cursor moved while an update was pending; the pass draws it.
  static bool cursorMoved_;
  static qRect<short> lastCursorRect_;

  int preferredMode_ = fullScreen;
  int preferredRez_ = rez640x480;
  uint16_t appCaps_ = 0;
  int mode_ = noDisplay;
  int rez_ = 0;
  uint8_t displayBpp_ = 0;
  qPoint<short> windowPos_{-1, -1};
  int cursorShown_ = 0;
  qRect<short> windowedMax_;
  uint8_t windowedPelSize_ = 0;
  int8_t bufCount_ = 1;
  int screenWidth_ = 0;
  int screenHeight_ = 0;
  uint32_t availRez_[3] = {0, 0, 0};
  qRezConfirm* rezConfirm_;
  qNetHandler* netHandler_ = nullptr;
  qCursor* actCursor_ = nullptr;
  qLayer* mouseLayer_ = nullptr;
  bool updateNeeded_ = false;
  bool holdUpdates_ = false;
  bool shuttingDown_ = false;

 private:
  friend class qNetHandler;
  struct dirtyEntry {
    short left, top, right, bottom;
    bool isEmpty() const { return right <= left || bottom <= top; }
    int64_t area() const { return isEmpty() ? 0 : int64_t(right - left) * (bottom - top); }
    bool overlaps(dirtyEntry const& o) const {
      return std::max(left, o.left) < std::min(right, o.right) && std::max(top, o.top) < std::min(bottom, o.bottom);
    }
    dirtyEntry boxWith(dirtyEntry const& o) const {
      return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right), std::max(bottom, o.bottom)};
    }
    // Whether the box around both covers little more than the two do.
    bool worthMerging(dirtyEntry const& o) const;
  };
  bool addDirtyRect(qRect<short> const& rect, bool add);
  // Collects the dirty layers' areas; false on overflow (too many
  // rectangles or too deep a tree) or once the rectangles alone cost more
  // than a full redraw.
  bool collectDirty();
  // Walks the dirty layers, adding their areas or, with countOnly, only
  // counting them up to the number at which the last collection gave up;
  // false as collectDirty says, or when the count reaches that number.
  bool walkDirty(bool countOnly);
  // Leaves the list without overlaps.
  void mergeDirty();
  // What drawing `rects` rectangles costs beside their area, and whether
  // drawing the merged list costs less than redrawing everything.
  int64_t rectsCost(int64_t rects) const;
  bool partialIsCheaper() const;
  bool appendDirty(dirtyEntry const& r);
  void fullRedraw(qBitmap& bitmap, bool cursorVisible);
  static bool isDialogFrame(qLayer const* layer);
  // The target after the modal rule.
  qLayer* modalTarget(qLayer* target) const;
  // The climbing delivery of a mouse event; returns the final target.
  qLayer* deliverMouse(qMouseEvent const& event, qLayer* target, bool captured, bool& handled);
  void followMouse(qMouseEvent const& event, qLayer* target);

  std::list<qCtl*> modalList_;
  qLayer* capture_ = nullptr;
  qLayer* kbdFocus_ = nullptr;
  std::vector<qLayer*> delivering_;  // the layers handling mouse events or wheel keys now, innermost last
  bool lastPassFull_ = false;
  int walkedLayers_ = 0;  // the layers the last pass's walk met
  // The dirty layers the last collection had met when their rectangles
  // alone came to cost more than a full redraw; 0 when it did not give up.
  int busyDirtyLayers_ = 0;

  static dirtyEntry dirtyList_[kMaxDirtyRects];
  static int lastDirty_;
  static qRect<short> portRect_;
};

}  // namespace qSh
