#include "parquet/soft_look.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "core/random_sequence.h"
#include "parquet/parquet_history.h"
#include "raster/work_memory.h"
#include "tracks/track_test_support.h"

namespace kelvo {
namespace {

constexpr int kSoftHeaderFields = 8;

using SoftBrushTest = TrackMemoryTest;

// The soft stamp reads cell (a, b) of the brush at image index (a + 1) * 9 + b + 1.
Cell BrushValue(int a, int b) {
    return g_trackBlocks[kSoftBrushBlock][kSoftHeaderFields + (a + 1) * kSoftImageSide + b + 1];
}

TEST_F(SoftBrushTest, NormalBrushIsTheTableUpsideDown) {
    BuildSoftBrush(0);
    const Cell* block = g_trackBlocks[kSoftBrushBlock];
    const Cell header[kSoftHeaderFields] = {8, 1, 9, 7, 5, 8, 0, 9};
    for (int k = 0; k < kSoftHeaderFields; ++k) EXPECT_EQ(block[k], header[k]) << k;
    // Table row 3 (0, 80, 170, 255, 255, 150, 100, 50, 0) lands on brush row 5.
    const Cell row3[9] = {0, 80, 170, 255, 255, 150, 100, 50, 0};
    for (int b = 0; b < 9; ++b) EXPECT_EQ(BrushValue(5, b), row3[b]) << b;
    EXPECT_EQ(BrushValue(4, 4), 192u);  // table row 4
    EXPECT_EQ(BrushValue(1, 3), 50u);   // table row 7
    // The image's margin row stays clear.
    for (int c = 0; c < kSoftImageSide; ++c) EXPECT_EQ(block[kSoftHeaderFields + c], 0u);
}

TEST_F(SoftBrushTest, AlternateBrushIsReshapedAndRestartsTheBubbles) {
    g_bubbleCount = 3;
    g_bubbles[2].phase = 5;
    SeedRandom(77);
    const std::uint32_t expectedSeed = static_cast<std::uint32_t>(NextRandom());
    SeedRandom(77);
    BuildSoftBrush(1);
    EXPECT_EQ(g_bubbleSeed, expectedSeed);
    EXPECT_EQ(g_bubbleCount, 0);
    EXPECT_EQ(g_bubbles[2].phase, 0);
    EXPECT_EQ(BrushValue(5, 3), 170u);  // 510 > 450: 510 - 340
    EXPECT_EQ(BrushValue(5, 2), 89u);   // 340: 32 + (1020 - 96) / 16
    EXPECT_EQ(BrushValue(5, 1), 56u);   // 160: 32 + (480 - 96) / 16
    EXPECT_EQ(BrushValue(2, 1), 33u);   // 40: 32 + (120 - 96) / 16
    EXPECT_EQ(BrushValue(6, 6), 50u);   // 128: 32 + (384 - 96) / 16
    EXPECT_EQ(BrushValue(7, 0), 0u);
}

class NoiseTest : public ::testing::Test {
protected:
    static constexpr int kSide = 134;
    void SetUp() override {
        FillNoiseTable();
        g_noiseIndex = 5;
        ResetNoiseSeeds();
    }
    std::vector<Cell> Coloured(Cell intensity, std::int32_t step) {
        std::vector<Cell> picture(kSide * kSide, intensity);
        ColourNoise(picture.data(), kSide, step);
        return picture;
    }
};

TEST_F(NoiseTest, SeedsComeFromTheTableAndAdvanceOnEvenStepsOnly) {
    EXPECT_EQ(g_noiseTable[0], 1010457);
    EXPECT_EQ(g_noiseTable[63], 1010457 + 48117 * 63);
    EXPECT_EQ(g_noiseSeedB, g_noiseTable[4]);
    EXPECT_EQ(g_noiseSeedA, g_noiseTable[3]);
    Coloured(0, 7);
    EXPECT_EQ(g_noiseIndex, 5);
    EXPECT_EQ(g_noiseSeedB, g_noiseTable[4]);
    Coloured(0, 8);
    EXPECT_EQ(g_noiseIndex, 6);
    EXPECT_EQ(g_noiseSeedA, g_noiseTable[4]);
    EXPECT_EQ(g_noiseSeedB, g_noiseTable[5]);
    // The index wraps round the table.
    g_noiseIndex = 64 + 63;
    Coloured(0, 2);
    EXPECT_EQ(g_noiseSeedB, g_noiseTable[63]);
}

TEST_F(NoiseTest, LevelRunsDownAndBackOverAThousandTwentyFourSteps) {
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {0, 0xFF}, {8, 0xFE}, {8 * 63, 0xC0}, {8 * 64, 0xC0}, {8 * 127 + 7, 0xFF}, {1024, 0xFF}};
    for (const auto& [step, level] : cases) {
        Coloured(0, step);
        EXPECT_EQ(g_noiseLevel, level) << step;
    }
}

TEST_F(NoiseTest, IntensitiesChooseTheirColourBands) {
    // A bright track pixel is grey with its blue masked by the level.
    for (const Cell pixel : Coloured(100, 8 * 63)) ASSERT_EQ(pixel, 0x646440u);  // 100 AND 0xC0
    for (const Cell pixel : Coloured(50, 3)) ASSERT_EQ(pixel, 0x643264u);
    for (const Cell pixel : Coloured(20, 3)) {
        ASSERT_EQ(pixel >> 16, 20u);
        ASSERT_EQ(pixel & 0xFF, 20u);
        ASSERT_LE((pixel >> 8) & 0xFF, 0x7Fu);
    }
    // The background: no red, blue below 128, green from both terms.
    const std::vector<Cell> background = Coloured(0, 3);
    for (const Cell pixel : background) {
        ASSERT_EQ(pixel >> 16, 0u);
        ASSERT_LT(pixel & 0xFF, 128u);
        ASSERT_LE((pixel >> 8) & 0xFF, 127u / 2 + 127u);
    }
    // An odd step keeps the seeds of the even step before it and weighs the
    // two terms the other way round.
    const std::vector<Cell> even = Coloured(0, 4);
    const std::vector<Cell> odd = Coloured(0, 5);
    for (std::size_t k = 0; k < even.size(); ++k) {
        const Cell f = even[k] & 0xFF;
        const Cell e = ((even[k] >> 8) & 0xFF) - f / 2;  // even steps: green e + f / 2
        ASSERT_EQ(odd[k], (e / 2 + f) << 8 | f) << k;    // odd steps: green e / 2 + f
    }
    EXPECT_NE(even, odd);
}

class BubbleTest : public NoiseTest {
protected:
    // The bubbles as the program starts, over the noise the noise tests use.
    void SetUp() override {
        ForgetParquetHistory();
        NoiseTest::SetUp();
    }
    void Frame(int side, std::int32_t step, std::int32_t length = 10) {
        std::vector<Cell> picture(static_cast<std::size_t>(side) * side, 0);
        ColourBubbles(picture.data(), side, {step, length});
    }
    static int LiveCount() {
        int live = 0;
        for (const BubbleRecord& bubble : g_bubbles) live += bubble.phase > 0 ? 1 : 0;
        return live;
    }
};

TEST_F(BubbleTest, NothingIsBornBeforeStepSixThenTheBigCentralBubble) {
    for (std::int32_t step = 1; step < 6; ++step) Frame(612, step);
    EXPECT_EQ(g_bubbleCount, 0);
    Frame(612, 6);
    ASSERT_EQ(g_bubbleCount, 1);
    const BubbleRecord& big = g_bubbles[0];
    EXPECT_EQ(big.left, 4);
    EXPECT_EQ(big.top, 4);
    EXPECT_EQ(big.right, 608);
    EXPECT_EQ(big.bottom, 608);
    EXPECT_EQ(big.centreX, 306);
    EXPECT_EQ(big.radius2, 302 * 302);
    EXPECT_EQ(big.period, 100);
    EXPECT_EQ(big.phase, 2);  // born at 1, lived one frame
    // The seed got bits 0x5800, so the strength is 6, cut to 4, and the life short.
    EXPECT_EQ(g_bubbleSeed & 0x5800u, 0x5800u);
    EXPECT_EQ(big.shortLife, 1);
    EXPECT_EQ(big.scale, (((0x17F0000 / (302 * 302)) * 4) / 2) / 100);
}

TEST_F(BubbleTest, FirstRandomBubbleFitsThePicture) {
    for (std::uint32_t seed = 1; seed < 60; ++seed) {
        ClearBubbles();
        g_bubbleSeed = seed;
        Frame(612, 7);
        ASSERT_EQ(g_bubbleCount, 1);
        const BubbleRecord& bubble = g_bubbles[0];
        const int radius = (bubble.right - bubble.left) / 2;
        ASSERT_GE(radius, 13) << seed;
        ASSERT_LE(radius, 114) << seed;
        ASSERT_GE(bubble.left, 2);
        ASSERT_LE(bubble.right, 612 - 2);
        ASSERT_LE(bubble.bottom, 612 - 2);
        ASSERT_GE(bubble.period, 18);
    }
}

// The fields of a new bubble are taken from the seed with arithmetic right
// shifts: the top comes from bits 9 to 32, and bit 32 repeats the seed's sign
// bit, so a seed with bit 31 set places the bubble elsewhere than one read
// as unsigned would.
TEST_F(BubbleTest, BirthReadsTheSeedAsASignedNumber) {
    struct Case {
        std::uint32_t seed;  // before the birth; the birth's seed is 15813 seed + 7
        int side;
        int left, top, radius, period;
    };
    const Case cases[] = {
        {200000, 134, 91, 19, 16, 20},         // seed 0xBC817247: bit 31 set
        {123456789, 134, 78, 31, 8, 20},       // 0x8982D230: set
        {0xFFFFFFFFu, 134, 29, 11, 26, 21},    // 0xFFFFC242: set
        {kBubbleSeedAtStart, 134, 14, 94, 13, 20},  // 0x009FF93A: clear
        {99991, 134, 22, 72, 17, 20},          // 0x5E3E8D3A: clear
        {0x7FFFFFFFu, 134, 29, 59, 26, 21},    // 0x7FFFC242: clear
        {200000, 612, 419, 267, 71, 30},       // set
        {123456789, 612, 376, 235, 17, 20},    // set
        {0xFFFFFFFFu, 612, 189, 405, 27, 21},  // set
        {99991, 612, 294, 136, 78, 33},        // clear
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed << " side " << c.side);
        ClearBubbles();
        g_bubbleSeed = c.seed;
        Frame(c.side, 7);
        ASSERT_EQ(g_bubbleCount, 1);
        const BubbleRecord& bubble = g_bubbles[0];
        EXPECT_EQ(bubble.left, c.left);
        EXPECT_EQ(bubble.top, c.top);
        EXPECT_EQ(bubble.right, c.left + 2 * c.radius);
        EXPECT_EQ(bubble.bottom, c.top + 2 * c.radius);
        EXPECT_EQ(bubble.period, c.period);
    }
}

