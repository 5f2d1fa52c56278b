// Selecting in the HTML edit control as a reader does: drags with the
// mouse, a double click, the keys that scroll the page, and Copy, which
// hands the selected page text to the platform clipboard as UTF-8.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "golden.h"
#include "qEnhEditCtl2.h"
#include "qHTMLNodes.h"
#include "qPopup.h"
#include "ui_fixture.h"

namespace html_selection_test {

using namespace qSh;

namespace {

constexpr uint32_t kReadOnlyText = qEnhEditCtl::attrReadOnly | qEnhEditCtl::attrMultiLine;
constexpr qColorSpec kBlack(0xFF000000u);
constexpr qEvent::keyQualState kControl = qEvent::keyQualState(qEvent::kqControl | qEvent::kqControlBase);
constexpr qKbdEvent::qVirtkey kKeyC = qKbdEvent::qVirtkey(qKbdEvent::vkA + 2);

constexpr char kPage[] =
    "<html><body><p>Alpha beta gamma</p><p>Second caf&#233; line</p>"
    "<p>Third <a href=\"#end\">linked words</a> here</p><p>Fourth</p><p>Fifth</p><p>Sixth</p>"
    "<p>Seventh</p><p>Eighth</p><p>Last line</p><a name=end></a></body></html>";

class HtmlSelectionTest : public UiClockTest {
 public:
  void SetUp() override {
    UiClockTest::SetUp();
    dlg = dialog({20, 20, 300, 160});
    e = new qEnhEditCtl2(7, dlg, 0, {10, 30, 280, 94}, kPage, kBlack, kReadOnlyText, qColorSpec(0xFFFFFFFFu), nullptr);
    pass();
    ASSERT_TRUE(e->IsHTML());
    platform().setPlatformClipboard("before");
  }
  // The page point in the middle of the height of a word's line, at the
  // left edge of its character at (from the word's start).
  qPoint<int> wordPoint(char const* word, int at = 0) const {
    qPoint<int> found(-1, -1);
    QHTMLNode::ForEachNode(e->getHTML()->front(), [&](QHTMLNode* node) {
      if (!node->IsText() || found.x() >= 0) return;
      auto* text = static_cast<QHTMLTextNode*>(node);
      for (HTMLTextFragment const& f : text->Fragments()) {
        size_t where = text->FragmentText(f).find(word);
        if (where == std::string::npos) continue;
        found = qPoint<int>(f.x + CharacterX(*text, f, static_cast<int>(where) + at), f.y + f.height / 2);
        return;
      }
    });
    EXPECT_GE(found.x(), 0) << word;
    return found;
  }
  // The display point of a page point, where the view shows it now.
  qPoint<short> shown(qPoint<int> page) const {
    qRect<short> area = e->textArea();
    return at(e, static_cast<short>(area.left() + page.x() - e->internalGetFirstCol()),
              static_cast<short>(area.top() + page.y() - e->internalGetFirstRow()));
  }
  void drag(qPoint<int> from, qPoint<int> to, qEvent::keyQualState keys = qEvent::kqNone) {
    move(shown(from));
    display().pressButton(qMouseEvent::leftDown, false, keys);
    move(shown(to));
    display().pressButton(qMouseEvent::leftUp, false, keys);
  }
  // Control+C, and what the clipboard holds then.
  std::string copied() {
    key(kKeyC, kControl);
    return platform().platformClipboard().value_or("");
  }
  std::vector<int> selection() const {
    int x1 = -1, y1 = -1, x2 = -1, y2 = -1;
    e->getSelect(x1, y1, x2, y2);
    return {x1, y1, x2, y2};
  }
  // Whether the frame shows the selection's blue over a page point.
  bool highlighted(qPoint<int> page) const {
    qColorSpec pixel = display().frame()->getPixel(shown(page));
    return pixel.getBlue() > 0x80 && pixel.getRed() < 0xC0;
  }
  RecordingDialog* dlg = nullptr;
  qEnhEditCtl2* e = nullptr;

