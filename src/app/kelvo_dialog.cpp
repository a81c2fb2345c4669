#include "app/kelvo_dialog.h"

#include <QAction>
#include <QActionGroup>
#include <QContextMenuEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QWidgetAction>

#include "model/dialog_text.h"
#include "app/native_window.h"
#include "model/system_menu.h"
#include "core/mode.h"
#include "core/render_link.h"
#include "infowin/info_boxes.h"
#include "kelvo_resources.h"
#include "platform/system_colors.h"
#include "render/render_thread.h"

namespace kelvo {

namespace {

// Icons of button 4 by drawing, and the DEMO icon among them.
constexpr std::array<int, 10> kIconTable = {130, 129, 137, 138, 142, 145, 149, 146, 147, 148};
constexpr int kApplicationIconId = 128;
constexpr int kResetIconId = 131;
constexpr int kSkipIconId = 143;
constexpr int kGoIconId = 133;
constexpr int kStopIconId = 134;
constexpr int kClockNormalBitmap = 139;
constexpr int kClockSlowBitmap = 140;
constexpr int kAboutStringId = 101;

constexpr int kStartFramePixels = 41616;  // 204 x 204
constexpr int kTimerMilliseconds = 25;
constexpr int kButtonIconSide = 32;

// The colour reference (0x00BBGGRR) of a colour.
std::uint32_t ColorRefOf(const QColor& color) {
    return static_cast<std::uint32_t>(color.red()) |
           (static_cast<std::uint32_t>(color.green()) << 8) |
           (static_cast<std::uint32_t>(color.blue()) << 16);
}

QPushButton* MakeIconButton(QWidget* parent, int id) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QStringLiteral("control%1").arg(id));
    button->setIconSize(QSize(kButtonIconSide, kButtonIconSide));
    // Enter is the dialog's: it must not go to a default button.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

// ---- 1. Construction and controls -------------------------------------------

CKelvoDlg::CKelvoDlg(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Kelvo"));

    m_hIcon = ApplicationIcon();
    if (m_hIcon.isNull()) m_hIcon = QIcon(IconResource(kApplicationIconId));
    for (int i = 0; i < 6; ++i)
        m_setIcons[static_cast<std::size_t>(i)] =
            QIcon(IconResource(kIconTable[static_cast<std::size_t>(i)]));
    m_hIconDemo = QIcon(IconResource(kIconTable[6]));
    for (int i = 0; i < 3; ++i)
        m_parquetIcons[static_cast<std::size_t>(i)] =
            QIcon(IconResource(kIconTable[static_cast<std::size_t>(i)]));
    for (int i = 3; i < 6; ++i)
        m_parquetIcons[static_cast<std::size_t>(i)] =
            QIcon(IconResource(kIconTable[static_cast<std::size_t>(i + 4)]));
    m_hIconReset = QIcon(IconResource(kResetIconId));
    m_hIconSkip = QIcon(IconResource(kSkipIconId));
    m_hIconGo = QIcon(IconResource(kGoIconId));
    m_hIconStop = QIcon(IconResource(kStopIconId));
    m_mode = 0;

    m_statusSink = &m_statusPoster;
    m_presenter = &m_picture;

    CreateControls();
    MeasureUnitFromFont();

    m_timer.setInterval(kTimerMilliseconds);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] { TimerProc(m_tickClock->Now()); });

    SetUpGeometryCheck();

    // Alt+Space reaches the program only where no window manager takes it;
    // Shift+F10 is the desktop's usual key for a context menu and always does.
    for (const QKeySequence& keys : {QKeySequence(Qt::ALT | Qt::Key_Space),
                                     QKeySequence(Qt::SHIFT | Qt::Key_F10)}) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this,
                [this] { OpenSystemMenu(mapToGlobal(QPoint(0, 0))); });
    }
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, &CKelvoDlg::ShowAbout);
}

CKelvoDlg::~CKelvoDlg() { StopThread(); }

