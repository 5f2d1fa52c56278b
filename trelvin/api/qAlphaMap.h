#pragma once
// A reference-counted plane of 8-bit coverage values, 0 transparent to 255
// opaque; rows are exactly width bytes apart.

#include <cstdint>
#include <memory>

#include "qGeometry.h"
#include "qThing.h"

namespace qSh {

class qAlphaMap : public qThing {
 public:
  // Copies width x height bytes, or zero-fills when bytes is null. A
  // negative width or height counts as 0.
  qAlphaMap(qSize<short> const& size, uint8_t const* bytes);
  qAlphaMap(qAlphaMap const& other);
  ~qAlphaMap() override;

  void use() { ++refCount_; }
  // Deletes the map when the last reference goes; returns the remaining count.
  int release();

  qSize<short> getSize() const { return size_; }
  int getPitch() const { return size_.width(); }
  uint8_t* getData() { return data_.get(); }
  uint8_t const* getData() const { return data_.get(); }
  // Gives the plane a new size inside its buffer; a size whose bytes
  // exceed the buffer is ignored.
  void internalResize(qSize<short> const& size);

 private:
  qSize<short> size_;
  std::unique_ptr<uint8_t[]> data_;
  std::size_t capacity_ = 0;  // bytes of data_
  int refCount_ = 1;
};

}  // namespace qSh
