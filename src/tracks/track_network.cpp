/*
 * Keeps the grid of track cells and the animation of their track slots. A change is first recorded
 * in a slot's pending fields. BeginTransition commits it and starts a countdown of
 * g_transitionLength frames, and AdvanceSlot draws one frame per call until the countdown runs
 * out. Cell methods find and select slots by port and set `current`, which later calls such as
 * SetPendingEnd, OccupySlot and Neighbour read. The rewiring operations record pending ends on
 * this cell and on neighbours found in g_cells by column and row. They write every changed cell to
 * `out` and start the transitions on them. Within one rewiring, CELL_PULSED and CELL_BUSY mark the
 * neighbours already touched, and BeginCellTransitions clears both at its end.
 */
#include "tracks/track_network.h"

#include "tracks/track_geometry.h"
#include "tracks/track_paths.h"

// Sections: state, slots, slot searches, slot changes, neighbours and rules,
// neighbour adjustments, rewiring operations, grid.

namespace kelvo {

// --- State -------------------------------------------------------------------

TrackCell g_cells[kTrackCellCapacity] = {};
// Read by every BeginTransition call. It starts at zero, so it must be set before any transition
// begins.
std::int32_t g_transitionLength = 0;

namespace {

// Flags of a neighbour that a reroute must leave alone.
constexpr std::uint32_t kUnfitNeighbour = CELL_BUSY | CELL_EMPTY | CELL_OPEN | CELL_CORNER;
// Rules under which the turn checks apply.
constexpr std::uint32_t kTurnRules = RULE_NO_STRAIGHT | RULE_ONE_WIDE;

// Relation values, compared with the results of PortRelation in the rule checks and the U-turn
// tests.
constexpr int kStraightAcross = 5;
constexpr int kWideArc = 3;
constexpr int kUTurn = 1;

// Index offsets, in a grid of `count` columns, of the cells across sides
// 0 to 3; the column and row steps for the bounds check.
struct SideStep {
    int column;
    int row;
};
// Indexed by SideOfPort. On side 1 of the cell at column 2, row 3 the step is {1, 0}, which gives
// column 3, row 3, at index 3 * count + 3.
constexpr SideStep kSideSteps[kSideCount] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};

// The relation of the shape a slot will have after its pending change (its
// present shape when nothing is pending).
int ShapeAfterPendingChange(const TrackSlot& slot) {
    // Lets the U-turn tests see a change that has been recorded but not yet started.
    return slot.pendingEnd == kNoPort ? slot.shape : PortRelation(slot.start, slot.pendingEnd);
}

// A port counts as used when it is either end of the track.
bool UsesPort(const TrackSlot& slot, int port) { return slot.start == port || slot.end == port; }

}  // namespace

// --- Slots -------------------------------------------------------------------

void SetSlot(TrackSlot& slot, int a, int b) {
    slot.start = a;
    slot.end = b;
    slot.pendingEnd = kNoPort;
    slot.pendingStart = kNoPort;
    slot.shape = PortRelation(a, b);
    // With previousShape equal to shape, a later transition that has nothing to blend starts from
    // the present shape.
    slot.previousShape = slot.shape;
}

int BeginTransition(TrackSlot& slot) {
    // With nothing pending, any running animation is cut short: the counter drops to kAtRest.
    if (slot.pendingEnd == kNoPort) {
        slot.pendingStart = kNoPort;
        slot.counter = kAtRest;
        return 0;
    }
    // A grow or a pulse keeps its kind; any other change blends from the
    // shape the track has now.
    if (slot.previousShape != kGrowShape && slot.previousShape != kPulseShape) {
        // Otherwise the source of the blend is taken from the ports as they are now, before the
        // end moves.
        slot.previousShape = PortRelation(slot.start, slot.end);
    }
    slot.end = slot.pendingEnd;
    if (slot.pendingStart != kNoPort) {
        // The start moves too; the old start stays as the blend's source.
        const int oldStart = slot.start;
        slot.start = slot.pendingStart;
        // The two values are swapped, so during the transition pendingStart holds the old start;
        // AdvanceSlot reads it as the second port of the morph.
        slot.pendingStart = oldStart;
    }
    slot.shape = PortRelation(slot.start, slot.end);
    slot.counter = g_transitionLength;
    // The counter counts down from length, and the frame code weighs the blend by the ratio of the
    // two.
    slot.length = g_transitionLength;
    slot.pendingEnd = kNoPort;
    // With a negative length the counter is already below zero, so AdvanceSlot draws the resting
    // shape at once and no blend source is kept.
    if (g_transitionLength < 0) {
        slot.pendingStart = kNoPort;
        slot.previousShape = PortRelation(slot.start, kNoPort);
    }
    return 1;
}

