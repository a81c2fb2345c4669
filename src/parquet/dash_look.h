#pragma once

// The look of the dashed track drawing (drawing 4): the brush whose inner
// values pulse in dashes, the ring wave of the background, the colours of
// the two colour options, and the pass that turns the picture's intensities
// into colours.
//
// Intensities: the brush image holds values 0..255. Odd values are inner
// values, which the dashed stamp brightens by up to 128 along the track;
// even nonzero values are the brush's edge; 0 is the background.
//
// Rules for callers: render thread only; the track work memory must be set up
// (the brushes live in g_trackBlocks) and the cell geometry set for the
// picture (g_cellSize, g_cellHalf).

#include <cstdint>

#include "raster/raster.h"

namespace kelvo {

// The look of one colour option.
struct DashLook {
    std::int32_t threshold;     // inner values above it use the bright inner colours
    std::int32_t evenScale;     // factor for edge (even) values, from the brush
    std::int32_t oddScale;      // factor in sixteenths for inner values up to the threshold
    std::int32_t edgeMask;      // bits cleared from the value next to each brush edge
    std::int32_t waveVelocity;  // start velocity of the ring wave
    std::int32_t waveAccel;     // velocity change at the far end of the wave
};

// Colours by role, as pixels (0x00RRGGBB).
enum DashColourRole : int {
    DASH_INNER_HIGH = 0,
    DASH_INNER_MID = 1,
    DASH_INNER_LOW = 2,
    DASH_RING_DARK = 3,
    DASH_RING_LIGHT = 4,
    DASH_EDGE = 5,
    DASH_EDGE_FLASH = 6,
    DASH_EDGE_FLASH_BASE = 7,
};
inline constexpr int kDashColourRoles = 8;

// What BuildDashLook made for the current option.
extern DashLook g_dashLook;
extern Cell g_dashColours[kDashColourRoles];
extern std::int32_t g_waveMax;    // far end of the ring wave
extern std::int32_t g_waveShift;  // shift of the wave's squared terms
extern std::int32_t g_wavePos;    // where every row's and column's walk starts
extern std::int32_t g_waveVel;    // and with which velocity

// The brush blocks of g_trackBlocks: the unshifted source, and blocks 0 to 3
// holding the copies shifted by (1/4, 1/4), (3/4, 0), (0, 3/4), (3/4, 3/4).
inline constexpr int kDashSourceBlock = 5;
inline constexpr int kDashShiftedBlocks = 4;

// The brush's block layout: eight header fields, then a 31 x 31 image whose
// row 0 and column 0 are a margin; the cone covers image cells 1 to 29.
inline constexpr int kDashImageSide = 31;
inline constexpr int kDashStampSide = 29;
inline constexpr int kDashStampOffset = 15;

// The look parameters, ring wave, brush and colours of the colour option
// (`alternate` nonzero: the alternate colours) for a picture of side `width`.
void BuildDashLook(std::uint32_t alternate, int width);

// Writes into the block `destination` the brush of block `source` moved
// right by fx and down by fy of a pixel: every covered value odd, then the
// first value from each end of every row and column made even (and, by the
// look's edgeMask, its inner neighbour too). Returns the largest even value.
std::int32_t ShiftBrush(const Cell* source, Cell* destination, double fx, double fy);

// Per channel (p * a + q * b) / 256, truncated, for 0x00RRGGBB pixels.
Cell MixPixels(Cell p, Cell q, std::int32_t a, std::int32_t b);

// What the colour pass needs to know of the drawing's state.
struct DashColouring {
    std::int32_t stepIndex = 0;    // drives the slow breathing of the rings
    std::int32_t length = 0;       // transition length: 8 breathes 16 times faster
    bool flashing = false;         // edges in the flash colours
};

// Turns the intensities of the width x width picture into colours; width is at
// most kLargestPictureSide. Render thread only.
void ColourDashPicture(Cell* pixels, int width, const DashColouring& state);

}  // namespace kelvo
