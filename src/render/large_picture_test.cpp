// Every drawing at pictures larger than the window's at scale 1: started and
// stepped at sides just above 612 up to the largest, with guard values behind
// the picture in the frame buffer and behind the used part of the work memory
// and the track canvas (their blocks come from the page allocator, which the
// address sanitizer does not watch), and the track network checked whole.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "core/mode.h"
#include "core/picture_sides.h"
#include "core/random_sequence.h"
#include "core/render_link.h"
#include "parquet/disc_parquet.h"
#include "platform/page_allocation.h"
#include "raster/work_memory.h"
#include "render/drawing_table.h"
#include "render/render_test_support.h"
#include "render/set_renderer.h"
#include "tracks/track_memory.h"
#include "tracks/track_network.h"

namespace kelvo {
namespace {

constexpr std::uint32_t kGuard = 0xFE0000FE;
constexpr std::uint32_t kUndrawn = 0xFF000000;
constexpr int kGuardPixels = 4096;
constexpr int kParquetSteps = 40;

struct LargeCase {
    bool parquet;
    int drawingIndex;
    int side;
};

std::string NameOf(const LargeCase& run) {
    return std::string(run.parquet ? "Parquet" : "Set") + std::to_string(run.drawingIndex + 1) +
           "Side" + std::to_string(run.side);
}

// Ports of a cell that its tracks use, one bit per port.
unsigned UsedPorts(const TrackCell& cell) {
    unsigned ports = 0;
    for (const TrackSlot& slot : cell.slots) {
        if (slot.shape == kFreeShape) continue;
        ports |= 1u << (slot.start & 7);
        ports |= 1u << (slot.end & 7);
    }
    return ports;
}

// Every port a track ends on is met by a track on the neighbour's mate port,
// and no track ends on a side that faces out of the grid.
std::string UnmatchedPorts(int count) {
    std::ostringstream faults;
    for (int index = 0; index < count * count; ++index) {
        TrackCell& cell = g_cells[index];
        const unsigned used = UsedPorts(cell);
        for (int port = 0; port < kPortCount; ++port) {
            const TrackCell* neighbour = cell.NeighbourAt(port, count);
            const bool mateUsed =
                neighbour != nullptr && (UsedPorts(*neighbour) >> MatePort(port) & 1u) != 0;
            if (((used >> port & 1u) != 0) != mateUsed) {
                faults << "cell " << index << " port " << port << " dangles; ";
            }
        }
    }
    return faults.str();
}

class LargePictureTest : public ::testing::TestWithParam<LargeCase> {
protected:
    void SetUp() override {
        ASSERT_EQ(SetUpTrackWorkMemory(kLargestPictureSide), 0);
        const int largest = kLargestPictureSide * kLargestPictureSide;
        ASSERT_EQ(m_dialog.ReserveFrameBuffer(largest + kGuardPixels), 0);
        ResetRenderLink();
        g_request = 0;
    }
    void TearDown() override { ResetRenderLink(); }

    void UseSide(int side) {
        m_dialog.ResizePicture(side, side);
        ASSERT_EQ(m_dialog.m_width, side);
        const int pixels = side * side;
        std::fill_n(g_pixels, pixels, kUndrawn);
        std::fill_n(g_pixels + pixels, kGuardPixels, kGuard);
        // Behind the tile area up to the end of the block the page allocator
        // gave (the block starts with the first track block; the system aligns
        // it to its page, not to the allocation granularity), and behind the
        // canvas of this side up to the canvas of the largest.
        m_tileAreaEnd = g_tileArea + g_tileAreaCells;
        const std::size_t blockBytes =
            (ParquetWorkMemoryBytes(ParquetWorkMemorySide()) + kAllocationGranularity - 1) /
            kAllocationGranularity * kAllocationGranularity;
        m_tileGuardEnd = g_trackBlocks[0] + blockBytes / sizeof(Cell);
        std::fill(m_tileAreaEnd, m_tileGuardEnd, kGuard);
        const auto canvas = static_cast<std::size_t>(TrackCanvasSide(side)) * TrackCanvasSide(side);
        const auto largestCanvas = static_cast<std::size_t>(TrackCanvasSide(kLargestPictureSide)) *
                                   TrackCanvasSide(kLargestPictureSide);
        m_canvasGuard = g_trackCanvas + canvas;
        m_canvasGuardCount = std::min(largestCanvas - canvas, std::size_t{1} << 20);
        std::fill_n(m_canvasGuard, m_canvasGuardCount, kGuard);
    }

