// The rich text control's find dialog and right-click menu, driven with
// the keys and the mouse as a person drives them: Control+F, the
// search text, Find Next up and down, the finished notice, the menu's
// items as the selection and the clipboard allow them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qEnhEditCtl.h"
#include "qFrameworkDialogs.h"
#include "qPopup.h"
#include "ui_fixture.h"

namespace ui_find_test {

using namespace qSh;

namespace {

constexpr uint32_t kMulti = qEnhEditCtl::attrMultiLine;
constexpr qKbdEvent::qVirtkey kF = qKbdEvent::qVirtkey(qKbdEvent::vkA + ('F' - 'A'));
constexpr qEvent::keyQualState kControl = qEvent::keyQualState(qEvent::kqControl | qEvent::kqControlBase);

class FindTest : public UiTest {
 public:
  qEnhEditCtl* edit(char const* text, uint32_t attributes = kMulti) {
    if (!dlg) dlg = dialog({20, 20, 300, 160});
    auto* e = new qEnhEditCtl(7, dlg, 0, {10, 30, 280, 94}, text, qColorSpec(0xFF000000u), attributes,
                              qColorSpec(0xFFFFFFFFu), nullptr);
    dlg->setFocus(e);
    return e;
  }
  static void controlF() { key(kF, kControl); }
  static std::string clipboard() {
    std::string text;
    return app().GetClipboard(text) ? text : "<none>";
  }
  static std::pair<int, int> selection(qEnhEditCtl* e) {
    int start = -1, length = -1;
    e->getSelect(start, length);
    return {start, length};
  }
  // A click on a control of the dialog.
  static void clickCtl(qDialog* d, unsigned long id) { click(at(d->getCtl(id), 5, 5)); }
  RecordingDialog* dlg = nullptr;
};

}  // namespace

TEST_F(FindTest, ControlFOpensOneFindDialogForAMultiLineControl) {
  qEnhEditCtl* e = edit("one two one");
  controlF();
  QFindDlg* find = e->getFindDialog();
  ASSERT_NE(find, nullptr);
  EXPECT_EQ(qDialog::getActive(), find);
  EXPECT_TRUE(find->isVisible());
  EXPECT_FALSE(find->getAttrib() & qDialog::attrModal);
  EXPECT_TRUE(find->getCtl(QFindDlg::downId)->isSelected());
  EXPECT_FALSE(find->getCtl(QFindDlg::upId)->isSelected());
  // While it is open the control opens no second one.
  EXPECT_FALSE(e->HandleFind());
  EXPECT_EQ(e->getFindDialog(), find);
  // "Close" closes it and the control forgets it.
  clickCtl(find, QFindDlg::closeId);
  EXPECT_EQ(e->getFindDialog(), nullptr);
  EXPECT_NE(qDialog::getActive(), find);
  // A one-line control has no find.
  qEnhEditCtl* line = edit("one", 0);
  line->grabFocus();
  controlF();
  EXPECT_EQ(line->getFindDialog(), nullptr);
}

TEST_F(FindTest, FindNextStepsFromMatchToMatchBothWays) {
  qEnhEditCtl* e = edit("xxabxxAB\nab");
  e->setSelect(0, 0);
  controlF();
  QFindDlg* find = e->getFindDialog();
  ASSERT_NE(find, nullptr);
  // An empty search text finds nothing and says nothing.
  clickCtl(find, QFindDlg::findNextId);
  EXPECT_EQ(selection(e), std::make_pair(0, 0));
  EXPECT_EQ(qDialog::getActive(), find);
  find->getCtl(QFindDlg::searchTextId)->setText("aB");
  // Down from the caret, letter case folded.
  for (int start : {2, 6, 9}) {
    clickCtl(find, QFindDlg::findNextId);
    EXPECT_EQ(selection(e), std::make_pair(start, 2));
  }
  // Up searches backward from the selection's start.
  clickCtl(find, QFindDlg::upId);
  EXPECT_TRUE(find->getCtl(QFindDlg::upId)->isSelected());
  EXPECT_FALSE(find->getCtl(QFindDlg::downId)->isSelected());
  for (int start : {6, 2}) {
    clickCtl(find, QFindDlg::findNextId);
    EXPECT_EQ(selection(e), std::make_pair(start, 2));
  }
  // No match before the first: the finished notice, the selection kept.
  clickCtl(find, QFindDlg::findNextId);
  auto* notice = dynamic_cast<QFindDoneDlg*>(qDialog::getActive());
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(selection(e), std::make_pair(2, 2));
  key(qKbdEvent::vkEscape);  // the notice stays
  EXPECT_EQ(qDialog::getActive(), notice);
  int layers = displayLayers();
  key(qKbdEvent::vkReturn);
  EXPECT_EQ(displayLayers(), layers - 1);
  // "Close" closes the find dialog.
  clickCtl(find, QFindDlg::closeId);
  EXPECT_EQ(e->getFindDialog(), nullptr);
}

TEST_F(FindTest, TheSearchTextIsTypedIntoTheFocusedFieldWhereEnterFindsAndEscapeCloses) {
  qEnhEditCtl* e = edit("one two one two");
  e->setSelect(0, 0);
  controlF();
  QFindDlg* find = e->getFindDialog();
  ASSERT_NE(find, nullptr);
  qCtl* field = find->getCtl(QFindDlg::searchTextId);
  ASSERT_NE(field, nullptr);
  EXPECT_TRUE(field->hasFocus());
  display().typeKey(true, qKbdEvent::vkA, "two", qEvent::kqNone);
  display().typeKey(false, qKbdEvent::vkA, {}, qEvent::kqNone);
  EXPECT_STREQ(field->getText(), "two");
  // Enter in the field searches; the field keeps its text and the focus.
  for (int start : {4, 12}) {
    key(qKbdEvent::vkReturn);
    EXPECT_EQ(selection(e), std::make_pair(start, 3));
    EXPECT_STREQ(field->getText(), "two");
    EXPECT_TRUE(field->hasFocus());
  }
  key(qKbdEvent::vkEscape);
  EXPECT_EQ(e->getFindDialog(), nullptr);
}

TEST_F(FindTest, AFindDialogWhoseControlIsGoneSearchesNothing) {
  qEnhEditCtl* e = edit("abc abc");
  controlF();
  QFindDlg* find = e->getFindDialog();
  ASSERT_NE(find, nullptr);
  find->getCtl(QFindDlg::searchTextId)->setText("abc");
  delete e;
  clickCtl(find, QFindDlg::findNextId);
  EXPECT_EQ(qDialog::getActive(), find);
  clickCtl(find, QFindDlg::closeId);
  EXPECT_NE(qDialog::getActive(), find);
  pass();
}

namespace {

class ContextMenuTest : public FindTest {
 public:
  // A right press and release on the control, at a point of the text.
  static qPopup* rightClick(qEnhEditCtl* e, short dx = 20, short dy = 20) {
    move(at(e, dx, dy));
    display().pressButton(qMouseEvent::rightDown);
    display().pressButton(qMouseEvent::rightUp);
    return e->getContextMenu();
  }
  static std::vector<bool> enabled(qPopup* m) {
    std::vector<bool> items;
    for (unsigned long id = qEnhEditCtl::menuCopy; id <= qEnhEditCtl::menuFind; ++id)
      items.push_back(m->isItemEnabled(id));
    return items;
  }
  // A click on a menu item by its id.
  static void choose(qPopup* m, unsigned long id) {
    int pos = m->itemPosition(id, -1);
    qRect<short> client = m->clientArea();
    short y = client.top();
    for (int i = m->getFirstVis(); i < pos; ++i) y = static_cast<short>(y + m->getItem(i)->size.height());
    click({static_cast<short>(client.left() + 8), static_cast<short>(y + 4)});
  }
};

}  // namespace

TEST_F(ContextMenuTest, TheMenuOffersWhatTheSelectionAndClipboardAllow) {
  struct row {
    char const* what;
    uint32_t attributes;
    int selectStart, selectLength;
    char const* clipboard;
    std::vector<bool> enabled;  // Copy, Cut, Paste, Find
  };
  row const rows[] = {
      {"nothing selected, empty clipboard", kMulti, 2, 0, nullptr, {false, false, false, true}},
      {"a selection and clipboard text", kMulti, 1, 3, "x", {true, true, true, true}},
      {"read-only: no cut, no paste", kMulti | qEnhEditCtl::attrReadOnly, 1, 3, "x", {true, false, false, true}},
      {"one line: no find", 0, 1, 3, "x", {true, true, true, false}},
  };
  for (row const& r : rows) {
    SCOPED_TRACE(r.what);
    delete dlg;
    dlg = nullptr;
    if (r.clipboard) platform().setPlatformClipboard(r.clipboard);
    qEnhEditCtl* e = edit("some words", r.attributes);
    e->setSelect(r.selectStart, r.selectLength);
    qPopup* m = rightClick(e);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->isVisible());
    EXPECT_EQ(m->getId(), 7u ^ 0x80000000u);
    EXPECT_EQ(enabled(m), r.enabled);
    // The selection stays while the menu is open.
    EXPECT_EQ(selection(e), std::make_pair(r.selectStart, r.selectLength));
    key(qKbdEvent::vkEscape);
    EXPECT_FALSE(m->isVisible());
    EXPECT_EQ(selection(e), std::make_pair(r.selectStart, r.selectLength));
  }
}

