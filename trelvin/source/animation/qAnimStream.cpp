/*
 * Plays an animation from a file, drawing each frame as a set of sprites parented to the stream
 * and starting the frame's sound with it. Reading normally runs one frame ahead of showing:
 * readFrame fills buffer_ and pendingSound_, playBufFrame moves them to the sprites, and
 * frameAdvance picks the frame, usually from the elapsed time when an idle pass calls it. Records
 * are walked forwards from firstFramePos_, so going back means starting over from there. clock_
 * holds a start time during play but the time already played while paused. Ending play can delete
 * the stream, so its members must not be touched afterwards.
 */
#include "qAnimStream.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "qAlphaMap.h"
#include "qApp.h"
#include "qBitmap.h"
#include "qError.h"
#include "qEvent.h"
#include "qFile.h"
#include "qItemDecoders.h"
#include "qMemory.h"
#include "qPal8.h"
#include "qSound.h"
#include "qSprite.h"
#include "qSuitCase.h"
#include "sysIFace.h"

namespace qSh {

namespace {

constexpr char const* kSource = "source\\qAnimStream";

// These numbers are stored in the file with each image or sound, so they cannot be renumbered.
// loadFrameData and loadSound refuse a kind that is not listed here.
enum pixelKind : uint16_t { palette8 = 0, rgb555 = 1, jpeg = 13, argb32 = 24, bgr24 = 25 };
enum soundKind : uint16_t { wavSound = 3, speexSound = 22, vorbisSound = 23 };

uint16_t le16(uint8_t const* p) { return uint16_t(p[0] | p[1] << 8); }
// The upper half is widened before the shift, since shifting a promoted 16-bit value by 16 could
// overflow a signed int. Bytes 78 56 34 12 give 0x12345678.
uint32_t le32(uint8_t const* p) { return le16(p) | uint32_t(le16(p + 2)) << 16; }

bool readU32(qDataInput& in, uint32_t& value) {
  uint8_t bytes[4];
  if (in.readBytes(bytes, 4) != 4) return false;
  value = le32(bytes);
  return true;
}

uint32_t now() { return qApp::requireSys().getCurTime(); }

using memStream = std::unique_ptr<qIMemFile>;

// Frees a qMemory block unless handed on.
struct pixelBlock {
  // A size of 0 still asks for one byte, so a null data pointer means that memory ran out and not
  // that the picture is empty.
  explicit pixelBlock(std::size_t size) : data(static_cast<uint8_t*>(qMemory::malloc(size ? size : 1))) {}
  pixelBlock(pixelBlock const&) = delete;
  pixelBlock& operator=(pixelBlock const&) = delete;
  ~pixelBlock() { qMemory::free(data); }
  uint8_t* release() { return std::exchange(data, nullptr); }
  uint8_t* data;
};

// What the JPEG decoder writes into, row by row.
struct jpegTarget {
  uint8_t* pixels = nullptr;
  qPal8* palette = nullptr;
  uint32_t width = 0, height = 0, row = 0;
  int components = 0;
  ~jpegTarget() {
    qMemory::free(pixels);
    delete palette;
  }
};

// The size and component count are known only when the first row arrives, so that call allocates
// the picture and, for one component, its grey palette. Later rows that disagree in width or
// components, or that come after the last row, are ignored.
void jpegRow(uint8_t const* samples, void* context, uint32_t width, uint32_t height, int components) {
  auto& target = *static_cast<jpegTarget*>(context);
  if (!target.pixels) {
    target.width = width, target.height = height, target.components = components;
    std::size_t bytes = std::size_t(width) * height * (components == 1 ? 1 : 2);
    target.pixels = static_cast<uint8_t*>(qMemory::malloc(bytes ? bytes : 1));
    if (components == 1) {
      qColorSpec greys[256];
      for (uint32_t i = 0; i < 256; ++i) greys[i] = qColorSpec(0xFF000000u + i * 0x010101u);
      target.palette = qPal8::create(greys, false);
    }
    if (!target.pixels || (components == 1 && !target.palette))
      throw qShellError("Couldn't allocate memory for the destination DIB.", 0, kSource, __LINE__, false);
    // Rows that are not delivered stay zero, and so does the whole picture when it has neither one
    // nor three components.
    std::memset(target.pixels, 0, bytes);
  }
  if (target.row >= target.height || width != target.width || components != target.components) return;
  uint32_t y = target.row++;
  if (components == 1) {
    uint8_t* out = target.pixels + std::size_t(y) * width;
    // The darkest greys collapse to 0: a sample of 7 becomes 0, while 8 stays 8.
    for (uint32_t x = 0; x < width; ++x) out[x] = samples[x] <= 7 ? 0 : samples[x];
  } else if (components == 3) {
    uint8_t* out = target.pixels + 2 * std::size_t(y) * width;
    for (uint32_t x = 0; x < width; ++x) {
      uint8_t const* p = samples + 3 * std::size_t(x);
      // Five bits of each sample are kept, the first sample in the highest bits. Samples 255, 128,
      // 8 become 31, 16, 1, which pack to 0x7E01 and are stored as the bytes 01 7E.
      uint16_t v = uint16_t((p[0] >> 3) << 10 | (p[1] >> 3) << 5 | p[2] >> 3);
      out[2 * x] = uint8_t(v), out[2 * x + 1] = uint8_t(v >> 8);
    }
  }
}

// A 32-bit picture over the pixels. A 32-bit bitmap keeps its alpha in the
// pixels' top bytes, not in a map, so an image's alpha plane goes there and
// the picture is marked as having alpha: drawn over something, its clear
// parts show what lies below. Without a plane the picture is opaque, as the
// top bytes of stored pixels need not mean anything.
qBitmap* picture32(qSize<short> size, pixelBlock& block, qAlphaMap const* alpha) {
  if (alpha) {
    // The plane must hold one byte for each pixel; loadFrameData checks that before it makes the
    // map.
    uint8_t const* coverage = alpha->getData();
    std::size_t pixels = std::size_t(size.width()) * std::size_t(size.height());
    for (std::size_t i = 0; i < pixels; ++i) block.data[4 * i + 3] = coverage[i];
  }
  qBitmap* bitmap = qBitmap::create(size, qBitmap::pf32Bit, nullptr, block.data, nullptr);
  if (!bitmap) return nullptr;
  // The bitmap owns the pixels from here on. When create fails, the caller's block still owns them
  // and frees them.
  block.release();
  if (alpha) bitmap->setAlphaValid(true);
  return bitmap;
}

// A picture of the stored kind from its item (positioned after the length
// word); null when the item is short or does not decode.
qBitmap* decodePicture(uint16_t kind, qIMemFile& item, uint32_t w, uint32_t h, qAlphaMap* alpha) {
  uint64_t pixels = uint64_t(w) * h;
  uint64_t have = item.getRemLength();
  uint8_t const* data = item.getDataPtr();
  qSize<short> size{short(w), short(h)};
  switch (kind) {
    case palette8: {
      // The item has 256 two-byte colours (512 bytes), then one byte per pixel. A picture of 10 by
      // 10 needs at least 612 bytes, and bytes beyond that are ignored.
      if (have < 512 + pixels) return nullptr;
      uint16_t colors[256];
      for (int i = 0; i < 256; ++i) colors[i] = le16(data + 2 * i);
      std::unique_ptr<qPal8> palette(qPal8::create(colors, false));
      pixelBlock block(pixels);
      if (!palette || !block.data) return nullptr;
      std::memcpy(block.data, data + 512, pixels);
      qBitmap* bitmap = qBitmap::create(size, qBitmap::pf8Bit, palette.get(), block.data, alpha);
      // Both guards let go only after create has succeeded; on failure they free the palette and
      // the pixels here.
      if (bitmap) palette.release(), block.release();
      return bitmap;
    }
    case rgb555: {
      if (have < 2 * pixels) return nullptr;
      pixelBlock block(2 * pixels);
      if (!block.data) return nullptr;
      std::memcpy(block.data, data, 2 * pixels);  // little-endian, as the pixels are stored
      qBitmap* bitmap = qBitmap::create(size, qBitmap::pf16Bit, nullptr, block.data, alpha);
      if (bitmap) block.release();
      return bitmap;
    }
    case argb32: {
      if (have < 4 * pixels) return nullptr;
      pixelBlock block(4 * pixels);
      if (!block.data) return nullptr;
      std::memcpy(block.data, data, 4 * pixels);  // little-endian, as the pixels are stored
      return picture32(size, block, alpha);
    }
    case bgr24: {
      if (have < 3 * pixels) return nullptr;
      pixelBlock block(4 * pixels);
      if (!block.data) return nullptr;
      for (uint64_t i = 0; i < pixels; ++i) {
        std::memcpy(block.data + 4 * i, data + 3 * i, 3);
        // The fourth byte, which the file does not store for this kind, is set to opaque;
        // picture32 overwrites it when there is an alpha plane.
        block.data[4 * i + 3] = 0xFF;
      }
      return picture32(size, block, alpha);
    }
    case jpeg: {
      jpegTarget target;
      try {
        if (!decodeJpeg(jpegRow, data, uint32_t(have), &target)) return nullptr;
      } catch (...) {
        return nullptr;
      }
      // The picture must be the size the image claims: the bitmap is made
      // with that size over the decoded pixels.
      if (!target.pixels || target.width != w || target.height != h) return nullptr;
      bool grey = target.components == 1;
      qBitmap* bitmap = qBitmap::create(size, grey ? qBitmap::pf8Bit : qBitmap::pf16Bit, target.palette,
                                        target.pixels, alpha);
      // Clearing both pointers keeps the destructor of jpegTarget from freeing what the bitmap now
      // owns.
      if (bitmap) target.pixels = nullptr, target.palette = nullptr;
      return bitmap;
    }
    default:
      return nullptr;
  }
}

}  // namespace

// True while finished moves to or redraws the last frame. It is static, so during that step
// finished returns at once for whichever stream calls it.
bool qAnimStream::inLastFrameStep_ = false;

// ---------------------------------------------------------------- idle procedure

astrIdle::astrIdle(qAnimStream* stream) : stream_(stream) { qApp::app->addIdleProc(this); }

// Ending play deletes idle_, which is this very object, and that can happen inside the call.
// Nothing that uses a member may follow it.
void astrIdle::onIdle() { stream_->frameAdvance(qAnimStream::advanceToClock); }

// ---------------------------------------------------------------- construction

qAnimStream::qAnimStream(qCompLayer* parent, unsigned long id, short priority) : qCompLayer(id, qRect<short>()) {
  setInternalType(itAnimStream);
  auto* parms = static_cast<playBlock*>(allocExtension(itAnimStream, sizeof(playBlock)));
  if (!parms) throw qShellError("qAnimStream Thing extension allocation error", 0, kSource, __LINE__, false);
  // The extension is untyped storage, so the block is constructed in place. A record position of 0
  // means that no frame has been read or shown yet; a real position lies behind the file head and
  // is never 0.
  new (parms) playBlock{animPlayParms(), 0, 0};
  setPriority(priority);
  if (parent) setParent(parent);
}

qAnimStream::qAnimStream(char const* fileName, qCompLayer* parent, unsigned long id, short priority)
    : qAnimStream(nullptr, id, priority) {
  // Past the delegated constructor, a throw runs the destructor, which
  // releases what was read so far.
  file_ = new qInputFile(fileName, true);
  uint8_t magic[4];
  if (file_->readBytes(magic, 4) != 4)
    throw qShellError("Invalid Anim Stream File! - too short!", 0, kSource, __LINE__, false);
  if (std::memcmp(magic, "StM2", 4) != 0)
    throw qShellError("Unsupported Anim Stream file - bad type", 0, kSource, __LINE__, false);
  loadQAS();
  // The parent is passed on only now, and the delegated constructor gets null, so a file that
  // fails to load is never attached to a parent.
  if (parent) setParent(parent);
}

void qAnimStream::loadQAS() {
  uint8_t head[20];
  bool whole = file_->readBytes(head, 20) == 20;
  uint32_t version = le32(head), frameTime = le32(head + 4), frameCount = le32(head + 8);
  uint16_t width = le16(head + 16), height = le16(head + 18);
  // A frame time of 0 would divide by zero; frame indexes and sizes must
  // fit the types the layer and the frame counters have.
  if (!whole || version != kVersion || frameTime == 0 || frameCount > 0x7FFFFFFF || width > 0x7FFF ||
      height > 0x7FFF)
    throw qShellError("Invalid qAS file!", 0, kSource, __LINE__, false);
  frameTime_ = frameTime;
  frameCount_ = frameCount;
  flags_ = le32(head + 12);
  setBounds(qRect<short>(0, 0, short(width), short(height)));

  startedSounds_.clear();
  for (int i = 0; i < kMaxSprites; ++i) {
    sprites_[i] = new qSprite(unsigned(i), nullptr);
    sprites_[i]->setParent(this);
  }

  uint32_t count = 0;
  if (!readU32(*file_, count)) throw qShellError("Invalid qAS file!", 0, kSource, __LINE__, false);
  // The slots are fixed: a count beyond them is refused, never indexed.
  if (count > kMaxGlobalSounds)
    throw qShellError("Invalid Anim Stream global sound!", kMaxGlobalSounds, kSource, __LINE__, false);
  for (uint32_t i = 0; i < count; ++i) {
    bool loop = false;
    globalSounds_[i] = loadSound(loop);
    if (!globalSounds_[i]) throw qShellError("Invalid Anim Stream global sound!", long(i), kSource, __LINE__, false);
    // The count grows only after a sound has loaded, so it covers filled slots only, even if a
    // later sound makes the constructor throw.
    globalSoundCount_ = int(i + 1);
  }
  // Frame records follow the global sounds directly, so this position is right only after all the
  // sounds have been read. Each restart seeks back to it.
  firstFramePos_ = file_->getCurrentPosition();
  setVisible(true);
}

qAnimStream::~qAnimStream() {
  for (qSoundEffect*& sound : globalSounds_)
    if (sound) std::exchange(sound, nullptr)->release();
  releaseFrame();
  delete file_;
  delete idle_;
}

// Returns the number of references left. After a result of 0 the stream no longer exists, so the
// caller may look at nothing but that number.
int qAnimStream::release() {
  int left = --refCount_;
  if (left == 0) delete this;
  return left;
}

qAnimStream::playBlock* qAnimStream::block() const {
  return static_cast<playBlock*>(getExtension(itAnimStream));
}

// ---------------------------------------------------------------- reading

qSoundEffect* qAnimStream::loadSound(bool& loop) {
  // The kind is at byte 4 of the sound's head and the loop flag at byte 6; the other bytes are not
  // used. An unknown kind or a damaged item gives null, and the callers treat that as a damaged
  // file.
  uint8_t head[12];
  if (file_->readBytes(head, 12) != 12) return nullptr;
  uint16_t kind = le16(head + 4);
  loop = le16(head + 6) != 0;
  if (kind != wavSound && kind != speexSound && kind != vorbisSound) return nullptr;
  try {
    memStream item(qSuitCase::internalLoadASWObject(file_));
    if (!item) return nullptr;
    uint8_t* decoded = nullptr;
    if (kind != wavSound) {
      memStream wav(kind == speexSound ? qSuitCase::internalDecompressSpeex(item.get(), decoded)
                                       : qSuitCase::internalDecompressVorbis(item.get(), decoded));
      item = std::move(wav);
    }
    // Frees the decoder's output block on every way out, which is why the samples are copied
    // below. For a plain wav item the pointer is null and nothing is freed.
    std::unique_ptr<uint8_t, void (*)(uint8_t*)> decodedBlock(decoded, releaseWavBlock);
    if (!item || !item->seek(4, qFile::seekStart)) return nullptr;
    int32_t rate = 0;
    int16_t channels = 0, bits = 0;
    uint32_t length = qSoundObj::internalParseWav(*item, rate, channels, bits);
    // A data chunk that declares more than the item holds gives what it holds.
    length = uint32_t(std::min<unsigned long>(length, item->getRemLength()));
    auto* data = static_cast<uint8_t*>(qMemory::malloc(length ? length : 1));
    if (!data) return nullptr;
    std::memcpy(data, item->getDataPtr(), length);
    return new qSoundEffect(rate, channels, bits, data, length);
  } catch (qError const&) {
    return nullptr;
  }
}

// Returns true on success, the reverse of loadFrame and readFrame. Success leaves the file just
// behind this image, where the next one starts. A slot without a bitmap can still be a success.
bool qAnimStream::loadFrameData(spriteFrame& slot) {
  uint8_t head[20];
  if (file_->readBytes(head, 20) != 20) return false;
  uint32_t x = le16(head), y = le16(head + 2);
  uint16_t kind = le16(head + 12);
  bool hasAlpha = le16(head + 14) != 0;
  uint32_t w = le16(head + 16), h = le16(head + 18);
  if (kind != palette8 && kind != rgb555 && kind != jpeg && kind != argb32 && kind != bgr24) return false;
  // The sides become shorts below, and one above 32767 would not fit.
  if (w > 0x7FFF || h > 0x7FFF) return false;

  memStream pixels(qSuitCase::internalLoadASWObject(file_));
  if (!pixels || !pixels->seek(4, qFile::seekStart)) return false;
  qAlphaMap* alpha = nullptr;
  if (hasAlpha) {
    uint32_t unused = 0;
    memStream plane(readU32(*file_, unused) ? qSuitCase::internalLoadASWObject(file_) : nullptr);
    if (!plane || !plane->seek(4, qFile::seekStart) || plane->getRemLength() < uint64_t(w) * h) return false;
    alpha = new qAlphaMap(qSize<short>(short(w), short(h)), plane->getDataPtr());
  }
  qBitmap* full = decodePicture(kind, *pixels, w, h, alpha);
  if (alpha) alpha->release();
  if (!full) return false;

  uint32_t scale = getScaleFactor();
  if (scale == 100) {
    slot.bitmap = full;
    slot.position = qPoint<short>(short(x), short(y));
    return true;
  }
  // A side and the scale factor each fit in 16 bits, so their product fits in 32. The division
  // rounds down: at 50 percent a width of 75 becomes 37 and a width of 1 becomes 0.
  uint32_t tw = w * scale / 100, th = h * scale / 100;
  // A side scaled to nothing, or beyond what a bitmap holds, leaves the sprite empty.
  if (tw == 0 || th == 0 || tw > 0x7FFF || th > 0x7FFF) {
    full->release();
    return true;
  }
  animPlayParms::scaleQuality quality = getScaleQuality();
  if (scale > 100 && quality == animPlayParms::sqArea) quality = animPlayParms::sqTriangle;
  slot.bitmap = qBitmap::create(*full, qRect<short>(0, 0, short(tw), short(th)), unsigned(quality));
  full->release();
  slot.position = qPoint<short>(short(x * scale / 100), short(y * scale / 100));
  return true;
}

// Returns true when the frame could not be read. False means that it was read or that no frame is
// left, and in the second case state_ is dataExhausted, so callers must look at both.
bool qAnimStream::loadFrame(bool decode, bool playSounds) {
  try {
    return readFrame(decode, playSounds);
  } catch (qError const&) {
    return true;  // a damaged compressed item
  }
}

// A record is a length word, a sound flag, the sound if the flag is set, an image count and the
// images. With decode the images stay in buffer_ and the sound stays pending until the frame is
// shown; without it the frame is passed over and its sound is played now or dropped.
bool qAnimStream::readFrame(bool decode, bool playSounds) {
  // A sound still pending here belongs to a frame that was read ahead and is being passed over. It
  // is played before releaseFrame would drop it, so callers that want silence drop it first.
  if (pendingSound_) playPending();
  releaseFrame();
  if (nextFrame_ >= int(frameCount_)) {
    state_ = dataExhausted;
    return false;
  }
  long recordPos = file_->getCurrentPosition();
  block()->bufferedRecord = recordPos;
  uint32_t length = 0, soundPresent = 0;
  if (!readU32(*file_, length) || !readU32(*file_, soundPresent)) return true;
  // The length counts from the start of the record, its own word included: a record at 1000 with
  // length 300 ends at 1300.
  long recordEnd = recordPos + long(length);
  if (soundPresent) {
    pendingSound_ = loadSound(pendingLoop_);
    if (!pendingSound_) return true;
  }
  if (!decode) {
    if (playSounds)
      playPending();
    else
      dropPending();
  }
  // Decoding reads to the end of the last image and never needs the length.
  // Skipping seeks over the record by its length; a length that ends inside
  // the two head words cannot say where the record ends, so such a record is
  // read through instead.
  bool const skipByLength = length >= 8;
  if (!decode && skipByLength) {
    // A skipped frame counts as read, so that nextFrame_ keeps matching the record at the file
    // position.
    ++nextFrame_;
    return !file_->seek(recordEnd, qFile::seekStart);
  }
  uint32_t images = 0;
  if (!readU32(*file_, images) || images > kMaxSprites) return true;
  for (uint32_t i = 0; i < images; ++i)
    if (!loadFrameData(buffer_[i])) return true;
  if (!decode) {
    releaseFrame();
    ++nextFrame_;
    return false;
  }
  // bufFrame_ changes only when every image was read, so a failed read never names a new buffered
  // frame.
  bufFrame_ = nextFrame_++;
  return false;
}

void qAnimStream::releaseFrame() {
  for (spriteFrame& slot : buffer_)
    if (slot.bitmap) std::exchange(slot.bitmap, nullptr)->release();
  dropPending();
}

// ---------------------------------------------------------------- sounds

void qAnimStream::playSound(qSoundObj* sound, bool loop, std::vector<int32_t>& started) {
  if (!qApp::sound) return;
  // An id of 0 is not recorded, as it gives nothing to stop later.
  if (int32_t id = qApp::sound->play(sound, loop, false)) started.push_back(id);
}

void qAnimStream::stopSounds(std::vector<int32_t>& started, bool newestFirst) {
  if (qApp::sound) {
    if (newestFirst) std::reverse(started.begin(), started.end());
    for (int32_t id : started) qApp::sound->stop(id);
  }
  started.clear();
}

void qAnimStream::playPending() {
  // With sound disabled the sound is still released, so it cannot start late when sound is enabled
  // again.
  if (pendingSound_ && isSoundEnabled()) playSound(pendingSound_, pendingLoop_, startedSounds_);
  dropPending();
}

void qAnimStream::dropPending() {
  if (pendingSound_) std::exchange(pendingSound_, nullptr)->release();
}

void qAnimStream::stopAllSounds() { stopSounds(startedSounds_, true); }

// ---------------------------------------------------------------- showing

void qAnimStream::playBufFrame() {
  curFrame_ = bufFrame_;
  block()->shownRecord = block()->bufferedRecord;
  // All sprites are emptied first, so that one without an image in this frame does not keep its
  // old picture. A scale or turn left on an emptied sprite is reset too.
  for (qSprite* sprite : sprites_)
    if (sprite->getBitmap()) {
      sprite->setBitmap(nullptr);
      if (sprite->isTransformed()) sprite->setScaleRotation({1.0, 1.0}, 0.0);
    }
  for (int i = 0; i < kMaxSprites; ++i) {
    spriteFrame& slot = buffer_[i];
    if (!slot.bitmap) continue;
    sprites_[i]->setPosition(slot.position);
    sprites_[i]->setBitmap(slot.bitmap);
    sprites_[i]->setVisible(true);
    // The slot gives up its reference and becomes null, so releaseFrame cannot release the bitmap
    // a second time.
    std::exchange(slot.bitmap, nullptr)->release();
  }
  playPending();
}

// Resets the counters but does not move the file: the caller must seek to firstFramePos_ before
// the next read, or frame numbers and records no longer match.
void qAnimStream::rewind() {
  // The frame decoded ahead is never shown: its sound goes unplayed.
  releaseFrame();
  curFrame_ = bufFrame_ = -1;
  nextFrame_ = 0;
  if (state_ == dataExhausted) state_ = idle_ ? running : ready;
}

// Reads on until the target is in the buffer, decoding only the target itself. With nextFrame_ at
// 3 and a target of 5, frames 3 and 4 are skipped and 5 is decoded. After false, play has ended
// and the stream may be gone.
bool qAnimStream::loadUpTo(int target, bool playSounds) {
  while (nextFrame_ <= target && state_ != dataExhausted)
    if (loadFrame(nextFrame_ == target, playSounds)) {
      animDone(true);
      return false;
    }
  return true;
}

// ---------------------------------------------------------------- play control

uint32_t qAnimStream::elapsed() const { return state_ == paused ? clock_ : now() - clock_; }

// Leaves the first frame decoded but not shown, with curFrame_ at -1, so that the first advance
// finds frame 0 in the buffer. Does nothing while running or after a failure.
void qAnimStream::start() {
  if (state_ == running || state_ == failed) return;
  state_ = stopped;
  rewind();
  if (!file_->seek(firstFramePos_, qFile::seekStart) || loadFrame(true, true)) {
    animDone(true);
    return;
  }
  clock_ = now();
  if (state_ != dataExhausted) state_ = ready;
  // Gives up the reference of an earlier run. Without another one this deletes the stream, so it
  // has to come last.
  dropSelfReference();
}

// The extra reference keeps the stream alive while start drops the one of an earlier run.
// keepRunning then either keeps it for the time of play or gives it back.
void qAnimStream::run() {
  use();
  start();
  if (keepRunning(state_ == ready)) resume();
}

bool qAnimStream::keepRunning(bool started) {
  if (!started) {
    release();
    return false;
  }
  selfRunning_ = true;
  // Paused with nothing played is the state that resume turns into play from time 0.
  state_ = paused;
  clock_ = 0;
  return true;
}

void qAnimStream::pause() {
  if (state_ != running) return;
  delete std::exchange(idle_, nullptr);
  // Turns the start time into the time played: started at 9000 and paused at 9300 leaves 300.
  // Unsigned subtraction keeps this right across the clock's wrap.
  clock_ = now() - clock_;
  state_ = paused;
}

void qAnimStream::resume() {
  if (state_ != paused) return;
  // The reverse of pause: with 300 played and a clock of 20000 the start time becomes 19700, so
  // the pause does not count as play.
  clock_ = now() - clock_;
  if (selfRunning_ && !idle_) idle_ = new astrIdle(this);
  state_ = running;
}

// Ends play by way of finished, which moves to the last frame, but posts no event.
void qAnimStream::stop() {
  if (state_ == running) pause();
  finished(false, false);
}

// With a frame time of 40 and 130 elapsed the clock asks for frame 3, so late calls pass over
// frames instead of slowing play down. False means that nothing more can be shown or that the code
// is unknown.
bool qAnimStream::frameAdvance(seqCtl code) {
  if (state_ == failed) return false;
  int target;
  if (code == advanceOne)
    target = curFrame_ + 1;
  else if (code == advanceToClock)  // frames past the end all mean the end
    target = int(std::min<uint32_t>(elapsed() / frameTime_, frameCount_));
  else
    return false;
  if (target == curFrame_) return true;
  bool buffered = target == bufFrame_;
  if (!buffered && !loadUpTo(target, true)) return false;
  playBufFrame();
  if (loadFrame(true, true)) {
    animDone(true);
    return false;
  }
  // Running out of data behind a frame that was already buffered does not end play yet: that frame
  // keeps its time, and a later call with a target beyond it comes through here unbuffered.
  if (!buffered && state_ == dataExhausted) {
    animDone(false);
    return false;
  }
  return true;
}

// Going back reads again from the first record and plays no sounds; going forward plays the sounds
// of the frames passed. The play clock is not moved. False also comes back when the frame is
// already on show.
bool qAnimStream::seekFrame(int frame) {
  if (state_ == failed) return false;
  if (frame < curFrame_) {
    rewind();
    if (!file_->seek(firstFramePos_, qFile::seekStart)) {
      animDone(true);
      return false;
    }
    if (frame >= 0 && !loadUpTo(frame, false)) return false;
    playBufFrame();
    return true;
  }
  frame = std::min(frame, int(frameCount_) - 1);
  if (frame == curFrame_) return false;
  if (frame == curFrame_ + 1) return frameAdvance(advanceOne);
  if (!loadUpTo(frame, true)) return false;
  playBufFrame();
  return true;
}

int qAnimStream::setFrameTime(int milliseconds) {
  int old = int(frameTime_);
  if (state_ == failed || milliseconds < 1) return old;
  // The time played is rescaled so that play stays at the same point of the same frame. With 130
  // played at 40 per frame and a new time of 80 it becomes 260, which is 3.25 frames both before
  // and after. Adding 128 rounds to the nearest millisecond.
  uint32_t e = state_ == running ? now() - clock_ : state_ == paused ? clock_ : 0;
  // In 64 bits: the elapsed time times 256 leaves 32 bits after 4.6 hours.
  auto scaled = uint32_t((uint64_t(e) * 256 / frameTime_ * uint32_t(milliseconds) + 128) / 256);
  if (state_ == running) clock_ = now() - scaled;
  if (state_ == paused) clock_ = scaled;
  frameTime_ = uint32_t(milliseconds);
  return old;
}

// Returns true when this was the last reference and the stream has been deleted. The flag is
// cleared first, so the reference is given back only once.
bool qAnimStream::dropSelfReference() {
  if (!selfRunning_) return false;
  selfRunning_ = false;
  return release() == 0;
}

void qAnimStream::finished(bool failedPlay, bool notify) {
  // Seeking to the last frame below may end play again: that call is ignored.
  if (inLastFrameStep_) return;
  stopAllSounds();
  delete std::exchange(idle_, nullptr);
  void* id = reinterpret_cast<void*>(uintptr_t(getId()));
  if (failedPlay) {
    state_ = failed;
    if (notify) qEvent::postEvent(new qSysEvent(qSysEvent::animationFailed, id));
  } else {
    int last = int(frameCount_) - 1;
    playBlock* parms = block();
    // At a scale of 100 loadFrameData does not resample, so the quality makes no difference and a
    // last frame already reached needs no redraw.
    if (curFrame_ != last || (parms->parms.scaleFactor != 100 && parms->parms.quality != animPlayParms::sqArea)) {
      // The last frame is shown, and drawn at the plain quality.
      animPlayParms::scaleQuality quality = parms->parms.quality;
      parms->parms.quality = animPlayParms::sqArea;
      inLastFrameStep_ = true;
      if (curFrame_ != last)
        seekFrame(last);
      else
        parmsChanged();
      inLastFrameStep_ = false;
      parms->parms.quality = quality;
    }
    state_ = stopped;
    if (notify) qEvent::postEvent(new qSysEvent(qSysEvent::animationEnded, id));
  }
  // This may delete the stream, so it comes after everything that uses a member.
  dropSelfReference();
}

// ---------------------------------------------------------------- play parameters

bool qAnimStream::getPlayParms(animPlayParms& parms) const {
  playBlock const* b = block();
  parms = b ? b->parms : animPlayParms();
  return b != nullptr;
}

void qAnimStream::setPlayParms(animPlayParms const& parms) {
  // isSoundEnabled reads the stored parameters, so the comparison has to be made before they are
  // replaced.
  if (isSoundEnabled() && !parms.soundsEnabled) stopAllSounds();
  block()->parms = parms;
  parmsChanged();
}

void qAnimStream::setScaleFactor(unsigned short percent) {
  block()->parms.scaleFactor = percent;
  parmsChanged();
}

unsigned short qAnimStream::getScaleFactor() const { return block() ? block()->parms.scaleFactor : 100; }

void qAnimStream::setScaleQuality(animPlayParms::scaleQuality quality) {
  block()->parms.quality = quality;
  parmsChanged();
}

animPlayParms::scaleQuality qAnimStream::getScaleQuality() const {
  return block() ? block()->parms.quality : animPlayParms::sqArea;
}

void qAnimStream::setSoundEnabled(bool enabled) {
  if (!enabled) stopAllSounds();
  block()->parms.soundsEnabled = enabled;
}

bool qAnimStream::isSoundEnabled() const { return block() ? block()->parms.soundsEnabled : true; }

// Reads one record again and, like loadFrame, returns true on failure. The pending sound is
// dropped first, because readFrame would otherwise play it.
bool qAnimStream::redecode(int64_t recordPos, int frame) {
  dropPending();
  if (!file_->seek(recordPos, qFile::seekStart)) return true;
  nextFrame_ = frame;
  return loadFrame(true, false);
}

void qAnimStream::parmsChanged() {
  if (!file_) return;
  playBlock* b = block();
  // Both positions and the buffered frame's number are saved first, since reading the shown frame
  // again overwrites bufferedRecord and bufFrame_.
  int64_t shown = b->shownRecord, buffered = b->bufferedRecord;
  int bufferedFrame = bufFrame_;
  if (shown && !redecode(shown, curFrame_)) {
    // The frame on show is drawn again; its sound is not played again.
    dropPending();
    playBufFrame();
  }
  // Reading the buffered frame again also puts the file and nextFrame_ back behind it, so play
  // goes on where it was. When both positions are equal, the redraw above has already done that.
  if (buffered && buffered != shown) redecode(buffered, bufferedFrame);
}

}  // namespace qSh
