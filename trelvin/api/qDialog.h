#pragma once
// Dialogs: window-like containers of controls that sit on the display,
// carry a title, keep the keyboard focus among their controls, move and
// resize with the mouse and may be modal. Every control event climbs to
// the dialog's handleCtlEvent, which programs implement in their own
// dialog classes. At most one dialog is active: it is drawn in front of
// its peers and holds the display's keyboard focus.
//
// A dialog is built in code or from a dialog definition, an entry of a
// resource archive that describes the dialog and all its controls:
//   u32 length (skipped), u16 marker 0, u16 version 1..11,
//   font table, picture table, theme table (each u16 count + entries),
//   the dialog's own control record, u16 count + the control records.
// The compiler in tools/dialogc writes it from a readable text form.

#include <cstdint>

#include "qCtl.h"

namespace qSh {

class qDataInput;
class qEvHandler;
class qSuitCase;

class qDialog : public qCtl {
 public:
  // The dialog's own attribute bits.
  static constexpr uint32_t attrFixed = 0x01;       // the title area does not move it
  static constexpr uint32_t attrModal = 0x02;
  static constexpr uint32_t attrNoTitle = 0x04;     // the whole dialog moves it
  static constexpr uint32_t attrCentred = 0x08;     // centred in the port when built
  static constexpr uint32_t attrResizable = 0x10;
  static constexpr uint32_t attrEnterPresses = 0x20;  // Enter presses the focused push button
  static constexpr uint32_t attrSmallTitle = 0x40;
  static constexpr uint32_t attrCloseBox = 0x80;
  static constexpr uint32_t attrCloseHeld = 0x100;
  // Codes the dialog reports from itself.
  enum dlgEvent : int { evEnter = 1, evClose = 2, evMoved = 3, evResizeBegan = 4, evResized = 5,
                        evResizeEnded = 6 };

  qDialog(unsigned long id, short priority, qRect<short> const& bounds, char const* title,
          unsigned long attributes, qTheme* theme);
  qDialog(unsigned long id, short priority, qRect<short> const& bounds, char const* title,
          unsigned long attributes, qBitmap& image);
  qDialog(unsigned long id, short priority, qRect<short> const& bounds, char const* title,
          unsigned long attributes, qColorSpec color, qFont* font);
  // With noInit the dialog is neither laid out, selected nor registered.
  qDialog(unsigned long id, short priority, qRect<short> const& bounds, char const* title,
          unsigned long attributes, qTheme* theme, qBitmap* image, qColorSpec color, qFont* font,
          bool noInit);
  // From the dialog definition at that archive entry. Raises qShellError
  // for a definition that cannot be used.
  qDialog(qSuitCase& archive, int index, bool modal);
  ~qDialog() override;

  short setPriority(short priority) override;
  void setVisible(bool visible) override;
  layerType getType() const override { return ltDialog; }
  bool handleCtlEvent(qCtl* sender, int code) override = 0;
  bool handleMouse(qMouseEvent const& event) override;
  bool handleKbd(qKbdEvent const& event) override;
  qDialog* getDlg() const override { return const_cast<qDialog*>(this); }
  void setSelected(bool selected) override;
  void setAttrib(uint32_t bits) override;
  void clearAttrib(uint32_t bits) override;
  void setFocus(qCtl* ctl) override;
  qCtl* nextFocusCtl(bool forward) override;
  // Programs refuse a size by returning false.
  virtual bool validateResize(qSize<short> const&) { return true; }

  // The first control with the id, depth first, or null.
  qCtl* getCtl(unsigned long id) const;
  // The layer is this dialog or lies inside it (not inside a nested dialog).
  virtual bool internalContains(qLayer const* layer) const;
  short getBasePriority() const { return basePriority_; }
  // The rectangle the dialog's look covers and a drag moves, in the
  // parent's coordinates; a framed dialog's frame.
  virtual qRect<short> internalFrameBounds() const { return getBounds(); }

  // The application lost or regained activation: the focused control
  // leaves and comes back.
  void LostActivation();
  void GotActivation();

  static void setActive(qDialog* dialog);
  static qDialog* getActive() { return activeDlg; }
  // A modal dialog (not a popup) is open.
  static bool hasModalDialog();
  static qFont* internalDefaultFont();

  static qDialog* activeDlg;

 protected:
  // Builds from a definition; with noInit the dialog is neither
  // registered nor selected (the framed dialog does that itself).
  qDialog(qSuitCase& archive, int index, bool modal, bool noInit);

  // The modal rules: a dialog built while a modal one is open is modal too.
  void registerModal();
  // Centres the dialog in the display's port.
  void centreInPort();
  // The priority the dialog is drawn at; a framed dialog's frame takes it.
  virtual short setLayerPriority(short priority);
  // How a drag applies a position and bounds; a framed dialog moves its frame.
  virtual void applyDragPosition(qPoint<short> const& position) { setPosition(position); }
  virtual void applyDragBounds(qRect<short> const& bounds) { setBounds(bounds); }

 private:
  class DialogEvHandler;

  void initInCode();
  // Puts the dialog's handler of application activation in the handler list.
  void SetupExtension();
  bool mustForceModal();
  void internalForgetCtl(qCtl* ctl) override;
  void populateFromSCase(qSuitCase& archive, int index, bool noInit);
  // Builds one control record (and its children) under the parent; false
  // for a record that is cut short, of a kind with no record, or refers
  // past a table.
  static bool createChildCtl(qDataInput& in, qCompLayer* parent, __scase_load& load, int depth);
  bool startDrag(qMouseEvent const& event, ctlHit part);
  void dragTo(qPoint<short> const& mouse);
  void resizeTo(qPoint<short> const& offset);
  void hover(qPoint<short> const& point);
  bool keyActivation(qKbdEvent const& event, int code);

