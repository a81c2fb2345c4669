/*
 * Gives the track drawing tests a frame buffer with a guard area behind the picture, a sink that
 * records every status post in order, scans for undrawn pixels or changed guard pixels, and
 * helpers that walk the 16 cells of g_cells.
 */
#include "parquet/track_drawing_test_support.h"

#include <algorithm>

namespace kelvo {

void RecordingSink::PostRenderStatus(std::uint32_t code, std::int32_t param) {
    posts.push_back({code, param});
}

void TrackDrawingTest::SetUp() {
    TrackMemoryTest::SetUp();
    // The buffer fits the largest picture plus the guard, so MarkPicture and FirstChangedGuard
    // never go past it at any side.
    ASSERT_EQ(dialog.ReserveFrameBuffer(MAX_PICTURE * MAX_PICTURE + kGuardPixels), 0);
    dialog.m_statusSink = &sink;
    dialog.m_number = 10;
    UseSide(kStartPicture);
}

void TrackDrawingTest::MarkPicture() {
    const int pixels = dialog.m_width * dialog.m_width;
    std::fill_n(g_pixels, pixels, kUndrawn);
    std::fill_n(g_pixels + pixels, kGuardPixels, kGuard);
}

int TrackDrawingTest::FirstUndrawnPixel() const {
    const int pixels = dialog.m_width * dialog.m_width;
    for (int k = 0; k < pixels; ++k) {
        // Only the picture range is scanned, so the guard pixels, whose top byte is also nonzero,
        // are not reported here.
        if ((g_pixels[k] >> 24) != 0) return k;
    }
    return -1;
}

int TrackDrawingTest::FirstChangedGuard() const {
    const int pixels = dialog.m_width * dialog.m_width;
    for (int k = pixels; k < pixels + kGuardPixels; ++k) {
        if (g_pixels[k] != kGuard) return k;
    }
    return -1;
}

std::vector<Cell> TrackDrawingTest::Picture() const {
    return std::vector<Cell>(g_pixels, g_pixels + dialog.m_width * dialog.m_width);
}

void ForEachSlot(const std::function<void(int index, TrackSlot& slot)>& visit) {
    for (int index = 0; index < 16; ++index) {
        for (TrackSlot& slot : g_cells[index].slots) visit(index, slot);
    }
}

bool AnySlotAnimating() {
    bool animating = false;
    ForEachSlot([&](int, const TrackSlot& slot) {
        // A free slot never counts as animating, whatever its counter holds.
        animating = animating || (slot.shape != kFreeShape && slot.counter >= 0);
    });
    return animating;
}

int UsedSlots() {
    int used = 0;
    ForEachSlot([&](int, const TrackSlot& slot) { used += slot.shape != kFreeShape ? 1 : 0; });
    return used;
}

}  // namespace kelvo
