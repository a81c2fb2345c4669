#pragma once

// The About box's measuring layout and placement, without a window system:
// the caller measures the texts with the box's font and applies the result.
//
// Rules for callers:
// - Widths and heights are pixels of the box's font; an empty text measures 0
//   and is marked as not shown.
// - Rectangles are in the box's client coordinates; Contains treats the right
//   and bottom edges as outside.

#include <cstdint>

namespace kelvo {

// State bits of the About box above the caller's mode flags.
inline constexpr std::uint32_t ABOUT_HELP_MODE = 0x7;           // F1 closes with OK
inline constexpr std::uint32_t ABOUT_CENTRE_ON_POINT = 0x20;    // centre on (500, 200)
inline constexpr std::uint32_t ABOUT_POSITIONED = 0x10000;      // placed once
inline constexpr std::uint32_t ABOUT_POINTER_INSIDE = 0x40000;  // pressed and inside
inline constexpr std::uint32_t ABOUT_PRESSED = 0x80000;         // the picture is pressed
inline constexpr std::uint32_t ABOUT_NO_PICTURE = 0x40000000;   // fewer than 16 bits per pixel

// The screen point the box centres on when it has no usable parent centre.
inline constexpr int ABOUT_FALLBACK_CENTRE_X = 500;
inline constexpr int ABOUT_FALLBACK_CENTRE_Y = 200;

struct BoxRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    int Right() const { return x + width; }
    int Bottom() const { return y + height; }
    bool Contains(int px, int py) const { return px >= x && px < Right() && py >= y && py < Bottom(); }
    bool operator==(const BoxRect&) const = default;
};

struct AboutMeasures {
    // T0 (company and legal notice), T1 (product and version), T2 ("Show " and
    // the file name) and T3 (the arrow " =>> "); a line is shown when its text is not empty.
    int companyWidth = 0;
    int productWidth = 0;
    int showWidth = 0;
    int arrowWidth = 0;
    bool companyShown = false;
    bool productShown = false;
    bool showShown = false;
    // The text "0".
    int zeroWidth = 0;
    int zeroHeight = 0;
    bool hasIcon = false;
    // The widest message line and the sum of the lines' heights.
    bool hasMessage = false;
    int messageWidth = 0;
    int messageHeight = 0;
    bool noPicture = false;
};

struct AboutLayout {
    int lineHeight = 0;
    BoxRect icon;
    BoxRect picture;  // the 84 x 68 picture
    BoxRect hit;      // where a press on the picture starts
    BoxRect drag;     // where a held press counts as inside
    BoxRect okButton;
    BoxRect productLine;
    BoxRect showLine;
    BoxRect arrow;
    BoxRect companyLine;
    BoxRect message;
    int clientWidth = 0;
    int clientHeight = 0;
};

AboutLayout ComputeAboutLayout(const AboutMeasures& measures);

// The first position of a window of `width` x `height`: centred on the parent's
// centre, or on (500, 200) when `centreOnPoint` is set, there is no parent, or
// a coordinate of the parent's centre has bit 30 set (a negative one, as a
// minimised parent's).
BoxRect FirstBoxPlace(bool centreOnPoint, bool hasParent, int parentCentreX, int parentCentreY,
                      int width, int height);

// Moves `window` into `workArea`: right until its left edge is inside, then left
// until its right edge is, then down until its top is, then up until its bottom is.
BoxRect KeepInWorkArea(BoxRect window, const BoxRect& workArea);

}  // namespace kelvo