  qPoint<short> dragStart_;
  ctlHit dragPart_ = hitNone;
  qRect<short> dragStartBounds_;
  short basePriority_ = 0;
  DialogEvHandler* handler_ = nullptr;
  qCtl* savedFocus_ = nullptr;  // the focused control when the application lost activation
};

class qDlgFrame;

// A dialog inside a frame layer: the frame sits on the display and carries
// the theme's border and title bar, the dialog is the client area inside
// it. Moving, sizing, showing and prioritising act on the frame. The
// geometry operations take a flag that says whether a point, size or
// rectangle means the client area; only a composite theme measures its
// frame apart from the client area, so with the standard and image themes
// the flag changes nothing.
class qDialog2 : public qDialog {
 public:
  qDialog2(unsigned long id, short priority, qRect<short> const& bounds, char const* title,
           unsigned long attributes, qTheme* theme);
  qDialog2(unsigned long id, short priority, qRect<short> const& bounds, char const* title,
           unsigned long attributes, qBitmap& picture);
  qDialog2(unsigned long id, short priority, qRect<short> const& bounds, char const* title,
           unsigned long attributes, qColorSpec color, qFont* font);
  qDialog2(unsigned long id, short priority, qRect<short> const& bounds, char const* title,
           unsigned long attributes, qTheme* theme, qBitmap* image, qColorSpec color, qFont* font);
  qDialog2(qSuitCase& archive, int index, bool modal);
  ~qDialog2() override;

  qCompLayer* setParent(qCompLayer* parent) override;
  short setPriority(short priority) override;
  void setVisible(bool visible) override;
  void setPosition(qPoint<short> const& position) override;
  void setSize(qSize<short> const& size) override;
  void setBounds(qRect<short> const& bounds) override;
  void setDirty() override;
  bool handleKbd(qKbdEvent const& event) override;
  void internalUpdate(qBitmap& bitmap, qPoint<short> const& origin, qRect<short> const& clip) override;
  void internalCalcLayout() override;
  ctlHit internalHitTest(qPoint<short> const& point) override;
  bool internalContains(qLayer const* layer) const override;
  qRect<short> internalFrameBounds() const override { return getFrameBounds(false); }

  qDlgFrame* getFrame() const { return frame_; }
  // With content set and a composite theme, frame geometry means the area
  // inside the theme's measured frame edges (the visible window without
  // its shadow); otherwise the frame itself.
  qRect<short> getFrameBounds(bool content) const;
  qSize<short> getFrameSize(bool content) const { return getFrameBounds(content).getSize(); }
  qPoint<short> getFramePos(bool content) const { return getFrameBounds(content).getPos(); }
  void setFramePos(qPoint<short> const& position, bool content);
  void setFrameSize(qSize<short> const& size, bool content);
  void setFrameBounds(qRect<short> const& bounds, bool content);
  void moveFrame(int dx, int dy);
  // The frame sized and placed so that the client area gets the size or
  // lies at the point.
  void setContentSize(qSize<short> const& size);
  // The client area's size: the size less the inset's sums (never below 0),
  // so that it gives back what setContentSize was given.
  qSize<short> getContentSize() const;
  void setContentPos(qPoint<short> const& position);
  // A picture of the frame with everything in it (title bar, borders and
  // the client area), or of the dialog when it has no frame; the caller
  // owns it.
  qBitmap* createLayerImage(int pixelFormat);

  // Flags: 0x1 left edge at bounds.x (with 0x2: also the width), 0x2 alone
  // right edge at the bounds' right, 0x4 top at bounds.y (with 0x8: also the
  // height), 0x8 alone bottom at the bounds' bottom; 0 centres.
  void anchorToBounds(unsigned short flags, qRect<short> const& bounds, bool content);
  void anchorToDisplay(unsigned short flags, bool content);
  void anchorToPort(unsigned short flags, bool content);
  // Moves the frame into the bounds less the inset (never to a negative
  // position).
  void keepOnBounds(qInset<short> inset, qRect<short> const& bounds, bool content);
  void keepOnDisplay(qInset<short> inset, bool content);
  void keepOnPort(qInset<short> inset, bool content);

  // The frame's drawing of the dialog's look.
  void realUpdate(qBitmap& bitmap, qPoint<short> const& origin, qRect<short> const& clip);

 protected:
  short setLayerPriority(short priority) override;
  // A drag starts from the frame bounds and so moves the frame itself.
  void applyDragPosition(qPoint<short> const& position) override { setFramePos(position, false); }
  void applyDragBounds(qRect<short> const& bounds) override { setFrameBounds(bounds, false); }

 private:
  friend class qDlgFrame;
  void initExtended();
  // How far the content area lies inside the frame: the composite theme's
  // measured edges when content is set, else nothing.
  qInset<short> contentInset(bool content) const;

  qDlgFrame* frame_ = nullptr;  // owned
};

// The layer that holds a framed dialog on the display and draws its look.
class qDlgFrame : public qCompLayer {
 public:
  qDlgFrame(qDialog2* dialog, qRect<short> const& bounds);
  ~qDlgFrame() override;

  bool handleMouse(qMouseEvent const& event) override;
  void internalUpdate(qBitmap& bitmap, qPoint<short> const& origin, qRect<short> const& clip) override;
  qDialog2* getDialog() const { return dialog_; }

 private:
  friend class qDialog2;
  qDialog2* dialog_;  // not owned
};

}  // namespace qSh
