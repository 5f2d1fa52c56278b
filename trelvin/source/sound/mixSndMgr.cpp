#include "sound/mixSndMgr.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>

#include "qApp.h"
#include "qEvent.h"
#include "sysIFace.h"

namespace qSh {

namespace {

// Frames a voice converts ahead of its mix position.
constexpr uint32_t kStagedFrames = 1024;
// A voice plays at most this many source frames per output frame.
constexpr int32_t kFastestRate = soundSink::kOutputRate * 8;

bool playable(qSoundObj const& sound) {
  int16_t bits = sound.getSampleSize(), channels = sound.getNumChannel();
  return sound.getFrequency() > 0 && (bits == 8 || bits == 16) && (channels == 1 || channels == 2);
}

int16_t clampSample(int32_t value) { return int16_t(std::clamp(value, -32768, 32767)); }

}  // namespace

// One playing sound. Its samples are converted, a block at a time, into
// 16-bit stereo frames; pos is the play position in those frames, in
// 1/65536 of a frame, so that any rate plays with linear interpolation.
struct mixSndMgr::voice {
  explicit voice(qSoundObj* s) : sound(s), stream(!s->isMemory()) { sound->use(); }
  ~voice() { sound->release(); }
  voice(voice const&) = delete;
  voice& operator=(voice const&) = delete;

  // The next bytes of sample data, at most wanted: an effect's own memory,
  // or what the stream read into raw.
  uint8_t const* next(uint32_t wanted, uint32_t& got) {
    if (stream) {
      got = static_cast<qSoundStream*>(sound)->readData(raw, wanted);
      return raw;
    }
    auto& effect = *static_cast<qSoundEffect*>(sound);
    got = std::min(wanted, effect.getDataLength() - std::min(effect.getDataLength(), effectPos));
    uint8_t const* at = effect.getData() + effectPos;
    effectPos += got;
    return at;
  }
  void rewind() {
    if (stream)
      static_cast<qSoundStream*>(sound)->rewind();
    else
      effectPos = 0;
  }
  void stage();
  void convert(uint8_t const* from, uint32_t n);
  // Stages samples until the frame at the play position and the one after
  // it (or the last frame) are there; false when the sound has no more.
  bool ready() {
    while (uint32_t(pos >> 16) + 1 >= count && !exhausted) stage();
    return uint32_t(pos >> 16) < count;
  }

  qSoundObj* sound;  // one reference held
  bool stream;
  bool loop = false;
  bool paused = false;
  bool ended = false;
  uint32_t step = 1 << 16;
  int32_t gainLeft = 1 << 16, gainRight = 1 << 16;

