// Widget tests of the main dialog with the real render thread behind it.
#include "app/kelvo_dialog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QActionGroup>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTest>
#include <QWidgetAction>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "app/kelvo_app.h"
#include "model/system_menu.h"
#include "core/mode.h"
#include "core/render_link.h"
#include "infowin/about_box.h"
#include "kelvo_resources.h"
#include "platform/page_allocation.h"
#include "platform/worker_thread.h"
#include "render/render_thread.h"

namespace kelvo {

// Set in the child processes of the end tests, which leave through exit(): that
// skips the destructor of main's QApplication, so the system's font library
// keeps its caches, which the leak checker of the sanitizer build would report.
std::atomic<bool> g_leavingThroughExit{false};

namespace {

// Generous: only a guard against hanging.
constexpr int kWaitMilliseconds = 20000;

// Aborts the test program when it is still armed after the hang guard: a
// handler that waits forever makes the test fail instead of stopping the suite.
class HangGuard {
public:
    // The watcher thread starts at once and waits up to kWaitMilliseconds on m_disarmed. The
    // predicate absorbs spurious wake-ups. Only a timeout with m_done still false prints the label
    // and aborts the whole test program.
    explicit HangGuard(const char* what)
        : m_watch([this, what] {
              std::unique_lock guard(m_lock);
              if (!m_disarmed.wait_for(guard, std::chrono::milliseconds(kWaitMilliseconds),
                                       [this] { return m_done; })) {
                  std::fprintf(stderr, "hang: %s\n", what);
                  std::abort();
              }
          }) {}
    // m_done is set under the lock before notifying, so the watcher cannot miss the wake-up
    // between testing its predicate and waiting. The join ends the thread before the members it
    // uses are destroyed.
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
    // This is declared last so that it is constructed after the lock, condition variable and flag
    // its lambda uses.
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
            // A non-zero g_waitTick means the thread waits for that tick in its pacing wait. The
            // flags are read under g_renderLock, and between reads the loop polls once a
            // millisecond.
            if (g_renderIdle || g_waitTick != 0) return true;
        }
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Queues a left click on the middle of `widget`, as the window system would
// deliver it: handled when the event loop next runs.
void PostClick(QWidget* widget) {
    // The point is local to the widget, and its global twin is carried along as a real event
    // would.
    const QPointF at = QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(at);
    // The press lists LeftButton as held, while the release lists NoButton because nothing stays
    // held after it.
    QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonPress, at, global,
                                                        Qt::LeftButton, Qt::LeftButton,
                                                        Qt::NoModifier));
    QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonRelease, at, global,
                                                        Qt::LeftButton, Qt::NoButton,
                                                        Qt::NoModifier));
}

// Queues typed characters for `widget`.
void PostKeys(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        // The character's code serves as the key and the character itself as the event text, which
        // is what a line edit inserts.
        const int key = c.unicode();
        QCoreApplication::postEvent(widget,
                                    new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, QString(c)));
        QCoreApplication::postEvent(
            widget, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, QString(c)));
    }
}

// Before each queued press after the first, lets the render thread settle, so
// that the press meets the thread where a loaded machine would let it be: in
// its pacing wait or idle, never halfway through taking a request.
class SettleBeforePresses : public QObject {
public:
    // Only presses are counted, and the post-increment lets the first press pass without waiting.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress) {
            if (m_presses++ > 0) {
                EXPECT_TRUE(WaitUntilRenderThreadSettles());
            }
        }
        // Returning false lets every event still reach its control.
        return false;
    }

