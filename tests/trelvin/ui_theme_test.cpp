// The standard theme: layout numbers, hit tests and what it draws.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "golden.h"
#include "qError.h"
#include "qFont.h"
#include "qList.h"
#include "qPopup.h"
#include "qSlider.h"
#include "ui_fixture.h"

namespace ui_theme_test {

using namespace qSh;

// The expected rectangles are worked out from the font, so the test holds for whatever font the
// dialog uses. With an ascent of 13 the box is 14 on a side and the gap 7: the box starts at y 40
// + 13 - 14 = 39, one pixel above the control, and the caption at x 20 + 14 + 7 = 41.
TEST_F(UiTest, ACheckBoxSitsOnTheBaselineBesideItsCaption) {
  RecordingDialog* d = dialog();
  auto* left = new q2StateButton(1, d, 0, {20, 40, 100, 20}, "ab", 0, qColorSpec(0u), nullptr);
  auto* right = new q2StateButton(2, d, 0, {20, 70, 100, 20}, "ab", 1, qColorSpec(0u), nullptr);
  qFont* font = left->getFont();
  short ascent = static_cast<short>(font->getAscent());
  short width = static_cast<short>(font->getWidth("ab", 2, 1));
  // The box is a pixel taller than the ascent (10 at least) with half of
  // that between it and the caption.
  short side = std::max<short>(10, static_cast<short>(ascent + 1));
  short gap = static_cast<short>(side / 2);
  auto* data = dynamic_cast<tdat2State*>(left->getThemeData());
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->box, (qRect<short>(20, static_cast<short>(40 + ascent - side), side, side)));
  EXPECT_EQ(data->text, (qRect<short>(static_cast<short>(20 + side + gap), 40, width,
                                      static_cast<short>(font->getHeight()))));
  // |= widens the rectangle to the smallest one holding both, which is the area the focus mark
  // must surround.
  qRect<short> both = data->box;
  both |= data->text;
  EXPECT_EQ(data->focus, both);
  // With attribute 1 the box goes right and the caption ends before it.
  auto* r = dynamic_cast<tdat2State*>(right->getThemeData());
  ASSERT_NE(r, nullptr);
  // 120 is the control's right edge, 20 + 100. The box ends there, and the caption's right end
  // keeps the same gap to it as on the other side.
  EXPECT_EQ(r->box.left(), 120 - side);
  EXPECT_EQ(r->text.right(), 120 - side - gap);
  // Only the box and the caption take the mouse.
  EXPECT_EQ(left->internalHitTest({25, 45}), qCtl::hitCtl);
  // This point is inside the control's bounds, which reach to 120, but beyond the short caption.
  // Bounds alone therefore do not decide the hit.
  EXPECT_EQ(left->internalHitTest({115, 45}), qCtl::hitNone);
}

TEST_F(UiTest, LayoutInsetsOfDialogsAndButtons) {
  RecordingDialog* d = dialog();
  // The title bar is the font's height plus 8, and it takes the place of the 2-pixel top border: a
  // font 15 high gives a top inset of 23. Without a title all four sides are 2.
  short title = static_cast<short>(d->getFont()->getHeight() + 8);
  EXPECT_EQ(d->getInset(), (qInset<short>(2, title, 2, 2)));
  RecordingDialog* bare = dialog({10, 10, 100, 100}, qDialog::attrNoTitle);
  EXPECT_EQ(bare->getInset(), (qInset<short>(2, 2, 2, 2)));
  EXPECT_EQ(push(d, 1, {10, 30, 60, 20})->getInset(), (qInset<short>(3, 3, 3, 3)));
}

TEST_F(UiTest, DialogHitTests) {
  // The dialog spans 100 to 400 across and 100 to 300 down, so 101 and 398 fall on the 2-pixel
  // border and 99 just outside. The border drags a plain dialog but sizes a resizable one. Without
  // a title the body drags instead. In the last row the point is in the title bar, away from the
  // edges, and shows that a fixed dialog is not dragged even when it is resizable.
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
    // A new dialog is made for each row and deleted after it, so the attributes of one row cannot
    // carry over into the next.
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
  // The button keeps the focus while disabled. The rectangle is therefore missing because the
  // theme leaves it out, not because the focus moved away.
  EXPECT_TRUE(b->hasFocus());
  EXPECT_NE(frameAt(150, 152), face);
  // Where the rectangle ran there is now the same colour as in the middle.
  EXPECT_EQ(frameAt(123, 150), frameAt(150, 152));
}