 private:
  // The fixture reaches the text node's measuring through a subclass.
  struct Measure : QHTMLTextNode {
    using QHTMLTextNode::CharacterX;
  };
  static int CharacterX(QHTMLTextNode const& node, HTMLTextFragment const& f, int count) {
    return (node.*&Measure::CharacterX)(f, count);
  }
};

// A drag selects from the press to the release, in either direction, and
// the frame shows the selection; Copy gives the text under it.
TEST_F(HtmlSelectionTest, ADragSelectsWhatCopyGives) {
  struct Case {
    char const* fromWord;
    int fromAt;
    char const* toWord;
    int toAt;
    char const* shownWord;  // a character of it drawn highlighted
    int shownAt;
    char const* text;       // as the platform's clipboard holds it
  } const cases[] = {
      {"beta", 0, "beta", 4, "beta", 1, "beta"},
      {"beta", 4, "beta", 0, "beta", 1, "beta"},
      {"gamma", 2, "Second", 3, "gamma", 3, "mma\r\nSec"},
      // From the bottom right to the top left: the same characters.
      {"Second", 3, "gamma", 2, "Second", 1, "mma\r\nSec"},
      {"Third", 0, "here", 4, "linked", 1, "Third linked words here"},
  };
  for (Case const& c : cases) {
    drag(wordPoint(c.fromWord, c.fromAt), wordPoint(c.toWord, c.toAt));
    EXPECT_TRUE(e->ShouldCopyHTML()) << c.text;
    EXPECT_FALSE(e->HTMLSelection().empty()) << c.text;
    EXPECT_TRUE(highlighted(wordPoint(c.shownWord, c.shownAt))) << c.text;
    EXPECT_EQ(copied(), c.text);
    // A drag across a link selects; it follows nothing.
    EXPECT_STREQ(e->getText(), kPage) << c.text;
  }
  EXPECT_FALSE(highlighted(wordPoint("Alpha", 1)));
}

// A press and release without moving clears the selection, with or
// without Shift: nothing is left to copy, and the menu's Copy is off.
TEST_F(HtmlSelectionTest, AClickLeavesNothingToCopy) {
  for (auto keys : {qEvent::kqNone, qEvent::kqShift}) {
    drag(wordPoint("Alpha"), wordPoint("gamma", 5));
    EXPECT_EQ(copied(), "Alpha beta gamma");
    platform().setPlatformClipboard("before");
    drag(wordPoint("Second"), wordPoint("Second"), keys);
    pass();
    EXPECT_EQ(selection(), std::vector<int>({0, 0, 0, 0}));
    EXPECT_TRUE(e->HTMLSelection().empty());
    EXPECT_EQ(copied(), "before");
    move(shown(wordPoint("Fourth")));
    display().pressButton(qMouseEvent::rightDown);
    display().pressButton(qMouseEvent::rightUp);
    ASSERT_NE(e->getContextMenu(), nullptr);
    EXPECT_FALSE(e->getContextMenu()->isItemEnabled(qEnhEditCtl::menuCopy));
    key(qKbdEvent::vkEscape);
  }
}

TEST_F(HtmlSelectionTest, ADoubleClickSelectsTheWholePage) {
  move(shown(wordPoint("Second")));
  down();
  up();
  display().pressButton(qMouseEvent::leftDown, true);
  up();
  EXPECT_TRUE(highlighted(wordPoint("Alpha", 1)));
  EXPECT_EQ(copied(),
            "Alpha beta gamma\r\nSecond caf\xC3\xA9 line\r\nThird linked words here\r\nFourth\r\nFifth\r\nSixth\r\n"
            "Seventh\r\nEighth\r\nLast line");
}

// The page's keys scroll the view and leave the selection on the same
// words; the highlight moves with them.
TEST_F(HtmlSelectionTest, KeysScrollThePageAndKeepTheSelection) {
  drag(wordPoint("Second"), wordPoint("line", 4));
  std::vector<int> selected = selection();
  struct Case {
    qKbdEvent::qVirtkey key;
    bool scrolled;
  } const cases[] = {
      {qKbdEvent::vkDown, true}, {qKbdEvent::vkPageDown, true}, {qKbdEvent::vkEnd, true},
      {qKbdEvent::vkUp, true},   {qKbdEvent::vkHome, false},    {qKbdEvent::vkRight, false},
  };
  for (Case const& c : cases) {
    key(c.key);
    EXPECT_EQ(selection(), selected) << c.key;
    EXPECT_EQ(e->internalGetFirstRow() > 0, c.scrolled) << c.key;
    // Copying the selected line as it is shown wherever the view is.
    EXPECT_EQ(copied(), "Second caf\xC3\xA9 line") << c.key;
    qPoint<int> second = wordPoint("Second", 1);
    if (second.y() >= e->internalGetFirstRow() && second.y() < e->internalGetFirstRow() + e->GetVisibleRows()) {
      EXPECT_TRUE(highlighted(second)) << c.key;
    }
  }
}

// Held below the control, a drag scrolls the page a step every 40 ms and
// the selection follows the pointer down.
TEST_F(HtmlSelectionTest, ADragBelowTheControlScrollsAndExtends) {
  move(shown(wordPoint("Alpha")));
  down();
  move(at(e, 40, static_cast<short>(e->getSize().height() + 10)));
  int rowsBefore = e->internalGetFirstRow();
  int caretBefore = selection()[3];
  passAfter(40);
  passAfter(40);
  EXPECT_GT(e->internalGetFirstRow(), rowsBefore);
  EXPECT_GT(selection()[3], caretBefore);
  up();
  std::string text = copied();
  EXPECT_EQ(text.rfind("Alpha beta gamma\r\nSecond", 0), 0u) << text;
}

// A new chat line clears the selection, and with it what Copy would give.
TEST_F(HtmlSelectionTest, AnAddedLineClearsTheSelection) {
  drag(wordPoint("Alpha"), wordPoint("beta", 4));
  EXPECT_EQ(copied(), "Alpha beta");
  platform().setPlatformClipboard("before");
  e->insertText("news\n", -1, 0, nullptr, nullptr, false);
  pass();
  EXPECT_EQ(selection(), std::vector<int>({0, 0, 0, 0}));
  EXPECT_EQ(copied(), "before");
}

// A help page as a reader leaves it after a drag from the first line
// across a link into a table cell.
TEST_F(HtmlSelectionTest, ASelectionAcrossALinkAndACellMatchesItsGoldenPicture) {
  delete dlg;
  dlg = dialog({20, 20, 360, 220});
  dlg->setText("Help");
  e = new qEnhEditCtl2(8, dlg, 0, {10, 30, 340, 180}, "", kBlack, kReadOnlyText, qColorSpec(0xFFFFFFFFu), nullptr);
  e->setText(
      "<html><body><h3>Pays</h3><p>Wins are paid by the <a href=\"#table\">pay table</a> below, "
      "on every line played.</p>"
      "<table border=1 bgcolor=#e0e0ff><tr><th>Symbols</th><th>Pays</th></tr>"
      "<tr><td>Three bars</td><td align=right>50</td></tr>"
      "<tr><td>Any cherry</td><td align=right>2</td></tr></table>"
      "<p><font color=red>Good luck!</font></p></body></html>");
  pass();
  ASSERT_TRUE(e->IsHTML());
  drag(wordPoint("paid"), wordPoint("bars", 2));
  move({600, 400});  // the pointer out of the picture
  pass();
  // The table's cells are parted by tabs and its rows by line ends.
  EXPECT_EQ(copied(), "paid by the pay table below, on every line played.\r\nSymbols\tPays\r\nThree bar");
  golden::expectMatches(*display().frame(), "html_selection_link_and_cell");
}

}  // namespace

}  // namespace html_selection_test
