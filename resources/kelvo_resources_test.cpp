// Tests of the embedded images and texts: every listed image loads with its size and palette,
// the clock faces carry their colours, the About text is exact, unknown ids give nothing.
#include "kelvo_resources.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QSet>
#include <QStringList>
#include <functional>
#include <vector>

namespace kelvo {
namespace {

// One image to check: a label for failure messages, the function that turns the id into a resource
// path, and the side in pixels the square image must have.
struct ImageCase {
    const char* name;
    // A std::function lets the error icon, whose path takes no id, sit in the same table through a
    // lambda that ignores its argument.
    std::function<QString(int)> path;
    int id;
    int side;
};

std::vector<ImageCase> AllImages() {
    std::vector<ImageCase> cases;
    // The ids left out of this list have no 32 x 32 icon; the folder test below holds the list to
    // exactly these files.
    for (int id : {128, 129, 130, 131, 133, 134, 137, 138, 142, 143, 145, 146, 147, 148, 149}) {
        cases.push_back({"icon", IconResource, id, 32});
    }
    cases.push_back({"small icon", SmallIconResource, 128, 16});
    // The id 0 only labels this case in the trace output.
    cases.push_back({"error icon", [](int) { return ErrorIconResource(); }, 0, 32});
    cases.push_back({"bitmap", BitmapResource, 139, 16});
    cases.push_back({"bitmap", BitmapResource, 140, 16});
    return cases;
}

// The distinct colours of an image; every fully transparent pixel counts as one colour.
QSet<QRgb> DistinctColours(const QImage& image) {
    // Converting first makes pixel() give plain ARGB values whatever format the file decoded to,
    // so counts from indexed and true-colour files compare alike.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QSet<QRgb> colours;
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb pixel = argb.pixel(x, y);
            // Folding every alpha-0 pixel to 0 stops invisible colour values from inflating the
            // count; transparent white and transparent black give one entry.
            colours.insert(qAlpha(pixel) == 0 ? 0u : pixel);
        }
    }
    return colours;
}

TEST(KelvoResources, EveryImageLoadsWithItsSizeAndAtMostSixteenColours) {
    for (const ImageCase& image : AllImages()) {
        SCOPED_TRACE(std::string(image.name) + " " + std::to_string(image.id));
        const QImage loaded(image.path(image.id));
        // ASSERT returns from the whole test, so a null image ends the loop and leaves later cases
        // unchecked.
        ASSERT_FALSE(loaded.isNull());
        EXPECT_EQ(loaded.size(), QSize(image.side, image.side));
        const qsizetype colours = DistinctColours(loaded).size();
        EXPECT_LE(colours, 16);
        // Three is the floor because a drawing needs at least a background and two inks; one or
        // two colours would pass the upper bound.
        EXPECT_GE(colours, 3);  // a drawing, not an empty or flat square
    }
}

TEST(KelvoResources, NoTwoImagesAreTheSame) {
    const std::vector<ImageCase> cases = AllImages();
    std::vector<QImage> images;
    for (const ImageCase& image : cases) {
        images.push_back(QImage(image.path(image.id)).convertToFormat(QImage::Format_ARGB32));
    }
    // Each pair is compared once: 19 cases give 19 * 18 / 2 = 171 comparisons, and the ARGB32
    // conversion makes equality a matter of pixels, not of stored format.
    for (size_t first = 0; first < images.size(); ++first) {
        for (size_t second = first + 1; second < images.size(); ++second) {
            EXPECT_NE(images[first], images[second])
                << cases[first].name << " " << cases[first].id << " and " << cases[second].name
                << " " << cases[second].id;
        }
    }
}

TEST(KelvoResources, ResourceFolderHoldsExactlyTheListedFiles) {
    // QDir reads the resource tree directly, without any path function that would register it, so
    // registration is called by hand.
    InitKelvoResources();
    // The string and the photograph are not in AllImages but must be in the folder too; sorting
    // both lists makes the check independent of directory order.
    QStringList expected = {"string-101.txt", "icon-128-16.png", "icon-error.png",
                            "bitmap-139.png", "bitmap-140.png", "photograph.png"};
    for (int id : {128, 129, 130, 131, 133, 134, 137, 138, 142, 143, 145, 146, 147, 148, 149}) {
        expected.append(QStringLiteral("icon-%1.png").arg(id));
    }
    expected.sort();
    QStringList found = QDir(QStringLiteral(":/kelvo")).entryList(QDir::Files);
    found.sort();
    EXPECT_EQ(found, expected);
}

TEST(KelvoResources, PhotographIsAnOpaque64By48Picture) {
    const QImage photograph(PhotographResource());
    ASSERT_EQ(photograph.size(), QSize(64, 48));
    // The decoded format has no alpha channel at all, not merely opaque pixels.
    EXPECT_FALSE(photograph.hasAlphaChannel());
    // Not a flat field: the set and its escape colours.
    QSet<QRgb> colours;
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) colours.insert(photograph.pixel(x, y));
    }
    EXPECT_GT(colours.size(), 8);
}

