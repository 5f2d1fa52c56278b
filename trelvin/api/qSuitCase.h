#pragma once
// Suitcases, the framework's resource archives: numbered items (pictures,
// alpha maps, sounds, palettes, fonts, dialog and menu definitions, other
// data) behind a table of contents. qSuitCase reads one archive and turns
// items into framework objects on demand, keeping at most one object per
// entry in its cache; qSuitCasePacker writes an archive.
//
// File layout (little-endian): "SuIt", u32 0x00010001, u16 entry count;
// then per entry u32 offset, u16 stored type, u16 alpha index, u16 width,
// u16 height; then the items, each a header (u32 unpacked length, u32
// stored length, u32 method 0 stored or 1 LZSS) and its bytes; optionally
// "VeRs" and a u32 archive version as the last 8 bytes. Every payload the
// packer writes starts with a u32 holding the payload length minus 4.
//
// Archives are untrusted input: every index, size and offset is checked.

#include <cstdint>
#include <vector>

#include "qThing.h"

namespace qSh {

class qAlphaMap;
class qBitmap;
class qDataInput;
class qDataOutput;
class qDir;
class qFont;
class qCursor;
class qFont2;
class qIMemFile;
class qPal8;
class qSoundEffect;

struct tocEntry {
  enum scObjType : uint16_t {
    image8Bit = 0, image16Bit = 1, alphaMap = 2, sound = 3, data = 4, palette = 5,
    pageText = 6, font = 7, cursor = 8, identifiers = 9, dialog = 10, menu = 11,
    qsaControl = 12, jpegImage = 13, sharedImage = 14, themeParams = 15,
    trueTypeDescriptor = 16, trueTypeFile = 17, data19 = 19, data20 = 20,
    speexSound = 22, vorbisSound = 23, image32Bit = 24, image24Bit = 25,
  };

  uint32_t offset = 0;  // of the item; for sharedImage the index of the entry it shares
  scObjType type = image8Bit;
  uint16_t alphaIndex = 0;  // 0: none
  uint16_t width = 0;
  uint16_t height = 0;
  qThing* object = nullptr;  // the cached object
};

class qSuitCase : public qThing {
 public:
  enum objType {
    none = 0, bitmap = 1, sound = 2, data = 3, palette = 4, alphaMap = 5, pageText = 6,
    font = 7, cursor = 8, identifiers = 9, dialog = 10, menu = 11, qsaData = 12,
    themeParams = 13, data19 = 14, data20 = 15, speexSound = 16, vorbisSound = 17,
  };

  // Opens the named archive (found on the search path). Raises the file
  // layer's error for a missing file, "Invalid Suitcase File" or
  // "Invalid Suitcase TOC" for a damaged one.
  explicit qSuitCase(char const* name);
  // Reads the archive from the stream, positioned at its first byte, and
  // takes the stream over (a stream whose archive fails to open stays the
  // caller's).
  explicit qSuitCase(qDataInput* stream);
  ~qSuitCase() override;

  int getCount() const { return int(entries_.size()); }
  qDir const* getBasePath() const;
  objType getType(int index) const;
  int getCountType(tocEntry::scObjType type) const;
  bool isTrueTypeFont(int index) const;
  // 1 turns caching of every loaded alpha map on, anything else off.
  void setAlphaCaching(int alphaCache);
  // The version trailer's value, or 0 when there is none.
  uint32_t getVersion();
  tocEntry const& getEntry(int index) const;

  // Loaders: a new reference for the caller; with cache set the entry keeps
  // one more. Null when the item cannot be read.
  qBitmap* loadBitmap(int index, bool cache);
  qAlphaMap* loadAlpha(int index, bool cache);
  qPal8* loadPal(int index, bool cache = false);  // never cached; the caller deletes it
  qFont* loadFont(int index, bool cache);         // bitmap fonts; TrueType ones as below
  // A TrueType font (never cached); non-zero arguments replace the stored
  // point size and scales. The three option sets of the descriptor give,
  // for the point size, no hinting, the face's own hinting, monochrome.
  qFont2* loadFont(int index, short pointSize, unsigned short widthScale, unsigned short heightScale);
  // A cursor: its 16-bit picture with the mask of its alpha entry.
  qCursor* loadCursor(int index, bool cache);
  // The item's payload, length word included; the caller deletes the stream.
  qIMemFile* loadBlob(int index, bool cache = false);
  // A sound item (stored WAV, Speex or Ogg Vorbis) as a WAV image, the
  // stream positioned at its first byte; the caller deletes the stream.
  qIMemFile* loadWav(int index);
  qSoundEffect* loadSound(int index, bool cache);