TEST_F(ContextMenuTest, TheMenuOpensTowardsTheMiddleOfTheDisplay) {
  dlg = dialog({0, 0, 640, 480});
  auto* e = new qEnhEditCtl(7, dlg, 0, {4, 20, 630, 450}, "text", qColorSpec(0xFF000000u), kMulti,
                            qColorSpec(0xFFFFFFFFu), nullptr);
  struct row {
    qPoint<short> point;
    bool leftOfPointer, abovePointer;
  };
  for (row r : {row{{100, 100}, false, false}, row{{500, 100}, true, false}, row{{100, 400}, false, true},
                row{{500, 400}, true, true}}) {
    move(r.point);
    display().pressButton(qMouseEvent::rightDown);
    display().pressButton(qMouseEvent::rightUp);
    qPopup* m = e->getContextMenu();
    ASSERT_NE(m, nullptr);
    qRect<short> b = m->getBounds();
    EXPECT_EQ(r.leftOfPointer ? b.right() : b.left(), r.point.x()) << r.point.x() << "," << r.point.y();
    EXPECT_EQ(r.abovePointer ? b.bottom() : b.top(), r.point.y()) << r.point.x() << "," << r.point.y();
    key(qKbdEvent::vkEscape);
  }
}

TEST_F(ContextMenuTest, ChosenItemsActOnTheSelection) {
  qEnhEditCtl* e = edit("cut this word");
  e->setSelect(4, 5);  // "this "
  choose(rightClick(e), qEnhEditCtl::menuCopy);
  EXPECT_STREQ(e->getText(), "cut this word");
  EXPECT_EQ(clipboard(), "this ");
  EXPECT_EQ(selection(e), std::make_pair(4, 5));
  EXPECT_TRUE(e->hasFocus());
  choose(rightClick(e), qEnhEditCtl::menuCut);
  EXPECT_STREQ(e->getText(), "cut word");
  EXPECT_EQ(clipboard(), "this ");
  e->setSelect(0, 0);
  choose(rightClick(e), qEnhEditCtl::menuPaste);
  EXPECT_STREQ(e->getText(), "this cut word");
  choose(rightClick(e), qEnhEditCtl::menuFind);
  ASSERT_NE(e->getFindDialog(), nullptr);
  EXPECT_EQ(qDialog::getActive(), e->getFindDialog());
  // While the dialog is open the menu offers no second find (the click
  // below the dialog, which covers the control's top).
  EXPECT_FALSE(enabled(rightClick(e, 20, 80))[3]);
  key(qKbdEvent::vkEscape);
  EXPECT_FALSE(e->getContextMenu()->isVisible());
}

TEST_F(ContextMenuTest, TheMenuGoesWithItsControl) {
  qEnhEditCtl* e = edit("abc");
  qPopup* m = rightClick(e);
  ASSERT_NE(m, nullptr);
  int layers = displayLayers();
  delete e;
  pass();
  EXPECT_EQ(displayLayers(), layers - 1);
  EXPECT_TRUE(display().getModalList().empty());
  EXPECT_EQ(display().getCapture(), nullptr);
}

}  // namespace ui_find_test
