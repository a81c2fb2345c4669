// Tests of the application object's start-up failure: the error box takes the
// program's own icon, a box that runs out of memory reports on standard error
// instead, and the program's exit status tells a failed start-up from a
// normal end.
#include "app/kelvo_app.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QTimer>
#include <functional>
#include <new>
#include <string>

#include "app/kelvo_dialog.h"
#include "infowin/about_box.h"
#include "kelvo_resources.h"
#include "platform/page_allocation.h"
#include "platform/worker_thread.h"

namespace kelvo {
namespace {

class KelvoAppTest : public ::testing::Test {
protected:
    void TearDown() override {
        CAboutBox::SetRunner({});
        SetPageAllocationGate({});
        SetThreadCreationGate({});
    }
};

// The error box shows the program's own error icon, ready in memory, not one
// that the style would load from the desktop's icon theme.
TEST_F(KelvoAppTest, RefusedMemoryShowsTheProgramsOwnErrorIconAndFails) {
    std::vector<AboutBoxParams> boxes;
    CAboutBox::SetRunner([&](const AboutBoxParams& params) {
        boxes.push_back(params);
        return ABOUT_RESULT_OK;
    });
    SetPageAllocationGate([](std::size_t) { return false; });
    CKelvoApp app;
    EXPECT_FALSE(app.InitInstance());
    EXPECT_NE(app.ExitCode(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].messageLines, QStringList{kNoMemoryMessage});
    const QImage shown =
        boxes[0].icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
    // Both through a pixmap, which stores the image premultiplied.
    const QImage own =
        QPixmap(ErrorIconResource()).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(shown, own);
}

struct FailureCase {
    const char* name;
    std::function<void()> refuse;  // makes start-up fail
    bool boxRunsOutOfMemory;       // the error box throws std::bad_alloc
};

// However the start-up fails, and also when the error box itself runs out of
// memory, the program ends with a failure status and the message is seen:
// in the box, or else on standard error.
TEST_F(KelvoAppTest, AFailedStartUpEndsWithAFailureStatusAndItsMessage) {
    const FailureCase cases[] = {
        {"pages refused, box shown",
         [] { SetPageAllocationGate([](std::size_t) { return false; }); }, false},
        {"pages refused, box out of memory",
         [] { SetPageAllocationGate([](std::size_t) { return false; }); }, true},
        {"thread refused, box out of memory", [] { SetThreadCreationGate([] { return false; }); },
         true},
        // Memory runs out outside the box: the reservation itself throws.
        {"reservation throws",
         [] { SetPageAllocationGate([](std::size_t) -> bool { throw std::bad_alloc(); }); }, false},
    };
    for (const FailureCase& failure : cases) {
        SCOPED_TRACE(failure.name);
        int shown = 0;
        CAboutBox::SetRunner([&](const AboutBoxParams&) -> int {
            if (failure.boxRunsOutOfMemory) throw std::bad_alloc();
            ++shown;
            return ABOUT_RESULT_OK;
        });
        failure.refuse();
        CKelvoApp app;
        ::testing::internal::CaptureStderr();
        EXPECT_NO_THROW(app.InitInstance());
        const std::string errors = ::testing::internal::GetCapturedStderr();
        SetPageAllocationGate({});
        SetThreadCreationGate({});
        EXPECT_NE(app.ExitCode(), 0);
        if (shown == 1) {
            EXPECT_EQ(errors.find(kNoMemoryMessage), std::string::npos);
        } else {
            EXPECT_NE(errors.find(std::string(kNoMemoryMessage) + "\n"), std::string::npos)
                << errors;
        }
    }
}

// A start-up that succeeds ends with status 0 when the dialog is closed.
TEST_F(KelvoAppTest, ClosingTheDialogEndsWithStatusZero) {
    QTimer::singleShot(0, [] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<CKelvoDlg*>(widget)) dialog->reject();
        }
    });
    CKelvoApp app;
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(app.ExitCode(), 0);
}

}  // namespace
}  // namespace kelvo
