/*
 * Without NDEBUG halved(3) aborts; with it the result is 1.
 */
#include <cassert>

int halved(int value) {
  assert(value % 2 == 0);
  return value / 2;
}
