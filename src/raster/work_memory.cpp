#include "raster/work_memory.h"

#include <cstdint>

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

namespace {

using Layout = ParquetWorkMemory;

// The block as the page allocator hands it out: its size rounded up to the
// allocation granularity.
constexpr std::size_t kBlockBytes =
    (Layout::kBytes + kAllocationGranularity - 1) / kAllocationGranularity * kAllocationGranularity;

static_assert(Layout::kCells * sizeof(Cell) == Layout::kBytes);
static_assert(Layout::kScratchC + Layout::kScratchCells <=
              static_cast<int>(Layout::kTileAreaByte / sizeof(Cell)));
static_assert((Layout::kTrackBlockCount - 1) * Layout::kTrackBlockCells +
                  Layout::kTrackBlockCells <=
              Layout::kScratchCells);

void* g_block = nullptr;

// Points every region into `block`, or nulls them all when block is null.
void PlaceRegions(Cell* block) {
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
        g_tileAreaCells = Layout::kCells - static_cast<int>(offsetCells);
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

int SetUpParquetWorkMemory() {
    if (g_block != nullptr) return 0;
    void* block = AllocatePages(kBlockBytes);
    if (block == nullptr) return 1;
    g_block = block;
    PlaceRegions(static_cast<Cell*>(block));
    return 0;
}

void ReleaseParquetWorkMemory() {
    if (g_block == nullptr) return;
    PlaceRegions(nullptr);
    FreePages(g_block, kBlockBytes);
    g_block = nullptr;
}

}  // namespace kelvo
