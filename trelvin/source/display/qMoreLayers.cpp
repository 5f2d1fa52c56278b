/*
 * Implements layers that paint one colour through an alpha map, hold a mask loaded from a
 * suitcase, or show movie frames. The alpha layer keeps a reference on its map and the mask layer
 * owns its loaded blob; both give these up in their destructors. Smacker movies come from a
 * plug-in: internalLoadPlugin stores the module and its entry point in two shared variables,
 * isSupported reports on the entry, and qSmk::create returns null until it is set.
 */
#include "qMoreLayers.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "qAlphaMap.h"
#include "qApp.h"
#include "qBitmap.h"
#include "qError.h"
#include "qFile.h"
#include "qFileSystem.h"
#include "qModule.h"
#include "qSuitCase.h"

namespace qSh {

// ------------------------------------------------------------ alpha layer

qAlphaLayer::qAlphaLayer(unsigned long id, qAlphaMap* alphaMap, qColorSpec fillColor,
                         qRect<short> const* srcRect)
    : qLayer(id, {}, {}, 0), fillColor_(fillColor) {
  setInternalType(itAlphaLayer);
  setAMap(alphaMap, srcRect);
}

qAlphaLayer::~qAlphaLayer() {
  leaveParent();
  if (alphaMap_) alphaMap_->release();
}

// Without a map and without a rectangle the layer keeps an empty source.
void qAlphaLayer::setAMap(qAlphaMap* map, qRect<short> const* srcRect) {
  qRect<short> wanted = srcRect ? *srcRect : map ? qRect<short>(map->getSize()) : qRect<short>();
  // The same map with the same rectangle changes nothing, so no redraw is asked for. A null map
  // never takes this exit.
  if (map == alphaMap_ && wanted == srcRect_ && map) return;
  // The layer holds one reference on its map. A new rectangle on the same map skips this block, so
  // the count stays right.
  if (map != alphaMap_) {
    if (alphaMap_) alphaMap_->release();
    alphaMap_ = map;
    if (map) map->use();
  }
  // A null map leaves the size and source rectangle as they were; internalUpdate then draws
  // nothing because it needs a map.
  if (map) {
    setSize(wanted.getSize());
    srcRect_ = wanted;
  }
  setDirty();
}

void qAlphaLayer::setFillColor(qColorSpec color) {
  fillColor_ = color;
  setDirty();
}

void qAlphaLayer::internalUpdate(qBitmap& bitmap, qPoint<short> const& origin, qRect<short> const&) {
  if (!visible_ || !alphaMap_) return;
  qRect<short> source = srcRect_;
  // The source rectangle may reach outside the map, so it is cut to the part the map covers.
  source &= qRect<short>(alphaMap_->getSize());
  if (source.isEmpty()) return;
  qPoint<short> dest = origin;
  dest += position_;
  // Moves the target by as much as the clipping moved the source corner. With srcRect_ starting at
  // x = -3 the clipped source starts at 0, so drawing begins 3 pixels further right and the rest
  // stays in place.
  dest += qPoint<short>(static_cast<short>(source.left() - srcRect_.left()),
                        static_cast<short>(source.top() - srcRect_.top()));
  bitmap.fill(fillColor_, *alphaMap_, source.getPos(), dest, source.getSize());
}

// ------------------------------------------------------------ mask layer

namespace {

// Length of the blob's header in bytes. The constructor reads up to byte 11, so a shorter blob is
// refused.
constexpr uint32_t kMaskHeader = 12;

}  // namespace

qMaskLayer::qMaskLayer(unsigned long id, qSuitCase& suitcase, int entry, qColorSpec bgColor,
                       qColorSpec fgColor)
    : qLayer(id, {}, {}, 0), bgColor_(bgColor), fgColor_(fgColor) {
  setInternalType(itMaskLayer);
  // The smart pointer frees the blob if the check below throws, because the destructor does not
  // run for an object whose constructor failed.
  std::unique_ptr<qIMemFile> blob(suitcase.loadBlob(entry));
  unsigned char const* data = blob ? blob->getDataPtr() : nullptr;
  // The length is tested before the marker, so memcmp does not read past a short blob.
  if (!blob || blob->getRemLength() < kMaskHeader || std::memcmp(data + 4, "MASK", 4) != 0)
    throw qShellError("Mask Layer bad data marker!", 0, "source\\qMoreLayers", 107, false);
  // Width and height are little-endian 16-bit values, held to the largest short. Bytes 0x40 0x01
  // give 0x140, that is 320; 0xFFFF becomes 0x7FFF instead of turning negative.
  maskSize_ = {static_cast<short>(std::min(0x7FFF, data[8] | data[9] << 8)),
               static_cast<short>(std::min(0x7FFF, data[10] | data[11] << 8))};
  maskData_ = kMaskHeader;
  // From here the layer owns the blob and its destructor deletes it.
  blob_ = blob.release();
}

qMaskLayer::~qMaskLayer() {
  leaveParent();
  delete blob_;
}

void qMaskLayer::setBgColor(qColorSpec color) {
  bgColor_ = color;
  setDirty();
}

void qMaskLayer::setFgColor(qColorSpec color) {
  fgColor_ = color;
  setDirty();
}

// Points into the blob just past the header, so the pointer is valid only as long as the layer
// lives.
uint8_t const* qMaskLayer::getMaskData() const {
  return blob_ ? blob_->getDataPtr() + maskData_ : nullptr;
}

uint32_t qMaskLayer::getMaskDataLength() const {
  return blob_ ? static_cast<uint32_t>(blob_->getRemLength() - maskData_) : 0;
}

// ------------------------------------------------------------ movies

namespace {

// Set together with smkEntry, and only once the entry point was found, so either both are set or
// neither is.
qModule* smkModule = nullptr;
qSmk::createEntry smkEntry = nullptr;

// Copies from the frame's top-left corner, as much as the layer's size asks for. Without a frame
// the target is left untouched.
void drawFrame(qBitmap* frame, qBitmap& bitmap, qPoint<short> const& origin, qLayer const& layer) {
  if (!frame) return;
  qPoint<short> dest = origin;
  dest += layer.getPosition();
  bitmap.copyFrom(*frame, {}, dest, layer.getSize());
}

}  // namespace

qMovie* qMovie::create(char const*, unsigned long, qCompLayer*, qRect<short> const&, short) {
  return nullptr;
}

qMovie* qMovie::create(qInputFile&, unsigned long, qCompLayer*, qRect<short> const&, short) {
  return nullptr;
}

qMovie::qMovie(unsigned long id, qCompLayer* parent, qRect<short> const& rect, short priority)
    : qLayer(id, rect.getSize(), rect.getPos(), priority) {
  if (parent) setParent(parent);
}

qMovie::~qMovie() {
  if (frame_) frame_->release();
}

void qMovie::internalUpdate(qBitmap& bitmap, qPoint<short> const& origin, qRect<short> const&) {
  drawFrame(frame_, bitmap, origin, *this);
}

qSmk::qSmk(unsigned long id, qCompLayer* parent, qPoint<short> const& point, short priority)
    : qLayer(id, {}, point, priority) {
  if (parent) setParent(parent);
}

qSmk::~qSmk() {
  if (frame_) frame_->release();
}

// The size asked for is dropped and only a log line is written, provided there is an application
// to log to.
void qSmk::setSize(qSize<short> const&) {
  if (qApp::app) qApp::app->writeLog("Attempt to resize a Smacker layer ignored -- using size of Smack file!");
}

void qSmk::internalUpdate(qBitmap& bitmap, qPoint<short> const& origin, qRect<short> const&) {
  drawFrame(frame_, bitmap, origin, *this);
}

// A second call returns at once while a plug-in is loaded. The environment variable replaces the
// default module name, but an empty value counts as not set.
void qSmk::internalLoadPlugin() {
  if (smkModule) return;
  char const* name = std::getenv("KESTOVAR_MOVIE_PLUGIN");
  if (!name || !*name) name = "qShSmk";
  // Most installations have no movie plug-in: looking first spares every
  // start the failed load and the error it throws.
  if (!qModule::exists(name)) return;
  qModule* module = qModule::load(name);
  if (!module) return;
  auto entry = reinterpret_cast<createEntry>(module->getEntryPoint("createSmk"));
  // A module without the entry point is of no use, so its reference is given back and a later call
  // may try again.
  if (!entry) {
    module->release();
    return;
  }
  smkModule = module;
  smkEntry = entry;
}

// Clears the entry first, so create and isSupported already report no support when the module is
// released.
void qSmk::internalUnloadPlugin() {
  smkEntry = nullptr;
  if (smkModule) smkModule->release();
  smkModule = nullptr;
}

bool qSmk::isSupported() { return smkEntry != nullptr; }

qSmk* qSmk::create(char const* file, unsigned long id, qCompLayer* parent,
                   qPoint<short> const& point, short priority) {
  if (!smkEntry || !file) return nullptr;
  try {
    // Opening the file by name resolves a relative name along the search path; the other overload
    // then passes on the full path found.
    qInputFile input(file, true);
    return create(input, id, parent, point, priority);
  } catch (...) {
    return nullptr;
  }
}

qSmk* qSmk::create(qInputFile& file, unsigned long id, qCompLayer* parent,
                   qPoint<short> const& point, short priority) {
  if (!smkEntry) return nullptr;
  try {
    // The plug-in gets a native path and not the open file. Without a file system the path passed
    // is empty.
    std::string path = qApp::fileSystem ? qApp::fileSystem->toNativePath(file.getFullPath())
                                        : std::string();
    return smkEntry(path.c_str(), static_cast<uint32_t>(id), parent, point, priority);
  } catch (...) {
    return nullptr;
  }
}

}  // namespace qSh
