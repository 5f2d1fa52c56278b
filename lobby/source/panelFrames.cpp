/*
 * Builds the lobby window's decoration from numbered pictures in an archive and places it by the
 * sizes of those pictures. Constructors load the pictures, create the layers at a provisional
 * one-pixel size or at the origin, and leave the real geometry to arrangeFrame, fitDisplay and
 * placeTopBarEnd, which can run again after a size change. Each picture from loadPicture carries a
 * reference that the loading code releases once the layers have been given it. A missing archive
 * or picture raises no error: the piece concerned is left out, and placement skips it.
 */
#include "panelFrames.h"

#include <algorithm>

#include "lobbyArchives.h"
#include "qApp.h"
#include "qBitmap.h"
#include "qDisplay.h"
#include "qError.h"
#include "qSuitCase.h"

namespace lobbyClientNS {

namespace {

// These are entry numbers in the archive and also indexes into pictures and sizes_, whose 18 slots
// just reach kCap. stripHeight in the header uses the number 5 directly, so it must change
// together with kStrip.
enum tileEntry : int {
  kStrip = 5, kLeftEdge = 6, kBottomLeft = 7, kBottomStrip = 8, kBottomRight = 9, kRightEdge = 10,
  kBackground = 11, kLogo = 12, kBottomBar = 13, kTopLeft = 14, kTopEnd = 15, kTopFiller = 16, kCap = 17,
};

// Sizes come from subtractions and may turn negative in a small window: a width of 20 less a
// margin of 24 gives 0 here, not -4. The upper bound keeps the cast to short from wrapping.
short clampSize(int value) { return short(std::clamp(value, 0, 0x7FFF)); }

// Finds a direct child by its id, or returns null, which lets arrangeFrame ask for pieces that
// were not created.
qSh::qLayer* child(qSh::qCompLayer& layer, unsigned long id) {
  for (qSh::qLayer* c = layer.getFirst(); c; c = c->getNext())
    if (c->getId() == id) return c;
  return nullptr;
}

}  // namespace

std::unique_ptr<qSh::qSuitCase> openLobbyArchive(char const* name) {
  try {
    return std::make_unique<qSh::qSuitCase>(name);
  } catch (qSh::qError const&) {
    return nullptr;
  }
}

qSh::qBitmap* loadPicture(qSh::qSuitCase* archive, int entry) {
  // A null archive is accepted, so callers can pass on the result of openLobbyArchive unchecked.
  // An entry of another type counts as missing.
  if (!archive || entry < 0 || entry >= archive->getCount() || archive->getType(entry) != qSh::qSuitCase::bitmap)
    return nullptr;
  try {
    return archive->loadBitmap(entry, false);
  } catch (qSh::qError const&) {
    return nullptr;
  }
}

// ------------------------------------------------------------ label

myTabCtl::myTabCtl(unsigned long id, qSh::qCompLayer* parent, short priority, int entry, qSh::qSuitCase* archive,
                   qSh::qRect<short> const& rect)
    : qSprite(id, nullptr) {
  qSh::qBitmap* picture = loadPicture(archive, entry);
  if (!picture) return;
  setBitmap(picture);
  picture->release();
  setPosition(rect.getPos());
  setPriority(priority);
  setParent(parent);
  setVisible(true);
}

short myTabCtl::height() { return getBitmap() ? getBitmap()->getSize().height() : 0; }

// ------------------------------------------------------------ tiled rectangle

myFilledCtl::myFilledCtl(unsigned long id, qSh::qCompLayer* parent, short priority, qSh::qRect<short> const& rect,
                              qSh::qBitmap* picture)
         : qCompLayer(id, rect) {
  // The picture stays the caller's to release. This constructor only lends it to the tile sprite.
  if (!picture) return;
  auto* tile = new qSh::qSprite(1, picture);
  tile->setVisible(true);
  setBgTile(tile);
  setPriority(priority);
  setParent(parent);
  setVisible(true);
}

// ------------------------------------------------------------ panel frame

myGameContainerCtl::myGameContainerCtl(unsigned long id, qSh::qCompLayer* parent, short priority,
                                       qSh::qRect<short> const& rect, uint32_t background, qSh::qSuitCase* archive,
                                       int style)
    : qCompLayer(id, rect), style_(style) {
  std::array<qSh::qBitmap*, 18> pictures{};
  bool complete = true;
  // The caps are optional, but if one of the other six pictures is missing the frame gets no
  // pieces at all, even in a style that shows only the strip. The layer itself is still coloured
  // and shown.
  for (int entry : {kStrip, kLeftEdge, kBottomLeft, kBottomStrip, kBottomRight, kRightEdge, kCap}) {
    pictures[entry] = loadPicture(archive, entry);
    if (pictures[entry]) sizes_[entry] = pictures[entry]->getSize();
    else if (entry != kCap) complete = false;
  }
  if (complete) {
    pieces_ = true;
    // No pointer to a piece is kept: arrangeFrame finds it again by its id, so the ids here and
    // there must agree. Ids 3 to 6 stand for different pieces in styles 0 and 2.
    auto filled = [&](unsigned long pieceId, short piecePriority, int entry) {
      new myFilledCtl(pieceId, this, piecePriority, qSh::qRect<short>(0, 0, 1, 1), pictures[entry]);
    };
    filled(1, 1, kStrip);
    if (pictures[kCap]) {
      filled(7, 7, kCap);
      filled(8, 7, kCap);
    }
    if (style_ == 0) {
      filled(2, 2, kLeftEdge);
      filled(3, 3, kBottomStrip);
      filled(4, 4, kRightEdge);
      for (auto [pieceId, entry] : {std::pair{5ul, int(kBottomLeft)}, std::pair{6ul, int(kBottomRight)}}) {
        // Corners are plain sprites because they keep their picture's size and are only moved,
        // while the edges are tiled to a varying length.
        auto* corner = new qSh::qSprite(pieceId, pictures[entry]);
        corner->setPriority(6);
        corner->setParent(this);
        corner->setVisible(true);
      }
    } else if (style_ == 2) {
      for (auto [lineId, linePriority] : {std::pair{3ul, 3}, {4ul, 4}, {5ul, 5}, {6ul, 4}}) {
        auto* line = new qSh::qCompLayer(lineId, qSh::qRect<short>(0, 0, 1, 1));
        line->setBgColor(qSh::qColorSpec(0xFF000000u));
        line->setPriority(short(linePriority));
        line->setParent(this);
        line->setVisible(true);
      }
    }
    // This has to follow the creation of the pieces, since it can place only children that already
    // exist.
    arrangeFrame();
  }
  // Runs for an incomplete set as well, so the pictures that did load are released. Slots never
  // filled are null.
  for (qSh::qBitmap* picture : pictures)
    if (picture) picture->release();
  // A background of 0 means that no colour is set.
  if (background) setBgColor(qSh::qColorSpec(background));
  setPriority(priority);
  setParent(parent);
  setVisible(true);
}

// Computes all positions afresh from the layer's current size and the stored picture sizes, so it
// may be called after any resize. Without pieces it does nothing.
void myGameContainerCtl::arrangeFrame() {
  if (!pieces_) return;
  qSh::qSize<short> size = getSize();
  int w = size.width(), h = size.height();
  int strip = sizes_[kStrip].height();
  auto place = [&](unsigned long id, int x, int y, int width, int height) {
    if (qSh::qLayer* piece = child(*this, id))
      piece->setBounds(qSh::qRect<short>(short(x), short(y), clampSize(width), clampSize(height)));
  };
  place(1, 0, 0, w, strip);
  int cap = sizes_[kCap].width();
  place(7, 0, 0, cap, strip);
  place(8, w - cap, 0, cap, strip);
  // The side edges fill the height between the top strip and the bottom corners: with a panel 300
  // high, a strip of 20 and a corner of 25, they start at 20 and are 255 high, ending at 275 where
  // the corner begins. The left corner's height serves for both sides.
  int edge = h - sizes_[kBottomLeft].height() - strip;
  if (style_ == 0) {
    place(2, 0, strip, sizes_[kLeftEdge].width(), edge);
    if (qSh::qLayer* corner = child(*this, 5)) corner->setPosition({0, short(h - sizes_[kBottomLeft].height())});
    place(3, sizes_[kBottomLeft].width(), h - sizes_[kBottomStrip].height(),
          w - sizes_[kBottomRight].width() - sizes_[kBottomLeft].width(), sizes_[kBottomStrip].height());
    if (qSh::qLayer* corner = child(*this, 6))
      corner->setPosition({short(w - sizes_[kBottomRight].width()), short(h - sizes_[kBottomRight].height())});
    place(4, w - sizes_[kRightEdge].width(), strip, sizes_[kRightEdge].width(), edge);
  } else if (style_ == 2) {
    // The outline encloses the area below the strip. For a panel of 200 by 100 with a strip of 20,
    // the bottom line lies at y 99, the right one at x 199, and both sides run 80 down from y 20.
    place(3, 0, h - 1, w, 1);
    place(4, w - 1, strip, 1, h - strip);
    place(5, 0, strip, w, 1);
    place(6, 0, strip, 1, h - strip);
  }
}

// ------------------------------------------------------------ window background

windowBackground::windowBackground() {
  std::unique_ptr<qSh::qSuitCase> archive = openLobbyArchive(kTilesArchive);
  qSh::qDisplay* display = qSh::qApp::display;
  if (!archive || !display) return;
  // Makes a fixed-size piece whose entry number is also its layer id. It returns null when the
  // picture is missing, and the placing methods test for that.
  auto sprite = [&](int entry, short x, short y) -> std::unique_ptr<qSh::qSprite> {
    qSh::qBitmap* picture = loadPicture(archive.get(), entry);
    if (!picture) return nullptr;
    auto shown = std::make_unique<qSh::qSprite>(entry, picture);
    picture->release();
    shown->setPosition({x, y});
    shown->setPriority(1);
    shown->setParent(display);
    shown->setVisible(true);
    return shown;
  };
  if (qSh::qBitmap* bar = loadPicture(archive.get(), kBottomBar)) {
    bottomBarHeight_ = bar->getSize().height();
    bottomBar_ = std::make_unique<myFilledCtl>(100, display, 2, qSh::qRect<short>(0, 0, 1, 1), bar);
    bar->release();
    built_ = true;
  }
  if (qSh::qBitmap* tile = loadPicture(archive.get(), kBackground)) {
    auto* shown = new qSh::qSprite(kBackground, tile);
    shown->setVisible(true);
    // setBgTile returns a tile that is then this code's to delete, as the destructor does too when
    // it sets none.
    delete display->setBgTile(shown);
    tile->release();
    built_ = true;
  }
  topLeft_ = sprite(kTopLeft, 0, 0);
  logo_ = sprite(kLogo, 12, 3);
  topEnd_ = sprite(kTopEnd, 0, 0);
  if (qSh::qBitmap* filler = loadPicture(archive.get(), kTopFiller)) {
    topFiller_ = std::make_unique<myFilledCtl>(101, display, 1, qSh::qRect<short>(0, 0, 1, 1), filler);
    filler->release();
  }
  // The helper gives each sprite priority 1, so the logo gets its own afterwards.
  if (logo_) logo_->setPriority(3);
  // Only the bottom bar gets its place here. The top bar's end piece and filler wait for
  // placeTopBar or placeTopBarAtCorner.
  fitDisplay();
}

windowBackground::~windowBackground() {
  if (built_ && qSh::qApp::display) delete qSh::qApp::display->setBgTile(nullptr);
}

void windowBackground::fitDisplay() {
  // The display must exist here, as there is no test for it. The constructor has returned before
  // this call when there is none.
  qSh::qSize<short> port = qSh::qApp::display->getPortSize();
  if (bottomBar_)
    bottomBar_->setBounds(qSh::qRect<short>(0, short(port.height() - bottomBarHeight_), port.width(), bottomBarHeight_));
}

void windowBackground::placeTopBar(short labelX, bool chat) {
  if (!topEnd_ || !topLeft_ || labelX < 0) return;
  short endWidth = topEnd_->getSize().width();
  // Normally the end piece's right edge meets that of the top-left piece. With widths of 300 and
  // 40 it stands at 260; with chat shown and the label at 200 it moves left to 160, so that it
  // ends where the label starts. It is never moved further right than 260.
  int c = topLeft_->getSize().width() - endWidth;
  if (chat && labelX - endWidth < c) c = labelX - endWidth;
  placeTopBarEnd(c);
}

void windowBackground::placeTopBarAtCorner() {
  if (topEnd_ && topLeft_) placeTopBarEnd(topLeft_->getSize().width() - topEnd_->getSize().width());
}

short windowBackground::topHeight() const { return topLeft_ ? topLeft_->getSize().height() : 0; }

// The end piece at x, the filler from its right edge to the display's.
void windowBackground::placeTopBarEnd(int x) {
  // Both callers have checked topEnd_, so it is used here without a test.
  short endWidth = topEnd_->getSize().width(), endHeight = topEnd_->getSize().height();
  topEnd_->setPosition({short(x), 0});
  if (topFiller_) {
    // With the end piece at 260 and 40 wide, the filler starts at 300 and is 500 wide on a display
    // of 800. Past the display's edge its width becomes 0.
    int fillerX = x + endWidth;
    topFiller_->setBounds(
        qSh::qRect<short>(short(fillerX), 0, clampSize(qSh::qApp::display->getPortSize().width() - fillerX), endHeight));
  }
}

// ------------------------------------------------------------ login backdrop

loginBackdrop::loginBackdrop() {
  qSh::qDisplay* display = qSh::qApp::display;
  if (!display) return;
  // background_ is a member and so already built when this body runs, which makes its heights
  // available for the area below.
  background_.placeTopBarAtCorner();
  qSh::qSize<short> port = display->getPortSize();
  short top = background_.topHeight();
  // On a display of 800 by 600 with a top piece of 60 and a bottom bar of 40, the area starts at
  // 12, 66 and measures 776 by 483. That leaves 12 pixels at either side and 11 above the bar.
  qSh::qRect<short> area(12, short(top + 6), clampSize(port.width() - 24),
                         clampSize(port.height() - top - background_.bottomBarHeight() - 17));
  std::unique_ptr<qSh::qSuitCase> tiles = openLobbyArchive(kTilesArchive);
  // If the archive did not open, tiles is null and the area appears as a plain black rectangle
  // without a frame.
  gameArea_ = std::make_unique<myGameContainerCtl>(kGameAreaId, display, kGameAreaPriority, area, 0xFF000000u, tiles.get(), 0);
}

}  // namespace lobbyClientNS
