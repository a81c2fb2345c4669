#pragma once

// Drawing a cell of the track network: for each track slot, advance its
// animation by one frame (AdvanceSlot builds the frame's path in PATH_OUT)
// and stamp the path with the drawing's brush into an intensity map.
//
// Rules for callers:
// - Render thread only. map and stride address the cell's top-left pixel in
//   an intensity map with room for the brush around every path point
//   (track_brushes.h).
// - The track shapes are built for the current cell size; the dashed and soft
//   brushes' records (and, for the dashed brush, SetupDashPatterns) are in
//   place.
// - Every operation returns a 4-bit mask (bit i for slot i) and returns 0 at
//   once, drawing nothing and advancing nothing, for a cell with CELL_EMPTY or
//   CELL_CORNER. The slots are walked in order 0 to 3, one path at a time.
// - The busy operations end a cell's busy state: a frame in which none of its
//   slots is in a transition clears CELL_BUSY.

#include "raster/raster.h"
#include "tracks/track_network.h"

namespace kelvo {

// Drawing 3: every used slot, stamped with the disc brush. Bit i is set when
// slot i drew a transition frame.
int DrawCellTracks(TrackCell& cell, Cell* map, int stride);

// Drawing 4, busy cells: the slots in a transition, stamped with the dashed
// brush and pattern entry 0; the phase follows the path length for a track
// that grows, pulses or moves its start. Bit i is set when slot i drew a
// transition frame.
int DrawBusyCellDashed(TrackCell& cell, Cell* map, int stride);

// Drawing 4, the resting slots: their resting paths with the dashed brush and
// the dash pattern of their shape. Bit i is set for every slot drawn;
// CELL_BUSY is left as it is.
int DrawRestingCellDashed(TrackCell& cell, Cell* map, int stride);

// Drawing 5, busy cells: the slots in a transition, each with its own swing
// scale (g_slotSwingScale[cellIndex * 4 + i] becomes the active table's
// scale, and the last one drawn stays there), stamped with the soft brush.
// Rule: 0 <= cellIndex < kSlotSwingScales / 4.
int DrawBusyCellSoft(TrackCell& cell, Cell* map, int stride, int cellIndex);

// Drawing 5, the resting slots, stamped with the soft brush. Bit i is set for
// every slot drawn; CELL_BUSY is left as it is.
int DrawRestingCellSoft(TrackCell& cell, Cell* map, int stride);

}  // namespace kelvo
