// Widget tests of the main dialog with the real render thread behind it: the buttons, the clock
// and the commands of the menu.

#include <gtest/gtest.h>

#include <QPixmap>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/dialog_test_fixture.h"
#include "core/mode.h"
#include "core/render_link.h"
#include "kelvo_resources.h"
#include "model/system_menu.h"

namespace kelvo {
namespace {

// Drives the dialog as a user would and checks what each command leaves behind: the mode word, the
// number box, the icons, the menu and the requests sent to the render thread. Clicks go through
// QTest on the real buttons. Menu commands go through Choose, or straight to OnSysCommand. Reports
// from the render thread take effect only when HandleReports runs, so each test calls it where the
// window's controls must catch up with the thread. Each test first calls Start and reads the mode
// word through Mode.
TEST_F(DialogTest, NextDrawingCyclesTheDrawingsOfBothViews) {
    Start();
    // Six clicks wrap the index round: click 6 gives 6 % 6 = 0, so the loop ends back on the first
    // drawing.
    for (int click = 1; click <= 6; ++click) {
        QTest::mouseClick(Button(ID_NEXT_DRAWING), Qt::LeftButton);
        const int index = click % 6;
        EXPECT_EQ(static_cast<int>(Mode() & MODE_INDEX), index);
        // The kind bits of the mode must agree with the index as KindOfDrawing maps it.
        EXPECT_EQ(Mode() & MODE_KIND, KindOfDrawing(static_cast<std::uint32_t>(index)));
        EXPECT_TRUE(Shows(ID_NEXT_DRAWING, dialog->m_setIcons[static_cast<std::size_t>(index)]));
        EXPECT_EQ(NumberText(), "1");  // the set view keeps the number
    }
    // The switch to the parquet view puts the index back to 0, and the box shows that drawing's
    // number, 100.
    Choose(CMD_PARQUET_VIEW);
    // Numbers the parquet view puts in the box for drawings 0 to 5: drawings 0 to 2 share 100,
    // drawing 3 shows 1, and drawings 4 and 5 share 25.
    const char* numbers[6] = {"100", "100", "100", "1", "25", "25"};
    EXPECT_EQ(NumberText(), numbers[0]);
    for (int click = 1; click <= 6; ++click) {
        QTest::mouseClick(Button(ID_NEXT_DRAWING), Qt::LeftButton);
        const int index = click % 6;
        EXPECT_EQ(static_cast<int>(Mode() & MODE_INDEX), index);
        // The index is streamed so that a failure names the drawing.
        EXPECT_EQ(NumberText(), numbers[index]) << index;
        EXPECT_TRUE(
            Shows(ID_NEXT_DRAWING, dialog->m_parquetIcons[static_cast<std::size_t>(index)]));
        // The title stays the same whichever parquet drawing is picked.
        EXPECT_EQ(dialog->windowTitle(), "Parquet ");
    }
}

TEST_F(DialogTest, ViewSwitchWhileRunningStopsTheThreadFirst) {
    Start();
    // The thread must be running before the switch, or the stopping path is not exercised.
    GoAndWaitRunning();
    Choose(CMD_PARQUET_VIEW);
    // m_running is already 0 inside the command, before any report from the thread is handled.
    EXPECT_EQ(dialog->m_running, 0);
    // The buttons follow the idle report, so they are checked only after it has been handled.
    HandleReports();
    EXPECT_TRUE(Button(ID_GO)->isEnabled());
    EXPECT_TRUE(Button(ID_NEXT_DRAWING)->isEnabled());
    EXPECT_EQ(dialog->windowTitle(), "Parquet ");
    EXPECT_EQ(NumberText(), "100");
    EXPECT_EQ(dialog->m_number.load(), 100);
    EXPECT_TRUE(Shows(ID_NEXT_DRAWING, dialog->m_parquetIcons[0]));
    // Among the view, index and option bits only the parquet flag remains: the new view begins on
    // drawing 0 with no options set.
    EXPECT_EQ(Mode() & (MODE_PARQUET | MODE_INDEX | MODE_OPTIONS), MODE_PARQUET);

    const MenuModel& menu = dialog->SystemMenu();
    EXPECT_TRUE(menu.Find(CMD_PARQUET_VIEW)->IsChecked());
    EXPECT_FALSE(menu.Find(CMD_SET_VIEW)->IsChecked());
    EXPECT_EQ(menu.Find(CMD_OPTIONS_HEADER)->text, "Draw options :");
    // In the parquet view the three low options show checked and grayed.
    for (int command : {CMD_OPT_A, CMD_OPT_B, CMD_OPT_C}) {
        EXPECT_TRUE(menu.Find(command)->IsGrayed()) << command;
        EXPECT_TRUE(menu.Find(command)->IsChecked()) << command;
    }
    EXPECT_EQ(menu.Find(CMD_OPT_A)->text, "Disable &fly");
    EXPECT_EQ(menu.Find(CMD_OPT_FIRST_RADIO)->text, "&Normal colors");
    EXPECT_TRUE(menu.Find(CMD_OPT_FIRST_RADIO)->CanBeChosen());

    // Choosing the view that is shown does nothing.
    const std::uint32_t before = Mode();
    // Sent straight to the handler rather than through the menu, so nothing but the command itself
    // can change the mode.
    dialog->OnSysCommand(CMD_PARQUET_VIEW);
    EXPECT_EQ(Mode(), before);
}

TEST_F(DialogTest, LowDepthTwiceOnDrawingThreeSendsOptionsTwice) {
    Start();
    // Three clicks from drawing 0 land on drawing 3.
    for (int i = 0; i < 3; ++i) QTest::mouseClick(Button(ID_NEXT_DRAWING), Qt::LeftButton);
    ASSERT_EQ(Mode() & MODE_INDEX, 3u);
    const std::uint32_t before = Mode();
    for (int time = 0; time < 2; ++time) {
        // Cleared each time, so the second check cannot pass on the request left over from the
        // first.
        ClearRequest();
        Choose(CMD_OPT_B);
        EXPECT_EQ(g_request.load(), REQ_OPTIONS) << time;
    }
    // Two choices of the same option leave the mode word exactly as it was before them.
    EXPECT_EQ(Mode(), before);
    EXPECT_TRUE(dialog->SystemMenu().Find(CMD_OPT_B)->IsChecked());
    ClearRequest();
}

TEST_F(DialogTest, ColourOptionOfATileDrawingSendsNoRequest) {
    Start();
    Choose(CMD_PARQUET_VIEW);
    ClearRequest();
    // On parquet drawing 0 the colour radio changes only the radio bit of the mode, and g_request
    // stays 0.
    Choose(CMD_OPT_SECOND_RADIO);
    EXPECT_NE(Mode() & MODE_OPT_RADIO, 0u);
    EXPECT_EQ(g_request.load(), 0u);
    EXPECT_TRUE(dialog->SystemMenu().Find(CMD_OPT_SECOND_RADIO)->IsChecked());
    // Choosing the chosen colours again sends nothing and changes nothing.
    dialog->OnSysCommand(CMD_OPT_SECOND_RADIO);
    EXPECT_NE(Mode() & MODE_OPT_RADIO, 0u);
    EXPECT_EQ(g_request.load(), 0u);
}

TEST_F(DialogTest, ClockClickEndsTheIntroAndSlowsTheAnimation) {
    Start();
    // A click on the clock counts as a command, so it also ends the intro: Stop turns disabled and
    // shows its stop icon.
    QTest::mouseClick(Clock(), Qt::LeftButton);
    EXPECT_EQ(dialog->m_introPending, 0);
    EXPECT_FALSE(Button(ID_STOP)->isEnabled());
    EXPECT_TRUE(Shows(ID_STOP, dialog->m_hIconStop));
    EXPECT_NE(Mode() & MODE_SLOW, 0u);
    // Slow mode sets the frame interval to 100; the second click brings it back to 25.
    EXPECT_EQ(g_frameInterval.load(), 100u);
    // Both sides are turned into QImage because pixmaps are compared through their images.
    EXPECT_EQ(Clock()->pixmap().toImage(), QPixmap(BitmapResource(140)).toImage());
    QTest::mouseClick(Clock(), Qt::LeftButton);
    EXPECT_EQ(Mode() & MODE_SLOW, 0u);
    EXPECT_EQ(g_frameInterval.load(), 25u);
    EXPECT_EQ(Clock()->pixmap().toImage(), QPixmap(BitmapResource(139)).toImage());
}

TEST_F(DialogTest, PictureChangesAfterGo) {
    Start();
    // Taken before Go, so any pixel the thread draws makes the later snapshot differ.
    const QImage before = dialog->Picture().Snapshot();
    GoAndWaitRunning();
    // WaitFor polls, since the thread draws on its own schedule.
    EXPECT_TRUE(WaitFor([&] { return dialog->Picture().Snapshot() != before; }));
    // Stop: the thread goes idle and the controls follow the idle report.
    QTest::mouseClick(Button(ID_STOP), Qt::LeftButton);
    // The click clears m_running at once; the buttons change only after HandleReports applies the
    // idle report.
    EXPECT_EQ(dialog->m_running, 0);
    HandleReports();
    EXPECT_TRUE(Button(ID_GO)->isEnabled());
    EXPECT_FALSE(Button(ID_STOP)->isEnabled());
    EXPECT_TRUE(Shows(ID_RESET, dialog->m_hIconReset));
}

TEST_F(DialogTest, ControlsNameWhatTheyDoNow) {
    Start();
    for (int id : {ID_NEXT_DRAWING, ID_GO, ID_STOP, ID_RESET, ID_NUMBER, ID_CLOCK}) {
        // Every control has a name, and its tooltip is also its accessible description.
        EXPECT_FALSE(dialog->Control(id)->accessibleName().isEmpty()) << id;
        EXPECT_EQ(dialog->Control(id)->toolTip(), dialog->Control(id)->accessibleDescription());
    }
    auto name = [&](int id) { return dialog->Control(id)->accessibleName().toStdString(); };
    EXPECT_EQ(name(ID_STOP), "Demonstration");
    EXPECT_EQ(name(ID_RESET), "Reset");
    EXPECT_EQ(name(ID_NUMBER), "Exponent step");
    EXPECT_TRUE(dialog->Control(ID_NEXT_DRAWING)->toolTip().contains("drawing 1 of 6"));

    // While the thread runs, Stop and Reset are renamed after what a click on them now does.
    GoAndWaitRunning();
    EXPECT_EQ(name(ID_STOP), "Stop");
    EXPECT_EQ(name(ID_RESET), "Skip ahead");
    QTest::mouseClick(Button(ID_STOP), Qt::LeftButton);
    HandleReports();
    EXPECT_EQ(name(ID_RESET), "Reset");

    Choose(CMD_PARQUET_VIEW);
    // After one click the index is 1, and the tooltip counts from 1, so it reads drawing 2 of 6.
    QTest::mouseClick(Button(ID_NEXT_DRAWING), Qt::LeftButton);
    EXPECT_EQ(name(ID_NUMBER), "Skip length");
    EXPECT_TRUE(dialog->Control(ID_NEXT_DRAWING)->toolTip().contains("parquet view"));
    EXPECT_TRUE(dialog->Control(ID_NEXT_DRAWING)->toolTip().contains("drawing 2 of 6"));
}

TEST_F(DialogTest, ClockTakesTheFocusAndSpaceTogglesIt) {
    Start();
    NumberBox()->setFocus();
    // Tab from the number box must move the focus to the clock.
    QTest::keyClick(NumberBox(), Qt::Key_Tab);
    ASSERT_TRUE(Clock()->hasFocus());
    // Space on the focused clock toggles slow mode as a click does, and the clock's accessible
    // name follows the state.
    QTest::keyClick(Clock(), Qt::Key_Space);
    EXPECT_NE(Mode() & MODE_SLOW, 0u);
    EXPECT_EQ(Clock()->accessibleName(), "Clock: slow");
    QTest::keyClick(Clock(), Qt::Key_Space);
    EXPECT_EQ(Mode() & MODE_SLOW, 0u);
    EXPECT_EQ(Clock()->accessibleName(), "Clock: normal");
}

}  // namespace
}  // namespace kelvo