void CKelvoDlg::CreateControls() {
    // Created in tab order: 4, 3, 1007, 1003, 1002, 1005; the frame last.
    m_nextButton = MakeIconButton(this, ID_NEXT_DRAWING);
    m_goButton = MakeIconButton(this, ID_GO);
    m_stopButton = MakeIconButton(this, ID_STOP);
    m_resetButton = MakeIconButton(this, ID_RESET);

    m_numberEdit = new QLineEdit(this);
    m_numberEdit->setObjectName(QStringLiteral("control%1").arg(ID_NUMBER));
    // A right-click on the box opens the system menu like everywhere else.
    m_numberEdit->setContextMenuPolicy(Qt::NoContextMenu);
    m_numberEdit->installEventFilter(this);

    m_clockLabel = new ClockLabel(this);
    m_clockLabel->setObjectName(QStringLiteral("control%1").arg(ID_CLOCK));
    m_clockLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_clockLabel->setFocusPolicy(Qt::TabFocus);

    m_pictureFrame = new QFrame(this);
    m_pictureFrame->setObjectName(QStringLiteral("control%1").arg(ID_PICTURE_FRAME));
    // An etched frame; its inside stays transparent so the picture shows through.
    m_pictureFrame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    m_pictureFrame->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pictureFrame->lower();

    setTabOrder(m_nextButton, m_goButton);
    setTabOrder(m_goButton, m_stopButton);
    setTabOrder(m_stopButton, m_resetButton);
    setTabOrder(m_resetButton, m_numberEdit);
    setTabOrder(m_numberEdit, m_clockLabel);

    connect(m_goButton, &QPushButton::clicked, this, &CKelvoDlg::Go);
    connect(m_stopButton, &QPushButton::clicked, this, [this] { OnStop(); });
    connect(m_nextButton, &QPushButton::clicked, this, &CKelvoDlg::NextDrawing);
    connect(m_resetButton, &QPushButton::clicked, this, &CKelvoDlg::ResetOrSkip);
    connect(m_clockLabel, &ClockLabel::clicked, this, &CKelvoDlg::ClockToggle);
    // textEdited reports the user's edits only, not the texts ShowNumber puts in.
    connect(m_numberEdit, &QLineEdit::textEdited, this, &CKelvoDlg::OnNumberEdited);
}

QWidget* CKelvoDlg::Control(int id) const {
    switch (id) {
        case ID_NEXT_DRAWING:
            return m_nextButton;
        case ID_GO:
            return m_goButton;
        case ID_STOP:
            return m_stopButton;
        case ID_RESET:
            return m_resetButton;
        case ID_NUMBER:
            return m_numberEdit;
        case ID_CLOCK:
            return m_clockLabel;
        case ID_PICTURE_FRAME:
            return m_pictureFrame;
        default:
            return nullptr;
    }
}

// ---- 2. Start-up and the end of the dialog ----------------------------------

int CKelvoDlg::DoModal() {
    if (!OnInitDialog()) return result();
    // The application's own event loop runs the modal dialog, so that every
    // way of ending the program reaches it: the dialog's end, and
    // QCoreApplication::exit and quit (quit does nothing outside that loop).
    setModal(true);
    connect(this, &QDialog::finished, this, [] { QCoreApplication::exit(0); });
    PlaceOnWorkArea();
    show();
    QCoreApplication::exec();
    return result();
}

bool CKelvoDlg::OnInitDialog() {
    // System menu: the window's own items, then the program's.
    m_menu.Clear();
    AppendWindowItems(m_menu);
    AppendProgramItems(m_menu, StringResource(kAboutStringId).toStdString());

    setWindowIcon(m_hIcon);

    m_pThread.reset();
    m_introPending = 1;
    m_demoStep = 0;
    m_demoTicks = 0;
    // The stop request, no due time, a 25 ms interval and events that are not
    // signalled: the render thread does not exist yet.
    ResetRenderLink();
    m_running = 0;
    m_value = 1.0;

    m_clockBitmaps[0] = QPixmap(BitmapResource(kClockNormalBitmap));
    m_clockBitmaps[1] = QPixmap(BitmapResource(kClockSlowBitmap));

    m_height = m_width = m_bufBytes = m_bufPixels = 0;
    m_number = 1;
    ShowNumber(0);

    SetButtonFaceColorRef(ColorRefOf(palette().color(QPalette::Button)));
    m_largestDeviceSide = LargestDevicePictureSide();
    if (ReserveDrawingMemory(m_largestDeviceSide) != 0 ||
        ReserveFrameBuffer(kStartFramePixels) == 1) {
        ShowMessageBox(QString::fromLatin1(kNoMemoryMessage));
        done(-1);
        return false;
    }

    SetUpSizing();

    m_resetButton->setIcon(m_hIconReset);
    m_goButton->setIcon(m_hIconGo);
    m_goButton->setEnabled(false);
    m_stopButton->setIcon(m_introPending == 1 ? m_hIconDemo : m_hIconStop);
    m_stopButton->setEnabled(m_introPending == 1);

    m_clockLabel->setAlignment(Qt::AlignCenter);
    m_clockLabel->setPixmap(m_clockBitmaps[0]);

    SetModeBits(MODE_READY);
    SelectDrawing(0);
    SetModeBits(MODE_PICTURE_HELD);
    RedrawFrame(CLEAR_CAPTION | CLEAR_FACE);

    m_timer.start();
    m_pThread = std::make_unique<RenderThread>();
    if (!m_pThread->Start(*this)) {
        // Without its render thread the program can draw nothing: a start-up
        // failure like refused memory, with the same message.
        StopThread();
        ShowMessageBox(QString::fromLatin1(kNoMemoryMessage));
        done(-1);
        return false;
    }
    // The idle signal of the thread's first idle point.
    WaitForRenderIdle();
    return true;
}

