#include "parquet/dash_parquet.h"

#include "core/mode.h"
#include "core/render_status.h"
#include "tracks/cell_drawing.h"
#include "tracks/track_brushes.h"
#include "tracks/track_geometry.h"
#include "tracks/track_network.h"
#include "tracks/track_paths.h"

// Sections: state, options, frame, start, step.

namespace kelvo {

std::uint32_t g_dashRules = 0;
std::uint32_t g_dashOptions = 0;
std::int32_t g_dashLength = 0;
std::int32_t g_flashFrames = 0;
std::int32_t g_dashWidth = 0;
RewiringState g_dashRewiring;

namespace {

// --- State -------------------------------------------------------------------

LargeCellGrid g_dashGrid;

// g_tileStride is the cell's edge plus the brush's width and a margin column.
constexpr int kDashTileMargin = 31;
// Side shapes near the middle of each side: new tracks grow from there.
constexpr int kDashSideShapes = 1;

// The starting figure of the alternate colours: four U-turn pairs around the
// picture's centre that swing into a figure of eight arcs.
constexpr PresetCell kDashPresets[kPresetCells] = {
    {5, {{2, 3, 5}, {4, 5, 3}}},
    {6, {{7, 6, 4}, {5, 4, 6}}},
    {9, {{3, 2, 0}, {1, 0, 2}}},
    {10, {{6, 7, 1}, {0, 1, 7}}},
};

// Transition length jitter: + h AND 15 above 20 frames, + h AND 7 above 8.
constexpr std::int32_t kDashJitter[][2] = {{20, 15}, {8, 7}};
}  // namespace

// --- Options -------------------------------------------------------------------

void SetDashOptions(std::uint32_t mode, int width) {
    BuildDashLook(mode & MODE_OPT_RADIO, width);
    g_dashOptions = mode & MODE_OPTIONS;
    g_dashRules = RulesFromOptions(mode);
}

void DrawDashFrame(DialogState& dialog) {
    g_dashWidth = dialog.m_width;
    if (!DrawLargeCellFrame(dialog, g_dashWidth, g_dashGrid, g_dashRewiring, DrawRestingCellDashed,
                            DrawBusyCellDashed)) {
        return;
    }
    ColourDashPicture(g_pixels, g_dashWidth, {g_stepIndex, g_dashLength, g_flashFrames != 0});
}

// --- Start ---------------------------------------------------------------------

std::int32_t StartDashParquet(DialogState& dialog) {
    g_stepIndex = 0;
    SetSwingTable(SwingTableChoice::LoopAndDash);
    g_dashGrid = LargeCellGridInMemory(dialog.m_width, dialog.m_height);
    if (g_dashGrid.count == 0) return 0;
    g_flashFrames = 0;
    SetUpLargeCellGrid(g_dashGrid, kDashTileMargin, kDashSideShapes);
    SetDashOptions(dialog.m_mode.load(), dialog.m_width);
    SetupDashPatterns();
    DrawDashFrame(dialog);
    return g_dashGrid.count;
}

// --- Step ----------------------------------------------------------------------

std::int32_t StepDashParquet(DialogState& dialog, std::int32_t n) {
    if (g_dashGrid.count == 0) return 0;
    ++g_stepIndex;
    const std::uint32_t mode = dialog.m_mode.load();
    const int count = g_dashGrid.count;
    RewiringState& state = g_dashRewiring;

    if (g_stepIndex == 1) {
        SetDashOptions(mode, dialog.m_width);
        ResetMovers(state);
        const std::int32_t number = dialog.m_number.load();
        g_dashLength = number <= 0 ? -1 : (number < 3 ? 3 : number);
        g_transitionLength = g_dashLength;
        const SeedChoice choice = DrawSeedChoice(count);
        if ((g_dashOptions & MODE_OPT_RADIO) != 0) {
            LayPresetFigure(state, kDashPresets, choice, nullptr);
        } else {
            SeedFirstLoop(state, count, choice);
        }
        dialog.m_value = state.score;
        dialog.PostRenderStatus(RS_NUMBER, state.movers);
        return 0;
    }

    if ((mode & MODE_OPTIONS) != g_dashOptions) SetDashOptions(mode, dialog.m_width);
    if (n > 1) g_dashRules ^= RULE_INSTANT;

    DrawDashFrame(dialog);
    if (g_flashFrames > 0) --g_flashFrames;

    MoverRules rules;
    rules.count = count;
    rules.rules = g_dashRules;
    rules.length = g_dashLength;
    rules.jitter = kDashJitter;
    rules.jitterCount = 2;
    rules.flashFrames = &g_flashFrames;
    RunMovers(state, rules);
    return 0;
}

}  // namespace kelvo
