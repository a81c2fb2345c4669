// The whole demonstration tour in the real dialog, with its real 25 ms timer,
// clock and render thread, on a real display (scripts/demo-tour runs it under
// Xvfb with a window manager and clicks the DEMO button with xdotool).
//
// It logs every step the tour enters, with the time, the caption, the picture
// size and a screenshot of the screen, and checks the end: the parquet view,
// drawing 0, the render thread idle, the normal clock and no option left set.
//
// Usage: kelvo_tour_run SHOT_FOLDER [MINUTES]
// Exit codes: 0 the tour ended as it should; 1 it ended in another state;
// 2 it did not start, got stuck waiting for status reports, or ran out of time.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "app/kelvo_dialog.h"
#include "core/mode.h"
#include "core/render_link.h"
#include "kelvo_resources.h"

namespace kelvo {
namespace {

constexpr int kWatchMilliseconds = 100;
constexpr qint64 kStartLimitMs = 30'000;
// A step that waits for status reports and counts none for this long is stuck.
constexpr qint64 kStuckLimitMs = 120'000;
constexpr qint64 kSettleMs = 1'000;

class TourWatch {
public:
    TourWatch(CKelvoDlg& dialog, QString shotFolder, qint64 limitMs)
        : m_dialog(dialog), m_shotFolder(std::move(shotFolder)), m_limitMs(limitMs) {
        m_timer.setInterval(kWatchMilliseconds);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Watch(); });
    }

    void Start() {
        m_clock.start();
        m_timer.start();
    }

    int Result() const { return m_result; }

private:
    void Log(const char* what) {
        const QSize size = m_dialog.size();
        std::printf("%8.2f s  step %2d  %-10s caption \"%s\"  window %dx%d  picture %dx%d\n",
                    static_cast<double>(m_clock.elapsed()) / 1000.0, m_dialog.m_demoStep, what,
                    m_dialog.windowTitle().toStdString().c_str(), size.width(), size.height(),
                    m_dialog.m_width, m_dialog.m_height);
        std::fflush(stdout);
    }

    void Shoot(const QString& name) {
        QScreen* screen = QGuiApplication::primaryScreen();
        if (screen == nullptr) return;
        screen->grabWindow(0).save(QDir(m_shotFolder).filePath(name + QStringLiteral(".png")));
    }

    void Finish(int result, const QString& why) {
        m_timer.stop();
        m_result = result;
        std::printf("%s\n", why.toStdString().c_str());
        std::fflush(stdout);
        m_dialog.reject();
    }

    void Watch() {
        const int step = m_dialog.m_demoStep;
        if (step != m_lastStep || m_dialog.m_demoCount != m_lastCount) {
            // Progress: a new step, or one more awaited report counted.
            m_stepClock.start();
            m_lastCount = m_dialog.m_demoCount;
        }
        if (step != m_lastStep) {
            m_lastStep = step;
            if (step != 0) {
                m_started = true;
                Log("entered");
                Shoot(QStringLiteral("step-%1").arg(step, 2, 10, QLatin1Char('0')));
            } else {
                Log("ended");
                m_endClock.start();
            }
        }
        if (!m_started) {
            if (m_clock.elapsed() > kStartLimitMs)
                Finish(2, QStringLiteral("FAIL: the tour did not start"));
            return;
        }
        if (step == 0) {
            // Let the thread's idle report after the last stop arrive first.
            if (m_endClock.elapsed() >= kSettleMs) CheckEnd();
            return;
        }
        if (m_dialog.m_demoTicks == 0 && m_stepClock.elapsed() > kStuckLimitMs) {
            Shoot(QStringLiteral("stuck"));
            Finish(2, QStringLiteral("FAIL: step %1 counted no status report for %2 s")
                          .arg(step)
                          .arg(kStuckLimitMs / 1000));
            return;
        }
        if (m_clock.elapsed() > m_limitMs) {
            Shoot(QStringLiteral("out-of-time"));
            Finish(2, QStringLiteral("FAIL: out of time"));
        }
    }

    void Check(bool holds, const char* what) {
        std::printf("  %s  %s\n", holds ? "ok  " : "FAIL", what);
        if (!holds) m_endFaults += 1;
    }

    void CheckEnd() {
        Shoot(QStringLiteral("end"));
        const std::uint32_t mode = m_dialog.m_mode.load();
        const auto* go = qobject_cast<QPushButton*>(m_dialog.Control(ID_GO));
        const auto* stop = qobject_cast<QPushButton*>(m_dialog.Control(ID_STOP));
        Check((mode & MODE_PARQUET) != 0, "the parquet view is shown");
        Check((mode & MODE_INDEX) == 0, "drawing 0 is selected");
        Check(m_dialog.m_running == 0 && go->isEnabled() && !stop->isEnabled(),
              "the render thread is idle: go enabled, stop disabled");
        Check((mode & MODE_SLOW) == 0 && g_frameInterval.load() == 25, "the clock is normal");
        Check((mode & MODE_OPTIONS) == 0, "no option bit is left set");
        Check(m_dialog.m_logicalSide == 354, "the picture is 354 x 354");
        Finish(m_endFaults == 0 ? 0 : 1,
               m_endFaults == 0 ? QStringLiteral("PASS") : QStringLiteral("FAIL: the end state"));
    }

    CKelvoDlg& m_dialog;
    QString m_shotFolder;
    qint64 m_limitMs;
    QTimer m_timer;
    QElapsedTimer m_clock;
    QElapsedTimer m_stepClock;
    QElapsedTimer m_endClock;
    int m_lastStep = 0;
    int m_lastCount = 0;
    bool m_started = false;
    int m_endFaults = 0;
    int m_result = 2;
};

}  // namespace
}  // namespace kelvo

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s SHOT_FOLDER [MINUTES]\n", argv[0]);
        return 2;
    }
    const qint64 minutes = argc > 2 ? std::atoll(argv[2]) : 30;
    kelvo::InitKelvoResources();
    QDir().mkpath(QString::fromLocal8Bit(argv[1]));

    int result = 2;
    {
        kelvo::CKelvoDlg dialog;
        kelvo::TourWatch watch(dialog, QString::fromLocal8Bit(argv[1]), minutes * 60'000);
        watch.Start();
        dialog.DoModal();
        result = watch.Result();
    }
    return result;
}
