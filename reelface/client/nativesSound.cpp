/*
 * Carries out the script calls that play machine sounds, run sound sequences and drive animation
 * streams. Calls read their arguments as numbered words of the runtime and turn archive ids into
 * sounds or handles into objects. Objects that outlive a call go into the shared handle table
 * together with a clean-up function; when the table answers with handle 0, the caller still owns
 * the object and frees it. Two more shared maps, stream key to stream handle and stream handle to
 * frame sound binding, have to stay in step with that table when streams are opened, bound and
 * closed. While a stream shows its frames, its update callback finds the binding and plays the
 * sounds cued to that frame.
 */
#include "nativesSound.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "clientDialogs.h"
#include "clientState.h"
#include "nativeArgs.h"
#include "nativesLayers.h"
#include "qAnimStream2.h"
#include "qApp.h"
#include "qDisplay.h"
#include "qError.h"
#include "qFile.h"
#include "qMemory.h"
#include "qSeqSoundSteps.h"
#include "qSeqSteps.h"
#include "qSequence.h"
#include "qSound.h"
#include "screenClient.h"
#include "scriptRuntime.h"
#include "suitcaseLoader.h"

namespace reelfaceNS {

namespace {

constexpr uint32_t kGameSoundsBit = 4;
// This lies above the largest coordinate, so inside a group it can't be mistaken for a column or
// row.
constexpr int32_t kCueEnd = 99999;
// The largest int16_t, so the casts to the cue's column and the map's row key never wrap.
constexpr int32_t kMaxCoordinate = 32767;
// A cue text names few sounds; more than this is no cue text.
constexpr size_t kMaxCues = 4096;

HandleTable& handles() { return nativeRegistries().handles; }

bool gameSoundsOn() { return screenClient().soundOptionBits() & kGameSoundsBit; }

// A sound item of an archive with one reference for the caller; null when
// the archive or the item does not load.
qSh::qSoundEffect* loadArchiveSound(int suitcaseId, int index) {
  // Ids outside 1 to 65535 are turned away before the archive lookup, so a negative or oversized
  // script word counts as a missing archive.
  qSh::qSuitCase* archive = suitcaseId > 0 && suitcaseId <= 0xFFFF ? screenClient().suitcase(suitcaseId, 0) : nullptr;
  if (!archive) return nullptr;
  try {
    // A load error becomes null here, so callers need one check for both a missing and an
    // unreadable item. A non-null sound has to be released by the caller.
    return loadSuitcaseSound(*archive, index, false);
  } catch (qSh::qError const&) {
    return nullptr;
  }
}

// Natives 35 and 88: plays the sound; with a wait factor the run sleeps
// for that many times the sound's length and the result is 0.
void playSuitcaseSound(ScriptRuntime& runtime, int suitcaseId, int index, bool loop, int32_t waitFactor, uint8_t volume) {
  // The result is set before the checks, so each early return below reports 0.
  runtime.setResult(0);
  if (!soundOutput() || !gameSoundsOn()) return;
  qSh::qSoundEffect* sound = loadArchiveSound(suitcaseId, index);
  if (!sound) return;
  qSh::qSndPlayParms parms;
  parms.volume = volume;
  int32_t id = qSh::qApp::sound->play(sound, loop, false, parms);
  // The product is formed in 64 bits and then clamped: a length of 500 with factor 2 sleeps 1000,
  // a negative factor gives 0, and a huge one stops at INT32_MAX instead of wrapping.
  if (waitFactor != 0) runtime.rtSuspendRun(uint32_t(std::clamp<int64_t>(int64_t(sound->getDuration()) * waitFactor, 0, INT32_MAX)));
  else runtime.setResult(uint32_t(id));
  // The length is read from the sound above, so this reference is given back last.
  sound->release();
}

// The path of a file a script names: a file of its machine's folder only.
std::optional<std::string> scriptFileName(ScriptRuntime& runtime, uint32_t ref, char const* native) {
  // Empty when the string can't be read from script memory or when the runtime grants no path for
  // it; callers treat both as nothing to open. The native's number serves the runtime's messages.
  std::optional<std::string> name = readScriptString(runtime, ref, native);
  if (!name) return std::nullopt;
  return runtime.scriptFilePath(*name, std::string("Client native ") + native, ScriptRuntime::FileAccess::Read);
}

// The sound sequence record of natives 151-154: head, body and tail (each
// with a reference of the record's own) and the sequence while it runs.
struct LoopedSound {
  // Index 0 is the head, 1 the body and 2 the tail. A null entry is a part the sequence leaves
  // out.
  qSh::qSoundObj* sounds[3] = {nullptr, nullptr, nullptr};
  qSh::qSequence* sequence = nullptr;
  // The running sequence; none once a stop of all sequences took it away.
  qSh::qSequence* running() {
    // The pointer is compared with the live list and not followed, because a sequence that was
    // taken away may no longer exist. When it is not listed, the record forgets it.
    auto const& live = qSh::qSequence::curSeqs;
    if (sequence && std::find(live.begin(), live.end(), sequence) == live.end()) sequence = nullptr;
    return sequence;
  }
  ~LoopedSound() {
    // The sequence is stopped before the references are released, since its steps were built with
    // these sounds and its last step refers back to this record.
    if (running()) sequence->stop();
    for (qSh::qSoundObj* sound : sounds)
      if (sound) sound->release();
  }
};

// The sequence's last step: the record no longer has a running sequence.
class LoopEnd : public qSh::qSeqStep {
 public:
  explicit LoopEnd(LoopedSound& owner) : qSeqStep(nullptr), owner_(owner) {}
  bool startStep(qSh::qSequence* sequence) override {
    // The record lets go of the sequence before the step reports completion, so nothing reaches
    // for a sequence that has just finished and the record can be started again.
    owner_.sequence = nullptr;
    sequence->stepComplete(this);
    return true;
  }

