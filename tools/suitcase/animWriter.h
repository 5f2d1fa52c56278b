#pragma once
// Writes the bytes of animation-stream files ("StM2") and of QSA control
// streams, the data of entry 0 of a QSA archive (the layouts are described
// in trelvin/api/qAnimStream.h and qAnimStream2.h). The archive tool builds
// them from manifests; tests, fuzz seeds and benchmarks build them from
// code, whole or piece by piece (the pieces let a test make a broken file).
//
// Pictures come as blue, green, red, alpha bytes per pixel and are stored
// in the pixel kind asked for. Failures raise std::runtime_error.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace animWriter {

using Bytes = std::vector<uint8_t>;

enum pixelKind : uint16_t { pal8 = 0, rgb555 = 1, jpeg = 13, argb32 = 24, bgr24 = 25 };
enum soundKind : uint16_t { wav = 3, speex = 22, vorbis = 23 };

void put16(Bytes& out, uint32_t value);
void put32(Bytes& out, uint32_t value);

// An archive item: u32 unpacked length, u32 stored length, u32 method, the
// stored bytes; its payload is a u32 length word and the data. With
// compress, LZSS is used when it makes the item smaller.
Bytes item(Bytes const& data, bool compress);

// The stored form of a picture of one kind (pal8 takes at most 256
// colours; jpeg is grey when every pixel is).
Bytes pixelData(pixelKind kind, uint32_t width, uint32_t height, Bytes const& bgra);

struct picture {
  uint16_t x = 0, y = 0;
  pixelKind kind = rgb555;
  uint32_t width = 0, height = 0;
  Bytes bgra;
  bool alpha = false;     // store the alpha channel as the image's alpha plane
  bool compress = true;
};
Bytes imageBytes(picture const& image);

struct sound {
  soundKind kind = wav;
  bool loop = false;
  Bytes file;  // the WAV, Ogg Vorbis or Speex item data
};
Bytes soundEntry(sound const& entry);

struct frame {
  std::optional<sound> effect;
  std::vector<picture> images;
};

struct stream {
  uint32_t frameTime = 100;
  uint32_t flags = 0;
  uint16_t width = 0, height = 0;
  std::vector<sound> globals;
  std::vector<frame> frames;
};

// The header up to the global sounds (their count included).
Bytes streamHeader(uint32_t frameTime, uint32_t frameCount, uint32_t flags, uint16_t width, uint16_t height,
                   uint32_t globalSounds);
// A frame record of ready pieces; the length is counted.
Bytes frameRecord(Bytes const* soundEntryBytes, std::vector<Bytes> const& images);
Bytes streamBytes(stream const& animation);

// ---------------------------------------------------------------- QSA

enum qsaFlags : uint16_t {
  preload = 0x001, chosen = 0x002, loopStart = 0x004, loopStartZero = 0x008, notRandom = 0x010,
  command = 0x100,
};

struct qsaFrame {
  uint16_t flags = 0;
  int16_t column = 0, row = 0;
  int16_t next = -1, prevAlt = -1, nextAlt = -1;
  int16_t base = 0, soundEntry = 0;                  // data frames
  int16_t verb = 0, a = 0, b = 0, verb2 = 0, a2 = 0;  // command frames
  std::vector<std::array<int16_t, 3>> objects;       // entry, x, y
};

struct qsaControl {
  uint16_t objects = 0, width = 0, height = 0;
  uint32_t frameTime = 100, flags = 0;
  std::vector<qsaFrame> frames;
};

// The data of archive entry 0 (after its length word).
Bytes controlBytes(qsaControl const& control);

// A stored tint transform of the colour (an archive item of stored type 20).
Bytes tintXForm(uint8_t red, uint8_t green, uint8_t blue);

// Reads a frame line of a QSA manifest after its first word ("data" or
// "command"): key=value words (flags, col, row, next, prev, alt, base,
// sound, verb, a, b, verb2, a2) and obj=ENTRY,X,Y words.
qsaFrame parseQsaFrame(std::string const& kind, std::string const& rest);

}  // namespace animWriter
