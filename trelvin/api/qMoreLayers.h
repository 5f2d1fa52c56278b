#pragma once
// Small layers beside sprites: a flat colour painted through an alpha map,
// a mask picture from an archive with its two colours, and the movie
// layers. Movies are played by a plug-in module that this system does not
// have; the framework only makes the layer through the plug-in's entry and
// draws the frame picture the plug-in keeps in it.

#include <cstdint>

#include "qColor.h"
#include "qLayer.h"

namespace qSh {

class qAlphaMap;
class qBitmap;
class qIMemFile;
class qInputFile;
class qSuitCase;

class qAlphaLayer : public qLayer {
 public:
  // Without a source rectangle the whole map is used.
  qAlphaLayer(unsigned long id, qAlphaMap* alphaMap, qColorSpec fillColor,
              qRect<short> const* srcRect = nullptr);
  ~qAlphaLayer() override;

  void setAMap(qAlphaMap* map, qRect<short> const* srcRect = nullptr);
  qAlphaMap* getAMap() const { return alphaMap_; }
  qRect<short> getSrcRect() const { return srcRect_; }
  void setFillColor(qColorSpec color);
  qColorSpec getFillColor() const { return fillColor_; }
  // Called by the program after it changed the map's values.
  void alphaChanged() { setDirty(); }
  void internalUpdate(qBitmap& bitmap, qPoint<short> const& origin,
                      qRect<short> const& clip) override;

 private:
  qAlphaMap* alphaMap_ = nullptr;
  qRect<short> srcRect_;
  qColorSpec fillColor_;
};

class qMaskLayer : public qLayer {
 public:
  // Reads the "MASK" item; raises "Mask Layer bad data marker!" for any
  // other data.
  qMaskLayer(unsigned long id, qSuitCase& suitcase, int entry, qColorSpec bgColor,
             qColorSpec fgColor);
  ~qMaskLayer() override;

  void setBgColor(qColorSpec color);
  void setFgColor(qColorSpec color);
  qColorSpec getBgColor() const { return bgColor_; }
  qColorSpec getFgColor() const { return fgColor_; }
  qSize<short> getMaskSize() const { return maskSize_; }
  // The mask bytes and how many of them the item really holds (an item
  // may be shorter than its width times its height).
  uint8_t const* getMaskData() const;
  uint32_t getMaskDataLength() const;

 private:
  qColorSpec bgColor_;
  qColorSpec fgColor_;
  qSize<short> maskSize_;
  uint32_t maskData_ = 0;  // offset of the bytes in the blob
  qIMemFile* blob_ = nullptr;
};

// A playing movie; the player's subclass keeps the frame picture current.
class qMovie : public qLayer {
 public:
  // There is no generic movie player: always null.
  static qMovie* create(char const* file, unsigned long id, qCompLayer* parent,
                        qRect<short> const& rect, short priority);
  static qMovie* create(qInputFile& file, unsigned long id, qCompLayer* parent,
                        qRect<short> const& rect, short priority);
  ~qMovie() override;

  layerType getType() const override { return ltMovie; }
  void internalUpdate(qBitmap& bitmap, qPoint<short> const& origin,
                      qRect<short> const& clip) override;

 protected:
  qMovie(unsigned long id, qCompLayer* parent, qRect<short> const& rect, short priority);
  qBitmap* frame_ = nullptr;
};

// A Smacker movie made by the movie plug-in's "createSmk" entry.
class qSmk : public qLayer {
 public:
  // Null unless the plug-in was loaded at start; null when the file cannot
  // be opened or the plug-in fails.
  static qSmk* create(char const* file, unsigned long id, qCompLayer* parent,
                      qPoint<short> const& point, short priority);
  static qSmk* create(qInputFile& file, unsigned long id, qCompLayer* parent,
                      qPoint<short> const& point, short priority);
  ~qSmk() override;

  // The size is the movie's own: resizing is ignored.
  void setSize(qSize<short> const& size) override;
  layerType getType() const override { return ltSmk; }
  void internalUpdate(qBitmap& bitmap, qPoint<short> const& origin,
                      qRect<short> const& clip) override;

  // The plug-in's entry: path, id, parent, position, priority.
  using createEntry = qSmk* (*)(char const*, uint32_t, qCompLayer*, qPoint<short> const&, short);
  // The plug-in module is "qShSmk" (KESTOVAR_MOVIE_PLUGIN names another
  // plain name); the platform interface loads it at start and lets it go
  // at the end.
  static void internalLoadPlugin();
  static void internalUnloadPlugin();
  static bool isSupported();

 protected:
  qSmk(unsigned long id, qCompLayer* parent, qPoint<short> const& point, short priority);
  qBitmap* frame_ = nullptr;
};

}  // namespace qSh
