#pragma once

#include <cstdint>

namespace kelvo {

// The system's button-face colour as a colour reference (0x00BBGGRR, red in the
// low byte). The window layer sets it from its palette at start-up; until then
// it is the light grey of a classic dialog.
inline constexpr std::uint32_t kDefaultButtonFaceColorRef = 0x00F0F0F0;

std::uint32_t ButtonFaceColorRef();
void SetButtonFaceColorRef(std::uint32_t colorRef);

}  // namespace kelvo
