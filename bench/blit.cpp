// Compositing speed: full-frame copies between the pixel formats the
// display uses, and sprites with half their pixels transparent, in
// megapixels per second (items per second), beside SDL2's software blitter
// and a plain memcpy of the frame.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "qBitmap.h"
#include "qMemory.h"
#include "qPal8.h"

using namespace qSh;

namespace {

// The callers pass the result straight into qBitmap::create for an 8-bit bitmap and keep no
// pointer to it, so the palette is reached through its bitmap from then on.
qPal8* cubePalette() { return qPal8::create(false); }

// A bitmap of random opaque pixels (8-bit: random indexes).
qBitmap* noiseBitmap(int w, int h, qBitmap::pixelFormat format) {
  qBitmap* bm = qBitmap::create(qSize<short>(short(w), short(h)), 0xFF000000u, format,
                                format == qBitmap::pf8Bit ? cubePalette() : nullptr);
  // The fixed seed makes the picture the same in each run, so timings of different runs cover the
  // same pixels.
  std::mt19937 random(1);
  uint8_t* p = bm->lockData();
  for (int y = 0; y < h; ++y) {
    // Rows are stepped by the pitch, in bytes, because a row may take more room than its w pixels.
    uint8_t* row = p + y * bm->getPitch();
    for (int x = 0; x < w; ++x) {
      uint32_t v = random();
      // The index falls in 20 to 235: v = 216 gives 20 and v = 431 gives 235.
      if (format == qBitmap::pf8Bit) row[x] = uint8_t(20 + v % 216);
      // The mask clears bit 15, the bit keyedSpriteBitmap sets on a transparent pixel, so no noise
      // pixel carries the key.
      if (format == qBitmap::pf16Bit) reinterpret_cast<uint16_t*>(row)[x] = uint16_t(v & 0x7FFF);
      if (format == qBitmap::pf32Bit) reinterpret_cast<uint32_t*>(row)[x] = v | 0xFF000000u;
    }
  }
  bm->unlockData();
  return bm;
}

// The alpha of a sprite pixel: half the pixels lie outside a centred disc
// and are fully transparent. Inside, a "soft" sprite is opaque with a
// two-pixel anti-aliased rim; a "translucent" one has random partial alpha.
uint8_t spriteAlpha(int x, int y, int size, bool translucent, std::mt19937& random) {
  // For size 64 the radius is about 25.5, and the disc covers 0.49989 of the square.
  double radius = size * 0.3989;  // pi r^2 = size^2 / 2
  // The half added to x and y measures from the pixel's centre, which keeps the disc symmetric for
  // even sizes.
  double d = std::hypot(x + 0.5 - size / 2.0, y + 0.5 - size / 2.0);
  if (d >= radius) return 0;
  // The range is 1 to 254, so a translucent pixel is neither skippable nor a plain copy.
  if (translucent) return uint8_t(1 + random() % 254);
  double edge = radius - d;
  // The rim runs from 1 upwards: one pixel inside the edge gives 128, and from two pixels on it is
  // 255. It never gives 0, which is kept for pixels outside the disc.
  return edge >= 2 ? 255 : uint8_t(1 + edge * 127);
}

// The pixels lie row by row without padding, (x, y) at y * size + x. Both libraries' sprites are
// built from this one form, so they blit the same picture.
struct Sprite {
  std::vector<uint32_t> argb;  // 0xAARRGGBB
  int size;
};

// Pixels outside the disc get a random colour under their zero alpha, so a blit that ignored alpha
// would show noise there.
Sprite makeSprite(int size, bool translucent) {
  Sprite s{std::vector<uint32_t>(std::size_t(size) * size), size};
  std::mt19937 random(2);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      s.argb[y * size + x] = uint32_t(spriteAlpha(x, y, size, translucent, random)) << 24 | (random() & 0xFFFFFF);
  return s;
}

// The pixels go into a qMemory block of their own, so the bitmap does not depend on how long the
// Sprite lives.
qBitmap* spriteBitmap(Sprite const& s) {
  auto* pixels = static_cast<uint32_t*>(qMemory::malloc(s.argb.size() * 4));
  std::memcpy(pixels, s.argb.data(), s.argb.size() * 4);
  qBitmap* bm = qBitmap::create(qSize<short>(short(s.size), short(s.size)), qBitmap::pf32Bit, nullptr,
                                pixels, nullptr);
  bm->setAlphaValid(true);
  return bm;
}

// The same sprite as 16-bit pixels keyed by bit 15.
qBitmap* keyedSpriteBitmap(Sprite const& s) {
  auto* pixels = static_cast<uint16_t*>(qMemory::malloc(s.argb.size() * 2));
  // A pixel with any alpha above 0 is made opaque before conversion, so the soft rim turns solid;
  // alpha 0 becomes 0x8000.
  for (std::size_t i = 0; i < s.argb.size(); ++i)
    pixels[i] = (s.argb[i] >> 24) ? qColorSpec(s.argb[i] | 0xFF000000u).getRGB555() : 0x8000;
  return qBitmap::create(qSize<short>(short(s.size), short(s.size)), qBitmap::pf16Bit, nullptr, pixels,
                         nullptr);
}

// Bitmaps are made and filled before the loop, so the timing holds the copy alone. Items are
// pixels: 1024x768 counts 786,432 an iteration.
void frameCopy(benchmark::State& state, qBitmap::pixelFormat dstFormat, qBitmap::pixelFormat srcFormat) {
  int w = int(state.range(0)), h = int(state.range(1));
  qBitmap* src = noiseBitmap(w, h, srcFormat);
  src->setAlphaValid(false);  // opaque pictures
  qBitmap* dst = qBitmap::create(qSize<short>(short(w), short(h)), 0xFF000000u, dstFormat,
                                 dstFormat == qBitmap::pf8Bit ? cubePalette() : nullptr);
  dst->setAlphaValid(false);
  for (auto _ : state) {
    dst->copyFrom(*src, {0, 0}, {0, 0}, src->getSize());
    // The compiler must assume memory is read here, so it cannot drop the repeated copies.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * w * h);
  dst->release();
  src->release();
}

// This is the yardstick for a copy without conversion; at 800x600 and 4 bytes it moves 1,920,000
// bytes an iteration.
void memcpyFrame(benchmark::State& state, int bytesPerPixel) {
  int w = int(state.range(0)), h = int(state.range(1));
  std::vector<uint8_t> src(std::size_t(w) * h * bytesPerPixel, 1), dst(src.size());
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * w * h);
}

void sdlFrameCopy(benchmark::State& state, uint32_t dstFormat, uint32_t srcFormat) {
  int w = int(state.range(0)), h = int(state.range(1));
  SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, srcFormat);
  SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, dstFormat);
  // Without blending the blit is a plain copy, like the opaque bitmaps of frameCopy.
  SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
  for (auto _ : state) {
    SDL_BlitSurface(src, nullptr, dst, nullptr);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * w * h);
  SDL_FreeSurface(dst);
  SDL_FreeSurface(src);
}

