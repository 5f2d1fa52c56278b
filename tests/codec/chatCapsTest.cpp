// The caps on a chat line: where a long line is cut, and how deep its
// markup nests as the chat panes count it.
#include <gtest/gtest.h>

#include <string>

#include "chatLineCaps.h"

namespace {

std::string repeated(std::string const& piece, int times) {
  std::string text;
  for (int n = 0; n < times; ++n) text += piece;
  return text;
}

TEST(ChatCaps, ALongLineIsCutAtACharacterBoundary) {
  std::string const euro = "\xE2\x82\xAC", face = "\xF0\x9F\x98\x80", latin1 = "\xA9\xA9\xA9\xA9\xA9";
  struct cutCase {
    char const* label;
    std::string text;
    std::size_t kept;
  };
  cutCase const cases[] = {
      {"empty", "", 0},
      {"at the cap", std::string(512, 'a'), 512},
      {"one past", std::string(513, 'a'), 512},
      {"two-byte character ending at the cap", std::string(510, 'a') + "\xC3\xA9", 512},
      {"two-byte character across the cap", std::string(511, 'a') + "\xC3\xA9", 511},
      {"three-byte character across the cap", std::string(510, 'a') + euro, 510},
      {"three-byte character ending at the cap", std::string(509, 'a') + euro + "b", 512},
      {"four-byte character across the cap", std::string(509, 'a') + face, 509},
      {"four-byte character after the cap", std::string(512, 'a') + face, 512},
      // Bytes that are no UTF-8 (an old lobby's Latin-1) are cut where the cap falls.
      {"Latin-1 bytes across the cap", std::string(508, 'a') + latin1, 512},
  };
  for (cutCase const& c : cases) {
    std::string_view kept = chatCaps::cutAtCharacter(c.text, chatCaps::kLineBytes);
    EXPECT_EQ(kept.size(), c.kept) << c.label;
    EXPECT_EQ(kept, std::string_view(c.text).substr(0, c.kept)) << c.label;
  }
}

TEST(ChatCaps, MarkupDepthCountsWhatThePanesAccept) {
  struct depthCase {
    std::string text;
    int depth;
  };
  depthCase const cases[] = {
      {"", 0},
      {"a < b > c", 0},
      {"<b>", 1},
      {"<B><I>", 2},
      {"<b></b><b>", 1},
      {"<b><i></b><i>", 2},  // the closing b closes the i opened inside it
      {"</b><b>", 1},
      {repeated("<b>", 8) + "x", 8},
      {repeated("<b>", 9) + "x", 9},
      {repeated("<b>x</b>", 40), 1},
      {"<font color=red><a href=\"http://x.org\"><i>", 3},
      {"<font color=red", 0},  // never ends: shown as text
      {"<font <b>", 1},        // a '<' abandons the pending font tag
      {"<a href=x><a href=y>", 1},  // links do not nest
      {"<body><b>", 1},
      {"<body <b>>", 0},  // the page tag swallows what comes before its '>'
      {"</font></a>", 0},
      {repeated("<b>", 10000), 10000},
  };
  for (depthCase const& c : cases)
    EXPECT_EQ(chatCaps::markupDepth(c.text), c.depth) << c.text.substr(0, 60);
  EXPECT_TRUE(chatCaps::fits(repeated("<b>", 8) + std::string(512 - 24, 'a')));
  EXPECT_FALSE(chatCaps::fits(repeated("<b>", 9)));
  EXPECT_FALSE(chatCaps::fits(std::string(513, 'a')));
}

}  // namespace
