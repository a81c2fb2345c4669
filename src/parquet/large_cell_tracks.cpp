/*
 * Sizes a square grid of large cells centred on the picture, rewires it with up to kMoverCount
 * movers, and recomposes every frame from the grid. LargeCellGridInMemory gives the geometry, and
 * SetUpLargeCellGrid installs it into the shared track globals. ResetMovers, then LayPresetFigure
 * or SeedFirstLoop (fed by DrawSeedChoice), fill mover 0's list. Each round RunMovers lets only
 * movers whose entries are all at rest act. DrawLargeCellFrame then overwrites each busy flag with
 * the drawer's slot mask, and that mask is what later lets a mover act again.
 */
#include "parquet/large_cell_tracks.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <utility>

#include "core/mode.h"
#include "core/random_sequence.h"
#include "raster/raster.h"
#include "raster/work_memory.h"
#include "tracks/track_geometry.h"

// Sections: option rules, grid geometry, movers, frame recomposition.

namespace kelvo {

// --- Option rules ------------------------------------------------------------

std::uint32_t RulesFromOptions(std::uint32_t mode) {
    std::uint32_t rules = 0;
    // Each rule is set while its option bit is clear: a mode with only MODE_OPT_A set gives
    // RULE_NO_STRAIGHT | RULE_ONE_WIDE.
    if ((mode & MODE_OPT_A) == 0) rules |= RULE_NO_FLY;
    if ((mode & MODE_OPT_B) == 0) rules |= RULE_NO_STRAIGHT;
    if ((mode & MODE_OPT_C) == 0) rules |= RULE_ONE_WIDE;
    return rules;
}

// --- Grid geometry -----------------------------------------------------------

LargeCellGrid LargeCellGridFor(int width, int height) {
    LargeCellGrid grid;
    const auto outside = [](int side) {
        return side < kLargeCellSmallestSide || side > kLargeCellLargestSide;
    };
    if (outside(width) || outside(height)) return grid;
    // Clearing bit 0 makes the multiplier even, so d is an odd multiple of 3. For width 612: 612 /
    // 9 = 68, so d = 3 * 68 - 3 = 201; count = (612 - 2 * 101) / 201 + 2 = 4; originX = (612 -
    // 804) >> 1 = -96.
    const int d = 3 * ((width / 9) & ~1) - 3;
    grid.cellSize = d;
    // One rounded-up half cell is taken off each side, and 2 is added back for the border ring.
    grid.count = (width - 2 * ((d + 1) / 2)) / d + 2;
    // Arithmetic shifts: a grid wider than the picture starts left of it.
    grid.originX = (width - grid.count * d) >> 1;
    // The count comes from the width alone, so a height unlike the width only shifts the rows.
    grid.originY = (height - grid.count * d) >> 1;
    return grid;
}

LargeCellGrid LargeCellGridInMemory(int width, int height) {
    // Both sides are checked against the work memory before the grid is sized.
    if (width > ParquetWorkMemorySide() || height > ParquetWorkMemorySide()) return {};
    return LargeCellGridFor(width, height);
}

void SetUpLargeCellGrid(const LargeCellGrid& grid, int tileMargin, int sideShapeMode) {
    SetTrackCellGeometry(grid.cellSize);
    g_tileStride = grid.cellSize + tileMargin;
    InitGrid(grid.count);
    BuildTrackShapes();
    SetSideShapes(sideShapeMode);
}

// --- Movers ------------------------------------------------------------------

namespace {

constexpr std::int32_t kFlashFrames = 2;

// Mover m's slice starts at entry m * kMaxChangedCells; nothing here checks m, so callers keep it
// below kMoverCount.
TrackCell** ListOf(RewiringState& state, int mover) {
    return state.cells + mover * kMaxChangedCells;
}
std::int32_t* BusyOf(RewiringState& state, int mover) {
    return state.busy + mover * kMaxChangedCells;
}

// The whole slice is scanned, not just the last operation's entries, so any flag still nonzero
// keeps the mover waiting.
bool AnyBusy(const std::int32_t* busy) {
    for (int k = 0; k < kMaxChangedCells; ++k) {
        if (busy[k] != 0) return true;
    }
    return false;
}

// The unused list parameter lets this function serve as the default MoverRules::markChanged.
void MarkBusy(TrackCell** /*list*/, std::int32_t* busy, int changed) {
    for (int k = 0; k < changed; ++k) busy[k] = kEntryBusy;
}

// The first entry whose threshold the length exceeds wins. For length 12, {{10, 3}} and h = 6, the
// result is 12 + (6 & 3) = 14.
std::int32_t JitteredLength(const MoverRules& rules, std::int32_t h) {
    for (int k = 0; k < rules.jitterCount; ++k) {
        if (rules.length > rules.jitter[k][0]) return rules.length + (h & rules.jitter[k][1]);
    }
    return rules.length;
}

}  // namespace

// Value-initialising clears both lists, sets movers back to 1 and score and noOpen to 0.
void ResetMovers(RewiringState& state) { state = RewiringState{}; }

SeedChoice DrawSeedChoice(int count) {
    const int k = count - 2;
    SeedChoice choice;
    // A grid under 3 cells has no inner cell, and the all-zero choice is returned.
    if (k < 1) return choice;
    // Bit 28 keeps enough high bits for two divisions by k. With count 4 (k = 2), column and row
    // each fall in 1..2, and bits = r / 4.
    const int r = NextRandom() | 0x10000000;
    choice.column = r % k + 1;
    const int r2 = r / k;
    choice.row = r2 % k + 1;
    choice.bits = r2 / k;
    return choice;
}

void LayPresetFigure(RewiringState& state, const PresetCell (&figure)[kPresetCells],
                     const SeedChoice& choice, void (*beforeSlots)(int cellIndex)) {
    for (int i = 0; i < kPresetCells; ++i) {
        // figure[i].cell indexes g_cells directly, and the figure fills entries 0 ..
        // kPresetCells-1, the start of mover 0's list.
        TrackCell& cell = g_cells[figure[i].cell];
        state.cells[i] = &cell;
        state.busy[i] = kPresetBusy;
        if (beforeSlots != nullptr) beforeSlots(figure[i].cell);
        for (int s = 0; s < 2; ++s) {
            const PresetTrack& track = figure[i].tracks[s];
            cell.current = s;
            cell.OccupySlot(track.start, track.end);
            cell.SetPendingEnd(s, track.pendingEnd);
        }
        cell.flags = (cell.flags & ~CELL_EMPTY) | CELL_OPEN | CELL_BUSY;
        cell.BeginCellTransitions();
    }
    // Bits 4 and 5 choose which preset cell moves to entry 0, which RunMovers reads as the last
    // cell. With bits 0x20, entries 0 and 2 swap, and their busy flags swap with them so both
    // arrays stay parallel.
    const int first = (choice.bits >> 4) & 3;
    if (first > 0) {
        std::swap(state.cells[0], state.cells[first]);
        std::swap(state.busy[0], state.busy[first]);
    }
}

void SeedFirstLoop(RewiringState& state, int count, const SeedChoice& choice) {
    TrackCell* cell = FindCell(CELL_EMPTY, count, choice.column, choice.row,
                               (choice.bits & 4) != 0, (choice.bits & 8) != 0);
    if (cell == nullptr) return;
    // (bits & 3) * 2 gives 0, 2, 4 or 6.
    const int changed = cell->SeedLoop(ListOf(state, 0), count, (choice.bits & 3) * 2);
    MarkBusy(ListOf(state, 0), BusyOf(state, 0), changed);
}

void RunMovers(RewiringState& state, const MoverRules& rules) {
    const int k = rules.count - 2;
    if (k < 1) return;
    const bool instant = (rules.rules & RULE_INSTANT) != 0;
    void (*markChanged)(TrackCell**, std::int32_t*, int) =
        rules.markChanged != nullptr ? rules.markChanged : MarkBusy;
    for (int m = 0; m < state.movers && m < kMoverCount; ++m) {
        TrackCell** list = ListOf(state, m);
        std::int32_t* busy = BusyOf(state, m);
        // This runs before mover 0's own busy test, so it repeats on every round in which these
        // conditions hold, even while mover 0 animates.
        if (m == 0 && rules.switchSidesWhenStuck && state.noOpen != 0 &&
            !AnyBusy(BusyOf(state, 1))) {
            SetSideShapes(-2);
        }
        if (AnyBusy(busy)) continue;

        std::int32_t h = NextRandom();
        TrackCell* const q = list[0];
        // The length is set before the operation so that it applies to the transitions the
        // operation starts.
        g_transitionLength = JitteredLength(rules, h);

        TrackCell* cell = nullptr;
        if (state.score == 0) {
            // Until the first branch filled a cell, mover 0 grows its own loop.
            if (q == nullptr) continue;
            cell = q;
        } else {
            std::uint32_t mask = CELL_FULL;
            if (state.noOpen == 0) {
                // A bit of h is used up only while cells with room may remain; the instant rule
                // always searches for open cells.
                mask = (h & 1) != 0 || instant ? CELL_OPEN : CELL_FULL;
                h >>= 1;
            }
            if (m != 0) mask = CELL_FULL;
            int column = 0;
            int row = 0;
            if (q != nullptr) {
                // This picks a diagonal neighbour: from (2, 1) with h & 3 = 2, the search starts
                // at column 1, row 2.
                column = q->column + ((h & 1) != 0 ? 1 : -1);
                row = q->row + ((h & 2) != 0 ? 1 : -1);
                h >>= 2;
            } else {
                column = h % k + 1;
                h /= k;
                row = h % k + 1;
                h /= k;
            }
            cell = FindCell(mask, rules.count, column, row, (h & 1) != 0, (h & 2) != 0);
            h >>= 2;
            if (cell == nullptr) {
                // A failed search for room switches all later searches to full cells and brings in
                // the second mover.
                if (mask == CELL_OPEN) {
                    state.noOpen = 1;
                    state.movers = kMoverCount;
                }
                continue;
            }
            if ((cell->flags & (CELL_FULL | CELL_OPEN)) == 0) continue;
        }
        // The flash is requested even when the operation then changes nothing.
        if (rules.flashFrames != nullptr) *rules.flashFrames = kFlashFrames;

        // Rerouting never changes the score.
        if (state.score != 0 && (cell->flags & CELL_FULL) != 0) {
            const int changed = cell->RerouteCell(list, rules.count, h & 7, (h >> 3) & 31,
                                                  rules.rules);
            if (changed > 0) markChanged(list, busy, changed);
            continue;
        }
        // Only branching becomes instant; a reroute keeps the jittered length.
        if (instant) g_transitionLength = -1;
        const int r = NextRandom();
        const int changed =
            cell->BranchTrack(list, rules.count, r & 3, (r >> 2) & 7, rules.rules);
        if (changed <= 0) continue;
        markChanged(list, busy, changed);
        if ((cell->flags & CELL_FULL) != 0) ++state.score;
        // The second listed cell scores too, when branching filled it and it is not a border cell.
        if (changed >= 2 && list[1] != nullptr &&
            (list[1]->flags & (CELL_FULL | CELL_BORDER)) == CELL_FULL) {
            ++state.score;
        }
    }
}

// --- Frame recomposition -----------------------------------------------------

bool DrawLargeCellFrame(const DialogState& dialog, int width, const LargeCellGrid& grid,
                        RewiringState& state, CellDrawer drawResting, CellDrawer drawBusy) {
    if (g_trackCanvas == nullptr || width > ParquetWorkMemorySide()) return false;
    const int margin = TrackCanvasMargin(width);
    const int stride = width + 2 * margin;
    // The canvas is cleared as a stride x stride square, since the picture is taken as square.
    std::fill_n(g_trackCanvas, static_cast<std::size_t>(stride) * stride, 0);
    Cell* const picture =
        g_trackCanvas + static_cast<std::ptrdiff_t>(margin) * stride + margin;
    const int d = grid.cellSize;
    // With a negative origin this points into the margin above or left of the picture.
    auto cellMap = [&](int column, int row) {
        return picture + static_cast<std::ptrdiff_t>(grid.originY + row * d) * stride +
               grid.originX + column * d;
    };
    for (int i = 0; i < grid.count; ++i) {
        const int top = grid.originY + i * d;
        if (top + d <= 0 || top >= width) continue;
        for (int j = 0; j < grid.count; ++j) {
            const int left = grid.originX + j * d;
            if (left + d <= 0 || left >= width) continue;
            // A width change aborts mid-frame and leaves g_pixels untouched.
            if (dialog.m_width != width) return false;
            // g_cells is row-major, so i is the row and j the column.
            drawResting(g_cells[i * grid.count + j], cellMap(j, i), stride);
        }
    }
    for (int e = 0; e < kMoverEntries; ++e) {
        if (state.busy[e] == 0 || state.cells[e] == nullptr) continue;
        if (dialog.m_width != width) return false;
        TrackCell& cell = *state.cells[e];
        // A zero mask puts the entry at rest, which frees its mover in RunMovers.
        state.busy[e] = drawBusy(cell, cellMap(cell.column, cell.row), stride);
    }
    if (dialog.m_width != width) return false;
    CopyRect(picture, g_pixels, width, width, stride, width);
    return true;
}

}  // namespace kelvo
