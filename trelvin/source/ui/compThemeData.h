#pragma once
// What the composite theme keeps on each control: the pictures it built
// for the control, one per state index, and the values they were built
// from, so that layout can tell when they are stale.

#include <string>

#include "qBitmap.h"
#include "qCtl.h"
#include "qFont.h"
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

// Text controls: while the theme's plain-text font stands in for the
// control's own font, the data keeps the own one (with a reference) to
// give it back for an HTML page.
class compEdtThemeData : public compThemeData {
 public:
  using compThemeData::compThemeData;
  ~compEdtThemeData() override {
    if (ownFont) ownFont->release();
  }
  // Takes the control's font and gives it the plain one, or gives the own
  // font back; nothing when the control already has the font asked for.
  void usePlainFont(qCtl* ctl, qFont* plain, bool on) {
    if (on == replaced) return;
    if (on) {
      ownFont = ctl->getFont();
      if (ownFont) ownFont->use();
      ctl->setFont(plain);
    } else {
      ctl->setFont(ownFont);
      if (ownFont) ownFont->release();
      ownFont = nullptr;
    }
    replaced = on;
  }
  qFont* ownFont = nullptr;
  bool replaced = false;
  uint32_t look = 0;    // the attribute bit that chose the centre piece
  bool laying = false;  // guards against layout re-entered through the text
};

// Combo boxes: the drop button's pictures by state, made for its rectangle.
class compComboTDat : public compThemeData {
 public:
  using compThemeData::compThemeData;
  qRect<short> button;  // within the combo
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
