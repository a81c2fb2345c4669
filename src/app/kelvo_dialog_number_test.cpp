// Widget tests of the main dialog with the real render thread behind it: the number box.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <vector>

#include "app/dialog_test_fixture.h"
#include "core/mode.h"
#include "core/render_status.h"
#include "model/system_menu.h"

namespace kelvo {
namespace {

// Checks the number box: which number the dialog reads from typed text, when that number lets Go
// be pressed, and what the program writes into the box itself. A refused number sets
// MODE_BAD_NUMBER and disables Go; the cases put the edge between 999 and 1000 and refuse 0. Text
// is read up to the first non-digit, so 12ab counts as 12, and the box shows that 12 once the
// focus leaves it. In each case tried, a number that a view or drawing change writes into the box
// clears the refused state.
TEST_F(DialogTest, TypedNumbersEnableAndDisableGo) {
    Start();
    struct Case {
        const char* text;
        int number;
        bool goEnabled;
    };
    // 1000 and 0 are refused, while 999 and -999 are accepted; -0 and the empty box both read as
    // 0, so both disable Go.
    for (const Case c : {Case{"1000", 1000, false}, Case{"999", 999, true}, Case{"-0", 0, false},
                         Case{"-999", -999, true}, Case{"12ab", 12, true}, Case{"", 0, false}}) {
        TypeNumber(QString::fromLatin1(c.text));
        EXPECT_EQ(dialog->m_number.load(), c.number) << c.text;
        EXPECT_EQ(Button(ID_GO)->isEnabled(), c.goEnabled) << c.text;
        EXPECT_EQ((Mode() & MODE_BAD_NUMBER) != 0, !c.goEnabled) << c.text;
    }
    // Typing in the box counts as a command, so the intro is over.
    EXPECT_EQ(dialog->m_introPending, 0);
}

TEST_F(DialogTest, LeavingTheBoxShowsTheNumberAsRead) {
    Start();
    TypeNumber("007");
    Button(ID_NEXT_DRAWING)->setFocus();
    // Leading zeros are dropped: 007 shows as 7 once the box loses the focus.
    EXPECT_EQ(NumberText(), "7");
    TypeNumber("12ab");
    Button(ID_NEXT_DRAWING)->setFocus();
    EXPECT_EQ(NumberText(), "12");
}

TEST_F(DialogTest, IdleReportKeepsGoDisabledForAnUnacceptedNumber) {
    Start();
    TypeNumber("0");
    ASSERT_FALSE(Button(ID_GO)->isEnabled());
    // Reset while idle: the thread restarts the drawing and reports running, then idle.
    QTest::mouseClick(Button(ID_RESET), Qt::LeftButton);
    HandleReports();
    EXPECT_EQ(dialog->m_running, 0);
    EXPECT_TRUE(Button(ID_NEXT_DRAWING)->isEnabled());
    EXPECT_FALSE(Button(ID_GO)->isEnabled());
    TypeNumber("3");
    EXPECT_TRUE(Button(ID_GO)->isEnabled());
}

TEST_F(DialogTest, StatusNumberZeroShowsTheBoxNumber) {
    Start();
    TypeNumber("5");
    // A number reported by the thread replaces the text shown, but m_number keeps the typed 5.
    QCoreApplication::postEvent(dialog.get(), new RenderStatusEvent(RS_NUMBER, 37));
    HandleReports();
    EXPECT_EQ(NumberText(), "37");
    EXPECT_EQ(dialog->m_number.load(), 5);
    // With a reported number of 0 the box shows the typed 5 again, and the title keeps its
    // start-up text.
    QCoreApplication::postEvent(dialog.get(), new RenderStatusEvent(RS_NUMBER, 0));
    HandleReports();
    EXPECT_EQ(NumberText(), "5");
    EXPECT_EQ(dialog->windowTitle(), "Kelvo 1.0");
}

TEST_F(DialogTest, EnterInTheNumberBoxConfirmsTheNumberAndKeepsTheDialog) {
    Start();
    TypeNumber("007");
    // Return in the box confirms the number instead of accepting the dialog: the text becomes 7,
    // the focus stays in the box and the render thread stays started.
    QTest::keyClick(NumberBox(), Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(dialog->RenderThreadStarted());
    EXPECT_EQ(NumberText(), "7");
    EXPECT_EQ(dialog->m_number.load(), 7);
    EXPECT_TRUE(NumberBox()->hasFocus());
    EXPECT_TRUE(Button(ID_GO)->isEnabled());

    // Away from the box Enter still ends the dialog with OK.
    Clock()->setFocus();
    // Away from the box, keypad Enter accepts the dialog, and that ends the render thread.
    QTest::keyClick(Clock(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->RenderThreadStarted());
}

TEST_F(DialogTest, GoFollowsNumbersThatTheProgramPutsInTheBox) {
    Start();
    struct Case {
        const char* what;
        std::function<void()> action;
        const char* shown;
    };
    const std::vector<Case> cases = {
        {"parquet view", [&] { Choose(CMD_PARQUET_VIEW); }, "100"},
        {"parquet drawing 1", [&] { QTest::mouseClick(Button(ID_NEXT_DRAWING), Qt::LeftButton); },
         "100"},
        {"parquet drawings 2 and 3",
         [&] {
             QTest::mouseClick(Button(ID_NEXT_DRAWING), Qt::LeftButton);
             QTest::mouseClick(Button(ID_NEXT_DRAWING), Qt::LeftButton);
         },
         "1"},
        {"parquet drawing 4", [&] { QTest::mouseClick(Button(ID_NEXT_DRAWING), Qt::LeftButton); },
         "25"},
        {"set view", [&] { Choose(CMD_SET_VIEW); }, "1"},
    };
    for (const Case& c : cases) {
        // Typing 0 first puts the dialog in the refused state, so each action must be seen to
        // clear it.
        TypeNumber("0");
        ASSERT_FALSE(Button(ID_GO)->isEnabled()) << c.what;
        // Parquet drawing 1 still shows 100; drawings 2 and 3 are clicked together and end on 3,
        // which shows 1; drawing 4 shows 25.
        c.action();
        EXPECT_EQ(NumberText(), c.shown) << c.what;
        EXPECT_TRUE(Button(ID_GO)->isEnabled()) << c.what;
        EXPECT_EQ(Mode() & MODE_BAD_NUMBER, 0u) << c.what;
        // Typed values keep working afterwards.
        TypeNumber("1000");
        EXPECT_FALSE(Button(ID_GO)->isEnabled()) << c.what;
        TypeNumber("5");
        EXPECT_TRUE(Button(ID_GO)->isEnabled()) << c.what;
        // Reports the action left behind are applied before the next case types over the box.
        HandleReports();
    }
}

}  // namespace
}  // namespace kelvo
