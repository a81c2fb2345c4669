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
//   of the window manager excluded, like QWidget::geometry().
// - Window thread only.

#include <QMargins>
#include <QRect>
#include <optional>

class QWidget;

namespace kelvo {

// The client area of `window` as the server has it now.
std::optional<QRect> NativeWindowGeometry(const QWidget& window);

// The frame the window manager puts around `window` (title bar included), as
// the manager announces it in the desktop standard's frame-extents property.
std::optional<QMargins> NativeFrameMargins(const QWidget& window);

// Asks for `geometry` straight from the server, also when Qt believes the window
// has it already. Does nothing where the server cannot be reached.
void RequestNativeWindowGeometry(const QWidget& window, const QRect& geometry);

// Whether a window manager runs on the display, as the desktop standard tells
// it (a live supporting-window check on the root window).
bool WindowManagerRunning();

}  // namespace kelvo
