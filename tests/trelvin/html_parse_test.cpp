// Markup in, tree shape out: the parser's repairs, closing rules, literal
// "<", failures, and the bounds that keep hostile markup harmless.

#include <gtest/gtest.h>

#include <list>
#include <string>

#include "qHTMLNode.h"
#include "qHTMLNodes.h"
#include "qHTMLTable.h"

namespace html_parse_test {

using namespace qSh;

namespace {

// A compact picture of a chain: text nodes quoted, end markers as "/name",
// children in parentheses.
std::string shape(QHTMLNode const* node) {
  std::string out;
  for (; node; node = node->Next()) {
    if (!out.empty()) out += ",";
    if (node->Kind() == QHTMLNode::kText)
      out += "\"" + static_cast<QHTMLTextNode const*>(node)->Text() + "\"";
    else if (node->Kind() == QHTMLNode::kTextStyleEnd)
      out += std::string("/") + node->TagName();
    else
      out += node->TagName();
    if (node->FirstChild()) out += "(" + shape(node->FirstChild()) + ")";
  }
  return out;
}

struct Parsed {
  bool ok = false;
  std::list<QHTMLNode*> nodes;
  Parsed(char const* text, bool adopt) {
    QHTMLParse parser;
    ok = parseHTML(nodes, parser, text, adopt);
  }
  ~Parsed() { DisposeHTML(nodes); }
  std::string Shape() const { return nodes.empty() ? "" : shape(nodes.front()); }
};

struct ShapeCase {
  char const* markup;
  bool adoptAtEnd;
  char const* tree;
};

class HtmlTreeShape : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(HtmlTreeShape, MarkupBecomesTheExpectedTree) {
  Parsed parsed(GetParam().markup, GetParam().adoptAtEnd);
  ASSERT_TRUE(parsed.ok);
  EXPECT_EQ(parsed.Shape(), GetParam().tree) << GetParam().markup;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HtmlTreeShape,
    ::testing::Values(
        // A second "p" closes the first; the end decides where it goes.
        ShapeCase{"<p>one<p>two", true, "p(\"one\",p(\"two\"))"},
        ShapeCase{"<p>one<p>two", false, "p(\"one\"),p,\"two\""},
        // Style elements stay flat, with an end marker after their content.
        ShapeCase{"<html><b>word</b> more</html>", true, "html(b,\"word\",/b,\" more\")"},
        // "<" before a space, or before a name too long to be a tag, is text.
        ShapeCase{"a < b", true, "\"a < b\""},
        ShapeCase{"x <abcdefghijk> y", true, "\"x <abcdefghijk> y\""},
        ShapeCase{"a <> b", true, "\"a <> b\""},
        // Text in a table outside any cell moves before it; whitespace there goes.
        ShapeCase{"<table>junk<tr><td>x</td></tr> </table>", true, "\"junk\",table(tr(td(\"x\")))"},
        // An item after a nested list's end belongs to the outer list.
        ShapeCase{"<ul><li>a<ul><li>b</ul><li>c</ul>", true, "ul(li(\"a\",ul(li(\"b\"))),li(\"c\"))"},
        // A script body is never text.
        ShapeCase{"<script>if (a<b) x=\">\"</script>t", true, "script,\"t\""},
        ShapeCase{"<script>a<script>b</script>c</script>t", true, "script,\"t\""},
        // Leading whitespace makes no node; whitespace between tags does.
        ShapeCase{"  <b>x</b> <i>y</i>", true, "b,\"x\",/b,\" \",i,\"y\",/i"},
        // An unclosed div holds the rest only when the end adopts.
        ShapeCase{"<div>x<p>y", true, "div(DivStyle(\"x\",p(\"y\")))"},
        ShapeCase{"<div>x<p>y", false, "div(DivStyle),\"x\",p,\"y\""},
        // A heading is a style around its own spaced paragraph, which holds its text.
        ShapeCase{"<h1>Title</h1>text", true, "h1(HeadingParagraph(\"Title\")),/h1,\"text\""},
        // A link holds its text in its link style; a named anchor stays flat.
        ShapeCase{"<a href=\"x\">link</a>", true, "a(LinkStyle(\"link\"),/LinkStyle)"},
        ShapeCase{"<a name=top>x</a>y", true, "a,\"x\",\"y\""},
        // Rows without a section go to the last section before them.
        ShapeCase{"<table><thead><tr><td>h</td></tr></thead><tr><td>b</td></tr></table>", true,
                  "table(thead(tr(td(\"h\")),tr(td(\"b\"))))"},
        // A new cell and a new row close the open ones.
        ShapeCase{"<table><tr><td>1<td>2<tr><td>3</table>", true, "table(tr(td(\"1\"),td(\"2\")),tr(td(\"3\")))"},
        // "pre" is a spaced paragraph holding the preformatted node.
        ShapeCase{"<pre>  a\n b</pre>", true, "pre(pre(\"  a\n b\"))"},
        // Head content is dropped; an unknown end tag changes nothing.
        ShapeCase{"<head><title>t</title></head>x</nosuch>", true, "\"x\""},
        // Comments and declarations vanish.
        ShapeCase{"a<!-- <b> -->b<!DOCTYPE html>c", true, "\"a\",\"b\",\"c\""},
        // A tag cut by the next "<" ends there.
        ShapeCase{"<b x=1<i>y", false, "b,i,\"y\""},
        // A blockquote is a list with one item.
        ShapeCase{"<blockquote>q</blockquote>", true, "blockquote(blockquote(\"q\"))"}));

TEST(HtmlParse, MalformedMarkupFailsAndKeepsTheCallersList) {
  for (char const* bad : {"<!-- never closed", "<!DOCTYPE", "text<", "<b", "x</b", "<a href=\"y\""}) {
    std::list<QHTMLNode*> nodes;
    QHTMLParse parser;
    ASSERT_TRUE(parseHTML(nodes, parser, "<b>kept</b>", true));
    std::list<QHTMLNode*> before = nodes;
    EXPECT_FALSE(parseHTML(nodes, parser, bad, true)) << bad;
    EXPECT_EQ(nodes, before) << bad;
    DisposeHTML(nodes);
  }
}

TEST(HtmlParse, DeepNestingIsFlattenedWithoutLosingText) {
  std::string markup;
  constexpr int kLevels = 20000;
  for (int i = 0; i < kLevels; ++i) markup += "<div>x";
  for (int i = 0; i < kLevels; ++i) markup += "</div></nosuch>";
  for (bool adopt : {true, false}) {
    Parsed parsed(markup.c_str(), adopt);
    ASSERT_TRUE(parsed.ok);
    // Walk without recursion: count text and measure depth.
    int texts = 0, deepest = 0;
    std::vector<std::pair<QHTMLNode*, int>> pending{{parsed.nodes.front(), 1}};
    while (!pending.empty()) {
      auto [node, depth] = pending.back();
      pending.pop_back();
      for (; node; node = node->Next()) {
        deepest = std::max(deepest, depth);
        if (node->Kind() == QHTMLNode::kText) ++texts;
        if (node->FirstChild()) pending.push_back({node->FirstChild(), depth + 1});
      }
    }
    EXPECT_EQ(texts, kLevels);
    EXPECT_LE(deepest, QHTMLNode::kMaxDepth);
  }
}

TEST(HtmlParse, LongFlatPagesAreDeletedWithoutRecursion) {
  std::string markup = "<html><body>";
  for (int i = 0; i < 100000; ++i) markup += "line<br>";
  Parsed parsed(markup.c_str(), true);
  EXPECT_TRUE(parsed.ok);
}

TEST(HtmlParse, TagNamesAreBoundedAndCaseFree) {
  Parsed parsed("<B>x</b><TABLE><TR><TD colspan=99999999999 rowspan=0>y</Td></tr></table>", true);
  ASSERT_TRUE(parsed.ok);
  EXPECT_EQ(parsed.Shape(), "b,\"x\",/b,table(tr(td(\"y\")))");
  auto* cell = static_cast<QHTMLTableDataNode*>(parsed.nodes.front()->FindByName("td"));
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->ColSpan(), kMaxHTMLSpan);
  EXPECT_EQ(cell->RowSpan(), 1);
}

struct LinkCase {
  char const* href;
  char const* name;
  int item;
};

class HtmlLinkTarget : public ::testing::TestWithParam<LinkCase> {};

TEST_P(HtmlLinkTarget, SplitsIntoNameAndItem) {
  HTMLSource source = ParseLinkTarget(GetParam().href);
  EXPECT_EQ(source.name, GetParam().name) << GetParam().href;
  EXPECT_EQ(source.item, GetParam().item) << GetParam().href;
}

INSTANTIATE_TEST_SUITE_P(Cases, HtmlLinkTarget,
                         ::testing::Values(LinkCase{"12", "", 12}, LinkCase{"12#top", "#top", 12},
                                           LinkCase{"help.sui/12", "help.sui", 12},
                                           LinkCase{"help.sui\\3", "help.sui", 3}, LinkCase{"#sec", "#sec", 0},
                                           LinkCase{"page", "page", -1},
                                           // Archives elsewhere than the search path resolve to nothing.
                                           LinkCase{"../secret.sui/3", "", -1},
                                           LinkCase{"/etc/x.sui/3", "", -1}, LinkCase{"a/b.sui/3", "", -1},
                                           LinkCase{"C:\\x\\y.sui\\3", "", -1}));

TEST(HtmlAttributes, ImageSourcesNameArchivesOnlyByPlainName) {
  EXPECT_EQ(ParseImageSource("7").item, 7);
  EXPECT_EQ(ParseImageSource("7").name, "");
  EXPECT_EQ(ParseImageSource("pics.sui/4").name, "pics.sui");
  EXPECT_EQ(ParseImageSource("smiley3").item, -1);
  EXPECT_EQ(ParseImageSource("../pics.sui/4").name, "");
  // "#" has no meaning in a picture source.
  EXPECT_EQ(ParseImageSource("4#x").name, "4#x");
}

TEST(HtmlAttributes, Colours) {
  struct {
    char const* text;
    bool ok;
    uint32_t value;
  } const cases[] = {{"#0000ff", true, 0xFF0000FF}, {"#A0b1C2", true, 0xFFA0B1C2}, {"Grey", true, 0xFF808080},
                     {"fuchsia", true, 0xFFFF00FF}, {"#12345", false, 0},       {"#1234567", false, 0},
                     {"#12345g", false, 0},         {"orange", false, 0},       {"", false, 0}};
  for (auto const& c : cases) {
    qColorSpec color(0x12345678u);
    EXPECT_EQ(ParseColor(c.text, color), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(color.getRGB(), c.value) << c.text;
    }
  }
}

TEST(HtmlAttributes, BulletTexts) {
  struct {
    int type, number;
    char const* text;
  } const cases[] = {{bulletUpperRoman, 3, "III."}, {bulletUpperRoman, 4, "IV."},     {bulletUpperRoman, 5, "V."},
                     {bulletLowerRoman, 1994, "mcmxciv."}, {bulletLowerRoman, 49, "xlix."}, {bulletLowerAlpha, 1, "a."},
                     {bulletLowerAlpha, 2, "b."},   {bulletUpperAlpha, 26, "Z."},     {bulletUpperAlpha, 27, "AA."},
                     {bulletUpperAlpha, 52, "AZ."}, {bulletUpperAlpha, 703, "AAA."}, {bulletDecimal, 11, "11."},
                     {bulletDisc, 3, "*"},          {bulletNone, 3, ""}};
  for (auto const& c : cases) EXPECT_EQ(HTMLBulletText(c.type, c.number), c.text) << c.type << " " << c.number;
  // A hostile item number cannot make a huge bullet.
  EXPECT_LT(HTMLBulletText(bulletUpperRoman, 2000000000).size(), 200u);
}

TEST(HtmlAttributes, StyleDeclarations) {
  struct {
    char const* declarations;
    bool bold, italic, underline, strike, sized;
  } const cases[] = {
      {"font-weight:700", true, false, false, false, false},
      {"font-weight: 300 ", false, false, false, false, false},
      {"font-size:12pt", false, false, false, false, false},
      {"font-size:large;font-style:oblique", false, true, false, false, true},
      {"text-decoration:line-through", false, false, false, true, false},
      {"font-decoration:underline;nonsense;color:nocolour", false, false, true, false, false},
  };
  for (auto const& c : cases) {
    QHTMLTextStyleNode node("span");
    node.SetDeclarations(c.declarations);
    auto const& s = node.Style();
    EXPECT_EQ(s.bold && s.boldOn, c.bold) << c.declarations;
    EXPECT_EQ(s.italic && s.italicOn, c.italic) << c.declarations;
    EXPECT_EQ(s.underlineOn, c.underline) << c.declarations;
    EXPECT_EQ(s.strikeOn, c.strike) << c.declarations;
    EXPECT_EQ(s.size, c.sized) << c.declarations;
    EXPECT_FALSE(s.color) << c.declarations;
  }
}

}  // namespace

}  // namespace html_parse_test
