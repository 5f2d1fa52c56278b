// The standard theme: layout numbers, hit tests and what it draws.

#include <gtest/gtest.h>

#include <cstdlib>

#include "golden.h"
#include "qFont.h"
#include "ui_fixture.h"

using namespace qSh;

TEST_F(UiTest, ACheckBoxSitsOnTheBaselineBesideItsCaption) {
  RecordingDialog* d = dialog();
  auto* left = new q2StateButton(1, d, 0, {20, 40, 100, 20}, "ab", 0, qColorSpec(0u), nullptr);
  auto* right = new q2StateButton(2, d, 0, {20, 70, 100, 20}, "ab", 1, qColorSpec(0u), nullptr);
  qFont* font = left->getFont();
  short ascent = static_cast<short>(font->getAscent());
  short width = static_cast<short>(font->getWidth("ab", 2, 1));
  auto* data = dynamic_cast<tdat2State*>(left->getThemeData());
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->box, (qRect<short>(20, static_cast<short>(40 + ascent - 10), 10, 10)));
  EXPECT_EQ(data->text, (qRect<short>(32, 40, width, static_cast<short>(font->getHeight()))));
  qRect<short> both = data->box;
  both |= data->text;
  EXPECT_EQ(data->focus, both);
  // With attribute 1 the box goes right and the caption ends before it.
  auto* r = dynamic_cast<tdat2State*>(right->getThemeData());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->box.left(), 110);
  EXPECT_EQ(r->text.right(), 108);
  // Only the box and the caption take the mouse.
  EXPECT_EQ(left->internalHitTest({25, 45}), qCtl::hitCtl);
  EXPECT_EQ(left->internalHitTest({115, 45}), qCtl::hitNone);
}

TEST_F(UiTest, LayoutInsetsOfDialogsAndButtons) {
  RecordingDialog* d = dialog();
  short title = static_cast<short>(d->getFont()->getHeight() + 8);
  EXPECT_EQ(d->getInset(), (qInset<short>(2, title, 2, 2)));
  RecordingDialog* bare = dialog({10, 10, 100, 100}, qDialog::attrNoTitle);
  EXPECT_EQ(bare->getInset(), (qInset<short>(2, 2, 2, 2)));
  EXPECT_EQ(push(d, 1, {10, 30, 60, 20})->getInset(), (qInset<short>(3, 3, 3, 3)));
}

TEST_F(UiTest, DialogHitTests) {
  struct row { uint32_t attrib; qPoint<short> point; qCtl::ctlHit hit; };
  // Dialogs at (100, 100), 300 x 200; the title bar is some 23 pixels high.
  for (row r : {row{0, {150, 105}, qCtl::hitDrag}, row{0, {150, 200}, qCtl::hitCtl},
                row{0, {101, 200}, qCtl::hitDrag}, row{0, {99, 200}, qCtl::hitNone},
                row{qDialog::attrFixed, {150, 105}, qCtl::hitCtl},
                row{qDialog::attrNoTitle, {150, 200}, qCtl::hitDrag},
                row{qDialog::attrResizable, {101, 101}, qCtl::hitSizeTopLeft},
                row{qDialog::attrResizable, {200, 101}, qCtl::hitSizeTop},
                row{qDialog::attrResizable, {398, 101}, qCtl::hitSizeTopRight},
                row{qDialog::attrResizable, {398, 200}, qCtl::hitSizeRight},
                row{qDialog::attrResizable, {398, 298}, qCtl::hitSizeBottomRight},
                row{qDialog::attrResizable, {200, 298}, qCtl::hitSizeBottom},
                row{qDialog::attrResizable, {101, 298}, qCtl::hitSizeBottomLeft},
                row{qDialog::attrResizable, {101, 200}, qCtl::hitSizeLeft},
                row{qDialog::attrResizable | qDialog::attrFixed, {200, 110}, qCtl::hitCtl}}) {
    RecordingDialog* d = dialog({100, 100, 300, 200}, r.attrib);
    EXPECT_EQ(d->internalHitTest(r.point), r.hit) << r.attrib << " " << r.point.x() << "," << r.point.y();
    delete d;
  }
}

TEST_F(UiTest, ADisabledPushButtonIsGreyedAndNeverShowsTheFocus) {
  RecordingDialog* d = dialog();
  qPushButton* b = push(d, 1, {20, 40, 60, 24}, "");
  b->grabFocus();
  pass();
  // The focus rectangle runs 3 pixels inside the bevel's outer edge.
  qColorSpec face = frameAt(150, 152);
  EXPECT_NE(frameAt(123, 150), face);
  b->setEnabled(false);
  pass();
  EXPECT_TRUE(b->hasFocus());
  EXPECT_NE(frameAt(150, 152), face);
  EXPECT_EQ(frameAt(123, 150), frameAt(150, 152));
}