 private:
  LoopedSound& owner_;
};

// Null when word 1 is not a live sound sequence handle; a handle of another kind is not accepted.
LoopedSound* loopedSound(ScriptRuntime& runtime) {
  return handles().find<LoopedSound>(HandleKind::SoundSequence, arg(runtime, 1));
}

// Frame sounds bound to a stream by native 150.
struct FrameSoundBinding {
  // A plain pointer without a reference of its own. The stream's clean-up removes the binding
  // before it releases the stream, which keeps this pointer from outliving it.
  qSh::qAnimStream2* stream;
  uint16_t suitcaseId;
  FrameSoundCues cues;
};

// The update callback is given a stream and no handle, so the bindings are searched by stream
// pointer. The handle output is written on a match only; otherwise it keeps the caller's value.
FrameSoundBinding* bindingOf(qSh::qAnimStream2 const* stream, uint32_t* handle = nullptr) {
  for (auto const& [streamHandle, bindingHandle] : nativeRegistries().animCallbacks) {
    auto* binding = handles().find<FrameSoundBinding>(HandleKind::FrameSoundBinding, bindingHandle);
    if (binding && binding->stream == stream) {
      if (handle) *handle = bindingHandle;
      return binding;
    }
  }
  return nullptr;
}

// The stream shows a frame: its cued sounds play once, when game sounds are on.
void frameSoundCallback(qSh::qAnimStream2* stream, int column, int row, bool) {
  FrameSoundBinding* binding = bindingOf(stream);
  if (!binding || !gameSoundsOn() || !soundOutput()) return;
  // Cues are filed by row, so the row picks the list and the column is then compared entry by
  // entry. Several cues on one frame all play.
  auto cues = binding->cues.find(int16_t(row));
  if (cues == binding->cues.end()) return;
  for (FrameSoundCue const& cue : cues->second) {
    if (cue.column != column) continue;
    if (qSh::qSoundEffect* sound = loadArchiveSound(binding->suitcaseId, cue.soundId)) {
      qSh::qApp::sound->play(sound, false, false);
      sound->release();
    }
  }
}

// Takes the map entry out first and then destroys the binding it named. The stream's update
// callback stays set, which does no harm: frameSoundCallback finds no binding and returns.
void detachFrameSounds(uint32_t streamHandle) {
  auto found = nativeRegistries().animCallbacks.find(streamHandle);
  if (found == nativeRegistries().animCallbacks.end()) return;
  uint32_t binding = found->second;
  nativeRegistries().animCallbacks.erase(found);
  handles().destroy(HandleKind::FrameSoundBinding, binding);
}

qSh::qAnimStream2* stream(ScriptRuntime& runtime) {
  return handles().find<qSh::qAnimStream2>(HandleKind::AnimStream, arg(runtime, 1));
}

// The cue text of an archive: its last item, a data item whose first four bytes are skipped.
FrameSoundCues readCues(uint16_t suitcaseId) {
  qSh::qSuitCase* archive = screenClient().suitcase(suitcaseId, 0);
  if (!archive || archive->getCount() == 0) return {};
  int last = archive->getCount() - 1;
  // An archive whose last item is of another type simply has no cues; attaching still succeeds,
  // with an empty map.
  if (archive->getType(last) != qSh::qSuitCase::data) return {};
  try {
    std::unique_ptr<qSh::qIMemFile> item(archive->loadBlob(last));
    if (!item) return {};
    unsigned char* data = nullptr;
    long length = 0;
    item->getData(data, length);  // the bytes are ours now
    std::unique_ptr<unsigned char, void (*)(unsigned char*)> bytes(data, [](unsigned char* b) { qSh::qMemory::free(b); });
    // The text starts after four bytes, so an item of four bytes or fewer holds no text and the
    // length can't go below zero.
    return data && length > 4 ? parseFrameSoundCues(std::string_view(reinterpret_cast<char const*>(data) + 4, size_t(length - 4)))
                              : FrameSoundCues{};
  } catch (qSh::qError const&) {
    return {};
  }
}

}  // namespace

// Unlike playSuitcaseSound, this does not look at the game sounds option, so a caller that should
// respect it has to check it first.
int32_t playArchiveSound(int suitcaseId, int index, bool loop, qSh::qSndPlayParms const& parms) {
  if (!soundOutput()) return 0;
  qSh::qSoundEffect* sound = loadArchiveSound(suitcaseId, index);
  if (!sound) return 0;
  int32_t id = qSh::qApp::sound->play(sound, loop, false, parms);
  sound->release();
  return id;
}

void preloadArchiveSound(int suitcaseId, int index) {
  if (qSh::qSoundEffect* sound = loadArchiveSound(suitcaseId, index)) sound->release();
}

// Collects runs of digits and hands each finished number to take. For "12 3 5 99999" the group
// grows to 12, 3, 5, which files sound 12 for column 3 under row 5, and 99999 then clears the
// group for the next sound id. Whatever stops the parse, cues found so far are returned.
FrameSoundCues parseFrameSoundCues(std::string_view text) {
  FrameSoundCues cues;
  std::vector<int32_t> group;  // the sound id, then coordinates
  size_t count = 0;
  // -1 means no digits are pending, which tells a separator after a separator from a real 0.
  int64_t number = -1;
  auto take = [&](int32_t value) {
    if (group.empty()) {
      if (value == kCueEnd) return false;
      group.push_back(value);
      return true;
    }
    // An odd size means the sound id plus whole pairs, so the group may end here. After a lone
    // column the size is even, and 99999 falls through to the coordinate check, which ends the
    // parse.
    if (value == kCueEnd && group.size() % 2 == 1) {
      group.clear();
      return true;
    }
    if (value > kMaxCoordinate) return false;
    group.push_back(value);
    // The size turns odd again when a row completes a pair; the value before it is the column and
    // the group's first value the sound id. Cue 4097 ends the parse.
    if (group.size() % 2 == 1) {
      if (++count > kMaxCues) return false;
      cues[int16_t(value)].push_back({int16_t(group[group.size() - 2]), group.front()});
    }
    return true;
  };
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      // Capping at INT32_MAX after each digit keeps the next multiplication within 64 bits,
      // however long the run of digits is.
      number = std::min<int64_t>((number < 0 ? 0 : number * 10) + (c - '0'), INT32_MAX);
      continue;
    }
    // Any character that is no digit ends a number, a minus sign included, so negative values
    // never arise.
    if (number >= 0 && !take(int32_t(number))) return cues;
    number = -1;
  }
  // Text that ends on a digit has no separator to hand over its last number, so it is taken here.
  if (number >= 0) take(int32_t(number));
  return cues;
}

