// The display's costs on the headless display, each beside its yardstick
// measured in the same run:
// - moving one 64x64 sprite over a full 1024x768 background, against
//   compositing that sprite's two rectangles (old and new place) alone;
// - presenting a full 16-bit frame into an SDL streaming texture of the
//   same layout, against memcpy of the frame;
// - a full update of 50 moving alpha sprites over a background, against
//   the same scene composed with pixman (OVER);
// - an ordinary update of 100 small sprites moving over a background (the
//   dirty rectangles, not a full redraw), beside a full update of the same
//   scene;
// - deleting every sprite of a composite layer one by one, each leaving a
//   placeholder in the list, at several counts: the time grows linearly
//   with the count (the cost per sprite is within 2x from 1,024 to 65,536
//   sprites; the larger lists no longer fit in the caches).

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>
#include <stdlib.h>

#include <cstring>
#include <vector>

#include "headlessDisplay.h"
#include "headlessIFace.h"
#include "qApp.h"
#include "qBitmap.h"
#include "qDisplay.h"
#include "qLayer.h"
#include "qSprite.h"

using namespace qSh;

namespace {

constexpr short kWidth = 1024, kHeight = 768;
constexpr int kAlphaSprites = 50;
constexpr short kAlphaSize = 64;

headlessDisplay& display() { return headlessDisplay::running(); }

qBitmap* gradient(short w, short h) {
  qBitmap* b = qBitmap::create({w, h}, qColorSpec(0xFF000000u), qBitmap::pf16Bit, nullptr);
  uint8_t* d = b->lockData();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint16_t v = uint16_t((x * 31 / w) << 10 | (y * 31 / h) << 5 | ((x + y) & 31));
      std::memcpy(d + size_t(y) * b->getPitch() + 2 * x, &v, 2);
    }
  b->unlockData();
  return b;
}

qBitmap* alphaBall(uint32_t rgb) {
  qBitmap* b = qBitmap::create({kAlphaSize, kAlphaSize}, qColorSpec(0u), qBitmap::pf32Bit, nullptr);
  b->setAlphaValid(true);
  uint8_t* d = b->lockData();
  for (int y = 0; y < kAlphaSize; ++y)
    for (int x = 0; x < kAlphaSize; ++x) {
      int dx = x - kAlphaSize / 2, dy = y - kAlphaSize / 2;
      int a = std::max(0, 255 - (dx * dx + dy * dy) * 255 / (kAlphaSize * kAlphaSize / 4));
      uint32_t v = uint32_t(a) << 24 | rgb;
      std::memcpy(d + (size_t(y) * kAlphaSize + x) * 4, &v, 4);
    }
  b->unlockData();
  return b;
}

qSprite* show(qBitmap* picture, short x, short y) {
  auto* s = new qSprite(0, picture);
  picture->release();
  s->setPosition({x, y});
  s->setParent(qApp::display);
  s->setVisible(true);
  return s;
}

void clearDisplay() {
  while (qLayer* l = qApp::display->getFirst()) {
    l->setParent(nullptr);
    delete l;
  }
  qApp::display->setDirty();
  display().update();
}

void BM_MoveSpriteOverBackground(benchmark::State& state) {
  show(gradient(kWidth, kHeight), 0, 0);
  qSprite* mover = show(gradient(64, 64), 100, 100);
  display().update();
  short x = 100;
  for (auto _ : state) {
    x = static_cast<short>(x >= 800 ? 100 : x + 80);  // old and new place apart
    mover->setPosition({x, 300});
    display().update();
  }
  clearDisplay();
}

