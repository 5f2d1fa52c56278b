#pragma once
// 256-entry palettes for 8-bit bitmaps, with the tables derived from them:
// index to RGB555, index to colour, and the 4096-entry nearest-colour
// lookup (indexed by a colour's RGB444 code) that also carries the dither
// state shared by every conversion into the palette.
//
// Palettes are not reference counted: whoever creates one deletes it.

#include <cstdint>
#include <memory>
#include <vector>

#include "qColor.h"
#include "qThing.h"

namespace qSh {

class qDataInput;

struct qPalLookup {
  uint8_t index[4096];      // nearest entry for every RGB444 code
  qColorSpec colors[256];   // the palette's colours when the block was built
  int32_t ditherSum[3];     // running red, green, blue sums of the error diffusion
  int32_t ditherCarry[3];   // carried quarters of the error, red, green, blue
};

class qPal8 : public qThing {
 public:
  // A system palette leaves the reserved entries 0-9 and 245-255 alone.
  // Every form returns null when memory runs out.
  // The default palette: the 6 x 6 x 6 colour cube in entries 20-235.
  static qPal8* create(bool system);
  static qPal8* create(qPal8& source, bool system);
  static qPal8* create(uint16_t const* rgb555, bool system);    // 256 values
  static qPal8* create(qColorSpec const* colors, bool system);  // 256 colours
  // 256 entries of red, green, blue and a padding byte; a system palette
  // skips entries 0-9 and reads 236 entries, leaving the last ten unread.
  // Null as well when the stream ends early.
  static qPal8* create(qDataInput& stream, bool system);

  ~qPal8() override;

  // Returns the previous entry; a system palette refuses reserved indexes
  // and returns opaque black.
  virtual qColorSpec setColor(uint8_t index, qColorSpec color) = 0;
  // A system palette answers reserved indexes with 0.
  virtual qColorSpec getColor(uint8_t index) = 0;
  virtual std::vector<qColorSpec> getColors() = 0;
  // Sets count entries from first on, the index wrapping at 256.
  virtual void setColors(qColorSpec const* colors, uint8_t first, uint8_t count) = 0;

  // Derived tables, built on first use and kept in step by setColor.
  uint16_t const* getIx2rgb16();
  qColorSpec const* getIx2rgb32();
  qPalLookup* internalGetRgb2ix();
  uint8_t getClosest(qColorSpec color) { return internalGetRgb2ix()->index[color.getRGB444()]; }

  bool isSystemPalette() const { return system_; }
  // 0-255, or 10-244 for a system palette.
  bool validIndex(int index) const;

 protected:
  explicit qPal8(bool system);

  std::unique_ptr<uint16_t[]> ix2rgb16_;
  std::unique_ptr<qPalLookup> lookup_;
  std::unique_ptr<qColorSpec[]> ix2rgb32_;
  bool system_;
};

}  // namespace qSh
