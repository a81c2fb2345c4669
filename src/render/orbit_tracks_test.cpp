// Orbit tracks (set drawings 3 to 5) computed on the test thread.

#include "render/orbit_tracks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <vector>

#include "core/mode.h"
#include "core/render_link.h"
#include "render/pacing.h"
#include "render/render_test_support.h"
#include "render/set_renderer.h"
#include "render/window_side.h"

namespace kelvo {
namespace {

using render_test::StatusReport;

class OrbitTracksTest : public render_test::TestThreadFrameFixture {
protected:
    void Select(std::uint32_t index, double exponent, std::uint32_t options = 0) {
        m_dialog.m_mode = index | KindOfDrawing(index) | options;
        m_dialog.m_value = exponent;
        m_dialog.m_number = 1;
    }
    SetFrame Prepare(std::int32_t frameCounter = 0) {
        return PrepareSetFrame(m_dialog, frameCounter, m_dialog.m_value.load());
    }
    int Area() const { return m_dialog.m_width * m_dialog.m_height; }
};

TEST_F(OrbitTracksTest, ParametersFollowTheOptionBits) {
    struct Case {
        std::uint32_t drawing;
        std::uint32_t options;
        double exponent;
        std::int32_t gridFactor, iterationLimit, subSteps;
        double span;
    };
    const std::uint32_t all = MODE_OPT_A | MODE_OPT_B | MODE_OPT_C;
    const Case cases[] = {
        {3, 0, 2.0, 1, 16, 0, 3.0},
        {3, 0, 1.0, 1, 32, 0, 3.0},
        {3, all, 2.0, 4, 24, 0, 3.0},
        {3, MODE_OPT_B, 1.5, 1, 48, 0, 3.0},
        {3, MODE_OPT_A, 1.9999, 4, 16, 0, 3.0},
        {4, 0, 2.0, 1, 6, 0, 3.0},
        {4, all, 1.0, 8, 8, 0, 3.0},
        {4, MODE_OPT_C, 2.0, 1, 6, 0, 3.0},
        {5, 0, 2.0, 2, 3, 8, 2.56},
        {5, all, 1.0, 5, 5, 16, 2.56},
        {5, MODE_OPT_C, 2.0, 2, 3, 16, 2.56},
    };
    PublishTick(500);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.drawing) + " " +
                     ::testing::PrintToString(c.options));
        Select(c.drawing, c.exponent, c.options);
        const std::size_t reportsBefore = m_sink.Count();
        const SetFrame frame = Prepare(0);
        EXPECT_TRUE(frame.tracks);
        EXPECT_EQ(frame.drawing, static_cast<std::int32_t>(c.drawing));
        EXPECT_EQ(frame.gridFactor, c.gridFactor);
        EXPECT_EQ(g_gridFactor, c.gridFactor);
        EXPECT_EQ(frame.iterationLimit, c.iterationLimit);
        EXPECT_EQ(frame.subSteps, c.subSteps);
        EXPECT_EQ(g_subSteps, c.subSteps);
        EXPECT_EQ(frame.span, c.span);
        EXPECT_EQ(frame.columns, 204 * c.gridFactor);
        EXPECT_EQ(frame.rows, 204 * c.gridFactor);
        EXPECT_EQ(g_nextDueTick, 525u);
        EXPECT_EQ(m_dialog.m_value.load(), c.exponent);
        const auto reports = m_sink.Reports();
        ASSERT_EQ(reports.size(), reportsBefore + 1);
        EXPECT_EQ(reports.back(), (StatusReport{RS_CAPTION, 0}));
    }
}

TEST_F(OrbitTracksTest, GridIsASquareCentredOnZero) {
    struct Case {
        std::uint32_t drawing;
        std::uint32_t options;
        double origin;
        double viewFactor;
    };
    const Case cases[] = {{3, 0, 1.5, 1.0},
                          {4, 0, 1.5, 1.4},
                          {4, MODE_OPT_A, 1.5, 1.4},
                          {5, 0, 1.28, 1.4},
                          {5, MODE_OPT_A, 1.28, 1.4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drawing);
        Select(c.drawing, 2.0, c.options);
        const SetFrame frame = Prepare();
        EXPECT_DOUBLE_EQ(frame.x0, -c.origin);
        EXPECT_DOUBLE_EQ(frame.y0, c.origin);
        EXPECT_NEAR(GridColumnValue(frame, 1) - frame.x0, frame.span / (204 * frame.gridFactor),
                    1e-15);
        EXPECT_DOUBLE_EQ(frame.viewLeft, -2.15 * c.viewFactor);
        EXPECT_DOUBLE_EQ(frame.viewTop, 2.15 * c.viewFactor);
        EXPECT_DOUBLE_EQ(frame.viewSize, 4.3 * c.viewFactor);
        // Grid rows hold the imaginary part fixed.
        const Complex c0 = GridParameter(frame, GridRowValue(frame, 3), GridColumnValue(frame, 5));
        EXPECT_EQ(c0.re, GridColumnValue(frame, 5));
        EXPECT_EQ(c0.im, GridRowValue(frame, 3));
    }
}

