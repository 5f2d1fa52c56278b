/*
 * Small value templates that carry positions, sizes and margins through layout and drawing. They
 * own nothing and default to zero, and their setters check nothing, so a negative width or height
 * can arise and counts as empty. An inset is the link between them: applied to a point it shifts,
 * applied to a size it stretches, and applied to a rectangle it does both at once.
 */
#pragma once
// Plain geometry values. Screen geometry uses short coordinates; a
// rectangle covers x <= px < x + width and y <= py < y + height.

#include <algorithm>

namespace qSh {

// Four independent edge amounts, not a rectangle: right and bottom are distances inward or outward
// from their own sides, not coordinates.
template <typename T>
class qInset {
 public:
  qInset() = default;
  qInset(T left, T top, T right, T bottom) : l_(left), t_(top), r_(right), b_(bottom) {}
  T left() const { return l_; }
  T top() const { return t_; }
  T right() const { return r_; }
  T bottom() const { return b_; }
  void setLeft(T v) { l_ = v; }
  void setTop(T v) { t_ = v; }
  void setRight(T v) { r_ = v; }
  void setBottom(T v) { b_ = v; }
  bool operator==(qInset const&) const = default;
  qInset& operator+=(qInset const& o) {
    l_ += o.l_; t_ += o.t_; r_ += o.r_; b_ += o.b_;
    return *this;
  }
  qInset& operator-=(qInset const& o) {
    l_ -= o.l_; t_ -= o.t_; r_ -= o.r_; b_ -= o.b_;
    return *this;
  }

 private:
  T l_{}, t_{}, r_{}, b_{};
};

template <typename T>
class qPoint {
 public:
  qPoint() = default;
  qPoint(T x, T y) : x_(x), y_(y) {}
  T x() const { return x_; }
  T y() const { return y_; }
  void setX(T v) { x_ = v; }
  void setY(T v) { y_ = v; }
  bool operator==(qPoint const&) const = default;
  qPoint& operator+=(qPoint const& o) { x_ += o.x_; y_ += o.y_; return *this; }
  qPoint& operator-=(qPoint const& o) { x_ -= o.x_; y_ -= o.y_; return *this; }
  // Moves the point by the left and top amounts only, from an outer corner to the inner one. This
  // is the opposite direction to adding an inset to a rectangle, whose corner moves up and left.
  qPoint& operator+=(qInset<T> const& i) { x_ += i.left(); y_ += i.top(); return *this; }
  qPoint& operator-=(qInset<T> const& i) { x_ -= i.left(); y_ -= i.top(); return *this; }

 private:
  T x_{}, y_{};
};

template <typename T>
class qSize {
 public:
  qSize() = default;
  qSize(T width, T height) : w_(width), h_(height) {}
  T width() const { return w_; }
  T height() const { return h_; }
  void setWidth(T v) { w_ = v; }
  void setHeight(T v) { h_ = v; }
  bool operator==(qSize const&) const = default;
  bool isEmpty() const { return w_ <= 0 || h_ <= 0; }
  qSize& operator+=(qInset<T> const& i) {
    w_ += i.left() + i.right(); h_ += i.top() + i.bottom();
    return *this;
  }
  // Nothing stops at zero: width 5 less an inset of 4 left and 4 right gives -3, which isEmpty
  // reports as empty.
  qSize& operator-=(qInset<T> const& i) {
    w_ -= i.left() + i.right(); h_ -= i.top() + i.bottom();
    return *this;
  }

 private:
  T w_{}, h_{};
};

template <typename T>
class qRect {
 public:
  qRect() = default;
  qRect(T x, T y, T width, T height) : x_(x), y_(y), w_(width), h_(height) {}
  qRect(qPoint<T> const& pos, qSize<T> const& size)
      : x_(pos.x()), y_(pos.y()), w_(size.width()), h_(size.height()) {}
  // The position stays 0, 0 from the member defaults.
  explicit qRect(qSize<T> const& size) : w_(size.width()), h_(size.height()) {}

