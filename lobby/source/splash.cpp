/*
 * Plays an animation on a layer centred over the display and ends it by timer or by a released
 * mouse button. Both ends go through removeSplash, which the shell provides. No dialog is active
 * while the layer stands; the destructor stops the stream and hands the focus to the login if one
 * is open.
 */
#include "splash.h"

#include "login.h"
#include "qAnimStream2.h"
#include "qApp.h"
#include "qDialog.h"
#include "qDisplay.h"
#include "qError.h"
#include "qTimer.h"
#include "shell.h"

namespace lobbyClientNS {

// Takes the splash away when its time is up.
class splashScreen::timer : public qSh::qTimer {
 public:
  timer(splashScreen* splash, uint32_t period) : qTimer(period, false, splash), splash_(splash) {}
  void timerPopped(uint32_t) override {
    // The pointer is cleared first, so the destructor does not cancel a timer that is in the
    // middle of its own call.
    splash_->timer_ = nullptr;
    removeSplash();
  }

 private:
  splashScreen* splash_;
};

splashScreen::splashScreen(std::string const& path) : qCompLayer(kId, qSh::qRect<short>()) {
  qSh::qDisplay& display = *qSh::qApp::display;
  qSh::qDialog::setActive(nullptr);
  setParent(&display);
  setVisible(true);
  try {
    stream_ = new qSh::qAnimStream2(path.c_str(), this, 1, 0, false);
    stream_->setSoundEnabled(true);
    stream_->run();
  } catch (qSh::qError const& e) {
    qSh::qApp::app->writeLog("The splash %s does not play: %s", path.c_str(), e.getMessage());
    // The stream is still null here when its construction threw, and set when a later step did.
    if (stream_) stream_->release();
    stream_ = nullptr;
  }
  qSh::qSize<short> size = stream_ ? stream_->getSize() : qSh::qSize<short>();
  setSize(size);
  qSh::qSize<short> room = display.getSize();
  setPosition(qSh::qPoint<short>(short((room.width() - size.width()) / 2), short((room.height() - size.height()) / 2)));
  setPriority(kPriority);
  // Without a stream the period is 0, so the empty layer goes without the seven seconds' wait.
  timer_ = new timer(this, stream_ ? kShownMs : 0);
  display.scheduleUpdate(true);
}

splashScreen::~splashScreen() {
  if (timer_) timer_->cancel();
  if (stream_) {
    stream_->stop();
    stream_->release();
  }
  if (checkOnline* login = checkOnline::open()) qSh::qDialog::setActive(login);
  if (qSh::qApp::display) qSh::qApp::display->scheduleUpdate(true);
}

// A click on the splash (any button let go) takes it away at once.
bool splashScreen::handleMouse(qSh::qMouseEvent const& event) {
  auto type = event.getType();
  if (type >= qSh::qMouseEvent::leftUp && type <= qSh::qMouseEvent::middleUp) removeSplash();
  return true;
}

}  // namespace lobbyClientNS
