#include "raster/work_memory.h"

#include <cstdint>

#include "core/picture_sides.h"
#include "platform/page_allocation.h"

namespace kelvo {

Cell* g_scratchA = nullptr;
Cell* g_scratchB = nullptr;
Cell* g_scratchC = nullptr;
Cell* g_trackBlocks[ParquetWorkMemory::kTrackBlockCount] = {};
Cell* g_tileArea = nullptr;
int g_tileAreaCells = 0;
Cell* g_tiles36[ParquetWorkMemory::kTiles36Count] = {};
Cell* g_tiles64[ParquetWorkMemory::kTiles64Count] = {};
Cell* g_tiles82[ParquetWorkMemory::kTiles82Count] = {};
Cell* g_trackCanvas = nullptr;

namespace {

using Layout = ParquetWorkMemory;

// A size as the page allocator hands it out: rounded up to the allocation
// granularity.
constexpr std::size_t PageBytes(std::size_t bytes) {
    return (bytes + kAllocationGranularity - 1) / kAllocationGranularity * kAllocationGranularity;
}

// The tile area at MAX_PICTURE, and the track drawings' largest cell there.
constexpr std::size_t kClassicTileAreaBytes = Layout::kBytes - Layout::kTileAreaByte;
constexpr int kClassicCanvasMargin = 240;

// The cell edge of the dashed and soft track drawings at a picture side: their
// point lists, which the tile area holds, grow with it.
constexpr int LargestTrackCell(int side) { return 3 * ((side / 9) & ~1) - 3; }

constexpr std::size_t TileAreaBytes(int largestSide) {
    const int classic = LargestTrackCell(MAX_PICTURE);
    const int cell = LargestTrackCell(largestSide);
    if (cell <= classic) return kClassicTileAreaBytes;
    // In proportion to the cell, rounded up to whole 8-byte list words.
    const std::size_t words = (kClassicTileAreaBytes / 8 * static_cast<std::size_t>(cell) +
                               static_cast<std::size_t>(classic) - 1) /
                              static_cast<std::size_t>(classic);
    return words * 8;
}

std::size_t CanvasBytes(int side) {
    const auto canvasSide = static_cast<std::size_t>(TrackCanvasSide(side));
    return canvasSide * canvasSide * sizeof(Cell);
}

static_assert(Layout::kCells * sizeof(Cell) == Layout::kBytes);
static_assert(Layout::kScratchC + Layout::kScratchCells <=
              static_cast<int>(Layout::kTileAreaByte / sizeof(Cell)));
static_assert((Layout::kTrackBlockCount - 1) * Layout::kTrackBlockCells +
                  Layout::kTrackBlockCells <=
              Layout::kScratchCells);

void* g_block = nullptr;
std::size_t g_blockBytes = 0;   // as allocated
std::size_t g_canvasBytes = 0;  // as allocated
int g_servedSide = 0;

// Points every region into `block`, or nulls them all when block is null.
void PlaceRegions(Cell* block, std::size_t blockBytes) {
    const bool present = block != nullptr;
    g_scratchA = present ? block + Layout::kScratchA : nullptr;
    g_scratchB = present ? block + Layout::kScratchB : nullptr;
    g_scratchC = present ? block + Layout::kScratchC : nullptr;
    for (int k = 0; k < Layout::kTrackBlockCount; ++k) {
        g_trackBlocks[k] = present ? block + k * Layout::kTrackBlockCells : nullptr;
    }

    g_tileArea = nullptr;
    g_tileAreaCells = 0;
    if (present) {
        // The tile area starts at a fixed byte offset, rounded down to 8 bytes.
        const std::uintptr_t address =
            (reinterpret_cast<std::uintptr_t>(block) + Layout::kTileAreaByte) & ~std::uintptr_t{7};
        const std::size_t offsetCells =
            (address - reinterpret_cast<std::uintptr_t>(block)) / sizeof(Cell);
        g_tileArea = block + offsetCells;
        g_tileAreaCells = static_cast<int>(blockBytes / sizeof(Cell) - offsetCells);
    }
    for (int k = 0; k < Layout::kTiles36Count; ++k) {
        g_tiles36[k] = present ? g_tileArea + k * Layout::kTiles36Cells : nullptr;
    }
    for (int k = 0; k < Layout::kTiles64Count; ++k) {
        g_tiles64[k] = present ? g_tileArea + k * Layout::kTiles64Cells : nullptr;
    }
    for (int k = 0; k < Layout::kTiles82Count; ++k) {
        g_tiles82[k] = present ? g_tileArea + k * Layout::kTiles82Cells : nullptr;
    }
}

}  // namespace

int TrackCanvasMargin(int side) {
    if (side <= MAX_PICTURE) return kClassicCanvasMargin;
    return (kClassicCanvasMargin * side + MAX_PICTURE - 1) / MAX_PICTURE;
}

int TrackCanvasSide(int side) { return side + 2 * TrackCanvasMargin(side); }

std::size_t ParquetWorkMemoryBytes(int largestSide) {
    return Layout::kTileAreaByte + TileAreaBytes(largestSide);
}

int ParquetWorkMemorySide() { return g_servedSide; }

int SetUpParquetWorkMemory(int largestSide) {
    if (largestSide < 1 || largestSide > kLargestPictureSide) return 1;
    if (g_block != nullptr && g_servedSide >= largestSide) return 0;
    // Pictures up to MAX_PICTURE share one size of memory.
    const int side = largestSide < MAX_PICTURE ? MAX_PICTURE : largestSide;
    const std::size_t blockBytes = PageBytes(ParquetWorkMemoryBytes(side));
    const std::size_t canvasBytes = PageBytes(CanvasBytes(side));
    void* block = AllocatePages(blockBytes);
    if (block == nullptr) return 1;
    void* canvas = AllocatePages(canvasBytes);
    if (canvas == nullptr) {
        FreePages(block, blockBytes);
        return 1;
    }
    ReleaseParquetWorkMemory();
    g_block = block;
    g_blockBytes = blockBytes;
    g_canvasBytes = canvasBytes;
    g_servedSide = side;
    // The block's last partial list word, if any, is not handed out.
    PlaceRegions(static_cast<Cell*>(block), ParquetWorkMemoryBytes(side));
    g_trackCanvas = static_cast<Cell*>(canvas);
    return 0;
}

void ReleaseParquetWorkMemory() {
    if (g_block == nullptr) return;
    PlaceRegions(nullptr, 0);
    FreePages(g_block, g_blockBytes);
    FreePages(g_trackCanvas, g_canvasBytes);
    g_block = nullptr;
    g_trackCanvas = nullptr;
    g_blockBytes = 0;
    g_canvasBytes = 0;
    g_servedSide = 0;
}

}  // namespace kelvo
