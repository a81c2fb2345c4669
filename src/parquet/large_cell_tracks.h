#pragma once

// What the dashed track drawing (4) and the soft track drawing (5) share: a
// grid of four by four large cells centred on the picture (2 by 2 visible
// cells inside the border ring), the two movers that rewire it, and the
// recomposition of every cell of the grid into an intensity picture on each
// frame, which the drawing then turns into colours.
//
// Sections:
//   1. The step counter and the option rules
//   2. Grid geometry (LargeCellGrid)
//   3. Movers (RewiringState, seeding, the presets, RunMovers)
//   4. Frame recomposition (DrawLargeCellFrame)
//
// Rules for callers:
// - Render thread only; nothing here allocates or locks.
// - NextRandom() chooses cells and hints; the render thread seeds it before each start.
// - The grid functions work on g_cells after InitGrid(grid.count).

#include <cstdint>

#include "core/dialog_state.h"
#include "core/picture_sides.h"
#include "raster/raster.h"
#include "tracks/track_memory.h"
#include "tracks/track_network.h"

namespace kelvo {

// ---------------------------------------------------------------------------
// 1. The step counter and the option rules
// ---------------------------------------------------------------------------

// The rules word the three check options of the mode word give: a rule
// applies while its menu item is marked ("Disable fly", "Disable linear",
// "Disable big circle"), that is while its option bit is clear.
std::uint32_t RulesFromOptions(std::uint32_t mode);

// ---------------------------------------------------------------------------
// 2. Grid geometry
// ---------------------------------------------------------------------------

// The picture sides the grid is built for: from 90 on the grid is always 4 by
// 4 cells, which the movers' lists and the per-slot swing scales of drawing 5
// are sized for; the point lists and the intensity canvas live in the parquet
// work memory, which is sized for the largest picture its caller draws.
inline constexpr int kLargeCellSmallestSide = 90;
inline constexpr int kLargeCellLargestSide = kLargestPictureSide;

struct LargeCellGrid {
    int cellSize = 0;  // d = 3 * ((W / 9) AND NOT 1) - 3, an odd multiple of 3
    int count = 0;     // cells a side, border ring included; 0: nothing is drawn
    int originX = 0;   // picture column of the grid's first cell (negative:
    int originY = 0;   // the border ring lies partly outside the picture)
};

// The grid for a picture of width x height (square in practice). Sides
// outside kLargeCellSmallestSide .. kLargeCellLargestSide give count 0.
LargeCellGrid LargeCellGridFor(int width, int height);

// LargeCellGridFor, but count 0 also when the parquet work memory does not
// serve the picture (ParquetWorkMemorySide): the drawings start from this.
LargeCellGrid LargeCellGridInMemory(int width, int height);

// Sets g_cellSize, g_cellHalf, the thirds and g_tileStride (d + tileMargin)
// for the grid's cells, then InitGrid, BuildTrackShapes and
// SetSideShapes(sideShapeMode).
void SetUpLargeCellGrid(const LargeCellGrid& grid, int tileMargin, int sideShapeMode);

// ---------------------------------------------------------------------------
// 3. Movers
// ---------------------------------------------------------------------------

inline constexpr int kMoverCount = 2;
inline constexpr int kMoverEntries = kMoverCount * kMaxChangedCells;
// The busy flag of a list entry whose cell animates (any nonzero value works;
// the cell drawing replaces it by its slot mask).
inline constexpr std::int32_t kEntryBusy = 1;
// The busy flag of a cell of the preset figure.
inline constexpr std::int32_t kPresetBusy = 3;

// The movers of one drawing. Mover m owns list entries 9m .. 9m+8: the cells
// of its last operation, this cell first, and a busy flag per cell (nonzero
// while that cell animates).
struct RewiringState {
    TrackCell* cells[kMoverEntries] = {};
    std::int32_t busy[kMoverEntries] = {};
    std::int32_t movers = 1;  // movers in play, 1 or 2
    std::int32_t score = 0;   // cells filled by branching (not shown)
    std::int32_t noOpen = 0;  // set once no cell with room was found
};

// Clears both lists; one mover, no score.
void ResetMovers(RewiringState& state);

// What the first step draws from NextRandom(): the search start of the seed and
// the bits that choose its direction and the preset cell mover 0 starts from.
struct SeedChoice {
    int column = 0;
    int row = 0;
    int bits = 0;
};
SeedChoice DrawSeedChoice(int count);

// A cell of a starting figure: its two tracks, each from start to end, and
// the end each is to swing to at the first transition.
struct PresetTrack {
    int start;
    int end;
    int pendingEnd;
};
struct PresetCell {
    int cell;
    PresetTrack tracks[2];
};
inline constexpr int kPresetCells = 4;

// Lays out the figure as mover 0's list (busy flag kPresetBusy each), starts
// its transitions of g_transitionLength frames, and lets mover 0 start from
// preset cell (bits >> 4) AND 3. beforeSlots, when given, runs for each cell
// index before its tracks are placed.
void LayPresetFigure(RewiringState& state, const PresetCell (&figure)[kPresetCells],
                     const SeedChoice& choice, void (*beforeSlots)(int cellIndex));

// Seeds the first loop from the first empty cell of the search the choice
// gives, as mover 0's list.
void SeedFirstLoop(RewiringState& state, int count, const SeedChoice& choice);

// How a drawing's movers work.
struct MoverRules {
    int count = 0;                  // grid count
    std::uint32_t rules = 0;        // rules word, RULE_INSTANT included
    std::int32_t length = 0;        // transition length from the number
    // g_transitionLength = length plus h AND mask of the first jitter entry
    // whose threshold the length exceeds (none: no jitter).
    const std::int32_t (*jitter)[2] = nullptr;  // {threshold, mask} pairs
    int jitterCount = 0;
    std::int32_t* flashFrames = nullptr;  // set to 2 before each operation, when given
    // Mover 0 first switches the side shapes once no open cell was found and
    // mover 1 is at rest.
    bool switchSidesWhenStuck = false;
    // Marks the first `changed` entries of a list busy after a successful
    // operation; the default sets kEntryBusy.
    void (*markChanged)(TrackCell** list, std::int32_t* busy, int changed) = nullptr;
};

// One round of the movers: each mover whose cells are at rest picks a cell
// near its last one and branches or reroutes it. Several operations may
// succeed in one round.
void RunMovers(RewiringState& state, const MoverRules& rules);

// ---------------------------------------------------------------------------
// 4. Frame recomposition
// ---------------------------------------------------------------------------

// The tracks are stamped as intensities into a canvas that holds the picture
// with a margin on every side, so that the border ring of the grid (which
// lies partly outside the picture) and the swing and reach of every brush
// land in it; the drawing keeps only the picture's part, so values outside
// the picture's rows and columns are dropped. The margin (TrackCanvasMargin,
// raster/work_memory.h) covers the grid's overhang (96 pixels at 612, at most
// a sixth of the side), the largest swing of a soft track (7/12 of the cell,
// 117 pixels at 612, at most 7/36 of the side) and the brush's reach: 240
// pixels up to 612, then growing with the side.

// Draws one cell into an intensity map whose cell (0, 0) is the cell's
// top-left pixel and whose row length is `stride`; returns the cell
// drawing's slot mask.
using CellDrawer = int (*)(TrackCell& cell, Cell* map, int stride);

// Clears the canvas for a picture of side `width`, draws the resting tracks
// of every cell that lies at least partly inside the picture (row by row),
// then the animating tracks of every busy list entry, whose busy flag becomes
// the drawing's mask, and copies the picture's part of the canvas into
// g_pixels. Stops as soon as the picture width differs from `width`; returns
// whether it held to the end (only then is g_pixels written).
bool DrawLargeCellFrame(const DialogState& dialog, int width, const LargeCellGrid& grid,
                        RewiringState& state, CellDrawer drawResting, CellDrawer drawBusy);

}  // namespace kelvo