namespace soundNatives {

// Sounds from archives -----------------------------------------------------------

void playSound(ScriptRuntime& runtime) {
  // The argument count decides which optional words are read. Left out, loop is off, the wait is 0
  // and the volume is 255.
  uint32_t count = arg(runtime, ScriptRuntime::kCountWord);
  // Bit 0 of the first word silences what is playing, and does so even when no new sound follows
  // or game sounds are off.
  if (arg(runtime, 1) & 1 && qSh::qApp::sound) qSh::qApp::sound->stopAll();
  // The sound needs its archive and item: fewer words play nothing.
  if (count < 3) {
    runtime.setResult(0);
    return;
  }
  bool loop = count >= 4 && arg(runtime, 4) != 0;
  int32_t wait = count >= 5 ? sarg(runtime, 5) : 0;
  // Clamped before narrowing, so 300 becomes 255 and not 44.
  uint8_t volume = count >= 6 ? uint8_t(std::clamp(sarg(runtime, 6), 0, 255)) : 255;
  playSuitcaseSound(runtime, sarg(runtime, 2), sarg(runtime, 3), loop, wait, volume);
}

void playSoundFromArray(ScriptRuntime& runtime) {
  // Word 1 is the length of the list and word 2 its place in script memory; entries past the fifth
  // are not read.
  uint32_t count = std::min<uint32_t>(arg(runtime, 1), 5);
  std::optional<std::vector<int32_t>> words = readScriptWords(runtime, arg(runtime, 2), count, "35");
  if (!words) return;
  // Short lists are filled up with zeros, so the indexing below is valid and missing entries mean
  // no loop and no wait.
  words->resize(5, 0);
  std::vector<int32_t> const& w = *words;
  // Saved before playing because playSuitcaseSound sets a result of its own, which is undone at
  // the end.
  uint32_t saved = arg(runtime, ScriptRuntime::kCountWord);
  if (w[0] & 1 && qSh::qApp::sound) qSh::qApp::sound->stopAll();
  if (count >= 3) playSuitcaseSound(runtime, w[1], w[2], w[3] != 0, w[4], 255);
  // No result: the argument count stays.
  runtime.setResult(saved);
}

void soundDuration(ScriptRuntime& runtime) {
  qSh::qSoundEffect* sound = loadArchiveSound(sarg(runtime, 1), sarg(runtime, 2));
  // A sound that does not load leaves the result unset, not 0.
  if (!sound) return;
  runtime.setResult(sound->getDuration());
  sound->release();
}

// Sound streams and ids ------------------------------------------------------------

void openSoundStream(ScriptRuntime& runtime) {
  std::optional<std::string> name = scriptFileName(runtime, arg(runtime, 1), "120");
  runtime.setResult(0);
  if (!name || !soundOutput()) return;
  qSh::qSoundStream* sound = nullptr;
  try {
    sound = qSh::qSoundStream::create(name->c_str());
  } catch (qSh::qError const&) {
    sound = nullptr;
  }
  if (!sound) return;
  uint32_t handle = handles().add(HandleKind::SoundStream, sound, [](void* s) { static_cast<qSh::qSoundStream*>(s)->release(); });
  // Handle 0 means the table did not take the stream, so its reference is given back here.
  // Otherwise the clean-up function does that when the handle is destroyed.
  if (handle == 0) sound->release();
  runtime.setResult(handle);
}

void playSoundStream(ScriptRuntime& runtime) {
  auto* sound = handles().find<qSh::qSoundStream>(HandleKind::SoundStream, arg(runtime, 1));
  // The result is the id of the playing sound, which isSoundPlaying, stopSound and setSoundParms
  // take. Bit 0 of word 2 asks for looping.
  runtime.setResult(sound && gameSoundsOn() && qSh::qApp::sound
                        ? uint32_t(qSh::qApp::sound->play(sound, arg(runtime, 2) & 1, false))
                        : 0);
}

void closeSoundStream(ScriptRuntime& runtime) { handles().destroy(HandleKind::SoundStream, arg(runtime, 1)); }

void isSoundPlaying(ScriptRuntime& runtime) {
  runtime.setResult(qSh::qApp::sound && qSh::qApp::sound->isPlaying(sarg(runtime, 1)) ? 1 : 0);
}

void stopSound(ScriptRuntime& runtime) {
  // Id 0 is what the play calls report when nothing played, so it is ignored.
  if (arg(runtime, 1) != 0 && qSh::qApp::sound) qSh::qApp::sound->stop(sarg(runtime, 1));
}

void stopAllSounds(ScriptRuntime&) {
  if (qSh::qApp::sound) qSh::qApp::sound->stopAll();
}

void setSoundParms(ScriptRuntime& runtime) {
  int32_t id = sarg(runtime, 1);
  // Ids that are not playing are left alone. For the others volume, pan and rate are all set from
  // the script's words, so a script must pass the values it wants to keep as well.
  if (!qSh::qApp::sound || !qSh::qApp::sound->isPlaying(id)) return;
  qSh::qSndPlayParms parms;
  parms.rate = sarg(runtime, 4);
  // The low byte is read as signed, so 0xFF becomes -1.
  parms.pan = int8_t(arg(runtime, 3) & 0xFF);
  parms.volume = uint8_t(std::clamp(sarg(runtime, 2), 0, 255));
  qSh::qApp::sound->setParms(id, parms);
}

// Sound sequences -------------------------------------------------------------------

void makeSoundSequence(ScriptRuntime& runtime) {
  int suitcaseId = int(arg(runtime, 1) & 0xFFFF);
  runtime.setResult(0);
  if (!screenClient().suitcase(suitcaseId, 0)) return;
  auto* record = new LoopedSound;
  // Words 2 to 4 are the items for head, body and tail. A negative index, or an item that does not
  // load, leaves that part empty without failing the call.
  for (int i = 0; i < 3; ++i)
    if (int32_t index = sarg(runtime, 2 + uint32_t(i)); index >= 0) record->sounds[i] = loadArchiveSound(suitcaseId, index);
  uint32_t handle = handles().add(HandleKind::SoundSequence, record, [](void* r) { delete static_cast<LoopedSound*>(r); });
  if (handle == 0) delete record;
  runtime.setResult(handle);
}

void startSoundSequence(ScriptRuntime& runtime) {
  LoopedSound* record = loopedSound(runtime);
  // A record runs one sequence at a time; starting it again while it runs changes nothing.
  if (!record || record->running()) return;
  auto* sequence = new qSh::qSequence;
  auto sound = [&](qSh::qSoundObj* s, char const* name) {
    sequence->append(new qSh::qStepSoundEx(s, false, false, nullptr, name));
    sequence->append(new qSh::qStepWait(name, nullptr));
  };
  if (record->sounds[0]) sound(record->sounds[0], "head");
  if (record->sounds[1]) {
    // The branch below names this step, not the body, so going back sets loopcount to 2 again
    // instead of letting it run down. The body therefore repeats until endSoundLoop sets the count
    // to 0.
    sequence->append(new qSh::qStepSetVar("loopcount", 2, "loopit"));
    sound(record->sounds[1], "body");
    sequence->append(new qSh::qStepBranchCount("loopit", "loopcount", nullptr));
  }
  if (record->sounds[2]) sound(record->sounds[2], "tail");
  sequence->append(new LoopEnd(*record));
  // Stored before run, because the last step clears this pointer; storing it afterwards could
  // bring back a sequence that had already ended.
  record->sequence = sequence;
  sequence->run(nullptr);
}

void endSoundLoop(ScriptRuntime& runtime) {
  // The sound is not cut off: the count is tested by the branch step after the body, from where
  // the sequence goes on to the tail.
  if (LoopedSound* record = loopedSound(runtime); record && record->running()) record->sequence->setVar("loopcount", 0);
}

void freeSoundSequence(ScriptRuntime& runtime) { handles().destroy(HandleKind::SoundSequence, arg(runtime, 1)); }

// Animation streams ----------------------------------------------------------------

void openAnimStream(ScriptRuntime& runtime) {
  std::optional<std::string> name = scriptFileName(runtime, arg(runtime, 1), "93");
  uint32_t key = arg(runtime, 2);
  runtime.setResult(0);
  NativeRegistries& registries = nativeRegistries();
  // A key stands for one open stream. A key already in use gives 0 and leaves the open stream as
  // it is; findAnimStream returns its handle.
  if (!name || registries.animStreams.contains(key)) return;
  qSh::qAnimStream2* opened = nullptr;
  try {
    opened = new qSh::qAnimStream2(name->c_str(), qSh::qApp::display, key, short(sarg(runtime, 3)), arg(runtime, 4) & 1);
  } catch (qSh::qError const&) {
    runtime.trace(std::string("Client native 93: the animation stream ") + *name + " does not open");
    return;
  }
  // The option is read once, at opening; this stream's own sound does not follow later changes
  // made to it.
  opened->setSoundEnabled(gameSoundsOn());
  // Closing a stream (here or at the registry's clean-up) detaches its frame sounds first.
  uint32_t handle = registries.handles.add(HandleKind::AnimStream, opened, [](void* s) {
    auto* closing = static_cast<qSh::qAnimStream2*>(s);
    uint32_t binding = 0;
    // Closing through closeAnimStream has already detached the binding, so this branch serves
    // streams the table destroys by itself. The callback is cleared and the map entry removed
    // before the binding is destroyed.
    if (bindingOf(closing, &binding)) {
      closing->setUpdateCallback(nullptr);
      std::erase_if(nativeRegistries().animCallbacks, [binding](auto const& entry) { return entry.second == binding; });
      handles().destroy(HandleKind::FrameSoundBinding, binding);
    }
    closing->release();
  });
  if (handle == 0) {
    opened->release();
    return;
  }
  registries.animStreams[key] = handle;
  runtime.setResult(handle);
}

void findAnimStream(ScriptRuntime& runtime) {
  auto const& streams = nativeRegistries().animStreams;
  auto found = streams.find(arg(runtime, 1));
  runtime.setResult(found != streams.end() ? found->second : 0);
}

void closeAnimStream(ScriptRuntime& runtime) {
  qSh::qAnimStream2* closing = stream(runtime);
  if (!closing) return;
  NativeRegistries& registries = nativeRegistries();
  auto registered = registries.animStreams.find(uint32_t(closing->getId()));
  // Closes the stream only if its id still leads to this very handle, so the key map never loses
  // another stream's entry.
  if (registered == registries.animStreams.end() || registered->second != arg(runtime, 1)) return;
  // Key and frame sounds go first, while the stream still exists; destroying the handle then
  // releases it.
  registries.animStreams.erase(registered);
  detachFrameSounds(arg(runtime, 1));
  registries.handles.destroy(HandleKind::AnimStream, arg(runtime, 1));
}

void attachFrameSounds(ScriptRuntime& runtime) {
  qSh::qAnimStream2* bound = stream(runtime);
  uint16_t suitcaseId = uint16_t(arg(runtime, 2));
  runtime.setResult(0);
  if (!bound || !screenClient().suitcase(suitcaseId, 0)) return;
  // A stream has at most one binding, so an earlier one is dropped before the new one is stored.
  detachFrameSounds(arg(runtime, 1));
  // The cue text is parsed once, here, and the callback works from the parsed map.
  auto* binding = new FrameSoundBinding{bound, suitcaseId, readCues(suitcaseId)};
  uint32_t handle =
      handles().add(HandleKind::FrameSoundBinding, binding, [](void* b) { delete static_cast<FrameSoundBinding*>(b); });
  if (handle == 0) {
    delete binding;
    return;
  }
  // The map entry comes before the callback is set, since the callback finds its binding through
  // this map.
  nativeRegistries().animCallbacks[arg(runtime, 1)] = handle;
  bound->setUpdateCallback(frameSoundCallback);
  runtime.setResult(handle);
}

// As with the other stream calls, a handle that names no animation stream is passed over.
void startStream(ScriptRuntime& runtime) {
  if (qSh::qAnimStream2* s = stream(runtime)) s->start();
}
void stopStream(ScriptRuntime& runtime) {
  if (qSh::qAnimStream2* s = stream(runtime)) s->stop();
}
void runStream(ScriptRuntime& runtime) {
  if (qSh::qAnimStream2* s = stream(runtime)) s->run();
}

void advanceStream(ScriptRuntime& runtime) {
  qSh::qAnimStream2* s = stream(runtime);
  // Bit 0 of word 2 chooses between catching up with the clock and advancing one frame; 1 is
  // returned when the stream reports success.
  runtime.setResult(s && s->frameAdvance(arg(runtime, 2) & 1 ? qSh::qAnimStream::advanceToClock : qSh::qAnimStream::advanceOne)
                        ? 1 : 0);
}

void seekStream(ScriptRuntime& runtime) {
  if (qSh::qAnimStream2* s = stream(runtime)) s->seekFrame(sarg(runtime, 2));
}

void streamFrameCount(ScriptRuntime& runtime) {
  qSh::qAnimStream2* s = stream(runtime);
  runtime.setResult(s ? uint32_t(s->getFrameCount()) : 0);
}

void streamFrame(ScriptRuntime& runtime) {
  qSh::qAnimStream2* s = stream(runtime);
  runtime.setResult(s ? uint32_t(s->getCurFrame()) : 0);
}

void streamSplit(ScriptRuntime& runtime) {
  // The script counts splits from 0 and the stream is given one more, so script value 0 selects 1.
  if (qSh::qAnimStream2* s = stream(runtime)) s->setCurSplit(1, sarg(runtime, 2) + 1);
}

void streamSetGrid(ScriptRuntime& runtime) {
  if (qSh::qAnimStream2* s = stream(runtime)) s->setXYFrame(uint16_t(arg(runtime, 2)), uint16_t(arg(runtime, 3)));
}

void streamGrid(ScriptRuntime& runtime) {
  qSh::qAnimStream2* s = stream(runtime);
  int x = 0, y = 0;
  if (s) s->getXYFrame(x, y, 0);
  // Both numbers share one result, x in the upper 16 bits and y in the lower: x 3 and y 5 give
  // 0x30005.
  runtime.setResult(s ? (uint32_t(x) << 16) | uint32_t(int32_t(y)) : 0);
}

void streamMoveObjects(ScriptRuntime& runtime) {
  if (qSh::qAnimStream2* s = stream(runtime)) s->moveAllObjects(short(arg(runtime, 2)), short(arg(runtime, 3)));
}

void streamScale(ScriptRuntime& runtime) {
  if (qSh::qAnimStream2* s = stream(runtime)) s->setScaleFactor(uint16_t(arg(runtime, 2)));
}

// The layer a handle names: an animation stream or any layer the script made.
void moveLayer(ScriptRuntime& runtime) {
  uint32_t handle = arg(runtime, 1);
  // The handle is tried as an animation stream first, then as a layer of the script; if neither
  // fits, nothing moves.
  qSh::qLayer* layer = handles().find<qSh::qAnimStream2>(HandleKind::AnimStream, handle);
  if (!layer) layer = scriptLayer(handle);
  if (!layer) return;
  short x = short(sarg(runtime, 3)), y = short(sarg(runtime, 4));
  // With bit 0 set, x and y go to the layer's move as given, without centring or screen offset.
  if (arg(runtime, 2) & 1) {
    layer->move(x, y);
    return;
  }
  qSh::qSize<short> art = artSize(screenClient().artVariant());
  qSh::qPoint<short> offset = screenOffset();
  // Script positions count from the corner of the art, which is centred in an 800 by 600 area. For
  // art 640 wide, x 10 becomes 10 + 80 = 90, plus the screen offset.
  layer->setPosition({short(x + (800 - art.width()) / 2 + offset.x()), short(y + (600 - art.height()) / 2 + offset.y())});
}

// Movies: this platform has no movie player ---------------------------------------

void moviePlayerPresent(ScriptRuntime& runtime) { runtime.setResult(0); }
void openMovie(ScriptRuntime& runtime) { runtime.setResult(0); }
// Sets no result at all, where movieQuery answers 0.
void movieWithoutResult(ScriptRuntime&) {}
void movieQuery(ScriptRuntime& runtime) { runtime.setResult(0); }

}  // namespace soundNatives

}  // namespace reelfaceNS
