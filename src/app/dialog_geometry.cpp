// The dialog's layout and sizing: the controls placed from the layout table,
// the sizing rules set up from it, and the window's geometry followed as a
// window manager or compositor decides it. Qt's record of a window can lag
// behind the window manager, so the X server's own geometry is asked where it
// can be; a correction the manager refuses is asked for again and, after a
// while, the window is taken as it is. A maximised window keeps its frame on
// the work area and its picture square.

#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QStyle>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "app/kelvo_dialog.h"
#include "app/native_window.h"
#include "core/mode.h"
#include "core/render_link.h"

namespace kelvo {

namespace {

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

}  // namespace

void CKelvoDlg::SetUpGeometryCheck() {
    m_geometryCheck.setSingleShot(true);
    m_geometryCheck.setInterval(kGeometryCheckMilliseconds);
    connect(&m_geometryCheck, &QTimer::timeout, this, [this] {
        if (++m_geometryRetries <= kGeometryCheckRetries) {
            FollowWindowGeometry();
        } else {
            AcceptWindowGeometry();
        }
    });
}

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

}  // namespace kelvo
