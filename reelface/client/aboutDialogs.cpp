/*
 * Builds the about box and the credits box from suitcase archives and lets them manage their own
 * lifetime. showAboutBox loads an archive and creates the about box, whose credits button creates
 * the other. Each constructor ends by entering its box in dialogSlots() and each destructor takes
 * it out again; that shared record keeps a box from opening twice and is how other code finds it
 * to delete. A box closes by deleting itself in its event handler, so it must be created with new.
 */
#include "aboutDialogs.h"

#include "clientDialogs.h"
#include "clientFormat.h"
#include "clientState.h"
#include "qApp.h"
#include "qBitmap.h"
#include "qButton.h"
#include "qDisplay.h"
#include "qError.h"
#include "qModule.h"
#include "qSuitCase.h"
#include "slotClient.h"
#include "suitcaseLoader.h"

namespace reelfaceNS {

namespace {

constexpr uint16_t kAboutArchive = 52, kCreditsArchive = 53;
constexpr int kAboutDefinition = 2, kCreditsDefinition = 1, kSplashPicture = 0;
constexpr short kAboutPriority = 32100, kCreditsPriority = 32101;
enum AboutControl : unsigned long { acCredits = 3, acClose = 8, acSplash = 9, acVersion = 11 };
constexpr unsigned long kCreditsClose = 5;
// The boxes' lit buttons: (id, hover picture, normal picture).
constexpr HoverPictures kAboutButtons[] = {{acCredits, 4, 5}, {acClose, 6, 7}};
constexpr HoverPictures kCreditsButtons[] = {{kCreditsClose, 2, 3}};

void centreOnDisplay(qSh::qDialog2& dialog) {
  qSh::qDisplay* display = qSh::qApp::display;
  if (!display) return;
  qSh::qRect<short> port = display->getPortRect();
  qSh::qSize<short> frame = dialog.getFrameSize(false);
  // An 800 x 600 display and a 300 x 200 frame give (250, 200). A frame larger than the display
  // gets a negative position and overhangs both sides alike.
  dialog.setFramePos({short((port.width() - frame.width()) / 2), short((port.height() - frame.height()) / 2)}, false);
}

CSlotSuitcase* loadOrNull(uint16_t id) {
  try {
    return loadSuitcase(nullptr, id);
  } catch (qSh::qError const&) {
    return nullptr;  // no archive: no box
  }
}

bool isClick(int event) { return event == qSh::qButCtl::evClicked; }

}  // namespace

std::string versionLine(std::string const& format, int major, int minor, int third) {
  return safeFormat(format, {major, minor, third});
}

// ---------------------------------------------------------------- splash

mySplash::mySplash(unsigned long id, qSh::qCompLayer* parent, short priority, qSh::qRect<short> const& bounds,
                   qSh::qBitmap* picture)
    : qSh::qUserCtl(id, parent, priority, bounds, "", 0, qSh::qColorSpec(0u), nullptr), picture_(picture) {
  // The caller may release its own use as soon as the constructor returns, as aboutDialog does;
  // the destructor gives this one back.
  if (picture_) picture_->use();
}

mySplash::~mySplash() {
  if (picture_) picture_->release();
}

bool mySplash::render(qSh::qBitmap& target, qSh::qPoint<short> const& origin, qSh::qRect<short> const&) {
  if (!picture_) return true;
  qSh::qPoint<short> at = origin;
  at += getPosition();
  // The size comes from the picture, not from the control's bounds, which the about box passes as
  // zeros.
  target.copyFrom(*picture_, {0, 0}, at, picture_->getSize());
  return true;
}

// ---------------------------------------------------------------- about box

aboutDialog::aboutDialog(qSh::qSuitCase& suitcase) : qSh::qDialog2(suitcase, kAboutDefinition, false) {
  centreOnDisplay(*this);
  if (qSh::qBitmap* picture = loadDialogPicture(suitcase, kSplashPicture)) {
    (new mySplash(acSplash, nullptr, 1, {0, 0, 0, 0}, picture))->plugIn(this);
    // The splash holds a use of its own by now, so this ends only the loader's.
    picture->release();
  }
  replaceWithHoverButtons(*this, suitcase, kAboutButtons, int(std::size(kAboutButtons)));
  setText(clientModule().profile.title.c_str());
  if (qSh::qCtl* version = getCtl(acVersion)) {
    gameInfo const* info = currentGameInfo();
    if (clientModule().client && info && info->gameModule) {
      qSh::qModule::qVersion v = info->gameModule->getVersion();
      std::string format = version->getText() ? version->getText() : "";
      // Each part passes through int8_t, so a part of 200 would print as -56.
      version->setText(versionLine(format, int8_t(v.major), int8_t(v.minor), int8_t(v.third)).c_str());
    } else {
      // Without a game module the control would otherwise show its raw format text.
      version->setText("");
    }
  }
  setPriority(kAboutPriority);
  setVisible(true);
  // Entered last: a constructor that throws earlier leaves no pointer to a half-made box in the
  // slot.
  dialogSlots().about = this;
}

aboutDialog::~aboutDialog() {
  if (dialogSlots().about == this) dialogSlots().about = nullptr;
}

bool aboutDialog::handleCtlEvent(qSh::qCtl* ctl, int event) {
  unsigned long id = ctl == this ? kAboutDefinition : ctl ? ctl->getId() : 0;
  if ((ctl == this && (event == qSh::qDialog::evEnter || event == qSh::qDialog::evClose)) ||
      (ctl != this && id == acClose && isClick(event))) {
    // No member may be touched after this; only the constant return follows.
    delete this;
  } else if (ctl != this && id == acCredits && isClick(event)) {
    CSlotSuitcase* archive = loadOrNull(kCreditsArchive);
    if (archive && !dialogSlots().credits) new creditsDialog(*archive);
  }
  return true;
}

// ---------------------------------------------------------------- credits box

creditsDialog::creditsDialog(qSh::qSuitCase& suitcase) : qSh::qDialog2(suitcase, kCreditsDefinition, false) {
  centreOnDisplay(*this);
  replaceWithHoverButtons(*this, suitcase, kCreditsButtons, int(std::size(kCreditsButtons)));
  setText(clientModule().profile.title.c_str());
  setPriority(kCreditsPriority);
  setVisible(true);
  dialogSlots().credits = this;
}

creditsDialog::~creditsDialog() {
  if (dialogSlots().credits == this) dialogSlots().credits = nullptr;
}

bool creditsDialog::handleCtlEvent(qSh::qCtl* ctl, int event) {
  if ((ctl == this && (event == qSh::qDialog::evEnter || event == qSh::qDialog::evClose)) ||
      (ctl && ctl != this && ctl->getId() == kCreditsClose && isClick(event)))
    delete this;
  return true;
}

void showAboutBox(bool show) {
  DialogSlots& slots = dialogSlots();
  if (!show) {
    // Each destructor empties its slot and deleting null does nothing, so closing twice is
    // harmless.
    delete slots.about;
    delete slots.credits;
    return;
  }
  if (slots.about) return;
  if (CSlotSuitcase* archive = loadOrNull(kAboutArchive)) new aboutDialog(*archive);
}

}  // namespace reelfaceNS
