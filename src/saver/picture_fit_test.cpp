#include "saver/picture_fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace kelvo {
namespace {

struct FitCase {
    int width, height, largest;
    PictureFit fit;  // side, scale, left, top
};

class PictureFitTableTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(PictureFitTableTest, SquareSharpAndCentred) {
    const FitCase& c = GetParam();
    EXPECT_EQ(FitPicture(c.width, c.height, c.largest, kSmallestSaverSide), c.fit);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PictureFitTableTest,
    ::testing::Values(
        // The engine reaches the shorter side: drawn at that side, one to one.
        FitCase{500, 400, 612, {400, 1, 50, 0}},
        FitCase{400, 500, 612, {400, 1, 0, 50}},
        FitCase{612, 612, 612, {612, 1, 0, 0}},
        FitCase{1920, 1080, 2160, {1080, 1, 420, 0}},
        FitCase{3840, 2160, 2160, {2160, 1, 840, 0}},
        // It does not: its largest picture, centred at its own size ...
        FitCase{1920, 1080, 612, {612, 1, 654, 234}},
        FitCase{1223, 1300, 612, {612, 1, 305, 344}},
        // ... or enlarged by the largest whole factor that fits.
        FitCase{1224, 1300, 612, {612, 2, 0, 38}},
        FitCase{3840, 2160, 612, {612, 3, 1002, 162}},
        FitCase{7680, 4320, 2160, {2160, 2, 1680, 0}},
        // Smaller than the drawings are made for: the middle of the smallest picture.
        FitCase{100, 80, 612, {134, 1, -17, -27}},
        FitCase{0, 0, 612, {134, 1, -67, -67}}),
    [](const ::testing::TestParamInfo<FitCase>& run) {
        return "Window" + std::to_string(run.param.width) + "x" +
               std::to_string(run.param.height) + "Largest" + std::to_string(run.param.largest);
    });

TEST(PictureFitTest, NeverLargerThanTheWindowOnceTheWindowHoldsTheSmallestPicture) {
    for (int width = kSmallestSaverSide; width < 3000; width += 37) {
        for (int height = kSmallestSaverSide; height < 3000; height += 53) {
            for (const int largest : {612, 2160}) {
                const PictureFit fit = FitPicture(width, height, largest, kSmallestSaverSide);
                ASSERT_LE(fit.ShownSide(), std::min(width, height)) << width << " x " << height;
                ASSERT_LE(fit.side, largest);
                ASSERT_GE(fit.left, 0);
                ASSERT_GE(fit.top, 0);
                // No whole factor more would fit.
                ASSERT_GT(fit.side * (fit.scale + 1), std::min(width, height));
            }
        }
    }
}

TEST(ScaleRowsForXTest, RowsAreCopiedAndEnlargedByWholeFactors) {
    // A 2 x 2 picture, top row first, with junk in the top byte.
    const std::uint32_t picture[] = {0xAA112233u, 0x00445566u, 0x11778899u, 0x00ABCDEFu};
    std::vector<std::uint32_t> image;
    ScaleRowsForX(picture, 2, 0, 2, 1, PixelFormat{}, image);
    EXPECT_EQ(image, (std::vector<std::uint32_t>{0x112233u, 0x445566u, 0x778899u, 0xABCDEFu}));

    ScaleRowsForX(picture, 2, 1, 1, 2, PixelFormat{}, image);
    EXPECT_EQ(image, (std::vector<std::uint32_t>{0x778899u, 0x778899u, 0xABCDEFu, 0xABCDEFu,  //
                                                 0x778899u, 0x778899u, 0xABCDEFu, 0xABCDEFu}));
}

TEST(ScaleRowsForXTest, AlphaAndByteOrderFollowTheServer) {
    const std::uint32_t picture[] = {0x00112233u};
    std::vector<std::uint32_t> image;
    PixelFormat format;
    format.opaqueAlpha = true;
    ScaleRowsForX(picture, 1, 0, 1, 1, format, image);
    EXPECT_EQ(image, std::vector<std::uint32_t>{0xFF112233u});
    format.mostSignificantByteFirst = true;
    ScaleRowsForX(picture, 1, 0, 1, 1, format, image);
    EXPECT_EQ(image, std::vector<std::uint32_t>{0x332211FFu});
}

TEST(RowsPerRequestTest, WholeRowsWithinTheLimit) {
    EXPECT_EQ(RowsPerRequest(612, 1, 612 * 4 * 10), 10);
    EXPECT_EQ(RowsPerRequest(612, 1, 612 * 4 * 10 + 100), 10);
    EXPECT_EQ(RowsPerRequest(612, 2, 612 * 2 * 2 * 4 * 3), 3);
    // Never more than the picture, never fewer than one.
    EXPECT_EQ(RowsPerRequest(134, 1, 1u << 30), 134);
    EXPECT_EQ(RowsPerRequest(2160, 4, 1000), 1);
}

TEST(BorderRectanglesTest, BlackAroundTheShownPictureOnly) {
    // A 300 x 200 window with a 200-pixel picture centred: left and right bands.
    const PictureFit wide{200, 1, 50, 0};
    EXPECT_EQ(BorderRectangles(wide, 300, 200),
              (std::vector<WindowRectangle>{{0, 0, 50, 200}, {250, 0, 50, 200}}));
    // An enlarged picture in a tall window: bands above and below, and beside it.
    const PictureFit tall{100, 2, 10, 30};
    EXPECT_EQ(BorderRectangles(tall, 220, 300),
              (std::vector<WindowRectangle>{
                  {0, 0, 220, 30}, {0, 230, 220, 70}, {0, 30, 10, 200}, {210, 30, 10, 200}}));
    // A picture that covers the window (or more of it) leaves nothing.
    EXPECT_TRUE(BorderRectangles(PictureFit{134, 1, -10, -10}, 100, 100).empty());
}

}  // namespace
}  // namespace kelvo
