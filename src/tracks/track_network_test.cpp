#include "tracks/track_network.h"

#include "core/random_sequence.h"
#include "tracks/track_geometry.h"
#include "tracks/track_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

namespace kelvo {
namespace {

// --- Helpers -----------------------------------------------------------------

bool CellUsesPort(const TrackCell& cell, int port) { return cell.FindSlotWithPort(port) >= 0; }

int UsedSlots(const TrackCell& cell) {
    int used = 0;
    for (const TrackSlot& slot : cell.slots) used += slot.shape != kFreeShape;
    return used;
}

TrackCell& CellAt(int count, int column, int row) { return g_cells[row * count + column]; }

// Describes every way the grid breaks the network's rules of form: a port
// whose use differs from its mate's in the neighbour (a dangling track), two
// tracks on one port, a track on an outer side of the border, a shape that
// does not match its ports, flags that do not match the slots. Empty when the
// network is whole.
std::string NetworkFaults(int count) {
    std::ostringstream faults;
    for (int index = 0; index < count * count; ++index) {
        TrackCell& cell = g_cells[index];
        int uses[kPortCount] = {};
        for (const TrackSlot& slot : cell.slots) {
            if (slot.shape == kFreeShape) continue;
            if (slot.start == slot.end) faults << "cell " << index << ": track of one port\n";
            if (slot.shape != PortRelation(slot.start, slot.end)) {
                faults << "cell " << index << ": shape " << slot.shape << " for ports "
                       << slot.start << "-" << slot.end << "\n";
            }
            if (slot.pendingEnd != kNoPort) faults << "cell " << index << ": change left pending\n";
            ++uses[slot.start & 7];
            ++uses[slot.end & 7];
        }
        for (int port = 0; port < kPortCount; ++port) {
            if (uses[port] > 1) faults << "cell " << index << ": port " << port << " shared\n";
            const TrackCell* neighbour = cell.NeighbourAt(port, count);
            const bool mateUsed = neighbour != nullptr && CellUsesPort(*neighbour, MatePort(port));
            if ((uses[port] > 0) != mateUsed) {
                faults << "cell " << index << ": port " << port << " dangles\n";
            }
        }
        const int used = UsedSlots(cell);
        const bool border = (cell.flags & CELL_BORDER) != 0;
        const bool empty = (cell.flags & CELL_EMPTY) != 0;
        const bool open = (cell.flags & CELL_OPEN) != 0;
        const bool full = (cell.flags & CELL_FULL) != 0;
        bool flagsMatch = empty == (used == 0);
        if ((cell.flags & CELL_CORNER) != 0) {
            flagsMatch = used == 0;
        } else if (border) {
            flagsMatch = flagsMatch && !open && full == (used > 0) && used <= 1;
        } else {
            flagsMatch = flagsMatch && open == (used > 0 && used < kSlotsPerCell) &&
                         full == (used == kSlotsPerCell);
        }
        if (!flagsMatch) faults << "cell " << index << ": flags " << std::hex << cell.flags
                                << std::dec << " with " << used << " tracks\n";
    }
    return faults.str();
}

// Ends every transition as its last frame would, and lets the cells rest.
void FinishTransitions(int count) {
    for (int index = 0; index < count * count; ++index) {
        TrackCell& cell = g_cells[index];
        for (TrackSlot& slot : cell.slots) {
            if (slot.counter < 0) continue;
            slot.counter = kAtRest;
            slot.pendingStart = kNoPort;
            slot.previousShape = PortRelation(slot.start, slot.pendingEnd);
        }
        cell.flags &= ~CELL_BUSY;
    }
}

// The ports of every track of a cell, as unordered pairs, for comparisons.
std::multiset<std::pair<int, int>> TrackPairs(const TrackCell& cell) {
    std::multiset<std::pair<int, int>> pairs;
    for (const TrackSlot& slot : cell.slots) {
        if (slot.shape == kFreeShape) continue;
        pairs.insert({std::min(slot.start, slot.end), std::max(slot.start, slot.end)});
    }
    return pairs;
}

class TrackNetworkTest : public ::testing::Test {
protected:
    void SetUp() override { g_transitionLength = 10; }

    void Grid(int count) {
        count_ = count;
        ASSERT_EQ(InitGrid(count), 0);
    }

    // Gives cell (column, row) the tracks start -> end of `tracks`, at rest,
    // with flags as OccupySlot leaves them.
    void Place(int column, int row, std::initializer_list<std::pair<int, int>> tracks) {
        TrackCell& cell = CellAt(count_, column, row);
        for (const auto& [start, end] : tracks) {
            ASSERT_GE(cell.FindFreeSlot(), 0);
            cell.OccupySlot(start, end);
        }
    }

