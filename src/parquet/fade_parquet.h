#pragma once

// Drawing 2 of the parquet view: a grid of tiles over one shaded background
// pattern of concentric quarter rings, each tile carrying shaded tubes around
// some of its corners. Each change picks a random interior cell, chooses its
// next tile by a fixed rule and crossfades from the old tile to the new one.
// Margins left by a grid smaller than the frame show the bare pattern,
// continued across the grid.
//
// Rules for callers:
// - Render thread only. SetUpParquetWorkMemory must have succeeded and the
//   frame buffer must hold dialog.m_width x dialog.m_width pixels (the picture
//   is square).
// - The engine's generator (NextRandom) chooses the cells and the new tiles; the
//   render thread seeds it before each start.
// - A start overwrites the shared tile area, scratch buffers, cell grid and
//   cell geometry; call the step only after a start for the current picture size.
// - Frame sides below kFadeSmallestSide (the smallest picture the window
//   allows) are not drawn: the start returns 0 and steps change nothing.

#include <cstdint>

#include "core/dialog_state.h"
#include "raster/raster.h"
#include "parquet/tile_grid.h"

namespace kelvo {

// Largest tile edge in pixels; tiles live in g_tiles82 slots 0..11.
inline constexpr int kFadeLargestTile = 81;
inline constexpr int kFadeSlotCount = 12;
// The smallest frame side the drawing is built for.
inline constexpr int kFadeSmallestSide = 134;

// Tile slots with a fixed role: the bare coloured pattern (margins) and the
// crossfade image.
inline constexpr int kFadePatternSlot = 2;
inline constexpr int kFadeBlendSlot = 3;
// Frames of one change: the old tile, kFadeSteps crossfade images, then the new
// tile held for four frames.
inline constexpr int kFadeSteps = 28;
inline constexpr int kFadeChangeFrames = 33;

// State of the change in progress: the phase (0 = none, the next frame starts
// one; 1..28 crossfading; 29..32 holding the new tile), the slots before and
// after, and the index into g_pixels of the changing cell's first pixel.
extern std::int32_t g_fadePhase;
extern std::int32_t g_fadeOld;
extern std::int32_t g_fadeNew;
extern std::int32_t g_fadeCell;

// The colours as pixels (0x00RRGGBB): 0 tube at full mask, 1 tube at low mask,
// 2 pattern at full intensity, 3 ground (pattern at zero, tube start on a mark line).
struct PatternColors {
    Cell color[4] = {};
};

// The sizes of the current start, for callers that need to find cells.
const TileGridLayout& CurrentFadeLayout();
const PatternColors& CurrentPatternColors();

// MapRect combiner: a tube mask (source) over a pattern intensity
// (destination). A nonzero mask blends toward the full-mask tube colour, from
// the ground on a mark line (pattern value exactly 1) and from the low-mask
// tube colour elsewhere; a zero mask blends the ground toward the pattern
// colour by the pattern value.
Cell TubeOverPattern(Cell mask, Cell pattern, const PatternColors& colors);

// WalkCircleOctant plotter that writes flags & 0xFF into the step's outer and
// inner cells and, off the diagonal, into their mirrors. An inner cell left of
// column 0 (radius 1) is skipped.
void MarkRing(int x, int y, int err, RingParams& params);

// Writes into slot destSlot of g_tiles82 the crossfade between slots oldSlot
// and newSlot at weight a/b: per channel v = (old*(b - a) + new*a)/b, pulled
// halfway back toward the nearer end when it dips below it.
// Rules: slots 0..11 with s x s tiles of stride s; b > 0 and 0 <= a <= b;
// destSlot differs from the other two.
void CrossfadeTiles(int s, int newSlot, int oldSlot, int destSlot, int a, int b);

// Computes the sizes, fills the grid, takes the options and colours, builds the
// twelve tiles and paints the frame with its margins. Returns the grid count (0
// when nothing could be drawn).
std::int32_t StartFadeParquet(DialogState& dialog);

// Shows the next k frames of the change animation (starting new changes as
// needed); a colour change repaints everything instead and abandons the change
// in progress. Always returns 1.
std::int32_t StepFadeParquet(DialogState& dialog, std::int32_t k);

}  // namespace kelvo
