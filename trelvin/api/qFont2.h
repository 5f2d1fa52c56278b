#pragma once
// TrueType fonts: glyphs rendered by FreeType at a pixel size, anti-aliased
// or monochrome, with kerning and a 16.16 fixed-point pen. All fonts share
// one process-wide FreeType context (library, cache manager with its
// charmap and glyph-image caches, and the list of face IDs), made by the
// first font and freed by internalTerminate.
//
// Text bytes are Latin-1, except 128 (drawn as the square root sign), 129
// (the place-of-interest sign) and 130 (the text "Ctrl"); a font that lacks
// one of the two signs draws the framework's own picture of it.

#include <cstdint>
#include <memory>

#include "qFont.h"
#include "qGeometry.h"

namespace qSh {

class qBitmap;
struct FaceId;
struct GlyphTable;

class qFont2 : public qFont {
 public:
  // Rows of the standard TrueType fonts: 0 is the framework's built-in face,
  // 1 to 9 the entries 0 to 8 of "ttFonts2.sui".
  enum stdTTFont : int {
    sansRegular = 0, sansBold = 1, sansItalic = 2, sansBoldItalic = 3,
    monoRegular = 4, monoBold = 5, monoItalic = 6, monoBoldItalic = 7,
    serifRegular = 8, serifBold = 9,
  };

  // FreeType load flags a font may carry.
  enum : uint32_t { loadMonochrome = 0x20000, loadNoHinting = 2, loadForceAutohint = 0x20 };

  // A font over a font file found on the search path; null when anything fails.
  static qFont2* create(short size, unsigned short widthPct, unsigned short heightPct, char const* fileName,
                        int faceIndex);
  // A standard font; null for rows 10 and above, a missing font or any error.
  static qFont2* create(stdTTFont row, short size, unsigned short widthPct, unsigned short heightPct);
  // Over font data whose first 4 bytes are not part of the font file (a
  // suitcase payload with its length word); takes the data over (it comes
  // from qMemory::malloc). Raises qShellError when the font cannot be made.
  static qFont2* internalCreate(short size, unsigned short widthPct, unsigned short heightPct, int faceIndex,
                                uint8_t* data, uint32_t length, bool noHinting, bool nativeHinting,
                                bool monochrome);

  ~qFont2() override;

  int getHeight() const override { return height_; }
  // Stores the height scale (per mille of the line height) and recomputes the height.
  void setHeightPct(unsigned short heightPct);
  unsigned short getHeightPct() const { return heightPct_; }
  uint16_t getLineHeight() const { return lineHeight_; }
  uint32_t getLoadFlags() const { return loadFlags_; }

  // Width in pixels; flag 2 adds 2 pixels.
  int getWidth(char const* text, int length, unsigned long flags) const override;
  // Draws at a 16.16 pen (x, y the top of the line) and returns the 16.16
  // advance. The kerning predecessor lives in the bitmap, so pieces drawn
  // one after another kern across their joins.
  int32_t renderHP(qBitmap& bitmap, qPoint<int32_t> pen, char const* text, int length, unsigned long flags);
  // renderHP at an integer pen; returns the rounded advance in pixels.
  int render(qBitmap& bitmap, qPoint<short> pen, char const* text, int length, unsigned long flags);

  // Frees the FreeType context and the archives of the standard fonts; a
  // later font starts afresh.
  static void internalTerminate();

 private:
  qFont2(short size, unsigned short widthPct, unsigned short heightPct, int faceIndex, char const* fileName);
  qFont2(short size, unsigned short widthPct, unsigned short heightPct, int faceIndex, uint8_t* data,
         uint32_t length, bool noHinting, bool nativeHinting, bool monochrome);
  void finishConstruction(int errorLine);

  uint16_t height_ = 0;
  uint16_t lineHeight_ = 0;
  unsigned short heightPct_;
  // The FreeType image type: face, pixel width and height, load flags.
  FaceId* face_ = nullptr;
  uint16_t pixelWidth_;
  uint16_t pixelHeight_;
  uint32_t loadFlags_ = 0;
  std::unique_ptr<GlyphTable> glyphTable_;  // the glyphs of the bytes drawn so far
};

}  // namespace qSh
