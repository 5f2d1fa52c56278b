// Arbitrary markup parsed, laid out at a width taken from the input, drawn
// into a small picture, extended by appending, searched for links and
// anchors, and selected from corner to corner both ways: nothing may crash,
// hang or leave the 16-bit page range.
#include <cstdint>
#include <string>

#include "fuzzApplication.h"
#include "qBitmap.h"
#include "qHTMLPage.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  if (size < 2 || size > (1u << 14)) return 0;
  fuzzApplication::start();
  int width = 1 + (data[0] | data[1] << 8) % 1200;
  std::string text(reinterpret_cast<char const*>(data + 2), size - 2);
  text = text.c_str();
  // Fonts are made once for the whole run: making one loads its face.
  static qSh::QHTMLFontCache fonts;
  qSh::QHTMLPage page;
  page.SetFontCache(&fonts);
  page.SetFastMachine(true);
  if (!page.SetHTML(text.c_str())) return 0;
  page.Layout(width);
  if (page.Width() > qSh::kMaxHTMLCoordinate || page.Height() > qSh::kMaxHTMLPageLength) __builtin_trap();
  qSh::qBitmap* frame =
      qSh::qBitmap::create(qSh::qSize<short>(200, 120), qSh::qColorSpec(0xFFFFFFFFu), qSh::qBitmap::pf32Bit, nullptr);
  if (frame) {
    page.Render(*frame, {0, 0});
    page.Render(*frame, {0, -page.Height() / 2});
    frame->release();
  }
  page.Append(text.c_str());
  // Every link record listed after appending is alive.
  int linked = 0;
  for (qSh::HTMLLinkRec const* link : page.Links()) linked += link->width;
  if (linked < 0) __builtin_trap();
  page.LinkAt(width / 2, page.Height() / 2);
  page.FindIDPosition("a");
  page.Select(0, 0, page.Width(), page.Height(), true);
  page.Select(page.Width() / 2, page.Height(), 0, page.Height() / 3, true);
  return 0;
}
