// TrueType text and the standard fonts. Glyph pixels depend on the FreeType
// version, so these tests compare metrics, advances, kerning and coverage
// sums with what FreeType itself reports for the same face.

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "ownedBitmap.h"
#include "qAlphaMap.h"
#include "qError.h"
#include "qFont.h"
#include "qFont2.h"
#include "qMemory.h"
#include "qSuitCase.h"

namespace truetype_test {

using namespace qSh;

namespace {

constexpr char kDejaVu[] = "/usr/share/fonts/truetype/dejavu/";

struct FontDeleter {
  void operator()(qFont* f) const {
    if (f) f->release();
  }
};
using Font = std::unique_ptr<qFont, FontDeleter>;
using Font2 = std::unique_ptr<qFont2, FontDeleter>;

// FreeType's own view of a face at a pixel size, loaded as the fonts load
// it (the face's own hinting).
class Reference {
 public:
  Reference(char const* file, int pixels) {
    FT_Init_FreeType(&library_);
    ok_ = FT_New_Face(library_, (std::string(kDejaVu) + file).c_str(), 0, &face_) == 0;
    if (ok_) FT_Set_Pixel_Sizes(face_, 0, FT_UInt(pixels));
  }
  ~Reference() {
    if (ok_) FT_Done_Face(face_);
    FT_Done_FreeType(library_);
  }
  bool ok() const { return ok_; }
  int lineHeight() const { return int((face_->size->metrics.height + 32) >> 6); }
  int baseline() const { return int(((face_->size->metrics.ascender + 32) >> 6) - 1); }
  // Width of Latin-1 text: 16.16 advances plus unfitted kerning.
  int width(std::string const& text) const {
    int64_t sum = 0;
    FT_UInt previous = 0;
    for (unsigned char c : text) {
      FT_UInt glyph = FT_Get_Char_Index(face_, c);
      FT_Load_Glyph(face_, glyph, FT_LOAD_DEFAULT);
      sum += int64_t(face_->glyph->advance.x) << 10;
      FT_Vector k{0, 0};
      if (previous) FT_Get_Kerning(face_, previous, glyph, FT_KERNING_UNFITTED, &k);
      sum += int64_t(k.x) * 1024;
      previous = glyph;
    }
    return int((sum + 0x8000) >> 16);
  }
  // The sum of the coverage bytes of the text's rendered glyphs.
  long coverage(std::string const& text) const {
    long sum = 0;
    for (unsigned char c : text) {
      FT_Load_Char(face_, c, FT_LOAD_RENDER);
      FT_Bitmap const& bm = face_->glyph->bitmap;
      for (unsigned y = 0; y < bm.rows; ++y)
        for (unsigned x = 0; x < bm.width; ++x) sum += bm.buffer[y * bm.pitch + x];
    }
    return sum;
  }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
  bool ok_ = false;
};

// A 16-bit picture with a transparent alpha plane: text drawn into it
// leaves exactly its coverage in the plane.
Bitmap coveragePlane(short w, short h) {
  auto* alpha = new qAlphaMap({w, h}, nullptr);
  Bitmap b(qBitmap::create({w, h}, qBitmap::pf16Bit, nullptr, nullptr, alpha));
  alpha->release();
  return b;
}

long alphaSum(qBitmap const& b) {
  long sum = 0;
  for (int i = 0; i < b.getSize().width() * b.getSize().height(); ++i) sum += b.getAlphaMap()->getData()[i];
  return sum;
}

// Font data as an archive holds it: a length word, then the font file.
std::pair<uint8_t*, uint32_t> storedFace(char const* file) {
  std::ifstream in(std::string(kDejaVu) + file, std::ios::binary);
  std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  auto* data = static_cast<uint8_t*>(qMemory::malloc(bytes.size() + 4));
  uint32_t length = uint32_t(bytes.size());
  std::memcpy(data, &length, 4);
  std::memcpy(data + 4, bytes.data(), bytes.size());
  return {data, length + 4};
}

}  // namespace

class TrueType : public AppTest {};

TEST_F(TrueType, StandardFaceMetricsAreFreeTypes) {
  struct Case {
    qFont2::stdTTFont row;
    char const* file;
  };
  Case const cases[] = {{qFont2::sansRegular, "DejaVuSans.ttf"},       {qFont2::sansBold, "DejaVuSans-Bold.ttf"},
                        {qFont2::sansBoldItalic, "DejaVuSans-BoldOblique.ttf"}, {qFont2::monoRegular, "DejaVuSansMono.ttf"},
                        {qFont2::serifBold, "DejaVuSerif-Bold.ttf"}};
  for (Case const& c : cases)
    for (short size : {10, 20, 33}) {
      Font2 font(qFont2::create(c.row, size, 1000, 1000));
      ASSERT_NE(font, nullptr) << c.file;
      Reference ref(c.file, size);
      ASSERT_TRUE(ref.ok());
      SCOPED_TRACE(std::string(c.file) + " at " + std::to_string(size));
      EXPECT_EQ(font->getInternalType(), itFont2);
      EXPECT_EQ(font->getHeight(), ref.lineHeight());
      EXPECT_EQ(font->getBaseline(), ref.baseline());
      for (std::string text : {"Hello, world", "AVATAR Toy", "\xC4pfel \xE9t\xE9", "x"})
        EXPECT_EQ(font->getWidth(text.data(), int(text.size()), 0), ref.width(text)) << text;
      EXPECT_EQ(font->getWidth("Wave", 4, qFont::outline), ref.width("Wave") + 2);
      EXPECT_EQ(font->getWidth("", 0, qFont::outline), 2);
    }
  EXPECT_EQ(qFont2::create(qFont2::stdTTFont(10), 12, 1000, 1000), nullptr);
  EXPECT_EQ(qFont2::create(qFont2::stdTTFont(-1), 12, 1000, 1000), nullptr);
}

TEST_F(TrueType, HeightScaleAndKerning) {
  Font2 font(qFont2::create(qFont2::sansRegular, 20, 1000, 1000));
  int line = font->getLineHeight();
  font->setHeightPct(1500);
  EXPECT_EQ(font->getHeight(), (line * 1500 + 500) / 1000);
  EXPECT_EQ(font->getHeightPct(), 1500);
  // "AV" kerns: narrower than its letters apart.
  EXPECT_LT(font->getWidth("AV", 2, 0), font->getWidth("A", 1, 0) + font->getWidth("V", 1, 0));
  // Kerning carries across two calls through the bitmap.
  Bitmap one(qBitmap::create({200, 40}, 0xFFFFFFFFu, qBitmap::pf32Bit, nullptr));
  Bitmap two(qBitmap::create({200, 40}, 0xFFFFFFFFu, qBitmap::pf32Bit, nullptr));
  one->setFont(font.get());
  two->setFont(font.get());
  one->textOut("TAVA", 0);
  two->textOut("TA", 0);
  two->textOut("VA", 0);
  EXPECT_EQ(one->getPenXFixed(), two->getPenXFixed());
  EXPECT_EQ(one->getPenPos(), two->getPenPos());
  EXPECT_EQ(std::memcmp(one->getData(), two->getData(), 200 * 40 * 4), 0);
  // Moving the pen breaks the kerning chain.
  EXPECT_EQ(two->getKernPredecessor() != 0, true);
  two->setPenPos({0, 0});
  EXPECT_EQ(two->getKernPredecessor(), 0u);
}

TEST_F(TrueType, CoverageMatchesFreeTypesGlyphs) {
  Font2 font(qFont2::create(qFont2::sansRegular, 24, 1000, 1000));
  Reference ref("DejaVuSans.ttf", 24);
  for (std::string text : {"Hello", "qjgy", "M.i,"}) {
    Bitmap b = coveragePlane(200, 40);
    // Spaced so that no two glyphs share a pixel.
    int32_t advance = 0;
    for (char c : text) {
      advance += font->renderHP(*b, {advance + 4 * 65536, 2 * 65536}, &c, 1, 0);
      b->setKernPredecessor(0);
      advance += 4 * 65536;
    }
    EXPECT_EQ(alphaSum(*b), ref.coverage(text)) << text;
  }
}

TEST_F(TrueType, TildesUnderlineAndSpecialBytes) {
  Font2 font(qFont2::create(qFont2::sansRegular, 20, 1000, 1000));
  auto width = [&](char const* t, unsigned long flags = qFont::tildeMarks) {
    return font->getWidth(t, int(std::strlen(t)), flags);
  };
  EXPECT_EQ(width("~A"), width("A"));
  EXPECT_EQ(width("~~"), width("~", 0));
  EXPECT_EQ(width("A~"), width("A~", 0));  // a last "~" is drawn
  EXPECT_EQ(width("~A", 0), width("~A", 0));
  EXPECT_EQ(width("\x82"), width("Ctrl"));
  EXPECT_EQ(width("a\x82" "b", 0), width("a", 0) + width("Ctrl", 0) + width("b", 0));

  // The underline lies below the glyph's own ink.
  Bitmap plain = coveragePlane(60, 40), marked = coveragePlane(60, 40);
  int32_t a = font->renderHP(*plain, {0, 0}, "A", 1, qFont::tildeMarks);
  int32_t b = font->renderHP(*marked, {0, 0}, "~A", 2, qFont::tildeMarks);
  EXPECT_EQ(a, b);
  EXPECT_GT(alphaSum(*marked), alphaSum(*plain));
  int underlineRow = -1;
  for (int y = 0; y < 40 && underlineRow < 0; ++y)
    if (marked->getAlphaMap()->getData()[y * 60 + 1] && !plain->getAlphaMap()->getData()[y * 60 + 1]) underlineRow = y;
  EXPECT_GT(underlineRow, font->getBaseline());

  // 130 draws "Ctrl" in the same font.
  Bitmap ctrl = coveragePlane(80, 40), spelled = coveragePlane(80, 40);
  EXPECT_EQ(font->renderHP(*ctrl, {0, 0}, "\x82", 1, 0), font->renderHP(*spelled, {0, 0}, "Ctrl", 4, 0));
  EXPECT_EQ(alphaSum(*ctrl), alphaSum(*spelled));

  // DejaVu has both signs: 128 and 129 are its own glyphs.
  Reference ref("DejaVuSans.ttf", 20);
  EXPECT_GT(width("\x80", 0), 0);
  EXPECT_NE(width("\x80", 0), width("\x81", 0));
}

TEST_F(TrueType, FallbackSignsForFacesWithoutThem) {
  std::string light = std::string(kDejaVu) + "DejaVuSans-ExtraLight.ttf";
  if (!std::filesystem::exists(light)) GTEST_SKIP() << "needs fonts-dejavu-extra for a face without the signs";
  Font2 font(qFont2::create(20, 1000, 1000, light.c_str(), 0));
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->getWidth("\x80", 1, 0), 20);
  EXPECT_EQ(font->getWidth("\x81\x80", 2, 0), 40);
  for (char const* sign : {"\x80", "\x81"}) {
    Bitmap b = coveragePlane(40, 40);
    EXPECT_EQ(font->renderHP(*b, {3 * 65536, 0}, sign, 1, 0), 20 * 65536);
    long sum = alphaSum(*b);
    EXPECT_GT(sum, 255 * 10) << int(sign[0] & 255);
    // Painted inside the em square at the pen.
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x)
        if (b->getAlphaMap()->getData()[y * 40 + x]) {
          EXPECT_GE(x, 3);
          EXPECT_LT(x, 23);
          EXPECT_LT(y, 20);
        }
  }
}

