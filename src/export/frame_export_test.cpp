// The exporter's frames against the window's: the same run started on the
// real render thread, its presentations recorded and replayed into a picture
// (export_test_support.h), for every drawing of both views.

#include "export/frame_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/mode.h"
#include "export/export_test_support.h"

namespace kelvo {
namespace {

using export_test::Frame;

struct RunCase {
    const char* name;
    ExportView view;
    int drawingIndex;  // 0 to 5: the window's drawings 1 to 6
    int frames;
    int number;
    std::uint32_t options;
    double startExponent;
};

ExportSettings SettingsOf(const RunCase& run) {
    ExportSettings settings;
    settings.view = run.view;
    settings.drawingIndex = run.drawingIndex;
    settings.side = kSmallestExportSide;
    settings.frames = run.frames;
    settings.number = run.number;
    settings.options = run.options;
    settings.startExponent = run.startExponent;
    settings.seed = 7;
    return settings;
}

std::vector<Frame> ExportedFrames(const ExportSettings& settings) {
    std::vector<Frame> frames;
    const ExportEnd end = ExportFrames(settings, [&](const ShownFrame& frame) {
        EXPECT_EQ(frame.index, static_cast<int>(frames.size()));
        EXPECT_EQ(frame.side, settings.side);
        Frame rgb(frame.pixels, frame.pixels + static_cast<std::ptrdiff_t>(frame.side) * frame.side);
        for (std::uint32_t& pixel : rgb) pixel &= 0xFFFFFF;
        frames.push_back(std::move(rgb));
        return true;
    });
    EXPECT_EQ(end, ExportEnd::Finished);
    return frames;
}

// How many pixels of two frames differ, and where the first difference is.
std::string Difference(const Frame& exported, const Frame& shown, int side) {
    int count = 0;
    std::string first;
    for (std::size_t i = 0; i < exported.size(); ++i) {
        if (exported[i] == shown[i]) continue;
        if (count++ == 0) {
            first = " first at x " + std::to_string(i % static_cast<std::size_t>(side)) + ", line " +
                    std::to_string(i / static_cast<std::size_t>(side));
        }
    }
    return count == 0 ? "" : std::to_string(count) + " pixels differ," + first;
}

class ExportMatchesWindowTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(ExportMatchesWindowTest, EveryFrameIsTheWindowsPicture) {
    const ExportSettings settings = SettingsOf(GetParam());
    const std::vector<Frame> exported = ExportedFrames(settings);
    const std::vector<Frame> shown = export_test::WindowFramesFromRenderThread(settings);
    ASSERT_EQ(exported.size(), static_cast<std::size_t>(settings.frames));
    ASSERT_EQ(shown.size(), exported.size());
    for (std::size_t k = 0; k < exported.size(); ++k) {
        EXPECT_EQ(Difference(exported[k], shown[k], settings.side), "") << "frame " << k;
    }
    // A run that changes nothing would pass the comparison trivially.
    EXPECT_NE(exported.front(), exported.back());
}

INSTANTIATE_TEST_SUITE_P(
    BothViews, ExportMatchesWindowTest,
    ::testing::Values(
        RunCase{"SetPlainWhite", ExportView::Set, 0, 3, 1, 0, 1.0},
        RunCase{"SetPlainColoursRealExponent", ExportView::Set, 1, 3, 4, 0, 1.5},
        RunCase{"SetPlainEscapeFalling", ExportView::Set, 2, 3, -2, 0, 2.0},
        RunCase{"SetTracksRealTracks", ExportView::Set, 3, 3, 1, MODE_OPT_RADIO, 2.0},
        RunCase{"SetTracksDashDepth", ExportView::Set, 4, 3, 1, MODE_OPT_B, 1.0},
        RunCase{"SetTracksSoftInterpolations", ExportView::Set, 5, 3, 2, MODE_OPT_C, 2.0},
        RunCase{"ParquetDiscs", ExportView::Parquet, 0, 4, 100, 0, 0.0},
        RunCase{"ParquetTubesAlternate", ExportView::Parquet, 1, 4, 100, MODE_OPT_RADIO, 0.0},
        RunCase{"ParquetFade", ExportView::Parquet, 2, 4, 100, 0, 0.0},
        RunCase{"ParquetLoopsFly", ExportView::Parquet, 3, 4, 3, MODE_OPT_A, 0.0},
        RunCase{"ParquetDashed", ExportView::Parquet, 4, 4, 2, 0, 0.0},
        RunCase{"ParquetSoftAlternateLinear", ExportView::Parquet, 5, 4, 25,
                MODE_OPT_RADIO | MODE_OPT_B, 0.0}),
    [](const ::testing::TestParamInfo<RunCase>& run) { return std::string(run.param.name); });

TEST(ExportFramesTest, ASinkThatRefusesEndsTheExportAtThatFrame) {
    for (const ExportView view : {ExportView::Set, ExportView::Parquet}) {
        ExportSettings settings;
        settings.view = view;
        settings.side = kSmallestExportSide;
        settings.frames = 5;
        settings.number = view == ExportView::Set ? 1 : 100;
        int calls = 0;
        const ExportEnd end = ExportFrames(settings, [&](const ShownFrame&) { return ++calls < 2; });
        EXPECT_EQ(end, ExportEnd::StoppedBySink);
        EXPECT_EQ(calls, 2);
    }
}

// The set's extent in a frame of the set view's drawing 1: the columns and
// rows that hold a black (inside) pixel, as fractions of the side.
struct SetExtent {
    double left = 1, right = 0, top = 1, bottom = 0;
};

SetExtent ExtentOfTheSet(const Frame& frame, int side) {
    int left = side, right = -1, top = side, bottom = -1;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            if (frame[static_cast<std::size_t>(y) * side + x] != 0) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    const double d = side;
    return {left / d, (right + 1) / d, top / d, (bottom + 1) / d};
}

TEST(ExportPlaneTest, TheFittedPlaneFillsALargePictureAsTheWindowsLargestIsFilled) {
    ExportSettings settings;
    settings.view = ExportView::Set;
    settings.drawingIndex = 0;
    settings.frames = 1;
    settings.startExponent = 2.0;  // the classic set
    settings.side = MAX_PICTURE;
    const Frame window = ExportedFrames(settings).at(0);
    settings.side = kLargestExportSide;
    settings.plane = SetPlane::Fitted;
    const Frame fitted = ExportedFrames(settings).at(0);

    const SetExtent small = ExtentOfTheSet(window, MAX_PICTURE);
    const SetExtent large = ExtentOfTheSet(fitted, kLargestExportSide);
    // The same part of the picture, to within a few pixels of the small one
    // (the finer grid meets the set's thin tips elsewhere).
    constexpr double kPixel = 5.0 / MAX_PICTURE;
    EXPECT_NEAR(large.left, small.left, kPixel);
    EXPECT_NEAR(large.right, small.right, kPixel);
    EXPECT_NEAR(large.top, small.top, kPixel);
    EXPECT_NEAR(large.bottom, small.bottom, kPixel);
    // The window's widening plane would leave the set an eighth of the picture wide.
    EXPECT_GT(large.right - large.left, 0.35);
}

TEST(ExportPlaneTest, AtTheWindowsLargestPictureBothPlanesAreTheWindows) {
    ExportSettings settings;
    settings.view = ExportView::Set;
    settings.drawingIndex = 2;
    settings.frames = 2;
    settings.number = 3;
    settings.side = MAX_PICTURE;
    const std::vector<Frame> window = ExportedFrames(settings);
    settings.plane = SetPlane::Fitted;
    EXPECT_EQ(ExportedFrames(settings), window);
}

}  // namespace
}  // namespace kelvo