TEST_F(OrbitTracksTest, RealTracksExchangeTheAxes) {
    Select(3, 2.0, MODE_OPT_RADIO);
    const SetFrame frame = Prepare();
    EXPECT_TRUE(frame.exchangeAxes);
    EXPECT_DOUBLE_EQ(frame.x0, -1.5);  // -y0
    EXPECT_DOUBLE_EQ(frame.y0, 1.5);   // span + x0
    const Complex c = GridParameter(frame, GridRowValue(frame, 3), GridColumnValue(frame, 5));
    EXPECT_EQ(c.re, GridRowValue(frame, 3));
    EXPECT_EQ(c.im, GridColumnValue(frame, 5));
}

TEST(TrackRowColorsTest, FirstRowOfFrameZero) {
    const RowColors colors = TrackRowColors(0, 0, 204);
    EXPECT_EQ(colors.settled, 0x7E5E00u);
    EXPECT_EQ(colors.fresh, 0xFFDF00u);
}

TEST(TrackRowColorsTest, ColoursStayInTheirRanges) {
    for (std::int32_t frame = 0; frame < 40; ++frame) {
        for (std::int32_t row = 0; row < 816; row += 7) {
            const RowColors colors = TrackRowColors(frame, row, 816);
            const std::uint32_t red = colors.settled >> 16;
            const std::uint32_t green = (colors.settled >> 8) & 0xFF;
            ASSERT_EQ(colors.settled & 0xFF, 0u);
            ASSERT_EQ(red % 2, 0u);
            ASSERT_EQ(green % 2, 0u);
            ASSERT_TRUE(red >= 62 && red <= 254) << red;
            ASSERT_TRUE(green >= 94 && green <= 254) << green;
            ASSERT_NE(colors.fresh & 0x10000, 0u);
            ASSERT_EQ(colors.fresh & colors.settled, colors.settled);
        }
    }
}

TEST_F(OrbitTracksTest, RampRunsFromGreyToLightYellow) {
    Select(5, 2.0);
    Prepare();
    EXPECT_EQ(g_rampColors[0], 0x7F7F39u);
    EXPECT_EQ(g_rampColors[4], 0xBFBF79u);  // L = 4 * 128 / 8 + 127 = 191, blue L - 70
    EXPECT_EQ(g_rampColors[8], 0xFFFFB9u);
    Select(5, 2.0, MODE_OPT_C);
    Prepare();
    EXPECT_EQ(g_rampColors[0], 0x7F7F39u);
    EXPECT_EQ(g_rampColors[16], 0xFFFFB9u);
}

TEST_F(OrbitTracksTest, PlotPositionsOnTheEdgesAreNotDrawable) {
    Select(3, 2.0);
    const SetFrame frame = Prepare();
    const PlotPosition top = PlotPositionOf(frame, Complex{0.0, frame.viewTop});
    EXPECT_EQ(top.y, 0);
    EXPECT_FALSE(IsDrawable(frame, top));
    const PlotPosition bottom = PlotPositionOf(frame, Complex{0.0, frame.viewTop - frame.viewSize});
    EXPECT_EQ(bottom.y, 204);
    EXPECT_FALSE(IsDrawable(frame, bottom));
    const PlotPosition inside = PlotPositionOf(frame, Complex{0.0, 0.0});
    EXPECT_EQ(inside.x, 102);
    EXPECT_EQ(inside.y, 102);
    EXPECT_TRUE(IsDrawable(frame, inside));
    const PlotPosition lost = PlotPositionOf(frame, Complex{std::nan(""), 1e300});
    EXPECT_EQ(lost.x, 0);
    EXPECT_EQ(lost.y, 0);
    EXPECT_FALSE(IsDrawable(frame, lost));
    EXPECT_FALSE(IsDrawable(frame, PlotPosition{204, 5}));
    EXPECT_FALSE(IsDrawable(frame, PlotPosition{-1, 5}));
}

