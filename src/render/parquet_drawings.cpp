#include "render/drawing_table.h"

namespace kelvo {

namespace {

// Entries are added here as the drawings are built.
const ParquetDrawing kParquetDrawings[kParquetDrawingCount] = {};

}  // namespace

const ParquetDrawing& ParquetDrawingAt(int index) {
    static const ParquetDrawing kEmpty{};
    if (index < 0 || index >= kParquetDrawingCount) return kEmpty;
    return kParquetDrawings[index];
}

}  // namespace kelvo