void CKelvoDlg::StopThread() {
    m_timer.stop();
    if (m_pThread) {
        m_pThread->Exit();
        m_pThread.reset();
    }
    m_running = 0;
}

void CKelvoDlg::done(int result) {
    // The render thread must not outlive the dialog it draws for.
    StopThread();
    if (m_popup) m_popup->close();
    QDialog::done(result);
}

// ---- 3. System menu and system commands -------------------------------------

void CKelvoDlg::OpenSystemMenu(const QPoint& globalPos) {
    m_menuPosition = globalPos;
    OnSysCommand(CMD_OPEN_MENU);
}

void CKelvoDlg::OnSysCommand(int id) {
    EndIntroIfPending();
    const int command = id & 0xFFF0;
    if (command == CMD_ABOUT) {
        ShowAbout();
        return;
    }
    if ((command & 0xFF80) == CMD_OPT_FIRST_RADIO) {
        if (ApplyOptionCommand(command, *this, m_menu) && HasMode(MODE_KIND)) {
            SendRequest(REQ_OPTIONS);
        }
        return;
    }
    if ((command & 0xFF80) == CMD_SET_VIEW) {
        SwitchView(command);
        return;
    }
    ApplySystemCommand(command);
}

void CKelvoDlg::SwitchView(int command) {
    const bool parquet = HasMode(MODE_PARQUET);
    if (!((command == CMD_SET_VIEW && parquet) || (command == CMD_PARQUET_VIEW && !parquet)))
        return;
    g_restartDrawing = -1;
    if (m_running == 1) OnStop();
    // One read-modify-write: toggle the view and clear the four options.
    const std::uint32_t mode =
        UpdateMode([](std::uint32_t word) { return (word ^ MODE_PARQUET) & ~MODE_OPTIONS; });
    const bool nowParquet = (mode & MODE_PARQUET) != 0;
    RelabelMenu(m_menu, nowParquet);
    m_menu.CheckRadioItem(CMD_SET_VIEW, CMD_PARQUET_VIEW, command);
    g_restartDrawing = -1;
    if (nowParquet) {
        m_number = 100;
        m_value = 0.0;
    } else {
        m_value = 1.0;
        m_number = 1;
    }
    ShowNumber(0);
    RedrawFrame(CLEAR_CAPTION | CLEAR_FACE);
    SelectDrawing(0);
    m_menu.CheckRadioItem(CMD_OPT_FIRST_RADIO, CMD_OPT_SECOND_RADIO, CMD_OPT_FIRST_RADIO);
}

void CKelvoDlg::ApplySystemCommand(int id) {
    switch (id) {
        case CMD_OPEN_MENU:
            PopupSystemMenu();
            break;
        case CMD_RESTORE:
            showNormal();
            break;
        case CMD_MINIMIZE:
            // Without a window manager nothing takes the window's icon: the
            // window would only claim to be minimised and stay on the screen.
            if (!WindowManagerRunning()) break;
            // The run ends before the window goes: ending it moves the keyboard
            // focus off the disabled stop button, and a focus move in a window
            // being minimised asks the manager to show the window again.
            if (m_running == 1) StopRendering();
            showMinimized();
            break;
        case CMD_MAXIMIZE:
            LimitToWorkArea();
            showMaximized();
            break;
        case CMD_CLOSE:
            close();
            break;
        default:
            break;
    }
}

