#pragma once
// The machine-screen sprite: a framework sprite built from one element of
// the machine layout, registered by its 16-bit id so that scripts and the
// input handler reach it by number. It knows its archive and picture, one
// design position per art variant, whether it is enabled, and whether its
// picture is dropped (purged) to save memory. Buttons add pressed and
// disabled pictures; menu buttons stand against the window's edges.

#include <cstdint>
#include <map>
#include <vector>

#include "messageRecords.h"
#include "qSprite.h"
#include "screenClient.h"

namespace reelfaceNS {

// Type flags of a layout element.
enum SpriteTypeFlags : uint16_t {
  stPictureFromArchive = 0x0001,
  stNumberMeter = 0x0004,
  stProgressiveBar = 0x0008,
  stBackgroundTile = 0x0010,
  stMachineButton = 0x0020,
  stWindowPlaced = 0x0040,
  stTopLimit = 0x0100,
  stBottomLimit = 0x0200,
  stTextNotBuilt = 0x0400,
  stNotShifted = 0x1000,
  stLeftLimit = 0x2000,
  stRightLimit = 0x4000,
};

// State flags of a slot sprite.
enum SpriteStateFlags : uint16_t {
  ssEnabled = 0x0001,
  ssRestoreVisible = 0x0002,
  ssPurged = 0x0004,
  ssCachePictures = 0x0008,
  ssAnchored = 0x0010,
  ssVisible = 0x0020,
  ssEnableRequest = 0x0040,
  ssOverlaysHidden = 0x0080,
};

// A picture drawn over a sprite, with a source box and an offset per art
// variant. A box width or height of -1 means the picture's full size.
struct SpriteOverlay {
  SpriteOverlay() = default;
  SpriteOverlay(SpriteOverlay const& other);
  SpriteOverlay& operator=(SpriteOverlay const& other);
  ~SpriteOverlay();

  qSh::qBitmap* picture = nullptr;  // one reference held
  uint16_t suitcaseId = 0;
  int16_t pictureIndex = -1;
  struct Box {
    int16_t left = 0, top = 0, right = 0, bottom = 0;
  } box[3];
  qSh::qPoint<short> offset[3];
};

class CSlotSprite : public qSh::qSprite {
 public:
  // Builds and registers the sprite; the picture (may be null) gets a
  // reference of the sprite's own.
  CSlotSprite(LayoutElement const& head, qSh::qBitmap* picture);
  ~CSlotSprite() override;

  // The point is relative to the machine screen: the screen offset is added.
  void setPosition(qSh::qPoint<short> const& point) override;
  // This sprite and every sprite of its link chain, each as it shows itself.
  void setVisible(bool visible) override;
  void internalUpdate(qSh::qBitmap& bitmap, qSh::qPoint<short> const& origin,
                      qSh::qRect<short> const& clip) override;

  virtual void setEnabled(bool enabled);
  // Disables the sprite for the controls lock, keeping its enable request.
  void lockControls();
  virtual void setPurged(bool purged);
  virtual void relayout(char letter, int sizeCode);

  // Shows the picture here and, whole, on every sprite of the link chain.
  void setImage(qSh::qBitmap* picture, qSh::qRect<short> const* rect);
  // True when the picture or its rectangle changed.
  bool setSource(uint16_t suitcaseId, int16_t pictureIndex, qSh::qRect<short> const* rect, bool cache);
  // The design point of the letter's column centred for the size code's display.
  qSh::qPoint<short> designPosition(char letter, int sizeCode) const;
  void anchorToReel(int reel, int row, char letter, int sizeCode);

  void addOverlay(SpriteOverlay const& overlay);
  void clearOverlays();
  void setOverlaysHidden(bool hidden);
  void reloadOverlays(char letter);

