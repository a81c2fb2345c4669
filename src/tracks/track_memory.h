#pragma once

// The track drawings' share of the parquet work memory.
//
// The track library keeps no memory of its own besides a few small tables:
// - the shape area: the point lists of the track geometry, from the start of
//   g_tileArea to the end of the block (the tile slots of the tile drawings
//   overlap it; only the running drawing's data is valid);
// - the brush records in the six g_trackBlocks (inside g_scratchA);
// - the track cells in the fixed array g_cells (track_network.h), outside the block.
//
// Rules for callers:
// - SetUpTrackWorkMemory replaces SetUpParquetWorkMemory: it sets up the block
//   and then points the track library's regions into it. It runs on the window
//   thread before the render thread starts.
// - Until a successful set-up the shape area pointers and the cell cursor are
//   null.

#include <cstdint>

#include "core/dialog_state.h"

namespace kelvo {

struct TrackCell;

// Steps taken by the running track drawing since its start (its start sets it
// to 0; each step adds 1 first). The three track drawings share it.
extern std::int32_t g_stepIndex;

// Steps of one fast-forward unit of the three track drawings: ten. They make
// one step per call whatever the count; a count above 1 switches their
// instant branching, and the unit only scales the count.
std::int32_t TrackFastForwardUnit();

// Start of the shape area: the first list that BuildTrackShapes lays out.
extern double* g_shapeArea;
// Where the open room of PATH_OUT starts: the shape area's start until
// BuildTrackShapes has laid out the lists, then the first word behind them.
extern double* g_shapeCursor;

// The cell the track drawings work on, set to the first cell of g_cells by
// the set-up.
extern TrackCell* g_cellCursor;

// 64-bit words from g_shapeArea to the end of the block.
int ShapeAreaWords();

// Sets up the parquet work memory for pictures of up to `largestSide` pixels
// (SetUpParquetWorkMemory), points the track library's regions into it and
// the cell cursor at the first cell. Returns 0 on success, 1 when the memory
// is refused (then the regions stay as they were).
int SetUpTrackWorkMemory(int largestSide = MAX_PICTURE);

// Nulls the track regions and the cell cursor and gives the block back. For
// tests only.
void ReleaseTrackWorkMemory();

}  // namespace kelvo