private:
    int m_presses = 0;
};

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each about box the dialog would show is recorded in boxes and answered with cancel, so
        // no modal window blocks a test. The runner is set before the dialog is built.
        CAboutBox::SetRunner([this](const AboutBoxParams& params) {
            boxes.push_back(params);
            return ABOUT_RESULT_CANCEL;
        });
        dialog = std::make_unique<CKelvoDlg>();
    }

    void TearDown() override {
        // An open system-menu popup is closed before the dialog is rejected and destroyed.
        if (dialog) {
            if (QMenu* popup = dialog->SystemMenuPopup()) popup->close();
            dialog->reject();
            dialog.reset();
        }
        // Events still queued are delivered before the about-box runner and the allocation gate go
        // back to their defaults.
        QCoreApplication::processEvents();
        CAboutBox::SetRunner({});
        SetPageAllocationGate({});
    }

    // Start-up, the window shown, and the thread's first report handled.
    void Start() {
        ASSERT_TRUE(dialog->OnInitDialog());
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        HandleReports();
    }

    void HandleReports() {
        // Only the render status events posted to the dialog are delivered, synchronously; other
        // queued events stay queued.
        QCoreApplication::sendPostedEvents(dialog.get(), RenderStatusEvent::EventType());
    }

    bool WaitFor(const std::function<bool()>& condition) {
        // qWaitFor keeps processing events while it polls, so timers, reports and repaints happen
        // during the wait.
        return QTest::qWaitFor(condition, kWaitMilliseconds);
    }

    QPushButton* Button(int id) { return qobject_cast<QPushButton*>(dialog->Control(id)); }
    QLineEdit* NumberBox() { return qobject_cast<QLineEdit*>(dialog->Control(ID_NUMBER)); }
    ClockLabel* Clock() { return qobject_cast<ClockLabel*>(dialog->Control(ID_CLOCK)); }
    QString NumberText() { return NumberBox()->text(); }
    std::uint32_t Mode() { return dialog->m_mode.load(); }
    bool Shows(int id, const QIcon& icon) {
        // Icons are compared by cacheKey, so an icon matches only when it is the same QIcon or a
        // copy of it, never just an icon with equal pixels.
        return Button(id)->icon().cacheKey() == icon.cacheKey();
    }

    void TypeNumber(const QString& text) {
        // Selecting everything first makes the typed text replace the contents. An empty text
        // becomes one Backspace, which deletes the selection.
        NumberBox()->setFocus();
        NumberBox()->selectAll();
        if (text.isEmpty()) {
            QTest::keyClick(NumberBox(), Qt::Key_Backspace);
        } else {
            QTest::keyClicks(NumberBox(), text);
        }
    }

    // Clicks go and waits until the running report has been handled.
    void GoAndWaitRunning() {
        ASSERT_TRUE(Button(ID_GO)->isEnabled());
        QTest::mouseClick(Button(ID_GO), Qt::LeftButton);
        // m_running is already 1 when the click returns. The stop button is enabled only after the
        // thread's running report has been handled in the loop that WaitFor runs.
        ASSERT_EQ(dialog->m_running, 1);
        ASSERT_TRUE(WaitFor([&] { return Button(ID_STOP)->isEnabled(); }));
    }

    // Opens the system menu with a right-click on the picture.
    QMenu* RightClickMenu() {
        QTest::mouseClick(dialog->windowHandle(), Qt::RightButton, Qt::NoModifier,
                          QPoint(150, 100));
        // The popup appears only once the event loop has handled the click, hence the wait.
        EXPECT_TRUE(WaitFor([&] { return dialog->SystemMenuPopup() != nullptr; }));
        return dialog->SystemMenuPopup();
    }

    static QAction* ActionFor(QMenu* menu, int command) {
        for (QAction* action : menu->actions()) {
            // Separators are skipped, and the match is on the command number stored in each
            // action's data. The result is nullptr when nothing matches.
            if (!action->isSeparator() && action->data().toInt() == command) return action;
        }
        return nullptr;
    }

    // Chooses a command through the system menu, as a user would.
    void Choose(int command) {
        QMenu* menu = RightClickMenu();
        ASSERT_NE(menu, nullptr);
        QAction* action = ActionFor(menu, command);
        ASSERT_NE(action, nullptr) << command;
        // A missing or disabled action fails the test, so tests cannot choose a command a user
        // could not.
        ASSERT_TRUE(action->isEnabled()) << command;
        action->trigger();
        menu->close();
    }

    void ClearRequest() {
        // g_request is zeroed under g_renderLock, so a later check sees only requests sent after
        // this point.
        std::lock_guard guard(g_renderLock);
        g_request = 0;
    }

    std::vector<AboutBoxParams> boxes;
    std::unique_ptr<CKelvoDlg> dialog;
};

TEST_F(DialogTest, ControlsWhenStartUpReturnsAndAfterTheFirstReport) {
    ASSERT_TRUE(dialog->OnInitDialog());
    for (const QIcon* icon : {&dialog->m_hIconDemo, &dialog->m_hIconReset, &dialog->m_hIconGo,
                              &dialog->m_hIconStop, &dialog->m_hIconSkip, &dialog->m_hIcon}) {
        EXPECT_FALSE(icon->isNull());
    }
    EXPECT_FALSE(Button(ID_GO)->isEnabled());
    EXPECT_TRUE(Shows(ID_GO, dialog->m_hIconGo));
    EXPECT_TRUE(Button(ID_STOP)->isEnabled());
    EXPECT_TRUE(Shows(ID_STOP, dialog->m_hIconDemo));
    EXPECT_TRUE(Shows(ID_RESET, dialog->m_hIconReset));
    EXPECT_TRUE(Shows(ID_NEXT_DRAWING, dialog->m_setIcons[0]));
    EXPECT_EQ(NumberText(), "1");
    EXPECT_EQ(Clock()->pixmap().toImage(), QPixmap(BitmapResource(139)).toImage());
    EXPECT_EQ(Mode() & (MODE_READY | MODE_PICTURE_HELD | MODE_PARQUET | MODE_INDEX),
              MODE_READY | MODE_PICTURE_HELD);
    EXPECT_TRUE(dialog->RenderThreadStarted());
    EXPECT_TRUE(dialog->TimerActive());

    HandleReports();
    EXPECT_TRUE(Button(ID_GO)->isEnabled());
    EXPECT_EQ(dialog->m_running, 0);
    EXPECT_EQ(dialog->m_introPending, 1);
}

TEST_F(DialogTest, CaptionAfterStartUpShowsTheExponent) {
    Start();
    EXPECT_EQ(dialog->windowTitle(), "Kelvo 1.0");
}

