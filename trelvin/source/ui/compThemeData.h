#pragma once
// What the composite theme keeps on each control: the pictures it built
// for the control, one per state index, and the values they were built
// from, so that layout can tell when they are stale.

#include <string>

#include "qBitmap.h"
#include "qCtl.h"
#include "qGeometry.h"
#include "qTheme.h"

namespace qSh {

class qSuitCase;

class compThemeData : public qThemeData {
 public:
  explicit compThemeData(qSuitCase* from) : qThemeData("CTHM"), suitCase(from) {}
  ~compThemeData() override { dropPictures(); }
  compThemeData(compThemeData const&) = delete;
  compThemeData& operator=(compThemeData const&) = delete;

  virtual void dropPictures() {
    for (qBitmap*& p : pictures) {
      if (p) p->release();
      p = nullptr;
    }
  }

  // By state index: (disabled ? 2 : 0) + (selected ? 1 : 0).
  qBitmap* pictures[4] = {};
  qSuitCase* suitCase;  // the archive the pictures come from
  qSize<short> size;
};

// Controls whose pictures depend on their text and attributes.
class compTextData : public compThemeData {
 public:
  using compThemeData::compThemeData;
  // Whether the size, text or attributes differ from what the pictures
  // were built for; stores the new values.
  bool changed(qCtl const* ctl) {
    uint32_t attributes = ctl->getAttrib() & 0xFFFFFF;
    bool differs = size != ctl->getSize() || text != ctl->getText() || attrib != attributes;
    size = ctl->getSize();
    text = ctl->getText();
    attrib = attributes;
    return differs;
  }
  std::string text;
  uint32_t attrib = 0;
};

class compDlgThemeData : public compThemeData {
 public:
  using compThemeData::compThemeData;
  int titleStyle = 0;
  bool childrenMoved = true;
  bool closeBox = false;
  bool closeHeld = false;
  std::string title;
  qRect<short> closeRect;
};

class compPBData : public compTextData {
 public:
  using compTextData::compTextData;
  ~compPBData() override { dropPictures(); }
  void dropPictures() override {
    compTextData::dropPictures();
    if (focus) focus->release();
    focus = nullptr;
  }
  qBitmap* focus = nullptr;
  bool focusAvailable = false;
  qPoint<short> underlineStart, underlineEnd;  // relative to the button
};

class comp2StateTData : public compTextData {
 public:
  using compTextData::compTextData;
  qRect<short> box, textRect, focusRect;  // in the parent's coordinates
  qPoint<short> laidAt;                    // the button's position they were made for
  bool laying = false;                     // guards the resize inside layout
};
class compRadioTData : public comp2StateTData {
 public:
  using comp2StateTData::comp2StateTData;
};

class compGrpTData : public compTextData {
 public:
  using compTextData::compTextData;
};

class compStatTData : public compTextData {
 public:
  using compTextData::compTextData;
};

class compTabItmTData : public compThemeData {
 public:
  using compThemeData::compThemeData;
  std::string text;
  bool laying = false;  // guards the resize inside layout
};

// Scroll bars, sliders and mini scrolls: the base pictures are the first
// arrow (top or left) by state, the mini scroll's first half likewise.
class compScrollTData : public compThemeData {
 public:
  using compThemeData::compThemeData;
  ~compScrollTData() override { dropPictures(); }
  void dropPictures() override {
    compThemeData::dropPictures();
    dropSecond();
    dropTrack();
    dropThumb();
  }
  void dropFirst() { compThemeData::dropPictures(); }
  void dropSecond() {
    for (qBitmap*& p : second) drop(p);
  }
  void dropTrack() { drop(track); }
  void dropThumb() { drop(thumb); }

  qBitmap* second[4] = {};  // the other arrow (bottom or right), by state
  qBitmap* track = nullptr;
  qBitmap* thumb = nullptr;
  qSize<short> firstSize, secondSize, thumbSize, trackSize;  // what the pictures were made for

 private:
  static void drop(qBitmap*& p) {
    if (p) p->release();
    p = nullptr;
  }
};

}  // namespace qSh