TEST_F(BubbleTest, LengthEightMakesEveryFirstBubbleTheBigOne) {
    g_bubbleSeed = 1234;
    Frame(204, 9, 8);
    ASSERT_EQ(g_bubbleCount, 1);
    EXPECT_EQ(g_bubbles[0].left, 4);
    EXPECT_EQ(g_bubbles[0].right, 200);
    EXPECT_EQ(g_bubbles[0].period, 100);
}

TEST_F(BubbleTest, ShortBubbleJumpsToItsEndAtHalfTime) {
    BubbleRecord& bubble = g_bubbles[0];
    bubble.type = 0;
    bubble.shortLife = 1;
    bubble.period = 40;
    bubble.phase = 20;
    bubble.scale = 1000;
    bubble.left = bubble.top = 10;
    bubble.right = bubble.bottom = 30;
    bubble.radius2 = 100;
    g_bubbleCount = 1;
    // Steps before 6 give no births, so only the life runs.
    Frame(204, 1);
    EXPECT_EQ(bubble.phase, 33);  // 40 - max(2, 280 / 32) = 32, then one frame on
    EXPECT_EQ(bubble.amplitude, 8 * 1000);
    for (int frame = 0; frame < 6; ++frame) Frame(204, 1);
    EXPECT_EQ(bubble.phase, 39);
    Frame(204, 1);
    EXPECT_EQ(bubble.phase, 0);
    EXPECT_EQ(g_bubbleCount, 0);
}

