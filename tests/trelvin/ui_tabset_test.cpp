// The tab strip driven as a person drives it: tabs inserted and removed
// around the selected one, disabled tabs, the strip scrolled when its tabs
// do not fit, and clicks on tabs and scroll buttons.

#include <functional>
#include <string>

#include "golden.h"
#include "qTabset.h"
#include "ui_fixture.h"

namespace ui_tabset_test {

using namespace qSh;

namespace {

class TabsetTest : public UiTest {
 public:
  // A strip wide enough for every tab, with the tabs of the texts.
  qTabset* strip(std::initializer_list<char const*> texts, short width = 300) {
    d = dialog({20, 20, 400, 200});
    auto* tabs = new qTabset(7, d, 0, {10, 30, width, 22}, 0, qColorSpec(0u), nullptr);
    unsigned long id = 1;
    for (char const* text : texts) tabs->insertTab(-1, id++, text, nullptr);
    return tabs;
  }
  static std::string selectedText(qTabset* tabs) {
    char const* text = tabs->getTabText(tabs->getSelected());
    return text ? text : "none";
  }
  // How many selection reports the strip sent.
  int selectionReports() const {
    int n = 0;
    for (auto const& [id, code] : log) n += id == 7 && code == qTabset::evSelectionChanged;
    return n;
  }
  RecordingDialog* d = nullptr;
};

}  // namespace

TEST_F(TabsetTest, TheFirstInsertedTabIsSelectedAndEveryTabGetsItsOwnId) {
  qTabset* tabs = strip({"One", "Two"});
  EXPECT_EQ(tabs->getSelected(), 0);
  EXPECT_TRUE(tabs->getItems()[0]->isSelected());
  EXPECT_FALSE(tabs->getItems()[1]->isSelected());
  EXPECT_EQ(tabs->getItems()[0]->getId(), 0x80000001u);
  EXPECT_EQ(tabs->getItems()[1]->getId(), 0x80000002u);
  // The selected tab is drawn over its neighbours.
  EXPECT_EQ(tabs->getItems()[0]->getPriority(), 100);
  EXPECT_EQ(tabs->getItems()[1]->getPriority(), 1);
  EXPECT_EQ(tabs->insertTab(99, 3, "Three", nullptr), 2);
  EXPECT_EQ(tabs->getTabId(2), 3u);
  EXPECT_EQ(tabs->getTabText(5), nullptr);
  EXPECT_EQ(selectionReports(), 0);
}

// Inserting and removing tabs around the selected one keeps the same tab
// selected (its index follows it), and removing the selected tab selects
// the one that took its place, or tab 0 after the end, with a report.
TEST_F(TabsetTest, TheSelectionFollowsItsTabWhenTabsAreInsertedOrRemoved) {
  struct change {
    char const* name;
    int selectBefore;
    std::function<void(qTabset*)> act;
    char const* selectedAfter;
    int reports;
  };
  change const changes[] = {
      {"insert before the selected tab", 1, [](qTabset* t) { t->insertTab(0, 9, "New", nullptr); }, "B", 0},
      {"insert at the selected tab", 1, [](qTabset* t) { t->insertTab(1, 9, "New", nullptr); }, "B", 0},
      {"insert after the selected tab", 1, [](qTabset* t) { t->insertTab(2, 9, "New", nullptr); }, "B", 0},
      {"remove a tab before the selected one", 2, [](qTabset* t) { t->removeTab(0); }, "C", 0},
      {"remove a tab after the selected one", 0, [](qTabset* t) { t->removeTab(2); }, "A", 0},
      {"remove the selected tab", 1, [](qTabset* t) { t->removeTab(1); }, "C", 1},
      {"remove the selected last tab", 2, [](qTabset* t) { t->removeTab(2); }, "A", 1},
      {"remove a tab out of range", 1, [](qTabset* t) { t->removeTab(3); }, "B", 0},
      {"a tab deleted by the program", 2, [](qTabset* t) { delete t->getItems()[0]; }, "C", 0},
  };
  for (change const& c : changes) {
    SCOPED_TRACE(c.name);
    log.clear();
    qTabset* tabs = strip({"A", "B", "C"});
    tabs->setSelected(c.selectBefore, false);
    c.act(tabs);
    EXPECT_EQ(selectedText(tabs), c.selectedAfter);
    EXPECT_EQ(selectionReports(), c.reports);
    for (qTabItem* tab : tabs->getItems()) {
      EXPECT_EQ(tab->isSelected(), tab->getIndex() == tabs->getSelected()) << tab->getText();
      EXPECT_EQ(tab->getIndex(), tab->getPriority() % 100);
    }
    delete d;
  }
}

TEST_F(TabsetTest, DisablingTheSelectedTabSelectsTheNextEnabledOneRoundTheEnd) {
  qTabset* tabs = strip({"A", "B", "C"});
  tabs->enableItem(1, false);
  tabs->enableItem(0, false);
  EXPECT_EQ(selectedText(tabs), "C");
  EXPECT_EQ(selectionReports(), 1);
  tabs->enableItem(0, true);
  tabs->setSelected(0, false);
  tabs->enableItem(2, false);
  tabs->enableItem(0, false);
  EXPECT_EQ(selectedText(tabs), "A");
  EXPECT_FALSE(tabs->isItemEnabled(0));
  // Disabling the whole strip keeps its selection for when it comes back.
  tabs->enableItem(0, true);
  tabs->enableItem(2, true);
  tabs->setSelected(1, false);
  log.clear();
  tabs->setEnabled(false);
  EXPECT_EQ(selectedText(tabs), "B");
  EXPECT_FALSE(tabs->isItemEnabled(2));
  tabs->setEnabled(true);
  EXPECT_EQ(selectedText(tabs), "B");
  EXPECT_TRUE(tabs->isItemEnabled(2));
  EXPECT_EQ(selectionReports(), 0);
}

TEST_F(TabsetTest, ATooNarrowStripScrollsToTheSelectedTabAndShowsItsButtons) {
  qTabset* tabs = strip({"First", "Second", "Third", "Fourth", "Fifth"}, 120);
  ASSERT_TRUE(tabs->isScrollEnabled());
  qTabItem* back = tabs->getScroll(true);
  qTabItem* forward = tabs->getScroll(false);
  ASSERT_NE(back, nullptr);
  ASSERT_NE(forward, nullptr);
  EXPECT_EQ(back->getId(), qTabset::backButtonId);
  EXPECT_FALSE(back->isVisible());
  EXPECT_TRUE(forward->isVisible());
  EXPECT_LT(tabs->getLastVis(), 4);

  tabs->setSelected(4, true);
  EXPECT_EQ(tabs->getLastVis(), 4);
  EXPECT_GT(tabs->getFirstVis(), 0);
  EXPECT_TRUE(back->isVisible());
  EXPECT_FALSE(forward->isVisible());
  EXPECT_FALSE(tabs->getItems()[0]->isVisible());
  EXPECT_EQ(selectionReports(), 1);
  // Every shown tab lies between the buttons.
  for (int i = tabs->getFirstVis(); i <= tabs->getLastVis(); ++i) {
    qTabItem* tab = tabs->getItems()[static_cast<std::size_t>(i)];
    EXPECT_TRUE(tab->isVisible());
    EXPECT_GE(tab->getPosition().x(), back->getSize().width());
    EXPECT_LE(tab->getPosition().x() + tab->getSize().width(), 120);
  }

  EXPECT_FALSE(tabs->scrollTab(qTabset::scrollForward));
  tabs->setSelected(0, false);
  EXPECT_EQ(tabs->getFirstVis(), 0);
  EXPECT_FALSE(tabs->scrollTab(qTabset::scrollBack));
  EXPECT_TRUE(tabs->scrollTab(qTabset::scrollForward));
  // Turning scrolling off hides both buttons, scrolled or not.
  tabs->enableScroll(false);
  EXPECT_FALSE(back->isVisible());
  EXPECT_FALSE(forward->isVisible());
}

TEST_F(TabsetTest, ClickingATabSelectsItAndReleasingElsewhereChangesNothing) {
  qTabset* tabs = strip({"One", "Two", "Three"});
  pass();
  qTabItem* two = tabs->getItems()[1];
  click(at(two));
  EXPECT_EQ(tabs->getSelected(), 1);
  EXPECT_EQ(selectionReports(), 1);
  EXPECT_EQ(two->getPriority(), 101);

  // Pressed, dragged off and released: the press showed, the selection stays.
  qTabItem* three = tabs->getItems()[2];
  move(at(three));
  down();
  EXPECT_TRUE(three->isSelected());
  EXPECT_EQ(three->getPriority(), 2);
  move({5, 5});
  EXPECT_FALSE(three->isSelected());
  up();
  EXPECT_EQ(tabs->getSelected(), 1);
  EXPECT_TRUE(two->isSelected());
  EXPECT_EQ(selectionReports(), 1);

  // A capture taken away mid-press puts the selection back without a report.
  move(at(three));
  down();
  display().releaseMouse();
  EXPECT_FALSE(three->isSelected());
  EXPECT_TRUE(two->isSelected());
  EXPECT_EQ(selectionReports(), 1);
  up();

  // A disabled tab takes no click.
  tabs->enableItem(2, false);
  click(at(three));
  EXPECT_EQ(tabs->getSelected(), 1);
}

TEST_F(TabsetTest, TheScrollButtonsMoveTheStripOneTabAtATime) {
  qTabset* tabs = strip({"First", "Second", "Third", "Fourth", "Fifth"}, 120);
  pass();
  click(at(tabs->getScroll(false)));
  EXPECT_EQ(tabs->getFirstVis(), 1);
  pass();
  click(at(tabs->getScroll(true)));
  EXPECT_EQ(tabs->getFirstVis(), 0);
  EXPECT_EQ(tabs->getSelected(), 0);
  EXPECT_EQ(selectionReports(), 0);
}

TEST_F(TabsetTest, AHandlerThatClosesTheDialogOnTheSelectionIsSafe) {
  qTabset* tabs = strip({"One", "Two"});
  d->deleteOn = qTabset::evSelectionChanged;
  pass();
  click(at(tabs->getItems()[1]));
  EXPECT_EQ(selectionReports(), 1);
  EXPECT_EQ(displayLayers(), 0);
  pass();
}

TEST_F(TabsetTest, StripsInTheirStatesMatchTheirGoldenPicture) {
  qTabset* plain = strip({"Alpha", "Beta", "Gamma"});
  plain->setSelected(1, false);
  auto* disabled = new qTabset(8, d, 0, {10, 70, 300, 22}, 0, qColorSpec(0u), nullptr);
  for (char const* text : {"On", "Off", "Greyed"}) disabled->insertTab(-1, 1, text, nullptr);
  disabled->enableItem(2, false);
  auto* scrolled = new qTabset(9, d, 0, {10, 110, 130, 22}, 0, qColorSpec(0xFF8FA8C8), nullptr);
  for (char const* text : {"First", "Second", "Third", "Fourth", "Fifth"}) scrolled->insertTab(-1, 1, text, nullptr);
  scrolled->setSelected(2, false);
  auto* off = new qTabset(10, d, 0, {10, 150, 300, 22}, 0, qColorSpec(0u), nullptr);
  for (char const* text : {"All", "Disabled"}) off->insertTab(-1, 1, text, nullptr);
  off->setEnabled(false);
  pass();
  golden::expectMatches(*display().frame(), "ui_tabset");
}

}  // namespace ui_tabset_test
