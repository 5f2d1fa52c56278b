#pragma once
// The client's small dialogs: the message box (a title, up to three lines
// and OK), the high-pay warning with its switch that turns it off, and the
// one-time screen-size notice, which may hand over to the warning.

#include <cstdint>
#include <memory>

#include "qDialog.h"

namespace qSh {
class qSuitCase;
}

namespace reelfaceNS {

class CMsgDialog : public qSh::qDialog2 {
 public:
  CMsgDialog(qSh::qSuitCase& suitcase, char const* title, char const* line1, char const* line2, char const* line3,
             qSh::qCtl* focus);
  ~CMsgDialog() override;
  bool handleCtlEvent(qSh::qCtl* ctl, int event) override;
  // Shows the title and lines again (a box that is already open).
  void showText(char const* title, char const* line1, char const* line2, char const* line3);
  void setFocusControl(qSh::qCtl* focus);

 private:
  // The control that gets the focus back, watched in case it goes first.
  qSh::qCtl* focus_ = nullptr;
  std::unique_ptr<qSh::qCtl::deathWatch> focusWatch_;
};

class CHighPayWarningDlg : public qSh::qDialog2 {
 public:
  explicit CHighPayWarningDlg(qSh::qSuitCase& suitcase);
  ~CHighPayWarningDlg() override;
  bool handleCtlEvent(qSh::qCtl* ctl, int event) override;
};

class CMagnifyDlg : public qSh::qDialog2 {
 public:
  CMagnifyDlg(qSh::qSuitCase& suitcase, bool warningAfterwards);
  ~CMagnifyDlg() override;
  bool handleCtlEvent(qSh::qCtl* ctl, int event) override;

 private:
  bool warningAfterwards_;
};

// A dialog a machine script builds of its own buttons (natives 166, 167):
// a click reports the button's id to the script (event class 21) and
// closes the dialog; Escape closes it with no event.
class ButtonDialog : public qSh::qDialog2 {
 public:
  ButtonDialog(qSh::qRect<short> const& bounds, short priority);
  ~ButtonDialog() override;
  bool handleCtlEvent(qSh::qCtl* ctl, int event) override;
  void addButton(unsigned long id, char const* caption, qSh::qRect<short> const& bounds);
  // The number that names it to the script.
  uint32_t handle() const { return handle_; }

 private:
  uint32_t handle_;
};
// The open button dialog, or null.
ButtonDialog* openButtonDialog();

// The client's message box (archive 56): reuses an open one; the callback
// runs after OK closes it. Lines may be null or empty (hidden); a null
// title shows the game's title.
void showMessageBox(char const* title, char const* line1, char const* line2 = nullptr, char const* line3 = nullptr,
                    qSh::qCtl* focus = nullptr, void (*closed)() = nullptr);
// Opens the high-pay warning (archive 57) unless one is open.
void openHighPayWarning();
// After the player chose the machine already on screen: the warning opens
// when high-pay mode and its warning are on and the choice changed the
// player state (the mask sent, 0 when nothing was sent).
void openHighPayWarningAfterChoice(uint32_t sentMask);

}  // namespace reelfaceNS
