/*
 * Tests the single frame-buffer block behind g_bmi and g_pixels: its reservation and block sizes,
 * the picture sizes ResizePicture and LargestPictureFor derive from its capacity, clearing,
 * presenting, and the mode-word helpers. Each fixture test starts from a known button-face colour
 * and a reset render link. Most run StartUp first, so the block already holds 612 x 612 pixels and
 * the picture stands at 204 x 204. Refused memory is simulated with a page allocation gate, which
 * TearDown removes again.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/dialog_state.h"
#include "core/mode.h"
#include "core/render_link.h"
#include "platform/page_allocation.h"
#include "platform/system_colors.h"

namespace kelvo {
namespace {

// kFace is kFaceRef with red and blue swapped, as PixelFromColorRef turns a colour ref into a
// pixel; the tests compare pixels against kFace.
constexpr std::uint32_t kFace = 0x00F0E0D0;  // pixel form of the colour ref below
constexpr std::uint32_t kFaceRef = 0x00D0E0F0;

// Records what was presented, as a window would show it.
class RecordingPresenter : public Presenter {
public:
    // Each call keeps its own copy of the presented rows, so later writes to g_pixels do not
    // change what a test checks.
    struct Call {
        int width, firstRow, rowCount, destLeft, destTop;
        std::vector<std::uint32_t> pixels;
    };
    void PresentRows(const std::uint32_t* pixels, int width, int firstRow, int rowCount,
                     int destLeft, int destTop) override {
        Call call{width, firstRow, rowCount, destLeft, destTop, {}};
        // Copies rowCount full rows starting at firstRow; rows lie width pixels apart in the
        // buffer.
        call.pixels.assign(pixels + firstRow * width, pixels + (firstRow + rowCount) * width);
        calls.push_back(call);
    }
    std::vector<Call> calls;
};

// Counts UpdateCaption calls, so ClearModes can see when CLEAR_CAPTION rebuilt the caption.
class CaptionCountingDialog : public DialogState {
public:
    int captions = 0;

protected:
    void UpdateCaption() override { ++captions; }
};

class FrameBufferTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetButtonFaceColorRef(kFaceRef);
        ResetRenderLink();
    }
    // The gate must go: a refusing gate left in place would make every later reservation fail.
    void TearDown() override {
        SetPageAllocationGate(nullptr);
        SetButtonFaceColorRef(kDefaultButtonFaceColorRef);
    }
    // The start-up sequence: reserve for 204 x 204, grow to the limit, settle at 204.
    void StartUp(DialogState& dialog) {
        // 41616 is 204 x 204. The extra 60 x 40 is the window around the picture, and the resize
        // to MAX_PICTURE is what grows the block and records the largest window.
        ASSERT_EQ(dialog.ReserveFrameBuffer(41616), 0);
        dialog.m_sizing.extraW = 60;
        dialog.m_sizing.extraH = 40;
        dialog.ResizePicture(MAX_PICTURE, MAX_PICTURE);
        dialog.ResizePicture(kStartPicture, kStartPicture);
    }
};

TEST_F(FrameBufferTest, BlockSizesFollowTheGranularity) {
    struct Case {
        int pixels, bytes, capacity;
    };
    // Worked numbers: 41616 pixels give a block of 196608 bytes (3 x 65536) whose capacity is
    // (196608 - 1036) / 4 = 48893; 374544 (612 x 612) pixels give 23 x 65536 = 1507328 bytes and
    // 376573 pixels.
    for (const Case& c : {Case{41616, 196608, 48893}, Case{374544, 1507328, 376573}}) {
        DialogState dialog;
        ASSERT_EQ(dialog.ReserveFrameBuffer(c.pixels), 0);
        EXPECT_EQ(dialog.m_bufBytes, c.bytes);
        EXPECT_EQ(dialog.m_bufPixels, c.capacity);
        EXPECT_EQ(g_bmi->size, 12u);
        EXPECT_EQ(g_bmi->planes, 1);
        EXPECT_EQ(g_bmi->bitCount, 32);
        EXPECT_EQ(reinterpret_cast<std::uint8_t*>(g_pixels),
                  reinterpret_cast<std::uint8_t*>(g_bmi) + 12);
        // The whole block behind the header holds the button face, spare pixels included.
        EXPECT_EQ(g_pixels[0], kFace);
        // (196608 - 12) / 4 = 49149 pixels follow the header, 256 more than the capacity of 48893,
        // so index capacity + 255 is the block's last pixel; the same holds for the larger block.
        EXPECT_EQ(g_pixels[c.capacity + 255], kFace);
    }
}

TEST_F(FrameBufferTest, ABlockThatIsLargeEnoughIsKeptAndNotFilled) {
    DialogState dialog;
    ASSERT_EQ(dialog.ReserveFrameBuffer(41616), 0);
    BitmapCoreHeader* block = g_bmi;
    g_pixels[5] = 0x123456;
    dialog.SetModeBits(MODE_PICTURE_HELD);
    // A smaller request keeps the block: the address is the same, the written pixel survives and
    // the held-picture bit stays set.
    ASSERT_EQ(dialog.ReserveFrameBuffer(40000), 0);
    EXPECT_EQ(g_bmi, block);
    EXPECT_EQ(g_pixels[5], 0x123456u);
    EXPECT_TRUE(dialog.HasMode(MODE_PICTURE_HELD));
}

TEST_F(FrameBufferTest, RefusedMemoryChangesNothing) {
    DialogState dialog;
    ASSERT_EQ(dialog.ReserveFrameBuffer(41616), 0);
    BitmapCoreHeader* block = g_bmi;
    SetPageAllocationGate([](std::size_t) { return false; });
    // The gate refuses every allocation, so growth to 612 x 612 returns 1 and leaves the
    // 48893-pixel block in place.
    EXPECT_EQ(dialog.ReserveFrameBuffer(374544), 1);
    EXPECT_EQ(g_bmi, block);
    EXPECT_EQ(dialog.m_bufPixels, 48893);
}

TEST_F(FrameBufferTest, LargestPictureFor) {
    struct Case {
        int capacity, width, height;
    };
    // Each pair fits its capacity, e.g. 221 x 221 = 48841 <= 48893 and 612 x 615 = 376380 <=
    // 376573, where the width equals MAX_PICTURE; a capacity of 1 still yields 1 x 1.
    for (const Case& c :
         {Case{48893, 221, 221}, Case{376573, 612, 615}, Case{100000, 315, 317}, Case{1, 1, 1}}) {
        const PictureSize size = DialogState::LargestPictureFor(c.capacity);
        EXPECT_EQ(size.width, c.width) << c.capacity;
        EXPECT_EQ(size.height, c.height) << c.capacity;
    }
}

TEST_F(FrameBufferTest, StartUpGrowsToTheLimitThenSettlesAt204) {
    DialogState dialog;
    StartUp(dialog);
    EXPECT_EQ(dialog.m_bufPixels, 376573);
    EXPECT_TRUE(dialog.HasMode(MODE_SIZE_LIMIT));
    // The largest window is the 612 picture plus the 60 x 40 extra set by StartUp.
    EXPECT_EQ(dialog.m_sizing.maxW, 612 + 60);
    EXPECT_EQ(dialog.m_sizing.maxH, 612 + 40);
    EXPECT_EQ(dialog.m_width, 204);
    EXPECT_EQ(dialog.m_height, 204);
    EXPECT_EQ(g_bmi->width, 204);
    EXPECT_EQ(g_bmi->height, 204);
    // The frame (44, 2) + 212 x 212 centres the picture with a 4-pixel margin.
    EXPECT_EQ(dialog.m_picRect.left, 48);
    EXPECT_EQ(dialog.m_picRect.top, 6);
    EXPECT_EQ(dialog.m_picRect.right, 252);
    EXPECT_EQ(dialog.m_picRect.bottom, 210);
    // ResizePicture leaves the render link's restart request at -1.
    EXPECT_EQ(g_restartDrawing, -1);
}

TEST_F(FrameBufferTest, RefusedGrowthLimitsThePictureToTheFirstBlock) {
    DialogState dialog;
    ASSERT_EQ(dialog.ReserveFrameBuffer(41616), 0);
    SetPageAllocationGate([](std::size_t) { return false; });
    // With growth refused, the picture is held to the largest square the 48893-pixel block holds,
    // 221 x 221, and MODE_SIZE_LIMIT is still set.
    dialog.ResizePicture(MAX_PICTURE, MAX_PICTURE);
    EXPECT_TRUE(dialog.HasMode(MODE_SIZE_LIMIT));
    EXPECT_EQ(dialog.m_width, 221);
    EXPECT_EQ(dialog.m_height, 221);
}

// A window on a screen of device pixel ratio r: the sizing rules and the
// picture's place stay in logical pixels, the frame buffer holds r times as
// many pixels a side, and the start-up reserves for the largest of them.
struct ScaledCase {
    double scale;
    int largestDeviceSide;  // what the window reserved for
    int logicalSide;        // asked for
    int deviceSide;         // drawn
};

TEST_F(FrameBufferTest, AScaledPictureIsDrawnAtDevicePixels) {
    // Worked cases: 135 logical pixels at 1.5 are 202.5, rounded to 203; 612 at 4.0 would be 2448
    // but stops at the reserved 2160; at 1.0 the device side equals the logical side.
    for (const ScaledCase& scaled : {ScaledCase{2.0, 1224, 612, 1224}, ScaledCase{2.0, 1224, 204, 408},
                                     ScaledCase{1.5, 918, 135, 203}, ScaledCase{4.0, 2160, 612, 2160},
                                     ScaledCase{1.0, 612, 300, 300}}) {
        DialogState dialog;
        dialog.m_pictureScale = scaled.scale;
        dialog.m_largestDeviceSide = scaled.largestDeviceSide;
        StartUp(dialog);
        EXPECT_EQ(dialog.m_bufPixels >= scaled.largestDeviceSide * scaled.largestDeviceSide, true)
            << "scale " << scaled.scale;
        EXPECT_EQ(dialog.m_sizing.maxW, 612 + 60);
        // The height asked for is 50 larger, so each case also checks that the square takes the
        // smaller side.
        dialog.ResizePicture(scaled.logicalSide, scaled.logicalSide + 50);
        EXPECT_EQ(dialog.m_logicalSide, scaled.logicalSide);
        EXPECT_EQ(dialog.m_width, scaled.deviceSide) << "scale " << scaled.scale;
        EXPECT_EQ(dialog.m_height, scaled.deviceSide);
        EXPECT_EQ(g_bmi->width, scaled.deviceSide);
        // m_picRect stays in logical pixels whatever the scale.
        EXPECT_EQ(dialog.m_picRect.right - dialog.m_picRect.left, scaled.logicalSide);
        EXPECT_EQ(dialog.m_picRect.bottom - dialog.m_picRect.top, scaled.logicalSide);
    }
}

TEST_F(FrameBufferTest, RefusedGrowthAtScaleTwoKeepsTheDevicePictureInTheFirstBlock) {
    DialogState dialog;
    dialog.m_pictureScale = 2.0;
    ASSERT_EQ(dialog.ReserveFrameBuffer(41616), 0);
    SetPageAllocationGate([](std::size_t) { return false; });
    dialog.ResizePicture(MAX_PICTURE, MAX_PICTURE);
    EXPECT_TRUE(dialog.HasMode(MODE_SIZE_LIMIT));
    // 48893 pixels hold 221 x 221: a logical side of 110 (220 device pixels).
    EXPECT_EQ(dialog.m_logicalSide, 110);
    EXPECT_EQ(dialog.m_width, 220);
    EXPECT_LE(dialog.m_width * dialog.m_height, dialog.m_bufPixels);
}

TEST_F(FrameBufferTest, ResizeMakesThePictureSquareOnItsSmallerSide) {
    DialogState dialog;
    StartUp(dialog);
    dialog.ResizePicture(300, 200);
    EXPECT_EQ(dialog.m_width, 200);
    EXPECT_EQ(dialog.m_height, 200);
}

TEST_F(FrameBufferTest, ResizeBeyondTheLimitIsCutToTheLargestWindow) {
    DialogState dialog;
    StartUp(dialog);
    // The largest window of 672 x 652, less the 60 x 40 around the picture, leaves 612 x 612.
    dialog.ResizePicture(700, 650);
    EXPECT_EQ(dialog.m_width, 612);
    EXPECT_EQ(dialog.m_height, 612);
}

TEST_F(FrameBufferTest, ResizeRefillsExactlyTheHeldPicture) {
    DialogState dialog;
    StartUp(dialog);
    const int oldArea = 204 * 204;
    // Fills 10 pixels past the old 204 x 204 area, so the test can see where the refill stops.
    std::fill_n(g_pixels, oldArea + 10, 0x111111u);
    dialog.SetModeBits(MODE_PICTURE_HELD);
    // With a held picture, the resize refills exactly the old area with the face colour and clears
    // MODE_PICTURE_HELD.
    dialog.ResizePicture(150, 150);
    EXPECT_FALSE(dialog.HasMode(MODE_PICTURE_HELD));
    EXPECT_EQ(g_pixels[0], kFace);
    EXPECT_EQ(g_pixels[oldArea - 1], kFace);
    EXPECT_EQ(g_pixels[oldArea], 0x111111u);

    // Without a held picture nothing is filled.
    std::fill_n(g_pixels, 10, 0x222222u);
    dialog.ResizePicture(160, 160);
    EXPECT_EQ(g_pixels[0], 0x222222u);
}

TEST_F(FrameBufferTest, ClearModes) {
    CaptionCountingDialog dialog;
    StartUp(dialog);
    const int area = 204 * 204;
    std::fill_n(g_pixels, area + 1, 0x777777u);

    // Clear mode 2 fills nothing, so only the caption bit acts.
    dialog.ClearFrame(CLEAR_CAPTION | 2);  // no fill, but the caption is rebuilt
    EXPECT_EQ(dialog.captions, 1);
    EXPECT_EQ(g_pixels[0], 0x777777u);

    // Only the 204 x 204 picture is blackened; the pixel just past it keeps its fill.
    dialog.ClearFrame(CLEAR_BLACK);
    EXPECT_EQ(g_pixels[0], 0u);
    EXPECT_EQ(g_pixels[area - 1], 0u);
    EXPECT_EQ(g_pixels[area], 0x777777u);

    dialog.ClearFrame(CLEAR_CAPTION | CLEAR_FACE);
    EXPECT_EQ(dialog.captions, 2);
    EXPECT_EQ(g_pixels[area - 1], kFace);
}

TEST_F(FrameBufferTest, PresentCopiesTheWholePictureBottomRowFirst) {
    DialogState dialog;
    StartUp(dialog);
    RecordingPresenter presenter;
    g_pixels[0] = 0xABCDEF;  // first row in memory: the bottom line on screen
    // Mode 0 presents without clearing, in one call covering all 204 rows, placed at the picture
    // rectangle's top-left corner.
    dialog.PresentFrame(&presenter, 0);
    ASSERT_EQ(presenter.calls.size(), 1u);
    const auto& call = presenter.calls[0];
    EXPECT_EQ(call.width, 204);
    EXPECT_EQ(call.firstRow, 0);
    EXPECT_EQ(call.rowCount, 204);
    EXPECT_EQ(call.destLeft, dialog.m_picRect.left);
    EXPECT_EQ(call.destTop, dialog.m_picRect.top);
    EXPECT_EQ(call.pixels[0], 0xABCDEFu);
}

TEST_F(FrameBufferTest, PresentingWithoutABlockDoesNothing) {
    DialogState dialog;
    RecordingPresenter presenter;
    // The fresh dialog has reserved nothing, so even with CLEAR_FACE no call reaches the
    // presenter.
    dialog.PresentFrame(&presenter, CLEAR_FACE);
    EXPECT_TRUE(presenter.calls.empty());
}

TEST(ProposeSquareTest, SwapsTheProposal) {
    SizingRecord record;
    record.proposedW = 300;
    record.proposedH = 250;
    // limitW takes the proposed height and limitH the proposed width.
    DialogState::ProposeSquare(record);
    EXPECT_EQ(record.limitW, 250);
    EXPECT_EQ(record.limitH, 300);
}

TEST(ModeWordTest, KindsAndOptionBits) {
    // Drawing 4 has kind 0x30: the dash bit 0x20 is set and the soft bit 0x40 is not.
    EXPECT_EQ(KindOfDrawing(4) & MODE_KIND, 0x30u);
    EXPECT_NE(KindOfDrawing(4) & MODE_KIND_DASH, 0u);
    EXPECT_EQ(KindOfDrawing(4) & MODE_KIND_SOFT, 0u);
    DialogState dialog;
    // Toggling MODE_OPT_B twice gives back the empty word.
    dialog.ToggleModeBits(MODE_OPT_B);
    EXPECT_EQ(dialog.m_mode.load(), 0x40000u);
    dialog.ToggleModeBits(MODE_OPT_B);
    EXPECT_EQ(dialog.m_mode.load(), 0u);
}

TEST(ModeWordTest, UpdateModeReplacesTheWordAndReturnsIt) {
    DialogState dialog;
    dialog.m_mode = MODE_OPT_A | MODE_SLOW | 2;
    const std::uint32_t updated =
        dialog.UpdateMode([](std::uint32_t word) { return (word ^ MODE_PARQUET) & ~MODE_OPTIONS; });
    EXPECT_EQ(updated, MODE_PARQUET | MODE_SLOW | 2u);
    EXPECT_EQ(dialog.m_mode.load(), updated);
}

}  // namespace
}  // namespace kelvo
