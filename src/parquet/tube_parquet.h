#pragma once

// Drawing 1 of the parquet view: a grid of tiles carrying shaded tubes, quarter
// rings around the tile corners that join across neighbouring cells into closed
// loops. Each turn picks a random interior cell and turns its tile to the other
// diagonal orientation through eleven intermediate images, one per frame
// interval, then holds the new tile for eight intervals.
//
// Rules for callers:
// - Render thread only. SetUpParquetWorkMemory must have succeeded and the
//   frame buffer must hold dialog.m_width x dialog.m_width pixels (the picture
//   is square).
// - The engine's generator (NextRandom) chooses the cells; the render thread seeds
//   it before each start.
// - A start overwrites the shared tile area, cell grid and cell geometry; call
//   the step only after a start for the current picture size.
// - Frame sides below kTubeSmallestSide (the smallest picture the window
//   allows) are not drawn: the start returns 0 and steps change nothing.

#include <cstdint>

#include "core/dialog_state.h"
#include "raster/raster.h"
#include "parquet/tile_grid.h"

namespace kelvo {

// Largest tile edge in pixels; tiles live in g_tiles64 slots 0..13.
inline constexpr int kTubeLargestTile = 63;
inline constexpr int kTubeSlotCount = 14;
// The smallest frame side the drawing is built for.
inline constexpr int kTubeSmallestSide = 134;

// Entries of the turn script: a tile slot in the low 16 bits, the hold time in
// frame intervals in the high 16 bits; a negative entry ends the script.
inline constexpr int kTurnScriptLength = 13;
inline constexpr std::int32_t kTurnScriptEnd = -1;
inline constexpr std::int32_t kTurnFinalHold = 8;

// Entry 0 holds the final tile of the current turn (hold 8), entries 1..11 the
// intermediate images (hold 1 each), entry 12 the end mark.
extern std::int32_t g_turnFrames[kTurnScriptLength];
// Position in the script; 0 while no turn is in progress.
extern std::int32_t g_turnPos;
// Index into g_pixels of the turning cell's first pixel (row 0, column 0).
extern std::int32_t g_turnCell;

// The colours of the tubes as pixels (0x00RRGGBB):
// 0 tube edge, 1 tube centre without glow, 2 glow at full strength (and tube
// centre over glow), 3 ground, 4 inner highlight light, 5 outer highlight light.
struct TubeColors {
    Cell color[6] = {};
};

// The sizes of the current start, for callers that need to find cells.
const TileGridLayout& CurrentTubeLayout();
const TubeColors& CurrentTubeColors();

// Blends pixel `from` toward pixel `to` by alpha (0..255; larger values count as
// 255): per channel from*(255 - alpha)/255 + to*alpha/255, each product divided
// separately and truncated.
Cell BlendPixels(Cell from, Cell to, std::int32_t alpha);

// MapRect combiner: tube mask (source) and glow (destination) to a pixel.
// Mask and glow set: glow colour toward the edge colour by the mask; mask set
// without glow: centre colour toward the edge colour; no mask: ground toward
// the glow colour by the glow.
Cell ShadeTube(Cell mask, Cell glow, const TubeColors& colors);

// MapRect combiner that adds light to a pixel: a mask of 0 or less leaves it,
// otherwise each channel gains light*min(mask, 255)/255, limited to 255.
Cell AddLight(Cell mask, Cell pixel, const Cell& light);

// Computes the sizes, fills the grid, takes the options and colours, builds the
// fourteen tiles, paints the frame and presets the turn script. Returns the grid
// count (0 when nothing could be drawn).
std::int32_t StartTubeParquet(DialogState& dialog);

// Shows the next k frames of the turn script, starting new turns as needed, and
// returns the hold time of the last frame shown: 1 for an intermediate image, 8
// for a final tile, 1 when k is 0 or less or when a colour change repainted the
// frame.
std::int32_t StepTubeParquet(DialogState& dialog, std::int32_t k);

// Frames of one whole turn: the leading non-negative entries of g_turnFrames.
std::int32_t TubeFastForwardUnit();

}  // namespace kelvo
