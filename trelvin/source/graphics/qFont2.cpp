// TrueType fonts over FreeType 2 and its cache subsystem.

#include "qFont2.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CACHE_H
#include FT_GLYPH_H

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "qAlphaMap.h"
#include "qApp.h"
#include "qBitmap.h"
#include "qError.h"
#include "qFile.h"
#include "qFileSystem.h"
#include "qLnStyle.h"
#include "qMemory.h"
#include "qModule.h"
#include "qPal8.h"
#include "qPixel.h"
#include "qSuitCase.h"

namespace qSh {

// A face the caches know by this node's address: equal fonts share one.
struct FaceId {
  enum Kind : int32_t { file = 1, memory = 2 };
  Kind kind;
  std::string path;         // native path, for files
  uint8_t* data = nullptr;  // owned, for memory
  uint32_t size = 0;
  int32_t index = 0;
  FaceId* next = nullptr;

  bool sameAs(FaceId const& o) const {
    if (kind != o.kind || index != o.index) return false;
    if (kind == file) return path == o.path;
    return size == o.size && std::memcmp(data, o.data, size) == 0;
  }
};

namespace {

constexpr char kSource[] = "source\\qFont2";
constexpr char kFallbackArchive[] = "ttFonts2.sui";
constexpr short kFallbackResource = 105;
constexpr short kBuiltInFontResource = 106;
constexpr int kStandardRows = 10;

// Byte codes with glyphs of their own, and the text that 130 stands for.
constexpr unsigned char kSquareRoot = 128, kPlaceOfInterest = 129, kCtrl = 130;
constexpr char kCtrlText[] = "Ctrl";

struct FontContext {
  FTC_Manager manager = nullptr;
  FTC_CMapCache charmaps = nullptr;
  FTC_ImageCache images = nullptr;
  FaceId* faces = nullptr;
  FT_Library library = nullptr;
  qBitmap* fallback[2] = {nullptr, nullptr};
  bool initialised = false;
  // The archives of the standard fonts, opened on first use.
  qSuitCase* builtInFonts = nullptr;
  qSuitCase* fontFile = nullptr;
};

FontContext context;

FT_Error requestFace(FTC_FaceID id, FT_Library library, FT_Pointer, FT_Face* face) {
  auto* faceId = static_cast<FaceId*>(id);
  if (faceId->kind == FaceId::file) return FT_New_Face(library, faceId->path.c_str(), faceId->index, face);
  if (faceId->size < 4) return FT_Err_Invalid_Argument;
  return FT_New_Memory_Face(library, faceId->data + 4, FT_Long(faceId->size - 4), faceId->index, face);
}

[[noreturn]] void fail(char const* message, long code, unsigned long line, bool fatal = false) {
  throw qShellError(message, code, kSource, line, fatal);
}

void freeFontContext();

void initFontContext() {
  if (context.initialised) return;
  if (!context.library) {
    if (FT_Error e = FT_Init_FreeType(&context.library)) fail("FreeType initialization error", e, 200);
  }
  if (!context.manager) {
    if (FT_Error e = FTC_Manager_New(context.library, 0, 0, 0, requestFace, nullptr, &context.manager))
      fail("FreeType cache initialization error", e, 210);
  }
  if (!context.charmaps) {
    if (FT_Error e = FTC_CMapCache_New(context.manager, &context.charmaps))
      fail("FreeType charmap cache initialization error", e, 214);
  }
  if (!context.images) {
    if (FT_Error e = FTC_ImageCache_New(context.manager, &context.images))
      fail("FreeType glyph cache initialization error", e, 218);
  }
  qModule* framework = qApp::app ? qApp::app->getqShell() : nullptr;
  qIMemFile* resource = framework ? framework->loadResource(qModule::resSuitcase, kFallbackResource) : nullptr;
  if (!resource) fail("qShell Resource missing!", 0, 223, true);
  std::unique_ptr<qSuitCase> symbols;
  try {
    symbols = std::make_unique<qSuitCase>(resource);
  } catch (...) {
    delete resource;
    throw;
  }
  for (int i = 0; i < 2; ++i)
    if (!context.fallback[i]) context.fallback[i] = symbols->loadBitmap(i, false);
  context.initialised = true;
}

void freeFontContext() {
  if (context.manager) FTC_Manager_Done(context.manager);
  while (FaceId* face = context.faces) {
    context.faces = face->next;
    qMemory::free(face->data);
    delete face;
  }
  if (context.library) FT_Done_FreeType(context.library);
  for (qBitmap*& b : context.fallback) {
    if (b) b->release();
    b = nullptr;
  }
  delete context.builtInFonts;
  delete context.fontFile;
  context = FontContext();
}

// The face ID of a font file, shared with an equal one already known.
FaceId* addFaceId(FaceId* candidate) {
  for (FaceId* f = context.faces; f; f = f->next)
    if (f->sameAs(*candidate)) {
      qMemory::free(candidate->data);
      delete candidate;
      return f;
    }
  candidate->next = context.faces;
  context.faces = candidate;
  return candidate;
}

// What renders and measures one text: the font's size, face and caches.
class GlyphSource {
 public:
  GlyphSource(FaceId* face, uint16_t pixelWidth, uint16_t pixelHeight, uint32_t loadFlags) {
    type_.face_id = face;
    type_.width = pixelWidth;
    type_.height = pixelHeight;
    // The cache keeps rendered glyphs, so that drawing only copies them.
    type_.flags = FT_Int32(loadFlags | FT_LOAD_RENDER);
    mono_ = loadFlags & qFont2::loadMonochrome;
    FTC_ScalerRec scaler{face, pixelWidth, pixelHeight, 1, 0, 0};
    if (context.manager && FTC_Manager_LookupSize(context.manager, &scaler, &size_) != 0) size_ = nullptr;
  }
  bool ready() const { return size_ != nullptr; }
  FT_Size size() const { return size_; }

