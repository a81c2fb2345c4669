#pragma once

// A window menu kept as data, keyed by command id. The window builds a popup
// from it each time the menu opens; the commands only ever change the model.
//
// Rules for callers:
// - Operations that name a command act on the first item with that command and
//   return false when there is none (nothing changes then).
// - Separators have command 0 and cannot be found by command.

#include <string>
#include <vector>

namespace kelvo {

// State bits of an item.
inline constexpr unsigned MENU_SEPARATOR = 0x1;
inline constexpr unsigned MENU_CHECKED = 0x2;
inline constexpr unsigned MENU_RADIO = 0x4;      // drawn with a radio mark instead of a check
inline constexpr unsigned MENU_GRAYED = 0x8;     // cannot be chosen and is drawn grayed
inline constexpr unsigned MENU_DISABLED = 0x10;  // cannot be chosen, drawn as normal text

// States of EnableItem, numbered as the enable table stores them.
enum class MenuEnable { Enabled = 0, Grayed = 1, Disabled = 2 };

struct MenuItem {
    int command = 0;
    std::string text;
    unsigned flags = 0;

    bool IsSeparator() const { return (flags & MENU_SEPARATOR) != 0; }
    bool IsChecked() const { return (flags & MENU_CHECKED) != 0; }
    bool IsRadio() const { return (flags & MENU_RADIO) != 0; }
    bool IsGrayed() const { return (flags & MENU_GRAYED) != 0; }
    bool IsDisabled() const { return (flags & MENU_DISABLED) != 0; }
    // True when choosing the item runs its command.
    bool CanBeChosen() const {
        return (flags & (MENU_SEPARATOR | MENU_GRAYED | MENU_DISABLED)) == 0;
    }
};

class MenuModel {
public:
    void Append(int command, std::string text, unsigned flags = 0);
    void AppendSeparator();

    // Replaces the item's command, text and every state bit.
    bool Modify(int command, int newCommand, std::string text, unsigned flags);
    // Sets or clears the check mark.
    bool CheckItem(int command, bool checked);
    // Makes every item from `first` to `last` (by position, both included) a
    // radio item and checks `chosen` among them, unchecking the others. Fails
    // and changes nothing when one of the three is missing or chosen lies
    // outside the range.
    bool CheckRadioItem(int first, int last, int chosen);
    // Sets the item enabled, grayed or disabled; the check mark stays.
    bool EnableItem(int command, MenuEnable state);

    const MenuItem* Find(int command) const;
    const std::vector<MenuItem>& Items() const { return m_items; }
    void Clear() { m_items.clear(); }

private:
    int IndexOf(int command) const;

    std::vector<MenuItem> m_items;
};

}  // namespace kelvo
