#pragma once
// The composite and image themes on the headless display: the default
// composite theme made for each test, sizes and colours of its archive's
// entries, and golden pictures of an area of the display.

#include <gtest/gtest.h>

#include <cstdlib>

#include "golden.h"
#include "qBitmap.h"
#include "qCompTheme.h"
#include "qSuitCase.h"
#include "ui_fixture.h"

namespace theme_fixture {

using namespace qSh;

// Colours compared at the 5 bits per channel that 16-bit pictures keep.
inline bool near(qColorSpec a, qColorSpec b) {
  auto close = [](int x, int y) { return std::abs(x - y) <= 8; };
  return close(a.getRed(), b.getRed()) && close(a.getGreen(), b.getGreen()) && close(a.getBlue(), b.getBlue());
}

// A flat picture with a raised edge, for the image theme.
inline qBitmap* plate(short width, short height, uint32_t colour) {
  qBitmap* b = qBitmap::create(qSize<short>(width, height), qColorSpec(colour), qBitmap::pf32Bit, nullptr);
  b->setAlphaValid(true);
  b->frame3D(qRect<short>(qSize<short>(width, height)), qColorSpec(colour), qBitmap::raised, qColorSpec(colour));
  return b;
}

class ThemePartsTest : public UiClockTest {
 public:
  void SetUp() override {
    UiClockTest::SetUp();
    theme_ = qTheme::create(static_cast<qSuitCase*>(nullptr));
    ASSERT_NE(theme_, nullptr);
  }
  void TearDown() override {
    delete dialog_;
    theme_->release();
    UiClockTest::TearDown();
  }
  qCompTheme* theme() const { return static_cast<qCompTheme*>(theme_); }
  // The size of a picture of the default theme's archive.
  qSize<short> entrySize(int index) const {
    qBitmap* b = theme()->getSuitCase()->loadBitmap(index, false);
    qSize<short> size = b ? b->getSize() : qSize<short>();
    if (b) b->release();
    return size;
  }
  qColorSpec stripColour(int index, int colour) const {
    qBitmap* b = theme()->getSuitCase()->loadBitmap(index, false);
    qColorSpec c = b->getPixel({short(colour), 0});
    b->release();
    return c;
  }
  // A shown dialog of the composite theme without a frame to grow.
  RecordingDialog* themedDialog(qRect<short> bounds = {40, 40, 560, 400}) {
    dialog_ = new RecordingDialog(log, bounds, qDialog::attrNoTitle);
    dialog_->setVisible(true);
    return dialog_;
  }
  // The display position of a point given in the control's parent.
  static qPoint<short> onDisplay(qCtl* ctl, qPoint<short> p) {
    ctl->parentToDisplay(p);
    return p;
  }
  static qPoint<short> middleOf(qCtl* ctl, qRect<short> const& r) {
    return onDisplay(ctl, {short(r.left() + r.width() / 2), short(r.top() + r.height() / 2)});
  }

  RecordingDialog* dialog_ = nullptr;

 private:
  qTheme* theme_ = nullptr;
};

// The area of the display with a margin of 12 round it, against the golden.
inline void expectAreaMatches(qRect<short> area, char const* golden) {
  area += qInset<short>(12, 12, 12, 12);
  area &= qRect<short>(DisplayTest::display().frame()->getSize());
  qBitmap* crop = qBitmap::create(area.getSize(), qColorSpec(0xFF000000u), qBitmap::pf32Bit, nullptr);
  crop->copyFrom(*DisplayTest::display().frame(), area.getPos(), {}, area.getSize());
  golden::expectMatches(*crop, golden);
  crop->release();
}

}  // namespace theme_fixture
