/*
 * Keeps a 256-entry colour palette in up to three forms: platform entries, a 16-bit table and a
 * 32-bit table, each supplied at creation or derived when first needed. The create functions fill
 * a new palette through makePalette, which turns a failed fill into null. Reads prefer the 32-bit
 * table, then the 16-bit one, then the platform entries, while setColor updates whichever forms
 * exist. A nearest-colour lookup is derived from the same colours and cached until one of them is
 * set.
 */
#include "qPal8.h"

#include "qFile.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

namespace qSh {

namespace {

constexpr int kFirstFree = 10;  // first entry a system palette may change
constexpr int kLastFree = 244;  // last entry a system palette may change

// The twenty colours the platform keeps in the reserved entries 0-9 and
// 246-255 of every palette it realises.
constexpr std::array<uint32_t, 20> kReservedColors = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080,
    0xC0C0C0, 0xC0DCC0, 0xA6CAF0, 0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000,
    0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// Platform entries keep whatever alpha a caller stored, so it is forced to 255 on the way out.
qColorSpec opaque(qColorSpec c) {
  c.setAlpha(255);
  return c;
}

// The palette as the platform realises it: 256 RGB entries, made at once
// for a default palette and on first need for one made from a table.
class qMemPal final : public qPal8 {
 public:
  explicit qMemPal(bool system) : qPal8(system) {}

  void makeDefault() {
    makePlatformFrom([](int) { return qColorSpec(0xFF000000u); });
    // A 6x6x6 colour cube for entries 20 to 235. Red 1, green 2, blue 3 lands at 36 + 12 + 3 = 51
    // in the cube, so entry 71 becomes (51, 102, 153).
    std::array<qColorSpec, 216> cube;
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 6; ++g)
        for (int b = 0; b < 6; ++b)
          cube[36 * r + 6 * g + b] = qColorSpec(static_cast<uint8_t>(51 * r),
                                                static_cast<uint8_t>(51 * g),
                                                static_cast<uint8_t>(51 * b), 255);
    setColors(cube.data(), 20, 216);
  }
  void copyRgb555(uint16_t const* values) {
    ix2rgb16_.reset(new uint16_t[256]);
    std::copy_n(values, 256, ix2rgb16_.get());
  }
  void copyColors(qColorSpec const* colors) {
    ix2rgb32_.reset(new qColorSpec[256]);
    std::copy_n(colors, 256, ix2rgb32_.get());
  }
  bool readStream(qDataInput& stream) {
    uint8_t bytes[1024];
    int first = system_ ? kFirstFree : 0, count = system_ ? 236 : 256;
    // The stream starts at entry 0 with 4 bytes per entry, so a system palette first consumes the
    // 40 bytes of entries 0-9. The next read overwrites them, which puts entry 10 at offset 0.
    if (system_ && stream.readBytes(bytes, 4 * kFirstFree) != 4 * kFirstFree) return false;
    if (stream.readBytes(bytes, 4 * count) != 4 * count) return false;
    makePlatformFrom([&bytes, first](int i) {
      uint8_t const* entry = bytes + 4 * (i - first);
      return qColorSpec(entry[0], entry[1], entry[2], 255);
    });
    return true;
  }
  // Copies entries as stored, so a non-system copy of a system palette also receives its reserved
  // colours.
  void copyPlatform(qMemPal& source) {
    source.ensurePlatform();
    makePlatformFrom([&source](int i) { return source.platform_[i]; });
  }

  // Returns the previous colour, made opaque; an index that may not be changed yields opaque black
  // and alters nothing.
  qColorSpec setColor(uint8_t index, qColorSpec color) override {
    if (!validIndex(index)) return qColorSpec(0xFF000000u);
    // Must come before the write: building the entries later from a table would be too late for
    // previous.
    ensurePlatform();
    qColorSpec previous = opaque(platform_[index]);
    platform_[index] = color;
    if (ix2rgb16_) ix2rgb16_[index] = color.getRGB555();
    if (ix2rgb32_) ix2rgb32_[index] = color;
    // The lookup holds indices and a colour copy based on the old value, so pointers to it end
    // here.
    lookup_.reset();
    return previous;
  }

  qColorSpec getColor(uint8_t index) override {
    if (!validIndex(index)) return qColorSpec();
    if (ix2rgb32_) return ix2rgb32_[index];
    if (ix2rgb16_) return qColorSpec::colorFromRGB555(ix2rgb16_[index], 255);
    return opaque(platform_[index]);
  }

  std::vector<qColorSpec> getColors() override {
    std::vector<qColorSpec> colors(256);
    int first = system_ ? kFirstFree : 0, last = system_ ? 245 : 255;
    for (int i = first; i <= last; ++i) colors[i] = getColor(static_cast<uint8_t>(i));
    return colors;
  }

  void setColors(qColorSpec const* colors, uint8_t first, uint8_t count) override {
    // The index wraps after 255, so first + count must not exceed 256. As count stops at 255,
    // filling a whole palette takes two calls.
    for (int i = 0; i < count; ++i) setColor(static_cast<uint8_t>(first + i), colors[i]);
  }

 private:
  // The entries a system palette takes from its tables; the rest keep the
  // reserved colours.
  template <typename Entry>
  void makePlatformFrom(Entry entry) {
    // The reserved colours go in first; without system_ the loop below overwrites them.
    for (int i = 0; i < 10; ++i) {
      platform_[i] = kReservedColors[i];
      platform_[246 + i] = kReservedColors[10 + i];
    }
    int first = system_ ? kFirstFree : 0, last = system_ ? 245 : 255;
    for (int i = first; i <= last; ++i) platform_[i] = entry(i);
    platformMade_ = true;
  }

