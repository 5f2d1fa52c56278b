#pragma once
// Building the machine screen's sprites from the layout message: one maker
// per element kind, each building the right sprite class (or nothing for an
// element that the set-up does not build), and one pass that builds every
// element of a layout in the set-up's order.

#include <map>
#include <utility>
#include <vector>

#include "messageRecords.h"

namespace qSh {
class qBitmap;
}

namespace reelfaceNS {

class CBtnSprite;
class CNumSprite;
class CProgressiveBar;
class CTextSprite;
class CReel;
class CSlotMenuButton;
class CSlotSprite;

// Pictures shared by several picture elements of one set-up, loaded once
// and released when the cache goes.
class PictureCache {
 public:
  PictureCache() = default;
  PictureCache(PictureCache const&) = delete;
  PictureCache& operator=(PictureCache const&) = delete;
  ~PictureCache();
  // The picture (no reference for the caller) or null.
  qSh::qBitmap* get(uint16_t suitcaseId, int16_t index);

 private:
  std::map<std::pair<uint16_t, int16_t>, qSh::qBitmap*> pictures_;
};

// Whether a picture element's kind (its flags without the limit bits) makes a sprite.
bool pictureElementMakesSprite(LayoutElement const& element);
// A picture element's sprite (plain art or the background tile); any
// sprite registered under its id is deleted first. Null when the kind
// makes none.
CSlotSprite* makeElementSprite(LayoutElement const& element, PictureCache& cache);
// A machine button; null for a window-placed one (the menu header builds those).
CBtnSprite* makeButtonSprite(ButtonElement const& element);
CSlotMenuButton* makeMenuButton(ButtonElement const& element);
CReel* makeReel(ReelLayout const& layout, int index);
// A text sprite; null for an element the set-up does not build (flag 0x400).
CTextSprite* makeTextSprite(TextElement const& element);
CNumSprite* makeNumberMeter(NumberMeterLayout const& layout);
CProgressiveBar* makeProgressiveBar(ProgressiveBarLayout const& layout);

// Builds every screen sprite of the layout, in order: pictures, buttons,
// number meters, progressive bars, reels (after the reel set-up values are taken from the
// layout), texts. The previous screen's sprites and reels are deleted
// first. With kept stops (the same machine laid out again) each reel
// starts on the stop it showed.
void buildScreenSprites(MachineLayout const& layout, std::vector<int16_t> const* keptStops = nullptr);

}  // namespace reelfaceNS
