// Widget tests of the main dialog with the real render thread behind it: the window's size and the
// picture in it.

#include <gtest/gtest.h>

#include <QImage>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <algorithm>

#include "app/dialog_test_fixture.h"
#include "core/dialog_state.h"
#include "core/mode.h"
#include "core/render_link.h"

namespace kelvo {
namespace {

// Checks how the dialog sizes itself and the square picture inside it, with the real render thread
// attached. In every case checked the window is 60 pixels wider than the picture: 264 holds 204,
// 672 holds 612 and 194 holds 134. It is 18 pixels taller except at the minimum, where 218 holds
// 134. Sizes are requested through resize or the show calls, and processEvents then lets the
// dialog apply its limits before anything is read.
TEST_F(DialogTest, PictureStartsSquareAndEmpty) {
    Start();
    EXPECT_EQ(dialog->size(), QSize(264, 222));
    EXPECT_EQ(dialog->m_width, 204);
    EXPECT_EQ(dialog->m_height, 204);
    EXPECT_EQ(dialog->minimumSize(), QSize(194, 218));
    EXPECT_EQ(dialog->maximumSize(), QSize(672, 630));
    const QImage picture = dialog->Picture().Snapshot();
    ASSERT_EQ(picture.size(), QSize(204, 204));
    // An empty picture is filled with the palette's button colour; the corners 0,0 and 203,203
    // span the whole 204-pixel square.
    const QRgb face = dialog->palette().color(QPalette::Button).rgb();
    EXPECT_EQ(picture.pixel(0, 0), face);
    EXPECT_EQ(picture.pixel(203, 203), face);
}

TEST_F(DialogTest, RightEdgeDragKeepsTheWindowWidth) {
    Start();
    // Only the width grows, so the square picture cannot grow with it, and the window snaps back
    // to 264.
    dialog->resize(364, 222);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->size(), QSize(264, 222));
    EXPECT_EQ(dialog->m_width, 204);
}

TEST_F(DialogTest, FarBottomRightDragGivesTheLargestPicture) {
    Start();
    // Far past the maximum, so the dialog clamps to 672 by 630.
    dialog->resize(3000, 3000);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->size(), QSize(672, 630));
    EXPECT_EQ(dialog->m_width, 612);
    EXPECT_EQ(dialog->m_height, 612);
    EXPECT_EQ(dialog->Picture().Snapshot().size(), QSize(612, 612));
    // The 612-pixel picture sits at 48,6 inside the window.
    EXPECT_EQ(dialog->Picture().PictureRect(), QRect(48, 6, 612, 612));
}

TEST_F(DialogTest, ShrinkingStopsAtTheMinimum) {
    Start();
    // At the minimum the height margin is 218 - 134 = 84 instead of the usual 18.
    dialog->resize(10, 10);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->size(), QSize(194, 218));
    EXPECT_EQ(dialog->m_width, 134);
    EXPECT_EQ(dialog->m_height, 134);
}

TEST_F(DialogTest, SizeChangeWhileRunningStopsTheThread) {
    Start();
    GoAndWaitRunning();
    // Resizing while running stops the thread at once and sets g_restartDrawing. A 400 by 400
    // request gives a picture of 400 - 60 = 340 and a height of 340 + 18 = 358.
    dialog->resize(400, 400);
    EXPECT_EQ(dialog->m_running, 0);
    EXPECT_EQ(dialog->size(), QSize(400, 358));
    EXPECT_EQ(dialog->m_width, 340);
    EXPECT_NE(g_restartDrawing.load(), 0);
    HandleReports();
    EXPECT_TRUE(Button(ID_GO)->isEnabled());
}

TEST_F(DialogTest, MinimiseErasesAHeldPicture) {
    Start();
    const QImage empty = dialog->Picture().Snapshot();
    GoAndWaitRunning();
    ASSERT_TRUE(WaitFor([&] { return dialog->Picture().Snapshot() != empty; }));
    QTest::mouseClick(Button(ID_STOP), Qt::LeftButton);
    HandleReports();
    // A picture left after Stop is kept, and MODE_PICTURE_HELD marks it.
    ASSERT_NE(Mode() & MODE_PICTURE_HELD, 0u);

    // Minimising drops the held picture: the flag clears, the side goes back to 204, and every
    // pixel in g_pixels becomes the button face.
    dialog->showMinimized();
    QCoreApplication::processEvents();
    EXPECT_EQ(Mode() & MODE_PICTURE_HELD, 0u);
    EXPECT_EQ(dialog->m_width, 204);
    const std::uint32_t face = ButtonFacePixel();
    bool allFace = true;
    for (int i = 0; i < 204 * 204; ++i) allFace = allFace && g_pixels[i] == face;
    EXPECT_TRUE(allFace);
    EXPECT_EQ(dialog->Picture().Snapshot(), empty);
}

TEST_F(DialogTest, MaximisedWindowTakesTheLargestSizeThatFits) {
    Start();
    dialog->showMaximized();
    QCoreApplication::processEvents();
    const QRect work = dialog->screen()->availableGeometry();
    ASSERT_TRUE(dialog->isMaximized());
    // The expected size depends on the screen: with room for the largest window it is 672 by 630;
    // otherwise the side is the smaller of the work area less the 60 and 18 margins.
    if (work.width() >= 672 && work.height() >= 630) {
        EXPECT_EQ(dialog->size(), QSize(672, 630));
        EXPECT_EQ(dialog->m_width, 612);
    } else {
        // Squared on the picture part of the work area.
        const int side = std::min(work.width() - 60, work.height() - 18);
        EXPECT_EQ(dialog->m_width, side);
        EXPECT_EQ(dialog->width(), side + 60);
    }
    EXPECT_EQ(dialog->m_height, dialog->m_width);
}

}  // namespace
}  // namespace kelvo
