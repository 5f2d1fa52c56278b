// Chat lines from other players as the chat panes get them: the markup
// that passes, what is shown as typed, emoticon pictures, and the line
// around them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app_fixture.h"
#include "chatText.h"
#include "qHTMLNodes.h"
#include "qHTMLPage.h"

namespace {

struct sanitiseCase {
  char const* typed;
  char const* markup;
};

TEST(ChatText, HostileLinesBecomeSafeMarkup) {
  sanitiseCase const cases[] = {
      {"", ""},
      {"hello there", "hello there"},
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"<b>bold", "<b>bold</b>"},
      {"</b>no bold", "&lt;/b&gt;no bold"},
      {"<B>x</B>", "<B>x</b>"},
      {"<i><b>both", "<i><b>both</b></i>"},
      // A closing tag closes what was opened inside it first: the markup nests.
      {"<b><i>x</b>y</i>", "<b><i>x</i></b>y&lt;/i&gt;"},
      {"<body bgcolor=red>after", "after"},
      {"<html><body>hi</body></html>", "hi"},
      {"<body never ends", ""},
      {"<font color=\"#FF0000\">red", "<font color=\"#FF0000\">red</font>"},
      {"<font color=red>red</font>", "<font color=\"red\">red</font>"},
      {"<FONT COLOR='#00ff00' size=7 onclick=x>g</FONT>", "<font color=\"#00ff00\">g</font>"},
      {"<font color=\"javascript:x\">t", "<font>t</font>"},
      {"<font style=\"x\">t</font>", "<font>t</font>"},
      // A tag still pending at the end of the line is shown as typed, so it
      // cannot swallow the markup that follows the message.
      {"<font color=red", "&lt;font color=red"},
      {"<a href=\"http://x.org\"", "&lt;a href=\"http://x.org\""},
      // A '<' inside a pending tag: the tag is shown as typed, the rest goes on.
      {"<font <b>x", "&lt;font <b>x</b>"},
      {"<a href=\"http://kestovar.example/play?x=1\">site</a>",
       "<a href=\"http://kestovar.example/play?x=1\">site</a>"},
      {"<a href=\"javascript:alert(1)\">x</a>", "<a>x</a>"},
      {"<a href=\"file:///etc/passwd\">x", "<a>x</a>"},
      {"<a href=\"/etc/passwd\">x", "<a>x</a>"},
      {"<a href=\"http://x.org/\" onmouseover=\"evil()\">x</a>", "<a href=\"http://x.org/\">x</a>"},
      {"<a href=\"http://a.org\"><a href=\"http://b.org\">x", "<a href=\"http://a.org\">&lt;a href=\"http://b.org\"&gt;x</a>"},
      {"</font></a>", "&lt;/font&gt;&lt;/a&gt;"},
      {"a > b", "a &gt; b"},
      {">:o", ">:o"},
      {">:O", ">:o"},
      {">:", "&gt;:"},
      {"&amp; &lt;", "&amp; &lt;"},
      {"<img src=x onerror=y>", "&lt;img src=x onerror=y&gt;"},
  };
  for (sanitiseCase const& c : cases) EXPECT_EQ(lobbyClientNS::sanitiseChatText(c.typed), c.markup) << "typed: " << c.typed;
}

std::string repeated(std::string const& piece, int times) {
  std::string text;
  for (int n = 0; n < times; ++n) text += piece;
  return text;
}

