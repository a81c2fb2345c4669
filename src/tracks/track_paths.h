#pragma once

// The two path builders of a track: they blend two shapes of the shape table
// (track_geometry.h) and turn the blend into a path of unit steps in
// PATH_OUT, which the brushes stamp one point at a time. Also the swing
// vectors that bend a blended track while its free end moves.
//
// Rules for callers:
// - Render thread only; BuildTrackShapes must have run for the current cell size.
// - Every build overwrites PATH_OUT (and MorphTrack the slots MORPH_INPUT_A and
//   MORPH_INPUT_B): stamp a path before building the next one.
// - total is at least 1.
//
// The paths: consecutive points differ by exactly 1 in the leading coordinate
// and by at most 1 in the other one, except right after a change of
// direction, where the new leading coordinate first snaps onto the pixel
// grid. At their ends the two builders differ: MorphTrack appends the blend's
// last point as it is (a last step of less than two pixels), SwingTrack fills
// the gap with unit steps along its longer axis (the other axis may move by
// less than two pixels per step). No path holds the same point twice in a row.

#include <cstdint>

namespace kelvo {

// A 32-bit word: bits 0-14 the x magnitude, bit 15 the x sign (set =
// negative), bits 16-30 the y magnitude, bit 31 the y sign.
using SwingVector = std::uint32_t;

inline constexpr SwingVector kSwingMagnitudeMask = 0x7FFF;
inline constexpr SwingVector kSwingXNegative = 0x8000;
inline constexpr SwingVector kSwingYNegative = 0x80000000;

// Packs signed components (magnitudes below 32,768).
constexpr SwingVector MakeSwingVector(int x, int y) {
    const SwingVector xWord = static_cast<SwingVector>(x < 0 ? -x : x) & kSwingMagnitudeMask;
    const SwingVector yWord = static_cast<SwingVector>(y < 0 ? -y : y) & kSwingMagnitudeMask;
    return xWord | (x < 0 ? kSwingXNegative : 0) | yWord << 16 | (y < 0 ? kSwingYNegative : 0);
}
constexpr int SwingMagnitudeX(SwingVector word) { return static_cast<int>(word & kSwingMagnitudeMask); }
constexpr int SwingMagnitudeY(SwingVector word) {
    return static_cast<int>(word >> 16 & kSwingMagnitudeMask);
}
constexpr int SwingX(SwingVector word) {
    return (word & kSwingXNegative) != 0 ? -SwingMagnitudeX(word) : SwingMagnitudeX(word);
}
constexpr int SwingY(SwingVector word) {
    return (word & kSwingYNegative) != 0 ? -SwingMagnitudeY(word) : SwingMagnitudeY(word);
}

// A swing table: entry [new + 8 * old] bends a blend from base shape old to
// base shape new; entry [0], which no blend uses, is the swing scale.
inline constexpr int kSwingTableEntries = 64;

// The two tables; they are writable (drawing 5 rewrites its scale).
extern SwingVector g_loopSwingTable[kSwingTableEntries];  // drawings 3 and 4
extern SwingVector g_softSwingTable[kSwingTableEntries];  // drawing 5
// The active table, one of the two.
extern SwingVector* g_swingTable;

enum class SwingTableChoice { LoopAndDash, Soft };
void SetSwingTable(SwingTableChoice choice);
// Writes the active table's swing scale (entry [0]).
void SetSwingScale(SwingVector word);

// Drawing 5's per-slot swing scales, entry cell index * 4 + slot number; it
// covers drawing 5's whole grid of 4 by 4 cells.
inline constexpr int kSlotSwingScales = 64;
extern SwingVector g_slotSwingScale[kSlotSwingScales];
// Rule: 0 <= cell * 4 + slot < kSlotSwingScales.
void SetSlotSwingScale(int cell, int slot, SwingVector word);

// The swing vector SwingTrack applies to a blend from shapeOld to shapeNew in
// the active table: 0 unless both are base shapes 0-7; with a nonzero scale
// the magnitudes are multiplied by the scale's and the scale's signs are taken.
struct SwingOffset {
    double x = 0.0;
    double y = 0.0;
};
SwingOffset ActiveSwing(int shapeNew, int shapeOld);

// Builds PATH_OUT from the blend (1 - t) A + t B, t = step / total, where A is
// the list of slot shapeA placed at portA (copied unchanged when portA is -1)
// and B likewise; MORPH_INPUT_A and MORPH_INPUT_B hold the two placed lists.
// The path starts at the blend's first point snapped onto the pixel grid
// along its first direction and ends on the blend's last point.
void MorphTrack(int shapeA, int shapeB, int portA, int portB, int step, int total);

// Builds PATH_OUT from the blend (1 - t) New + t Old of two base shapes, t =
// step / total, bent by the swing vector in proportion to t (1 - t) and to the
// square of the distance along the track, and places it at port. A gap left
// at the end is filled with unit steps.
void SwingTrack(int shapeNew, int shapeOld, int port, int step, int total);

}  // namespace kelvo
