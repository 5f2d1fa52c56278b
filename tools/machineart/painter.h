#pragma once
// The two picture forms the machine archives take, drawn on the shared
// canvas (tools/common/canvas.h): 16-bit pictures, with an alpha plane when
// something shows through them, and opaque JPEG.

#include <cstdint>
#include <vector>

#include "canvas.h"

namespace qSh {
class qBitmap;
}

namespace machineArt {

using canvas::Face;
using canvas::Paint;
using canvas::emoji;
using canvas::hsl;
using canvas::label;
using canvas::linear;
using canvas::mix;
using canvas::radial;
using canvas::rgbOf;
using canvas::roundRect;
using canvas::source;

// The picture as a 16-bit picture (one reference). Only a picture with a
// pixel that is not wholly opaque gets an alpha plane: the display copies a
// picture without one as whole rows, and one with a plane pixel by pixel.
qSh::qBitmap* toBitmap(canvas::Surface& picture);
// The picture as an opaque JPEG file.
std::vector<uint8_t> toJpeg(canvas::Surface& picture, int quality);
// A picture of w x h painted by `paint`, as a 16-bit picture.
qSh::qBitmap* drawBitmap(int w, int h, Paint const& paint);

}  // namespace machineArt
