#pragma once

// The row pool: helper threads that compute the rows of a plain set frame, or
// the orbits of a tracks row's batches of columns, together with the render
// thread, one helper per further processor core. The window still sees one
// render thread: only that thread takes requests, plots, presents and paces;
// the helpers only colour rows or compute orbits.
//
// Rules for callers:
// - One thread at a time owns the pool: the render thread, or a test or
//   benchmark thread while no render thread exists. Only the owner calls
//   BeginRows, BeginPieces, ClaimRow, FinishRows, StopRows and EndRowHelpers.
// - Every BeginRows or BeginPieces is followed by FinishRows or StopRows
//   before the owner returns from the frame; after either of them no helper
//   writes the picture or the pieces' results, so the window may resize or
//   move the picture and the owner may reuse the results' storage.
// - The helpers are created at the first frame that wants them and live until
//   EndRowHelpers (the render thread calls it on its way out) or the end of the
//   process. A helper the system refuses is not an error: the owner then
//   computes every row itself.

#include <cstdint>

#include "render/set_renderer.h"

namespace kelvo {

// How many threads compute the rows of a plain frame, the owner included.
// kRowWorkersAutomatic: one per processor core, at most kMaxRowWorkers; 1: the
// owner alone (tests and benchmarks compare against it).
inline constexpr int kRowWorkersAutomatic = 0;
inline constexpr int kMaxRowWorkers = 4;

// Chooses the number of row workers for the frames that follow (limited to
// 1..kMaxRowWorkers, or kRowWorkersAutomatic). May be called from any thread.
void SetRowWorkers(int workers);

// The number of threads the next frame asks for, the owner included.
int RowWorkersWanted();

// Computes one grid row of `frame`; may run on several threads at once for
// different rows, and gives up its row when RowShouldBeAbandoned says so.
using RowFunction = void (*)(const SetFrame& frame, std::int32_t row);

// True when the row being computed must be given up: a request is pending
// (the unlocked peek at g_request) or the owner has stopped the frame's rows.
bool RowShouldBeAbandoned();

// Opens the rows 0 .. frame.rows - 1 of `frame` to the helpers, creating them
// first if needed. `frame` must stay alive until FinishRows or StopRows.
void BeginRows(const SetFrame& frame, RowFunction computeRow);

// Opens the pieces 0 .. count - 1 of `frame` to the helpers in the same way:
// the batches of columns of one tracks row, whose orbits the helpers compute
// while the owner plots. ClaimRow then hands out pieces, and count takes the
// place of frame.rows.
void BeginPieces(const SetFrame& frame, std::int32_t count, RowFunction computePiece);

// The next row nobody has claimed yet, or frame.rows (the piece count) when
// none is left.
std::int32_t ClaimRow();

// Waits until the helpers have let go of the frame: every row they claimed is
// finished, or given up at a pending request.
void FinishRows();

// Tells the helpers to give up their rows and waits until none writes the
// picture any more.
void StopRows();

// Ends and joins the helpers. The next frame that wants helpers creates them
// again (and tries again after a refusal).
void EndRowHelpers();

// How many helpers exist now (tests).
int RowHelperCount();

}  // namespace kelvo