TEST_F(BubbleTest, LiveBubblesStaySortedApartAndNeverThreeInARow) {
    for (const std::uint32_t seed : {kBubbleSeedAtStart, 99991u}) {
        SCOPED_TRACE(seed);
        ClearBubbles();
        g_bubbleSeed = seed;
        int most = 0;
        for (std::int32_t step = 1; step <= 300; ++step) {
            Frame(kSide, step);
            ASSERT_EQ(g_bubbleCount, LiveCount()) << step;
            most = std::max(most, g_bubbleCount);
            int lastTop = -1;
            for (int i = 0; i < kBubbleRecords; ++i) {
                const BubbleRecord& a = g_bubbles[i];
                if (a.phase == 0) continue;
                ASSERT_GT(a.top, lastTop) << step;
                lastTop = a.top;
                for (int j = i + 1; j < kBubbleRecords; ++j) {
                    const BubbleRecord& b = g_bubbles[j];
                    if (b.phase == 0) continue;
                    const bool rows = a.top <= b.bottom && b.top <= a.bottom;
                    const bool columns = a.left <= b.right && b.left <= a.right;
                    ASSERT_FALSE(rows && columns) << step;
                }
            }
            for (int y = 0; y < kSide; ++y) {
                int crossing = 0;
                for (const BubbleRecord& a : g_bubbles) {
                    crossing += a.phase > 0 && a.top <= y && y <= a.bottom ? 1 : 0;
                }
                ASSERT_LE(crossing, 2) << "row " << y << " step " << step;
            }
        }
        EXPECT_GE(most, 3);
    }
}

