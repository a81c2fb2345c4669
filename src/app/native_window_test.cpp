#include "app/native_window.h"

#include <gtest/gtest.h>

namespace kelvo {
namespace {

struct ConversionCase {
    double ratio;
    QPoint screenOrigin;
    QRect logical;
    QRect device;
};

// Qt's own placement: the distance from the screen's origin is scaled, the
// origin is not; sizes are scaled and rounded.
const ConversionCase kConversions[] = {
    {1.0, {0, 0}, {124, 39, 264, 222}, {124, 39, 264, 222}},
    {2.0, {0, 0}, {124, 39, 264, 222}, {248, 78, 528, 444}},
    {1.5, {0, 0}, {100, 40, 264, 222}, {150, 60, 396, 333}},
    {1.25, {0, 0}, {100, 40, 264, 222}, {125, 50, 330, 278}},
    // A second screen to the right of a first of 1920 device pixels.
    {2.0, {1920, 0}, {1930, 20, 264, 222}, {1940, 40, 528, 444}},
};

TEST(DeviceScaleTest, ConvertsLogicalGeometryToTheServersDevicePixels) {
    for (const ConversionCase& c : kConversions) {
        const DeviceScale scale{c.screenOrigin, c.ratio};
        EXPECT_EQ(scale.ToDevice(c.logical), c.device) << "ratio " << c.ratio;
    }
}

TEST(DeviceScaleTest, ConvertsTheServersGeometryBackToLogicalPixels) {
    for (const ConversionCase& c : kConversions) {
        const DeviceScale scale{c.screenOrigin, c.ratio};
        const QRect back = scale.ToLogical(c.device);
        // Rounding may move an edge by a logical pixel at fractional ratios.
        const int slack = scale.ToleranceInDevicePixels();
        EXPECT_LE(std::abs(back.x() - c.logical.x()), slack) << "ratio " << c.ratio;
        EXPECT_LE(std::abs(back.y() - c.logical.y()), slack) << "ratio " << c.ratio;
        EXPECT_LE(std::abs(back.width() - c.logical.width()), slack) << "ratio " << c.ratio;
        EXPECT_LE(std::abs(back.height() - c.logical.height()), slack) << "ratio " << c.ratio;
    }
}

TEST(DeviceScaleTest, FrameMarginsRoundUpSoThatTheFrameAlwaysFits) {
    const DeviceScale scale{{0, 0}, 2.0};
    EXPECT_EQ(scale.ToLogical(QMargins(1, 20, 1, 5)), QMargins(1, 10, 1, 3));
    const DeviceScale unscaled{{0, 0}, 1.0};
    EXPECT_EQ(unscaled.ToLogical(QMargins(1, 20, 1, 5)), QMargins(1, 20, 1, 5));
}

TEST(LogicalGeometryTest, KeepsQtsRecordWhereOnlyRoundingTellsTheTwoApart) {
    const QRect record(100, 40, 264, 222);
    const DeviceScale fractional{{0, 0}, 1.5};
    // A manager that keeps even sizes gives 332 device pixels for 333.
    EXPECT_EQ(LogicalGeometry(QRect(150, 60, 396, 332), record, fractional), record);
    // A real drag is a change.
    EXPECT_EQ(LogicalGeometry(QRect(150, 60, 456, 393), record, fractional),
              QRect(100, 40, 304, 262));
    // At a whole ratio the server's geometry is exact: no slack.
    const DeviceScale whole{{0, 0}, 2.0};
    EXPECT_EQ(LogicalGeometry(QRect(200, 80, 528, 444), record, whole), QRect(100, 40, 264, 222));
    EXPECT_EQ(LogicalGeometry(QRect(200, 80, 530, 444), record, whole), QRect(100, 40, 265, 222));
}

}  // namespace
}  // namespace kelvo
