#pragma once
// The options dialog: the sounds and the mute switch, high-pay mode and
// its warning, whether the navigation panel stays open, which machines the
// next-machine keys cycle through, the reel speed and the display. OK
// applies everything at once; Cancel and Escape change nothing.

#include <cstdint>
#include <memory>

#include "qButton.h"
#include "qDialog.h"
#include "qList.h"

namespace qSh {
class qBitmap;
class qSuitCase;
}  // namespace qSh

namespace reelfaceNS {

struct ResolutionRow {
  short width, height;
  char const* label;
  int sizeCode;
};
inline constexpr ResolutionRow kResolutionTable[] = {
    {0, 0, "Custom", 0},           {800, 600, " 800 x  600", 0x2},   {1024, 768, "1024 x  768", 0x4},
    {1280, 1024, "1280 x 1024", 0x10}, {1600, 1200, "1600 x 1200", 0x20}, {1280, 800, "1280 x  800", 0x40},
    {1440, 900, "1440 x  900", 0x80},  {1680, 1050, "1680 x 1050", 0x100},
};

// Radio and check buttons whose whole rectangle takes the click.
class myRadioButton : public qSh::qRadioButton {
 public:
  explicit myRadioButton(qSh::qCtl const& model);
  ctlHit internalHitTest(qSh::qPoint<short> const& point) override;
};
class my2StateButton : public qSh::q2StateButton {
 public:
  explicit my2StateButton(qSh::qCtl const& model);
  ctlHit internalHitTest(qSh::qPoint<short> const& point) override;
};

// The resolution list, drawn with the archive's row pictures.
class OptionsListBox : public qSh::qListCtl {
 public:
  OptionsListBox(qSh::qCtl const& model, qSh::qSuitCase& archive);
  ~OptionsListBox() override;
  bool calcItemSize(qSh::qLItem* item, qSh::qSize<short>& size) override;
  bool renderItem(qSh::qBitmap& target, qSh::qRect<short> const& row, qSh::qLItem* item, bool focusMark) override;

 private:
  qSh::qBitmap* row_ = nullptr;
  qSh::qBitmap* narrowRow_ = nullptr;
};

class CSlotOptionsDlg : public qSh::qDialog2 {
 public:
  explicit CSlotOptionsDlg(qSh::qSuitCase& suitcase);
  ~CSlotOptionsDlg() override;
  bool handleCtlEvent(qSh::qCtl* ctl, int event) override;

 private:
  void fillResolutions(bool fullScreen);
  void enableSoundSwitches(bool enabled);
  void showNoSoundOutput();
  bool selected(unsigned long id) const;
  void apply();

  int matchingRow_ = 0;
};

// Opens the options dialog from archive 77 (one at a time).
void openOptionsDialog();

}  // namespace reelfaceNS
