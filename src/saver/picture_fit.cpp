/*
 * Places a square picture in a window and turns its pixels into X image data. FitPicture picks the
 * drawn side, a whole enlargement factor and a centred corner; BorderRectangles reads that fit to
 * find the bands left to paint black. RowsPerRequest sizes batches of picture rows for one server
 * request, and ScaleRowsForX expands each batch into enlarged, server-ordered pixels.
 */
#include "saver/picture_fit.h"

#include <algorithm>

namespace kelvo {

PictureFit FitPicture(int width, int height, int largestSide, int smallestSide) {
    PictureFit fit;
    // A negative width or height counts as 0, so a 0 x 0 window gets the smallest side, 134,
    // placed at -67, -67.
    const int shorter = std::max(0, std::min(width, height));
    if (shorter <= largestSide) {
        fit.side = std::max(shorter, smallestSide);
        fit.scale = 1;
    } else {
        // The engine's own largest picture, then the largest whole enlargement.
        fit.side = largestSide;
        // For a 3840 x 2160 window with largest 612: 2160 / 612 = 3, so the shown side is 1836.
        fit.scale = shorter / largestSide;
    }
    // Centred; the division truncates toward zero as the window's picture
    // centring does, also for a window smaller than the picture.
    fit.left = (width - fit.ShownSide()) / 2;
    // Continuing that example: left = (3840 - 1836) / 2 = 1002 and top = (2160 - 1836) / 2 = 162.
    fit.top = (height - fit.ShownSide()) / 2;
    return fit;
}

void ScaleRowsForX(const std::uint32_t* picture, int side, int firstRow, int rowCount, int scale,
                   const PixelFormat& format, std::vector<std::uint32_t>& image) {
    const std::size_t lineWords = static_cast<std::size_t>(side) * static_cast<std::size_t>(scale);
    image.resize(lineWords * static_cast<std::size_t>(rowCount) * static_cast<std::size_t>(scale));
    const std::uint32_t alpha = format.opaqueAlpha ? 0xFF000000u : 0u;
    std::uint32_t* out = image.data();
    for (int row = 0; row < rowCount; ++row) {
        const std::uint32_t* in = picture + static_cast<std::size_t>(firstRow + row) * side;
        std::uint32_t* line = out;
        for (int x = 0; x < side; ++x) {
            std::uint32_t pixel = (in[x] & 0x00FFFFFFu) | alpha;
            if (format.mostSignificantByteFirst) {
                // Reverses all four bytes: 0xFF112233 becomes 0x332211FF.
                pixel = ((pixel & 0xFFu) << 24) | ((pixel & 0xFF00u) << 8) | ((pixel >> 8) & 0xFF00u) |
                        (pixel >> 24);
            }
            for (int copy = 0; copy < scale; ++copy) *line++ = pixel;
        }
        out += lineWords;
        // The other lines of an enlarged row repeat the first.
        for (int copy = 1; copy < scale; ++copy) {
            // Copies the line just written, so the source must be complete before this runs.
            std::copy(out - lineWords, out, out);
            out += lineWords;
        }
    }
}

int RowsPerRequest(int side, int scale, std::uint64_t maximumRequestBytes) {
    const std::uint64_t rowBytes = static_cast<std::uint64_t>(side) * static_cast<std::uint64_t>(scale) *
                                   static_cast<std::uint64_t>(scale) * 4u;
    // A zero side or scale would divide by zero below.
    if (rowBytes == 0) return 1;
    const std::uint64_t rows = maximumRequestBytes / rowBytes;
    // One row is sent even when it exceeds the limit; more than `side` rows would run past the
    // picture.
    return static_cast<int>(std::clamp<std::uint64_t>(rows, 1, static_cast<std::uint64_t>(side)));
}

std::vector<WindowRectangle> BorderRectangles(const PictureFit& fit, int width, int height) {
    const int shown = fit.ShownSide();
    const int right = fit.left + shown;
    const int bottom = fit.top + shown;
    std::vector<WindowRectangle> borders;
    const auto add = [&borders](int x, int y, int w, int h) {
        if (w > 0 && h > 0) borders.push_back({x, y, w, h});
    };
    // The side bands span only the shown height, so corners are painted once; `add` drops bands
    // with no area.
    add(0, 0, width, fit.top);
    add(0, bottom, width, height - bottom);
    add(0, fit.top, fit.left, shown);
    add(right, fit.top, width - right, shown);
    return borders;
}

}  // namespace kelvo
