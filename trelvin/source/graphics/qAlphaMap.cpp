/*
 * Holds one alpha byte per pixel, zeroed or copied from the caller, in a reference-counted object
 * that deletes itself on the last release.
 */
#include "qAlphaMap.h"

#include <algorithm>
#include <cstring>

namespace qSh {

namespace {
qSize<short> nonNegative(qSize<short> const& size) {
  return {std::max<short>(size.width(), 0), std::max<short>(size.height(), 0)};
}
std::size_t byteCount(qSize<short> const& size) {
  return std::size_t(size.width()) * std::size_t(size.height());
}
}  // namespace

qAlphaMap::qAlphaMap(qSize<short> const& size, uint8_t const* bytes)
    : size_(nonNegative(size)), data_(new uint8_t[byteCount(size_)]), capacity_(byteCount(size_)) {
  setInternalType(itAlphaMap);
  if (bytes)
    std::memcpy(data_.get(), bytes, byteCount(size_));
  else
    std::memset(data_.get(), 0, byteCount(size_));
}

qAlphaMap::qAlphaMap(qAlphaMap const& other) : qAlphaMap(other.size_, other.data_.get()) {}

qAlphaMap::~qAlphaMap() = default;

void qAlphaMap::internalResize(qSize<short> const& size) {
  qSize<short> s = nonNegative(size);
  // Capacity is fixed at construction and a size that needs more is ignored. A 10 by 10 map can
  // become 20 by 5, but not 11 by 10. The bytes are neither moved nor cleared.
  if (byteCount(s) <= capacity_) size_ = s;
}

int qAlphaMap::release() {
  int remaining = --refCount_;
  if (remaining <= 0) delete this;
  return remaining;
}

}  // namespace qSh
