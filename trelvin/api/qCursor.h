#pragma once
// A mouse cursor the framework draws itself: a picture whose hot spot lands
// on the mouse point. Cursors are reference counted. Nine standard cursors
// (0 is the default arrow) come from the framework's built-in archive.

#include <cstdint>

#include "qGeometry.h"
#include "qThing.h"

namespace qSh {

class qBitmap;

class qCursor : public qThing {
 public:
  enum sysCursor : int32_t {
    arrowCursor = 0, waitCursor = 1, handCursor = 2, textCursor = 3, crossCursor = 4,
    sizeNSCursor = 5, sizeWECursor = 6, moveCursor = 7, noCursor = 8,
    stdCursorCount = 9,
  };

  // A new cursor with one reference; it keeps a reference to the picture.
  static qCursor* create(qBitmap* image, qPoint<short> const& hotSpot);
  // Standard cursor n (no reference added); the set is loaded on first use.
  // Null for a number outside 0 to 8.
  static qCursor* stdCursor(int n);
  // Makes the cursor (reference added) standard cursor n and returns the
  // previous one with the table's reference.
  static qCursor* setStdCursor(int n, qCursor* cursor);
  // Releases the nine standard cursors.
  static void cleanUp();

  ~qCursor() override;
  void internalSaferDelete() override;

  void use() { ++refCount_; }
  void release();
  int getRefCount() const { return refCount_; }
  qBitmap* getImage() const { return image_; }
  qPoint<short> getHotSpot() const { return hotSpot_; }
  // Where the hot spot was last drawn, in display coordinates.
  qPoint<short> getPosition() const { return position_; }
  void setPosition(qPoint<short> const& position) { position_ = position; }
  bool isStd() const { return isStd_; }
  // The rectangle the picture covers with the hot spot at the point.
  qRect<short> rectAt(qPoint<short> const& point) const;

 private:
  qCursor(qBitmap* image, qPoint<short> const& hotSpot);
  // Fills the empty slots of the standard table from the built-in archive.
  static void loadStdSet();

  qBitmap* image_;
  qPoint<short> position_;
  qPoint<short> hotSpot_;
  bool isStd_ = false;
  int refCount_ = 1;
};

}  // namespace qSh
