#pragma once

// Drawing 5 of the parquet view: the track network of drawings 3 and 4 in the
// grid of drawing 4, drawn with a soft, shaded brush whose free ends swing
// along random curved ways while they change. The whole picture is
// recomposed on every step over one of two animated backgrounds (soft_look.h):
// a shimmering noise with the normal colours, a warm noise with bubbles with
// the alternate ones. New tracks grow out of short segments lying just
// outside the middle of a cell side.
//
// Rules for callers:
// - Render thread only. SetUpTrackWorkMemory must have succeeded and the frame
//   buffer must hold dialog.m_width x dialog.m_width pixels (the picture is
//   square).
// - NextRandom() chooses the seed, the rewiring and the swing of each change (and,
//   with the alternate colours, the bubble seed); the render thread seeds it
//   before each start.
// - A start overwrites the track blocks, the shape area, the cell grid, the
//   cell geometry and the per-slot swing scales; call the step only after a
//   start for the current picture.
// - Pictures below kLargeCellSmallestSide are not drawn: the start returns 0
//   and steps change nothing.

#include <cstdint>

#include "core/dialog_state.h"
#include "parquet/large_cell_tracks.h"
#include "parquet/soft_look.h"

namespace kelvo {

// Module state of the drawing.
extern std::uint32_t g_softRules;    // rules word plus RULE_INSTANT
extern std::uint32_t g_softOptions;  // the option bits last applied
extern std::int32_t g_softLength;    // transition length from the number
extern std::int32_t g_softWidth;     // picture width the current frame was started with
// The movers' lists and counters.
extern RewiringState g_softRewiring;

// Length of the transitions of the first figure, which grows slowly.
inline constexpr std::int32_t kSoftFirstLength = 53;

// Option bits, rules and brush from the mode word.
void SetSoftOptions(std::uint32_t mode, int width);

// Recomposes the whole picture: the tracks of every cell, then the
// background colours (bubbles with the alternate colours, else the noise).
void DrawSoftFrame(DialogState& dialog);

// Sets the drawing up and draws the first picture (the empty grid over the
// background). Returns the grid count, 0 when nothing is drawn.
std::int32_t StartSoftParquet(DialogState& dialog);

// One step whatever n is: the first after a start seeds the loop (or lays
// out the preset figure) with slow transitions; later ones draw the picture
// of the current state and then rewire. n > 1 switches instant branching on
// or off. Returns 0.
std::int32_t StepSoftParquet(DialogState& dialog, std::int32_t n);

}  // namespace kelvo
