// The framework's own dialogs from its built-in archive: the display-mode
// confirmation counting down on the driven clock after a real switch to
// full screen, and the finished notice.

#include <functional>
#include <memory>
#include <string>

#include "driven_clock.h"
#include "golden.h"
#include "qButton.h"
#include "qEnhEditCtl.h"
#include "qFrameworkDialogs.h"
#include "qSuitCase.h"
#include "ui_fixture.h"

namespace ui_framework_dialogs_test {

using namespace qSh;

namespace {

// The helpers are static and borrow clicking, key and position helpers from UiTest by name,
// because this fixture derives from DrivenClockTest instead.
class FrameworkDialogTest : public DrivenClockTest {
 public:
  // Switches the windowed 640x480 display to full screen, which opens the
  // confirmation.
  static qRezConfirmDlg* switchToFullScreen() {
    display().setDisplayMode(qDisplay::fullScreen, qDisplay::rez640x480, false);
    // The ASSERT macros need a function returning void, so a failed switch is only recorded here.
    // The result is null when the active dialog is of another type or there is none, which callers
    // must check before using it.
    EXPECT_EQ(display().getMode(), qDisplay::fullScreen);
    return dynamic_cast<qRezConfirmDlg*>(qDialog::getActive());
  }
  // Returning a std::string makes the comparisons below go by content, not by pointer.
  static std::string countdownText(qDialog* d) { return d->getCtl(qRezConfirmDlg::timeTextId)->getText(); }
  static bool confirmationOpen() { return dynamic_cast<qRezConfirmDlg*>(qDialog::getActive()) != nullptr; }
  static void press(qKbdEvent::qVirtkey k) { UiTest::key(k); }
};

}  // namespace

TEST_F(FrameworkDialogTest, TheArchiveHoldsTheThreeDefinitions) {
  std::unique_ptr<qSuitCase> archive = openFrameworkDialogs();
  // The highest index read below is 4, so fewer than five entries ends the test before a dialog is
  // built from a missing one.
  ASSERT_GE(archive->getCount(), 5);
  struct entry { int index; unsigned long id; char const* title; unsigned long control; char const* text; };
  // Each row ties an archive index to what it must load: index 2 gives dialog 4, titled "Find",
  // whose control 6 reads "Find Next".
  for (entry e : {entry{2, 4, "Find", 6, "Find Next"}, entry{3, 5, "Finished", 9, "Finished searching."},
                  entry{4, 8, "Confirm resolution switch:", 7, "OK"}}) {
    // A minimal concrete dialog shows what the archive itself defines, without the behaviour of
    // classes such as qRezConfirmDlg.
    struct plain : qDialog {
      plain(qSuitCase& a, int i) : qDialog(a, i, false) {}
      bool handleCtlEvent(qCtl*, int) override { return true; }
    };
    auto* d = new plain(*archive, e.index);
    EXPECT_EQ(d->getId(), e.id);
    EXPECT_STREQ(d->getText(), e.title);
    ASSERT_NE(d->getCtl(e.control), nullptr) << e.title;
    EXPECT_STREQ(d->getCtl(e.control)->getText(), e.text);
    delete d;
  }
}

TEST_F(FrameworkDialogTest, TheConfirmationCountsDownAndThenSwitchesBack) {
  qRezConfirmDlg* d = switchToFullScreen();
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->getAttrib() & qDialog::attrModal);
  EXPECT_TRUE(d->isVisible());
  // Centred on the new screen.
  qRect<short> bounds = d->getBounds();
  // The division drops a half pixel: on the 640 wide screen a dialog 301 wide would start at 339 /
  // 2 = 169.
  EXPECT_EQ(bounds.left(), (display().getSize().width() - bounds.width()) / 2);
  EXPECT_EQ(countdownText(d), "This dialog will self-destruct in 10 seconds.");
  // Eight passes of one second take the text from 9 down to 2; the ninth is checked apart because
  // "second" turns singular.
  for (int left = 9; left >= 2; --left) {
    passAfter(1000);
    EXPECT_EQ(countdownText(d), "This dialog will self-destruct in " + std::to_string(left) + " seconds.");
  }
  passAfter(1000);
  EXPECT_EQ(countdownText(d), "This dialog will self-destruct in 1 second.");
  // This makes 9.999 seconds in all, so the dialog must still be open; the next millisecond
  // completes the ten.
  passAfter(999);
  EXPECT_TRUE(confirmationOpen());
  EXPECT_EQ(display().getMode(), qDisplay::fullScreen);
  passAfter(1);
  EXPECT_FALSE(confirmationOpen());
  EXPECT_EQ(display().getMode(), qDisplay::windowed);
  EXPECT_EQ(display().getRez(), qDisplay::rez640x480);
  // The switch back asks for no confirmation of its own.
  EXPECT_EQ(qDialog::getActive(), nullptr);
  // Nothing is expected afterwards: the pass gives a timer left behind by the closed dialog the
  // chance to fire.
  passAfter(20000);
}

