#pragma once

// The main dialog: its controls, system menu, caption, sizing, and the window
// side of the render protocol.
//
// Sections of kelvo_dialog.cpp:
//   1. Construction and controls
//   2. Start-up (OnInitDialog) and the end of the dialog
//   3. System menu and system commands
//   4. Control handlers and render status
//   5. Numbers, drawings and caption
//   6. Painting, keys and Qt events
// dialog_geometry.cpp: layout and sizing, and following the window's geometry
// under a window manager (maximised placement, work-area limits).
// dialog_tour.cpp: carrying out the demonstration tour.
//
// Rules for callers:
// - One dialog at a time: the frame buffer and the render protocol are
//   process-wide. Construct it after the QApplication and InitKelvoResources.
// - OnInitDialog runs once; when it returns true the render thread is idle and
//   waits for requests, when it returns false the dialog has ended with -1.
// - Everything here runs on the window thread. The render thread reaches the
//   dialog only through DialogState, the posted status events and the presenter.
// - The render thread is ended and joined when the dialog ends (done) and at
//   the latest in the destructor, before any field goes away.

#include <QDialog>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "model/demo_script.h"
#include "app/dialog_widgets.h"
#include "model/layout.h"
#include "model/menu_model.h"
#include "app/picture_presenter.h"
#include "core/dialog_state.h"
#include "platform/tick_clock.h"
#include "render/window_side.h"

class QFrame;
class QLineEdit;
class QPushButton;

namespace kelvo {

// The text of the start-up failure.
inline constexpr const char* kNoMemoryMessage = "-->>>         Error: no memory";

// The dialog's demonstration fields (m_demoStep, m_demoCount, m_demoTicks)
// come with the tour's table in DemoScript.
class CKelvoDlg : public QDialog, public DialogState, public DemoScript {
    Q_OBJECT

public:
    explicit CKelvoDlg(QWidget* parent = nullptr);
    ~CKelvoDlg() override;

    // Start-up, then the modal loop; returns the code the dialog ended with
    // (-1 after a start-up failure).
    int DoModal();
    // The start-up steps; false when memory was refused and the dialog ended.
    bool OnInitDialog();

    // ---- Commands and handlers
    void OnSysCommand(int id);
    void Go();
    void NextDrawing();
    void ResetOrSkip();
    void ClockToggle();
    void OnNumberEdited(const QString& text);
    void OnNumberLeft();
    void OnRenderStatus(std::uint32_t code, std::int32_t value);
    // Button 1007: starts the demonstration during the intro, stops a run afterwards.
    virtual void OnStop();

    // ---- Operations
    void EndIntro();
    void StopRendering();
    void SendRequest(std::uint32_t request);
    void SelectDrawing(int index);
    void SetNumber(int number);
    void ShowNumber(int number);
    void UpdateCaption() override;
    void TimerProc(std::uint32_t time);
    // The demonstration: a timer tick while a demo tick is pending, and every
    // status code while the tour runs.
    void DemoTick();
    void DemoEvent(int code);
    void ShowAbout();
    void ShowMessageBox(const QString& text);
    // Opens the system menu at `globalPos` (a system command: it ends the intro).
    void OpenSystemMenu(const QPoint& globalPos);

    // The clock whose time the 25 ms timer publishes; must outlive the dialog.
    void SetTickClock(const TickClock* clock) { m_tickClock = clock; }
    // Stops the 25 ms timer; tests then give every tick by calling TimerProc.
    void StopTimer() { m_timer.stop(); }

    // The control with a dialog id (4, 3, 1007, 1003, 1002, 1005, 1000), or null.
    QWidget* Control(int id) const;
    const MenuModel& SystemMenu() const { return m_menu; }
    const PicturePresenter& Picture() const { return m_picture; }
    // The popup of the system menu while it is open, else null.
    QMenu* SystemMenuPopup() const { return m_popup; }
    bool RenderThreadStarted() const { return m_pThread != nullptr; }
    bool TimerActive() const { return m_timer.isActive(); }

