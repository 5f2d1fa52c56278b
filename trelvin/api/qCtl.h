#pragma once
// The control base: every control and dialog of the toolkit is a composite
// layer with a kind, a text, a colour, a font, an image, an inset, a theme
// that lays it out, hit-tests it and draws it, an enabled and a selected
// state and attribute bits. Controls report what happened to them with
// handleCtlEvent, which climbs the layer tree to the enclosing dialog, or
// to the display and from there to the program's event handlers.
//
// A program's handler may delete a dialog (and with it its controls) while
// the dialog or one of its controls is reporting; the toolkit never touches
// a control after a report that deleted it.

#include <cstdint>
#include <string>
#include <vector>

#include "qColor.h"
#include "qGeometry.h"
#include "qLayer.h"

namespace qSh {

class qBitmap;
class qDataInput;
class qDialog;
class qFont;
class qStdImgTheme;
class qStdTheme;
class qSuitCase;
class qTheme;
class qThemeData;

class qCtl : public qCompLayer {
 public:
  enum ctlType : int32_t {
    ctDialog = 0, ctPushButton = 1, ct2StateButton = 2, ctGroup = 3, ctRadioButton = 4,
    ctStatic = 5, ctEdit = 6, ctNumEdit = 7, ctList = 8, ctPopup = 9, ctText = 10, ctCombo = 11,
    ctScrollBar = 12, ctSlider = 13, ctMiniScroll = 14, ctUser = 15, ctEnhEdit = 16,
    ctList2 = 17, ctPopup2 = 18, ctTabset = 19, ctTabItem = 20, ctEnhEdit2 = 21,
  };
  // The part of a control that a point hits.
  enum ctlHit : int32_t {
    hitNone = 0, hitCtl = 1, hitIncr = 2, hitPageIncr = 3, hitDecr = 4, hitPageDecr = 5,
    hitDrag = 6, hitSizeTopLeft = 7, hitSizeTop = 8, hitSizeTopRight = 9, hitSizeRight = 10,
    hitSizeBottomRight = 11, hitSizeBottom = 12, hitSizeBottomLeft = 13, hitSizeLeft = 14,
    hitClose = 15,
  };
  // Attribute bits every kind shares; the low 16 bits mean different
  // things per kind.
  static constexpr uint32_t attrFocused = 0x01000000;       // has the keyboard focus
  static constexpr uint32_t attrTakesFocus = 0x02000000;    // the focus walk stops here
  static constexpr uint32_t attrPartOfCtl = 0x04000000;     // drawn as part of another control
  static constexpr uint32_t attrKeyHeld = 0x08000000;       // the activation key went down here
  static constexpr uint32_t attrLayoutSuspended = 0x10000000;
  static constexpr uint32_t attrLayoutPending = 0x20000000;
  // State bits.
  static constexpr uint8_t stDisabled = 0x01;
  static constexpr uint8_t stSelected = 0x02;

  // The record every control of a dialog definition shares. The caller
  // sets the version; internalLoadCtlData fills the rest.
  struct __sc_ctl_common {
    uint16_t version = 0;
    uint16_t id = 0;
    int16_t priority = 0;
    int16_t x = 0, y = 0, width = 0, height = 0;
    uint16_t themeIndex = 0;
    uint16_t fontKind = 0, fontIndex = 0, stdFont = 0;
    uint16_t pictureKind = 0, pictureIndex = 0;
    qInset<short> inset;
    uint32_t attributes = 0;
    uint32_t color = 0;
    uint8_t visible = 0, enabled = 0;
    std::string text;
  };
  // What reading a dialog definition keeps: its version and archive and
  // the shared tables, each entry one counted reference (null: empty).
  struct __scase_load {
    uint16_t version = 0;
    qSuitCase* archive = nullptr;
    std::vector<qFont*> fonts;
    std::vector<qBitmap*> pictures;
    std::vector<qTheme*> themes;
    __scase_load() = default;
    __scase_load(__scase_load const&) = delete;
    __scase_load& operator=(__scase_load const&) = delete;
    ~__scase_load();
  };

  // Watches a control across a call that may delete it, such as a report
  // that reaches a program's handler.
  class deathWatch {
   public:
    explicit deathWatch(qCtl* ctl);
    ~deathWatch();
    deathWatch(deathWatch const&) = delete;
    deathWatch& operator=(deathWatch const&) = delete;
    bool dead() const { return ctl_ == nullptr; }

   private:
    friend class qCtl;
    qCtl* ctl_;
    deathWatch* next_;
  };

  static qStdTheme* stdTheme;
  static qStdImgTheme* stdImgTheme;

  ~qCtl() override;

