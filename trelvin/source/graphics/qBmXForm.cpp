// Bitmap transforms: the tint, which recolours every visible pixel (or
// palette entry) as a shade of one colour picked through a luminance curve.

#include "qBmXForm.h"

#include <algorithm>
#include <cstring>

#include "qAlphaMap.h"
#include "qBitmap.h"
#include "qFile.h"
#include "qMemory.h"
#include "qPal8.h"
#include "qPixel.h"

namespace qSh {

namespace {

constexpr char kTag[4] = {'t', 'X', 'f', 'T'};
constexpr uint32_t kTint = 1;

// The weights add up to 256, so a grey comes out as itself and white as 255.
int luminance(int r, int g, int b) { return (77 * r + 151 * g + 28 * b) >> 8; }

// The tinted shade of a colour: black for a tint too dark to show,
// otherwise the curve's level at the colour's luminance times the tint.
class Tint {
 public:
  // A weighted sum under 256 is a luminance of 0: red 3 alone gives 231 and turns every shade
  // black, red 4 gives 308 and does not. The form is held by reference and must outlive this
  // object.
  explicit Tint(qBmXForm const& form)
      : form_(form), black_(77 * form.red + 151 * form.green + 28 * form.blue < 256) {}
  // A level of 87 gives the tint's own channel; 174 doubles it, so a channel of 200 reaches 400
  // and is capped at 255. Multiplying before dividing keeps the fraction until the last step.
  pixel::Rgb shade(int r, int g, int b) const {
    if (black_) return {0, 0, 0};
    int index = std::min((luminance(r, g, b) * qBmXForm::curveLength) >> 8, qBmXForm::curveLength - 1);
    int level = form_.curve[index] * 256 / qBmXForm::curveLength;
    return {std::min(255, level * form_.red / 87), std::min(255, level * form_.green / 87),
            std::min(255, level * form_.blue / 87)};
  }

 private:
  qBmXForm const& form_;
  bool black_;
};

void tintPalette(qPal8& palette, Tint const& tint) {
  for (int i = 0; i < 256; ++i) {
    qColorSpec c = palette.getColor(uint8_t(i));
    if (c.getAlpha() == 0) continue;
    pixel::Rgb s = tint.shade(c.getRed(), c.getGreen(), c.getBlue());
    palette.setColor(uint8_t(i), qColorSpec(pixel::to32(s, c.getAlpha())));
  }
}

// Pixel rows are stepped by the bitmap's pitch, but the alpha bytes are packed at w per row, so
// the two offsets are not interchangeable.
void tintPixels(qBitmap& bitmap, uint8_t* data, Tint const& tint) {
  int w = bitmap.getSize().width(), h = bitmap.getSize().height();
  uint8_t const* alpha = bitmap.getAlphaData();
  bool alphaValid = bitmap.isAlphaValid();
  for (int y = 0; y < h; ++y) {
    uint8_t* row = data + std::size_t(y) * bitmap.getPitch();
    for (int x = 0; x < w; ++x) {
      if (bitmap.getFormat() == qBitmap::pf16Bit) {
        uint16_t v = pixel::load<uint16_t>(row + std::size_t(x) * 2);
        if ((v & 0x8000) || (alpha && alpha[std::size_t(y) * w + x] == 0)) continue;
        pixel::Rgb s = tint.shade((v >> 7) & 0xF8, (v >> 2) & 0xF8, (v & 0x1F) * 8);
        pixel::store<uint16_t>(row + std::size_t(x) * 2,
                               uint16_t((s.r >> 3) << 10 | (s.g & 0xF8) << 2 | s.b >> 3));
      } else {
        uint32_t v = pixel::load<uint32_t>(row + std::size_t(x) * 4);
        // Without valid alpha a zero top byte does not mark a transparent pixel, so it is tinted
        // like the others and the byte kept.
        if (alphaValid && (v >> 24) == 0) continue;
        pixel::Rgb s = tint.shade(int(v >> 16 & 255), int(v >> 8 & 255), int(v & 255));
        pixel::store<uint32_t>(row + std::size_t(x) * 4, pixel::to32(s, int(v >> 24)));
      }
    }
  }
}

// Works in place and returns the pointer it was given, even when the palette or pixel data is
// missing and nothing changed.
qBitmap* tintBitmap(qBitmap* bitmap, qBmXForm const& form) {
  Tint tint(form);
  pixel::PixelLock lock(*bitmap);
  switch (bitmap->getFormat()) {
    case qBitmap::pf8Bit:
      if (qPal8* palette = bitmap->getPalette()) tintPalette(*palette, tint);
      break;
    case qBitmap::pf16Bit:
    case qBitmap::pf32Bit:
      if (lock.data()) tintPixels(*bitmap, lock.data(), tint);
      break;
  }
  return bitmap;
}

}  // namespace

// Returns null on a short read, a wrong tag, another kind or a failed allocation, without moving
// the input back. A returned form came from qMemory::mallocA, so it must be released with
// qMemory::freeA, not delete.
qBmXForm* loadXForm(qDataInput& input) {
  // The stored bytes the tint needs after the kind: three colour bytes and
  // the curve.
  char tag[4];
  uint32_t kind;
  if (!input.seek(4, qFile::seekCurrent) || input.readBytes(tag, 4) != 4 ||
      std::memcmp(tag, kTag, 4) != 0 || input.readLongs(&kind, 1) != 1)
    return nullptr;
  if (kind != kTint) return nullptr;
  auto* form = static_cast<qBmXForm*>(qMemory::mallocA(sizeof(qBmXForm)));
  if (!form) return nullptr;
  std::memcpy(form->tag, kTag, 4);
  form->kind = kind;
  form->zero = 0;
  if (input.readBytes(&form->red, 1) != 1 || input.readBytes(&form->green, 1) != 1 ||
      input.readBytes(&form->blue, 1) != 1 ||
      input.readBytes(form->curve, qBmXForm::curveLength) != qBmXForm::curveLength) {
    qMemory::freeA(form);
    return nullptr;
  }
  return form;
}

// A null result means the bitmap was not touched; otherwise the result is the argument itself, not
// a second bitmap to free.
qBitmap* qBitmap::doXForm(qBitmap* bitmap, qBmXForm const* form) {
  if (!bitmap || !form || std::memcmp(form->tag, kTag, 4) != 0) return nullptr;
  return tintBitmap(bitmap, *form);
}

}  // namespace qSh
