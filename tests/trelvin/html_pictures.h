/*
 * Draws one 48 by 48 bitmap when constructed and lends that same bitmap for each request naming
 * "reels". Other names get false and leave the picture pointer alone; the two int outputs stay
 * untouched either way.
 */
#pragma once
// The picture help pages name "reels", as a program's callback answers it:
// a framed square with a diagonal.

#include <string>

#include "qBitmap.h"
#include "qHTMLDrawState.h"

class HelpPictures : public qSh::QHTMLCallback {
 public:
  HelpPictures() {
    using namespace qSh;
    picture_ = qBitmap::create(qSize<short>(48, 48), qColorSpec(0xFFE8C040u), qBitmap::pf32Bit, nullptr);
    qColorSpec frame(0xFF804000u);
    picture_->drawRect(qRect<short>(0, 0, 48, 48), nullptr);
    picture_->fill(frame, qRect<short>(0, 0, 48, 3));
    picture_->fill(frame, qRect<short>(0, 45, 48, 3));
    for (short i = 0; i < 48; ++i) picture_->setPixel(qPoint<short>(i, i), frame);
  }
  ~HelpPictures() override { picture_->release(); }
  // A copy would hold the same pointer and release it a second time.
  HelpPictures(HelpPictures const&) = delete;
  HelpPictures& operator=(HelpPictures const&) = delete;
  bool LoadHTMLImage(char const* name, qSh::qBitmap** picture, int&, int&) override {
    if (std::string(name) != "reels") return false;
    *picture = picture_;
    return true;
  }

 private:
  qSh::qBitmap* picture_;
};
