/*
 * Lets a script build and change what the client draws, through numeric handles instead of
 * pointers. A native reads its argument words, turns handles and object ids into layers, bitmaps
 * or screen objects, and does nothing or returns 0 when one it needs does not resolve. The handle
 * table is the shared state: it records an object under a kind together with the function that
 * frees it, so the deleting natives go through the table. Alpha changes can first save the old
 * plane under a handle kept in a script variable, which restoreAlpha later uses up. Fades share
 * one running fader.
 */
#include "nativesLayers.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "clientNatives.h"
#include "nativeArgs.h"
#include "qAlphaMap.h"
#include "qApp.h"
#include "qBitmap.h"
#include "qDisplay.h"
#include "qSprite.h"
#include "screenClient.h"
#include "scriptRuntime.h"
#include "slotSprite.h"
#include "translucentLayer.h"

namespace reelfaceNS {

namespace {

using Point = qSh::qPoint<short>;

HandleTable& handles() { return nativeRegistries().handles; }
qSh::qCompLayer* compositeLayer(uint32_t handle) { return handles().find<qSh::qCompLayer>(HandleKind::CompositeLayer, handle); }
CTranslucentLayer* translucentLayer(uint32_t handle) {
  return handles().find<CTranslucentLayer>(HandleKind::TranslucentLayer, handle);
}
qSh::qBitmap* bitmap(uint32_t handle) { return handles().find<qSh::qBitmap>(HandleKind::Bitmap, handle); }

// A bitmap handle owns one reference of its bitmap.
uint32_t addBitmap(qSh::qBitmap* b) {
  // The table calls this function when the handle is destroyed. A caller that did not create the
  // bitmap must take a reference with use() first, as objectBitmap does.
  return handles().add(HandleKind::Bitmap, b, [](void* p) { static_cast<qSh::qBitmap*>(p)->release(); });
}

// Accepts 1 to 4096, which also keeps the later casts to short from losing bits.
bool sensibleSide(int32_t side) { return side > 0 && side <= kMaxScriptBitmapSide; }

// Whether a new w x h bitmap stays within what the script's bitmaps may hold together.
bool withinBudget(int32_t w, int32_t h) {
  // The product is taken in 64 bits. One 4096 x 4096 bitmap is 16777216 pixels, exactly the whole
  // allowance, so it passes only while no other bitmap has a handle. Pictures of screen objects
  // that objectBitmap gave a handle count too.
  uint64_t pixels = uint64_t(w) * uint64_t(h);
  for (void* object : handles().objectsOf(HandleKind::Bitmap)) {
    qSh::qSize<short> size = static_cast<qSh::qBitmap*>(object)->getSize();
    pixels += uint64_t(size.width()) * uint64_t(size.height());
  }
  return pixels <= kMaxScriptBitmapPixels;
}

// A new 16-bit bitmap with an alpha plane of one value.
qSh::qBitmap* newBitmap(int32_t w, int32_t h, qSh::qColorSpec colour, uint8_t alpha) {
  qSh::qBitmap* b = qSh::qBitmap::create({short(w), short(h)}, colour, qSh::qBitmap::pf16Bit, nullptr);
  if (!b) return nullptr;
  std::vector<uint8_t> bytes(size_t(w) * size_t(h), alpha);
  auto* map = new qSh::qAlphaMap({short(w), short(h)}, bytes.data());
  qSh::qBitmap::setAlphaMap(b, map);
  // The bitmap holds the plane from here on, so only the reference made by new is given up.
  map->release();
  return b;
}

// The alpha plane a script saved: its bytes, or none when the picture had
// no plane (or was 1 x 1, which the marker stands for as well).
struct SavedAlpha {
  // When false, restoreAlpha takes the plane off the picture instead of copying bytes back.
  bool hadPlane = false;
  std::vector<uint8_t> bytes;
};

size_t pixelCount(qSh::qBitmap const* b) { return size_t(b->getSize().width()) * size_t(b->getSize().height()); }

// Saves the picture's alpha plane into the script variable at the
// reference when it holds 0; false when the reference is bad (the run ended).
bool saveAlpha(ScriptRuntime& rt, uint32_t ref, qSh::qBitmap* b, char const* native) {
  // A reference of 0 means the script wants no copy; the caller then goes on with its change.
  if (ref == 0) return true;
  auto current = readScriptWords(rt, ref, 1, native);
  if (!current) return false;
  // A value other than 0 stands for an earlier save. Keeping it means that several changes in a
  // row can still be undone to the plane before the first.
  if ((*current)[0] != 0) return true;
  auto* saved = new SavedAlpha;
  uint8_t const* alpha = b->getAlphaData();
  if (alpha && pixelCount(b) > 1) {
    saved->hadPlane = true;
    saved->bytes.assign(alpha, alpha + pixelCount(b));
  }
  int32_t handle = int32_t(
      handles().add(HandleKind::AlphaBitmap, saved, [](void* p) { delete static_cast<SavedAlpha*>(p); }));
  return writeScriptWords(rt, ref, std::span(&handle, 1), native);
}

// Places a layer-sized box centred in the gap between A's right edge and
// B's left edge, vertically centred on A (display coordinates).
Point boxBetween(CSlotSprite* a, CSlotSprite* b, int w, int h) {
  // With A's right edge at 100, B's left edge at 200 and w 40, x is 100 - (100 - 200 + 40) / 2 =
  // 130, leaving 30 on either side. With A's top at 50, its height 20 and h 30, y is 50 - 5 = 45.
  // An object without a bitmap counts as 0 wide and 0 high.
  qSh::qRect<short> ab = a->getBounds();
  int right = ab.left() + (a->getBitmap() ? a->getBitmap()->getSize().width() : 0);
  int aHeight = a->getBitmap() ? a->getBitmap()->getSize().height() : 0;
  return {short(right - (right - b->getBounds().left() + w) / 2), short(ab.top() - (h - aHeight) / 2)};
}

// Looks among a layer's children for the first one that has the wanted visibility, is at least w
// by h, and is known to the handle table. Returning true asks for the next child; false ends the
// walk with the handle in found, which stays 0 when nothing matches.
class MyLayerIterator : public qSh::qLayerIterator {
 public:
  MyLayerIterator(bool visible, int w, int h) : visible_(visible), w_(w), h_(h) {}
  bool visit(qSh::qLayer* child, void*) override {
    qSh::qSize<short> size = child->getSize();
    if (child->isVisible() != visible_ || size.width() < w_ || size.height() < h_) return true;
    for (HandleKind kind : {HandleKind::CompositeLayer, HandleKind::TranslucentLayer, HandleKind::ScriptSprite})
      if (uint32_t handle = handles().handleOf(kind, kindObject(kind, child))) {
        found = handle;
        return false;
      }
    return true;
  }
  uint32_t found = 0;

