#pragma once
// Wire bytes for the shape of a message (codecShapes.h), for the tests and
// the benchmarks that walk every id of the table.

#include <cstdint>
#include <random>
#include <string>

// The magic and the id: the bytes every message starts with.
std::string codecMessageHead(uint32_t id);

class CodecShapeFiller {
 public:
  enum class Kind {
    varied,               // counts of 0 to 3 with as many elements, texts of up to 7 letters, random values
    zeros,                // every value zero, every text empty, every count 0
    hostileEmptyStrings,  // counts claiming the most a positive count can, one element written; texts
                          // empty; every other field all ones
    hostileLongStrings,   // the same, with texts claiming 65,535 characters and none written
  };

  CodecShapeFiller(Kind kind, unsigned seed) : kind_(kind), random_(seed) {}

  // The fields of `shape` up to its end or the end of the record it is in
  // (a closing bracket).
  std::string fill(const char* shape);

 private:
  Kind kind_;
  std::mt19937 random_;
  std::string out_;

  bool hostile() const { return kind_ == Kind::hostileEmptyStrings || kind_ == Kind::hostileLongStrings; }
  void put(uint64_t value, int width);
  const char* element(const char* at);
  const char* walk(const char* at);
};
