#pragma once

// What the main dialog's widget tests share: a fresh dialog for each test with
// the real render thread behind it, About boxes recorded instead of shown, and
// helpers that drive the dialog as a user would and wait for what it shows.
//
// Rules for users: test sources of kelvo_app_test only, on the thread that
// owns the QApplication.

#include <gtest/gtest.h>

#include <QIcon>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/kelvo_dialog.h"
#include "infowin/about_box.h"

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;

namespace kelvo {

// Generous: only a guard against hanging.
inline constexpr int kWaitMilliseconds = 20000;

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Start-up, the window shown, and the thread's first report handled.
    void Start();
    void HandleReports();
    bool WaitFor(const std::function<bool()>& condition);

    QPushButton* Button(int id);
    QLineEdit* NumberBox();
    ClockLabel* Clock();
    QString NumberText();
    std::uint32_t Mode();
    bool Shows(int id, const QIcon& icon);

    void TypeNumber(const QString& text);
    // Clicks go and waits until the running report has been handled.
    void GoAndWaitRunning();
    // Opens the system menu with a right-click on the picture.
    QMenu* RightClickMenu();
    static QAction* ActionFor(QMenu* menu, int command);
    // Chooses a command through the system menu, as a user would.
    void Choose(int command);
    void ClearRequest();

    std::vector<AboutBoxParams> boxes;
    std::unique_ptr<CKelvoDlg> dialog;
};

}  // namespace kelvo
