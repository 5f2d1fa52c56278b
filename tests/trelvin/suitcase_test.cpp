/*
 * Packs, opens and damages suitcase archives and checks what qSuitCase makes of them. Good
 * archives come from qSuitCasePacker and go through a file on disk; odd and broken ones are laid
 * out by rawArchive and opened from memory by openBytes. Loads either hand back an object, return
 * null or raise a qShellError, and errorOf turns the last into a message and code that can be
 * compared. Bitmaps, alpha maps and fonts are reference counted and end with release(), while
 * palettes, sounds and blobs are deleted by the caller.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <type_traits>
#include <unistd.h>

#include "app_fixture.h"
#include "mediaFixtures.h"
#include "qAlphaMap.h"
#include "qBitmap.h"
#include "qError.h"
#include "qFile.h"
#include "qFont.h"
#include "qMemory.h"
#include "qPal8.h"
#include "qSuitCase.h"

namespace suitcase_test {

using namespace qSh;
using fixtures::Bytes;
using fixtures::le32;

// A suitcase takes over the stream it is given, so a copy would leave two owners of one stream.
static_assert(!std::is_copy_constructible_v<qSuitCase>);
static_assert(!std::is_copy_assignable_v<qSuitCase>);

namespace {

// An archive laid out by hand, for damaged and unusual cases.
struct RawEntry {
  // One of the tocEntry values, kept as a plain number so that it goes into the table as it
  // stands.
  uint16_t type;
  Bytes payload;  // written as a stored item unless method says otherwise
  // alpha is the index of the entry with the alpha map; the entries here that have none leave it
  // 0.
  uint16_t alpha = 0, width = 0, height = 0;
  // 0 is stored and 1 is LZSS; the tests use 2 as a method the reader does not know. The payload
  // is written as given whatever the method, so an LZSS payload must already be packed.
  uint32_t method = 0;
  // A value of 0 or more goes into the table unchanged and no item is written, payload included.
  // That serves for an offset past the end, and for a shared image, where the field holds the
  // index of the entry whose picture is shared.
  int64_t offset = -1;  // -1: where the item lands
};

// Lays out a ten-byte header, a table of 12 bytes per entry, then the items, each with a 12-byte
// header of unpacked length, stored length and method. One entry with three payload bytes puts its
// item at 10 + 12 = 22 and makes 22 + 12 + 3 = 37 bytes in all.
Bytes rawArchive(std::vector<RawEntry> const& entries) {
  Bytes out = {'S', 'u', 'I', 't', 1, 0, 1, 0};
  out.push_back(uint8_t(entries.size()));
  out.push_back(uint8_t(entries.size() >> 8));
  size_t toc = out.size();
  // Room for the whole table is made first, because an item's offset is known only when the item
  // is appended behind it.
  out.resize(toc + 12 * entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    RawEntry const& e = entries[i];
    uint32_t offset = e.offset >= 0 ? uint32_t(e.offset) : uint32_t(out.size());
    if (e.offset < 0) {
      // Both lengths are the payload's size, even for LZSS, where the first one claims how much
      // comes out. Tests that need other lengths patch the finished bytes.
      fixtures::putLe32(out, uint32_t(e.payload.size()));
      fixtures::putLe32(out, uint32_t(e.payload.size()));
      fixtures::putLe32(out, e.method);
      out.insert(out.end(), e.payload.begin(), e.payload.end());
    }
    // Taken only after the item is appended: the inserts above may move the buffer, and an earlier
    // pointer would dangle.
    uint8_t* t = out.data() + toc + 12 * i;
    uint16_t fields[4] = {e.type, e.alpha, e.width, e.height};
    for (int b = 0; b < 4; ++b) t[b] = uint8_t(offset >> (8 * b));
    for (int f = 0; f < 4; ++f) t[4 + 2 * f] = uint8_t(fields[f]), t[5 + 2 * f] = uint8_t(fields[f] >> 8);
  }
  return out;
}

// Opens an archive from memory. The bytes are copied to a qMemory block because the stream is
// created as its owner and frees it. Once the suitcase is built it has the stream, and the caller
// owns the suitcase.
qSuitCase* openBytes(Bytes const& bytes) {
  auto* copy = static_cast<uint8_t*>(qMemory::malloc(bytes.size()));
  std::memcpy(copy, bytes.data(), bytes.size());
  auto* stream = new qIMemFile(copy, bytes.size(), true);
  try {
    return new qSuitCase(stream);
  } catch (...) {
    // When the constructor raises, no suitcase exists to free the stream, so it goes here, along
    // with the block, before the error travels on to errorOf.
    delete stream;
    throw;
  }
}

// Runs f, which must raise; returns the error's message and code.
template <class F>
std::pair<std::string, long> errorOf(F f) {
  try {
    f();
  } catch (qShellError const& e) {
    return {e.getMessage(), e.getCode()};
  }
  // Reached when f raised nothing; the pair then matches none of the expected errors.
  return {"no error", 0};
}

std::string tempPath(char const* name) {
  // The process id keeps test programs running at the same time from writing the same file.
  return std::string(::testing::TempDir()) + "/" + std::to_string(getpid()) + "_" + name;
}

Bytes readFile(std::string const& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

Bytes payloadOf(qSuitCase& sc, int index) {
  qIMemFile* blob = sc.loadBlob(index, false);
  // ASSERT_NE cannot be used in a function that returns a value, so a null blob is recorded as a
  // failure and empty bytes are returned.
  EXPECT_NE(blob, nullptr) << index;
  if (!blob) return {};
  Bytes bytes(blob->getDataPtr(), blob->getEODPtr());
  delete blob;
  return bytes;
}

qAlphaMap* gradientAlpha(int w, int h, int seed) {
  Bytes values(size_t(w) * h);
  // Values wrap at 256. Equal seeds give equal maps in separate objects, and different seeds give
  // maps that differ from the second value on.
  for (size_t i = 0; i < values.size(); ++i) values[i] = uint8_t(i * seed);
  return new qAlphaMap(qSize<short>(short(w), short(h)), values.data());
}

qBitmap* patternBitmap(qBitmap::pixelFormat format, int w, int h, qAlphaMap* alpha) {
  qBitmap* bitmap = qBitmap::create(qSize<short>(short(w), short(h)), format,
                                    format == qBitmap::pf8Bit ? qPal8::create(false) : nullptr, nullptr, alpha);
  uint8_t* data = bitmap->lockData();
  // Fills whole rows by pitch, any padding included, because samePixels compares that many bytes
  // too.
  for (int i = 0; i < bitmap->getPitch() * h; ++i) data[i] = uint8_t(i * 7 + 3);
  // Clears the top bit, leaving the 15 colour bits of a 5-5-5 pixel: bytes 18 and 19 are 0x81 and
  // 0x88, so pixel 9 goes from 0x8881 to 0x0881. The loop counts w * h pixels in a row and so
  // needs rows without padding.
  if (format == qBitmap::pf16Bit)
    for (int i = 0; i < w * h; ++i) reinterpret_cast<uint16_t*>(data)[i] &= 0x7FFF;
  bitmap->unlockData();
  return bitmap;
}

bool samePixels(qBitmap const& a, qBitmap const& b) {
  // Format and size are compared first, so memcmp runs only on pictures of the same shape.
  return a.getFormat() == b.getFormat() && a.getSize().width() == b.getSize().width() &&
         a.getSize().height() == b.getSize().height() &&
         std::memcmp(a.getData(), b.getData(), size_t(a.getPitch()) * size_t(a.getSize().height())) == 0;
}

}  // namespace

// Files need the application object; each test gets its own.
class SuitCase : public AppTest {};

TEST_F(SuitCase, EveryStoredTypeRoundTrips) {
  std::string path = tempPath("all.sui");
  qAlphaMap* alphaA = gradientAlpha(8, 4, 3);
  // Same values as alphaA in another object, to show that the packer recognises equal maps by
  // content.
  qAlphaMap* alphaACopy = gradientAlpha(8, 4, 3);
  qAlphaMap* alphaB = gradientAlpha(8, 4, 5);
  qBitmap* b8 = patternBitmap(qBitmap::pf8Bit, 8, 4, alphaA);
  qBitmap* b16 = patternBitmap(qBitmap::pf16Bit, 8, 4, alphaACopy);
  qBitmap* b16b = patternBitmap(qBitmap::pf16Bit, 8, 4, alphaB);
  qBitmap* b32 = patternBitmap(qBitmap::pf32Bit, 8, 4, nullptr);
  qAlphaMap* strip = gradientAlpha(12, 5, 1);
  auto* edges = static_cast<uint16_t*>(qMemory::malloc(4 * sizeof(uint16_t)));
  uint16_t const edgeValues[4] = {0, 4, 8, 12};
  std::memcpy(edges, edgeValues, sizeof edgeValues);
  // Three glyphs need four edges: glyph i covers columns edges[i] to edges[i + 1], here four
  // columns each on a strip 12 wide. The test never releases strip or edges itself;
  // font->release() at the end covers them.
  auto* font = new qFont(strip, 3, 4, edges);
  qPal8* pal = qPal8::create(false);
  // Three different components, so that a swap of red and blue would show after loading.
  pal->setColor(20, qColorSpec(200, 100, 50, 255));
  Bytes jpeg = fixtures::jpeg(16, 8, 3, [](int x, int, int c) { return c == 0 ? x * 10 : 90; });
  Bytes vorbis = fixtures::vorbis(1, 8000, 2000), speex = fixtures::speex(960, 4);
  Bytes wav = {'R', 'I', 'F', 'F', 1, 2, 3};
  Bytes text = {'h', 'e', 'l', 'l', 'o'};
  uint8_t options[24] = {1};
  {
    qSuitCasePacker packer(path.c_str());
    EXPECT_EQ(packer.add(b8), 0);
    EXPECT_EQ(packer.add(b16), 1);
    EXPECT_EQ(packer.add(b16b), 2);
    EXPECT_EQ(packer.add(b32), 3);
    packer.add(strip);  // the font's strip, added on its own as well: stored once
    // The font gets index 4 although the strip was added before it: alpha maps take no number
    // here, but are placed after the ordinary entries.
    EXPECT_EQ(packer.add(font), 4);
    EXPECT_EQ(packer.add(pal), 5);
    EXPECT_EQ(packer.add(wav.data(), uint32_t(wav.size()), tocEntry::sound), 6);
    EXPECT_EQ(packer.add(jpeg.data(), uint32_t(jpeg.size()), tocEntry::jpegImage), 7);
    EXPECT_EQ(packer.add(speex.data(), uint32_t(speex.size()), tocEntry::speexSound), 8);
    EXPECT_EQ(packer.add(vorbis.data(), uint32_t(vorbis.size()), tocEntry::vorbisSound), 9);
    // A shared entry has no pixels of its own: it takes those of entry 1 and combines them with
    // another alpha map.
    EXPECT_EQ(packer.addShared(1, alphaB), 10);
    // A TrueType font takes two entries, itself at 11 and its font data at 12, so the next free
    // index is 13.
    EXPECT_EQ(packer.addTrueType(text.data(), uint32_t(text.size()), 14, 0, 1000, 1000, options), 11);
    int next = 13;
    for (auto type : {tocEntry::data, tocEntry::pageText, tocEntry::identifiers, tocEntry::dialog,
                      tocEntry::menu, tocEntry::qsaControl, tocEntry::themeParams, tocEntry::data19,
                      tocEntry::data20})
      EXPECT_EQ(packer.add(text.data(), uint32_t(text.size()), type), next++);
    packer.setVersion(5);
    packer.commit();
  }
  qSuitCase sc(path.c_str());
  // 22 entries and three alpha maps: A (shared by b8 and b16), B (b16b and the shared
  // entry), the strip.
  ASSERT_EQ(sc.getCount(), 25);
  EXPECT_EQ(sc.getCountType(tocEntry::alphaMap), 3);
  EXPECT_EQ(sc.getVersion(), 5u);
  // b8 and b16 came with separate but equal maps and now point to one entry.
  EXPECT_EQ(sc.getEntry(0).alphaIndex, sc.getEntry(1).alphaIndex);
  EXPECT_EQ(sc.getEntry(2).alphaIndex, sc.getEntry(10).alphaIndex);
  EXPECT_NE(sc.getEntry(0).alphaIndex, sc.getEntry(2).alphaIndex);
  for (int i : {0, 1, 2, 4, 10}) EXPECT_EQ(sc.getEntry(sc.getEntry(i).alphaIndex).type, tocEntry::alphaMap);
  // For a TrueType font this field holds the index of its data entry, not of an alpha map.
  EXPECT_EQ(sc.getEntry(11).alphaIndex, 12);

  // Entry 10 is compared with b16, whose pixels it shares, but below with alphaB, the map it was
  // given. Entry 3 was packed without a map and skips that check.
  for (auto [index, original] : {std::pair{0, b8}, {1, b16}, {2, b16b}, {3, b32}, {10, b16}}) {
    qBitmap* loaded = sc.loadBitmap(index, false);
    ASSERT_NE(loaded, nullptr) << index;
    EXPECT_TRUE(samePixels(*loaded, *original)) << index;
    if (index != 3) {
      ASSERT_NE(loaded->getAlphaMap(), nullptr);
      qAlphaMap* expected = index == 2 || index == 10 ? alphaB : alphaA;
      EXPECT_EQ(std::memcmp(loaded->getAlphaMap()->getData(), expected->getData(), 32), 0) << index;
    }
    loaded->release();
  }
  qFont* loadedFont = sc.loadFont(4, false);
  ASSERT_NE(loadedFont, nullptr);
  EXPECT_EQ(loadedFont->getCharCount(), 3);
  EXPECT_EQ(loadedFont->getBaseline(), 4);
  EXPECT_EQ(std::memcmp(loadedFont->getEdges(), edgeValues, sizeof edgeValues), 0);
  EXPECT_EQ(std::memcmp(loadedFont->getAlpha()->getData(), strip->getData(), 60), 0);
  loadedFont->release();

  qPal8* loadedPal = sc.loadPal(5);
  ASSERT_NE(loadedPal, nullptr);
  EXPECT_EQ(loadedPal->getColor(20), qColorSpec(200, 100, 50, 255));  // same byte order both ways
  delete loadedPal;

  // Plain wave, Speex and Vorbis items all come out of loadWav as RIFF data.
  for (int index : {6, 8, 9}) {
    qIMemFile* sound = sc.loadWav(index);
    ASSERT_NE(sound, nullptr) << index;
    EXPECT_EQ(std::memcmp(sound->getDataPtr(), "RIFF", 4), 0);
    delete sound;
  }
  qBitmap* picture = sc.loadBitmap(7, false);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->getFormat(), qBitmap::pf32Bit);
  picture->release();
  EXPECT_TRUE(sc.isTrueTypeFont(11));
  EXPECT_EQ(payloadOf(sc, 12), fixtures::payload(text));
  // Entries 13 to 21 are the nine types added in the loop; with 0 to 12 before them they make the
  // 22 entries ahead of the alpha maps.
  for (int index = 13; index < 22; ++index) EXPECT_EQ(payloadOf(sc, index), fixtures::payload(text)) << index;
  EXPECT_EQ(sc.getType(13), qSuitCase::data);
  EXPECT_EQ(sc.getType(19), qSuitCase::themeParams);

  for (qBitmap* b : {b8, b16, b16b, b32}) b->release();
  for (qAlphaMap* a : {alphaA, alphaACopy, alphaB}) a->release();
  font->release();
  delete pal;
  std::remove(path.c_str());
}

TEST_F(SuitCase, PackerStoresWhatDoesNotCompressAndWritesEmptyArchives) {
  std::string path = tempPath("raw.sui");
  Bytes noise = {0x91, 0x07, 0xE3, 0x5A, 0x22};
  {
    // There is no commit() here, so the archive has to be written when the packer goes at the end
    // of the block, before readFile.
    qSuitCasePacker packer(path.c_str());
    packer.add(noise.data(), uint32_t(noise.size()), tocEntry::data);
  }
  Bytes file = readFile(path);
  // Header, one table entry, item header, then nine bytes: a four-byte length word and the five of
  // noise. No version was set, so nothing follows the item.
  ASSERT_EQ(file.size(), 10u + 12 + 12 + 9);
  uint32_t item = le32(&file[10]);
  EXPECT_EQ(le32(&file[item]), 9u);      // unpacked
  EXPECT_EQ(le32(&file[item + 4]), 9u);  // stored
  EXPECT_EQ(le32(&file[item + 8]), 0u);  // method 0
  {
    // Writes over the archive above. What is left is the ten-byte header with a count of 0, then
    // the tag and the version as four bytes.
    qSuitCasePacker empty(path.c_str());
    empty.setVersion(7);
  }
  EXPECT_EQ(readFile(path), (Bytes{'S', 'u', 'I', 't', 1, 0, 1, 0, 0, 0, 'V', 'e', 'R', 's', 7, 0, 0, 0}));
  std::remove(path.c_str());
}

TEST_F(SuitCase, CacheKeepsOneObjectPerEntry) {
  Bytes pixels(4 * 2 * 2, 0x10);
  std::unique_ptr<qSuitCase> sc(openBytes(rawArchive({{tocEntry::image16Bit, fixtures::payload(pixels), 0, 4, 2}})));
  qBitmap* first = sc->loadBitmap(0, true);
  qBitmap* second = sc->loadBitmap(0, false);
  // The second load finds the cached object although it passes false, which only means that a load
  // does not put its result in the cache.
  EXPECT_EQ(first, second);
  // release() returns the references left. Two callers and the cache make three, so 2 remain;
  // flush drops the cache's and the last release gives 0.
  EXPECT_EQ(second->release(), 2);  // caller and cache remain
  sc->flush(0);
  EXPECT_EQ(first->release(), 0);

  // An alpha map loaded from the same entry replaces the cached bitmap.
  qBitmap* bitmap = sc->loadBitmap(0, true);
  qAlphaMap* alpha = sc->loadAlpha(0, false);  // alpha caching is on by default
  // An entry caches one object, so the alpha map pushes out the bitmap and drops the cache's
  // reference. The bitmap's only holder is then the caller, whose release gives 0.
  EXPECT_EQ(sc->getEntry(0).object, alpha);
  EXPECT_EQ(bitmap->release(), 0);
  // The cache still holds the map although the load passed false, because alpha caching applies.
  EXPECT_EQ(alpha->release(), 1);
  // Turning caching off does not empty the cache, so the next load still finds the map.
  sc->setAlphaCaching(0);
  qAlphaMap* uncached = sc->loadAlpha(0, false);
  EXPECT_EQ(uncached, sc->getEntry(0).object);  // still the cached one
  uncached->release();
}

TEST_F(SuitCase, AlphaIndexGivesPixelAlphaOrAttachedMap) {
  Bytes rgba(4 * 4, 0x40), rgb555(2 * 4, 0x11), mask = {0, 85, 170, 255};
  std::unique_ptr<qSuitCase> sc(openBytes(rawArchive({
      {tocEntry::image32Bit, fixtures::payload(rgba), 2, 2, 2},
      {tocEntry::image16Bit, fixtures::payload(rgb555), 2, 2, 2},
      {tocEntry::alphaMap, fixtures::payload(mask), 0, 2, 2},
  })));
  qBitmap* deep = sc->loadBitmap(0, false);
  // A 32-bit picture has room for alpha in its pixels: the map goes into the fourth byte,
  // replacing the 0x40 stored there, and none is attached. The 16-bit picture below, with the same
  // alpha index, gets the map as an object.
  EXPECT_EQ(deep->getAlphaMap(), nullptr);
  EXPECT_TRUE(deep->isAlphaValid());
  for (int i = 0; i < 4; ++i) EXPECT_EQ(deep->getData()[4 * i + 3], mask[size_t(i)]);
  qBitmap* shallow = sc->loadBitmap(1, false);
  ASSERT_NE(shallow->getAlphaMap(), nullptr);
  EXPECT_EQ(std::memcmp(shallow->getAlphaMap()->getData(), mask.data(), 4), 0);
  deep->release();
  shallow->release();
}

TEST_F(SuitCase, EmptyArchiveRefusesEveryLoad) {
  std::unique_ptr<qSuitCase> sc(openBytes(rawArchive({})));
  EXPECT_EQ(sc->getCount(), 0);
  EXPECT_EQ(sc->getType(0), qSuitCase::none);
  EXPECT_EQ(sc->getType(-1), qSuitCase::none);
  EXPECT_EQ(sc->getVersion(), 0u);
  // With no entries, index 0 is already out of range. The typed loads report it as an item of the
  // wrong type, while loadBlob raises its own error with the index as code.
  EXPECT_EQ(errorOf([&] { sc->loadBitmap(0, false); }).first, "Suitcase Item not Bitmap or Alpha");
  EXPECT_EQ(errorOf([&] { sc->loadAlpha(0, false); }).first, "Suitcase Item not alpha or bitmap");
  EXPECT_EQ(errorOf([&] { sc->loadWav(0); }).first, "Suitcase Item not sound");
  EXPECT_EQ(errorOf([&] { sc->loadPal(0); }).first, "Suitcase Item not palette");
  EXPECT_EQ(errorOf([&] { sc->loadFont(0, false); }).first, "Suitcase Item not font");
  EXPECT_EQ(errorOf([&] { sc->loadBlob(3, false); }), (std::pair<std::string, long>{"Bad Suitcase!", 3}));
}

TEST_F(SuitCase, DamagedArchivesAreRefused) {
  Bytes good = rawArchive({{tocEntry::data, {1, 2, 3}}, {tocEntry::data, {4}}});
  Bytes badSignature = good, badVersion = good;
  badSignature[0] = 's';
  badVersion[4] = 2;
  // Cut five bytes into the second table entry, so the error's code is 1, the index of the entry
  // that could not be read.
  Bytes shortToc(good.begin(), good.begin() + 10 + 12 + 5);
  EXPECT_EQ(errorOf([&] { openBytes(badSignature); }).first, "Invalid Suitcase File");
  EXPECT_EQ(errorOf([&] { openBytes(badVersion); }).first, "Invalid Suitcase File");
  // One byte less than the header.
  EXPECT_EQ(errorOf([&] { openBytes(Bytes(good.begin(), good.begin() + 9)); }).first, "Invalid Suitcase File");
  EXPECT_EQ(errorOf([&] { openBytes(shortToc); }), (std::pair<std::string, long>{"Invalid Suitcase TOC", 1}));

  // rawArchive claims four unpacked bytes, the payload's own size, but after the first byte only
  // three letters follow, so the data runs out.
  Bytes lzssTooLong = {0x07, 'a', 'b', 'c'};
  Bytes square = fixtures::payload(Bytes(16, 9));
  std::unique_ptr<qSuitCase> sc(openBytes(rawArchive({
      {tocEntry::data, {1, 2, 3, 4}, 0, 0, 0, 2},                 // 0: method 2
      {tocEntry::image16Bit, square, 0, 2, 2, 2},                 // 1: method 2 picture
      {tocEntry::data, {}, 0, 0, 0, 0, 1 << 30},                  // 2: offset past the end
      {tocEntry::sharedImage, {}, 0, 2, 2, 0, 3},                 // 3: shares itself
      {tocEntry::sharedImage, {}, 0, 2, 2, 0, 3},                 // 4: shares a shared entry
      {tocEntry::image16Bit, square, 6, 2, 2},                    // 5: alpha map of the wrong size
      {tocEntry::alphaMap, fixtures::payload(Bytes(9, 1)), 0, 3, 3},  // 6
      {tocEntry::image16Bit, square, 0, 200, 200},                // 7: picture larger than its data
      {tocEntry::image8Bit, square, 0, 2, 2},                     // 8: no room for the palette
      {tocEntry::palette, fixtures::payload(Bytes(1000, 0))},     // 9: short palette
      {tocEntry::data, lzssTooLong, 0, 0, 0, 1},                  // 10: LZSS stream too short for 4 bytes
  })));
  // An unknown method gives null rather than an error, for blobs and pictures alike.
  EXPECT_EQ(sc->loadBlob(0, false), nullptr);
  EXPECT_EQ(sc->loadBitmap(1, false), nullptr);
  EXPECT_EQ(errorOf([&] { sc->loadBlob(2, false); }), (std::pair<std::string, long>{"Bad Suitcase!", 2}));
  // Sharing is not followed to another shared entry, so an entry that names itself gives null
  // instead of looping.
  EXPECT_EQ(sc->loadBitmap(3, false), nullptr);
  EXPECT_EQ(sc->loadBitmap(4, false), nullptr);
  // The code is 6, the index of the alpha map with the wrong size, not 5, the picture that was
  // asked for.
  EXPECT_EQ(errorOf([&] { sc->loadBitmap(5, false); }).second, 6);
  // 200 x 200 pixels of two bytes need 80000 bytes, and the payload has 16 behind its length word.
  EXPECT_EQ(errorOf([&] { sc->loadBitmap(7, false); }).first, "bad bitmap data");
  EXPECT_EQ(errorOf([&] { sc->loadAlpha(7, false); }).first, "Invalid Alpha (image16Bit) entry!");
  EXPECT_EQ(errorOf([&] { sc->loadBitmap(8, false); }).first, "bad bitmap data");
  EXPECT_EQ(errorOf([&] { sc->loadPal(9); }), (std::pair<std::string, long>{"Invalid palette data", 9}));
  EXPECT_EQ(errorOf([&] { sc->loadBlob(10, false); }).first, "Hit EOF on decompression");
}

TEST_F(SuitCase, HugeClaimsAllocateNothing) {
  // A stored length of 1 GB in a tiny archive, and an LZSS item claiming
  // 1 GB from three bytes.
  Bytes archive = rawArchive({{tocEntry::data, {1, 2, 3}}, {tocEntry::data, {1, 2, 3}, 0, 0, 0, 1}});
  // The table starts at byte 10 with 12 bytes per entry and the offset first, so the two offsets
  // are at 10 and 22.
  uint32_t first = le32(&archive[10]), second = le32(&archive[22]);
  // Byte 7 is the top byte of the stored length and byte 3 that of the unpacked length. 0x40 there
  // adds 0x40000000, or 1 GB, to the real 3.
  archive[first + 7] = 0x40;
  archive[second + 3] = 0x40;
  std::unique_ptr<qSuitCase> sc(openBytes(archive));
  EXPECT_EQ(sc->loadBlob(0, false), nullptr);
  EXPECT_EQ(sc->loadBlob(1, false), nullptr);
}

TEST_F(SuitCase, StoredItemsDoNotReadTheirUnpackedLength) {
  Bytes archive = rawArchive({{tocEntry::data, {1, 2, 3}}});
  uint32_t item = le32(&archive[10]);
  // Sets the unpacked length to 0xFFFFFFFF. The item is stored, so its length must come from the
  // next field, which still says 3.
  for (int b = 0; b < 4; ++b) archive[item + b] = 0xFF;
  std::unique_ptr<qSuitCase> sc(openBytes(archive));
  EXPECT_EQ(payloadOf(*sc, 0), (Bytes{1, 2, 3}));
}

// Pictures and alpha maps start after a four-byte length word: a payload
// shorter than that holds no pixels at all.
TEST_F(SuitCase, PicturePayloadShorterThanItsLengthWordIsRefused) {
  struct Case {
    uint16_t type;
    bool asAlpha;
    char const* message;
  };
  Case const cases[] = {
      {tocEntry::alphaMap, true, "Invalid Alpha entry!"},
      {tocEntry::image16Bit, true, "Invalid Alpha (image16Bit) entry!"},
      {tocEntry::image8Bit, true, "Invalid Alpha (image8Bit) entry!"},
      {tocEntry::alphaMap, false, "bad bitmap data"},
      {tocEntry::image16Bit, false, "bad bitmap data"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << (c.asAlpha ? " as alpha" : " as bitmap"));
    // The entry under test is at index 1, behind an empty one, so that a code holding its index
    // can be told from a plain 0. Loads as alpha report the index, loads as bitmap report 0.
    std::unique_ptr<qSuitCase> sc(openBytes(rawArchive({
        {tocEntry::data, {}},
        {c.type, {9, 9, 9}, 0, 1, 1},  // enough bytes for one pixel, none after the length word
    })));
    // Releases whatever is loaded, so a load that wrongly succeeds leaks nothing and shows up as
    // "no error".
    auto load = [&] {
      if (c.asAlpha)
        sc->loadAlpha(1, false)->release();
      else
        sc->loadBitmap(1, false)->release();
    };
    EXPECT_EQ(errorOf(load), (std::pair<std::string, long>{c.message, c.asAlpha ? 1 : 0}));
  }
}

TEST_F(SuitCase, FontGlyphsMustLieInTheirStrip) {
  Bytes fontData = {2, 0, 3, 0, 0, 0, 4, 0, 9, 0};  // two glyphs, edges 0, 4, 9
  std::unique_ptr<qSuitCase> sc(openBytes(rawArchive({
      {tocEntry::font, fixtures::payload(fontData), 1},
      {tocEntry::alphaMap, fixtures::payload(Bytes(8 * 2, 255)), 0, 8, 2},
  })));
  // The last edge is 9 but the strip is only 8 wide, so the second glyph would reach past the row.
  // The code is the font's index, not that of the strip.
  EXPECT_EQ(errorOf([&] { sc->loadFont(0, true); }), (std::pair<std::string, long>{"Bad Font data", 0}));
}

}  // namespace suitcase_test
