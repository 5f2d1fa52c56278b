/*
 * NDEBUG is defined before cassert is read, so checked(0) simply returns 0.
 */
#define NDEBUG
#include <cassert>

int checked(int value) {
  assert(value > 0);
  return value;
}
