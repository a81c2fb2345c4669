// Sections: 1. Running and test hooks  2. Texts and controls  3. Layout and
// placement  4. Picture images  5. Mouse and keys
#include "infowin/about_box.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <vector>

#include "version/picture_images.h"
#include "version/version_info.h"
#include "kelvo_resources.h"

namespace kelvo {

namespace {

// Displays with fewer bits per pixel show an OK button instead of the picture.
constexpr int kPictureMinimumDepth = 16;
constexpr int kIconSide = 32;
// Room for the version texts; ReadVersionInfo writes at most 61 characters.
constexpr int kVersionBufferChars = 128;
// How often and how long a box placed before its frame was known looks for
// that frame: a window manager frames a window within moments of its mapping,
// and without a window manager there is no frame to wait for.
constexpr int kFrameWaitMilliseconds = 20;
constexpr int kFrameWaitTicks = 100;

int DefaultRunner(const AboutBoxParams& params) {
    CAboutBox box(params);
    return box.exec();
}

CAboutBox::Runner& RunnerHook() {
    static CAboutBox::Runner hook = DefaultRunner;
    return hook;
}

int ScreenDepth(const QWidget& widget) {
    const QScreen* screen = widget.screen();
    return screen != nullptr ? screen->depth() : 32;
}

CAboutBox::DepthQuery& DepthHook() {
    static CAboutBox::DepthQuery hook = ScreenDepth;
    return hook;
}

std::uint32_t PixelOf(const QColor& color) { return color.rgb() & 0x00FFFFFFu; }

// A null image where the system refuses the image's memory (QImage then
// makes a null image rather than throwing) or the pixels are fewer than a
// picture's: the box shows no picture then, instead of writing through a
// null line.
QImage ToImage(const std::vector<std::uint32_t>& pixels) {
    QImage image(PICTURE_IMAGE_WIDTH, PICTURE_IMAGE_HEIGHT, QImage::Format_RGB32);
    if (image.isNull() ||
        pixels.size() < static_cast<std::size_t>(PICTURE_IMAGE_WIDTH) * PICTURE_IMAGE_HEIGHT) {
        return {};
    }
    for (int row = 0; row < PICTURE_IMAGE_HEIGHT; ++row) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
        for (int column = 0; column < PICTURE_IMAGE_WIDTH; ++column) {
            line[column] =
                pixels[static_cast<std::size_t>(row) * PICTURE_IMAGE_WIDTH + column] | 0xFF000000u;
        }
    }
    return image;
}

// The 64 x 48 photograph of the program's data, as 0x00RRGGBB pixels.
const std::vector<std::uint32_t>& Photograph() {
    static const std::vector<std::uint32_t> pixels = [] {
        std::vector<std::uint32_t> result;
        const QImage image =
            QImage(PhotographResource()).convertToFormat(QImage::Format_RGB32);
        if (image.width() != PHOTO_WIDTH || image.height() != PHOTO_HEIGHT) return result;
        for (int row = 0; row < PHOTO_HEIGHT; ++row) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(row));
            for (int column = 0; column < PHOTO_WIDTH; ++column) {
                result.push_back(line[column] & 0x00FFFFFFu);
            }
        }
        return result;
    }();
    return pixels;
}

// A frame that a window manager can have drawn. While it reparents a window
// into its frame, the window system may report a frame that is none.
bool PlausibleFrame(const QMargins& margins) {
    return !margins.isNull() && margins.left() >= 0 && margins.top() >= 0 &&
           margins.right() >= 0 && margins.bottom() >= 0;
}

// The frame of a top-level window as its native window reads it from the
// window system, which follows the window manager sooner than the widget's
// record; none while the window manager has not framed it.
QMargins NativeFrameMargins(const QWidget& window) {
    const QWindow* handle = window.windowHandle();
    const QMargins margins = handle != nullptr ? handle->frameMargins() : QMargins();
    return PlausibleFrame(margins) ? margins : QMargins();
}

// The frame around a top-level window's client area; none while the window
// manager has not framed it.
QMargins FrameMargins(const QWidget& window) {
    const QMargins native = NativeFrameMargins(window);
    if (!native.isNull()) return native;
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(),
                    frame.right() - client.right(), frame.bottom() - client.bottom());
}

void Place(QWidget* widget, const BoxRect& rect) {
    widget->setGeometry(rect.x, rect.y, rect.width, rect.height);
}

QLabel* MakeLine(QWidget* parent, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setAlignment(Qt::AlignCenter);
    label->hide();
    return label;
}

}  // namespace

