// The about box, the credits box and the splash control.

#include "aboutBox.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "qApp.h"
#include "qDisplay.h"
#include "qError.h"
#include "qFile.h"
#include "qModule.h"
#include "qSuitCase.h"
#include "serverLog.h"

namespace reelhostNS {

// Neither pointer is set by the code that creates a box: each constructor stores itself as its
// last step and each destructor clears it, so non-null means fully built and still open.
aboutDialog* theAboutDialog = nullptr;
creditsDialog* theCreditsDialog = nullptr;

namespace {

constexpr short kArchiveResource = 101;
constexpr int kAboutDefinition = 3, kCreditsDefinition = 4, kSplashPicture = 0;
constexpr unsigned long kSplashId = 68, kVersionId = 89, kAboutOk = 45, kCreditsOk = 46, kCredits = 59,
                        kDialogId = 67;
constexpr char const* kTitle = "Kestovar Slots";
constexpr char const* kModuleName = "reelhost";

// The module's archive, open while it lives; the module stays loaded as
// long as the archive reads its resource.
class moduleArchive {
 public:
  // Module, resource or suitcase may each fail, and all leave get() null. The stream is deleted
  // here only when the suitcase constructor throws; afterwards it is left to the suitcase.
  moduleArchive() : module_(qSh::qModule::load(kModuleName)) {
    qSh::qIMemFile* stream = module_ ? module_->loadResource(qSh::qModule::resSuitcase, kArchiveResource) : nullptr;
    if (!stream) return;
    try {
      archive_ = std::make_unique<qSh::qSuitCase>(stream);
    } catch (qSh::qError const&) {
      delete stream;
    }
  }
  ~moduleArchive() {
    // Members are destroyed after this body, so without the explicit reset the module would be
    // released while the archive still reads from it.
    archive_.reset();
    if (module_) module_->release();
  }
  // A copy would release the same module a second time.
  moduleArchive(moduleArchive const&) = delete;
  moduleArchive& operator=(moduleArchive const&) = delete;
  qSh::qSuitCase* get() const { return archive_.get(); }

 private:
  qSh::qModule* module_;
  std::unique_ptr<qSh::qSuitCase> archive_;
};

// Builds a box, or logs why it cannot be built.
template <class Box>
void open(Box*& slot) {
  if (slot) return;
  moduleArchive archive;
  if (!archive.get()) {
    VurozirIvo::serverLog("The about box archive is missing.\n");
    return;
  }
  try {
    // The result is not stored because the constructor fills the slot. If it throws, the slot
    // stays null and a later call can try again.
    new Box(*archive.get());
  } catch (qSh::qError const& error) {
    VurozirIvo::serverLog("%s", error.errorText("Cannot show the about box - ", true, true).c_str());
  }
}

// The frame centred on the display.
void centre(qSh::qDialog2& box) {
  // Half of the spare space goes on each side: a frame 300 wide on a display 800 wide starts at
  // 250. A frame larger than the display gets a negative position.
  qSh::qSize<short> screen = qSh::qApp::display->getSize();
  qSh::qRect<short> frame = box.getFrameBounds(true);
  box.setFramePos({short((screen.width() - frame.width()) / 2), short((screen.height() - frame.height()) / 2)}, true);
}

// How many integer conversions the format holds; -1 when it holds any
// other conversion (or one with a length, precision from the arguments,
// or a position), which must not reach the formatter.
int integerConversions(std::string const& format) {
  int count = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    // Steps over both characters of "%%", so that the second is not taken for the start of a
    // conversion.
    if (++i < format.size() && format[i] == '%') continue;
    while (i < format.size() && std::strchr("-+ #0", format[i])) ++i;
    while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i]))) ++i;
    if (i < format.size() && format[i] == '.') {
      ++i;
      while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i]))) ++i;
    }
    // Flags, width and precision are already skipped, so "%02d" counts as one. "%s", "%ld", "%*d",
    // "%1$d" and a lone "%" at the end all stop here.
    if (i >= format.size() || !std::strchr("diu", format[i])) return -1;
    ++count;
  }
  return count;
}

}  // namespace

std::string versionText(std::string const& format, int major, int minor, int third) {
  char text[64];
  // The count must match the three arguments exactly, since a fourth conversion would read an
  // argument that was not passed. With 2, 5 and 1, "Version %d.%d.%d" gives "Version 2.5.1", while
  // "Version %d" falls back to "2.5.1".
  if (integerConversions(format) == 3)
    std::snprintf(text, sizeof text, format.c_str(), major, minor, third);
  else
    std::snprintf(text, sizeof text, "%d.%d.%d", major, minor, third);
  return text;
}

