#include "parquet/soft_look.h"

#include <algorithm>
#include <cstdlib>

#include "core/random_sequence.h"
#include "raster/work_memory.h"
#include "tracks/track_brushes.h"

// Sections: brush, noise, bubble birth, bubble life, bubble colours.

namespace kelvo {

std::int32_t g_noiseTable[kNoiseTableEntries] = {};
std::int32_t g_noiseIndex = 0;
std::int32_t g_noiseSeedA = 0;
std::int32_t g_noiseSeedB = 0;
std::int32_t g_noiseLevel = kNoiseLevelAtStart;

BubbleRecord g_bubbles[kBubbleRecords] = {};
std::int32_t g_bubbleCount = 0;
std::uint32_t g_bubbleSeed = kBubbleSeedAtStart;

namespace {

// --- Brush -------------------------------------------------------------------

constexpr BrushRecord kSoftBrushRecord{kBrushHeaderFields, 1, kSoftImageSide, 7, 5, 8, 0,
                                       kSoftImageSide};
constexpr int kSoftImageCells = kSoftImageSide * kSoftImageSide;

constexpr Cell kSoftBrushSource[kSoftImageCells] = {
    0, 0,  0,   0,   0,   0,   0,   0,  0,  //
    0, 0,  20,  80,  64,  50,  20,  0,  0,  //
    0, 20, 160, 170, 170, 128, 64,  20, 0,  //
    0, 80, 170, 255, 255, 150, 100, 50, 0,  //
    0, 64, 170, 255, 192, 150, 108, 64, 0,  //
    0, 50, 128, 150, 150, 128, 80,  48, 0,  //
    0, 20, 64,  100, 108, 80,  64,  20, 0,  //
    0, 0,  20,  50,  64,  48,  20,  0,  0,  //
    0, 0,  0,   0,   0,   0,   0,   0,  0,  //
};

// The alternate brush: doubled, its bright core cut down and its slopes
// flattened, which gives a pale ring around a darker centre.
Cell ReshapeForAlternate(Cell value) {
    std::int32_t v = 2 * static_cast<std::int32_t>(value);
    if (v > 450) {
        v -= 340;
    } else if (v > 32) {
        v = 32 + (3 * v - 96) / 16;
    }
    return static_cast<Cell>(v);
}

// --- Noise ---------------------------------------------------------------------

// One step of a noise term along a row: square, drop seven bits, add the
// column (32-bit signed arithmetic, wrapping).
std::int32_t NoiseStep(std::int32_t value, int x) {
    const auto square = static_cast<std::uint32_t>(value) * static_cast<std::uint32_t>(value);
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(static_cast<std::int32_t>(square) >> 7) +
        static_cast<std::uint32_t>(x));
}

constexpr Cell PackChannels(std::int32_t red, std::int32_t green, std::int32_t blue) {
    // No clamping: the channels are joined by OR, so the bits of a channel
    // above 255 land on the low bits of the next higher one (a set bit stays
    // set; nothing is carried). What spills past red is dropped, so the pixel
    // keeps its top byte clear (the display ignores that byte anyway).
    return ((static_cast<Cell>(red) << 16) | (static_cast<Cell>(green) << 8) |
            static_cast<Cell>(blue)) &
           0xFFFFFF;
}

}  // namespace

void BuildSoftBrush(std::uint32_t alternate) {
    Cell* block = g_trackBlocks[kSoftBrushBlock];
    WriteBrushRecord(block, kSoftBrushRecord);
    Cell* image = block + kBrushHeaderFields;
    std::fill_n(image, kSoftImageCells, 0);
    // From image cell (1, 1) on with the image's row length: the copy's last
    // column runs on into the next row's first cell, where the stamp reads it.
    Cell* origin = image + kSoftImageSide + 1;
    CopyTransformed(TRANSFORM_FLIP, kSoftBrushSource, origin, kSoftImageSide, kSoftImageSide,
                    kSoftImageSide, kSoftImageSide);
    if (alternate == 0) return;
    g_bubbleSeed = static_cast<std::uint32_t>(NextRandom());
    for (int k = 0; k < kSoftImageCells; ++k) origin[k] = ReshapeForAlternate(origin[k]);
    ClearBubbles();
}