TEST_F(UiTest, TitleTextIsWhiteOnDarkBarsAndBlackOnLightOnes) {
  // The bar of an active dialog is its colour darkened by 10 per cent.
  int darkGrey = -1, lightGrey = -1;
  for (int g = 0; g < 256; ++g) {
    int grey = qColorSpec(uint8_t(g), uint8_t(g), uint8_t(g), 255).percent(-10).grayScale();
    if (grey == 127) darkGrey = g;
    if (grey == 128 && lightGrey < 0) lightGrey = g;
  }
  ASSERT_GE(darkGrey, 0);
  ASSERT_GE(lightGrey, 0);
  struct row { int grey; uint32_t ink; };
  for (row r : {row{darkGrey, 0xFFFFFFFF}, row{lightGrey, 0xFF000000}}) {
    auto* d = new RecordingDialog(log, {100, 100, 300, 200});
    d->setColor(qColorSpec(uint8_t(r.grey), uint8_t(r.grey), uint8_t(r.grey), 255));
    d->setText("MMMM");
    d->setVisible(true);
    pass();
    // Glyph edges blend into the bar: count the pixels close to the ink.
    int inked = 0;
    for (short x = 115; x < 160; ++x)
      for (short y = 104; y < 120; ++y) inked += std::abs(frameAt(x, y).grayScale() - qColorSpec(r.ink).grayScale()) < 0x20;
    EXPECT_GT(inked, 10) << r.grey;
    delete d;
  }
}

namespace {

// A dialog with every control of the toolkit's first part, in each state.
void buildGallery(reports& log) {
  auto* d = new RecordingDialog(log, {10, 10, 620, 380}, 0);
  d->setText("Every control");
  qColorSpec inherit(0u);
  struct pushRow { char const* caption; bool selected, enabled, focus; };
  short y = 40;
  qPushButton* focused = nullptr;
  for (pushRow r : {pushRow{"Normal", false, true, false}, pushRow{"Pressed", true, true, false},
                    pushRow{"Disabled", false, false, false}, pushRow{"Focused", false, true, true}}) {
    auto* b = new qPushButton(1, d, 0, {20, y, 100, 26}, r.caption, 0, inherit, nullptr);
    b->setSelected(r.selected);
    b->setEnabled(r.enabled);
    if (r.focus) focused = b;
    y = static_cast<short>(y + 34);
  }
  y = 40;
  struct checkRow { char const* caption; bool on, enabled; uint32_t attrib; };
  for (checkRow r : {checkRow{"Off", false, true, 0}, checkRow{"On", true, true, 0},
                     checkRow{"Disabled off", false, false, 0}, checkRow{"Disabled on", true, false, 0},
                     checkRow{"Box right", true, true, 1}}) {
    auto* c = new q2StateButton(2, d, 0, {140, y, 130, 20}, r.caption, r.attrib, inherit, nullptr);
    c->setSelected(r.on);
    c->setEnabled(r.enabled);
    y = static_cast<short>(y + 28);
  }
  // Radio buttons exclude their siblings: one group holds each selected one.
  auto* group = new qGroupCtl(3, d, 0, {300, 30, 260, 90}, "Group", qGroupCtl::attrFramed, inherit, nullptr);
  auto* off = new qGroupCtl(5, d, 0, {300, 130, 260, 90}, "Disabled group", qGroupCtl::attrFramed, inherit, nullptr);
  struct radioRow { qGroupCtl* group; short y; char const* caption; bool on; };
  for (radioRow r : {radioRow{group, 24, "Radio off", false}, radioRow{group, 52, "Radio on", true},
                     radioRow{off, 24, "Disabled radio", false}, radioRow{off, 52, "Disabled on", true}}) {
    auto* b = new qRadioButton(4, r.group, 0, {16, r.y, 160, 20}, r.caption, 0, inherit, nullptr);
    b->setSelected(r.on);
  }
  off->setEnabled(false);
  struct staticRow { char const* text; uint32_t attrib; bool enabled; };
  y = 200;
  for (staticRow r : {staticRow{"Left static", 0, true}, staticRow{"Centred static", qStaticCtl::attrCentre, true},
                      staticRow{"Right static", qStaticCtl::attrRight, true},
                      staticRow{"Opaque indented", qStaticCtl::attrOpaque | qStaticCtl::attrIndented, true},
                      staticRow{"Plain colour", qStaticCtl::attrPlainColour, true},
                      staticRow{"Disabled static", 0, false}}) {
    auto* s = new qStaticCtl(6, d, 0, {20, y, 250, 20}, r.text, r.attrib, inherit, nullptr);
    if (r.attrib & qStaticCtl::attrOpaque) s->setColor(qColorSpec(0xFFE0E0A0));
    s->setEnabled(r.enabled);
    y = static_cast<short>(y + 26);
  }
  new qDummyUserCtl(7, d, 0, {300, 240, 100, 60}, "", 0, qColorSpec(0xFFFF0000), nullptr);
  d->setVisible(true);
  focused->grabFocus();
  // An inactive dialog beside it shows the dim title bar.
  auto* inactive = new RecordingDialog(log, {10, 396, 300, 80}, 0);
  inactive->setText("Inactive");
  inactive->setVisible(true);
  d->setSelected(true);
}

}  // namespace

TEST_F(UiTest, EveryControlInEachStateMatchesItsGoldenPicture) {
  buildGallery(log);
  pass();
  golden::expectMatches(*display().frame(), "ui_controls");
}
