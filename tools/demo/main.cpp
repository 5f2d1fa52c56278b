// A small headless demonstration of what the framework does so far.
#include <cstdio>

#include "qError.h"
#include "qGeometry.h"
#include "qThing.h"

int main() {
  qSh::qRect<short> screen(0, 0, 800, 600);
  qSh::qRect<short> sprite(700, 500, 200, 200);
  sprite &= screen;
  std::printf("Sprite clipped to the screen: (%d, %d, %d, %d)\n", sprite.left(), sprite.top(),
              sprite.width(), sprite.height());
  try {
    throw qSh::qShellError("Module Not Found", 0, "source\\qModule", 1, false);
  } catch (qSh::qError const& e) {
    std::printf("%s\n", e.errorText("Demonstration error:", true, false).c_str());
  }
  return 0;
}
