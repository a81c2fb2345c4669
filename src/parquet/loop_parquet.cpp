#include "parquet/loop_parquet.h"

#include <algorithm>
#include <cstdlib>

#include "core/mode.h"
#include "core/random_sequence.h"
#include "core/pixel.h"
#include "core/render_status.h"
#include "raster/work_memory.h"
#include "tracks/cell_drawing.h"
#include "parquet/large_cell_tracks.h"
#include "tracks/track_geometry.h"
#include "tracks/track_network.h"
#include "tracks/track_paths.h"

// Sections: state, options and colours, drawing a cell, start, step.

namespace kelvo {

namespace {

// --- State -------------------------------------------------------------------

constexpr int kMoverCells = kMaxMovers * kMoverListLength;

// Largest cell edge; the picture sizes of the window give 39 to 63.
constexpr int kLargestCell = 63;
static_assert((kLargestPictureSide - 2 * ((kLargestCell + 1) / 2)) / kLargestCell + 2 <=
                  kLargestGridCount,
              "g_cells holds the grid of the largest picture");
// The disc brush reaches four cells before a path point and five after it, and
// paths run up to the cell's edges: the tile canvas keeps a margin of four
// cells above and left of the cell, and its row length (d + 5) leaves room
// beyond the last column. Only the cell's own d x d square is ever composed.
constexpr int kCanvasMargin = 4;
constexpr int kCanvasExtra = 5;

// Transition lengths: 6 frames for the first loop, else 10 to 17 (rarely 8).
constexpr std::int32_t kSeedTransition = 6;
constexpr std::int32_t kRareTransition = 8;
constexpr std::int32_t kShortestTransition = 10;

LoopParquetState g_loop{};
std::int32_t g_pictureWidth = 0;
std::int32_t g_pictureHeight = 0;

// Mover m owns entries 9m .. 9m+8 of both arrays: the cells of its last
// operation and, parallel to them, a nonzero flag while that cell animates.
TrackCell* g_moverCells[kMoverCells] = {};
std::int32_t g_moverBusy[kMoverCells] = {};
// The step of the schedule on which mover k may act: (23 * k) / 16.
std::int32_t g_moverPhase[kMaxMovers] = {};
std::int32_t g_phaseCycle = kMoverPhaseCycle;

// A random number with bit 28 set, so that it is never small: the searches
// divide it into several independent choices.
std::int32_t WideRandom() { return NextRandom() | 0x10000000; }

// --- Drawing a cell ------------------------------------------------------------

// Draws the cell's tracks into the tile canvas (advancing their animation by
// one frame) and composes the part of the cell inside the picture. Returns the
// mask of the slots that are still in a transition.
int DrawLoopCell(TrackCell& cell) {
    const int d = g_loop.cellSize;
    const int stride = d + kCanvasExtra;
    Cell* const canvas = g_scratchB;
    FillSquare(canvas, stride, 0);
    Cell* const tile = canvas + kCanvasMargin * stride + kCanvasMargin;
    const int mask = DrawCellTracks(cell, tile, stride);

    // Clip the cell's square to the picture on all four sides; the tile is
    // read from the same offset as the clipped part.
    const int left = g_loop.originX + cell.column * d;
    const int top = g_loop.originY + cell.row * d;
    const int firstColumn = std::max(left, 0);
    const int firstRow = std::max(top, 0);
    const int endColumn = std::min(left + d, g_pictureWidth);
    const int endRow = std::min(top + d, g_pictureHeight);
    if (firstColumn < endColumn && firstRow < endRow) {
        ComposeLoopTile(tile + (firstRow - top) * stride + (firstColumn - left),
                        g_pixels + firstRow * g_pictureWidth + firstColumn,
                        endColumn - firstColumn, endRow - firstRow, stride, g_pictureWidth);
    }
    return mask;
}

// Whether any part of the cell lies inside the picture.
bool CellShows(const TrackCell& cell) {
    const int d = g_loop.cellSize;
    const int left = g_loop.originX + cell.column * d;
    const int top = g_loop.originY + cell.row * d;
    return left < g_pictureWidth && top < g_pictureHeight && left + d > 0 && top + d > 0;
}

// Draws every cell of the grid that shows, row by row.
void RedrawGrid() {
    const int cells = g_loop.gridCount * g_loop.gridCount;
    for (int index = 0; index < cells; ++index) {
        if (CellShows(g_cells[index])) DrawLoopCell(g_cells[index]);
    }
}

// Marks the first `count` cells of mover m's list as animating.
void MarkBusy(int mover, int count) {
    std::fill_n(g_moverBusy + mover * kMoverListLength, count, 1);
}

bool MoverBusy(int mover) {
    const std::int32_t* flags = g_moverBusy + mover * kMoverListLength;
    return std::any_of(flags, flags + kMoverListLength, [](std::int32_t f) { return f != 0; });
}

// --- Step parts ----------------------------------------------------------------

// The first step: seeds one loop of two facing U-turns in a random inner cell.
void SeedFirstLoop(DialogState& dialog) {
    SetLoopOptions(dialog.m_mode.load());
    std::fill_n(g_moverBusy, kMoverCells, 0);
    std::fill_n(g_moverCells, kMoverCells, nullptr);
    g_transitionLength = kSeedTransition;
    g_phaseCycle = kMoverPhaseCycle;
    for (int k = 0; k < kMaxMovers; ++k) g_moverPhase[k] = kMoverPhaseCycle * k / kMaxMovers;
    g_loop.score = 0;
    g_loop.noOpenCells = 0;
    g_loop.moverCount = 1;

    const int count = g_loop.gridCount;
    const int inner = count - 2;
    const std::int32_t r = WideRandom();
    const int column = r % inner + 1;
    const std::int32_t r2 = r / inner;
    const int row = r2 % inner + 1;
    const std::int32_t b = r2 / inner;
    TrackCell* const cell = FindCell(CELL_EMPTY, count, column, row, (b & 4) != 0, (b & 8) != 0);
    if (cell != nullptr) MarkBusy(0, cell->SeedLoop(g_moverCells, count, (b & 3) * 2));

    dialog.m_value = g_loop.score;
    dialog.PostRenderStatus(RS_NUMBER, g_loop.moverCount);
}

// Mover 0 lets more movers join as the score grows: one more per 4 points, up
// to the limit. Posts the new count when it changed.
void UpdateMoverCount(DialogState& dialog) {
    std::int32_t c = 1;
    if (g_loop.moverLimit > 1) {
        while (c <= g_loop.score / 4) {
            ++c;
            if (c == g_loop.moverLimit) break;
        }
    }
    if (c != g_loop.moverCount) {
        g_loop.moverCount = c;
        dialog.PostRenderStatus(RS_NUMBER, c);
    }
}

enum class MoverResult { Waits, Changed };

// Rerouting of a full cell by mover m.
MoverResult Reroute(int mover, TrackCell& cell, std::int32_t h) {
    TrackCell** const list = g_moverCells + mover * kMoverListLength;
    const int changed = cell.RerouteCell(list, g_loop.gridCount, h & 7, (h >> 3) & 31, g_loop.rules);
    if (changed <= 0) return MoverResult::Waits;
    MarkBusy(mover, changed);
    return MoverResult::Changed;
}

// Branching of a track of a cell with room by mover m; scores the cells it
// filled and reports a new score.
MoverResult Branch(DialogState& dialog, int mover, TrackCell& cell) {
    if ((g_loop.rules & RULE_INSTANT) != 0) g_transitionLength = -1;
    TrackCell** const list = g_moverCells + mover * kMoverListLength;
    const std::int32_t r = NextRandom();
    const int changed = cell.BranchTrack(list, g_loop.gridCount, r & 3, (r >> 2) & 7, g_loop.rules);
    if (changed <= 0) return MoverResult::Waits;
    MarkBusy(mover, changed);
    const std::int32_t scoreBefore = g_loop.score;
    if ((cell.flags & CELL_FULL) != 0) ++g_loop.score;
    if (changed >= 2 && (list[1]->flags & (CELL_FULL | CELL_BORDER)) == CELL_FULL) ++g_loop.score;
    if (g_loop.score != scoreBefore) {
        dialog.m_value = g_loop.score;
        dialog.PostRenderStatus(RS_CAPTION, g_loop.moverCount);
    }
    return MoverResult::Changed;
}

// One turn of mover m: it chooses a cell near the first cell of its last
// operation (or anywhere, without one) and rewires it.
MoverResult MoveOnce(DialogState& dialog, int mover, std::int32_t stepIndex) {
    const int count = g_loop.gridCount;
    const int inner = count - 2;
    std::int32_t h = WideRandom();
    TrackCell* const last = g_moverCells[mover * kMoverListLength];
    g_transitionLength = (h & 0x1F) == 0 ? kRareTransition : (h & 7) + kShortestTransition;
    if (mover == 0 && g_loop.moverCount != g_loop.moverLimit) UpdateMoverCount(dialog);

    // Until the first cell is full, mover 0 only branches its own last cell.
    if (g_loop.score == 0) {
        if (last == nullptr) return MoverResult::Waits;
        return Branch(dialog, mover, *last);
    }

    std::uint32_t mask = CELL_FULL;
    if (g_loop.noOpenCells == 0) {
        mask = (h & 1) != 0 || (g_loop.rules & RULE_INSTANT) != 0 ? CELL_OPEN : CELL_FULL;
        h >>= 1;
    }
    if (mover != 0) {
        // The other movers take turns spread over the schedule while cells
        // with room remain, and only ever reroute.
        if (g_loop.noOpenCells == 0 && stepIndex % g_phaseCycle != g_moverPhase[mover]) {
            return MoverResult::Waits;
        }
        mask = CELL_FULL;
    }

    int column = 0;
    int row = 0;
    if (last != nullptr) {
        column = last->column + ((h & 1) != 0 ? 1 : -1);
        row = last->row + ((h & 2) != 0 ? 1 : -1);
        h >>= 2;
    } else {
        column = h % inner + 1;
        h /= inner;
        row = h % inner + 1;
        h /= inner;
    }
    TrackCell* const cell = FindCell(mask, count, column, row, (h & 1) != 0, (h & 2) != 0);
    h >>= 2;
    if (cell == nullptr) {
        if (mask == CELL_OPEN) g_loop.noOpenCells = 1;
        return MoverResult::Waits;
    }
    if ((cell->flags & CELL_FULL) != 0) return Reroute(mover, *cell, h);
    if ((cell->flags & CELL_OPEN) != 0) return Branch(dialog, mover, *cell);
    return MoverResult::Waits;
}

}  // namespace

// --- Options and colours -------------------------------------------------------

const LoopParquetState& CurrentLoopParquet() { return g_loop; }

void SetLoopOptions(std::uint32_t m) {
    const bool alternate = (m & MODE_OPT_RADIO) != 0;
    g_loop.trackColour = PixelFromColorRef(g_loopColours[alternate ? 1 : 0]);
    g_loop.backgroundColour = PixelFromColorRef(g_loopColours[alternate ? 0 : 1]);
    g_loop.options = m & MODE_OPTIONS;
    g_loop.rules = RulesFromOptions(m);
}

void ComposeLoopTile(const Cell* tile, Cell* destination, int width, int height, int tileStride,
                     int destinationStride) {
    if (tileStride == 0) tileStride = width;
    if (destinationStride == 0) destinationStride = tileStride;
    const Cell track = g_loop.trackColour;
    const Cell background = g_loop.backgroundColour;
    for (int row = 0; row < height; ++row) {
        const Cell* tileRow = tile + row * tileStride;
        Cell* destinationRow = destination + row * destinationStride;
        for (int column = 0; column < width; ++column) {
            const auto v = static_cast<std::int32_t>(tileRow[column]);
            Cell pixel = 0;
            if (v <= 0) {
                pixel = background;
            } else if (v >= 255) {
                pixel = track;
            } else {
                for (int shift = 0; shift <= 16; shift += 8) {
                    const auto from = static_cast<std::int32_t>((background >> shift) & 0xFF);
                    const auto to = static_cast<std::int32_t>((track >> shift) & 0xFF);
                    pixel |= static_cast<Cell>((from * (256 - v) + to * (v + 1)) / 256) << shift;
                }
            }
            destinationRow[column] = pixel;
        }
    }
}

// --- Start ---------------------------------------------------------------------

std::int32_t StartLoopParquet(DialogState& dialog) {
    g_stepIndex = 0;
    g_loop = {};
    SetSwingTable(SwingTableChoice::LoopAndDash);
    SetLoopOptions(dialog.m_mode.load());
    const int width = dialog.m_width;
    g_pictureWidth = width;
    g_pictureHeight = dialog.m_height;
    if (g_pixels == nullptr || g_scratchB == nullptr) return 0;
    FillSquare(g_pixels, width, g_loop.backgroundColour);

    const int d = std::min(3 * ((width / 9) & ~1) - 3, kLargestCell);
    // Pictures below 18 pixels have no cell size; the window never makes one.
    if (d < 3) return 0;
    const int count = (width - 2 * ((d + 1) / 2)) / d + 2;
    if (count < 3 || count > kLargestGridCount) return 0;

    g_loop.gridCount = count;
    g_loop.cellSize = d;
    g_loop.originX = (width - count * d) >> 1;
    g_loop.originY = (dialog.m_height - count * d) >> 1;
    SetTrackCellGeometry(d);
    g_tileStride = d + kCanvasExtra;
    BuildTrackShapes();
    // New tracks grow out of the cell centre.
    SetSideShapes(0);
    InitGrid(count);
    return count;
}

// --- Step ----------------------------------------------------------------------

std::int32_t StepLoopParquet(DialogState& dialog, std::int32_t n) {
    if (g_loop.gridCount == 0) return 0;
    const std::int32_t stepIndex = ++g_stepIndex;
    g_loop.moverLimit = std::clamp(dialog.m_number.load(), 1, kMaxMovers);
    if (stepIndex == 1) {
        SeedFirstLoop(dialog);
        return 0;
    }

    const std::uint32_t mode = dialog.m_mode.load();
    if ((mode & MODE_OPTIONS) != g_loop.options) {
        const bool colourChanged = ((mode ^ g_loop.options) & MODE_OPT_RADIO) != 0;
        SetLoopOptions(mode);
        if (colourChanged) {
            RedrawGrid();
            return 0;
        }
    }
    // A fast-forward cannot hurry the animation; it switches the instant rule.
    if (n > 1) g_loop.rules ^= RULE_INSTANT;

    for (int entry = 0; entry < kMoverCells; ++entry) {
        if (g_moverBusy[entry] != 0) g_moverBusy[entry] = DrawLoopCell(*g_moverCells[entry]);
    }

    // The count is read again after each mover: mover 0 may change it.
    for (int mover = 0; mover < g_loop.moverCount; ++mover) {
        if (MoverBusy(mover)) continue;
        if (MoveOnce(dialog, mover, stepIndex) == MoverResult::Changed) break;
    }
    return 0;
}

}  // namespace kelvo
