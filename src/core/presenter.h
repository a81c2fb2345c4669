#pragma once

#include <cstdint>

namespace kelvo {

// Copies rows of the bottom-up picture to the window, one pixel to one.
// Pixels are 0x00RRGGBB with a stride of `width`; row 0 is the bottom line.
// The block of rows [firstRow, firstRow + rowCount) is shown with its top-left
// corner at (destLeft, destTop) in the dialog's client coordinates, so row
// firstRow + rowCount - 1 lands on line destTop. Presenting the whole picture
// is firstRow 0, rowCount = height, destination the picture's top-left corner.
//
// Implementations are called from both threads; they copy the pixels before
// returning and must not keep the pointer.
class Presenter {
public:
    virtual ~Presenter() = default;
    virtual void PresentRows(const std::uint32_t* pixels, int width, int firstRow, int rowCount,
                             int destLeft, int destTop) = 0;
};

}  // namespace kelvo
