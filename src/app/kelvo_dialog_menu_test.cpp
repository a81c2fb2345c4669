// Widget tests of the main dialog with the real render thread behind it: the system menu and the
// keys.

#include <gtest/gtest.h>

#include <QActionGroup>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QWidgetAction>
#include <vector>

#include "app/dialog_test_fixture.h"
#include "model/system_menu.h"

namespace kelvo {
namespace {

// Checks the dialog's own system menu, opened by right click or Alt+Space, and the keys that open
// the about box or end the dialog. Opening the menu counts as a system command, so it ends the
// start-up intro. The first test compares every menu action in order with a table of command,
// text, checked and enabled state. It then checks how the items are built: the header as a
// QWidgetAction, and the radio items in action groups. About boxes are read back from the boxes
// list of the fixture.
TEST_F(DialogTest, MenuRightAfterStartUp) {
    Start();
    QMenu* menu = RightClickMenu();
    ASSERT_NE(menu, nullptr);
    // Opening the menu is a system command: the intro is over.
    EXPECT_EQ(dialog->m_introPending, 0);
    EXPECT_FALSE(Button(ID_STOP)->isEnabled());
    EXPECT_TRUE(Shows(ID_STOP, dialog->m_hIconStop));

    // One row per menu action, in menu order; a command of 0 stands for a separator, and its other
    // fields are not compared.
    struct Expected {
        int command;  // 0: a separator
        const char* text;
        bool checked;
        bool enabled;
    };
    const std::vector<Expected> expected = {{CMD_RESTORE, "&Restore", false, false},
                                            {CMD_MINIMIZE, "Mi&nimize", false, true},
                                            {CMD_MAXIMIZE, "Ma&ximize", false, true},
                                            {0, "", false, false},
                                            {CMD_CLOSE, "&Close", false, true},
                                            {0, "", false, false},
                                            {16, "&About Kelvo...", false, true},
                                            {0, "", false, false},
                                            {1024, "&Mandelbrot set", true, true},
                                            {1040, "&Parquet", false, true},
                                            {0, "", false, false},
                                            {1008, "Tracks options :", false, true},
                                            {800, "Low &resolution", true, false},
                                            {816, "Low &depth", true, false},
                                            {832, "Low &interpolations", true, false},
                                            {768, "Image &tracks", true, false},
                                            {784, "Real &tracks", false, false}};
    const QList<QAction*> actions = menu->actions();
    // The count must match exactly, so an added or missing item fails here before any row is
    // compared.
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        QAction* action = actions[static_cast<qsizetype>(i)];
        const Expected& e = expected[i];
        if (e.command == 0) {
            EXPECT_TRUE(action->isSeparator()) << i;
            continue;
        }
        // Each action carries its command id in its data.
        EXPECT_EQ(action->data().toInt(), e.command) << i;
        EXPECT_EQ(action->text().toStdString(), e.text) << i;
        EXPECT_EQ(action->isChecked(), e.checked) << e.text;
        EXPECT_EQ(action->isEnabled(), e.enabled) << e.text;
    }
    // The header reads as text and cannot be chosen; the radio items carry radio marks.
    EXPECT_NE(qobject_cast<QWidgetAction*>(ActionFor(menu, 1008)), nullptr);
    ASSERT_NE(ActionFor(menu, 1024)->actionGroup(), nullptr);
    EXPECT_TRUE(ActionFor(menu, 1024)->actionGroup()->isExclusive());
    // The two tracks items share one group, and that group is apart from the group holding the
    // view item 1024.
    EXPECT_EQ(ActionFor(menu, 784)->actionGroup(), ActionFor(menu, 768)->actionGroup());
    EXPECT_NE(ActionFor(menu, 768)->actionGroup(), ActionFor(menu, 1024)->actionGroup());
    // The model keeps two flags apart: the header is disabled but not grayed.
    const MenuItem* header = dialog->SystemMenu().Find(1008);
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(header->IsDisabled());
    EXPECT_FALSE(header->IsGrayed());
}

TEST_F(DialogTest, AltSpaceOpensTheMenu) {
    Start();
    dialog->activateWindow();
    // The key is sent only once the window is active; the test stops here if it never becomes
    // active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    QTest::keyClick(dialog.get(), Qt::Key_Space, Qt::AltModifier);
    // The popup can appear after the key event has been handled, so WaitFor polls for it.
    ASSERT_TRUE(WaitFor([&] { return dialog->SystemMenuPopup() != nullptr; }));
    EXPECT_EQ(dialog->m_introPending, 0);
}

TEST_F(DialogTest, AboutFromTheMenuAndFromF1) {
    Start();
    // One box from the menu command and one from F1 make the two entries in boxes.
    Choose(CMD_ABOUT);
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    QTest::keyClick(dialog.get(), Qt::Key_F1);
    ASSERT_EQ(boxes.size(), 2u);
    for (const AboutBoxParams& box : boxes) {
        EXPECT_EQ(box.parent, dialog.get());
        EXPECT_EQ(box.flags, ABOUT_MODE_ABOUT);
        // Each box gets the dialog's own icon, matched by cacheKey.
        EXPECT_EQ(box.icon.cacheKey(), dialog->m_hIcon.cacheKey());
        EXPECT_TRUE(box.messageLines.isEmpty());
    }
}

TEST_F(DialogTest, EscapeEndsTheDialogAndTheThread) {
    Start();
    // Escape rejects the dialog, and the render thread and the timer are stopped along with it.
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->RenderThreadStarted());
    EXPECT_FALSE(dialog->TimerActive());
}

}  // namespace
}  // namespace kelvo
