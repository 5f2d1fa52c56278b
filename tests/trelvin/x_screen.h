#pragma once
// What an X server shows in a rectangle of its screen, as 0xRRGGBB values
// row by row; empty when the server cannot be reached or the rectangle is
// not on the screen.

#include <cstdint>
#include <vector>

std::vector<uint32_t> readXScreen(char const* display, int x, int y, int width, int height);

// A rectangle of the screen.
struct XScreenArea {
  int x = 0, y = 0, width = 0, height = 0;
};
// Where the window stands on the screen, as xdotool's getwindowgeometry
// tells it, asked of the server directly: a test that polls the window
// starts no process for each look. All zero when the server cannot be
// reached or has no such window. A null display is $DISPLAY's.
XScreenArea readXWindowArea(char const* display, unsigned long window);
// Publishes the desktop's work area as a desktop's panel does (the root
// window's _NET_WORKAREA). False when the server cannot be reached.
bool setXWorkArea(char const* display, XScreenArea const& area);