// What the move must at least do: the background and the sprite composited
// into both rectangles.
void BM_CompositeTheTwoRectangles(benchmark::State& state) {
  qBitmap* back = qBitmap::create({kWidth, kHeight}, qColorSpec(0xFF000000u), qBitmap::pf16Bit, nullptr);
  qBitmap* background = gradient(kWidth, kHeight);
  qBitmap* sprite = gradient(64, 64);
  short x = 100;
  for (auto _ : state) {
    short old = x;
    x = static_cast<short>(x >= 800 ? 100 : x + 80);
    for (short at : {old, x}) {
      back->copyFrom(*background, {at, 300}, {at, 300}, {64, 64});
      if (at == x) back->copyFrom(*sprite, {0, 0}, {at, 300}, {64, 64});
    }
    benchmark::DoNotOptimize(back->getData());
  }
  sprite->release();
  background->release();
  back->release();
}

void BM_PresentFullFrameIntoTexture(benchmark::State& state) {
  qBitmap* back = gradient(kWidth, kHeight);
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGB888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
  SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB555,
                                                      SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight)
                                  : nullptr;
  if (!texture) {
    state.SkipWithError("no SDL software renderer");
  } else {
    SDL_Rect whole{0, 0, kWidth, kHeight};
    for (auto _ : state) SDL_UpdateTexture(texture, &whole, back->getData(), back->getPitch());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 2);
  if (texture) SDL_DestroyTexture(texture);
  if (renderer) SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(target);
  back->release();
}

void BM_MemcpyFullFrame(benchmark::State& state) {
  std::vector<uint8_t> from(size_t(kWidth) * kHeight * 2, 7), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(from.size()));
}

struct ballPlace {
  short x, y, dx, dy;
};

std::vector<ballPlace> ballPlaces() {
  std::vector<ballPlace> places;
  for (int i = 0; i < kAlphaSprites; ++i)
    places.push_back({static_cast<short>(i * 97 % (kWidth - kAlphaSize)),
                      static_cast<short>(i * 61 % (kHeight - kAlphaSize)), static_cast<short>(1 + i % 5),
                      static_cast<short>(1 + i % 3)});
  return places;
}

void stepBalls(std::vector<ballPlace>& places) {
  for (ballPlace& p : places) {
    if (p.x + p.dx < 0 || p.x + p.dx > kWidth - kAlphaSize) p.dx = static_cast<short>(-p.dx);
    if (p.y + p.dy < 0 || p.y + p.dy > kHeight - kAlphaSize) p.dy = static_cast<short>(-p.dy);
    p.x = static_cast<short>(p.x + p.dx);
    p.y = static_cast<short>(p.y + p.dy);
  }
}