int AdvanceSlot(TrackSlot& slot) {
    if (slot.shape == kFreeShape) return -1;
    const int start = slot.start;
    // Counter below zero means at rest: only the final shape is placed.
    if (slot.counter < 0) {
        PlaceShape(slot.shape, PATH_OUT, start);
        return 0;
    }
    const int length = slot.length;
    // Ports come in pairs per side, so start / 2 is the side of the start. For example, start 5
    // gives side 2 and SHAPE_SIDE_FIRST + 2.
    const int sideShape = SHAPE_SIDE_FIRST + start / 2;
    if (slot.previousShape == kPulseShape) {
        // The weight of the track itself falls from 1 to about one half at
        // mid-transition and rises again: it turns halfway into its
        // counterpart and back.
        const int weight = slot.counter >= length / 2 ? slot.counter : length - slot.counter;
        if (slot.shape == SHAPE_U_TURN) {
            MorphTrack(sideShape, SHAPE_U_TURN, -1, start, weight, length);
        } else {
            // The second port is (start - 4) AND 7. For example, start 1 gives 5 and start 6 gives
            // 2.
            MorphTrack(slot.shape, slot.shape, (start - 4) & 7, start, weight, length);
        }
    } else if (slot.previousShape == kGrowShape) {
        MorphTrack(slot.shape, sideShape, start, -1, slot.counter, length);
    } else if (slot.pendingStart != kNoPort) {
        // Both ends move: blend from the old shape placed at the old start.
        MorphTrack(slot.shape, slot.previousShape, start, slot.pendingStart, slot.counter, length);
    } else {
        // Only the end moved, so the track swings about its fixed start.
        SwingTrack(slot.shape, slot.previousShape, start, slot.counter, length);
    }
    --slot.counter;
    // After the last frame the blend source is cleared, so the next call takes the resting branch.
    if (slot.counter < 0) {
        slot.pendingStart = kNoPort;
        slot.previousShape = PortRelation(start, slot.pendingEnd);
    }
    return 1;
}

// --- Slot searches -----------------------------------------------------------

int TrackCell::FindSlotWithPort(int port) const {
    // Matches on an end are preferred over matches on a start.
    for (int i = 0; i < kSlotsPerCell; ++i) {
        if (slots[i].end == port) return i;
    }
    for (int i = 0; i < kSlotsPerCell; ++i) {
        if (slots[i].start == port) return i;
    }
    return -1;
}

int TrackCell::FindFreeSlot() {
    for (int i = 0; i < kSlotsPerCell; ++i) {
        if (slots[i].shape == kFreeShape) {
            current = i;
            return i;
        }
    }
    return -1;
}

int TrackCell::FindUsedSlotFrom(int k) {
    for (int i = 0; i < kSlotsPerCell; ++i) {
        // Wraps round the four slots. For example, k = 2 checks 2, 3, 0, 1.
        const int index = (k + i) & 3;
        if (slots[index].shape != kFreeShape) {
            current = index;
            return index;
        }
    }
    return -1;
}

int TrackCell::FindFreePort(int port) const {
    for (int n = 0; n < kPortCount; ++n) {
        // Wraps round the eight ports. For example, port 6 checks 6, 7, 0, 1 and so on.
        const int candidate = (port + n) & 7;
        bool used = false;
        for (const TrackSlot& slot : slots) used = used || UsesPort(slot, candidate);
        if (!used) return candidate;
    }
    return -1;
}

int TrackCell::SelectSlotOf(int port, PortAs as) {
    for (int i = 0; i < kSlotsPerCell; ++i) {
        TrackSlot& slot = slots[i];
        const bool isEnd = slot.end == port;
        if (!isEnd && slot.start != port) continue;
        current = i;
        // Turn the track round when the port sits at the other end.
        if (isEnd == (as == PortAs::Start)) SetSlot(slot, slot.end, slot.start);
        return i;
    }
    return -1;
}