TEST_F(TrueType, MonochromeAndFaceSharing) {
  auto [data, length] = storedFace("DejaVuSans.ttf");
  Font2 mono(qFont2::internalCreate(18, 1000, 1000, 0, data, length, false, true, true));
  EXPECT_EQ(mono->getLoadFlags() & qFont2::loadMonochrome, qFont2::loadMonochrome);
  Bitmap b = coveragePlane(100, 30);
  mono->renderHP(*b, {0, 0}, "Sw@g", 4, 0);
  long set = 0;
  for (int i = 0; i < 100 * 30; ++i) {
    uint8_t v = b->getAlphaMap()->getData()[i];
    EXPECT_TRUE(v == 0 || v == 255);
    set += v == 255;
  }
  EXPECT_GT(set, 50);

  // The same data again: one face, the copy freed at once (checked by the
  // leak checker); the hinting flags follow the options.
  auto [again, againLength] = storedFace("DejaVuSans.ttf");
  Font2 autoHinted(qFont2::internalCreate(18, 900, 1000, 0, again, againLength, false, true, false));
  EXPECT_EQ(autoHinted->getLoadFlags(), qFont2::loadForceAutohint);
  auto [third, thirdLength] = storedFace("DejaVuSans.ttf");
  Font2 unhinted(qFont2::internalCreate(18, 1000, 1000, 0, third, thirdLength, true, false, false));
  EXPECT_EQ(unhinted->getLoadFlags(), qFont2::loadNoHinting);

  // Bytes that are no font are refused.
  auto* junk = static_cast<uint8_t*>(qMemory::malloc(64));
  std::memset(junk, 0x5A, 64);
  EXPECT_THROW(qFont2::internalCreate(18, 1000, 1000, 0, junk, 64, false, false, false), qShellError);
  EXPECT_EQ(qFont2::create(12, 1000, 1000, "no-such-font.ttf", 0), nullptr);
}

