#include "model/layout.h"

#include <gtest/gtest.h>

namespace kelvo {
namespace {

LayoutRect FindControl(const LayoutPlan& plan, int id) {
    for (const ControlPlacement& placement : plan.controls) {
        if (placement.id == id) return placement.rect;
    }
    ADD_FAILURE() << "control " << id << " not placed";
    return {};
}

// The window hugs a picture of side s: s + 60 wide and max(s + 10, 210) + 8 high.
TEST(LayoutControlsTest, WindowHugsThePictureFrame) {
    struct Case {
        int side;
        int width;
        int height;
    };
    for (const Case c :
         {Case{204, 264, 222}, Case{612, 672, 630}, Case{134, 194, 218}, Case{0, 60, 218}}) {
        LayoutTable table = g_layout;
        SetPictureFrameSize(table, c.side + 8, c.side + 8);
        const LayoutPlan plan = LayoutControls(table, {7, 13}, 0, {300, 40, 500, 300});
        ASSERT_TRUE(plan.moveWindow);
        EXPECT_EQ(plan.window, (LayoutRect{300, 40, 300 + c.width, 40 + c.height})) << c.side;
        EXPECT_EQ(FindControl(plan, ID_PICTURE_FRAME),
                  (LayoutRect{44, 2, 52 + c.side, 10 + c.side}));
    }
}

TEST(LayoutControlsTest, PlacesEveryControlOfTheTable) {
    LayoutTable table = g_layout;
    const LayoutPlan plan = LayoutControls(table, {7, 13}, 0, {});
    ASSERT_EQ(plan.controls.size(), 7u);
    EXPECT_EQ(FindControl(plan, ID_CLOCK), (LayoutRect{10, 2, 32, 22}));
    EXPECT_EQ(FindControl(plan, ID_NUMBER), (LayoutRect{2, 26, 42, 50}));
    EXPECT_EQ(FindControl(plan, ID_NEXT_DRAWING), (LayoutRect{2, 54, 42, 90}));
    EXPECT_EQ(FindControl(plan, ID_GO), (LayoutRect{2, 94, 42, 130}));
    EXPECT_EQ(FindControl(plan, ID_STOP), (LayoutRect{2, 134, 42, 170}));
    EXPECT_EQ(FindControl(plan, ID_RESET), (LayoutRect{2, 174, 42, 210}));
}

TEST(LayoutControlsTest, HeaderFlagsDecideWhatHappensToTheWindow) {
    LayoutTable table = g_layout;
    table[0].id = LAYOUT_CONTROLS_ONLY;
    EXPECT_FALSE(LayoutControls(table, {7, 13}, 20, {}).moveWindow);

    table[0].id = LAYOUT_START_FLAGS;
    const LayoutPlan withCaption = LayoutControls(table, {7, 13}, 20, {5, 6, 100, 100});
    EXPECT_EQ(withCaption.window, (LayoutRect{5, 6, 5 + 264, 6 + 222 + 20}));

    table[0].id = LAYOUT_KEEP_SIZE | 1;
    const LayoutPlan keepSize = LayoutControls(table, {7, 13}, 20, {5, 6, 105, 86});
    EXPECT_EQ(keepSize.window, (LayoutRect{0, 0, 100, 80}));
}

TEST(LayoutControlsTest, SixteenthsOfTheUnitRoundToPixels) {
    LayoutTable table{};
    table[0].id = 0;
    // x = 2 px + 8/16 unit, width = 10 px + 16/16 unit; y = 3/16, height = 32/16.
    table[1] = {77, LayoutPixels(2) | 8, 3, LayoutPixels(10) | 16, 32, 1};
    const LayoutPlan plan = LayoutControls(table, {7, 13}, 0, {});
    // left 2 + (56 + 8) / 16 = 6; right 2 + 10 + (168 + 8) / 16 = 23;
    // top (39 + 8) / 16 = 2; bottom (455 + 8) / 16 = 28.
    EXPECT_EQ(FindControl(plan, 77), (LayoutRect{6, 2, 23, 28}));
    // The save flag stores the rectangle in the record.
    EXPECT_EQ(table[1].left, 6);
    EXPECT_EQ(table[1].top, 2);
    EXPECT_EQ(table[1].right, 23);
    EXPECT_EQ(table[1].bottom, 28);
}

TEST(MeasureUnitTest, SixteenthOfTheSampleRoundedDown) {
    const LayoutUnit unit = MeasureUnit(127, 15);
    EXPECT_EQ(unit.width, 7);
    EXPECT_EQ(unit.height, 15);
}

// The sizing record of a started window with the 612 x 612 buffer granted.
class SizingTest : public ::testing::Test {
protected:
    SizingTest() {
        record.minW = 194;
        record.minH = 218;
        record.extraW = 60;
        record.extraH = 18;
        record.maxW = 672;
        record.maxH = 630;
        hooks.onAspect = &DialogState::ProposeSquare;
        hooks.onExceed = [this](SizingRecord&) { ++exceedCalls; };
    }
    SizingRecord record;
    SizingHooks hooks;
    int exceedCalls = 0;
};

TEST_F(SizingTest, RightEdgeDragKeepsTheWidthWhileTheHeightStays) {
    LayoutRect rect{100, 100, 464, 322};  // the 264 x 222 window dragged 100 to the right
    OnSizing(SizingEdge::Right, rect, record, hooks);
    EXPECT_EQ(rect, (LayoutRect{100, 100, 364, 322}));
}

TEST_F(SizingTest, FarBottomRightDragGivesTheLargestWindow) {
    LayoutRect rect{0, 0, 5000, 4000};
    OnSizing(SizingEdge::BottomRight, rect, record, hooks);
    EXPECT_EQ(rect, (LayoutRect{0, 0, 672, 630}));
    EXPECT_GE(exceedCalls, 1);
}

TEST_F(SizingTest, ShrinkingStopsAtTheMinimum) {
    LayoutRect rect{50, 50, 60, 60};
    OnSizing(SizingEdge::BottomRight, rect, record, hooks);
    EXPECT_EQ(rect, (LayoutRect{50, 50, 244, 268}));
    EXPECT_EQ(exceedCalls, 0);
}

TEST_F(SizingTest, TopLeftDragKeepsTheRightAndBottomEdges) {
    LayoutRect rect{40, 60, 364, 322};  // 324 x 262: picture 264 x 244, squared to 244
    OnSizing(SizingEdge::TopLeft, rect, record, hooks);
    EXPECT_EQ(rect, (LayoutRect{60, 60, 364, 322}));
}

TEST_F(SizingTest, LeftAndTopRightDragsMoveOnlyTheirEdges) {
    LayoutRect left{0, 100, 364, 322};  // dragged left: 364 x 222 squares to 264 x 222
    OnSizing(SizingEdge::BottomLeft, left, record, hooks);
    EXPECT_EQ(left, (LayoutRect{100, 100, 364, 322}));
    LayoutRect topRight{100, 0, 364, 322};  // 264 x 322: picture 204 x 304 squares to 204
    OnSizing(SizingEdge::TopRight, topRight, record, hooks);
    EXPECT_EQ(topRight, (LayoutRect{100, 100, 364, 322}));
}

TEST_F(SizingTest, ClampLowersToTheMaximumOnlyOnceOneIsKnown) {
    record.maxW = record.maxH = 0;
    record.proposedW = 900;
    record.proposedH = 900;
    ClampSize(record, hooks);
    EXPECT_EQ(exceedCalls, 1);
    EXPECT_EQ(record.proposedW, 900);
    EXPECT_EQ(record.proposedH, 900);
}

TEST_F(SizingTest, MaximisedIsTheLargestWindowWhenTheWorkAreaHoldsIt) {
    const MaximisedPlacement placement = MaxInfo({0, 0, 1920, 1080}, 100, 80, record, hooks);
    EXPECT_EQ(placement.width, 672);
    EXPECT_EQ(placement.height, 630);
    EXPECT_EQ(placement.left, 100);  // no further right than the window stands
    EXPECT_EQ(placement.top, 80);
}

TEST_F(SizingTest, MaximisedOnASmallWorkAreaSquaresIt) {
    // 800 x 600: picture 740 x 582, squared to 582, so the window is 642 x 600.
    const MaximisedPlacement placement = MaxInfo({0, 0, 800, 600}, 300, 200, record, hooks);
    EXPECT_EQ(placement.width, 642);
    EXPECT_EQ(placement.height, 600);
    EXPECT_EQ(placement.left, 158);
    EXPECT_EQ(placement.top, 0);
    const MaximisedPlacement offScreen = MaxInfo({0, 0, 800, 600}, -40, -10, record, hooks);
    EXPECT_EQ(offScreen.left, 0);
    EXPECT_EQ(offScreen.top, 0);
}

TEST_F(SizingTest, MaximisedInAFrameKeepsTheTitleBarInTheWorkArea) {
    const FrameMargins frame{1, 20, 1, 5};
    // 1024 x 600 holds no 672 x 655 frame: the frame's picture part 960 x 557
    // is squared to 557, so the frame is 619 x 600 and the client 617 x 575.
    const MaximisedPlacement placement =
        MaxInfoInFrame({0, 0, 1024, 600}, frame, 300, 120, record, hooks);
    EXPECT_EQ(placement.width, 617);
    EXPECT_EQ(placement.height, 575);
    EXPECT_EQ(placement.left, 300);
    EXPECT_EQ(placement.top, 20);  // the title bar starts at the top of the work area
    EXPECT_EQ(placement.width - 60, placement.height - 18);
    EXPECT_EQ(record.extraH, 18);  // the caller's record is left as it was

    // A work area that holds the largest frame gives the largest client area.
    const MaximisedPlacement large =
        MaxInfoInFrame({0, 0, 1024, 768}, frame, 300, 120, record, hooks);
    EXPECT_EQ(large.width, 672);
    EXPECT_EQ(large.height, 630);
    EXPECT_EQ(large.top, 120);
}

TEST(EdgeOfChangeTest, TellsWhichSidesWereDragged) {
    const LayoutRect before{100, 100, 364, 322};
    EXPECT_EQ(EdgeOfChange(before, {100, 100, 400, 322}), SizingEdge::BottomRight);
    EXPECT_EQ(EdgeOfChange(before, {60, 100, 364, 322}), SizingEdge::BottomLeft);
    EXPECT_EQ(EdgeOfChange(before, {60, 80, 364, 322}), SizingEdge::TopLeft);
    EXPECT_EQ(EdgeOfChange(before, {100, 80, 400, 322}), SizingEdge::TopRight);
    // A move together with a resize keeps the top-left corner.
    EXPECT_EQ(EdgeOfChange(before, {10, 10, 300, 300}), SizingEdge::BottomRight);
}

}  // namespace
}  // namespace kelvo