int TrackCell::OtherEnd(int port) const {
    const int index = FindSlotWithPort(port);
    if (index < 0) return kNoPort;
    return slots[index].end == port ? slots[index].start : slots[index].end;
}

// --- Slot changes ------------------------------------------------------------

void TrackCell::SetPendingEnd(int k, int port) {
    // current is updated so that a following CurrentSlot or Neighbour call sees this slot.
    // Clearing pendingStart makes the change move the end only.
    current = k & 3;
    slots[current].pendingEnd = port;
    slots[current].pendingStart = kNoPort;
}

int TrackCell::OccupySlot(int a, int b) {
    // Writes into whatever slot `current` names, so a FindFreeSlot must come first.
    SetSlot(CurrentSlot(), a, b);
    flags &= ~CELL_EMPTY;
    // A border cell counts as full with its first track.
    if ((flags & CELL_BORDER) != 0) {
        flags |= CELL_FULL;
    } else {
        bool anyFree = false;
        for (const TrackSlot& slot : slots) anyFree = anyFree || slot.shape == kFreeShape;
        if (anyFree) {
            flags |= CELL_OPEN;
        } else {
            // The last free slot is gone, so OPEN gives way to FULL.
            flags = (flags | CELL_FULL) & ~CELL_OPEN;
        }
    }
    return current;
}

int TrackCell::AddTrack(int a, int b) {
    if (FindFreeSlot() < 0) return -1;
    OccupySlot(a, b);
    TrackSlot& slot = CurrentSlot();
    // The pending end equals the present end. The transition only replays the track, growing it
    // from the side shape because the kGrowShape marker is kept by BeginTransition.
    slot.pendingEnd = b;
    slot.previousShape = kGrowShape;
    slot.pendingStart = kNoPort;
    return current;
}

int TrackCell::DuplicateSlotReversed(int k) {
    // The copy is read before FindFreeSlot moves current. The returned index is the new reversed
    // slot.
    const TrackSlot original = slots[k & 3];
    if (FindFreeSlot() < 0) return -1;
    return OccupySlot(original.end, original.start);
}

void TrackCell::PulseAt(int port) {
    // Selecting with PortAs::End turns the track so that the pending end `port` leaves it
    // unchanged. Only the kPulseShape marker makes it animate.
    if (SelectSlotOf(port, PortAs::End) < 0) return;
    TrackSlot& slot = CurrentSlot();
    slot.pendingEnd = port;
    slot.previousShape = kPulseShape;
    slot.pendingStart = kNoPort;
    flags |= CELL_PULSED;
}

int TrackCell::BeginCellTransitions() {
    // Clearing first means CELL_PULSED only ever marks cells touched by the rewiring in progress,
    // since every rewiring ends here on each cell it listed.
    flags &= ~(CELL_BUSY | CELL_PULSED);
    int started = 0;
    for (int i = 0; i < kSlotsPerCell; ++i) {
        // For example, slots 0 and 2 starting give the mask 0b0101 = 5.
        if (BeginTransition(slots[i]) != 0) started |= 1 << i;
    }
    if (started != 0) flags |= CELL_BUSY;
    return started;
}

// --- Neighbours and rules ----------------------------------------------------

TrackCell* TrackCell::Neighbour(int count) {
    const TrackSlot& slot = CurrentSlot();
    if (slot.shape == kFreeShape) return nullptr;
    return NeighbourAt(slot.end, count);
}

TrackCell* TrackCell::NeighbourAt(int port, int count) {
    const SideStep step = kSideSteps[SideOfPort(port)];
    const int neighbourColumn = column + step.column;
    const int neighbourRow = row + step.row;
    // Any count above kLargestGridCount also yields null, since such a grid does not fit g_cells.
    if (neighbourColumn < 0 || neighbourColumn >= count || neighbourRow < 0 ||
        neighbourRow >= count || count > kLargestGridCount) {
        return nullptr;
    }
    return &g_cells[neighbourRow * count + neighbourColumn];
}

int TrackCell::CheckTurn(int a, int b, std::uint32_t rules) const {
    const int relation = PortRelation(a, b);
    if (relation == kStraightAcross && (rules & RULE_NO_STRAIGHT) != 0) return -1;
    if (relation == kWideArc && (rules & RULE_ONE_WIDE) != 0) {
        // Every slot's present shape is checked, the one about to change included.
        for (const TrackSlot& slot : slots) {
            if (slot.shape == kWideArc) return -1;
        }
    }
    return 0;
}

