/*
 * Makes the application's mixing sound manager and decides whether a sound may start. play first
 * checks the output capability and the disabled flag, then either gives way to what is already
 * playing or stops it, and leaves the actual start to internalPlay. A result of 0 means that
 * nothing was started.
 */
#include "qApp.h"
#include "qSound.h"
#include "sound/mixSndMgr.h"
#include "sysIFace.h"

namespace qSh {

int32_t qSoundMgr::nxtSndId = 0;

qSoundMgr::qSoundMgr() { setInternalType(itSoundMgr); }

qSoundMgr::~qSoundMgr() = default;

qSoundMgr* qSoundMgr::create() {
  qApp& app = *qApp::app;
  bool singleVoice = !app.isConsoleApp() && app.getProfileInt("qshell", "dsound", 1) == 0;
  if (singleVoice) qApp::qTrace(6, "Skipping Direct Sound due to preferences");
  return new mixSndMgr(qApp::requireSys(), app.isConsoleApp(), singleVoice);
}

void qSoundMgr::disableSound(bool off) {
  bool was = soundDisabled();
  if (off)
    appPrefs_ |= kSoundOff;
  else
    appPrefs_ &= uint16_t(~kSoundOff);
  // A manager made without an application (a test's) has no one to tell.
  if (was != off && qApp::app) qEvent::postEvent(new qSysEvent(qSysEvent::soundDisabledChanged, nullptr));
}

int32_t qSoundMgr::play(qSoundObj* sound, bool loop, bool noInterrupt, qSndPlayParms const& parms) {
  if (!sound || !(caps_ & scOutput) || soundDisabled()) return 0;
  if (caps_ & scSeveral) {
    // Effects play alongside anything; a stream only alone among streams.
    if (!sound->isMemory() && currentStreamId() != 0) {
      if (noInterrupt) return 0;
      stop(currentStreamId());
    }
  } else if (anyPlaying()) {
    if (noInterrupt) return 0;
    stopAll();
  }
  // Incremented before use, so the first id is 1 and 0 stays free to mean failure. A start that
  // fails still uses up its id.
  int32_t id = ++nxtSndId;
  return internalPlay(sound, loop, id, parms) ? id : 0;
}

int32_t qSoundMgr::play(qSoundObj* sound, bool loop, bool noInterrupt) {
  return play(sound, loop, noInterrupt, qSndPlayParms{});
}

}  // namespace qSh
