// Stored bitmap transforms come from animation archives: any bytes must
// load without a crash, and a loaded form must tint every pixel format.

#include <cstddef>
#include <cstdint>

#include "qBitmap.h"
#include "qBmXForm.h"
#include "qFile.h"
#include "qMemory.h"
#include "qPal8.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  qSh::qIMemFile input(data, size, false);
  qSh::qBmXForm* form = qSh::loadXForm(input);
  if (!form) return 0;
  for (auto format : {qSh::qBitmap::pf8Bit, qSh::qBitmap::pf16Bit, qSh::qBitmap::pf32Bit}) {
    qSh::qPal8* palette = format == qSh::qBitmap::pf8Bit ? qSh::qPal8::create(false) : nullptr;
    qSh::qBitmap* bitmap = qSh::qBitmap::create({3, 2}, qSh::qColorSpec(0xFF808080u), format, palette);
    qSh::qBitmap::doXForm(bitmap, form);
    bitmap->release();
  }
  qSh::qMemory::freeA(form);
  return 0;
}
