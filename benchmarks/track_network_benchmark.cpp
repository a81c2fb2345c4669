// Cost of one rewiring pass of the track network on the largest picture: in
// the grid of drawing 3 at 612 x 612 (cells of 63 pixels, 10 by 10 cells with
// the border ring), grown until no cell has room, every visible cell is
// rerouted once, row by row, under all three rules, with the changes taking
// effect at once; then the changed cells come to rest, as a drawn frame
// leaves them. The hints come from a fixed generator.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

#include "tracks/track_network.h"

namespace kelvo {
namespace {

constexpr int kGridCount = 10;  // drawing 3 at 612 x 612
constexpr std::uint32_t kAllRules = RULE_NO_STRAIGHT | RULE_ONE_WIDE | RULE_NO_FLY;

void RestCells(TrackCell* const* cells, int count) {
    for (int i = 0; i < count; ++i) cells[i]->flags &= ~CELL_BUSY;
}

// Seeds a loop in the middle and branches until no cell has room.
void GrowFullGrid(std::mt19937& random) {
    InitGrid(kGridCount);
    g_transitionLength = -1;
    TrackCell* out[kMaxChangedCells] = {};
    RestCells(out, g_cells[4 * kGridCount + 4].SeedLoop(out, kGridCount, 2));
    while (TrackCell* cell = FindCell(CELL_OPEN, kGridCount, 1, 1, false, false)) {
        const int changed =
            cell->BranchTrack(out, kGridCount, random() % 4, random() % 8, kAllRules);
        if (changed == 0) break;
        RestCells(out, changed);
    }
}

void BM_TrackNetworkReroutePass(benchmark::State& state) {
    std::mt19937 random(1);
    GrowFullGrid(random);
    TrackCell* out[kMaxChangedCells] = {};
    std::int64_t changedCells = 0;
    for (auto _ : state) {
        for (int row = 1; row < kGridCount - 1; ++row) {
            for (int column = 1; column < kGridCount - 1; ++column) {
                TrackCell& cell = g_cells[row * kGridCount + column];
                const int changed = cell.RerouteCell(out, kGridCount, random() % 8,
                                                     random() % 32, kAllRules);
                RestCells(out, changed);
                changedCells += changed;
            }
        }
        benchmark::ClobberMemory();
    }
    state.counters["changed cells per pass"] =
        benchmark::Counter(static_cast<double>(changedCells) / state.iterations());
}
BENCHMARK(BM_TrackNetworkReroutePass);

}  // namespace
}  // namespace kelvo
