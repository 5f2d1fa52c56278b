// Drawing a 40-character line of TrueType text: the framework's font, whose
// glyphs come rendered from FreeType's image cache, against FreeType loading
// and rendering the same glyphs for every line (no cache), each glyph's
// coverage copied into a plane of the same size.

#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <cstring>
#include <vector>

#include "headlessIFace.h"
#include "qApp.h"
#include "qBitmap.h"
#include "qFont2.h"
#include "qModule.h"

using namespace qSh;

namespace {

constexpr char kLine[] = "Spin the reels: 3 sevens pay 500 coins!!";  // 40 characters
constexpr int kLength = sizeof kLine - 1;
constexpr int kPixels = 20;

void cachedLine(benchmark::State& state) {
  qFont2* font = qFont2::create(qFont2::sansRegular, kPixels, 1000, 1000);
  // A 32-bit picture like the display's back buffer.
  qBitmap* target = qBitmap::create({600, 40}, 0xFFFFFFFFu, qBitmap::pf32Bit, nullptr);
  for (auto _ : state) {
    target->setKernPredecessor(0);
    benchmark::DoNotOptimize(font->renderHP(*target, {0, 0}, kLine, kLength, 0));
  }
  state.SetItemsProcessed(state.iterations() * kLength);
  target->release();
  font->release();
}

void uncachedFreeType(benchmark::State& state) {
  FT_Library library;
  FT_Face face;
  FT_Init_FreeType(&library);
  FT_New_Face(library, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, &face);
  FT_Set_Pixel_Sizes(face, 0, kPixels);
  std::vector<uint8_t> plane(600 * 40);
  for (auto _ : state) {
    int pen = 0;
    FT_UInt previous = 0;
    for (int i = 0; i < kLength; ++i) {
      FT_UInt glyph = FT_Get_Char_Index(face, static_cast<unsigned char>(kLine[i]));
      FT_Vector kerning{0, 0};
      if (previous) FT_Get_Kerning(face, previous, glyph, FT_KERNING_UNFITTED, &kerning);
      FT_Load_Glyph(face, glyph, FT_LOAD_RENDER);
      FT_Bitmap const& bm = face->glyph->bitmap;
      int left = (pen >> 6) + face->glyph->bitmap_left, top = 20 - face->glyph->bitmap_top;
      for (unsigned y = 0; y < bm.rows; ++y)
        for (unsigned x = 0; x < bm.width; ++x)
          if (int tx = left + int(x), ty = top + int(y); tx >= 0 && tx < 600 && ty >= 0 && ty < 40)
            plane[std::size_t(ty) * 600 + tx] = bm.buffer[y * bm.pitch + x];
      pen += int(face->glyph->advance.x + kerning.x);
      previous = glyph;
    }
    benchmark::DoNotOptimize(plane.data());
  }
  state.SetItemsProcessed(state.iterations() * kLength);
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

}  // namespace

BENCHMARK(cachedLine)->Unit(benchmark::kMicrosecond);
BENCHMARK(uncachedFreeType)->Unit(benchmark::kMicrosecond);

// The fonts need the application object and the framework's resources.
int main(int argc, char** argv) {
  qSh::headlessIFace::choose();
  qApp::internalInitQShell();
  qModule* program = qModule::createForProgram();
  qApp::app->internalSetAppModule(program, true);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  qApp::app->internalTerminate();
  program->release();
  qApp::internalTermQShell();
  return 0;
}
