// Widget tests of the About box: its lines and their order, the rectangles the
// layout gives for a known font, the picture's press, drag and release, F1,
// Return and Escape, the error box, the mode without picture, a palette change,
// and the window over its parent: its place, its frame's buttons, its
// transient parent. AboutBoxWindowTest also runs on an X display with a
// window manager (infowin_desktop_test.sh), where frames are real.
#include "infowin/about_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QWindow>
#include <memory>

#include "infowin/program_version.h"
#include "version/version_info.h"

namespace kelvo {
namespace {

QFont KnownFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    return font;
}

QRect ToQRect(const BoxRect& rect) { return QRect(rect.x, rect.y, rect.width, rect.height); }
QPoint Inside(const BoxRect& rect) { return QPoint(rect.x + rect.width / 2, rect.y + rect.height / 2); }

class AboutBoxTest : public ::testing::Test {
protected:
    void TearDown() override {
        CAboutBox::SetScreenDepthQuery({});
        InstallEmbeddedVersionBlock();
    }

    // Shows a box without a modal loop of its own.
    void Open(const AboutBoxParams& params) {
        box = std::make_unique<CAboutBox>(params);
        box->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
    }

    AboutBoxParams AboutParams() {
        AboutBoxParams params;
        params.flags = ABOUT_MODE_ABOUT;
        params.font = KnownFont();
        params.fileName = QStringLiteral("ReadKlv.txt");
        return params;
    }

    AboutBoxParams ErrorParams() {
        AboutBoxParams params;
        params.flags = ABOUT_MODE_ERROR;
        params.font = KnownFont();
        params.icon = QApplication::style()->standardIcon(QStyle::SP_MessageBoxCritical);
        params.messageLines = {QStringLiteral("-->>>         Error: no memory")};
        return params;
    }

    QString Text(CAboutBox::Line line) {
        QLabel* label = box->LineLabel(line);
        return label != nullptr ? label->text() : QStringLiteral("<none>");
    }

    QRect Geometry(CAboutBox::Line line) { return box->LineLabel(line)->geometry(); }

    const AboutLayout& Layout() { return box->CurrentLayout(); }

