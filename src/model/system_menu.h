#pragma once

// The contents of the dialog's system menu and the rules that change them:
// the window's own items, the program's items, the texts of the two views, the
// enable table, and what an option command does to the mode word and the menu.
//
// Rules for callers: all of this runs on the window thread. ApplyOptionCommand
// changes the mode word with atomic read-modify-writes, so the render thread
// may read it meanwhile.

#include <array>
#include <string>

#include "model/menu_model.h"
#include "core/dialog_state.h"

namespace kelvo {

// The program's commands.
inline constexpr int CMD_ABOUT = 16;
inline constexpr int CMD_SET_VIEW = 1024;
inline constexpr int CMD_PARQUET_VIEW = 1040;
inline constexpr int CMD_OPT_FIRST_RADIO = 768;
inline constexpr int CMD_OPT_SECOND_RADIO = 784;
inline constexpr int CMD_OPT_A = 800;
inline constexpr int CMD_OPT_B = 816;
inline constexpr int CMD_OPT_C = 832;
inline constexpr int CMD_OPTIONS_HEADER = 1008;

// The window's own commands, with the system's numbers, and the command that
// opens the menu from the keyboard or the mouse.
inline constexpr int CMD_MINIMIZE = 0xF020;
inline constexpr int CMD_MAXIMIZE = 0xF030;
inline constexpr int CMD_CLOSE = 0xF060;
inline constexpr int CMD_OPEN_MENU = 0xF100;
inline constexpr int CMD_RESTORE = 0xF120;

// The option items in the order of the text and flag tables.
inline constexpr int kOptionCount = 6;
inline constexpr std::array<int, kOptionCount> kOptionCommands = {
    CMD_OPT_FIRST_RADIO, CMD_OPT_SECOND_RADIO, CMD_OPT_A, CMD_OPT_B, CMD_OPT_C, CMD_OPTIONS_HEADER};
extern const std::array<const char*, kOptionCount> kSetViewOptionTexts;
extern const std::array<const char*, kOptionCount> kParquetViewOptionTexts;

// Appends Restore, Minimize, Maximize and Close.
void AppendWindowItems(MenuModel& menu);
// The window's state as far as its own commands are concerned.
struct WindowCommandState {
    bool maximised = false;
    bool minimised = false;
    bool canMinimise = true;  // false where nothing can take the window's icon
};
// Grays the window items that do not apply in the window's current state.
void UpdateWindowItems(MenuModel& menu, const WindowCommandState& state);

// Appends the program's items in their start-up state. `aboutText` is the
// About item's text; when it is empty nothing is appended.
void AppendProgramItems(MenuModel& menu, const std::string& aboutText);

// Rewrites the option items with the texts of the view and their relabelling
// states (all grayed, the three checks checked, the first radio chosen).
void RelabelMenu(MenuModel& menu, bool parquetView);

// The enable table: the state of option column `column` (position in
// kOptionCommands) for drawing `index` of a view.
MenuEnable OptionEnableState(bool parquetView, int index, int column);
// Applies the table's row for the view and drawing to the six option commands.
void ApplyEnableRow(MenuModel& menu, bool parquetView, int index);

// Carries out option command 768, 784, 800, 816 or 832: changes the option bit
// and the menu marks. Returns true when an option changed; choosing the radio
// option that is already chosen, or any other command, changes nothing.
bool ApplyOptionCommand(int command, DialogState& dialog, MenuModel& menu);

}  // namespace kelvo