  void ensurePlatform() {
    if (platformMade_) return;
    if (ix2rgb32_)
      makePlatformFrom([this](int i) { return ix2rgb32_[i]; });
    else
      makePlatformFrom([this](int i) { return qColorSpec::colorFromRGB555(ix2rgb16_[i], 255); });
  }

  std::array<qColorSpec, 256> platform_{};
  // Once filled, a palette has this set or owns a table, which ensurePlatform relies on when it
  // falls back to ix2rgb16_.
  bool platformMade_ = false;
};

// Fill returns false when the palette cannot be made.
template <typename Fill>
qPal8* makePalette(bool system, Fill fill) {
  auto* palette = new (std::nothrow) qMemPal(system);
  if (!palette) return nullptr;
  bool made = false;
  try {
    // If an allocation inside fill throws, made stays false and the partly filled palette is
    // deleted.
    made = fill(*palette);
  } catch (std::bad_alloc const&) {
  }
  if (made) return palette;
  delete palette;
  return nullptr;
}

}  // namespace

qPal8::qPal8(bool system) : system_(system) { setInternalType(itPal8); }

qPal8::~qPal8() = default;

qPal8* qPal8::create(bool system) {
  return makePalette(system, [](qMemPal& p) {
    p.makeDefault();
    return true;
  });
}

qPal8* qPal8::create(qPal8& source, bool system) {
  // Copies the form that getColor would read from the source. The vector from getColors lives
  // until the copyColors call ends.
  return makePalette(system, [&source](qMemPal& p) {
    if (source.ix2rgb32_)
      p.copyColors(source.ix2rgb32_.get());
    else if (source.ix2rgb16_)
      p.copyRgb555(source.ix2rgb16_.get());
    else if (auto* platform = dynamic_cast<qMemPal*>(&source))
      p.copyPlatform(*platform);
    else
      p.copyColors(source.getColors().data());
    return true;
  });
}

qPal8* qPal8::create(uint16_t const* rgb555, bool system) {
  return makePalette(system, [rgb555](qMemPal& p) {
    p.copyRgb555(rgb555);
    return true;
  });
}

qPal8* qPal8::create(qColorSpec const* colors, bool system) {
  return makePalette(system, [colors](qMemPal& p) {
    p.copyColors(colors);
    return true;
  });
}

qPal8* qPal8::create(qDataInput& stream, bool system) {
  return makePalette(system, [&stream](qMemPal& p) { return p.readStream(stream); });
}

bool qPal8::validIndex(int index) const {
  return system_ ? index >= kFirstFree && index <= kLastFree : index >= 0 && index <= 255;
}

uint16_t const* qPal8::getIx2rgb16() {
  if (!ix2rgb16_) {
    // Colours are gathered while ix2rgb16_ is still null, because getColor would otherwise read
    // the table being built.
    std::vector<qColorSpec> colors = getColors();
    std::unique_ptr<uint16_t[]> table(new uint16_t[256]);
    for (int i = 0; i < 256; ++i) table[i] = colors[i].getRGB555();
    ix2rgb16_ = std::move(table);
  }
  return ix2rgb16_.get();
}

qColorSpec const* qPal8::getIx2rgb32() {
  if (!ix2rgb32_) {
    std::vector<qColorSpec> colors = getColors();
    std::unique_ptr<qColorSpec[]> table(new qColorSpec[256]);
    std::copy(colors.begin(), colors.end(), table.get());
    ix2rgb32_ = std::move(table);
  }
  return ix2rgb32_.get();
}

// The result belongs to the palette and lasts only until the next successful setColor.
qPalLookup* qPal8::internalGetRgb2ix() {
  if (lookup_) return lookup_.get();
  std::vector<qColorSpec> colors = getColors();
  // Each entry's channels quantised to the 0-15 space of the RGB444 codes.
  std::vector<std::array<int, 3>> quantised(colors.size());
  // Rounds to the nearest sixteenth: 100 gives 108 >> 4 = 6. Values from 248 up would give 16,
  // hence the cap at 15.
  auto quantise = [](int c) { return c > 247 ? 15 : (c + 8) >> 4; };
  for (std::size_t j = 0; j < colors.size(); ++j)
    quantised[j] = {quantise(colors[j].getRed()), quantise(colors[j].getGreen()),
                    quantise(colors[j].getBlue())};

  auto lookup = std::make_unique<qPalLookup>();
  for (int code = 0; code < 4096; ++code) {
    // Code 0x5A3 splits into red 5, green 10 and blue 3.
    int red = code >> 8, green = (code >> 4) & 15, blue = code & 15;
    int best = 0, bestDistance = 1 << 30;
    for (std::size_t j = 0; j < quantised.size(); ++j) {
      int dr = red - quantised[j][0], dg = green - quantised[j][1], db = blue - quantised[j][2];
      int distance = dr * dr + dg * dg + db * db;
      // The strict comparison lets the lowest index win a tie, and a distance of 0 cannot be
      // beaten, so the search stops there.
      if (distance < bestDistance) {
        best = static_cast<int>(j);
        bestDistance = distance;
        if (distance == 0) break;
      }
    }
    lookup->index[code] = static_cast<uint8_t>(best);
  }
  std::copy_n(getIx2rgb32(), 256, lookup->colors);
  std::memset(lookup->ditherSum, 0, sizeof lookup->ditherSum);
  std::memset(lookup->ditherCarry, 0, sizeof lookup->ditherCarry);
  // Stored last, so an allocation failure above leaves no partial lookup in the cache.
  lookup_ = std::move(lookup);
  return lookup_.get();
}

}  // namespace qSh