int TrackCell::ChooseExit(int a, int b, std::uint32_t rules, int count) {
    // Leave straight across the cell unless the cell beyond `a` pulsed
    // during this rewiring.
    const TrackCell* beyond = NeighbourAt(a, count);
    // a becomes its mate unless the cell beyond a was pulsed in this rewiring.
    if (beyond == nullptr || (beyond->flags & CELL_PULSED) == 0) a = MatePort(a);
    // When the turn rules are on and a track from the exit to the far end of b's track would break
    // them, the exit moves to the sibling port.
    if ((rules & kTurnRules) != 0 && CheckTurn(a, OtherEnd(b), rules) == -1) {
        return SiblingPort(a);
    }
    return a;
}

// --- Neighbour adjustments ---------------------------------------------------

int TrackCell::ConnectFrom(int port, std::uint32_t rules) {
    // Cells that are animating, not full, or corners are left alone.
    if ((flags & (CELL_BUSY | CELL_OPEN | CELL_CORNER)) != 0) return -1;
    const int index = FindSlotWithPort(port);
    if (index < 0) return -1;
    const TrackSlot& track = slots[index];
    if (track.pendingEnd == kNoPort) {
        // The first call on this cell lists it; a second one finds it pulsed,
        // already listed.
        int listMe;
        // Two calls in one reroute need different results: the first lists the cell, the second
        // must not list it again and turns it BUSY so that further calls return -1.
        if ((flags & CELL_PULSED) != 0) {
            flags = (flags & ~CELL_PULSED) | CELL_BUSY;
            listMe = 0;
        } else {
            flags |= CELL_PULSED;
            listMe = 1;
        }
        SelectSlotOf(port, PortAs::End);
        // The same end is set again: the track is only refreshed.
        SetPendingEnd(current, port);
        return listMe;
    }
    // The track already has a pending change from this reroute and `port` is its start. It is
    // pulsed instead, unless RULE_NO_FLY forbids it, and the cell becomes BUSY.
    if (track.start == port && (rules & RULE_NO_FLY) == 0) {
        PulseAt(port);
        flags = (flags & ~CELL_PULSED) | CELL_BUSY;
        return 0;
    }
    return -1;
}

int TrackCell::ReconnectPair(int port) {
    const int sibling = SiblingPort(port);
    // Any cell this rewiring touched, or that is animating, not full, or a corner, is refused.
    if ((flags & (CELL_PULSED | CELL_BUSY | CELL_OPEN | CELL_CORNER)) != 0) return -1;
    if (FindSlotWithPort(port) < 0 || FindSlotWithPort(sibling) < 0) return -1;
    SelectSlotOf(port, PortAs::End);
    // A single U-turn joins port and sibling: one pulse covers both.
    if (ShapeAfterPendingChange(CurrentSlot()) == kUTurn) {
        PulseAt(port);
        return 1;
    }
    SetPendingEnd(current, port);
    SelectSlotOf(sibling, PortAs::End);
    SetPendingEnd(current, sibling);
    return 1;
}

int TrackCell::ExtendOne(ChangedCells out, int count, int a, int k, std::uint32_t rules) {
    out[0] = this;
    // The port a is a track end whenever the network is whole; without one
    // there is nothing to extend.
    if (FindSlotWithPort(a) < 0) return 1;
    const int exit = ChooseExit(TurnPort(a, k), a, rules, count);
    const int exitSlot = FindSlotWithPort(exit);
    TrackCell* beyond = nullptr;
    int connected = -1;
    // The exit needs its own track, distinct from the track at a, before the cell beyond is asked
    // to connect.
    if (exitSlot >= 0 && !UsesPort(slots[exitSlot], a)) {
        if ((rules & kTurnRules) == 0 || CheckTurn(OtherEnd(exit), a, rules) != -1) {
            beyond = NeighbourAt(exit, count);
            if (beyond != nullptr) connected = beyond->ConnectFrom(MatePort(exit), rules);
        }
    }
    SelectSlotOf(a, PortAs::End);
    // When ConnectFrom accepted, a's track takes the exit as its end, and then the exit's track
    // takes a as its end.
    if (connected >= 0) {
        // The tracks at a and at the exit exchange their ends.
        SetPendingEnd(current, exit);
        SelectSlotOf(exit, PortAs::End);
    } else {
        // Without a connection, -1 becomes 0, so the code below only refreshes a's track and lists
        // this cell alone.
        connected = 0;
    }
    SetPendingEnd(current, a);
    // 1 lists the cell beyond. 0 means either no connection was made or this reroute listed it
    // already.
    if (connected != 0) {
        out[1] = beyond;
        return 2;
    }
    return 1;
}