void FillNoiseTable() {
    for (int k = 0; k < kNoiseTableEntries; ++k) g_noiseTable[k] = 1010457 + 48117 * k;
}

void ResetNoiseSeeds() {
    g_noiseSeedB = g_noiseTable[(g_noiseIndex - 1) & (kNoiseTableEntries - 1)];
    g_noiseSeedA = g_noiseTable[(g_noiseIndex - 2) & (kNoiseTableEntries - 1)];
}

void AdvanceNoiseSeeds() {
    g_noiseSeedA = g_noiseSeedB;
    g_noiseSeedB = g_noiseTable[g_noiseIndex & (kNoiseTableEntries - 1)];
    ++g_noiseIndex;
}

void ColourNoise(Cell* pixels, int width, std::int32_t stepIndex) {
    const bool odd = (stepIndex & 1) != 0;
    if (!odd) AdvanceNoiseSeeds();
    std::int32_t level = (stepIndex >> 3) & 127;
    level = level > 63 ? level - 64 : 63 - level;
    g_noiseLevel = level | 0xC0;

    for (int y = 0; y < width; ++y) {
        std::int32_t u = g_noiseSeedA + y;
        std::int32_t v = g_noiseSeedB + y;
        Cell* row = pixels + static_cast<std::ptrdiff_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            u = NoiseStep(u, x);
            v = NoiseStep(v, x);
            const std::int32_t p = static_cast<std::int32_t>(row[x]);
            const std::int32_t e = u & 127;
            const std::int32_t f = v & 127;
            if (p == 0) {
                row[x] = PackChannels(0, odd ? e / 2 + f : e + f / 2, f);
            } else if (p < 30) {
                row[x] = PackChannels(p, ((u | v) >> 8) & 0x7F, p);
            } else if (p < 70) {
                row[x] = PackChannels(2 * p, p, 2 * p);
            } else {
                row[x] = PackChannels(p, p, p & g_noiseLevel);
            }
        }
    }
}

// --- Bubble birth --------------------------------------------------------------

void ClearBubbles() {
    for (BubbleRecord& bubble : g_bubbles) bubble = BubbleRecord{};
    g_bubbleCount = 0;
}

