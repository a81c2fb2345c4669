#include "version/about_layout.h"

#include <algorithm>

namespace kelvo {

namespace {

constexpr int kMargin = 10;
constexpr int kMinimumLineWidth = 200;
constexpr int kIconSide = 32;
constexpr int kIconColumn = 52;  // where the lines start beside an icon
constexpr int kPictureWidth = 84;
constexpr int kPictureHeight = 68;
constexpr int kOkWidth = 64;
constexpr int kOkHeight = 48;

}  // namespace

AboutLayout ComputeAboutLayout(const AboutMeasures& measures) {
    AboutLayout layout;
    const int z = measures.zeroWidth;
    const int arrowWidth = measures.arrowWidth + 2 * z;
    const int showWidth = measures.showWidth + arrowWidth;
    const int f = measures.zeroHeight + measures.zeroHeight / 2;
    layout.lineHeight = f;

    int lines = 0;
    int widest = kMinimumLineWidth;
    const auto count = [&](bool shown, int width) {
        if (!shown) return;
        ++lines;
        widest = std::max(widest, width);
    };
    count(measures.companyShown, measures.companyWidth);
    count(measures.productShown, measures.productWidth);
    count(measures.showShown, showWidth);

    const int half = (f * lines) / 2;
    const int m = std::max(half + 2, 32) + 10;

    int x0 = kMargin;
    // Beside an icon the lines move right, and a message needs that much less
    // width of its own to widen them.
    int messageReach = measures.messageWidth;
    if (measures.hasIcon) {
        layout.icon = {kMargin, m - 16, kIconSide, kIconSide};
        x0 = kIconColumn;
        messageReach -= kIconColumn - kMargin;
    }
    if (measures.hasMessage && messageReach - 99 > widest) widest = messageReach - 99;
    const int w = widest + 2 * z;

    const int o = x0 + w + 5;
    layout.picture = {o, m - 32, kPictureWidth, kPictureHeight};
    layout.hit = {o + 4, m - 28, 64, 48};
    layout.drag = {o + 4, m - 28, 68, 52};
    layout.okButton = {o + 10, m - 22, kOkWidth, kOkHeight};

    int y = m - 1 - half;
    if (measures.productShown) {
        layout.productLine = {x0, y, w, f};
        y += f + 1;
    }
    if (measures.showShown) {
        layout.showLine = {x0, y, w - arrowWidth, f};
        layout.arrow = {x0 + w - arrowWidth, y, arrowWidth, f};
        y += f + 1;
    }
    if (measures.companyShown) {
        layout.companyLine = {x0, y, w, f};
        y += f + 1;
    }

    layout.clientWidth = x0 + w + 92;
    layout.clientHeight = std::max(m + 33, y) + 10;
    if (measures.hasMessage) {
        // The message keeps its full measured width: it starts at the left
        // margin, under the icon, and the box is wide enough for it. The
        // icon's 42 pixels less would cut off the end of its widest line.
        layout.message = {kMargin, layout.clientHeight, measures.messageWidth,
                          measures.messageHeight};
        layout.clientHeight += measures.messageHeight + 10;
    }
    return layout;
}

BoxRect FirstBoxPlace(bool centreOnPoint, bool hasParent, int parentCentreX, int parentCentreY,
                      int width, int height) {
    constexpr int kBit30 = 0x40000000;
    int centreX = parentCentreX;
    int centreY = parentCentreY;
    if (centreOnPoint || !hasParent || (centreX & kBit30) != 0 || (centreY & kBit30) != 0) {
        centreX = ABOUT_FALLBACK_CENTRE_X;
        centreY = ABOUT_FALLBACK_CENTRE_Y;
    }
    return {centreX - width / 2, centreY - height / 2, width, height};
}

BoxRect KeepInWorkArea(BoxRect window, const BoxRect& workArea) {
    if (window.x < workArea.x) window.x = workArea.x;
    if (window.Right() > workArea.Right()) window.x = workArea.Right() - window.width;
    if (window.y < workArea.y) window.y = workArea.y;
    if (window.Bottom() > workArea.Bottom()) window.y = workArea.Bottom() - window.height;
    return window;
}

}  // namespace kelvo
