#pragma once

// Drawing 0 of the parquet view: a grid of 35-pixel cells whose tiles carry
// quarter discs of radius 18 on their corners, so that the discs of four
// cells join at the grid points. Each step swaps the tiles of random interior
// cells, which bridges two discs diagonally across a cell or cuts a bridge.
//
// Rules for callers:
// - Render thread only. SetUpParquetWorkMemory must have succeeded and the
//   frame buffer must hold dialog.m_width x dialog.m_width pixels (the picture
//   is square).
// - The engine's generator (NextRandom) is the source of randomness; the render
//   thread seeds it before each start.
// - A start overwrites the shared tile area and cell grid; call the step only
//   after a start for the current picture size.

#include <cstdint>

#include "core/dialog_state.h"
#include "raster/raster.h"

namespace kelvo {

// Edge of a tile and of a grid cell, in pixels.
inline constexpr int kDiscCellEdge = 35;
// Radius of the quarter discs, in pixels.
inline constexpr int kDiscRadius = 18;

// Colour parameters of BlendTwoColors: the channels of colour 1 (the discs)
// and colour 1 as a pixel, then the same for colour 2 (the ground).
struct TwoColorParams {
    std::int32_t red1 = 0;
    std::int32_t green1 = 0;
    std::int32_t blue1 = 0;
    std::int32_t pixel1 = 0;
    std::int32_t red2 = 0;
    std::int32_t green2 = 0;
    std::int32_t blue2 = 0;
    std::int32_t pixel2 = 0;
};

// Grid side in cells for a frame side: even, at least 2; 0 for a side of 1 or less.
int DiscGridCount(int frameSide);
// Frame column (and row) of the grid's first cell; negative when the grid is
// wider than the frame.
int DiscGridOrigin(int frameSide);

// The colour parameters of the current start or colour change.
const TwoColorParams& DiscColors();

// MapRect combiner that turns a mask value (alpha 0..255) into a pixel:
// 0 gives colour 2, 255 colour 1, values between blend the channels as
// (c1*(alpha + 1) + c2*(256 - alpha)) >> 8. The destination is not used.
Cell BlendTwoColors(Cell alpha, Cell ignored, const TwoColorParams& params);

// Prepares colours, grid and tiles, paints the whole frame and returns the
// grid count (0 when the frame side is 1 or less; then nothing is drawn).
std::int32_t StartDiscParquet(DialogState& dialog);

// Applies a pending change of the colour option (repainting everything and
// dropping the k changes of this call), then swaps the tiles of k random
// interior cells. Returns the grid count.
std::int32_t StepDiscParquet(DialogState& dialog, std::int32_t k);

}  // namespace kelvo
