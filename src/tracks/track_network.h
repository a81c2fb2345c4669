#pragma once

// The track network of drawings 3 to 5: a square grid of cells, each holding
// up to four tracks in its track slots. A track joins two of the cell's eight
// ports (track_ports.h), and every port a track ends on touches the mate port
// of the neighbouring cell, so the tracks of neighbouring cells join into
// closed loops. The rewiring operations (seeding a loop, branching a track
// into a neighbour, rerouting a full cell with its neighbours) keep that true:
// they only add tracks in facing pairs or exchange the ends of tracks that
// are already there.
//
// A change is not shown at once. The slot records it (pendingEnd, and for a
// track whose start moves also pendingStart) and then animates it over
// g_transitionLength frames: BeginTransition takes the recorded change and
// AdvanceSlot builds one frame's path per call.
//
// Sections:
//   1. Track slots (TrackSlot, SetSlot, BeginTransition, AdvanceSlot)
//   2. Cells and their flags (TrackCell, CELL_*)
//   3. The rules word (RULE_*)
//   4. The grid (g_cells, g_transitionLength, InitGrid, FindCell)
//
// Rules for callers:
// - Render thread only; nothing here locks or allocates.
// - Every cell an operation is called on lies in g_cells, in a grid of
//   `count` by `count` cells set up by InitGrid(count); neighbours are found
//   through the cell's column and row, and a side that faces out of the grid
//   has no neighbour.
// - No operation here draws a random number: the drawings take NextRandom() and
//   pass the hints (slot, port, turn seed) in.
// - A list `out` given to a rewiring operation has room for
//   kMaxChangedCells entries; the operation writes the cells it changed into
//   it, this cell first, and returns how many it wrote (0: nothing changed).
// - g_transitionLength is never 0 when a transition starts (a negative value
//   makes the change take effect at once; a positive one animates it).

#include <cstdint>

#include "core/picture_sides.h"
#include "tracks/track_ports.h"

namespace kelvo {

// ---------------------------------------------------------------------------
// 1. Track slots
// ---------------------------------------------------------------------------

inline constexpr std::int32_t kNoPort = -1;
// Shape of a free slot, and previousShape of a pulse.
inline constexpr std::int32_t kFreeShape = -1;
inline constexpr std::int32_t kPulseShape = -1;
// previousShape of a track that grows out of the side shape of its start.
inline constexpr std::int32_t kGrowShape = 8;
// Counter of a slot that is not in a transition.
inline constexpr std::int32_t kAtRest = -1;

// One track of a cell. Every field is -1 when it holds nothing.
struct TrackSlot {
    std::int32_t start;          // port the track's path is built from
    std::int32_t end;            // port the track ends on
    std::int32_t pendingEnd;     // end to take at the next transition
    std::int32_t pendingStart;   // start to take at the next transition; during
                                 // a transition the start before it
    std::int32_t previousShape;  // shape the transition blends from: a relation
                                 // 0-7, kGrowShape, or kPulseShape
    std::int32_t shape;          // PortRelation(start, end); kFreeShape if free
    std::int32_t counter;        // frames left in the transition; kAtRest
    std::int32_t length;         // frames of the transition
};
static_assert(sizeof(TrackSlot) == 32);

// start = a, end = b, no pending change, previousShape = shape =
// PortRelation(a, b); counter and length stay.
void SetSlot(TrackSlot& slot, int a, int b);

// Takes the slot's pending change, if any: returns 1 when a transition of
// g_transitionLength frames started (with a negative length the change is
// complete at once and the slot is at rest), 0 when nothing was pending (the
// slot is then at rest, even if it was animating).
int BeginTransition(TrackSlot& slot);

// Builds the slot's path for this frame into PATH_OUT of the track geometry
// and counts the transition down: returns -1 for a free slot (no path), 0
// for the resting path, 1 for a transition frame.
int AdvanceSlot(TrackSlot& slot);

// ---------------------------------------------------------------------------
// 2. Cells and their flags
// ---------------------------------------------------------------------------

inline constexpr int kSlotsPerCell = 4;
// Most cells one rewiring operation changes: a cell and its eight neighbours.
inline constexpr int kMaxChangedCells = 9;

// For border cells: the first port of the side that faces the grid's inside.
inline constexpr std::uint32_t CELL_INWARD = 0x7;
// Corner of the border ring; never given a track.
inline constexpr std::uint32_t CELL_CORNER = 0x100;
// Cell of the border ring, outside the visible area.
inline constexpr std::uint32_t CELL_BORDER = 0x200;
// No track has been placed yet.
inline constexpr std::uint32_t CELL_EMPTY = 0x1000;
// Has tracks and at least one free slot.
inline constexpr std::uint32_t CELL_OPEN = 0x2000;
// All four slots used; on a border cell: holds a track.
inline constexpr std::uint32_t CELL_FULL = 0x4000;
// At least one slot is in a transition. Set when transitions begin; the cell
// drawing clears it when a frame finds no slot animating.
inline constexpr std::uint32_t CELL_BUSY = 0x10000;
// A pulse was started here during the current rewiring.
inline constexpr std::uint32_t CELL_PULSED = 0x20000;

// How SelectSlotOf leaves the found track: with the port as its end or as
// its start.
enum class PortAs { End, Start };

struct TrackCell;

// A rewiring operation's list of changed cells (room for kMaxChangedCells).
using ChangedCells = TrackCell**;

// One cell of the grid. The operations act on "the current slot",
// slots[current], which the slot searches select.
struct TrackCell {
    std::uint32_t flags;
    std::int32_t column;
    std::int32_t row;
    std::int32_t current;  // 0-3
    TrackSlot slots[kSlotsPerCell];

