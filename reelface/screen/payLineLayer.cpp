// The pay-line layer's drawing. The lines and frames are drawn once, into a
// picture of the layer's size, whenever what the layer shows changes to a
// look the state has not kept; every update of the display lays that
// picture over the update rectangle. Over spinning reels the display is
// updated every tick, and drawing 25 anti-aliased lines again each time
// cost far more than the reels; the picture is kept as runs of painted
// pixels, so the clear ones between the lines cost nothing.

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <utility>

#include "payLines.h"
#include "qBitmap.h"
#include "qSparsePicture.h"

namespace reelfaceNS {

payLinesLayer::payLinesLayer(PayLineState& state) : qLayer(0, {}, {}, 0), state_(state) {
  setPriority(static_cast<short>(state.depthBase_ > 0 ? state.depthBase_ - 1 : 0));
  setMouseDetect(false);
}

void payLinesLayer::setVisible(bool visible) {
  qLayer::setVisible(visible);
  if (visible && state_.linePictures()) state_.showLinePictures(true);
}

payLinesLayer::~payLinesLayer() {
  if (getParent()) setParent(nullptr);
}

qSh::qColorSpec payLinesLayer::lineColour(int line) const {
  qSh::qBitmap* label = state_.labelPicture(line % 9);
  if (!label) return qSh::qColorSpec(0xFF000000u);
  qSh::qColorSpec c = label->getPixel({static_cast<short>(label->getSize().width() / 2),
                                       static_cast<short>(label->getSize().height() / 2)});
  c.setAlpha(255);
  return c;
}

qSh::qRect<short> payLinesLayer::cellRect(int reel, int row) const {
  qSh::qRect<short> cell = state_.grid().cell(reel, row);
  return {static_cast<short>(cell.left() - cellOrigin.x()), static_cast<short>(cell.top() - cellOrigin.y()),
          cell.width(), cell.height()};
}

namespace {

// How a line is drawn, by art variant: a coloured band with a dark edge
// that parts it from the symbols below. The band is wider than the line
// width that places the courses: at that width a line reads thin over busy
// reels.
struct StrokeLook {
  double band, edge;
};
constexpr StrokeLook kStrokeLook[3] = {{5.0, 1.25}, {6.5, 1.5}, {8.5, 2.0}};

// The squared distance of a point from a segment.
double segmentDistance2(double px, double py, double ax, double ay, double bx, double by) {
  double dx = bx - ax, dy = by - ay, length2 = dx * dx + dy * dy;
  double t = length2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / length2, 0.0, 1.0) : 0.0;
  double ex = px - (ax + t * dx), ey = py - (ay + t * dy);
  return ex * ex + ey * ey;
}

// The columns from..to (to excluded) of row centre y, within x0..x1, that
// can lie closer than `reach` to the segment: outside them a pixel is that
// far from the segment's whole line already. A slanted line's box is mostly
// such pixels; the span keeps one column of margin on each side, more than
// any rounding, so the stroke is the same as over the whole box.
std::pair<int, int> rowSpan(double ax, double ay, double bx, double by, double y, double reach, int x0, int x1) {
  double const dx = bx - ax, dy = by - ay;
  if (dy == 0) return {x0, x1};
  double const across = ax + (y - ay) * dx / dy, half = reach * std::sqrt(dx * dx + dy * dy) / std::abs(dy);
  int const from = static_cast<int>(std::floor(std::max<double>(x0, across - half - 0.5))) - 1;
  int const to = static_cast<int>(std::ceil(std::min<double>(x1, across + half + 0.5))) + 1;
  return {std::max(from, x0), std::min(to, x1)};
}

// How much of a pixel whose centre lies d from the middle of a band of the
// half-width the band covers, 0 to 255 (a one-pixel soft edge).
uint8_t coverage(double halfWidth, double d) {
  return static_cast<uint8_t>(std::clamp(halfWidth + 0.5 - d, 0.0, 1.0) * 255 + 0.5);
}

// The edge: the line's colour darkened, nearly opaque.
qSh::qColorSpec edgeColour(qSh::qColorSpec c) {
  return qSh::qColorSpec(static_cast<uint8_t>(c.getRed() / 4), static_cast<uint8_t>(c.getGreen() / 4),
                         static_cast<uint8_t>(c.getBlue() / 4), 235);
}

}  // namespace

