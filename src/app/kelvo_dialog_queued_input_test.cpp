// Widget tests of the main dialog with the real render thread behind it: commands queued together
// while the window thread is busy.

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "app/dialog_test_fixture.h"
#include "core/mode.h"
#include "core/render_link.h"
#include "model/system_menu.h"
#include "render/render_thread.h"

namespace kelvo {
namespace {

// Aborts the test program when it is still armed after the hang guard: a
// handler that waits forever makes the test fail instead of stopping the suite.
class HangGuard {
public:
    explicit HangGuard(const char* what)
        : m_watch([this, what] {
              std::unique_lock guard(m_lock);
              if (!m_disarmed.wait_for(guard, std::chrono::milliseconds(kWaitMilliseconds),
                                       [this] { return m_done; })) {
                  std::fprintf(stderr, "hang: %s\n", what);
                  std::abort();
              }
          }) {}
    ~HangGuard() {
        {
            std::lock_guard guard(m_lock);
            m_done = true;
        }
        m_disarmed.notify_all();
        m_watch.join();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_disarmed;
    bool m_done = false;
    std::thread m_watch;
};

// Waits until the render thread stands still: at its idle point, or in a
// pacing wait that only a tick or a request ends. False after the hang guard.
bool WaitUntilRenderThreadSettles() {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMilliseconds);
    for (;;) {
        {
            std::lock_guard guard(g_renderLock);
            if (g_renderIdle || g_waitTick != 0) return true;
        }
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Queues a left click on the middle of `widget`, as the window system would
// deliver it: handled when the event loop next runs.
void PostClick(QWidget* widget) {
    const QPointF at = QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(at);
    QCoreApplication::postEvent(
        widget, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(
        widget, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                Qt::NoButton, Qt::NoModifier));
}

// Queues typed characters for `widget`.
void PostKeys(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        const int key = c.unicode();
        QCoreApplication::postEvent(
            widget, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, QString(c)));
        QCoreApplication::postEvent(
            widget, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, QString(c)));
    }
}

// Before each queued press after the first, lets the render thread settle, so
// that the press meets the thread where a loaded machine would let it be: in
// its pacing wait or idle, never halfway through taking a request.
class SettleBeforePresses : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress) {
            if (m_presses++ > 0) {
                EXPECT_TRUE(WaitUntilRenderThreadSettles());
            }
        }
        return false;
    }

private:
    int m_presses = 0;
};

// Input that a busy window thread finds queued together: the commands are
// handled one after another before any status report of the render thread.
struct QueuedInput {
    int control;            // the control that is clicked or typed into
    const char* keys = "";  // typed characters; empty: a click
};

struct QueuedCase {
    const char* name;
    std::vector<QueuedInput> inputs;
    bool running;           // the thread runs afterwards
    std::uint32_t drawing;  // the selected drawing afterwards
    int number;             // the edit box's number afterwards
};

void PrintTo(const QueuedCase& c, std::ostream* out) { *out << c.name; }

class QueuedInputTest : public DialogTest, public ::testing::WithParamInterface<QueuedCase> {};

TEST_P(QueuedInputTest, CommandsTakeEffectWhenTheyAreTaken) {
    const QueuedCase& c = GetParam();
    // The clock stands still, so a running parquet drawing waits for its
    // next step until a request ends the wait.
    ManualTickClock clock(1000);
    dialog->SetTickClock(&clock);
    Start();
    dialog->OnSysCommand(CMD_PARQUET_VIEW);
    HandleReports();
    ASSERT_EQ(dialog->m_number.load(), 100);

    SettleBeforePresses settle;
    for (int id : {ID_GO, ID_NEXT_DRAWING, ID_STOP, ID_RESET, ID_NUMBER}) {
        dialog->Control(id)->installEventFilter(&settle);
    }
    for (const QueuedInput& input : c.inputs) {
        if (*input.keys == '\0') {
            PostClick(dialog->Control(input.control));
        } else {
            PostKeys(dialog->Control(input.control), QString::fromLatin1(input.keys));
        }
    }
    {
        HangGuard guard(c.name);
        QCoreApplication::sendPostedEvents();
        ASSERT_TRUE(WaitUntilRenderThreadSettles());
    }
    EXPECT_EQ(dialog->m_running, c.running ? 1 : 0);
    EXPECT_EQ(Mode() & MODE_INDEX, c.drawing);
    EXPECT_EQ(dialog->m_number.load(), c.number);
    {
        std::lock_guard guard(g_renderLock);
        EXPECT_EQ(g_renderIdle, !c.running) << "the thread does not stand where the window thinks";
    }
    // The reports that were waiting change nothing of it.
    HandleReports();
    EXPECT_EQ(dialog->m_running, c.running ? 1 : 0);
    EXPECT_EQ(Button(ID_GO)->isEnabled(), !c.running);
    EXPECT_EQ(Button(ID_NEXT_DRAWING)->isEnabled(), !c.running);
    EXPECT_EQ(NumberBox()->isEnabled(), !c.running);
    EXPECT_EQ(Button(ID_STOP)->isEnabled(), c.running);
    EXPECT_EQ(NumberText(), QString::number(c.number));

    HangGuard guard("stop after the queued input");
    if (c.running) QTest::mouseClick(Button(ID_STOP), Qt::LeftButton);
    EXPECT_EQ(dialog->m_running, 0);
}

INSTANTIATE_TEST_SUITE_P(
    GoStopNextAndNumber, QueuedInputTest,
    ::testing::Values(
        QueuedCase{"go twice", {{ID_GO}, {ID_GO}}, true, 0, 100},
        QueuedCase{"go then next drawing", {{ID_GO}, {ID_NEXT_DRAWING}}, true, 0, 100},
        QueuedCase{"go then a number", {{ID_GO}, {ID_NUMBER, "7"}}, true, 0, 100},
        QueuedCase{"go, stop, go", {{ID_GO}, {ID_STOP}, {ID_GO}}, true, 0, 100},
        QueuedCase{
            "go, stop, next drawing", {{ID_GO}, {ID_STOP}, {ID_NEXT_DRAWING}}, false, 1, 100},
        QueuedCase{"go then skip", {{ID_GO}, {ID_RESET}}, true, 0, 100}),
    [](const ::testing::TestParamInfo<QueuedCase>& param) {
        std::string name = param.param.name;
        std::replace_if(
            name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
        return name;
    });

}  // namespace
}  // namespace kelvo
