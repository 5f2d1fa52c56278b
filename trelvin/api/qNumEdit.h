#pragma once
// A numeric field: an edit field of digits and a pair of step arrows that
// keep an integer within a range. The arrows and the Up, Down and Page keys
// step the value within the range; a typed value outside it counts as
// limited, as a step would limit it, and the field shows the limited value
// once it loses the focus.

#include "qButton.h"

namespace qSh {

class qEditCtl;
class qMiniScroll;

class qNumEdit : public qGroupCtl {
 public:
  static constexpr unsigned long editId = 0x80000001;
  static constexpr unsigned long spinnerId = 0x80000002;
  // What the field reports to its parent.
  enum numEvent : int {
    evStepUp = 1, evStepDown = 2, evPageUp = 3, evPageDown = 4, evMaximum = 5, evMinimum = 6,
    evTyped = 7, evConfirmed = 8, evFocusLost = 9,
  };

  qNumEdit(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds, qColorSpec textColour,
           qTheme* theme, int increment, int bigIncrement, int value, int maximum, int minimum);
  qNumEdit(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds, qColorSpec textColour,
           int increment, int bigIncrement, int value, int maximum, int minimum, qColorSpec colour, qFont* font);

  int getValue() const;
  int getMin() const;
  int getMax() const;
  int getIncr() const;
  int getBigIncr() const;
  // Stores the value as it is and writes it into the field.
  void setValue(int value);
  // The value is limited into the new range (the maximum wins when they
  // cross); a changed value is written into the field.
  void setMin(int minimum);
  void setMax(int maximum);
  void setIncr(int increment);
  void setBigIncr(int bigIncrement);
  // The value limited to [minimum, maximum].
  int limit(int value) const;

  qEditCtl* internalGetEdit() const { return editField_; }
  qMiniScroll* internalGetMini() const { return spinner_; }

  void setFont(qFont* font) override;
  void setTheme(qTheme* theme) override;
  bool handleKbd(qKbdEvent const& event) override;
  bool handleCtlEvent(qCtl* sender, int code) override;
  void internalSetFocus(bool focus) override;
  void setFocus(qCtl* ctl) override;

 protected:
  void internalForgetCtl(qCtl* ctl) override;

 private:
  void neInit(qColorSpec textColour, qTheme* theme, int increment, int bigIncrement, int value, int maximum,
              int minimum, qColorSpec colour, qFont* font);
  // Writes the value into the field, caret after the last digit; the
  // field's change is not taken as typing.
  void showValue(int value);
  // A key's new value: stored limited, shown, reported.
  bool stepTo(int value, int code);
  bool fieldEvent(int code);
  bool spinnerEvent(int code);
  // The field's text as a number, held within the int range.
  int typedValue() const;

  qEditCtl* editField_ = nullptr;
  qMiniScroll* spinner_ = nullptr;
  bool settingText_ = false;
};

}  // namespace qSh