    std::unique_ptr<CAboutBox> box;
};

TEST_F(AboutBoxTest, TheAboutBoxShowsItsLinesInOrder) {
    Open(AboutParams());
    EXPECT_EQ(box->windowTitle(), "About Kelvo");
    EXPECT_EQ(Text(CAboutBox::Line::Product), "Kelvo version 1.0 ");
    EXPECT_EQ(Text(CAboutBox::Line::Show), "Show ReadKlv.txt");
    EXPECT_EQ(Text(CAboutBox::Line::Arrow), " =>> ");
    EXPECT_EQ(Text(CAboutBox::Line::Company), "The Kelvo authors (C) 2026, all rights reserved");
    EXPECT_EQ(box->LineLabel(CAboutBox::Line::Message), nullptr);
    EXPECT_EQ(box->IconLabel(), nullptr);

    const QRect product = Geometry(CAboutBox::Line::Product);
    const QRect show = Geometry(CAboutBox::Line::Show);
    const QRect arrow = Geometry(CAboutBox::Line::Arrow);
    const QRect company = Geometry(CAboutBox::Line::Company);
    EXPECT_LT(product.top(), show.top());
    EXPECT_LT(show.top(), company.top());
    EXPECT_EQ(arrow.top(), show.top());
    EXPECT_EQ(arrow.left(), show.right() + 1);
    EXPECT_EQ(arrow.right(), product.right());
    EXPECT_EQ(box->PictureLabel()->geometry().left(), product.right() + 1 + 5);
    EXPECT_TRUE(box->PictureLabel()->isVisible());
    EXPECT_FALSE(box->OkButton()->isVisible());
}

TEST_F(AboutBoxTest, ControlsStandWhereTheLayoutPutsThemForTheFont) {
    Open(AboutParams());
    const QFontMetrics metrics(KnownFont());
    AboutMeasures measures;
    measures.productWidth = metrics.horizontalAdvance(QStringLiteral("Kelvo version 1.0 "));
    measures.showWidth = metrics.horizontalAdvance(QStringLiteral("Show ReadKlv.txt"));
    measures.arrowWidth = metrics.horizontalAdvance(QStringLiteral(" =>> "));
    measures.companyWidth =
        metrics.horizontalAdvance(QStringLiteral("The Kelvo authors (C) 2026, all rights reserved"));
    measures.productShown = measures.showShown = measures.companyShown = true;
    measures.zeroWidth = metrics.horizontalAdvance(QLatin1Char('0'));
    measures.zeroHeight = metrics.height();
    const AboutLayout expected = ComputeAboutLayout(measures);

    EXPECT_EQ(box->PictureLabel()->geometry(), ToQRect(expected.picture));
    EXPECT_EQ(box->OkButton()->geometry(), ToQRect(expected.okButton));
    EXPECT_EQ(Geometry(CAboutBox::Line::Product), ToQRect(expected.productLine));
    EXPECT_EQ(Geometry(CAboutBox::Line::Company), ToQRect(expected.companyLine));
    EXPECT_EQ(box->size(), QSize(expected.clientWidth, expected.clientHeight));
    // The picture is 84 x 68 and the lines are one and a half "0" high.
    EXPECT_EQ(expected.picture.width, 84);
    EXPECT_EQ(expected.picture.height, 68);
    EXPECT_EQ(expected.lineHeight, metrics.height() + metrics.height() / 2);
}

TEST_F(AboutBoxTest, PressDragAndRelease) {
    enum Step { Press, MoveOut, MoveIn, Release, ReleaseOutside, PressOnTheFrame };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        bool closed;
    };
    const Case cases[] = {
        {"press and release inside", {Press, Release}, true},
        {"drag out and release outside", {Press, MoveOut, ReleaseOutside}, false},
        {"drag out, back in, release", {Press, MoveOut, MoveIn, Release}, true},
        {"press on the frame, outside the photograph", {PressOnTheFrame, Release}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(AboutParams());
        const QPoint inside = Inside(Layout().hit);
        const QPoint outside(Layout().drag.Right() + 3, Layout().drag.Bottom() + 3);
        for (Step step : c.steps) {
            switch (step) {
                case Press:
                    QTest::mousePress(box.get(), Qt::LeftButton, {}, inside);
                    EXPECT_TRUE(box->ShowsPressedImage());
                    break;
                case PressOnTheFrame:
                    QTest::mousePress(box.get(), Qt::LeftButton, {},
                                      QPoint(Layout().picture.x + 1, Layout().picture.y + 1));
                    EXPECT_FALSE(box->ShowsPressedImage());
                    break;
                case MoveOut:
                    QTest::mouseMove(box.get(), outside);
                    EXPECT_FALSE(box->ShowsPressedImage());
                    EXPECT_NE(box->BoxFlags() & ABOUT_PRESSED, 0u);
                    break;
                case MoveIn:
                    QTest::mouseMove(box.get(), inside);
                    EXPECT_TRUE(box->ShowsPressedImage());
                    break;
                case Release:
                    QTest::mouseRelease(box.get(), Qt::LeftButton, {}, inside);
                    break;
                case ReleaseOutside:
                    QTest::mouseRelease(box.get(), Qt::LeftButton, {}, outside);
                    break;
            }
        }
        EXPECT_EQ(box->isVisible(), !c.closed);
        if (c.closed) {
            EXPECT_EQ(box->result(), ABOUT_RESULT_OK);
        }
        EXPECT_EQ(box->BoxFlags() & (ABOUT_PRESSED | ABOUT_POINTER_INSIDE), 0u);
        EXPECT_EQ(box->PictureLabel()->pixmap().toImage(), box->RaisedImage());
        box.reset();
    }
}

TEST_F(AboutBoxTest, TheDragRectangleReachesBeyondThePhotograph) {
    Open(AboutParams());
    QTest::mousePress(box.get(), Qt::LeftButton, {}, Inside(Layout().hit));
    // Below and right of the photograph, inside the drag rectangle: still inside.
    const QPoint edge(Layout().drag.Right() - 1, Layout().drag.Bottom() - 1);
    ASSERT_FALSE(Layout().hit.Contains(edge.x(), edge.y()));
    QTest::mouseMove(box.get(), edge);
    EXPECT_TRUE(box->ShowsPressedImage());
    EXPECT_EQ(box->PictureLabel()->pixmap().toImage(), box->PressedImage());
    QTest::mouseRelease(box.get(), Qt::LeftButton, {}, edge);
    EXPECT_EQ(box->result(), ABOUT_RESULT_OK);
}

TEST_F(AboutBoxTest, F1ClosesWithOkAndEscapeWithCancel) {
    Open(AboutParams());
    QTest::keyClick(box.get(), Qt::Key_F1);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(box->result(), ABOUT_RESULT_OK);

    Open(AboutParams());
    QTest::keyClick(box.get(), Qt::Key_Escape);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(box->result(), ABOUT_RESULT_CANCEL);
}

TEST_F(AboutBoxTest, TheErrorBoxShowsItsIconAndMessageCentredOnTheFixedPoint) {
    Open(ErrorParams());
    ASSERT_NE(box->IconLabel(), nullptr);
    EXPECT_EQ(box->IconLabel()->geometry(), ToQRect(Layout().icon));
    EXPECT_EQ(box->IconLabel()->geometry().topLeft(), QPoint(10, Layout().icon.y));
    EXPECT_FALSE(box->IconLabel()->pixmap().isNull());

    QLabel* message = box->LineLabel(CAboutBox::Line::Message);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), "-->>>         Error: no memory");
    const QFontMetrics metrics(KnownFont());
    EXPECT_EQ(message->geometry(),
              QRect(10, Layout().message.y,
                    metrics.horizontalAdvance(QStringLiteral("-->>>         Error: no memory")),
                    metrics.height()));
    // The two version lines start right of the icon, above the message; no read-me offer.
    const QRect product = Geometry(CAboutBox::Line::Product);
    const QRect company = Geometry(CAboutBox::Line::Company);
    EXPECT_EQ(product.left(), 52);
    EXPECT_LT(product.top(), company.top());
    EXPECT_LT(company.bottom(), message->geometry().top());
    EXPECT_EQ(box->LineLabel(CAboutBox::Line::Show), nullptr);

    const QPoint centre = box->frameGeometry().center();
    EXPECT_LE(std::abs(centre.x() - 500), 1);
    EXPECT_LE(std::abs(centre.y() - 200), 1);
}