TEST_F(TrueType, TextOutDrawsTrueTypeAtTheFixedPen) {
  Font2 font(qFont2::create(qFont2::sansRegular, 16, 1000, 1000));
  Bitmap b(qBitmap::create({300, 30}, 0xFFFFFFFFu, qBitmap::pf32Bit, nullptr));
  b->setFont(font.get());
  b->setPenPos({5, 2});
  qPoint<short> pen = b->textOut("Slots & reels", 0);
  int32_t expected = 5 * 65536 + (font->getWidth("Slots & reels", 13, 0) << 16);
  EXPECT_NEAR(b->getPenXFixed(), expected, 65536);
  EXPECT_EQ(pen.x(), (b->getPenXFixed() + 0x8000) >> 16);
  int dark = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 300; ++x) {
      uint32_t v;
      std::memcpy(&v, b->getData() + y * b->getPitch() + x * 4, 4);
      if ((v & 0xFF) < 128) {
        ++dark;
        EXPECT_GE(x, 5);
        EXPECT_LT(x, pen.x() + 1);
      }
    }
  EXPECT_GT(dark, 40);

  // Laid out in a rectangle and measured.
  qRect<short> rect(0, 0, 60, 0);
  b->textOut("one two three four", rect, qBitmap::justLeft, true, 0);
  EXPECT_EQ(rect.height() % font->getHeight(), 0);
  EXPECT_GT(rect.height(), font->getHeight());
}