void showAboutBox(bool show) {
  if (show) {
    open(theAboutDialog);
    return;
  }
  // Deleting null does nothing, and the destructors clear both pointers, so closing twice is
  // harmless.
  delete theAboutDialog;
  delete theCreditsDialog;
}

// ------------------------------------------------------------ splash

mySplash::mySplash(qSh::qRect<short> const& bounds, qSh::qBitmap* picture, qSh::qColorSpec color)
    : qUserCtl(kSplashId, nullptr, 1, bounds, "", 0, color, nullptr), picture_(picture) {
  // The control takes its own reference, which its destructor gives back; the caller still has to
  // release the one it holds.
  if (picture_) picture_->use();
}

mySplash::~mySplash() {
  if (picture_) picture_->release();
}

bool mySplash::render(qSh::qBitmap& target, qSh::qPoint<short> const& origin, qSh::qRect<short> const&) {
  if (!picture_) return true;
  // The control's position is moved by the origin to get the place in the target. The whole
  // picture is copied whatever the update rectangle says.
  qSh::qPoint<short> at = getPosition();
  at += origin;
  target.copyFrom(*picture_, {}, at, picture_->getSize());
  return true;
}

// ------------------------------------------------------------ about box

aboutDialog::aboutDialog(qSh::qSuitCase& archive) : qDialog2(archive, kAboutDefinition, false) {
  centre(*this);
  // Stays null when the bitmap cannot be loaded; the box then opens with a splash control that
  // draws nothing.
  qSh::qBitmap* picture = nullptr;
  try {
    picture = archive.loadBitmap(kSplashPicture, false);
  } catch (qSh::qError const&) {
  }
  auto* splash = new mySplash({0, 0, 0, 0}, picture, qSh::qColorSpec(0u));
  // The splash has taken its own reference by now, so this drops the one from loadBitmap.
  if (picture) picture->release();
  try {
    splash->plugIn(this);
  } catch (qSh::qError const&) {
    delete splash;  // a definition without the placeholder shows no splash
  }
  setText(kTitle);
  // The control's text from the definition serves as the format and is then replaced by the
  // result. If the module cannot be loaded, the text becomes empty.
  if (qCtl* version = getCtl(kVersionId)) {
    std::string text;
    if (qSh::qModule* module = qSh::qModule::load(kModuleName)) {
      qSh::qModule::qVersion v = module->getVersion();
      text = versionText(version->getText(), v.major, v.minor, v.third);
      module->release();
    }
    version->setText(text.c_str());
  }
  setPriority(32100);
  setVisible(true);
  // Kept last, so that a constructor that throws earlier leaves no pointer to a half-built box.
  theAboutDialog = this;
}

aboutDialog::~aboutDialog() {
  if (theAboutDialog == this) theAboutDialog = nullptr;
}

bool aboutDialog::handleCtlEvent(qCtl* sender, int code) {
  unsigned long id = sender->getId();
  if ((id == kAboutOk && (code == 1 || code == 2)) || (id == kDialogId && code == 2)) {
    // The box destroys itself, so nothing after this may touch a member. The destructor clears
    // theAboutDialog, which lets the box be opened again.
    delete this;
  } else if (id == kCredits && code == 2) {
    // The credits box is independent of this one: closing the about box by its own button leaves
    // the credits open.
    open(theCreditsDialog);
  }
  return true;
}

// ------------------------------------------------------------ credits box

creditsDialog::creditsDialog(qSh::qSuitCase& archive) : qDialog2(archive, kCreditsDefinition, false) {
  centre(*this);
  setText(kTitle);
  setPriority(32101);
  setVisible(true);
  theCreditsDialog = this;
}

creditsDialog::~creditsDialog() {
  if (theCreditsDialog == this) theCreditsDialog = nullptr;
}

bool creditsDialog::handleCtlEvent(qCtl* sender, int code) {
  unsigned long id = sender->getId();
  // Same rule as in the about box: no member may be used once the box has deleted itself.
  if ((id == kCreditsOk && (code == 1 || code == 2)) || (id == kDialogId && code == 2)) delete this;
  return true;
}

}  // namespace reelhostNS
