#include "model/picture_copy.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelvo {
namespace {

// A 4 x 3 picture whose pixel (x, row) is 0x00RRCC with RR = row, CC = x.
class PictureCopyTest : public ::testing::Test {
protected:
    PictureCopyTest() : pixels(12), image(4 * 3, 0) {
        for (int row = 0; row < 3; ++row) {
            for (int x = 0; x < 4; ++x)
                pixels[static_cast<std::size_t>(row * 4 + x)] = Source(x, row);
        }
        target.bits = image.data();
        target.width = 4;
        target.height = 3;
        target.strideWords = 4;
        target.originX = 10;
        target.originY = 20;
    }
    static std::uint32_t Source(int x, int row) {
        return static_cast<std::uint32_t>((row << 8) | x);
    }
    std::uint32_t At(int x, int line) const {
        return image[static_cast<std::size_t>(line * 4 + x)];
    }

    std::vector<std::uint32_t> pixels;
    std::vector<std::uint32_t> image;
    PictureImage target;
};

TEST_F(PictureCopyTest, WholePictureIsFlippedAndOpaque) {
    EXPECT_EQ(CopyPresentedRows(pixels.data(), 4, 0, 3, 10, 20, target), 3);
    for (int line = 0; line < 3; ++line) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(At(x, line), Source(x, 2 - line) | 0xFF000000u) << x << "," << line;
        }
    }
}

TEST_F(PictureCopyTest, ARowBlockLandsWhereItsTopLineIsNamed) {
    // Row 1 alone, shown at its place in the picture: one line above the bottom.
    EXPECT_EQ(CopyPresentedRows(pixels.data(), 4, 1, 1, 10, 21, target), 1);
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(At(x, 0), 0u);
        EXPECT_EQ(At(x, 1), Source(x, 1) | 0xFF000000u);
        EXPECT_EQ(At(x, 2), 0u);
    }
}

TEST_F(PictureCopyTest, WhatFallsOutsideTheImageIsLeftOut) {
    // Two columns to the left and one line above the image.
    EXPECT_EQ(CopyPresentedRows(pixels.data(), 4, 0, 3, 8, 19, target), 2);
    EXPECT_EQ(At(0, 0), Source(2, 1) | 0xFF000000u);
    EXPECT_EQ(At(1, 1), Source(3, 0) | 0xFF000000u);
    EXPECT_EQ(At(2, 0), 0u);
    EXPECT_EQ(At(0, 2), 0u);
    // Entirely beside the image.
    EXPECT_EQ(CopyPresentedRows(pixels.data(), 4, 0, 3, 30, 20, target), 0);
}

TEST_F(PictureCopyTest, NothingToCopyWritesNothing) {
    EXPECT_EQ(CopyPresentedRows(nullptr, 4, 0, 3, 10, 20, target), 0);
    EXPECT_EQ(CopyPresentedRows(pixels.data(), 4, 0, 0, 10, 20, target), 0);
    PictureImage empty;
    EXPECT_EQ(CopyPresentedRows(pixels.data(), 4, 0, 3, 10, 20, empty), 0);
}

}  // namespace
}  // namespace kelvo