constexpr int kFrameW = 1024, kFrameH = 768;

// Sprites are composited at a spread of positions in a display-sized frame.
template <typename Blit>
void spriteLoop(benchmark::State& state, int size, Blit blit) {
  int positions = 0;
  for (auto _ : state) {
    // The sprite stays wholly inside the frame, so no blit is clipped and size * size pixels is
    // the true count. For size 256, x stays below 768 and y below 512. A size must be below
    // kFrameH, or the remainder has no valid divisor.
    int x = (positions * 97) % (kFrameW - size), y = (positions * 53) % (kFrameH - size);
    ++positions;
    blit(x, y);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * size * size);
}

// The frame is marked as having no valid alpha, so it serves as an opaque background; later
// sprites land on what earlier ones left.
void spriteAlphaBlit(benchmark::State& state, bool translucent) {
  int size = int(state.range(0));
  Sprite s = makeSprite(size, translucent);
  qBitmap* sprite = spriteBitmap(s);
  qBitmap* frame = noiseBitmap(kFrameW, kFrameH, qBitmap::pf32Bit);
  frame->setAlphaValid(false);
  spriteLoop(state, size, [&](int x, int y) {
    frame->copyFrom(*sprite, {0, 0}, {short(x), short(y)}, sprite->getSize());
  });
  frame->release();
  sprite->release();
}

void sdlSpriteAlphaBlit(benchmark::State& state, bool translucent) {
  int size = int(state.range(0));
  Sprite s = makeSprite(size, translucent);
  SDL_Surface* sprite = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888);
  // Rows are copied one at a time because the surface's pitch may exceed size * 4.
  for (int y = 0; y < size; ++y)
    std::memcpy(static_cast<uint8_t*>(sprite->pixels) + y * sprite->pitch, &s.argb[y * size], size * 4);
  SDL_SetSurfaceBlendMode(sprite, SDL_BLENDMODE_BLEND);
  SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, kFrameW, kFrameH, 32, SDL_PIXELFORMAT_RGB888);
  spriteLoop(state, size, [&](int x, int y) {
    // SDL writes the clipped rectangle back into its argument, so a fresh one is made for each
    // blit.
    SDL_Rect at{x, y, size, size};
    SDL_BlitSurface(sprite, nullptr, frame, &at);
  });
  SDL_FreeSurface(frame);
  SDL_FreeSurface(sprite);
}