  // The glyph index of a Unicode character, 0 when the face has none.
  FT_UInt glyphOf(FT_UInt32 code) const {
    return FTC_CMapCache_Lookup(context.charmaps, type_.face_id, -1, code);
  }
  // The cached glyph image, held until release; null when it cannot be had.
  FT_Glyph image(FT_UInt glyph, FTC_Node& node) {
    FT_Glyph image = nullptr;
    if (FTC_ImageCache_Lookup(context.images, &type_, glyph, &image, &node) != 0) return nullptr;
    return image;
  }
  // Kerning between two glyphs in 16.16.
  int32_t kerning(FT_UInt left, FT_UInt right) const {
    FT_Vector delta{0, 0};
    if (!left || FT_Get_Kerning(size_->face, left, right, FT_KERNING_UNFITTED, &delta) != 0) return 0;
    return int32_t(delta.x) * 1024;
  }
  bool mono() const { return mono_; }

 private:
  FTC_ImageTypeRec type_{};
  FT_Size size_ = nullptr;
  bool mono_ = false;
};

// The character a text byte draws: Latin-1, except the two signs.
FT_UInt32 codePoint(unsigned char c) {
  if (c == kSquareRoot) return 0x221A;
  if (c == kPlaceOfInterest) return 0x2318;
  return c;
}

// How the "~" marks of flag bit 0 read: a lone "~" marks the next glyph and
// measures nothing; "~~" is one "~"; a last "~" is drawn.
bool skipsMark(char const* text, int i, int n, unsigned long flags, bool& marked) {
  if (!(flags & qFont::tildeMarks) || text[i] != '~' || marked) return false;
  if (i + 1 < n && text[i + 1] == '~') {
    marked = true;  // the second "~" is drawn, itself marked
    return true;
  }
  if (i + 1 >= n) return false;
  marked = true;
  return true;
}

int32_t round16(int32_t v) { return int32_t((int64_t(v) + 0x8000) >> 16); }

// Draws one rendered glyph with its top-left at (x + left, y - top) in the
// text colour, inside the bitmap's drawing area.
class GlyphWriter {
 public:
  GlyphWriter(qBitmap& bitmap, uint8_t* pixels)
      : b_(bitmap), pixels_(pixels), area_(bitmap.drawingArea()), color_(bitmap.getTextColor()),
        format_(bitmap.getFormat()), pitch_(std::size_t(bitmap.getPitch())),
        alpha_(format_ != qBitmap::pf32Bit && bitmap.getAlphaMap() ? bitmap.getAlphaMap()->getData() : nullptr),
        alphaValid32_(format_ == qBitmap::pf32Bit && bitmap.isAlphaValid()) {
    if (format_ == qBitmap::pf8Bit && bitmap.getPalette()) {
      lookup_ = bitmap.getPalette()->internalGetRgb2ix()->index;
      colors_ = bitmap.getPalette()->getIx2rgb32();
    }
    uint16_t v = color_.getRGB555();
    text16_ = color_.getAlpha() == 0 ? uint16_t(v | 0x8000) : uint16_t(v & 0x7FFF);
  }

