// Tests of the picture button's images: blends, the photograph's place, the
// frame's bars, the shadows, and the pressed image as the raised one moved.
#include "version/picture_images.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelvo {
namespace {

// In the struct's order: dark shadow, shadow, face, light, highlight.
constexpr PictureColors kColors{0x000000, 0x808080, 0xC0C0C0, 0xDFDFDF, 0xFFFFFF};

std::vector<std::uint32_t> NumberedPhoto() {
    std::vector<std::uint32_t> photo(static_cast<std::size_t>(PHOTO_WIDTH) * PHOTO_HEIGHT);
    // Each pixel is distinct. The largest index is 3071, so every value stays below 0x01000000 and
    // survives the image's 0x00FFFFFF mask unchanged.
    for (std::size_t i = 0; i < photo.size(); ++i) photo[i] = 0x010000u + static_cast<std::uint32_t>(i);
    return photo;
}

std::uint32_t At(const std::vector<std::uint32_t>& image, int column, int row) {
    return image[static_cast<std::size_t>(row) * PICTURE_IMAGE_WIDTH + column];
}

class PictureImagesTest : public ::testing::Test {
protected:
    const std::vector<std::uint32_t> photo = NumberedPhoto();
    const PictureImages images = BuildPictureImages(kColors, photo);
    // The same shade table that BuildPictureImages builds, with k[0] as K0.
    const std::uint32_t k0 = BlendColors(kColors.darkShadow, kColors.shadow, 128);
    const std::uint32_t k[5] = {k0, BlendColors(k0, kColors.face, 50), BlendColors(k0, kColors.face, 110),
                                BlendColors(k0, kColors.face, 180), BlendColors(k0, kColors.face, 230)};
};

TEST(PictureBlendTest, BlendWeighsEachChannel) {
    // Red: 255 * 127 >> 8 = 126 (0x7E). Blue: 255 * 128 / 256 = 127 (0x7F). Weight 0 still loses
    // one per channel (0x20 becomes 0x1F), and weight 255 reaches only 0xFE.
    EXPECT_EQ(BlendColors(0xFF0000, 0x0000FF, 128), 0x7E007Fu);
    EXPECT_EQ(BlendColors(0x204060, 0x204060, 0), 0x1F3F5Fu);
    EXPECT_EQ(BlendColors(0x000000, 0xFFFFFF, 255), 0xFEFEFEu);
}

TEST_F(PictureImagesTest, ThePhotographSitsInsideTheFrame) {
    ASSERT_EQ(images.raised.size(), static_cast<std::size_t>(PICTURE_IMAGE_WIDTH * PICTURE_IMAGE_HEIGHT));
    // The raised photograph starts at (4, 4) and ends at (4 + 63, 4 + 47). The pressed one is 4
    // pixels further on each axis.
    EXPECT_EQ(At(images.raised, 4, 4), photo.front());
    EXPECT_EQ(At(images.raised, 67, 51), photo.back());
    EXPECT_EQ(At(images.pressed, 8, 8), photo.front());
    EXPECT_EQ(At(images.pressed, 71, 55), photo.back());
}

TEST_F(PictureImagesTest, EveryBarShadesLightHighlightFaceShadow) {
    const std::uint32_t profile[4] = {kColors.light, kColors.highlight, kColors.face, kColors.shadow};
    for (int line = 0; line < 4; ++line) {
        // The raised frame's bars are rows 0-3 and 52-55 and columns 0-3 and 68-71.
        EXPECT_EQ(At(images.raised, 30, line), profile[line]);       // top
        EXPECT_EQ(At(images.raised, 30, 52 + line), profile[line]);  // bottom
        EXPECT_EQ(At(images.raised, line, 30), profile[line]);       // left
        EXPECT_EQ(At(images.raised, 68 + line, 30), profile[line]);  // right
    }
    // Mitred corners: the top bar above the diagonal, the left bar below it.
    EXPECT_EQ(At(images.raised, 3, 0), kColors.light);
    // In the top-left corner, (3, 0) gives j - i = -3, so the top bar's bar[0] is used; (0, 3)
    // gives +3, so the left bar's bar[0] is used.
    EXPECT_EQ(At(images.raised, 0, 3), kColors.light);
    EXPECT_EQ(At(images.raised, 3, 1), kColors.highlight);
    EXPECT_EQ(At(images.raised, 1, 3), kColors.highlight);
}

TEST_F(PictureImagesTest, ALightEqualToTheFaceIsBlendedWithTheHighlight) {
    PictureColors flat = kColors;
    flat.light = flat.face;
    const PictureImages flatImages = BuildPictureImages(flat, photo);
    // 0xC0 * 127 >> 8 = 95, plus 0xFF * 128 / 256 = 127, gives 0xDEDEDE.
    EXPECT_EQ(At(flatImages.raised, 30, 0), BlendColors(flat.face, flat.highlight, 128));
}

TEST_F(PictureImagesTest, TheRaisedShadowIsDeepAndFades) {
    for (int row = 56; row <= 63; ++row) EXPECT_EQ(At(images.raised, 40, row), k0);
    for (int step = 0; step < 4; ++step) {
        EXPECT_EQ(At(images.raised, 40, 64 + step), k[1 + step]);  // bottom edge fades out
        EXPECT_EQ(At(images.raised, 80 + step, 30), k[1 + step]);  // right edge fades out
        // FadeIn(4) gives indices 4, 3, 2, 1 across columns 4-7, and the same down rows 4-7.
        EXPECT_EQ(At(images.raised, 4 + step, 60), k[4 - step]);   // far ends fade in
        EXPECT_EQ(At(images.raised, 76, 4 + step), k[4 - step]);
    }
    // These three pixels are set one by one to K1 after the shadow bands are drawn.
    EXPECT_EQ(At(images.raised, 8, 63), k[1]);
    EXPECT_EQ(At(images.raised, 79, 8), k[1]);
    EXPECT_EQ(At(images.raised, 79, 63), k[1]);
    // Both FadeOut indices reach 4 at (83, 67), and Shade takes the larger one.
    EXPECT_EQ(At(images.raised, 83, 67), k[4]);  // the outer corner is the lightest
    // These pixels lie beyond the frame but before the shadow starts, so they keep the face.
    EXPECT_EQ(At(images.raised, 75, 2), kColors.face);
    EXPECT_EQ(At(images.raised, 2, 60), kColors.face);
}

TEST_F(PictureImagesTest, ThePressedImageIsTheRaisedOneMovedWithAShortShadow) {
    for (int row = 0; row < 56; ++row) {
        for (int column = 0; column < 72; ++column) {
            // Columns 0-71 and rows 0-55 are the raised frame with its photograph.
            ASSERT_EQ(At(images.pressed, column + 4, row + 4), At(images.raised, column, row))
                << column << ", " << row;
        }
    }
    // shortEdge(60) gives max(0, row - 61): 0, 0, 1, 2 for rows 60-63.
    const std::uint32_t shortShadow[4] = {k0, k0, k[1], k[2]};
    for (int step = 0; step < 4; ++step) {
        EXPECT_EQ(At(images.pressed, 40, 60 + step), shortShadow[step]);
        EXPECT_EQ(At(images.pressed, 76 + step, 30), shortShadow[step]);
    }
    for (int i = 0; i < 4; ++i) {
        // The 4-pixel bands before the moved frame and beyond the short shadow stay in the face
        // colour.
        EXPECT_EQ(At(images.pressed, i, 40), kColors.face);
        EXPECT_EQ(At(images.pressed, 40, i), kColors.face);
        EXPECT_EQ(At(images.pressed, 80 + i, 40), kColors.face);
        EXPECT_EQ(At(images.pressed, 40, 64 + i), kColors.face);
    }
}

TEST_F(PictureImagesTest, WithoutAPhotographItsPlaceIsTheFace) {
    // An empty span is shorter than 64 x 48, so only the photograph is skipped and the frame is
    // still drawn.
    const PictureImages empty = BuildPictureImages(kColors, {});
    EXPECT_EQ(At(empty.raised, 30, 30), kColors.face);
    EXPECT_EQ(At(empty.raised, 30, 0), kColors.light);
}

}  // namespace
}  // namespace kelvo