// A check box or radio button whose theme data is another theme's cannot
// be drawn: the standard look says so and names itself.
TEST_F(UiTest, ACheckBoxWithoutItsThemeDataIsRefusedByTheStandardLook) {
  // A valid theme data object of a type the standard look does not use, so the data is present but
  // not the kind that check boxes and radio buttons need.
  struct otherData : qThemeData {
    otherData() : qThemeData("XTHM") {}
  };
  RecordingDialog* d = dialog();
  qCtl* boxes[] = {new q2StateButton(1, d, 0, {20, 40, 100, 20}, "box", 0, qColorSpec(0u), nullptr),
                   new qRadioButton(2, d, 0, {20, 70, 100, 20}, "radio", 0, qColorSpec(0u), nullptr)};
  qBitmap* target = qBitmap::create(qSize<short>(200, 100), qColorSpec(0xFF000000), qBitmap::pf32Bit, nullptr);
  ASSERT_NE(target, nullptr);
  for (qCtl* box : boxes) {
    box->setThemeData(new otherData);
    try {
      // The theme is called directly with a bitmap of its own, not through a pass, so the
      // exception arrives here and can be examined. The failure on the next line is reached only
      // when nothing was thrown.
      qCtl::stdTheme->render(box, *target, {}, qRect<short>(0, 0, 200, 100));
      ADD_FAILURE() << box->getText() << " was drawn";
    } catch (qShellError const& error) {
      EXPECT_STREQ(error.getMessage(), "Theme data error!");
      EXPECT_STREQ(error.getSourceFile(), "source\\qStdTheme");
    }
    // Laying out the control replaces the foreign data. Left in place, it would make any later
    // drawing of this control by the standard theme throw again.
    box->internalCalcLayout();  // fresh data of its own again
  }
  target->release();
}

// The theme draws a hidden control not at all, whoever asks it to.
TEST_F(UiTest, TheStandardThemeDrawsNoHiddenControl) {
  RecordingDialog* d = dialog();
  qColorSpec grey(0xFF808080);
  auto* menu = new qPopup(5, d, 0, grey, nullptr);
  menu->insert(1, "Item", nullptr, -1);
  // The popup is made without bounds, so it is given some inside the target; a menu placed outside
  // would pass the check without proving anything.
  menu->setBounds({200, 120, 100, 40});
  qCtl* controls[] = {
      new qScrollBar(1, d, 0, {10, 30, 16, 80}, false, grey, nullptr, 1, 2, 0, 10, 0),
      new qSliderCtl(2, d, 0, {40, 30, 80, 16}, true, grey, nullptr, 1, 0, 10, 0),
      new qMiniScroll(3, d, 0, {130, 30, 16, 30}, false, grey, nullptr, 1, 2, 0, 10, 0),
      new qListCtl(4, d, 0, {10, 120, 100, 60}, 0, grey, nullptr),
      menu,
  };
  qBitmap* target = qBitmap::create(qSize<short>(400, 300), qColorSpec(0xFF123456), qBitmap::pf32Bit, nullptr);
  ASSERT_NE(target, nullptr);
  for (qCtl* ctl : controls) {
    ctl->setVisible(false);
    // The target is wiped before each control, so that one which does draw cannot make the
    // following ones fail too.
    target->fill(qColorSpec(0xFF123456), qRect<short>(0, 0, 400, 300));
    qCtl::stdTheme->render(ctl, *target, {}, qRect<short>(0, 0, 400, 300));
    bool untouched = true;
    // Looks at every second pixel both ways, 30,000 of 120,000, and stops at the first change. Any
    // painted block of at least 2 by 2 pixels covers one of the points looked at.
    for (short y = 0; y < 300 && untouched; y += 2)
      for (short x = 0; x < 400 && untouched; x += 2) untouched = target->getPixel({x, y}) == qColorSpec(0xFF123456);
    EXPECT_TRUE(untouched) << "control kind " << ctl->getCtlType();
  }
  target->release();
}

