/*
 * Builds message bytes from a shape string: letters are fields, braces a record, a number with
 * parentheses a fixed repeat, square brackets a counted array. walk and element call each other
 * down the nesting and hand back the position reached, while put appends to the shared out_. kind_
 * decides whether the values are zero, random or hostile.
 */
#include "codecShapeFiller.h"

#include <cstdlib>

#include "codecRuntime.h"

namespace {

int width(char kind) {
  switch (kind) {
    case 'h': case 'H': return 2;
    case 'w': case 'W': return 4;
    case 'q': return 8;
    default: return 1;
  }
}

// The largest count of its kind that is not negative.
uint64_t largestCount(char kind) {
  switch (kind) {
    case 'h': return 0xFFFF;
    case 'H': return 0x7FFF;
    default: return 0x7FFFFFFF;
  }
}

// The position after one element, emitting nothing.
const char* skip(const char* at) {
  int depth = 0;
  // A digit keeps the loop going, so 12(h) is passed whole, count and group together.
  do {
    if (*at == '{' || *at == '(' || *at == '[') ++depth;
    if (*at == '}' || *at == ')' || *at == ']') --depth;
    ++at;
  } while (depth > 0 || (at[-1] >= '0' && at[-1] <= '9'));
  return at;
}

}  // namespace

std::string codecMessageHead(uint32_t id) {
  std::string bytes(reinterpret_cast<const char*>(kCodecMagic), sizeof kCodecMagic);
  for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>(id >> shift);
  return bytes;
}

std::string CodecShapeFiller::fill(const char* shape) {
  out_.clear();
  walk(shape);
  return out_;
}

// Sends the high byte first and drops the bits above the width: ~0 at width 2 gives FF FF.
void CodecShapeFiller::put(uint64_t value, int width) {
  for (int shift = 8 * (width - 1); shift >= 0; shift -= 8) out_ += static_cast<char>(value >> shift);
}

// Emits one element; returns the position after it.
const char* CodecShapeFiller::element(const char* at) {
  if (*at == '{') return walk(at + 1) + 1;  // past '}'
  if (*at >= '0' && *at <= '9') {
    char* open;
    const long n = std::strtol(at, &open, 10);
    const char* close = open + 1;
    // Each pass rereads the same group: 3(hb) emits 9 bytes, and close ends on the ')'.
    for (long i = 0; i < n; ++i) close = walk(open + 1);
    return close + 1;  // past ')'
  }
  if (*at == 's') {
    if (kind_ == Kind::hostileLongStrings) {
      // Claims 65535 characters but sends none, nor the closing NUL.
      put(0xFFFF, 2);
    } else {
      const std::size_t length = kind_ == Kind::varied ? random_() % 8 : 0;
      put(length, 2);
      for (std::size_t i = 0; i < length; ++i) out_ += static_cast<char>('a' + random_() % 26);
      out_ += '\0';
    }
  } else if (*at == 'b') {
    out_ += static_cast<char>(hostile() ? 1 : kind_ == Kind::varied ? random_() % 2 : 0);
  } else {
    const uint64_t value = hostile()                 ? ~uint64_t{0}
                           : kind_ == Kind::varied ? (uint64_t{random_()} << 32) | random_()
                                                   : 0;
    put(value, width(*at));
  }
  return at + 1;
}

// Emits fields until the end of the record; returns where it stopped.
const char* CodecShapeFiller::walk(const char* at) {
  while (*at && *at != '}' && *at != ')' && *at != ']') {
    if (at[1] != '[') {
      at = element(at);
      continue;
    }
    const int written = hostile() ? 1 : kind_ == Kind::varied ? static_cast<int>(random_() % 4) : 0;
    // A hostile count has just one element behind it: h[b] sends FF FF, then a single byte.
    put(hostile() ? largestCount(*at) : static_cast<uint64_t>(written), width(*at));
    // With no element emitted, skip has to find the ']'.
    const char* after = written == 0 ? skip(at + 2) : at + 2;
    for (int i = 0; i < written; ++i) after = element(at + 2);
    at = after + 1;  // past ']'
  }
  return at;
}