TEST_F(OrbitTracksTest, NegativeExponentRunsThePrePassThroughAllRowsWithoutAMainPass) {
    for (const std::uint32_t drawing : {3u, 4u, 5u}) {
        SCOPED_TRACE(drawing);
        Select(drawing, -1.0);
        std::fill_n(g_pixels, Area(), 0x123456u);
        const std::size_t presentsBefore = m_presenter.Count();
        const std::size_t reportsBefore = m_sink.Count();
        ASSERT_EQ(DrawFrame(), 0u);

        const SetFrame frame = Prepare();
        const int marks = (frame.rows + 2 * frame.gridFactor - 1) / (2 * frame.gridFactor);
        std::vector<std::uint32_t> expectedRow(204, 0u);
        for (int row = 0; row < frame.rows; row += 2 * frame.gridFactor) {
            expectedRow[static_cast<std::size_t>(row * 204 / frame.rows)] = kProgressMark;
        }
        for (int x = 0; x < 204; ++x) ASSERT_EQ(Pixel(x, 0), expectedRow[x]) << x;
        for (int i = 204; i < Area(); ++i) ASSERT_EQ(g_pixels[i], 0x123456u) << i;

        const auto calls = m_presenter.Calls();
        ASSERT_EQ(calls.size(), presentsBefore + static_cast<std::size_t>(marks));
        for (std::size_t i = presentsBefore; i < calls.size(); ++i) {
            EXPECT_EQ(calls[i].firstRow, 0);
            EXPECT_EQ(calls[i].rowCount, 1);
            EXPECT_EQ(calls[i].destLeft, m_dialog.m_picRect.left);
            EXPECT_EQ(calls[i].destTop, m_dialog.m_picRect.top + 203);
        }
        const auto reports = m_sink.Reports();
        ASSERT_EQ(reports.size(), reportsBefore + 3);  // the Prepare above adds a caption
        EXPECT_EQ(reports[reportsBefore], (StatusReport{RS_CAPTION, 0}));
        EXPECT_EQ(reports[reportsBefore + 1], (StatusReport{RS_NUMBER, 0}));
    }
}

TEST_F(OrbitTracksTest, StopIsAnsweredDuringThePrePass) {
    Select(4, -1.0);
    std::fill_n(g_pixels, Area(), 0x123456u);
    g_request = REQ_STOP;
    EXPECT_EQ(DrawFrame(), REQ_STOP);
    EXPECT_EQ(g_request.load(), 0u);
    // One pre-pass row: one mark, then the picture above row 0 is cleared.
    EXPECT_EQ(Pixel(0, 0), kProgressMark);
    for (int x = 1; x < 204; ++x) ASSERT_EQ(Pixel(x, 0), 0u);
    for (int i = 204; i < Area(); ++i) ASSERT_EQ(g_pixels[i], 0u);
    EXPECT_EQ(m_presenter.Count(), 0u);
    EXPECT_EQ(m_sink.Reports(), (std::vector<StatusReport>{{RS_CAPTION, 0}}));
}

TEST_F(OrbitTracksTest, DrawingThreeColoursItsFirstRowAndSettlesIt) {
    Select(3, 2.0);
    const SetFrame frame = Prepare();
    std::fill_n(g_pixels, Area(), 0u);
    // Row 102 holds the real axis, where orbits stay in view.
    StartTrackRow(m_dialog, frame, 0);
    EXPECT_EQ(g_trackColor, 0xFFDF00u);
    EXPECT_EQ(Pixel(0, 0), kProgressMark);
    ComputeTrackRow(frame, 102);
    int fresh = 0;
    for (int i = 204; i < Area(); ++i) {
        if (g_pixels[i] == 0) continue;
        ASSERT_EQ(g_pixels[i] & 0xFFFF00, 0xFFDF00u) << i;
        ++fresh;
    }
    EXPECT_GT(fresh, 0);
    EXPECT_FALSE(g_rowEmpty);

    std::int32_t row = 103;
    g_request = REQ_STOP;  // ends the row end before any wait
    EXPECT_EQ(EndTrackRow(frame, row, FramePacing::Paced), REQ_STOP);
    for (int i = 204; i < Area(); ++i) {
        if (g_pixels[i] == 0) continue;
        const std::uint32_t shade = g_pixels[i] & 0xFF;
        ASSERT_EQ(g_pixels[i] & 0xFFFF00, 0x7E5E00u) << i;
        ASSERT_TRUE(shade == 0 || shade % 2 == 1) << shade;
    }
}

