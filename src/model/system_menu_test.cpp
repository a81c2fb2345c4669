/*
 * Tests the system menu rules by building real menus and comparing commands, texts and flag words,
 * checking each enable table row column by column, and driving option commands against a
 * DialogState to see the mode word and the marks change together.
 */
#include "model/system_menu.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/mode.h"

namespace kelvo {
namespace {

struct ExpectedItem {
    int command;
    const char* text;
    unsigned flags;
};

// Compares the items from position `first` to the end; ASSERT_EQ returns from the function on a
// count mismatch, so the loop never indexes past the vector.
void ExpectItems(const MenuModel& menu, std::size_t first,
                 const std::vector<ExpectedItem>& expected) {
    ASSERT_EQ(menu.Items().size(), first + expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const MenuItem& item = menu.Items()[first + i];
        EXPECT_EQ(item.command, expected[i].command) << "item " << i;
        EXPECT_EQ(item.text, expected[i].text) << "item " << i;
        EXPECT_EQ(item.flags, expected[i].flags) << "item " << i << " " << item.text;
    }
}

TEST(SystemMenuTest, StartUpItemsFollowTheWindowsOwn) {
    MenuModel menu;
    AppendWindowItems(menu);
    // The window item count is measured, so the program items are checked wherever they start.
    const std::size_t windowItems = menu.Items().size();
    AppendProgramItems(menu, "&About Kelvo...");
    // Separators carry command 0 and empty text; the option items run header first and radios
    // last, not in kOptionCommands order.
    ExpectItems(menu, windowItems,
                {{0, "", MENU_SEPARATOR},
                 {16, "&About Kelvo...", 0},
                 {0, "", MENU_SEPARATOR},
                 {1024, "&Mandelbrot set", MENU_RADIO | MENU_CHECKED},
                 {1040, "&Parquet", MENU_RADIO},
                 {0, "", MENU_SEPARATOR},
                 {1008, "Tracks options :", MENU_DISABLED},
                 {800, "Low &resolution", MENU_GRAYED | MENU_CHECKED},
                 {816, "Low &depth", MENU_GRAYED | MENU_CHECKED},
                 {832, "Low &interpolations", MENU_GRAYED | MENU_CHECKED},
                 {768, "Image &tracks", MENU_GRAYED | MENU_RADIO | MENU_CHECKED},
                 {784, "Real &tracks", MENU_GRAYED | MENU_RADIO}});
}

TEST(SystemMenuTest, NoAboutTextMeansNoProgramItems) {
    MenuModel menu;
    AppendProgramItems(menu, "");
    EXPECT_TRUE(menu.Items().empty());
}

TEST(SystemMenuTest, WindowItemsFollowTheWindowState) {
    MenuModel menu;
    AppendWindowItems(menu);
    // The default state is neither maximised nor minimised and able to minimise, so only Restore
    // is grayed.
    UpdateWindowItems(menu, {});
    EXPECT_TRUE(menu.Find(CMD_RESTORE)->IsGrayed());
    EXPECT_TRUE(menu.Find(CMD_MAXIMIZE)->CanBeChosen());
    EXPECT_TRUE(menu.Find(CMD_MINIMIZE)->CanBeChosen());
    EXPECT_TRUE(menu.Find(CMD_CLOSE)->CanBeChosen());
    // Restore and Maximize swap states; Minimize stays enabled because canMinimise defaults to
    // true.
    UpdateWindowItems(menu, {.maximised = true});
    EXPECT_TRUE(menu.Find(CMD_RESTORE)->CanBeChosen());
    EXPECT_TRUE(menu.Find(CMD_MAXIMIZE)->IsGrayed());
    // Without anything that can take the window's icon, minimising is not offered.
    UpdateWindowItems(menu, {.canMinimise = false});
    EXPECT_TRUE(menu.Find(CMD_MINIMIZE)->IsGrayed());
    // maximised is false in this state, so Maximize is enabled again after the previous call
    // grayed it.
    EXPECT_TRUE(menu.Find(CMD_MAXIMIZE)->CanBeChosen());
}

TEST(SystemMenuTest, RelabelGivesTheParquetTextsAndResetsTheMarks) {
    MenuModel menu;
    AppendProgramItems(menu, "&About Kelvo...");
    // A cleared check, the second radio and an enable row are set first, so the relabel can be
    // seen to reset them all.
    menu.CheckItem(CMD_OPT_B, false);
    menu.CheckRadioItem(CMD_OPT_FIRST_RADIO, CMD_OPT_SECOND_RADIO, CMD_OPT_SECOND_RADIO);
    // Set view index 5 is row 2, which enables every option but the header.
    ApplyEnableRow(menu, false, 5);
    RelabelMenu(menu, true);
    // Position 6 is the header: the six items before it are separator, About, separator, the two
    // view items and separator.
    ExpectItems(menu, 6,
                {{1008, "Draw options :", MENU_DISABLED},
                 {800, "Disable &fly", MENU_GRAYED | MENU_CHECKED},
                 {816, "Disable &linear", MENU_GRAYED | MENU_CHECKED},
                 {832, "Disable &big circle", MENU_GRAYED | MENU_CHECKED},
                 {768, "&Normal colors", MENU_GRAYED | MENU_RADIO | MENU_CHECKED},
                 {784, "&Alternate colors", MENU_GRAYED | MENU_RADIO}});
    RelabelMenu(menu, false);
    EXPECT_EQ(menu.Find(CMD_OPT_A)->text, "Low &resolution");
    EXPECT_EQ(menu.Find(CMD_OPTIONS_HEADER)->text, "Tracks options :");
}

struct EnableCase {
    bool parquet;
    int index;
    int states[kOptionCount];  // 768, 784, 800, 816, 832, 1008
};

class EnableTableTest : public ::testing::TestWithParam<EnableCase> {};

TEST_P(EnableTableTest, AppliesTheRowOfTheViewAndDrawing) {
    const EnableCase c = GetParam();
    MenuModel menu;
    AppendProgramItems(menu, "&About Kelvo...");
    ApplyEnableRow(menu, c.parquet, c.index);
    for (int column = 0; column < kOptionCount; ++column) {
        const MenuItem* item = menu.Find(kOptionCommands[static_cast<std::size_t>(column)]);
        // Disabled is tested before grayed, so the flags decode into the table's 0, 1, 2
        // numbering.
        const int state = item->IsDisabled() ? 2 : (item->IsGrayed() ? 1 : 0);
        EXPECT_EQ(state, c.states[column]) << "command " << item->command;
    }
    // Enabling never touches the marks.
    EXPECT_TRUE(menu.Find(CMD_OPT_C)->IsChecked());
    // Both are marked at start-up by AppendProgramItems, and EnableItem only clears and sets the
    // grayed and disabled bits.
    EXPECT_TRUE(menu.Find(CMD_OPT_FIRST_RADIO)->IsChecked());
}

// The cases sit on both sides of each row boundary: set view 2/3 and 4/5, parquet 2/3.
INSTANTIATE_TEST_SUITE_P(Rows, EnableTableTest,
                         ::testing::Values(EnableCase{false, 0, {1, 1, 1, 1, 1, 2}},
                                           EnableCase{false, 2, {1, 1, 1, 1, 1, 2}},
                                           EnableCase{false, 3, {0, 0, 0, 0, 1, 2}},
                                           EnableCase{false, 4, {0, 0, 0, 0, 1, 2}},
                                           EnableCase{false, 5, {0, 0, 0, 0, 0, 2}},
                                           EnableCase{true, 0, {0, 0, 1, 1, 1, 2}},
                                           EnableCase{true, 2, {0, 0, 1, 1, 1, 2}},
                                           EnableCase{true, 3, {0, 0, 0, 0, 0, 2}},
                                           EnableCase{true, 5, {0, 0, 0, 0, 0, 2}}));

class OptionCommandTest : public ::testing::Test {
protected:
    // Each test starts with the program items in their start-up state, the first radio chosen.
    OptionCommandTest() { AppendProgramItems(menu, "&About Kelvo..."); }
    DialogState dialog;
    MenuModel menu;
};

TEST_F(OptionCommandTest, CheckOptionTwiceRestoresTheModeAndTheMark) {
    dialog.m_mode = 0x13;  // set view, drawing 3
    // The first call adds MODE_OPT_B to 0x13 and the second removes it, leaving the other bits
    // alone; the mark is cleared while the bit is set.
    EXPECT_TRUE(ApplyOptionCommand(CMD_OPT_B, dialog, menu));
    EXPECT_EQ(dialog.m_mode.load(), 0x13u | MODE_OPT_B);
    EXPECT_FALSE(menu.Find(CMD_OPT_B)->IsChecked());
    EXPECT_TRUE(ApplyOptionCommand(CMD_OPT_B, dialog, menu));
    EXPECT_EQ(dialog.m_mode.load(), 0x13u);
    EXPECT_TRUE(menu.Find(CMD_OPT_B)->IsChecked());
}

TEST_F(OptionCommandTest, EachCheckOptionHasItsOwnBit) {
    const std::pair<int, std::uint32_t> options[] = {
        {CMD_OPT_A, MODE_OPT_A}, {CMD_OPT_B, MODE_OPT_B}, {CMD_OPT_C, MODE_OPT_C}};
    // Each option starts from mode 0, so the result must be its bit alone; the second call toggles
    // it back and restores the menu mark.
    for (const auto& [command, bit] : options) {
        dialog.m_mode = 0;
        EXPECT_TRUE(ApplyOptionCommand(command, dialog, menu));
        EXPECT_EQ(dialog.m_mode.load(), bit) << command;
        ApplyOptionCommand(command, dialog, menu);
    }
}

TEST_F(OptionCommandTest, RadioOptionsChangeOnlyWhenNotChosen) {
    dialog.m_mode = MODE_PARQUET;
    // With the radio bit clear the first radio already counts as chosen, so the call fails and the
    // mode stays MODE_PARQUET.
    EXPECT_FALSE(ApplyOptionCommand(CMD_OPT_FIRST_RADIO, dialog, menu));
    EXPECT_EQ(dialog.m_mode.load(), MODE_PARQUET);

    EXPECT_TRUE(ApplyOptionCommand(CMD_OPT_SECOND_RADIO, dialog, menu));
    EXPECT_EQ(dialog.m_mode.load(), MODE_PARQUET | MODE_OPT_RADIO);
    EXPECT_TRUE(menu.Find(CMD_OPT_SECOND_RADIO)->IsChecked());
    EXPECT_FALSE(menu.Find(CMD_OPT_FIRST_RADIO)->IsChecked());
    // Choosing the second radio again, with its bit now set, changes nothing.
    EXPECT_FALSE(ApplyOptionCommand(CMD_OPT_SECOND_RADIO, dialog, menu));

    EXPECT_TRUE(ApplyOptionCommand(CMD_OPT_FIRST_RADIO, dialog, menu));
    EXPECT_EQ(dialog.m_mode.load(), MODE_PARQUET);
    EXPECT_TRUE(menu.Find(CMD_OPT_FIRST_RADIO)->IsChecked());
}

TEST_F(OptionCommandTest, OtherCommandsOfTheRangeDoNothing) {
    // The header, three numbers past the last check command and a view command all reach the
    // default case.
    for (int command : {CMD_OPTIONS_HEADER, 848, 864, 880, 1024}) {
        EXPECT_FALSE(ApplyOptionCommand(command, dialog, menu)) << command;
    }
    EXPECT_EQ(dialog.m_mode.load(), 0u);
}

}  // namespace
}  // namespace kelvo
