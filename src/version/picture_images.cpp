// The picture images are drawn in layers: the face colour, the shadow, the
// frame's four bars with their mitred corners, and the photograph inside them.
#include "version/picture_images.h"

#include <algorithm>
#include <array>

namespace kelvo {

namespace {

// Shadow shades from the darkest (K0) to the face colour: index 5 is the face.
using ShadeTable = std::array<std::uint32_t, 6>;

class Canvas {
public:
    explicit Canvas(std::uint32_t face)
        : m_pixels(static_cast<std::size_t>(PICTURE_IMAGE_WIDTH) * PICTURE_IMAGE_HEIGHT, face) {}

    void Set(int column, int row, std::uint32_t color) {
        m_pixels[static_cast<std::size_t>(row) * PICTURE_IMAGE_WIDTH + column] = color;
    }

    // Fills columns [left, right] and rows [top, bottom] with color(column, row).
    template <typename ColorAt>
    void Fill(int left, int top, int right, int bottom, ColorAt colorAt) {
        for (int row = top; row <= bottom; ++row) {
            for (int column = left; column <= right; ++column) Set(column, row, colorAt(column, row));
        }
    }

    std::vector<std::uint32_t> Take() { return std::move(m_pixels); }

private:
    std::vector<std::uint32_t> m_pixels;
};

// The four lines of every bar, from the top (horizontal bars) or from the left
// (vertical bars): light, highlight, face, shadow.
std::array<std::uint32_t, 4> BarProfile(const PictureColors& colors) {
    std::uint32_t light = colors.light;
    if (light == colors.face) light = BlendColors(colors.face, colors.highlight, 128);
    return {light, colors.highlight, colors.face, colors.shadow};
}

// The photograph with its frame; the photograph's top-left corner at (left, top).
void DrawFramedPhoto(Canvas& canvas, const PictureColors& colors,
                     std::span<const std::uint32_t> photo, int left, int top) {
    const auto bar = BarProfile(colors);
    const int right = left + PHOTO_WIDTH;  // first column of the right bar
    const int bottom = top + PHOTO_HEIGHT;  // first row of the bottom bar
    // Horizontal bars shade by row, vertical bars by column.
    const auto byRow = [&](int barTop) { return [&, barTop](int, int row) { return bar[row - barTop]; }; };
    const auto byColumn = [&](int barLeft) {
        return [&, barLeft](int column, int) { return bar[column - barLeft]; };
    };
    canvas.Fill(left, top - 4, right - 1, top - 1, byRow(top - 4));
    canvas.Fill(left, bottom, right - 1, bottom + 3, byRow(bottom));
    canvas.Fill(left - 4, top, left - 1, bottom - 1, byColumn(left - 4));
    canvas.Fill(right, top, right + 3, bottom - 1, byColumn(right));

    // Each corner is mitred along its diagonal: the horizontal bar's shade on
    // one side, the vertical bar's on the other, their blend on the diagonal.
    // `rising`: the diagonal runs from bottom-left to top-right.
    // `horizontalAbove`: the horizontal bar's side is above the diagonal.
    const auto corner = [&](int cornerLeft, int cornerTop, bool rising, bool horizontalAbove) {
        canvas.Fill(cornerLeft, cornerTop, cornerLeft + 3, cornerTop + 3, [&](int column, int row) {
            const int i = column - cornerLeft;
            const int j = row - cornerTop;
            // Negative above the diagonal, 0 on it, positive below it.
            const int below = rising ? (i + j) - 3 : j - i;
            const std::uint32_t horizontal = bar[static_cast<std::size_t>(j)];
            const std::uint32_t vertical = bar[static_cast<std::size_t>(i)];
            if (below == 0) return BlendColors(horizontal, vertical, 128);
            return (below < 0) == horizontalAbove ? horizontal : vertical;
        });
    };
    corner(left - 4, top - 4, false, true);  // top-left: the top bar is above
    corner(right, top - 4, true, true);      // top-right: the top bar is above
    corner(left - 4, bottom, true, false);   // bottom-left: the bottom bar is below
    corner(right, bottom, false, false);     // bottom-right: the bottom bar is below

    if (photo.size() < static_cast<std::size_t>(PHOTO_WIDTH) * PHOTO_HEIGHT) return;
    canvas.Fill(left, top, right - 1, bottom - 1, [&](int column, int row) {
        return photo[static_cast<std::size_t>(row - top) * PHOTO_WIDTH + (column - left)] &
               0x00FFFFFF;
    });
}

// A shadow region whose shade index is the lighter of the two indices that its
// column and its row give.
template <typename ColumnIndex, typename RowIndex>
void Shade(Canvas& canvas, const ShadeTable& shades, int left, int top, int right, int bottom,
           ColumnIndex columnIndex, RowIndex rowIndex) {
    canvas.Fill(left, top, right, bottom, [&](int column, int row) {
        return shades[static_cast<std::size_t>(std::max(columnIndex(column), rowIndex(row)))];
    });
}

// Index tables: a solid body, a fading edge (K1 to K4 going outward) and a far
// end that fades in (K4 to K1 going inward).
auto Solid(int index) { return [index](int) { return index; }; }
auto FadeOut(int start) { return [start](int at) { return 1 + (at - start); }; }
auto FadeIn(int start) { return [start](int at) { return 4 - (at - start); }; }

}  // namespace

std::uint32_t BlendColors(std::uint32_t a, std::uint32_t b, int weight) {
    std::uint32_t result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int channelA = static_cast<int>((a >> shift) & 0xFF);
        const int channelB = static_cast<int>((b >> shift) & 0xFF);
        const int channel = ((channelA * (255 - weight)) >> 8) + channelB * weight / 256;
        result |= static_cast<std::uint32_t>(channel & 0xFF) << shift;
    }
    return result;
}