TEST_F(DialogTest, PictureStartsSquareAndEmpty) {
    Start();
    // At the default and at the largest size, the window is 60 wider and 18 taller than the
    // picture: 204 + 60 = 264 and 204 + 18 = 222. The minimum of 194 x 218 holds a picture of 134,
    // as a later test shows.
    EXPECT_EQ(dialog->size(), QSize(264, 222));
    EXPECT_EQ(dialog->m_width, 204);
    EXPECT_EQ(dialog->m_height, 204);
    EXPECT_EQ(dialog->minimumSize(), QSize(194, 218));
    EXPECT_EQ(dialog->maximumSize(), QSize(672, 630));
    const QImage picture = dialog->Picture().Snapshot();
    ASSERT_EQ(picture.size(), QSize(204, 204));
    // Empty means the palette's button colour, and two opposite corners are sampled.
    const QRgb face = dialog->palette().color(QPalette::Button).rgb();
    EXPECT_EQ(picture.pixel(0, 0), face);
    EXPECT_EQ(picture.pixel(203, 203), face);
}

TEST_F(DialogTest, MenuRightAfterStartUp) {
    Start();
    QMenu* menu = RightClickMenu();
    ASSERT_NE(menu, nullptr);
    // Opening the menu is a system command: the intro is over.
    EXPECT_EQ(dialog->m_introPending, 0);
    // With the intro over, the stop button swaps the demonstration icon for the stop icon and is
    // disabled.
    EXPECT_FALSE(Button(ID_STOP)->isEnabled());
    EXPECT_TRUE(Shows(ID_STOP, dialog->m_hIconStop));

    struct Expected {
        int command;  // 0: a separator
        const char* text;
        bool checked;
        bool enabled;
    };
    // Both the order of the items and their text, check and enabled states are pinned here. At
    // start-up the track options are checked but cannot be chosen.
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
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        QAction* action = actions[static_cast<qsizetype>(i)];
        const Expected& e = expected[i];
        if (e.command == 0) {
            EXPECT_TRUE(action->isSeparator()) << i;
            continue;
        }
        EXPECT_EQ(action->data().toInt(), e.command) << i;
        EXPECT_EQ(action->text().toStdString(), e.text) << i;
        EXPECT_EQ(action->isChecked(), e.checked) << e.text;
        EXPECT_EQ(action->isEnabled(), e.enabled) << e.text;
    }
    // The header reads as text and cannot be chosen; the radio items carry radio marks.
    EXPECT_NE(qobject_cast<QWidgetAction*>(ActionFor(menu, 1008)), nullptr);
    ASSERT_NE(ActionFor(menu, 1024)->actionGroup(), nullptr);
    EXPECT_TRUE(ActionFor(menu, 1024)->actionGroup()->isExclusive());
    EXPECT_EQ(ActionFor(menu, 784)->actionGroup(), ActionFor(menu, 768)->actionGroup());
    EXPECT_NE(ActionFor(menu, 768)->actionGroup(), ActionFor(menu, 1024)->actionGroup());
    // In the model, the header is disabled but not grayed.
    const MenuItem* header = dialog->SystemMenu().Find(1008);
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(header->IsDisabled());
    EXPECT_FALSE(header->IsGrayed());
}

TEST_F(DialogTest, AltSpaceOpensTheMenu) {
    Start();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    // Alt+Space opens the same popup as a right-click and ends the intro as well.
    QTest::keyClick(dialog.get(), Qt::Key_Space, Qt::AltModifier);
    ASSERT_TRUE(WaitFor([&] { return dialog->SystemMenuPopup() != nullptr; }));
    EXPECT_EQ(dialog->m_introPending, 0);
}

TEST_F(DialogTest, TypedNumbersEnableAndDisableGo) {
    Start();
    struct Case {
        const char* text;
        int number;
        bool goEnabled;
    };
    // Of these cases, 999 and -999 are accepted while 1000, -0 and the empty box are refused.
    // "12ab" reads as 12 from its leading digits.
    for (const Case c : {Case{"1000", 1000, false}, Case{"999", 999, true}, Case{"-0", 0, false},
                         Case{"-999", -999, true}, Case{"12ab", 12, true}, Case{"", 0, false}}) {
        TypeNumber(QString::fromLatin1(c.text));
        EXPECT_EQ(dialog->m_number.load(), c.number) << c.text;
        EXPECT_EQ(Button(ID_GO)->isEnabled(), c.goEnabled) << c.text;
        // In each case, MODE_BAD_NUMBER is set exactly when Go is disabled.
        EXPECT_EQ((Mode() & MODE_BAD_NUMBER) != 0, !c.goEnabled) << c.text;
    }
    // Typing into the box ends the intro as well.
    EXPECT_EQ(dialog->m_introPending, 0);
}