  void draw(FT_BitmapGlyph glyph, int x, int y) {
    if (format_ == qBitmap::pf8Bit && !lookup_) return;
    FT_Bitmap const& bm = glyph->bitmap;
    int left = x + glyph->left, top = y - glyph->top;
    bool mono = bm.pixel_mode == FT_PIXEL_MODE_MONO;
    if (!mono && bm.pixel_mode != FT_PIXEL_MODE_GRAY) return;
    for (int row = 0; row < int(bm.rows); ++row) {
      int ty = top + row;
      if (ty < area_.top() || ty >= area_.bottom()) continue;
      uint8_t const* line = bm.buffer + std::ptrdiff_t(row) * bm.pitch;
      for (int col = 0; col < int(bm.width); ++col) {
        int tx = left + col;
        if (tx < area_.left() || tx >= area_.right()) continue;
        if (mono) {
          if (line[col >> 3] & (0x80 >> (col & 7))) writeText(tx, ty, 255);
        } else if (int c = line[col]) {
          blend(tx, ty, c);
        }
      }
    }
  }

 private:
  uint8_t* at(int x, int y) const { return pixels_ + std::size_t(y) * pitch_ + std::size_t(x) * format_; }
  uint8_t* alphaAt(int x, int y) const {
    return alpha_ ? alpha_ + std::size_t(y) * b_.getSize().width() + x : nullptr;
  }

  // The text colour written whole, with alpha a in an alpha map.
  void writeText(int x, int y, int a) {
    uint8_t* p = at(x, y);
    switch (format_) {
      case qBitmap::pf8Bit: *p = lookup_[color_.getRGB444()]; break;
      case qBitmap::pf16Bit: pixel::store<uint16_t>(p, alpha_ ? uint16_t(text16_ & 0x7FFF) : text16_); break;
      default: {
        uint32_t v = color_.getRGB();
        if (alphaValid32_) v = (v & 0x00FFFFFF) | uint32_t(a) << 24;
        pixel::store<uint32_t>(p, v);
      }
    }
    if (uint8_t* ab = alphaAt(x, y)) *ab = uint8_t(a);
  }

  void blend(int x, int y, int c) {
    using namespace pixel;
    if (c == 255) return writeText(x, y, 255);
    uint8_t* p = at(x, y);
    uint8_t* ab = alphaAt(x, y);
    Rgb s = from32(color_);
    switch (format_) {
      case qBitmap::pf8Bit: {
        Rgb d = from32(colors_[*p].getRGB());
        Rgb v;
        if (ab && *ab != 255) {
          v = over(s, d, c, *ab);
          *ab = uint8_t(overAlpha(*ab, c));
        } else {
          v = ab ? lerpB(s, d, c) : lerpA(s, d, c);
        }
        *p = lookup_[code444From8(v)];
        return;
      }
      case qBitmap::pf16Bit: {
        int t = ab ? *ab : 255;
        if (t == 0) {
          pixel::store<uint16_t>(p, uint16_t(text16_ & 0x7FFF));
          *ab = uint8_t(c);
          return;
        }
        Rgb s5 = fiveBit(color_), d = from555(load<uint16_t>(p));
        Rgb v = t == 255 ? lerpA(s5, d, c) : over(s5, d, c, t);
        if (ab && t != 255) *ab = uint8_t(overAlpha(t, c));
        store<uint16_t>(p, to555(v));
        return;
      }
      default: {
        uint32_t old = load<uint32_t>(p);
        if (!alphaValid32_) {
          store<uint32_t>(p, to32(lerpA(s, from32(old), c), 255));
          return;
        }
        int t = int(old >> 24);
        if (t == 0) return writeText(x, y, c);
        Rgb v = t == 255 ? lerpA(s, from32(old), c) : over(s, from32(old), c, t);
        store<uint32_t>(p, to32(v, t == 255 ? 255 : overAlpha(t, c)));
      }
    }
  }

