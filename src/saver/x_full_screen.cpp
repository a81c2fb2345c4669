/*
 * Toggles full screen for the own window in one of two ways. When a window manager shows itself
 * through _NET_SUPPORTING_WM_CHECK on the root, Toggle asks it with a _NET_WM_STATE client message
 * and keeps no state of its own. Otherwise Toggle saves the window's geometry and stretches the
 * window over the whole screen, and the next call puts it back. m_full tracks which way the next
 * call goes.
 */
#include "saver/x_full_screen.h"

#include "saver/x_window.h"

namespace kelvo {

FullScreen::FullScreen(xcb_connection_t* connection, xcb_screen_t* screen, xcb_window_t window)
    : m_connection(connection), m_screen(screen), m_window(window) {
    // The atoms are looked up once, and a failed lookup leaves XCB_ATOM_NONE.
    m_wmState = Atom(connection, "_NET_WM_STATE");
    m_fullScreen = Atom(connection, "_NET_WM_STATE_FULLSCREEN");
    m_wmCheck = Atom(connection, "_NET_SUPPORTING_WM_CHECK");
}

void FullScreen::Toggle() {
    if (WindowManagerRuns()) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = m_window;
        message.type = m_wmState;
        message.data.data32[0] = 2;  // toggle
        message.data.data32[1] = m_fullScreen;
        message.data.data32[3] = 1;  // from an application
        // A message meant for the window manager goes to the root with the substructure masks, so
        // that the manager intercepts it.
        xcb_send_event(m_connection, 0, m_screen->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        return;
    }
    if (!m_full) {
        const ReplyPtr<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, m_window), nullptr));
        // If the geometry cannot be read, nothing moves and m_full stays as it was, so the next
        // press tries again.
        if (!geometry) return;
        m_saved = {geometry->x, geometry->y, geometry->width, geometry->height};
        Place(0, 0, m_screen->width_in_pixels, m_screen->height_in_pixels);
    } else {
        // The saved position and size come from the last switch to full screen.
        Place(m_saved[0], m_saved[1], m_saved[2], m_saved[3]);
    }
    m_full = !m_full;
}

bool FullScreen::WindowManagerRuns() const {
    const ReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, m_screen->root, m_wmCheck, XCB_ATOM_WINDOW, 0, 1),
        nullptr));
    // A value of at least 4 bytes holds one window id, which is taken to mean a window manager is
    // running.
    return reply && xcb_get_property_value_length(reply.get()) >= 4;
}

void FullScreen::Place(int x, int y, int width, int height) {
    const std::uint32_t values[] = {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
                                    static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
    xcb_configure_window(m_connection, m_window,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         values);
}

}  // namespace kelvo
