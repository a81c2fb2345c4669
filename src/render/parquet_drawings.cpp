#include "render/drawing_table.h"

#include "parquet/disc_parquet.h"
#include "parquet/fade_parquet.h"
#include "parquet/tube_parquet.h"
#include "parquet/dash_parquet.h"
#include "parquet/loop_parquet.h"
#include "parquet/soft_parquet.h"
#include "tracks/track_memory.h"

namespace kelvo {

namespace {

// One fast-forward unit of the quarter-disc drawing is one cell change.
std::int32_t DiscFastForwardUnit() { return 1; }

// One fast-forward unit of the crossfading drawing is ten frames.
std::int32_t FadeFastForwardUnit() { return 10; }

// Entries are added here as the drawings are built.
const ParquetDrawing kParquetDrawings[kParquetDrawingCount] = {
    // 0: quarter-disc tiles, next step eight frame intervals after a step.
    {StartDiscParquet, StepDiscParquet, StepPacing::FixedAfterStep, 8, DiscFastForwardUnit},
    // 1: turning tube tiles, next step as many frame intervals after a step as
    // it returned; one unit of fast-forward is one whole turn.
    {StartTubeParquet, StepTubeParquet, StepPacing::ResultAfterStep, 1, TubeFastForwardUnit},
    // 2: crossfading tube tiles, paced by the step's result (always 1).
    {StartFadeParquet, StepFadeParquet, StepPacing::ResultAfterStep, 1, FadeFastForwardUnit},
    // 3: growing loops, next step one frame interval after the previous step
    // began; a fast-forward only switches the instant rule.
    {StartLoopParquet, StepLoopParquet, StepPacing::FixedBeforeStep, 1, TrackFastForwardUnit},
    // 4: dashed tracks, next step two frame intervals after the step began.
    {StartDashParquet, StepDashParquet, StepPacing::FixedBeforeStep, 2, TrackFastForwardUnit},
    // 5: soft tracks, paced like drawing 4.
    {StartSoftParquet, StepSoftParquet, StepPacing::FixedBeforeStep, 2, TrackFastForwardUnit},
};

}  // namespace

const ParquetDrawing& ParquetDrawingAt(int index) {
    static const ParquetDrawing kEmpty{};
    if (index < 0 || index >= kParquetDrawingCount) return kEmpty;
    return kParquetDrawings[index];
}

}  // namespace kelvo