TEST_F(DialogTest, LeavingTheBoxShowsTheNumberAsRead) {
    Start();
    TypeNumber("007");
    Button(ID_NEXT_DRAWING)->setFocus();
    // Once the box loses focus, its text is rewritten as the number that was read: "007" shows as
    // "7", and "12ab" as "12".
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
    // The idle report enables the drawing choice again, but Go stays off because the box still
    // holds the refused 0; typing 3 enables it.
    EXPECT_FALSE(Button(ID_GO)->isEnabled());
    TypeNumber("3");
    EXPECT_TRUE(Button(ID_GO)->isEnabled());
}

TEST_F(DialogTest, NextDrawingCyclesTheDrawingsOfBothViews) {
    Start();
    for (int click = 1; click <= 6; ++click) {
        QTest::mouseClick(Button(ID_NEXT_DRAWING), Qt::LeftButton);
        // Six clicks walk through indices 1 to 5 and then wrap to 0. The kind bits follow
        // KindOfDrawing of that index.
        const int index = click % 6;
        EXPECT_EQ(static_cast<int>(Mode() & MODE_INDEX), index);
        EXPECT_EQ(Mode() & MODE_KIND, KindOfDrawing(static_cast<std::uint32_t>(index)));
        EXPECT_TRUE(Shows(ID_NEXT_DRAWING, dialog->m_setIcons[static_cast<std::size_t>(index)]));
        EXPECT_EQ(NumberText(), "1");  // the set view keeps the number
    }
    Choose(CMD_PARQUET_VIEW);
    // In the parquet view each drawing puts its own number in the box: 100 for drawings 0 to 2, 1
    // for drawing 3, and 25 for drawings 4 and 5.
    const char* numbers[6] = {"100", "100", "100", "1", "25", "25"};
    EXPECT_EQ(NumberText(), numbers[0]);
    for (int click = 1; click <= 6; ++click) {
        QTest::mouseClick(Button(ID_NEXT_DRAWING), Qt::LeftButton);
        const int index = click % 6;
        EXPECT_EQ(static_cast<int>(Mode() & MODE_INDEX), index);
        EXPECT_EQ(NumberText(), numbers[index]) << index;
        EXPECT_TRUE(
            Shows(ID_NEXT_DRAWING, dialog->m_parquetIcons[static_cast<std::size_t>(index)]));
        // The parquet caption ends in a space.
        EXPECT_EQ(dialog->windowTitle(), "Parquet ");
    }
}

TEST_F(DialogTest, ViewSwitchWhileRunningStopsTheThreadFirst) {
    Start();
    GoAndWaitRunning();
    Choose(CMD_PARQUET_VIEW);
    // Choosing the view stops the thread synchronously, so m_running is 0 before any report is
    // handled.
    EXPECT_EQ(dialog->m_running, 0);
    HandleReports();
    EXPECT_TRUE(Button(ID_GO)->isEnabled());
    EXPECT_TRUE(Button(ID_NEXT_DRAWING)->isEnabled());
    EXPECT_EQ(dialog->windowTitle(), "Parquet ");
    EXPECT_EQ(NumberText(), "100");
    EXPECT_EQ(dialog->m_number.load(), 100);
    EXPECT_TRUE(Shows(ID_NEXT_DRAWING, dialog->m_parquetIcons[0]));
    // The switch clears the drawing index and the options, leaving only the parquet bit among
    // these fields.
    EXPECT_EQ(Mode() & (MODE_PARQUET | MODE_INDEX | MODE_OPTIONS), MODE_PARQUET);

    const MenuModel& menu = dialog->SystemMenu();
    EXPECT_TRUE(menu.Find(CMD_PARQUET_VIEW)->IsChecked());
    EXPECT_FALSE(menu.Find(CMD_SET_VIEW)->IsChecked());
    // The menu is relabelled for the parquet view, and its three option items are grayed and
    // checked.
    EXPECT_EQ(menu.Find(CMD_OPTIONS_HEADER)->text, "Draw options :");
    for (int command : {CMD_OPT_A, CMD_OPT_B, CMD_OPT_C}) {
        EXPECT_TRUE(menu.Find(command)->IsGrayed()) << command;
        EXPECT_TRUE(menu.Find(command)->IsChecked()) << command;
    }
    EXPECT_EQ(menu.Find(CMD_OPT_A)->text, "Disable &fly");
    EXPECT_EQ(menu.Find(CMD_OPT_FIRST_RADIO)->text, "&Normal colors");
    EXPECT_TRUE(menu.Find(CMD_OPT_FIRST_RADIO)->CanBeChosen());

    // Choosing the view that is shown does nothing.
    const std::uint32_t before = Mode();
    dialog->OnSysCommand(CMD_PARQUET_VIEW);
    EXPECT_EQ(Mode(), before);
}

TEST_F(DialogTest, LowDepthTwiceOnDrawingThreeSendsOptionsTwice) {
    Start();
    for (int i = 0; i < 3; ++i) QTest::mouseClick(Button(ID_NEXT_DRAWING), Qt::LeftButton);
    // Three clicks lead from drawing 0 to drawing 3.
    ASSERT_EQ(Mode() & MODE_INDEX, 3u);
    const std::uint32_t before = Mode();
    for (int time = 0; time < 2; ++time) {
        ClearRequest();
        Choose(CMD_OPT_B);
        // Choosing the already-checked option B sends REQ_OPTIONS each time while leaving the mode
        // unchanged. Clearing the request before each choice shows the second send is a new one.
        EXPECT_EQ(g_request.load(), REQ_OPTIONS) << time;
    }
    EXPECT_EQ(Mode(), before);
    EXPECT_TRUE(dialog->SystemMenu().Find(CMD_OPT_B)->IsChecked());
    ClearRequest();
}

