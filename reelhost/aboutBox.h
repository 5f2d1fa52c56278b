#pragma once
// The game server's about box and credits box. The server runs inside the
// lobby's process, so the boxes appear on the lobby's display; a client
// shows or hides them with message 8039. Both are framed dialogs built
// from the definitions in the module's own archive (resource 101, written
// at build time by tools/aboutgen from reelhost/about/): definition 3 the
// about box with the splash picture (entry 0) and the version, definition
// 4 the credits. At most one of each is open.

#include "qBitmap.h"
#include "qDialog.h"
#include "qStaticCtl.h"

namespace qSh {
class qSuitCase;
}

namespace reelhostNS {

// Shows the about box (when none is open), or closes both boxes.
void showAboutBox(bool show);

// The splash picture, in the place of the definition's placeholder 68.
class mySplash : public qSh::qUserCtl {
 public:
  mySplash(qSh::qRect<short> const& bounds, qSh::qBitmap* picture, qSh::qColorSpec color);
  ~mySplash() override;
  bool render(qSh::qBitmap& target, qSh::qPoint<short> const& origin, qSh::qRect<short> const& update) override;

 private:
  qSh::qBitmap* picture_;  // one reference
};

class aboutDialog : public qSh::qDialog2 {
 public:
  explicit aboutDialog(qSh::qSuitCase& archive);
  ~aboutDialog() override;
  bool handleCtlEvent(qSh::qCtl* sender, int code) override;
};

class creditsDialog : public qSh::qDialog2 {
 public:
  explicit creditsDialog(qSh::qSuitCase& archive);
  ~creditsDialog() override;
  bool handleCtlEvent(qSh::qCtl* sender, int code) override;
};

// The open boxes, null when none is open.
extern aboutDialog* theAboutDialog;
extern creditsDialog* theCreditsDialog;

// The version text from the definition's text: the text is a format only
// when it holds exactly three integer conversions (and "%%"), else the
// plain "major.minor.third". At most 63 characters.
std::string versionText(std::string const& format, int major, int minor, int third);

}  // namespace reelhostNS
