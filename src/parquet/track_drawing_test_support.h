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

#include <cstdint>
#include <functional>
#include <vector>

#include "core/dialog_state.h"
#include "raster/raster.h"
#include "tracks/track_network.h"
#include "tracks/track_test_support.h"

namespace kelvo {

// Pixels no drawing writes (drawn pixels keep the top byte clear).
inline constexpr Cell kUndrawn = 0xFF000000;
inline constexpr Cell kGuard = 0xFE0000FE;
inline constexpr int kGuardPixels = 4096;

struct RecordingSink : StatusSink {
    void PostRenderStatus(std::uint32_t code, std::int32_t param) override;
    struct Post {
        std::uint32_t code;
        std::int32_t param;
        bool operator==(const Post&) const = default;
    };
    std::vector<Post> posts;
};

class TrackDrawingTest : public TrackMemoryTest {
protected:
    void SetUp() override;

    void UseSide(int side) {
        dialog.m_width = side;
        dialog.m_height = side;
    }

    // Marks the picture undrawn and the pixels behind it with the guard.
    void MarkPicture();
    // Index of the first picture pixel the drawing did not write; -1 if none.
    int FirstUndrawnPixel() const;
    // Index of the first guard pixel behind the picture that changed; -1 if none.
    int FirstChangedGuard() const;
    std::vector<Cell> Picture() const;

    DialogState dialog;
    RecordingSink sink;
};

// Visits every slot of the 4 x 4 grid, with its cell index.
void ForEachSlot(const std::function<void(int index, TrackSlot& slot)>& visit);

// Whether any slot of the grid is in a transition.
bool AnySlotAnimating();

// Tracks in the grid.
int UsedSlots();

}  // namespace kelvo
