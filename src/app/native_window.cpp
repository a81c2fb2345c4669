/*
 * Reads and sets a top-level window's client geometry on the X server over xcb, reads the frame
 * extents the window manager announces, and checks whether a manager is running. Each public
 * function first gets the connection from Qt's X11 native interface. It gives its "unknown" answer
 * when there is no connection or when the widget has no native window yet. Every xcb reply is
 * wrapped in ReplyPtr, so early returns free it. DeviceScale carries values between Qt's logical
 * pixels and the server's device pixels around the screen's origin. LogicalGeometry keeps Qt's own
 * record when the two differ by rounding only.
 */
#include "app/native_window.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace kelvo {

namespace {

// xcb spells "no window" and "no atom" as enumerators of unrelated types.
constexpr xcb_window_t kNoWindow = 0;
constexpr xcb_atom_t kNoAtom = 0;

// Null when there is no application or the platform is not X11 (offscreen, Wayland); every caller
// turns that into its "unknown" answer.
xcb_connection_t* Connection() {
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                   : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
}

// xcb replies are malloc'ed and freed with free().
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

// A null reply, as a failed request gives, becomes an empty pointer that tests false, so callers
// need only one check.
template <typename Reply>
ReplyPtr<Reply> Owned(Reply* reply) {
    return ReplyPtr<Reply>(reply, &std::free);
}

// Uses the first screen in the setup's root list; no window when the iterator yields none.
xcb_window_t RootWindow(xcb_connection_t* connection) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    return screen != nullptr ? screen->root : kNoWindow;
}

// only_if_exists is 1, so a name the server has never interned gives kNoAtom instead of creating
// an atom; a failed request gives kNoAtom as well.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    auto reply = Owned(xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : kNoAtom;
}

// The window named by a WINDOW property of `window`, or none.
xcb_window_t WindowProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property) {
    auto reply = Owned(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_WINDOW, 0, 1),
        nullptr));
    // One 32-bit item is asked for; a missing property, another type or fewer than 4 value bytes
    // all count as no window.
    if (!reply || reply->type != XCB_ATOM_WINDOW || xcb_get_property_value_length(reply.get()) < 4)
        return kNoWindow;
    xcb_window_t value = kNoWindow;
    std::memcpy(&value, xcb_get_property_value(reply.get()), sizeof value);
    return value;
}

// Whether `device` and `expected` differ by at most `tolerance` on every edge.
bool WithinTolerance(const QRect& device, const QRect& expected, int tolerance) {
    return std::abs(device.left() - expected.left()) <= tolerance &&
           std::abs(device.top() - expected.top()) <= tolerance &&
           std::abs(device.width() - expected.width()) <= tolerance &&
           std::abs(device.height() - expected.height()) <= tolerance;
}

// lround rounds halves away from zero: at ratio 1.25 a side of 222 gives 277.5, which becomes 278.
int Rounded(double value) { return static_cast<int>(std::lround(value)); }

}  // namespace

// Compares the ratio with its own floor, so 1.0 and 2.0 give 0 and 1.25 or 1.5 give 1.
int DeviceScale::ToleranceInDevicePixels() const { return ratio == std::floor(ratio) ? 0 : 1; }

// Only the offset from the screen's origin is scaled. For origin (1920, 0), ratio 2 and logical
// (1930, 20, 264, 222), the offset (10, 20) becomes (20, 40), giving (1940, 40, 528, 444).
QRect DeviceScale::ToDevice(const QRect& logical) const {
    const QPoint offset = logical.topLeft() - screenOrigin;
    return QRect(screenOrigin.x() + Rounded(offset.x() * ratio),
                 screenOrigin.y() + Rounded(offset.y() * ratio), Rounded(logical.width() * ratio),
                 Rounded(logical.height() * ratio));
}

// Each value is rounded on its own, so a round trip can be off by one at fractional ratios. At
// 1.5, the device rect (150, 60, 396, 333) gives back (100, 40, 264, 222).
QRect DeviceScale::ToLogical(const QRect& device) const {
    const QPoint offset = device.topLeft() - screenOrigin;
    return QRect(screenOrigin.x() + Rounded(offset.x() / ratio),
                 screenOrigin.y() + Rounded(offset.y() / ratio), Rounded(device.width() / ratio),
                 Rounded(device.height() / ratio));
}

QMargins DeviceScale::ToLogical(const QMargins& device) const {
    // A frame is rounded up: whatever must make room for it then does.
    const auto up = [this](int side) { return static_cast<int>(std::ceil(side / ratio)); };
    return QMargins(up(device.left()), up(device.top()), up(device.right()), up(device.bottom()));
}

// At 1.5 the record (100, 40, 264, 222) maps to (150, 60, 396, 333). A server height of 332 is
// within the tolerance of 1, so the record is returned. A drag to 456 x 393 is not, and converts
// to (100, 40, 304, 262).
QRect LogicalGeometry(const QRect& device, const QRect& record, const DeviceScale& scale) {
    if (WithinTolerance(device, scale.ToDevice(record), scale.ToleranceInDevicePixels()))
        return record;
    return scale.ToLogical(device);
}

