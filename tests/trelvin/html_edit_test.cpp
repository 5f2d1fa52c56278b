// The HTML edit control as a chat pane uses it: coloured text and pictures
// appended as markup that other players' text cannot break out of,
// collected while updating is off, and callbacks for pictures and links.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "qEnhEditCtl2.h"
#include "golden.h"
#include "html_pictures.h"
#include "qHTMLNodes.h"
#include "qHTMLPage.h"
#include "ui_fixture.h"

namespace html_edit_test {

using namespace qSh;

namespace {

constexpr uint32_t kReadOnlyText = qEnhEditCtl::attrReadOnly | qEnhEditCtl::attrMultiLine;
constexpr qColorSpec kBlack(0xFF000000u), kBlue(0xFF0000FFu), kRed(0xFFFF0000u), kYellow(0xFFFFFF00u);
constexpr char kEmptyPage[] = "<html><body></body></html>";

class HtmlEditTest : public UiTest {
 public:
  qEnhEditCtl2* pane(char const* text = kEmptyPage) {
    if (!dlg) dlg = dialog({20, 20, 300, 160});
    return new qEnhEditCtl2(7, dlg, 0, {10, 30, 280, 94}, text, kBlack, kReadOnlyText, qColorSpec(0xFFFFFFFFu),
                            nullptr);
  }
  // What lies between "<body>" and "</body>".
  static std::string body(qEnhEditCtl2* e) {
    std::string text = e->getText();
    size_t start = text.find("<body>") + 6;
    return text.substr(start, qEnhEditCtl2::FindBody(text) - start);
  }
  // The names of every node of the page in document order (text as "#").
  static std::vector<std::string> tags(qEnhEditCtl2* e) {
    std::vector<std::string> out;
    std::vector<QHTMLNode*> pending;
    if (e->getHTML() && !e->getHTML()->empty()) pending.push_back(e->getHTML()->front());
    while (!pending.empty()) {
      QHTMLNode* node = pending.back();
      pending.pop_back();
      out.push_back(node->IsText() ? "#" : node->TagName());
      if (node->Next()) pending.push_back(node->Next());
      if (node->FirstChild()) pending.push_back(node->FirstChild());
    }
    return out;
  }
  static int count(std::vector<std::string> const& names, char const* name) {
    return static_cast<int>(std::count(names.begin(), names.end(), name));
  }
  RecordingDialog* dlg = nullptr;
};

TEST_F(HtmlEditTest, InsertedTextBecomesEscapedMarkupInItsColours) {
  struct Case {
    char const* text;
    qColorSpec const* color;
    qColorSpec const* background;
    char const* markup;
  } const cases[] = {
      {"one\r\ntwo", &kBlue, nullptr, "<font color=#0000ff>one<br>two</font>"},
      {"x", &kRed, &kYellow, "<font color=#ff0000 background-color=#ffff00>x</font>"},
      {"same colour", &kBlack, nullptr, "same colour"},
      {"no colours", nullptr, nullptr, "no colours"},
      {"a\rb\nc", nullptr, nullptr, "a<br>b<br>c"},
      // Another player's text stays text.
      {"<b>hi</b> & <img src=1>", &kBlue, nullptr,
       "<font color=#0000ff>&lt;b&gt;hi&lt;/b&gt; &amp; &lt;img src=1&gt;</font>"},
      {"</font></body><p>", nullptr, nullptr, "&lt;/font&gt;&lt;/body&gt;&lt;p&gt;"},
  };
  for (Case const& c : cases) {
    qEnhEditCtl2* e = pane();
    ASSERT_TRUE(e->IsHTML());
    EXPECT_EQ(e->insertText(c.text, -1, 0, c.color, c.background, false), static_cast<int>(strlen(c.text)));
    EXPECT_EQ(body(e), c.markup) << c.text;
    std::vector<std::string> names = tags(e);
    EXPECT_EQ(count(names, "b") + count(names, "img") + count(names, "p"), 0) << c.text;
    delete e;
  }
}

TEST_F(HtmlEditTest, CollectedLinesAppearTogetherWithOneNotification) {
  qEnhEditCtl2* e = pane();
  e->UpdateHTML(false);
  e->insertText("one", -1, 0, nullptr, nullptr, true);
  e->insertText("two", -1, 0, nullptr, nullptr, false);
  e->UpdateHTML(false);  // pausing again keeps what was collected
  e->insertText("three", -1, 0, nullptr, nullptr, true);
  EXPECT_EQ(body(e), "");
  EXPECT_TRUE(log.empty());
  e->UpdateHTML(true);
  EXPECT_EQ(body(e), "onetwothree");
  EXPECT_EQ(log, (reports{{7, qEnhEditCtl::evTextChanged}}));
  log.clear();
  e->UpdateHTML(true);  // nothing waits
  e->insertText("four", -1, 0, nullptr, nullptr, true);
  EXPECT_EQ(body(e), "onetwothreefour");
  EXPECT_EQ(log, (reports{{7, qEnhEditCtl::evTextChanged}}));
}

TEST_F(HtmlEditTest, PlainTextTurnsIntoAPageWithItsColourRuns) {
  qEnhEditCtl2* e = pane("plain <text>\n");
  EXPECT_FALSE(e->IsHTML());
  EXPECT_TRUE(e->ConvertToHTML());
  EXPECT_TRUE(e->IsHTML());
  EXPECT_EQ(std::string(e->getText()), "<html><body>plain &lt;text&gt;<br></body></html>");

  qEnhEditCtl2* runs = pane("");
  runs->insertText("red ", -1, 0, &kRed, nullptr, false);
  runs->insertText("plain ", -1, 0, &kBlack, nullptr, false);
  runs->insertText("marked", -1, 0, &kBlack, &kYellow, false);
  ASSERT_FALSE(runs->IsHTML());
  runs->ConvertToHTML();
  EXPECT_EQ(body(runs), "<font color=#ff0000>red </font>plain <font background-color=#ffff00>marked</font>");
}

TEST_F(HtmlEditTest, PicturesAreAppendedByNameOnly) {
  qEnhEditCtl2* e = pane("chat");
  EXPECT_TRUE(e->AppendImage("smiley3"));
  EXPECT_TRUE(e->IsHTML());
  EXPECT_EQ(body(e), "chat<img valign=\"bottom\" src=\"smiley3\">");
  EXPECT_TRUE(e->AppendImage("x\" onload=\"y><b>"));
  std::vector<std::string> names = tags(e);
  EXPECT_EQ(count(names, "img"), 2);
  EXPECT_EQ(count(names, "b"), 0);
}

TEST_F(HtmlEditTest, CallbacksAnswerInTurnNewestFirst) {
  struct Answer : QHTMLCallback {
    Answer(std::string n, bool a, std::vector<std::string>& l) : name(std::move(n)), answers(a), log(l) {}
    bool LoadHTMLImage(char const* picture, qBitmap**, int& width, int&) override {
      log.push_back(name + " picture " + picture);
      if (answers) width = 33;
      return answers;
    }
    bool OpenLink(char const* link) override {
      log.push_back(name + " link " + link);
      return answers;
    }
    std::string name;
    bool answers;
    std::vector<std::string>& log;
  };
  std::vector<std::string> asked;
  Answer older("older", true, asked), newer("newer", false, asked);
  qEnhEditCtl2* e = pane();
  EXPECT_TRUE(e->AddHTMLCallback(&older));
  EXPECT_FALSE(e->AddHTMLCallback(&older));
  EXPECT_TRUE(e->AddHTMLCallback(&newer));
  qBitmap* picture = reinterpret_cast<qBitmap*>(1);
  int width = -1, height = -1;
  e->HTMLLoadImage("smiley1", &picture, width, height);
  EXPECT_EQ(picture, nullptr);
  EXPECT_EQ(width, 33);
  std::string link = "lobby";
  e->OpenHTMLPage(link, -1, true);
  EXPECT_EQ(asked, (std::vector<std::string>{"newer picture smiley1", "older picture smiley1", "newer link lobby",
                                             "older link lobby"}));
  EXPECT_TRUE(e->RemoveHTMLCallback(&older));
  EXPECT_FALSE(e->RemoveHTMLCallback(&older));
  asked.clear();
  e->OpenHTMLPage(link, -1, true);
  EXPECT_EQ(asked, (std::vector<std::string>{"newer link lobby"}));
}

TEST_F(HtmlEditTest, MarkupGoesBeforeTheLastBodyEnd) {
  struct Case {
    char const* page;
    size_t at;
  } const cases[] = {
      {"<html><body>x</body></html>", 13},
      {"<HTML><BODY>x</BODY></HTML>", 13},
      {"<body></body>a</body>", 14},
      {"no body end", 11},
      {"ab</body", 8},  // "</body>" no longer fits
      {"", 0},
  };
  for (Case const& c : cases) EXPECT_EQ(qEnhEditCtl2::FindBody(c.page), c.at) << c.page;
}

// The theme decides which texts are pages: a read-only multi-line text
// whose first tag (declarations skipped) is html. A page is laid out for
// the text area, with its height and width in front of the line table.
TEST_F(HtmlEditTest, TheThemeLaysOutTextsThatArePages) {
  struct Case {
    char const* text;
    uint32_t attributes;
    bool page;
  } const cases[] = {
      {"<!doctype x><HTML><body>A <a href=\"#end\">link</a></body></html>", kReadOnlyText, true},
      {"<!doctype x><HTML><body>A <a href=\"#end\">link</a></body></html>", qEnhEditCtl::attrReadOnly, false},
      {"<body>not a page</body>", kReadOnlyText, false},
      {"no tags at all", kReadOnlyText, false},
  };
  RecordingDialog* d = dialog({20, 20, 300, 160});
  for (Case const& c : cases) {
    auto* text = new qEnhEditCtl(9, d, 0, {10, 30, 280, 94}, c.text, kBlack, c.attributes, qColorSpec(0xFFFFFFFFu),
                                 nullptr);
    pass();
    EXPECT_EQ(text->IsHTML(), c.page) << c.text;
    if (c.page) {
      ASSERT_GE(text->internalGetLines().size(), 2u);
      EXPECT_GT(text->internalGetNumLines(), 8) << "the page's height in pixels";
      EXPECT_GE(text->internalGetLines()[1], text->textArea().width() - 4);
      ASSERT_EQ(text->getLinks().size(), 1u);
      EXPECT_EQ(text->getLinks()[0]->name, "#end");
    }
    delete text;
  }
}

// Pages drawn by the control: what a chat pane shows after lines were
// added one by one must be what it shows when the whole text is laid out
// and drawn afresh.
class HtmlPaneTest : public HtmlEditTest {
 public:
  // The display point of a page point, with the view at the top.
  static qPoint<short> pagePoint(qEnhEditCtl2* e, int x, int y) {
    qRect<short> area = e->textArea();
    return at(e, static_cast<short>(area.left() + x), static_cast<short>(area.top() + y));
  }
  // The drawn band of the page picture (the picture may hold more rows).
  static qSize<short> band(qEnhEditCtl2* e) {
    return {e->PagePicture()->getSize().width(), static_cast<short>(e->PageBandLength())};
  }
  static std::vector<uint32_t> pixels(qEnhEditCtl2* e) {
    std::vector<uint32_t> out;
    if (!e->PagePicture()) return out;
    qSize<short> size = band(e);
    for (short y = 0; y < size.height(); ++y)
      for (short x = 0; x < size.width(); ++x) out.push_back(e->PagePicture()->getPixel({x, y}).getRGB());
    return out;
  }
  // The pane's picture as it is, then after the whole text was parsed,
  // laid out and drawn again.
  static void expectSameAsWholeLayout(qEnhEditCtl2* e, char const* what) {
    ASSERT_NE(e->PagePicture(), nullptr) << what;
    qSize<short> grown = band(e);
    int grownTop = e->PagePictureTop();
    std::vector<uint32_t> grownPixels = pixels(e);
    int height = e->internalGetNumLines();
    std::vector<std::string> shape = tags(e);
    e->setText(std::string(e->getText()).c_str());
    EXPECT_EQ(tags(e), shape) << what;
    pass();
    ASSERT_NE(e->PagePicture(), nullptr) << what;
    EXPECT_EQ(e->internalGetNumLines(), height) << what;
    EXPECT_EQ(band(e), grown) << what;
    EXPECT_EQ(e->PagePictureTop(), grownTop) << what;
    std::vector<uint32_t> whole = pixels(e);
    auto differ = std::mismatch(whole.begin(), whole.end(), grownPixels.begin(), grownPixels.end());
    EXPECT_TRUE(differ.first == whole.end())
        << what << ": pixel " << (differ.first - whole.begin()) % grown.width() << ","
        << (differ.first - whole.begin()) / grown.width() << " differs";
  }
};

TEST_F(HtmlPaneTest, AddedLinesAreLaidOutFromWhereThePageEnded) {
  struct Case {
    char const* page;
    bool continuing;
    char const* lineEnd;
    bool fromLastLine = true;  // when continuing: drawn from the page's last line on
  } const cases[] = {
      // The body's colour reaches the added lines.
      {"<html><body color=#008000><b>Chat</b><br></body></html>", true, "\r\n"},
      {"<html><body color=#008000><b>Chat</b><br></body></html>", false, "\r\n"},
      // Lines without a break run on: their last line is laid out again.
      {"<html><body>Chat: </body></html>", true, ""},
      // A floating picture beside every line: they start at its edge, and
      // the page is drawn whole so that the picture keeps its lower part.
      {"<html><body><img src=x align=left width=30 height=600>Chat<br></body></html>", true, "\r\n", false},
      // A paragraph and a link before the lines; the page ends inside a link.
      {"<html><body><p>Welcome</p><a href=rules>Rules: </a></body></html>", true, "\n"},
      // No body end: lines go at the end of the page.
      {"<html><body><font size=+1>Big", true, "\n"},
  };
  qColorSpec const colours[] = {kBlue, kRed, kBlack};
  for (Case const& c : cases) {
    qEnhEditCtl2* e = pane(c.page);
    e->EnableHTMLContinue(c.continuing);
    pass();
    ASSERT_TRUE(e->IsHTML()) << c.page;
    QHTMLNode* first = e->getHTML()->front();
    for (int i = 0; i < 12; ++i) {
      std::string line = "line " + std::to_string(i) + " from a player" + c.lineEnd;
      e->insertText(line.c_str(), -1, 0, &colours[i % 3], i == 5 ? &kYellow : nullptr, false);
      if (i % 4 == 3) pass();
    }
    pass();
    // A line added to a continuing page draws only from the page's last
    // line on: a mark left at the top of the drawn page stays.
    qBitmap* drawn = e->PagePicture();
    ASSERT_NE(drawn, nullptr);
    qColorSpec under = drawn->getPixel({0, 0});
    drawn->setPixel({0, 0}, qColorSpec(0xFFFF00FFu));
    e->insertText("one more\n", -1, 0, nullptr, nullptr, false);
    pass();
    bool continued = e->PagePicture()->getPixel({0, 0}).getRGB() == 0xFFFF00FFu;
    EXPECT_EQ(continued, c.continuing && c.fromLastLine) << c.page;
    e->PagePicture()->setPixel({0, 0}, under);
    // The page was not parsed again, and the view follows the last line.
    EXPECT_EQ(e->getHTML()->front(), first) << c.page;
    EXPECT_GT(e->internalGetNumLines(), e->GetVisibleRows()) << c.page;
    EXPECT_EQ(e->internalGetFirstRow(), e->internalGetNumLines() - e->GetVisibleRows()) << c.page;
    expectSameAsWholeLayout(e, c.page);
    delete e;
  }
}

// Layout reports each line start once, with its y and where layout stood;
// FindStartLine gives the node of the last line start at or above a y.
TEST_F(HtmlPaneTest, LineStartsAreKeptInLayoutOrder) {
  struct Case {
    char const* page;
    std::vector<char const*> starts;  // the node at each line start ("#" and its text for text)
  } const cases[] = {
      {"<html><body>one<br>two<br><b>three</b></body></html>", {"html", "#two", "b"}},
      // A text wrapped over lines starts them inside itself.
      {"<html><body>alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron pi rho sigma "
       "tau upsilon phi chi psi omega alpha beta gamma delta</body></html>",
       {"html", "#alpha", "#alpha", "#alpha"}},
      // An empty break line; a rule; the page's end after the last break.
      {"<html><body>a<br><br>b<hr>c<br></body></html>", {"html", "br", "#b", "#c", "/body"}},
  };
  for (Case const& c : cases) {
    qEnhEditCtl2* e = pane(c.page);
    pass();
    auto const& starts = e->HTMLLineStarts();
    std::vector<std::string> names;
    for (qEnhEditCtl2::LineStart const& start : starts) {
      QHTMLNode const* node = start.node;
      if (node->Kind() == QHTMLNode::kText) {
        std::string const& text = static_cast<QHTMLTextNode const*>(node)->Text();
        names.push_back("#" + text.substr(0, text.find(' ')));
      } else {
        names.push_back((node->Kind() == QHTMLNode::kTextStyleEnd ? "/" : "") + std::string(node->TagName()));
      }
    }
    ASSERT_EQ(names.size(), c.starts.size()) << c.page;
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(names[i], c.starts[i]) << c.page << " line start " << i;
    for (size_t i = 1; i < starts.size(); ++i) EXPECT_GT(starts[i].y, starts[i - 1].y) << c.page << " " << i;
    // At or just below a line start: its node; above every one: the first
    // node; below the page: the last line start's node.
    for (size_t i = 0; i < starts.size(); ++i) {
      EXPECT_EQ(e->FindStartLine(starts[i].y), starts[i].node) << c.page << " " << i;
      EXPECT_EQ(e->FindStartLine(starts[i].y + 1), starts[i].node) << c.page << " " << i;
    }
    EXPECT_EQ(e->FindStartLine(-5), e->getHTML()->front()) << c.page;
    EXPECT_EQ(e->FindStartLine(30000), starts.back().node) << c.page;
    delete e;
  }
}

// The selection walk starts at the line start above the selection, out of
// any table around it, and finds what a walk over the whole page finds:
// the same highlighted areas and the same text.
TEST_F(HtmlPaneTest, TheSelectionWalkStartsAtTheLineAboveIt) {
  dlg = dialog({20, 20, 420, 330});
  auto* e = new qEnhEditCtl2(8, dlg, 0, {10, 30, 400, 290}, "", kBlack, kReadOnlyText, qColorSpec(0xFFFFFFFFu),
                             nullptr);
  e->setText(
      "<html><body>First line of the page<br>second line<br>"
      "<table border=1><tr><td>a cell whose text runs over several lines of the narrow column it sits in</td>"
      "<td>short</td><td width=100>third cell</td></tr></table>"
      "After the table<br><b>bold</b> and <i>italic</i> words<br>last line</body></html>");
  pass();
  ASSERT_GT(e->HTMLLineStarts().size(), 6u);
  // The top-left corner of the last line of the text holding the word.
  auto wordAt = [e](char const* word) {
    qPoint<int> corner(-1, -1);
    QHTMLNode::ForEachNode(e->getHTML()->front(), [&](QHTMLNode* node) {
      auto* text = node->Kind() == QHTMLNode::kText ? static_cast<QHTMLTextNode*>(node) : nullptr;
      if (text && text->Text().find(word) != std::string::npos && !text->Fragments().empty())
        corner = qPoint<int>(text->Fragments().back().x, text->Fragments().back().y);
    });
    EXPECT_GE(corner.y(), 0) << word;
    return corner;
  };
  qPoint<int> const cellEnd = wordAt("several"), shortCell = wordAt("short"), after = wordAt("After");
  qPoint<int> const last = wordAt("last");
  struct Drag {
    int x1, y1, x2, y2;
  } const drags[] = {
      {2, 2, 60, 20},                                                          // the first lines
      {cellEnd.x() + 2, cellEnd.y() + 2, after.x() + 20, after.y() + 2},              // from the long cell's last line
      {shortCell.x() + 1, shortCell.y() + 1, last.x() + 10, last.y() + 2},            // from a cell beside it
      {last.x() + 10, last.y() + 2, shortCell.x() + 1, shortCell.y() + 1},            // the same, bottom up
      {after.x() + 5, after.y() + 3, 300, last.y() + 3},                            // below the table only
  };
  for (Drag const& d : drags) {
    move(pagePoint(e, d.x1, d.y1));
    down();
    move(pagePoint(e, d.x2, d.y2));
    up();
    pass();
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    e->getSelect(x1, y1, x2, y2);
    QHTMLDrawState whole(e->PageWidth(), &e->HTMLFonts());
    QHTMLPage::Selection expected = QHTMLPage::SelectNodes(e->getHTML()->front(), whole, x1, y1, x2, y2, true);
    EXPECT_FALSE(expected.text.empty()) << d.x1 << "," << d.y1;
    EXPECT_EQ(e->getSelectedHTMLText(), expected.text) << d.x1 << "," << d.y1;
    EXPECT_EQ(e->HTMLSelection(), expected.areas) << d.x1 << "," << d.y1;
  }
}

// A click on a link by name only (no archive entry) goes to the program's
// callbacks through the control's own OpenHTMLPage.
TEST_F(HtmlPaneTest, AClickOnANamedLinkReachesTheCallbacks) {
  struct Links : QHTMLCallback {
    bool OpenLink(char const* name) override {
      opened.push_back(name);
      return true;
    }
    std::vector<std::string> opened;
  } links;
  qEnhEditCtl2* e = pane("<html><body>Join <a href=\"join:table7\">table seven</a> now</body></html>");
  e->AddHTMLCallback(&links);
  pass();
  ASSERT_EQ(e->getLinks().size(), 1u);
  HTMLLinkRec const link = *e->getLinks().front();
  EXPECT_EQ(link.number, -1);
  QHTMLNode* page = e->getHTML()->front();
  click(pagePoint(e, link.x + 2, link.y + 2));
  EXPECT_EQ(links.opened, std::vector<std::string>{"join:table7"});
  // The page stays: no archive page was opened in its place.
  ASSERT_TRUE(e->IsHTML());
  EXPECT_EQ(e->getHTML()->front(), page);
  delete e;
}

TEST_F(HtmlPaneTest, PicturesNamedLaterTakeTheirPlace) {
  qEnhEditCtl2* e = pane("<html><body>Before<img src=\"smiley7\">after<img src=\"smiley2\"></body></html>");
  pass();
  int before = e->internalGetNumLines();
  qBitmap* smiley = qBitmap::create({30, 44}, qColorSpec(0xFFFFD000u), qBitmap::pf32Bit, nullptr);
  e->SetHTMLImage("smiley7", smiley);
  smiley->release();
  pass();
  std::vector<QHTMLImgNode*> images;
  QHTMLNode::ForEachNode(e->getHTML()->front(), [&images](QHTMLNode* node) {
    if (node->Kind() == QHTMLNode::kImage) images.push_back(static_cast<QHTMLImgNode*>(node));
  });
  ASSERT_EQ(images.size(), 2u);
  EXPECT_NE(images[0]->Picture(), nullptr);
  EXPECT_EQ(images[0]->PixelWidth(), 30);
  EXPECT_EQ(images[1]->Picture(), nullptr);  // still the empty 20 x 20 box
  EXPECT_EQ(images[1]->PixelWidth(), 20);
  EXPECT_EQ(e->internalGetNumLines(), before + 44 - 20);
  // The picture was drawn where the page shows it.
  ASSERT_NE(e->PagePicture(), nullptr);
  EXPECT_EQ(e->PagePicture()->getPixel({static_cast<short>(images[0]->X() + 15),
                                        static_cast<short>(images[0]->Y() + 22)}).getRGB(),
            0xFFFFD000u);
}

// A page far taller than 16 bits (3,000 paragraphs): its last paragraph lies below the one
// before it, and scrolling to it shows it in the pane (it is drawn in the
// band the view stands in, not over the lines above).
TEST_F(HtmlPaneTest, ThePagesLastParagraphShowsWhenScrolledToHoweverLongThePage) {
  std::string markup = "<html><body>";
  for (int i = 1; i < 3000; ++i) markup += "<p>paragraph " + std::to_string(i) + "</p>";
  markup += "<p><font color=#ff0000>the last paragraph</font></p></body></html>";
  qEnhEditCtl2* e = pane(markup.c_str());
  pass();
  ASSERT_TRUE(e->IsHTML());
  std::vector<int> tops;
  QHTMLNode::ForEachNode(e->getHTML()->front(), [&tops](QHTMLNode* node) {
    if (node->IsText() && !static_cast<QHTMLTextNode*>(node)->Fragments().empty())
      tops.push_back(static_cast<QHTMLTextNode*>(node)->Fragments()[0].y);
  });
  ASSERT_EQ(tops.size(), 3000u);
  EXPECT_TRUE(std::is_sorted(tops.begin(), tops.end()) && std::adjacent_find(tops.begin(), tops.end()) == tops.end());
  EXPECT_GT(tops.back(), 32767);
  EXPECT_GT(e->internalGetNumLines(), tops.back());

  // Red pixels of the last paragraph in the pane on the display.
  auto redShown = [] {
    int red = 0;
    qSize<short> size = display().frame()->getSize();
    for (short y = 0; y < size.height(); ++y)
      for (short x = 0; x < size.width(); ++x) {
        uint32_t c = frameAt(x, y).getRGB();
        red += ((c >> 16) & 0xFF) > 200 && ((c >> 8) & 0xFF) < 90 && (c & 0xFF) < 90;
      }
    return red;
  };
  const int end = e->internalGetNumLines() - e->GetVisibleRows();
  ASSERT_LE(end, tops.back());
  for (int row : {tops[1500], end, tops[2], end}) {
    ASSERT_TRUE(e->SetFirstRow(row)) << row;
    pass();
    EXPECT_EQ(redShown() > 20, row == end) << "scrolled to " << row;
  }
  delete e;
}

// The help page as a reader meets it: in the HTML edit control of a
// dialog on the display, with a picture the program names and two links.
TEST_F(HtmlPaneTest, AHelpPageInTheControlMatchesItsGoldenPicture) {
  HelpPictures pictures;
  dlg = dialog({20, 20, 420, 330});
  dlg->setText("Help");
  auto* help = new qEnhEditCtl2(8, dlg, 0, {10, 30, 400, 290}, "", kBlack, kReadOnlyText, qColorSpec(0xFFFFFFFFu),
                                nullptr);
  help->AddHTMLCallback(&pictures);
  help->setText(
      "<html><body><h2>How to play</h2>"
      "<img src=reels align=left hspace=6>Choose a machine in the lobby, set your bet and press "
      "<b>Spin</b>. Wins are paid by the <a href=\"#table\">pay table</a> below."
      "<h3>Buttons</h3><ul><li><b>Spin</b> plays one game<li><b>Bet one</b> adds a coin"
      "<li><i>Max bet</i> plays all lines</ul>"
      "<a name=table></a><table border=1 bgcolor=#e0e0ff><tr><th>Symbols</th><th>Pays</th></tr>"
      "<tr><td>Three bars</td><td align=right>50</td></tr>"
      "<tr bgcolor=#ffe0e0><td>Any cherry</td><td align=right>2</td></tr></table>"
      "<p align=center><font color=red>Good luck!</font> <a href=\"help.sui/3\">More help</a></p>"
      "</body></html>");
  pass();
  ASSERT_TRUE(help->IsHTML());
  ASSERT_EQ(help->getLinks().size(), 2u);
  EXPECT_EQ(help->getLinks()[1]->name, "help.sui");
  golden::expectMatches(*display().frame(), "html_edit_help_page");
}

}  // namespace

// Chat lines as a chat pane appends them, as markup: a coloured sender, the
// text and an emoticon picture the text stands on. Laid out one by one they
// look as the whole page does, and a line's letters that reach below the
// line (g, j, p, y) stay above the next line, picture or not.
class MarkupPane : public qEnhEditCtl2 {
 public:
  using qEnhEditCtl2::qEnhEditCtl2;
  using qEnhEditCtl2::InsertHTML;
  // Every whole layout of the page starts by forgetting its line starts.
  void DisposeStartLines() override {
    ++wholeLayouts;
    qEnhEditCtl2::DisposeStartLines();
  }
  int wholeLayouts = 0;
};

// An empty chat pane that continues its layout, laid out.
MarkupPane* newChatPane(RecordingDialog* dlg) {
  auto* e = new MarkupPane(7, dlg, 0, {10, 30, 280, 94}, "<HTML><BODY></BODY></HTML>", kBlack, kReadOnlyText,
                           qColorSpec(0xFFFFFFFFu), nullptr);
  e->EnableHTMLContinue(true);
  UiTest::pass();
  return e;
}

TEST_F(HtmlPaneTest, ChatLinesWithPicturesKeepTheLettersBelowTheLine) {
  struct Case {
    char const* after;  // what follows the text of each line
  } const cases[] = {{""}, {" <img src=\"smiley0\">"}, {" <img src=\"smiley0\"><resetText>"}, {"<resetText>"}};
  dlg = dialog({20, 20, 300, 160});
  for (Case const& c : cases) {
    MarkupPane* e = newChatPane(dlg);
    for (int i = 0; i < 8; ++i) {
      e->InsertHTML("<FONT COLOR=\"#0000FF\">bob: </FONT>gyp jumpy " + std::to_string(i) + c.after + "<br>");
      pass();
    }
    struct row {
      int y, height;
    };
    std::vector<row> lines;
    QHTMLNode::ForEachNode(e->getHTML()->front(), [&lines](QHTMLNode* node) {
      if (!node->IsText()) return;
      for (HTMLTextFragment const& f : static_cast<QHTMLTextNode*>(node)->Fragments())
        if (lines.empty() || f.y > lines.back().y) lines.push_back({f.y, f.height});
    });
    ASSERT_EQ(lines.size(), 8u) << c.after;
    for (size_t i = 1; i < lines.size(); ++i)
      EXPECT_LE(lines[i - 1].y + lines[i - 1].height, lines[i].y) << c.after << " line " << i;
    EXPECT_LE(lines.back().y + lines.back().height, e->internalGetNumLines()) << c.after;
    expectSameAsWholeLayout(e, c.after);
    delete e;
  }
}

namespace {

std::string chatLine(int n, char const* text = "gyp jumpy ") {
  return "<FONT COLOR=\"#0000FF\">bob: </FONT>" + std::string(text) + std::to_string(n) +
         " <img src=\"smiley0\"><resetText><br>";
}

// Lines added to a pane that is laid out but not drawn go into its parsed
// page, which is neither parsed nor laid out again whole for each of them.
TEST_F(HtmlPaneTest, LinesAddedBeforeThePaneIsDrawnJoinItsParsedPage) {
  dlg = dialog({20, 20, 300, 160});
  // As a chat pane starts: continuing first, then its empty page.
  auto* e = new MarkupPane(7, dlg, 0, {10, 30, 280, 94}, "", kBlack, kReadOnlyText, qColorSpec(0xFFFFFFFFu),
                           nullptr);
  e->EnableHTMLContinue(true);
  e->setText("<HTML><BODY></BODY></HTML>");
  ASSERT_TRUE(e->IsHTML());
  int const layouts = e->wholeLayouts;
  QHTMLNode* first = e->getHTML()->front();
  for (int i = 0; i < 30; ++i) {
    e->InsertHTML(chatLine(i));
    ASSERT_EQ(e->getHTML()->front(), first) << "line " << i;
  }
  EXPECT_EQ(e->wholeLayouts, layouts);
  EXPECT_EQ(e->HTMLPieceCount(), 30u);
  EXPECT_EQ(e->PagePicture(), nullptr);
  pass();
  EXPECT_EQ(e->internalGetFirstRow(), e->internalGetNumLines() - e->GetVisibleRows());
  expectSameAsWholeLayout(e, "30 lines before drawing");
  delete e;
}

// A chat pane drops its oldest lines without laying out or drawing the
// rest again: the kept lines move up inside the picture the pane had, and
// the page is the one a whole layout of the kept lines gives. Pieces that
// could change the kept lines are refused, and the page stays as it was.
TEST_F(HtmlPaneTest, DroppedOldLinesLeaveTheRestAsAWholeLayoutDrawsIt) {
  struct Case {
    char const* what;
    std::vector<std::string> pieces;
    size_t dropped;
    bool done;
  };
  std::vector<std::string> lines;
  for (int i = 0; i < 14; ++i) lines.push_back(chatLine(i));
  auto with = [&lines](std::vector<std::string> first) {
    std::vector<std::string> changed = lines;
    std::copy(first.begin(), first.end(), changed.begin());
    return changed;
  };
  Case const cases[] = {
      {"the oldest lines", lines, 6, true},
      {"every line", lines, 14, true},
      {"a line leaving bold on", with({"<b>bold on<br>"}), 1, false},
      {"a paragraph", with({lines[0], "<p>a paragraph</p>"}), 2, false},
      {"a line running on from the one before", with({"no break, ", "runs on<br>"}), 1, false},
  };
  dlg = dialog({20, 20, 300, 160});
  for (Case const& c : cases) {
    MarkupPane* e = newChatPane(dlg);
    for (std::string const& piece : c.pieces) {
      e->InsertHTML(piece);
      pass();
    }
    ASSERT_EQ(e->HTMLPieceCount(), c.pieces.size()) << c.what;
    std::string text = e->getText();
    qBitmap* picture = e->PagePicture();
    ASSERT_NE(picture, nullptr) << c.what;
    // A mark in the last row of the drawn band moves up with the lines.
    qPoint<short> mark(static_cast<short>(band(e).width() - 1), static_cast<short>(e->PageBandLength() - 1));
    qColorSpec under = picture->getPixel(mark);
    picture->setPixel(mark, qColorSpec(0xFFFF00FFu));
    int const layouts = e->wholeLayouts;
    EXPECT_EQ(e->DropOldestHTML(c.dropped), c.done) << c.what;
    pass();
    EXPECT_EQ(e->wholeLayouts, layouts) << c.what;
    ASSERT_EQ(e->PagePicture(), picture) << c.what;
    // (Every line gone leaves no row to move.)
    qPoint<short> moved(mark.x(), static_cast<short>(e->PageBandLength() - 1));
    if (moved.y() >= 0) {
      EXPECT_EQ(picture->getPixel(moved).getRGB(), 0xFFFF00FFu) << c.what;
      picture->setPixel(moved, under);
    }
    std::string kept = text;
    if (c.done) {
      size_t start = kept.find("<BODY>") + 6, length = 0;
      for (size_t i = 0; i < c.dropped; ++i) length += c.pieces[i].size();
      kept.erase(start, length);
    }
    EXPECT_EQ(e->getText(), kept) << c.what;
    EXPECT_EQ(e->HTMLPieceCount(), c.pieces.size() - (c.done ? c.dropped : 0)) << c.what;
    expectSameAsWholeLayout(e, c.what);
    delete e;
  }
}

}  // namespace

}  // namespace html_edit_test
