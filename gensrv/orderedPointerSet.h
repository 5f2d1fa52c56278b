#pragma once
// Owned-elsewhere objects kept in the order they were added: entering,
// leaving and asking whether one is in cost the same however many there
// are, and a walk in order reads one array. A leaving entry leaves a gap;
// once gaps are half the array (and no walk is under way) it is closed up,
// so each entry pays for its share of the moving once.

#include <cstddef>
#include <vector>

#include "qFlatMap.h"

namespace VurozirIvo {

template <typename T>
class orderedPointerSet {
 public:
  // Appends; false when it is in already.
  bool insert(T* item) {
    if (contains(item)) return false;
    placeOf_[item] = order_.size();
    order_.push_back(item);
    return true;
  }
  // False when it is not in.
  bool erase(T const* item) {
    std::size_t const* place = placeOf_.find(item);
    if (!place) return false;
    order_[*place] = nullptr;
    placeOf_.erase(item);
    if (walks_ == 0 && 2 * size() < order_.size()) closeGaps();
    return true;
  }
  // Asks without reading the object, which may be gone.
  bool contains(T const* item) const { return placeOf_.find(item) != nullptr; }
  std::size_t size() const { return placeOf_.size(); }
  // The first in order, or null.
  T* front() const {
    while (front_ < order_.size() && !order_[front_]) ++front_;
    return front_ < order_.size() ? order_[front_] : nullptr;
  }
  // Calls visit for each entry that was in when the walk began and is
  // still in, in order; visit may add and remove entries (those it adds
  // are not visited).
  template <typename Visit>
  void forEach(Visit&& visit) {
    struct walk {
      orderedPointerSet& set;
      explicit walk(orderedPointerSet& s) : set(s) { ++set.walks_; }
      ~walk() {
        if (--set.walks_ == 0 && 2 * set.size() < set.order_.size()) set.closeGaps();
      }
    } under(*this);
    std::size_t const end = order_.size();
    for (std::size_t place = 0; place < end; ++place) {
      // A walk reads each object it visits: the ones a few places on are
      // fetched meanwhile, so that a long list costs no more per entry.
      if (place + prefetchDistance < end) __builtin_prefetch(order_[place + prefetchDistance]);
      if (T* item = order_[place]) visit(item);
    }
  }
  // Empties the set; not during a walk.
  void clear() {
    order_.clear();
    placeOf_.clear();
    front_ = 0;
  }
  // In order, as a copy.
  std::vector<T*> members() const {
    std::vector<T*> items;
    items.reserve(size());
    for (T* item : order_)
      if (item) items.push_back(item);
    return items;
  }

 private:
  void closeGaps() {
    std::size_t kept = 0;
    for (T* item : order_) {
      if (!item) continue;
      *placeOf_.find(item) = kept;
      order_[kept++] = item;
    }
    order_.resize(kept);
    front_ = 0;
  }

  static constexpr std::size_t prefetchDistance = 8;

  std::vector<T*> order_;  // null where an entry left
  qSh::flatMap<T const*, std::size_t> placeOf_;
  mutable std::size_t front_ = 0;  // no entry before it
  int walks_ = 0;                  // forEach calls under way
};

}  // namespace VurozirIvo
