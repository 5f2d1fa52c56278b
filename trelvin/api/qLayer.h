#pragma once
// The layer tree: everything the framework shows is a layer with a position
// in its parent, a size, a drawing priority and visible and dirty flags.
// A composite layer holds children ordered by priority (higher is drawn
// later, on top) and may paint a background colour or a tiled layer under
// them. The display is the tree's root.
//
// Changes never draw: they mark the layer dirty and ask the display for an
// update, whose pass redraws only the dirty areas. Each layer remembers
// where it was drawn in each of the two display buffers, and a removed
// layer leaves a placeholder that keeps its old area alive until both
// buffers were repaired.

#include <cstdint>

#include "qColor.h"
#include "qGeometry.h"
#include "qThing.h"

namespace qSh {

class qBitmap;
class qCompLayer;
class qCtl;
class qCursor;
class qKbdEvent;
class qLayer;
class qMouseEvent;

class qLayerIterator {
 public:
  virtual ~qLayerIterator() = default;
  // False stops the iteration.
  virtual bool visit(qLayer* child, void* data) = 0;
};

class qLayer : public qThing {
 public:
  enum layerType : int32_t {
    ltDisplay = 0, ltSprite = 1, ltCompLayer = 2, ltControl = 3, ltDialog = 4,
    ltPlaceHolder = 5, ltLayer = 6, ltHungry = 7, ltMovie = 8, ltSmk = 9,
  };

  qLayer(unsigned long id, qSize<short> const& size, qPoint<short> const& position,
         short priority);
  ~qLayer() override;

  // Returns the old parent. The layer leaves the old parent (a placeholder
  // keeps its area) and is inserted into the new one.
  virtual qCompLayer* setParent(qCompLayer* parent);
  virtual qRect<short> getBounds() const;
  virtual qPoint<short> getPosition() const { return position_; }
  virtual qSize<short> getSize() const { return size_; }
  // Returns the old priority; re-sorts the layer among its siblings.
  virtual short setPriority(short priority);
  virtual void setVisible(bool visible);
  virtual void setPosition(qPoint<short> const& position);
  virtual void setSize(qSize<short> const& size);
  virtual void setBounds(qRect<short> const& bounds);
  virtual layerType getType() const { return ltLayer; }
  // The point is in the parent's coordinates.
  virtual qLayer* findLayer(qPoint<short> const& point);
  // Marks the layer dirty and asks the display for an update.
  virtual void setDirty();
  // Passes a control's notification up to the display.
  virtual bool handleCtlEvent(qCtl* ctl, int code);
  virtual bool handleMouse(qMouseEvent const&) { return false; }
  virtual bool handleKbd(qKbdEvent const&) { return false; }
  virtual void setCursor(qCursor* cursor);
  // The layer's own cursor, else the display's default cursor.
  virtual qCursor* getCursor() const;
  // Draws into the display buffer: origin is the display position of the
  // parent's top-left, clip the area that may change (already pushed).
  virtual void internalUpdate(qBitmap& bitmap, qPoint<short> const& origin,
                              qRect<short> const& clip);
  virtual void internalEndUpdate() { dirty_ = false; }
  virtual void swapBuffers() { curBuffer_ ^= 1; }

  short getPriority() const { return priority_; }
  qCompLayer* getParent() const { return parent_; }
  bool isVisible() const { return visible_; }
  bool isDirty() const { return dirty_; }
  unsigned long getId() const { return id_; }
  void setId(unsigned long id) { id_ = id; }
  void setMouseDetect(bool detect) { mouseDetect_ = detect; }
  bool isMouseDetectable() const { return mouseDetect_; }
  void move(short dx, short dy);
  qLayer* getNext() const { return next_; }
  qLayer* getPrev() const { return prev_; }

  // Adds the ancestors' positions up to the display; false when the chain
  // does not reach it (the point then holds the sum so far).
  bool parentToDisplay(qPoint<short>& point) const;
  // Display coordinates to coordinates relative to the layer's top-left.
  bool displayToLayer(qPoint<short>& point) const;
  // The layer or an ancestor is a hungry layer.
  bool isHungry() const;
  void setDebug(bool) {}

  // Where the layer was last drawn into display buffer 0 or 1.
  qRect<short> const& getUpdateRect(int buffer) const { return updateRect_[buffer & 1]; }
  void setUpdateRect(qRect<short> const& rect) { updateRect_[curBuffer_] = rect; }
  int getCurBuffer() const { return curBuffer_; }

 protected:
  // Copies the identity and place of a layer that a placeholder stands in for.
  void takePlaceOf(qLayer const& removed);
  // A sprite-like layer's exit from its parent: out of the tile slot, or
  // out of the child list leaving a placeholder; then dirty and parentless.
  void leaveParent();