TEST_F(DialogTest, ColourOptionOfATileDrawingSendsNoRequest) {
    Start();
    Choose(CMD_PARQUET_VIEW);
    ClearRequest();
    Choose(CMD_OPT_SECOND_RADIO);
    // In the parquet view, the second colour sets MODE_OPT_RADIO without any request to the
    // thread.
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
    QTest::mouseClick(Clock(), Qt::LeftButton);
    EXPECT_EQ(dialog->m_introPending, 0);
    EXPECT_FALSE(Button(ID_STOP)->isEnabled());
    EXPECT_TRUE(Shows(ID_STOP, dialog->m_hIconStop));
    // A clock click toggles MODE_SLOW and the frame interval between 100 and 25, and the clock
    // shows resource 140 while slow and 139 otherwise.
    EXPECT_NE(Mode() & MODE_SLOW, 0u);
    EXPECT_EQ(g_frameInterval.load(), 100u);
    EXPECT_EQ(Clock()->pixmap().toImage(), QPixmap(BitmapResource(140)).toImage());
    QTest::mouseClick(Clock(), Qt::LeftButton);
    EXPECT_EQ(Mode() & MODE_SLOW, 0u);
    EXPECT_EQ(g_frameInterval.load(), 25u);
    EXPECT_EQ(Clock()->pixmap().toImage(), QPixmap(BitmapResource(139)).toImage());
}

TEST_F(DialogTest, StatusNumberZeroShowsTheBoxNumber) {
    Start();
    TypeNumber("5");
    QCoreApplication::postEvent(dialog.get(), new RenderStatusEvent(RS_NUMBER, 37));
    HandleReports();
    // A number report shows its value in the box without touching m_number. A report of 0 brings
    // back the typed number and the set-view caption.
    EXPECT_EQ(NumberText(), "37");
    EXPECT_EQ(dialog->m_number.load(), 5);
    QCoreApplication::postEvent(dialog.get(), new RenderStatusEvent(RS_NUMBER, 0));
    HandleReports();
    EXPECT_EQ(NumberText(), "5");
    EXPECT_EQ(dialog->windowTitle(), "Kelvo 1.0");
}

TEST_F(DialogTest, TimerPublishesTheClocksTick) {
    ManualTickClock clock(1000);
    dialog->SetTickClock(&clock);
    Start();
    clock.Set(123456);
    EXPECT_TRUE(WaitFor([] { return g_nowTick.load() == 123456u; }));
}

TEST_F(DialogTest, PictureChangesAfterGo) {
    Start();
    const QImage before = dialog->Picture().Snapshot();
    GoAndWaitRunning();
    // The snapshot differs once the thread has drawn, and WaitFor gives it the time.
    EXPECT_TRUE(WaitFor([&] { return dialog->Picture().Snapshot() != before; }));
    // Stop: the thread goes idle and the controls follow the idle report.
    QTest::mouseClick(Button(ID_STOP), Qt::LeftButton);
    // The click alone drops m_running; the controls change only when the idle report is handled.
    EXPECT_EQ(dialog->m_running, 0);
    HandleReports();
    EXPECT_TRUE(Button(ID_GO)->isEnabled());
    EXPECT_FALSE(Button(ID_STOP)->isEnabled());
    EXPECT_TRUE(Shows(ID_RESET, dialog->m_hIconReset));
}

TEST_F(DialogTest, RightEdgeDragKeepsTheWindowWidth) {
    Start();
    dialog->resize(364, 222);
    QCoreApplication::processEvents();
    // With the height still 222, the square picture stays 204, so the extra 100 of width is taken
    // back.
    EXPECT_EQ(dialog->size(), QSize(264, 222));
    EXPECT_EQ(dialog->m_width, 204);
}

TEST_F(DialogTest, FarBottomRightDragGivesTheLargestPicture) {
    Start();
    dialog->resize(3000, 3000);
    QCoreApplication::processEvents();
    // A request of 3000 x 3000 is clamped to the maximum. The 612 square sits at (48, 6), with
    // margins that add up: 48 + 612 + 12 = 672 and 6 + 612 + 12 = 630.
    EXPECT_EQ(dialog->size(), QSize(672, 630));
    EXPECT_EQ(dialog->m_width, 612);
    EXPECT_EQ(dialog->m_height, 612);
    EXPECT_EQ(dialog->Picture().Snapshot().size(), QSize(612, 612));
    EXPECT_EQ(dialog->Picture().PictureRect(), QRect(48, 6, 612, 612));
}

