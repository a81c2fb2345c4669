#pragma once

// Where the picture goes in a window of any size, and how its pixels become
// the pixels of an X image.
//
// The picture is square and sharp: the engine draws it at the window's
// shorter side when it can; when the window is larger than the largest
// picture the engine draws, the picture is shown at that size, enlarged by
// the largest whole factor that fits, and centred; never stretched by a
// fraction, which would blur it.

#include <cstdint>
#include <vector>

namespace kelvo {

// The smallest side its drawings are made for; a smaller window shows the
// middle of a picture of this side.
inline constexpr int kSmallestSaverSide = 134;

struct PictureFit {
    int side = 0;   // the picture the engine draws, side x side
    int scale = 1;  // each picture pixel becomes scale x scale window pixels
    int left = 0;   // the shown picture's top-left corner in the window
    int top = 0;    // (negative when the window is smaller than the picture)
    int ShownSide() const { return side * scale; }
    bool operator==(const PictureFit&) const = default;
};

// The picture for a window of width x height device pixels, with an engine
// that draws at most `largestSide` and at least `smallestSide` pixels square.
PictureFit FitPicture(int width, int height, int largestSide, int smallestSide);

// A rectangle of the window, in window pixels.
struct WindowRectangle {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const WindowRectangle&) const = default;
};

// The parts of a width x height window around the shown picture (above,
// below, left and right of it), which are painted black; empty parts are
// left out, so a picture that covers the window has none.
std::vector<WindowRectangle> BorderRectangles(const PictureFit& fit, int width, int height);

// How the X server wants 32-bit pixels.
struct PixelFormat {
    bool mostSignificantByteFirst = false;  // the server's image byte order
    bool opaqueAlpha = false;               // a 32-bit-deep visual: the top byte is alpha
};

// Converts rows [firstRow, firstRow + rowCount) of a top-down picture of
// side x side 0x??RRGGBB pixels into an X image of those rows enlarged
// `scale` times: (side * scale) x (rowCount * scale) 32-bit pixels, written
// to `image` (resized as needed) in the server's byte order.
void ScaleRowsForX(const std::uint32_t* picture, int side, int firstRow, int rowCount, int scale,
                   const PixelFormat& format, std::vector<std::uint32_t>& image);

// Rows per X image request: as many whole picture rows as fit in
// `maximumRequestBytes` (the server's limit, less the request header) when
// each row becomes `scale` lines of side * scale pixels; at least 1.
int RowsPerRequest(int side, int scale, std::uint64_t maximumRequestBytes);

}  // namespace kelvo