  uint32_t effectPos = 0;  // bytes of an effect read so far
  bool exhausted = false;  // no more samples to convert
  int16_t frames[kStagedFrames * 2] = {};
  uint32_t count = 0;  // frames staged
  uint64_t pos = 0;
  uint8_t raw[kStagedFrames * 4] = {};
};

// Drops the frames before the play position and converts more behind the
// rest. A looping sound starts again at its end; one that yields nothing
// even then (no sample data at all) is exhausted rather than rewound forever.
void mixSndMgr::voice::stage() {
  uint32_t index = uint32_t(pos >> 16);
  uint32_t keep = index < count ? count - index : 0;
  if (keep) std::memmove(frames, frames + index * 2, keep * 2 * sizeof(int16_t));
  pos -= uint64_t(std::min(index, count)) << 16;
  count = keep;

  uint32_t frameBytes = uint32_t(sound->frameBytes());
  uint32_t wanted = (kStagedFrames - count) * frameBytes, got = 0;
  uint8_t const* data = next(wanted, got);
  if (got < frameBytes && loop) {
    rewind();
    data = next(wanted, got);
  }
  if (got < frameBytes) {
    exhausted = true;
    return;
  }
  convert(data, got / frameBytes);
}

// n frames of the sound's format, little-endian, after the staged ones.
void mixSndMgr::voice::convert(uint8_t const* from, uint32_t n) {
  int16_t* to = frames + count * 2;
  count += n;
  bool stereo = sound->getNumChannel() == 2;
  if (sound->getSampleSize() == 8) {
    for (uint32_t i = 0; i < n; ++i, from += stereo ? 2 : 1) {
      to[i * 2] = int16_t((from[0] - 128) * 256);
      to[i * 2 + 1] = int16_t((from[stereo ? 1 : 0] - 128) * 256);
    }
    return;
  }
  if (stereo && std::endian::native == std::endian::little) {
    std::memcpy(to, from, n * 4);  // already the staged form
    return;
  }
  auto sample = [](uint8_t const* s) { return int16_t(uint16_t(s[0] | s[1] << 8)); };
  for (uint32_t i = 0; i < n; ++i, from += stereo ? 4 : 2) {
    to[i * 2] = sample(from);
    to[i * 2 + 1] = sample(from + (stereo ? 2 : 0));
  }
}

// Adds the voice's next frames into mix; false when it ran out of samples,
// which it finds out as soon as its last sample was mixed. The frames go in
// runs over what is staged: at the sound's own rate, on whole frames, they
// are added as they are; otherwise each lies between two staged frames.
bool mixSndMgr::mixVoice(voice& v, int32_t* mix, int frames) {
  int32_t const gainLeft = v.gainLeft, gainRight = v.gainRight;
  for (int f = 0; f < frames;) {
    if (!v.ready()) return false;
    uint32_t index = uint32_t(v.pos >> 16);
    int32_t* out = mix + f * 2;
    if (v.step == 1u << 16 && (v.pos & 0xFFFF) == 0) {
      int n = int(std::min<uint32_t>(uint32_t(frames - f), v.count - index));
      int16_t const* in = v.frames + index * 2;
      for (int i = 0; i < n; ++i) {
        out[i * 2] += (in[i * 2] * gainLeft) >> 16;
        out[i * 2 + 1] += (in[i * 2 + 1] * gainRight) >> 16;
      }
      v.pos += uint64_t(n) << 16;
      f += n;
      continue;
    }
    // While a frame follows the one at the play position; the last staged
    // frame of a sound that has no more is held for its whole step.
    int n = 1;
    if (index + 1 < v.count) {
      uint64_t room = (uint64_t(v.count - 1) << 16) - v.pos;
      n = int(std::min<uint64_t>(uint64_t(frames - f), (room + v.step - 1) / v.step));
    }
    for (int i = 0; i < n; ++i) {
      uint32_t at = uint32_t(v.pos >> 16);
      int16_t const* a = v.frames + at * 2;
      int16_t const* b = at + 1 < v.count ? a + 2 : a;
      int32_t fraction = int32_t(v.pos & 0xFFFF) >> 1;
      int32_t left = a[0] + (((b[0] - a[0]) * fraction) >> 15);
      int32_t right = a[1] + (((b[1] - a[1]) * fraction) >> 15);
      out[i * 2] += (left * gainLeft) >> 16;
      out[i * 2 + 1] += (right * gainRight) >> 16;
      v.pos += v.step;
    }
    f += n;
  }
  return v.ready();
}

mixSndMgr::mixSndMgr(sysIFace& sys, bool consoleApp, bool singleVoice) : sys_(sys), consoleApp_(consoleApp) {
  if (!consoleApp) device_.reset(sys.openSoundDevice(*this));
  if (!device_) return;
  uint16_t stereo = device_->channels() == 2 ? scStereo : 0;
  if (singleVoice) {
    setCaps(scOutput | scWorking | stereo);
    qApp::app->internalSetAppFlags(qApp::afSoundDevice | qApp::afNoAcceleration);
  } else {
    setCaps(scOutput | scSeveral | scWorking | stereo);
    qApp::app->internalSetAppFlags(qApp::afSoundDevice | qApp::afSoundsMix);
  }
}

bool mixSndMgr::setup() {
  if (!device_ && !consoleApp_ && !outputReported_ && qApp::app) {
    outputReported_ = true;
    std::string why = sys_.soundOutputProblem();
    qApp::app->writeLog("No sound output: %s", why.empty() ? "no sound device" : why.c_str());
  }
  return device_ != nullptr;
}

// The device stops pulling before any voice goes.
mixSndMgr::~mixSndMgr() {
  device_.reset();
  voices_.clear();
}

int32_t mixSndMgr::gainOf(int32_t hundredthsOfDb) {
  if (hundredthsOfDb <= -10000) return 0;
  if (hundredthsOfDb >= 0) return 1 << 16;
  return int32_t(std::lround(65536.0 * std::pow(10.0, hundredthsOfDb / 2000.0)));
}

void mixSndMgr::gainsFor(qSndPlayParms const& parms, int32_t& left, int32_t& right) {
  int32_t volume = parms.volume == 0 ? -10000 : int32_t(1000.0 * std::log2(parms.volume / 255.0));
  int32_t pan = int32_t(parms.pan) * 10000 / 127;
  left = gainOf(volume - std::max(pan, 0));
  right = gainOf(volume + std::min(pan, 0));
}

void mixSndMgr::applyParms(voice& v, qSndPlayParms const& parms) {
  int32_t rate = parms.rate > 0 ? parms.rate : v.sound->getFrequency();
  rate = std::clamp(rate, 1, kFastestRate);
  v.step = uint32_t((uint64_t(rate) << 16) / kOutputRate);
  gainsFor(parms, v.gainLeft, v.gainRight);
}

bool mixSndMgr::internalPlay(qSoundObj* sound, bool loop, int32_t id, qSndPlayParms const& parms) {
  if (!device_ || !sound || !playable(*sound)) return false;
  auto v = std::make_unique<voice>(sound);
  v->loop = loop;
  applyParms(*v, parms);
  std::lock_guard lock(lock_);
  if (v->stream) {
    if (curStreamId_) return false;
    // The device cannot read the stream before the voice is in the map.
    static_cast<qSoundStream*>(sound)->rewind();
    curStreamId_ = id;
  }
  voices_[id] = std::move(v);
  return true;
}

bool mixSndMgr::isPlaying(int32_t id) {
  std::lock_guard lock(lock_);
  auto found = voices_.find(id);
  return found != voices_.end() && !found->second->ended && !found->second->paused;
}

std::vector<std::unique_ptr<mixSndMgr::voice>> mixSndMgr::takeOut(std::vector<int32_t> const& ids) {
  std::vector<std::unique_ptr<voice>> gone;
  std::lock_guard lock(lock_);
  for (int32_t id : ids) {
    auto found = voices_.find(id);
    if (found == voices_.end()) continue;
    gone.push_back(std::move(found->second));
    voices_.erase(found);
    if (curStreamId_ == id) curStreamId_ = 0;
  }
  return gone;
}

void mixSndMgr::stop(int32_t id) { takeOut({id}); }

void mixSndMgr::stopAll() {
  std::vector<int32_t> ids;
  {
    std::lock_guard lock(lock_);
    for (auto const& entry : voices_) ids.push_back(entry.first);
  }
  takeOut(ids);
}

// Pausing a stream makes room for another; resuming one pauses the other.
void mixSndMgr::pause(int32_t id, bool pause) {
  std::lock_guard lock(lock_);
  auto found = voices_.find(id);
  if (found == voices_.end()) return;
  voice& v = *found->second;
  if (!v.stream) {
    v.paused = pause;
  } else if (pause) {
    v.paused = true;
    if (curStreamId_ == id) curStreamId_ = 0;
  } else {
    auto current = voices_.find(curStreamId_);
    if (curStreamId_ != id && current != voices_.end()) current->second->paused = true;
    curStreamId_ = id;
    v.paused = false;
  }
}

void mixSndMgr::setParms(int32_t id, qSndPlayParms const& parms) {
  std::lock_guard lock(lock_);
  auto found = voices_.find(id);
  if (found != voices_.end()) applyParms(*found->second, parms);
}

bool mixSndMgr::anyPlaying() {
  std::lock_guard lock(lock_);
  return std::any_of(voices_.begin(), voices_.end(),
                     [](auto const& entry) { return !entry.second->ended && !entry.second->paused; });
}

int32_t mixSndMgr::currentStreamId() {
  std::lock_guard lock(lock_);
  return curStreamId_;
}

// In id order: every sound that ended by itself and is not paused gets its
// soundEnded event and goes. A requested stop posts nothing.
bool mixSndMgr::internalCleanUpEnded() {
  if (!endReported_.exchange(false)) return false;
  std::vector<int32_t> ended;
  {
    std::lock_guard lock(lock_);
    for (auto const& [id, v] : voices_)
      if (v->ended && !v->paused) ended.push_back(id);
  }
  takeOut(ended);
  for (int32_t id : ended)
    qEvent::postEvent(new qSysEvent(qSysEvent::soundEnded, reinterpret_cast<void*>(intptr_t(id))));
  return true;
}

void mixSndMgr::render(int16_t* samples, int frames, int channels) {
  bool anyEnded = false;
  {
    std::lock_guard lock(lock_);
    accumulator_.assign(std::size_t(frames) * 2, 0);
    for (auto& [id, v] : voices_) {
      if (v->paused || v->ended) continue;
      if (!mixVoice(*v, accumulator_.data(), frames)) v->ended = anyEnded = true;
    }
    for (int f = 0; f < frames; ++f) {
      int32_t left = accumulator_[std::size_t(f) * 2], right = accumulator_[std::size_t(f) * 2 + 1];
      if (channels == 2) {
        samples[f * 2] = clampSample(left);
        samples[f * 2 + 1] = clampSample(right);
      } else {
        samples[f] = clampSample((left + right) / 2);
      }
    }
  }
  // The main loop's clean-up pass takes it from here; woken without the lock.
  if (anyEnded) {
    endReported_ = true;
    sys_.wake();
  }
}

bool mixSndMgr::silent() const {
  std::lock_guard lock(lock_);
  return std::none_of(voices_.begin(), voices_.end(),
                      [](const auto& entry) { return !entry.second->paused && !entry.second->ended; });
}

}  // namespace qSh
