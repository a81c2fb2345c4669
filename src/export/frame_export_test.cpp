// The exporter's frames against the window's: the same run started on the
// real render thread, its presentations recorded and replayed into a picture
// (export_test_support.h), for every drawing of both views.

#include "export/frame_export.h"

#include <gtest/gtest.h>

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
    export_test::ForgetSoftTrackHistory();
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

}  // namespace
}  // namespace kelvo
