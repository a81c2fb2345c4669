// Tests of the About box's measuring layout with measures worked out by hand.
#include "version/about_layout.h"

#include <gtest/gtest.h>

namespace kelvo {
namespace {

// "0" is 7 x 14 pixels: lines are 21 high.
AboutMeasures ZeroOfSevenByFourteen() {
    AboutMeasures measures;
    measures.zeroWidth = 7;
    measures.zeroHeight = 14;
    return measures;
}

TEST(AboutLayoutTest, AboutBoxWithTheReadMeOffer) {
    AboutMeasures measures = ZeroOfSevenByFourteen();
    measures.companyWidth = 220;
    measures.productWidth = 120;
    measures.showWidth = 90;
    measures.arrowWidth = 30;
    measures.companyShown = measures.productShown = measures.showShown = true;

    const AboutLayout layout = ComputeAboutLayout(measures);
    // Arrow 30 + 14; show line 90 + 44 = 134; widest 220; three lines: half 31, m 43;
    // line width 234; the picture column starts at 10 + 234 + 5 = 249.
    EXPECT_EQ(layout.lineHeight, 21);
    EXPECT_EQ(layout.productLine, (BoxRect{10, 11, 234, 21}));
    EXPECT_EQ(layout.showLine, (BoxRect{10, 33, 190, 21}));
    EXPECT_EQ(layout.arrow, (BoxRect{200, 33, 44, 21}));
    EXPECT_EQ(layout.companyLine, (BoxRect{10, 55, 234, 21}));
    EXPECT_EQ(layout.picture, (BoxRect{249, 11, 84, 68}));
    EXPECT_EQ(layout.hit, (BoxRect{253, 15, 64, 48}));
    EXPECT_EQ(layout.drag, (BoxRect{253, 15, 68, 52}));
    EXPECT_EQ(layout.okButton, (BoxRect{259, 21, 64, 48}));
    EXPECT_EQ(layout.clientWidth, 336);
    EXPECT_EQ(layout.clientHeight, 87);  // the lines end at 77
}

TEST(AboutLayoutTest, ErrorBoxWithIconAndMessage) {
    AboutMeasures measures = ZeroOfSevenByFourteen();
    measures.companyWidth = 220;
    measures.productWidth = 120;
    measures.companyShown = measures.productShown = true;
    measures.hasIcon = true;
    measures.hasMessage = true;
    measures.messageWidth = 300;
    measures.messageHeight = 14;

    const AboutLayout layout = ComputeAboutLayout(measures);
    // Two lines: half 21, m 42; the lines start right of the icon at 52.
    EXPECT_EQ(layout.icon, (BoxRect{10, 26, 32, 32}));
    EXPECT_EQ(layout.productLine, (BoxRect{52, 20, 234, 21}));
    EXPECT_EQ(layout.companyLine, (BoxRect{52, 42, 234, 21}));
    EXPECT_EQ(layout.picture, (BoxRect{291, 10, 84, 68}));
    // Below the picture (42 + 33 = 75) and the margin; the message keeps its width.
    EXPECT_EQ(layout.message, (BoxRect{10, 85, 300, 14}));
    EXPECT_EQ(layout.clientWidth, 378);
    EXPECT_EQ(layout.clientHeight, 109);
}

// The error box (an icon, the two version lines, one message line). Beside an
// icon the lines start 42 pixels further right, so a message widens them 42
// pixels less. The message itself starts at the left margin under the icon
// and keeps its whole width: 42 pixels less would cut off its end ("Error: no
// memory" would read "Error: no m").
TEST(AboutLayoutTest, AMessageWidensTheLinesAndKeepsItsWidth) {
    struct Case {
        bool hasIcon;
        int widestLine;
        int lineWidth;
        int clientWidth;
    };
    const Case cases[] = {
        // 500 - 42 - 99 = 359 widens the lines to 359 + 14.
        {true, 500, 373, 52 + 373 + 92},
        {true, 720, 593, 52 + 593 + 92},
        // 120 - 42 - 99 widens nothing: the company line's 220 + 14 stays.
        {true, 120, 234, 52 + 234 + 92},
        {false, 500, 415, 10 + 415 + 92},
        {false, 120, 234, 10 + 234 + 92},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "icon " << c.hasIcon << ", widest line " << c.widestLine);
        AboutMeasures measures = ZeroOfSevenByFourteen();
        measures.companyWidth = 220;
        measures.productWidth = 120;
        measures.companyShown = measures.productShown = true;
        measures.hasIcon = c.hasIcon;
        measures.hasMessage = true;
        measures.messageWidth = c.widestLine;
        measures.messageHeight = 14;

        const AboutLayout layout = ComputeAboutLayout(measures);
        EXPECT_EQ(layout.message, (BoxRect{10, 85, c.widestLine, 14}));
        EXPECT_EQ(layout.productLine.width, c.lineWidth);
        EXPECT_EQ(layout.companyLine.width, c.lineWidth);
        EXPECT_EQ(layout.clientWidth, c.clientWidth);
        EXPECT_GE(layout.clientWidth, layout.message.Right());
        EXPECT_EQ(layout.clientHeight, 85 + 14 + 10);
    }
}

TEST(AboutLayoutTest, NoLinesKeepTheMinimumWidth) {
    const AboutLayout layout = ComputeAboutLayout(ZeroOfSevenByFourteen());
    EXPECT_EQ(layout.picture, (BoxRect{10 + 214 + 5, 10, 84, 68}));
    EXPECT_EQ(layout.clientWidth, 10 + 214 + 92);
    EXPECT_EQ(layout.clientHeight, 42 + 33 + 10);
}

TEST(AboutLayoutTest, FirstPlaceCentresOnTheParentOrTheFallbackPoint) {
    struct Case {
        bool centreOnPoint;
        bool hasParent;
        int parentX, parentY;
        BoxRect place;
    };
    const Case cases[] = {
        {false, true, 400, 300, {400 - 50, 300 - 20, 100, 41}},
        {true, true, 400, 300, {500 - 50, 200 - 20, 100, 41}},
        {false, false, 400, 300, {450, 180, 100, 41}},
        {false, true, -32000, 300, {450, 180, 100, 41}},  // a minimised parent
        {false, true, 400, -5, {450, 180, 100, 41}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FirstBoxPlace(c.centreOnPoint, c.hasParent, c.parentX, c.parentY, 100, 41),
                  c.place);
    }
}

TEST(AboutLayoutTest, TheBoxIsKeptInTheWorkArea) {
    const BoxRect work{0, 30, 800, 570};
    struct Case {
        BoxRect window;
        BoxRect kept;
    };
    const Case cases[] = {
        {{100, 100, 300, 200}, {100, 100, 300, 200}},
        {{-40, 10, 300, 200}, {0, 30, 300, 200}},
        {{700, 500, 300, 200}, {500, 400, 300, 200}},
        // Larger than the work area: the right and bottom edges win.
        {{-10, 0, 900, 700}, {-100, -100, 900, 700}},
    };
    for (const Case& c : cases) EXPECT_EQ(KeepInWorkArea(c.window, work), c.kept);
}

TEST(AboutLayoutTest, RectanglesExcludeTheirRightAndBottomEdges) {
    const BoxRect rect{10, 20, 64, 48};
    EXPECT_TRUE(rect.Contains(10, 20));
    EXPECT_TRUE(rect.Contains(73, 67));
    EXPECT_FALSE(rect.Contains(74, 67));
    EXPECT_FALSE(rect.Contains(73, 68));
    EXPECT_FALSE(rect.Contains(9, 30));
}

}  // namespace
}  // namespace kelvo