void CKelvoDlg::PopupSystemMenu() {
    UpdateWindowItems(m_menu, {.maximised = isMaximized(),
                               .minimised = isMinimized(),
                               .canMinimise = WindowManagerRunning()});
    if (m_popup) m_popup->close();
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Each run of adjacent radio items gets its own group, drawn with radio marks.
    QActionGroup* radioGroup = nullptr;
    for (const MenuItem& item : m_menu.Items()) {
        if (!item.IsRadio()) radioGroup = nullptr;
        if (item.IsSeparator()) {
            menu->addSeparator();
            continue;
        }
        const QString text = QString::fromStdString(item.text);
        if (item.IsDisabled() && !item.IsGrayed()) {
            // A header: cannot be chosen, but reads as normal text.
            auto* header = new QWidgetAction(menu);
            auto* label = new QLabel(QString(text).remove(QLatin1Char('&')), menu);
            label->setContentsMargins(menu->style()->pixelMetric(QStyle::PM_SmallIconSize) + 12, 3,
                                      12, 3);
            header->setDefaultWidget(label);
            header->setData(item.command);
            header->setText(text);
            menu->addAction(header);
            continue;
        }
        QAction* action = menu->addAction(text);
        action->setData(item.command);
        action->setEnabled(item.CanBeChosen());
        if (item.IsRadio()) {
            if (radioGroup == nullptr) {
                radioGroup = new QActionGroup(menu);
                radioGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
            }
            action->setActionGroup(radioGroup);
        }
        if (item.IsChecked()) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        const int command = item.command;
        connect(action, &QAction::triggered, this, [this, command] { OnSysCommand(command); });
    }
    m_popup = menu;
    menu->popup(m_menuPosition);
}

// ---- 4. Control handlers and render status ----------------------------------

void CKelvoDlg::EndIntroIfPending() {
    if (m_introPending == 1) EndIntro();
}

void CKelvoDlg::EndIntro() {
    m_stopButton->setIcon(m_hIconStop);
    m_stopButton->setEnabled(false);
    m_introPending = 0;
    UpdateControlHelp();
}

void CKelvoDlg::UpdateControlHelp() {
    const std::uint32_t mode = m_mode.load();
    const ControlHelpState state{.parquetView = (mode & MODE_PARQUET) != 0,
                                 .drawing = static_cast<int>(mode & MODE_INDEX),
                                 .running = m_running == 1,
                                 .introPending = m_introPending == 1,
                                 .slow = (mode & MODE_SLOW) != 0};
    for (int id : {ID_NEXT_DRAWING, ID_GO, ID_STOP, ID_RESET, ID_NUMBER, ID_CLOCK}) {
        const ControlHelp help = HelpForControl(id, state);
        QWidget* control = Control(id);
        control->setAccessibleName(QString::fromStdString(help.name));
        control->setAccessibleDescription(QString::fromStdString(help.tip));
        control->setToolTip(QString::fromStdString(help.tip));
    }
}

void CKelvoDlg::OnStop() {
    if (m_introPending == 1) {
        StartDemo();
        EndIntro();
    } else if (m_demoStep != 0) {
        ClearModeBits(MODE_OPTIONS);
        if (HasMode(MODE_SLOW)) ClockToggle();
        m_demoStep = 0;
        if (m_running == 1) StopRendering();
    } else {
        StopRendering();
    }
}

void CKelvoDlg::StopRendering() {
    kelvo::StopRendering();
    m_running = 0;
    ShowRunState();
}

void CKelvoDlg::SendRequest(std::uint32_t request) { kelvo::SendRequest(request, m_running == 1); }

void CKelvoDlg::Go() {
    EndIntroIfPending();
    // Input queued before the running report may bring a second go: the thread
    // already runs, and a wake sent now could be taken by its pacing wait.
    if (m_running == 1) return;
    SetModeBits(MODE_PICTURE_HELD);
    m_running = 1;
    // The controls follow at once, not when the running report arrives.
    ShowRunState();
    m_resetButton->setEnabled(false);
    SendGo();
}

