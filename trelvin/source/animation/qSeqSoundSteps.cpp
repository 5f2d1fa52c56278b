/*
 * Plays a sound as one step of a sequence without holding up the steps after it. startStep starts
 * playback and keeps the id; each tick then asks qApp::sound whether that id still plays, and
 * completes the step once it does not. The derived step runs the same code first and adds a time
 * limit for sounds that do not loop.
 */
#include "qSeqSoundSteps.h"

#include "qApp.h"
#include "qError.h"
#include "sysIFace.h"

namespace qSh {

namespace {

constexpr char const* kSource = "source\\qSequence";

uint32_t now() { return qApp::requireSys().getCurTime(); }

}  // namespace

qStepSound::qStepSound(qSoundObj* sound, bool loop, bool noInterrupt, qSndPlayParms const* parms, char const* name)
    : qSeqStep(name), sound_(sound), loop_(loop), noInterrupt_(noInterrupt), parms_(parms ? *parms : qSndPlayParms()) {
  if (sound_) sound_->use();
}

// Unlike the other constructor this one calls no use(), so the destructor's release() balances
// create() itself.
qStepSound::qStepSound(char const* fileName, bool loop, bool noInterrupt, qSndPlayParms const* parms, char const* name)
    : qSeqStep(name), sound_(qSoundStream::create(fileName)), loop_(loop), noInterrupt_(noInterrupt),
      parms_(parms ? *parms : qSndPlayParms()) {
  if (!sound_) throw qShellError("Error accessing sound file", 0, kSource, __LINE__, false);
}

qStepSound::~qStepSound() {
  stopSound();
  if (sound_) sound_->release();
}

void qStepSound::stopSound() {
  if (id_ && qApp::sound) qApp::sound->stop(id_);
  id_ = 0;
}

bool qStepSound::startStep(qSequence* sequence) {
  stopSound();
  if (!sequence->isHurried() && qApp::sound && sound_)
    id_ = qApp::sound->play(sound_, loop_, noInterrupt_, parms_);
  // A zero id means nothing plays (hurried, no sound system, null sound or failed play), so the
  // step ends without waiting for a tick.
  if (!id_) sequence->stepComplete(this);
  return true;
}

void qStepSound::service(qSequence* sequence, svcType kind) {
  switch (kind) {
    case tick:
      if (!qApp::sound || !qApp::sound->isPlaying(id_)) {
        id_ = 0;
        sequence->stepComplete(this);
      }
      break;
    case pause:
    case resume:
      if (qApp::sound) qApp::sound->pause(id_, kind == pause);
      break;
    case hurry:
    case stop:
      stopSound();
      sequence->stepComplete(this);
      break;
  }
}

bool qStepSoundEx::startStep(qSequence* sequence) {
  qStepSound::startStep(sequence);
  armed_ = !isCompleted() && !isLooping();
  paused_ = false;
  if (armed_) deadline_ = now() + getSnd()->getDuration() + 100;
  return true;
}

void qStepSoundEx::service(qSequence* sequence, svcType kind) {
  qStepSound::service(sequence, kind);
  if (!armed_ || isCompleted()) return;
  if (kind == tick && !paused_ && int32_t(now() - deadline_) >= 0) {
    stopSound();
    sequence->stepComplete(this);
  } else if (kind == pause && !paused_) {
    // While paused this holds the time left: deadline 5000 paused at 3000 keeps 2000, and resuming
    // at 9000 gives 11000.
    deadline_ -= now();
    paused_ = true;
  } else if (kind == resume && paused_) {
    deadline_ += now();
    paused_ = false;
  }
}

}  // namespace qSh