int TrackCell::ExtendPair(ChangedCells out, int count, int port, int k, std::uint32_t rules) {
    const int sibling = SiblingPort(port);
    out[0] = this;
    // With no track at `port`, only this cell is listed and nothing is changed.
    if (SelectSlotOf(port, PortAs::End) < 0) return 1;
    if (ShapeAfterPendingChange(CurrentSlot()) == kUTurn) {
        PulseAt(port);
        return 1;
    }
    const int exit = ChooseExit(TurnPort(port, k), port, rules, count);
    TrackCell* beyond = NeighbourAt(exit, count);
    const int exitSibling = SiblingPort(exit);
    const int exitSlot = FindSlotWithPort(exit);
    const int exitSiblingSlot = FindSlotWithPort(exitSibling);

    // The exchange is dropped when there is no cell beyond, or it was pulsed in this rewiring.
    bool fallBack = beyond == nullptr || (beyond->flags & CELL_PULSED) != 0;
    fallBack = fallBack || ((rules & kTurnRules) != 0 &&
                            (CheckTurn(OtherEnd(exit), port, rules) == -1 ||
                             CheckTurn(OtherEnd(exitSibling), sibling, rules) == -1));
    // Both exit ports need tracks.
    fallBack = fallBack || exitSlot < 0 || exitSiblingSlot < 0;
    // A single track joining the two exit ports, or an exit track touching port or sibling, would
    // make the exchange join a track to itself.
    fallBack = fallBack || UsesPort(slots[exitSlot], exitSibling) ||
               UsesPort(slots[exitSiblingSlot], exit);
    fallBack = fallBack || UsesPort(slots[exitSlot], port) ||
               UsesPort(slots[exitSlot], sibling) || UsesPort(slots[exitSiblingSlot], port) ||
               UsesPort(slots[exitSiblingSlot], sibling);
    int reconnected = 0;
    if (!fallBack) {
        // Only when every check passes is the cell beyond asked; its -1 also forces the fallback.
        reconnected = beyond->ReconnectPair(MatePort(exit));
        fallBack = reconnected == -1;
    }
    if (fallBack) {
        // Refresh both tracks in place.
        SelectSlotOf(port, PortAs::End);
        SetPendingEnd(current, port);
        SelectSlotOf(sibling, PortAs::End);
        SetPendingEnd(current, sibling);
        return 1;
    }
    out[1] = beyond;
    // Exchange the ends port <-> exit and sibling <-> exit sibling.
    const int exchanges[4][2] = {
        {port, exit}, {exit, port}, {sibling, exitSibling}, {exitSibling, sibling}};
    // Each pair selects the track whose end is the first port and gives it the second, so the
    // tracks at port and exit, and at sibling and exit sibling, trade ends.
    for (const auto& exchange : exchanges) {
        SelectSlotOf(exchange[0], PortAs::End);
        SetPendingEnd(current, exchange[1]);
    }
    // ReconnectPair returned 1 here, so the result is 2: this cell and the one beyond.
    return reconnected + 1;
}

// --- Rewiring operations -----------------------------------------------------

int TrackCell::SeedLoop(ChangedCells out, int count, int port) {
    AddTrack(port, SiblingPort(port));
    // Starting the transition commits the new end before Neighbour reads the current slot's end.
    BeginCellTransitions();
    TrackCell* neighbour = Neighbour(count);
    if (neighbour == nullptr) return 0;
    out[0] = this;
    out[1] = neighbour;
    const int mate = MatePort(port);
    // The facing U-turn starts at the mate of `port`, in the cell across that side.
    neighbour->AddTrack(mate, SiblingPort(mate));
    neighbour->BeginCellTransitions();
    return 2;
}

