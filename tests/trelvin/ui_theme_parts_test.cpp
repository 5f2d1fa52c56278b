// Controls made of parts in the composite theme (scroll bars, sliders,
// mini scrolls, list boxes, tab strips drawn from the theme archive) and
// in the image theme (drawn from the pictures the program gives them):
// where their parts lie, what a click hits, which pictures are kept, and
// how they look.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../../trelvin/source/ui/compThemeData.h"
#include "qCompTheme.h"
#include "qFont.h"
#include "qList.h"
#include "qSlider.h"
#include "qSuitCase.h"
#include "qTabset.h"
#include "theme_fixture.h"

namespace ui_theme_parts_test {

using namespace qSh;
using namespace theme_fixture;

namespace {

// Gives null when the control's theme data is of another type, since dynamic_cast on a pointer
// fails quietly. Tests that go on to read several pictures assert the result first.
compScrollTData* partsOf(qCtl* ctl) { return dynamic_cast<compScrollTData*>(ctl->getThemeData()); }

}  // namespace

// ------------------------------------------------------------ composite scroll bars

TEST_F(ThemePartsTest, CompositeScrollBarArrowsAreAsLongAsTheirPictures) {
  // Both bars are only laid out here, never drawn: internalCalcLayout() fills the parts that
  // internalParts() and the hit test work from, so no frame is needed.
  RecordingDialog* d = themedDialog();
  auto* vertical = new qScrollBar(1, d, 0, {20, 40, 16, 150}, false, theme(), 1, 10, 0, 100, 0);
  auto* horizontal = new qScrollBar(2, d, 0, {60, 40, 200, 16}, true, theme(), 1, 10, 0, 100, 0);
  vertical->internalCalcLayout();
  horizontal->internalCalcLayout();
  // Lengths run along the bar: heights for the vertical one, widths for the horizontal one. They
  // are read from the archive's entries, so the expected rectangles follow the artwork instead of
  // fixed numbers.
  short top = entrySize(qCompTheme::eVScrollTop).height(), bottom = entrySize(qCompTheme::eVScrollBottom).height();
  short left = entrySize(qCompTheme::eHScrollLeft).width(), right = entrySize(qCompTheme::eHScrollRight).width();
  ASSERT_GT(top, 0);
  // No frame margin: the arrows sit at the very ends, as thick as the bar.
  qSlider::parts const& v = vertical->internalParts();
  EXPECT_EQ(v.decr, qRect<short>(20, 40, 16, top));
  // 190 is the bar's lower edge, 40 + 150, so the bottom arrow is measured back from the end. The
  // track gets what the two arrows leave: with arrows of 16 each, for example, it would start at
  // 56 and be 118 long.
  EXPECT_EQ(v.incr, qRect<short>(20, short(190 - bottom), 16, bottom));
  EXPECT_EQ(v.track, qRect<short>(20, short(40 + top), 16, short(150 - top - bottom)));
  qSlider::parts const& h = horizontal->internalParts();
  EXPECT_EQ(h.decr, qRect<short>(60, 40, left, 16));
  // The right end is 60 + 200 = 260, and the arrow's own width is taken off it.
  EXPECT_EQ(h.incr, qRect<short>(short(260 - right), 40, right, 16));
  EXPECT_EQ(vertical->getInset(), qInset<short>());
  // What a click hits follows the parts.
  struct row {
    char const* what;
    qPoint<short> point;
    qCtl::ctlHit hit;
  } rows[] = {
      {"top arrow", {28, 42}, qCtl::hitDecr},
      {"bottom arrow", {28, 188}, qCtl::hitIncr},
      {"thumb", {28, short(v.thumb.top() + 2)}, qCtl::hitDrag},
      {"track below the thumb", {28, short(v.thumb.bottom() + 4)}, qCtl::hitPageIncr},
  };
  // The points are in the same coordinates as the bar's bounds: x 28 is the middle of 20 to 36, y
  // 42 lies two pixels below the top and y 188 two above the bottom. The value is 0, so the thumb
  // is at the start of its travel and there is track below it to hit.
  for (row const& r : rows) EXPECT_EQ(vertical->internalHitTest(r.point), r.hit) << r.what;
}

TEST_F(ThemePartsTest, CompositeScrollPicturesAreKeptUntilTheirPartChangesSize) {
  RecordingDialog* d = themedDialog();
  auto* bar = new qScrollBar(1, d, 0, {20, 40, 16, 150}, false, theme(), 1, 10, 0, 100, 0);
  pass();
  // The pictures are looked at after a pass because drawing is what makes them. Index 0 holds the
  // unpressed look: pictures[] belongs to the decrement arrow and second[] to the increment arrow.
  compScrollTData* data = partsOf(bar);
  ASSERT_NE(data, nullptr);
  ASSERT_NE(data->thumb, nullptr);
  ASSERT_NE(data->track, nullptr);
  ASSERT_NE(data->pictures[0], nullptr);
  ASSERT_NE(data->second[0], nullptr);
  // A new value moves the thumb without changing its size.
  bar->setValue(50);
  // From here to the last pass only the layout runs. A pass in between would make a dropped
  // picture again, and the checks could no longer tell a kept picture from a renewed one.
  bar->internalCalcLayout();
  EXPECT_NE(data->thumb, nullptr);
  // A larger page makes the thumb longer: only its picture goes.
  bar->setPageIncr(60);
  bar->internalCalcLayout();
  EXPECT_EQ(data->thumb, nullptr);
  EXPECT_NE(data->track, nullptr);
  EXPECT_NE(data->pictures[0], nullptr);
  // A taller bar changes the track, not the arrows.
  bar->setSize({16, 200});
  // The bar grows from 150 to 200 in length but stays 16 thick, so the arrows keep their size
  // while the track gains 50 pixels. The thumb's picture is already gone from the step before,
  // which is why it is not checked here.
  bar->internalCalcLayout();
  EXPECT_EQ(data->track, nullptr);
  EXPECT_NE(data->pictures[0], nullptr);
  EXPECT_NE(data->second[0], nullptr);
  // Drawing fills the gaps again: whatever the layout dropped is made anew at the size the parts
  // have now.
  pass();
  EXPECT_NE(data->thumb, nullptr);
  EXPECT_NE(data->track, nullptr);
}

TEST_F(ThemePartsTest, AHeldCompositeArrowShowsPressedAndSteps) {
  RecordingDialog* d = themedDialog();
  auto* bar = new qScrollBar(1, d, 0, {20, 40, 16, 150}, false, theme(), 1, 10, 0, 100, 0);
  pass();
  qPoint<short> arrow = middleOf(bar, bar->internalParts().incr);
  // One pixel, three above the arrow's middle, is read three times: at rest, held and released.
  // The last reading must equal the first, so the pressed look has to go away again as well as
  // appear.
  qColorSpec before = frameAt(arrow.x(), short(arrow.y() - 3));
  move(arrow);
  down();
  pass();
  // Index 1 is the pressed look. It is checked while the button is still held and after a pass,
  // since the picture comes from drawing the arrow in that state.
  EXPECT_NE(partsOf(bar)->second[1], nullptr) << "the pressed picture of the bottom arrow";
  EXPECT_NE(frameAt(arrow.x(), short(arrow.y() - 3)), before);
  up();
  pass();
  // The value went from 0 to 1, which is one line step for the whole press and release. A page
  // step would have given 10.
  EXPECT_EQ(bar->getValue(), 1);
  EXPECT_EQ(frameAt(arrow.x(), short(arrow.y() - 3)), before);
}

TEST_F(ThemePartsTest, CompositeMiniScrollHalvesAndSliderTrack) {
  RecordingDialog* d = themedDialog();
  auto* mini = new qMiniScroll(1, d, 0, {20, 40, 40, 16}, true, theme(), 1, 5, 0, 9, 0);
  auto* slider = new qSliderCtl(2, d, 0, {80, 40, 200, 24}, true, theme(), 1, 0, 10, 0);
  pass();
  // A horizontal mini scroll: the left half decrements (entries 96-99),
  // the right one increments (100-103), each scaled to its half.
  compScrollTData* halves = partsOf(mini);
  ASSERT_NE(halves, nullptr);
  ASSERT_NE(halves->pictures[0], nullptr);
  // The archive's picture is stretched to the half it fills, so the kept bitmap has the size of
  // the decrement part and not that of its entry.
  EXPECT_EQ(halves->pictures[0]->getSize(), mini->internalParts().decr.getSize());
  click(middleOf(mini, mini->internalParts().incr));
  EXPECT_EQ(mini->getValue(), 1);
  // The slider's track keeps its picture's thickness, centred across.
  compScrollTData* parts = partsOf(slider);
  ASSERT_NE(parts->track, nullptr);
  // The track is scaled along the slider only: its length comes from the layout, its thickness
  // from the archive entry and not from the control's height of 24.
  EXPECT_EQ(parts->track->getSize(),
            qSize<short>(slider->internalParts().track.width(), entrySize(qCompTheme::eSliderTrackH).height()));
  // The slider runs from x 80 to 280 and the thumb is at the left end with value 0, so 275 lies
  // well to the right of it; y 52 is the middle, 40 + 12. The slider is given a single increment,
  // 1, so paging also moves it by 1.
  click(onDisplay(slider, {275, 52}));
  EXPECT_EQ(slider->getValue(), 1) << "a click right of the thumb pages up";
}

// ------------------------------------------------------------ composite lists

TEST_F(ThemePartsTest, CompositeListBoxesTakeTheFrameAsInsetAndDisabledTextColourThree) {
  RecordingDialog* d = themedDialog();
  auto* list = new qListCtl(1, d, 0, {20, 40, 160, 80}, 0, theme());
  for (char const* text : {"MMMM", "WWWW"}) list->insert(0, text, nullptr, -1);
  pass();
  qInset<short> inset = list->getInset();
  // The font comes with a reference that the test must give back, hence the release() once the row
  // height is no longer needed.
  qFont* rows = theme()->getFontForCtlType(qCtl::ctList);
  // The frame's edges, and below the rows what is left of the last whole row.
  short top = entrySize(qCompTheme::eListFrame + 7).height(), bottom = entrySize(qCompTheme::eListFrame + 3).height();
  // Rows are shown whole, so the leftover height is added to the bottom inset. With edges of 3 and
  // rows of 14, for example, 80 - 6 = 74 holds five rows, and the remaining 4 pixels go below
  // them.
  short remainder = short((80 - top - bottom) % rows->getHeight());
  // The inset's order is left, top, right, bottom. Counted from eListFrame, the edges used are 1
  // for left, 7 for top, 5 for right and 3 for bottom.
  EXPECT_EQ(inset, qInset<short>(entrySize(qCompTheme::eListFrame + 1).width(), top,
                                 entrySize(qCompTheme::eListFrame + 5).width(), short(bottom + remainder)));
  EXPECT_EQ(list->internalGetItems().at(0)->size,
            qSize<short>(short(160 - inset.left() - inset.right()), short(rows->getHeight())));
  rows->release();
  // Counts the first row's pixels near a colour.
  auto countNear = [&](qColorSpec colour) {
    // The window is 60 by 14 pixels from the first row's top left corner, inside the frame, so
    // neither the frame's colours nor most of the list can add to the count.
    qPoint<short> corner = onDisplay(list, {short(20 + inset.left()), short(40 + inset.top())});
    int n = 0;
    for (short y = 0; y < 14; ++y)
      for (short x = 0; x < 60; ++x) n += near(frameAt(short(corner.x() + x), short(corner.y() + y)), colour);
    return n;
  };
  qColorSpec text = stripColour(qCompTheme::eListColours, 0), disabled = stripColour(qCompTheme::eListColours, 3);
  // If the theme's two text colours were close to each other, the same pixels would count for both
  // and the checks below would prove nothing, so the test stops here.
  ASSERT_FALSE(near(text, disabled));
  EXPECT_GT(countNear(text), 0);
  EXPECT_EQ(countNear(disabled), 0);
  // Only the enabled state changes between the two counts. The same text must lose the pixels of
  // colour 0 and gain those of colour 3.
  list->setEnabled(false);
  pass();
  EXPECT_EQ(countNear(text), 0);
  EXPECT_GT(countNear(disabled), 0);
}

// ------------------------------------------------------------ composite tabs

TEST_F(ThemePartsTest, CompositeTabsOverlapByTheirLeftPiece) {
  RecordingDialog* d = themedDialog();
  auto* tabs = new qTabset(1, d, 0, {20, 40, 400, 30}, 0, theme());
  for (char const* text : {"General", "Sound", "Video"}) tabs->insertTab(-1, 0, text, nullptr);
  pass();
  std::vector<qTabItem*> const& items = tabs->getItems();
  short left = entrySize(qCompTheme::eTabLeft).width(), right = entrySize(qCompTheme::eTabRight).width();
  // loadFont() hands out a reference as well, released as soon as the caption is measured. The 7
  // is the number of characters in "General".
  qFont* font = theme()->getSuitCase()->loadFont(qCompTheme::eTabFont, false);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(items[0]->getSize().width(), left + right + font->getWidth("General", 7, 0));
  font->release();
  // Each tab begins one left piece before its neighbour ends. If the first started at 0, were 70
  // wide and had a left piece of 8, the second would start at 62.
  EXPECT_EQ(items[1]->getPosition().x(), items[0]->getPosition().x() + items[0]->getSize().width() - left);
  EXPECT_EQ(items[0]->getSize().height(), 30 - entrySize(qCompTheme::eTabBar).height());
  EXPECT_EQ(tabs->getInset().bottom(), entrySize(qCompTheme::eTabBar).height());
  // The click goes to the middle of the tab, away from the strip that two neighbours share, so the
  // answer does not depend on which of them lies on top.
  click(onDisplay(items[2], {short(items[2]->getPosition().x() + items[2]->getSize().width() / 2), 10}));
  EXPECT_EQ(tabs->getSelected(), 2);
}

// ------------------------------------------------------------ image theme

TEST_F(ThemePartsTest, ImageScrollBarsLineUpTheirPictures) {
  RecordingDialog* d = themedDialog();
  d->setTheme(qCtl::stdTheme);
  qBitmap* track = plate(14, 80, 0xFF204060);
  qBitmap* thumb = plate(10, 20, 0xFFC0A040);
  qBitmap* incr = plate(18, 12, 0xFF608040);
  qBitmap* decr = plate(16, 14, 0xFF806040);
  // The pictures are passed as track, thumb, increment, decrement. The bounds of 30 by 300 are
  // larger than the pictures need on purpose, so that the shrinking shows.
  auto* bar = new qScrollBar(1, d, 0, {20, 40, 30, 300}, false, *track, *thumb, *incr, *decr, 1, 10, 50, 100, 0);
  bar->internalCalcLayout();
  // Top to bottom: decrement arrow, track, increment arrow, each centred
  // in the thickest (18); the bar shrinks to hold exactly them.
  qSlider::parts const& p = bar->internalParts();
  EXPECT_EQ(bar->getSize(), qSize<short>(18, 14 + 80 + 12));
  // Centring moves each part by half of what it lacks of 18: the decrement arrow by (18 - 16) / 2
  // = 1, the track by 2, the thumb by 4. Along the bar the parts follow without gaps: 40 + 14 =
  // 54, then 54 + 80 = 134.
  EXPECT_EQ(p.decr, qRect<short>(21, 40, 16, 14));
  EXPECT_EQ(p.track, qRect<short>(22, 54, 14, 80));
  EXPECT_EQ(p.incr, qRect<short>(20, 134, 18, 12));
  EXPECT_EQ(p.thumb, qRect<short>(24, 54 + 30, 10, 20)) << "value 50 of 100: half of the 60 pixels of travel";
  // Without its thumb picture the bar is laid out and hit like a standard
  // one, and drawn as a black outline only.
  auto* plain = new qScrollBar(2, d, 0, {100, 40, 20, 150}, false, qColorSpec(0xFFC0C0C0), nullptr, 1, 10, 0, 100, 0);
  auto* lacking = new qScrollBar(3, d, 0, {140, 40, 20, 150}, false, qColorSpec(0xFFC0C0C0), nullptr, 1, 10, 0, 100, 0);
  lacking->setImages(track, nullptr, incr, decr);
  EXPECT_EQ(lacking->getTheme(), qCtl::stdTheme) << "three of four pictures keep the standard theme";
  lacking->setTheme(qCtl::stdImgTheme);
  pass();
  // Both are copies, so shifting the standard rectangles below leaves the control's own layout
  // alone. The two bars are the same size and stand 40 pixels apart, which is the shift that makes
  // them comparable.
  qSlider::parts standard = plain->internalParts(), image = lacking->internalParts();
  for (qRect<short>* r : {&standard.incr, &standard.decr, &standard.thumb, &standard.track}) *r += qPoint<short>(40, 0);
  EXPECT_EQ(image.incr, standard.incr);
  EXPECT_EQ(image.thumb, standard.thumb);
  EXPECT_EQ(lacking->internalHitTest({150, 185}), qCtl::hitIncr);
  qPoint<short> corner = onDisplay(lacking, {140, 40});
  // This pixel is on the bar's left edge, 50 down. The next check compares a point 10 inside the
  // bar with one 10 to its left, on the bare dialog between the two bars: equal colours mean that
  // the inside was left unpainted.
  EXPECT_EQ(frameAt(corner.x(), short(corner.y() + 50)), qColorSpec(0xFF000000));
  EXPECT_EQ(frameAt(short(corner.x() + 10), short(corner.y() + 50)), frameAt(short(corner.x() - 10), short(corner.y() + 50)))
      << "nothing but the outline";
  for (qBitmap* b : {track, thumb, incr, decr}) b->release();
}

TEST_F(ThemePartsTest, ImageSlidersAndMiniScrollsTakeTheirPicturesSizes) {
  RecordingDialog* d = themedDialog();
  d->setTheme(qCtl::stdTheme);
  qBitmap* track = plate(200, 6, 0xFF204060);
  qBitmap* thumb = plate(12, 22, 0xFFC0A040);
  auto* slider = new qSliderCtl(1, d, 0, {20, 40, 50, 50}, true, *track, *thumb, 1, 25, 100, 0);
  slider->internalCalcLayout();
  // The thumb is the thicker: it starts at the position, the track centred.
  EXPECT_EQ(slider->getSize(), qSize<short>(200, 22));
  // The track is lowered by (22 - 6) / 2 = 8, from 40 to 48. The thumb can travel 200 - 12 = 188
  // pixels, and value 25 of 100 puts it at 47.
  EXPECT_EQ(slider->internalParts().track, qRect<short>(20, 48, 200, 6));
  EXPECT_EQ(slider->internalParts().thumb, qRect<short>(short(20 + 47), 40, 12, 22)) << "a quarter of 188";
  EXPECT_TRUE(slider->internalParts().incr.isEmpty());
  // These two names hide the mouse helpers up() and down() for the rest of this test, so neither
  // can be called below.
  qBitmap* up = plate(20, 10, 0xFF608040);
  qBitmap* down = plate(16, 12, 0xFF806040);
  auto* mini = new qMiniScroll(2, d, 0, {300, 40, 50, 50}, false, *up, *down, 1, 1, 0, 9, 0);
  mini->internalCalcLayout();
  // Vertical mini scrolls grow upwards: the increment half on top.
  EXPECT_EQ(mini->getSize(), qSize<short>(20, 22));
  EXPECT_EQ(mini->internalParts().incr, qRect<short>(300, 40, 20, 10));
  EXPECT_EQ(mini->internalParts().decr, qRect<short>(302, 50, 16, 12));
  // A disabled slider shows its pictures under the grey overlay.
  pass();
  qPoint<short> onThumb = middleOf(slider, slider->internalParts().thumb);
  // The thumb's colour is 0xC0A040. Its blue, 0x40, is the channel furthest from 0xBB, so the
  // overlay shows most clearly there; red is nearly there already.
  qColorSpec enabled = frameAt(onThumb.x(), onThumb.y());
  slider->setEnabled(false);
  pass();
  qColorSpec disabled = frameAt(onThumb.x(), onThumb.y());
  EXPECT_NE(disabled, enabled);
  EXPECT_GT(disabled.getBlue(), enabled.getBlue()) << "greyed towards 0xBBBBBB";
  for (qBitmap* b : {track, thumb, up, down}) b->release();
}

// ------------------------------------------------------------ what a person sees

namespace {

// Loads dialog 1 of the archive and adds thirty rows to its control 7. The cast is unchecked, so
// the archive must hold a list under that number.
class ListsDemo : public qDialog {
 public:
  explicit ListsDemo(qSuitCase& archive) : qDialog(archive, 1, false) {
    auto* list = static_cast<qList*>(getCtl(7));
    for (int i = 1; i <= 30; ++i) list->insert(unsigned(i), ("Machine " + std::to_string(i)).c_str(), nullptr, -1);
  }
  bool handleCtlEvent(qCtl*, int) override { return true; }
};

// Every part control in its usual states, for the golden pictures.
void partsScene(qDialog* d, qTheme* theme) {
  auto* tabs = new qTabset(1, d, 0, {20, 20, 360, 30}, 0, theme);
  for (char const* text : {"Machines", "Players", "Reports", "Settings"}) tabs->insertTab(-1, 0, text, nullptr);
  tabs->setSelected(1, false);
  tabs->enableItem(3, false);
  auto* list = new qListCtl(2, d, 0, {20, 70, 170, 130}, 0, theme);
  for (int i = 1; i <= 12; ++i) list->insert(unsigned(i), ("Reel set " + std::to_string(i)).c_str(), nullptr, -1);
  list->selectItem(3);
  auto* off = new qListCtl(3, d, 0, {210, 70, 170, 60}, 0, theme);
  for (char const* text : {"Disabled", "list"}) off->insert(0, text, nullptr, -1);
  off->selectItem(1);
  off->setEnabled(false);
  // The controls are made with the dialog as their parent and not kept; the caller deletes only
  // the dialog. The bar below repeats these values exactly, so the two differ in the golden
  // picture by the disabled look alone.
  new qScrollBar(4, d, 0, {400, 20, 16, 180}, false, theme, 1, 20, 30, 100, 0);
  auto* dim = new qScrollBar(5, d, 0, {430, 20, 16, 180}, false, theme, 1, 20, 30, 100, 0);
  dim->setEnabled(false);
  new qScrollBar(6, d, 0, {210, 145, 170, 16}, true, theme, 1, 50, 0, 100, 0);
  new qSliderCtl(7, d, 0, {20, 220, 200, 24}, true, theme, 1, 70, 100, 0);
  new qSliderCtl(8, d, 0, {460, 20, 24, 180}, false, theme, 1, 40, 100, 0);
  new qMiniScroll(9, d, 0, {240, 220, 16, 26}, false, theme, 1, 1, 0, 9, 0);
  new qMiniScroll(10, d, 0, {270, 224, 32, 18}, true, theme, 1, 1, 0, 9, 0);
  list->grabFocus();
}

}  // namespace

TEST_F(ThemePartsTest, PartControlsInTheCompositeThemes) {
  display().setBgColor(qColorSpec(0xFF3A4A5C));
  struct row {
    char const* archive;  // null: the default theme
    char const* golden;
  } rows[] = {{nullptr, "ui_parts_composite"}, {"theme2.sui", "ui_parts_lobby"}};
  for (row const& r : rows) {
    // The variable is already in scope in its own initializer, so the fixture's function needs
    // this-> to be found.
    qTheme* theme = r.archive ? qTheme::create(new qSuitCase((binFolder() / r.archive).string().c_str())) : this->theme();
    // A created theme comes with a reference, the fixture's one is borrowed. Taking one here lets
    // the single release() at the end of the loop balance both cases.
    if (!r.archive) theme->use();
    auto* d = new RecordingDialog(log, {40, 40, 520, 280}, 0);
    d->setText("Parts");
    d->setColor(qColorSpec(0xFFC5C5C5));
    d->setTheme(theme);
    partsScene(d, theme);
    d->setVisible(true);
    pass();
    expectAreaMatches(d->getBounds(), r.golden);
    // The dialog goes before the theme its controls use is released. The pass after that draws a
    // frame without it, so the next row starts on an empty display.
    delete d;
    theme->release();
    pass();
  }
}

TEST_F(ThemePartsTest, TheListsDemoDialogInTheCompositeTheme) {
  display().setBgColor(qColorSpec(0xFF3A4A5C));
  qSuitCase archive((binFolder() / "uidemo.sui").string().c_str());
  auto* demo = new ListsDemo(archive);
  // The theme is applied once the dialog has loaded its controls from the archive. The archive is
  // a local declared before the dialog and outlives it, as the dialog is deleted at the end of the
  // test.
  applyTheme(demo, theme());
  demo->setVisible(true);
  demo->getCtl(7)->grabFocus();
  static_cast<qList*>(demo->getCtl(7))->selectItem(3);
  pass();
  expectAreaMatches(demo->getBounds(), "ui_demo_lists_composite");
  delete demo;
}

TEST_F(ThemePartsTest, TheListsDemoDialogInTheImageTheme) {
  display().setBgColor(qColorSpec(0xFF3A4A5C));
  qSuitCase archive((binFolder() / "uidemo.sui").string().c_str());
  auto* demo = new ListsDemo(archive);
  // Felt behind everything, a brass-edged box for the list, a gold thumb
  // on a dark groove for the slider and the list's scroll bar.
  qBitmap* felt = qBitmap::create(demo->getSize(), qColorSpec(0xFF1E5A3A), qBitmap::pf32Bit, nullptr);
  felt->frame3D(qRect<short>(demo->getSize()), qColorSpec(0xFFC9A13A), qBitmap::raised, qColorSpec(0xFF1E5A3A));
  felt->setTextColor(qColorSpec(0xFFF8E7B0));
  // textOut() starts at the pen position, so that is set first. The title is painted into the
  // picture itself, before the dialog is given it.
  felt->setPenPos({12, 6});
  felt->textOut(demo->getText(), 0);
  demo->setImage(felt);
  demo->setTheme(qCtl::stdImgTheme);
  felt->release();
  auto* list = static_cast<qListCtl*>(demo->getCtl(7));
  qBitmap* box = qBitmap::create(list->getSize(), qColorSpec(0xFFF8F0D8), qBitmap::pf32Bit, nullptr);
  box->frame3D(qRect<short>(list->getSize()), qColorSpec(0xFFC9A13A), qBitmap::sunken, qColorSpec(0xFFF8F0D8));
  list->setColor(qColorSpec(0xFFF8F0D8));
  list->setImage(box);
  // The right inset is wider than the others to leave the rows clear of the scroll bar, whose
  // pictures are up to 16 pixels wide.
  list->setInset({4, 4, 22, 4});
  list->setTheme(qCtl::stdImgTheme);
  box->release();
  demo->setVisible(true);
  pass();  // the list makes its scroll bar when it first lays out its items
  qBitmap* groove = plate(16, 82, 0xFF14402A);
  qBitmap* knob = plate(14, 18, 0xFFC9A13A);
  qBitmap* upArrow = plate(16, 12, 0xFF2E6B4A);
  qBitmap* downArrow = plate(16, 12, 0xFF2E6B4A);
  ASSERT_NE(list->internalGetScroll(), nullptr);
  // The order is track, thumb, increment, decrement, so the down arrow comes before the up arrow.
  // The groove's 82 and the two arrows' 12 add up to a bar 106 long.
  list->internalGetScroll()->setImages(groove, knob, downArrow, upArrow);
  qBitmap* rail = plate(200, 6, 0xFF14402A);
  qBitmap* thumb = plate(14, 24, 0xFFC9A13A);
  static_cast<qSliderCtl*>(demo->getCtl(8))->setImages(rail, thumb);
  for (qBitmap* b : {groove, knob, upArrow, downArrow, rail, thumb}) b->release();
  list->grabFocus();
  list->selectItem(3);
  pass();
  expectAreaMatches(demo->getBounds(), "ui_demo_lists_image");
  delete demo;
}

}  // namespace ui_theme_parts_test