    // ---- Fields of the dialog (m_mode, the picture, the sizing record and
    // the shared numbers are in DialogState)
    int m_running = 0;       // 1 while the render thread works on a drawing
    int m_introPending = 0;  // 1 from start-up until the first command
    QFont m_font;            // the dialog font
    LayoutUnit m_unit;       // layout unit derived from the dialog font
    std::array<QIcon, 6> m_setIcons;
    std::array<QIcon, 6> m_parquetIcons;
    QIcon m_hIconReset;
    QIcon m_hIconSkip;
    QIcon m_hIconDemo;
    QIcon m_hIconGo;
    QIcon m_hIconStop;
    QString m_strNumber;                    // text of edit box 1002
    QIcon m_hIcon;                          // the application icon
    std::array<QPixmap, 2> m_clockBitmaps;  // bitmaps 139 (normal) and 140 (slow)

protected:
    PictureRect PlacePictureFrame(int frameWidth, int frameHeight) override;

    void done(int result) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void customEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void MeasureUnitFromFont();
    void ApplyLayout();
    // Connects the check that compares a correction with the window system's
    // geometry, and takes the window as it is after too many refusals.
    void SetUpGeometryCheck();
    void SetUpSizing();
    void ResizePictureAndView(int width, int height);
    void HandleSizeChange(bool minimised, int windowWidth, int windowHeight);
    // Corrects the window's geometry as the sizing rules say and lets the
    // picture follow it.
    void FollowWindowGeometry();
    // Where the maximised window goes with its frame inside the work area.
    MaximisedPlacement MaximisedPlacementNow(const LayoutRect& now);
    // Sets the maximum size to the maximised size that the work area holds.
    void LimitToWorkArea();
    void PlaceOnWorkArea();
    void AcceptWindowGeometry();
    void PopupSystemMenu();
    void ApplySystemCommand(int id);
    void SwitchView(int command);
    void EndIntroIfPending();
    // Applies the control table of m_running: which controls a run allows.
    void ShowRunState();
    // Tooltips and accessible names that say what each control does now.
    void UpdateControlHelp();
    // Keeps MODE_BAD_NUMBER and go in step with whether m_number is accepted.
    void FollowNumberAcceptance();
    // Carries out the tour's commands through the dialog's own handlers.
    void CarryOut(const DemoCommands& commands);
    // Step 1 of the tour: the window 150 x 150 pixels larger at the same
    // top-left corner; the picture follows through the normal sizing path.
    void GrowWindow();
    void StopThread();
    SizingHooks Hooks();
    LayoutRect WindowRect() const;

    QPushButton* m_nextButton = nullptr;   // 4
    QPushButton* m_goButton = nullptr;     // 3
    QPushButton* m_stopButton = nullptr;   // 1007
    QPushButton* m_resetButton = nullptr;  // 1003
    QLineEdit* m_numberEdit = nullptr;     // 1002
    ClockLabel* m_clockLabel = nullptr;    // 1005
    QFrame* m_pictureFrame = nullptr;      // 1000

    LayoutTable m_layout = g_layout;
    MenuModel m_menu;
    QPointer<QMenu> m_popup;
    QPoint m_menuPosition;
    LayoutRect m_handledGeometry;
    bool m_correctingSize = false;
    QTimer m_geometryCheck;  // compares a correction with the window system's geometry
    int m_geometryRetries = 0;

    SteadyTickClock m_steadyClock;
    const TickClock* m_tickClock = &m_steadyClock;
    QTimer m_timer;
    PicturePresenter m_picture{this};
    PostingStatusSink m_statusPoster{this};
    // Declared last so that it goes first: the thread is joined before any
    // other field is destroyed.
    std::unique_ptr<RenderThread> m_pThread;
};

}  // namespace kelvo
