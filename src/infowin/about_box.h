#pragma once

// The About box: a modal dialog built in code that shows the program's version
// lines, an optional icon and message lines, and a picture button that closes
// it with OK. The main dialog shows it as the About box (offering the read-me
// file) and as the box of the start-up error.
//
// Rules for callers:
// - Window thread only; a QApplication must exist.
// - The version lines come from ReadVersionInfo: install the program's block
//   (InstallEmbeddedVersionBlock) once at start-up.
// - Run returns ABOUT_RESULT_OK when the box was closed by the picture, the OK
//   button, Return or Enter, or F1, ABOUT_RESULT_CANCEL after Escape or the
//   close box.
// - Give the main window as the parent: the box is placed over it and is its
//   transient window.

#include <QDialog>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>

#include "version/about_layout.h"

class QLabel;
class QPushButton;

namespace kelvo {

inline constexpr int ABOUT_RESULT_OK = 1;
inline constexpr int ABOUT_RESULT_CANCEL = 2;

// Mode flags of the two callers: the About box, and the error box centred on (500, 200).
inline constexpr std::uint32_t ABOUT_MODE_ABOUT = 0x1;
inline constexpr std::uint32_t ABOUT_MODE_ERROR = 0x21;

// A dialog with a caption, a system menu and a close box, nothing else.
inline constexpr Qt::WindowFlags ABOUT_WINDOW_FLAGS =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
    Qt::WindowCloseButtonHint;

struct AboutBoxParams {
    QWidget* parent = nullptr;
    std::uint32_t flags = ABOUT_MODE_ABOUT;
    QFont font;
    QIcon icon;                // null: no icon
    QString fileName;          // empty: no read-me offer
    QStringList messageLines;  // empty: no message
};

class CAboutBox : public QDialog {
    Q_OBJECT

public:
    explicit CAboutBox(const AboutBoxParams& params);
    ~CAboutBox() override;

    // Runs a box modally and returns the code it was closed with.
    static int Run(const AboutBoxParams& params);

    // Tests replace the modal run so that nothing blocks; an empty function restores it.
    using Runner = std::function<int(const AboutBoxParams&)>;
    static void SetRunner(Runner runner);
    // The screen's bits per pixel; tests inject a small depth. Empty restores the screen's own.
    using DepthQuery = std::function<int(const QWidget&)>;
    static void SetScreenDepthQuery(DepthQuery query);

    // ---- What the box shows (for tests and screenshots)
    enum class Line { Product, Show, Arrow, Company, Message };
    // The control of a line, or null when the box has no such line.
    QLabel* LineLabel(Line line) const;
    QLabel* IconLabel() const { return m_iconLabel; }
    QLabel* PictureLabel() const { return m_pictureLabel; }
    QPushButton* OkButton() const { return m_okButton; }
    const AboutLayout& CurrentLayout() const { return m_layout; }
    std::uint32_t BoxFlags() const { return m_boxFlags; }
    const QImage& RaisedImage() const { return m_raisedImage; }
    const QImage& PressedImage() const { return m_pressedImage; }
    bool ShowsPressedImage() const;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void reject() override;

private:
    void BuildTexts();
    void CreateControls();
    void ApplyLayout();
    void PlaceWindow(int clientWidth, int clientHeight);
    // The first placement again once the window manager has framed a box
    // that was placed while no frame was known.
    void FollowOwnFrame();
    void BuildPictureImages();
    void ShowPictureState();
    bool PictureShown() const { return (m_boxFlags & ABOUT_NO_PICTURE) == 0; }
    void PressPicture(const QPoint& position);

    AboutBoxParams m_params;
    std::uint32_t m_boxFlags = 0;
    // T0 to T3 of the version lines.
    QString m_companyLine;
    QString m_productLine;
    QString m_showLine;
    QString m_arrow;

    QLabel* m_iconLabel = nullptr;
    std::array<QLabel*, 5> m_lines{};
    QLabel* m_pictureLabel = nullptr;
    QPushButton* m_okButton = nullptr;
    AboutLayout m_layout;
    QImage m_raisedImage;
    QImage m_pressedImage;
    // Waits for the box's own frame after a first placement without it.
    QTimer m_frameWait;
    int m_frameWaitTicks = 0;
};

}  // namespace kelvo
