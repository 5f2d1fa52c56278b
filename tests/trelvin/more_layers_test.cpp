// Alpha layers, mask layers and the movie layers.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "display_fixture.h"
#include "qAlphaMap.h"
#include "qError.h"
#include "qMoreLayers.h"
#include "qSuitCase.h"

namespace more_layers_test {

using namespace qSh;

// Setting a map without a rectangle gives the layer the map's full size, 30 by 20; with a
// rectangle it takes the rectangle's size, 10 by 10. The pass in between draws the layer and
// clears its dirty mark, so that the mark afterwards tells whether setAMap changed anything.
TEST_F(DisplayTest, AnAlphaLayerTakesItsMapsSizeAndIgnoresTheSameMapAgain) {
  open();
  auto* map = new qAlphaMap({30, 20}, nullptr);
  auto* layer = new qAlphaLayer(0, map, qColorSpec(0xFFFFFFFF));
  EXPECT_EQ(layer->getSize(), (qSize<short>(30, 20)));
  layer->setParent(qApp::display);
  layer->setVisible(true);
  pass();
  layer->setAMap(map);
  EXPECT_FALSE(layer->isDirty());
  qRect<short> part(5, 5, 10, 10);
  layer->setAMap(map, &part);
  EXPECT_EQ(layer->getSize(), (qSize<short>(10, 10)));
  EXPECT_TRUE(layer->isDirty());
  // The test still holds the reference it got from creating the map and drops it here; the layer
  // is left to the display it was attached to.
  map->release();
}

// Covers the two reasons for drawing nothing separately: one layer is visible but has no map, the
// other has a full map but is not visible.
TEST_F(DisplayTest, AnAlphaLayerWithoutAMapOrHiddenDrawsNothing) {
  open();
  auto* empty = new qAlphaLayer(0, nullptr, qColorSpec(0xFFFFFFFF));
  empty->setParent(qApp::display);
  empty->setVisible(true);
  std::vector<uint8_t> full(100, 255);
  auto* map = new qAlphaMap({10, 10}, full.data());
  auto* hidden = new qAlphaLayer(0, map, qColorSpec(0xFFFFFFFF));
  // The test gives up its reference while the layer still needs the map, so the drawing further
  // down depends on the layer holding a reference of its own.
  map->release();
  hidden->setParent(qApp::display);
  pass();
  EXPECT_EQ(frameAt(5, 5), qColorSpec(0xFF000000));
  hidden->setVisible(true);
  pass();
  // Coverage 255 with white should give nearly full red. The check is a lower bound, so a small
  // loss in blending or pixel format does not fail it.
  EXPECT_GT(frameAt(5, 5).getRed(), 0xF0);
}

class MaskLayerTest : public DisplayTest {
 protected:
  // An archive with one data item holding the bytes.
  std::string archiveWith(std::vector<uint8_t> const& bytes) {
    std::string path = (userRoot() / "masks.sui").string();
    qSuitCasePacker packer(path.c_str());
    packer.add(bytes.data(), uint32_t(bytes.size()), tocEntry::data);
    packer.commit();
    return path;
  }
};

TEST_F(MaskLayerTest, AMaskItemIsReadAndAWrongMarkerRefused) {
  struct row { char const* marker; uint16_t width, height; size_t dataBytes; bool ok; };
  // The first row is exact, 4 * 3 = 12 bytes. The second claims 40 by 30, or 1200 pixels, but
  // carries five bytes, and must still load. The third differs from the first in its marker alone,
  // so the marker must be what gets it refused.
  for (row r : {row{"MASK", 4, 3, 12, true}, row{"MASK", 40, 30, 5, true}, row{"MASQ", 4, 3, 12, false}}) {
    SCOPED_TRACE(r.marker);
    // The packer's data item starts with its own length word: the mask
    // blob is the whole payload.
    std::vector<uint8_t> bytes(r.marker, r.marker + 4);
    // Width and height follow the marker as 16-bit little-endian values: 40 is stored as 28 00.
    // The data therefore starts at byte 8.
    bytes.insert(bytes.end(), {uint8_t(r.width), uint8_t(r.width >> 8), uint8_t(r.height), uint8_t(r.height >> 8)});
    bytes.resize(bytes.size() + r.dataBytes, 0x7F);
    // Each row writes the same file again. The archive is local to the loop body, so it is closed
    // before the next row replaces the file.
    qSuitCase archive(archiveWith(bytes).c_str());
    if (!r.ok) {
      EXPECT_THROW(qMaskLayer(0, archive, 0, qColorSpec(0u), qColorSpec(0u)), qShellError);
      continue;
    }
    qMaskLayer mask(0, archive, 0, qColorSpec(0xFF000000), qColorSpec(0xFFFFFFFF));
    EXPECT_EQ(mask.getMaskSize(), (qSize<short>(short(r.width), short(r.height))));
    // Data shorter than the size says is reported as it is.
    EXPECT_EQ(mask.getMaskDataLength(), r.dataBytes);
    EXPECT_EQ(mask.getMaskData()[0], 0x7F);
  }
}

TEST_F(DisplayTest, MoviesNeedThePlugin) {
  open();
  EXPECT_EQ(qMovie::create("anything.smk", 1, qApp::display, {0, 0, 10, 10}, 0), nullptr);
  EXPECT_FALSE(qSmk::isSupported());
  EXPECT_FALSE(app().isSmkSupported());
  // Without the plug-in the file is not even looked at.
  EXPECT_EQ(qSmk::create("/nonexistent/8x6.smk", 1, qApp::display, {0, 0}, 0), nullptr);
}

class MoviePluginTest : public DisplayTest {
 protected:
  // The variable is set before the base SetUp runs, so that it is already in place when the
  // application is started and looks for its plug-in.
  void SetUp() override {
    ::setenv("KESTOVAR_MOVIE_PLUGIN", "smktestplugin", 1);
    DisplayTest::SetUp();
  }
};

TEST_F(MoviePluginTest, TheLoadedPluginsEntryMakesTheLayer) {
  open();
  ASSERT_TRUE(qSmk::isSupported());
  EXPECT_TRUE(app().isSmkSupported());
  std::string path = (userRoot() / "8x6.smk").string();
  std::ofstream(path) << "movie";
  // With a plug-in present a missing file is still refused, and gives null instead of a layer.
  EXPECT_EQ(qSmk::create((userRoot() / "missing.smk").c_str(), 1, qApp::display, {0, 0}, 0), nullptr);
  qSmk* movie = qSmk::create(path.c_str(), 9, qApp::display, {10, 10}, 0);
  ASSERT_NE(movie, nullptr);
  EXPECT_EQ(movie->getParent(), qApp::display);
  EXPECT_EQ(movie->getType(), qLayer::ltSmk);
  movie->setSize({100, 100});
  // A movie keeps the size of its picture, 8 by 6, whatever setSize asks for.
  EXPECT_EQ(movie->getSize(), (qSize<short>(8, 6)));
  movie->setVisible(true);
  pass();
  // Placed at 10, 10, the movie covers x from 10 to 17 and y from 10 to 15, so this point lies
  // inside it and shows the plug-in's green.
  EXPECT_EQ(frameAt(12, 12), qColorSpec(0xFF00FF00));
}

}  // namespace more_layers_test
