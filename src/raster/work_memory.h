#pragma once

// The parquet work memory: one block, allocated once at start-up and kept
// until the program ends, that holds the scratch buffers and the tile images
// of every parquet drawing, and beside it the track canvas of drawings 5 and
// 6. Both are sized for the largest picture side the caller will draw: the
// tile area grows with the track drawings' largest cell (their point lists
// live there) and the canvas with the picture.
//
// Rules for callers:
// - SetUpParquetWorkMemory runs on the window thread before the render thread
//   starts; afterwards only the render thread touches the regions.
// - The tile tables overlap one another: only the running drawing's tiles are
//   valid, and every drawing rebuilds its tiles when it starts.
// - Until a successful set-up every region pointer is null.

#include <cstddef>
#include <cstdint>

#include "core/dialog_state.h"
#include "raster/raster.h"

namespace kelvo {

// The layout of the block, in cells from its start unless said otherwise.
// kBytes and kCells are the block for pictures of up to MAX_PICTURE pixels a
// side; a larger side only lengthens the tile area (ParquetWorkMemoryBytes).
struct ParquetWorkMemory {
    static constexpr std::size_t kBytes = 484136;
    static constexpr int kCells = 121034;
    static constexpr int kScratchCells = 82 * 82;        // each scratch buffer
    static constexpr int kScratchA = 0;                  // g_scratchA
    static constexpr int kScratchB = kScratchCells;      // g_scratchB
    static constexpr int kScratchC = 2 * kScratchCells;  // g_scratchC
    static constexpr int kTrackBlockCount = 6;
    static constexpr int kTrackBlockCells = 1032;         // block k at k * 1032
    static constexpr std::size_t kTileAreaByte = 134488;  // rounded down to 8 bytes
    static constexpr int kTiles36Count = 8;
    static constexpr int kTiles36Cells = 36 * 36;  // used as 35 x 35, stride 35
    static constexpr int kTiles64Count = 14;
    static constexpr int kTiles64Cells = 64 * 64;  // used as s x s, s <= 63
    static constexpr int kTiles82Count = 12;
    static constexpr int kTiles82Cells = 82 * 82;  // used as s x s, s <= 81
};

// Scratch buffers of 82 x 82 cells each.
extern Cell* g_scratchA;
extern Cell* g_scratchB;
extern Cell* g_scratchC;
// Six blocks of 1,032 cells inside g_scratchA, for the track drawings.
extern Cell* g_trackBlocks[ParquetWorkMemory::kTrackBlockCount];
// Start of the tile area; it runs to the end of the block.
extern Cell* g_tileArea;
// Cells from g_tileArea to the end of the block.
extern int g_tileAreaCells;
// Tile slots, each table starting at g_tileArea.
extern Cell* g_tiles36[ParquetWorkMemory::kTiles36Count];
extern Cell* g_tiles64[ParquetWorkMemory::kTiles64Count];
extern Cell* g_tiles82[ParquetWorkMemory::kTiles82Count];

// The track canvas of the dashed and soft track drawings: the picture with a
// margin on every side (large_cell_tracks.h). Null until a set-up succeeds.
extern Cell* g_trackCanvas;

// The canvas margin for a picture of `side` pixels: 240 up to MAX_PICTURE,
// then growing in proportion to the side, as the grid's overhang and the
// tracks' swing do.
int TrackCanvasMargin(int side);
// The canvas side for a picture of `side` pixels: side + 2 * TrackCanvasMargin.
int TrackCanvasSide(int side);

// Bytes of the block (before rounding to the allocation granularity) that
// pictures of up to `largestSide` pixels need: kBytes up to MAX_PICTURE.
std::size_t ParquetWorkMemoryBytes(int largestSide);

// The largest picture side the memory set up serves; 0 before a set-up. The
// drawings draw nothing at a larger side.
int ParquetWorkMemorySide();

// Allocates the block and the track canvas for pictures of up to
// `largestSide` pixels (through the page allocator, so its test gate can
// refuse them) and points every region into them. The track library's set-up
// (tracks/track_memory.h) calls this and then points its own regions, the
// shape area at the start of g_tileArea and the cell cursor, into place.
// Returns 0 on success and 1 when the memory is refused or the side lies
// outside 1 .. kLargestPictureSide; then every region stays as it was. A
// second call keeps the memory when it serves `largestSide` already, else
// replaces it: call it only while no drawing runs.
int SetUpParquetWorkMemory(int largestSide = MAX_PICTURE);

// Gives the block and the canvas back and nulls every region. For tests
// only: the program keeps its memory until it ends.
void ReleaseParquetWorkMemory();

}  // namespace kelvo
