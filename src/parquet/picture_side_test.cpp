// The parquet drawings that paint their whole picture (the tube and fade tile
// drawings, the dashed and soft track drawings) at the picture sides below
// their grid and at every side the window allows: what the start and the
// first steps return and draw, and that nothing lands behind the picture.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "core/dialog_state.h"
#include "core/mode.h"
#include "core/picture_sides.h"
#include "core/random_sequence.h"
#include "parquet/dash_parquet.h"
#include "parquet/fade_parquet.h"
#include "parquet/soft_parquet.h"
#include "parquet/track_drawing_test_support.h"
#include "parquet/tube_parquet.h"
#include "tracks/track_memory.h"

namespace kelvo {
namespace {

// A step result the test does not check.
constexpr std::int32_t kAnyResult = INT32_MIN;

struct StepCall {
    std::int32_t frames;
    std::int32_t result = kAnyResult;
};

struct DrawingCase {
    const char* name;
    std::int32_t (*start)(DialogState&);
    std::int32_t (*step)(DialogState&, std::int32_t);
    // The frames of one fast-forward unit; nullptr: the drawing's unit lies
    // outside the parquet library.
    std::int32_t (*fastForwardUnit)();
    std::int32_t unit;
    // A drawing on the track network: its start returns its 4 x 4 grid,
    // every step paints the whole picture again, and it keeps to the track
    // library's regions of the work memory. A tile drawing returns its grid's
    // count, repaints only the cells that change and uses the rest of the
    // work memory as it likes.
    bool trackDrawing;
    int smallestSide;
    std::vector<int> sidesBelowTheGrid;
    std::vector<StepCall> stepsBelowTheGrid;
    // The steps after the start at a side from smallestSide on.
    std::vector<StepCall> (*stepsAtSide)(int side);
};

void PrintTo(const DrawingCase& drawing, std::ostream* out) { *out << drawing.name; }

// The pixels the below-the-grid checks watch.
constexpr int kWatchedPixels = 200 * 200;

// The track library's fixture: for a tile drawing the library's sentinels in
// the work memory are not checked, since the tile drawings own that memory.
class PictureSideTest : public TrackDrawingTest, public ::testing::WithParamInterface<DrawingCase> {
protected:
    void TearDown() override {
        if (GetParam().trackDrawing) TrackDrawingTest::TearDown();
    }

    void ExpectFastForwardUnit() const {
        if (GetParam().fastForwardUnit != nullptr) {
            EXPECT_EQ(GetParam().fastForwardUnit(), GetParam().unit);
        }
    }

    void Step(const StepCall& call) {
        const std::int32_t result = GetParam().step(dialog, call.frames);
        if (call.result != kAnyResult) {
            EXPECT_EQ(result, call.result) << "step of " << call.frames;
        }
    }
};

// Pictures too small for the grid: neither the start nor the steps draw anything.
TEST_P(PictureSideTest, SidesBelowTheGridDrawNothing) {
    const DrawingCase& drawing = GetParam();
    for (const int side : drawing.sidesBelowTheGrid) {
        SCOPED_TRACE(side);
        UseSide(side);
        std::fill_n(g_pixels, kWatchedPixels, kUndrawn);
        SeedRandom(1);
        EXPECT_EQ(drawing.start(dialog), 0);
        ExpectFastForwardUnit();
        for (const StepCall& call : drawing.stepsBelowTheGrid) Step(call);
        ASSERT_EQ(std::count(g_pixels, g_pixels + kWatchedPixels, kUndrawn), kWatchedPixels);
    }
}

// Every side up to MAX_PICTURE, with and without the alternate colours and
// with numbers of several lengths: the start and the first steps draw every
// pixel of the picture and none behind it.
TEST_P(PictureSideTest, EverySideDrawsTheWholePictureAndNothingBehindIt) {
    const DrawingCase& drawing = GetParam();
    for (int side = drawing.smallestSide; side <= MAX_PICTURE; ++side) {
        SCOPED_TRACE(side);
        UseSide(side);
        MarkPicture();
        dialog.m_mode = side % 3 == 0 ? MODE_OPT_RADIO : 0;
        dialog.m_number = side % 2 == 0 ? -1 : 3;
        SeedRandom(static_cast<unsigned>(side));
        const std::int32_t count = drawing.start(dialog);
        if (drawing.trackDrawing) {
            ASSERT_EQ(count, 4);
        } else {
            ASSERT_GE(count, 4);
        }
        ExpectFastForwardUnit();
        ASSERT_EQ(FirstUndrawnPixel(), -1);
        const std::vector<StepCall> steps = drawing.stepsAtSide(side);
        for (std::size_t k = 0; k < steps.size(); ++k) {
            // A track drawing's step paints the whole picture again.
            if (drawing.trackDrawing && k > 0) MarkPicture();
            Step(steps[k]);
        }
        ASSERT_EQ(FirstUndrawnPixel(), -1);
        ASSERT_EQ(FirstChangedGuard(), -1);
    }
}

// Fade: a step of 40 frames runs through a whole change of 33. Tubes: a step
// of 12 frames is one whole turn. Tracks: the first step only seeds, then
// every fifth side fast-forwards far.
const DrawingCase kDrawings[] = {
    {.name = "Fade",
     .start = StartFadeParquet,
     .step = StepFadeParquet,
     .fastForwardUnit = nullptr,
     .unit = 0,
     .trackDrawing = false,
     .smallestSide = kFadeSmallestSide,
     .sidesBelowTheGrid = {0, 1, 97, 133},
     .stepsBelowTheGrid = {{33, 1}},
     .stepsAtSide =
         [](int) {
             return std::vector<StepCall>{{0}, {1}, {40, 1}};
         }},
    {.name = "Tubes",
     .start = StartTubeParquet,
     .step = StepTubeParquet,
     .fastForwardUnit = TubeFastForwardUnit,
     .unit = 12,
     .trackDrawing = false,
     .smallestSide = kTubeSmallestSide,
     .sidesBelowTheGrid = {0, 1, 20, 133},
     .stepsBelowTheGrid = {{12, 1}},
     .stepsAtSide =
         [](int) {
             return std::vector<StepCall>{{0}, {1}, {12, 1}};
         }},
    {.name = "DashedTracks",
     .start = StartDashParquet,
     .step = StepDashParquet,
     .fastForwardUnit = TrackFastForwardUnit,
     .unit = 10,
     .trackDrawing = true,
     .smallestSide = kSmallestPictureSide,
     .sidesBelowTheGrid = {0, 1, 17, 89},
     .stepsBelowTheGrid = {{0, 0}, {1990, 0}},
     .stepsAtSide =
         [](int side) {
             return std::vector<StepCall>{{0}, {side % 5 == 0 ? 1990 : 1}};
         }},
    {.name = "SoftTracks",
     .start = StartSoftParquet,
     .step = StepSoftParquet,
     .fastForwardUnit = TrackFastForwardUnit,
     .unit = 10,
     .trackDrawing = true,
     .smallestSide = kSmallestPictureSide,
     .sidesBelowTheGrid = {0, 17, 89},
     .stepsBelowTheGrid = {{0, 0}, {1, 0}},
     .stepsAtSide =
         [](int side) {
             return std::vector<StepCall>{{0}, {side % 5 == 0 ? 1990 : 1}};
         }},
};

INSTANTIATE_TEST_SUITE_P(WholePictureDrawings, PictureSideTest, ::testing::ValuesIn(kDrawings),
                         [](const ::testing::TestParamInfo<DrawingCase>& drawing) {
                             return std::string(drawing.param.name);
                         });

}  // namespace
}  // namespace kelvo