// The layer's picture while it is drawn: straight-alpha ARGB words, each
// paint laid over what is there as the display lays a picture over its own.
class payLinesLayer::Canvas {
 public:
  Canvas(int width, int height) : width_(width), height_(height), pixels_(size_t(width) * size_t(height)) {}
  int width() const { return width_; }
  int height() const { return height_; }

  // The colour over pixel (x, y) with a coverage of 0 to 255.
  void paint(int x, int y, qSh::qColorSpec colour, uint8_t cover) {
    uint32_t alpha = (uint32_t(colour.getAlpha()) * cover + 127) / 255;
    if (alpha == 0) return;
    uint32_t& pixel = pixels_[size_t(y) * size_t(width_) + size_t(x)];
    uint32_t under = pixel >> 24;
    uint32_t rest = under * (255 - alpha) / 255;
    uint32_t out = alpha + rest;
    auto channel = [&](uint32_t top, int shift) { return (top * alpha + ((pixel >> shift) & 255) * rest + out / 2) / out; };
    pixel = out << 24 | channel(colour.getRed(), 16) << 16 | channel(colour.getGreen(), 8) << 8 | channel(colour.getBlue(), 0);
  }
  void fill(qSh::qRect<short> rect, qSh::qColorSpec colour) {
    int x0 = std::max<int>(rect.left(), 0), x1 = std::min<int>(rect.right(), width_);
    int y0 = std::max<int>(rect.top(), 0), y1 = std::min<int>(rect.bottom(), height_);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) paint(x, y, colour, 255);
  }

  std::shared_ptr<qSh::qSparsePicture const> picture() const {
    return std::make_shared<qSh::qSparsePicture const>(pixels_.data(), width_, height_, width_);
  }

 private:
  int width_, height_;
  std::vector<uint32_t> pixels_;
};

void payLinesLayer::drawStroke(Canvas& canvas, std::vector<Segment> const& path, qSh::qColorSpec colour) const {
  if (path.empty()) return;
  StrokeLook const look = kStrokeLook[std::clamp(state_.variantIndex(), 0, 2)];
  double const half = look.band / 2, outer = half + look.edge, reach2 = (outer + 0.5) * (outer + 0.5);
  // A course's y is the top row of a band lineWidth high; its middle runs
  // through the middle of the line's label.
  double const down = lineWidth / 2.0;
  int const reach = static_cast<int>(std::ceil(outer)) + 1;
  // The band ends square at the layer's sides (the labels stand beyond
  // them). Coverage is gathered over the stroke's own box only.
  int const w = canvas.width(), h = canvas.height();
  auto const box = [&](Segment const& segment) {
    auto const& [a, b] = segment;
    return std::array<int, 4>{std::max(0, int(std::floor(std::min<double>(a.x(), b.x()) - reach))),
                              std::max(0, int(std::floor(std::min<double>(a.y(), b.y()) + down - reach))),
                              std::min(w, int(std::ceil(std::max<double>(a.x(), b.x()) + reach))),
                              std::min(h, int(std::ceil(std::max<double>(a.y(), b.y()) + down + reach)))};
  };
  std::array<int, 4> whole = box(path.front());
  for (Segment const& segment : path) {
    std::array<int, 4> const b = box(segment);
    whole = {std::min(whole[0], b[0]), std::min(whole[1], b[1]), std::max(whole[2], b[2]), std::max(whole[3], b[3])};
  }
  int const left = whole[0], top = whole[1], boxWidth = whole[2] - left, boxHeight = whole[3] - top;
  if (boxWidth <= 0 || boxHeight <= 0) return;
  std::vector<uint8_t> edge(size_t(boxWidth) * size_t(boxHeight)), band(edge.size());
  for (Segment const& segment : path) {
    auto const& [a, b] = segment;
    double ax = a.x(), ay = a.y() + down, bx = b.x(), by = b.y() + down;
    auto const [x0, y0, x1, y1] = box(segment);
    for (int y = y0; y < y1; ++y) {
      auto const [from, to] = rowSpan(ax, ay, bx, by, y + 0.5, outer + 0.5, x0, x1);
      for (int x = from; x < to; ++x) {
        double d2 = segmentDistance2(x + 0.5, y + 0.5, ax, ay, bx, by);
        if (d2 >= reach2) continue;
        double d = std::sqrt(d2);
        size_t i = size_t(y - top) * size_t(boxWidth) + size_t(x - left);
        edge[i] = std::max(edge[i], coverage(outer, d));
        band[i] = std::max(band[i], coverage(half, d));
      }
    }
  }
  for (auto [bytes, paint] : {std::pair{&edge, edgeColour(colour)}, std::pair{&band, colour}})
    for (int y = 0; y < boxHeight; ++y)
      for (int x = 0; x < boxWidth; ++x)
        if (uint8_t cover = (*bytes)[size_t(y) * size_t(boxWidth) + size_t(x)]) canvas.paint(left + x, top + y, paint, cover);
}