TEST_F(DialogTest, ShrinkingStopsAtTheMinimum) {
    Start();
    dialog->resize(10, 10);
    QCoreApplication::processEvents();
    // The minimum of 194 x 218 holds a 134 square, so at this size the height margin is 84 rather
    // than 18.
    EXPECT_EQ(dialog->size(), QSize(194, 218));
    EXPECT_EQ(dialog->m_width, 134);
    EXPECT_EQ(dialog->m_height, 134);
}

TEST_F(DialogTest, SizeChangeWhileRunningStopsTheThread) {
    Start();
    GoAndWaitRunning();
    dialog->resize(400, 400);
    // The resize stops the thread synchronously and sets g_restartDrawing. The height limits the
    // square, since 358 - 18 = 340 = 400 - 60.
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
    ASSERT_NE(Mode() & MODE_PICTURE_HELD, 0u);

    dialog->showMinimized();
    QCoreApplication::processEvents();
    // Minimising clears MODE_PICTURE_HELD and fills all 204 x 204 pixels with ButtonFacePixel(),
    // so the snapshot equals the one taken before Go.
    EXPECT_EQ(Mode() & MODE_PICTURE_HELD, 0u);
    EXPECT_EQ(dialog->m_width, 204);
    const std::uint32_t face = ButtonFacePixel();
    bool allFace = true;
    for (int i = 0; i < 204 * 204; ++i) allFace = allFace && g_pixels[i] == face;
    EXPECT_TRUE(allFace);
    EXPECT_EQ(dialog->Picture().Snapshot(), empty);
}

TEST_F(DialogTest, AboutFromTheMenuAndFromF1) {
    Start();
    Choose(CMD_ABOUT);
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    QTest::keyClick(dialog.get(), Qt::Key_F1);
    // One box comes from the menu and one from F1. Both are about boxes on the dialog, with its
    // icon and no message lines.
    ASSERT_EQ(boxes.size(), 2u);
    for (const AboutBoxParams& box : boxes) {
        EXPECT_EQ(box.parent, dialog.get());
        EXPECT_EQ(box.flags, ABOUT_MODE_ABOUT);
        EXPECT_EQ(box.icon.cacheKey(), dialog->m_hIcon.cacheKey());
        EXPECT_TRUE(box.messageLines.isEmpty());
    }
}

TEST_F(DialogTest, EscapeEndsTheDialogAndTheThread) {
    Start();
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    // Escape rejects the dialog, which also ends the render thread and the timer.
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->RenderThreadStarted());
    EXPECT_FALSE(dialog->TimerActive());
}

TEST_F(DialogTest, EnterInTheNumberBoxConfirmsTheNumberAndKeepsTheDialog) {
    Start();
    TypeNumber("007");
    // Return in the box confirms "007" as 7 and keeps both the focus and the dialog. The thread
    // stays alive and Go stays enabled.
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
    // The keypad Enter on the focused clock accepts the dialog, and that ends the thread.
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
    // Each case first types the refused 0 and then lets the program put a number in the box. Go
    // must follow that number even though no key was typed.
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
        TypeNumber("0");
        ASSERT_FALSE(Button(ID_GO)->isEnabled()) << c.what;
        c.action();
        EXPECT_EQ(NumberText(), c.shown) << c.what;
        EXPECT_TRUE(Button(ID_GO)->isEnabled()) << c.what;
        EXPECT_EQ(Mode() & MODE_BAD_NUMBER, 0u) << c.what;
        // Typed values keep working afterwards.
        TypeNumber("1000");
        EXPECT_FALSE(Button(ID_GO)->isEnabled()) << c.what;
        TypeNumber("5");
        EXPECT_TRUE(Button(ID_GO)->isEnabled()) << c.what;
        // Waiting reports are drained between cases, so one case's reports cannot land in the
        // next.
        HandleReports();
    }
}

TEST_F(DialogTest, ControlsNameWhatTheyDoNow) {
    Start();
    for (int id : {ID_NEXT_DRAWING, ID_GO, ID_STOP, ID_RESET, ID_NUMBER, ID_CLOCK}) {
        EXPECT_FALSE(dialog->Control(id)->accessibleName().isEmpty()) << id;
        // Each control's tooltip doubles as its accessible description.
        EXPECT_EQ(dialog->Control(id)->toolTip(), dialog->Control(id)->accessibleDescription());
    }
    auto name = [&](int id) { return dialog->Control(id)->accessibleName().toStdString(); };
    EXPECT_EQ(name(ID_STOP), "Demonstration");
    EXPECT_EQ(name(ID_RESET), "Reset");
    EXPECT_EQ(name(ID_NUMBER), "Exponent step");
    EXPECT_TRUE(dialog->Control(ID_NEXT_DRAWING)->toolTip().contains("drawing 1 of 6"));

    GoAndWaitRunning();
    // While running, the stop and reset buttons are renamed "Stop" and "Skip ahead". After the
    // idle report, the reset button is "Reset" again.
    EXPECT_EQ(name(ID_STOP), "Stop");
    EXPECT_EQ(name(ID_RESET), "Skip ahead");
    QTest::mouseClick(Button(ID_STOP), Qt::LeftButton);
    HandleReports();
    EXPECT_EQ(name(ID_RESET), "Reset");

    Choose(CMD_PARQUET_VIEW);
    QTest::mouseClick(Button(ID_NEXT_DRAWING), Qt::LeftButton);
    // In the parquet view, from drawing 1 on, the number box is named "Skip length". The drawing
    // button's tooltip names the view and the drawing's position.
    EXPECT_EQ(name(ID_NUMBER), "Skip length");
    EXPECT_TRUE(dialog->Control(ID_NEXT_DRAWING)->toolTip().contains("parquet view"));
    EXPECT_TRUE(dialog->Control(ID_NEXT_DRAWING)->toolTip().contains("drawing 2 of 6"));
}

