#pragma once

// Full screen for the program's own window: asked of the window manager when
// one runs; without one the window itself is moved over the screen and back.

#include <xcb/xcb.h>

#include <array>

namespace kelvo {

class FullScreen {
public:
    FullScreen(xcb_connection_t* connection, xcb_screen_t* screen, xcb_window_t window);
    void Toggle();

private:
    bool WindowManagerRuns() const;
    void Place(int x, int y, int width, int height);

    xcb_connection_t* m_connection;
    xcb_screen_t* m_screen;
    xcb_window_t m_window;
    xcb_atom_t m_wmState = XCB_ATOM_NONE;
    xcb_atom_t m_fullScreen = XCB_ATOM_NONE;
    xcb_atom_t m_wmCheck = XCB_ATOM_NONE;
    bool m_full = false;
    std::array<int, 4> m_saved = {0, 0, 0, 0};
};

}  // namespace kelvo