// Whatever a server sends, a pane shows at most the first 512 bytes of a
// line and at most 8 nested tags: a hostile or old server cannot make a
// line cost more to lay out.
TEST(ChatText, LinesPastTheCapsAreCutAndDeepMarkupShowsAsText) {
  std::string const euro = "\xE2\x82\xAC";
  struct capCase {
    char const* label;
    std::string typed, markup;
  };
  capCase const cases[] = {
      {"at the length cap", std::string(512, 'a'), std::string(512, 'a')},
      {"one past the length cap", std::string(513, 'a'), std::string(512, 'a')},
      {"character across the cap", std::string(511, 'a') + "\xC3\xA9", std::string(511, 'a')},
      {"character ending at the cap", std::string(509, 'a') + euro + "b", std::string(509, 'a') + euro},
      {"tag cut by the cap", std::string(505, 'a') + "<font color=red>x", std::string(505, 'a') + "&lt;font c"},
      {"depth at the cap", repeated("<b>", 8) + "x", repeated("<b>", 8) + "x" + repeated("</b>", 8)},
      {"depth one over", repeated("<b>", 9) + "x", repeated("<b>", 8) + "&lt;b&gt;x" + repeated("</b>", 8)},
      {"font and link over the depth", repeated("<i>", 8) + "<font color=red><a href=\"http://x.org\">x",
       repeated("<i>", 8) + "&lt;font color=red&gt;&lt;a href=\"http://x.org\"&gt;x" + repeated("</i>", 8)},
      {"a closed tag frees its level", repeated("<b>", 8) + "</b><i>x",
       repeated("<b>", 8) + "</b><i>x</i>" + repeated("</b>", 7)},
      {"unclosed tags closed at the end", "<b><i><font color=red>x",
       "<b><i><font color=\"red\">x</font></i></b>"},
  };
  for (capCase const& c : cases) EXPECT_EQ(lobbyClientNS::sanitiseChatText(c.typed), c.markup) << c.label;
  // A 30 KB line of nested bold tags becomes a short line of text.
  std::string hostile = repeated("<b>", 10240);
  std::string shown = lobbyClientNS::sanitiseChatText(hostile);
  EXPECT_LT(shown.size(), 4u * 512u);
  EXPECT_EQ(shown.substr(0, 24), repeated("<b>", 8));
}

TEST(ChatText, EmoticonsBecomePicturesOutsideTagsAndEntities) {
  sanitiseCase const cases[] = {
      {":-)", "<img src=\"smiley0\">"},
      {":)", "<img src=\"smiley0\">"},
      {">:o", "<img src=\"smiley9\">"},
      {"O:-)", "<img src=\"smiley14\">"},
      {"::-)", ":<img src=\"smiley0\">"},
      {":-X and :-x", "<img src=\"smiley11\"> and <img src=\"smiley11\">"},
      {":-D :-d", "<img src=\"smiley15\"> <img src=\"smiley15\">"},
      {":-\\ :-/", "<img src=\"smiley3\"> <img src=\"smiley3\">"},
      {"=-O", "<img src=\"smiley1\">"},
      {":-P :-p", "<img src=\"smiley12\"> <img src=\"smiley12\">"},
      // Other case variants stay text.
      {":-O", ":-O"},
      {"o:-)", "o<img src=\"smiley0\">"},
      {"8-)", "<img src=\"smiley13\">"},
      {"&gt;) &lt;)", "&gt;) &lt;)"},
      {"<a href=\"http://x.org/:-/\">:-/</a>", "<a href=\"http://x.org/:-/\"><img src=\"smiley3\"></a>"},
  };
  for (sanitiseCase const& c : cases)
    EXPECT_EQ(lobbyClientNS::withEmoticonPictures(lobbyClientNS::sanitiseChatText(c.typed)), c.markup) << "typed: " << c.typed;
}

TEST(ChatText, LinesCarryTheSenderInTheirColour) {
  EXPECT_EQ(lobbyClientNS::chatLineMarkup("ann", "hi :)", 0),
            "<FONT COLOR=\"#0000FF\">ann: </FONT>hi <img src=\"smiley0\"><resetText><br>");
  EXPECT_EQ(lobbyClientNS::chatLineMarkup("System", "note", 0xFF0000),
            "<FONT COLOR=\"#FF0000\">System: </FONT><FONT COLOR=\"#FF0000\">note</FONT><resetText><br>");
  EXPECT_EQ(lobbyClientNS::chatLineMarkup("", "You are now a member", 0xFF0000),
            "<FONT COLOR=\"#FF0000\">You are now a member</FONT><resetText><br>");
  EXPECT_EQ(lobbyClientNS::chatLineMarkup("KX dealer", "x", 0x8000), "<FONT COLOR=\"#008000\">KX dealer: </FONT><FONT COLOR=\"#008000\">x</FONT><resetText><br>");
  // A sender's name is shown as typed.
  EXPECT_EQ(lobbyClientNS::chatLineMarkup("<b>bob", "x", 0), "<FONT COLOR=\"#0000FF\">&lt;b&gt;bob: </FONT>x<resetText><br>");
}