void CKelvoDlg::NextDrawing() {
    EndIntroIfPending();
    // The running thread draws the selected drawing; it changes only when idle.
    if (m_running == 1) return;
    SelectDrawing(-1);
}

void CKelvoDlg::ResetOrSkip() {
    EndIntroIfPending();
    if (m_running == 1) {
        SendRequest(REQ_ADVANCE);
        return;
    }
    RestartAndWait();
    m_value = HasMode(MODE_PARQUET) ? 0.0 : 1.0;
    UpdateCaption();
}

void CKelvoDlg::ClockToggle() {
    EndIntroIfPending();
    if (HasMode(MODE_SLOW)) {
        ClearModeBits(MODE_SLOW);
        g_frameInterval = 25;
        m_clockLabel->setPixmap(m_clockBitmaps[0]);
    } else {
        SetModeBits(MODE_SLOW);
        g_frameInterval = 100;
        m_clockLabel->setPixmap(m_clockBitmaps[1]);
    }
    UpdateControlHelp();
}

void CKelvoDlg::OnNumberEdited(const QString& text) {
    EndIntroIfPending();
    // The running thread reads the number; a change waits for the idle thread.
    if (m_running == 1) {
        ShowNumber(0);
        return;
    }
    m_strNumber = text;
    m_number = ReadNumber(text.toStdString());
    FollowNumberAcceptance();
}

void CKelvoDlg::FollowNumberAcceptance() {
    if (!IsAcceptedNumber(m_number)) {
        if (!HasMode(MODE_BAD_NUMBER)) {
            m_goButton->setEnabled(false);
            SetModeBits(MODE_BAD_NUMBER);
        }
    } else if (HasMode(MODE_BAD_NUMBER)) {
        ClearModeBits(MODE_BAD_NUMBER);
        // Go waits for an idle thread; the idle report enables it otherwise.
        m_goButton->setEnabled(m_running == 0);
    }
}

void CKelvoDlg::OnNumberLeft() { ShowNumber(0); }

void CKelvoDlg::OnRenderStatus(std::uint32_t code, std::int32_t value) {
    switch (code) {
        case RS_STATE:
            if ((value & (RS_STATE_IDLE | RS_STATE_RUNNING)) != 0) {
                // m_running is the window's own record: go sets it, a stop
                // clears it. A report may be older than the last command, so
                // only an idle report of the thread's return after the go ends
                // a run that ended by itself.
                if (m_running == 1 && value == RS_STATE_IDLE && RunEndedSinceGo()) m_running = 0;
                ShowRunState();
                m_resetButton->setEnabled(true);
                if (m_running == 0) ShowNumber(0);
            } else if ((value & RS_STATE_FIRST_IDLE) != 0 && m_running == 0) {
                // The thread is ready. (A go taken before this report has
                // started a run already and keeps its running controls.)
                m_goButton->setEnabled(!HasMode(MODE_BAD_NUMBER));
            }
            break;
        case RS_NUMBER:
            ShowNumber(value);
            UpdateCaption();
            break;
        case RS_CAPTION:
            UpdateCaption();
            break;
        default:
            break;
    }
    if (m_demoStep != 0) DemoEvent(static_cast<int>(code));
}

void CKelvoDlg::ShowRunState() {
    const bool running = m_running == 1;
    m_stopButton->setEnabled(running);
    // An unaccepted number keeps go disabled: a set run divides by it.
    m_goButton->setEnabled(!running && !HasMode(MODE_BAD_NUMBER));
    m_nextButton->setEnabled(!running);
    m_numberEdit->setEnabled(!running);
    m_resetButton->setIcon(running ? m_hIconSkip : m_hIconReset);
    UpdateControlHelp();
}

void CKelvoDlg::TimerProc(std::uint32_t time) {
    PublishTick(time);
    if (m_demoTicks != 0) DemoTick();
}

void CKelvoDlg::ShowAbout() { ShowAboutBox(this, m_font, m_hIcon); }

void CKelvoDlg::ShowMessageBox(const QString& text) { ShowErrorBox(this, m_font, text); }

// ---- 5. Numbers, drawings and caption ---------------------------------------

