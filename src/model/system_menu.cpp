/*
 * Builds and updates the system menu through MenuModel: the window items, the program items in
 * their start-up state, view relabelling, the enable table and the option commands. Option items
 * are addressed through kOptionCommands, whose order matches the text tables, kRelabelFlags and
 * the enable table columns, while the menu holds them in another order: header, three checks, two
 * radios. Option commands keep the dialog's mode bits and the menu marks in step.
 */
#include "model/system_menu.h"

#include "core/mode.h"

namespace kelvo {

// Indices 0 and 1 are the radio texts, 2 to 4 the check texts and 5 the options header, in the
// order of kOptionCommands.
const std::array<const char*, kOptionCount> kSetViewOptionTexts = {
    "Image &tracks", "Real &tracks",        "Low &resolution",
    "Low &depth",    "Low &interpolations", "Tracks options :"};
const std::array<const char*, kOptionCount> kParquetViewOptionTexts = {
    "&Normal colors",  "&Alternate colors",   "Disable &fly",
    "Disable &linear", "Disable &big circle", "Draw options :"};

namespace {

// The states RelabelMenu gives the option items, in the order of kOptionCommands.
constexpr std::array<unsigned, kOptionCount> kRelabelFlags = {MENU_GRAYED,
                                                              MENU_GRAYED,
                                                              MENU_GRAYED | MENU_CHECKED,
                                                              MENU_GRAYED | MENU_CHECKED,
                                                              MENU_GRAYED | MENU_CHECKED,
                                                              MENU_DISABLED};

// Rows of the enable table: set view 0-2, set view 3-4, set view 5,
// parquet view 0-2, parquet view 3-5. 0 enabled, 1 grayed, 2 disabled.
constexpr int kEnableRows[5][kOptionCount] = {
    {1, 1, 1, 1, 1, 2}, {0, 0, 0, 0, 1, 2}, {0, 0, 0, 0, 0, 2},
    {0, 0, 1, 1, 1, 2}, {0, 0, 0, 0, 0, 2},
};

// Set view index 4 gives row 1 and parquet index 2 gives row 3; any set view index below 3,
// negatives included, gives row 0.
int EnableRowFor(bool parquetView, int index) {
    if (parquetView) return index < 3 ? 3 : 4;
    if (index < 3) return 0;
    return index < 5 ? 1 : 2;
}

// Toggles a check option's bit; the item is checked while the bit is clear.
void ToggleCheckOption(DialogState& dialog, MenuModel& menu, int command, std::uint32_t bit) {
    dialog.ToggleModeBits(bit);
    // The mark follows the bit after the toggle: a bit that becomes set leaves the item unchecked.
    menu.CheckItem(command, !dialog.HasMode(bit));
}

}  // namespace

void AppendWindowItems(MenuModel& menu) {
    menu.Append(CMD_RESTORE, "&Restore");
    menu.Append(CMD_MINIMIZE, "Mi&nimize");
    menu.Append(CMD_MAXIMIZE, "Ma&ximize");
    menu.AppendSeparator();
    menu.Append(CMD_CLOSE, "&Close");
}

void UpdateWindowItems(MenuModel& menu, const WindowCommandState& state) {
    menu.EnableItem(CMD_RESTORE,
                    state.maximised || state.minimised ? MenuEnable::Enabled : MenuEnable::Grayed);
    menu.EnableItem(CMD_MINIMIZE, state.minimised || !state.canMinimise ? MenuEnable::Grayed
                                                                        : MenuEnable::Enabled);
    menu.EnableItem(CMD_MAXIMIZE, state.maximised ? MenuEnable::Grayed : MenuEnable::Enabled);
}

void AppendProgramItems(MenuModel& menu, const std::string& aboutText) {
    // With nothing appended, later Modify, CheckItem and EnableItem calls on these commands find
    // nothing and return false.
    if (aboutText.empty()) return;
    menu.AppendSeparator();
    menu.Append(CMD_ABOUT, aboutText);
    menu.AppendSeparator();
    menu.Append(CMD_SET_VIEW, "&Mandelbrot set");
    menu.Append(CMD_PARQUET_VIEW, "&Parquet");
    menu.CheckRadioItem(CMD_SET_VIEW, CMD_PARQUET_VIEW, CMD_SET_VIEW);
    menu.AppendSeparator();
    // Items go in by menu position, not in kOptionCommands order; the two radios come last and
    // next to each other, so CheckRadioItem's position range covers only them.
    menu.Append(CMD_OPTIONS_HEADER, kSetViewOptionTexts[5], MENU_DISABLED);
    menu.Append(CMD_OPT_A, kSetViewOptionTexts[2], MENU_GRAYED);
    menu.Append(CMD_OPT_B, kSetViewOptionTexts[3], MENU_GRAYED);
    menu.Append(CMD_OPT_C, kSetViewOptionTexts[4], MENU_GRAYED);
    menu.Append(CMD_OPT_FIRST_RADIO, kSetViewOptionTexts[0], MENU_GRAYED);
    menu.Append(CMD_OPT_SECOND_RADIO, kSetViewOptionTexts[1], MENU_GRAYED);
    menu.CheckItem(CMD_OPT_A, true);
    menu.CheckItem(CMD_OPT_B, true);
    menu.CheckItem(CMD_OPT_C, true);
    menu.CheckRadioItem(CMD_OPT_FIRST_RADIO, CMD_OPT_SECOND_RADIO, CMD_OPT_FIRST_RADIO);
}

void RelabelMenu(MenuModel& menu, bool parquetView) {
    const auto& texts = parquetView ? kParquetViewOptionTexts : kSetViewOptionTexts;
    for (int i = 0; i < kOptionCount; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        // Modify keeps the command and position but replaces every state bit, which also drops the
        // radio bit and any enable state set by ApplyEnableRow.
        menu.Modify(kOptionCommands[slot], kOptionCommands[slot], texts[slot], kRelabelFlags[slot]);
    }
    // Restores the radio bits that Modify dropped and chooses the first radio.
    menu.CheckRadioItem(CMD_OPT_FIRST_RADIO, CMD_OPT_SECOND_RADIO, CMD_OPT_FIRST_RADIO);
}

MenuEnable OptionEnableState(bool parquetView, int index, int column) {
    // Columns outside 0 to 5 give Grayed without indexing the table.
    if (column < 0 || column >= kOptionCount) return MenuEnable::Grayed;
    // The cast relies on the table entries using MenuEnable's numbering: 0 enabled, 1 grayed, 2
    // disabled.
    return static_cast<MenuEnable>(kEnableRows[EnableRowFor(parquetView, index)][column]);
}

void ApplyEnableRow(MenuModel& menu, bool parquetView, int index) {
    for (int column = 0; column < kOptionCount; ++column) {
        menu.EnableItem(kOptionCommands[static_cast<std::size_t>(column)],
                        OptionEnableState(parquetView, index, column));
    }
}

bool ApplyOptionCommand(int command, DialogState& dialog, MenuModel& menu) {
    switch (command) {
        case CMD_OPT_A:
            ToggleCheckOption(dialog, menu, command, MODE_OPT_A);
            return true;
        case CMD_OPT_B:
            ToggleCheckOption(dialog, menu, command, MODE_OPT_B);
            return true;
        case CMD_OPT_C:
            ToggleCheckOption(dialog, menu, command, MODE_OPT_C);
            return true;
        case CMD_OPT_FIRST_RADIO:
            // The first radio stands for the mode bit being clear, so choosing it while the bit is
            // already clear changes nothing and returns false.
            if (!dialog.HasMode(MODE_OPT_RADIO)) return false;
            dialog.ClearModeBits(MODE_OPT_RADIO);
            menu.CheckRadioItem(CMD_OPT_FIRST_RADIO, CMD_OPT_SECOND_RADIO, CMD_OPT_FIRST_RADIO);
            return true;
        case CMD_OPT_SECOND_RADIO:
            if (dialog.HasMode(MODE_OPT_RADIO)) return false;
            dialog.SetModeBits(MODE_OPT_RADIO);
            menu.CheckRadioItem(CMD_OPT_FIRST_RADIO, CMD_OPT_SECOND_RADIO, CMD_OPT_SECOND_RADIO);
            return true;
        default:
            return false;
    }
}

}  // namespace kelvo
