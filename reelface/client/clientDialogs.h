#pragma once
// What the game client's dialogs share: the slots of the open dialogs (one
// of each kind), the lobby background sprite that the machine lobby, the
// machine dialog and the options show behind them, the count of open
// dialogs, the lit push buttons with a hover picture, and the player's
// preferences.

#include <cstdint>
#include <string>
#include <utility>

#include "qButton.h"
#include "qGeometry.h"

namespace qSh {
class qAnimStream2;
class qBitmap;
class qDialog2;
class qFont;
class qPopup;
class qSprite;
class qSuitCase;
}  // namespace qSh

namespace reelfaceNS {

class VantrelLobbyDlg;
class CMachineDlg;
class CSlotOptionsDlg;
class CMsgDialog;
class CHighPayWarningDlg;
class CMagnifyDlg;
class slotsChatDialog;
class slotsTopTenDialog;
class aboutDialog;
class creditsDialog;

struct DialogSlots {
  VantrelLobbyDlg* lobby = nullptr;
  CMachineDlg* machine = nullptr;
  CSlotOptionsDlg* options = nullptr;
  CMsgDialog* message = nullptr;
  void (*messageClosed)() = nullptr;  // runs after the message box's OK
  CHighPayWarningDlg* warning = nullptr;
  CMagnifyDlg* magnifier = nullptr;
  slotsChatDialog* chat = nullptr;
  unsigned long chatItemCounter = 0;  // ids of the chat list's entries, never reset
  slotsTopTenDialog* topTen = nullptr;
  aboutDialog* about = nullptr;
  creditsDialog* credits = nullptr;
  qSh::qPopup* popupMenu = nullptr;  // the script's pop-up menu
  qSh::qSprite* background = nullptr;
  int backgroundStop = -1;  // the walk's stop the background shows
  qSh::qSize<short> backgroundPort;  // the display size it covers
  int walkStop = -1;        // where the player last stood in the walk (-1: not yet)
  int openCount = 0;
  int lobbyOccurrence = -1;  // -1 until read from the preferences
};

DialogSlots& dialogSlots();
// Deletes every open dialog and the background; the client is closing.
void closeClientDialogs();
// Anchors the open dialogs to the display again and centres the
// background (after a machine set-up or a display mode change).
void relayoutClientDialogs();
// A machine's screen is up: the background behind the dialogs goes
// unless a dialog still shows it.
void machineScreenShown();

// The steps every client dialog takes as it opens: an open top-ten list
// goes, it counts as open, and the lobby's help and the about box close.
void noteDialogOpened();
void noteDialogClosed();
// The game's help ("helpa.sui" on the search path) in the lobby's help
// dialog, at a page; nothing when the archive or the lobby's help is missing.
void showGameHelp(int topic);
// The lobby background: shown once, centred on the display and covering
// all of it.
void showLobbyBackground();
void deleteLobbyBackground();

// The player's preferences of this module.
int getPrefInt(char const* key, int defaultValue);
void setPrefInt(char const* key, int value);

// A sound output is there to play on: without one the sound controls show
// as unavailable.
bool soundOutput();
// The sound manager plays: an output is there and the player has not muted it.
bool soundsOn();

// A preview of a machine from its own installed art (its cabinet shrunk to
// the width, one use for the caller), or null when no art of it is installed.
qSh::qBitmap* machineArtPreview(std::string const& group, std::string const& code, short width);

// A picture of an archive item with one use for the caller, or null.
qSh::qBitmap* loadDialogPicture(qSh::qSuitCase& archive, int item);
// An archive of the data folder by its relative path, or null.
qSh::qSuitCase* openDataArchive(char const* relative);
// An animation of the data folder, or null.
qSh::qAnimStream2* openDataAnimation(char const* relative, qSh::qCompLayer* parent, unsigned long id, short priority);

// A push button with a second picture that lights while the pointer is on
// it; a cabinet of the machine lobby also plays its machine's preview.
class VantrelHoverPushButton : public qSh::qPushButton {
 public:
  // The pictures hold a use each; the preview stream is not owned.
  VantrelHoverPushButton(unsigned long id, qSh::qCompLayer* parent, short priority, qSh::qRect<short> const& bounds,
                         char const* caption, unsigned long attributes, qSh::qTheme* theme,
                         qSh::qAnimStream2* preview, int previewSegment, qSh::qBitmap* normalSecond,
                         qSh::qBitmap* hoverSecond);
  ~VantrelHoverPushButton() override;

  bool handleMouse(qSh::qMouseEvent const& event) override;
  // The keyboard moved on: no button lights any more.
  static void dropHover();
  // The button came up under a pointer at rest there (display coordinates):
  // it lights and plays its preview as a move onto it would. False when the
  // pointer is elsewhere.
  bool takeRestingPointer(qSh::qPoint<short> pointer);

  static inline int liveCount = 0;
  static inline bool hovering = false;

 private:
  bool hasPreview() const { return preview_ && segment_ > 0; }
  void showPreview(bool shown);
  bool pointerInside(qSh::qMouseEvent const& event);
  void logPreviewShown() const;

  qSh::qAnimStream2* preview_;
  int segment_;
  qSh::qBitmap* normalSecond_;
  qSh::qBitmap* hoverSecond_;
};

// The dialog's push buttons of the ids get their pictures from the
// archive (hover, normal second, and the greyed face a button that can be
// unavailable shows while disabled) and become hover buttons; a button
// whose pictures are missing stays as it is.
struct HoverPictures {
  unsigned long id;
  int hover, normal;
  int disabled = -1;  // none
};
void replaceWithHoverButtons(qSh::qDialog2& dialog, qSh::qSuitCase& archive, HoverPictures const* table, int count);

// A layer tag of four characters, as the framework's system events carry it.
constexpr unsigned long fourCharTag(char const (&tag)[5]) {
  return (unsigned long)(uint8_t(tag[0])) << 24 | (unsigned long)(uint8_t(tag[1])) << 16 |
         (unsigned long)(uint8_t(tag[2])) << 8 | (unsigned long)(uint8_t(tag[3]));
}

// Draws a list row's text from the rectangle's left, centred in its height.
void drawRowText(qSh::qBitmap& target, char const* text, qSh::qRect<short> const& rect, uint32_t ink, qSh::qFont* font);

// Plays segment n of a QSA animation from its start.
void playSegment(qSh::qAnimStream2& stream, int segment);

}  // namespace reelfaceNS
