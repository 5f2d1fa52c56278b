// TrueType fonts over FreeType 2 and its cache subsystem. FreeType is in
// the media module, loaded when the first TrueType font is made.

#include "qFont2.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "platform/mediaModule.h"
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

// The glyphs of the text bytes a font has used, each with the cache node
// the font holds for it.
struct GlyphTable {
  struct Glyph {
    bool known = false;
    FT_UInt index = 0;
    FT_Glyph image = nullptr;
    FTC_Node node = nullptr;
  };
  uint32_t generation = 0;
  Glyph bytes[256];
  // The kerning of each pair of text bytes in 1/64 pixel, filled as pairs
  // are met (kUnknownKerning until then); made only for a face that has
  // kerning at all. Measuring asks for every pair of every text.
  static constexpr int16_t kUnknownKerning = INT16_MIN;
  std::unique_ptr<int16_t[]> kerning;
  bool kerningChecked = false;
  bool sizeFound = false;  // the face has been had at the font's size

  // Gives the nodes back, unless their context has been freed since.
  void release();
};

namespace {

constexpr char kSource[] = "source\\qFont2";
constexpr char kFallbackArchive[] = "ttFonts2.sui";
constexpr short kFallbackResource = 105;
constexpr short kBuiltInFontResource = 106;
constexpr int kStandardRows = 10;
// Faces and sizes FreeType's cache keeps open. Its defaults (two faces,
// four sizes) are fewer than one styled page uses (regular, bold, italic,
// monospace at several sizes), and a face pushed out is opened again, from
// its tables, at its next use.
constexpr FT_UInt kCachedFaces = 16;
constexpr FT_UInt kCachedSizes = 32;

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

// Only called once initFontContext has found the media module.
freeTypeCalls const& freeType() { return mediaLibraries()->freeType; }
// Counts the contexts made so far, so that a font can tell whether the
// cache nodes it holds still belong to the live context.
uint32_t contextGeneration = 1;

FT_Error requestFace(FTC_FaceID id, FT_Library library, FT_Pointer, FT_Face* face) {
  auto* faceId = static_cast<FaceId*>(id);
  if (faceId->kind == FaceId::file) return freeType().newFace(library, faceId->path.c_str(), faceId->index, face);
  if (faceId->size < 4) return FT_Err_Invalid_Argument;
  return freeType().newMemoryFace(library, faceId->data + 4, FT_Long(faceId->size - 4), faceId->index, face);
}

[[noreturn]] void fail(char const* message, long code, unsigned long line, bool fatal = false) {
  throw qShellError(message, code, kSource, line, fatal);
}

void freeFontContext();

// The archive of the further standard faces is built beside the framework
// library, so it is looked for there first, wherever the program lies;
// then by the usual search from the program's folder.
qSuitCase* openFontFile() {
  qModule* framework = qApp::app ? qApp::app->getqShell() : nullptr;
  if (std::unique_ptr<qDir> folder{framework ? framework->getModuleDirectory() : nullptr}) {
    try {
      auto* file = new qInputFile(*folder, kFallbackArchive);
      try {
        return new qSuitCase(file);
      } catch (...) {
        delete file;
      }
    } catch (qError const&) {
      // Not there: the usual search follows.
    }
  }
  return new qSuitCase(kFallbackArchive);
}

void initFontContext() {
  if (context.initialised) return;
  if (!mediaLibraries()) fail("FreeType not available: the media module cannot be loaded", 0, 200);
  if (!context.library) {
    if (FT_Error e = freeType().initFreeType(&context.library)) fail("FreeType initialization error", e, 200);
  }
  if (!context.manager) {
    if (FT_Error e = freeType().managerNew(context.library, kCachedFaces, kCachedSizes, 0, requestFace, nullptr,
                                                &context.manager))
      fail("FreeType cache initialization error", e, 210);
  }
  if (!context.charmaps) {
    if (FT_Error e = freeType().cmapCacheNew(context.manager, &context.charmaps))
      fail("FreeType charmap cache initialization error", e, 214);
  }
  if (!context.images) {
    if (FT_Error e = freeType().imageCacheNew(context.manager, &context.images))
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
  if (context.manager) freeType().managerDone(context.manager);
  while (FaceId* face = context.faces) {
    context.faces = face->next;
    qMemory::free(face->data);
    delete face;
  }
  if (context.library) freeType().doneFreeType(context.library);
  for (qBitmap*& b : context.fallback) {
    if (b) b->release();
    b = nullptr;
  }
  delete context.builtInFonts;
  delete context.fontFile;
  context = FontContext();
  ++contextGeneration;
}

}  // namespace

void GlyphTable::release() {
  if (generation == contextGeneration && context.manager)
    for (Glyph& g : bytes)
      if (g.node) freeType().nodeUnref(g.node, context.manager);
  *this = GlyphTable{};
}

namespace {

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

// The character a text byte draws: Latin-1, except the two signs.
FT_UInt32 codePoint(unsigned char c) {
  if (c == kSquareRoot) return 0x221A;
  if (c == kPlaceOfInterest) return 0x2318;
  return c;
}

// What renders and measures one text: the font's size, face and caches.
class GlyphSource {
 public:
  GlyphSource(FaceId* face, uint16_t pixelWidth, uint16_t pixelHeight, uint32_t loadFlags, GlyphTable* table)
      : scaler_{face, pixelWidth, pixelHeight, 1, 0, 0}, table_(table) {
    type_.face_id = face;
    type_.width = pixelWidth;
    type_.height = pixelHeight;
    // The cache keeps rendered glyphs, so that drawing only copies them.
    type_.flags = FT_Int32(loadFlags | FT_LOAD_RENDER);
    mono_ = loadFlags & qFont2::loadMonochrome;
    if (table_->generation != contextGeneration) {
      *table_ = GlyphTable{};
      table_->generation = contextGeneration;
    }
  }
  // Whether the face can be had at the font's size, for drawing.
  bool ready() { return size() != nullptr; }
  // The same for measuring, which needs the size only for what the font's
  // tables do not hold yet: once found, it is looked up only then.
  bool measurable() { return table_->sizeFound || size() != nullptr; }
  // The face at the font's size (null when it cannot be had), looked up on
  // first use.
  FT_Size size() {
    if (!sizeLooked_) {
      sizeLooked_ = true;
      if (context.manager && freeType().managerLookupSize(context.manager, &scaler_, &size_) != 0) size_ = nullptr;
      if (size_) table_->sizeFound = true;
    }
    return size_;
  }

