// Markup in, laid-out boxes out: paragraphs, breaks, rules, lists, fonts,
// pictures, whitespace and entities, "pre", and tables with spans and
// percentage widths.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "qBitmap.h"
#include "qFont.h"
#include "qFont2.h"
#include "qHTMLDrawState.h"
#include "qHTMLNodes.h"
#include "qHTMLPage.h"
#include "qHTMLTable.h"
#include "qSuitCase.h"

namespace html_layout_test {

using namespace qSh;

namespace {

class HtmlLayout : public AppTest {
 protected:
  // Parses and lays the markup out in the width.
  QHTMLPage& Lay(char const* markup, int width = 400) {
    page_.SetFastMachine(true);
    page_.SetCallbacks(&callbacks_);
    EXPECT_TRUE(page_.SetHTML(markup)) << markup;
    page_.Layout(width);
    return page_;
  }
  // Every node of the page in document order.
  std::vector<QHTMLNode*> Nodes() {
    std::vector<QHTMLNode*> out, pending;
    if (!page_.Nodes().empty()) pending.push_back(page_.Nodes().front());
    while (!pending.empty()) {
      QHTMLNode* node = pending.back();
      pending.pop_back();
      out.push_back(node);
      if (node->Next()) pending.push_back(node->Next());
      if (node->FirstChild()) pending.push_back(node->FirstChild());
    }
    return out;
  }
  template <typename T>
  std::vector<T*> All(int kind) {
    std::vector<T*> out;
    for (QHTMLNode* node : Nodes())
      if (node->Kind() == kind) out.push_back(static_cast<T*>(node));
    return out;
  }
  // The text node whose text is the word.
  QHTMLTextNode* Text(char const* word) {
    for (auto* node : All<QHTMLTextNode>(QHTMLNode::kText))
      if (node->Text().find(word) != std::string::npos) return node;
    ADD_FAILURE() << "no text " << word;
    return nullptr;
  }
  static int WidthOf(char const* text, int sizeIndex = 2, int style = 0) {
    qFont* font = QHTMLDrawState::MakeFont(style, sizeIndex, true);
    int width = font->getWidth(text, static_cast<int>(std::strlen(text)), 0);
    font->release();
    return width;
  }
  static int HeightOf(int sizeIndex = 2) {
    qFont* font = QHTMLDrawState::MakeFont(0, sizeIndex, true);
    int height = font->getHeight();
    font->release();
    return height;
  }

