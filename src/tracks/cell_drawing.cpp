#include "tracks/cell_drawing.h"

#include "tracks/track_brushes.h"
#include "tracks/track_paths.h"

namespace kelvo {

namespace {

bool Undrawn(const TrackCell& cell) { return (cell.flags & (CELL_EMPTY | CELL_CORNER)) != 0; }

bool InTransition(const TrackSlot& slot) { return slot.counter >= 0; }
bool Used(const TrackSlot& slot) { return slot.shape != kFreeShape; }

// A frame that finds no slot of the cell animating ends its busy state.
int EndBusyWhenIdle(TrackCell& cell, int mask) {
    if (mask == 0) cell.flags &= ~CELL_BUSY;
    return mask;
}

}  // namespace

int DrawCellTracks(TrackCell& cell, Cell* map, int stride) {
    if (Undrawn(cell)) return 0;
    int mask = 0;
    for (int i = 0; i < kSlotsPerCell; ++i) {
        const int frame = AdvanceSlot(cell.slots[i]);
        if (frame < 0) continue;
        StampDiscPath(map, stride);
        if (frame > 0) mask |= 1 << i;
    }
    return EndBusyWhenIdle(cell, mask);
}

int DrawBusyCellDashed(TrackCell& cell, Cell* map, int stride) {
    if (Undrawn(cell)) return 0;
    int mask = 0;
    for (int i = 0; i < kSlotsPerCell; ++i) {
        TrackSlot& slot = cell.slots[i];
        if (!InTransition(slot)) continue;
        const int frame = AdvanceSlot(slot);
        if (frame < 0) continue;
        // Growing, pulsing and flying tracks change their length from frame
        // to frame; their dashes follow the length so that they do not jump.
        const bool fromLength = slot.previousShape == kPulseShape ||
                                slot.previousShape == kGrowShape || slot.pendingStart != kNoPort;
        StampDashed(map, stride, g_dashPatterns[0], fromLength);
        if (frame > 0) mask |= 1 << i;
    }
    return EndBusyWhenIdle(cell, mask);
}

int DrawRestingCellDashed(TrackCell& cell, Cell* map, int stride) {
    if (Undrawn(cell)) return 0;
    int mask = 0;
    for (int i = 0; i < kSlotsPerCell; ++i) {
        TrackSlot& slot = cell.slots[i];
        if (!Used(slot) || InTransition(slot)) continue;
        AdvanceSlot(slot);
        StampDashed(map, stride, g_dashPatterns[slot.shape & 7], false);
        mask |= 1 << i;
    }
    return mask;
}

int DrawBusyCellSoft(TrackCell& cell, Cell* map, int stride, int cellIndex) {
    if (Undrawn(cell)) return 0;
    int mask = 0;
    for (int i = 0; i < kSlotsPerCell; ++i) {
        TrackSlot& slot = cell.slots[i];
        if (!InTransition(slot)) continue;
        SetSwingScale(g_slotSwingScale[cellIndex * kSlotsPerCell + i]);
        const int frame = AdvanceSlot(slot);
        if (frame < 0) continue;
        StampSoft(map, stride);
        if (frame > 0) mask |= 1 << i;
    }
    return EndBusyWhenIdle(cell, mask);
}

int DrawRestingCellSoft(TrackCell& cell, Cell* map, int stride) {
    if (Undrawn(cell)) return 0;
    int mask = 0;
    for (int i = 0; i < kSlotsPerCell; ++i) {
        TrackSlot& slot = cell.slots[i];
        if (!Used(slot) || InTransition(slot)) continue;
        AdvanceSlot(slot);
        StampSoft(map, stride);
        mask |= 1 << i;
    }
    return mask;
}

}  // namespace kelvo
