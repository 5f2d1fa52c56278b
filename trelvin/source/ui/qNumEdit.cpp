// The numeric field: an edit field of digits and a mini scroll that holds
// the value, its range and its step sizes.

#include "qNumEdit.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

#include "qEditCtl.h"
#include "qEvent.h"
#include "qSlider.h"
#include "qTheme.h"

namespace qSh {

namespace {

constexpr unsigned long kFieldAttributes = qEditCtl::editRight | qEditCtl::editDigitsOnly;
// Layout of the edit field stays suspended until neInit() has set colour, font and theme, so that
// it is laid out once at the end.
constexpr unsigned long kPartAttributes = qCtl::attrLayoutSuspended | qCtl::attrPartOfCtl;

// Tells whether a layer may be cast to qCtl. A null layer gives false, so setFocus() can pass the
// parent unchecked.
bool isControlOrDialog(qCompLayer* layer) {
  return layer && (layer->getType() == qLayer::ltControl || layer->getType() == qLayer::ltDialog);
}

// A step past INT_MIN or INT_MAX (a huge increment) stops there instead
// of wrapping round.
int plus(int value, int step) {
  // The sum is formed in long long: 2147483640 plus 100 gives 2147483647. The control's own range
  // is applied later, by stepTo().
  return static_cast<int>(std::clamp<long long>(static_cast<long long>(value) + step, INT_MIN, INT_MAX));
}

}  // namespace

qNumEdit::qNumEdit(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds,
                   qColorSpec textColour, qTheme* theme, int increment, int bigIncrement, int value, int maximum,
                   int minimum)
    : qGroupCtl(ctNumEdit, id, parent, priority, bounds, 0, theme, qColorSpec(0u), nullptr) {
  // Passes getTheme() and not the argument, so the parts get the theme that the base class ended
  // up with.
  neInit(textColour, getTheme(), increment, bigIncrement, value, maximum, minimum, qColorSpec(0u), nullptr);
}

qNumEdit::qNumEdit(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds,
                   qColorSpec textColour, int increment, int bigIncrement, int value, int maximum, int minimum,
                   qColorSpec colour, qFont* font)
    : qGroupCtl(ctNumEdit, id, parent, priority, bounds, 0, stdTheme, qColorSpec(0u), nullptr) {
  neInit(textColour, stdTheme, increment, bigIncrement, value, maximum, minimum, colour, font);
}

// Shared by both constructors. The parts first cover the whole control and get their real places
// from the layout at the end. The value is not limited here: field and spinner both start with it
// as given.
void qNumEdit::neInit(qColorSpec textColour, qTheme* theme, int increment, int bigIncrement, int value,
                      int maximum, int minimum, qColorSpec colour, qFont* font) {
  setInternalType(itNumEdit);
  qRect<short> whole(0, 0, getSize().width(), getSize().height());
  std::string text = std::to_string(value);
  editField_ =
      new qEditCtl(editId, this, 1, whole, text.c_str(), textColour, kFieldAttributes | kPartAttributes, theme);
  spinner_ = new qMiniScroll(spinnerId, this, 1, whole, false, theme, increment, bigIncrement, value, maximum,
                             minimum);
  // The spinner's constructor takes no attributes, so it is marked as a part afterwards. The field
  // got the same mark at creation.
  spinner_->setAttrib(attrPartOfCtl);
  // A colour with alpha 0 leaves the colours of the control and its parts as they are, just as a
  // null font leaves the font.
  if (colour.getAlpha() != 0) {
    setColor(colour);
    editField_->setColor(colour);
    spinner_->setColor(colour);
  }
  if (font) setFont(font);
  setTheme(theme);
  // The suspension has to end before the layout calls. The spinner needs no such step, as its own
  // constructor ends its construction.
  clearAttrib(attrLayoutSuspended);
  editField_->clearAttrib(attrLayoutSuspended);
  internalCalcLayout();
  editField_->internalCalcLayout();
}

// Called for a control that is going away. Clearing the pointer keeps the other methods from using
// a dead part, which is why they test both pointers before use.
void qNumEdit::internalForgetCtl(qCtl* ctl) {
  qGroupCtl::internalForgetCtl(ctl);
  if (ctl == editField_) editField_ = nullptr;
  if (ctl == spinner_) spinner_ = nullptr;
}

// ------------------------------------------------------------ value

int qNumEdit::getValue() const { return spinner_ ? spinner_->getValue() : 0; }
// Value, range and steps are stored in the spinner alone. Without it these getters return 0.
int qNumEdit::getMin() const { return spinner_ ? spinner_->getMin() : 0; }
int qNumEdit::getMax() const { return spinner_ ? spinner_->getMax() : 0; }
int qNumEdit::getIncr() const { return spinner_ ? spinner_->getIncr() : 0; }
int qNumEdit::getBigIncr() const { return spinner_ ? spinner_->getPageIncr() : 0; }

// Changes the text only, not the value. The flag is up during setText() so that fieldEvent()
// ignores the resulting text change; otherwise a value set by code would be reported as typed.
void qNumEdit::showValue(int value) {
  if (!editField_) return;
  std::string text = std::to_string(value);
  settingText_ = true;
  editField_->setText(text.c_str());
  editField_->setSelect(static_cast<int>(text.size()), 0);
  settingText_ = false;
}

// Stores and shows the value as given, even outside the range, and reports nothing. Callers that
// need it in range pass it through limit() first, as stepTo() does.
void qNumEdit::setValue(int value) {
  if (spinner_) spinner_->setValue(value);
  showValue(value);
}

// The spinner pulls its value into the new range. The text is rewritten only if that changed the
// value, so a half-typed number survives: with value 3 a minimum of 5 shows 5, with value 7 the
// field is left alone.
void qNumEdit::setMin(int minimum) {
  if (!spinner_) return;
  int before = spinner_->getValue();
  spinner_->setMin(minimum);
  if (spinner_->getValue() != before) showValue(spinner_->getValue());
}

void qNumEdit::setMax(int maximum) {
  if (!spinner_) return;
  int before = spinner_->getValue();
  spinner_->setMax(maximum);
  if (spinner_->getValue() != before) showValue(spinner_->getValue());
}

void qNumEdit::setIncr(int increment) {
  if (spinner_) spinner_->setIncr(increment);
}

void qNumEdit::setBigIncr(int bigIncrement) {
  if (spinner_) spinner_->setPageIncr(bigIncrement);
}

// Without a spinner there is no range, and the value comes back unchanged.
int qNumEdit::limit(int value) const { return spinner_ ? spinner_->mylimit(value) : value; }

// The number in the field before any limiting. An empty field counts as 0, so fieldEvent() tests
// for empty text separately.
int qNumEdit::typedValue() const {
  if (!editField_) return 0;
  // Digits only; a long run of them is held at the int range, not wrapped.
  long long typed = std::strtoll(editField_->getText(), nullptr, 10);
  return static_cast<int>(std::clamp<long long>(typed, INT_MIN, INT_MAX));
}

// ------------------------------------------------------------ look

void qNumEdit::setFont(qFont* font) {
  qGroupCtl::setFont(font);
  if (editField_) editField_->setFont(font);
}

void qNumEdit::setTheme(qTheme* theme) {
  if (spinner_) spinner_->setTheme(theme);
  if (editField_) editField_->setTheme(theme);
  qGroupCtl::setTheme(theme);
}

// ------------------------------------------------------------ keys and events

bool qNumEdit::stepTo(int value, int code) {
  // With value 98, step 5 and maximum 100 this sets 100. The event is reported even if the value
  // was already at the limit and did not change.
  setValue(limit(value));
  report(code);
  return true;
}

bool qNumEdit::handleKbd(qKbdEvent const& event) {
  // Key releases and a lost capture go to the edit field, as do keys without a case below. Without
  // a field they count as not handled.
  if (event.isLostCapture() || !event.isKeyDown()) return editField_ && editField_->handleKbd(event);
  bool shift = event.getKbdState() & qEvent::kqShift;
  int value = getValue();
  // Shift makes each key act one size larger: the arrows take the big step and report it as a
  // page, and the page keys go straight to the maximum or minimum.
  switch (event.getKey()) {
    case qKbdEvent::vkPageUp:
      return shift ? stepTo(getMax(), evMaximum) : stepTo(plus(value, getBigIncr()), evPageUp);
    case qKbdEvent::vkPageDown:
      return shift ? stepTo(getMin(), evMinimum) : stepTo(plus(value, -getBigIncr()), evPageDown);
    case qKbdEvent::vkUp:
      return shift ? stepTo(plus(value, getBigIncr()), evPageUp) : stepTo(plus(value, getIncr()), evStepUp);
    case qKbdEvent::vkDown:
      return shift ? stepTo(plus(value, -getBigIncr()), evPageDown) : stepTo(plus(value, -getIncr()), evStepDown);
    default: return editField_ && editField_->handleKbd(event);
  }
}

bool qNumEdit::handleCtlEvent(qCtl* sender, int code) {
  if (sender == this) return qGroupCtl::handleCtlEvent(sender, code);
  // The test for a null sender matters once a part is gone: a null sender would otherwise equal
  // the null pointer and be taken for that part.
  if (sender && sender == editField_) return fieldEvent(code);
  if (sender && sender == spinner_) return spinnerEvent(code);
  return qGroupCtl::handleCtlEvent(sender, code);
}

// A typed value counts limited, as a step would limit it; the field keeps
// what was typed until it loses the focus, so that a number whose first
// digits lie below the minimum can still be typed.
bool qNumEdit::fieldEvent(int code) {
  switch (code) {
    case qEnhEditCtl::evTextChanged: {
      // Text written by showValue() is not typing and ends here.
      if (settingText_ || !spinner_) return true;
      int before = getValue();
      // Only the spinner changes, not the text. With a range of 10 to 99 and value 10, typing 5
      // keeps 10 and reports nothing; typing 50 then sets 50 and reports evTyped.
      spinner_->setValue(limit(typedValue()));
      if (getValue() != before) report(evTyped);
      return true;
    }
    case qEnhEditCtl::evKeyHandled:
      // Brings the held value in line with the text if they differ, for example after the range
      // was changed. evConfirmed follows whether or not the value changed.
      if (spinner_ && limit(typedValue()) != getValue()) spinner_->setValue(limit(typedValue()));
      report(evConfirmed);
      return true;
    case qEnhEditCtl::evFocusGained: return true;
    // Text that already stands for the held value is not rewritten, so 007 stays when the value is
    // 7. Neither correction is reported.
    case qEnhEditCtl::evFocusLost:
      // Leaving the field shows the value the control holds: the minimum
      // for an empty field, the limited value for one out of range.
      if (!*editField_->getText())
        setValue(getMin());
      else if (typedValue() != getValue())
        showValue(getValue());
      return true;
    default: return false;
  }
}

bool qNumEdit::spinnerEvent(int code) {
  // Indexed directly by the spinner's code, so the order has to follow the values of the qSlider
  // codes.
  static constexpr int kFromSpinner[] = {evStepUp, evPageUp, evStepDown, evPageDown};
  if (code < qSlider::evStepUp || code > qSlider::evPageDown) return true;
  // The spinner has already changed its value, so only the text has to catch up.
  showValue(getValue());
  // A handler may destroy this control during report(), and updateNow() comes before the second
  // report, so both points are checked. A step by the spinner is reported twice, as the step and
  // as evConfirmed, while a step by key is reported once.
  deathWatch watch(this);
  if (!report(kFromSpinner[code])) return true;
  updateNow();
  if (!watch.dead()) report(evConfirmed);
  return true;
}

void qNumEdit::internalSetFocus(bool focus) {
  // Read before the attribute changes, so that evFocusLost is reported only when focus was really
  // held. The report comes last, after the state is complete.
  bool had = hasFocus();
  if (editField_) editField_->internalSetFocus(focus);
  setAttribBits(attrFocused, focus);
  setDirty();
  if (had && !focus) report(evFocusLost);
}

// A part asking for the focus gets it for the whole field: a parent control or dialog is told to
// focus this control. Under any other parent the edit field is focused directly. Controls that are
// not parts are ignored.
void qNumEdit::setFocus(qCtl* ctl) {
  if (!ctl || (ctl != editField_ && ctl != spinner_)) return;
  if (isControlOrDialog(getParent()))
    static_cast<qCtl*>(getParent())->setFocus(this);
  else if (editField_)
    editField_->internalSetFocus(true);
}

}  // namespace qSh