TEST_F(DialogTest, ClockTakesTheFocusAndSpaceTogglesIt) {
    Start();
    NumberBox()->setFocus();
    // Tab moves the focus from the number box to the clock, and Space on the clock toggles slow
    // mode just as a click does.
    QTest::keyClick(NumberBox(), Qt::Key_Tab);
    ASSERT_TRUE(Clock()->hasFocus());
    QTest::keyClick(Clock(), Qt::Key_Space);
    EXPECT_NE(Mode() & MODE_SLOW, 0u);
    EXPECT_EQ(Clock()->accessibleName(), "Clock: slow");
    QTest::keyClick(Clock(), Qt::Key_Space);
    EXPECT_EQ(Mode() & MODE_SLOW, 0u);
    EXPECT_EQ(Clock()->accessibleName(), "Clock: normal");
}

TEST_F(DialogTest, RefusedMemoryEndsStartUpWithOneMessage) {
    SetPageAllocationGate([](std::size_t) { return false; });
    EXPECT_FALSE(dialog->OnInitDialog());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].flags, ABOUT_MODE_ERROR);
    EXPECT_EQ(boxes[0].messageLines, QStringList{"-->>>         Error: no memory"});
    EXPECT_FALSE(boxes[0].icon.isNull());
    EXPECT_TRUE(boxes[0].fileName.isEmpty());
    EXPECT_EQ(dialog->result(), -1);
    EXPECT_FALSE(dialog->RenderThreadStarted());
    EXPECT_FALSE(dialog->TimerActive());
    EXPECT_EQ(g_bmi, nullptr);
}

TEST_F(DialogTest, RefusedRenderThreadEndsStartUpWithOneMessage) {
    SetThreadCreationGate([] { return false; });
    EXPECT_FALSE(dialog->OnInitDialog());
    SetThreadCreationGate(nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].flags, ABOUT_MODE_ERROR);
    EXPECT_EQ(boxes[0].messageLines, QStringList{"-->>>         Error: no memory"});
    EXPECT_EQ(dialog->result(), -1);
    EXPECT_FALSE(dialog->RenderThreadStarted());
    EXPECT_FALSE(dialog->TimerActive());
}

// Input that a busy window thread finds queued together: the commands are
// handled one after another before any status report of the render thread.
struct QueuedInput {
    int control;              // the control that is clicked or typed into
    const char* keys = "";    // typed characters; empty: a click
};

struct QueuedCase {
    const char* name;
    std::vector<QueuedInput> inputs;
    bool running;          // the thread runs afterwards
    std::uint32_t drawing; // the selected drawing afterwards
    int number;            // the edit box's number afterwards
};

// GoogleTest prints a parameter through this, so failure messages show the case's name.
void PrintTo(const QueuedCase& c, std::ostream* out) { *out << c.name; }

class QueuedInputTest : public DialogTest, public ::testing::WithParamInterface<QueuedCase> {};

