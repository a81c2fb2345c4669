#pragma once

// The contract between the render loop and the six parquet drawings. Each
// drawing supplies a start and a step operation and says how its steps are
// paced and how far one unit of fast-forward goes. A drawing that has not been
// built yet has an empty entry: a run of it shows the background only.

#include <cstdint>

#include "core/dialog_state.h"

namespace kelvo {

enum class StepPacing {
    // Next step due `intervals` frame intervals after the step call returned.
    FixedAfterStep,
    // Next step due as many frame intervals after the call as the step returned.
    ResultAfterStep,
    // Next step due `intervals` frame intervals after the step call began.
    FixedBeforeStep,
};

struct ParquetDrawing {
    // Sets the drawing up from scratch for the current picture and options and
    // leaves a complete first picture in g_pixels. The result is not used.
    std::int32_t (*start)(DialogState& dialog) = nullptr;
    // Advances by n steps (n = 0 right after a start) and leaves the complete
    // picture in g_pixels.
    std::int32_t (*step)(DialogState& dialog, std::int32_t n) = nullptr;
    StepPacing pacing = StepPacing::FixedAfterStep;
    std::int32_t intervals = 1;
    // Steps in one unit of fast-forward, asked right after a start.
    std::int32_t (*fastForwardUnit)() = nullptr;
};

inline constexpr int kParquetDrawingCount = 6;

// The table, indexed by the drawing index of the parquet view.
const ParquetDrawing& ParquetDrawingAt(int index);

// Tests put a drawing of their own in place of entry `index` (0 to 5); nullptr
// gives the entry back. The render loop asks for its drawing through this
// override. Call it only while the render thread is idle or does not exist;
// the drawing must stay alive until it is replaced.
void SetParquetDrawingForTesting(int index, const ParquetDrawing* drawing);

}  // namespace kelvo
