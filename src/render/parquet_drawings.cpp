#include "render/drawing_table.h"

#include "parquet/disc_parquet.h"

namespace kelvo {

namespace {

// One fast-forward unit of the quarter-disc drawing is one cell change.
std::int32_t DiscFastForwardUnit() { return 1; }

// Entries are added here as the drawings are built.
const ParquetDrawing kParquetDrawings[kParquetDrawingCount] = {
    // 0: quarter-disc tiles, next step eight frame intervals after a step.
    {StartDiscParquet, StepDiscParquet, StepPacing::FixedAfterStep, 8, DiscFastForwardUnit},
};

}  // namespace

const ParquetDrawing& ParquetDrawingAt(int index) {
    static const ParquetDrawing kEmpty{};
    if (index < 0 || index >= kParquetDrawingCount) return kEmpty;
    return kParquetDrawings[index];
}

}  // namespace kelvo