int TrackCell::BranchTrack(ChangedCells out, int count, int slotHint, int portHint,
                           std::uint32_t rules) {
    const int split = FindUsedSlotFrom(slotHint);
    if (split < 0) return 0;
    // The copy runs from the split track's end to its start.
    const int copy = DuplicateSlotReversed(split);
    if (copy < 0) return 0;
    int free = FindFreePort(portHint);
    if (free < 0) return 0;
    if ((rules & RULE_NO_STRAIGHT) != 0) {
        const auto makesStraight = [&](int f) {
            return PortRelation(f, slots[copy].start) == kStraightAcross ||
                   PortRelation(SiblingPort(f), slots[copy].end) == kStraightAcross;
        };
        // When the free port or its sibling would form a straight track with the copy's ports, the
        // search restarts at free + (rules AND 7). If that still forms one, it restarts at the new
        // port's sibling.
        if (makesStraight(free)) {
            free = FindFreePort((free + static_cast<int>(rules & 7)) & 7);
            if (makesStraight(free)) free = FindFreePort(SiblingPort(free));
        }
    }
    // The copy now ends on the free port and the split track on its sibling, so the old track is
    // split through the free side.
    SetPendingEnd(copy, free);
    SetPendingEnd(split, SiblingPort(free));
    BeginCellTransitions();
    out[0] = this;
    // current is still the split slot, whose end after the transition is SiblingPort(free). The
    // neighbour is therefore the cell across the free side.
    TrackCell* neighbour = Neighbour(count);
    if (neighbour == nullptr) return 1;
    out[1] = neighbour;
    const int mate = MatePort(free);
    // When that neighbour has no free slot, only this cell is listed.
    if (neighbour->AddTrack(mate, SiblingPort(mate)) < 0) return 1;
    neighbour->BeginCellTransitions();
    return 2;
}

namespace {

// The walk state of a reroute: which ports may no longer change, which are
// to become track ends, and the start each of those is to be joined to.
struct RerouteWalk {
    bool blocked[kPortCount] = {};
    bool marked[kPortCount] = {};
    int partner[kPortCount] = {-1, -1, -1, -1, -1, -1, -1, -1};

    void Accept(int port, int start) {
        blocked[port] = true;
        marked[port] = true;
        partner[port] = start;
    }
    int MarkedOnSide(int side) const { return marked[2 * side] + marked[2 * side + 1]; }
};

// The first track's saved ends, for a reroute that moves both of them.
struct FlyingTrack {
    int slot = -1;
    int start = 0;
    int end = 0;
};

}  // namespace