TEST_F(TrueType, StandardBitmapFontsAndTheDefaultFont) {
  qFont* standard = app().getDefaultFont();
  ASSERT_NE(standard, nullptr);
  EXPECT_EQ(standard->getInternalType(), itFont);
  EXPECT_EQ(standard->getHeight(), 15);
  EXPECT_EQ(standard->getCharCount(), 224);  // Latin-1 from 32 to 255
  EXPECT_GT(standard->getWidth("\xE9", 1, 0), 0);
  EXPECT_EQ(standard->getWidth("\x85", 1, 0), 0);  // a control code
  EXPECT_GT(standard->getWidth("\x82", 1, 0), standard->getWidth("C", 1, 0));  // "Ctrl"

  int const heights[7] = {8, 10, 12, 15, 20, 30, 40};
  for (int n = 0; n < 40; ++n) {
    Font font(qFont::create(qFont::stdFont(n)));
    ASSERT_NE(font, nullptr) << n;
    int expected = n < 28 ? heights[n / 4] : n < 32 ? 10 : n < 36 ? 12 : 15;
    EXPECT_EQ(font->getHeight(), expected) << n;
    EXPECT_LT(font->getBaseline(), font->getHeight());
  }
  // Monospace: every letter as wide as the next.
  Font mono(qFont::create(qFont::stdFont(36)));
  EXPECT_EQ(mono->getWidth("iiii", 4, 0), mono->getWidth("MMMM", 4, 0));
  EXPECT_EQ(qFont::create(qFont::stdFont(40)), nullptr);

  // A bitmap without a font of its own draws with the default font.
  Bitmap b(qBitmap::create({100, 20}, 0xFFFFFFFFu, qBitmap::pf32Bit, nullptr));
  qPoint<short> pen = b->textOut("Jackpot", 0);
  EXPECT_EQ(b->getFont(), standard);
  EXPECT_EQ(pen.x(), standard->getWidth("Jackpot", 7, 0));
}

TEST_F(TrueType, TrueTypeEntriesOfAnArchive) {
  qSuitCase archive("ttFonts2.sui");
  ASSERT_EQ(archive.getCount(), 18);  // nine descriptors and nine font files
  for (int i = 0; i < 9; ++i) EXPECT_TRUE(archive.isTrueTypeFont(i)) << i;
  // The bitmap loader hands a TrueType entry on with the stored values.
  Font stored(archive.loadFont(3, false));
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->getInternalType(), itFont2);
  Reference ref("DejaVuSansMono.ttf", 12);
  EXPECT_EQ(stored->getHeight(), ref.lineHeight());
  // The font file entry alone: size 12 unless given.
  Font2 direct(archive.loadFont(12, 30, 0, 0));
  ASSERT_NE(direct, nullptr);
  EXPECT_EQ(direct->getHeight(), Reference("DejaVuSansMono.ttf", 30).lineHeight());
}

}  // namespace truetype_test