 private:
  // The table holds untyped pointers, so the child must be cast to the very type it was registered
  // as before addresses are compared. The cast gives null for a child of another type.
  static void const* kindObject(HandleKind kind, qSh::qLayer* layer) {
    switch (kind) {
      case HandleKind::CompositeLayer: return dynamic_cast<qSh::qCompLayer*>(layer);
      case HandleKind::TranslucentLayer: return dynamic_cast<CTranslucentLayer*>(layer);
      default: return dynamic_cast<qSh::qSprite*>(layer);
    }
  }
  bool visible_;
  int w_, h_;
};

}  // namespace

// Each kind is looked up with its own type, because the stored pointer has to be read back as the
// type it was stored as before it becomes a qLayer.
qSh::qLayer* scriptLayer(uint32_t handle) {
  if (handle == 0) return nullptr;
  if (qSh::qCompLayer* layer = compositeLayer(handle)) return layer;
  if (CTranslucentLayer* layer = translucentLayer(handle)) return layer;
  return handles().find<qSh::qSprite>(HandleKind::ScriptSprite, handle);
}

// Destroying the wrapper's handle runs this function again for the wrapper, so nested wrappers go
// from the outside in. If T1 wraps the layer and T2 wraps T1, then T2 is deleted first, then T1,
// then the layer.
void deleteScriptLayer(qSh::qLayer* layer) {
  if (auto* wrapper = dynamic_cast<CTranslucentLayer*>(layer->getParent()))
    if (uint32_t handle = handles().handleOf(HandleKind::TranslucentLayer, wrapper))
      handles().destroy(HandleKind::TranslucentLayer, handle);
  delete layer;
}

namespace layerNatives {

// Composite and translucent layers

void createLayer(ScriptRuntime& rt) {
  // Word 1 is a key the script chooses. A second call with the same key returns the first handle
  // and ignores the new place, priority and colour.
  NativeRegistries& registries = nativeRegistries();
  uint32_t key = rt.arg(1);
  if (auto found = registries.compositeLayers.find(key); found != registries.compositeLayers.end())
    return rt.setResult(found->second);
  auto* layer = new qSh::qCompLayer(key, qSh::qRect<short>(half(rt, 2), half(rt, 3), half(rt, 4), half(rt, 5)));
  if (qSh::qApp::display) layer->setParent(qSh::qApp::display);
  layer->setPriority(half(rt, 6));
  // A colour with alpha 0 means no background, the same rule setLayerColour follows.
  if (qSh::qColorSpec colour(rt.arg(7)); colour.getAlpha() != 0) layer->setBgColor(colour);
  layer->setVisible(true);
  // The pointer is stored as qCompLayer and cast back to qCompLayer in the deleter; compositeLayer
  // and kindObject rely on the same type.
  uint32_t handle = handles().add(HandleKind::CompositeLayer, static_cast<qSh::qCompLayer*>(layer),
                                  [](void* p) { deleteScriptLayer(static_cast<qSh::qCompLayer*>(p)); });
  registries.compositeLayers[key] = handle;
  rt.setResult(handle);
}

void deleteLayer(ScriptRuntime& rt) {
  qSh::qCompLayer* layer = compositeLayer(rt.arg(1));
  if (!layer) return;
  // The layer's id is its key, so it has to be read before the layer is destroyed. Were the entry
  // left behind, createLayer would return a dead handle for that key.
  nativeRegistries().compositeLayers.erase(uint32_t(layer->getId()));
  handles().destroy(HandleKind::CompositeLayer, rt.arg(1));
}

void moveIntoLayer(ScriptRuntime& rt) {
  CSlotSprite* s = slotObject(rt, 1);
  qSh::qCompLayer* layer = compositeLayer(rt.arg(2));
  if (s && layer) s->setParent(layer);
}

void setLayerColour(ScriptRuntime& rt) {
  qSh::qCompLayer* layer = compositeLayer(rt.arg(1));
  if (!layer) return;
  qSh::qColorSpec colour(rt.arg(2));
  if (colour.getAlpha() == 0) layer->resetBgColor();
  else layer->setBgColor(colour);
}

void showLayer(ScriptRuntime& rt) {
  // Only the lowest bit counts: 1 and 3 show the layer, 0 and 2 hide it.
  if (qSh::qLayer* layer = scriptLayer(rt.arg(1))) layer->setVisible(rt.arg(2) & 1);
}

void setLayerPriority(ScriptRuntime& rt) {
  qSh::qLayer* layer = scriptLayer(rt.arg(1));
  if (layer && layer->getPriority() != half(rt, 2)) layer->setPriority(half(rt, 2));
}

void layerPosition(ScriptRuntime& rt) {
  qSh::qLayer* layer = scriptLayer(rt.arg(1));
  if (!layer) return;
  int32_t x = layer->getPosition().x(), y = layer->getPosition().y();
  // A failed first write has already ended the run, so y is written only after x succeeded. Both
  // were widened to 32 bits, which keeps negative positions negative for the script.
  if (writeScriptWords(rt, rt.arg(2), std::span(&x, 1), "128")) writeScriptWords(rt, rt.arg(3), std::span(&y, 1), "128");
}

void centreLayerOver(ScriptRuntime& rt) {
  qSh::qLayer* layer = scriptLayer(rt.arg(1));
  CSlotSprite* s = slotObject(rt, 2);
  if (!layer || !s) return;
  int width = s->getBitmap() ? s->getBitmap()->getSize().width() : 0;
  qSh::qRect<short> at = s->getBounds();
  // For an object at 100 that is 80 wide, a layer 50 wide goes to 100 + 15 = 115, and one 100 wide
  // to 100 - 10 = 90. Word 3 is the distance down from the object's top.
  layer->setPosition(Point(short(at.left() + (width - layer->getSize().width()) / 2), short(at.top() + sarg(rt, 3))));
}

void placeLayerBetween(ScriptRuntime& rt) {
  qSh::qLayer* layer = scriptLayer(rt.arg(1));
  CSlotSprite* a = slotObject(rt, 2);
  CSlotSprite* b = slotObject(rt, 3);
  // The box size comes from words 4 and 5, not from the layer, so the script can centre a layer by
  // a size other than its own.
  if (layer && a && b) layer->setPosition(boxBetween(a, b, sarg(rt, 4), sarg(rt, 5)));
}

void placeObjectBetween(ScriptRuntime& rt) {
  CSlotSprite* moved = slotObject(rt, 1);
  CSlotSprite* a = slotObject(rt, 2);
  CSlotSprite* b = slotObject(rt, 3);
  if (!moved || !a || !b) return;
  qSh::qSize<short> size = moved->getBitmap() ? moved->getBitmap()->getSize() : qSh::qSize<short>(0, 0);
  Point at = boxBetween(a, b, size.width(), size.height());
  // boxBetween answers in display coordinates while a screen object is placed relative to the
  // screen's offset: 130 on the display with an offset of 20 becomes 110.
  Point off = screenOffset();
  moved->setPosition(Point(short(at.x() - off.x()), short(at.y() - off.y())));
}

void findChildLayer(ScriptRuntime& rt) {
  qSh::qCompLayer* layer = compositeLayer(rt.arg(1));
  if (!layer) return rt.setResult(0);
  // Word 2 selects visible or hidden children; words 3 and 4 are the least width and height.
  MyLayerIterator iterator(rt.arg(2) != 0, sarg(rt, 3), sarg(rt, 4));
  layer->iterateChildren(iterator, nullptr, false);
  rt.setResult(iterator.found);
}

void wrapTranslucent(ScriptRuntime& rt) {
  qSh::qLayer* layer = scriptLayer(rt.arg(1));
  if (!layer) return rt.setResult(0);
  auto* wrapper = new CTranslucentLayer(layer);
  // The deleter goes through deleteScriptLayer because this wrapper may itself have been wrapped,
  // and the outer wrapper has to go first.
  rt.setResult(handles().add(HandleKind::TranslucentLayer, wrapper,
                             [](void* p) { deleteScriptLayer(static_cast<CTranslucentLayer*>(p)); }));
}

void setTranslucency(ScriptRuntime& rt) {
  if (CTranslucentLayer* layer = translucentLayer(rt.arg(1))) {
    // Only the low byte is used, so 256 acts as 0.
    layer->setTransparency(uint8_t(rt.arg(2)));
    layer->setDirty();
  }
}

void deleteTranslucent(ScriptRuntime& rt) { handles().destroy(HandleKind::TranslucentLayer, rt.arg(1)); }

// Bitmaps

void copyBitmap(ScriptRuntime& rt) {
  qSh::qBitmap* source = bitmap(rt.arg(1));
  // The allowance is checked before any copying. An unknown handle, a full allowance and a failed
  // copy all give the script 0.
  bool fits = source && withinBudget(source->getSize().width(), source->getSize().height());
  qSh::qBitmap* copy = fits ? qSh::qBitmap::create(*source, true) : nullptr;
  rt.setResult(copy ? addBitmap(copy) : 0);
}

void createBitmap(ScriptRuntime& rt) {
  int32_t w = sarg(rt, 1), h = sarg(rt, 2);
  // The sides are checked first, so withinBudget multiplies only positive numbers.
  if (!sensibleSide(w) || !sensibleSide(h) || !withinBudget(w, h)) return rt.setResult(0);
  // The top byte of the script's colour is overridden to make the pixels opaque; transparency
  // comes from word 4 through the alpha plane.
  qSh::qColorSpec colour(rt.arg(3) | 0xFF000000u);
  qSh::qBitmap* b = newBitmap(w, h, colour, uint8_t(rt.arg(4)));
  rt.setResult(b ? addBitmap(b) : 0);
}

// Gives up only the handle's own reference; a bitmap that others still hold lives on.
void releaseBitmap(ScriptRuntime& rt) { handles().destroy(HandleKind::Bitmap, rt.arg(1)); }

void objectBitmap(ScriptRuntime& rt) {
  CSlotSprite* s = slotObject(rt, 1);
  qSh::qBitmap* b = s ? s->getBitmap() : nullptr;
  if (!b) return rt.setResult(0);
  // Asking twice for the same picture returns the same handle, so it is counted once in the
  // allowance and holds one reference.
  uint32_t handle = handles().handleOf(HandleKind::Bitmap, b);
  if (!handle) {
    b->use();
    handle = addBitmap(b);
  }
  rt.setResult(handle);
}

void redrawObject(ScriptRuntime& rt) {
  // Needed after fillBitmap or fillAlpha, which change a bitmap without marking any screen object
  // for drawing.
  if (CSlotSprite* s = slotObject(rt, 1)) s->setDirty();
}

void giveBitmap(ScriptRuntime& rt) {
  CSlotSprite* s = slotObject(rt, 1);
  if (!s) return;
  // Handle 0 takes the picture away, while an unknown handle leaves the old one in place.
  if (rt.arg(2) == 0) return s->setImage(nullptr, nullptr);
  qSh::qBitmap* b = bitmap(rt.arg(2));
  if (!b) return;
  qSh::qSize<short> size = b->getSize();
  int left = std::clamp<int>(half(rt, 3), 0, size.width()), top = std::clamp<int>(half(rt, 4), 0, size.height());
  int right = half(rt, 5), bottom = half(rt, 6);
  // Words 5 and 6 are edges, not sizes, and -1 means the bitmap's own edge. On a bitmap 100 wide,
  // left 20 and right -1 give a width of 80; left 90 and right 50 give 0.
  if (right == -1 || right > size.width()) right = size.width();
  if (bottom == -1 || bottom > size.height()) bottom = size.height();
  qSh::qRect<short> rect(short(left), short(top), short(std::max(0, right - left)), short(std::max(0, bottom - top)));
  s->setImage(b, &rect);
}

void fillBitmap(ScriptRuntime& rt) {
  qSh::qBitmap* b = bitmap(rt.arg(1));
  int y = half(rt, 3);
  if (!b || y < 0 || y >= b->getSize().height()) return rt.setResult(0);
  int x = half(rt, 2);
  // Word 4 is a width, turned into a right edge so it can be cut to the bitmap: x 90 and width 50
  // on a bitmap 120 wide fill 30 columns.
  int right = x + half(rt, 4);
  if (uint16_t(right) == 0xFFFF || right > b->getSize().width()) right = b->getSize().width();
  b->fill(qSh::qColorSpec(rt.arg(6)), qSh::qRect<short>(short(x), short(y), short(right - x), half(rt, 5)));
  rt.setResult(1);
}

void captureUnder(ScriptRuntime& rt) {
  CSlotSprite* s = slotObject(rt, 1);
  int32_t w = sarg(rt, 2), h = sarg(rt, 3);
  if (!s || !sensibleSide(w) || !sensibleSide(h) || !withinBudget(w, h) || !qSh::qApp::display)
    return rt.setResult(0);
  qSh::qBitmap* capture = captureLayerImage(qSh::qApp::display);
  if (!capture) return rt.setResult(0);
  qSh::qBitmap* b = qSh::qBitmap::create({short(w), short(h)}, qSh::qColorSpec(0), qSh::qBitmap::pf16Bit, nullptr);
  // The object's position on the display is the top left corner of the copied area. The full
  // capture is released afterwards whether or not the new bitmap could be made.
  if (b) b->copyPixels(*capture, s->getBounds().getPos(), Point(0, 0), {short(w), short(h)});
  capture->release();
  rt.setResult(b ? addBitmap(b) : 0);
}

// Alpha

void fillAlpha(ScriptRuntime& rt) {
  qSh::qBitmap* b = bitmap(rt.arg(1));
  if (!b) return;
  qSh::qSize<short> size = b->getSize();
  int x = std::max(0, sarg(rt, 3)), y = std::max(0, sarg(rt, 4));
  if (x >= size.width() || y >= size.height()) return;
  // A negative size means the full side and is then cut to what remains: on a picture 100 wide, x
  // 30 and width -1 fill 70 columns.
  int w = sarg(rt, 5) < 0 ? size.width() : sarg(rt, 5);
  int h = sarg(rt, 6) < 0 ? size.height() : sarg(rt, 6);
  w = std::min(w, size.width() - x);
  h = std::min(h, size.height() - y);
  uint8_t value = uint8_t(std::clamp(sarg(rt, 2), 0, 255));
  // The save must come before a plane is added below, or a picture without one would be recorded
  // as having one.
  if (!saveAlpha(rt, rt.arg(7), b, "217")) return;
  if (!b->getAlphaData()) {
    // A new plane starts fully opaque so that pixels outside the rectangle look as before. Filling
    // with 255 is then already done.
    std::vector<uint8_t> opaque(pixelCount(b), 255);
    auto* map = new qSh::qAlphaMap(size, opaque.data());
    qSh::qBitmap::setAlphaMap(b, map);
    map->release();
    if (value == 255) return;
  }
  uint8_t* alpha = b->getAlphaData();
  for (int row = y; row < y + h; ++row) std::memset(alpha + size_t(row) * size_t(size.width()) + size_t(x), value, size_t(w));
}

void restoreAlpha(ScriptRuntime& rt) {
  qSh::qBitmap* b = bitmap(rt.arg(1));
  // The variable is read before the bitmap is checked, so a bad reference ends the run even when
  // the bitmap handle is unknown.
  auto variable = readScriptWords(rt, rt.arg(2), 1, "218");
  if (!variable || !b || (*variable)[0] == 0) return;
  uint32_t handle = uint32_t((*variable)[0]);
  auto* saved = handles().find<SavedAlpha>(HandleKind::AlphaBitmap, handle);
  if (!saved) return;
  if (!saved->hadPlane) qSh::qBitmap::setAlphaMap(b, nullptr);
  else if (uint8_t* alpha = b->getAlphaData())
    std::memcpy(alpha, saved->bytes.data(), std::min(saved->bytes.size(), pixelCount(b)));
  // A save is used once. Putting 0 back in the variable lets the next saveAlpha store a fresh
  // copy.
  handles().destroy(HandleKind::AlphaBitmap, handle);
  int32_t zero = 0;
  writeScriptWords(rt, rt.arg(2), std::span(&zero, 1), "218");
}

void scaleAlpha(ScriptRuntime& rt) {
  CSlotSprite* s = slotObject(rt, 1);
  qSh::qBitmap* b = s ? s->getBitmap() : nullptr;
  if (!b || sarg(rt, 2) < 0) return;
  if (!saveAlpha(rt, rt.arg(3), b, "228")) return;
  // The percentage becomes a factor, so 50 gives 0.5.
  b->adjustAlpha(sarg(rt, 2) / 100.0);
  s->setDirty();
}

void recolour(ScriptRuntime& rt) {
  CSlotSprite* s = slotObject(rt, 1);
  qSh::qBitmap* b = s ? s->getBitmap() : nullptr;
  if (!b || !b->getAlphaMap()) return;
  qSh::qAlphaMap* shape = b->getAlphaMap();
  // This extra reference keeps the plane alive while it is detached from the bitmap; it is
  // released once the bitmap holds the plane again.
  shape->use();
  qSh::qBitmap::setAlphaMap(b, nullptr);
  // Opaque pixels: a colour of alpha 0 would mark every pixel as the
  // transparent key, and the shape comes from the alpha plane anyway.
  b->fill(qSh::qColorSpec::colorFromHLS(sarg(rt, 2), sarg(rt, 4), sarg(rt, 3), 255), qSh::qRect<short>(b->getSize()));
  qSh::qBitmap::setAlphaMap(b, shape);
  shape->release();
  s->bitMapChanged();
}

// Transforms

void scaleObject(ScriptRuntime& rt) {
  // Words 2 and 3 are percentages: 150 gives a factor of 1.5. Dividing by 100.0 keeps the
  // fraction.
  if (CSlotSprite* s = slotObject(rt, 1)) s->scale({sarg(rt, 2) / 100.0, sarg(rt, 3) / 100.0});
}
void rotateObject(ScriptRuntime& rt) {
  if (CSlotSprite* s = slotObject(rt, 1)) s->rotate(sarg(rt, 2));
}
void scaleRotateObject(ScriptRuntime& rt) {
  if (CSlotSprite* s = slotObject(rt, 1)) s->scaleRotate({sarg(rt, 2) / 100.0, sarg(rt, 3) / 100.0}, sarg(rt, 4));
}

// Fades

void fadeOut(ScriptRuntime& rt) {
  CSlotSprite* s = slotObject(rt, 1);
  // A request made while another fade runs is dropped, not queued.
  if (s && !spriteFader::current()) spriteFader::start(s, rt.arg(2), 255, 0, false, true);
}

void fade(ScriptRuntime& rt) {
  CSlotSprite* first = slotObject(rt, 6);
  if (!first || spriteFader::current()) return;
  spriteFader* fader = spriteFader::start(first, rt.arg(3), uint8_t(rt.arg(4)), uint8_t(rt.arg(5)), rt.arg(1) == 1,
                                          rt.arg(2) != 0);
  if (!fader) return;
  // Word 6 names the first object and the words from 7 on name more that join the same fader. Ids
  // that match no object are skipped.
  for (int32_t id : argumentsFrom(rt, 7))
    if (CSlotSprite* s = findSlotSprite(int16_t(id))) fader->addSprite(s);
  // The display is updated once, after all the objects have joined.
  if (qSh::qApp::display) qSh::qApp::display->update();
}

void stopFade(ScriptRuntime&) { spriteFader::stopCurrent(); }

}  // namespace layerNatives

}  // namespace reelfaceNS