TEST_F(FrameworkDialogTest, TheUserKeepsOrRefusesTheNewMode) {
  struct answer {
    char const* name;
    std::function<void(qRezConfirmDlg*)> act;
    int modeAfter;
  };
  answer const answers[] = {
      {"OK clicked", [](qRezConfirmDlg* d) { UiTest::click(UiTest::at(d->getCtl(qRezConfirmDlg::okId))); },
       qDisplay::fullScreen},
      {"Enter", [](qRezConfirmDlg*) { press(qKbdEvent::vkReturn); }, qDisplay::fullScreen},
      {"Cancel clicked", [](qRezConfirmDlg* d) { UiTest::click(UiTest::at(d->getCtl(qRezConfirmDlg::cancelId))); },
       qDisplay::windowed},
      {"Escape", [](qRezConfirmDlg*) { press(qKbdEvent::vkEscape); }, qDisplay::windowed},
  };
  for (answer const& a : answers) {
    SCOPED_TRACE(a.name);
    // The accepting answers leave the display in full screen, so the next round has to return to
    // windowed mode first.
    if (display().getMode() != qDisplay::windowed) display().setDisplayMode(qDisplay::windowed, qDisplay::rez640x480, false);
    qRezConfirmDlg* d = switchToFullScreen();
    ASSERT_NE(d, nullptr);
    pass();
    passAfter(3000);
    a.act(d);
    // The answer may have deleted the dialog, so from here on d is not touched, only the display
    // and the active dialog.
    EXPECT_FALSE(confirmationOpen());
    EXPECT_EQ(display().getMode(), a.modeAfter);
    // Its timer went with it.
    passAfter(15000);
    // By now 18 seconds have passed since the switch, beyond the ten of the countdown, so a timer
    // still running would have undone an accepted mode.
    EXPECT_EQ(display().getMode(), a.modeAfter);
  }
}

TEST_F(FrameworkDialogTest, TheFinishedNoticeClosesOnEnterOrOkButNotOnEscape) {
  std::unique_ptr<qSuitCase> archive = openFrameworkDialogs();
  auto* d = new QFindDoneDlg(*archive, nullptr);
  EXPECT_TRUE(d->getAttrib() & qDialog::attrModal);
  pass();
  press(qKbdEvent::vkEscape);
  EXPECT_EQ(qDialog::getActive(), d);
  press(qKbdEvent::vkReturn);
  EXPECT_EQ(qDialog::getActive(), nullptr);

  // Enter closed the first notice, so the click needs a new one, this time given the standard
  // theme instead of null.
  d = new QFindDoneDlg(*archive, qCtl::stdTheme);
  pass();
  UiTest::click(UiTest::at(d->getCtl(QFindDoneDlg::okId)));
  EXPECT_EQ(qDialog::getActive(), nullptr);
  // Counting layers also catches a notice that is no longer active but still on the display.
  EXPECT_EQ(UiTest::displayLayers(), 0);
}

TEST_F(FrameworkDialogTest, TheConfirmationAndTheFindDialogMatchTheirGoldenPictures) {
  // The confirmation three seconds into its countdown.
  qRezConfirmDlg* confirm = switchToFullScreen();
  ASSERT_NE(confirm, nullptr);
  pass();
  // Separate passes let each second's tick be handled in turn; the picture then shows 10 - 3 = 7
  // seconds left.
  for (int second = 0; second < 3; ++second) passAfter(1000);
  golden::expectMatches(*display().frame(), "ui_rez_confirm");
  // Enter accepts the mode, so the second picture is also taken in full screen, with the modal
  // confirmation out of the way.
  press(qKbdEvent::vkReturn);
  ASSERT_FALSE(confirmationOpen());

  // The find dialog of a text control, where the definition puts it, with a
  // search text typed into it.
  reports log;
  auto* owner = new RecordingDialog(log, {60, 140, 300, 160});
  owner->setVisible(true);
  auto* text = new qEnhEditCtl(7, owner, 0, {10, 30, 280, 94}, "A text to search in", qColorSpec(0xFF000000u),
                               qEnhEditCtl::attrMultiLine, qColorSpec(0xFFFFFFFFu), nullptr);
  owner->setFocus(text);
  // Control+F, with the key found by counting five on from vkA, which relies on the letter keys
  // being consecutive.
  UiTest::key(qKbdEvent::qVirtkey(qKbdEvent::vkA + ('F' - 'A')),
              qEvent::keyQualState(qEvent::kqControl | qEvent::kqControlBase));
  ASSERT_NE(text->getFindDialog(), nullptr);
  // One key event carries the whole string, so the search text comes from the third argument, not
  // from the key code.
  display().typeKey(true, qKbdEvent::vkA, "text", qEvent::kqNone);
  display().typeKey(false, qKbdEvent::vkA, {}, qEvent::kqNone);
  pass();
  golden::expectMatches(*display().frame(), "ui_find_dialog");
}

}  // namespace ui_framework_dialogs_test