void CKelvoDlg::SelectDrawing(int index) {
    const std::uint32_t current = m_mode.load();
    index = index < 0 ? static_cast<int>(((current & MODE_INDEX) + 1) % 6) : index % 6;
    const auto drawing = static_cast<std::uint32_t>(index);
    UpdateMode([drawing](std::uint32_t word) {
        return (word & ~(MODE_INDEX | MODE_KIND)) | drawing | KindOfDrawing(drawing);
    });

    const bool parquet = HasMode(MODE_PARQUET);
    const auto slot = static_cast<std::size_t>(index);
    if (parquet) {
        m_value = 0.0;
        SetNumber(ParquetDrawingNumber(index));
    }
    m_nextButton->setIcon(parquet ? m_parquetIcons[slot] : m_setIcons[slot]);
    ApplyEnableRow(m_menu, parquet, index);
    g_restartDrawing = -1;
    UpdateCaption();
    UpdateControlHelp();
}

void CKelvoDlg::SetNumber(int number) {
    if (number != 0) m_number = number;
    ShowNumber(0);
}

void CKelvoDlg::ShowNumber(int number) {
    const bool numberInEffect = number == 0;
    if (numberInEffect) number = m_number;
    m_strNumber = QString::number(number);
    m_numberEdit->setText(m_strNumber);
    // Go follows the number in effect also when the program put it there (a
    // view switch, a drawing's own number, a reset): a bad-number mark left
    // from an earlier typed value must not keep go disabled.
    if (numberInEffect) FollowNumberAcceptance();
}

void CKelvoDlg::UpdateCaption() {
    setWindowTitle(QString::fromStdString(BuildCaption(m_mode.load(), m_value.load())));
}

// ---- 6. Painting, keys and Qt events ----------------------------------------

void CKelvoDlg::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter painter(this);
    if (isMinimized()) {
        const int side = style()->pixelMetric(QStyle::PM_LargeIconSize);
        painter.fillRect(rect(), palette().color(QPalette::Window));
        painter.drawPixmap((width() - side + 1) / 2, (height() - side + 1) / 2,
                           m_hIcon.pixmap(side, side));
        return;
    }
    m_picture.Paint(painter);
}

void CKelvoDlg::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        MeasureUnitFromFont();
    } else if (event->type() == QEvent::WindowStateChange) {
        // Minimising, maximising and restoring are window commands, also when
        // they come from the window manager's title bar.
        EndIntroIfPending();
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        const bool wasMinimised = (change->oldState() & Qt::WindowMinimized) != 0;
        if (isMinimized() && !wasMinimised) {
            HandleSizeChange(true, width(), height());
        } else if (!isMinimized() && wasMinimised) {
            HandleSizeChange(false, width(), height());
        }
    }
}

void CKelvoDlg::closeEvent(QCloseEvent* event) {
    // Closing is a window command: it ends the intro like the others.
    EndIntroIfPending();
    QDialog::closeEvent(event);
}

void CKelvoDlg::contextMenuEvent(QContextMenuEvent* event) {
    const QPoint position = event->reason() == QContextMenuEvent::Mouse ? event->globalPos()
                                                                        : mapToGlobal(QPoint(0, 0));
    OpenSystemMenu(position);
    event->accept();
}

void CKelvoDlg::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // Enter in the number box confirms the number, as leaving the box
        // does, and keeps the dialog. A focused push button takes Enter as its
        // click; elsewhere Enter is OK.
        if (focusWidget() == m_numberEdit) {
            OnNumberLeft();
        } else if (auto* button = qobject_cast<QPushButton*>(focusWidget());
            button && button->isEnabled()) {
            button->click();
        } else {
            accept();
        }
        return;
    }
    if (event->key() == Qt::Key_Menu) {
        OpenSystemMenu(mapToGlobal(QPoint(0, 0)));
        return;
    }
    QDialog::keyPressEvent(event);
}

void CKelvoDlg::customEvent(QEvent* event) {
    if (event->type() == RenderStatusEvent::EventType()) {
        const auto* status = static_cast<RenderStatusEvent*>(event);
        OnRenderStatus(status->Code(), status->Value());
        return;
    }
    QDialog::customEvent(event);
}

bool CKelvoDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_numberEdit && event->type() == QEvent::FocusOut) {
        // Opening a popup is not leaving the box.
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) OnNumberLeft();
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace kelvo
