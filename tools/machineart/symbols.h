#pragma once
// The reel symbols: bit k of a model's symbol value always shows symbol k,
// so a symbol looks the same on every machine and every reel.

#include <cairo.h>

#include <cstdint>

namespace machineArt {

// Draws the symbol of `symbolBits` fitted into w x h: the symbol of its
// bit, or for a value of several bits (4004's symbols that count as either
// of two) each of their symbols, smaller, along the diagonal; nothing for a
// value without bits.
void drawSymbol(cairo_t* cr, uint32_t symbolBits, double w, double h);

}  // namespace machineArt