  void flush(int index);
  void flushAll();

  // Reads one item (header and stored bytes) at the stream's position: an
  // owning stream over the payload, or null when the item cannot be read.
  // Raises "Hit EOF on decompression" for a damaged LZSS item.
  static qIMemFile* internalLoadASWObject(qDataInput* stream);
  // Turn a compressed sound payload (the stream must own its buffer, which
  // it hands over) into a stream over a length word and a WAV image that
  // does not own it; decoded receives the buffer, freed with
  // releaseWavBlock. Null when the payload does not decode.
  static qIMemFile* internalDecompressSpeex(qIMemFile* payload, uint8_t*& decoded);
  static qIMemFile* internalDecompressVorbis(qIMemFile* payload, uint8_t*& decoded);

 private:
  void open();
  [[noreturn]] void fail(char const* message, long code, unsigned long line) const;
  void checkIndex(int index) const;
  // The entry whose item a picture entry uses (itself, or the one a shared
  // entry names); -1 when a shared entry names no picture.
  int pictureSource(int index) const;
  qIMemFile* readPayload(int index);
  // The stored item behind a picture entry, positioned past its length
  // word, and its stored type; null when there is none.
  qIMemFile* openPicture(int index, uint16_t& stored);
  qThing* cached(int index, internalType kind);
  void keep(int index, qThing* object);
  bool alphaCaching() const;

  std::vector<tocEntry> entries_;
  qDataInput* stream_;
  long base_ = 0;  // the archive's first byte in the stream
};

// Writes an archive. Objects are collected by add (the packer holds a
// reference to each) and written by commit, or by the destructor when
// commit was never called. Alpha maps shared by several pictures and fonts
// are stored once, after all other entries.
class qSuitCasePacker : public qThing {
 public:
  // Creates the output file; raises the file layer's error when it cannot.
  explicit qSuitCasePacker(char const* name);
  ~qSuitCasePacker() override;

  // The archive version written in the trailer; 0 writes none.
  void setVersion(uint32_t version);
  // The output file's folder (null once the archive is written).
  qDir const* getBasePath() const;

  int add(qBitmap* bitmap);     // 8, 16 or 32 bits; its alpha map is stored as an alpha entry
  void add(qAlphaMap* map);     // its index follows all other entries
  int add(qFont* font);         // with its glyph strip as an alpha entry
  int add(qCursor* cursor);     // its 16-bit picture; the picture's alpha map as an alpha entry
  int add(qPal8* palette);      // 256 entries of red, green, blue, 0
  // A data item of any stored type that is not an object above: its payload
  // is a u32 length word and the bytes. A JPEG item gets the picture's size.
  int add(void const* bytes, uint32_t length, tocEntry::scObjType type);
  // A picture entry that uses the item of entry index (its own alpha map may be null).
  int addShared(int index, qAlphaMap* alpha);
  // A TrueType font: the descriptor entry and the font file entry it names.
  int addTrueType(void const* fontFile, uint32_t length, uint16_t pointSize, uint16_t faceIndex,
                  uint16_t widthScale, uint16_t heightScale, uint8_t const options[24]);
  // A descriptor alone, naming the font file entry (added before or after).
  int addTrueTypeDescriptor(int fileEntry, uint16_t pointSize, uint16_t faceIndex, uint16_t widthScale,
                            uint16_t heightScale, uint8_t const options[24]);

  // Writes the archive and closes the file; raises "Suitcase write failed"
  // when the file could not be written completely. Only the first call writes.
  void commit();

 private:
  struct pending;
  int addEntry(tocEntry::scObjType type, uint16_t width, uint16_t height, qThing* object,
               std::vector<uint8_t> payload);
  void write();
  void releaseAll();

  qDataOutput* output_;
  std::vector<pending*> entries_;
  uint32_t version_ = 0;
  bool written_ = false;
};

}  // namespace qSh