TEST_F(OrbitTracksTest, RowEndsPaceByTheFrameInterval) {
    struct Case {
        bool rowEmpty;
        std::uint32_t now;
        std::uint32_t request;
        std::uint32_t expectedWait;  // g_waitTick left behind; 0: no wait
        std::uint32_t expectedDue;
        std::int32_t expectedRow;
    };
    // Drawing 5 has e = 2, so an empty row skips one more.
    const Case cases[] = {
        {false, 990, 0, 1000, 1025, 10},   // on time: wait for the old due time
        {false, 1003, 0, 1000, 1025, 10},  // 3 ms late still counts as on time
        {false, 1004, 0, 0, 1029, 10},     // later: a new schedule, no wait
        {true, 990, 0, 0, 1025, 11},       // plotted nothing: no wait, skipped
        {true, 1004, 0, 0, 1029, 11},
        {false, 990, REQ_STOP, 0, 1025, 10},  // a request skips the wait
    };
    Select(5, 2.0);
    const SetFrame frame = Prepare();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.now) + " " + ::testing::PrintToString(c.rowEmpty));
        PublishTick(c.now);
        g_nextDueTick = 1000;
        g_rowEmpty = c.rowEmpty;
        g_request = c.request;
        // A wake that is already pending lets a wait return at once.
        g_hWakeEvent.Set();
        std::int32_t row = 10;
        EXPECT_EQ(EndTrackRow(frame, row, FramePacing::Paced), c.request);
        EXPECT_EQ(render_test::CurrentWaitTick(), c.expectedWait);
        EXPECT_EQ(g_hWakeEvent.IsSet(), c.expectedWait == 0);
        EXPECT_EQ(g_nextDueTick, c.expectedDue);
        EXPECT_EQ(row, c.expectedRow);
        g_hWakeEvent.Reset();
        std::lock_guard guard(g_renderLock);
        g_waitTick = 0;
    }
}

// On a dense screen the picture has more device rows than the window's
// logical ones; the rows are paced by the logical ones, so that a frame takes
// as long as at scale 1: at scale 2, two rows per interval.
TEST_F(OrbitTracksTest, RowsArePacedByTheWindowsLogicalRows) {
    m_dialog.m_pictureScale = 2.0;
    m_dialog.ResizePicture(100, 100);
    ASSERT_EQ(m_dialog.m_height, 200);
    Select(5, 2.0);
    const SetFrame frame = Prepare();
    EXPECT_EQ(frame.pacedHeight, 100);
    PublishTick(1000);
    g_nextDueTick = 1000;
    g_rowEmpty = false;
    g_request = 0;
    std::vector<std::uint32_t> dues;
    for (int k = 0; k < 4; ++k) {
        // A wake that is already pending lets each wait return at once.
        g_hWakeEvent.Set();
        std::int32_t row = 10;
        ASSERT_EQ(EndTrackRow(frame, row, FramePacing::Paced), 0u);
        dues.push_back(g_nextDueTick);
    }
    g_hWakeEvent.Reset();
    {
        std::lock_guard guard(g_renderLock);
        g_waitTick = 0;
    }
    EXPECT_EQ(dues, (std::vector<std::uint32_t>{1012, 1025, 1037, 1050}));
}

// Every drawing with every option combination and several exponents, on a
// small picture: frames end normally, drawing 3 leaves no fresh colour behind,
// drawing 4 uses only its row colour, and (under AddressSanitizer) no plot
// lands outside the picture.
TEST_F(OrbitTracksTest, EveryDrawingAndOptionDrawsInsideThePicture) {
    const int side = 24;
    m_dialog.ResizePicture(side, side);
    for (const std::uint32_t drawing : {3u, 4u, 5u}) {
        for (std::uint32_t options = 0; options < 16; ++options) {
            for (const double exponent : {2.0, 2.5, -1.0}) {
                SCOPED_TRACE(::testing::PrintToString(drawing) + " " +
                             ::testing::PrintToString(options) + " " +
                             ::testing::PrintToString(exponent));
                Select(drawing, exponent, options << 16);
                std::fill_n(g_pixels, side * side, 0u);
                ASSERT_EQ(DrawFrame(), 0u);
                int lit = 0;
                for (int i = side; i < side * side; ++i) {
                    const std::uint32_t pixel = g_pixels[i];
                    if (pixel == 0) continue;
                    ++lit;
                    if (drawing == 3) {
                        ASSERT_EQ(pixel & 0x10000, 0u) << i;
                    }
                    if (drawing == 4) {
                        ASSERT_EQ(pixel, kDashRowColor) << i;
                    }
                }
                // Row 0 holds progress marks only (drawing 5 fades them with the rest).
                for (int x = 0; x < side && drawing != 5; ++x) {
                    ASSERT_TRUE(g_pixels[x] == 0 || g_pixels[x] == kProgressMark) << x;
                }
                if (exponent > 0 && drawing == 3) {
                    EXPECT_GT(lit, 0);
                }
                if (exponent < 0) {
                    EXPECT_EQ(lit, 0);
                }
            }
        }
    }
}