void spriteKeyBlit(benchmark::State& state) {
  int size = int(state.range(0));
  Sprite s = makeSprite(size, false);
  qBitmap* sprite = keyedSpriteBitmap(s);
  qBitmap* frame = noiseBitmap(kFrameW, kFrameH, qBitmap::pf16Bit);
  spriteLoop(state, size, [&](int x, int y) {
    frame->copyFrom(*sprite, {0, 0}, {short(x), short(y)}, sprite->getSize());
  });
  frame->release();
  sprite->release();
}

void sdlSpriteKeyBlit(benchmark::State& state) {
  int size = int(state.range(0));
  Sprite s = makeSprite(size, false);
  SDL_Surface* sprite = SDL_CreateRGBSurfaceWithFormat(0, size, size, 16, SDL_PIXELFORMAT_RGB555);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      uint32_t v = s.argb[y * size + x];
      // The pitch is in bytes and the index in 16-bit pixels, hence the halving: with a pitch of
      // 128, row 2 starts at pixel 128.
      static_cast<uint16_t*>(sprite->pixels)[y * sprite->pitch / 2 + x] =
          (v >> 24) ? qColorSpec(v | 0xFF000000u).getRGB555() : 0x7C1F;  // magenta key
    }
  SDL_SetColorKey(sprite, SDL_TRUE, 0x7C1F);
  SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, kFrameW, kFrameH, 16, SDL_PIXELFORMAT_RGB555);
  spriteLoop(state, size, [&](int x, int y) {
    SDL_Rect at{x, y, size, size};
    SDL_BlitSurface(sprite, nullptr, frame, &at);
  });
  SDL_FreeSurface(frame);
  SDL_FreeSurface(sprite);
}

// The order matters: the benchmarks read the width as range(0) and the height as range(1).
void frameSizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"width", "height"})->Args({800, 600})->Args({1024, 768});
}
void spriteSizes(benchmark::internal::Benchmark* b) { b->ArgName("size")->Arg(64)->Arg(128)->Arg(256); }

using PF = qBitmap::pixelFormat;

}  // namespace

BENCHMARK_CAPTURE(memcpyFrame, 32bit, 4)->Apply(frameSizes);
BENCHMARK_CAPTURE(memcpyFrame, 16bit, 2)->Apply(frameSizes);
// The names give the destination first, in the order of frameCopy's arguments.
BENCHMARK_CAPTURE(frameCopy, 32_from_32, PF::pf32Bit, PF::pf32Bit)->Apply(frameSizes);
BENCHMARK_CAPTURE(frameCopy, 32_from_16, PF::pf32Bit, PF::pf16Bit)->Apply(frameSizes);
BENCHMARK_CAPTURE(frameCopy, 32_from_8, PF::pf32Bit, PF::pf8Bit)->Apply(frameSizes);
BENCHMARK_CAPTURE(frameCopy, 16_from_16, PF::pf16Bit, PF::pf16Bit)->Apply(frameSizes);
BENCHMARK_CAPTURE(frameCopy, 16_from_32, PF::pf16Bit, PF::pf32Bit)->Apply(frameSizes);
BENCHMARK_CAPTURE(frameCopy, 16_from_8, PF::pf16Bit, PF::pf8Bit)->Apply(frameSizes);
BENCHMARK_CAPTURE(sdlFrameCopy, 32_from_32, SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_RGB888)->Apply(frameSizes);
BENCHMARK_CAPTURE(spriteAlphaBlit, soft, false)->Apply(spriteSizes);
BENCHMARK_CAPTURE(sdlSpriteAlphaBlit, soft, false)->Apply(spriteSizes);
BENCHMARK_CAPTURE(spriteAlphaBlit, translucent, true)->Apply(spriteSizes);
BENCHMARK_CAPTURE(sdlSpriteAlphaBlit, translucent, true)->Apply(spriteSizes);
BENCHMARK(spriteKeyBlit)->Apply(spriteSizes);
BENCHMARK(sdlSpriteKeyBlit)->Apply(spriteSizes);

BENCHMARK_MAIN();
