#pragma once

// The program's icon for its own X window: the words of the _NET_WM_ICON
// property (for each size: width, height, then the ARGB pixels, top row
// first), at 16, 32 and 48 pixels, made from the icon in resources/ by
// make_window_icon.py.

#include <cstdint>
#include <span>

namespace kelvo {

std::span<const std::uint32_t> WindowIconWords();

}  // namespace kelvo
