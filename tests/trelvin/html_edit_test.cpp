// The HTML edit control as a chat pane uses it: coloured text and pictures
// appended as markup that other players' text cannot break out of,
// collected while updating is off, and callbacks for pictures and links.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "qEnhEditCtl2.h"
#include "qHTMLNodes.h"
#include "ui_fixture.h"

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
  EXPECT_TRUE(qEnhEditCtl2::LooksLikeHTML("<!doctype x><Html><p>"));
  EXPECT_FALSE(qEnhEditCtl2::LooksLikeHTML("<p><html>"));
  EXPECT_FALSE(qEnhEditCtl2::LooksLikeHTML("<htmlx>"));
  EXPECT_FALSE(qEnhEditCtl2::LooksLikeHTML("plain"));
}

}  // namespace