// ---- 1. Running and test hooks ------------------------------------------------

CAboutBox::CAboutBox(const AboutBoxParams& params) : QDialog(params.parent), m_params(params) {
    // A dialog with a caption, a system menu and a close box only: no
    // minimise, maximise or help buttons. Its fixed size (setFixedSize) and
    // its transient parent (see showEvent) tell compositors that draw their
    // own frames the same.
    setWindowFlags(ABOUT_WINDOW_FLAGS);
    setFont(m_params.font);
    m_boxFlags = m_params.flags & 0xFFFF;
    BuildTexts();
    CreateControls();
    m_frameWait.setInterval(kFrameWaitMilliseconds);
    connect(&m_frameWait, &QTimer::timeout, this, &CAboutBox::FollowOwnFrame);
}

CAboutBox::~CAboutBox() = default;

int CAboutBox::Run(const AboutBoxParams& params) { return RunnerHook()(params); }

void CAboutBox::SetRunner(Runner runner) {
    RunnerHook() = runner ? std::move(runner) : Runner(DefaultRunner);
}

void CAboutBox::SetScreenDepthQuery(DepthQuery query) {
    DepthHook() = query ? std::move(query) : DepthQuery(ScreenDepth);
}

QLabel* CAboutBox::LineLabel(Line line) const { return m_lines[static_cast<std::size_t>(line)]; }

bool CAboutBox::ShowsPressedImage() const {
    return (m_boxFlags & ABOUT_POINTER_INSIDE) != 0;
}

void CAboutBox::reject() { done(ABOUT_RESULT_CANCEL); }

// ---- 2. Texts and controls ------------------------------------------------------

void CAboutBox::BuildTexts() {
    char company[kVersionBufferChars] = {};
    char product[kVersionBufferChars] = {};
    char legal[kVersionBufferChars] = {};
    VersionFixedInfo fixed;
    if (ReadVersionInfo(fixed, {company, product, legal}) < VERSION_RESULT_TEXTS) {
        company[0] = product[0] = legal[0] = '\0';
    }
    // The texts keep one byte a character, as the version block's values arrive.
    if (company[0] != '\0') {
        m_companyLine = QString::fromLatin1(company) + QLatin1Char(' ') + QString::fromLatin1(legal);
    }
    if (product[0] != '\0') {
        const QString name = QString::fromLatin1(product);
        setWindowTitle(QStringLiteral("About ") + name);
        m_productLine = name + QStringLiteral(" version ") +
                        QString::fromLatin1(VersionText(fixed).c_str());
    }
    if (!m_params.fileName.isEmpty()) m_showLine = QStringLiteral("Show ") + m_params.fileName;
    m_arrow = QStringLiteral(" =>> ");
}

void CAboutBox::CreateControls() {
    if (!m_params.icon.isNull()) {
        m_iconLabel = new QLabel(this);
        m_iconLabel->setAlignment(Qt::AlignCenter);
        m_iconLabel->setPixmap(m_params.icon.pixmap(kIconSide, kIconSide));
        m_iconLabel->hide();
    }
    if (!m_companyLine.isEmpty()) {
        m_lines[static_cast<std::size_t>(Line::Company)] = MakeLine(this, m_companyLine);
    }
    if (!m_productLine.isEmpty()) {
        m_lines[static_cast<std::size_t>(Line::Product)] = MakeLine(this, m_productLine);
    }
    if (!m_showLine.isEmpty()) {
        m_lines[static_cast<std::size_t>(Line::Show)] = MakeLine(this, m_showLine);
        m_lines[static_cast<std::size_t>(Line::Arrow)] = MakeLine(this, m_arrow);
    }
    if (!m_params.messageLines.isEmpty()) {
        auto* message = new QLabel(QStringLiteral(" "), this);
        message->setTextFormat(Qt::PlainText);
        message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        message->hide();
        m_lines[static_cast<std::size_t>(Line::Message)] = message;
    }
    m_pictureLabel = new QLabel(this);
    m_pictureLabel->setAlignment(Qt::AlignCenter);
    // Presses go to the box, which tracks them against its own rectangles.
    m_pictureLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pictureLabel->hide();

    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_okButton->hide();
    connect(m_okButton, &QPushButton::clicked, this, [this] { done(ABOUT_RESULT_OK); });
}

// ---- 3. Layout and placement ----------------------------------------------------

void CAboutBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog without a transient parent counts as a main window for the
    // compositor: it gets minimise and maximise buttons and is not placed
    // over the window it belongs to.
    QWindow* window = windowHandle();
    const QWidget* parent = parentWidget();
    if (window != nullptr && parent != nullptr && parent->window()->windowHandle() != nullptr) {
        window->setTransientParent(parent->window()->windowHandle());
    }
    ApplyLayout();
}

void CAboutBox::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // A new palette means new system colours: the picture is rebuilt from them.
    // The box keeps its top-left corner, as after every first placement.
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) &&
        isVisible()) {
        ApplyLayout();
    }
}

void CAboutBox::ApplyLayout() {
    const QFontMetrics metrics(font());
    m_boxFlags &= ~ABOUT_NO_PICTURE;
    if (DepthHook()(*this) < kPictureMinimumDepth) m_boxFlags |= ABOUT_NO_PICTURE;

    AboutMeasures measures;
    measures.companyShown = !m_companyLine.isEmpty();
    measures.productShown = !m_productLine.isEmpty();
    measures.showShown = !m_showLine.isEmpty();
    measures.companyWidth = metrics.horizontalAdvance(m_companyLine);
    measures.productWidth = metrics.horizontalAdvance(m_productLine);
    measures.showWidth = metrics.horizontalAdvance(m_showLine);
    measures.arrowWidth = metrics.horizontalAdvance(m_arrow);
    measures.zeroWidth = metrics.horizontalAdvance(QStringLiteral("0"));
    measures.zeroHeight = metrics.height();
    measures.hasIcon = m_iconLabel != nullptr;
    measures.noPicture = !PictureShown();
    measures.hasMessage = !m_params.messageLines.isEmpty();
    for (const QString& line : m_params.messageLines) {
        measures.messageWidth = std::max(measures.messageWidth, metrics.horizontalAdvance(line));
        measures.messageHeight += metrics.height();
    }
    m_layout = ComputeAboutLayout(measures);

    if (m_iconLabel != nullptr) {
        Place(m_iconLabel, m_layout.icon);
        m_iconLabel->show();
    }
    const std::array<BoxRect, 5> places = {m_layout.productLine, m_layout.showLine, m_layout.arrow,
                                           m_layout.companyLine, m_layout.message};
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i] == nullptr) continue;
        Place(m_lines[i], places[i]);
        m_lines[i]->show();
    }
    if (QLabel* message = LineLabel(Line::Message)) {
        // One line of the control for each message line.
        message->setText(m_params.messageLines.join(QLatin1Char('\n')));
    }
    Place(m_pictureLabel, m_layout.picture);
    m_pictureLabel->setVisible(PictureShown());
    Place(m_okButton, m_layout.okButton);
    m_okButton->setVisible(!PictureShown());

    PlaceWindow(m_layout.clientWidth, m_layout.clientHeight);
    if (PictureShown()) {
        BuildPictureImages();
        ShowPictureState();
    }
}

void CAboutBox::PlaceWindow(int clientWidth, int clientHeight) {
    setFixedSize(clientWidth, clientHeight);
    // The layout places the whole window, frame included, and the client area
    // follows inside the frame. The frame is known once the window manager has
    // framed the window. Before that, the parent's frame (from the same window
    // manager) stands in for it; without either, the client area stands for
    // the window.
    const QWidget* parent = parentWidget();
    QMargins frame = FrameMargins(*this);
    if (frame.isNull() && parent != nullptr && parent->isVisible()) frame = FrameMargins(*parent);
    const int frameWidth = clientWidth + frame.left() + frame.right();
    const int frameHeight = clientHeight + frame.top() + frame.bottom();

    // Later layouts keep the window's top-left corner.
    BoxRect window{geometry().x() - frame.left(), geometry().y() - frame.top(), frameWidth,
                   frameHeight};
    if ((m_boxFlags & ABOUT_POSITIONED) == 0) {
        const QPoint centre = parent != nullptr ? parent->frameGeometry().center() : QPoint();
        window = FirstBoxPlace((m_boxFlags & ABOUT_CENTRE_ON_POINT) != 0, parent != nullptr,
                               centre.x(), centre.y(), frameWidth, frameHeight);
        m_boxFlags |= ABOUT_POSITIONED;
        // Placed without any frame known (as the start-up error, whose
        // parent is not shown yet): the client area stands where the frame
        // should, so the box is placed again once the window manager has
        // framed it. A frame borrowed from the parent is close enough.
        if (frame.isNull() && isVisible()) {
            m_frameWaitTicks = 0;
            m_frameWait.start();
        }
    }
    const QPoint middle(window.x + window.width / 2, window.y + window.height / 2);
    const QScreen* screen = QGuiApplication::screenAt(middle);
    if (screen == nullptr) screen = this->screen();
    if (screen != nullptr) {
        const QRect work = screen->availableGeometry();
        window = KeepInWorkArea(window, {work.x(), work.y(), work.width(), work.height()});
    }
    // setGeometry places the client area itself. move() would place the frame
    // only once the frame is known: on X11 a window not yet framed would get
    // its client area at the frame's corner and sit a title bar too high.
    setGeometry(window.x + frame.left(), window.y + frame.top(), clientWidth, clientHeight);
}

