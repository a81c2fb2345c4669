#pragma once

// Whether an X visual takes the picture's pixels as they are: 0x00RRGGBB in
// 32-bit words, which a true-colour (or direct-colour) visual of depth 24 or
// 32 with 8-bit red, green and blue masks does, when the server stores that
// depth at 32 bits a pixel. Display-free: the caller reads the facts from the
// server's setup.

#include <cstdint>
#include <string>

namespace kelvo {

struct VisualFacts {
    int depth = 0;
    int bitsPerPixel = 0;  // the server's pixmap format for that depth; 0 when none
    bool found = false;    // the visual is one of the screen's at that depth
    bool colourClass = false;  // true colour or direct colour
    std::uint32_t redMask = 0, greenMask = 0, blueMask = 0;
};

// "" when the visual takes the pixels, otherwise the one-line reason.
std::string VisualProblem(const VisualFacts& visual);

}  // namespace kelvo
