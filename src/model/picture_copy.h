#pragma once

// The copy that shows rows of the frame buffer on the window's picture image.
// The frame buffer is bottom-up 0x00RRGGBB; the image is top-down 0xFFRRGGBB,
// so the copy flips the rows and sets the alpha byte in one pass.

#include <cstdint>

namespace kelvo {

// A top-down 32-bit image that covers the client rectangle starting at
// (originX, originY), `width` x `height` pixels, rows `strideWords` apart.
struct PictureImage {
    std::uint32_t* bits = nullptr;
    int width = 0;
    int height = 0;
    int strideWords = 0;
    int originX = 0;
    int originY = 0;
};

// The image of a packed square picture of side x side pixels whose top-left
// corner stands at client point (left, top).
inline PictureImage SquarePictureImage(std::uint32_t* bits, int side, int left, int top) {
    return PictureImage{bits, side, side, side, left, top};
}

// Copies rows [firstRow, firstRow + rowCount) of `pixels` (row 0 the bottom
// line, `width` pixels a row) so that the block's top-left corner lands on
// client point (destLeft, destTop): row firstRow + rowCount - 1 on line destTop.
// Whatever falls outside the image is left out. Returns the number of lines written.
int CopyPresentedRows(const std::uint32_t* pixels, int width, int firstRow, int rowCount,
                      int destLeft, int destTop, const PictureImage& image);

}  // namespace kelvo