void payLinesLayer::drawFrame(Canvas& canvas, qSh::qRect<short> cell, qSh::qColorSpec colour) const {
  StrokeLook const look = kStrokeLook[std::clamp(state_.variantIndex(), 0, 2)];
  int const band = static_cast<int>(std::lround(look.band)), edge = static_cast<int>(std::lround(look.edge));
  // A ring thick rings inward from the rectangle's edge, by four fills.
  auto ring = [&](qSh::qRect<short> r, int thick, qSh::qColorSpec c) {
    if (r.isEmpty()) return;
    thick = std::min({thick, (r.width() + 1) / 2, (r.height() + 1) / 2});
    auto s = [](int v) { return static_cast<short>(v); };
    canvas.fill(qSh::qRect<short>(r.left(), r.top(), r.width(), s(thick)), c);
    canvas.fill(qSh::qRect<short>(r.left(), s(r.bottom() - thick), r.width(), s(thick)), c);
    canvas.fill(qSh::qRect<short>(r.left(), s(r.top() + thick), s(thick), s(r.height() - 2 * thick)), c);
    canvas.fill(qSh::qRect<short>(s(r.right() - thick), s(r.top() + thick), s(thick), s(r.height() - 2 * thick)), c);
  };
  qSh::qRect<short> outside = cell;
  outside += qSh::qInset<short>(static_cast<short>(edge), static_cast<short>(edge), static_cast<short>(edge),
                                static_cast<short>(edge));
  ring(outside, band + 2 * edge, edgeColour(colour));
  ring(cell, band, colour);
}

namespace {

// The crossings of a segment with a cell's frame edges, left to right.
std::vector<qSh::qPoint<short>> crossings(qSh::qPoint<short> a, qSh::qPoint<short> b, qSh::qRect<short> cell) {
  std::vector<qSh::qPoint<short>> found;
  int l = cell.left(), r = cell.left() + cell.width() - 1, t = cell.top(), btm = cell.top() + cell.height() - 1;
  double dx = b.x() - a.x(), dy = b.y() - a.y();
  auto add = [&](double s) {
    if (s < 0 || s > 1) return;
    int x = static_cast<int>(a.x() + dx * s), y = static_cast<int>(a.y() + dy * s);
    if (x < l || x > r || y < t || y > btm) return;
    qSh::qPoint<short> p(static_cast<short>(x), static_cast<short>(y));
    if (std::find(found.begin(), found.end(), p) == found.end()) found.push_back(p);
  };
  if (dx != 0) add((l - a.x()) / dx), add((r - a.x()) / dx);
  if (dy != 0) add((t - a.y()) / dy), add((btm - a.y()) / dy);
  std::sort(found.begin(), found.end(), [](auto const& p, auto const& q) { return p.x() < q.x(); });
  if (found.size() > 2) found.erase(found.begin() + 1, found.end() - 1);
  return found;
}

}  // namespace

