#pragma once
// The framework's one picture type: a rectangle of pixels in one of three
// formats, with an optional 8-bit alpha plane, a palette for the 8-bit
// format, and the drawing state the drawing operations read (clip, font,
// line style, text colours, pen).
//
// Pixel formats are named by their byte count: 1 is an index into the
// palette, 2 is RGB555 with bit 15 meaning fully transparent, 4 is a
// 0xAARRGGBB word. A bitmap has alpha when it is a 32-bit bitmap with its
// alpha-valid flag set, or an 8-bit or 16-bit bitmap with an alpha map.
// Every drawing operation works inside the drawing area: the clip rectangle
// when it has a positive size, cut to the bounds.

#include <cstdint>
#include <memory>
#include <vector>

#include "qColor.h"
#include "qGeometry.h"
#include "qThing.h"

namespace qSh {

class qAlphaMap;
class qFont;
class qLnStyle;
class qPal8;
struct qBmXForm;
struct qTrap;

class qBitmap : public qThing {
 public:
  enum pixelFormat : int32_t { pf8Bit = 1, pf16Bit = 2, pf32Bit = 4 };
  enum TJustify : int32_t { justLeft = 0, justCenter = 1, justRight = 2 };
  // Bevel kinds of frame3D.
  enum frameType : int32_t { sunken = 0, raised = 1, etched = 2, bump = 3 };

  // Each form returns null when memory runs out.
  // New pixels filled with the colour; the palette (may be null) becomes
  // the bitmap's own and is deleted with it.
  static qBitmap* create(qSize<short> const& size, qColorSpec color, pixelFormat format,
                         qPal8* palette);
  // Takes over pixels from qMemory::malloc (null: new zero-filled pixels).
  // The alpha map is attached (one reference taken) for formats 1 and 2
  // only; a 32-bit bitmap starts without valid alpha.
  static qBitmap* create(qSize<short> const& size, pixelFormat format, qPal8* palette,
                         void* pixels, qAlphaMap* alpha);
  // A copy of the pixels; the alpha map is copied when copyAlpha is set,
  // else shared.
  static qBitmap* create(qBitmap const& source, bool copyAlpha = false);
  // The source scaled and turned clockwise by angle degrees. Mode bit 31
  // clear: the fast nearest-pixel transform in the source's format, quality
  // 1 when the low 16 bits are 1, else 2. Bit 31 set: exact quarter turns
  // and a smoothed three-shear rotation into a 16-bit bitmap with an alpha
  // plane; low bits 1 scale first, 2 scale afterwards, others ignore the
  // scale. Null when the result would be empty or too large.
  static qBitmap* create(qBitmap& source, qPoint<double> const& scale, double angle,
                         unsigned long mode);
  // The whole source resized to the rectangle's width and height: quality 0
  // averages areas and 1 takes the nearest pixel (both through the
  // trapezoid mapper); 2 and above resample with a filter kernel (2 box,
  // 3 triangle, 4 bell, 5 B-spline, 6 Lanczos, 7 Mitchell, 8+ Hermite).
  // The result is 16-bit; null for an empty or too large rectangle.
  static qBitmap* create(qBitmap const& source, qRect<short> const& rect, unsigned long quality);
  // The whole source mapped into the trapezoid (moved to the origin): a
  // 16-bit bitmap with an alpha plane, transparent outside the trapezoid.
  // Flags 1 take the nearest pixel, others average areas; a rectangle with
  // flags above 1 goes to the filtered rescale.
  static qBitmap* create(qBitmap const& source, qTrap const& trap, unsigned long flags);
  // Maps the source into the trapezoid of this bitmap, which must be 16-bit
  // with an alpha map (otherwise nothing happens).
  virtual void copyTrap(qBitmap const& source, qTrap const& trap, unsigned long flags);
  // Tints the bitmap in place when the form carries the transform tag;
  // returns the bitmap, or null when nothing was done.
  static qBitmap* doXForm(qBitmap* bitmap, qBmXForm const* form);

  ~qBitmap() override;

  void use() { ++refCount_; }
  // Deletes the bitmap when the last reference goes; returns the remaining count.
  int release();

  pixelFormat getFormat() const { return format_; }
  qSize<short> getSize() const { return size_; }
  int getPitch() const { return pitch_; }
  // The own palette, else the application palette.
  qPal8* getPalette() const;
  qAlphaMap* getAlphaMap() const { return alphaMap_; }
  // The alpha map's bytes when the bitmap has alpha and a map, else null.
  uint8_t* getAlphaData() const;
  // Whether the bitmap has alpha.
  bool isAlphaValid() const;
  void setAlphaValid(bool valid) { alphaValid_ = valid; }
  void setCopyAsIs(bool copyAsIs) { copyAsIs_ = copyAsIs; }
  bool getCopyAsIs() const { return copyAsIs_; }