// The pane never splits a word: a line gets a blank after every 32 visible
// characters without one (a byte, an entity and a picture count one each,
// tags none), so no line widens the page past a short word. The pane draws
// the framework's Latin-1 text byte by byte: a UTF-8 character is as many
// characters as it has bytes, and the bytes 0x80 to 0x9F, no character
// there, show as '?'.
TEST(ChatText, LongWordsGetABlankEvery32Characters) {
  std::string const a32(32, 'a'), q32(32, '?');
  auto shown = [](std::string const& text) {
    std::string line = lobbyClientNS::chatLineMarkup("", lobbyClientNS::sanitiseChatText(text), 0);
    return line.substr(0, line.size() - std::string("<resetText><br>").size());
  };
  struct runCase {
    char const* label;
    std::string typed, shown;
  };
  runCase const cases[] = {
      {"nothing", "", ""},
      {"short words", "short words stay as they are", "short words stay as they are"},
      {"32 letters", a32, a32},
      {"33 letters", a32 + "b", a32 + " b"},
      {"a blank starts the count again", a32 + " " + a32 + "b", a32 + " " + a32 + " b"},
      {"entities", repeated("<", 33), repeated("&lt;", 32) + " &lt;"},
      {"pictures", repeated(":)", 33), repeated("<img src=\"smiley0\">", 32) + " <img src=\"smiley0\">"},
      {"tags count nothing", "<b>" + a32 + "</b>b", "<b>" + a32 + "</b> b"},
      {"Latin-1 letters", repeated("\xE9", 33), repeated("\xE9", 32) + " \xE9"},
      {"a well-formed UTF-8 character", repeated("\xC3\xA9", 17), repeated("\xC3\xA9", 16) + " \xC3\xA9"},
      {"a euro sign in UTF-8", repeated("\xE2\x82\xAC", 11), repeated("\xE2?\xAC", 10) + "\xE2? \xAC"},
      {"stray continuation bytes after a letter", "<b><i>W" + std::string(505, '\x82'),
       "<b><i>W" + std::string(31, '?') + repeated(" " + q32, 14) + " " + std::string(26, '?') + "</i></b>"},
      {"0xBF runs", "W" + std::string(40, '\xBF'), "W" + repeated("\xBF", 31) + " " + repeated("\xBF", 9)},
      {"broken four-byte leads", repeated("\xF0\x82\x82\x82", 9),
       repeated("\xF0???", 8) + " \xF0???"},
      {"every control byte", std::string("\x80\x81\x82\x8F\x9F\x7F\xA0"), "?????\x7F\xA0"},
      // An "&" the pane takes for no entity is drawn as written, name and all.
      {"an unknown name", "&" + a32 + ";", "&" + std::string(31, 'a') + " a;"},
      {"unknown names of 30 letters", repeated("&" + std::string(30, 'a') + ";", 2),
       "&" + std::string(30, 'a') + "; &" + std::string(30, 'a') + ";"},
      {"a name too long to be one", "&" + std::string(31, 'a') + "b;", "&" + std::string(31, 'a') + " b;"},
      {"a number too long to be one", "&#" + std::string(40, '7') + ";",
       "&#" + std::string(30, '7') + " " + std::string(10, '7') + ";"},
      {"a number of no character", repeated("&#8;", 9), repeated("&#8;", 8) + " &#8;"},
      {"known names in any case", repeated("&Amp;", 33), repeated("&Amp;", 32) + " &Amp;"},
      {"numbers with leading zeros", repeated("&#0065;", 33), repeated("&#0065;", 32) + " &#0065;"},
      {"unknown names in a font tag", "<font color=red>&" + a32 + ";",
       "<font color=\"red\">&" + std::string(31, 'a') + " a;</font>"},
      {"unknown names in a link", "<a href=http://x.org>&" + a32 + ";",
       "<a href=\"http://x.org\">&" + std::string(31, 'a') + " a;</a>"},
  };
  for (runCase const& c : cases) EXPECT_EQ(shown(c.typed), c.shown) << c.label;
  // The hostile line: 8 tags pass, the rest show as text, broken up.
  std::string hostile = shown(repeated("<i><b>", 10000));
  std::string const firstRun = repeated("<i><b>", 4) + repeated("&lt;i&gt;&lt;b&gt;", 5) + "&lt;i";
  EXPECT_EQ(hostile.substr(0, firstRun.size() + 1), firstRun + " ");
}