TEST_F(BubbleTest, TrackPixelsKeepTheirIntensityInGreenAndBlue) {
    std::vector<Cell> picture(204 * 204, 100);
    ColourBubbles(picture.data(), 204, {4, 10});
    for (const Cell pixel : picture) {
        ASSERT_EQ(pixel & 0xFFFF, 0x6464u);
        ASSERT_LE(pixel >> 16, 7u * 24 + 7 * 6);
    }
}

// At the centre of a type 1 bubble of strength n >= 256 a background pixel
// has red n - 160 + (n - 256) / 8 and green n - hue + (n - 256) / 4, whatever
// the noise. The channels are joined by OR without clamping: a green above
// 255 sets the red's lowest bit instead of adding one to the red.
TEST_F(BubbleTest, AGreenAboveTwoFiftyFiveSpillsIntoTheRedByOr) {
    struct Case {
        std::int32_t strength;  // n at the centre
        std::int32_t hue;
        Cell pixel;
    };
    const Case cases[] = {
        {408, 190, 0x0B0000},  // red 0x10B, green 0x100
        {417, 200, 0x150100},  // red 0x115, green 0x101
        {424, 185, 0x1D1900},  // red 0x11D, green 0x119
        {420, 185, 0x191400},  // red 0x118, green 0x114: the spill sets red bit 0
        {300, 190, 0x917900},  // red 0x91, green 0x79: nothing spills
    };
    constexpr int kCentre = 36;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strength);
        ClearBubbles();
        BubbleRecord& bubble = g_bubbles[0];
        bubble.type = 1;
        bubble.hue = c.hue;
        bubble.period = 40;
        bubble.phase = 8;  // this frame's strength is 8 scale
        bubble.scale = 32 * c.strength;
        bubble.left = bubble.top = kCentre - 16;
        bubble.right = bubble.bottom = kCentre + 16;
        bubble.centreX = bubble.centreY = kCentre;
        bubble.radius2 = 16 * 16;  // at the centre n = (8 scale 256) >> 16
        g_bubbleCount = 1;
        std::vector<Cell> picture(kSide * kSide, 0);
        // Step 1: no birth, and the life gives amplitude 8 scale.
        ColourBubbles(picture.data(), kSide, {1, 10});
        ASSERT_EQ(bubble.amplitude, 256 * c.strength);
        EXPECT_EQ(picture[kCentre * kSide + kCentre], c.pixel);
    }
}

TEST_F(BubbleTest, ABubbleChangesTheBackgroundInsideItsDiscOnly) {
    Frame(204, 6);  // the big bubble: centre (102, 102), radius 98
    for (std::int32_t step = 7; step < 30; ++step) Frame(204, step);
    // The same frame twice: with the bubbles, and with every bubble gone and
    // no room for a birth.
    BubbleRecord records[kBubbleRecords];
    std::copy_n(g_bubbles, kBubbleRecords, records);
    const std::int32_t count = g_bubbleCount;
    const std::uint32_t seed = g_bubbleSeed;
    std::vector<Cell> withBubbles(204 * 204, 0);
    ColourBubbles(withBubbles.data(), 204, {30, 10});
    ASSERT_GT(g_bubbles[0].amplitude, 0);
    for (BubbleRecord& record : g_bubbles) record = BubbleRecord{};
    g_bubbleCount = kBubbleRecords;
    g_bubbleSeed = seed;
    std::vector<Cell> noiseOnly(204 * 204, 0);
    ColourBubbles(noiseOnly.data(), 204, {30, 10});
    std::copy_n(records, kBubbleRecords, g_bubbles);
    g_bubbleCount = count;

    EXPECT_NE(withBubbles[102 * 204 + 102], noiseOnly[102 * 204 + 102]);
    // No bubble reaches the first two rows and columns.
    EXPECT_EQ(withBubbles[0], noiseOnly[0]);
    for (const Cell pixel : withBubbles) ASSERT_EQ(pixel & 0xFF, 0u);
}

}  // namespace
}  // namespace kelvo
