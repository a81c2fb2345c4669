/*
 * Decides from a visual's facts whether picture words can be sent to it unchanged, or else why
 * not.
 */
#include "saver/visual_check.h"

namespace kelvo {

std::string VisualProblem(const VisualFacts& visual) {
    const bool rgb = visual.found && visual.colourClass && visual.redMask == 0xFF0000u &&
                     visual.greenMask == 0xFF00u && visual.blueMask == 0xFFu;
    // A depth of 32 passes too, when its pixmap format is 32 bits a pixel with the same masks and
    // class.
    if (visual.bitsPerPixel != 32 || !rgb || (visual.depth != 24 && visual.depth != 32)) {
        return "the window's visual (depth " + std::to_string(visual.depth) +
               ") is not 24-bit true colour, which is all this program draws";
    }
    return {};
}

}  // namespace kelvo