TEST_F(UiTest, TitleTextIsWhiteOnDarkBarsAndBlackOnLightOnes) {
  // The bar of an active dialog is its colour darkened by 10 per cent.
  int darkGrey = -1, lightGrey = -1;
  // Searches for the two greys on either side of the switch instead of fixing them, as percent()
  // and grayScale() both round. After darkening, the first must come out at 127 and the second at
  // 128. Since a tenth is taken off, they lie a little above 140.
  for (int g = 0; g < 256; ++g) {
    int grey = qColorSpec(uint8_t(g), uint8_t(g), uint8_t(g), 255).percent(-10).grayScale();
    if (grey == 127) darkGrey = g;
    if (grey == 128 && lightGrey < 0) lightGrey = g;
  }
  ASSERT_GE(darkGrey, 0);
  ASSERT_GE(lightGrey, 0);
  struct row { int grey; uint32_t ink; };
  // The two greys are next to each other in brightness, so the ink has to change from white to
  // black within a single step.
  for (row r : {row{darkGrey, 0xFFFFFFFF}, row{lightGrey, 0xFF000000}}) {
    auto* d = new RecordingDialog(log, {100, 100, 300, 200});
    d->setColor(qColorSpec(uint8_t(r.grey), uint8_t(r.grey), uint8_t(r.grey), 255));
    d->setText("MMMM");
    d->setVisible(true);
    pass();
    // Glyph edges blend into the bar: count the pixels close to the ink.
    int inked = 0;
    // The window lies in the title bar of a dialog at (100, 100). A bar of 127 or 128 is more than
    // 120 away from both black and white, far beyond the tolerance of 0x20, so the bar itself adds
    // nothing to the count.
    for (short x = 115; x < 160; ++x)
      for (short y = 104; y < 120; ++y) inked += std::abs(frameAt(x, y).grayScale() - qColorSpec(r.ink).grayScale()) < 0x20;
    EXPECT_GT(inked, 10) << r.grey;
    delete d;
  }
}

