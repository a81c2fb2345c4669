#pragma once

// What the X server says about a top-level window, for the cases in which Qt's
// own record can lag behind: a window manager may refuse, delay or override a
// geometry request (for example while the user drags a frame edge), and Qt
// keeps the geometry it asked for until the server reports a change.
//
// Rules for callers:
// - Every function answers "unknown" (an empty optional, or true for
//   WindowManagerRunning) on other platforms (offscreen, Wayland), so callers
//   fall back to Qt's record there.
// - Geometries are the window's client area in screen coordinates, the frame
//   of the window manager excluded, like QWidget::geometry(). They are in
//   Qt's logical pixels: the server counts device pixels, and on a scaled
//   desktop (a scale factor, Xft.dpi) every value crossing to or from the
//   server is converted with the window's device pixel ratio.
// - Window thread only.

#include <QMargins>
#include <QRect>
#include <optional>

class QWidget;

namespace kelvo {

// How Qt places logical pixels on the server's device pixels: a point keeps
// its distance from the screen's origin multiplied by the ratio, so the
// origin itself is the same in both.
struct DeviceScale {
    QPoint screenOrigin;
    double ratio = 1.0;

    // Rounding makes a logical value and its device value disagree by up to one
    // device pixel at fractional ratios (1.25, 1.5); whole ratios map exactly.
    int ToleranceInDevicePixels() const;
    QRect ToDevice(const QRect& logical) const;
    QRect ToLogical(const QRect& device) const;
    QMargins ToLogical(const QMargins& device) const;
};

// `record` (Qt's own geometry of the window) when it and `device` (the
// server's) differ by no more than rounding does, else `device` in logical
// pixels. Qt's record is exact where rounding cannot tell the two apart.
QRect LogicalGeometry(const QRect& device, const QRect& record, const DeviceScale& scale);

// The scale of the screen `window` is on.
DeviceScale DeviceScaleOf(const QWidget& window);

// The client area of `window` as the server has it now.
std::optional<QRect> NativeWindowGeometry(const QWidget& window);

// The frame the window manager puts around `window` (title bar included), as
// the manager announces it in the desktop standard's frame-extents property.
std::optional<QMargins> NativeFrameMargins(const QWidget& window);

// Asks for `geometry` straight from the server, also when Qt believes the window
// has it already. The position is sent only when it differs from the server's
// by more than rounding, so that a change of size alone never moves the
// window. Does nothing where the server cannot be reached.
void RequestNativeWindowGeometry(const QWidget& window, const QRect& geometry);

// Whether a window manager runs on the display, as the desktop standard tells
// it (a live supporting-window check on the root window).
bool WindowManagerRunning();

}  // namespace kelvo
