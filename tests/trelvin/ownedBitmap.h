#pragma once
// A bitmap reference that a test drops when it goes out of scope.

#include <memory>

#include "qBitmap.h"

struct BitmapDeleter {
  void operator()(qSh::qBitmap* b) const {
    if (b) b->release();
  }
};
using Bitmap = std::unique_ptr<qSh::qBitmap, BitmapDeleter>;
