#pragma once
// The sound steps of sequences: a sound played by a step, which completes
// when the sound has stopped (or, for qStepSoundEx, when the sound's length
// and 100 ms have passed, whether or not the sound manager reports its end).

#include <cstdint>

#include "qSeqSteps.h"
#include "qSound.h"

namespace qSh {

class qStepSound : public qSeqStep {
 public:
  qStepSound(qSoundObj* sound, bool loop, bool noInterrupt, qSndPlayParms const* parms, char const* name);
  // Raises qShellError "Error accessing sound file" when the file does not open.
  qStepSound(char const* fileName, bool loop, bool noInterrupt, qSndPlayParms const* parms, char const* name);
  ~qStepSound() override;
  bool startStep(qSequence* sequence) override;
  void service(qSequence* sequence, svcType kind) override;

  bool isLooping() const { return loop_; }
  qSoundObj* getSnd() const { return sound_; }

 protected:
  int32_t getSndId() const { return id_; }
  void stopSound();

 private:
  qSoundObj* sound_;
  bool loop_;
  bool noInterrupt_;
  int32_t id_ = 0;
  qSndPlayParms parms_;
};

// A sound step that also completes when the sound's length (and 100 ms)
// has passed, whether or not the sound manager reports its end.
class qStepSoundEx : public qStepSound {
 public:
  using qStepSound::qStepSound;
  bool startStep(qSequence* sequence) override;
  void service(qSequence* sequence, svcType kind) override;

 private:
  uint32_t deadline_ = 0;  // the remaining time while paused
  bool armed_ = false;
  bool paused_ = false;
};

}  // namespace qSh