  // Drawing state.
  qRect<short> getClip() const { return clip_; }
  void setClip(qRect<short> const& clip) { clip_ = clip; }
  // Saves the clip and sets the new one as it is (no intersection).
  void pushClip(qRect<short> const& clip);
  // Restores the last saved clip; with nothing saved, clears the clip.
  void popClip();
  // The drawing area: the clip cut to the bounds, or the bounds.
  qRect<short> drawingArea() const;

  qFont* getFont() const { return font_; }
  void setFont(qFont* font);
  void pushFont(qFont* font);
  void popFont();
  qLnStyle* getLnStyle() const { return lnStyle_; }
  void setLnStyle(qLnStyle* style);
  void pushLnStyle(qLnStyle* style);
  void popLnStyle();

  qColorSpec getTextColor() const { return textColor_; }
  qColorSpec getTextBGColor() const { return textBGColor_; }
  qColorSpec setTextColor(qColorSpec color);
  qColorSpec setTextBGColor(qColorSpec color);

  qPoint<short> getPenPos() const { return pen_; }
  void setPenPos(qPoint<short> const& pen);
  qPoint<short> movePenPos(short dx, short dy);
  int32_t getPenXFixed() const { return penXFixed_; }
  int32_t getPenYFixed() const { return penYFixed_; }
  uint32_t getKernPredecessor() const { return kernPredecessor_; }
  // TrueType text keeps these between calls: the 16.16 pen and the glyph
  // that the next one kerns against (0: none).
  void setPenFixed(int32_t x, int32_t y) {
    penXFixed_ = x;
    penYFixed_ = y;
  }
  void setKernPredecessor(uint32_t glyph) { kernPredecessor_ = glyph; }

  // Attaches a map of the bitmap's own size (others are ignored); a null
  // map detaches the current one and clears alpha-valid.
  static void setAlphaMap(qBitmap* bitmap, qAlphaMap* map);
  // Scales every alpha byte by the factor (rounded, at most 255); without a
  // map, attaches one filled with the scaled 255. Negative factors do nothing.
  void adjustAlpha(double factor);

  // Pixel access. getData reads without locking; the only writable pointer
  // is the one lockData returns, and every write goes between lockData and
  // unlockData: locking is what tells the bitmap that its pixels may change.
  virtual uint8_t const* getData() const { return data_; }
  virtual uint8_t* lockData() = 0;
  virtual void unlockData() = 0;
  bool isLocked() const { return locked_; }

  // Composites the source rectangle at sourcePoint onto this bitmap at
  // destPoint, converting formats and honouring transparency and alpha on
  // both sides. Clipped to both bitmaps and to the drawing area.
  virtual void copyFrom(qBitmap const& source, qPoint<short> const& sourcePoint,
                        qPoint<short> const& destPoint, qSize<short> const& size);
  // Covers the rectangle with copies of the whole source; phase is the
  // source pixel shown at the rectangle's top-left.
  virtual void tileCopy(qBitmap const& source, qRect<short> const& rect,
                        qPoint<short> const& phase);
  // Copies raw pixel values between bitmaps of one format; alpha planes
  // are not touched.
  virtual void copyPixels(qBitmap const& source, qPoint<short> const& sourcePoint,
                          qPoint<short> const& destPoint, qSize<short> const& size);
  // Paints the colour with the coverage of the map's bytes, the map's
  // sourcePoint landing at destPoint.
  virtual void fill(qColorSpec color, qAlphaMap const& coverage, qPoint<short> const& sourcePoint,
                    qPoint<short> const& destPoint, qSize<short> const& size);
  // Fills the rectangle, blending by the colour's alpha.
  virtual void fill(qColorSpec color, qRect<short> const& rect);
  // Lines and shapes, drawn with the current line style (solid, one pixel,
  // opaque black without one). A pattern is eight on/off flags walked one
  // per pixel position along the line.
  // Pixels from x1 toward x2, x2 excluded, thickness rows around y.
  virtual void hLine(int y, int x1, int x2, qColorSpec color, int thickness, bool const* pattern);
  virtual void vLine(int x, int y1, int y2, qColorSpec color, int thickness, bool const* pattern);
  // Sets the pen to p1, then lineTo p2.
  virtual void drawLine(qPoint<short> const& p1, qPoint<short> const& p2);
  // From the pen to p, anti-aliased when slanted; the pen moves to p.
  virtual void lineTo(qPoint<short> const& p);
  // A fill colour with alpha above 0 fills first; null means no fill.
  virtual void drawRect(qRect<short> const& rect, qColorSpec const* fill);
  virtual void ellipse(qRect<short> const& bounds, qColorSpec const* fill);
  virtual void drawPoly(int count, qPoint<short> const* points, qColorSpec const* fill);
  // A bevel frame inside the rectangle, then the fill when its alpha is not 0.
  void frame3D(qRect<short> const& rect, qColorSpec base, frameType type, qColorSpec fill);
  // The width of each kind's frame: 3 for sunken and raised, 2 for etched
  // and bump, 0 otherwise.
  static qInset<short> frame3DInset(int type);

