#pragma once
// The wire shape of every message id, generated from the message table for
// the tests: one letter per field (b bool, B byte, h u16, H i16, w u32,
// W i32, q u64, s string), {..} a nested record, N(..) a fixed array of N,
// [..] a variable array whose count is the field just before it.

#include <cstddef>
#include <cstdint>

struct CodecShape {
  uint32_t id;
  const char* name;
  const char* carriers;  // deliverables, separated by blanks
  const char* shape;
};

extern const CodecShape kCodecShapes[];
extern const std::size_t kCodecShapeCount;
