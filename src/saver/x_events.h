#pragma once

// The window's events and the 25 ms tick: exposure and size changes redraw
// or resize the picture; the window's end, its close button, Escape or q end
// the program; F11 and a double click toggle full screen (own window only);
// the tick plays the tour and sends the rows that changed.

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "saver/double_click.h"
#include "saver/saver_engine.h"
#include "saver/tour_player.h"
#include "saver/x_full_screen.h"
#include "saver/x_picture.h"

namespace kelvo {

enum class LoopEnd { Running, Ended, ConnectionLost };

class WindowEvents {
public:
    WindowEvents(xcb_connection_t* connection, xcb_screen_t* screen, PictureSender& sender,
                 SaverEngine& engine, TourPlayer& player);

    // Handles every event that has arrived.
    LoopEnd HandleEvents();
    // The 25 ms tick: the clock, the tour, the new rows.
    LoopEnd Tick(std::uint32_t nowMs);

private:
    LoopEnd Handle(const xcb_generic_event_t& event);
    // The whole window again: black borders and every row of the picture.
    void Redraw();

    xcb_connection_t* m_connection;
    PictureSender& m_sender;
    SaverEngine& m_engine;
    TourPlayer& m_player;
    std::optional<FullScreen> m_fullScreen;
    xcb_atom_t m_deleteWindow = XCB_ATOM_NONE;
    std::vector<xcb_keycode_t> m_closeKeys;
    std::vector<xcb_keycode_t> m_fullScreenKeys;
    DoubleClick m_doubleClick;
};

}  // namespace kelvo
