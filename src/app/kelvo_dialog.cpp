#include "app/kelvo_dialog.h"

#include <QAction>
#include <QActionGroup>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMoveEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QWidgetAction>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "model/dialog_text.h"
#include "app/native_window.h"
#include "model/system_menu.h"
#include "core/mode.h"
#include "core/render_link.h"
#include "infowin/info_boxes.h"
#include "kelvo_resources.h"
#include "platform/system_colors.h"
#include "tracks/track_memory.h"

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
// How soon the window system's geometry is compared with a correction, and how
// often a refused correction is asked for again (a window manager refuses them
// while the user holds a frame edge) before the window is taken as it is.
constexpr int kGeometryCheckMilliseconds = 100;
constexpr int kGeometryCheckRetries = 50;

LayoutRect ToLayoutRect(const QRect& rect) {
    return {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

// Whether the compositor decides the window's size while it is maximised or
// full screen, and disconnects a client that shows another size then, as a
// Wayland compositor does; a program there cannot place its windows either.
bool CompositorOwnsWindowSize() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// Whether two sizes differ by no more than rounding to device pixels explains.
// At a fractional scale a window manager that keeps Qt's resize increments
// gives a size a device pixel off the one asked for, which is no change.
bool SameSizeUpToRounding(int widthA, int heightA, int widthB, int heightB,
                          const DeviceScale& scale) {
    const int tolerance =
        static_cast<int>(std::ceil(scale.ToleranceInDevicePixels() / scale.ratio));
    return std::abs(widthA - widthB) <= tolerance && std::abs(heightA - heightB) <= tolerance;
}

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

    m_geometryCheck.setSingleShot(true);
    m_geometryCheck.setInterval(kGeometryCheckMilliseconds);
    connect(&m_geometryCheck, &QTimer::timeout, this, [this] {
        if (++m_geometryRetries <= kGeometryCheckRetries) {
            FollowWindowGeometry();
        } else {
            AcceptWindowGeometry();
        }
    });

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
    if (SetUpTrackWorkMemory(m_largestDeviceSide) != 0 ||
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

// ---- 6. Layout and sizing ---------------------------------------------------

void CKelvoDlg::MeasureUnitFromFont() {
    m_font = font();
    const QFontMetrics metrics(m_font);
    m_unit =
        MeasureUnit(metrics.horizontalAdvance(QString::fromLatin1(kUnitSample)), metrics.height());
}

LayoutRect CKelvoDlg::WindowRect() const { return ToLayoutRect(geometry()); }

void CKelvoDlg::ApplyLayout() {
    // The window's client area is its layout box: the title bar lies outside.
    const LayoutPlan plan = LayoutControls(m_layout, m_unit, 0, WindowRect());
    for (const ControlPlacement& placement : plan.controls) {
        if (QWidget* control = Control(placement.id)) {
            control->setGeometry(placement.rect.left, placement.rect.top, placement.rect.Width(),
                                 placement.rect.Height());
        }
    }
    if (plan.moveWindow) {
        const LayoutRect& window = plan.window;
        if (window.left == x() && window.top == y()) {
            resize(window.Width(), window.Height());
        } else {
            setGeometry(window.left, window.top, window.Width(), window.Height());
        }
    }
}

PictureRect CKelvoDlg::PlacePictureFrame(int frameWidth, int frameHeight) {
    SetPictureFrameSize(m_layout, frameWidth, frameHeight);
    ApplyLayout();
    const QRect frame = m_pictureFrame->geometry();
    return {frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()};
}

SizingHooks CKelvoDlg::Hooks() {
    SizingHooks hooks;
    hooks.onAspect = &DialogState::ProposeSquare;
    hooks.onExceed = [this](SizingRecord& record) { FitPictureToWindow(record); };
    return hooks;
}

void CKelvoDlg::ResizePictureAndView(int width, int height) {
    ResizePicture(width, height);
    m_picture.SetPictureRect(QRect(m_picRect.left, m_picRect.top, m_logicalSide, m_logicalSide),
                             palette().color(QPalette::Button), m_width);
}

void CKelvoDlg::SetUpSizing() {
    m_layout = g_layout;
    m_sizing = SizingRecord{};

    SetPictureFrameSize(m_layout, 8, 8);
    ApplyLayout();
    m_sizing.minW = width();
    m_sizing.minH = height();

    SetPictureFrameSize(m_layout, m_sizing.minW + 8, m_sizing.minH + 8);
    ApplyLayout();
    m_sizing.maxW = m_sizing.maxH = 0;
    m_sizing.extraW = width() - m_sizing.minW;
    m_sizing.extraH = height() - m_sizing.minH;

    // The largest frame buffer serves the densest screen the window can reach;
    // the picture is then drawn at this screen's device pixel ratio.
    m_pictureScale = static_cast<double>(m_largestDeviceSide) / MAX_PICTURE;
    ResizePictureAndView(MAX_PICTURE, MAX_PICTURE);
    m_pictureScale = devicePixelRatioF();
    ResizePictureAndView(kStartPicture, kStartPicture);

    m_sizing.minW = std::max(m_sizing.minW, width() - 70);
    m_sizing.minH = std::max(m_sizing.minH, height() - 70);
    m_layout[0].id = LAYOUT_CONTROLS_ONLY;

    // The window manager keeps a drag within these; squaring is done after it.
    setMinimumSize(m_sizing.minW, m_sizing.minH);
    // A maximum would contradict the size a compositor gives a maximised
    // window; the correction after a drag keeps the picture's limit there.
    if (m_sizing.maxW > 0 && !CompositorOwnsWindowSize())
        setMaximumSize(m_sizing.maxW, m_sizing.maxH);
    m_handledGeometry = WindowRect();
}

void CKelvoDlg::HandleSizeChange(bool minimised, int windowWidth, int windowHeight) {
    if (!HasMode(MODE_READY)) return;
    g_restartDrawing = -1;
    if (m_running == 1) StopRendering();
    m_pictureScale = devicePixelRatioF();  // the screen may have changed
    m_pictureFrame->hide();
    if (!minimised) {
        ResizePictureAndView(windowWidth - m_sizing.extraW, windowHeight - m_sizing.extraH);
    }
    if (HasMode(MODE_PICTURE_HELD) || m_running == 1) {
        ClearModeBits(MODE_PICTURE_HELD);
        FillBackground(m_width * m_height);
    }
    m_pictureFrame->show();
    // The window paints from the last presented picture, so the changed frame
    // buffer is presented here; the render thread is idle.
    RedrawFrame(0);
}

void CKelvoDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // A size given by the window manager (a drag of the frame) is a window
    // command; the manager's rounding of the size the dialog asked for is not.
    if (event->spontaneous() &&
        !SameSizeUpToRounding(event->size().width(), event->size().height(),
                              m_handledGeometry.Width(), m_handledGeometry.Height(),
                              DeviceScaleOf(*this))) {
        EndIntroIfPending();
    }
    m_geometryRetries = 0;
    FollowWindowGeometry();
}

void CKelvoDlg::FollowWindowGeometry() {
    if (!HasMode(MODE_READY) || m_correctingSize || isMinimized()) return;
    // The window system's own geometry where it can be asked: Qt keeps the
    // geometry it requested even when a window manager refused it.
    const std::optional<QRect> native = NativeWindowGeometry(*this);
    const LayoutRect now = native ? ToLayoutRect(*native) : WindowRect();
    if (SameSizeUpToRounding(now.Width(), now.Height(), m_handledGeometry.Width(),
                             m_handledGeometry.Height(), DeviceScaleOf(*this))) {
        // The layout stays the one made for the handled size; only the
        // position follows the window.
        m_handledGeometry = {now.left, now.top, now.left + m_handledGeometry.Width(),
                             now.top + m_handledGeometry.Height()};
        return;
    }
    LayoutRect corrected = now;
    const SizingHooks hooks = Hooks();
    if ((isMaximized() && native) || ((isMaximized() || isFullScreen()) && CompositorOwnsWindowSize())) {
        // A window manager maximised the window within the maximum size, which
        // LimitToWorkArea fitted to the work area: asking for another size
        // would only make the manager end the maximised state. A compositor's
        // size is taken as it is; the square picture is placed inside it.
    } else if (isMaximized() && screen() != nullptr) {
        const MaximisedPlacement placement = MaximisedPlacementNow(now);
        corrected = {placement.left, placement.top, placement.left + placement.width,
                     placement.top + placement.height};
    } else {
        // The edge opposite the dragged one stays where the user last saw it.
        OnSizing(EdgeOfChange(m_handledGeometry, now), corrected, m_sizing, hooks);
    }
    if (!(corrected == now)) {
        // A proposal that breaks the rules is put right at once.
        m_correctingSize = true;
        setGeometry(corrected.left, corrected.top, corrected.Width(), corrected.Height());
        if (native) {
            // Qt sends nothing when it believes the window has this geometry
            // already; the window system is asked directly, and checked later.
            RequestNativeWindowGeometry(*this, QRect(corrected.left, corrected.top,
                                                     corrected.Width(), corrected.Height()));
            m_geometryCheck.start();
        }
        m_correctingSize = false;
    }
    m_handledGeometry = corrected;
    HandleSizeChange(false, corrected.Width(), corrected.Height());
}

MaximisedPlacement CKelvoDlg::MaximisedPlacementNow(const LayoutRect& now) {
    // The frame, title bar included, must fit the work area. The manager's own
    // word on its frame comes first: Qt measures it only once.
    const QMargins margins = NativeFrameMargins(*this).value_or(
        windowHandle() != nullptr ? windowHandle()->frameMargins() : QMargins());
    return MaxInfoInFrame(ToLayoutRect(screen()->availableGeometry()),
                          {margins.left(), margins.top(), margins.right(), margins.bottom()},
                          now.left, now.top, m_sizing, Hooks());
}

void CKelvoDlg::LimitToWorkArea() {
    // A window manager maximises a window to its maximum size where the work
    // area holds it, so the maximum is the maximised size that keeps the frame
    // on the work area and the picture square.
    if (screen() == nullptr || m_sizing.maxW <= 0 || CompositorOwnsWindowSize()) return;
    const MaximisedPlacement placement = MaximisedPlacementNow(WindowRect());
    m_correctingSize = true;
    setMaximumSize(placement.width, placement.height);
    m_correctingSize = false;
}

void CKelvoDlg::PlaceOnWorkArea() {
    // Centred on the work area with room for a title bar above it: a window
    // manager keeps the position asked for, also one that puts the title bar
    // off the screen. The frame is not known before the window is shown.
    if (screen() == nullptr || CompositorOwnsWindowSize()) return;
    const QRect work = screen()->availableGeometry();
    const int titleBar = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    const int left = work.left() + std::max(0, (work.width() - width()) / 2);
    const int top = work.top() + titleBar + std::max(0, (work.height() - titleBar - height()) / 2);
    setGeometry(left, top, width(), height());
    m_handledGeometry = WindowRect();
}

void CKelvoDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    LimitToWorkArea();
}

void CKelvoDlg::AcceptWindowGeometry() {
    // The window manager insists on its geometry (a tiling manager, say): Qt's
    // record and the picture follow the window as it is.
    const std::optional<QRect> native = NativeWindowGeometry(*this);
    if (!native || isMinimized()) return;
    m_correctingSize = true;
    setGeometry(*native);
    m_correctingSize = false;
    m_handledGeometry = ToLayoutRect(*native);
    HandleSizeChange(false, native->width(), native->height());
}

// ---- 7. Painting, keys and Qt events ----------------------------------------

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

void CKelvoDlg::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    // A move by the title bar is a window command. Placing the window before it
    // first appears is not: the window system reports that move before the
    // window is exposed, and the program's own moves are not spontaneous.
    const QWindow* window = windowHandle();
    if (event->spontaneous() && window != nullptr && window->isExposed()) EndIntroIfPending();
    // A drag of the left or top edge moves the window too, and Qt may report
    // the move after the resize; the position is kept for the next drag.
    FollowWindowGeometry();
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

// ---- 8. The demonstration ---------------------------------------------------

void CKelvoDlg::DemoTick() { CarryOut(TickCommands()); }

void CKelvoDlg::DemoEvent(int code) { CarryOut(EventCommands(code)); }

void CKelvoDlg::CarryOut(const DemoCommands& commands) {
    for (const DemoCommand& command : commands) {
        switch (command.action) {
            case DemoAction::GrowWindow:
                GrowWindow();
                break;
            case DemoAction::RestartDrawing:
                g_restartDrawing = -1;
                break;
            case DemoAction::Go:
                Go();
                break;
            case DemoAction::NextDrawing:
                NextDrawing();
                break;
            case DemoAction::ResetOrSkip:
                ResetOrSkip();
                break;
            case DemoAction::ClockToggle:
                ClockToggle();
                break;
            case DemoAction::StopIfRunning:
                if (m_running == 1) StopRendering();
                break;
            case DemoAction::SetNumber:
                SetNumber(command.argument);
                break;
            case DemoAction::SetModeBits:
                // The mode word only: no options request, no menu marks.
                SetModeBits(static_cast<std::uint32_t>(command.argument));
                break;
            case DemoAction::ClearModeBits:
                ClearModeBits(static_cast<std::uint32_t>(command.argument));
                break;
            case DemoAction::ParquetView:
                OnSysCommand(CMD_PARQUET_VIEW);
                break;
            case DemoAction::OnStop:
                OnStop();
                break;
        }
    }
}

void CKelvoDlg::GrowWindow() {
    constexpr int kGrowth = 150;
    resize(width() + kGrowth, height() + kGrowth);
    // Under a window manager the X server takes the new size a little later;
    // the geometry check then brings the picture along as for a drag.
    m_geometryRetries = 0;
    m_geometryCheck.start();
    update();
}

}  // namespace kelvo
