#pragma once
// What an X server shows in a rectangle of its screen, as 0xRRGGBB values
// row by row; empty when the server cannot be reached or the rectangle is
// not on the screen.

#include <cstdint>
#include <vector>

std::vector<uint32_t> readXScreen(char const* display, int x, int y, int width, int height);
