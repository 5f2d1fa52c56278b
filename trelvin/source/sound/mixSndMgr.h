#pragma once
// The sound manager over our own software mixer: every playing sound is a
// voice with its own rate, pan and volume, mixed into the platform's audio
// output (soundDevice), which pulls from the mixer on its own thread.
//
// The voices are the only state shared with that thread; lock_ guards them.
// The device thread holds it for one mix; the main loop holds it while it
// adds, changes or takes out voices. Nothing wakes the main loop while the
// lock is held. A voice that ends by itself stays in place, marked, until
// the main loop's clean-up pass posts its soundEnded event and drops it.
//
// In single-voice mode (the preference [qshell] dsound=0) the manager
// reports one voice, and the play rules then stop whatever plays before a
// new sound starts.

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "qSound.h"
#include "sound/soundDevice.h"

namespace qSh {

class sysIFace;

class mixSndMgr : public qSoundMgr, public soundSink {
 public:
  // Opens the platform's output unless consoleApp; singleVoice gives the
  // one-sound-at-a-time capabilities. A program without an output still
  // plays: every sound is silent.
  mixSndMgr(sysIFace& sys, bool consoleApp, bool singleVoice);
  ~mixSndMgr() override;

  bool internalPlay(qSoundObj* sound, bool loop, int32_t id, qSndPlayParms const& parms) override;
  bool isPlaying(int32_t id) override;
  void stop(int32_t id) override;
  void pause(int32_t id, bool pause) override;
  void setParms(int32_t id, qSndPlayParms const& parms) override;
  bool anyPlaying() override;
  void stopAll() override;
  int32_t currentStreamId() override;
  // The program is set up and its log open: a missing output is said there,
  // once. True with an output.
  bool setup() override;
  bool internalCleanUpEnded() override;

  void render(int16_t* samples, int frames, int channels) override;
  bool silent() const override;

  // Gains in 1/65536 for the volume law: volume 0 is silence, else
  // 1000 x log2(volume / 255) hundredths of a decibel; pan attenuates the
  // far side by pan x 10000 / 127 hundredths of a decibel.
  static int32_t gainOf(int32_t hundredthsOfDb);
  static void gainsFor(qSndPlayParms const& parms, int32_t& left, int32_t& right);

 private:
  struct voice;
  using voiceMap = std::map<int32_t, std::unique_ptr<voice>>;

  static void applyParms(voice& v, qSndPlayParms const& parms);
  // Takes voices out of the map under the lock; the sounds are released
  // by the caller after it let go of the lock.
  std::vector<std::unique_ptr<voice>> takeOut(std::vector<int32_t> const& ids);
  void pauseLocked(voice& v, int32_t id, bool pause);
  static bool mixVoice(voice& v, int32_t* mix, int frames);

  sysIFace& sys_;
  bool consoleApp_;
  bool outputReported_ = false;
  std::unique_ptr<soundDevice> device_;
  mutable std::mutex lock_;
  voiceMap voices_;
  int32_t curStreamId_ = 0;
  std::vector<int32_t> accumulator_;  // used by render only
  std::atomic<bool> endReported_{false};
};

}  // namespace qSh
