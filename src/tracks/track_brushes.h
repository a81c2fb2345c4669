#pragma once

// The brushes of the track drawings. A track is drawn by stamping a small
// intensity image at every point of its path (PATH_OUT of the track
// geometry) into an intensity map; every stamp keeps the larger of the old
// and the new value of a cell (max blending).
//
// Sections:
//   1. Disc brush (drawing 3): a fixed 9 by 9 disc, resampled at the
//      sub-pixel position, with a halo rule
//   2. Brush records in the track blocks (dashed and soft brushes)
//   3. Soft brush (drawing 5): one image resampled bilinearly
//   4. Dashed brush (drawing 4): four pre-shifted images whose odd values
//      pulse along the track with a running dash pattern
//
// Rules for callers:
// - Render thread only; nothing here allocates or checks sizes. Map cells are
//   32-bit signed intensities, cell (x, y) at y * stride + x from the map
//   origin the caller passes, and the map must have room around every path
//   point: the disc brush touches cells from 4 before to 5 after the point in
//   each direction, StampSoft from offset - 1 before (one more for negative
//   coordinates) to softSide - offset after, StampDashed from offset before
//   to dashedSide - offset - 1 after.
// - The dashed and soft brushes read their record from g_trackBlocks[0]
//   (the drawings build their records before they stamp).

#include <cstdint>

#include "raster/raster.h"

namespace kelvo {

// ---------------------------------------------------------------------------
// 1. Disc brush
// ---------------------------------------------------------------------------

inline constexpr int kDiscBrushSide = 9;

// Intensities of the disc, row-major (row r, column c).
extern const std::int32_t kDiscBrushIntensity[kDiscBrushSide][kDiscBrushSide];
// What a stamp does with each cell: -1 leave it, 0 blend the intensity, 1 set 255.
extern const std::int32_t kDiscBrushMask[kDiscBrushSide][kDiscBrushSide];

// Stamps the disc centred on (x, y): at an integral position the table's rows
// and columns 1-7 around the point, else the table shifted by the fractional
// position over an 8-wide (8-tall) block; then a faint halo just outside
// bright edge cells.
void StampDisc(Cell* map, int stride, double x, double y);

// StampDisc at every point of PATH_OUT.
void StampDiscPath(Cell* map, int stride);

// ---------------------------------------------------------------------------
// 2. Brush records
// ---------------------------------------------------------------------------

// The eight 32-bit header fields at the start of a track block; the image, a
// rowLength-wide intensity image whose row 0 and column 0 are a margin,
// follows right after them.
struct BrushRecord {
    std::int32_t header = 8;      // number of header fields
    std::int32_t columnStep = 1;  // distance in cells between image columns
    std::int32_t rowLength = 0;   // cells per image row
    std::int32_t dashedSide = 0;  // rows and columns StampDashed stamps
    std::int32_t offset = 0;      // the stamp starts this many cells left of and above the point
    std::int32_t softSide = 0;    // rows and columns StampSoft stamps
    std::int32_t unused = 0;
    std::int32_t imageRows = 0;   // rows of the image as built
};
inline constexpr int kBrushHeaderFields = 8;

BrushRecord ReadBrushRecord(const Cell* block);
void WriteBrushRecord(Cell* block, const BrushRecord& record);
// Image cell (row, column) of a block, by the block's own record.
Cell* BrushImageCell(Cell* block, int row, int column);

// ---------------------------------------------------------------------------
// 3. Soft brush
// ---------------------------------------------------------------------------

// Stamps the soft brush of block 0 at every point of PATH_OUT: for
// r, c < softSide the cell (ix - offset + 1 + c, iy - offset + 1 + r) takes the
// image resampled at the point's fractional position, where ix is x truncated
// (less 1 for negative x) and likewise iy.
void StampSoft(Cell* map, int stride);

// ---------------------------------------------------------------------------
// 4. Dashed brush
// ---------------------------------------------------------------------------

// A running dash pattern: `phase` counts path points (period 16); each set
// bit of `bits`, taken at a peak of the period, makes the phase skip a step.
struct DashPattern {
    std::int32_t bits = 0;
    std::int32_t phase = 0;
};

// Image cell (1, 1) of blocks 0-3, the four copies of the dashed brush
// shifted by half a pixel: variant 0 for a point whose fractional parts are
// both at most 0.5, 1 when only x's is larger, 2 when only y's is, 3 when both are.
inline constexpr int kDashVariants = 4;
extern const Cell* g_dashVariants[kDashVariants];
// Entry k for base shape k; entry 0 stays {0, 0}.
inline constexpr int kDashPatterns = 8;
extern DashPattern g_dashPatterns[kDashPatterns];

// Stamps the dashed brush at every point of PATH_OUT. Odd image values get
// the dash term (8 - t) * 16, t running 0, 1, ..., 8, ..., 1 over a period of
// 16 points; even values are stamped as they are. The phase starts at
// pattern.phase, or with `fromLength` at 16 - ((point count AND 31) / 2).
void StampDashed(Cell* map, int stride, const DashPattern& pattern, bool fromLength);

// Fills g_dashVariants from blocks 0-3 (with block 0's header) and
// g_dashPatterns from the point counts of the base shapes, so that each base
// shape's dashes spread evenly along it.
void SetupDashPatterns();

}  // namespace kelvo
