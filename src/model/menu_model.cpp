/*
 * Keeps a menu as an ordered vector of items and finds an item by a linear scan for the first
 * non-separator item with the given command. Every operation that names a command goes through
 * IndexOf, so a missing command returns false before anything changes. Append and Modify mask off
 * the separator bit, so only AppendSeparator makes separators.
 */
#include "model/menu_model.h"

#include <algorithm>
#include <utility>

namespace kelvo {

void MenuModel::Append(int command, std::string text, unsigned flags) {
    // The mask keeps an ordinary item from becoming a separator; flags 0x3 are stored as 0x2
    // (checked).
    m_items.push_back({command, std::move(text), flags & ~MENU_SEPARATOR});
}

void MenuModel::AppendSeparator() { m_items.push_back({0, {}, MENU_SEPARATOR}); }

int MenuModel::IndexOf(int command) const {
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        // The first match wins, so of two items with command 30 only the earlier is ever found or
        // changed.
        if (!m_items[i].IsSeparator() && m_items[i].command == command) return static_cast<int>(i);
    }
    return -1;
}

const MenuItem* MenuModel::Find(int command) const {
    const int index = IndexOf(command);
    return index < 0 ? nullptr : &m_items[static_cast<std::size_t>(index)];
}

bool MenuModel::Modify(int command, int newCommand, std::string text, unsigned flags) {
    const int index = IndexOf(command);
    if (index < 0) return false;
    // The whole item is overwritten, so any radio, check or enable bits it had are dropped.
    m_items[static_cast<std::size_t>(index)] = {newCommand, std::move(text),
                                                flags & ~MENU_SEPARATOR};
    return true;
}

bool MenuModel::CheckItem(int command, bool checked) {
    const int index = IndexOf(command);
    if (index < 0) return false;
    unsigned& flags = m_items[static_cast<std::size_t>(index)].flags;
    flags = checked ? (flags | MENU_CHECKED) : (flags & ~MENU_CHECKED);
    return true;
}

bool MenuModel::CheckRadioItem(int first, int last, int chosen) {
    int from = IndexOf(first);
    int to = IndexOf(last);
    const int pick = IndexOf(chosen);
    if (from < 0 || to < 0 || pick < 0) return false;
    // Positions, not commands, bound the range, so `last` may stand before `first` in the menu.
    if (from > to) std::swap(from, to);
    if (pick < from || pick > to) return false;
    for (int i = from; i <= to; ++i) {
        MenuItem& item = m_items[static_cast<std::size_t>(i)];
        // Separators inside the range keep their flags, so a range may span them.
        if (item.IsSeparator()) continue;
        item.flags |= MENU_RADIO;
        item.flags = i == pick ? (item.flags | MENU_CHECKED) : (item.flags & ~MENU_CHECKED);
    }
    return true;
}

bool MenuModel::EnableItem(int command, MenuEnable state) {
    const int index = IndexOf(command);
    if (index < 0) return false;
    unsigned& flags = m_items[static_cast<std::size_t>(index)].flags;
    flags &= ~(MENU_GRAYED | MENU_DISABLED);
    if (state == MenuEnable::Grayed) flags |= MENU_GRAYED;
    if (state == MenuEnable::Disabled) flags |= MENU_DISABLED;
    return true;
}

}  // namespace kelvo