// What the pane draws of a chat line, read from the page it lays out:
// every text in order with its entities replaced, a picture as one
// character and a line break as a blank. However a line is made, no word
// of it is drawn longer than 32 characters.
class ChatLineAsDrawn : public AppTest {
 protected:
  static std::string drawn(std::string const& typed) {
    std::string markup = lobbyClientNS::chatLineMarkup("", lobbyClientNS::sanitiseChatText(typed), 0);
    qSh::QHTMLPage page;
    page.SetFastMachine(true);
    EXPECT_TRUE(page.SetHTML(("<HTML><BODY>" + markup + "</BODY></HTML>").c_str()));
    page.Layout(400);
    std::string text;
    if (!page.Nodes().empty()) collect(page.Nodes().front(), text);
    return text;
  }
  static void collect(qSh::QHTMLNode const* node, std::string& text) {
    for (; node; node = node->Next()) {
      if (node->Kind() == qSh::QHTMLNode::kText) text += static_cast<qSh::QHTMLTextNode const*>(node)->Prepared();
      else if (node->Kind() == qSh::QHTMLNode::kImage) text += '*';
      else if (node->Kind() == qSh::QHTMLNode::kBreak) text += ' ';
      if (node->FirstChild()) collect(node->FirstChild(), text);
    }
  }
  static std::size_t longestWord(std::string const& text) {
    std::size_t longest = 0, run = 0;
    for (char c : text) {
      run = c == ' ' || c == '\t' ? 0 : run + 1;
      longest = std::max(longest, run);
    }
    return longest;
  }
};

TEST_F(ChatLineAsDrawn, NoWordIsDrawnLongerThan32Characters) {
  std::string const x30(30, 'x');
  struct lineCase {
    char const* label;
    std::string typed;
  };
  lineCase const cases[] = {
      {"one unknown name of 510 letters", "&" + std::string(510, 'x') + ";"},
      {"16 unknown names of 30 letters", repeated("&" + x30 + ";", 16)},
      {"unknown names in a font tag", "<font color=red>" + repeated("&" + x30 + ";", 15)},
      {"unknown names in a link", "<a href=http://x.org/>" + repeated("&" + x30 + ";", 15)},
      {"& and # and 509 digits", "&#" + std::string(509, '7') + ";"},
      {"numbers past 255", repeated("&#256;", 85)},
      {"numbers below 9", repeated("&#8;", 128)},
      {"numbers with leading zeros", repeated("&#00065;", 64)},
      {"known names", repeated("&amp;", 102)},
      {"known names in any case", repeated("&QUOT;&Lt;", 51)},
      {"& alone", std::string(512, '&')},
      {"an & before a known name", repeated("&&amp;", 85)},
      {"names cut by a tag", repeated("&x<b>y</b>;", 46)},
      {"names and pictures", repeated("&" + std::string(20, 'x') + ";:)", 20)},
  };
  for (lineCase const& c : cases) {
    std::string shown = drawn(c.typed);
    EXPECT_LE(longestWord(shown), 32u) << c.label << ": " << shown.substr(0, 80);
  }
  // Entities the pane knows are drawn as their one character each.
  EXPECT_EQ(drawn(repeated("&amp;", 33)), std::string(32, '&') + " & ");
}

// A sender's name is drawn as the message is.
TEST(ChatText, SendersShowAsDrawnToo) {
  EXPECT_EQ(lobbyClientNS::chatLineMarkup("\x82" + std::string(40, 'a'), "x", 0),
            "<FONT COLOR=\"#0000FF\">?" + std::string(31, 'a') + " " + std::string(9, 'a') + ": </FONT>x<resetText><br>");
}

}  // namespace