int TrackCell::RerouteCell(ChangedCells out, int count, int portHint, int turnSeed,
                           std::uint32_t rules) {
    // The step is odd, so eight steps visit every port once. For example, turnSeed 1 gives k = 3,
    // and from port 0 the walk is 3, 6, 1, 4, 7, 2, 5, 0.
    int k = 2 * turnSeed + 1;
    RerouteWalk walk;
    FlyingTrack saved;

    // Sides whose neighbour is animating or has room keep their ports.
    int blockedSides = 0;
    for (int side = 0; side < kSideCount; ++side) {
        const TrackCell* neighbour = NeighbourAt(2 * side, count);
        // A missing neighbour, or one that is animating, empty, not full or a corner, blocks both
        // ports of that side.
        if (neighbour == nullptr || (neighbour->flags & kUnfitNeighbour) != 0) {
            walk.blocked[2 * side] = walk.blocked[2 * side + 1] = true;
            ++blockedSides;
        }
    }
    if (blockedSides == kSideCount) return 0;

    int firstPort = portHint & 7;
    // Skips ahead by k to the first port not blocked. At least one side is free, so one exists.
    for (int i = 0; i < kPortCount && walk.blocked[firstPort]; ++i) firstPort = (firstPort + k) & 7;
    // A full cell has a track at every port.
    if (SelectSlotOf(firstPort, PortAs::End) < 0) return 0;
    int start = CurrentSlot().start;
    if (!walk.blocked[start]) {
        walk.blocked[start] = true;
        // The first track is remembered for flying only when its start was still free.
        if ((rules & RULE_NO_FLY) == 0) saved = {current, start, firstPort};
    }

    // Walk the ports with the odd step k; each accepted port becomes the end
    // of the track that starts at the previous start, and the accepted
    // port's own track supplies the next start.
    int port = firstPort;
    int wideArcs = 0;
    bool straightSeen = false;
    bool wrapped = false;
    for (;;) {
        port = (port + k) & 7;
        // Blocked ports are passed over. firstPort never gets blocked, so the walk always comes
        // back to it.
        if (walk.blocked[port]) continue;
        const int relation = PortRelation(start, port);
        if ((rules & RULE_NO_STRAIGHT) != 0 && relation == kStraightAcross) {
            // Straight candidates are skipped. Meeting one at firstPort is allowed once and aborts
            // the second time, because the walk cannot close.
            if (port != firstPort) continue;
            if (straightSeen) return 0;
            straightSeen = true;
            continue;
        }
        if ((rules & RULE_ONE_WIDE) != 0 && relation == kWideArc) {
            ++wideArcs;
            // The first wide arc is accepted, the second is skipped, and the third aborts.
            if (wideArcs > 2) return 0;
            if (wideArcs == 2) continue;
        }
        // firstPort is passed over on the first visit, so the walk goes round the ports before it
        // closes there.
        if (port == firstPort && !wrapped) {
            wrapped = true;
            continue;
        }
        walk.Accept(port, start);
        if (port == firstPort) break;
        SelectSlotOf(port, PortAs::End);
        // The accepted port's own track supplies the next start, which may not be reused.
        start = CurrentSlot().start;
        walk.blocked[start] = true;
        // The step shrinks to 1 or 3. For example, 5 becomes 7 / 2 = 3, then 3 becomes 1, and 1
        // stays 1.
        k = (k | 2) / 2;
    }

    // The first track may fly: both of its ends move.
    int flyEnd = kNoPort;
    int flyStart = kNoPort;
    if (saved.slot != -1) {
        int joined = kNoPort;
        for (int p = 0; p < kPortCount; ++p) {
            // joined is the marked port that is to be joined to the first track's start.
            if (walk.marked[p] && walk.partner[p] == saved.start) {
                joined = p;
                break;
            }
        }
        int other = kNoPort;
        for (int i = 0; i < kPortCount; ++i) {
            // other is the first marked port from the final k onward.
            if (walk.marked[(i + k) & 7]) {
                other = (i + k) & 7;
                break;
            }
        }
        bool giveUp = joined == kNoPort || other == kNoPort;
        const int otherStart = giveUp ? kNoPort : walk.partner[other];
        // Gives up when the other track is the flying one, when other is the saved end, or when
        // either new pairing breaks the turn rules.
        giveUp = giveUp || FindSlotWithPort(otherStart) == saved.slot || other == saved.end ||
                 ((rules & kTurnRules) != 0 && (CheckTurn(other, joined, rules) == -1 ||
                                                CheckTurn(otherStart, saved.start, rules) == -1));
        if (!giveUp) {
            walk.marked[saved.start] = true;
            walk.partner[saved.start] = otherStart;
            // Sides decide which port becomes the end and which the start.
            if (SideOfPort(other) == SideOfPort(saved.start) ||
                SideOfPort(joined) == SideOfPort(saved.end)) {
                flyEnd = other;
                flyStart = joined;
            } else {
                flyEnd = joined;
                flyStart = other;
            }
            // The pending fields are written directly, without SelectSlotOf, so the track is not
            // turned round and both ends move.
            TrackSlot& flying = slots[saved.slot];
            flying.pendingEnd = flyEnd;
            flying.pendingStart = flyStart;
        }
    }

    for (int p = 0; p < kPortCount; ++p) {
        if (!walk.marked[p] || p == flyEnd || p == flyStart) continue;
        // The track starting at the recorded partner is selected as start, turned if needed, and
        // given its new end p.
        SelectSlotOf(walk.partner[p], PortAs::Start);
        SetPendingEnd(current, p);
    }

    // Neighbours, sides in the order of decreasing port numbers, from the
    // first side that has a marked port and whose next side has one too.
    const auto nextSide = [](int side) { return (side + kSideCount - 1) % kSideCount; };
    int firstSide = 0;
    for (int i = 0, side = 0; i < kSideCount; ++i, side = nextSide(side)) {
        if (walk.MarkedOnSide(side) > 0 && walk.MarkedOnSide(nextSide(side)) > 0) {
            firstSide = side;
            break;
        }
    }
    // out[0] is kept for this cell. Each neighbour call writes its own cell first at out + listed,
    // then the cell beyond it if changed.
    int listed = 1;
    for (int i = 0, side = firstSide; i < kSideCount; ++i, side = nextSide(side)) {
        const int marked = walk.MarkedOnSide(side);
        if (marked == 0) continue;
        TrackCell* neighbour = NeighbourAt(2 * side, count);
        if (neighbour == nullptr) continue;
        if (marked == 2) {
            // Both ports of the side changed, so the neighbour's two facing tracks are handled
            // together.
            listed += neighbour->ExtendPair(out + listed, count, MatePort(2 * side), k, rules);
        } else {
            const int markedPort = walk.marked[2 * side] ? 2 * side : 2 * side + 1;
            listed += neighbour->ExtendOne(out + listed, count, MatePort(markedPort), k, rules);
        }
    }

    out[0] = this;
    // Every listed cell, neighbours and the cells beyond them included, starts its transitions.
    // This also clears the CELL_PULSED marks of this reroute.
    for (int i = 0; i < listed; ++i) out[i]->BeginCellTransitions();
    return listed;
}

