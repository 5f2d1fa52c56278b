#include <cstring>

#include "qAlphaMap.h"
#include "qBitmap.h"
#include "qColor.h"
#include "qError.h"
#include "qFile.h"
#include "qCursor.h"
#include "qFont.h"
#include "qItemDecoders.h"
#include "qPal8.h"
#include "qSuitCase.h"
#include "qUtil.h"

namespace qSh {

namespace {

constexpr char const* kSource = "source\\qSuitCasePacker";
constexpr uint32_t kTocStart = 10;
constexpr uint32_t kTocEntryBytes = 12;

using Bytes = std::vector<uint8_t>;

void put16(Bytes& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}

void put32(Bytes& b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

// A payload under construction: the length word first, patched by finish.
Bytes startPayload() { return Bytes(4, 0); }

Bytes finish(Bytes payload) {
  uint32_t length = uint32_t(payload.size() - 4);
  for (int i = 0; i < 4; ++i) payload[size_t(i)] = uint8_t(length >> (8 * i));
  return payload;
}

Bytes bitmapPayload(qBitmap& bitmap) {
  Bytes p = startPayload();
  int w = bitmap.getSize().width(), h = bitmap.getSize().height();
  uint8_t const* data = bitmap.getData();
  int format = bitmap.getFormat();
  if (format == qBitmap::pf8Bit) {
    qPal8* palette = bitmap.getPalette();
    uint16_t const* colors = palette ? palette->getIx2rgb16() : nullptr;
    for (int i = 0; i < 256; ++i) put16(p, colors ? colors[i] : 0);
  }
  for (int y = 0; y < h; ++y) {
    uint8_t const* row = data + size_t(y) * size_t(bitmap.getPitch());
    for (int x = 0; x < w; ++x) {
      if (format == qBitmap::pf8Bit) p.push_back(row[x]);
      if (format == qBitmap::pf16Bit) put16(p, reinterpret_cast<uint16_t const*>(row)[x]);
      if (format == qBitmap::pf32Bit) put32(p, reinterpret_cast<uint32_t const*>(row)[x]);
    }
  }
  return finish(std::move(p));
}

Bytes alphaPayload(qAlphaMap const& map) {
  Bytes p = startPayload();
  uint8_t const* data = map.getData();
  p.insert(p.end(), data, data + size_t(map.getSize().width()) * size_t(map.getSize().height()));
  return finish(std::move(p));
}

Bytes fontPayload(qFont const& font) {
  Bytes p = startPayload();
  put16(p, font.getCharCount());
  put16(p, font.getBaseline());
  for (uint32_t i = 0; i <= font.getCharCount(); ++i) put16(p, font.getEdges()[i]);
  return finish(std::move(p));
}

bool sameAlpha(qAlphaMap const& a, qAlphaMap const& b) {
  if (a.getSize().width() != b.getSize().width() || a.getSize().height() != b.getSize().height()) return false;
  return std::memcmp(a.getData(), b.getData(), size_t(a.getSize().width()) * size_t(a.getSize().height())) == 0;
}

// The item: header and stored bytes, compressed when that pays.
void appendItem(Bytes& archive, Bytes const& payload) {
  Bytes packed;
  lzssEncode(payload.data(), uint32_t(payload.size()),
             [](void* context, uint8_t const* bytes, uint32_t count) {
               auto* out = static_cast<Bytes*>(context);
               out->insert(out->end(), bytes, bytes + count);
             },
             &packed);
  bool compress = packed.size() < payload.size();
  Bytes const& stored = compress ? packed : payload;
  put32(archive, uint32_t(payload.size()));
  put32(archive, uint32_t(stored.size()));
  put32(archive, compress ? 1 : 0);
  archive.insert(archive.end(), stored.begin(), stored.end());
}

}  // namespace

struct qSuitCasePacker::pending {
  tocEntry entry;
  qThing* object = nullptr;    // the bitmap, alpha map or font, with the packer's reference
  qAlphaMap* alpha = nullptr;  // the alpha map the entry's alpha index must name
  Bytes payload;               // data items: ready, length word included
  bool alphaGiven = false;     // the alpha index is set (a TrueType descriptor's font file)
};

qSuitCasePacker::qSuitCasePacker(char const* name) : output_(new qOutputFile(name, true)) {
  setInternalType(itSuitCasePacker);
}

qSuitCasePacker::~qSuitCasePacker() {
  try {
    commit();
  } catch (qError const&) {
    // A destructor cannot report; callers that need to know call commit.
  }
  releaseAll();
  delete output_;
}

void qSuitCasePacker::setVersion(uint32_t version) { version_ = version; }

qDir const* qSuitCasePacker::getBasePath() const { return output_ ? output_->getBasePath() : nullptr; }

int qSuitCasePacker::addEntry(tocEntry::scObjType type, uint16_t width, uint16_t height, qThing* object,
                              Bytes payload) {
  auto* p = new pending;
  p->entry.type = type;
  p->entry.width = width;
  p->entry.height = height;
  p->object = object;
  p->payload = std::move(payload);
  entries_.push_back(p);
  int index = 0;
  for (pending* e : entries_) index += e->entry.type != tocEntry::alphaMap;
  return index - 1;
}

int qSuitCasePacker::add(qBitmap* bitmap) {
  tocEntry::scObjType type = tocEntry::image8Bit;
  if (bitmap->getFormat() == qBitmap::pf16Bit) type = tocEntry::image16Bit;
  if (bitmap->getFormat() == qBitmap::pf32Bit) type = tocEntry::image32Bit;
  bitmap->use();
  int index = addEntry(type, uint16_t(bitmap->getSize().width()), uint16_t(bitmap->getSize().height()), bitmap, {});
  if (type != tocEntry::image32Bit) entries_.back()->alpha = bitmap->getAlphaMap();  // 32 bits keep alpha in the pixels
  return index;
}

void qSuitCasePacker::add(qAlphaMap* map) {
  map->use();
  addEntry(tocEntry::alphaMap, uint16_t(map->getSize().width()), uint16_t(map->getSize().height()), map, {});
}

int qSuitCasePacker::add(qFont* font) {
  font->use();
  int index = addEntry(tocEntry::font, 0, 0, font, {});
  entries_.back()->alpha = font->getAlpha();
  return index;
}

int qSuitCasePacker::add(qCursor* cursor) {
  qBitmap const* image = cursor->getImage();
  qSize<short> size = image ? image->getSize() : qSize<short>();
  Bytes p = startPayload();
  put16(p, uint16_t(cursor->getHotSpot().x()));
  put16(p, uint16_t(cursor->getHotSpot().y()));
  for (short y = 0; y < size.height(); ++y)
    for (short x = 0; x < size.width(); ++x) put16(p, image->getPixel({x, y}).getRGB555());
  cursor->use();
  int index = addEntry(tocEntry::cursor, uint16_t(size.width()), uint16_t(size.height()), cursor,
                       finish(std::move(p)));
  if (image) entries_.back()->alpha = image->getAlphaMap();
  return index;
}

int qSuitCasePacker::add(qPal8* palette) {
  Bytes data;
  for (int i = 0; i < 256; ++i) {
    // The reader takes red first; a system palette answers its reserved entries with 0.
    qColorSpec c = palette->getColor(uint8_t(i));
    bool reserved = palette->isSystemPalette() && (i < 10 || i > 245);
    uint32_t rgb = reserved ? 0 : (c.getRed() | c.getGreen() << 8 | uint32_t(c.getBlue()) << 16);
    put32(data, rgb);
  }
  return add(data.data(), uint32_t(data.size()), tocEntry::palette);
}

int qSuitCasePacker::add(void const* bytes, uint32_t length, tocEntry::scObjType type) {
  Bytes p = startPayload();
  auto const* b = static_cast<uint8_t const*>(bytes);
  p.insert(p.end(), b, b + length);
  uint32_t width = 0, height = 0;
  if (type == tocEntry::jpegImage) jpegSize(b, length, width, height);
  return addEntry(type, uint16_t(width), uint16_t(height), nullptr, finish(std::move(p)));
}

int qSuitCasePacker::addShared(int index, qAlphaMap* alpha) {
  // Only an earlier picture entry with an item of its own can be shared.
  pending const* target = nullptr;
  int seen = 0;
  for (pending* e : entries_)
    if (e->entry.type != tocEntry::alphaMap && seen++ == index) target = e;
  auto type = target ? target->entry.type : tocEntry::sharedImage;
  if (type != tocEntry::image8Bit && type != tocEntry::image16Bit && type != tocEntry::image32Bit &&
      type != tocEntry::jpegImage)
    throw qShellError("Shared picture must name a picture entry", index, kSource, __LINE__, true);
  if (alpha) alpha->use();
  int shared = addEntry(tocEntry::sharedImage, target->entry.width, target->entry.height, alpha, {});
  entries_.back()->entry.offset = uint32_t(index);
  entries_.back()->alpha = alpha;
  return shared;
}

int qSuitCasePacker::addTrueType(void const* fontFile, uint32_t length, uint16_t pointSize, uint16_t faceIndex,
                                 uint16_t widthScale, uint16_t heightScale, uint8_t const options[24]) {
  int index = addTrueTypeDescriptor(0, pointSize, faceIndex, widthScale, heightScale, options);
  // The font file follows its descriptor.
  entries_.back()->entry.alphaIndex = uint16_t(index + 1);
  add(fontFile, length, tocEntry::trueTypeFile);
  return index;
}

int qSuitCasePacker::addTrueTypeDescriptor(int fileEntry, uint16_t pointSize, uint16_t faceIndex,
                                           uint16_t widthScale, uint16_t heightScale, uint8_t const options[24]) {
  Bytes descriptor;
  put32(descriptor, 44);
  descriptor.insert(descriptor.end(), {'T', 'T', 'F', 'd'});
  put32(descriptor, 2);
  put16(descriptor, pointSize);
  put16(descriptor, faceIndex);
  put16(descriptor, widthScale);
  put16(descriptor, heightScale);
  descriptor.insert(descriptor.end(), options, options + 24);
  int index = add(descriptor.data(), uint32_t(descriptor.size()), tocEntry::trueTypeDescriptor);
  pending* entry = entries_.back();
  entry->entry.alphaIndex = uint16_t(fileEntry);
  entry->alphaGiven = true;
  return index;
}

void qSuitCasePacker::commit() {
  if (written_) return;
  written_ = true;
  write();
}

void qSuitCasePacker::write() {
  // Alpha entries go last; each picture or font names the first one equal to its map.
  std::vector<pending*> list, alphas;
  for (pending* e : entries_) (e->entry.type == tocEntry::alphaMap ? alphas : list).push_back(e);
  for (pending* e : list) {
    if (!e->alpha || e->alphaGiven) continue;
    size_t position = 0;
    while (position < alphas.size() && !sameAlpha(*static_cast<qAlphaMap*>(alphas[position]->object), *e->alpha))
      ++position;
    if (position == alphas.size()) {
      e->alpha->use();
      auto* shared = new pending;
      shared->entry.type = tocEntry::alphaMap;
      shared->entry.width = uint16_t(e->alpha->getSize().width());
      shared->entry.height = uint16_t(e->alpha->getSize().height());
      shared->object = e->alpha;
      alphas.push_back(shared);
    }
    e->entry.alphaIndex = uint16_t(list.size() + position);
  }
  list.insert(list.end(), alphas.begin(), alphas.end());
  entries_ = list;

  Bytes archive;
  archive.insert(archive.end(), {'S', 'u', 'I', 't'});
  put32(archive, 0x00010001);
  put16(archive, uint32_t(list.size()));
  archive.resize(kTocStart + kTocEntryBytes * list.size());
  for (pending* e : list) {
    if (e->entry.type == tocEntry::sharedImage) continue;  // its offset names the shared entry
    e->entry.offset = uint32_t(archive.size());
    switch (e->entry.type) {
      case tocEntry::image8Bit: case tocEntry::image16Bit: case tocEntry::image32Bit:
        appendItem(archive, bitmapPayload(*static_cast<qBitmap*>(e->object)));
        break;
      case tocEntry::alphaMap: appendItem(archive, alphaPayload(*static_cast<qAlphaMap*>(e->object))); break;
      case tocEntry::font: appendItem(archive, fontPayload(*static_cast<qFont*>(e->object))); break;
      default: appendItem(archive, e->payload); break;
    }
  }
  if (version_ != 0) {
    archive.insert(archive.end(), {'V', 'e', 'R', 's'});
    put32(archive, version_);
  }
  Bytes toc;
  for (pending* e : list) {
    put32(toc, e->entry.offset);
    put16(toc, e->entry.type);
    put16(toc, e->entry.alphaIndex);
    put16(toc, e->entry.width);
    put16(toc, e->entry.height);
  }
  std::copy(toc.begin(), toc.end(), archive.begin() + kTocStart);
  releaseAll();

  // One sequential write: the file ends exactly where the archive does.
  bool ok = true;
  for (size_t done = 0; done < archive.size() && ok;) {
    int chunk = int(std::min<size_t>(archive.size() - done, 1 << 20));
    ok = output_->writeBytes(archive.data() + done, chunk) == chunk;
    done += size_t(chunk);
  }
  ok = ok && !output_->hadError();
  delete output_;  // closes the file
  output_ = nullptr;
  if (!ok) throw qShellError("Suitcase write failed", 0, kSource, __LINE__, false);
}

void qSuitCasePacker::releaseAll() {
  for (pending* e : entries_) {
    if (e->object) {
      switch (e->object->getInternalType()) {
        case itBitmap: static_cast<qBitmap*>(e->object)->release(); break;
        case itAlphaMap: static_cast<qAlphaMap*>(e->object)->release(); break;
        case itFont: static_cast<qFont*>(e->object)->release(); break;
        case itCursor: static_cast<qCursor*>(e->object)->release(); break;
        default: break;
      }
    }
    delete e;
  }
  entries_.clear();
}

}  // namespace qSh
