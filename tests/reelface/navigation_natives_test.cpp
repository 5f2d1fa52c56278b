// The navigation, dialog, input and utility natives: the grid and section
// searches by table, the fixed and time natives, and the script's button
// dialog clicked for real.

#include <gtest/gtest.h>

#include "clientNatives.h"
#include "dialogTestSupport.h"
#include "messageDialogs.h"
#include "nativesNavigation.h"
#include "scriptTestSupport.h"

namespace navigation_natives_test {

using namespace reelfaceNS;

namespace {

TEST(NavigationNatives, GridCellOfAPoint) {
  std::vector<int16_t> a = {0, 10}, b = {0, 10, 0, 10};
  struct Case {
    int16_t x, y;
    int32_t cell;
  };
  for (Case c : {Case{5, 5, 0}, {15, 5, -1}, {10, 5, 0}, {5, 10, 0}, {0, 5, -1}, {5, 0, -1}})
    EXPECT_EQ(gridHitTest(c.x, c.y, a, 1, b, 1), c.cell) << c.x << "," << c.y;
  // Two rows of two columns: the cell is (column << 8) | row.
  std::vector<int16_t> rows = {0, 10, 20}, columns = {0, 10, 20, 0, 10, 20, 0, 10, 20};
  EXPECT_EQ(gridHitTest(15, 15, rows, 2, columns, 2), 0x101);
  EXPECT_EQ(gridHitTest(5, 15, rows, 2, columns, 2), 0x001);
  EXPECT_EQ(gridHitTest(15, 5, rows, 2, columns, 2), 0x100);
}

TEST(NavigationNatives, SectionOfAList) {
  std::vector<int16_t> list = {5, -1, 7, 8, -1, 9, -2};
  EXPECT_EQ(findSection(list, 0), 2);
  EXPECT_EQ(findSection(list, 1), 5);
  EXPECT_EQ(findSection(list, 2), -1);
}

TEST(NavigationNatives, FixedValues) {
  ScriptFixture fixture;
  installClientNatives(fixture.runtime);
  ASSERT_TRUE(fixture.load(".function 1\n    call client.155\n    ret\n.end\n"
                           ".function 2\n    call client.159\n    ret\n.end\n"
                           ".function 3\n    call client.234\n    ret\n.end\n"));
  for (auto [function, value] : {std::pair{1u, 56u}, {2u, 1u}, {3u, 0u}}) {
    fixture.runtime.setArg(63, 0);
    EXPECT_EQ(fixture.runtime.rtStartFunction(function), kExecCompleted);
    EXPECT_EQ(fixture.runtime.arg(63), value) << function;
  }
}

class ButtonDialogTest : public DialogSession {};

TEST_F(ButtonDialogTest, AClickClosesTheDialogAndEscapeToo) {
  start(0, 0);
  auto* dialog = new ButtonDialog({250, 200, 300, 120}, 32200);
  dialog->addButton(7, "Spin again", {20, 40, 120, 32});
  dialog->addButton(8, "Collect", {160, 40, 120, 32});
  dialog->setVisible(true);
  settle();
  EXPECT_EQ(openButtonDialog(), dialog);
  expectScreen("button_dialog");
  clickControl(dialog->getCtl(8));
  EXPECT_EQ(openButtonDialog(), nullptr);
  dialog = new ButtonDialog({250, 200, 300, 120}, 32200);
  dialog->setVisible(true);
  settle();
  uint32_t second = dialog->handle();
  EXPECT_NE(second, 0u);
  key(qSh::qKbdEvent::vkEscape);
  EXPECT_EQ(openButtonDialog(), nullptr);
}

}  // namespace

}  // namespace navigation_natives_test
