/*
 * Turns the element records of a layout message into live sprites. CSlotSprite enters itself in
 * the sprite registry from its constructor, so the building pass can ignore the pointers that most
 * makers return. A rebuild removes the old reels and sprites first, then creates the new ones list
 * by list. Picture elements share bitmaps through a cache that lives only while their list is
 * being built.
 */
#include "screenBuild.h"

#include "qBitmap.h"
#include "numSprite.h"
#include "progressiveBar.h"
#include "reel.h"
#include "textSprite.h"
#include "screenClient.h"
#include "slotSprite.h"

namespace reelfaceNS {

PictureCache::~PictureCache() {
  for (auto& entry : pictures_)
    if (entry.second) entry.second->release();
}

qSh::qBitmap* PictureCache::get(uint16_t suitcaseId, int16_t index) {
  auto key = std::make_pair(suitcaseId, index);
  auto it = pictures_.find(key);
  if (it != pictures_.end()) return it->second;
  // A failed load is stored as null too, so the same missing picture is not asked for again. The
  // cache keeps the loader's reference until its destructor releases it.
  qSh::qBitmap* picture = loadScreenPicture(suitcaseId, index, 0, false);
  pictures_[key] = picture;
  return picture;
}

bool pictureElementMakesSprite(LayoutElement const& element) {
  // Limit bits may accompany either kind: flags of 1 | stTopLimit reduce to 1 and still make a
  // sprite, while 1 | 16 gives 17 and makes none.
  uint16_t kind = element.flags & ~(stTopLimit | stBottomLimit | stLeftLimit | stRightLimit);
  return kind == 1 || kind == 16;
}

CSlotSprite* makeElementSprite(LayoutElement const& element, PictureCache& cache) {
  // This runs before the kind check, so an element that makes no sprite still removes the one
  // holding its id.
  delete findSlotSprite(element.elementId);
  if (!pictureElementMakesSprite(element)) return nullptr;
  uint16_t suitcaseId = static_cast<uint16_t>(element.kind);
  qSh::qBitmap* picture = suitcaseId != 0 ? cache.get(suitcaseId, element.index) : nullptr;
  return new CSlotSprite(element, picture);
}

CBtnSprite* makeButtonSprite(ButtonElement const& element) {
  if (element.head.flags & stWindowPlaced) return nullptr;
  return new CBtnSprite(element);
}

CSlotMenuButton* makeMenuButton(ButtonElement const& element) { return new CSlotMenuButton(element); }

CReel* makeReel(ReelLayout const& layout, int index) { return new CReel(layout, index); }

CTextSprite* makeTextSprite(TextElement const& element) {
  if (element.head.flags & stTextNotBuilt) return nullptr;
  return new CTextSprite(element);
}

CNumSprite* makeNumberMeter(NumberMeterLayout const& layout) { return new CNumSprite(layout); }

CProgressiveBar* makeProgressiveBar(ProgressiveBarLayout const& layout) { return new CProgressiveBar(layout); }

void buildScreenSprites(MachineLayout const& layout, std::vector<int16_t> const* keptStops) {
  deleteAllReels();
  deleteAllSlotSprites();
  {
    PictureCache cache;
    for (int i = 0; i < layout.countA; ++i) makeElementSprite(layout.listA[i], cache);
  }
  for (int i = 0; i < layout.countB; ++i) makeButtonSprite(layout.listB[i]);
  for (int i = 0; i < layout.countD; ++i) makeNumberMeter(layout.listD[i]);
  delete machineProgressiveMeter();
  for (int i = 0; i < layout.countE; ++i) {
    CProgressiveBar* bar = makeProgressiveBar(layout.listE[i]);
    // The only bar of separate pictures is the machine's meter, driven by
    // the server's jackpot news; it grows at once.
    if (!machineProgressiveMeter() && layout.countE == 1 && !bar->usesStrip()) {
      machineProgressiveMeter() = bar;
      bar->start();
    }
  }
  ReelSetup& setup = reelSetup();
  setup.firstShadePicture = layout.layoutWord0;
  setup.firstShadeSprite = layout.layoutWord1;
  setup.stopSoundArchive = static_cast<uint16_t>(layout.layoutWord2);
  setup.stopSound = static_cast<uint16_t>(layout.layoutWord3);
  setup.spinSoundArchive = static_cast<uint16_t>(layout.layoutWord7);
  setup.spinSound = static_cast<uint16_t>(layout.layoutWord8);
  for (int i = 0; i < layout.reelCount; ++i) {
    ReelLayout reel = layout.reels[i];
    // The stop is changed in a copy because the layout is const. With three kept stops and five
    // reels, reels 3 and 4 start on the layout's own stop.
    if (keptStops && size_t(i) < keptStops->size()) reel.startStop = (*keptStops)[size_t(i)];
    makeReel(reel, i);
  }
  for (int i = 0; i < layout.countC; ++i) makeTextSprite(layout.listC[i]);
}

}  // namespace reelfaceNS
