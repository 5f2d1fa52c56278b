#pragma once
// The about box (the house's picture, the game's title and the game
// module's version) and the credits box it leads to. Neither is modal;
// every other client dialog closes them as it opens.

#include <string>

#include "qDialog.h"
#include "qStaticCtl.h"

namespace qSh {
class qBitmap;
class qSuitCase;
}  // namespace qSh

namespace reelfaceNS {

// The about box's picture.
class mySplash : public qSh::qUserCtl {
 public:
  // Holds its own use of the picture.
  mySplash(unsigned long id, qSh::qCompLayer* parent, short priority, qSh::qRect<short> const& bounds,
           qSh::qBitmap* picture);
  ~mySplash() override;
  bool render(qSh::qBitmap& target, qSh::qPoint<short> const& origin, qSh::qRect<short> const& update) override;

 private:
  qSh::qBitmap* picture_;
};

class aboutDialog : public qSh::qDialog2 {
 public:
  explicit aboutDialog(qSh::qSuitCase& suitcase);
  ~aboutDialog() override;
  bool handleCtlEvent(qSh::qCtl* ctl, int event) override;
};

class creditsDialog : public qSh::qDialog2 {
 public:
  explicit creditsDialog(qSh::qSuitCase& suitcase);
  ~creditsDialog() override;
  bool handleCtlEvent(qSh::qCtl* ctl, int event) override;
};

// Shows the about box (one at most) or closes it and the credits box.
void showAboutBox(bool show);

// The version line: the control's own text as the format of the three
// numbers ("Version %d.%d.%d"); a text without conversions stays as it is.
std::string versionLine(std::string const& format, int major, int minor, int third);

}  // namespace reelfaceNS
