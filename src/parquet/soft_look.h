#pragma once

// The look of the soft track drawing (drawing 5): its shaded brush and the
// two animated backgrounds the picture's intensities are coloured over. With
// the normal colours a shimmering noise in green and blue; with the
// alternate colours a warm noise on which soft discs, the bubbles, appear,
// swell and fade.
//
// Sections:
//   1. The brush (BuildSoftBrush)
//   2. The noise (g_noiseTable, seeds, ColourNoise)
//   3. The bubbles (BubbleRecord, ColourBubbles)
//
// The noise and bubble state lives on across starts; only the drawing's
// start and its colour option reset parts of it, as each function says.
//
// Rules for callers: render thread only; the track work memory must be set
// up (the brush lives in block 0 of g_trackBlocks).

#include <cstdint>

#include "raster/raster.h"

namespace kelvo {

// ---------------------------------------------------------------------------
// 1. The brush
// ---------------------------------------------------------------------------

// The brush's block layout: eight header fields, then a 9 x 9 image whose row
// 0 and column 0 are a margin; the soft stamp reads 9 x 9 cells from image
// cell (1, 1) on, running one cell into the row after the image.
inline constexpr int kSoftBrushBlock = 0;
inline constexpr int kSoftImageSide = 9;

// Block 0 header and image for the colour option. With the alternate colours
// (`alternate` nonzero) the image is reshaped into a flatter, ringed brush,
// g_bubbleSeed is taken from NextRandom(), and every bubble is cleared.
void BuildSoftBrush(std::uint32_t alternate);

// ---------------------------------------------------------------------------
// 2. The noise
// ---------------------------------------------------------------------------

inline constexpr int kNoiseTableEntries = 64;
// Entry k = 1010457 + 48117 k (filled by FillNoiseTable).
extern std::int32_t g_noiseTable[kNoiseTableEntries];
extern std::int32_t g_noiseIndex;  // counts up for ever
extern std::int32_t g_noiseSeedA;  // row seeds of the two noise terms
extern std::int32_t g_noiseSeedB;
extern std::int32_t g_noiseLevel;  // blue mask of bright track pixels, 0xC0..0xFF
inline constexpr std::int32_t kNoiseLevelAtStart = 0xFF;

void FillNoiseTable();
// Sets the seeds to the two table entries before g_noiseIndex.
void ResetNoiseSeeds();
// The next row seeds: A takes B, B the next table entry.
void AdvanceNoiseSeeds();

// Turns the intensities of the width x width picture into colours over the
// green and blue noise; advances the seeds on even steps.
void ColourNoise(Cell* pixels, int width, std::int32_t stepIndex);

// ---------------------------------------------------------------------------
// 3. The bubbles
// ---------------------------------------------------------------------------

struct BubbleRecord {
    std::int32_t type;       // 0 or 1: chooses the colouring
    std::int32_t hue;        // added to or subtracted from the green of bright parts
    std::int32_t notch;      // type 1: values 128..255 fold around 192
    std::int32_t shortLife;  // the bubble skips to its end at half time
    std::int32_t phase;      // frame counter; 0: free record
    std::int32_t period;     // frames of life
    std::int32_t left;       // first and last column (left + 2 radius)
    std::int32_t right;
    std::int32_t top;        // first and last row
    std::int32_t bottom;
    std::int32_t centreY;
    std::int32_t centreX;
    std::int32_t rowDepth;   // radius^2 - (row - centreY)^2 of the row being coloured
    std::int32_t radius2;
    std::int32_t amplitude;  // current strength: the folded phase times scale
    std::int32_t scale;
};

inline constexpr int kBubbleRecords = 9;
// Kept sorted by top row; free records (phase 0) may lie between live ones.
extern BubbleRecord g_bubbles[kBubbleRecords];
extern std::int32_t g_bubbleCount;
extern std::uint32_t g_bubbleSeed;
// g_bubbleSeed when the program starts (parquet/parquet_history.h puts it back).
inline constexpr std::uint32_t kBubbleSeedAtStart = 663;

// Frees every record.
void ClearBubbles();

// What the bubble pass needs of the drawing's state.
struct BubbleColouring {
    std::int32_t stepIndex = 0;
    std::int32_t length = 0;  // transition length: 8 makes every first bubble the big one
};

// One frame of the bubbles: a birth (from step 6 on, while fewer than nine
// live), the life of every bubble, then the colours of the width x width
// picture over the warm noise and the bubbles. Advances the noise seeds every
// fourth step.
void ColourBubbles(Cell* pixels, int width, const BubbleColouring& state);

}  // namespace kelvo