  // The glyph of a text byte: its index (0 when the face has none) and its
  // rendered image (null when it cannot be had). The font keeps the cache
  // node of every byte it has drawn, so its glyphs stay in the cache and
  // are found without a lookup.
  GlyphTable::Glyph const& glyphOf(unsigned char c) {
    GlyphTable::Glyph& g = table_->bytes[c];
    if (!g.known) {
      g.known = true;
      g.index = freeType().cmapCacheLookup(context.charmaps, type_.face_id, -1, codePoint(c));
      if (g.index && freeType().imageCacheLookup(context.images, &type_, g.index, &g.image, &g.node) != 0)
        g.image = nullptr, g.node = nullptr;
    }
    return g;
  }
  // Kerning between two glyphs in 16.16.
  int32_t kerning(FT_UInt left, FT_UInt right) {
    FT_Vector delta{0, 0};
    if (!left || !size() || freeType().getKerning(size_->face, left, right, FT_KERNING_UNFITTED, &delta) != 0)
      return 0;
    return int32_t(delta.x) * 1024;
  }
  // The same between the glyphs of two text bytes, from the font's table.
  int32_t byteKerning(unsigned char left, unsigned char right) {
    if (!table_->kerningChecked) {
      if (!size()) return 0;
      table_->kerningChecked = true;
      if (FT_HAS_KERNING(size_->face)) {
        table_->kerning.reset(new int16_t[256 * 256]);
        std::fill_n(table_->kerning.get(), 256 * 256, GlyphTable::kUnknownKerning);
      }
    }
    if (!table_->kerning) return 0;
    int16_t& known = table_->kerning[left << 8 | right];
    if (known == GlyphTable::kUnknownKerning) {
      // In 16.16 a 26.6 value times 1024: the 26.6 value is kept.
      int32_t delta = kerning(glyphOf(left).index, glyphOf(right).index) / 1024;
      known = int16_t(std::clamp<int32_t>(delta, INT16_MIN + 1, INT16_MAX));
    }
    return int32_t(known) * 1024;
  }
  bool mono() const { return mono_; }