    int count_ = 0;
    TrackCell* out_[kMaxChangedCells] = {};
};

// --- Grid --------------------------------------------------------------------

TEST_F(TrackNetworkTest, InitGridMarksCornersBordersAndInside) {
    Grid(4);
    constexpr std::uint32_t kExpected[16] = {0x100,  0x1204, 0x1204, 0x100,  0x1202, 0x1000,
                                             0x1000, 0x1206, 0x1202, 0x1000, 0x1000, 0x1206,
                                             0x100,  0x1200, 0x1200, 0x100};
    for (int index = 0; index < 16; ++index) {
        const TrackCell& cell = g_cells[index];
        EXPECT_EQ(cell.flags, kExpected[index]) << index;
        EXPECT_EQ(cell.column, index % 4);
        EXPECT_EQ(cell.row, index / 4);
        EXPECT_EQ(cell.current, 0);
        for (const TrackSlot& slot : cell.slots) {
            EXPECT_EQ(slot.start, -1);
            EXPECT_EQ(slot.shape, kFreeShape);
            EXPECT_EQ(slot.counter, kAtRest);
            EXPECT_EQ(slot.length, -1);
        }
    }
    // The inward port of a border cell lies on the side that faces the inside.
    for (int index : {1, 4, 7, 13}) {
        const TrackCell& cell = g_cells[index];
        const TrackCell* inside = const_cast<TrackCell&>(cell).NeighbourAt(cell.flags & CELL_INWARD, 4);
        ASSERT_NE(inside, nullptr);
        EXPECT_EQ(inside->flags, CELL_EMPTY) << index;
    }
}

TEST_F(TrackNetworkTest, InitGridRefusesCountsBeyondTheCells) {
    Grid(4);
    EXPECT_EQ(InitGrid(0), 1);
    EXPECT_EQ(InitGrid(kLargestGridCount + 1), 1);
    EXPECT_EQ(g_cells[5].flags, CELL_EMPTY);
    EXPECT_EQ(InitGrid(kLargestGridCount), 0);
    EXPECT_EQ(g_cells[kTrackCellCapacity - 1].flags, CELL_CORNER);
}

TEST_F(TrackNetworkTest, NeighboursAcrossEachSideAndNoneOutsideTheGrid) {
    Grid(4);
    TrackCell& inner = CellAt(4, 1, 2);
    EXPECT_EQ(inner.NeighbourAt(0, 4), &CellAt(4, 1, 1));
    EXPECT_EQ(inner.NeighbourAt(3, 4), &CellAt(4, 2, 2));
    EXPECT_EQ(inner.NeighbourAt(5, 4), &CellAt(4, 1, 3));
    EXPECT_EQ(inner.NeighbourAt(6, 4), &CellAt(4, 0, 2));
    // A border cell of column 0 has no neighbour to its left, not the last
    // cell of the row above.
    EXPECT_EQ(CellAt(4, 0, 2).NeighbourAt(7, 4), nullptr);
    EXPECT_EQ(CellAt(4, 2, 0).NeighbourAt(1, 4), nullptr);
    EXPECT_EQ(CellAt(4, 2, 3).NeighbourAt(4, 4), nullptr);
    EXPECT_EQ(CellAt(4, 3, 1).NeighbourAt(2, 4), nullptr);
    EXPECT_EQ(CellIndex(inner), 9);
}

TEST_F(TrackNetworkTest, FindCellScansAndWraps) {
    Grid(4);
    // Only the inner cells are found without border or corner in the mask.
    EXPECT_EQ(FindCell(CELL_EMPTY, 4, 0, 0, false, false), &g_cells[5]);
    EXPECT_EQ(FindCell(CELL_EMPTY, 4, 0, 0, true, false), &g_cells[5]);
    EXPECT_EQ(FindCell(CELL_EMPTY, 4, 2, 1, false, false), &g_cells[6]);
    // By columns from one cell below cell 6: 10 (busy), 14 and 2 (border),
    // then 6, wrapping round the grid. With 6 busy too, the next line starts
    // at 11: 11, 15, 3, 7, then 12, 0, 4, 8, then 13, 1 and 5.
    g_cells[10].flags |= CELL_BUSY;
    EXPECT_EQ(FindCell(CELL_EMPTY, 4, 2, 1, true, false), &g_cells[6]);
    EXPECT_EQ(FindCell(CELL_EMPTY | FIND_AFTER_START, 4, 2, 1, true, false), &g_cells[6]);
    g_cells[6].flags |= CELL_BUSY;
    EXPECT_EQ(FindCell(CELL_EMPTY | FIND_AFTER_START, 4, 2, 1, true, false), &g_cells[5]);
    g_cells[6].flags &= ~CELL_BUSY;
    // A start beyond the last cell wraps to the first.
    EXPECT_EQ(FindCell(CELL_EMPTY, 4, 3, 3, false, false), &g_cells[5]);
    EXPECT_EQ(FindCell(CELL_EMPTY, 4, 4, 4, false, false), &g_cells[5]);
    // Backwards from cell 5 wraps to the end and comes down to 9.
    EXPECT_EQ(FindCell(CELL_EMPTY | FIND_AFTER_START, 4, 1, 1, false, true), &g_cells[9]);
    // A busy cell is found only when the mask has CELL_BUSY too.
    EXPECT_EQ(FindCell(CELL_EMPTY | CELL_BUSY, 4, 2, 2, false, false), &g_cells[10]);
    // Border cells need CELL_BORDER in the mask; corners match nothing else.
    EXPECT_EQ(FindCell(CELL_EMPTY | CELL_BORDER, 4, 0, 0, false, false), &g_cells[1]);
    EXPECT_EQ(FindCell(CELL_CORNER, 4, 1, 1, false, false), &g_cells[12]);
    EXPECT_EQ(FindCell(CELL_FULL, 4, 1, 1, false, false), nullptr);
}

// --- Slots -------------------------------------------------------------------

TEST_F(TrackNetworkTest, BeginTransitionKeepsGrowAndPulseAndBlendsChangesFromTheOldShape) {
    TrackSlot slot{};
    SetSlot(slot, 2, 3);
    EXPECT_EQ(slot.shape, 1);
    EXPECT_EQ(slot.previousShape, 1);
    EXPECT_EQ(BeginTransition(slot), 0);
    EXPECT_EQ(slot.counter, kAtRest);

    g_transitionLength = 12;
    slot.pendingEnd = 6;  // a swing of the end from 3 to 6
    slot.previousShape = 4;
    EXPECT_EQ(BeginTransition(slot), 1);
    EXPECT_EQ(slot.previousShape, 1);
    EXPECT_EQ(slot.end, 6);
    EXPECT_EQ(slot.shape, PortRelation(2, 6));
    EXPECT_EQ(slot.counter, 12);
    EXPECT_EQ(slot.length, 12);
    EXPECT_EQ(slot.pendingEnd, kNoPort);
    EXPECT_EQ(slot.pendingStart, kNoPort);

    for (int kind : {kGrowShape, kPulseShape}) {
        SetSlot(slot, 2, 6);
        slot.previousShape = kind;
        slot.pendingEnd = 6;
        EXPECT_EQ(BeginTransition(slot), 1);
        EXPECT_EQ(slot.previousShape, kind);
    }

    // Both ends move: the old start is kept as the blend's source.
    SetSlot(slot, 2, 6);
    slot.pendingEnd = 1;
    slot.pendingStart = 4;
    EXPECT_EQ(BeginTransition(slot), 1);
    EXPECT_EQ(slot.start, 4);
    EXPECT_EQ(slot.end, 1);
    EXPECT_EQ(slot.pendingStart, 2);
    EXPECT_EQ(slot.shape, PortRelation(4, 1));
    EXPECT_EQ(slot.previousShape, PortRelation(2, 6));
}

TEST_F(TrackNetworkTest, NegativeTransitionLengthChangesTheTrackAtOnce) {
    g_transitionLength = -1;
    for (int start : {2, 5}) {
        TrackSlot slot{};
        SetSlot(slot, start, SiblingPort(start));
        slot.pendingEnd = MatePort(start);
        slot.pendingStart = SiblingPort(start);
        EXPECT_EQ(BeginTransition(slot), 1);
        EXPECT_EQ(slot.start, SiblingPort(start));
        EXPECT_EQ(slot.end, MatePort(start));
        EXPECT_EQ(slot.counter, -1);
        EXPECT_EQ(slot.pendingStart, kNoPort);
        // PortRelation(start, -1): start + 1 for an odd start, 7 - start for
        // an even one.
        const int newStart = SiblingPort(start);
        const int expected = (newStart & 1) != 0 ? (newStart + 1) & 7 : 7 - newStart;
        EXPECT_EQ(slot.previousShape, expected);
    }
}

// --- Slot searches and changes -------------------------------------------------

TEST_F(TrackNetworkTest, SlotSearchesFindPortsAndFreeRoom) {
    Grid(4);
    Place(1, 1, {{0, 1}, {5, 2}});
    TrackCell& cell = CellAt(4, 1, 1);
    EXPECT_EQ(cell.FindSlotWithPort(2), 1);
    EXPECT_EQ(cell.FindSlotWithPort(5), 1);
    EXPECT_EQ(cell.FindSlotWithPort(3), -1);
    EXPECT_EQ(cell.OtherEnd(2), 5);
    EXPECT_EQ(cell.OtherEnd(0), 1);
    EXPECT_EQ(cell.OtherEnd(7), kNoPort);
    EXPECT_EQ(cell.FindFreePort(0), 3);
    EXPECT_EQ(cell.FindFreePort(6), 6);
    EXPECT_EQ(cell.FindFreePort(5), 6);
    cell.current = 0;
    EXPECT_EQ(cell.FindFreeSlot(), 2);
    EXPECT_EQ(cell.current, 2);
    EXPECT_EQ(cell.FindUsedSlotFrom(2), 0);
    EXPECT_EQ(cell.FindUsedSlotFrom(5), 1);
    EXPECT_EQ(cell.current, 1);

    // Selecting a port as the start turns the track round when needed.
    EXPECT_EQ(cell.SelectSlotOf(2, PortAs::End), 1);
    EXPECT_EQ(cell.slots[1].end, 2);
    EXPECT_EQ(cell.SelectSlotOf(2, PortAs::Start), 1);
    EXPECT_EQ(cell.slots[1].start, 2);
    EXPECT_EQ(cell.slots[1].end, 5);
    EXPECT_EQ(cell.slots[1].shape, PortRelation(2, 5));
    EXPECT_EQ(cell.SelectSlotOf(4, PortAs::End), -1);
    EXPECT_EQ(cell.current, 1);
}

TEST_F(TrackNetworkTest, OccupyingSlotsMovesCellsFromEmptyToOpenToFull) {
    Grid(4);
    TrackCell& cell = CellAt(4, 2, 2);
    const int pairs[4][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(cell.AddTrack(pairs[i][0], pairs[i][1]), i);
        EXPECT_EQ(cell.slots[i].previousShape, kGrowShape);
        EXPECT_EQ(cell.slots[i].pendingEnd, pairs[i][1]);
        EXPECT_EQ(cell.flags & CELL_EMPTY, 0u);
        EXPECT_EQ((cell.flags & CELL_OPEN) != 0, i < 3);
        EXPECT_EQ((cell.flags & CELL_FULL) != 0, i == 3);
    }
    // A fifth track fails and leaves the cell as it was.
    const TrackCell before = cell;
    EXPECT_EQ(cell.AddTrack(0, 1), -1);
    EXPECT_EQ(std::memcmp(&before, &cell, sizeof cell), 0);
    EXPECT_EQ(cell.DuplicateSlotReversed(0), -1);

    // A border cell is full with its first track.
    TrackCell& border = CellAt(4, 0, 1);
    EXPECT_EQ(border.AddTrack(3, 2), 0);
    EXPECT_EQ(border.flags, CELL_BORDER | CELL_FULL | 2u);
}

TEST_F(TrackNetworkTest, BeginCellTransitionsReportsTheStartedSlots) {
    Grid(4);
    TrackCell& cell = CellAt(4, 1, 1);
    cell.AddTrack(0, 1);
    cell.AddTrack(4, 5);
    cell.flags |= CELL_PULSED;
    EXPECT_EQ(cell.BeginCellTransitions(), 0b11);
    EXPECT_EQ(cell.flags & (CELL_BUSY | CELL_PULSED), CELL_BUSY);
    EXPECT_EQ(cell.slots[0].counter, 10);
    // Nothing pending: every slot comes to rest and the cell is not busy.
    EXPECT_EQ(cell.BeginCellTransitions(), 0);
    EXPECT_EQ(cell.flags & CELL_BUSY, 0u);
    EXPECT_EQ(cell.slots[1].counter, kAtRest);

    cell.PulseAt(4);
    EXPECT_EQ(cell.current, 1);
    EXPECT_EQ(cell.slots[1].end, 4);
    EXPECT_EQ(cell.slots[1].pendingEnd, 4);
    EXPECT_EQ(cell.slots[1].previousShape, kPulseShape);
    EXPECT_NE(cell.flags & CELL_PULSED, 0u);
    EXPECT_EQ(cell.BeginCellTransitions(), 0b10);
}

TEST_F(TrackNetworkTest, TurnPortAndCheckTurn) {
    // From port 0 (side 0): k bit 2 clear turns to side 1, set to side 3; k
    // bit 1 picks the port of that side.
    EXPECT_EQ(TurnPort(0, 1), 2);
    EXPECT_EQ(TurnPort(0, 3), 3);
    EXPECT_EQ(TurnPort(0, 5), 6);
    EXPECT_EQ(TurnPort(0, 7), 7);
    EXPECT_EQ(TurnPort(7, 1), 0);
    EXPECT_EQ(TurnPort(7, 5), 4);
    for (int port = 0; port < kPortCount; ++port) {
        for (int k = 1; k < 16; k += 2) {
            const int side = SideOfPort(TurnPort(port, k));
            EXPECT_EQ(side, (SideOfPort(port) + ((k & 4) != 0 ? 3 : 1)) % 4);
        }
    }

    Grid(4);
    TrackCell& cell = CellAt(4, 1, 1);
    EXPECT_EQ(cell.CheckTurn(0, 5, RULE_NO_STRAIGHT), -1);
    EXPECT_EQ(cell.CheckTurn(0, 5, RULE_ONE_WIDE | RULE_NO_FLY), 0);
    EXPECT_EQ(cell.CheckTurn(0, 3, RULE_ONE_WIDE), 0);
    Place(1, 1, {{6, 1}});  // a wide arc
    EXPECT_EQ(cell.CheckTurn(0, 3, RULE_ONE_WIDE), -1);
    EXPECT_EQ(cell.CheckTurn(0, 3, RULE_NO_STRAIGHT), 0);
    EXPECT_EQ(cell.CheckTurn(0, 4, RULE_ONE_WIDE | RULE_NO_STRAIGHT), 0);
}

// --- Rewiring operations -----------------------------------------------------

TEST_F(TrackNetworkTest, SeedLoopPlacesTwoFacingUTurns) {
    Grid(4);
    TrackCell& cell = CellAt(4, 1, 1);
    ASSERT_EQ(cell.SeedLoop(out_, 4, 2), 2);
    TrackCell& right = CellAt(4, 2, 1);
    EXPECT_EQ(out_[0], &cell);
    EXPECT_EQ(out_[1], &right);
    EXPECT_EQ(cell.slots[0].start, 2);
    EXPECT_EQ(cell.slots[0].end, 3);
    EXPECT_EQ(right.slots[0].start, 7);
    EXPECT_EQ(right.slots[0].end, 6);
    for (const TrackCell* seeded : {&cell, &right}) {
        EXPECT_EQ(seeded->slots[0].shape, 1);
        EXPECT_EQ(seeded->slots[0].previousShape, kGrowShape);
        EXPECT_EQ(seeded->slots[0].counter, 10);
        EXPECT_EQ(seeded->flags, CELL_OPEN | CELL_BUSY);
    }
    EXPECT_EQ(NetworkFaults(4), "");
}

TEST_F(TrackNetworkTest, SeedLoopIntoTheBorderAndOutOfTheGrid) {
    Grid(4);
    TrackCell& cell = CellAt(4, 1, 1);
    ASSERT_EQ(cell.SeedLoop(out_, 4, 0), 2);
    EXPECT_EQ(out_[1], &CellAt(4, 1, 0));
    EXPECT_EQ(CellAt(4, 1, 0).flags, CELL_BORDER | CELL_FULL | CELL_BUSY | 4u);
    EXPECT_EQ(NetworkFaults(4), "");
    // From a border cell's outer side there is no neighbour: one U-turn only.
    TrackCell& border = CellAt(4, 0, 2);
    EXPECT_EQ(border.SeedLoop(out_, 4, 6), 0);
    EXPECT_EQ(border.slots[0].shape, 1);
}

TEST_F(TrackNetworkTest, BranchSplitsATrackThroughTheFirstFreeSide) {
    // Cell (1, 1) of a 5 by 5 grid holds the U-turn 2 -> 3 of a first loop.
    Grid(5);
    ASSERT_EQ(CellAt(5, 1, 1).SeedLoop(out_, 5, 2), 2);
    FinishTransitions(5);
    TrackCell& cell = CellAt(5, 1, 1);
    // Slot 0 (2 -> 3) is split through port 4, the first free port from 4:
    // the copy runs 3 -> 4, the old track 2 -> 5.
    ASSERT_EQ(cell.BranchTrack(out_, 5, 0, 4, 0), 2);
    EXPECT_EQ(out_[0], &cell);
    EXPECT_EQ(out_[1], &CellAt(5, 1, 2));
    EXPECT_EQ(cell.current, 0);
    EXPECT_EQ(cell.slots[0].start, 2);
    EXPECT_EQ(cell.slots[0].end, 5);
    EXPECT_EQ(cell.slots[0].previousShape, 1);
    EXPECT_EQ(cell.slots[1].start, 3);
    EXPECT_EQ(cell.slots[1].end, 4);
    EXPECT_EQ(cell.slots[1].previousShape, PortRelation(3, 2));
    // The neighbour below gets the U-turn mate(4) = 1 -> 0 that closes the
    // loop.
    const TrackCell& below = CellAt(5, 1, 2);
    EXPECT_EQ(below.slots[0].start, 1);
    EXPECT_EQ(below.slots[0].end, 0);
    EXPECT_EQ(below.slots[0].previousShape, kGrowShape);
    EXPECT_EQ(NetworkFaults(5), "");
}

TEST_F(TrackNetworkTest, BranchUnderNoStraightTriesTheNextFreePorts) {
    // Cell (2, 2) of a 5 by 5 grid: a first loop through side 0, branched
    // through side 3, holds 0 -> 7 and the wide arc 1 -> 6.
    Grid(5);
    TrackCell& cell = CellAt(5, 2, 2);
    ASSERT_EQ(cell.SeedLoop(out_, 5, 0), 2);
    FinishTransitions(5);
    ASSERT_EQ(cell.BranchTrack(out_, 5, 0, 6, 0), 2);
    EXPECT_EQ(out_[1], &CellAt(5, 1, 2));
    FinishTransitions(5);
    ASSERT_EQ(NetworkFaults(5), "");
    ASSERT_EQ(TrackPairs(cell), (std::multiset<std::pair<int, int>>{{0, 7}, {1, 6}}));
    const TrackCell before = cell;
    const TrackCell beforeRight = CellAt(5, 3, 2);

    // Splitting 1 -> 6 through port 5 makes 6 -> 5 and 1 -> 4, which runs
    // straight across; without the rule that is what happens.
    ASSERT_EQ(cell.BranchTrack(out_, 5, 1, 5, 0), 2);
    EXPECT_EQ(TrackPairs(cell), (std::multiset<std::pair<int, int>>{{0, 7}, {1, 4}, {5, 6}}));
    EXPECT_EQ(out_[1], &CellAt(5, 2, 3));
    FinishTransitions(5);
    EXPECT_EQ(NetworkFaults(5), "");

    // Under RULE_NO_STRAIGHT (rules 1) the branch moves on to the first free
    // port from (5 + 1) AND 7: port 2, giving 6 -> 2 and 1 -> 3 through side 1.
    InitGrid(5);
    cell = before;
    for (auto [column, row, start] : {std::tuple{2, 1, 5}, std::tuple{1, 2, 2}}) {
        CellAt(5, column, row).AddTrack(start, SiblingPort(start));
        CellAt(5, column, row).BeginCellTransitions();
    }
    FinishTransitions(5);
    ASSERT_EQ(NetworkFaults(5), "");
    ASSERT_EQ(cell.BranchTrack(out_, 5, 1, 5, RULE_NO_STRAIGHT), 2);
    EXPECT_EQ(TrackPairs(cell), (std::multiset<std::pair<int, int>>{{0, 7}, {1, 3}, {2, 6}}));
    EXPECT_EQ(out_[1], &CellAt(5, 3, 2));
    EXPECT_NE(std::memcmp(&CellAt(5, 3, 2), &beforeRight, sizeof beforeRight), 0);
    FinishTransitions(5);
    EXPECT_EQ(NetworkFaults(5), "");
}

TEST_F(TrackNetworkTest, RerouteWithEveryNeighbourBusyChangesNothing) {
    Grid(5);
    Place(2, 2, {{0, 1}, {2, 3}, {4, 5}, {6, 7}});
    Place(2, 1, {{5, 4}});
    Place(3, 2, {{7, 6}});
    Place(2, 3, {{1, 0}});
    Place(1, 2, {{3, 2}});
    ASSERT_EQ(NetworkFaults(5), "");
    for (int index = 0; index < 25; ++index) {
        if (&g_cells[index] != &CellAt(5, 2, 2)) g_cells[index].flags |= CELL_BUSY;
    }
    TrackCell before[25];
    std::memcpy(before, g_cells, sizeof before);
    EXPECT_EQ(CellAt(5, 2, 2).RerouteCell(out_, 5, 3, 2, 0), 0);
    EXPECT_EQ(std::memcmp(before, g_cells, sizeof before), 0);
}



// A 3 by 3 grid: the middle cell holds four U-turns, one on each side, and
// each border cell the facing U-turn; the corners stay empty.
class RerouteTest : public TrackNetworkTest {
protected:
    void SetUp() override {
        TrackNetworkTest::SetUp();
        Grid(3);
        Place(1, 1, {{0, 1}, {2, 3}, {4, 5}, {6, 7}});
        Place(1, 0, {{5, 4}});
        Place(2, 1, {{7, 6}});
        Place(1, 2, {{1, 0}});
        Place(0, 1, {{3, 2}});
        ASSERT_EQ(NetworkFaults(3), "");
    }