  layerType getType() const override { return ltControl; }
  qLayer* findLayer(qPoint<short> const& point) override;
  void internalUpdate(qBitmap& bitmap, qPoint<short> const& origin,
                      qRect<short> const& clip) override;

  // The dialog that contains the control; a dialog's is the dialog itself.
  virtual qDialog* getDlg() const;
  virtual void setEnabled(bool enabled);
  virtual void setSelected(bool selected);
  virtual void setTheme(qTheme* theme);
  virtual char const* getText() const { return text_.c_str(); }
  virtual void setText(char const* text);
  virtual void setColor(qColorSpec color);
  virtual void setFont(qFont* font);
  virtual uint32_t getAttrib() const { return attrib_; }
  virtual void setAttrib(uint32_t bits);
  virtual void clearAttrib(uint32_t bits);
  // A control that draws itself returns true; the theme then draws nothing.
  virtual bool render(qBitmap& target, qPoint<short> const& origin, qRect<short> const& update);
  virtual void internalCalcLayout();
  // The point is in the parent's coordinates.
  virtual ctlHit internalHitTest(qPoint<short> const& point);
  virtual void internalSetFocus(bool focus);
  virtual void grabFocus();
  virtual qCtl* nextCtl() const;
  virtual qCtl* prevCtl() const;
  virtual void setFocus(qCtl*) {}
  virtual qCtl* nextFocusCtl(bool) { return this; }

  ctlType getCtlType() const { return kind_; }
  qTheme* getTheme() const { return theme_; }
  qThemeData* getThemeData() const { return themeData_; }
  // Deletes the previous data.
  void setThemeData(qThemeData* data);
  qColorSpec getColor() const { return color_; }
  // The control's font, or the application's default font.
  qFont* getFont() const;
  qBitmap* getImage() const { return image_; }
  void setImage(qBitmap* image);
  qInset<short> getInset() const { return inset_; }
  void setInset(qInset<short> const& inset) { inset_ = inset; }
  bool isEnabled() const { return !(state_ & stDisabled); }
  bool isSelected() const { return (state_ & stSelected) != 0; }
  bool hasFocus() const { return (attrib_ & attrFocused) != 0; }
  qCtl* internalGetFocus() const { return focus_; }

  // Puts this control in the place of the dialog's control with the same
  // id (a placeholder from a dialog definition), which is deleted. Raises
  // "Attempt to plug in non-existent control" when there is none.
  void plugIn(qDialog* dialog);
  // Reports the code from this control (handleCtlEvent); false when the
  // report deleted the control.
  bool report(int code);

 protected:
  qCtl(ctlType kind, uint8_t state, unsigned long id, qCompLayer* parent, short priority,
       qRect<short> const& bounds, char const* text, unsigned long attributes, qTheme* theme,
       qBitmap* image, qColorSpec color, qFont* font);

  // Reads the shared part of a definition record; false when it is cut short.
  static bool internalLoadCtlData(qDataInput& in, __sc_ctl_common& data);
  // Menu definitions hold the same record.
  friend class qMenuDefinition;

  // The last step of a subclass constructor that passed the suspended bit:
  // clears it unless the caller's attributes hold it, and lays out.
  void internalEndConstruction(unsigned long callerAttributes);
  bool hasOwnFont() const { return font_ != nullptr; }
  // The text itself, for a control that edits a long text in place (no
  // copy, nothing marked): the caller keeps its own view of it up to date.
  std::string& internalText() { return text_; }
  // Sets or clears attribute bits without marking anything.
  void setAttribBits(uint32_t bits, bool on) { attrib_ = on ? attrib_ | bits : attrib_ & ~bits; }
  // Stores the state bit and marks the control dirty when it changes.
  void setStateBit(uint8_t bit, bool on);
  // A point of a mouse event in the parent's coordinates.
  qPoint<short> toParent(qPoint<short> const& displayPoint) const;
  // Draws the dirty areas now, so a press shows before the program reacts.
  static void updateNow();
  // Whether this control holds the display's mouse capture or keyboard focus.
  bool holdsCapture() const;
  bool holdsKbdFocus() const;
  // Releases the mouse capture without acting on the capture-lost event
  // that the release sends back.
  void releaseOwnCapture();
  bool releasingCapture() const { return releasing_; }

  // A control inside this one is being deleted: drop every pointer to it.
  virtual void internalForgetCtl(qCtl* ctl);

  qCtl* focus_ = nullptr;  // the child holding the focus inside this control

 private:

  ctlType kind_;
  qTheme* theme_;
  qThemeData* themeData_ = nullptr;
  qColorSpec color_;
  qBitmap* image_;
  qFont* font_;
  qInset<short> inset_;
  std::string text_;
  uint8_t state_;
  uint32_t attrib_;
  bool releasing_ = false;
  deathWatch* watches_ = nullptr;
};

}  // namespace qSh