void payLinesLayer::walkLineThroughCells(std::vector<Segment>& path, std::vector<qSh::qRect<short>>& frames) const {
  Polyline const& line = lines[selectedLine];
  if (line.count < 2) return;
  qSh::qPoint<short> current = line.points[0];
  int k = 1, r = 0;
  while (k < line.count) {
    while (r < 5 && cellRect(r, 0).left() < line.points[k].x()) {
      if (selectedRow[r] >= 0) {
        qSh::qRect<short> cell = cellRect(r, selectedRow[r]);
        std::vector<qSh::qPoint<short>> hits = crossings(current, line.points[k], cell);
        if (!hits.empty()) path.emplace_back(current, hits.front());
        frames.push_back(cell);
        if (hits.size() == 1 && k + 1 < line.count) {
          std::vector<qSh::qPoint<short>> next = crossings(line.points[k], line.points[k + 1], cell);
          current = next.empty() ? line.points[k] : next.front();
          ++k;
        } else if (hits.size() == 2) {
          current = hits.back();
        }
      }
      ++r;
    }
    path.emplace_back(current, line.points[k]);
    current = line.points[k];
    ++k;
  }
}

payLinesLayer::Look payLinesLayer::look() const {
  Look look;
  std::copy(std::begin(lineFlags), std::end(lineFlags), look.lineFlags);
  look.cellMode = cellMode;
  look.cellLine = cellLine;
  look.selectedLine = selectedLine;
  std::copy(std::begin(selectedRow), std::end(selectedRow), look.selectedRow);
  std::copy(&highlight[0][0], &highlight[0][0] + 15, &look.highlight[0][0]);
  look.width = getSize().width();
  look.height = getSize().height();
  return look;
}

std::shared_ptr<qSh::qSparsePicture const> payLinesLayer::pictureOf(Look const& look) {
  auto& kept = state_.keptLooks_;
  auto found = std::find_if(kept.begin(), kept.end(), [&](auto const& entry) { return entry.first == look; });
  if (found == kept.end()) {
    if (kept.size() == PayLineState::kKeptLooks) kept.pop_back();
    found = kept.emplace(kept.begin(), look, drawPicture());
  }
  std::rotate(kept.begin(), found, found + 1);
  return kept.front().second;
}

std::shared_ptr<qSh::qSparsePicture const> payLinesLayer::drawPicture() const {
  Canvas canvas(getSize().width(), getSize().height());
  if (!cellMode) {
    for (int i = 0; i < kMaxPayLines; ++i) {
      if (!lineFlags[i] || lines[i].count < 2) continue;
      std::vector<Segment> path;
      for (int p = 0; p + 1 < lines[i].count; ++p) path.emplace_back(lines[i].points[p], lines[i].points[p + 1]);
      drawStroke(canvas, path, lineColour(i));
    }
  } else {
    qSh::qColorSpec colour = lineColour(selectedLine);
    std::vector<qSh::qRect<short>> frames;
    if (cellLine) {
      std::vector<Segment> path;
      walkLineThroughCells(path, frames);
      drawStroke(canvas, path, colour);
    } else {
      for (int reel = 0; reel < 5; ++reel)
        for (int row = 0; row < 3; ++row)
          if (highlight[reel][row]) frames.push_back(cellRect(reel, row));
    }
    for (qSh::qRect<short> const& cell : frames) drawFrame(canvas, cell, colour);
  }
  return canvas.picture();
}

void payLinesLayer::internalUpdate(qSh::qBitmap& bitmap, qSh::qPoint<short> const& parentOrigin,
                                   qSh::qRect<short> const& clip) {
  if (!visible_) return;
  if (Look now = look(); drawn_ != now) {
    drawn_ = now;
    picture_ = now.width > 0 && now.height > 0 ? pictureOf(now) : nullptr;
  }
  if (!picture_) return;
  qSh::qPoint<short> origin(static_cast<short>(parentOrigin.x() + position_.x()),
                            static_cast<short>(parentOrigin.y() + position_.y()));
  picture_->drawOnto(bitmap, origin, clip);
}

}  // namespace reelfaceNS
