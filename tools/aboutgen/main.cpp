// aboutgen: writes the game server's about-box archive (its resource 101).
//
//   aboutgen ABOUT_DEFINITION CREDITS_DEFINITION OUTPUT
//
// Entry 0 is the splash picture, drawn here; entries 1 and 2 are empty
// pictures that keep the numbering; entries 3 and 4 are the about and the
// credits box, compiled from their text form (tools/dialogc).

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <iostream>
#include <vector>

#include "dialogCompiler.h"
#include "qApp.h"
#include "qBitmap.h"
#include "qError.h"
#include "qFont.h"
#include "qSuitCase.h"
#include "toolUsage.h"

using namespace qSh;

namespace {

// Moves each of red, green and blue from a towards b by step/steps in whole numbers; the result is
// opaque whatever the top bytes hold. For red 0x16 to 0x4A (22 to 74) at step 80 of 160 this gives
// 22 + 52 * 80 / 160 = 48. steps must not be 0, and b itself is reached only at step == steps, so
// the last gradient row stops just short of it.
qColorSpec blend(uint32_t a, uint32_t b, int step, int steps) {
  auto channel = [&](int shift) {
    int x = int(a >> shift & 0xFF), y = int(b >> shift & 0xFF);
    return uint8_t(x + (y - x) * step / steps);
  };
  return qColorSpec(channel(16), channel(8), channel(0), 0xFF);
}

// Centres across the full bitmap width, in a line box 60 high that starts at y. The font is popped
// again, but the text colour stays set on the bitmap.
void centredText(qBitmap& b, qFont* font, char const* text, short y, uint32_t colour) {
  b.pushFont(font);
  b.setTextColor(qColorSpec(colour));
  qRect<short> line(0, y, b.getSize().width(), 60);
  b.textOut(text, line, qBitmap::justCenter, false, 0);
  b.popFont();
}

// Three reel windows on a night-blue gradient, with the name below.
qBitmap* splash() {
  qSize<short> size(320, 160);
  qBitmap* b = qBitmap::create(size, qColorSpec(0xFF101830u), qBitmap::pf32Bit, nullptr);
  for (short y = 0; y < size.height(); ++y)
    b->fill(blend(0xFF16245Au, 0xFF4A1A5Cu, y, size.height()), {0, y, size.width(), 1});
  qFont* big = qFont::create(qFont::stdFont(21));    // sans bold, 30 pixels
  qFont* title = qFont::create(qFont::stdFont(17));  // sans bold, 20 pixels
  char const* symbols[3] = {"7", "$", "7"};
  uint32_t inks[3] = {0xFFD4202Cu, 0xFF1E8A3Cu, 0xFFD4202Cu};
  for (int i = 0; i < 3; ++i) {
    // Left edges fall at 40, 124 and 208. The last window ends at 280, which leaves 40 pixels on
    // both sides of the 320-pixel picture.
    qRect<short> window(short(40 + i * 84), 18, 72, 84);
    qColorSpec gold(0xFFE8B830u), face(0xFFFDF8E8u);
    b->fill(gold, window);
    // The gold fill is already down, so filling the shrunken rectangle leaves 3 pixels of it as a
    // frame. The symbol's cell below is measured from this smaller rectangle.
    window -= qInset<short>(3, 3, 3, 3);
    b->fill(face, window);
    b->pushFont(big);
    b->setTextColor(qColorSpec(inks[i]));
    qRect<short> cell(window.left(), short(window.top() + 22), window.width(), 40);
    b->textOut(symbols[i], cell, qBitmap::justCenter, false, 0);
    b->popFont();
  }
  centredText(*b, title, "Kestovar Slots", 118, 0xFFF2C14Eu);
  // The two fonts are given up here; the bitmap goes back unreleased, and main releases it after
  // adding it.
  if (big) big->release();
  if (title) title->release();
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  constexpr char const* kUsage = "usage: aboutgen ABOUT_DEFINITION CREDITS_DEFINITION OUTPUT\n";
  if (toolUsage::asksForHelp(argc, argv)) return toolUsage::showHelp(kUsage);
  if (argc != 4 || toolUsage::hasUnknownOption(argc, argv)) return toolUsage::refuse(kUsage);
  try {
    // The last argument 0 keeps a value that is already in the environment, so this is only a
    // default.
    setenv("KESTOVAR_BACKEND", "headless", 0);
    qApp::internalInitQShell();
    qApp::app->internalSetAppModule(nullptr, true);
    {
      // The block ends the packer's life before the framework is shut down below.
      qSuitCasePacker packer(argv[3]);
      qBitmap* picture = splash();
      packer.add(picture);
      picture->release();
      for (int filler = 0; filler < 2; ++filler) {
        qBitmap* empty = qBitmap::create(qSize<short>(1, 1), qColorSpec(0u), qBitmap::pf32Bit, nullptr);
        packer.add(empty);
        empty->release();
      }
      for (char const* definition : {argv[1], argv[2]}) {
        std::ifstream in(definition);
        if (!in) throw std::runtime_error(std::string("cannot read ") + definition);
        std::ostringstream text;
        text << in.rdbuf();
        std::vector<uint8_t> bytes = dialogc::compile(text.str());
        packer.add(bytes.data(), uint32_t(bytes.size()), tocEntry::dialog);
      }
      // Reached only when both definitions were read and compiled; an exception before this point
      // skips the commit and ends in a handler below.
      packer.commit();
    }
    qApp::app->internalTerminate();
    qApp::internalTermQShell();
  } catch (std::exception const& e) {
    std::cerr << "aboutgen: " << e.what() << "\n";
    return 1;
  } catch (qError const& e) {
    std::cerr << "aboutgen: " << e.getMessage() << "\n";
    return 1;
  }
  return 0;
}
