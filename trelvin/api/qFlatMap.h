#pragma once
// A hash map whose entries sit in one array: a look-up reads neighbouring
// slots, where a node-based map follows a pointer to a node of its own for
// every entry, and entering or leaving allocates nothing once the array
// has grown. Linear probing, at most half full; an erase moves the entries
// after it back instead of leaving a marker, so a search always stops at
// the first empty slot. A pointer to a value stays valid until the next
// insertion or erase. The array never shrinks (clear frees it).

#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace qSh {

template <typename Key, typename Value, typename Hash = std::hash<Key>>
class flatMap {
 public:
  Value* find(Key const& key) {
    std::size_t at = locate(key);
    return at == npos ? nullptr : &slots_[at].value;
  }
  Value const* find(Key const& key) const {
    std::size_t at = locate(key);
    return at == npos ? nullptr : &slots_[at].value;
  }
  // The key's value, entered as a default value when the key is new.
  Value& operator[](Key const& key) {
    if (std::size_t at = locate(key); at != npos) return slots_[at].value;
    if (2 * (count_ + 1) > slots_.size()) grow();
    std::size_t at = home(key);
    while (slots_[at].used) at = next(at);
    slots_[at] = {key, Value{}, true};
    ++count_;
    return slots_[at].value;
  }
  // False when the key is not in the map.
  bool erase(Key const& key) {
    std::size_t hole = locate(key);
    if (hole == npos) return false;
    for (std::size_t at = next(hole); slots_[at].used; at = next(at)) {
      // An entry moves back when its home is not strictly after the hole.
      if (((at - home(slots_[at].key)) & mask()) >= ((at - hole) & mask())) {
        slots_[hole] = std::move(slots_[at]);
        hole = at;
      }
    }
    slots_[hole] = slot{};
    --count_;
    return true;
  }
  bool contains(Key const& key) const { return locate(key) != npos; }
  std::size_t size() const { return count_; }
  void clear() {
    slots_.clear();
    count_ = 0;
  }
  // Calls visit(key, value) for every entry, in no particular order; the
  // visit must not change the map.
  template <typename Visit>
  void forEach(Visit&& visit) const {
    for (slot const& entry : slots_)
      if (entry.used) visit(entry.key, entry.value);
  }

 private:
  static constexpr std::size_t npos = ~std::size_t(0);
  struct slot {
    Key key{};
    [[no_unique_address]] Value value{};
    bool used = false;
  };

  std::size_t mask() const { return slots_.size() - 1; }
  std::size_t next(std::size_t at) const { return (at + 1) & mask(); }
  // Fibonacci hashing: the high bits of the product depend on every bit of
  // the hash, so aligned pointers (std::hash returns them as they are)
  // spread over the whole array.
  std::size_t home(Key const& key) const {
    return std::size_t((uint64_t(Hash()(key)) * 0x9E3779B97F4A7C15ull) >> shift_);
  }
  std::size_t locate(Key const& key) const {
    if (count_ == 0) return npos;
    for (std::size_t at = home(key);; at = next(at)) {
      if (!slots_[at].used) return npos;
      if (slots_[at].key == key) return at;
    }
  }
  void grow() {
    std::vector<slot> old = std::move(slots_);
    slots_ = std::vector<slot>(old.empty() ? 16 : 2 * old.size());
    shift_ = 64 - std::countr_zero(slots_.size());
    count_ = 0;
    for (slot& entry : old)
      if (entry.used) (*this)[entry.key] = std::move(entry.value);
  }

  std::vector<slot> slots_;  // a power of two long
  std::size_t count_ = 0;
  int shift_ = 64;
};

// The same table holding keys alone.
template <typename Key, typename Hash = std::hash<Key>>
class flatSet {
 public:
  // False when the key was there already.
  bool insert(Key const& key) {
    std::size_t before = map_.size();
    map_[key];
    return map_.size() != before;
  }
  // False when the key is not in the set.
  bool erase(Key const& key) { return map_.erase(key); }
  bool contains(Key const& key) const { return map_.contains(key); }
  std::size_t size() const { return map_.size(); }
  void clear() { map_.clear(); }
  // The keys, in no particular order.
  std::vector<Key> keys() const {
    std::vector<Key> all;
    all.reserve(map_.size());
    map_.forEach([&](Key const& key, nothing) { all.push_back(key); });
    return all;
  }

 private:
  struct nothing {};
  flatMap<Key, nothing, Hash> map_;
};

}  // namespace qSh