  T left() const { return x_; }
  T top() const { return y_; }
  T width() const { return w_; }
  T height() const { return h_; }
  T right() const { return static_cast<T>(x_ + w_); }
  T bottom() const { return static_cast<T>(y_ + h_); }
  // Moves the rectangle, since the width is kept and the right edge follows. To set both edges,
  // call this before setRight: setRight derives the width from the current left.
  void setLeft(T v) { x_ = v; }
  void setTop(T v) { y_ = v; }
  void setWidth(T v) { w_ = v; }
  void setHeight(T v) { h_ = v; }
  void setRight(T r) { w_ = static_cast<T>(r - x_); }
  void setBottom(T b) { h_ = static_cast<T>(b - y_); }
  qPoint<T> getPos() const { return {x_, y_}; }
  qSize<T> getSize() const { return {w_, h_}; }
  void setPos(qPoint<T> const& p) { x_ = p.x(); y_ = p.y(); }
  void setSize(qSize<T> const& s) { w_ = s.width(); h_ = s.height(); }
  void setEmpty() { w_ = 0; h_ = 0; }
  bool isEmpty() const { return w_ <= 0 || h_ <= 0; }
  // An empty rectangle holds no point, because no value is both at or after x and before x +
  // width.
  bool hasPoint(qPoint<T> const& p) const {
    return x_ <= p.x() && p.x() < x_ + w_ && y_ <= p.y() && p.y() < y_ + h_;
  }
  // Compares position as well as size, so two empty rectangles at different places are unequal.
  bool operator==(qRect const&) const = default;

  qRect& operator+=(qPoint<T> const& p) { x_ += p.x(); y_ += p.y(); return *this; }
  qRect& operator-=(qPoint<T> const& p) { x_ -= p.x(); y_ -= p.y(); return *this; }
  // Grows the rectangle outward by the inset.
  qRect& operator+=(qInset<T> const& i) {
    // With x 10, width 20 and an inset of 2 left and 4 right, x becomes 8 and the width 26, so the
    // right edge goes from 30 to 34.
    x_ -= i.left(); y_ -= i.top();
    w_ += i.left() + i.right(); h_ += i.top() + i.bottom();
    return *this;
  }
  // Shrinks the rectangle inward by the inset.
  qRect& operator-=(qInset<T> const& i) {
    x_ += i.left(); y_ += i.top();
    w_ -= i.left() + i.right(); h_ -= i.top() + i.bottom();
    return *this;
  }
  // Intersection; an empty result keeps its position and gets size 0.
  qRect& operator&=(qRect const& o) {
    // The edges are worked out in int and narrowed only when stored. Spans 0 to 10 and 5 to 15
    // give l = 5, r = 10, width 5.
    int l = std::max<int>(x_, o.x_), r = std::min<int>(x_ + w_, o.x_ + o.w_);
    int t = std::max<int>(y_, o.y_), b = std::min<int>(y_ + h_, o.y_ + o.h_);
    // Strict tests, so rectangles that merely touch have an empty intersection.
    if (l < r && t < b) {
      x_ = static_cast<T>(l); y_ = static_cast<T>(t);
      w_ = static_cast<T>(r - l); h_ = static_cast<T>(b - t);
    } else {
      setEmpty();
    }
    return *this;
  }
  // Union; an empty operand changes nothing.
  qRect& operator|=(qRect const& o) {
    if (o.isEmpty()) return *this;
    // Without this test an empty rectangle's position would still stretch the result, for example
    // a default one pulling it to 0, 0.
    if (isEmpty()) return *this = o;
    // The result is the bounding box, gaps included: spans 0 to 10 and 20 to 30 give 0 to 30.
    int l = std::min<int>(x_, o.x_), r = std::max<int>(x_ + w_, o.x_ + o.w_);
    int t = std::min<int>(y_, o.y_), b = std::max<int>(y_ + h_, o.y_ + o.h_);
    x_ = static_cast<T>(l); y_ = static_cast<T>(t);
    w_ = static_cast<T>(r - l); h_ = static_cast<T>(b - t);
    return *this;
  }

 private:
  T x_{}, y_{}, w_{}, h_{};
};

}  // namespace qSh
