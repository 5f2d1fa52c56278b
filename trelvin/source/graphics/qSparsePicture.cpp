/*
 * Stores a 32-bit picture as runs of painted pixels per row, so that drawing passes over its clear
 * areas. The constructor finds the painted stretches and splits them into long opaque runs, which
 * are copied, and the rest, which are blended. Drawing clips the inked area and visits the run
 * pieces inside it. A 16-bit target without alpha map gets a prepared list of copies and blends,
 * kept for repeated draws to the same place; a 32-bit target without valid alpha is blended row by
 * row. Other targets receive the pieces through a temporary bitmap.
 */
#include "qSparsePicture.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "qBitmap.h"
#include "qBlendSimd.h"

namespace qSh {

namespace {

// Clear pixels between two runs closer than this join them into one: a
// clear pixel blends to what was there, and one call for the pair costs
// less than two. Opaque pixels fewer than kCopyRun in a row blend with the
// pixels around them for the same reason.
constexpr int kJoinGap = 32;
constexpr int kCopyRun = 32;
// Draws kept per picture: a reel window each, and a few more.
constexpr std::size_t kKeptDraws = 8;

bool opaque(uint32_t pixel) { return pixel >> 24 == 255; }

// An opaque pixel as the 16-bit row blend stores it: RGB555, bit 15 clear.
uint16_t to555(uint32_t pixel) {
  // Each shift drops a channel's low three bits and moves it into place: 0xFFFF8040 has channels
  // 255, 128 and 64, which become 31, 16 and 8, stored as 0x7E08.
  return static_cast<uint16_t>((pixel >> 9 & 0x7C00u) | (pixel >> 6 & 0x03E0u) | (pixel >> 3 & 0x001Fu));
}

}  // namespace

// A draw resolved to addresses. The fields from data to area are the key it is found by. The
// copies point into the target and into pixels16_, the blends into the target and into this draw's
// own blocks. Moving a draw keeps those block pointers good, since the vector's storage moves
// along; a copied draw would still point into the original's blocks.
struct qSparsePicture::Draw16 {
  struct Copy {
    uint16_t* dst;
    uint16_t const* src;
    int count;
  };
  uint8_t* data;
  std::ptrdiff_t pitch;
  int width;
  qPoint<short> at;
  qRect<short> area;
  std::vector<Copy> copies;
  std::vector<PlanesSpan> blends;
  // The blends' pixels, each span's blocks after the one before's.
  struct alignas(kPlanesBlock) Block {
    uint8_t planes[kPlanesBlock];
  };
  std::vector<Block> blocks;
};

// Defined here because Draw16 is a complete type only in this file.
qSparsePicture::~qSparsePicture() = default;

// The pitch counts pixels, not bytes, and negative sizes become 0. rows_ has one entry more than
// there are rows: entries y and y + 1 bound the runs of row y, so a row without paint has two
// equal ones.
qSparsePicture::qSparsePicture(uint32_t const* pixels, int width, int height, int pitch)
    : size_(static_cast<short>(std::max(width, 0)), static_cast<short>(std::max(height, 0))),
      rows_(std::size_t(size_.height()) + 1) {
  // The bounds start inverted, so a picture without paint fails the test left < right at the end
  // and inked_ is not set.
  int left = size_.width(), right = 0, top = size_.height(), bottom = 0;
  for (int y = 0; y < size_.height(); ++y) {
    uint32_t const* row = pixels + std::ptrdiff_t(y) * pitch;
    auto painted = [row](int x) { return (row[x] >> 24) != 0; };
    for (int x = 0; x < size_.width();) {
      if (!painted(x)) {
        ++x;
        continue;
      }
      int end = x + 1, gap = 0;
      // Looks ahead for more paint. A gap of 31 clear pixels is bridged, one of 32 ends the
      // stretch. end moves only past painted pixels, so trailing clear ones are left out.
      for (int probe = end; probe < size_.width() && gap < kJoinGap; ++probe) {
        if (painted(probe)) end = probe + 1, gap = 0;
        else ++gap;
      }
      addRuns(row, x, end);
      left = std::min(left, x), right = std::max(right, end);
      top = std::min(top, y), bottom = y + 1;
      x = end;
    }
    rows_[std::size_t(y) + 1] = static_cast<uint32_t>(runs_.size());
  }
  if (left < right)
    inked_ = {static_cast<short>(left), static_cast<short>(top), static_cast<short>(right - left),
              static_cast<short>(bottom - top)};
}

// Splits one stretch into runs in rising x. With 5 translucent, 40 opaque and 5 translucent pixels
// it adds a blend of 5, a copy of 40 and a blend of 5; with 20 opaque pixels in the middle it adds
// a single blend of 30.
void qSparsePicture::addRuns(uint32_t const* row, int x, int end) {
  auto add = [&](int from, int to, bool copy) {
    if (from >= to) return;
    // The offsets are taken before the pixels are appended. The last one points into pixels16_ for
    // a copy and into planes_ for a blend. Both kinds also store their 32-bit pixels, which the
    // other targets need.
    runs_.push_back({static_cast<int16_t>(from), static_cast<int16_t>(to - from), copy,
                     static_cast<uint32_t>(pixels_.size()),
                     static_cast<uint32_t>(copy ? pixels16_.size() : planes_.size())});
    pixels_.insert(pixels_.end(), row + from, row + to);
    if (copy)
      std::transform(row + from, row + to, std::back_inserter(pixels16_), to555);
    else
      addPlanes(row + from, to - from);
  };
  int blendFrom = x;
  for (int at = x; at < end;) {
    int opaqueEnd = at;
    while (opaqueEnd < end && opaque(row[opaqueEnd])) ++opaqueEnd;
    if (opaqueEnd - at >= kCopyRun) {
      add(blendFrom, at, false);
      add(at, opaqueEnd, true);
      blendFrom = opaqueEnd;
    }
    // At a pixel that is not opaque, opaqueEnd equals at, so the step of one keeps the loop
    // moving.
    at = std::max(opaqueEnd, at + 1);
  }
  add(blendFrom, end, false);
}

// Lays a run out as four planes of count bytes each: red, green, blue, then the value planesRest
// makes of the alpha. The plane stride is therefore the run's full length, even when only a piece
// of it is drawn.
void qSparsePicture::addPlanes(uint32_t const* pixels, int count) {
  std::size_t const at = planes_.size(), plane = std::size_t(count);
  planes_.resize(at + 4 * plane);
  constexpr int kShifts[3] = {16, 8, 0};  // red, green, blue
  for (std::size_t k = 0; k < 3; ++k)
    for (std::size_t i = 0; i < plane; ++i) planes_[at + k * plane + i] = static_cast<uint8_t>(pixels[i] >> kShifts[k]);
  for (std::size_t i = 0; i < plane; ++i) planes_[at + 3 * plane + i] = planesRest(pixels[i] >> 24);
}

template <typename Visit>
void qSparsePicture::forEachPiece(qPoint<short> at, qRect<short> const& area, Visit visit) const {
  // The area must lie within the picture's rows, which drawOnto ensures by starting from inked_.
  // Runs rise in x, so a row ends at the first one at or beyond right. A run at 10 of length 20,
  // cut to 15 up to 25, is visited with skip 5.
  int const left = area.left() - at.x(), right = area.right() - at.x();  // in the picture
  for (int y = area.top(); y < area.bottom(); ++y) {
    Run const* const end = rowEnd(y - at.y());
    for (Run const* run = rowBegin(y - at.y()); run != end && run->x < right; ++run) {
      int const from = std::max<int>(run->x, left), to = std::min<int>(run->x + run->length, right);
      if (from < to) visit(*run, y, at.x() + from, at.x() + to, from - run->x);
    }
  }
}

void qSparsePicture::drawOnto(qBitmap& target, qPoint<short> at, qRect<short> const& clip) const {
  qRect<short> area = inked_;
  area += at;
  area &= clip;
  area &= target.drawingArea();
  if (area.isEmpty()) return;
  bool const to16 = target.getFormat() == qBitmap::pf16Bit && !target.getAlphaMap();
  bool const to32 = target.getFormat() == qBitmap::pf32Bit && !target.isAlphaValid();
  if (!to16 && !to32) return drawThroughBitmap(target, at, area);
  uint8_t* data = target.lockData();
  std::ptrdiff_t const pitch = target.getPitch();
  if (to16) {
    Draw16 const& draw = draw16(data, pitch, target.getSize().width(), at, area);
    // Copies first: a short blend reads and stores back pixels past its end.
    for (Draw16::Copy const& copy : draw.copies) std::memcpy(copy.dst, copy.src, std::size_t(copy.count) * 2);
    blendSpans16Planes(draw.blends.data(), draw.blends.size());
  } else {
    forEachPiece(at, area, [&](Run const& run, int y, int from, int to, int skip) {
      auto* row = reinterpret_cast<uint32_t*>(data + y * pitch);
      blendRowLerpA(row + from, pixels_.data() + run.first + skip, to - from);
    });
  }
  target.unlockData();
}

qSparsePicture::Draw16 const& qSparsePicture::draw16(uint8_t* data, std::ptrdiff_t pitch, int width,
                                                     qPoint<short> at, qRect<short> const& area) const {
  auto const same = [&](Draw16 const& draw) {
    return draw.data == data && draw.pitch == pitch && draw.width == width && draw.at == at && draw.area == area;
  };
  // A kept draw stays valid whatever the target's pixels hold, as it stores addresses and not
  // results. When the list is full, the draw built earliest goes, even if it was used lately.
  if (auto kept = std::find_if(draws16_.begin(), draws16_.end(), same); kept != draws16_.end()) return *kept;
  if (draws16_.size() == kKeptDraws) draws16_.erase(draws16_.begin());
  Draw16& draw = draws16_.emplace_back(Draw16{data, pitch, width, at, area, {}, {}, {}});
  std::vector<std::size_t> firstBlocks;
  forEachPiece(at, area, [&](Run const& run, int y, int from, int to, int skip) {
    uint16_t* const dst = reinterpret_cast<uint16_t*>(data + y * pitch) + from;
    int const count = to - from;
    if (run.copy) {
      draw.copies.push_back({dst, pixels16_.data() + run.first16 + skip, count});
      return;
    }
    // The last field tells whether a whole vector from the span's start still fits in the target
    // row; this is why width is part of the key. The block pointer is filled in at the end.
    draw.blends.push_back({dst, nullptr, count, from + kSpanVector <= width});
    firstBlocks.push_back(draw.blocks.size());
    uint8_t const* const planes = planes_.data() + run.first16 + skip;
    // A block of the span's pixels from `start`; those past its end clear.
    auto addBlock = [&](int start) {
      Draw16::Block& block = draw.blocks.emplace_back();
      for (int k = 0; k < 4; ++k)
        for (int i = 0; i < kSpanVector; ++i)
          block.planes[k * kSpanVector + i] =
              start + i < count ? planes[k * run.length + start + i] : k == 3 ? kClearRest : 0;
    };
    for (int block = 0; block < leadingBlocks(count); ++block) addBlock(block * kSpanVector);
    // The last block ends at the span's last pixel and may overlap the one before. A span shorter
    // than a vector starts it at 0 and is padded with clear pixels.
    addBlock(std::max(count - kSpanVector, 0));
  });
  // The block pointers are set only now, since blocks may have moved in memory while it grew.
  for (std::size_t i = 0; i < draw.blends.size(); ++i)
    draw.blends[i].blocks = draw.blocks[firstBlocks[i]].planes;
  return draw;
}

// The temporary bitmap covers just the area, so rows and columns are counted from its top left
// corner. If it cannot be made, nothing is drawn.
void qSparsePicture::drawThroughBitmap(qBitmap& target, qPoint<short> at, qRect<short> const& area) const {
  qBitmap* part = qBitmap::create(area.getSize(), qBitmap::pf32Bit, nullptr, nullptr, nullptr);
  if (!part) return;
  part->setAlphaValid(true);
  uint8_t* data = part->lockData();
  forEachPiece(at, area, [&](Run const& run, int y, int from, int to, int skip) {
    auto* row = reinterpret_cast<uint32_t*>(data + std::ptrdiff_t(y - area.top()) * part->getPitch());
    std::copy_n(pixels_.data() + run.first + skip, to - from, row + (from - area.left()));
  });
  part->unlockData();
  target.copyFrom(*part, {0, 0}, area.getPos(), area.getSize());
  part->release();
}

}  // namespace qSh