TEST_P(QueuedInputTest, CommandsTakeEffectWhenTheyAreTaken) {
    const QueuedCase& c = GetParam();
    // The clock stands still, so a running parquet drawing waits for its
    // next step until a request ends the wait.
    ManualTickClock clock(1000);
    dialog->SetTickClock(&clock);
    Start();
    // The parquet view is chosen directly, without the menu, and it sets the number to 100.
    dialog->OnSysCommand(CMD_PARQUET_VIEW);
    HandleReports();
    ASSERT_EQ(dialog->m_number.load(), 100);

    SettleBeforePresses settle;
    for (int id : {ID_GO, ID_NEXT_DRAWING, ID_STOP, ID_RESET, ID_NUMBER}) {
        // The filter sits on every control the cases touch, so each queued press after the first
        // waits until the render thread settles.
        dialog->Control(id)->installEventFilter(&settle);
    }
    for (const QueuedInput& input : c.inputs) {
        // An empty keys string stands for a click.
        if (*input.keys == '\0') {
            PostClick(dialog->Control(input.control));
        } else {
            PostKeys(dialog->Control(input.control), QString::fromLatin1(input.keys));
        }
    }
    {
        HangGuard guard(c.name);
        // This handles all the queued input in one go, each command before any status report. The
        // hang guard aborts the program if a handler blocks.
        QCoreApplication::sendPostedEvents();
        ASSERT_TRUE(WaitUntilRenderThreadSettles());
    }
    EXPECT_EQ(dialog->m_running, c.running ? 1 : 0);
    EXPECT_EQ(Mode() & MODE_INDEX, c.drawing);
    EXPECT_EQ(dialog->m_number.load(), c.number);
    {
        std::lock_guard guard(g_renderLock);
        // The thread must stand at its idle point exactly when the window counts it as not
        // running.
        EXPECT_EQ(g_renderIdle, !c.running) << "the thread does not stand where the window thinks";
    }
    // The reports that were waiting change nothing of it.
    HandleReports();
    EXPECT_EQ(dialog->m_running, c.running ? 1 : 0);
    // After the reports, the controls follow the running state: while running only Stop is
    // enabled, and when idle Go, the drawing button and the box are enabled.
    EXPECT_EQ(Button(ID_GO)->isEnabled(), !c.running);
    EXPECT_EQ(Button(ID_NEXT_DRAWING)->isEnabled(), !c.running);
    EXPECT_EQ(NumberBox()->isEnabled(), !c.running);
    EXPECT_EQ(Button(ID_STOP)->isEnabled(), c.running);
    EXPECT_EQ(NumberText(), QString::number(c.number));

    HangGuard guard("stop after the queued input");
    // Stopping a running thread is guarded against a hang too, and m_running is 0 afterwards in
    // each case.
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
        QueuedCase{"go, stop, next drawing", {{ID_GO}, {ID_STOP}, {ID_NEXT_DRAWING}}, false, 1,
                   100},
        QueuedCase{"go then skip", {{ID_GO}, {ID_RESET}}, true, 0, 100}),
    [](const ::testing::TestParamInfo<QueuedCase>& param) {
        std::string name = param.param.name;
        // Characters that are not alphanumeric become underscores, so "go, stop, go" is named
        // "go__stop__go".
        std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
        return name;
    });

// The whole program, from the application object on, ended from inside its
// event loop in each way a program can be ended, with the render thread idle
// or running. Each runs in a child process, which must end with code 0; the
// alarm turns a hang into a failure.
enum class EndPath { CloseTheDialog, ApplicationQuit, ApplicationExit, ProcessExit };

struct EndCase {
    EndPath path;
    bool running;
};

void PrintTo(const EndCase& c, std::ostream* out) {
    // The names are indexed by the enumerator's value, so their order must match EndPath.
    const char* names[] = {"close", "QCoreApplication::quit", "QCoreApplication::exit", "exit"};
    *out << names[static_cast<int>(c.path)] << (c.running ? " while running" : " while idle");
}

constexpr unsigned kEndAlarmSeconds = 5;

[[noreturn]] void RunTheProgramAndEnd(EndCase c) {
    g_leavingThroughExit = true;
    // SIGALRM's default action kills a child that hangs past five seconds, and the death test
    // counts that as a failure.
    alarm(kEndAlarmSeconds);
    // A zero-delay timer fires only once an event loop runs, so the lambda runs from inside the
    // program's loop.
    QTimer::singleShot(0, [c] {
        CKelvoDlg* dialog = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<CKelvoDlg*>(widget)) dialog = found;
        }
        // _Exit(3) leaves with a non-zero code when no dialog exists, which fails the test.
        if (dialog == nullptr) std::_Exit(3);
        // Go starts the render thread first for the running cases.
        if (c.running) dialog->Go();
        switch (c.path) {
            case EndPath::CloseTheDialog:
                dialog->close();
                break;
            case EndPath::ApplicationQuit:
                QCoreApplication::quit();
                break;
            case EndPath::ApplicationExit:
                QCoreApplication::exit(0);
                break;
            case EndPath::ProcessExit:
                std::exit(0);
        }
    });
    CKelvoApp application;
    application.InitInstance();
    // What main does next: return, which ends the process.
    std::exit(0);
}

class ProgramEndDeathTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(ProgramEndDeathTest, TheProcessEnds) {
    // The threadsafe style re-runs the test binary for the child instead of forking a process that
    // already has threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Only exit code 0 passes, and the empty pattern accepts any output on stderr.
    EXPECT_EXIT(RunTheProgramAndEnd(GetParam()), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(
    EveryWayOut, ProgramEndDeathTest,
    ::testing::Values(EndCase{EndPath::CloseTheDialog, false}, EndCase{EndPath::CloseTheDialog, true},
                      EndCase{EndPath::ApplicationQuit, false}, EndCase{EndPath::ApplicationQuit, true},
                      EndCase{EndPath::ApplicationExit, false}, EndCase{EndPath::ApplicationExit, true},
                      EndCase{EndPath::ProcessExit, false}, EndCase{EndPath::ProcessExit, true}));

TEST_F(DialogTest, MaximisedWindowTakesTheLargestSizeThatFits) {
    Start();
    dialog->showMaximized();
    QCoreApplication::processEvents();
    const QRect work = dialog->screen()->availableGeometry();
    ASSERT_TRUE(dialog->isMaximized());
    // When the work area holds the maximum window, the window takes exactly 672 x 630.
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

// The leak checker of the sanitizer build asks this before it checks.
extern "C" int __lsan_is_turned_off() { return kelvo::g_leavingThroughExit ? 1 : 0; }
