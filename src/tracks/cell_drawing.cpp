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

// The busy walk shared by the three drawings: every slot that `wanted` admits
// is advanced by one frame (after `prepare` has set up anything the path
// depends on) and its path stamped; bit i is set when slot i drew a
// transition frame.
template <typename Wanted, typename Prepare, typename Stamp>
int DrawTransitionFrames(TrackCell& cell, Wanted wanted, Prepare prepare, Stamp stamp) {
    if (Undrawn(cell)) return 0;
    int mask = 0;
    for (int i = 0; i < kSlotsPerCell; ++i) {
        TrackSlot& slot = cell.slots[i];
        if (!wanted(slot)) continue;
        prepare(i);
        const int frame = AdvanceSlot(slot);
        if (frame < 0) continue;
        stamp(slot);
        if (frame > 0) mask |= 1 << i;
    }
    return EndBusyWhenIdle(cell, mask);
}

// The resting walk: every used slot outside a transition is advanced (which
// lays its resting path down) and stamped; bit i is set for every slot drawn.
template <typename Stamp>
int DrawRestingSlots(TrackCell& cell, Stamp stamp) {
    if (Undrawn(cell)) return 0;
    int mask = 0;
    for (int i = 0; i < kSlotsPerCell; ++i) {
        TrackSlot& slot = cell.slots[i];
        if (!Used(slot) || InTransition(slot)) continue;
        AdvanceSlot(slot);
        stamp(slot);
        mask |= 1 << i;
    }
    return mask;
}

void NothingToPrepare(int) {}

}  // namespace

int DrawCellTracks(TrackCell& cell, Cell* map, int stride) {
    return DrawTransitionFrames(
        cell, [](const TrackSlot&) { return true; }, NothingToPrepare,
        [&](const TrackSlot&) { StampDiscPath(map, stride); });
}

int DrawBusyCellDashed(TrackCell& cell, Cell* map, int stride) {
    return DrawTransitionFrames(cell, InTransition, NothingToPrepare, [&](const TrackSlot& slot) {
        // Growing, pulsing and flying tracks change their length from frame
        // to frame; their dashes follow the length so that they do not jump.
        const bool fromLength = slot.previousShape == kPulseShape ||
                                slot.previousShape == kGrowShape || slot.pendingStart != kNoPort;
        StampDashed(map, stride, g_dashPatterns[0], fromLength);
    });
}

int DrawRestingCellDashed(TrackCell& cell, Cell* map, int stride) {
    return DrawRestingSlots(cell, [&](const TrackSlot& slot) {
        StampDashed(map, stride, g_dashPatterns[slot.shape & 7], false);
    });
}

int DrawBusyCellSoft(TrackCell& cell, Cell* map, int stride, int cellIndex) {
    return DrawTransitionFrames(
        cell, InTransition,
        [&](int i) { SetSwingScale(g_slotSwingScale[cellIndex * kSlotsPerCell + i]); },
        [&](const TrackSlot&) { StampSoft(map, stride); });
}

int DrawRestingCellSoft(TrackCell& cell, Cell* map, int stride) {
    return DrawRestingSlots(cell, [&](const TrackSlot&) { StampSoft(map, stride); });
}

}  // namespace kelvo
