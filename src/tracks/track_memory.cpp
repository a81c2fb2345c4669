#include "tracks/track_memory.h"

#include <new>

#include "raster/raster.h"
#include "raster/work_memory.h"
#include "tracks/track_geometry.h"
#include "tracks/track_network.h"

namespace kelvo {

double* g_shapeArea = nullptr;
double* g_shapeCursor = nullptr;
TrackCell* g_cellCursor = nullptr;
std::int32_t g_stepIndex = 0;

std::int32_t TrackFastForwardUnit() { return 10; }

namespace {

static_assert(sizeof(double) == 2 * sizeof(Cell), "a list word spans two cells");

void ForgetShapeLists() {
    for (PointList& list : g_trackShapes) list = PointList();
}

}  // namespace

int ShapeAreaWords() {
    if (g_tileArea == nullptr) return 0;
    return g_tileAreaCells / 2;
}

int SetUpTrackWorkMemory(int largestSide) {
    if (SetUpParquetWorkMemory(largestSide) != 0) return 1;
    // The tile area starts on an 8-byte boundary, so it holds 64-bit floats.
    // The lists' words begin their life here; the tile drawings reuse the same
    // storage as cells between two starts of a track drawing.
    g_shapeArea = ::new (static_cast<void*>(g_tileArea)) double[ShapeAreaWords()];
    g_shapeCursor = g_shapeArea;
    ForgetShapeLists();
    g_cellCursor = &g_cells[0];
    return 0;
}

void ReleaseTrackWorkMemory() {
    g_shapeArea = nullptr;
    g_shapeCursor = nullptr;
    g_cellCursor = nullptr;
    ForgetShapeLists();
    ReleaseParquetWorkMemory();
}

}  // namespace kelvo
