#include "parquet/soft_parquet.h"

#include <cstdlib>

#include "core/mode.h"
#include "core/random_sequence.h"
#include "core/render_status.h"
#include "tracks/cell_drawing.h"
#include "tracks/track_brushes.h"
#include "tracks/track_geometry.h"
#include "tracks/track_network.h"
#include "tracks/track_paths.h"

// Sections: state, swing of changed cells, frame, options, start, step.

namespace kelvo {

std::uint32_t g_softRules = 0;
std::uint32_t g_softOptions = 0;
std::int32_t g_softLength = 0;
std::int32_t g_softWidth = 0;
RewiringState g_softRewiring;

namespace {

// --- State -------------------------------------------------------------------

LargeCellGrid g_softGrid;

// g_tileStride is the cell's edge plus the brush's width and a margin column.
constexpr int kSoftTileMargin = 9;
// Side segments just outside each side: new tracks grow from there.
constexpr int kSoftSideSegments = -1;

// The starting figure of the alternate colours.
constexpr PresetCell kSoftPresets[kPresetCells] = {
    {5, {{3, 2, 5}, {4, 5, 2}}},
    {6, {{6, 7, 4}, {5, 4, 7}}},
    {9, {{2, 3, 0}, {1, 0, 3}}},
    {10, {{7, 6, 1}, {0, 1, 6}}},
};

// Transition length jitter: + h AND 31 above 24 frames, + h AND 15 above 15,
// + h AND 7 above 8.
constexpr std::int32_t kSoftJitter[][2] = {{24, 31}, {15, 15}, {8, 7}};

// --- Swing of changed cells ----------------------------------------------------

// Every slot of a preset cell swings by the smallest scale (none in cells
// too small for it).
void ScalePresetSwing(int cellIndex) {
    const SwingVector scale = g_softGrid.cellSize * 7 / 48 != 0 ? 1 : 0;
    for (int slot = 0; slot < kSlotsPerCell; ++slot) SetSlotSwingScale(cellIndex, slot, scale);
}

// Marks the changed cells busy and gives each of their slots a random swing
// scale of 7/48 to 14/48 of the cell size in each direction, either way.
void MarkChangedAndSwing(TrackCell** list, std::int32_t* busy, int changed) {
    const int d = g_softGrid.cellSize;
    for (int k = changed - 1; k >= 0; --k) {
        busy[k] = kEntryBusy;
        std::int32_t r = NextRandom();
        const int cellIndex = CellIndex(*list[k]);
        for (int slot = 0; slot < kSlotsPerCell; ++slot) {
            const int x = d * ((r & 7) + 7) / 48;
            const int y = d * (((r >> 3) & 7) + 7) / 48;
            const SwingVector scale = MakeSwingVector((r & 0x40) != 0 ? -x : x,
                                                      (r & 0x80) != 0 ? -y : y);
            if (cellIndex * kSlotsPerCell + slot < kSlotSwingScales) {
                SetSlotSwingScale(cellIndex, slot, scale);
            }
            r >>= 3;
        }
    }
}

// --- Frame -------------------------------------------------------------------

int DrawBusySoft(TrackCell& cell, Cell* map, int stride) {
    return DrawBusyCellSoft(cell, map, stride, CellIndex(cell));
}

}  // namespace

// --- Options -------------------------------------------------------------------

void SetSoftOptions(std::uint32_t mode, int /*width*/) {
    BuildSoftBrush(mode & MODE_OPT_RADIO);
    g_softOptions = mode & MODE_OPTIONS;
    g_softRules = RulesFromOptions(mode);
}

void DrawSoftFrame(DialogState& dialog) {
    g_softWidth = dialog.m_width;
    if (!DrawLargeCellFrame(dialog, g_softWidth, g_softGrid, g_softRewiring, DrawRestingCellSoft,
                            DrawBusySoft)) {
        return;
    }
    if ((g_softOptions & MODE_OPT_RADIO) != 0) {
        ColourBubbles(g_pixels, g_softWidth, {g_stepIndex, g_softLength});
    } else {
        ColourNoise(g_pixels, g_softWidth, g_stepIndex);
    }
}

// --- Start ---------------------------------------------------------------------

std::int32_t StartSoftParquet(DialogState& dialog) {
    g_stepIndex = 0;
    SetSwingTable(SwingTableChoice::Soft);
    FillNoiseTable();
    ResetNoiseSeeds();
    g_softGrid = LargeCellGridInMemory(dialog.m_width, dialog.m_height);
    if (g_softGrid.count == 0) return 0;
    SetUpLargeCellGrid(g_softGrid, kSoftTileMargin, kSoftSideSegments);
    SetSoftOptions(dialog.m_mode.load(), dialog.m_width);
    DrawSoftFrame(dialog);
    return g_softGrid.count;
}

// --- Step ----------------------------------------------------------------------

std::int32_t StepSoftParquet(DialogState& dialog, std::int32_t n) {
    if (g_softGrid.count == 0) return 0;
    ++g_stepIndex;
    const std::uint32_t mode = dialog.m_mode.load();
    const int count = g_softGrid.count;
    RewiringState& state = g_softRewiring;

    if (g_stepIndex == 1) {
        SetSoftOptions(mode, dialog.m_width);
        ResetMovers(state);
        const std::int32_t number = dialog.m_number.load();
        g_softLength = number <= 0 ? -1 : (number < 3 ? 3 : number);
        g_transitionLength = kSoftFirstLength;
        const SeedChoice choice = DrawSeedChoice(count);
        if ((g_softOptions & MODE_OPT_RADIO) != 0) {
            LayPresetFigure(state, kSoftPresets, choice, ScalePresetSwing);
        } else {
            SeedFirstLoop(state, count, choice);
        }
        dialog.m_value = 0;
        dialog.PostRenderStatus(RS_NUMBER, state.movers);
        return 0;
    }

    if ((mode & MODE_OPTIONS) != g_softOptions) SetSoftOptions(mode, dialog.m_width);
    if (n > 1) g_softRules ^= RULE_INSTANT;

    DrawSoftFrame(dialog);

    MoverRules rules;
    rules.count = count;
    rules.rules = g_softRules;
    rules.length = g_softLength;
    rules.jitter = kSoftJitter;
    rules.jitterCount = 3;
    rules.switchSidesWhenStuck = true;
    rules.markChanged = MarkChangedAndSwing;
    RunMovers(state, rules);
    return 0;
}

}  // namespace kelvo
