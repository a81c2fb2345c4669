#pragma once

// Drawing 3 of the parquet view: closed loops of smooth tracks, drawn with the
// disc brush in one colour on a plain background, that grow through a square
// grid of cells. The first step seeds one small loop of two facing U-turns;
// every later step redraws the cells that are still animating and lets a few
// movers (independent workers, each with its own list of the cells it changed
// last) pick a cell near their last change and rewire it: branch a track of a
// cell with room into a neighbour, or reroute the tracks of a full cell. The
// score counts cells filled by branching; it is shown in the window caption and
// lets more movers join (one more per 4 points, up to the edit box's number,
// at most 16).
//
// Rules for callers:
// - Render thread only. The track work memory must be set up
//   (SetUpTrackWorkMemory) and the frame buffer must hold
//   dialog.m_width x dialog.m_height pixels (the picture is square).
// - The engine's generator (NextRandom) chooses the cells; the render thread
//   seeds it before each start.
// - A start overwrites the shared track grid, shapes and cell geometry; call
//   the step only after a start for the current picture size. A start that
//   cannot build a grid returns 0, and steps after it change nothing.
// - The step reads the option bits and m_number of the dialog at every call,
//   writes m_value and posts RS_NUMBER and RS_CAPTION reports.

#include <cstdint>

#include "core/dialog_state.h"
#include "raster/raster.h"
#include "tracks/track_memory.h"

namespace kelvo {

// The two colours of the drawing, stored as colour references (0x00BBGGRR):
// entry 0 dark red, entry 1 pale yellow. With the normal colours entry 0 draws
// the tracks and entry 1 the background; the alternate colours exchange them.
inline constexpr std::uint32_t g_loopColours[2] = {0x0000003F, 0x00E0FFFF};

// Most movers in play, and the length in steps of the schedule on which the
// movers other than mover 0 take turns.
inline constexpr int kMaxMovers = 16;
inline constexpr int kMoverPhaseCycle = 23;
// Entries of a mover's list of changed cells.
inline constexpr int kMoverListLength = 9;

// What the steps of drawing 3 work with, for tests and benchmarks.
struct LoopParquetState {
    std::int32_t gridCount;    // cells per row and column, border ring included; 0: not drawn
    std::int32_t cellSize;     // d, an odd multiple of 3, at most 63
    std::int32_t originX;      // picture column of cell (0, 0)'s first pixel; may be negative
    std::int32_t originY;      // picture row of that pixel
    std::uint32_t rules;       // rules word of the track network plus RULE_INSTANT
    std::uint32_t options;     // the option bits of m_mode the rules and colours came from
    Cell trackColour;          // pixel colours (0x00RRGGBB) the tiles are composed with
    Cell backgroundColour;
    std::int32_t moverLimit;   // m_number limited to 1..16, read by every step
    std::int32_t moverCount;   // movers in play, 1..16
    std::int32_t score;        // cells filled by branching
    std::int32_t noOpenCells;  // set once a search for a cell with room found none
};
const LoopParquetState& CurrentLoopParquet();

// Derives colours and rules from the mode word m: the alternate colours when m
// has MODE_OPT_RADIO; RULE_NO_FLY, RULE_NO_STRAIGHT and RULE_ONE_WIDE while
// the option items "Disable fly", "Disable linear" and "Disable big circle" are
// checked (MODE_OPT_A, MODE_OPT_B, MODE_OPT_C clear). RULE_INSTANT is cleared.
void SetLoopOptions(std::uint32_t m);

// Turns a width x height rectangle of tile intensities into pixels: 0 gives
// the background, 255 the track colour, a value v between them per channel
// (background * (256 - v) + track * (v + 1)) / 256. tileStride 0 means width;
// destinationStride 0 means the (defaulted) tile stride.
void ComposeLoopTile(const Cell* tile, Cell* destination, int width, int height,
                     int tileStride = 0, int destinationStride = 0);

// Paints the picture with the background, sets the cell geometry, builds the
// track shapes and the empty grid. Returns the grid count, 0 when the picture
// is too small for a grid (then nothing but the background is drawn).
std::int32_t StartLoopParquet(DialogState& dialog);

// One step, whatever n is: n > 1 (a fast-forward) switches the instant rule on
// or off, under which new branches appear without animation. The first step
// after a start seeds the loop; the others redraw the animating cells and let
// the movers work (at most one rewiring succeeds per step). A change of the
// colour option repaints the whole grid instead. Returns 0.
std::int32_t StepLoopParquet(DialogState& dialog, std::int32_t n);

}  // namespace kelvo