TEST_F(OrbitTracksTest, FramesAllocateNothingOnceTheirMemoryIsReserved) {
    const int side = 40;
    m_dialog.ResizePicture(side, side);
    ReleaseOrbitTrackMemory();
    ASSERT_EQ(ReserveOrbitTrackMemory(side), 0);
    const std::size_t reserved = OrbitTrackMemoryBytes();
    EXPECT_GT(reserved, 0u);
    // Every drawing with its options off and on (the finest grid, the longest
    // orbits, the most sub-steps) at a real and a whole exponent, and below
    // 2, where drawing 3 follows its orbits twice as far.
    for (const std::uint32_t drawing : {3u, 4u, 5u}) {
        for (const std::uint32_t options : {0u, 15u}) {
            for (const double exponent : {1.5, 2.5, 3.0}) {
                Select(drawing, exponent, options << 16);
                ASSERT_EQ(DrawFrame(), 0u);
                ASSERT_EQ(OrbitTrackMemoryBytes(), reserved)
                    << "drawing " << drawing << ", options " << options << ", p = " << exponent;
            }
        }
    }
}

// The fade of drawing 5 against the per-channel rule. Red and blue share one
// multiply, so every pair of them is tried (with green and the top byte
// varying alongside).
TEST(FadeTrackPixelTest, MatchesTheChannelRule) {
    for (std::uint32_t redBlue = 0; redBlue < 0x10000; ++redBlue) {
        const std::uint32_t red = redBlue >> 8;
        const std::uint32_t blue = redBlue & 0xFF;
        const std::uint32_t green = (red * 7 + blue) & 0xFF;
        const std::uint32_t pixel = ((redBlue & 0x3) << 24) | (red << 16) | (green << 8) | blue;
        const std::uint32_t expected =
            ((red * 3 / 4) << 16) | ((green * 5 / 6) << 8) | (blue * 3 / 4);
        ASSERT_EQ(FadeTrackPixel(pixel), expected) << pixel;
    }
    for (std::uint32_t green = 0; green < 0x100; ++green) {
        ASSERT_EQ(FadeTrackPixel(green << 8), (green * 5 / 6) << 8) << green;
    }
}

// The passes that visit only changed pixels show, at every presented row of
// several frames, exactly what the whole-picture passes show.
class TrackPassScopeTest : public OrbitTracksTest {
protected:
    void TearDown() override { g_trackPassScope = TrackPassScope::ChangedPixels; }

    // Fingerprints of every presented picture of `frames` frames of a run from
    // the restart background with the dialog's start exponent, and of the
    // picture left at the end.
    std::vector<std::uint64_t> Presentations(TrackPassScope scope, std::uint32_t drawing,
                                             int frames) {
        g_trackPassScope = scope;
        std::fill_n(g_pixels, Area(), SetBackgroundColor(static_cast<std::int32_t>(drawing)));
        return PresentedFrames(frames);
    }
};

TEST_F(TrackPassScopeTest, ChangedPixelPassesEqualWholePicturePasses) {
    struct Run {
        double start;
        std::int32_t number;  // frames per unit of exponent
    };
    // Whole exponents draw midpoints; the others step through real exponents.
    const Run runs[] = {{2.0, 1}, {-2.0, 1}, {1.5, 3}};
    const std::uint32_t optionSets[] = {0, MODE_OPT_B | MODE_OPT_C | MODE_OPT_RADIO, MODE_OPTIONS};
    m_dialog.ResizePicture(24, 24);
    for (const std::uint32_t drawing : {3u, 4u, 5u}) {
        for (const std::uint32_t options : optionSets) {
            for (const Run& run : runs) {
                SCOPED_TRACE(::testing::PrintToString(drawing) + " " +
                             ::testing::PrintToString(options) + " " +
                             ::testing::PrintToString(run.start) + "/" +
                             ::testing::PrintToString(run.number));
                Select(drawing, run.start, options);
                m_dialog.m_number = run.number;
                const auto reference = Presentations(TrackPassScope::WholePicture, drawing, 3);
                const auto changed = Presentations(TrackPassScope::ChangedPixels, drawing, 3);
                ASSERT_GT(reference.size(), 1u);
                ASSERT_EQ(changed.size(), reference.size());
                for (std::size_t i = 0; i < reference.size(); ++i) {
                    ASSERT_EQ(changed[i], reference[i]) << "presentation " << i;
                }
            }
        }
    }
}

}  // namespace
}  // namespace kelvo