  QHTMLPage page_;
  std::vector<QHTMLCallback*> callbacks_;
};

TEST_F(HtmlLayout, RulesTakeTheirSizeWidthAndAlignment) {
  Lay("<hr size=1 width=50%><hr align=left width=100><hr noshade size=6>", 400);
  auto rules = All<QHTMLHrNode>(QHTMLNode::kRule);
  ASSERT_EQ(rules.size(), 3u);
  EXPECT_EQ(rules[0]->Size(), 2);
  EXPECT_EQ(rules[0]->PixelWidth(), 200);
  EXPECT_EQ(rules[0]->Left(), 100);
  EXPECT_EQ(rules[1]->PixelWidth(), 100);
  EXPECT_EQ(rules[1]->Left(), 0);
  EXPECT_EQ(rules[2]->PixelWidth(), 400);
  // Each rule sits below the last: size + 4 apart.
  EXPECT_EQ(rules[1]->Top() - rules[0]->Top(), 2 + 4);
}

TEST_F(HtmlLayout, BreaksAndParagraphsStartNewLines) {
  Lay("one<br>two<p>three</p>four", 400);
  int line = HeightOf();
  auto const& one = Text("one")->Fragments();
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(Text("two")->Fragments()[0].y, one[0].y + line);
  EXPECT_EQ(Text("two")->Fragments()[0].x, 0);
  // A spaced paragraph leaves a gap of 16 before it.
  EXPECT_EQ(Text("three")->Fragments()[0].y, one[0].y + 2 * line + 16);
  EXPECT_EQ(Text("four")->Fragments()[0].y, one[0].y + 3 * line + 16);
}

TEST_F(HtmlLayout, AWordWiderThanTheWindowGetsItsOwnLineAndWidensThePage) {
  Lay("<p>short averyveryverylongwordindeed</p>", 60);
  auto const& fragments = Text("short")->Fragments();
  ASSERT_EQ(fragments.size(), 2u);
  EXPECT_GT(fragments[1].y, fragments[0].y);
  EXPECT_EQ(fragments[1].x, 0);
  EXPECT_GT(page_.Width(), 60);
}

TEST_F(HtmlLayout, WhitespaceBetweenNodesIsOneSpace) {
  int space = WidthOf("one ", 2, 1) - WidthOf("one", 2, 1);
  for (char const* markup : {"<b>one</b> <b>two</b>", "<b>one </b> <b>two</b>", "<b>one</b>\n\t <b>two</b>"}) {
    page_.Clear();
    Lay(markup, 400);
    EXPECT_EQ(Text("two")->Fragments()[0].x, WidthOf("one", 2, 1) + space) << markup;
  }
}

TEST_F(HtmlLayout, EntitiesAndPreformattedText) {
  struct {
    char const* markup;
    char const* prepared;
  } const cases[] = {
      {"x&#8;y", "x&#8;y"}, {"x&#65;y", "xAy"},       {"a&b", "a&b"},          {"&lt;b&gt; &amp; &QUOT;", "<b> & \""},
      {"a  \n b", "a b"},   {"a &nbsp; b", "a b"},    {"&unknown; &", "&unknown; &"},
      // A number is its value, however many zeros lead it; past 255 it is
      // no character, however long.
      {"x&#0065;y&#000000000000000000000000000065;", "xAyA"},
      {"&#256; &#99999999999999999999;", "&#256; &#99999999999999999999;"},
      // Names end within 31 characters: the ";" is looked for no further.
      {"&amp;&&#0000000000000000000000000000065;", "&&&#0000000000000000000000000000065;"},
  };
  for (auto const& c : cases) {
    page_.Clear();
    Lay(c.markup);
    ASSERT_FALSE(page_.Nodes().empty()) << c.markup;
    auto* text = static_cast<QHTMLTextNode*>(page_.Nodes().front());
    EXPECT_EQ(text->Prepared(), c.prepared) << c.markup;
  }
  page_.Clear();
  Lay("<pre>a   b\n c\n\td</pre>");
  auto const& fragments = Text("a   b")->Fragments();
  ASSERT_EQ(fragments.size(), 3u);
  EXPECT_EQ(Text("a   b")->FragmentText(fragments[0]), "a   b");
  EXPECT_EQ(Text("a   b")->FragmentText(fragments[1]), "c");
  EXPECT_EQ(Text("a   b")->FragmentText(fragments[2]), "d");
  EXPECT_GT(fragments[1].y, fragments[0].y);
}

TEST_F(HtmlLayout, ListBulletsCountAsTheListSays) {
  struct {
    char const* markup;
    std::vector<std::string> bullets;
  } const cases[] = {
      {"<ol type=I start=3><li>a<li>b<li>c</ol>", {"III.", "IV.", "V."}},
      {"<ol type=a><li>a<li>b</ol>", {"a.", "b."}},
      {"<ol><li>a<li value=10>b<li>c</ol>", {"1.", "10.", "11."}},
      {"<ul><li>a<li type=1>b</ul>", {"*", "2."}},
      {"<ol start=-4><li>a</ol>", {"1."}},
      {"<dl><dt>term<dd>meaning</dl>", {}},
  };
  for (auto const& c : cases) {
    page_.Clear();
    Lay(c.markup);
    std::vector<std::string> bullets;
    for (auto* text : All<QHTMLTextNode>(QHTMLNode::kText))
      if (text->IsNamed("listbullet")) bullets.push_back(text->Prepared());
    EXPECT_EQ(bullets, c.bullets) << c.markup;
  }
  // The list and its item indent by 20 each; the bullet hangs in front.
  page_.Clear();
  Lay("<ul><li>item</ul>");
  EXPECT_EQ(Text("item")->Fragments()[0].x, 40);
  EXPECT_LT(All<QHTMLTextNode>(QHTMLNode::kText).front()->Fragments()[0].x, 40);
}

TEST_F(HtmlLayout, FontSizesNestAndClamp) {
  struct {
    char const* markup;
    int index;
  } const cases[] = {{"<font size=5><font size=+2>x</font></font>", 6}, {"<font size=9>x</font>", 6},
                     {"<font size=-9>x</font>", 0},                   {"<big>x</big>", 3},
                     {"<h1>x</h1>", 6},                               {"<h6>x</h6>", 1},
                     {"<span style=\"font-size:12pt\">x</span>", 2},  {"x", 2}};
  for (auto const& c : cases) {
    page_.Clear();
    Lay(c.markup);
    ASSERT_EQ(Text("x")->Fragments().size(), 1u) << c.markup;
    EXPECT_EQ(Text("x")->Fragments()[0].size, c.index) << c.markup;
  }
  // Styles end at their end tags, and a reset clears what is in force.
  page_.Clear();
  Lay("<b>x</b>y<i>z<resettext>w</i>");
  EXPECT_EQ(Text("x")->Fragments()[0].style, 1);
  EXPECT_EQ(Text("y")->Fragments()[0].style, 0);
  EXPECT_EQ(Text("z")->Fragments()[0].style, 2);
  EXPECT_EQ(Text("w")->Fragments()[0].style, 0);
}

class Pictures : public QHTMLCallback {
 public:
  Pictures() { picture_ = qBitmap::create(qSize<short>(30, 40), qColorSpec(0xFF3060C0u), qBitmap::pf32Bit, nullptr); }
  ~Pictures() override { picture_->release(); }
  bool LoadHTMLImage(char const* name, qBitmap** picture, int&, int&) override {
    if (std::string(name) != "tall") return false;
    *picture = picture_;
    return true;
  }
  qBitmap* picture_;
};

TEST_F(HtmlLayout, PicturesSizeFloatAndAlignTheLine) {
  Pictures pictures;
  callbacks_.push_back(&pictures);
  Lay("<img src=nothing>");
  auto* missing = All<QHTMLImgNode>(QHTMLNode::kImage).front();
  EXPECT_EQ(missing->PixelWidth(), 20);
  EXPECT_EQ(missing->PixelHeight(), 20);

  // Bottom alignment: the text's baseline meets the picture's bottom.
  page_.Clear();
  Lay("<img src=tall>text");
  auto* tall = All<QHTMLImgNode>(QHTMLNode::kImage).front();
  EXPECT_EQ(tall->PixelHeight(), 40);
  auto const& text = Text("text")->Fragments()[0];
  EXPECT_EQ(text.y + text.ascent, tall->Y() + 40);
  EXPECT_EQ(text.x, 30);

  // A floating picture met mid-line waits for the next line start.
  page_.Clear();
  Lay("first words <img src=tall align=right> more<br>next line");
  auto* floating = All<QHTMLImgNode>(QHTMLNode::kImage).front();
  auto const& next = Text("next")->Fragments()[0];
  EXPECT_EQ(floating->Y(), next.y);
  EXPECT_EQ(floating->X(), 400 - 30);
}

TEST_F(HtmlLayout, LinksCoverTheirText) {
  Lay("see <a href=\"help.sui/12\">the rules</a> here");
  ASSERT_EQ(page_.Links().size(), 1u);
  HTMLLinkRec const* link = page_.Links().front();
  EXPECT_EQ(link->name, "help.sui");
  EXPECT_EQ(link->number, 12);
  auto const& words = Text("the rules")->Fragments()[0];
  EXPECT_EQ(page_.LinkAt(words.x + 1, words.y + 1), link);
  EXPECT_EQ(page_.LinkAt(0, words.y + 1), nullptr);
  EXPECT_EQ(Text("the rules")->Fragments()[0].style, 0);
}

TEST_F(HtmlLayout, AnchorsAreFoundById) {
  Lay("<p>top</p><p>middle</p><a name=here></a><p>target</p>");
  EXPECT_EQ(page_.FindIDPosition("here"), Text("target")->Fragments()[0].y);
  EXPECT_EQ(page_.FindIDPosition("nowhere"), -1);
}

TEST_F(HtmlLayout, FindRunsForwardAndBackwardAcrossNodes) {
  Lay("Spin the <b>reels</b>, spin again.<br>SPIN to win", 400);
  auto const& again = Text(", spin again.")->Fragments()[0];
  int secondX = again.x + WidthOf(", ");
  int lineTwo = Text("SPIN to win")->Fragments()[0].y;
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  struct Step {
    char const* text;
    bool backward;
    bool found;
    int x1, y1;
  } const steps[] = {
      {"spin", false, true, 0, 0},             // letters match either case
      {"spin", false, true, secondX, 0},       // on from the last match's end
      {"spin", false, true, 0, lineTwo},       // on the next line
      {"spin", false, false, 0, lineTwo},      // nothing after the last
      {"spin", true, true, secondX, 0},        // backward: the last before the start
      {"e reels,", true, true, -1, 0},         // across nodes, "," only itself
      {"", false, false, -1, 0},
  };
  for (Step const& step : steps) {
    bool found = page_.Find(step.text, x1, y1, x2, y2, step.backward);
    EXPECT_EQ(found, step.found) << step.text;
    if (step.x1 >= 0) {
      EXPECT_EQ(x1, step.x1) << step.text;
    }
    EXPECT_EQ(y1, step.y1) << step.text;
  }
  EXPECT_GT(x2, x1);
}

TEST_F(HtmlLayout, DraggedSelectionsPickWholeCharactersInEitherDirection) {
  Lay("Spin the <b>reels</b> now<br>Second line here", 400);
  int line2 = Text("Second")->Fragments()[0].lineTop;
  ASSERT_GT(line2, 0);
  int spi = WidthOf("Spi"), se = WidthOf("Se");
  struct Drag {
    int x1, y1, x2, y2;
    char const* text;
  } const drags[] = {
      {1, 2, spi + 1, 2, "Spin"},                                          // a point inside a character takes it
      {spi + 1, 2, 1, 2, "Spin"},                                          // right to left on one line
      {1, 2, 399, 2, "Spin the reels now"},                                // across nodes and styles
      {1, 2, se + 1, line2 + 2, "Spin the reels now\nSec"},               // the break reads as a line end
      {se + 1, line2 + 2, 1, 2, "Spin the reels now\nSec"},               // bottom right to top left
      {-50, -50, 900, 900, "Spin the reels now\nSecond line here"},       // beyond the page on both sides
      {0, 500, 10, 600, ""},                                               // below the text
  };
  for (Drag const& d : drags) {
    QHTMLPage::Selection selection = page_.Select(d.x1, d.y1, d.x2, d.y2, true);
    EXPECT_EQ(selection.text, d.text) << d.x1 << "," << d.y1 << " " << d.x2 << "," << d.y2;
    EXPECT_EQ(selection.areas.empty(), std::strlen(d.text) == 0) << d.text;
  }
  // The highlighted areas cover exactly the selected characters, line top
  // to line bottom, whichever way the drag went.
  auto forward = page_.Select(1, 2, se + 1, line2 + 2, false);
  auto backward = page_.Select(se + 1, line2 + 2, 1, 2, false);
  ASSERT_EQ(forward.areas.size(), backward.areas.size());
  for (size_t i = 0; i < forward.areas.size(); ++i) EXPECT_EQ(forward.areas[i], backward.areas[i]) << i;
  EXPECT_TRUE(forward.text.empty());  // not asked for
  qRect<int> const& first = forward.areas.front();
  EXPECT_EQ(first.left(), 0);
  EXPECT_EQ(first.right(), WidthOf("Spin the "));
  EXPECT_EQ(first.top(), 0);
  EXPECT_EQ(first.bottom(), line2);
  qRect<int> const& last = forward.areas.back();
  EXPECT_EQ(last.left(), 0);
  EXPECT_EQ(last.right(), WidthOf("Sec"));
  EXPECT_EQ(last.top(), line2);
}

TEST_F(HtmlLayout, SelectedTextKeepsTheLinesOfThePage) {
  struct Case {
    char const* markup;
    int width;
    char const* text;
  } const cases[] = {
      {"alpha beta gamma delta", 60, "alpha beta gamma delta"},  // wrapped lines part by one space
      {"<pre>ab  c\nd e</pre>", 400, "ab  c\nd e"},             // preformatted lines stay lines
      {"<p>one</p><p>two</p>", 400, "one\ntwo"},                 // a paragraph starts a line
      {"left <i>&lt;b&gt;</i> right", 400, "left <b> right"},     // entities as shown
  };
  for (Case const& c : cases) {
    QHTMLPage page;
    page.SetFastMachine(true);
    ASSERT_TRUE(page.SetHTML(c.markup));
    page.Layout(c.width);
    EXPECT_EQ(page.Select(0, 0, 1000, 1000, true).text, c.text) << c.markup;
  }
}

// ---- resuming layout at a line start ----

// Keeps the state at every line start layout reports.
struct KeepEveryLineStart : QHTMLLineStartSink {
  struct Kept {
    std::unique_ptr<QHTMLDrawState> state;
    QHTMLNode* node;
    int index;
  };
  void SaveState(QHTMLDrawState const& state, QHTMLNode* node, int index) override {
    kept.push_back({std::make_unique<QHTMLDrawState>(state), node, index});
  }
  void DisposeStartLines() override { kept.clear(); }
  std::vector<Kept> kept;
};

// Where everything on the page was placed: text fragments with their line
// and link areas, pictures, breaks.
std::string Boxes(QHTMLNode* first) {
  std::ostringstream out;
  QHTMLNode::ForEachNode(first, [&out](QHTMLNode* node) {
    if (node->Kind() == QHTMLNode::kText) {
      for (HTMLTextFragment const& f : static_cast<QHTMLTextNode*>(node)->Fragments()) {
        out << "text " << f.x << "," << f.y << " " << f.width << "x" << f.height << " [" << f.start << "+"
            << f.length << "] line " << f.lineTop << "-" << f.lineBottom;
        if (f.link) out << " link " << f.link->x << "," << f.link->y << " " << f.link->width << "x" << f.link->height;
        out << "\n";
      }
    } else if (node->Kind() == QHTMLNode::kImage) {
      auto* image = static_cast<QHTMLImgNode*>(node);
      out << "picture " << image->X() << "," << image->Y() << " " << image->PixelWidth() << "\n";
    } else if (node->PositionY() >= 0) {
      out << node->TagName() << " " << node->PositionY() << "\n";
    }
  });
  return out.str();
}

// Layout resumed from any line start, with the state kept there, places
// everything after it where laying out the whole page does; a line start
// inside an element that still has work after its content (a paragraph,
// list, table) refuses to resume rather than place things elsewhere.
TEST_F(HtmlLayout, ResumingAtAnyLineStartPlacesWhatTheWholeLayoutPlaces) {
  struct Case {
    char const* markup;
    int width;
    bool everyLineResumes;
  } const cases[] = {
      // A chat pane: coloured lines with breaks, one running over two lines.
      {"<html><body text=#008000><font color=#0000ff>Ann:</font> hello<br><font color=#ff0000>Bob: a rather "
       "longer line that wraps</font><br><b>Cy</b> joins<br></body></html>",
       150, true},
      // One text wrapped over many lines, styles and a link across breaks.
      {"<body>Spin the reels and <b>watch the <i>symbols</i> line up</b> on the <a href=\"#pay\">pay "
       "lines of the machine you chose</a> today, then spin again.</body>",
       90, true},
      // Sizes and an inline picture change the line heights.
      {"small <font size=6>BIG</font> small <img src=x width=30 height=40> after the picture and more", 120, true},
      // A picture floating on the left: the lines beside it start at its edge.
      {"<img src=x align=left width=40 height=50>text beside a floating picture runs on below it", 110, true},
      // A word wider than the window widens the page.
      {"short words then Supercalifragilisticexpialidocious and more", 60, true},
      // Line starts inside a paragraph, a list and a table do not resume;
      // those after them do.
      {"<p>first paragraph wraps here</p><ul><li>one item wraps too</ul><table><tr><td>cell text wraps"
       "</td></tr></table>after all of them the text wraps again",
       80, false},
  };
  for (Case const& c : cases) {
    ASSERT_TRUE(page_.SetHTML(c.markup)) << c.markup;
    QHTMLNode* first = page_.Nodes().front();
    QHTMLFontCache fonts;
    KeepEveryLineStart sink;
    QHTMLDrawState whole(c.width, &fonts);
    whole.SetFastMachine(true);
    whole.SetLineStartSink(&sink);
    QHTMLPage::LayoutNodes(first, whole);
    std::string const boxes = Boxes(first);
    ASSERT_GE(sink.kept.size(), 3u) << c.markup;
    int resumed = 0, refused = 0;
    for (size_t i = 0; i < sink.kept.size(); ++i) {
      KeepEveryLineStart::Kept const& at = sink.kept[i];
      QHTMLDrawState state(*at.state);
      state.SetLineStartSink(nullptr);
      if (!QHTMLPage::ResumeLayout(at.node, at.index, state)) {
        ++refused;
        continue;
      }
      ++resumed;
      QHTMLPage::FinishLayout(state);
      EXPECT_EQ(Boxes(first), boxes) << c.markup << ": from line start " << i;
      EXPECT_EQ(state.GetY(), whole.GetY()) << c.markup << ": from line start " << i;
      EXPECT_EQ(state.DetermineWidth(), whole.DetermineWidth()) << c.markup << ": from line start " << i;
    }
    EXPECT_EQ(refused == 0, c.everyLineResumes) << c.markup;
    EXPECT_GT(resumed, 1) << c.markup;
  }
}

// Text added to a node after its layout resumes from the node's last line
// start; text changed before that line start cannot resume there.
TEST_F(HtmlLayout, TextAppendedToANodeResumesAtItsLastLine) {
  ASSERT_TRUE(page_.SetHTML("the first words of a line that wraps &#6"));
  QHTMLNode* first = page_.Nodes().front();
  QHTMLTextNode* text = Text("first");
  QHTMLFontCache fonts;
  KeepEveryLineStart sink;
  QHTMLDrawState whole(80, &fonts);
  whole.SetFastMachine(true);
  whole.SetLineStartSink(&sink);
  QHTMLPage::LayoutNodes(first, whole);
  ASSERT_GE(sink.kept.size(), 3u);
  KeepEveryLineStart::Kept const& last = sink.kept.back();
  ASSERT_EQ(last.node, text);
  ASSERT_GT(last.index, 0);
  // "&#6" and "5;" make the letter A only together: the last line, which
  // holds them, is laid out again from its start.
  char const more[] = "5; and more words";
  text->AppendText(more, more + std::strlen(more));
  QHTMLDrawState state(*last.state);
  ASSERT_TRUE(QHTMLPage::ResumeLayout(last.node, last.index, state));
  QHTMLPage::FinishLayout(state);
  std::string const resumed = Boxes(first);
  EXPECT_NE(text->Prepared().find("wraps A and"), std::string::npos) << text->Prepared();
  QHTMLDrawState again(80, &fonts);
  again.SetFastMachine(true);
  QHTMLPage::LayoutNodes(first, again);
  EXPECT_EQ(resumed, Boxes(first));
  EXPECT_EQ(state.GetY(), again.GetY());
  // Text replaced before the line start refuses to resume there.
  ASSERT_TRUE(page_.SetHTML("enough words to wrap the line twice over"));
  QHTMLTextNode* early = Text("enough");
  KeepEveryLineStart second;
  QHTMLDrawState layout(60, &fonts);
  layout.SetFastMachine(true);
  layout.SetLineStartSink(&second);
  QHTMLPage::LayoutNodes(page_.Nodes().front(), layout);
  ASSERT_GE(second.kept.size(), 2u);
  KeepEveryLineStart::Kept const& inside = second.kept.back();
  ASSERT_EQ(inside.node, early);
  char const earlier[] = "x";
  early->SetText(earlier, earlier + 1);
  QHTMLDrawState refused(*inside.state);
  EXPECT_FALSE(QHTMLPage::ResumeLayout(inside.node, inside.index, refused));
}

// ---- tables ----

TEST_F(HtmlLayout, NarrowTablesTakeTheirWidestText) {
  Lay("<table><tr><td>aa</td><td>bbbb</td></tr></table>", 400);
  auto* table = All<QHTMLTableNode>(QHTMLNode::kTable).front();
  std::vector<int> widths = table->ColumnWidths();
  ASSERT_EQ(widths.size(), 2u);
  EXPECT_EQ(widths[0], WidthOf("aa"));
  EXPECT_EQ(widths[1], WidthOf("bbbb"));
  // Extra: 2 per column for the default spacing.
  EXPECT_EQ(table->TableWidth(), 4 + WidthOf("aa") + WidthOf("bbbb"));
}

TEST_F(HtmlLayout, WideTablesShrinkToTheFreeWidthNotBelowTheirWords) {
  std::string longText = "word word word word word word word word word word word word word";
  std::string markup = "<table><tr><td>" + longText + "</td><td>" + longText + " more</td></tr></table>";
  Lay(markup.c_str(), 300);
  auto* table = All<QHTMLTableNode>(QHTMLNode::kTable).front();
  EXPECT_EQ(table->TableWidth(), 300);
  std::vector<int> widths = table->ColumnWidths();
  ASSERT_EQ(widths.size(), 2u);
  EXPECT_EQ(widths[0] + widths[1] + 4, 300);
  EXPECT_GE(widths[0], WidthOf("word"));
  // Proportional: the longer text keeps the wider column.
  EXPECT_LE(widths[0], widths[1]);
}

TEST_F(HtmlLayout, PercentColumnsSpansAndBorders) {
  Lay("<table width=400 border=1 cellspacing=9 cellpadding=9><tr><td width=50%>a</td><td>b</td></tr>"
      "<tr><td colspan=2>both</td></tr></table>",
      600);
  auto* table = All<QHTMLTableNode>(QHTMLNode::kTable).front();
  std::vector<int> widths = table->ColumnWidths();
  ASSERT_EQ(widths.size(), 2u);
  EXPECT_EQ(table->TableWidth(), 400);
  EXPECT_EQ(widths[0], 200);
  auto cells = All<QHTMLTableDataNode>(QHTMLNode::kTableData);
  ASSERT_EQ(cells.size(), 3u);
  // With a border cells are 2 apart, whatever spacing and padding say.
  EXPECT_EQ(cells[1]->X() - (cells[0]->X() + cells[0]->BoxWidth()), 2);
  EXPECT_EQ(cells[2]->BoxWidth(), widths[0] + widths[1] + 2);
  EXPECT_EQ(cells[2]->Y() - (cells[0]->Y() + cells[0]->BoxHeight()), 2);
}

TEST_F(HtmlLayout, RowspansMoveLaterCellsAcross) {
  Lay("<table><tr><td rowspan=2>tall</td><td>a</td></tr><tr><td>b</td></tr></table>");
  auto cells = All<QHTMLTableDataNode>(QHTMLNode::kTableData);
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_EQ(cells[2]->X(), cells[1]->X());
  EXPECT_GT(cells[2]->Y(), cells[1]->Y());
  EXPECT_EQ(cells[0]->BoxHeight(), cells[1]->BoxHeight() + 2 + 2 * 0 + cells[2]->BoxHeight());
}

TEST_F(HtmlLayout, CellsAlignTheirContentVerticallyAndInheritColours) {
  Lay("<table bgcolor=red><tr bgcolor=blue><td height=60 valign=bottom>low</td><td>x</td></tr>"
      "<tr><td>plain</td></tr></table>");
  auto cells = All<QHTMLTableDataNode>(QHTMLNode::kTableData);
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_EQ(cells[0]->BoxHeight(), 60);
  EXPECT_EQ(Text("low")->Fragments()[0].y, cells[0]->Y() + 60 - HeightOf());
  // Middle by default: half the difference.
  EXPECT_EQ(Text("x")->Fragments()[0].y, cells[1]->Y() + (60 - HeightOf()) / 2);
  qBitmap* frame = qBitmap::create(qSize<short>(400, 200), qColorSpec(0xFFFFFFFFu), qBitmap::pf32Bit, nullptr);
  page_.Render(*frame, {0, 0});
  EXPECT_EQ(frame->getPixel({short(cells[1]->X() + 1), short(cells[1]->Y() + 1)}).getRGB(), 0xFF0000FFu);
  EXPECT_EQ(frame->getPixel({short(cells[2]->X() + 1), short(cells[2]->Y() + 1)}).getRGB(), 0xFFFF0000u);
  frame->release();
}

TEST_F(HtmlLayout, ARowOutsideATableLaysOutNothing) {
  Lay("<tr><td>lost</td></tr>after");
  EXPECT_TRUE(Text("lost")->Fragments().empty());
  EXPECT_EQ(Text("after")->Fragments().size(), 1u);
}

// Markup appended piece by piece, running on mid-line or after breaks, is
// placed, and its links listed, as laying out the whole text at once does.
TEST_F(HtmlLayout, AppendedMarkupIsPlacedAsTheWholeText) {
  char const* const pieces[] = {
      "<b>Ann:</b> hello <i>there</i>",
      "<a href=\"#x\">a link that wraps over more than one line</a>",
      " and words after it<br>",
      "<font color=#0000c0><b>Bob:</b> a line of its own</font><br>",
      "<a href=rules>rules</a>",
  };
  QHTMLPage appended;
  appended.SetFastMachine(true);
  ASSERT_TRUE(appended.SetHTML("<html><body>"));
  appended.Layout(120);
  std::string all = "<html><body>";
  for (char const* piece : pieces) {
    ASSERT_TRUE(appended.Append(piece)) << piece;
    all += piece;
  }
  QHTMLPage whole;
  whole.SetFastMachine(true);
  ASSERT_TRUE(whole.SetHTML(all.c_str()));
  whole.Layout(120);
  EXPECT_EQ(Boxes(appended.Nodes().front()), Boxes(whole.Nodes().front()));
  EXPECT_EQ(appended.Height(), whole.Height());
  EXPECT_EQ(appended.Width(), whole.Width());
  ASSERT_EQ(appended.Links().size(), whole.Links().size());
  ASSERT_GE(whole.Links().size(), 3u);
  for (size_t i = 0; i < whole.Links().size(); ++i) {
    HTMLLinkRec const &a = *appended.Links()[i], &w = *whole.Links()[i];
    EXPECT_EQ(a.name, w.name) << i;
    EXPECT_EQ(qRect<short>(a.x, a.y, a.width, a.height), qRect<short>(w.x, w.y, w.width, w.height)) << i;
  }
  // The page began without anchors; laid out whole again it still
  // collects the links that appended markup brought.
  appended.Layout(120);
  EXPECT_EQ(appended.Links().size(), whole.Links().size());
}

// ---- fonts from a font suitcase ----

// A page set in a font suitcase's faces: each size index takes the
// suitcase size given for it (the seventh stays 14 whatever the list says),
// bold text the bold entry; the page is drawn with those fonts.
TEST_F(HtmlLayout, APageSetInAFontSuitcaseUsesItsFacesAndSizes) {
  qSuitCase fonts("ttFonts2.sui");  // entries 7 and 8: the serif faces
  page_.SetFontSuitcase(&fonts, {7, 8, 7, 8}, {9, 11, 13, 16, 22, 26, 99});
  Lay("<font size=1>tiny</font> plain <b>bold</b> <font size=7>huge</font>", 400);
  struct Case {
    char const* word;
    int entry, size;
  } const cases[] = {{"tiny", 7, 9}, {"plain", 7, 13}, {"bold", 8, 13}, {"huge", 7, 14}};
  int const pageHeight = page_.Height();
  qBitmap* drawn = qBitmap::create({400, static_cast<short>(pageHeight)}, qColorSpec(0u), qBitmap::pf32Bit, nullptr);
  page_.Render(*drawn, {0, 0});
  for (Case const& c : cases) {
    QHTMLTextNode* text = Text(c.word);
    ASSERT_EQ(text->Fragments().size(), 1u) << c.word;
    HTMLTextFragment const& f = text->Fragments().front();
    std::string piece = text->FragmentText(f);
    qFont* font = fonts.loadFont(c.entry, static_cast<short>(c.size), 1000, 1000);
    ASSERT_NE(font, nullptr) << c.word;
    EXPECT_EQ(f.width, font->getWidth(piece.c_str(), static_cast<int>(piece.size()), 0)) << c.word;
    EXPECT_EQ(f.height, font->getHeight()) << c.word;
    // The same characters drawn with the suitcase's font alone.
    qBitmap* alone = qBitmap::create(drawn->getSize(), qColorSpec(0u), qBitmap::pf32Bit, nullptr);
    alone->setTextColor(qColorSpec(0xFF000000u));
    alone->pushFont(font);
    alone->setPenPos({static_cast<short>(f.x), static_cast<short>(f.y)});
    alone->textOut(piece.c_str(), 0);
    alone->popFont();
    // Every pixel the font inks is on the page as it is (a neighbour's
    // overhang may add faint pixels beside them).
    int inked = 0;
    for (short y = static_cast<short>(f.y); y < f.y + f.height; ++y)
      for (short x = static_cast<short>(f.x); x < f.x + f.width; ++x) {
        uint32_t ink = alone->getPixel({x, y}).getRGB();
        if (!ink) continue;
        ++inked;
        EXPECT_EQ(drawn->getPixel({x, y}).getRGB(), ink) << c.word << " " << x << "," << y;
      }
    EXPECT_GT(inked, 0) << c.word;
    alone->release();
    font->release();
  }
  drawn->release();
  // The standard face sets the same word differently.
  EXPECT_NE(Text("plain")->Fragments().front().width, WidthOf(" plain "));
  // Search places the characters with the suitcase's fonts too.
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  ASSERT_TRUE(page_.Find("bold", x1, y1, x2, y2, false));
  HTMLTextFragment const& bold = Text("bold")->Fragments().front();
  EXPECT_EQ(x1, bold.x);
  EXPECT_EQ(x2, bold.x + bold.width);
}

// Fonts of a suitcase are kept by the page's font cache like the standard
// ones: passes share one font object per entry and size; another suitcase
// lets them go; an entry that is no font falls back to the standard face.
TEST_F(HtmlLayout, FontSuitcaseFontsAreKeptInTheFontCache) {
  qSuitCase fonts("ttFonts2.sui"), again("ttFonts2.sui");
  int const sizes[] = {9, 11, 13};
  QHTMLFontCache cache;
  auto fontOf = [&cache, &sizes](qSuitCase* suitcase, int regular) {
    QHTMLDrawState state(400, &cache);
    state.SetFontSuitcase(suitcase, regular, 8, 7, 8, sizes, 3);
    qFont* font = state.GetFont();
    font->use();
    return font;
  };
  qFont* first = fontOf(&fonts, 7);
  qFont* second = fontOf(&fonts, 7);
  EXPECT_EQ(first, second);
  qFont* other = fontOf(&again, 7);
  EXPECT_NE(other, first);
  qFont* notAFont = fontOf(&again, 500);
  ASSERT_NE(notAFont, nullptr);
  EXPECT_EQ(notAFont, cache.Get(0, 2, QHTMLDrawState(0).IsFastMachine()));
  for (qFont* font : {first, second, other, notAFont}) font->release();
}

// Sizes stay within 16 bits; the page runs on past them, every paragraph
// below the one before (none drawn on top of another).
TEST_F(HtmlLayout, HugePagesKeepSixteenBitSizesAndRunOnInLength) {
  std::string markup = "<table><tr><td width=99999999>x</td><td colspan=64 rowspan=64>y</td></tr></table>"
                       "<table border=99999999999 cellpadding=99999999999 cellspacing=99999999999><tr>"
                       "<td>a<td colspan=9>b</table>"
                       "<hr width=99999999 size=99999999><img width=99999 height=99999 src=x>";
  for (int i = 0; i < 3000; ++i) markup += "<p>line</p>";
  Lay(markup.c_str());
  EXPECT_LE(page_.Height(), kMaxHTMLPageLength);
  EXPECT_LE(page_.Width(), kMaxHTMLCoordinate);
  int above = -1, lines = 0;
  for (auto* text : All<QHTMLTextNode>(QHTMLNode::kText)) {
    if (text->Text() != "line") continue;
    ASSERT_EQ(text->Fragments().size(), 1u);
    EXPECT_GT(text->Fragments()[0].y, above) << "line " << lines;
    above = text->Fragments()[0].y;
    ++lines;
  }
  EXPECT_EQ(lines, 3000);
  EXPECT_GT(above, 3 * kMaxHTMLCoordinate);
  EXPECT_GT(page_.Height(), above);
}

}  // namespace

}  // namespace html_layout_test
