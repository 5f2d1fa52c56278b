/*
 * Keeps reference-counted cursors and a shared table of standard ones. The table is filled from
 * the framework's suitcase resource when an empty slot is first asked for, and a program may put
 * its own cursor in a slot. Each filled slot stands for one reference, which cleanUp gives back
 * when the display is destroyed. A cursor in turn holds a reference on its image for as long as it
 * lives.
 */
#include "qCursor.h"

#include <array>
#include <memory>

#include "qApp.h"
#include "qBitmap.h"
#include "qError.h"
#include "qFile.h"
#include "qModule.h"
#include "qSuitCase.h"

namespace qSh {

namespace {

constexpr char kSource[] = "source\\qCursor";
constexpr short kStdCursorResource = 20;

std::array<qCursor*, qCursor::stdCursorCount> stdTable{};
bool cleaningUp = false;

void trace(char const* text) {
  if (qApp::app) qApp::app->writeLog("%s", text);
}

}  // namespace

void qCursor::loadStdSet() {
  qModule* framework = qApp::app ? qApp::app->getqShell() : nullptr;
  qIMemFile* stream = framework ? framework->loadResource(qModule::resSuitcase, kStdCursorResource)
                                : nullptr;
  if (!stream) throw qShellError("qShell Resource missing!", 0, kSource, 51, true);
  std::unique_ptr<qSuitCase> archive;
  try {
    archive = std::make_unique<qSuitCase>(stream);
  } catch (...) {
    // The stream is deleted here only when the constructor throws; afterwards it is left to the
    // archive.
    delete stream;
    throw;
  }
  for (int i = 0; i < qCursor::stdCursorCount && i < archive->getCount(); ++i) {
    // Filled slots are kept, so a repeated load never replaces a cursor set by setStdCursor.
    if (stdTable[i]) continue;
    qCursor* cursor = archive->loadCursor(i, false);
    if (!cursor) continue;
    cursor->isStd_ = true;
    stdTable[i] = cursor;
  }
}

qCursor::qCursor(qBitmap* image, qPoint<short> const& hotSpot) : image_(image), hotSpot_(hotSpot) {
  setInternalType(itCursor);
  if (image_) image_->use();
}

qCursor::~qCursor() {
  if (isStd_ && !cleaningUp) trace("Standard Cursor being released by application!");
  // However the cursor dies, no slot may keep pointing at it.
  for (qCursor*& slot : stdTable)
    if (slot == this) slot = nullptr;
  if (image_) image_->release();
}

void qCursor::internalSaferDelete() {
  // The count only decides the warning; the cursor is deleted even while others hold it.
  if (refCount_ > 1) trace("WARNING!!! Multiply referenced Cursor deleted!");
  delete this;
}

qCursor* qCursor::create(qBitmap* image, qPoint<short> const& hotSpot) {
  return new qCursor(image, hotSpot);
}

void qCursor::release() {
  if (--refCount_ <= 0) delete this;
}

qRect<short> qCursor::rectAt(qPoint<short> const& point) const {
  qSize<short> size = image_ ? image_->getSize() : qSize<short>();
  // With hot spot (3, 2), point (100, 50) gives a rectangle starting at (97, 48); without an image
  // its size is the default one.
  return {static_cast<short>(point.x() - hotSpot_.x()), static_cast<short>(point.y() - hotSpot_.y()),
          size.width(), size.height()};
}

qCursor* qCursor::stdCursor(int n) {
  if (n < 0 || n >= stdCursorCount) return nullptr;
  if (!stdTable[n]) loadStdSet();
  return stdTable[n];
}

qCursor* qCursor::setStdCursor(int n, qCursor* cursor) {
  if (!cursor || n < 0 || n >= stdCursorCount) return nullptr;
  // Loads the slot first, so that previous is the standard cursor; if loading throws, nothing has
  // changed yet.
  stdCursor(n);
  qCursor* previous = stdTable[n];
  cursor->use();
  stdTable[n] = cursor;
  // The slot's reference to the previous cursor is not released but passes to the caller.
  return previous;
}

void qCursor::cleanUp() {
  cleaningUp = true;
  for (qCursor*& slot : stdTable) {
    qCursor* cursor = slot;
    // Emptied before the release, which may delete the cursor.
    slot = nullptr;
    if (cursor) cursor->release();
  }
  cleaningUp = false;
}

}  // namespace qSh