PictureImages BuildPictureImages(const PictureColors& colors,
                                 std::span<const std::uint32_t> photo) {
    const std::uint32_t k0 = BlendColors(colors.darkShadow, colors.shadow, 128);
    const ShadeTable shades = {k0,
                               BlendColors(k0, colors.face, 50),
                               BlendColors(k0, colors.face, 110),
                               BlendColors(k0, colors.face, 180),
                               BlendColors(k0, colors.face, 230),
                               colors.face};
    PictureImages images;

    {
        // Pressed: the photograph at (8, 8), a short shadow below and to the right.
        Canvas canvas(colors.face);
        const auto shortEdge = [](int start) {
            return [start](int at) { return std::max(0, at - start - 1); };  // K0, K0, K1, K2
        };
        Shade(canvas, shades, 12, 60, 75, 63, Solid(0), shortEdge(60));
        Shade(canvas, shades, 76, 12, 79, 59, shortEdge(76), Solid(0));
        Shade(canvas, shades, 8, 60, 11, 63, FadeIn(8), shortEdge(60));
        Shade(canvas, shades, 76, 8, 79, 11, shortEdge(76), FadeIn(8));
        Shade(canvas, shades, 76, 60, 79, 63, shortEdge(76), shortEdge(60));
        DrawFramedPhoto(canvas, colors, photo, 8, 8);
        images.pressed = canvas.Take();
    }
    {
        // Raised: the photograph at (4, 4), a deep shadow that fades out.
        Canvas canvas(colors.face);
        Shade(canvas, shades, 8, 56, 79, 63, Solid(0), Solid(0));
        Shade(canvas, shades, 72, 8, 79, 55, Solid(0), Solid(0));
        Shade(canvas, shades, 8, 64, 79, 67, Solid(0), FadeOut(64));
        Shade(canvas, shades, 80, 8, 83, 63, FadeOut(80), Solid(0));
        Shade(canvas, shades, 4, 56, 7, 63, FadeIn(4), Solid(0));
        Shade(canvas, shades, 72, 4, 79, 7, Solid(0), FadeIn(4));
        canvas.Set(8, 63, shades[1]);
        canvas.Set(79, 8, shades[1]);
        canvas.Set(79, 63, shades[1]);
        Shade(canvas, shades, 4, 64, 7, 67, FadeIn(4), FadeOut(64));
        Shade(canvas, shades, 80, 4, 83, 7, FadeOut(80), FadeIn(4));
        Shade(canvas, shades, 80, 64, 83, 67, FadeOut(80), FadeOut(64));
        DrawFramedPhoto(canvas, colors, photo, 4, 4);
        images.raised = canvas.Take();
    }
    return images;
}

}  // namespace kelvo
