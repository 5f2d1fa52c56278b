#pragma once
// Writes a bitmap as a PNG file, so that a test or a tool can show what was
// drawn. Alpha is kept where the bitmap has it: the alpha plane, the
// transparency bit of 16-bit pixels and transparent palette entries.

#include "qBitmap.h"

namespace kestovar {

// False when the file cannot be written.
bool writePNG(qSh::qBitmap const& bitmap, char const* path);

}  // namespace kestovar
