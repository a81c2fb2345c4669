#pragma once

#include <cstdint>

namespace kelvo {

// Pixels are 0x00RRGGBB. Colour references, the form in which system colours
// and the drawings' colour tables are stored, are 0x00BBGGRR (red in the low
// byte). Converting one into the other swaps the red and blue bytes.
constexpr std::uint32_t PixelFromColorRef(std::uint32_t colorRef) {
    return ((colorRef & 0xFF) << 16) | (colorRef & 0xFF00) | ((colorRef >> 16) & 0xFF);
}

}  // namespace kelvo
