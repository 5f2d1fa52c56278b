#pragma once
// Bitmap transforms ("XForms"): small stored objects that recolour a
// picture in place. The only kind is the tint: every visible pixel (or
// palette entry) becomes a shade of one colour, chosen through a 175-step
// curve indexed by the pixel's luminance.
//
// Stored form: 4 bytes not interpreted, the tag "tXfT", a u32 kind
// (little-endian; 1 = tint), the tint's red, green and blue bytes, then 175
// curve bytes.

#include <cstdint>

namespace qSh {

class qDataInput;

struct qBmXForm {
  static constexpr int curveLength = 175;

  char tag[4];
  uint32_t kind;
  uint8_t red, green, blue;
  uint8_t zero;
  uint8_t curve[curveLength];
};

// Reads a stored transform: a new form from qMemory::mallocA (the caller
// frees it with qMemory::freeA), or null for a wrong tag, an unknown kind
// or a short read.
qBmXForm* loadXForm(qDataInput& input);

}  // namespace qSh
