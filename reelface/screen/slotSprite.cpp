/*
 * Keeps the machine screen's sprites findable by id and handles their placement, pictures,
 * visibility and enabled state. A sprite registers itself when constructed and removes itself when
 * destroyed, so deleting one is enough to unregister it. Positions start as design points per art
 * letter, are centred on the display, and get the screen offset last, in setPosition. Visibility
 * and pictures also travel along a chain of linked ids. Buttons add a picture per state, and menu
 * buttons replace the placement with one tied to the window edges.
 */
#include "slotSprite.h"

#include <algorithm>
#include <set>
#include <vector>

#include "qApp.h"
#include "qBitmap.h"
#include "qDisplay.h"
#include "qSuitCase.h"
#include "reel.h"
#include "screenClient.h"

namespace reelfaceNS {

namespace {

// Created by the first spriteRegistry() call and freed by deleteAllSlotSprites, so lookups and
// destructors must accept null.
SpriteRegistry* registry = nullptr;
// Sprites whose id a later sprite of the same screen took over in the
// registry (a layout may give a button and a meter one id): no longer
// found by id, but still on the display and deleted with the screen.
std::vector<CSlotSprite*> displaced;
// Gives each sprite a distinct generation, starting at 1. SlotSpriteRef compares it to notice that
// an id now belongs to another sprite.
uint64_t spritesMade = 0;

// The limit side a sprite's type flags name, or -1; window-placed sprites
// use the same bits as edge anchors instead.
int limitSideOf(uint16_t typeFlags) {
  // When several limit bits are set, the first test wins: top, bottom, left, then right.
  if (typeFlags & stWindowPlaced) return -1;
  if (typeFlags & stTopLimit) return limitTop;
  if (typeFlags & stBottomLimit) return limitBottom;
  if (typeFlags & stLeftLimit) return limitLeft;
  if (typeFlags & stRightLimit) return limitRight;
  return -1;
}

qSh::qDisplay* display() { return qSh::qApp::display; }

}  // namespace

// ---------------------------------------------------------------------------

SpriteOverlay::SpriteOverlay(SpriteOverlay const& other) { *this = other; }

SpriteOverlay& SpriteOverlay::operator=(SpriteOverlay const& other) {
  if (this == &other) return *this;
  // The new picture gains its reference before the old one loses its own. If both overlays hold
  // the same bitmap, its count therefore cannot reach zero in between.
  if (other.picture) other.picture->use();
  if (picture) picture->release();
  picture = other.picture;
  suitcaseId = other.suitcaseId;
  pictureIndex = other.pictureIndex;
  for (int i = 0; i < 3; ++i) {
    box[i] = other.box[i];
    offset[i] = other.offset[i];
  }
  return *this;
}

SpriteOverlay::~SpriteOverlay() {
  if (picture) picture->release();
}

// ---------------------------------------------------------------------------

SpriteRegistry& spriteRegistry() {
  if (!registry) registry = new SpriteRegistry;
  return *registry;
}

CSlotSprite* findSlotSprite(int16_t id) {
  if (!registry) return nullptr;
  auto it = registry->find(id);
  return it == registry->end() ? nullptr : it->second;
}

CSlotSprite* SlotSpriteRef::get() const {
  CSlotSprite* sprite = findSlotSprite(id_);
  // An id match alone is not enough: after a rebuild the id may find a new sprite, whose
  // generation differs, and the reference then yields null.
  return sprite && sprite->generation() == generation_ ? sprite : nullptr;
}

void deleteAllSlotSprites() {
  if (!registry) return;
  // Each sprite erases its own entry; take them one at a time, since a
  // sprite may delete others with it.
  while (!registry->empty()) delete registry->begin()->second;
  // Displaced sprites are deleted after the registry has gone, and their destructors skip it when
  // it is null. Each one takes itself out of the displaced list, which is what ends the loop
  // below.
  delete registry;
  registry = nullptr;
  while (!displaced.empty()) delete displaced.back();
}

void lockSpritesForMachine() {
  if (!registry) return;
  for (auto& entry : *registry) entry.second->lockControls();
}

// ---------------------------------------------------------------------------

CSlotSprite::CSlotSprite(LayoutElement const& head, qSh::qBitmap* picture)
    : qSprite(static_cast<uint16_t>(head.elementId), picture),
      typeFlags_(head.flags),
      pictureIndex_(head.index),
      suitcaseId_(static_cast<uint16_t>(head.kind)),
      depth_(head.depth),
      generation_(++spritesMade) {
  // The order matches variantColumn: column 0 for letter '6', 1 for '8' and 2 for '1'.
  design_[0] = {head.xSmall, head.ySmall};
  design_[1] = {head.xMiddle, head.yMiddle};
  design_[2] = {head.xLarge, head.yLarge};
  // Indexing creates a null entry for a new id. A non-null entry is an earlier sprite with this
  // id, which stays alive in the displaced list.
  CSlotSprite*& entry = spriteRegistry()[head.elementId];
  if (entry) displaced.push_back(entry);
  entry = this;
  int side = limitSideOf(typeFlags_);
  if (side >= 0) setLimitSpriteId(static_cast<LimitSide>(side), head.elementId);
  setVisible(true);
  if (typeFlags_ & stBackgroundTile) {
    // The new tile is installed before the old one is deleted, so the old tile's destructor no
    // longer finds itself as the background and leaves the new one in place. A background tile
    // gets no priority, position or parent here.
    if (display()) delete display()->setBgTile(this);
    return;
  }
  setPriority(depth_);
  // The explicit class name reflects that a constructor cannot reach a derived override. Letter 0
  // and size code 2 mean the current art on the current display.
  CSlotSprite::setPosition(designPosition(0, 2));
  if (display()) setParent(display());
}

CSlotSprite::~CSlotSprite() {
  clearOverlays();
  delete overlays_;
  overlays_ = nullptr;
  screenClient().spriteDeleted(this);
  int side = limitSideOf(typeFlags_);
  // The slot is cleared only if it still holds this sprite's id, since a later limit sprite may
  // have taken the side over.
  if (side >= 0 && limitSpriteId(static_cast<LimitSide>(side)) == spriteId())
    setLimitSpriteId(static_cast<LimitSide>(side), 0);
  if ((typeFlags_ & stBackgroundTile) && display() && display()->getBgTile() == this)
    display()->setBgTile(nullptr);
  if (registry) {
    auto it = registry->find(spriteId());
    // A displaced sprite shares its id with its successor, so the pointer is compared too;
    // otherwise its deletion would unregister the successor.
    if (it != registry->end() && it->second == this) registry->erase(it);
  }
  displaced.erase(std::remove(displaced.begin(), displaced.end(), this), displaced.end());
}

void CSlotSprite::setPosition(qSh::qPoint<short> const& point) {
  // Callers pass points without the screen offset. With an offset of (10, 0), the point (100, 50)
  // is stored as (110, 50), and an unchanged result skips the base call.
  qSh::qPoint<short> absolute(static_cast<short>(point.x() + screenOffset().x()),
                              static_cast<short>(point.y() + screenOffset().y()));
  if (absolute != qSprite::getPosition()) qSprite::setPosition(absolute);
}

void CSlotSprite::setVisible(bool visible) {
  // The link chain may lead back to a sprite already on it: each sprite is
  // visited once.
  std::set<CSlotSprite*> seen;
  // Linked sprites get showSelf rather than setVisible, because this loop already walks the chain.
  // For links A to B to A, the second insert of A fails and ends it.
  for (CSlotSprite* s = this; s && seen.insert(s).second; s = s->linkId_ ? findSlotSprite(s->linkId_) : nullptr)
    s->showSelf(visible);
}

void CSlotSprite::showSelf(bool visible) {
  if (visible) state_ |= ssVisible;
  else state_ &= ~ssVisible;
  qSprite::setVisible(visible);
}

void CSlotSprite::setImage(qSh::qBitmap* picture, qSh::qRect<short> const* rect) {
  setBitmap(picture, rect);
  // Starting the set with this sprite keeps a circular chain from coming back and replacing its
  // source rectangle with null. Linked sprites get the picture without the rectangle.
  std::set<CSlotSprite*> seen{this};
  for (CSlotSprite* s = linkId_ ? findSlotSprite(linkId_) : nullptr; s && seen.insert(s).second;
       s = s->linkId_ ? findSlotSprite(s->linkId_) : nullptr)
    s->setBitmap(picture, nullptr);
}

bool CSlotSprite::setSource(uint16_t suitcaseId, int16_t pictureIndex, qSh::qRect<short> const* rect, bool cache) {
  if (cache) state_ |= ssCachePictures;
  else state_ &= ~ssCachePictures;
  // The same source reloads nothing. The result is false if there is no bitmap or the rectangle is
  // unchanged; a null rectangle stands for the whole picture.
  if (suitcaseId == suitcaseId_ && pictureIndex == pictureIndex_) {
    if (!bitmap_) return false;
    qSh::qRect<short> wanted = rect ? *rect : qSh::qRect<short>(bitmap_->getSize());
    if (wanted == srcRect_) return false;
    setImage(bitmap_, &wanted);
    return true;
  }
  qSh::qBitmap* picture = loadScreenPicture(suitcaseId, pictureIndex, 0, cache);
  // The new source is recorded even when the load returned null. The image is then cleared and the
  // call still returns true.
  suitcaseId_ = suitcaseId;
  pictureIndex_ = pictureIndex;
  setImage(picture, rect);
  if (picture) picture->release();
  return true;
}

qSh::qPoint<short> CSlotSprite::designPosition(char letter, int sizeCode) const {
  qSh::qPoint<short> p = design_[variantColumn(letter)];
  qSh::qSize<short> art = artSize(letter);
  qSh::qSize<short> screen = displaySizeForCode(sizeCode);
  // Centres the art on the display. Art of 640 x 480 on a 1024 x 768 display shifts by (192, 144),
  // and art of 1024 x 768 on 800 x 600 shifts by (-112, -84).
  return {static_cast<short>(p.x() + (screen.width() - art.width()) / 2),
          static_cast<short>(p.y() + (screen.height() - art.height()) / 2)};
}

qSh::qSize<short> CSlotSprite::anchorSize(char) const { return qSprite::getSize(); }

void CSlotSprite::anchorToReel(int reel, int row, char letter, int sizeCode) {
  // The reel must exist in the array and lie within the client's reel count. A bad reel or row
  // returns before anything is stored, so an earlier anchor and position stay.
  std::vector<CReel*> const& reels = machineReels();
  if (reel < 0 || reel >= int(reels.size()) || !reels[size_t(reel)] || reel >= screenClient().reelCount() || row < 0 ||
      row > 2)
    return;
  state_ |= ssAnchored;
  anchorReel_ = static_cast<uint8_t>(reel);
  anchorRow_ = static_cast<uint8_t>(row);
  CReel const& r = *reels[reel];
  qSh::qSize<short> size = anchorSize(letter);
  qSh::qSize<short> window = r.windowSize(letter);
  qSh::qPoint<short> origin = r.designPoint(variantColumn(letter));
  int rowTop = origin.y();
  // Row 0 is the middle third and row 2 the bottom one; row 1 keeps the window's top. In a window
  // 300 high, a sprite 60 high in row 2 starts at 200 + (100 - 60) / 2 = 220 below the top.
  if (row == 0) rowTop += window.height() / 3;
  else if (row == 2) rowTop += window.height() - window.height() / 3;
  int x = origin.x() + (window.width() - size.width()) / 2;
  int y = rowTop + (window.height() / 3 - size.height()) / 2;
  // Centres a number meter by its bitmap instead of its anchor size. With a window of 120, a size
  // of 40 and a bitmap of 100, x goes from 40 to 10, which is (120 - 100) / 2.
  if ((typeFlags_ & stNumberMeter) && bitmap_) x -= (bitmap_->getSize().width() - size.width()) / 2;
  qSh::qSize<short> art = artSize(letter);
  qSh::qSize<short> screen = displaySizeForCode(sizeCode);
  // The reel's design point is not yet centred on the display, so the same shift as in
  // designPosition is added here.
  x += (screen.width() - art.width()) / 2;
  y += (screen.height() - art.height()) / 2;
  setPosition({static_cast<short>(x), static_cast<short>(y)});
}

void CSlotSprite::addOverlay(SpriteOverlay const& overlay) {
  if (!overlays_) overlays_ = new std::vector<SpriteOverlay>;
  overlays_->push_back(overlay);
  setDirty();
}

void CSlotSprite::clearOverlays() {
  if (!overlays_ || overlays_->empty()) return;
  overlays_->clear();
  setDirty();
}

void CSlotSprite::setOverlaysHidden(bool hidden) {
  if (bool(state_ & ssOverlaysHidden) == hidden) return;
  state_ ^= ssOverlaysHidden;
  setDirty();
}

void CSlotSprite::reloadOverlays(char letter) {
  if (!overlays_) return;
  for (SpriteOverlay& overlay : *overlays_) {
    // An overlay without an archive, or whose archive does not open for this letter, keeps its
    // present picture. If the archive opens but the item does not load, the picture becomes null
    // and drawing skips it.
    if (overlay.suitcaseId == 0 || !screenClient().suitcase(overlay.suitcaseId, effectiveLetter(letter))) continue;
    if (overlay.picture) overlay.picture->release();
    overlay.picture = loadScreenPicture(overlay.suitcaseId, overlay.pictureIndex, letter, false);
  }
}

void CSlotSprite::internalUpdate(qSh::qBitmap& bitmap, qSh::qPoint<short> const& origin,
                                 qSh::qRect<short> const& clip) {
  // The sprite itself is drawn first, then the overlays in the order they were added, so later
  // ones cover earlier ones.
  qSprite::internalUpdate(bitmap, origin, clip);
  if (!overlays_ || !visible_ || (state_ & ssOverlaysHidden)) return;
  int column = variantColumn(0);
  for (SpriteOverlay const& overlay : *overlays_) {
    if (!overlay.picture) continue;
    SpriteOverlay::Box const& box = overlay.box[column];
    qSh::qSize<short> full = overlay.picture->getSize();
    // A difference of -1 between the edges selects the picture's full extent: left 0 and right -1
    // take the whole width, while left 10 and right 60 take 50.
    short w = static_cast<short>(box.right - box.left == -1 ? full.width() : box.right - box.left);
    short h = static_cast<short>(box.bottom - box.top == -1 ? full.height() : box.bottom - box.top);
    qSh::qPoint<short> dest(static_cast<short>(origin.x() + getPosition().x() + overlay.offset[column].x()),
                            static_cast<short>(origin.y() + getPosition().y() + overlay.offset[column].y()));
    bitmap.copyFrom(*overlay.picture, {box.left, box.top}, dest, {w, h});
  }
}

void CSlotSprite::lockControls() {
  // Under a controls lock, setEnabled(false) also clears the request bit. Saving it and putting it
  // back keeps the wish to be enabled while the sprite itself becomes disabled.
  uint16_t request = state_ & ssEnableRequest;
  setEnabled(false);
  state_ = static_cast<uint16_t>((state_ & ~ssEnableRequest) | request);
}

void CSlotSprite::setEnabled(bool enabled) {
  // Under the lock the sprite stays disabled whatever is asked, and the wish is kept in
  // ssEnableRequest. Without the lock that bit is left alone.
  if (screenClient().controlsLocked()) {
    state_ &= ~ssEnabled;
    if (enabled) state_ |= ssEnableRequest;
    else state_ &= ~ssEnableRequest;
    return;
  }
  if (enabled) state_ |= ssEnabled;
  else state_ &= ~ssEnabled;
}

qSh::qRect<short> CSlotSprite::savedRect() const {
  // The box is saved as edges and returned as origin and size: edges 10, 20, 50, 80 become a 40 x
  // 60 rectangle at (10, 20).
  return {saved_[0], saved_[1], static_cast<short>(saved_[2] - saved_[0]), static_cast<short>(saved_[3] - saved_[1])};
}

void CSlotSprite::saveSourceBox() {
  saved_[0] = srcRect_.left();
  saved_[1] = srcRect_.top();
  saved_[2] = srcRect_.right();
  saved_[3] = srcRect_.bottom();
}

qSh::qBitmap* CSlotSprite::ownPicture(char letter, int16_t index, bool cache) const {
  return loadScreenPicture(suitcaseId_, index, letter, cache);
}

void CSlotSprite::setPurged(bool purged) {
  if (!(typeFlags_ & stPictureFromArchive) || suitcaseId_ == 0 || pictureIndex_ < 0) return;
  if (purged && !isPurged()) {
    state_ |= ssPurged;
    // Visibility and the source box must be recorded before the next calls hide the sprite and
    // drop its image, or restoring would bring back the emptied state. A repeated purge is ignored
    // for the same reason.
    state_ = static_cast<uint16_t>((state_ & ~ssRestoreVisible) | ((state_ & ssVisible) ? ssRestoreVisible : 0));
    saveSourceBox();
    setVisible(false);
    setImage(nullptr, nullptr);
  } else if (!purged && isPurged()) {
    state_ &= ~ssPurged;
    setVisible(state_ & ssRestoreVisible);
    qSh::qBitmap* picture = ownPicture(0, pictureIndex_, state_ & ssCachePictures);
    qSh::qRect<short> rect = savedRect();
    setImage(picture, &rect);
    if (picture) picture->release();
  }
}

void CSlotSprite::relayout(char letter, int sizeCode) {
  if ((typeFlags_ & stPictureFromArchive) && suitcaseId_ > 0 && pictureIndex_ >= 0) {
    qSh::qBitmap* picture = ownPicture(letter, pictureIndex_, state_ & ssCachePictures);
    setImage(picture, nullptr);
    if (picture) picture->release();
    setDirty();
  }
  reloadOverlays(letter);
  if (state_ & ssAnchored) {
    // An anchored sprite takes its place from the reel's window for the new letter, not from its
    // own design point.
    anchorToReel(anchorReel_, anchorRow_, letter, sizeCode);
    return;
  }
  // A transformed picture is shown from its turned top-left: keep that offset.
  qSh::qPoint<short> p = designPosition(letter, sizeCode);
  if (isTransformed()) {
    qSh::qPoint<short> shown = getPosition();
    qSh::qPoint<short> stored = position_;
    p = {static_cast<short>(p.x() + shown.x() - stored.x()), static_cast<short>(p.y() + shown.y() - stored.y())};
  }
  setPosition(p);
}

// ---------------------------------------------------------------------------

CBtnSprite::CBtnSprite(ButtonElement const& row)
    : CSlotSprite(row.head, nullptr), pressedIndex_(row.pressedPicture), disabledIndex_(row.disabledPicture) {
  // The base was built without a picture, so the normal one is loaded here from the archive and
  // index the base took from the record.
  qSh::qBitmap* picture = ownPicture(0, pictureIndex_, false);
  setImage(picture, nullptr);
  if (picture) picture->release();
}

void CBtnSprite::showStatePicture(char letter) {
  int16_t index = isEnabled() ? pictureIndex_ : disabledIndex_;
  qSh::qBitmap* picture = index >= 0 ? ownPicture(letter, index, false) : nullptr;
  setImage(picture, nullptr);
  if (picture) picture->release();
}

void CBtnSprite::setEnabled(bool enabled) {
  CSlotSprite::setEnabled(enabled);
  int16_t index = enabled ? pictureIndex_ : disabledIndex_;
  // Enabling a button that has no normal picture leaves the present image, whereas disabling one
  // without a disabled picture clears it.
  if (enabled && index < 0) return;
  qSh::qBitmap* picture = index >= 0 ? ownPicture(0, index, false) : nullptr;
  setImage(picture, nullptr);
  if (picture) picture->release();
}

void CBtnSprite::showPressed(bool pressed) {
  // A button without a pressed picture shows its normal one while held.
  int16_t index = pressed && pressedIndex_ >= 0 ? pressedIndex_ : pictureIndex_;
  qSh::qBitmap* picture = ownPicture(0, index, false);
  setImage(picture, nullptr);
  if (picture) picture->release();
}

void CBtnSprite::setPurged(bool purged) {
  if (purged && !isPurged()) {
    state_ |= ssPurged;
    state_ = static_cast<uint16_t>((state_ & ~ssRestoreVisible) | ((state_ & ssVisible) ? ssRestoreVisible : 0));
    saveSourceBox();
    setVisible(false);
    setImage(nullptr, nullptr);
  } else if (!purged && isPurged()) {
    state_ &= ~ssPurged;
    setVisible(state_ & ssRestoreVisible);
    // Unlike the base class, this reloads the picture for the current enabled state and does not
    // use the saved source box.
    showStatePicture(0);
  }
}

void CBtnSprite::relayout(char letter, int sizeCode) {
  if (screenClient().suitcase(suitcaseId_, effectiveLetter(letter))) showStatePicture(letter);
  CSlotSprite::relayout(letter, sizeCode);
}

void CBtnSprite::setImages(uint16_t suitcaseId, int16_t normal, int16_t pressed, int16_t disabled) {
  // If the archive does not open, the earlier ids and the shown picture all stay as they were.
  if (!screenClient().suitcase(suitcaseId, effectiveLetter(0))) return;
  suitcaseId_ = suitcaseId;
  pictureIndex_ = normal;
  pressedIndex_ = pressed;
  disabledIndex_ = disabled;
  qSh::qBitmap* picture = ownPicture(0, normal, false);
  setImage(picture, nullptr);
  if (picture) picture->release();
}

// ---------------------------------------------------------------------------

CSlotMenuButton::CSlotMenuButton(ButtonElement const& row) : CBtnSprite(row) { placeOnWindow(); }

// The requested point is ignored, so placement by the base class, as in relayout, also ends at the
// window position.
void CSlotMenuButton::setPosition(qSh::qPoint<short> const&) { placeOnWindow(); }

void CSlotMenuButton::placeOnWindow() {
  qSh::qSize<short> window = display() ? display()->getSize() : qSh::qSize<short>(800, 600);
  int w = window.width(), h = window.height();
  qSh::qPoint<short> p = design_[1];
  // The design point is for an 800 x 600 window. At x = 700 in a window 1024 wide, a right anchor
  // gives 924, a left anchor 700 and neither gives 812.
  int x = (typeFlags_ & stRightLimit) ? p.x() + (w - 800) : (typeFlags_ & stLeftLimit) ? p.x() : p.x() + (w - 800) / 2;
  // Keeps the picture inside the right edge: one 120 wide at x = 924 in a 1024 window moves to
  // 904.
  if (bitmap_ && x >= w - bitmap_->getSize().width()) x = w - bitmap_->getSize().width();
  int y = (typeFlags_ & stBottomLimit) ? p.y() + (h - 600) : (typeFlags_ & stTopLimit) ? p.y() : p.y() + (h - 600) / 2;
  placeAbsolute({static_cast<short>(x), static_cast<short>(y)});
}

void CSlotMenuButton::setEnabled(bool enabled) {
  std::vector<CReel*> const& reels = machineReels();
  // While the first reel is purged, a request to enable is turned into a disable before the
  // picture is chosen.
  if (!reels.empty() && reels[0] && reels[0]->isPurged()) enabled = false;
  CBtnSprite::setEnabled(enabled);
}

void CSlotMenuButton::relayout(char letter, int sizeCode) {
  CBtnSprite::relayout(letter, sizeCode);
  placeOnWindow();
}

}  // namespace reelfaceNS