  qBitmap& b_;
  uint8_t* pixels_;
  qRect<short> area_;
  qColorSpec color_;
  int format_;
  std::size_t pitch_;
  uint8_t* alpha_;
  bool alphaValid32_;
  uint8_t const* lookup_ = nullptr;
  qColorSpec const* colors_ = nullptr;
  uint16_t text16_;
};


// The framework's own picture of a sign the font lacks, scaled to the
// size's pixels per em and painted in the text colour.
void drawFallback(qBitmap& bitmap, int index, int x, int y, int ppemX, int ppemY) {
  qBitmap* picture = context.fallback[index];
  if (!picture || !picture->getAlphaMap() || ppemX < 1 || ppemY < 1) return;
  qBitmap* scaled = nullptr;
  if (picture->getSize() != qSize<short>(short(ppemX), short(ppemY))) {
    scaled = qBitmap::create(*picture, qRect<short>(0, 0, short(ppemX), short(ppemY)), 2);
    if (!scaled || !scaled->getAlphaMap()) {
      if (scaled) scaled->release();
      return;
    }
  }
  qAlphaMap const& coverage = *(scaled ? scaled : picture)->getAlphaMap();
  bitmap.fill(bitmap.getTextColor(), coverage, {0, 0}, {short(x), short(y)}, coverage.getSize());
  if (scaled) scaled->release();
}

// The underline of one glyph from the face's own underline metrics, drawn
// as a line whose width is the underline thickness; the bitmap's pen and
// kerning predecessor are kept.
void underlineGlyph(qBitmap& bitmap, FT_Size size, int32_t x, int y, int32_t advance) {
  FT_Face face = size->face;
  long units = face->units_per_EM, ppem = size->metrics.y_ppem;
  if (units <= 0) return;
  long thickness = std::max(1L, (units / 2 + ppem * face->underline_thickness) / units);
  long lineY = y + ((face->ascender - face->underline_position) * ppem + units / 2) / units - thickness / 2;
  qPoint<short> pen = bitmap.getPenPos();
  int32_t penX = bitmap.getPenXFixed(), penY = bitmap.getPenYFixed();
  uint32_t predecessor = bitmap.getKernPredecessor();
  qLnStyle* style = qLnStyle::create(qLnStyle::solid, int(thickness), bitmap.getTextColor(), qLnStyle::copyMode);
  if (style) {
    bitmap.pushLnStyle(style);
    style->release();
    bitmap.drawLine({short(round16(x)), short(lineY)}, {short(round16(x + advance)), short(lineY)});
    bitmap.popLnStyle();
  }
  bitmap.setPenPos(pen);
  bitmap.setPenFixed(penX, penY);
  bitmap.setKernPredecessor(predecessor);
}

}  // namespace

qFont2::qFont2(short size, unsigned short widthPct, unsigned short heightPct, int faceIndex, char const* fileName)
    : qFont(nullptr, 0, 0, nullptr), heightPct_(heightPct), pixelWidth_(uint16_t((size * widthPct + 500) / 1000)),
      pixelHeight_(uint16_t(size)) {
  setInternalType(itFont2);
  initFontContext();
  std::string native;
  try {
    qInputFile file(fileName);
    native = qApp::app->getFileSystem().toNativePath(file.getFullPath());
  } catch (...) {
    fail("Bad file name passed to qFont2 constructor", 0, 400);
  }
  auto* id = new FaceId{FaceId::file, native};
  id->index = faceIndex;
  face_ = addFaceId(id);
  finishConstruction(416);
}

qFont2::qFont2(short size, unsigned short widthPct, unsigned short heightPct, int faceIndex, uint8_t* data,
               uint32_t length, bool noHinting, bool nativeHinting, bool monochrome)
    : qFont(nullptr, 0, 0, nullptr), heightPct_(heightPct), pixelWidth_(uint16_t((size * widthPct + 500) / 1000)),
      pixelHeight_(uint16_t(size)) {
  setInternalType(itFont2);
  auto* id = new FaceId{FaceId::memory, {}, data, length};
  id->index = faceIndex;
  try {
    initFontContext();
  } catch (...) {
    qMemory::free(data);
    delete id;
    throw;
  }
  face_ = addFaceId(id);
  if (monochrome) loadFlags_ |= loadMonochrome;
  if (noHinting)
    loadFlags_ |= loadNoHinting;
  else if (!(nativeHinting && widthPct == 1000))
    loadFlags_ |= loadForceAutohint;
  finishConstruction(468);
}

void qFont2::finishConstruction(int errorLine) {
  GlyphSource glyphs(face_, pixelWidth_, pixelHeight_, loadFlags_);
  if (pixelHeight_ < 1 || !glyphs.ready()) fail("FreeType glyph cache initialization error", 0, errorLine);
  FT_Size_Metrics const& m = glyphs.size()->metrics;
  setBaseline(uint16_t(((m.ascender + 32) >> 6) - 1));
  lineHeight_ = uint16_t((m.height + 32) >> 6);
  setHeightPct(heightPct_);
}

qFont2::~qFont2() = default;

qFont2* qFont2::create(short size, unsigned short widthPct, unsigned short heightPct, char const* fileName,
                       int faceIndex) {
  try {
    return new qFont2(size, widthPct, heightPct, faceIndex, fileName);
  } catch (...) {
    return nullptr;
  }
}

qFont2* qFont2::internalCreate(short size, unsigned short widthPct, unsigned short heightPct, int faceIndex,
                               uint8_t* data, uint32_t length, bool noHinting, bool nativeHinting, bool monochrome) {
  return new qFont2(size, widthPct, heightPct, faceIndex, data, length, noHinting, nativeHinting, monochrome);
}

qFont2* qFont2::create(stdTTFont row, short size, unsigned short widthPct, unsigned short heightPct) {
  if (row < 0 || row >= kStandardRows) return nullptr;
  try {
    qSuitCase*& archive = row == 0 ? context.builtInFonts : context.fontFile;
    if (!archive) {
      if (row == 0) {
        qModule* framework = qApp::app ? qApp::app->getqShell() : nullptr;
        qIMemFile* resource =
            framework ? framework->loadResource(qModule::resSuitcase, kBuiltInFontResource) : nullptr;
        if (!resource) return nullptr;
        try {
          archive = new qSuitCase(resource);
        } catch (...) {
          delete resource;
          throw;
        }
      } else {
        archive = new qSuitCase(kFallbackArchive);
      }
    }
    int entry = row == 0 ? 0 : row - 1;
    if (entry >= archive->getCount() || archive->getType(entry) != qSuitCase::font) return nullptr;
    return archive->loadFont(entry, size, widthPct, heightPct);
  } catch (...) {
    return nullptr;
  }
}

void qFont2::internalTerminate() { freeFontContext(); }

void qFont2::setHeightPct(unsigned short heightPct) {
  heightPct_ = heightPct;
  height_ = uint16_t((uint32_t(lineHeight_) * heightPct + 500) / 1000);
}

int qFont2::getWidth(char const* text, int n, unsigned long flags) const {
  GlyphSource glyphs(face_, pixelWidth_, pixelHeight_, loadFlags_);
  if (!glyphs.ready() || !text) return 0;
  int64_t sum = 0;
  FT_UInt previous = 0;
  bool marked = false;
  for (int i = 0; i < n; ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (skipsMark(text, i, n, flags, marked)) continue;
    marked = false;
    if (c == kCtrl) {
      sum += int64_t(getWidth(kCtrlText, 4, flags & ~outline)) << 16;
      previous = 0;
      continue;
    }
    FT_UInt glyph = glyphs.glyphOf(codePoint(c));
    if (!glyph) {
      if (c == kSquareRoot || c == kPlaceOfInterest) {
        sum += int64_t(glyphs.size()->metrics.x_ppem) << 16;
        previous = 0;
      }
      continue;
    }
    FTC_Node node = nullptr;
    if (FT_Glyph image = glyphs.image(glyph, node)) {
      sum += image->advance.x;
      FTC_Node_Unref(node, context.manager);
    }
    sum += glyphs.kerning(previous, glyph);
    previous = glyph;
  }
  return int((flags & outline) ? 2 : 0) + int((sum + 0x8000) >> 16);
}

int32_t qFont2::renderHP(qBitmap& bitmap, qPoint<int32_t> pen, char const* text, int n, unsigned long flags) {
  GlyphSource glyphs(face_, pixelWidth_, pixelHeight_, loadFlags_);
  if (!glyphs.ready() || !text) return 0;
  int32_t startX = pen.x();
  int32_t x = pen.x();
  int y = round16(pen.y());
  bool marked = false, underline = false;
  pixel::PixelLock lock(bitmap);
  GlyphWriter writer(bitmap, lock.data());
  for (int i = 0; i < n; ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (skipsMark(text, i, n, flags, marked)) {
      underline = true;
      continue;
    }
    marked = false;
    if (c == kCtrl) {
      x += renderHP(bitmap, {x, pen.y()}, kCtrlText, 4, flags & ~outline);
      bitmap.setKernPredecessor(0);
      continue;
    }
    FT_UInt glyph = glyphs.glyphOf(codePoint(c));
    if (!glyph) {
      if (c == kSquareRoot || c == kPlaceOfInterest) {
        int ppemX = glyphs.size()->metrics.x_ppem, ppemY = glyphs.size()->metrics.y_ppem;
        drawFallback(bitmap, c == kSquareRoot ? 1 : 0, round16(x), y, ppemX, ppemY);
        x += ppemX << 16;
        bitmap.setKernPredecessor(0);
      }
      continue;
    }
    FTC_Node node = nullptr;
    FT_Glyph image = glyphs.image(glyph, node);
    if (!image) continue;
    x += glyphs.kerning(bitmap.getKernPredecessor(), glyph);
    FT_Glyph rendered = image;
    bool converted = false;
    if (image->format != FT_GLYPH_FORMAT_BITMAP) {
      // A cache that kept outlines: render a copy.
      if (FT_Glyph_Copy(image, &rendered) != 0 ||
          FT_Glyph_To_Bitmap(&rendered, glyphs.mono() ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) {
        FTC_Node_Unref(node, context.manager);
        continue;
      }
      converted = true;
    }
    writer.draw(reinterpret_cast<FT_BitmapGlyph>(rendered), round16(x), y + getBaseline());
    int32_t advance = int32_t(image->advance.x);
    if (converted) FT_Done_Glyph(rendered);
    FTC_Node_Unref(node, context.manager);
    if (underline) {
      underlineGlyph(bitmap, glyphs.size(), x, y, advance);
      underline = false;
    }
    x += advance;
    bitmap.setKernPredecessor(glyph);
  }
  return x - startX;
}

int qFont2::render(qBitmap& bitmap, qPoint<short> pen, char const* text, int n, unsigned long flags) {
  int32_t advance = renderHP(bitmap, {int32_t(pen.x()) * 65536, int32_t(pen.y()) * 65536}, text, n, flags);
  return round16(int32_t(pen.x()) * 65536 + advance) - pen.x();
}

}  // namespace qSh
