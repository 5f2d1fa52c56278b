#pragma once
// The dressing of the lobby window: label pictures, tiled rectangles,
// panel frames built from nine pictures, and the window's background
// pieces. They are display layers with no behaviour beyond placement.

#include <array>
#include <memory>

#include "qLayer.h"
#include "qSprite.h"

namespace qSh {
class qSuitCase;
class qBitmap;
}  // namespace qSh

namespace lobbyClientNS {

// Opens an archive of the lobby's content; null when it is missing or damaged.
std::unique_ptr<qSh::qSuitCase> openLobbyArchive(char const* name);
// A picture entry of an archive (a reference of the caller's), or null.
qSh::qBitmap* loadPicture(qSh::qSuitCase* archive, int entry);

// A label: the picture of an archive entry at the rectangle's corner.
// Without the picture it stays an empty, unplaced sprite.
class myTabCtl : public qSh::qSprite {
 public:
  myTabCtl(unsigned long id, qSh::qCompLayer* parent, short priority, int entry, qSh::qSuitCase* archive,
           qSh::qRect<short> const& rect);
  // The picture's height, 0 without one.
  short height();
};

// A rectangle tiled with a picture; without one it stays detached and empty.
class myFilledCtl : public qSh::qCompLayer {
 public:
  myFilledCtl(unsigned long id, qSh::qCompLayer* parent, short priority, qSh::qRect<short> const& rect,
              qSh::qBitmap* picture);
};

// A panel frame: style 0 the full picture frame, 1 the top strip and caps
// only, 2 the strip and caps with a one-pixel black outline.
class myGameContainerCtl : public qSh::qCompLayer {
 public:
  myGameContainerCtl(unsigned long id, qSh::qCompLayer* parent, short priority, qSh::qRect<short> const& rect,
                     uint32_t background, qSh::qSuitCase* archive, int style);
  // The pieces follow the layer's new size.
  void arrangeFrame();
  // The height of the top strip, 0 for a frame without pieces.
  short stripHeight() const { return sizes_[5].height(); }

 private:
  int style_;
  bool pieces_ = false;
  // Sizes of entries 5 to 10 and 17 (indexed by entry, the rest unused).
  std::array<qSh::qSize<short>, 18> sizes_{};
};

// The window's background: bottom bar, tiled background, top-left piece,
// logo and top bar, built once from "Lobby/BgTiles.sui".
class windowBackground {
 public:
  windowBackground();
  ~windowBackground();
  windowBackground(windowBackground const&) = delete;
  windowBackground& operator=(windowBackground const&) = delete;
  bool built() const { return built_; }
  short bottomBarHeight() const { return bottomBarHeight_; }
  // Places the top bar after a layout; labelX is the game area label's x
  // (negative when there is none), chat tells whether chat and lists show.
  void placeTopBar(short labelX, bool chat);
  // The top bar with its end piece at the top-left piece's right edge.
  void placeTopBarAtCorner();
  // Follows a new display size.
  void fitDisplay();
  // The top-left piece's height, 0 without it.
  short topHeight() const;

 private:
  void placeTopBarEnd(int x);

  bool built_ = false;
  short bottomBarHeight_ = 0;
  std::unique_ptr<myFilledCtl> bottomBar_, topFiller_;
  std::unique_ptr<qSh::qSprite> topLeft_, logo_, topEnd_;
};

// What stands behind the login dialog: the window's background pieces,
// their top bar at its place beside the top-left piece, and an empty game
// area below them, until the login begins.
class loginBackdrop {
 public:
  static constexpr unsigned long kGameAreaId = 12345;
  static constexpr short kGameAreaPriority = 20;
  loginBackdrop();
  myGameContainerCtl* gameArea() const { return gameArea_.get(); }

 private:
  windowBackground background_;
  std::unique_ptr<myGameContainerCtl> gameArea_;
};

}  // namespace lobbyClientNS
