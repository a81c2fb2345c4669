// The whole program ended from inside its event loop, in a child process.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <atomic>
#include <cstdlib>
#include <ostream>

#include "app/kelvo_app.h"
#include "app/kelvo_dialog.h"

namespace kelvo {

// Set in the child processes of the end tests, which leave through exit(): that
// skips the destructor of main's QApplication, so the system's font library
// keeps its caches, which the leak checker of the sanitizer build would report.
std::atomic<bool> g_leavingThroughExit{false};

namespace {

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
    const char* names[] = {"close", "QCoreApplication::quit", "QCoreApplication::exit", "exit"};
    *out << names[static_cast<int>(c.path)] << (c.running ? " while running" : " while idle");
}

constexpr unsigned kEndAlarmSeconds = 5;

[[noreturn]] void RunTheProgramAndEnd(EndCase c) {
    g_leavingThroughExit = true;
    alarm(kEndAlarmSeconds);
    QTimer::singleShot(0, [c] {
        CKelvoDlg* dialog = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<CKelvoDlg*>(widget)) dialog = found;
        }
        if (dialog == nullptr) std::_Exit(3);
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
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunTheProgramAndEnd(GetParam()), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(EveryWayOut, ProgramEndDeathTest,
                         ::testing::Values(EndCase{EndPath::CloseTheDialog, false},
                                           EndCase{EndPath::CloseTheDialog, true},
                                           EndCase{EndPath::ApplicationQuit, false},
                                           EndCase{EndPath::ApplicationQuit, true},
                                           EndCase{EndPath::ApplicationExit, false},
                                           EndCase{EndPath::ApplicationExit, true},
                                           EndCase{EndPath::ProcessExit, false},
                                           EndCase{EndPath::ProcessExit, true}));

}  // namespace
}  // namespace kelvo

// The leak checker of the sanitizer build asks this before it checks.
extern "C" int __lsan_is_turned_off() { return kelvo::g_leavingThroughExit ? 1 : 0; }