  int16_t spriteId() const { return static_cast<int16_t>(getId()); }
  // Counts the sprites made in this process: never the same for two.
  uint64_t generation() const { return generation_; }
  uint16_t typeFlags() const { return typeFlags_; }
  uint16_t stateFlags() const { return state_; }
  bool isEnabled() const { return state_ & ssEnabled; }
  bool isPurged() const { return state_ & ssPurged; }
  uint16_t suitcaseId() const { return suitcaseId_; }
  int16_t pictureIndex() const { return pictureIndex_; }
  int16_t depth() const { return depth_; }
  int16_t linkId() const { return linkId_; }
  void setLinkId(int16_t id) { linkId_ = id; }
  qSh::qPoint<short> designPoint(int column) const { return design_[column]; }
  void setDesignPoint(int column, qSh::qPoint<short> point) { design_[column] = point; }
  // Puts the sprite at an absolute display position (no screen offset).
  void placeAbsolute(qSh::qPoint<short> const& point) { qSprite::setPosition(point); }

 protected:
  // The size anchoring centres on a reel cell: number meters use their box.
  virtual qSh::qSize<short> anchorSize(char letter) const;
  // Shows or hides this sprite alone, with what belongs to it.
  virtual void showSelf(bool visible);
  // Hands the saved box back as a rectangle.
  qSh::qRect<short> savedRect() const;
  void saveSourceBox();
  // The picture of the own archive for the letter, a reference for the caller.
  qSh::qBitmap* ownPicture(char letter, int16_t index, bool cache) const;

  uint16_t state_ = ssCachePictures;
  uint16_t typeFlags_;
  uint8_t anchorReel_ = 0;
  uint8_t anchorRow_ = 0;
  int16_t pictureIndex_;
  uint16_t suitcaseId_;
  int16_t linkId_ = 0;
  int16_t depth_;
  int16_t saved_[4] = {0, 0, 0, 0};
  qSh::qPoint<short> design_[3];

 private:
  std::vector<SpriteOverlay>* overlays_ = nullptr;
  uint64_t const generation_;
};

// The sprites of the machine screen by id; the later of two sprites with
// one id is the one registered.
using SpriteRegistry = std::map<int16_t, CSlotSprite*>;
SpriteRegistry& spriteRegistry();
CSlotSprite* findSlotSprite(int16_t id);

// Names one sprite for as long as it lives, for helpers that outlast it (a
// fade, a glide). Scripts choose ids and the allocator hands a freed block
// to the next sprite, so neither id nor address tells a sprite from its
// successor; the generation does.
class SlotSpriteRef {
 public:
  explicit SlotSpriteRef(CSlotSprite const& sprite) : id_(sprite.spriteId()), generation_(sprite.generation()) {}
  // The sprite while it is registered, else null.
  CSlotSprite* get() const;

 private:
  int16_t id_;
  uint64_t generation_;
};

// Deletes every registered sprite (the machine screen is torn down).
void deleteAllSlotSprites();
// The controls lock: every registered sprite is disabled, its request kept.
void lockSpritesForMachine();

class CBtnSprite : public CSlotSprite {
 public:
  explicit CBtnSprite(ButtonElement const& row);

  void setEnabled(bool enabled) override;
  void setPurged(bool purged) override;
  void relayout(char letter, int sizeCode) override;
  // Only when the archive opens for the current letter.
  void setImages(uint16_t suitcaseId, int16_t normal, int16_t pressed, int16_t disabled);
  // The input handler shows the pressed picture while the mouse is down on
  // the button and the normal one afterwards.
  void showPressed(bool pressed);

  int16_t pressedIndex() const { return pressedIndex_; }
  int16_t disabledIndex() const { return disabledIndex_; }

 protected:
  // The normal picture when enabled, else the disabled one (none when negative).
  void showStatePicture(char letter);

  int16_t pressedIndex_;
  int16_t disabledIndex_;
};

class CSlotMenuButton : public CBtnSprite {
 public:
  explicit CSlotMenuButton(ButtonElement const& row);

  // Ignores the point: the button stands against the window's edges.
  void setPosition(qSh::qPoint<short> const& point) override;
  void setEnabled(bool enabled) override;
  void relayout(char letter, int sizeCode) override;

 private:
  void placeOnWindow();
};

}  // namespace reelfaceNS