  qRect<short> updateRect_[2];
  uint8_t curBuffer_ = 0;
  qPoint<short> position_;
  qSize<short> size_;
  short priority_;
  qCompLayer* parent_ = nullptr;
  bool dirty_ = false;
  bool visible_ = false;
  unsigned long id_;
  bool mouseDetect_ = true;
  qCursor* cursor_ = nullptr;

 private:
  friend class qCompLayer;
  qLayer* next_ = nullptr;
  qLayer* prev_ = nullptr;
};

class qCompLayer : public qLayer {
 public:
  qCompLayer(unsigned long id, qRect<short> const& rect);
  ~qCompLayer() override;

  qSize<short> getSize() const override;
  void setPosition(qPoint<short> const& position) override;
  void setSize(qSize<short> const& size) override;
  layerType getType() const override { return ltCompLayer; }
  qLayer* findLayer(qPoint<short> const& point) override;
  void setDirty() override;
  void internalUpdate(qBitmap& bitmap, qPoint<short> const& origin,
                      qRect<short> const& clip) override;
  void internalEndUpdate() override;
  void swapBuffers() override;
  // The layer lies anywhere in this layer's subtree.
  virtual bool containsLayer(qLayer const* layer) const;
  virtual void internalUpdateChildren(qBitmap& bitmap, qPoint<short> const& origin,
                                      qRect<short> const& clip);

  qLayer* getFirst() const { return first_; }
  qLayer* getLast() const { return last_; }
  // From the lowest priority, or with topFirst from the highest; false as
  // soon as a visit returns false.
  bool iterateChildren(qLayerIterator& iterator, void* data, bool topFirst);

  // A colour with alpha 0 turns the background off.
  void setBgColor(qColorSpec color);
  void resetBgColor();
  qColorSpec getBgColor() const;
  // Returns the old tile, which the caller owns again.
  qLayer* setBgTile(qLayer* tile);
  qLayer* getBgTile() const { return bgTile_; }
  void setTileOffset(qPoint<short> const& offset);
  qPoint<short> getTileOffset() const { return tileOffset_; }
  void setPriorityFloor(short floor);
  short getPriorityFloor() const { return priorityFloor_; }

  // Detaches the children without deleting them and returns the first.
  qLayer* clearLayer();
  // Deletes the current children and makes the list the child list.
  void restoreLayer(qLayer* list);
  static void deleteChildList(qLayer* first);
  // A new 16-bit picture of the subtree with an alpha map; the caller owns it.
  qBitmap* createLayerImage(int pixelFormat);

  // Whether a child takes part in drawing, hit testing and automatic size.
  bool isShownChild(qLayer const& child) const {
    return child.isVisible() && child.getPriority() >= priorityFloor_;
  }

 protected:
  // The display position of this layer's top-left (the display's is (0,0)).
  qPoint<short> childOrigin(qPoint<short> const& origin) const;
  // A size of its own, never computed from the children.
  void setFixedSize(qSize<short> const& size) {
    autoSize_ = false;
    size_ = size;
  }

 private:
  friend class qLayer;
  friend class placeHolderSprite;
  void addChild(qLayer* child);
  bool remChild(qLayer* child, bool leavePlaceholder);
  void setChildPriority(qLayer* child, short priority);
  // Takes the tile out of its slot (the tile is not deleted).
  void dropTile();
  void drawTiles(qBitmap& bitmap, qPoint<short> const& origin, qRect<short> const& area,
                 qRect<short> const& clip);

  qLayer* first_ = nullptr;
  qLayer* last_ = nullptr;
  bool bgEnabled_ = false;
  bool autoSize_ = false;
  qColorSpec bgColor_;
  qLayer* bgTile_ = nullptr;
  qPoint<short> tileOffset_;
  short priorityFloor_ = 0;
};

// Its subtree keeps receiving input while a modal dialog is up.
class qHungryLayer : public qCompLayer {
 public:
  qHungryLayer(unsigned long id, qRect<short> const& rect);
  layerType getType() const override { return ltHungry; }
};

// Stands where a removed layer was until both display buffers were
// repaired, then deletes itself.
class placeHolderSprite : public qLayer {
 public:
  explicit placeHolderSprite(qLayer const& removed);
  void setPosition(qPoint<short> const&) override {}
  void setSize(qSize<short> const&) override {}
  void setBounds(qRect<short> const&) override {}
  layerType getType() const override { return ltPlaceHolder; }
  qLayer* findLayer(qPoint<short> const&) override { return nullptr; }
  void internalUpdate(qBitmap&, qPoint<short> const&, qRect<short> const&) override {}
  void internalEndUpdate() override;
};

}  // namespace qSh
