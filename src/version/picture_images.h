#pragma once

// The About box's picture button: a framed 64 x 48 photograph on an 84 x 68
// image, once raised with a deep shadow and once pressed (moved 4 pixels down
// and right, with a short shadow), drawn from the system colours.
//
// Pixels are 0x00RRGGBB, row-major, row 0 at the top, 84 pixels a row.

#include <cstdint>
#include <span>
#include <vector>

namespace kelvo {

inline constexpr int PICTURE_IMAGE_WIDTH = 84;
inline constexpr int PICTURE_IMAGE_HEIGHT = 68;
inline constexpr int PHOTO_WIDTH = 64;
inline constexpr int PHOTO_HEIGHT = 48;

// The system colours the images are drawn from (0x00RRGGBB).
struct PictureColors {
    std::uint32_t darkShadow = 0;  // the darkest edge of a raised control
    std::uint32_t shadow = 0;      // a button's shadow
    std::uint32_t face = 0;        // a button's face
    std::uint32_t light = 0;       // the inner light edge of a raised control
    std::uint32_t highlight = 0;   // the outer highlight of a raised control
};

struct PictureImages {
    std::vector<std::uint32_t> raised;
    std::vector<std::uint32_t> pressed;
};

// Per channel (a * (255 - weight) >> 8) + b * weight / 256.
std::uint32_t BlendColors(std::uint32_t a, std::uint32_t b, int weight);

// `photo` holds PHOTO_WIDTH x PHOTO_HEIGHT pixels; a shorter span leaves the
// photograph's place in the face colour.
PictureImages BuildPictureImages(const PictureColors& colors, std::span<const std::uint32_t> photo);

}  // namespace kelvo
