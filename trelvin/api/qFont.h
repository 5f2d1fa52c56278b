#pragma once
// The framework's font base and its bitmap font: a strip of glyph coverage
// (all characters side by side in one alpha map) with a table of glyph
// edges. The font covers character codes 32 to 32 + count - 1; the glyph of
// code c occupies strip columns edges[c - 32] up to edges[c - 31].

#include <cstdint>
#include <vector>

#include "qThing.h"

namespace qSh {

class qAlphaMap;

class qFont : public qThing {
 public:
  // Text flags of every text call.
  enum : unsigned long {
    tildeMarks = 1,  // "~" underlines the next character; "~~" is one underlined tilde
    outline = 2,     // a one-pixel halo in the background colour, 2 pixels wider and taller
  };

  // Standard fonts: entries of the application's standard-font archive.
  // 0 to 27 are proportional, size index (0 to 6) x 4 plus the style (0
  // regular, 1 bold, 2 bold italic, 3 italic); 28 to 39 monospace, four
  // styles in each of three sizes.
  enum stdFont : int { defaultFont = 12 };
  // The standard font with one reference for the caller; null when it
  // cannot be loaded.
  static qFont* create(stdFont n);

  // Takes a reference to the strip and ownership of the count + 1 edges,
  // which come from qMemory::malloc.
  qFont(qAlphaMap* strip, uint16_t charCount, uint16_t baseline, uint16_t* edges);
  // Shares the strip and copies the edges; only a bitmap font can be copied.
  qFont(qFont const& other);
  ~qFont() override;

  void use() { ++refCount_; }
  // Deletes the font when the last reference goes; returns the remaining count.
  int release();

  virtual int getHeight() const;
  int getAscent() const { return baseline_ + 1; }
  int getDescent() const { return getHeight() - baseline_ - 1; }
  uint16_t getBaseline() const { return baseline_; }
  uint16_t getCharCount() const { return charCount_; }
  uint16_t const* getEdges() const { return edges_; }
  qAlphaMap* getAlpha() const { return strip_; }

  // Width of a character the font has, 0 for any other byte.
  int glyphWidth(unsigned char c) const;
  // Width in pixels of the first length bytes of the text.
  virtual int getWidth(char const* text, int length, unsigned long flags) const;
  // Length in characters of the first line of the text.
  int getLineBreak(char const* text, int width, bool force, unsigned long flags) const;
  int FastGetLineBreak(char const* text, int width, bool force, unsigned long flags) const;
  // The start offset of each line; the caller deletes the list.
  std::vector<int>* layoutText(char const* text, int width, unsigned long flags) const;

 protected:
  void setBaseline(uint16_t baseline) { baseline_ = baseline; }

 private:
  // getLineBreak for a text whose first line end (or end) is full
  // characters on.
  int breakLine(char const* text, int full, int width, bool force, unsigned long flags) const;
  // The most of the text's first length characters whose width is at most
  // width (0 when not even one fits).
  int longestFitting(char const* text, int length, int width, unsigned long flags) const;

  qAlphaMap* strip_;
  uint16_t charCount_;
  uint16_t baseline_;
  uint16_t* edges_;
  int refCount_ = 1;
};

}  // namespace qSh