void CAboutBox::FollowOwnFrame() {
    const QMargins frame = NativeFrameMargins(*this);
    if (frame.isNull()) {
        if (++m_frameWaitTicks >= kFrameWaitTicks) m_frameWait.stop();
        return;
    }
    m_frameWait.stop();
    m_boxFlags &= ~ABOUT_POSITIONED;
    PlaceWindow(m_layout.clientWidth, m_layout.clientHeight);
}

// ---- 4. Picture images ----------------------------------------------------------

void CAboutBox::BuildPictureImages() {
    const QPalette& colors = palette();
    PictureColors system;
    system.darkShadow = PixelOf(colors.color(QPalette::Shadow));
    system.shadow = PixelOf(colors.color(QPalette::Dark));
    system.face = PixelOf(colors.color(QPalette::Button));
    system.light = PixelOf(colors.color(QPalette::Midlight));
    system.highlight = PixelOf(colors.color(QPalette::Light));
    const PictureImages images = kelvo::BuildPictureImages(system, Photograph());
    m_raisedImage = ToImage(images.raised);
    m_pressedImage = ToImage(images.pressed);
}

void CAboutBox::ShowPictureState() {
    m_pictureLabel->setPixmap(
        QPixmap::fromImage(ShowsPressedImage() ? m_pressedImage : m_raisedImage));
}

// ---- 5. Mouse and keys ----------------------------------------------------------

void CAboutBox::PressPicture(const QPoint& position) {
    if (!m_layout.hit.Contains(position.x(), position.y())) return;
    m_boxFlags |= ABOUT_PRESSED | ABOUT_POINTER_INSIDE;
    ShowPictureState();
}

void CAboutBox::mousePressEvent(QMouseEvent* event) {
    // A press on the box makes Qt send the following moves and the release to
    // the box, as a captured mouse would.
    if (PictureShown() && event->button() == Qt::LeftButton) {
        PressPicture(event->position().toPoint());
        return;
    }
    QDialog::mousePressEvent(event);
}

void CAboutBox::mouseDoubleClickEvent(QMouseEvent* event) {
    if (PictureShown() && event->button() == Qt::LeftButton) {
        PressPicture(event->position().toPoint());
        return;
    }
    QDialog::mouseDoubleClickEvent(event);
}

void CAboutBox::mouseMoveEvent(QMouseEvent* event) {
    if (!PictureShown() || (m_boxFlags & ABOUT_PRESSED) == 0) {
        QDialog::mouseMoveEvent(event);
        return;
    }
    const QPoint position = event->position().toPoint();
    const bool inside = m_layout.drag.Contains(position.x(), position.y());
    if (inside == ShowsPressedImage()) return;
    m_boxFlags ^= ABOUT_POINTER_INSIDE;
    ShowPictureState();
}

void CAboutBox::mouseReleaseEvent(QMouseEvent* event) {
    if (!PictureShown() || (m_boxFlags & ABOUT_PRESSED) == 0 ||
        event->button() != Qt::LeftButton) {
        QDialog::mouseReleaseEvent(event);
        return;
    }
    const QPoint position = event->position().toPoint();
    const bool inside = m_layout.drag.Contains(position.x(), position.y());
    m_boxFlags &= ~(ABOUT_PRESSED | ABOUT_POINTER_INSIDE);
    ShowPictureState();
    if (inside) done(ABOUT_RESULT_OK);
}

void CAboutBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1 && (m_boxFlags & ABOUT_HELP_MODE) != 0) {
        done(ABOUT_RESULT_OK);
        return;
    }
    // Return and Enter do what the OK button does. Qt presses only a visible
    // default button, and the button is hidden while the picture stands in for it.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        done(ABOUT_RESULT_OK);
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace kelvo