 private:
  FTC_ImageTypeRec type_{};
  FTC_ScalerRec scaler_;
  FT_Size size_ = nullptr;
  bool sizeLooked_ = false;
  bool mono_ = false;
  GlyphTable* table_;
};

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
    text5_ = pixel::fiveBit(color_);
    text8_ = pixel::from32(color_);
  }

  void draw(FT_BitmapGlyph glyph, int x, int y) {
    if (format_ == qBitmap::pf8Bit && !lookup_) return;
    FT_Bitmap const& bm = glyph->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_MONO && bm.pixel_mode != FT_PIXEL_MODE_GRAY) return;
    Span span{x + glyph->left, y - glyph->top, 0, int(bm.rows), 0, int(bm.width)};
    // Rows and columns outside the drawing area are cut once per glyph.
    span.firstRow = std::max(0, area_.top() - span.top);
    span.endRow = std::min(span.endRow, area_.bottom() - span.top);
    span.firstColumn = std::max(0, area_.left() - span.left);
    span.endColumn = std::min(span.endColumn, area_.right() - span.left);
    if (span.firstRow >= span.endRow || span.firstColumn >= span.endColumn) return;
    switch (format_) {
      case qBitmap::pf8Bit: eachPixel(bm, span, [this](int tx, int ty, int c) { blend8(tx, ty, c); }); break;
      case qBitmap::pf16Bit: eachPixel(bm, span, [this](int tx, int ty, int c) { blend16(tx, ty, c); }); break;
      default: eachPixel(bm, span, [this](int tx, int ty, int c) { blend32(tx, ty, c); }); break;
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

  // The blends of a coverage c (1 to 255) with the destination alpha t.
  void blend8(int x, int y, int c) {
    using namespace pixel;
    if (c == 255) return writeText(x, y, 255);
    uint8_t* p = at(x, y);
    uint8_t* ab = alphaAt(x, y);
    Rgb s = from32(color_), d = from32(colors_[*p].getRGB());
    Rgb v;
    if (ab && *ab != 255) {
      v = over(s, d, c, *ab);
      *ab = uint8_t(overAlpha(*ab, c));
    } else {
      v = ab ? lerpB(s, d, c) : lerpA(s, d, c);
    }
    *p = lookup_[code444From8(v)];
  }

  void blend16(int x, int y, int c) {
    using namespace pixel;
    if (c == 255) return writeText(x, y, 255);
    uint8_t* p = at(x, y);
    uint8_t* ab = alphaAt(x, y);
    int t = ab ? *ab : 255;
    if (t == 0) {
      store<uint16_t>(p, uint16_t(text16_ & 0x7FFF));
      *ab = uint8_t(c);
      return;
    }
    Rgb v = t == 255 ? lerpA(text5_, from555(load<uint16_t>(p)), c) : over(text5_, from555(load<uint16_t>(p)), c, t);
    if (t != 255) *ab = uint8_t(overAlpha(t, c));
    store<uint16_t>(p, to555(v));
  }

  void blend32(int x, int y, int c) {
    using namespace pixel;
    if (c == 255) return writeText(x, y, 255);
    uint8_t* p = at(x, y);
    uint32_t old = load<uint32_t>(p);
    if (!alphaValid32_) return store<uint32_t>(p, to32(lerpA(text8_, from32(old), c), 255));
    int t = int(old >> 24);
    if (t == 0) return writeText(x, y, c);
    Rgb v = t == 255 ? lerpA(text8_, from32(old), c) : over(text8_, from32(old), c, t);
    store<uint32_t>(p, to32(v, t == 255 ? 255 : overAlpha(t, c)));
  }

  struct Span {
    int left, top;  // the glyph's top-left in the bitmap
    int firstRow, endRow, firstColumn, endColumn;
  };

  // Calls blend(x, y, coverage) for every covered pixel of the span: set
  // bits of a mono glyph count as 255.
  template <typename Blend>
  static void eachPixel(FT_Bitmap const& bm, Span const& span, Blend blend) {
    bool mono = bm.pixel_mode == FT_PIXEL_MODE_MONO;
    for (int row = span.firstRow; row < span.endRow; ++row) {
      uint8_t const* line = bm.buffer + std::ptrdiff_t(row) * bm.pitch;
      int ty = span.top + row;
      for (int col = span.firstColumn; col < span.endColumn; ++col) {
        int c = mono ? ((line[col >> 3] & (0x80 >> (col & 7))) ? 255 : 0) : line[col];
        if (c) blend(span.left + col, ty, c);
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
  pixel::Rgb text5_, text8_;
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
  glyphTable_ = std::make_unique<GlyphTable>();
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
  glyphTable_ = std::make_unique<GlyphTable>();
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
  GlyphSource glyphs(face_, pixelWidth_, pixelHeight_, loadFlags_, glyphTable_.get());
  if (pixelHeight_ < 1 || !glyphs.ready()) fail("FreeType glyph cache initialization error", 0, errorLine);
  FT_Size_Metrics const& m = glyphs.size()->metrics;
  setBaseline(uint16_t(((m.ascender + 32) >> 6) - 1));
  lineHeight_ = uint16_t((m.height + 32) >> 6);
  setHeightPct(heightPct_);
}

qFont2::~qFont2() { glyphTable_->release(); }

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
        archive = openFontFile();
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
  GlyphSource glyphs(face_, pixelWidth_, pixelHeight_, loadFlags_, glyphTable_.get());
  if (!text || !glyphs.measurable()) return 0;
  int64_t sum = 0;
  int previous = -1;  // the byte of the glyph before, -1 for none
  bool marked = false;
  for (int i = 0; i < n; ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (skipsMark(text, i, n, flags, marked)) continue;
    marked = false;
    if (c == kCtrl) {
      sum += int64_t(getWidth(kCtrlText, 4, flags & ~outline)) << 16;
      previous = -1;
      continue;
    }
    GlyphTable::Glyph const& glyph = glyphs.glyphOf(c);
    if (!glyph.index) {
      if ((c == kSquareRoot || c == kPlaceOfInterest) && glyphs.size()) {
        sum += int64_t(glyphs.size()->metrics.x_ppem) << 16;
        previous = -1;
      }
      continue;
    }
    if (glyph.image) sum += glyph.image->advance.x;
    if (previous >= 0) sum += glyphs.byteKerning(static_cast<unsigned char>(previous), c);
    previous = c;
  }
  return int((flags & outline) ? 2 : 0) + int((sum + 0x8000) >> 16);
}

int32_t qFont2::renderHP(qBitmap& bitmap, qPoint<int32_t> pen, char const* text, int n, unsigned long flags) {
  GlyphSource glyphs(face_, pixelWidth_, pixelHeight_, loadFlags_, glyphTable_.get());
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
    GlyphTable::Glyph const& glyph = glyphs.glyphOf(c);
    if (!glyph.index) {
      if (c == kSquareRoot || c == kPlaceOfInterest) {
        int ppemX = glyphs.size()->metrics.x_ppem, ppemY = glyphs.size()->metrics.y_ppem;
        drawFallback(bitmap, c == kSquareRoot ? 1 : 0, round16(x), y, ppemX, ppemY);
        x += ppemX << 16;
        bitmap.setKernPredecessor(0);
      }
      continue;
    }
    if (!glyph.image) continue;
    x += glyphs.kerning(bitmap.getKernPredecessor(), glyph.index);
    FT_Glyph rendered = glyph.image;
    if (rendered->format != FT_GLYPH_FORMAT_BITMAP) {
      // A cache that kept an outline: render a copy.
      if (freeType().glyphCopy(glyph.image, &rendered) != 0 ||
          freeType().glyphToBitmap(&rendered, glyphs.mono() ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL, nullptr, 1) != 0)
        continue;
    }
    writer.draw(reinterpret_cast<FT_BitmapGlyph>(rendered), round16(x), y + getBaseline());
    if (rendered != glyph.image) freeType().doneGlyph(rendered);
    int32_t advance = int32_t(glyph.image->advance.x);
    if (underline) {
      underlineGlyph(bitmap, glyphs.size(), x, y, advance);
      underline = false;
    }
    x += advance;
    bitmap.setKernPredecessor(glyph.index);
  }
  return x - startX;
}

int qFont2::render(qBitmap& bitmap, qPoint<short> pen, char const* text, int n, unsigned long flags) {
  int32_t advance = renderHP(bitmap, {int32_t(pen.x()) * 65536, int32_t(pen.y()) * 65536}, text, n, flags);
  return round16(int32_t(pen.x()) * 65536 + advance) - pen.x();
}

}  // namespace qSh
