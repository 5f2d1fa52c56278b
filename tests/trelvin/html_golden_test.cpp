// What a reader sees: a help page with headings, a list, a table, a picture
// and links, and a chat pane of coloured lines, drawn and compared with
// their golden pictures.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_fixture.h"
#include "golden.h"
#include "html_pictures.h"
#include "qBitmap.h"
#include "qHTMLPage.h"

namespace html_golden_test {

using namespace qSh;

namespace {

class HtmlGolden : public AppTest {
 protected:
  // Lays the page out in the width and draws it on white.
  static qBitmap* Draw(QHTMLPage& page, int width, bool layout = true) {
    page.SetFastMachine(true);
    if (layout) page.Layout(width);
    auto* frame = qBitmap::create(qSize<short>(short(width), short(page.Height())), qColorSpec(0xFFFFFFFFu),
                                  qBitmap::pf32Bit, nullptr);
    page.Render(*frame, {0, 0});
    return frame;
  }
};

TEST_F(HtmlGolden, HelpPage) {
  HelpPictures pictures;
  std::vector<QHTMLCallback*> callbacks{&pictures};
  QHTMLPage page;
  page.SetCallbacks(&callbacks);
  ASSERT_TRUE(page.SetHTML(
      "<html><body><h2>How to play</h2>"
      "<img src=reels align=left hspace=6>Choose a machine in the lobby, set your bet and press "
      "<b>Spin</b>. Wins are paid by the <a href=\"#table\">pay table</a> below."
      "<h3>Buttons</h3><ul><li><b>Spin</b> plays one game<li><b>Bet one</b> adds a coin"
      "<li><i>Max bet</i> plays all lines</ul>"
      "<ol type=I><li>Insert credits<li>Play</ol>"
      "<hr width=80%>"
      "<a name=table></a><table border=1 bgcolor=#e0e0ff><tr><th>Symbols</th><th>Pays</th></tr>"
      "<tr><td>Three bars</td><td align=right>50</td></tr>"
      "<tr bgcolor=#ffe0e0><td>Any cherry</td><td align=right>2</td></tr></table>"
      "<p align=center><font color=red size=+1>Good luck!</font> <a href=\"help.sui/3\">More help</a></p>"
      "</body></html>"));
  qBitmap* frame = Draw(page, 360);
  golden::expectMatches(*frame, "html_help_page");
  frame->release();
  // The links are where the reader sees them.
  ASSERT_EQ(page.Links().size(), 2u);
  EXPECT_EQ(page.Links()[0]->name, "#table");
  EXPECT_EQ(page.Links()[1]->name, "help.sui");
  EXPECT_EQ(page.Links()[1]->number, 3);
}

TEST_F(HtmlGolden, ChatPane) {
  QHTMLPage page;
  ASSERT_TRUE(page.SetHTML("<html><body></body></html>"));
  page.SetFastMachine(true);
  page.Layout(300);
  struct {
    char const* colour;
    char const* who;
    char const* says;
  } const lines[] = {
      {"#0000c0", "Ann", "hello everyone"},
      {"#008000", "Bob", "hi Ann, the five-line machine paid 400 coins just now"},
      {"#c00000", "Host", "the progressive jackpot is now 12,345.67"},
      {"#0000c0", "Ann", "&lt;b&gt; is not bold here"},
  };
  for (auto const& line : lines) {
    std::string markup = std::string("<font color=") + line.colour + "><b>" + line.who + ":</b> " + line.says +
                         "</font><br>";
    ASSERT_TRUE(page.Append(markup.c_str()));
  }
  // Lines appended one by one look as the whole page laid out at once.
  qBitmap* appended = Draw(page, 300, false);
  golden::expectMatches(*appended, "html_chat_pane");
  qBitmap* whole = Draw(page, 300);
  ASSERT_EQ(whole->getSize(), appended->getSize());
  for (short y = 0; y < whole->getSize().height(); ++y)
    for (short x = 0; x < whole->getSize().width(); ++x)
      ASSERT_EQ(whole->getPixel({x, y}).getRGB(), appended->getPixel({x, y}).getRGB()) << x << "," << y;
  appended->release();
  whole->release();
}

}  // namespace

}  // namespace html_golden_test