TEST_F(AboutBoxTest, BelowSixteenBitsAnOkButtonReplacesThePicture) {
    CAboutBox::SetScreenDepthQuery([](const QWidget&) { return 8; });
    Open(AboutParams());
    EXPECT_NE(box->BoxFlags() & ABOUT_NO_PICTURE, 0u);
    EXPECT_FALSE(box->PictureLabel()->isVisible());
    ASSERT_TRUE(box->OkButton()->isVisible());
    EXPECT_EQ(box->OkButton()->geometry(),
              QRect(Layout().picture.x + 10, Layout().picture.y + 10, 64, 48));

    // A press where the picture would be does nothing.
    QTest::mousePress(box.get(), Qt::LeftButton, {}, Inside(Layout().hit) + QPoint(0, 30));
    QTest::mouseRelease(box.get(), Qt::LeftButton, {}, Inside(Layout().hit) + QPoint(0, 30));
    EXPECT_EQ(box->BoxFlags() & ABOUT_PRESSED, 0u);
    EXPECT_TRUE(box->isVisible());

    QTest::mouseClick(box->OkButton(), Qt::LeftButton);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(box->result(), ABOUT_RESULT_OK);
}

TEST_F(AboutBoxTest, APaletteChangeRebuildsThePictureAndKeepsTheCorner) {
    Open(AboutParams());
    box->move(40, 50);
    QCoreApplication::processEvents();
    const QPoint corner = box->pos();
    // (75, 2) of the raised image is plain face colour.
    ASSERT_EQ(box->RaisedImage().pixel(75, 2), box->palette().color(QPalette::Button).rgb());

    QPalette palette = box->palette();
    palette.setColor(QPalette::Button, QColor(200, 40, 40));
    box->setPalette(palette);
    QCoreApplication::processEvents();
    EXPECT_EQ(box->RaisedImage().pixel(75, 2), QColor(200, 40, 40).rgb());
    EXPECT_EQ(box->PictureLabel()->pixmap().toImage(), box->RaisedImage());
    EXPECT_EQ(box->pos(), corner);
}

TEST_F(AboutBoxTest, WithoutVersionTextsOnlyTheOfferRemains) {
    SetProgramVersionBlock({});
    Open(AboutParams());
    EXPECT_EQ(box->LineLabel(CAboutBox::Line::Product), nullptr);
    EXPECT_EQ(box->LineLabel(CAboutBox::Line::Company), nullptr);
    EXPECT_EQ(Text(CAboutBox::Line::Show), "Show ReadKlv.txt");
    EXPECT_FALSE(box->windowTitle().startsWith(QStringLiteral("About")));
    EXPECT_TRUE(box->PictureLabel()->isVisible());
}

TEST_F(AboutBoxTest, ReturnAndEnterCloseWithOkWhileThePictureStandsForTheButton) {
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Return" : "Enter");
        Open(AboutParams());
        ASSERT_TRUE(box->PictureLabel()->isVisible());
        ASSERT_FALSE(box->OkButton()->isVisible());
        QTest::keyClick(box.get(), key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_FALSE(box->isVisible());
        EXPECT_EQ(box->result(), ABOUT_RESULT_OK);
    }
}