    TrackCell& middle() { return CellAt(3, 1, 1); }
};

TEST_F(RerouteTest, WalkJoinsEachStartToTheNextFreePort) {
    // portHint 0, turnSeed 0 (step 1): the track at 0 turns round to 1 -> 0
    // and 1 is blocked; the walk accepts 2 for start 1, then 4 for start 3,
    // 6 for start 5, passes 0 once and accepts it for start 7. Every track
    // becomes a quarter turn at a corner. With turnSeed 1 (step 3, then 1)
    // the first accepted port is 3, giving 1 -> 3 and 2 -> 4.
    struct Track {
        int start;
        int end;
        int previousShape;
        int shape;
    };
    struct Case {
        int turnSeed;
        Track expected[kSlotsPerCell];
    };
    const Case cases[] = {
        {0, {{1, 2, 1, 7}, {3, 4, 1, 7}, {5, 6, 1, 7}, {7, 0, 1, 7}}},
        {1, {{1, 3, 1, 6}, {2, 4, 1, 2}, {5, 6, 1, 7}, {7, 0, 1, 7}}},
    };
    for (const Case& c : cases) {
        SetUp();
        ASSERT_EQ(middle().RerouteCell(out_, 3, 0, c.turnSeed, RULE_NO_FLY), 5);
        for (int k = 0; k < kSlotsPerCell; ++k) {
            const TrackSlot& slot = middle().slots[k];
            EXPECT_EQ(slot.start, c.expected[k].start) << c.turnSeed << " slot " << k;
            EXPECT_EQ(slot.end, c.expected[k].end) << c.turnSeed << " slot " << k;
            EXPECT_EQ(slot.previousShape, c.expected[k].previousShape);
            EXPECT_EQ(slot.shape, c.expected[k].shape);
            EXPECT_EQ(slot.counter, 10);
        }
        // The sides are visited from side 0 in the order 0, 3, 2, 1; each
        // border neighbour finds no track at its exit and refreshes its
        // U-turn in place.
        const int listed[5] = {4, 1, 3, 7, 5};
        for (int i = 0; i < 5; ++i) EXPECT_EQ(CellIndex(*out_[i]), listed[i]);
        for (int i = 1; i < 5; ++i) {
            EXPECT_EQ(out_[i]->slots[0].shape, 1);
            EXPECT_EQ(out_[i]->slots[0].counter, 10);
            EXPECT_NE(out_[i]->flags & CELL_BUSY, 0u);
        }
        FinishTransitions(3);
        EXPECT_EQ(NetworkFaults(3), "");
    }
}

TEST_F(RerouteTest, BlockedSidesKeepTheirTracks) {
    // With the left and lower neighbours busy, ports 4 to 7 stay as they are.
    CellAt(3, 0, 1).flags |= CELL_BUSY;
    CellAt(3, 1, 2).flags |= CELL_BUSY;
    const int listed = middle().RerouteCell(out_, 3, 5, 0, RULE_NO_FLY);
    ASSERT_GT(listed, 0);
    for (int port = 4; port < kPortCount; ++port) {
        EXPECT_EQ(middle().OtherEnd(port), SiblingPort(port)) << port;
    }
    for (int i = 0; i < listed; ++i) {
        EXPECT_NE(out_[i], &CellAt(3, 0, 1));
        EXPECT_NE(out_[i], &CellAt(3, 1, 2));
    }
}

// --- Random rewiring ---------------------------------------------------------

namespace random_rewiring {

struct Tally {
    int seeds = 0;
    int branches = 0;
    int reroutes = 0;
    int duplicateListings = 0;
    int pulses = 0;
    // Tracks both of whose ports changed, with and without RULE_NO_FLY.
    int flights[2] = {};
    // New straight tracks in rerouted cells, without and with RULE_NO_STRAIGHT.
    int straight[2] = {};
    // Rerouted cells given two new wide arcs under RULE_NO_FLY, without and
    // with RULE_ONE_WIDE.
    int twoWide[2] = {};
};

std::pair<int, int> Ports(const TrackSlot& slot) {
    return {std::min(slot.start, slot.end), std::max(slot.start, slot.end)};
}

// Compares the listed cells with their state before the operation.
void TallyChanges(TrackCell* const* out, int listed, const TrackCell* before, bool reroute,
                  std::uint32_t rules, Tally& tally) {
    for (int i = 0; i < listed; ++i) {
        const TrackCell& cell = *out[i];
        const TrackCell& old = before[CellIndex(cell)];
        const bool reroutedCell = reroute && i == 0;
        int newWide = 0;
        for (int k = 0; k < kSlotsPerCell; ++k) {
            const TrackSlot& slot = cell.slots[k];
            if (slot.previousShape == kPulseShape && slot.counter >= 0) ++tally.pulses;
            if (old.slots[k].shape == kFreeShape) continue;
            const auto [oldLow, oldHigh] = Ports(old.slots[k]);
            const auto [low, high] = Ports(slot);
            if (oldLow == low && oldHigh == high) continue;
            if (oldLow != low && oldLow != high && oldHigh != low && oldHigh != high) {
                ++tally.flights[(rules & RULE_NO_FLY) != 0];
            }
            if (reroutedCell && slot.shape == 5) ++tally.straight[(rules & RULE_NO_STRAIGHT) != 0];
            newWide += slot.shape == 3;
        }
        if (reroutedCell && newWide > 1 && (rules & RULE_NO_FLY) != 0) {
            ++tally.twoWide[(rules & RULE_ONE_WIDE) != 0];
        }
    }
}

// Seeds a loop and then rewires like the drawings' movers: a random cell
// with room is branched, a random full cell rerouted, under a random rules
// word and transition length; transitions end after a random number of steps.
// Stops at the first step that leaves the network broken and reports it.
std::string Rewire(int count, unsigned seed, int steps, Tally& tally) {
    std::mt19937 random(seed);
    const auto draw = [&](int bound) { return static_cast<int>(random() % bound); };
    InitGrid(count);
    TrackCell* out[kMaxChangedCells] = {};
    g_transitionLength = 6;
    TrackCell* first = FindCell(CELL_EMPTY, count, draw(count), draw(count), false, false);
    if (first == nullptr || first->SeedLoop(out, count, 2 * draw(4)) != 2) return "no seed";
    ++tally.seeds;
    for (int step = 0; step < steps; ++step) {
        constexpr int kLengths[4] = {-1, 6, 8, 13};
        g_transitionLength = kLengths[draw(4)];
        const std::uint32_t rules = static_cast<std::uint32_t>(draw(8));
        const std::uint32_t mask = draw(2) == 0 ? CELL_OPEN : CELL_FULL;
        TrackCell* cell =
            FindCell(mask, count, draw(count), draw(count), draw(2) == 0, draw(2) == 0);
        int listed = 0;
        static TrackCell before[kTrackCellCapacity];
        std::memcpy(before, g_cells, sizeof before);
        const bool reroute = cell != nullptr && (cell->flags & CELL_FULL) != 0;
        if (reroute) {
            listed = cell->RerouteCell(out, count, draw(8), draw(32), rules);
            tally.reroutes += listed > 0;
        } else if (cell != nullptr) {
            listed = cell->BranchTrack(out, count, draw(4), draw(8), rules);
            tally.branches += listed > 0;
        }
        if (listed < 0 || listed > kMaxChangedCells) return "list of " + std::to_string(listed);
        std::set<const TrackCell*> distinct;
        for (int i = 0; i < listed; ++i) {
            const int index = CellIndex(*out[i]);
            if (index < 0 || index >= count * count) return "listed a cell outside the grid";
            distinct.insert(out[i]);
        }
        tally.duplicateListings += static_cast<int>(listed - distinct.size());
        TallyChanges(out, listed, before, reroute, rules, tally);
        if (draw(3) == 0) FinishTransitions(count);
        std::string faults = NetworkFaults(count);
        if (!faults.empty()) return "step " + std::to_string(step) + ":\n" + faults;
    }
    return "";
}

}  // namespace random_rewiring

TEST_F(TrackNetworkTest, RandomRewiringKeepsEveryPortMatchedAndHonoursTheRules) {
    random_rewiring::Tally tally;
    for (int count : {4, 5, 10, 18}) {
        for (unsigned seed = 1; seed <= 4; ++seed) {
            EXPECT_EQ(random_rewiring::Rewire(count, seed, 1500, tally), "")
                << "count " << count << ", seed " << seed;
        }
    }
    // The walk did real work, not only failed searches.
    EXPECT_GT(tally.branches, 1000);
    EXPECT_GT(tally.reroutes, 5000);
    EXPECT_GT(tally.pulses, 0);
    EXPECT_EQ(tally.duplicateListings, 0);
    // Each rule removes what happens without it.
    EXPECT_GT(tally.flights[0], 0);
    EXPECT_EQ(tally.flights[1], 0);
    EXPECT_GT(tally.straight[0], 0);
    EXPECT_EQ(tally.straight[1], 0);
    EXPECT_GT(tally.twoWide[0], 0);
    EXPECT_EQ(tally.twoWide[1], 0);
}

TEST_F(TrackNetworkTest, NetworkOperationsDrawNoRandomNumbers) {
    constexpr unsigned kSeed = 20261216;
    SeedRandom(kSeed);
    const int firstDraw = NextRandom();
    SeedRandom(kSeed);
    random_rewiring::Tally tally;
    ASSERT_EQ(random_rewiring::Rewire(6, 3, 300, tally), "");
    EXPECT_GT(tally.reroutes, 0);
    EXPECT_EQ(NextRandom(), firstDraw);
}

// --- Slot animation ----------------------------------------------------------

bool operator==(TrackPoint a, TrackPoint b) { return a.x == b.x && a.y == b.y; }

// Paths of animating slots, built in the work memory with sentinels around
// the track regions.
class SlotAnimationTest : public TrackMemoryTest {
protected:
    static constexpr int kCellSize = 63;

