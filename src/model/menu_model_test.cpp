/*
 * Checks MenuModel on a fixture menu of four commands around one separator, comparing exact flag
 * words after radio checks, Modify, enable changes and check marks.
 */
#include "model/menu_model.h"

#include <gtest/gtest.h>

namespace kelvo {
namespace {

class MenuModelTest : public ::testing::Test {
protected:
    // Positions 0 to 4 hold 10, the separator, 20 (grayed), 30 (checked) and 40; the radio tests
    // depend on this order.
    MenuModelTest() {
        menu.Append(10, "Ten");
        menu.AppendSeparator();
        menu.Append(20, "Twenty", MENU_GRAYED);
        menu.Append(30, "Thirty", MENU_CHECKED);
        menu.Append(40, "Forty");
    }
    // Dereferences Find without a check, so it is only called with commands the fixture holds.
    unsigned FlagsOf(int command) const { return menu.Find(command)->flags; }
    MenuModel menu;
};

TEST_F(MenuModelTest, SeparatorsAreNotFoundByCommand) {
    EXPECT_EQ(menu.Find(0), nullptr);
    EXPECT_EQ(menu.Items().size(), 5u);
    EXPECT_TRUE(menu.Items()[1].IsSeparator());
}

TEST_F(MenuModelTest, RadioCheckMarksTheRangeAndChecksOne) {
    ASSERT_TRUE(menu.CheckRadioItem(20, 40, 40));
    // 20 keeps its grayed bit and gains the radio bit; 10 lies outside positions 2 to 4 and is
    // untouched.
    EXPECT_EQ(FlagsOf(20), MENU_GRAYED | MENU_RADIO);
    EXPECT_EQ(FlagsOf(30), MENU_RADIO);
    EXPECT_EQ(FlagsOf(40), MENU_RADIO | MENU_CHECKED);
    EXPECT_EQ(FlagsOf(10), 0u);
}

TEST_F(MenuModelTest, RadioCheckOutsideTheRangeChangesNothing) {
    // 40 sits at position 4, outside positions 2 to 3, and 99 is missing; both calls fail before
    // any flag changes.
    EXPECT_FALSE(menu.CheckRadioItem(20, 30, 40));
    EXPECT_FALSE(menu.CheckRadioItem(20, 99, 20));
    EXPECT_EQ(FlagsOf(20), MENU_GRAYED);
    EXPECT_EQ(FlagsOf(30), MENU_CHECKED);
}

TEST_F(MenuModelTest, ModifyReplacesEveryStateBit) {
    menu.CheckRadioItem(30, 40, 30);
    ASSERT_TRUE(menu.Modify(30, 31, "Thirty-one", MENU_GRAYED));
    EXPECT_EQ(menu.Find(30), nullptr);
    EXPECT_EQ(menu.Find(31)->text, "Thirty-one");
    // The radio and check bits set by CheckRadioItem above are gone.
    EXPECT_EQ(FlagsOf(31), MENU_GRAYED);
    EXPECT_FALSE(menu.Modify(99, 99, "x", 0));
}

TEST_F(MenuModelTest, EnableKeepsTheCheckMark) {
    ASSERT_TRUE(menu.EnableItem(30, MenuEnable::Grayed));
    EXPECT_EQ(FlagsOf(30), MENU_CHECKED | MENU_GRAYED);
    ASSERT_TRUE(menu.EnableItem(30, MenuEnable::Disabled));
    EXPECT_EQ(FlagsOf(30), MENU_CHECKED | MENU_DISABLED);
    ASSERT_TRUE(menu.EnableItem(30, MenuEnable::Enabled));
    EXPECT_EQ(FlagsOf(30), MENU_CHECKED);
    EXPECT_TRUE(menu.Find(30)->CanBeChosen());
    EXPECT_FALSE(menu.Find(20)->CanBeChosen());
}

TEST_F(MenuModelTest, CheckItemSetsAndClearsTheMark) {
    ASSERT_TRUE(menu.CheckItem(10, true));
    EXPECT_TRUE(menu.Find(10)->IsChecked());
    ASSERT_TRUE(menu.CheckItem(10, false));
    EXPECT_FALSE(menu.Find(10)->IsChecked());
    EXPECT_FALSE(menu.CheckItem(99, true));
}

}  // namespace
}  // namespace kelvo