    void ExpectGuardsHeld() {
        const int pixels = m_dialog.m_width * m_dialog.m_width;
        std::uint32_t* const frameEnd = g_pixels + pixels + kGuardPixels;
        EXPECT_EQ(
            std::find_if(g_pixels + pixels, frameEnd, [](std::uint32_t p) { return p != kGuard; }),
            frameEnd)
            << "a pixel behind the picture changed";
        EXPECT_EQ(std::find_if(m_tileAreaEnd, m_tileGuardEnd, [](Cell c) { return c != kGuard; }),
                  m_tileGuardEnd)
            << "a cell behind the tile area changed";
        Cell* const canvasEnd = m_canvasGuard + m_canvasGuardCount;
        EXPECT_EQ(std::find_if(m_canvasGuard, canvasEnd, [](Cell c) { return c != kGuard; }),
                  canvasEnd)
            << "a cell behind this side's canvas changed";
    }

    // The first picture pixel no drawing wrote; -1 if none.
    int FirstUndrawnPixel() const {
        const int pixels = m_dialog.m_width * m_dialog.m_width;
        for (int k = 0; k < pixels; ++k) {
            if ((g_pixels[k] >> 24) != 0) return k;
        }
        return -1;
    }

    render_test::RecordingSink m_sink;
    DialogState m_dialog;
    Cell* m_tileAreaEnd = nullptr;
    Cell* m_tileGuardEnd = nullptr;
    Cell* m_canvasGuard = nullptr;
    std::size_t m_canvasGuardCount = 0;
};

TEST_P(LargePictureTest, DrawsTheWholePictureAndNothingBeyondIt) {
    const LargeCase& run = GetParam();
    const auto index = static_cast<std::uint32_t>(run.drawingIndex);
    m_dialog.m_mode = (run.parquet ? MODE_PARQUET : 0) | index | KindOfDrawing(index);
    m_dialog.m_statusSink = &m_sink;
    UseSide(run.side);

    if (!run.parquet) {
        m_dialog.m_value = 2.5;
        m_dialog.m_number = 2;
        (void)DrawSetFrame(m_dialog, 0, 2.5, FramePacing::Unpaced);
        // The plain drawings colour every pixel; the tracks drawings draw
        // over the picture the restart left.
        if (run.drawingIndex < 3) {
            EXPECT_EQ(FirstUndrawnPixel(), -1);
        }
        ExpectGuardsHeld();
        m_dialog.m_statusSink = nullptr;
        return;
    }

    m_dialog.m_number = run.drawingIndex >= 3 ? 4 : 100;
    SeedRandom(static_cast<unsigned>(run.side));
    const ParquetDrawing& drawing = ParquetDrawingAt(run.drawingIndex);
    const std::int32_t started = drawing.start(m_dialog);
    if (run.drawingIndex == 0) {
        // The quarter discs' grid grows with the picture: 35-pixel cells.
        EXPECT_EQ(started, DiscGridCount(run.side));
        if (run.side == kLargestPictureSide) {
            EXPECT_EQ(started, kCellGridSide);
        }
    }
    if (run.drawingIndex >= 3) {
        ASSERT_GE(started, 4) << "the track grid was not built";
    }
    EXPECT_EQ(FirstUndrawnPixel(), -1) << "the start left pixels undrawn";
    for (int step = 0; step < kParquetSteps; ++step) {
        (void)drawing.step(m_dialog, step == 0 ? 0 : 1);
        if (run.drawingIndex >= 3) {
            ASSERT_EQ(UnmatchedPorts(started), "") << "after step " << step;
        }
    }
    ExpectGuardsHeld();
    m_dialog.m_statusSink = nullptr;
}

std::vector<LargeCase> AllLargeCases() {
    std::vector<LargeCase> cases;
    for (const bool parquet : {false, true}) {
        for (int drawing = 0; drawing < kParquetDrawingCount; ++drawing) {
            for (const int side : {613, 1024, 1224, 1225, kLargestPictureSide}) {
                cases.push_back({parquet, drawing, side});
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(AboveTheWindowsLargest, LargePictureTest,
                         ::testing::ValuesIn(AllLargeCases()),
                         [](const ::testing::TestParamInfo<LargeCase>& run) {
                             return NameOf(run.param);
                         });

}  // namespace
}  // namespace kelvo
