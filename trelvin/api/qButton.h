#pragma once
// Buttons and group boxes. A push button reports a click (event 2), a
// two-state button toggles (event 1), a radio button is one of a set of
// siblings of which one is selected (event 1 when it becomes selected).
// Each is drawn by a theme with a caption, by the standard theme in a
// colour and a font, or from four pictures of its own: normal, selected,
// disabled, disabled and selected. A group control is a captioned box that
// holds other controls, passes the focus among them with the arrow keys
// and enables or disables them together.

#include <cstdint>

#include "qCtl.h"

namespace qSh {

class qButCtl : public qCtl {
 public:
  enum butEvent : int { evToggled = 1, evSelected = 1, evClicked = 2 };

  ~qButCtl() override;

  void setEnabled(bool enabled) override;
  void setSelected(bool selected) override;
  void internalSetFocus(bool focus) override;
  // Null pictures keep the stored ones; a button with pictures switches to
  // the image theme.
  virtual void setImages(qBitmap* normal, qBitmap* selected, qBitmap* disabled,
                         qBitmap* disabledSelected);
  void setImages(qButCtl& other);

 protected:
  qButCtl(ctlType kind, unsigned long id, qCompLayer* parent, short priority,
          qRect<short> const& bounds, char const* text, unsigned long attributes, qColorSpec color,
          qFont* font, qTheme* theme, qBitmap* normal, qBitmap* selected, qBitmap* disabled,
          qBitmap* disabledSelected);

  // The point lies on the button as its theme sees it.
  bool inside(qPoint<short> const& parentPoint) { return internalHitTest(parentPoint) == hitCtl; }
  // Shows the state now, so the press appears before the program reacts.
  void showState(bool selected);
  // Space went down: marks the key as held here.
  bool spaceDown(qKbdEvent const& event);

 private:
  void followImage();

  qBitmap* pictures_[4] = {};
};

class qPushButton : public qButCtl {
 public:
  qPushButton(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds,
              char const* caption, unsigned long attributes, qTheme* theme);
  qPushButton(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds,
              char const* caption, unsigned long attributes, qColorSpec color, qFont* font);
  qPushButton(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds,
              unsigned long attributes, qBitmap& normal, qBitmap& selected, qBitmap& disabled,
              qBitmap& disabledSelected);

  bool handleMouse(qMouseEvent const& event) override;
  bool handleKbd(qKbdEvent const& event) override;
};

class q2StateButton : public qButCtl {
 public:
  q2StateButton(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds,
                char const* caption, unsigned long attributes, qTheme* theme);
  q2StateButton(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds,
                char const* caption, unsigned long attributes, qColorSpec color, qFont* font);
  q2StateButton(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds,
                unsigned long attributes, qBitmap& normal, qBitmap& selected, qBitmap& disabled,
                qBitmap& disabledSelected);

  bool handleMouse(qMouseEvent const& event) override;
  bool handleKbd(qKbdEvent const& event) override;

 private:
  bool before_ = false;     // the state before the current press
  bool spaceHeld_ = false;
};

class qRadioButton : public qButCtl {
 public:
  qRadioButton(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds,
               char const* caption, unsigned long attributes, qTheme* theme);
  qRadioButton(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds,
               char const* caption, unsigned long attributes, qColorSpec color, qFont* font);
  qRadioButton(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds,
               unsigned long attributes, qBitmap& normal, qBitmap& selected, qBitmap& disabled,
               qBitmap& disabledSelected);
  ~qRadioButton() override;

  bool handleMouse(qMouseEvent const& event) override;
  bool handleKbd(qKbdEvent const& event) override;
  // Selecting deselects the selected sibling.
  void setSelected(bool selected) override;
  // The first selected radio button among the siblings (this one included).
  qRadioButton* getSelected() const;

 private:
  // Selects the sibling that was selected before the press again, or
  // deselects this button when there was none.
  void restore();

  qRadioButton* before_ = nullptr;
  bool spaceHeld_ = false;
};

class qGroupCtl : public qCtl {
 public:
  // Attribute 1 draws the box and the caption.
  static constexpr uint32_t attrFramed = 0x1;

  qGroupCtl(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds,
            char const* caption, unsigned long attributes, qTheme* theme);
  qGroupCtl(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds,
            char const* caption, unsigned long attributes, qColorSpec color, qFont* font);
  qGroupCtl(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds,
            char const* caption, unsigned long attributes, qBitmap& picture);

  void setEnabled(bool enabled) override;
  bool handleKbd(qKbdEvent const& event) override;
  void internalSetFocus(bool focus) override;
  void setFocus(qCtl* ctl) override;
  qCtl* nextFocusCtl(bool forward) override;
  // Only the children receive the mouse, never the group itself.
  qLayer* findLayer(qPoint<short> const& point) override;

 protected:
  // For controls made of a group of parts; the caller ends construction.
  qGroupCtl(ctlType kind, unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds,
            unsigned long attributes, qTheme* theme, qColorSpec color, qFont* font);
};

}  // namespace qSh