namespace {

// A dialog with every control of the toolkit's first part, in each state.
void buildGallery(reports& log) {
  // The dialogs are left alive on return, because the caller draws and compares them afterwards.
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
    // The button is only remembered here. The focus is given once the dialog is visible and all
    // its controls exist, so nothing made later can take it away.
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
  // Positions are relative to the group, so both groups use the same 24 and 52 although one stands
  // 100 pixels lower on the dialog.
  for (radioRow r : {radioRow{group, 24, "Radio off", false}, radioRow{group, 52, "Radio on", true},
                     radioRow{off, 24, "Disabled radio", false}, radioRow{off, 52, "Disabled on", true}}) {
    auto* b = new qRadioButton(4, r.group, 0, {16, r.y, 160, 20}, r.caption, 0, inherit, nullptr);
    b->setSelected(r.on);
  }
  // Disables the group and not the buttons, so the picture also shows how a disabled parent makes
  // its children look.
  off->setEnabled(false);
  struct staticRow { char const* text; uint32_t attrib; bool enabled; };
  y = 200;
  for (staticRow r : {staticRow{"Left static", 0, true}, staticRow{"Centred static", qStaticCtl::attrCentre, true},
                      staticRow{"Right static", qStaticCtl::attrRight, true},
                      staticRow{"Opaque indented", qStaticCtl::attrOpaque | qStaticCtl::attrIndented, true},
                      staticRow{"Plain colour", qStaticCtl::attrPlainColour, true},
                      staticRow{"Disabled static", 0, false}}) {
    auto* s = new qStaticCtl(6, d, 0, {20, y, 250, 20}, r.text, r.attrib, inherit, nullptr);
    // The opaque one gets a colour of its own; in the dialog's colour its filled background could
    // not be told from an unfilled one.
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
  // This comes after the second dialog is shown, so that the first one ends up selected and the
  // second has the dim title bar.
  d->setSelected(true);
}

}  // namespace

TEST_F(UiTest, EveryControlInEachStateMatchesItsGoldenPicture) {
  buildGallery(log);
  pass();
  // The whole frame is compared, so moving, adding or recolouring anything in the gallery calls
  // for a new golden picture.
  golden::expectMatches(*display().frame(), "ui_controls");
}

namespace {

// A 32-bit picture with alpha: a rounded plate shaded from the top colour
// to the bottom one, outlined in the edge colour, with a mark in the middle
// (none, a tick or a dot) in the mark colour. Corners are transparent.
enum class mark { none, tick, dot };

// The caller owns the returned bitmap and has to release it.
qBitmap* plate(short width, short height, uint32_t top, uint32_t bottom, uint32_t edge, mark m = mark::none,
               uint32_t ink = 0xFF202020) {
  qBitmap* picture = qBitmap::create({width, height}, qColorSpec(0u), qBitmap::pf32Bit, nullptr);
  picture->setAlphaValid(true);
  qColorSpec from(top), to(bottom);
  // A third of the shorter side: 11 for a plate of 110 by 34, 7 for one of 22 by 22. This also
  // keeps the lower bound of the clamps below from passing the upper one, which std::clamp
  // requires.
  short radius = static_cast<short>(std::min(width, height) / 3);
  for (short y = 0; y < height; ++y) {
    // Goes in a straight line from a in the top row to b in the bottom one. The difference is
    // computed as int, so shading downwards works too, and the max() avoids dividing by zero for a
    // plate one pixel high.
    auto mix = [&](uint8_t a, uint8_t b) { return static_cast<uint8_t>(a + (b - a) * y / std::max(1, height - 1)); };
    qColorSpec row(mix(from.getRed(), to.getRed()), mix(from.getGreen(), to.getGreen()),
                   mix(from.getBlue(), to.getBlue()), 255);
    for (short x = 0; x < width; ++x) {
      // Outside the rounded corners nothing; on the rim the edge colour.
      short cx = std::clamp<short>(x, radius, static_cast<short>(width - 1 - radius));
      short cy = std::clamp<short>(y, radius, static_cast<short>(height - 1 - radius));
      // The distance is taken to the nearest point of the plate shrunk by the radius on each side.
      // On a 22 by 22 plate the pixel (0, 0) is clamped to (7, 7), giving 49 + 49 = 98, more than
      // 7 * 7, so it stays transparent.
      int dx = x - cx, dy = y - cy, d2 = dx * dx + dy * dy;
      if (d2 > radius * radius) continue;
      // The outermost ring, one pixel wide. With a radius of 1 or more the distance already
      // catches the straight sides; the four comparisons matter for plates under 3 pixels, whose
      // radius is 0.
      bool rim = d2 > (radius - 1) * (radius - 1) || x == 0 || y == 0 || x == width - 1 || y == height - 1;
      picture->setPixel({x, y}, rim ? qColorSpec(edge) : row);
    }
  }
  short mx = static_cast<short>(width / 2), my = static_cast<short>(height / 2);
  if (m == mark::dot) {
    // Tries a 7 by 7 square and keeps the pixels within 3 of the middle, 3 * 3 = 9, which makes a
    // round dot.
    for (short y = static_cast<short>(my - 3); y <= my + 3; ++y)
      for (short x = static_cast<short>(mx - 3); x <= mx + 3; ++x)
        if ((x - mx) * (x - mx) + (y - my) * (y - my) <= 9) picture->setPixel({x, y}, qColorSpec(ink));
  } else if (m == mark::tick) {
    // The short arm goes down to the right over four columns and the long arm up over seven, each
    // two pixels thick because t repeats it one pixel higher. On a 22 by 22 plate the tick covers
    // x 7 to 17 and y 6 to 14, clear of the rim.
    for (short i = 0; i < 4; ++i)
      for (short t = 0; t < 2; ++t) picture->setPixel({static_cast<short>(mx - 4 + i), static_cast<short>(my + i - t)}, qColorSpec(ink));
    for (short i = 0; i < 7; ++i)
      for (short t = 0; t < 2; ++t) picture->setPixel({static_cast<short>(mx + i), static_cast<short>(my + 2 - i - t)}, qColorSpec(ink));
  }
  return picture;
}

// The four pictures of a picture button: normal, selected, disabled and
// disabled selected.
struct pictureSet {
  qBitmap* pictures[4];
  ~pictureSet() {
    for (qBitmap* p : pictures) p->release();
  }
};

}  // namespace

TEST_F(UiTest, PictureButtonsShowThePictureOfTheirStateAndNothingElse) {
  auto* d = new RecordingDialog(log, {20, 20, 600, 220}, 0);
  d->setText("Picture controls");
  // This name hides the fixture's push() helper in the rest of the test. The selected plate swaps
  // the top and bottom colours of the normal one, which makes it look pressed in.
  pictureSet push{{plate(110, 34, 0xFF6FA8E8, 0xFF2A5FA8, 0xFF183860), plate(110, 34, 0xFF2A5FA8, 0xFF6FA8E8, 0xFF102848),
                   plate(110, 34, 0xFFD0D0D0, 0xFFA8A8A8, 0xFF808080), plate(110, 34, 0xFFA8A8A8, 0xFFD0D0D0, 0xFF707070)}};
  pictureSet check{{plate(22, 22, 0xFFFFFFFF, 0xFFE0E8F0, 0xFF506070), plate(22, 22, 0xFFFFFFFF, 0xFFE0E8F0, 0xFF506070, mark::tick),
                    plate(22, 22, 0xFFE8E8E8, 0xFFD0D0D0, 0xFF9A9A9A), plate(22, 22, 0xFFE8E8E8, 0xFFD0D0D0, 0xFF9A9A9A, mark::tick, 0xFF909090)}};
  pictureSet radio{{plate(22, 22, 0xFFFFF4D0, 0xFFF0D890, 0xFF806020), plate(22, 22, 0xFFFFF4D0, 0xFFF0D890, 0xFF806020, mark::dot),
                    plate(22, 22, 0xFFE8E8E8, 0xFFD0D0D0, 0xFF9A9A9A), plate(22, 22, 0xFFE8E8E8, 0xFFD0D0D0, 0xFF9A9A9A, mark::dot, 0xFF909090)}};
  // One column per state: normal, selected, disabled, disabled selected.
  struct state { bool selected, enabled; };
  state const states[] = {{false, true}, {true, true}, {false, false}, {true, false}};
  char const* const titles[] = {"Normal", "Selected", "Disabled", "Disabled selected"};
  for (int i = 0; i < 4; ++i) {
    // Columns are 140 apart: 30, 170, 310 and 450. The last title ends at 580, inside the dialog's
    // width of 600.
    short x = static_cast<short>(30 + 140 * i);
    new qStaticCtl(5, d, 0, {x, 34, 130, 20}, titles[i], 0, qColorSpec(0u), nullptr);
    auto** p = push.pictures;
    // The pictures go in the order normal, selected, disabled, disabled selected, the same as in
    // the sets. The 10 by 10 bounds are a placeholder that matches none of them, so the size
    // checks below cannot pass by accident.
    auto* b = new qPushButton(1, d, 0, {x, 62, 10, 10}, 0, *p[0], *p[1], *p[2], *p[3]);
    p = check.pictures;
    auto* c = new q2StateButton(2, d, 0, {x, 116, 10, 10}, 0, *p[0], *p[1], *p[2], *p[3]);
    p = radio.pictures;
    // Each radio button in a group of its own, so that both states show.
    auto* holder = new qGroupCtl(3, d, 0, {x, 160, 60, 40}, "", 0, qColorSpec(0u), nullptr);
    auto* r = new qRadioButton(4, holder, 0, {0, 0, 10, 10}, 0, *p[0], *p[1], *p[2], *p[3]);
    // The type is spelled out because the three pointers differ in type, and a plain braced list
    // could not settle on their common base.
    for (qButCtl* button : std::initializer_list<qButCtl*>{b, c, r}) {
      button->setSelected(states[i].selected);
      button->setEnabled(states[i].enabled);
    }
    // A picture button takes its picture's size whatever size it was given.
    EXPECT_EQ(b->getSize(), (qSize<short>(110, 34)));
    EXPECT_EQ(c->getSize(), (qSize<short>(22, 22)));
  }
  d->setVisible(true);
  pass();
  golden::expectMatches(*display().frame(), "ui_picture_controls");
}

}  // namespace ui_theme_test