// --- Grid --------------------------------------------------------------------

void InitCell(TrackCell& cell, int column, int row, std::uint32_t flags) {
    cell.flags = flags;
    cell.column = column;
    cell.row = row;
    cell.current = 0;
    for (TrackSlot& slot : cell.slots) {
        // Fields in declaration order, so shape is kFreeShape, counter kAtRest and length -1.
        slot = {kNoPort, kNoPort, kNoPort, kNoPort, kNoPort, kFreeShape, kAtRest, -1};
    }
}

int InitGrid(int count) {
    // A count out of range leaves g_cells untouched.
    if (count < 1 || count > kLargestGridCount) return 1;
    const int last = count - 1;
    for (int row = 0; row < count; ++row) {
        for (int column = 0; column < count; ++column) {
            const bool rowEdge = row == 0 || row == last;
            const bool columnEdge = column == 0 || column == last;
            std::uint32_t flags = CELL_EMPTY;
            if (rowEdge && columnEdge) {
                // Corners get no CELL_EMPTY.
                flags = CELL_CORNER;
            } else if (row == 0) {
                flags |= CELL_BORDER | 4;  // faces the inside through side 2
            } else if (row == last) {
                flags |= CELL_BORDER | 0;  // through side 0
            } else if (column == 0) {
                flags |= CELL_BORDER | 2;  // through side 1
            } else if (column == last) {
                flags |= CELL_BORDER | 6;  // through side 3
            }
            // Cells are stored row by row, as NeighbourAt and FindCell expect.
            InitCell(g_cells[row * count + column], column, row, flags);
        }
    }
    return 0;
}

// The result is only meaningful for cells inside g_cells.
int CellIndex(const TrackCell& cell) { return static_cast<int>(&cell - g_cells); }

TrackCell* FindCell(std::uint32_t mask, int count, int column, int row, bool byColumns,
                    bool backwards) {
    if (count < 1 || count > kLargestGridCount) return nullptr;
    // along steps to the next cell of a line, between to the next line. For example, count 5 by
    // columns from column 1, row 2 scans 11, 16, 21, 1, 6, then 12, 17 and so on.
    int along = byColumns ? count : 1;
    int between = byColumns ? 1 : count;
    if (backwards) {
        along = -along;
        between = -between;
    }
    const int cells = count * count;
    int first = column + count * row;
    // Starts one step further along, so the given cell is checked last.
    if ((mask & FIND_AFTER_START) != 0) first += along;
    const std::uint32_t wanted = mask & ~FIND_AFTER_START;
    // Corner, border and busy cells are refused unless the mask asks for them.
    const std::uint32_t refused = (CELL_CORNER | CELL_BORDER | CELL_BUSY) & ~mask;
    for (int line = 0; line < count; ++line) {
        for (int position = 0; position < count; ++position) {
            int index = (first + line * between + position * along) % cells;
            // In C++ the remainder of a negative index is negative, so backward scans wrap by
            // adding cells.
            if (index < 0) index += cells;
            const std::uint32_t flags = g_cells[index].flags;
            // A cell needs at least one wanted flag. A mask holding only FIND_AFTER_START
            // therefore matches nothing.
            if ((flags & refused) == 0 && (flags & wanted) != 0) return &g_cells[index];
        }
    }
    return nullptr;
}

}  // namespace kelvo
