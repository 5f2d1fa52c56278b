#pragma once
// A 32-bit picture with straight alpha laid over a scene (lines and
// frames), kept as the runs of its painted pixels row by row: runs of
// opaque pixels, which a 16-bit target takes as they are, and runs of the
// others, which blend; both kept ready for 16-bit targets too. Drawn onto a
// bitmap it skips the clear pixels and copies the opaque ones, where a
// bitmap of the same picture blends every pixel of the area; what it draws
// is exactly what copyFrom draws from that bitmap.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "qGeometry.h"

namespace qSh {

class qBitmap;

class qSparsePicture {
 public:
  // From width x height 0xAARRGGBB words, row after row, pitch words apart;
  // a pixel whose alpha is 0 counts as clear.
  qSparsePicture(uint32_t const* pixels, int width, int height, int pitch);
  ~qSparsePicture();

  qSize<short> getSize() const { return size_; }
  // The box of the painted pixels; empty when there are none.
  qRect<short> getInked() const { return inked_; }

  // Composites the picture with its top-left at `at` onto the target, inside
  // the clip and the target's drawing area. Not to be called from two
  // threads at once: a draw onto a 16-bit target keeps what it did.
  void drawOnto(qBitmap& target, qPoint<short> at, qRect<short> const& clip) const;

 private:
  struct Run {
    int16_t x;
    int16_t length;
    bool copy;         // all opaque
    uint32_t first;    // index of its first pixel in pixels_
    uint32_t first16;  // in pixels16_ when copied, else in planes_
  };
  // The painted pixels from x to end of a row, split at its long runs of opaque ones.
  void addRuns(uint32_t const* row, int x, int end);
  // The four planes of a run that blends, onto the end of planes_.
  void addPlanes(uint32_t const* pixels, int count);
  // The runs of a row, in x order: rows_[y] to rows_[y + 1].
  Run const* rowBegin(int y) const { return runs_.data() + rows_[std::size_t(y)]; }
  Run const* rowEnd(int y) const { return runs_.data() + rows_[std::size_t(y) + 1]; }
  // Calls visit(run, y, from, to, skip) for every piece of a run inside the
  // area, the picture's top-left at `at`: target row y, columns from to to,
  // the piece starting `skip` pixels into the run.
  template <typename Visit>
  void forEachPiece(qPoint<short> at, qRect<short> const& area, Visit visit) const;
  // Targets without a row blend of their own take the area as a bitmap.
  void drawThroughBitmap(qBitmap& target, qPoint<short> at, qRect<short> const& area) const;
  // The copies and blends of a draw onto 16-bit pixels at `data`, the
  // blends' pixels copied out of the runs into one stream in the order they
  // blend. The last few draws are kept, since a picture laid over moving
  // reels is drawn over the same reel windows of the same target every
  // frame: finding a draw's pieces among the runs cost about a quarter of
  // the draw, and the pieces of a window lie scattered over the runs.
  struct Draw16;
  Draw16 const& draw16(uint8_t* data, std::ptrdiff_t pitch, int width, qPoint<short> at,
                       qRect<short> const& area) const;

  qSize<short> size_;
  qRect<short> inked_;
  std::vector<Run> runs_;
  std::vector<uint32_t> rows_;
  std::vector<uint32_t> pixels_;
  // For 16-bit targets: the opaque runs' RGB555 pixels, and the other runs'
  // pixels as planes of red, green, blue and destination share (as the
  // row blend takes it) bytes, each a run long.
  std::vector<uint16_t> pixels16_;
  std::vector<uint8_t> planes_;
  mutable std::vector<Draw16> draws16_;  // oldest first
};

}  // namespace qSh
