#pragma once

// Drawing 4 of the parquet view: a few large cells whose tracks are drawn
// with a broad, soft brush whose inner part pulses in dashes along each
// track, over a background of coloured concentric ring bands. The network
// starts with one loop (or, with the alternate colours, with a figure of
// eight arcs around the picture's centre) and is rewired step by step; the
// whole picture is recomposed on every step: the tracks are stamped into the
// frame buffer as intensities, then every pixel is turned into a colour.
//
// Rules for callers:
// - Render thread only. SetUpTrackWorkMemory must have succeeded and the frame
//   buffer must hold dialog.m_width x dialog.m_width pixels (the picture is
//   square).
// - NextRandom() chooses the seed and the rewiring; the render thread seeds it
//   before each start.
// - A start overwrites the track blocks, the shape area, the cell grid and the
//   cell geometry; call the step only after a start for the current picture.
// - Pictures below kLargeCellSmallestSide are not drawn: the start returns 0
//   and steps change nothing.

#include <cstdint>

#include "core/dialog_state.h"
#include "raster/raster.h"
#include "parquet/dash_look.h"
#include "parquet/large_cell_tracks.h"

namespace kelvo {

// Module state of the drawing.
extern std::uint32_t g_dashRules;    // rules word plus RULE_INSTANT
extern std::uint32_t g_dashOptions;  // the option bits last applied
extern std::int32_t g_dashLength;   // transition length from the number
extern std::int32_t g_flashFrames;  // frames left in which edges use the flash colours
extern std::int32_t g_dashWidth;    // picture width the current frame was started with
// The movers' lists and counters.
extern RewiringState g_dashRewiring;

// Option bits, rules and look from the mode word.
void SetDashOptions(std::uint32_t mode, int width);

// Recomposes the whole picture: the tracks of every cell, then the colours.
void DrawDashFrame(DialogState& dialog);

// Sets the drawing up and draws the first picture (the empty grid over the
// ring background). Returns the grid count, 0 when nothing is drawn.
std::int32_t StartDashParquet(DialogState& dialog);

// One step whatever n is: the first after a start seeds the loop (or lays
// out the preset figure); later ones draw the picture of the current state
// and then rewire. n > 1 switches instant branching on or off. Returns 0.
std::int32_t StepDashParquet(DialogState& dialog, std::int32_t n);

}  // namespace kelvo
