/*
 * Gives each widget test a fresh dialog and drives it as a user would. SetUp records every About
 * box into boxes, answering each with cancel, before the dialog is made. Start then runs
 * OnInitDialog, shows the window, waits until it is exposed and delivers the render thread's first
 * posted report. TearDown closes an open system menu, rejects and destroys the dialog, and handles
 * the events still queued; only then does it remove the box runner and the page allocation gate.
 */
#include "app/dialog_test_fixture.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <mutex>

#include "core/render_link.h"
#include "platform/page_allocation.h"

namespace kelvo {

void DialogTest::SetUp() {
    CAboutBox::SetRunner([this](const AboutBoxParams& params) {
        boxes.push_back(params);
        return ABOUT_RESULT_CANCEL;
    });
    dialog = std::make_unique<CKelvoDlg>();
}

void DialogTest::TearDown() {
    if (dialog) {
        if (QMenu* popup = dialog->SystemMenuPopup()) popup->close();
        dialog->reject();
        dialog.reset();
    }
    QCoreApplication::processEvents();
    CAboutBox::SetRunner({});
    SetPageAllocationGate({});
}

void DialogTest::Start() {
    ASSERT_TRUE(dialog->OnInitDialog());
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    HandleReports();
}

void DialogTest::HandleReports() {
    // Delivers only the RenderStatusEvent events already posted to the dialog, at once on this
    // thread, without running the rest of the event loop.
    QCoreApplication::sendPostedEvents(dialog.get(), RenderStatusEvent::EventType());
}

bool DialogTest::WaitFor(const std::function<bool()>& condition) {
    // Handles events while polling; returns false when the condition still fails after
    // kWaitMilliseconds.
    return QTest::qWaitFor(condition, kWaitMilliseconds);
}

QPushButton* DialogTest::Button(int id) { return qobject_cast<QPushButton*>(dialog->Control(id)); }

QLineEdit* DialogTest::NumberBox() { return qobject_cast<QLineEdit*>(dialog->Control(ID_NUMBER)); }

ClockLabel* DialogTest::Clock() { return qobject_cast<ClockLabel*>(dialog->Control(ID_CLOCK)); }

QString DialogTest::NumberText() { return NumberBox()->text(); }

std::uint32_t DialogTest::Mode() { return dialog->m_mode.load(); }

bool DialogTest::Shows(int id, const QIcon& icon) {
    return Button(id)->icon().cacheKey() == icon.cacheKey();
}

void DialogTest::TypeNumber(const QString& text) {
    NumberBox()->setFocus();
    NumberBox()->selectAll();
    // The whole text is selected first, so Backspace empties the box and typed text replaces it.
    if (text.isEmpty()) {
        QTest::keyClick(NumberBox(), Qt::Key_Backspace);
    } else {
        QTest::keyClicks(NumberBox(), text);
    }
}

void DialogTest::GoAndWaitRunning() {
    ASSERT_TRUE(Button(ID_GO)->isEnabled());
    QTest::mouseClick(Button(ID_GO), Qt::LeftButton);
    // m_running is checked right after the click; the Stop button is enabled only once the render
    // thread's report has been handled.
    ASSERT_EQ(dialog->m_running, 1);
    ASSERT_TRUE(WaitFor([&] { return Button(ID_STOP)->isEnabled(); }));
}

QMenu* DialogTest::RightClickMenu() {
    QTest::mouseClick(dialog->windowHandle(), Qt::RightButton, Qt::NoModifier, QPoint(150, 100));
    EXPECT_TRUE(WaitFor([&] { return dialog->SystemMenuPopup() != nullptr; }));
    return dialog->SystemMenuPopup();
}

QAction* DialogTest::ActionFor(QMenu* menu, int command) {
    // The command is kept in each action's data. Separators are skipped, the first match wins, and
    // nullptr means the menu has no such command.
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator() && action->data().toInt() == command) return action;
    }
    return nullptr;
}

void DialogTest::Choose(int command) {
    QMenu* menu = RightClickMenu();
    ASSERT_NE(menu, nullptr);
    QAction* action = ActionFor(menu, command);
    ASSERT_NE(action, nullptr) << command;
    ASSERT_TRUE(action->isEnabled()) << command;
    action->trigger();
    menu->close();
}

void DialogTest::ClearRequest() {
    // g_request is shared with the render thread, so it is cleared under g_renderLock.
    std::lock_guard guard(g_renderLock);
    g_request = 0;
}

}  // namespace kelvo