namespace {

constexpr std::int32_t kFirstBirthStep = 6;
constexpr std::int32_t kBigBubblePeriod = 100;

bool Alive(const BubbleRecord& bubble) { return bubble.phase > 0; }

bool RowsMeet(const BubbleRecord& a, int top, int bottom) {
    return a.top <= bottom && top <= a.bottom;
}

// Whether a newborn bubble with these bounds may join the live ones: no
// shared top or bottom, no edge on another's edge, no overlap, and no row
// crossed by three bubbles.
bool RoomForBubble(const BubbleRecord& born) {
    for (int i = 0; i < kBubbleRecords; ++i) {
        const BubbleRecord& a = g_bubbles[i];
        if (!Alive(a)) continue;
        if (a.top == born.top || a.bottom == born.bottom || a.bottom == born.top ||
            a.top == born.bottom) {
            return false;
        }
        if (!RowsMeet(a, born.top, born.bottom)) continue;
        if (a.left <= born.right && born.left <= a.right) return false;
        const int sharedTop = std::max(a.top, born.top);
        const int sharedBottom = std::min(a.bottom, born.bottom);
        for (int j = i + 1; j < kBubbleRecords; ++j) {
            if (Alive(g_bubbles[j]) && RowsMeet(g_bubbles[j], sharedTop, sharedBottom)) {
                return false;
            }
        }
    }
    return true;
}

// Puts the bubble into the records, keeping them sorted by top: the place is
// before the first live bubble with a lower top; the free record nearest
// before it (else the first one from it on) closes up. False when no record
// is free.
bool InsertBubble(const BubbleRecord& born) {
    int place = -1;
    int lastLive = -1;
    for (int i = 0; i < kBubbleRecords; ++i) {
        if (!Alive(g_bubbles[i])) continue;
        if (g_bubbles[i].top > born.top) {
            place = i;
            break;
        }
        lastLive = i;
    }
    if (place < 0) place = lastLive + 1;
    int free = -1;
    for (int i = place - 1; i >= 0 && free < 0; --i) {
        if (!Alive(g_bubbles[i])) free = i;
    }
    for (int i = place; i < kBubbleRecords && free < 0; ++i) {
        if (!Alive(g_bubbles[i])) free = i;
    }
    if (free < 0) return false;
    if (free < place) {
        --place;
        for (int i = free; i < place; ++i) g_bubbles[i] = g_bubbles[i + 1];
    } else {
        for (int i = free; i > place; --i) g_bubbles[i] = g_bubbles[i - 1];
    }
    g_bubbles[place] = born;
    return true;
}

// Draws the next bubble from the seed and, from step 6 on, gives it a record
// when there is room.
void BirthBubble(int width, const BubbleColouring& state) {
    g_bubbleSeed = 15813u * g_bubbleSeed + static_cast<std::uint32_t>(state.stepIndex);
    // Every field is read from the seed as a signed number with arithmetic
    // shifts: the top's 24 bits start at bit 9, so their highest bit repeats
    // the seed's sign bit.
    std::int32_t q = static_cast<std::int32_t>(g_bubbleSeed);
    auto bits = [&q](int shift) { return (q >> shift) & 0xFFFFFF; };
    int radius = bits(3) % (width / 6) + width / 64 + 4;
    const int room = width - 2 * radius - 4;
    int left = bits(6) % room + 2;
    int top = bits(9) % room + 2;
    const int u = std::max(2, radius / 8);
    int period = bits(7) % u + u + 18;
    if (state.stepIndex < kFirstBirthStep) return;

    const bool first = g_bubbleCount == 0;
    if (first && (state.stepIndex == kFirstBirthStep || state.length == 8)) {
        // The big bubble centred on the picture.
        if (state.stepIndex == kFirstBirthStep) {
            g_bubbleSeed |= 0x5800;
            q = static_cast<std::int32_t>(g_bubbleSeed);
        }
        radius = (width - 8) / 2;
        left = top = (width - 2 * radius) / 2;
        period = kBigBubblePeriod;
    }
    BubbleRecord born{};
    born.left = left;
    born.top = top;
    born.right = left + 2 * radius;
    born.bottom = top + 2 * radius;
    born.centreX = left + radius;
    born.centreY = top + radius;
    born.radius2 = radius * radius;
    born.period = period;
    born.type = (~q >> 8) & 1;
    born.notch = (~q >> 9) & 1;
    born.hue = ((q >> 9) & 15) - 7 + (born.type == 1 ? 192 : 0);
    std::int32_t strength = ((q >> 11) & 3) + 3;
    born.shortLife = strength >= 5 ? 1 : 0;
    if (strength >= 5) strength = 4;
    born.scale = (((0x17F0000 / born.radius2) * strength) / 2) / period;
    born.phase = 1;

    if (first) {
        g_bubbles[0] = born;
    } else if (!RoomForBubble(born) || !InsertBubble(born)) {
        return;
    }
    ++g_bubbleCount;
}

// --- Bubble life ---------------------------------------------------------------

void LiveBubbles() {
    for (BubbleRecord& bubble : g_bubbles) {
        if (!Alive(bubble)) continue;
        const std::int32_t period = bubble.period;
        if (bubble.shortLife != 0 && bubble.phase == period / 2) {
            const std::int32_t tail = (bubble.type == 1 ? period * 10 : period * 7) / 32;
            bubble.phase = period - std::max(2, tail);
        }
        std::int32_t m = bubble.phase % period;
        if (m > period / 2) m = period - m;
        if (++bubble.phase >= period) {
            bubble.phase = 0;
            --g_bubbleCount;
        }
        bubble.amplitude = m * bubble.scale;
    }
}

// --- Bubble colours --------------------------------------------------------------

// Weights of the two noise terms by the step modulo 4.
constexpr std::int32_t kNoiseWeightA[4] = {24, 19, 12, 6};
constexpr std::int32_t kNoiseWeightB[4] = {6, 12, 19, 24};

struct Shade {
    std::int32_t green;
    std::int32_t blue;
};

// The green and blue of a pixel inside a bubble of strength n over the noise.
Shade ShadeInBubble(const BubbleRecord& bubble, std::int32_t n, Shade noise) {
    if (bubble.type == 0) {
        if (n < 128) {
            return {n / 2 + (((128 - n) * noise.green) >> 7),
                    (((128 - n) * noise.blue) >> 7) - n / 8 + n};
        }
        return {n / 2 + bubble.hue, (n - 128) / 2 + 112};
    }
    if (n < 256) {
        std::int32_t k = n / 4;
        if (bubble.notch != 0 && n >= 192) {
            k = n - 192;
        } else if (bubble.notch != 0 && n >= 128) {
            k = (193 - n) / 2;
        }
        return {k + (((64 - k) * noise.green) >> 6), k + k / 2 + (((64 - k) * noise.blue) >> 6)};
    }
    return {n - bubble.hue + (n - 256) / 4, n - 160 + (n - 256) / 8};
}

void ColourBubbleRows(Cell* pixels, int width, std::int32_t step) {
    const std::int32_t weightA = kNoiseWeightA[step];
    const std::int32_t weightB = kNoiseWeightB[step];
    int scan = 0;
    for (int y = 0; y < width; ++y) {
        // Bubbles are sorted by top: those that ended above this row are done
        // for the frame, and the search ends at the first one that starts
        // at or below it.
        while (scan < kBubbleRecords &&
               (!Alive(g_bubbles[scan]) || g_bubbles[scan].bottom <= y)) {
            ++scan;
        }
        BubbleRecord* found[2] = {nullptr, nullptr};
        int foundCount = 0;
        for (int i = scan; i < kBubbleRecords && foundCount < 2; ++i) {
            BubbleRecord& bubble = g_bubbles[i];
            if (!Alive(bubble) || bubble.bottom <= y) continue;
            if (bubble.top >= y) break;
            bubble.rowDepth = bubble.radius2 - (y - bubble.centreY) * (y - bubble.centreY);
            found[foundCount++] = &bubble;
        }
        if (foundCount == 2 && found[1]->left < found[0]->left) std::swap(found[0], found[1]);
        const BubbleRecord* current = found[0];
        const BubbleRecord* next = found[1];

        std::int32_t u = g_noiseSeedA + y;
        std::int32_t v = g_noiseSeedB + y;
        Cell* row = pixels + static_cast<std::ptrdiff_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            u = NoiseStep(u, x);
            v = NoiseStep(v, x);
            const std::int32_t g = (u & 7) * weightA + (v & 7) * weightB;
            Shade shade{g, g + 30};
            if (current != nullptr && x >= current->right) {
                current = next;
                next = nullptr;
            }
            if (current != nullptr && x > current->left) {
                const std::int32_t dx = x - current->centreX;
                const std::int32_t w = current->rowDepth - dx * dx;
                if (w > 0) shade = ShadeInBubble(*current, (current->amplitude * w) >> 16, shade);
            }
            const std::int32_t p = static_cast<std::int32_t>(row[x]);
            if (p == 0) {
                row[x] = PackChannels(shade.blue, shade.green, 0);
            } else if (p < 64) {
                row[x] = PackChannels(((147 - p) * shade.blue) >> 7, ((147 - p) * shade.green) >> 7,
                                      p);
            } else {
                row[x] = PackChannels(shade.green, p, p);
            }
        }
    }
}

}  // namespace

void ColourBubbles(Cell* pixels, int width, const BubbleColouring& state) {
    const std::int32_t step = state.stepIndex & 3;
    if (step == 0) AdvanceNoiseSeeds();
    if (g_bubbleCount < kBubbleRecords) BirthBubble(width, state);
    LiveBubbles();
    ColourBubbleRows(pixels, width, step);
}

}  // namespace kelvo