    TrackSlot& CurrentSlot() { return slots[current & 3]; }

    // --- Slot searches -----------------------------------------------------

    // Index of the first slot whose end is `port`, or else of the first whose
    // start is; -1 if none. Does not change current.
    int FindSlotWithPort(int port) const;
    // First free slot, made current; -1 if none.
    int FindFreeSlot();
    // First used slot among (k + i) AND 3, i = 0..3, made current; -1 if none.
    int FindUsedSlotFrom(int k);
    // First port (port + n) AND 7, n = 0..7, that no track uses; -1 if none.
    int FindFreePort(int port) const;
    // Makes the track that has `port` as an end current, turned round if
    // needed so that `port` is its end (PortAs::End) or start (PortAs::Start);
    // -1 if no track has that end. Turning a track round drops its pending
    // change.
    int SelectSlotOf(int port, PortAs as);
    // The other port of the track that has `port` as an end; -1 if none.
    int OtherEnd(int port) const;

    // --- Slot changes ------------------------------------------------------

    // current = k AND 3; that slot is to end on `port` at its next
    // transition, its start staying.
    void SetPendingEnd(int k, int port);
    // Puts the track a -> b into the current slot and updates the flags
    // (empty, open, full). Returns current.
    int OccupySlot(int a, int b);
    // Adds a track a -> b that grows out of the side shape of its start at
    // the next transition. Returns its slot, or -1 (cell unchanged) when no
    // slot is free.
    int AddTrack(int a, int b);
    // Adds a copy of slot k running the other way. Returns its slot or -1.
    int DuplicateSlotReversed(int k);
    // Makes the track with end `port` pulse at its next transition (turn
    // halfway into its counterpart and back) and marks the cell CELL_PULSED.
    void PulseAt(int port);
    // Starts the pending change of every slot; sets CELL_BUSY when any
    // started (CELL_BUSY and CELL_PULSED are cleared first). Returns the
    // 4-bit mask of the slots that started.
    int BeginCellTransitions();

    // --- Neighbours --------------------------------------------------------

    // The cell across the side of the current slot's end; null when the
    // current slot is free or the side faces out of the grid.
    TrackCell* Neighbour(int count);
    // The cell across the side of `port`; null when that side faces out of
    // the grid.
    TrackCell* NeighbourAt(int port, int count);

    // --- Rules -------------------------------------------------------------

    // -1 when a track a -> b would break the rules word: straight across
    // under RULE_NO_STRAIGHT, or a wide arc under RULE_ONE_WIDE while a slot
    // of this cell already holds one; else 0.
    int CheckTurn(int a, int b, std::uint32_t rules) const;
    // The exit port for a track that is to leave through `a`, where b is the
    // end of the track it continues.
    int ChooseExit(int a, int b, std::uint32_t rules, int count);

    // --- Neighbour adjustments of a reroute ---------------------------------