void BM_FiftyAlphaSpritesFullUpdate(benchmark::State& state) {
  show(gradient(kWidth, kHeight), 0, 0);
  std::vector<ballPlace> places = ballPlaces();
  std::vector<qSprite*> balls;
  for (int i = 0; i < kAlphaSprites; ++i)
    balls.push_back(show(alphaBall(0x102030u * uint32_t(i % 7 + 1)), places[i].x, places[i].y));
  for (auto _ : state) {
    stepBalls(places);
    for (int i = 0; i < kAlphaSprites; ++i) balls[i]->setPosition({places[i].x, places[i].y});
    qApp::display->setDirty();  // a full update
    display().update();
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  clearDisplay();
}

void BM_FiftyAlphaSpritesPixman(benchmark::State& state) {
  qBitmap* background = gradient(kWidth, kHeight);
  std::vector<uint16_t> frame(size_t(kWidth) * kHeight);
  pixman_image_t* dest = pixman_image_create_bits(PIXMAN_x1r5g5b5, kWidth, kHeight,
                                                  reinterpret_cast<uint32_t*>(frame.data()), kWidth * 2);
  // pixman takes a writable pointer for every image but only reads a source.
  pixman_image_t* back = pixman_image_create_bits(PIXMAN_x1r5g5b5, kWidth, kHeight,
                                                  reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(background->getData())),
                                                  background->getPitch());
  std::vector<qBitmap*> ballPictures;
  std::vector<pixman_image_t*> balls;
  for (int i = 0; i < kAlphaSprites; ++i) {
    ballPictures.push_back(alphaBall(0x102030u * uint32_t(i % 7 + 1)));
    balls.push_back(pixman_image_create_bits(PIXMAN_a8r8g8b8, kAlphaSize, kAlphaSize,
                                             reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(ballPictures.back()->getData())),
                                             kAlphaSize * 4));
  }
  std::vector<ballPlace> places = ballPlaces();
  for (auto _ : state) {
    stepBalls(places);
    pixman_image_composite32(PIXMAN_OP_SRC, back, nullptr, dest, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    for (int i = 0; i < kAlphaSprites; ++i)
      pixman_image_composite32(PIXMAN_OP_OVER, balls[i], nullptr, dest, 0, 0, 0, 0, places[i].x, places[i].y,
                               kAlphaSize, kAlphaSize);
    benchmark::DoNotOptimize(frame.data());
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  for (pixman_image_t* b : balls) pixman_image_unref(b);
  for (qBitmap* b : ballPictures) b->release();
  pixman_image_unref(back);
  pixman_image_unref(dest);
  background->release();
}

// 100 sprites of 24x24 in a grid over the whole display, each moving a few
// pixels a frame; full says whether every frame is a full update.
void hundredMovingSprites(benchmark::State& state, bool full) {
  show(gradient(kWidth, kHeight), 0, 0);
  std::vector<qSprite*> sprites;
  for (int i = 0; i < 100; ++i)
    sprites.push_back(show(gradient(24, 24), static_cast<short>(i % 10 * 100 + 20), static_cast<short>(i / 10 * 75 + 10)));
  display().update();
  int frame = 0;
  for (auto _ : state) {
    short step = ++frame % 20 < 10 ? 3 : -3;  // back and forth
    for (qSprite* s : sprites) s->move(step, 2 * step / 3);
    if (full) qApp::display->setDirty();
    display().update();
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  clearDisplay();
}

void BM_HundredSpritesMoving(benchmark::State& state) { hundredMovingSprites(state, false); }
void BM_HundredSpritesFullUpdate(benchmark::State& state) { hundredMovingSprites(state, true); }

// Sprites of a layer that is not on the display, deleted oldest first: each
// leaves a placeholder where it stood, so the list keeps its length.
void BM_DeleteEverySpriteOfALayer(benchmark::State& state) {
  qBitmap* picture = gradient(4, 4);
  for (auto _ : state) {
    state.PauseTiming();
    auto* layer = new qCompLayer(1, qRect<short>(0, 0, 100, 100));
    std::vector<qSprite*> sprites;
    for (int64_t i = 0; i < state.range(0); ++i) {
      sprites.push_back(new qSprite(static_cast<unsigned long>(i), picture));
      sprites.back()->setVisible(true);
      sprites.back()->setParent(layer);
    }
    state.ResumeTiming();
    for (qSprite* s : sprites) delete s;
    delete layer;
  }
  state.SetComplexityN(state.range(0));
  picture->release();
}

}  // namespace

BENCHMARK(BM_DeleteEverySpriteOfALayer)->ArgName("count")->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HundredSpritesMoving)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HundredSpritesFullUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MoveSpriteOverBackground)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CompositeTheTwoRectangles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentFullFrameIntoTexture)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyFullFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FiftyAlphaSpritesFullUpdate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FiftyAlphaSpritesPixman)->Unit(benchmark::kMillisecond);

// One application for the whole run, on the headless display at 1024x768.
int main(int argc, char** argv) {
  qSh::headlessIFace::choose();
  qApp::internalInitQShell();
  qApp::app->internalSetAppModule(nullptr, false);
  qApp::display->setAppCaps(qDisplay::rez1024x768);
  qApp::display->setPreferredMode(qDisplay::windowed);
  qApp::display->setPreferredRez(qDisplay::rez1024x768);
  qApp::display->openDisplay();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  qApp::app->internalTerminate();
  qApp::internalTermQShell();
  return 0;
}
