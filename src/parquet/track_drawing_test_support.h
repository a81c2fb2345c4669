#pragma once

// What the tests of the dashed and soft track drawings share: the track work
// memory with its sentinels (TrackMemoryTest), a frame buffer for the largest
// picture with room for a guard behind it, a status sink that records what a
// step posts, and checks of the cells and slots of the network.
//
// Rules for users: test sources only. The work memory, the frame buffer
// block, g_cells and the drawings' module state are shared by the whole test
// program; a test starts its drawing before it looks at any of them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "core/dialog_state.h"
#include "core/mode.h"
#include "core/random_sequence.h"
#include "raster/raster.h"
#include "tracks/track_network.h"
#include "tracks/track_test_support.h"

namespace kelvo {

// Pixels no drawing writes (drawn pixels keep the top byte clear).
inline constexpr Cell kUndrawn = 0xFF000000;
inline constexpr Cell kGuard = 0xFE0000FE;
inline constexpr int kGuardPixels = 4096;

struct RecordingSink : StatusSink {
    void PostRenderStatus(std::uint32_t code, std::int32_t param) override {
        posts.push_back({code, param});
    }
    struct Post {
        std::uint32_t code;
        std::int32_t param;
        bool operator==(const Post&) const = default;
    };
    std::vector<Post> posts;
};

class TrackDrawingTest : public TrackMemoryTest {
protected:
    void SetUp() override {
        TrackMemoryTest::SetUp();
        ASSERT_EQ(dialog.ReserveFrameBuffer(MAX_PICTURE * MAX_PICTURE + kGuardPixels), 0);
        dialog.m_statusSink = &sink;
        dialog.m_number = 10;
        UseSide(kStartPicture);
    }

    void UseSide(int side) {
        dialog.m_width = side;
        dialog.m_height = side;
    }

    // Marks the picture undrawn and the pixels behind it with the guard.
    void MarkPicture() {
        const int pixels = dialog.m_width * dialog.m_width;
        std::fill_n(g_pixels, pixels, kUndrawn);
        std::fill_n(g_pixels + pixels, kGuardPixels, kGuard);
    }
    // Index of the first picture pixel the drawing did not write; -1 if none.
    int FirstUndrawnPixel() const {
        const int pixels = dialog.m_width * dialog.m_width;
        for (int k = 0; k < pixels; ++k) {
            if ((g_pixels[k] >> 24) != 0) return k;
        }
        return -1;
    }
    // Index of the first guard pixel behind the picture that changed; -1 if none.
    int FirstChangedGuard() const {
        const int pixels = dialog.m_width * dialog.m_width;
        for (int k = pixels; k < pixels + kGuardPixels; ++k) {
            if (g_pixels[k] != kGuard) return k;
        }
        return -1;
    }
    std::vector<Cell> Picture() const {
        return std::vector<Cell>(g_pixels, g_pixels + dialog.m_width * dialog.m_width);
    }

    // A drawing's start and step operations.
    using StartDrawing = std::int32_t (*)(DialogState&);
    using StepDrawing = std::int32_t (*)(DialogState&, std::int32_t);

    // Pictures too small for the grid, `sides` pixels square: neither the
    // start nor two steps (0, then `secondStep`) draw anything.
    void ExpectNothingDrawnBelowTheGrid(std::initializer_list<int> sides, StartDrawing start,
                                        StepDrawing step, std::int32_t secondStep) {
        for (const int side : sides) {
            SCOPED_TRACE(side);
            UseSide(side);
            std::fill_n(g_pixels, 100 * 100, kUndrawn);
            SeedRandom(1);
            EXPECT_EQ(start(dialog), 0);
            EXPECT_EQ(step(dialog, 0), 0);
            EXPECT_EQ(step(dialog, secondStep), 0);
            EXPECT_EQ(std::count(g_pixels, g_pixels + 100 * 100, kUndrawn), 100 * 100);
        }
    }

    // Every side from 134 to MAX_PICTURE, with and without the alternate
    // colours and with changes of several lengths: the start and the first
    // steps draw every pixel of the picture and none behind it.
    void ExpectEverySideDrawnWholeAndNothingBehind(StartDrawing start, StepDrawing step) {
        for (int side = 134; side <= MAX_PICTURE; ++side) {
            SCOPED_TRACE(side);
            UseSide(side);
            MarkPicture();
            dialog.m_mode = side % 3 == 0 ? MODE_OPT_RADIO : 0;
            dialog.m_number = side % 2 == 0 ? -1 : 3;
            SeedRandom(static_cast<unsigned>(side));
            ASSERT_EQ(start(dialog), 4);
            ASSERT_EQ(FirstUndrawnPixel(), -1);
            step(dialog, 0);
            MarkPicture();
            step(dialog, side % 5 == 0 ? 1990 : 1);
            ASSERT_EQ(FirstUndrawnPixel(), -1);
            ASSERT_EQ(FirstChangedGuard(), -1);
        }
    }

    DialogState dialog;
    RecordingSink sink;
};

// Every slot of the 4 x 4 grid, with its cell index.
template <class Visit>
void ForEachSlot(Visit visit) {
    for (int index = 0; index < 16; ++index) {
        for (TrackSlot& slot : g_cells[index].slots) visit(index, slot);
    }
}

// Whether any slot of the grid is in a transition.
inline bool AnySlotAnimating() {
    bool animating = false;
    ForEachSlot([&](int, const TrackSlot& slot) {
        animating = animating || (slot.shape != kFreeShape && slot.counter >= 0);
    });
    return animating;
}

// Tracks in the grid.
inline int UsedSlots() {
    int used = 0;
    ForEachSlot([&](int, const TrackSlot& slot) { used += slot.shape != kFreeShape ? 1 : 0; });
    return used;
}

}  // namespace kelvo