// Mean colour of the opaque pixels that are clearly not the white dial: the clock's ink.
QColor InkColour(const QImage& image) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    long red = 0, green = 0, blue = 0, count = 0;
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb pixel = argb.pixel(x, y);
            // A channel sum under 600 excludes near-white dial pixels: (255, 255, 255) sums to 765
            // and is skipped, (200, 200, 199) sums to 599 and counts.
            if (qAlpha(pixel) == 255 && qRed(pixel) + qGreen(pixel) + qBlue(pixel) < 600) {
                red += qRed(pixel);
                green += qGreen(pixel);
                blue += qBlue(pixel);
                ++count;
            }
        }
    }
    // With no ink pixels the result is an invalid QColor, which the callers' ASSERT_TRUE(isValid)
    // reports.
    if (count == 0) {
        return QColor();
    }
    // Integer division truncates each mean, for example 1001 / 4 gives 250.
    return QColor(int(red / count), int(green / count), int(blue / count));
}

TEST(KelvoResources, NormalClockIsDrawnInBlackAndSlowClockInRed) {
    const QColor normal = InkColour(QImage(BitmapResource(139)));
    ASSERT_TRUE(normal.isValid());
    EXPECT_LT(normal.red(), 90);
    EXPECT_LT(normal.green(), 90);
    EXPECT_LT(normal.blue(), 90);

    const QColor slow = InkColour(QImage(BitmapResource(140)));
    ASSERT_TRUE(slow.isValid());
    EXPECT_GT(slow.red(), 160);
    EXPECT_LT(slow.green(), 90);
    EXPECT_LT(slow.blue(), 90);
}

// The error box's icon is a white cross on a red disc: red at the rim, white in the middle,
// transparent in the corners.
TEST(KelvoResources, ErrorIconIsAWhiteCrossOnARedDisc) {
    const QImage icon = QImage(ErrorIconResource()).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(icon.size(), QSize(32, 32));
    // Both corners lie outside the disc, so they must be fully transparent.
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(icon.pixel(31, 31)), 0);
    const QColor middle(icon.pixel(16, 16));
    EXPECT_GT(middle.red(), 230);
    EXPECT_GT(middle.green(), 230);
    EXPECT_GT(middle.blue(), 230);
    // Four pixels below the top edge in the middle column lies inside the disc but outside the
    // cross, so it must be opaque red.
    const QColor rim(icon.pixel(16, 4));
    EXPECT_EQ(qAlpha(icon.pixel(16, 4)), 255);
    EXPECT_GT(rim.red(), 150);
    EXPECT_LT(rim.green(), 100);
    EXPECT_LT(rim.blue(), 100);
}

TEST(KelvoResources, AboutItemTextIsExact) {
    EXPECT_EQ(StringResource(101), QStringLiteral("&About Kelvo..."));
}

TEST(KelvoResources, UnknownIdsGiveNothing) {
    // 128 is an icon id, not a string id: each function has its own id space.
    for (int id : {0, -1, 100, 102, 128}) {
        EXPECT_TRUE(StringResource(id).isEmpty()) << id;
    }
    // 139 is a bitmap, so the icon path for it must load nothing.
    for (int id : {0, -5, 127, 132, 135, 139, 150}) {
        EXPECT_TRUE(QImage(IconResource(id)).isNull()) << id;
    }
    for (int id : {129, 139}) {
        EXPECT_TRUE(QImage(SmallIconResource(id)).isNull()) << id;
    }
    // 128 names an icon, so the bitmap path for it is empty.
    for (int id : {128, 138, 141}) {
        EXPECT_TRUE(QImage(BitmapResource(id)).isNull()) << id;
    }
}

TEST(KelvoResources, PathsFollowTheNamingScheme) {
    EXPECT_EQ(IconResource(133), QStringLiteral(":/kelvo/icon-133.png"));
    EXPECT_EQ(SmallIconResource(128), QStringLiteral(":/kelvo/icon-128-16.png"));
    EXPECT_EQ(BitmapResource(140), QStringLiteral(":/kelvo/bitmap-140.png"));
}

TEST(KelvoResources, ApplicationIconHasBothSizes) {
    InitKelvoResources();  // registering again changes nothing
    const QIcon icon = ApplicationIcon();
    ASSERT_FALSE(icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(32, 32)));
    EXPECT_TRUE(sizes.contains(QSize(16, 16)));
    // Each size is drawn from its own image, not scaled from the other one.
    for (const char* path : {":/kelvo/icon-128.png", ":/kelvo/icon-128-16.png"}) {
        // Both sides are converted to premultiplied ARGB so the comparison is by pixel;
        // pixmap(size) returns the image added at that exact size.
        const QImage expected =
            QImage(QString::fromLatin1(path)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(icon.pixmap(expected.size())
                      .toImage()
                      .convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  expected)
            << path;
    }
}

}  // namespace
}  // namespace kelvo

int main(int argc, char** argv) {
    // Test discovery runs this binary at build time without the test's environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // The offscreen platform lets the gui application start with no display; a platform set in
        // the environment is left as it is.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The application must exist before any test runs, since QIcon pixmaps and the header's
    // threading rule need it.
    QGuiApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
