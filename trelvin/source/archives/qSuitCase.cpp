#include "qSuitCase.h"

#include <climits>
#include <cstring>
#include <memory>

#include "qAlphaMap.h"
#include "qBitmap.h"
#include "qColor.h"
#include "qCursor.h"
#include "qError.h"
#include "qFile.h"
#include "qFont.h"
#include "qFont2.h"
#include "qItemDecoders.h"
#include "qMemory.h"
#include "qPal8.h"
#include "qSound.h"
#include "qUtil.h"
#include "sysIFace.h"

namespace qSh {

namespace {

constexpr char const* kSource = "source\\qSuitCase";
constexpr uint32_t kFormatVersion = 0x00010001;
constexpr uint16_t kAlphaCachingTag = itSuitCase;
constexpr uint32_t kLengthWord = 4;
constexpr uint32_t kMaxItemBytes = INT32_MAX;  // stream reads count in int

// Public type of each stored type 0 to 25.
constexpr qSuitCase::objType kPublicType[] = {
    qSuitCase::bitmap,     qSuitCase::bitmap,      qSuitCase::alphaMap,   qSuitCase::sound,
    qSuitCase::data,       qSuitCase::palette,     qSuitCase::pageText,   qSuitCase::font,
    qSuitCase::cursor,     qSuitCase::identifiers, qSuitCase::dialog,     qSuitCase::menu,
    qSuitCase::qsaData,    qSuitCase::bitmap,      qSuitCase::bitmap,     qSuitCase::themeParams,
    qSuitCase::font,       qSuitCase::font,        qSuitCase::none,       qSuitCase::data19,
    qSuitCase::data20,     qSuitCase::none,        qSuitCase::speexSound, qSuitCase::vorbisSound,
    qSuitCase::bitmap,     qSuitCase::bitmap,
};

qSuitCase::objType publicType(uint16_t stored) {
  return stored < std::size(kPublicType) ? kPublicType[stored] : qSuitCase::none;
}

bool isPicture(uint16_t stored) {
  switch (stored) {
    case tocEntry::image8Bit: case tocEntry::image16Bit: case tocEntry::alphaMap:
    case tocEntry::jpegImage: case tocEntry::image32Bit: case tocEntry::image24Bit:
      return true;
    default:
      return false;
  }
}

// A payload too short to hold its length word has nothing after it: the
// stream is left at its end, so the loader finds no bytes to read.
void skipLengthWord(qIMemFile& payload) {
  if (!payload.seek(kLengthWord, qFile::seekStart)) payload.seek(0, qFile::seekEnd);
}

void releaseObject(qThing* object) {
  switch (object->getInternalType()) {
    case itAlphaMap: static_cast<qAlphaMap*>(object)->release(); break;
    case itBitmap: static_cast<qBitmap*>(object)->release(); break;
    case itFont: static_cast<qFont*>(object)->release(); break;
    case itCursor: static_cast<qCursor*>(object)->release(); break;
    case itSoundEffect: static_cast<qSoundEffect*>(object)->release(); break;
    default: delete object; break;
  }
}

// Frees a qMemory block when it goes out of scope unless released.
struct memoryBlock {
  memoryBlock() = default;
  explicit memoryBlock(size_t size) { allocate(size); }
  memoryBlock(memoryBlock const&) = delete;
  memoryBlock& operator=(memoryBlock const&) = delete;
  ~memoryBlock() { qMemory::free(data); }
  bool allocate(size_t size) {
    adopt(qMemory::malloc(size));
    return data != nullptr;
  }
  void adopt(void* block) {
    qMemory::free(data);
    data = static_cast<uint8_t*>(block);
  }
  uint8_t* release() {
    uint8_t* d = data;
    data = nullptr;
    return d;
  }
  uint8_t* data = nullptr;
};

struct streamDeleter {
  void operator()(qIMemFile* stream) const { delete stream; }
};
using payloadStream = std::unique_ptr<qIMemFile, streamDeleter>;

// A cached object handed out as one more reference, or null.
template <class T>
T* inUse(qThing* hit) {
  auto* object = static_cast<T*>(hit);
  if (object) object->use();
  return object;
}

// (77 R + 151 G + 28 B) >> 8 of a 5-5-5 colour widened with low bits set.
uint8_t luminance555(uint16_t c) {
  uint32_t r = ((c >> 10) & 31) << 3 | 7, g = ((c >> 5) & 31) << 3 | 7, b = (c & 31) << 3 | 7;
  uint32_t v = (77 * r + 151 * g + 28 * b) >> 8;
  return uint8_t(v > 255 ? 255 : v);
}

uint8_t luminance(uint32_t r, uint32_t g, uint32_t b) { return uint8_t((77 * r + 151 * g + 28 * b) >> 8); }

uint16_t le16(uint8_t const* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t le32(uint8_t const* p) { return le16(p) | uint32_t(le16(p + 2)) << 16; }

qPal8* greyPalette() {
  qColorSpec colors[256];
  for (uint32_t i = 0; i < 256; ++i) colors[i] = qColorSpec(0xFF000000u | i * 0x010101u);
  return qPal8::create(colors, false);
}

}  // namespace

// ---------------------------------------------------------------- opening

qSuitCase::qSuitCase(char const* name) : stream_(new qInputFile(name, true)) {
  try {
    open();
  } catch (...) {
    delete stream_;
    stream_ = nullptr;
    throw;
  }
}

qSuitCase::qSuitCase(qDataInput* stream) : stream_(stream) {
  try {
    open();
  } catch (...) {
    stream_ = nullptr;  // the caller keeps it
    throw;
  }
}

qSuitCase::~qSuitCase() {
  flushAll();
  delete stream_;
}

void qSuitCase::fail(char const* message, long code, unsigned long line) const {
  throw qShellError(message, code, kSource, line, false);
}

void qSuitCase::open() {
  setInternalType(itSuitCase);
  base_ = stream_->getCurrentPosition();
  char signature[4];
  uint32_t version = 0;
  uint16_t count = 0;
  if (stream_->readBytes(signature, 4) != 4 || stream_->readLongs(&version, 1) != 1 ||
      stream_->readWords(&count, 1) != 1 || std::memcmp(signature, "SuIt", 4) != 0 ||
      version != kFormatVersion)
    fail("Invalid Suitcase File", 0, 52);
  entries_.resize(count);
  for (int i = 0; i < count; ++i) {
    tocEntry& e = entries_[size_t(i)];
    uint16_t fields[4];
    if (stream_->readLongs(&e.offset, 1) != 1 || stream_->readWords(fields, 4) != 4) {
      entries_.clear();
      fail("Invalid Suitcase TOC", i, 65);
    }
    e.type = tocEntry::scObjType(fields[0]);
    e.alphaIndex = fields[1];
    e.width = fields[2];
    e.height = fields[3];
  }
  *static_cast<uint8_t*>(allocExtension(kAlphaCachingTag, 1)) = 1;
}

// ---------------------------------------------------------------- queries

qDir const* qSuitCase::getBasePath() const { return stream_->getBasePath(); }

qSuitCase::objType qSuitCase::getType(int index) const {
  if (index < 0 || index >= getCount()) return none;
  return publicType(entries_[size_t(index)].type);
}

int qSuitCase::getCountType(tocEntry::scObjType type) const {
  int n = 0;
  for (tocEntry const& e : entries_) n += e.type == type;
  return n;
}

bool qSuitCase::isTrueTypeFont(int index) const {
  if (getType(index) != font) return false;
  auto type = entries_[size_t(index)].type;
  return type == tocEntry::trueTypeDescriptor || type == tocEntry::trueTypeFile;
}

void qSuitCase::setAlphaCaching(int alphaCache) {
  *static_cast<uint8_t*>(getExtension(kAlphaCachingTag)) = alphaCache == 1;
}

bool qSuitCase::alphaCaching() const { return *static_cast<uint8_t*>(getExtension(kAlphaCachingTag)) != 0; }

uint32_t qSuitCase::getVersion() {
  char signature[4];
  uint32_t version = 0;
  if (!stream_->seek(-8, qFile::seekEnd) || stream_->getCurrentPosition() < base_ ||
      stream_->readBytes(signature, 4) != 4 || std::memcmp(signature, "VeRs", 4) != 0 ||
      stream_->readLongs(&version, 1) != 1)
    return 0;
  return version;
}

tocEntry const& qSuitCase::getEntry(int index) const {
  checkIndex(index);
  return entries_[size_t(index)];
}

void qSuitCase::checkIndex(int index) const {
  if (index < 0 || index >= getCount()) fail("Bad Suitcase!", index, 1149);
}

int qSuitCase::pictureSource(int index) const {
  tocEntry const& e = entries_[size_t(index)];
  if (e.type != tocEntry::sharedImage) return index;
  // The named entry must hold a picture item of its own, so a shared entry
  // can never lead to itself or into a loop.
  if (e.offset >= entries_.size() || !isPicture(entries_[e.offset].type)) return -1;
  return int(e.offset);
}

// ---------------------------------------------------------------- items

qIMemFile* qSuitCase::internalLoadASWObject(qDataInput* stream) {
  uint32_t header[3];  // unpacked length, stored length, method
  if (stream->readLongs(header, 3) != 3) return nullptr;
  uint32_t unpacked = header[0], stored = header[1], method = header[2];
  // A stored item is its stored bytes: its unpacked length is not used.
  if (method > 1 || stored > kMaxItemBytes || (method == 1 && unpacked > kMaxItemBytes))
    return nullptr;
  // Never allocate more than the stream still holds, nor more than the
  // stored bytes can decode to.
  long here = stream->getCurrentPosition();
  if (!stream->seek(0, qFile::seekEnd)) return nullptr;
  long end = stream->getCurrentPosition();
  if (!stream->seek(here, qFile::seekStart) || end - here < long(stored)) return nullptr;
  if (method == 1 && unpacked > lzssMaxDecodedSize(stored)) return nullptr;

  memoryBlock packed(stored);
  if (!packed.data || stream->readBytes(packed.data, int(stored)) != int(stored)) return nullptr;
  if (method == 0) return new qIMemFile(packed.release(), stored, true);
  memoryBlock payload(unpacked);
  if (!payload.data) return nullptr;
  lzssDecode(packed.data, stored, payload.data, unpacked);
  return new qIMemFile(payload.release(), unpacked, true);
}

qIMemFile* qSuitCase::readPayload(int index) {
  checkIndex(index);
  if (!stream_->seek(base_ + long(entries_[size_t(index)].offset), qFile::seekStart))
    fail("Bad Suitcase!", index, 1149);
  return internalLoadASWObject(stream_);
}

qIMemFile* qSuitCase::openPicture(int index, uint16_t& stored) {
  int source = pictureSource(index);
  if (source < 0) return nullptr;
  stored = entries_[size_t(source)].type;
  qIMemFile* payload = readPayload(source);
  if (payload) skipLengthWord(*payload);
  return payload;
}


qIMemFile* qSuitCase::loadBlob(int index, bool) {
  checkIndex(index);
  int source = pictureSource(index);
  return source < 0 ? nullptr : readPayload(source);
}

// ---------------------------------------------------------------- cache

qThing* qSuitCase::cached(int index, internalType kind) {
  tocEntry& e = entries_[size_t(index)];
  if (!e.object) return nullptr;
  if (e.object->getInternalType() == kind) return e.object;
  // A picture entry holds either its bitmap or its alpha map.
  flush(index);
  return nullptr;
}

void qSuitCase::keep(int index, qThing* object) {
  // A picture whose alpha index names its own entry has just cached its alpha map there.
  flush(index);
  entries_[size_t(index)].object = object;
}

void qSuitCase::flush(int index) {
  if (index < 0 || index >= getCount()) return;
  tocEntry& e = entries_[size_t(index)];
  if (e.object) releaseObject(e.object);
  e.object = nullptr;
}

void qSuitCase::flushAll() {
  for (int i = 0; i < getCount(); ++i) flush(i);
}

// ---------------------------------------------------------------- pictures

qBitmap* qSuitCase::loadBitmap(int index, bool cache) {
  int type = getType(index);
  if (type != bitmap && type != alphaMap) fail("Suitcase Item not Bitmap or Alpha", index, 422);
  if (auto* hit = inUse<qBitmap>(cached(index, itBitmap))) return hit;
  tocEntry const entry = entries_[size_t(index)];
  uint16_t stored = 0;
  payloadStream payload(openPicture(index, stored));
  if (!payload) return nullptr;
  uint32_t w = entry.width, h = entry.height, pixels = w * h;
  uint64_t remaining = payload->getRemLength();

  // Short picture data (or a size a bitmap cannot have) is refused before
  // anything is allocated for it.
  auto need = [&](uint64_t bytes, unsigned long line) {
    if (remaining < bytes || w > 0x7FFF || h > 0x7FFF) fail("bad bitmap data", 0, line);
  };

  qBitmap::pixelFormat format = qBitmap::pf8Bit;
  bool markAlphaValid = false;
  std::unique_ptr<qPal8> palette;
  memoryBlock buffer;
  switch (stored) {
    case tocEntry::image8Bit: {
      need(512 + uint64_t(pixels), 556);
      uint16_t colors[256];
      payload->readWords(colors, 256);
      palette.reset(qPal8::create(colors, false));
      if (!palette || !buffer.allocate(pixels)) return nullptr;
      payload->readBytes(buffer.data, int(pixels));
      break;
    }
    case tocEntry::image16Bit:
      need(2 * uint64_t(pixels), 582);
      format = qBitmap::pf16Bit;
      if (!buffer.allocate(2 * size_t(pixels))) return nullptr;
      payload->readWords(reinterpret_cast<uint16_t*>(buffer.data), int(pixels));
      break;
    case tocEntry::alphaMap:
      need(pixels, 481);
      palette.reset(greyPalette());
      if (!palette || !buffer.allocate(pixels)) return nullptr;
      payload->readBytes(buffer.data, int(pixels));
      break;
    case tocEntry::image32Bit:
      need(4 * uint64_t(pixels), 607);
      format = qBitmap::pf32Bit;
      markAlphaValid = true;
      if (!buffer.allocate(4 * size_t(pixels))) return nullptr;
      payload->readLongs(reinterpret_cast<uint32_t*>(buffer.data), int(pixels));
      break;
    case tocEntry::image24Bit: {
      need(3 * uint64_t(pixels), 652);
      format = qBitmap::pf32Bit;
      markAlphaValid = true;
      std::vector<uint8_t> row(3 * size_t(w));
      if (!buffer.allocate(4 * size_t(pixels))) return nullptr;
      for (uint32_t y = 0; y < h; ++y) {
        payload->readBytes(row.data(), int(row.size()));
        uint8_t* out = buffer.data + 4 * size_t(y) * w;
        for (uint32_t x = 0; x < w; ++x, out += 4) {
          std::memcpy(out, &row[3 * size_t(x)], 3);  // blue, green, red
          out[3] = 0xFF;
        }
      }
      break;
    }
    case tocEntry::jpegImage: {
      jpegPicture picture;
      if (!decodeJpegItem(picture, payload->getDataPtr(), uint32_t(remaining), false)) return nullptr;
      buffer.adopt(picture.pixels);
      if (picture.width != w || picture.height != h) {
        qMemory::free(picture.palette);
        return nullptr;
      }
      if (picture.bitsPerPixel == 8) {
        qColorSpec colors[256];
        for (int i = 0; i < 256; ++i) colors[i] = qColorSpec(picture.palette[i]);
        qMemory::free(picture.palette);
        palette.reset(qPal8::create(colors, false));
        if (!palette) return nullptr;
      } else {
        format = qBitmap::pf32Bit;
      }
      break;
    }
    default:
      return nullptr;
  }
  payload.reset();

  qAlphaMap* alpha = nullptr;
  if (entry.alphaIndex != 0) {
    alpha = loadAlpha(entry.alphaIndex, cache);
    if (alpha && (uint32_t(alpha->getSize().width()) != w || uint32_t(alpha->getSize().height()) != h)) {
      alpha->release();
      fail("Suitcase alpha map does not fit its picture", entry.alphaIndex, __LINE__);
    }
    if (alpha && format == qBitmap::pf32Bit) {
      uint8_t const* values = alpha->getData();
      for (uint32_t i = 0; i < pixels; ++i) buffer.data[4 * size_t(i) + 3] = values[i];
      alpha->release();
      alpha = nullptr;
      markAlphaValid = true;
    }
  }
  qBitmap* result = qBitmap::create(qSize<short>(short(w), short(h)), format, palette.get(), buffer.data, alpha);
  if (alpha) alpha->release();
  if (!result) return nullptr;
  palette.release();
  buffer.release();
  if (cache) {
    result->use();
    keep(index, result);
  }
  if (markAlphaValid) result->setAlphaValid(true);
  return result;
}

qAlphaMap* qSuitCase::loadAlpha(int index, bool cache) {
  int type = getType(index);
  if (type != alphaMap && type != bitmap) fail("Suitcase Item not alpha or bitmap", index, 872);
  if (auto* hit = inUse<qAlphaMap>(cached(index, itAlphaMap))) return hit;
  tocEntry const entry = entries_[size_t(index)];
  uint16_t stored = 0;
  payloadStream payload(openPicture(index, stored));
  if (!payload) return nullptr;
  uint32_t w = entry.width, h = entry.height, pixels = w * h;
  uint64_t remaining = payload->getRemLength();
  uint8_t const* data = payload->getDataPtr();

  // Checked before the values are allocated: the data must hold every pixel.
  std::vector<uint8_t> values;
  auto need = [&](uint64_t bytes, char const* message, unsigned long line) {
    if (remaining < bytes || w > 0x7FFF || h > 0x7FFF) fail(message, index, line);
    values.resize(pixels);
  };
  switch (stored) {
    case tocEntry::jpegImage: {
      jpegPicture picture;
      if (!decodeJpegItem(picture, data, uint32_t(remaining), true) || picture.width > 0x7FFF ||
          picture.height > 0x7FFF) {
        freeJpegPicture(picture);
        fail("Invalid Alpha entry!", index, 907);
      }
      w = picture.width;
      h = picture.height;
      values.assign(picture.pixels, picture.pixels + size_t(w) * h);
      freeJpegPicture(picture);
      break;
    }
    case tocEntry::image8Bit:
      need(uint64_t(pixels) + 512, "Invalid Alpha (image8Bit) entry!", 933);
      for (uint32_t i = 0; i < pixels; ++i) values[i] = luminance555(le16(data + 2 * data[512 + i]));
      break;
    case tocEntry::image16Bit:
      need(2 * uint64_t(pixels), "Invalid Alpha (image16Bit) entry!", 970);
      for (uint32_t i = 0; i < pixels; ++i) values[i] = luminance555(le16(data + 2 * size_t(i)));
      break;
    case tocEntry::image32Bit:
      need(4 * uint64_t(pixels), "Invalid Alpha (image32Bit) entry!", 1006);
      for (uint32_t i = 0; i < pixels; ++i) {
        uint8_t const* p = data + 4 * size_t(i);  // blue, green, red, alpha
        values[i] = luminance(p[2], p[1], p[0]);
      }
      break;
    case tocEntry::image24Bit:
      need(3 * uint64_t(pixels), "Invalid Alpha (image24Bit) entry!", 1042);
      for (uint32_t i = 0; i < pixels; ++i) {
        uint8_t const* p = data + 3 * size_t(i);  // blue, green, red
        values[i] = luminance(p[2], p[1], p[0]);
      }
      break;
    default:
      need(pixels, "Invalid Alpha entry!", 1073);
      if (pixels) std::memcpy(values.data(), data, pixels);
      break;
  }
  payload.reset();
  auto* map = new qAlphaMap(qSize<short>(short(w), short(h)), values.data());
  if (cache || alphaCaching()) {
    map->use();
    keep(index, map);
  }
  return map;
}

// ---------------------------------------------------------------- palettes and fonts

qPal8* qSuitCase::loadPal(int index, bool) {
  if (getType(index) != palette) fail("Suitcase Item not palette", index, 850);
  payloadStream payload(readPayload(index));
  if (!payload) return nullptr;
  uint32_t length = 0;
  if (payload->readLongs(&length, 1) != 1 || length != 1024 || payload->getRemLength() < 1024)
    fail("Invalid palette data", index, 857);
  uint8_t const* data = payload->getDataPtr();
  qColorSpec colors[256];
  for (int i = 0; i < 256; ++i, data += 4) colors[i] = qColorSpec(data[0], data[1], data[2], 255);
  // A system palette: the reserved entries at both ends are not taken from the item.
  return qPal8::create(colors, true);
}

qFont* qSuitCase::loadFont(int index, bool cache) {
  if (getType(index) != font) fail("Suitcase Item not font", index, 1157);
  if (isTrueTypeFont(index)) return loadFont(index, 0, 0, 0);
  if (auto* hit = inUse<qFont>(cached(index, itFont))) return hit;
  uint16_t stripIndex = entries_[size_t(index)].alphaIndex;
  payloadStream payload(readPayload(index));
  if (!payload) return nullptr;
  skipLengthWord(*payload);
  uint16_t head[2];  // character count, baseline
  if (payload->readWords(head, 2) != 2) fail("Bad Font data", index, 1177);
  uint32_t edgeCount = uint32_t(head[0]) + 1;
  memoryBlock edges(edgeCount * sizeof(uint16_t));
  if (!edges.data) return nullptr;
  auto* edge = reinterpret_cast<uint16_t*>(edges.data);
  if (payload->readWords(edge, int(edgeCount)) != int(edgeCount)) fail("Bad Font data", index, 1177);
  payload.reset();

  qAlphaMap* strip = loadAlpha(stripIndex, cache);
  if (!strip) return nullptr;
  // Glyphs are cut from the strip by their edges: they must lie inside it.
  for (uint32_t i = 0; i < edgeCount; ++i)
    if (edge[i] > strip->getSize().width() || (i > 0 && edge[i] < edge[i - 1])) {
      strip->release();
      fail("Bad Font data", index, 1177);
    }
  auto* result = new qFont(strip, head[0], head[1], reinterpret_cast<uint16_t*>(edges.release()));
  strip->release();
  if (cache) {
    result->use();
    keep(index, result);
  }
  return result;
}

qFont2* qSuitCase::loadFont(int index, short pointSize, unsigned short widthScale, unsigned short heightScale) {
  if (getType(index) != font) fail("Suitcase Item not font", index, 1157);
  tocEntry const& entry = entries_[size_t(index)];
  int dataIndex = index;
  uint16_t size = 12, face = 0, width = 1000, height = 1000;
  uint8_t options[3][8] = {};
  if (entry.type == tocEntry::trueTypeDescriptor) {
    payloadStream descriptor(readPayload(index));
    if (!descriptor) return nullptr;
    skipLengthWord(*descriptor);
    uint32_t head[3];
    uint16_t values[4];
    if (descriptor->readLongs(head, 3) != 3 || descriptor->readWords(values, 4) != 4 ||
        descriptor->readBytes(options, 24) != 24)
      fail("Bad Font data", index, 1177);
    size = values[0], face = values[1], width = values[2], height = values[3];
    dataIndex = entry.alphaIndex;
    checkIndex(dataIndex);
  }
  if (pointSize) size = uint16_t(pointSize);
  if (widthScale) width = widthScale;
  if (heightScale) height = heightScale;
  // One bit per point size 1 to 64 in each of the three option sets.
  bool option[3] = {false, false, false};
  if (size >= 1 && size <= 64)
    for (int set = 0; set < 3; ++set) option[set] = options[set][(size - 1) / 8] & (1 << ((size - 1) % 8));

  payloadStream data(readPayload(dataIndex));
  if (!data) return nullptr;
  unsigned char* bytes = nullptr;
  long length = 0;
  data->getData(bytes, length);
  data.reset();
  if (!bytes) return nullptr;
  // The font keeps the data, length word included.
  return qFont2::internalCreate(short(size), width, height, face, bytes, uint32_t(length), option[0], option[1],
                                option[2]);
}

// ---------------------------------------------------------------- cursors

qCursor* qSuitCase::loadCursor(int index, bool cache) {
  if (getType(index) != cursor) fail("SuitCase item not a cursor!", index, 1093);
  if (auto* hit = inUse<qCursor>(cached(index, itCursor))) return hit;
  tocEntry const entry = entries_[size_t(index)];
  payloadStream payload(readPayload(index));
  if (!payload) return nullptr;
  payload->seek(kLengthWord, qFile::seekStart);
  uint16_t hotSpot[2];
  uint32_t pixels = uint32_t(entry.width) * entry.height;
  if (entry.width > 0x7FFF || entry.height > 0x7FFF || payload->readWords(hotSpot, 2) != 2 ||
      payload->getRemLength() < 2 * uint64_t(pixels))
    fail("bad cursor data", 0, 1114);
  memoryBlock block(std::max<size_t>(1, 2 * size_t(pixels)));
  if (!block.data) return nullptr;
  if (payload->readWords(reinterpret_cast<uint16_t*>(block.data), int(pixels)) != int(pixels))
    fail("bad cursor data", 0, 1114);
  payload.reset();
  qAlphaMap* mask = entry.alphaIndex ? loadAlpha(entry.alphaIndex, cache) : nullptr;
  qSize<short> size(short(entry.width), short(entry.height));
  if (mask && !(mask->getSize() == size)) {
    mask->release();
    mask = nullptr;  // a mask of another size cannot be attached
  }
  qBitmap* image = qBitmap::create(size, qBitmap::pf16Bit, nullptr, block.release(), mask);
  if (mask) mask->release();
  if (!image) return nullptr;
  qCursor* result = qCursor::create(image, {short(hotSpot[0]), short(hotSpot[1])});
  image->release();
  if (cache) {
    result->use();
    keep(index, result);
  }
  return result;
}

// ---------------------------------------------------------------- sounds

namespace {

qIMemFile* decompressSound(qIMemFile* payload, uint8_t*& decoded, uint8_t* (*convert)(uint8_t const*, uint32_t)) {
  decoded = nullptr;
  unsigned char* data = nullptr;
  long length = 0;
  payload->getData(data, length);
  bool lengthWordRight = data && length >= 4 && le32(data) == uint32_t(length - 4);
  if (lengthWordRight) decoded = convert(data, uint32_t(length));
  qMemory::free(data);
  if (!decoded) return nullptr;
  uint32_t size = 4 + le32(decoded);
  return new qIMemFile(decoded, size, false);
}

}  // namespace

qIMemFile* qSuitCase::internalDecompressSpeex(qIMemFile* payload, uint8_t*& decoded) {
  return decompressSound(payload, decoded, speexToWav);
}

qIMemFile* qSuitCase::internalDecompressVorbis(qIMemFile* payload, uint8_t*& decoded) {
  return decompressSound(payload, decoded, vorbisToWav);
}

qIMemFile* qSuitCase::loadWav(int index) {
  int type = getType(index);
  if (type != sound && type != speexSound && type != vorbisSound) fail("Suitcase Item not sound", index, 757);
  payloadStream payload(readPayload(index));
  if (!payload) return nullptr;
  qIMemFile* wav = payload.release();
  if (type != sound) {
    uint8_t* decoded = nullptr;
    payloadStream view(type == speexSound ? internalDecompressSpeex(wav, decoded)
                                          : internalDecompressVorbis(wav, decoded));
    delete wav;
    if (!view) return nullptr;
    // The caller keeps the image: hand it over in a stream that owns it.
    wav = new qIMemFile(decoded, view->getLength(), true);
  }
  skipLengthWord(*wav);
  return wav;
}

// A sound item's WAV image as an effect; a WAV image that does not parse
// raises "Invalid wav data".
qSoundEffect* qSuitCase::loadSound(int index, bool cache) {
  int type = getType(index);
  if (type != sound && type != speexSound && type != vorbisSound) fail("Suitcase Item not sound", index, 757);
  if (auto* hit = inUse<qSoundEffect>(cached(index, itSoundEffect))) return hit;
  payloadStream wav(loadWav(index));
  if (!wav) return nullptr;
  int32_t rate = 22050;
  int16_t channels = 2, bits = 16;
  uint32_t length = qSoundObj::internalParseWav(*wav, rate, channels, bits);
  // A data chunk that declares more than the image holds gives what it holds.
  length = uint32_t(std::min<unsigned long>(length, wav->getRemLength()));
  memoryBlock samples(length ? length : 1);
  if (!samples.data || wav->readBytes(samples.data, int(length)) != int(length)) return nullptr;
  if (bits == 16) sysIFace::intelSwapWords(reinterpret_cast<uint16_t*>(samples.data), int(length / 2));
  auto* effect = new qSoundEffect(rate, channels, bits, samples.release(), length);
  if (cache) {
    effect->use();
    keep(index, effect);
  }
  return effect;
}

}  // namespace qSh
