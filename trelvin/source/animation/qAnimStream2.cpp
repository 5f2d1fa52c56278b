/*
 * Plays sprite animations whose frames form a linked graph with alternatives, loops and embedded
 * commands. A file that starts with "StM2" goes to the base class's loader, qsa_ stays false and
 * the playback calls forward to the base; another file is opened as an archive whose entry 0
 * describes the frames and whose later entries supply pictures, sounds and transforms. In archive
 * playback the clock yields framesDue_, and qsaDoFrame shows current_, steps until framesPlayed_
 * has caught up, then preloads what comes next, so between steps current_ is one frame ahead of
 * the screen. A load error raised on the way is kept in loadError_ until a later check ends the
 * playback.
 */
#include "qAnimStream2.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "qAlphaMap.h"
#include "qApp.h"
#include "qBitmap.h"
#include "qBmXForm.h"
#include "qError.h"
#include "qEvent.h"
#include "qFile.h"
#include "qMemory.h"
#include "qRandom.h"
#include "qSound.h"
#include "qSprite.h"
#include "qSuitCase.h"
#include "sysIFace.h"

namespace qSh {

namespace {

constexpr char const* kSource = "source\\qAnimStream2";

uint32_t now() { return qApp::requireSys().getCurTime(); }

// Callers pass their own __LINE__, so the error names the check that failed and not this helper.
[[noreturn]] void badControl(unsigned long line) {
  throw qShellError("Bad QSA control data", 0, kSource, line, false);
}

// Reads little-endian 16-bit words of the control stream; a short read is
// a damaged control stream.
int16_t word(qDataInput& in) {
  uint8_t b[2];
  if (in.readBytes(b, 2) != 2) badControl(__LINE__);
  // The low byte comes first: 0x34 0x12 gives 0x1234. The result is signed, so 0xFF 0xFF reads as
  // -1, the value the frame links use for "no frame".
  return int16_t(b[0] | b[1] << 8);
}

uint32_t longWord(qDataInput& in) {
  // The low half is read in a statement of its own because the operands of | have no fixed
  // evaluation order. The uint16_t casts stop a negative half from spreading its sign into the
  // other: 0x5678 then 0x1234 gives 0x12345678.
  uint32_t low = uint16_t(word(in));
  return low | uint32_t(uint16_t(word(in))) << 16;
}

void skip(qDataInput& in, long count) {
  if (!in.seek(count, qFile::seekCurrent)) badControl(__LINE__);
}

// A copy of the picture turned left to right, alpha plane included.
qBitmap* mirrorOf(qBitmap const& source) {
  // The source stays untouched, and the caller must release the copy. Null means that the copy
  // could not be made.
  qBitmap* copy = qBitmap::create(source, true);
  if (!copy) return nullptr;
  int w = copy->getSize().width(), h = copy->getSize().height(), bytes = copy->getFormat();
  uint8_t* pixels = copy->lockData();
  for (int y = 0; y < h; ++y) {
    uint8_t* row = pixels + std::size_t(y) * copy->getPitch();
    // Whole pixels change places, not bytes, so the colour order inside a pixel survives. In a row
    // of 5 pixels, 0 and 4 swap, then 1 and 3, and 2 stays where it is.
    for (int l = 0, r = w - 1; l < r; ++l, --r)
      std::swap_ranges(row + l * bytes, row + (l + 1) * bytes, row + r * bytes);
  }
  copy->unlockData();
  // The alpha plane is walked as one byte per pixel in rows of exactly w bytes, unlike the pixel
  // rows, which are getPitch() apart.
  if (uint8_t* alpha = copy->getAlphaMap() ? copy->getAlphaMap()->getData() : nullptr)
    for (int y = 0; y < h; ++y) std::reverse(alpha + std::size_t(y) * w, alpha + std::size_t(y + 1) * w);
  return copy;
}

}  // namespace

uint8_t qAnimStream2::nextXlatFrom_ = 0;
uint8_t qAnimStream2::nextXlatTo_ = 0;

// The pair is kept in static fields until the next construction, which takes it and resets it to
// 0. It therefore has to be set just before the object it is meant for is created.
void qAnimStream2::setXFormTranslation(unsigned char fromEntry, unsigned char toEntry) {
  nextXlatFrom_ = fromEntry;
  nextXlatTo_ = toEntry;
}

void qAnimStream2::astr2Idle::onIdle() {
  auto* stream = static_cast<qAnimStream2*>(stream_);
  if (!stream->qsa_) {
    stream->qAnimStream::frameAdvance(advanceToClock);
    return;
  }
  if (stream->finishIfLoadFailed()) return;
  if (stream->state_ != running) return;
  // Unsigned subtraction keeps the elapsed time right when the millisecond counter wraps. With
  // clock_ at 1000, now at 1250 and a frame time of 100, frame 2 is due. The divisor cannot be 0:
  // readControl refuses that value and setFrameTime ignores anything below 1.
  uint32_t due = (now() - stream->clock_) / stream->frameTime_;
  stream->framesDue_ = int32_t(std::min<uint32_t>(due, INT32_MAX));
  if (stream->framesDue_ > stream->framesPlayed_) stream->qsaDoFrame();
}

// ---------------------------------------------------------------- opening

qAnimStream2::qAnimStream2(char const* fileName, qCompLayer* parent, unsigned long id, short priority, bool preload)
    : qAnimStream(nullptr, id, priority) {
  setInternalType(itAnimStream2);
  xlatFrom_ = std::exchange(nextXlatFrom_, 0);
  xlatTo_ = std::exchange(nextXlatTo_, 0);
  // The block is allocated before the file format is known, so qsa() also finds one in a "StM2"
  // stream. The extension is raw memory, hence the placement new that gives its fields their
  // starting values.
  auto* block = static_cast<qsaBlock*>(allocExtension(itAnimStream2, sizeof(qsaBlock)));
  if (!block) throw qShellError("qAnimStream Thing extension allocation error", 0, kSource, __LINE__, false);
  new (block) qsaBlock{0, 0, nullptr, nullptr, nullptr, nullptr};

  auto* file = new qInputFile(fileName, true);
  try {
    uint8_t magic[4];
    if (file->readBytes(magic, 4) != 4)
      throw qShellError("Invalid Anim Stream File! - too short!", 0, kSource, __LINE__, false);
    if (std::memcmp(magic, "StM2", 4) == 0) {
      file_ = file;
      loadQAS();
    } else {
      openQsa(file, preload);
    }
  } catch (...) {
    // The base part's destructor deletes a "StM2" file; the archive owns
    // the file once it opened.
    if (archive_)
      delete std::exchange(archive_, nullptr);
    else if (file_ != file)
      delete file;
    // A constructor that throws does not get its own class's destructor run, so the sprites and
    // items made so far have to be freed here.
    releaseAllItems();
    throw;
  }
  // Attaching comes last, so a parent is not given an animation that failed to open.
  if (parent) setParent(parent);
}

void qAnimStream2::openQsa(qInputFile* file, bool preload) {
  // The magic check has consumed four bytes, and the archive reader needs the file from its start.
  if (!file->seek(0, qFile::seekStart)) badControl(__LINE__);
  archive_ = new qSuitCase(file);  // takes the file over once it opened
  if (archive_->getCount() < 1 || archive_->getType(0) != qSuitCase::qsaData)
    throw qShellError("Invalid QSA entry 0", 0, kSource, __LINE__, false);
  archive_->setAlphaCaching(0);

  // Ends up one past the last entry of a usable type, so that items_ can be indexed by archive
  // entry number. With a bitmap at 1, something else at 2, a sound at 3 and nothing usable after
  // that, it is 4, and slot 2 becomes ikNone. Slot 0 belongs to the control data and is not used
  // for an item.
  int referenced = 0;
  for (int i = 1; i < archive_->getCount(); ++i) {
    qSuitCase::objType type = archive_->getType(i);
    if (type == qSuitCase::bitmap || type == qSuitCase::sound || type == qSuitCase::data20 ||
        type == qSuitCase::speexSound || type == qSuitCase::vorbisSound)
      referenced = i + 1;
  }
  items_.resize(size_t(referenced));
  for (int i = 1; i < referenced; ++i) {
    qSuitCase::objType type = archive_->getType(i);
    items_[size_t(i)].kind = type == qSuitCase::bitmap   ? ikPicture
                             : type == qSuitCase::data20 ? ikXForm
                             : (type == qSuitCase::sound || type == qSuitCase::speexSound ||
                                type == qSuitCase::vorbisSound)
                                 ? ikSound
                                 : ikNone;
  }

  std::unique_ptr<qIMemFile> control(archive_->loadBlob(0));
  if (!control) badControl(__LINE__);
  readControl(*control);

  loopStart_ = frameAt(0);
  // Must be set before preLoadData, which refuses to work without it. From here on guarded records
  // a load error in loadError_ instead of passing it on, which is why preLoadData reports failure
  // through its result.
  qsa_ = true;
  if (preload && !preLoadData()) throw qShellError("Bad QSA data!", 0, kSource, __LINE__, false);
  // Preloading moves current_ from frame to frame, so it is set to the first frame again. That
  // frame is then shown without sound or callback, as playback has not started.
  current_ = frameAt(0);
  if (current_) {
    qsaPreLoadFrame(true, false);
    qsaUpdateSprites(true, false);
  }
  setVisible(true);
}

// The fields are read strictly in file order, and each read moves the shared position, so no read
// or skip can be moved or dropped without misreading all that follows.
void qAnimStream2::readControl(qDataInput& in) {
  skip(in, 8);  // the length word and a word not used
  uint16_t objectCount = uint16_t(word(in));
  qsaBlock* b = qsa();
  b->width = uint16_t(word(in));
  b->height = uint16_t(word(in));
  frameTime_ = longWord(in);
  skip(in, 8);
  flags_ = longWord(in);
  uint16_t frameCount = uint16_t(word(in));
  // The clock divides by the frame time; a layer's size and each object's
  // priority (its number) are shorts.
  if (frameTime_ == 0 || b->width > 0x7FFF || b->height > 0x7FFF || objectCount > 0x7FFF) badControl(__LINE__);
  // Passes over a table with four bytes for each frame.
  skip(in, 4 * long(frameCount));

  for (uint16_t i = 0; i < objectCount; ++i) {
    objSprites_.push_back(new qSprite(getId(), nullptr));
    objSprites_.back()->setPriority(short(i + 1));
    objSprites_.back()->setParent(this);
  }
  setBounds(qRect<short>(0, 0, short(b->width), short(b->height)));
  baseSprite_ = new qSprite(getId(), nullptr);
  baseSprite_->setParent(this);

  // Sized once and not resized later: current_, loopStart_ and the block's frame pointers point
  // into this vector.
  frames_.resize(frameCount);
  for (uint16_t i = 0; i < frameCount; ++i) {
    qsaFrame& f = frames_[i];
    f.index = i;
    for (int16_t& w : f.w) w = word(in);
    f.flags = uint16_t(f.w[0]);
    if (f.isCommand()) {
      // The comma operator evaluates from left to right, which keeps these reads in file order.
      f.verb = word(in), f.a = word(in), f.b = word(in), f.verb2 = word(in), f.a2 = word(in);
      if (in.readBytes(f.extra, 2) != 2) badControl(__LINE__);
      // The frame-time table has 16 entries: an index outside it is refused.
      if ((f.verb == 56 && (f.a < 0 || f.a > 15)) || (f.verb2 == 56 && (f.a2 < 0 || f.a2 > 15)))
        badControl(__LINE__);
    } else {
      f.objectCount = uint16_t(word(in));
      // Entry i is for object sprite i: no more entries than sprites.
      if (f.objectCount > objectCount) badControl(__LINE__);
      // The objects of all frames share one vector. A frame keeps an index and not a pointer,
      // because the vector still grows here: after frames with 5 objects in total, a frame with 3
      // gets firstObject 5 and owns entries 5 to 7.
      f.firstObject = uint32_t(objects_.size());
      for (uint16_t k = 0; k < f.objectCount; ++k) {
        int16_t entry = word(in), x = word(in), y = word(in);
        objects_.push_back({entry, x, y});
      }
    }
    // A nonzero count is followed by one byte more than it says: 10 means that 11 bytes are
    // skipped, while 0 means that nothing follows.
    uint16_t trailing = uint16_t(word(in));
    if (trailing) skip(in, long(trailing) + 1);
  }
  frameCount_ = frameCount;
}

qAnimStream2::~qAnimStream2() {
  // Sounds are stopped before releaseAllItems gives up the references held on them.
  if (qApp::sound) stopAllSounds();
  releaseAllItems();
  delete archive_;
}

void qAnimStream2::releaseAllItems() {
  for (refItem& it : items_) releaseItem(it);
  items_.clear();
  for (qSprite* sprite : objSprites_) delete sprite;
  objSprites_.clear();
  delete std::exchange(baseSprite_, nullptr);
}

qAnimStream2::qsaBlock* qAnimStream2::qsa() const { return static_cast<qsaBlock*>(getExtension(itAnimStream2)); }

// Lookup and check in one. Entry numbers come from the file, so 0, negative numbers, numbers past
// the end and entries of another kind all give null, and callers need no range test of their own.
qAnimStream2::refItem* qAnimStream2::item(int entry, itemKind kind) {
  if (entry <= 0 || entry >= int(items_.size())) return nullptr;
  refItem& it = items_[size_t(entry)];
  return it.kind == kind ? &it : nullptr;
}

// Empties the slot but leaves its kind, so the item can be loaded again later. Clearing formLoaded
// is part of that, since otherwise the transform would count as loaded while form is null.
void qAnimStream2::releaseItem(refItem& it) {
  if (it.sound) std::exchange(it.sound, nullptr)->release();
  if (it.picture) std::exchange(it.picture, nullptr)->release();
  for (variant& v : it.variants)
    if (v.bitmap) v.bitmap->release();
  it.variants.clear();
  if (it.form) qMemory::freeA(std::exchange(it.form, nullptr));
  it.formLoaded = false;
}

// ---------------------------------------------------------------- frame graph

qsaFrame* qAnimStream2::qsaResolveSplit(qsaFrame* f) {
  // The loop start is returned as it is, so going back to it does not make a new choice among its
  // alternatives.
  if (!f || f == loopStart_) return f;
  qsaFrame* chosen = f;
  // The chain of alternatives is the file's: walk it at most once round.
  int steps = int(frames_.size());
  // Mode 0 picks at random in one pass without knowing the group's size: alternative k replaces
  // the earlier choice with a chance of 1 in k. For three this is 1, then 1/2, then 1/3, which
  // leaves each with 1/3. An fNotRandom frame still counts in k but is passed over, and f remains
  // the answer if nothing else is picked.
  if (splitMode_ == 0) {
    uint32_t k = 1;
    for (qsaFrame* g = f; g && steps-- > 0; g = frameAt(g->nextAlt()), ++k)
      if (uint32_t(qRandom::nextValue(0)) % k == 0 && !(g->flags & qsaFrame::fNotRandom)) chosen = g;
    return chosen;
  }
  // In the other mode the first marked frame from f onwards wins. Without a mark, f itself is
  // used.
  for (qsaFrame* g = f; g && steps-- > 0; g = frameAt(g->nextAlt()))
    if (g->flags & qsaFrame::fChosen) return g;
  return f;
}

qsaFrame* qAnimStream2::qsaNextOf(qsaFrame* f) {
  qsaFrame* next = f ? frameAt(f->next()) : nullptr;
  if (!next) return nullptr;
  // The split is resolved before the loop flags are read, so that the flags of the alternative
  // really taken decide the loop start. Changing loopStart_ is a side effect that a mere search
  // has to undo, as setCurSplit does.
  if (next->nextAlt() != -1) next = qsaResolveSplit(next);
  if (next->flags & qsaFrame::fLoopStart)
    loopStart_ = next;
  else if (next->flags & qsaFrame::fLoopStartZero)
    loopStart_ = frameAt(0);
  return next;
}

qsaFrame* qAnimStream2::qsaGetNextFrame(qsaFrame* f, bool skipCommands) {
  if (state_ != running) return nullptr;
  qsaFrame* next = qsaNextOf(f);
  if (!skipCommands) return next;
  // After a command, the end of the chain leads back to the loop start. A data frame without a
  // successor goes through qsaNextOf directly, gets null and so ends the playback.
  if (!next) next = qsaResolveSplit(loopStart_);
  if (next == f) return nullptr;
  // A command frame follows: the caller runs it next (within its bound).
  return next;
}

// Moves current_ to the next data frame, running the commands in between. The result is false just
// when the command limit stopped the playback; at the normal end it is true with current_ null, so
// callers must test both.
bool qAnimStream2::stepToNextFrame() {
  current_ = qsaNextOf(current_);
  // A loop of data frames and commands is valid however long it plays: only
  // commands without a data frame among them can run for ever.
  int budget = kMaxCommandsBetweenFrames;
  while (state_ == running && current_ && current_->isCommand()) {
    if (--budget < 0) {
      qApp::qTrace(0, "QSA playback stopped: command frames without end");
      current_ = nullptr;
      qsaDone(true);
      return false;
    }
    // True from qsaExecCmd means that the command has already moved current_. Advancing as well
    // would skip the target of the jump.
    if (!qsaExecCmd(current_->verb, current_->a, current_->b, false)) current_ = qsaGetNextFrame(current_, true);
  }
  return true;
}

// Clears the mark in the whole group before setting it on one frame, so that a group has a single
// marked frame. For A, B, C with B chosen, the walk goes back to A, clears all three and marks B.
// The step limits end the walks even if the file's links form a ring.
void qAnimStream2::markGroupChosen(qsaFrame& chosen) {
  // Back to the first alternative, then along the group.
  qsaFrame* first = &chosen;
  int steps = int(frames_.size());
  while (frameAt(first->prevAlt()) && steps-- > 0) first = frameAt(first->prevAlt());
  steps = int(frames_.size());
  for (qsaFrame* g = first; g && steps-- > 0; g = frameAt(g->nextAlt())) g->flags &= uint16_t(~qsaFrame::fChosen);
  chosen.flags |= qsaFrame::fChosen;
}

// Returns true if the command moved current_, and false if playback should follow the normal link.
// With secondary set, it is running the second verb of the same frame, and current_ is still that
// frame.
bool qAnimStream2::qsaExecCmd(int verb, int a, int b, bool secondary) {
  // A condition that holds runs the secondary command; inside a secondary
  // command it goes on, so that conditions cannot nest without end.
  auto onCondition = [&](bool holds) {
    return holds && !secondary && qsaExecCmd(current_->verb2, current_->a2, -1, true);
  };
  auto compare = [](int op, int left, int right) {
    return op == 0 ? left > right : op == 1 ? left < right : op == 2 ? left == right : false;
  };
  switch (verb) {
    case 0:
    case 57:
      return false;
    // Verb 1 draws a number and tests it, and verb 2 tests the same number again. With a draw of
    // 4200, verb 1 with a = 1 and b = 3000 fails, and a following verb 2 with a = 1 and b = 6000
    // holds. The test for equality (a = 2) is refused for both.
    case 1:
      randomValue_ = int16_t(qRandom::nextValue(10000));
      [[fallthrough]];
    case 2:
      return onCondition(compare(a, randomValue_, b) && a != 2);
    case 3: {
      // The first arrival sets up the repeat and makes this command the loop start, so a jump to
      // the loop start comes back here. With a = 2, the counter goes to 1, then 0, and playback
      // continues past the command both times; the third arrival makes it -1, which ends the
      // repeat and runs the secondary command.
      if (repeatFrame_ != current_) {
        savedLoopStart_ = loopStart_;
        loopStart_ = current_;
        repeatFrame_ = current_;
        repeatCounter_ = int16_t(a);
      }
      if (--repeatCounter_ >= 0) return false;
      repeatFrame_ = nullptr;
      bool jumped = !secondary && qsaExecCmd(current_->verb2, current_->a2, -1, true);
      loopStart_ = savedLoopStart_;
      savedLoopStart_ = nullptr;
      return jumped;
    }
    case 4:
    case 5:
    case 6:
    case 7: {
      int counter = counters_[verb - 4];
      // A b of 0 or more is a plain number, and -1 to -4 name counters 0 to 3. Lower values become
      // the number -1 - b. So 7 means 7, -2 means counters_[1] and -6 means 5.
      int operand = b >= 0 ? b : b >= -4 ? counters_[-1 - b] : -1 - b;
      return onCondition(compare(a, counter, operand));
    }
    // The jump does not go through qsaNextOf, so the target's alternatives and loop flags are not
    // looked at. A number that is no valid frame is ignored.
    case 50:
      if (!qsaValidFrame(a)) return false;
      current_ = frameAt(a);
      return true;
    // Marks the target within its split group, which takes effect when that split is next resolved
    // with splitMode_ at 1.
    case 54: {
      qsaFrame* target = frameAt(a);
      if (target && !(target->flags & qsaFrame::fNotRandom) && target->inSplitGroup()) markGroupChosen(*target);
      return false;
    }
    case 55:
      if (a == 0 || a == 1) splitMode_ = int16_t(a);
      return false;
    // Goes through setFrameTime and not the field, because the clock has to be shifted to match
    // the new length.
    case 56:
      // Indexes outside the table were refused when the file was read.
      setFrameTime(kFrameTimes[std::clamp(a, 0, 15)]);
      return false;
    case 59:
      if (!loopStart_) return false;
      current_ = loopStart_;
      return true;
    // The verbs come in threes for counters 0 to 2: add one, subtract one, set to a. Verb 64 gives
    // counter 1 and operation 1, so it subtracts. The unsigned arithmetic makes 32767 plus one
    // come out as -32768.
    case 60: case 61: case 62: case 63: case 64: case 65: case 66: case 67: case 68: {
      int16_t& counter = counters_[(verb - 60) / 3];
      int op = (verb - 60) % 3;
      counter = op == 0 ? int16_t(uint16_t(counter) + 1) : op == 1 ? int16_t(uint16_t(counter) - 1) : int16_t(a);
      return false;
    }
    default:
      qApp::qTrace(0, "QSA playback skipping unsupported command verb %d", verb);
      return false;
  }
}

// ---------------------------------------------------------------- pictures and sounds

int qAnimStream2::scaled(int value) const { return int(int64_t(value) * getScaleFactor() / 100); }

// A factor of -100, held as the unsigned short 65436, means native size turned left to right. Code
// that uses the factor as a percentage must handle this case first.
bool qAnimStream2::mirrored() const { return getScaleFactor() == uint16_t(-100); }

// Returns the picture in the current scale, loading or remaking it if needed. The item keeps the
// reference, so the caller must not release the result. Null covers a wrong entry, a failed load
// and a size that cannot be made.
qBitmap* qAnimStream2::getBaseBmap(int entry) {
  refItem* it = item(entry, ikPicture);
  if (!it) return nullptr;
  uint16_t factor = getScaleFactor();
  animPlayParms::scaleQuality quality = getScaleQuality();
  // Quality does not matter at 100 percent, and a picture already made with sqArea serves any
  // requested quality. qsaFinished relies on the second rule to keep its final pictures.
  if (it->picture && it->scale == factor &&
      (factor == 100 || it->quality == quality || it->quality == animPlayParms::sqArea))
    return it->picture;
  // A picture made for other parameters is made again.
  if (it->picture) std::exchange(it->picture, nullptr)->release();
  qBitmap* loaded = archive_->loadBitmap(entry, false);
  if (!loaded || factor == 100) {
    it->picture = loaded;
  } else if (factor == uint16_t(-100)) {
    it->picture = mirrorOf(*loaded);
    loaded->release();
  } else {
    // Division rounds down: 33 pixels at 50 percent give 16. A side that comes out as 0 or does
    // not fit a short leaves no picture.
    uint32_t w = uint32_t(loaded->getSize().width()) * factor / 100;
    uint32_t h = uint32_t(loaded->getSize().height()) * factor / 100;
    if (factor > 100 && quality == animPlayParms::sqArea) quality = animPlayParms::sqTriangle;
    if (w > 0 && h > 0 && w <= 0x7FFF && h <= 0x7FFF)
      it->picture = qBitmap::create(*loaded, qRect<short>(0, 0, short(w), short(h)), unsigned(quality));
    loaded->release();
  }
  it->scale = factor;
  // Stores the quality that was asked for, not the sqTriangle that may have replaced it, so that
  // the next call finds a match.
  it->quality = getScaleQuality();
  return it->picture;
}

qBitmap* qAnimStream2::getReferencedBmap(int entry, qsaFrame& frame, int objectIndex) {
  refItem* it = item(entry, ikPicture);
  if (!it) return nullptr;
  it->inUse = true;
  qsaObject* objects = objectsOf(frame);
  std::vector<uint16_t> transforms;
  // The transforms for a picture are the entries that directly follow it in the frame. For picture
  // 7, transform 12, transform 13, picture 8, the first picture gets {12, 13} and the last gets
  // none.
  for (int k = objectIndex + 1; k < frame.objectCount && item(objects[k].entry, ikXForm); ++k)
    transforms.push_back(uint16_t(objects[k].entry));
  if (transforms.empty()) return getBaseBmap(entry);

  // Variants are matched by the full list in its order, because the transforms are applied one
  // after another and a different order can give a different picture.
  for (variant& v : it->variants)
    if (v.transforms == transforms) {
      v.inUse = true;
      return v.bitmap;
    }
  qBitmap* base = getBaseBmap(entry);
  // The transforms change pixels in place, so they work on a copy and leave the base picture
  // usable for other variants.
  qBitmap* copy = base ? qBitmap::create(*base, true) : nullptr;
  if (!copy) return nullptr;
  for (uint16_t t : transforms) {
    if (t == xlatFrom_ && item(xlatTo_, ikXForm)) t = xlatTo_;
    // Cannot be null: the numbers collected above passed the same check, and xlatTo_ is used just
    // when it passes too.
    refItem* form = item(t, ikXForm);
    if (!form->formLoaded) {
      // Set before loading, so a transform that turns out to be unusable is not read from the
      // archive again on every use.
      form->formLoaded = true;
      std::unique_ptr<qIMemFile> blob(archive_->loadBlob(t));
      if (blob) form->form = loadXForm(*blob);
    }
    form->inUse = true;
    if (form->form && std::memcmp(form->form->tag, "tXfT", 4) == 0) qBitmap::doXForm(copy, form->form);
  }
  it->variants.insert(it->variants.begin(), variant{copy, true, transforms});
  // Without preloading, the untransformed picture is not kept for nothing.
  bool namedLater = false;
  // If a later object in this frame names the same picture, dropping it now would mean loading it
  // again at once.
  for (int k = objectIndex + 1; k < frame.objectCount; ++k) namedLater = namedLater || objects[k].entry == entry;
  if (!preloaded_ && !namedLater) std::exchange(it->picture, nullptr)->release();
  return copy;
}

// A damaged archive item raises from the archive reader: the animation has
// failed, and the playback step that notices it finishes it.
template <class Load>
void qAnimStream2::guarded(Load load) {
  try {
    load();
  } catch (qError const&) {
    if (!qsa_) throw;  // while opening, the constructor raises it
    state_ = failed;
    loadError_ = true;
  }
}

bool qAnimStream2::finishIfLoadFailed() {
  if (!loadError_) return false;
  // Cleared before finishing, so one failure ends the playback once.
  loadError_ = false;
  qsaDone(true);
  return true;
}

void qAnimStream2::qsaPreLoadFrame(bool full, bool force) {
  guarded([&] { preLoad(full, force); });
}

// With full set, the frame's objects are loaded as well as its base picture and sound. With force
// set, loading happens even if the frame counts as loaded, and nothing is purged.
void qAnimStream2::preLoad(bool full, bool force) {
  qsaFrame* f = current_;
  qsaBlock* b = qsa();
  if ((preloaded_ && !force) || !f || f->isCommand() || (!force && f == b->lastPreloaded)) return;
  if (full && !force) {
    b->lastPreloaded = f;
    // All marks are cleared, the loading below sets them again for what this frame uses, and
    // purgeUnused then drops the rest. A forced load leaves the marks alone because it gathers the
    // items of several frames.
    for (refItem& it : items_) {
      it.inUse = false;
      for (variant& v : it.variants) v.inUse = false;
    }
  }
  if (full) {
    qsaObject* objects = objectsOf(*f);
    for (int i = 0; i < f->objectCount; ++i)
      if (item(objects[i].entry, ikPicture)) getReferencedBmap(objects[i].entry, *f, i);
  }
  if (refItem* picture = item(f->baseEntry(), ikPicture)) {
    getBaseBmap(f->baseEntry());
    picture->inUse = true;
  }
  if (refItem* sound = item(f->soundEntry(), ikSound)) {
    if (!sound->sound) sound->sound = archive_->loadSound(f->soundEntry(), false);
    sound->inUse = true;
  }
  if (full && !force) purgeUnused();
}

void qAnimStream2::purgeUnused() {
  for (refItem& it : items_) {
    if (it.inUse) {
      // The item is in use, but perhaps not in all its variants. Releasing inside the predicate
      // works because erase_if calls it exactly once per element.
      std::erase_if(it.variants, [](variant const& v) {
        if (!v.inUse && v.bitmap) v.bitmap->release();
        return !v.inUse;
      });
      continue;
    }
    // Long sounds stay: loading them again would cost more than keeping them.
    if (it.kind == ikSound && it.sound && it.sound->getDuration() >= 2000) continue;
    releaseItem(it);
  }
}

void qAnimStream2::qsaUpdateSprites(bool full, bool notify) {
  guarded([&] { updateSprites(full, notify); });
}

void qAnimStream2::updateSprites(bool full, bool notify) {
  qsaFrame* f = current_;
  if (!f || f->isCommand()) return;
  qsaBlock* b = qsa();
  b->beingShown = f;
  // A frame without a base picture leaves the previous one on screen, and baseItem_ keeps that
  // one's number.
  if (f->baseEntry() > 0) {
    if (qBitmap* picture = getBaseBmap(f->baseEntry())) {
      baseSprite_->setBitmap(picture);
      baseSprite_->setVisible(true);
    }
    baseItem_ = f->baseEntry();
  }
  if (full) {
    b->lastShownFull = f;
    qsaObject* objects = objectsOf(*f);
    // Runs over all object sprites and not just the frame's objects, so sprites left from a fuller
    // frame are hidden. An entry that is a transform also leaves its sprite hidden, since it
    // belongs to the picture before it.
    for (size_t i = 0; i < objSprites_.size(); ++i) {
      qSprite* sprite = objSprites_[i];
      qBitmap* picture = nullptr;
      if (i < f->objectCount && item(objects[i].entry, ikPicture))
        picture = getReferencedBmap(objects[i].entry, *f, int(i));
      if (!picture) {
        sprite->setBitmap(nullptr);
        if (sprite->isTransformed()) sprite->setScaleRotation({1.0, 1.0}, 0.0);
        sprite->setVisible(false);
        continue;
      }
      qsaObject const& o = objects[i];
      sprite->setBitmap(picture);
      // Mirroring turns the distance from the left edge into one from the right: in a width of
      // 640, a picture 100 wide at x = 20 goes to 520.
      if (mirrored())
        sprite->setPosition({short(b->width - picture->getSize().width() - o.x), o.y});
      else if (getScaleFactor() != 100)
        sprite->setPosition({short(scaled(o.x)), short(scaled(o.y))});
      else
        sprite->setPosition({o.x, o.y});
      sprite->setVisible(true);
    }
  }
  if (!notify) return;
  refItem* sound = item(f->soundEntry(), ikSound);
  if (sound && sound->sound && isSoundEnabled()) playSound(sound->sound, f == loopStart_, qsaStarted_);
  // Called after the sprites are in place, so the callback sees the new frame. Its last argument
  // is false for frames passed while catching up.
  if (b->callback) b->callback(this, f->column(), f->row(), full);
}

// ---------------------------------------------------------------- playback

void qAnimStream2::qsaDoFrame() {
  if (finishIfLoadFailed()) return;
  // The previous step ran off the end of the chain. Ending here and not there gives the last frame
  // its full time on screen.
  if (!current_) {
    qsaDone(false);
    return;
  }
  if (state_ == running) qsaUpdateSprites(true, true);
  // With 1 played and 3 due, the frame above is shown in full, then the loop steps, shows the
  // following frame with base picture and sound alone, and steps again. Skipping the object
  // pictures is what lets a late playback catch up.
  while (framesPlayed_ < framesDue_) {
    if (!stepToNextFrame()) return;
    ++framesPlayed_;
    if (!current_) break;
    if (framesPlayed_ < framesDue_) {
      qsaPreLoadFrame(false, false);
      qsaUpdateSprites(false, true);
    }
  }
  qsaPreLoadFrame(true, false);
  finishIfLoadFailed();
}

void qAnimStream2::resetLoops() {
  loopStart_ = frameAt(0);
  savedLoopStart_ = repeatFrame_ = nullptr;
  // Marked alternatives are followed until verb 55 or setPlayMode changes the mode.
  splitMode_ = 1;
  state_ = running;
}

void qAnimStream2::start() {
  if (!qsa_) return qAnimStream::start();
  if (state_ == running || state_ == failed) return;
  state_ = stopped;
  // A finished playback left no current frame, so it begins again at frame 0. Otherwise start goes
  // on from the frame that current_ holds.
  if (!current_) {
    current_ = frameAt(0);
    qsaPreLoadFrame(true, false);
    if (!current_ || loadError_) {
      loadError_ = false;
      qsaDone(true);
      return;
    }
  }
  resetLoops();
  // These two values make the current frame due at once, as number 0.
  framesPlayed_ = -1;
  framesDue_ = 0;
  clock_ = now();
  qsaDoFrame();
  dropSelfReference();
}

void qAnimStream2::run() {
  if (!qsa_) return qAnimStream::run();
  use();
  start();
  if (keepRunning(state_ == running)) resume();
}

void qAnimStream2::pause() {
  if (!qsa_) return qAnimStream::pause();
  if (state_ != running) return;
  delete std::exchange(idle_, nullptr);
  // While paused, clock_ holds the negated elapsed time. Started at 1000 and paused at 1250 it is
  // -250 modulo 2^32; resuming at 5000 makes it 4750, so 250 ms have still passed and the pause is
  // not counted.
  clock_ -= now();
  state_ = paused;
}

void qAnimStream2::resume() {
  if (!qsa_) return qAnimStream::resume();
  if (state_ != paused) return;
  clock_ += now();
  if (selfRunning_ && !idle_) idle_ = new astr2Idle(this);
  state_ = running;
}

void qAnimStream2::stop() {
  if (!qsa_) return qAnimStream::stop();
  if (state_ == running) pause();
  qsaFinished(false, false);
}

bool qAnimStream2::frameAdvance(seqCtl code) {
  if (!qsa_) return qAnimStream::frameAdvance(code);
  if (finishIfLoadFailed()) return false;
  if (state_ != running) return false;
  // One more frame is declared due whatever the clock says, which lets a caller step at its own
  // pace.
  if (code == advanceOne)
    framesDue_ = framesPlayed_ + 1;
  else if (code == advanceToClock)
    framesDue_ = int32_t(std::min<uint32_t>((now() - clock_) / frameTime_, INT32_MAX));
  else
    return false;
  if (framesDue_ > framesPlayed_) qsaDoFrame();
  return state_ == running;
}

// Shows the current frame as frame number n, due now: the frames played
// count it as played and the next frame comes one frame time later, as
// after start (which is the case n = 0).
void qAnimStream2::showFrameNow(int n) {
  framesPlayed_ = n - 1;
  framesDue_ = n;
  if (current_ && state_ == running) {
    // For n = 3, a frame time of 100 and now at 5000, the clock is set to 4700, so frame 4 falls
    // due at 5100.
    clock_ = now() - frameTime_ * uint32_t(n);
    qsaDoFrame();
  }
}

bool qAnimStream2::seekFrame(int frame) {
  if (!qsa_) return qAnimStream::seekFrame(frame);
  if (state_ == failed) return false;
  // The commands and splits on the way decide which frame is number n, so it is found by playing
  // silently from the beginning. resetLoops also sets the running state, without which no commands
  // would be executed.
  resetLoops();
  framesPlayed_ = 0;
  current_ = frameAt(0);
  while (current_ && framesPlayed_ < frame) {
    if (!stepToNextFrame()) return false;
    ++framesPlayed_;
  }
  qsaPreLoadFrame(true, false);
  // Taken before showFrameNow, which steps current_ onwards and may leave it null after the last
  // frame.
  bool reached = current_ != nullptr;
  showFrameNow(frame);
  return reached && state_ != failed;
}

int qAnimStream2::setFrameTime(int milliseconds) {
  if (!qsa_) return qAnimStream::setFrameTime(milliseconds);
  int old = int(frameTime_);
  if (milliseconds < 1) return old;
  frameTime_ = uint32_t(milliseconds);
  // The clock is moved so that the frames already played also match the new length. With 10 played
  // and a new time of 50, it starts 500 ms ago and the due number is still 10. The paused form
  // stores the same span negated, as pause does.
  uint32_t played = frameTime_ * uint32_t(framesPlayed_);
  if (state_ == running) clock_ = now() - played;
  if (state_ == paused) clock_ = 0u - played;
  return old;
}

int qAnimStream2::getCurFrame() const { return qsa_ ? framesPlayed_ : qAnimStream::getCurFrame(); }

int qAnimStream2::getFrameCount() const { return int(frameCount_); }

void qAnimStream2::qsaFinished(bool failedPlay, bool notify) {
  stopAllSounds();
  delete std::exchange(idle_, nullptr);
  void* id = reinterpret_cast<void*>(uintptr_t(getId()));
  if (failedPlay) {
    state_ = failed;
    if (notify) qEvent::postEvent(new qSysEvent(qSysEvent::animationFailed, id));
  } else {
    qsaBlock* b = qsa();
    // Frames passed while catching up did not update the object sprites, so the last picture can
    // be a mixture of two frames. Scaled pictures of another quality are redrawn as well.
    if (b->lastShownFull != b->beingShown ||
        (getScaleFactor() != 100 && getScaleQuality() != animPlayParms::sqArea)) {
      // The frame being shown gets its objects, drawn at the plain quality.
      b->lastShownFull = b->beingShown;
      animPlayParms::scaleQuality quality = getScaleQuality();
      setScaleQuality(animPlayParms::sqArea);
      // Written directly, because setScaleQuality would call parmsChanged and redraw the pictures
      // just made.
      block()->parms.quality = quality;
    }
    state_ = stopped;
    if (notify) qEvent::postEvent(new qSysEvent(qSysEvent::animationEnded, id));
  }
  dropSelfReference();
}

// ---------------------------------------------------------------- grid positions and splits

void qAnimStream2::getXYFrame(int& x, int& y, int which) const {
  qsaBlock* b = qsa();
  // Selector 0 asks for the frame last shown in full and 1 for the one last preloaded. Any other
  // value, or no such frame yet, gives -1 for both coordinates.
  qsaFrame const* f = !qsa_ ? nullptr : which == 0 ? b->lastShownFull : which == 1 ? b->lastPreloaded : nullptr;
  x = f ? f->column() : -1;
  y = f ? f->row() : -1;
}

bool qAnimStream2::setXYFrame(unsigned short x, unsigned short y) {
  if (!qsa_) return false;
  qsaBlock* b = qsa();
  auto at = [&](qsaFrame const* f) { return f && f->column() == int(x) && f->row() == int(y); };
  if (at(b->lastShownFull)) return true;
  // The wanted frame is already loaded and waiting, so it is shown early as the next frame without
  // searching the graph.
  if (at(b->lastPreloaded)) {
    showFrameNow(framesPlayed_ + 1);
    return state_ != failed;
  }
  qsaFrame* f = frameAt(0);
  int column = 0, row = 0, count = 0;
  // Each frame is passed at most once: the walk cannot go round a cycle.
  for (int steps = int(frames_.size()); f && (column < x || row < y) && steps-- > 0;) {
    int chainSteps = int(frames_.size());
    // Among the alternatives, the last one in chain order whose row does not exceed y is taken. It
    // is marked as well, so that later playback follows the same branch.
    for (qsaFrame* alt = frameAt(f->nextAlt()); alt && chainSteps-- > 0; alt = frameAt(alt->nextAlt()))
      if (alt->row() <= int(y)) {
        markGroupChosen(*alt);
        f = alt;
        row = alt->row();
      }
    f = frameAt(f->next());
    if (!f) break;
    column = f->column();
    if (column > int(x)) return false;
    // Commands do not count as frames, so count matches what framesPlayed_ would be after playing
    // to this point.
    if (!f->isCommand()) ++count;
  }
  if (!f || column != int(x) || row != int(y)) return state_ != failed;
  resetLoops();
  current_ = f;
  qsaPreLoadFrame(true, false);
  showFrameNow(count);
  return state_ != failed;
}

// Marks alternative k of the n-th split group met on the way from frame 0, both counted from 1.
// The way there follows the current split mode.
bool qAnimStream2::setCurSplit(int n, int k) {
  if (!qsa_ || n < 1 || k < 1) return false;
  state saved = state_;
  qsaFrame* savedLoopStart = loopStart_;
  // The search borrows the playback functions, which return nothing unless the state is running
  // and which move loopStart_. Both are restored afterwards, so a playback in progress is not
  // disturbed.
  state_ = running;
  qsaFrame* first = frameAt(0);
  qsaFrame* f = first;
  int found = 0;
  for (int steps = int(frames_.size()) + 1; f && steps-- > 0;) {
    if (f->inSplitGroup() && ++found == n) break;
    f = qsaGetNextFrame(f, true);
    if (f == first) f = nullptr;
  }
  state_ = saved;
  loopStart_ = savedLoopStart;
  if (!f || found != n) return false;
  int steps = int(frames_.size());
  while (frameAt(f->prevAlt()) && steps-- > 0) f = frameAt(f->prevAlt());
  // The first alternative is number 1, so k = 3 follows two links. Running out of alternatives
  // makes the call fail without changing a mark.
  for (int i = 1; i < k && f; ++i) f = frameAt(f->nextAlt());
  if (!f) return false;
  markGroupChosen(*f);
  return true;
}

// ---------------------------------------------------------------- parameters

void qAnimStream2::setPlayMode(qsaPlayMode mode) { splitMode_ = mode == playMarked ? 1 : 0; }

void qAnimStream2::setUpdateCallback(updateCallback callback) {
  if (qsa_) qsa()->callback = callback;
}

// Changes the stored positions and not the sprites, so the shift becomes visible when
// updateSprites next places them.
void qAnimStream2::moveAllObjects(short dx, short dy) {
  for (qsaObject& o : objects_) {
    o.x = int16_t(uint16_t(o.x) + uint16_t(dx));
    o.y = int16_t(uint16_t(o.y) + uint16_t(dy));
  }
}

qSprite* qAnimStream2::getObjectSprite(int index) const {
  return index >= 0 && index < int(objSprites_.size()) ? objSprites_[size_t(index)] : nullptr;
}

int qAnimStream2::getAnimObjNum(qSprite const* sprite) const {
  if (!qsa_ || !sprite) return 0;
  if (sprite == baseSprite_) return baseItem_;
  qBitmap const* shown = const_cast<qSprite*>(sprite)->getBitmap();
  if (!shown) return 0;
  // A sprite is traced back to its entry by comparing bitmap pointers, including the transformed
  // variants. Since entry 0 is the control data, 0 can stand for "no object".
  for (size_t e = 0; e < items_.size(); ++e) {
    refItem const& it = items_[e];
    if (it.picture == shown) return int(e);
    for (variant const& v : it.variants)
      if (v.bitmap == shown) return int(e);
  }
  return 0;
}

bool qAnimStream2::isEntryLoaded(int entry) const {
  if (entry <= 0 || entry >= int(items_.size())) return false;
  refItem const& it = items_[size_t(entry)];
  return it.picture || it.sound || it.form || !it.variants.empty();
}

bool qAnimStream2::preLoadData() {
  if (!qsa_) return false;
  // Set before the loading, because getReferencedBmap keeps the untransformed pictures when it is
  // on. Afterwards unforced calls of preLoad return at once and purge nothing.
  preloaded_ = true;
  for (qsaFrame& f : frames_)
    if (!f.isCommand() && (f.flags & qsaFrame::fPreload) && !loadError_) {
      // preLoad works on current_, so this loop leaves it at the last frame loaded and callers
      // have to set or restore it.
      current_ = &f;
      qsaPreLoadFrame(true, true);
    }
  if (!loadError_) return true;
  loadError_ = false;
  state_ = failed;
  return false;
}

void qAnimStream2::setPlayParms(animPlayParms const& parms) {
  if (!qsa_) return qAnimStream::setPlayParms(parms);
  if (!parms.soundsEnabled) stopAllSounds();
  block()->parms = parms;
  parmsChanged();
}

void qAnimStream2::setScaleQuality(animPlayParms::scaleQuality quality) {
  if (!qsa_) return qAnimStream::setScaleQuality(quality);
  block()->parms.quality = quality;
  parmsChanged();
}

void qAnimStream2::setScaleFactor(unsigned short percent) {
  if (!qsa_) return qAnimStream::setScaleFactor(percent);
  block()->parms.scaleFactor = percent;
  parmsChanged();
}

void qAnimStream2::setSoundEnabled(bool enabled) {
  qAnimStream::setSoundEnabled(enabled);
  if (!enabled) stopAllSounds();
}

void qAnimStream2::parmsChanged() {
  qsaBlock* b = qsa();
  bool native = getScaleFactor() == 100 || mirrored();
  // Native and mirrored pictures keep the file's size. Other factors scale it, capped at 0x7FFF
  // because the size is held in shorts.
  setSize(native ? qSize<short>(short(b->width), short(b->height))
                 : qSize<short>(short(std::min(scaled(b->width), 0x7FFF)), short(std::min(scaled(b->height), 0x7FFF))));
  // Transformed variants were made from pictures of the old parameters.
  for (refItem& it : items_) {
    // The base pictures need no such step: getBaseBmap compares their scale and quality and
    // remakes them on the next use.
    for (variant& v : it.variants) v.bitmap->release();
    it.variants.clear();
  }
  qsaFrame* saved = current_;
  if (preloaded_) preLoadData();
  // The frame on screen is made current for a moment so that it can be redrawn with the new
  // parameters, without repeating its sound or callback. The load is forced because the frame may
  // already count as preloaded.
  if ((current_ = b->lastShownFull)) {
    qsaPreLoadFrame(true, true);
    qsaUpdateSprites(true, false);
  }
  if (!preloaded_) {
    // The frame waiting to be shown was also prepared with the old parameters, so it is loaded
    // again to avoid a delay when it falls due.
    if (b->lastPreloaded && b->lastPreloaded != b->lastShownFull) {
      current_ = b->lastPreloaded;
      qsaPreLoadFrame(true, true);
    }
    // The base picture may come from another frame than the one redrawn above, so it is refreshed
    // by its own number.
    if (qBitmap* picture = getBaseBmap(baseItem_)) baseSprite_->setBitmap(picture);
  }
  current_ = saved;
}

}  // namespace qSh
