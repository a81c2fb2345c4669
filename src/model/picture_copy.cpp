/*
 * Copies a block of bottom-up source rows onto a top-down image, reversing the row order, clipping
 * columns once for the whole block and lines one at a time, and making each written pixel opaque.
 */
#include "model/picture_copy.h"

#include <algorithm>
#include <cstddef>

namespace kelvo {

int CopyPresentedRows(const std::uint32_t* pixels, int width, int firstRow, int rowCount,
                      int destLeft, int destTop, const PictureImage& image) {
    if (pixels == nullptr || image.bits == nullptr || width <= 0 || rowCount <= 0) return 0;
    // Columns of the source that land inside the image.
    const int imageLeft = destLeft - image.originX;
    // imageLeft is where source column 0 falls in the image; destLeft 8 with originX 10 gives -2,
    // so copying starts at source column 2.
    const int firstColumn = std::max(0, -imageLeft);
    const int lastColumn = std::min(width, image.width - imageLeft);
    if (firstColumn >= lastColumn) return 0;

    int written = 0;
    for (int i = 0; i < rowCount; ++i) {
        const int row = firstRow + rowCount - 1 - i;  // the block's top line first
        const int line = destTop + i - image.originY;
        // Only lines actually written are counted: destTop 19 with originY 20 skips the first line
        // and returns 2 for a three-row block.
        if (row < 0 || line < 0 || line >= image.height) continue;
        const std::uint32_t* source = pixels + static_cast<std::ptrdiff_t>(row) * width;
        std::uint32_t* target =
            image.bits + static_cast<std::ptrdiff_t>(line) * image.strideWords + imageLeft;
        for (int x = firstColumn; x < lastColumn; ++x) target[x] = source[x] | 0xFF000000u;
        ++written;
    }
    return written;
}

}  // namespace kelvo