    void SetUp() override {
        TrackMemoryTest::SetUp();
        BuildShapes(kCellSize);
        SetSideShapes(0);
        g_transitionLength = 10;
    }

    static std::vector<TrackPoint> Path() {
        const PointList& path = g_trackShapes[PATH_OUT];
        std::vector<TrackPoint> points;
        for (int i = 0; i < path.Count(); ++i) points.push_back(path.At(i));
        return points;
    }

    // The resting path of a track: its base shape placed at its start.
    static std::vector<TrackPoint> RestingPath(int shape, int start) {
        PlaceShape(shape, MORPH_INPUT_A, start);
        const PointList& list = g_trackShapes[MORPH_INPUT_A];
        std::vector<TrackPoint> points;
        for (int i = 0; i < list.Count(); ++i) points.push_back(list.At(i));
        return points;
    }

    static bool Same(const std::vector<TrackPoint>& a, const std::vector<TrackPoint>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                          [](TrackPoint p, TrackPoint q) { return p.x == q.x && p.y == q.y; });
    }
};

TEST_F(SlotAnimationTest, TransitionRunsFromLengthDownToZeroThenRests) {
    TrackSlot slot{};
    SetSlot(slot, 0, 1);
    slot.pendingEnd = 4;
    g_transitionLength = 5;
    ASSERT_EQ(BeginTransition(slot), 1);
    // Frames with counter 5, 4, ..., 0: the first shows the old U-turn, the
    // last the new S-curve, each ending on its end port.
    for (int counter = 5; counter >= 0; --counter) {
        EXPECT_EQ(slot.counter, counter);
        ASSERT_EQ(AdvanceSlot(slot), 1);
        EXPECT_EQ(slot.length, 5);
        const std::vector<TrackPoint> path = Path();
        ASSERT_FALSE(path.empty());
        if (counter == 5) {
            EXPECT_TRUE(path.back() == PortPosition(1));
        }
        if (counter == 0) {
            EXPECT_TRUE(path.back() == PortPosition(4));
        }
        const StepCheck steps = CheckSteps(g_trackShapes[PATH_OUT]);
        EXPECT_LE(steps.largest, 1.0 + 1e-9) << "counter " << counter << " at " << steps.largestAt;
    }
    EXPECT_EQ(slot.counter, kAtRest);
    EXPECT_EQ(slot.previousShape, PortRelation(0, kNoPort));
    EXPECT_EQ(AdvanceSlot(slot), 0);
    EXPECT_TRUE(Same(Path(), RestingPath(4, 0)));

    InitCell(g_cells[0], 0, 0, CELL_EMPTY);
    EXPECT_EQ(AdvanceSlot(g_cells[0].slots[0]), -1);
}

TEST_F(SlotAnimationTest, NegativeLengthShowsTheNewTrackAtOnce) {
    TrackSlot slot{};
    SetSlot(slot, 3, 2);
    slot.pendingEnd = 6;
    g_transitionLength = -1;
    ASSERT_EQ(BeginTransition(slot), 1);
    EXPECT_EQ(AdvanceSlot(slot), 0);
    EXPECT_TRUE(Same(Path(), RestingPath(PortRelation(3, 6), 3)));
}

TEST_F(SlotAnimationTest, GrowStartsAtTheSideShapeAndEndsOnTheTrack) {
    InitGrid(4);
    TrackCell& cell = g_cells[5];
    g_transitionLength = 4;
    cell.AddTrack(2, 3);
    ASSERT_EQ(cell.BeginCellTransitions(), 1);
    ASSERT_EQ(AdvanceSlot(cell.slots[0]), 1);
    const TrackPoint centre{static_cast<double>(g_cellHalf), static_cast<double>(g_cellHalf)};
    EXPECT_TRUE(Path().back() == centre);
    for (int frame = 1; frame < 4; ++frame) ASSERT_EQ(AdvanceSlot(cell.slots[0]), 1);
    ASSERT_EQ(AdvanceSlot(cell.slots[0]), 1);
    EXPECT_TRUE(Path().back() == PortPosition(3));
    EXPECT_EQ(AdvanceSlot(cell.slots[0]), 0);
}

TEST_F(SlotAnimationTest, PulseTurnsHalfwayAndBack) {
    // A U-turn pulses through its side shape, any other track through its
    // half-turned counterpart; the first and last frames show the track.
    for (const auto& [start, end] : {std::pair{2, 3}, std::pair{0, 5}, std::pair{6, 1}}) {
        InitGrid(4);
        TrackCell& cell = g_cells[5];
        cell.FindFreeSlot();
        cell.OccupySlot(start, end);
        cell.PulseAt(end);
        g_transitionLength = 6;
        ASSERT_EQ(cell.BeginCellTransitions(), 1);
        std::vector<std::vector<TrackPoint>> frames;
        while (AdvanceSlot(cell.slots[0]) == 1) frames.push_back(Path());
        ASSERT_EQ(frames.size(), 7u);
        EXPECT_TRUE(Same(frames.front(), frames.back())) << start;
        EXPECT_TRUE(Same(frames[1], frames[5])) << start;
        EXPECT_FALSE(Same(frames.front(), frames[3])) << start;
        EXPECT_TRUE(frames.front().back() == PortPosition(end));
    }
}

TEST_F(SlotAnimationTest, DrawnFramesOfARandomNetworkStayInTheirRegions) {
    // Rewires a 4 by 4 grid as drawing 4 does and draws every busy cell each
    // frame; resting paths must join their ports, and no path may write
    // outside the shape area (the fixture checks the sentinels).
    std::mt19937 random(5);
    const auto draw = [&](int bound) { return static_cast<int>(random() % bound); };
    constexpr int kCount = 4;
    InitGrid(kCount);
    TrackCell* out[kMaxChangedCells] = {};
    g_transitionLength = 6;
    ASSERT_EQ(g_cells[5].SeedLoop(out, kCount, 2), 2);
    int transitionFrames = 0;
    for (int step = 0; step < 400; ++step) {
        for (int index = 0; index < kCount * kCount; ++index) {
            TrackCell& cell = g_cells[index];
            if ((cell.flags & (CELL_EMPTY | CELL_CORNER)) != 0) continue;
            int animating = 0;
            for (TrackSlot& slot : cell.slots) {
                const int result = AdvanceSlot(slot);
                if (result < 0) continue;
                if (result == 1) {
                    ++animating;
                    ++transitionFrames;
                } else {
                    EXPECT_TRUE(Path().front() == PortPosition(slot.start));
                    EXPECT_TRUE(Path().back() == PortPosition(slot.end));
                }
                ASSERT_GT(g_trackShapes[PATH_OUT].Count(), 0);
            }
            if (animating == 0) cell.flags &= ~CELL_BUSY;
        }
        g_transitionLength = 3 + draw(12);
        const std::uint32_t mask = draw(2) == 0 ? CELL_OPEN : CELL_FULL;
        TrackCell* cell = FindCell(mask, kCount, draw(kCount), draw(kCount), draw(2), draw(2));
        if (cell == nullptr) continue;
        if ((cell->flags & CELL_FULL) != 0) {
            cell->RerouteCell(out, kCount, draw(8), draw(32), static_cast<std::uint32_t>(draw(8)));
        } else {
            cell->BranchTrack(out, kCount, draw(4), draw(8), static_cast<std::uint32_t>(draw(8)));
        }
    }
    EXPECT_GT(transitionFrames, 1000);
}

}  // namespace
}  // namespace kelvo