// The screen origin stays (0, 0) when the widget has no screen.
DeviceScale DeviceScaleOf(const QWidget& window) {
    DeviceScale scale;
    scale.ratio = window.devicePixelRatioF();
    if (const QScreen* screen = window.screen()) scale.screenOrigin = screen->geometry().topLeft();
    return scale;
}

std::optional<QRect> NativeWindowGeometry(const QWidget& window) {
    xcb_connection_t* connection = Connection();
    // winId() would create a native window for a widget that has none, so uncreated widgets are
    // answered "unknown" first.
    if (connection == nullptr || !window.testAttribute(Qt::WA_WState_Created)) return std::nullopt;
    const auto id = static_cast<xcb_window_t>(window.winId());
    // get_geometry's x and y are relative to the parent, so only its size and root are used here.
    auto geometry =
        Owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr));
    if (!geometry) return std::nullopt;
    // The window is a child of the manager's frame: its origin is translated to the root.
    auto origin = Owned(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, id, geometry->root, 0, 0), nullptr));
    if (!origin) return std::nullopt;
    const QRect device(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    // Qt's record is passed in so that a difference made only by rounding does not replace exact
    // logical values.
    return LogicalGeometry(device, window.geometry(), DeviceScaleOf(window));
}

std::optional<QMargins> NativeFrameMargins(const QWidget& window) {
    xcb_connection_t* connection = Connection();
    if (connection == nullptr || !window.testAttribute(Qt::WA_WState_Created)) return std::nullopt;
    const xcb_atom_t extents = Atom(connection, "_NET_FRAME_EXTENTS");
    // Without the interned atom no manager can have set the property.
    if (extents == kNoAtom) return std::nullopt;
    auto reply = Owned(xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, static_cast<xcb_window_t>(window.winId()), extents,
                         XCB_ATOM_CARDINAL, 0, 4),
        nullptr));
    // The property must be 32-bit CARDINALs with at least four items (16 bytes); anything else is
    // "unknown".
    if (!reply || reply->type != XCB_ATOM_CARDINAL || reply->format != 32 ||
        xcb_get_property_value_length(reply.get()) < 16)
        return std::nullopt;
    // QMargins takes left, top, right, bottom, hence the index order 0, 2, 1, 3 below.
    std::uint32_t sides[4] = {};  // left, right, top, bottom
    std::memcpy(sides, xcb_get_property_value(reply.get()), sizeof sides);
    return DeviceScaleOf(window).ToLogical(
        QMargins(static_cast<int>(sides[0]), static_cast<int>(sides[2]),
                 static_cast<int>(sides[1]), static_cast<int>(sides[3])));
}

void RequestNativeWindowGeometry(const QWidget& window, const QRect& geometry) {
    xcb_connection_t* connection = Connection();
    if (connection == nullptr || !window.testAttribute(Qt::WA_WState_Created)) return;
    const DeviceScale scale = DeviceScaleOf(window);
    const QRect device = scale.ToDevice(geometry);
    // A position that only rounding tells from the server's would move the
    // window by a pixel at every correction: the size goes alone then.
    const std::optional<QRect> now = NativeWindowGeometry(window);
    // With no server geometry, moved stays true and the position is always sent.
    const QRect nowDevice = now ? scale.ToDevice(*now) : QRect();
    const int tolerance = scale.ToleranceInDevicePixels();
    // At ratio 1.5, a logical left of 100 is 150 device pixels. A server left of 151 is within the
    // tolerance of 1, so only width and height are configured.
    const bool moved = !now || std::abs(nowDevice.left() - device.left()) > tolerance ||
                       std::abs(nowDevice.top() - device.top()) > tolerance;
    // Qt asks for static gravity, so the position is the client area's own.
    std::uint32_t values[4] = {};
    std::uint16_t mask = XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT;
    std::size_t count = 0;
    if (moved) {
        mask |= XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y;
        values[count++] = static_cast<std::uint32_t>(device.x());
        values[count++] = static_cast<std::uint32_t>(device.y());
    }
    values[count++] = static_cast<std::uint32_t>(device.width());
    values[count++] = static_cast<std::uint32_t>(device.height());
    xcb_configure_window(connection, static_cast<xcb_window_t>(window.winId()), mask, values);
    // No reply is awaited, so the flush makes the request reach the server now rather than with
    // some later request.
    xcb_flush(connection);
}

bool WindowManagerRunning() {
    xcb_connection_t* connection = Connection();
    // Without X11 the answer is "unknown", which the header spells as true.
    if (connection == nullptr) return true;
    const xcb_atom_t check = Atom(connection, "_NET_SUPPORTING_WM_CHECK");
    if (check == kNoAtom) return false;
    // The manager's own window names itself; a stale property from a manager
    // that has gone does not.
    const xcb_window_t supporting = WindowProperty(connection, RootWindow(connection), check);
    // The root names the supporting window, and that window must name itself with the same
    // property.
    return supporting != kNoWindow &&
           WindowProperty(connection, supporting, check) == supporting;
}

}  // namespace kelvo