// The box over a shown main window, as the program shows it.
class AboutBoxWindowTest : public AboutBoxTest {
protected:
    void SetUp() override {
        parent = std::make_unique<QWidget>();
        parent->setWindowTitle(QStringLiteral("Kelvo"));
        parent->setGeometry(130, 110, 420, 330);
        parent->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(parent.get()));
        WaitForFrame(*parent);
    }

    void TearDown() override {
        box.reset();
        parent.reset();
        hiddenParent.reset();
        AboutBoxTest::TearDown();
    }

    // A window manager frames a window some time after it is shown; without
    // one, or offscreen, the frame is what it is at once.
    static void WaitForFrame(const QWidget& window) {
        (void)QTest::qWaitFor([&] { return window.frameGeometry() != window.geometry(); }, 2000);
    }

    std::unique_ptr<QWidget> parent;
    std::unique_ptr<QWidget> hiddenParent;  // a main window not shown yet
};

// The layout centres the whole window, frame included, on the parent's
// centre; the client area then lies inside that frame, not a title bar above.
// When the box is placed, its own frame is not known yet on every platform:
// the parent's frame, from the same window manager, stands in for it.
TEST_F(AboutBoxWindowTest, TheFrameIsCentredOnTheParentAndTheClientAreaInsideIt) {
    AboutBoxParams params = AboutParams();
    params.parent = parent.get();
    Open(params);
    WaitForFrame(*box);
    const QRect parentFrame = parent->frameGeometry();
    const QRect parentClient = parent->geometry();
    const QSize frameExtra = parentFrame.size() - parentClient.size();
    const QPoint centre = parentFrame.center();
    BoxRect expected = FirstBoxPlace(false, true, centre.x(), centre.y(),
                                     Layout().clientWidth + frameExtra.width(),
                                     Layout().clientHeight + frameExtra.height());
    const QRect work = box->screen()->availableGeometry();
    expected = KeepInWorkArea(expected, {work.x(), work.y(), work.width(), work.height()});

    const QPoint frameOffset = parentClient.topLeft() - parentFrame.topLeft();
    const QRect client = box->geometry();
    EXPECT_EQ(client.topLeft(), QPoint(expected.x, expected.y) + frameOffset);
    EXPECT_EQ(client.size(), QSize(Layout().clientWidth, Layout().clientHeight));
    // Once the window manager reports the box's own frame, it stands where the
    // layout put it (a busy manager may report it late).
    const QPoint expectedFrame(expected.x, expected.y);
    (void)QTest::qWaitFor([&] { return box->frameGeometry().topLeft() == expectedFrame; }, 5000);
    const QRect frame = box->frameGeometry();
    if (frame != client) {
        EXPECT_EQ(frame.topLeft(), expectedFrame);
    }
}

// The start-up error box: its parent, the main window, is not shown yet, so
// no frame is known when the box is placed. Once the window manager has
// framed it, the frame stands centred on (500, 200) and the client area
// inside it, not a title bar higher.
TEST_F(AboutBoxWindowTest, TheErrorBoxBeforeTheMainWindowIsShownFollowsItsOwnFrame) {
    hiddenParent = std::make_unique<QWidget>();
    AboutBoxParams params = ErrorParams();
    params.parent = hiddenParent.get();
    Open(params);
    WaitForFrame(*box);
    const auto expectedClient = [&] {
        const QRect frame = box->frameGeometry();
        const QRect client = box->geometry();
        BoxRect expected = FirstBoxPlace(true, true, 0, 0, frame.width(), frame.height());
        const QRect work = box->screen()->availableGeometry();
        expected = KeepInWorkArea(expected, {work.x(), work.y(), work.width(), work.height()});
        return QPoint(expected.x, expected.y) + (client.topLeft() - frame.topLeft());
    };
    // The box is placed again right after its frame has come.
    (void)QTest::qWaitFor([&] { return box->geometry().topLeft() == expectedClient(); }, 10000);
    EXPECT_EQ(box->geometry().topLeft(), expectedClient());
    EXPECT_EQ(box->geometry().size(), QSize(Layout().clientWidth, Layout().clientHeight));
}

TEST_F(AboutBoxWindowTest, ItIsADialogWithACloseBoxOnlyAndTheMainWindowsTransient) {
    AboutBoxParams params = AboutParams();
    params.parent = parent.get();
    Open(params);
    const Qt::WindowFlags flags = box->windowFlags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
    EXPECT_TRUE(flags.testFlags(Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowContextHelpButtonHint | Qt::WindowShadeButtonHint));
    ASSERT_NE(box->windowHandle(), nullptr);
    EXPECT_EQ(box->windowHandle()->transientParent(), parent->windowHandle());
    // A fixed size: nothing to maximise.
    EXPECT_EQ(box->minimumSize(), box->maximumSize());
}

}  // namespace
}  // namespace kelvo