  // Text with the current font (the application's default font when there
  // is none) and text colours; flags are qFont's text flags. Draws at the
  // pen, whose top-left is the top of the line, and advances it.
  virtual qPoint<short> textOut(char const* text, unsigned long flags);
  // Lays the text out in the rectangle's width and draws it line by line
  // from its top; the pen is left where it was. With measureOnly nothing is
  // drawn and the rectangle becomes the text's bounding box.
  virtual void textOut(char const* text, qRect<short>& rect, TJustify justify, bool measureOnly,
                       unsigned long flags);

  // The colour at a point inside the bitmap (no check).
  virtual qColorSpec getPixel(qPoint<short> const& point) const;
  // Writes or blends one pixel inside the drawing area.
  virtual void setPixel(qPoint<short> const& point, qColorSpec color);

 protected:
  qBitmap(qSize<short> const& size, pixelFormat format, qPal8* palette, uint8_t* pixels);

  // Counts a lock and returns the pixels, now writable.
  uint8_t* lock();
  void unlock();
  // One pen spot of width x height at (x, y) when pattern[index mod 8] is
  // on. A value whose top byte is 0 is a raw pixel value, else a colour.
  void plotPixel(int x, int y, uint32_t value, int width, int height, bool const* pattern,
                 int index);
  // Drops the alpha map and clears alpha-valid.
  void appUpdate();

 public:
  // For the sprite transform, which reuses one oversized pixel buffer: sets
  // the size (never above the buffer's) and a pitch of exactly one row of
  // pixels, and re-dimensions the alpha map the same way.
  void internalRedimension(qSize<short> const& size);

 private:
  // The current font, or the application's default font made current.
  qFont* textFont();
  // Draws n bytes of bitmap-font text at a point in the text colour and
  // returns the width drawn.
  int drawBitmapText(qPoint<short> const& at, char const* text, int n, unsigned long flags);
  // Draws the text once at the pen moved by (dx, dy) pixels with the
  // current font and returns its 16.16 advance.
  int32_t drawTextPass(char const* text, int n, unsigned long flags, int dx, int dy);

  pixelFormat format_;
  qSize<short> size_;
  uint32_t pitch_;
  uint8_t* data_;
  std::size_t capacity_;  // bytes of data_
  qAlphaMap* alphaMap_ = nullptr;
  bool alphaValid_ = true;
  int refCount_ = 1;
  qPal8* palette_;
  bool locked_ = false;
  bool copyAsIs_ = true;
  // A 16-bit bitmap that a whole copyFrom found without a pixel with bit 15
  // is copied as raw rows from then on. Every write locks the pixels first,
  // and locking forgets it.
  mutable bool keyFree_ = false;
  // A 32-bit bitmap's pixels cut to RGB555, made when it is first copied
  // onto a 16-bit bitmap without alpha map: a background drawn under moving
  // sprites every frame is then copied as raw rows. Locking forgets them.
  mutable std::unique_ptr<uint16_t[]> narrowed_;
  uint16_t const* narrowedPixels() const;
  qRect<short> clip_;
  qFont* font_ = nullptr;
  qLnStyle* lnStyle_ = nullptr;
  qColorSpec textColor_{0xFF000000u};
  qColorSpec textBGColor_{};
  qPoint<short> pen_;
  int32_t penXFixed_ = 0;
  int32_t penYFixed_ = 0;
  uint32_t kernPredecessor_ = 0;
  std::vector<qFont*> fontStack_;
  std::vector<qLnStyle*> lnStyleStack_;
  std::vector<qRect<short>> clipStack_;
  uint8_t lockCount_ = 0;
};

}  // namespace qSh