    // On a cell beyond a neighbour of a rerouted cell, whose track at `port`
    // is to be refreshed (or, when this reroute already changed that track,
    // pulsed): returns 1 when this cell is to be listed as changed, 0 when
    // this reroute listed it already, -1 when nothing was done.
    int ConnectFrom(int port, std::uint32_t rules);
    // On a neighbour whose two tracks at `port` and its sibling are to be
    // refreshed (or, when one U-turn joins them, pulsed): 1, or -1 when
    // nothing was done.
    int ReconnectPair(int port);
    // On the neighbour whose port `a` receives a new track: exchanges ends so
    // that the change runs on through the cell. Writes 1 or 2 cells to out.
    int ExtendOne(ChangedCells out, int count, int a, int k, std::uint32_t rules);
    // On the neighbour both of whose ports `port` and its sibling receive new
    // tracks. Writes 1 or 2 cells to out and returns how many.
    int ExtendPair(ChangedCells out, int count, int port, int k, std::uint32_t rules);

    // --- Rewiring operations -----------------------------------------------

    // Starts the first loop: a U-turn at the side of the even port `port`
    // and a facing U-turn in the neighbour across it. Returns 2, or 0 when
    // that side has no neighbour.
    int SeedLoop(ChangedCells out, int count, int port);
    // For a CELL_OPEN cell: splits one of its tracks (the first used slot
    // from slotHint) through a free side (the first free port from
    // portHint) and closes the loop with a U-turn in the neighbour across
    // that side. Returns 0, 1 or 2.
    int BranchTrack(ChangedCells out, int count, int slotHint, int portHint,
                    std::uint32_t rules);
    // For a CELL_FULL cell: re-pairs the ends of its tracks, walking the
    // ports from portHint with a step from turnSeed, and adjusts the
    // neighbours. Returns 0 to 9.
    int RerouteCell(ChangedCells out, int count, int portHint, int turnSeed,
                    std::uint32_t rules);
};
static_assert(sizeof(TrackCell) == 144);

// Sets the cell's column, row and flags; current = 0; every slot field -1.
void InitCell(TrackCell& cell, int column, int row, std::uint32_t flags);

// A port on the side after a's side (k bit 2 clear) or before it (k bit 2
// set), the first or the second of that side by k bit 1.
constexpr int TurnPort(int a, int k) { return ((a + ((k & 4) | 2)) & 6) | ((k / 2) & 1); }

// ---------------------------------------------------------------------------
// 3. The rules word
// ---------------------------------------------------------------------------

// A rewiring may not create a track straight across its cell.
inline constexpr std::uint32_t RULE_NO_STRAIGHT = 0x1;
// A rewiring may not create a second wide arc in a cell.
inline constexpr std::uint32_t RULE_ONE_WIDE = 0x2;
// A reroute does not move both ends of its first track, and a neighbour's
// track start is not pulsed.
inline constexpr std::uint32_t RULE_NO_FLY = 0x4;
// Kept in the drawings' rules words: changes show without animation. The
// network itself ignores it.
inline constexpr std::uint32_t RULE_INSTANT = 0x1000000;

// ---------------------------------------------------------------------------
// 4. The grid
// ---------------------------------------------------------------------------

// The densest grid is the growing loops' (cells of at most 63 pixels, the
// border ring included) at the largest picture: 10 a side at 612, 35 at 2160.
inline constexpr int kLargestGridCount = (kLargestPictureSide - 2 * 32) / 63 + 2;
inline constexpr int kTrackCellCapacity = kLargestGridCount * kLargestGridCount;

// The cells of drawings 3 to 5. A grid of count by count cells uses the first
// count * count, row by row (index row * count + column); its outer ring is
// the border.
extern TrackCell g_cells[kTrackCellCapacity];

// Length given to every transition that starts (set by the drawings before
// each operation; negative: changes take effect without animation).
extern std::int32_t g_transitionLength;

// Initialises the count by count grid: corners CELL_CORNER, the other border
// cells CELL_EMPTY | CELL_BORDER with their inward port, inner cells
// CELL_EMPTY. Returns 0, or 1 (nothing changed) when count is not 1 to 18.
int InitGrid(int count);

// The index of a cell of g_cells.
int CellIndex(const TrackCell& cell);

// In a FindCell mask: start the scan one cell after the given position.
inline constexpr std::uint32_t FIND_AFTER_START = 0x10000000;

// Scans the grid from (column, row) along rows (or columns), forward (or
// backwards), wrapping round, and returns the first cell that has a flag of
// `mask` (other than FIND_AFTER_START) and none of CELL_CORNER, CELL_BORDER
// and CELL_BUSY unless the mask has it too; null when no cell matches.
TrackCell* FindCell(std::uint32_t mask, int count, int column, int row, bool byColumns,
                    bool backwards);

}  // namespace kelvo
