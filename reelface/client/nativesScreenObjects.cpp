/*
 * Lets the script query, show, move, create and delete the objects on the machine screen. Natives
 * come either with their values in the argument words or with a reference to a list in script
 * memory, and both forms end in the same small helpers. Objects are looked up by id at each call,
 * and an id without an object is skipped or answered with 0. Three coordinate systems meet here:
 * design points per art variant, positions on the display, and positions without the current
 * screen offset. Script sprites are separate: they are reached through handles and are recorded in
 * both the handle registry and the scriptSprites map, which have to stay in step.
 */
#include "nativesScreenObjects.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "clientNatives.h"
#include "clientState.h"
#include "idleDisp.h"
#include "machineScreen.h"
#include "nativeArgs.h"
#include "nativesLayers.h"
#include "numSprite.h"
#include "qApp.h"
#include "qBitmap.h"
#include "qDisplay.h"
#include "qError.h"
#include "screenBuild.h"
#include "screenClient.h"
#include "screenPlacement.h"
#include "scriptRuntime.h"
#include "sessionProtocol.h"
#include "slotSprite.h"
#include "suitcaseLoader.h"
#include "textSprite.h"

namespace reelfaceNS::screenObjectNatives {

namespace {

using Point = qSh::qPoint<short>;

// The list of a list native: W1 words at the reference in W2.
std::optional<std::vector<int32_t>> listArgument(ScriptRuntime& rt, char const* native) {
  // The count comes from the script and is unsigned here, so a negative one becomes huge and is
  // cut to kMaxListWords. An empty optional means that the read failed, and callers then do
  // nothing.
  return readScriptWords(rt, rt.arg(2), std::min(rt.arg(1), uint32_t(kMaxListWords)), native);
}

char letter() { return screenClient().artVariant(); }
// Without a display the natives answer with 640 by 480 instead of failing.
short displayW() { return qSh::qApp::display ? qSh::qApp::display->getBounds().width() : 640; }
short displayH() { return qSh::qApp::display ? qSh::qApp::display->getBounds().height() : 480; }

// Half the difference between an 800x600 display and the current art.
Point artCentring() {
  // Always reckoned from 800x600, not from the real display: art of 640x480 gives (80, 60), art of
  // 800x600 gives (0, 0).
  qSh::qSize<short> art = artSize(letter());
  return {short((800 - art.width()) / 2), short((600 - art.height()) / 2)};
}

// Picture sizes; a number meter measures its text as drawn.
qSh::qSize<short> pictureSizeOf(CSlotSprite* s) {
  qSh::qBitmap* b = s->getBitmap();
  return b ? b->getSize() : qSh::qSize<short>(0, 0);
}
qSh::qSize<short> sizeOf(CSlotSprite* s) {
  // If the flag is set but the object is no CNumSprite, the picture size is used after all.
  if (s->typeFlags() & stNumberMeter)
    if (auto* meter = dynamic_cast<CNumSprite*>(s)) return meter->measureText();
  return pictureSizeOf(s);
}
// How far a number meter stands left of its text's centring.
short meterShift(CSlotSprite* s) {
  if (!(s->typeFlags() & stNumberMeter)) return 0;
  // Text 100 wide over a picture 60 wide gives 20. placeRelative takes this off the x it has
  // worked out.
  return short((sizeOf(s).width() - pictureSizeOf(s).width()) / 2);
}

// getPosition includes the screen offset, while the setPosition calls on slot objects below are
// given points without it. Reading through this function therefore keeps an object in place when
// the result is set again. With an offset of 50, a position of 130 becomes 80.
Point machinePosition(CSlotSprite* s) {
  Point p = s->getPosition(), off = screenOffset();
  return {short(p.x() - off.x()), short(p.y() - off.y())};
}

// Looks up each id just before acting on it rather than gathering pointers first, so no pointer is
// held across the delete in deleteOne. The start index skips a leading flag word in lists that
// have one.
void forEachObject(std::vector<int32_t> const& ids, size_t from, void (*act)(CSlotSprite*, bool), bool flag) {
  for (size_t i = from; i < ids.size(); ++i)
    if (CSlotSprite* s = findSlotSprite(int16_t(ids[i]))) act(s, flag);
}
void enableOne(CSlotSprite* s, bool on) { s->setEnabled(on); }
void showOne(CSlotSprite* s, bool on) { s->setVisible(on); }
void deleteOne(CSlotSprite* s, bool) { delete s; }

// Native 87 and 28: the picture words {suitcase, picture, id [, cache, redraw [, rect]]}.
void applyPicture(std::vector<int32_t> const& w, bool defaultCache) {
  // Fewer than three words name no object, so nothing happens. The cache and redraw words count by
  // their lowest bit only, so 2 means off.
  if (w.size() < 3) return;
  CSlotSprite* s = findSlotSprite(int16_t(w[2]));
  if (!s) return;
  bool cache = w.size() >= 4 ? (w[3] & 1) : defaultCache;
  bool redraw = w.size() >= 5 && (w[4] & 1);
  std::optional<qSh::qRect<short>> rect;
  // The script gives edges, the rectangle wants a size: 10, 20, 110, 70 becomes a 100 by 50
  // rectangle at (10, 20). Only a list of exactly nine words carries a rectangle; with any other
  // length it is ignored.
  if (w.size() == 9) rect = qSh::qRect<short>(short(w[5]), short(w[6]), short(w[7] - w[5]), short(w[8] - w[6]));
  bool changed = s->setSource(uint16_t(w[0]), int16_t(w[1]), rect ? &*rect : nullptr, cache);
  if (changed && redraw) s->setDirty();
}

// Loads each picture cached and lets it go, so that the archive keeps it.
void preload(int32_t suitcase, std::vector<int32_t> const& pictures, size_t from) {
  for (size_t i = from; i < pictures.size(); ++i)
    if (qSh::qBitmap* b = loadScreenPicture(uint16_t(suitcase), pictures[i], 0, true)) b->release();
}

void flush(int32_t suitcase, std::vector<int32_t> const& pictures, size_t from) {
  // -1 as suitcase flushes all of them and ignores the picture list. -1 as a picture, further
  // down, flushes only the one archive.
  if (suitcase == -1) {
    flushSuitcases();
    return;
  }
  qSh::qSuitCase* archive = screenClient().suitcase(uint16_t(suitcase), letter());
  if (!archive) return;
  for (size_t i = from; i < pictures.size(); ++i) {
    if (pictures[i] == -1) archive->flushAll();
    else archive->flush(pictures[i]);
  }
}

// Natives 133 and 157: the archive of the id loaded again under a name.
void reload(ScriptRuntime& rt, bool variantA, char const* native) {
  std::optional<std::string> name = readScriptString(rt, rt.arg(2), native);
  if (!name) return;
  uint16_t id = uint16_t(rt.arg(1));
  CSlotSuitcase* cached = tryLoadSuitcase(id);
  // The cached archive is let go when the script forces it with a non-zero third argument, or when
  // its path does not contain the wanted name. This has to come before the load, which uses the
  // same id.
  if (rt.arg(3) != 0 || (cached && cached->path().find(*name) == std::string::npos)) releaseSuitcase(id);
  try {
    // A failed load ends here as a trace line, so the qError does not escape from the native into
    // the runtime.
    loadSuitcase(name->c_str(), id, variantA ? 'a' : 0);
  } catch (qSh::qError const&) {
    rt.trace(std::string("Client native ") + native + ": archive " + std::to_string(id) + " does not load");
  }
}

// The 18 values are three groups of six, one per art variant: x, y, width, height and the offset
// pair. Boxes are stored as edges, so 10, 20, 30, 40 becomes 10, 20, 40, 60.
void overlay(CSlotSprite* s, uint16_t suitcase, int16_t picture, std::array<int32_t, 18> const& v) {
  SpriteOverlay o;
  o.suitcaseId = suitcase;
  o.pictureIndex = picture;
  for (int c = 0; c < 3; ++c) {
    int32_t const* p = &v[size_t(c) * 6];
    o.box[c] = {short(p[0]), short(p[1]), short(p[0] + p[2]), short(p[1] + p[3])};
    o.offset[c] = {short(p[4]), short(p[5])};
  }
  s->addOverlay(o);
  s->reloadOverlays(letter());
}

// The design point (x, y) on the 800x600 display of the current art.
Point designOnDisplay(int32_t x, int32_t y) {
  Point c = artCentring();
  return {short(x + c.x()), short(y + c.y())};
}

// Adds the centring for sign 1 and takes it off for sign -1, working in place on two separate
// words of script memory. Both are read before either is written, so a failed read leaves the
// script's point unchanged. With 640x480 art, (10, 20) becomes (90, 80) and back again.
void convertPoint(ScriptRuntime& rt, int sign, char const* native) {
  auto x = readScriptWords(rt, rt.arg(1), 1, native);
  if (!x) return;
  auto y = readScriptWords(rt, rt.arg(2), 1, native);
  if (!y) return;
  Point c = artCentring();
  int32_t point[2] = {(*x)[0] + sign * c.x(), (*y)[0] + sign * c.y()};
  if (writeScriptWords(rt, rt.arg(1), std::span(point, 1), native))
    writeScriptWords(rt, rt.arg(2), std::span(point + 1, 1), native);
}

void placeAtMachinePosition(CSlotSprite* s, int x, int y) { s->setPosition(Point(short(x), short(y))); }

// The script sprite behind a handle, or null.
qSh::qSprite* scriptSprite(uint32_t handle) {
  return nativeRegistries().handles.find<qSh::qSprite>(HandleKind::ScriptSprite, handle);
}

}  // namespace

// Queries

void designYOnDisplay(ScriptRuntime& rt) {
  // The casts through int16_t and int32_t keep the sign in the unsigned result word. With 640x480
  // art, 100 gives 160.
  rt.setResult(uint32_t(int32_t(int16_t(half(rt, 1) + artCentring().y()))));
}
// A missing object gives the same 0 as a disabled one; objectExists tells the two apart.
void isEnabled(ScriptRuntime& rt) {
  CSlotSprite* s = slotObject(rt, 1);
  rt.setResult(s && s->isEnabled() ? 1 : 0);
}
void isVisible(ScriptRuntime& rt) {
  CSlotSprite* s = slotObject(rt, 1);
  rt.setResult(s && (s->stateFlags() & ssVisible) ? 1 : 0);
}
void objectWidth(ScriptRuntime& rt) {
  CSlotSprite* s = slotObject(rt, 1);
  rt.setResult(s ? uint32_t(sizeOf(s).width()) : 0);
}
void objectHeight(ScriptRuntime& rt) {
  CSlotSprite* s = slotObject(rt, 1);
  rt.setResult(s ? uint32_t(sizeOf(s).height()) : 0);
}
void objectX(ScriptRuntime& rt) {
  CSlotSprite* s = slotObject(rt, 1);
  if (!s) return rt.setResult(0);
  // Window-placed objects do not move with the screen offset, so theirs is not taken off. objectY
  // does the same for the other axis.
  int x = s->getPosition().x() - ((s->typeFlags() & stWindowPlaced) ? 0 : screenOffset().x());
  rt.setResult(uint32_t(int32_t(x)));
}
void objectY(ScriptRuntime& rt) {
  CSlotSprite* s = slotObject(rt, 1);
  if (!s) return rt.setResult(0);
  int y = s->getPosition().y() - ((s->typeFlags() & stWindowPlaced) ? 0 : screenOffset().y());
  rt.setResult(uint32_t(int32_t(y)));
}
void objectExists(ScriptRuntime& rt) { rt.setResult(slotObject(rt, 1) ? 1 : 0); }
// Reads the stored design point of the current art's column, which is independent of where the
// object stands now.
void designX(ScriptRuntime& rt) {
  CSlotSprite* s = slotObject(rt, 1);
  rt.setResult(s ? uint32_t(int32_t(s->designPoint(variantColumn(letter())).x())) : 0);
}
void designY(ScriptRuntime& rt) {
  CSlotSprite* s = slotObject(rt, 1);
  rt.setResult(s ? uint32_t(int32_t(s->designPoint(variantColumn(letter())).y())) : 0);
}
void screenOffsetX(ScriptRuntime& rt) { rt.setResult(uint32_t(int32_t(screenOffset().x()))); }
// The second value is used only with a layout loaded and a catalog row that lacks cgViewOffsetA;
// otherwise the first is. scrollScreen also calls this native and reads its answer back from the
// result word, so it must go on leaving it there.
void viewOffset(ScriptRuntime& rt) {
  ClientModule const& m = clientModule();
  CatalogRow const* row = currentMachineRow();
  bool useB = m.layout && row && !(row->flags & cgViewOffsetA);
  rt.setResult(uint32_t(int32_t(useB ? m.player.clientValueB : m.player.clientValueA)));
}
void verticalPlacement(ScriptRuntime& rt) { rt.setResult(uint32_t(int32_t(artCentringOffset(letter(), 2)))); }
void pictureSize(ScriptRuntime& rt) {
  qSh::qBitmap* b = loadScreenPicture(uint16_t(rt.arg(1)), sarg(rt, 2), 0, false);
  if (!b) return;  // word 63 stays as it was
  qSh::qSize<short> size = b->getSize();
  b->release();
  // Height goes into the upper half and width into the lower: 120 wide by 90 high gives 90 * 65536
  // + 120 = 5898360.
  rt.setResult((uint32_t(int32_t(size.height())) << 16) | uint16_t(size.width()));
}
void lastShiftX(ScriptRuntime& rt) { rt.setResult(uint32_t(int32_t(lastScreenShift().x()))); }
void lastShiftY(ScriptRuntime& rt) { rt.setResult(uint32_t(int32_t(lastScreenShift().y()))); }
// Writes six words, an x and y pair for each of the three art columns, so the script must have
// room for them at its reference. Without the object its memory stays untouched.
void designPositions(ScriptRuntime& rt) {
  CSlotSprite* s = slotObject(rt, 1);
  if (!s) return;
  std::array<int32_t, 6> out{};
  for (int c = 0; c < 3; ++c) {
    out[size_t(c) * 2] = s->designPoint(c).x();
    out[size_t(c) * 2 + 1] = s->designPoint(c).y();
  }
  writeScriptWords(rt, rt.arg(2), out, "184");
}
void displayHeight(ScriptRuntime& rt) { rt.setResult(uint32_t(int32_t(displayH()))); }
void displayWidth(ScriptRuntime& rt) { rt.setResult(uint32_t(int32_t(displayW()))); }

void designToDisplay(ScriptRuntime& rt) { convertPoint(rt, 1, "124"); }
void displayToDesign(ScriptRuntime& rt) { convertPoint(rt, -1, "125"); }

// Visibility, enabling, priority, links

void enableList(ScriptRuntime& rt) {
  // The first word is the switch and the ids follow. Any non-zero value switches on here, while
  // enableObjects and showObjects look only at the lowest bit of their argument, so 2 means on in
  // a list and off there.
  if (auto w = listArgument(rt, "32"); w && !w->empty()) forEachObject(*w, 1, enableOne, (*w)[0] != 0);
}
void showList(ScriptRuntime& rt) {
  if (auto w = listArgument(rt, "38"); w && !w->empty()) forEachObject(*w, 1, showOne, (*w)[0] != 0);
}
void showObjects(ScriptRuntime& rt) { forEachObject(argumentsFrom(rt, 2), 0, showOne, rt.arg(1) & 1); }
void enableObjects(ScriptRuntime& rt) { forEachObject(argumentsFrom(rt, 2), 0, enableOne, rt.arg(1) & 1); }
void setObjectPriority(ScriptRuntime& rt) {
  CSlotSprite* s = slotObject(rt, 1);
  if (s && s->getPriority() != half(rt, 2)) s->setPriority(half(rt, 2));
}
void linkObject(ScriptRuntime& rt) {
  if (CSlotSprite* s = slotObject(rt, 1)) s->setLinkId(half(rt, 2));
}

// Pictures

void setPicture(ScriptRuntime& rt) {
  std::vector<int32_t> w = argumentsFrom(rt, 1);
  // Suitcase, picture and id are 16-bit values in 32-bit argument words, so their upper halves are
  // dropped. The later words pass unchanged.
  for (size_t i = 0; i < std::min<size_t>(w.size(), 3); ++i) w[i] = int16_t(w[i]);
  applyPicture(w, false);
}
void setPictureFromList(ScriptRuntime& rt) {
  // The list form caches the picture when the list has no cache word; the argument form does not.
  if (auto w = listArgument(rt, "28")) applyPicture(*w, true);
}
void setPictureAnchored(ScriptRuntime& rt) {
  CSlotSprite* s = slotObject(rt, 3);
  // Only objects that show an archive picture or are machine buttons take a new source here.
  if (!s || !(s->typeFlags() & (stPictureFromArchive | stMachineButton))) return;
  uint16_t suitcase = uint16_t(rt.arg(1));
  int16_t picture = half(rt, 2);
  if (s->suitcaseId() == suitcase && s->pictureIndex() == picture) return;
  // Size and position have to be taken before setSource, since the shift below is the difference
  // between the old picture and the new one.
  qSh::qSize<short> before = pictureSizeOf(s);
  Point at = machinePosition(s);
  s->setSource(suitcase, picture, nullptr, false);
  qSh::qSize<short> after = pictureSizeOf(s);
  int dx = before.width() - after.width(), dy = before.height() - after.height();
  uint32_t anchor = rt.arg(4);
  // Bits 0 to 2 of the anchor choose what stays put across: 2 the right edge, 4 the centre,
  // anything else the left edge. Going from 100 to 60 wide with 2 moves x by 40, so the right edge
  // stays. The next line does the same downwards with 0x20 for the centre and 0x40 for the bottom.
  int x = at.x() + ((anchor & 7) == 2 ? dx : (anchor & 7) == 4 ? dx / 2 : 0);
  int y = at.y() + ((anchor & 0x70) == 0x20 ? dy / 2 : (anchor & 0x70) == 0x40 ? dy : 0);
  placeAtMachinePosition(s, x, y);
}
void preloadList(ScriptRuntime& rt) {
  if (auto w = listArgument(rt, "40"); w && !w->empty()) preload((*w)[0], *w, 1);
}
void preloadPictures(ScriptRuntime& rt) { preload(half(rt, 1), argumentsFrom(rt, 2), 0); }
void flushList(ScriptRuntime& rt) {
  if (auto w = listArgument(rt, "56"); w && !w->empty()) flush((*w)[0], *w, 1);
}
void flushPictures(ScriptRuntime& rt) { flush(half(rt, 1), argumentsFrom(rt, 2), 0); }
void reloadArchive(ScriptRuntime& rt) { reload(rt, false, "133"); }
void reloadArchiveA(ScriptRuntime& rt) { reload(rt, true, "157"); }
void setTextBackdrop(ScriptRuntime& rt) {
  // The cast of a null pointer is null, so a missing object and one that holds no text both end at
  // the next line.
  auto* text = dynamic_cast<CTextSprite*>(slotObject(rt, 1));
  if (!text) return;
  qSh::qBitmap* b = loadScreenPicture(uint16_t(rt.arg(2)), sarg(rt, 3), 0, false);
  if (!b) return;
  text->setBackdrop(b);
  // Each picture fetched with loadScreenPicture in this code is paired with one release, also
  // after it was handed to a sprite.
  b->release();
}
void setButtonImages(ScriptRuntime& rt) {
  CSlotSprite* s = slotObject(rt, 1);
  auto* button = s && (s->typeFlags() & stMachineButton) ? dynamic_cast<CBtnSprite*>(s) : nullptr;
  if (button) button->setImages(uint16_t(rt.arg(2)), half(rt, 3), half(rt, 4), half(rt, 5));
}
void addOverlay(ScriptRuntime& rt) {
  CSlotSprite* s = slotObject(rt, 1);
  if (!s) return;
  std::array<int32_t, 18> v{};
  for (size_t c = 0; c < 3; ++c)
    for (size_t i = 0; i < 6; ++i) v[c * 6 + i] = half(rt, uint32_t(4 + i));
  overlay(s, uint16_t(rt.arg(2)), half(rt, 3), v);
}
void addOverlayPerVariant(ScriptRuntime& rt) {
  CSlotSprite* s = slotObject(rt, 1);
  // The fifth argument is the script's own word count and must be exactly 18, three columns of
  // six, or nothing is added.
  if (!s || rt.arg(5) != 18) return;
  auto w = readScriptWords(rt, rt.arg(4), 18, "210");
  if (!w) return;
  std::array<int32_t, 18> v{};
  std::copy(w->begin(), w->end(), v.begin());
  overlay(s, uint16_t(rt.arg(2)), half(rt, 3), v);
}
void clearOverlays(ScriptRuntime& rt) {
  if (CSlotSprite* s = slotObject(rt, 1)) s->clearOverlays();
}
void hideOverlays(ScriptRuntime& rt) {
  if (CSlotSprite* s = slotObject(rt, 1)) s->setOverlaysHidden(rt.arg(2) != 0);
}

// Position and movement

void moveList(ScriptRuntime& rt) {
  // The list is {relative, x, y, duration, ids...}, so fewer than four words cannot be used.
  auto w = listArgument(rt, "33");
  if (!w || w->size() < 4) return;
  bool relative = (*w)[0] != 0;
  int32_t x = (*w)[1], y = (*w)[2], duration = (*w)[3];
  Point off = screenOffset();
  for (size_t i = 4; i < w->size(); ++i) {
    CSlotSprite* s = findSlotSprite(int16_t((*w)[i]));
    if (!s) continue;
    // A relative target adds x and y to the object's present position; an absolute one is a design
    // point, the same for all ids.
    Point target = relative ? Point(short(s->getPosition().x() + x), short(s->getPosition().y() + y))
                            : designOnDisplay(x, y);
    // Both kinds of target still contain the screen offset, which setPosition must not be given.
    // With 640x480 art and an offset of (0, -30), design point (10, 20) goes to (90, 80) and then
    // to (90, 110).
    Point end(short(target.x() - off.x()), short(target.y() - off.y()));
    // A duration below 1 places the object at once. Otherwise a mover is created and its pointer
    // is not kept here, so nothing in this function may rely on the object having arrived.
    if (duration < 1) s->setPosition(end);
    else new CSpriteMover(s, end, uint32_t(duration));
  }
}
void toDesignPositions(ScriptRuntime& rt) {
  auto w = listArgument(rt, "44");
  if (!w) return;
  for (int32_t id : *w)
    if (CSlotSprite* s = findSlotSprite(int16_t(id))) s->setPosition(s->designPosition(letter(), 2));
}
// Places one object beside, over or in a row with another. Modes are compared as whole values, not
// as combined bits, and an unknown one moves nothing.
void placeRelative(ScriptRuntime& rt) {
  uint32_t mode = rt.arg(1);
  CSlotSprite* moved = slotObject(rt, 2);
  if (!moved) return;
  // In this mode arguments 3 and 4 are not object ids, so it has to be handled before the
  // reference object is looked up.
  if (mode == 0x200) {
    moved->anchorToReel(sarg(rt, 3), sarg(rt, 4), letter(), 2);
    return;
  }
  CSlotSprite* ref = slotObject(rt, 3);
  if (!ref) return;
  qSh::qSize<short> m = sizeOf(moved), r = sizeOf(ref);
  Point at = machinePosition(ref);
  // Centred vertically on the reference in every remaining mode: an object 40 high beside one 60
  // high starts 10 lower.
  int y = at.y() + (r.height() - m.height()) / 2;
  int x;
  switch (mode) {
    // Centres a row of reference, optional third object and moved object on the display, with 4
    // pixels before the last. On a 640 display with widths 100, 86 and 50, left is (640 - 100 - 50
    // - 86 - 4) / 2 = 200, so they start at 200, 300 and 390, and the row ends at 440.
    case 0x100: {
      CSlotSprite* third = sarg(rt, 4) == -1 ? nullptr : slotObject(rt, 4);
      // -1 means that there is no third object. An id that names none ends the call before
      // anything has moved.
      if (sarg(rt, 4) != -1 && !third) return;
      int thirdWidth = third ? sizeOf(third).width() : 0;
      int left = (displayW() - r.width() - m.width() - thirdWidth - 4) / 2;
      placeAtMachinePosition(ref, left, at.y());
      int end = left + r.width();
      if (third) {
        placeAtMachinePosition(third, end, at.y());
        end += thirdWidth;
      }
      x = end + 4;
      break;
    }
    case 1: x = at.x() - m.width(); break;
    case 2: x = at.x() + r.width(); break;
    case 4: x = at.x() + (r.width() - m.width()) / 2; break;
    // Lines up the right edges of the two objects; mode 2 instead starts the moved one where the
    // reference ends.
    case 0x2000: x = at.x() + r.width() - m.width(); break;
    default: return;
  }
  placeAtMachinePosition(moved, x - meterShift(moved), y);
}
void setDesignPositions(ScriptRuntime& rt) {
  auto w = listArgument(rt, "57");
  // Three words {id, x, y} set one point for all columns, seven give each column its own pair.
  // Lengths 4 to 6 are refused because column 2 reads words 5 and 6.
  if (!w || (w->size() != 3 && w->size() < 7)) return;
  CSlotSprite* s = findSlotSprite(int16_t((*w)[0]));
  if (!s) return;
  for (int c = 0; c < 3; ++c) {
    size_t at = w->size() == 3 ? 1 : 1 + size_t(c) * 2;
    s->setDesignPoint(c, Point(short((*w)[at]), short((*w)[at + 1])));
  }
  s->setPosition(s->designPosition(letter(), 2));
}
void shiftDesignPositions(ScriptRuntime& rt) {
  for (auto const& [id, s] : spriteRegistry()) {
    // Objects placed in the window or marked as not shifted keep their design points.
    if (s->typeFlags() & (stWindowPlaced | stNotShifted)) continue;
    for (int c = 0; c < 3; ++c) {
      uint32_t delta = rt.arg(uint32_t(c + 1));
      Point p = s->designPoint(c);
      // Each argument packs x into the upper half and y into the lower, both signed: 0x0005FFFD
      // shifts by 5 across and -3 down.
      s->setDesignPoint(c, Point(short(p.x() + int16_t(delta >> 16)), short(p.y() + int16_t(delta))));
    }
  }
  // The loop changes only stored design points; this brings the objects to them, once for all.
  relayoutAllSprites(letter());
}
// Moves the view and places the machine screen anew. With a first argument of 0 the values are
// distances from the present offset, otherwise y is the view offset to reach. The script gets what
// placeMachineScreen returned.
void scrollScreen(ScriptRuntime& rt) {
  int16_t x = half(rt, 2);
  int32_t y = sarg(rt, 3);
  int clamp;
  if (rt.arg(1) == 0) {
    adjustViewOffset(int16_t(y), true);
    // Read after adjustViewOffset, so that the placement starts from the offset as it stands then.
    Point off = screenOffset();
    clamp = placeMachineScreen(Point(short(x + off.x()), short(y + off.y())), letter(), displaySizeCode(), false);
  } else {
    // Called as a plain function to get the current value, which lands in the result word. It
    // overwrites that word, and the clamp set at the end replaces it again.
    viewOffset(rt);
    int32_t before = sarg(rt, ScriptRuntime::kCountWord);
    adjustViewOffset(int16_t(y - before), true);
    // Asked again instead of assuming that the full adjustment was made.
    viewOffset(rt);
    int32_t now = sarg(rt, ScriptRuntime::kCountWord);
    clamp = placeMachineScreen(Point(x, short(artCentringOffset(letter(), 2) + now + y)), letter(), displaySizeCode(),
                               false);
  }
  rt.setResult(uint32_t(clamp));
}
void switchArt(ScriptRuntime& rt) {
  ClientModule& m = clientModule();
  // The button ids are stored before the checks, so they are kept even when no switch follows.
  m.largerArtButton = half(rt, 2);
  m.smallerArtButton = half(rt, 3);
  CatalogRow const* row = currentMachineRow();
  // Machine ids from 5000 to 5999 never switch art here.
  if (!m.layout || !row || row->machineId / 1000 == 5) return;
  if (int32_t direction = sarg(rt, 1); direction != 0) {
    char now = letter();
    // A positive direction goes from '6' to '8', a negative one from '1' to '8' and from '8' to
    // '6'. From any other letter the call passes 0.
    switchArtVariant(direction > 0 ? (now == '6' ? '8' : 0) : (now == '1' ? '8' : now == '8' ? '6' : 0), true, true);
  }
  // Also after a switch that changed nothing (the art asked for is not
  // installed, or the letter was already asked for): the buttons show
  // again what this machine offers instead of staying disabled.
  refreshArtSwitchButtons();
}

// Creation and destruction

void createPicture(ScriptRuntime& rt) {
  LayoutElement e{half(rt, 1), half(rt, 2), half(rt, 3), half(rt, 4), half(rt, 5), half(rt, 6),
                  half(rt, 7), half(rt, 8), half(rt, 9), half(rt, 10), stPictureFromArchive};
  PictureCache cache;
  makeElementSprite(e, cache);
}
void createButton(ScriptRuntime& rt) {
  // Removes an object that already has this id, which is also the third value of the new element.
  // Deleting null does nothing, so a free id needs no check.
  delete slotObject(rt, 3);
  ButtonElement b{};
  b.head = LayoutElement{half(rt, 1), half(rt, 2), half(rt, 3), half(rt, 4), half(rt, 5), half(rt, 6),
                         half(rt, 7), half(rt, 8), half(rt, 9), half(rt, 10), stMachineButton};
  b.pressedPicture = half(rt, 11);
  b.disabledPicture = half(rt, 12);
  makeButtonSprite(b);
}
void deleteList(ScriptRuntime& rt) {
  // Unlike the show and enable lists, this one has no leading switch, so ids start at word 0.
  if (auto w = listArgument(rt, "42")) forEachObject(*w, 0, deleteOne, false);
}
void deleteObjects(ScriptRuntime& rt) { forEachObject(argumentsFrom(rt, 1), 0, deleteOne, false); }
// A non-zero first word brings the listed objects back, 0 purges them. The suitcases are flushed
// in both cases, before any object changes state.
void purgeList(ScriptRuntime& rt) {
  auto w = listArgument(rt, "43");
  if (!w || w->empty()) return;
  flushSuitcases();
  bool restore = (*w)[0] != 0;
  for (size_t i = 1; i < w->size(); ++i)
    if (CSlotSprite* s = findSlotSprite(int16_t((*w)[i]))) s->setPurged(!restore);
  if (restore) placePayLinesWithScreen(letter());
  else placePayLines(Point(-10000, 0));
}
// The list is used both ways: each word comes in as a sprite's priority and goes back as its
// handle. The ids are taken as one block and counted up, one per sprite.
void createScriptSprites(ScriptRuntime& rt) {
  uint32_t count = std::min(rt.arg(2), uint32_t(kMaxListWords));
  auto w = readScriptWords(rt, rt.arg(1), count, "77");
  if (!w || w->empty()) return;
  NativeRegistries& registries = nativeRegistries();
  uint16_t id = takeScriptSpriteIds(uint16_t(count));
  for (int32_t& element : *w) {
    auto* sprite = new qSh::qSprite(id, nullptr);
    sprite->setPosition(screenOffset());
    sprite->setPriority(int16_t(element));
    if (qSh::qApp::display) sprite->setParent(qSh::qApp::display);
    sprite->setVisible(true);
    // The registry gets the sprite together with its deleter, so from here on it must be destroyed
    // through its handle, not with a plain delete.
    uint32_t handle = registries.handles.add(HandleKind::ScriptSprite, sprite,
                                             [](void* p) { deleteScriptLayer(static_cast<qSh::qSprite*>(p)); });
    // Ids have 16 bits and can come round again. An older sprite under the same id has to go
    // before its entry is overwritten, since deleteScriptSpriteList would refuse a handle that the
    // map no longer names.
    if (auto old = registries.scriptSprites.find(id); old != registries.scriptSprites.end())
      registries.handles.destroy(HandleKind::ScriptSprite, old->second);
    registries.scriptSprites[id] = handle;
    element = int32_t(handle);
    ++id;
  }
  writeScriptWords(rt, rt.arg(1), *w, "77");
}
void deleteScriptSpriteList(ScriptRuntime& rt) {
  auto w = readScriptWords(rt, rt.arg(1), std::min(rt.arg(2), uint32_t(kMaxListWords)), "78");
  if (!w) return;
  NativeRegistries& registries = nativeRegistries();
  for (int32_t handle : *w) {
    qSh::qSprite* sprite = scriptSprite(uint32_t(handle));
    if (!sprite) continue;
    auto entry = registries.scriptSprites.find(uint16_t(sprite->getId()));
    // Deletes only if the map still names this very handle for the sprite's id, which keeps the
    // map and the registry in step.
    if (entry == registries.scriptSprites.end() || entry->second != uint32_t(handle)) continue;
    registries.scriptSprites.erase(entry);
    // The sprite pointer is dead after this line, which is why its id was read earlier.
    registries.handles.destroy(HandleKind::ScriptSprite, uint32_t(handle));
  }
}
// Runs one four-byte animation command. In the first byte, 0x80 sets a picture, 0x40 moves the
// sprite, 0x20 makes the result 0 instead of 1, and the low four bits choose the sprite.
void animationStep(ScriptRuntime& rt) {
  std::span<uint8_t> command = rt.rtResolveRef(rt.arg(4));
  if (command.size() < 4) {
    rt.rtFailRun("Client native 79: a reference outside the script's memory");
    return;
  }
  uint8_t b0 = command[0], b1 = command[1], b2 = command[2], b3 = command[3];
  // The low four bits are an index, so one more word is read and the last one used: 0xC2 reads
  // three handles and takes the third.
  auto handles = readScriptWords(rt, rt.arg(3), (b0 & 0x0F) + 1u, "79");
  if (!handles) return;
  // Set before the sprite is looked up, so the script gets its answer even when the handle finds
  // nothing.
  rt.setResult((b0 & 0x20) ? 0 : 1);
  qSh::qSprite* sprite = scriptSprite(uint32_t(handles->back()));
  if (!sprite) return;
  if (b0 & 0x80) {
    if (qSh::qBitmap* b = loadScreenPicture(uint8_t(rt.arg(2)), b1, 0, false)) {
      sprite->setBitmap(b);
      b->release();
    }
  }
  if (!(b0 & 0x40)) return;
  int dx, dy;
  if (b0 & 0x80) {
    // With a picture in the second byte, one byte is left per axis, holding a sign bit and seven
    // bits of distance: 0x05 is 5 and 0x85 is -5, not two's complement.
    dx = (b2 & 0x80) ? -(b2 & 0x7F) : (b2 & 0x7F);
    dy = (b3 & 0x80) ? -(b3 & 0x7F) : (b3 & 0x7F);
  } else {
    // Without a picture the second byte lends three more bits to the distance across, and its top
    // bit is the sign: 0x90 followed by 0x0A gives 256 + 10, negated to -266.
    dx = ((b1 >> 4) & 7) * 256 + b2;
    if (b1 & 0x80) dx = -dx;
    dy = (b1 & 0x08) ? -b3 : (b1 & 7) * 256 + b3;
  }
  sprite->move(short(dx), short(dy));
}

}  // namespace reelfaceNS::screenObjectNatives
