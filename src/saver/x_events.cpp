/*
 * Runs the window side of the main loop. HandleEvents drains every queued X event through Handle,
 * and Tick advances the tour player, then sends the picture rows the engine changed. Both return a
 * LoopEnd, and the caller stops on Ended or ConnectionLost. Handle ends the loop when the window
 * is destroyed, is reported gone by an error, is closed through WM_DELETE_WINDOW, or a close key
 * is pressed. Close keys, the delete atom and full screen are set up only for the program's own
 * window.
 */
#include "saver/x_events.h"

#include <algorithm>
#include <memory>

#include "saver/x_window.h"

namespace kelvo {

namespace {

// Keysyms of the keys the own window answers.
constexpr xcb_keysym_t kKeyEscape = 0xff1b;
constexpr xcb_keysym_t kKeyQ = 0x0071;
constexpr xcb_keysym_t kKeyF11 = 0xffc8;

}  // namespace

WindowEvents::WindowEvents(xcb_connection_t* connection, xcb_screen_t* screen, PictureSender& sender,
                           SaverEngine& engine, TourPlayer& player)
    : m_connection(connection), m_sender(sender), m_engine(engine), m_player(player) {
    const Target& target = sender.Window();
    if (target.own) {
        // For an adopted window the key lists stay empty and m_fullScreen stays unset, so keys and
        // double clicks change nothing there.
        m_fullScreen.emplace(connection, screen, target.window);
        m_deleteWindow = Atom(connection, "WM_DELETE_WINDOW");
        // Escape and q may each sit on several keycodes, so all of them are gathered into one
        // list.
        m_closeKeys = KeycodesOf(connection, kKeyEscape);
        for (const xcb_keycode_t code : KeycodesOf(connection, kKeyQ)) m_closeKeys.push_back(code);
        m_fullScreenKeys = KeycodesOf(connection, kKeyF11);
    }
}

LoopEnd WindowEvents::HandleEvents() {
    // Polling never blocks, so the loop keeps its tick. The unique_ptr releases each event through
    // FreeDeleter on every path out, including the early return.
    while (xcb_generic_event_t* raw = xcb_poll_for_event(m_connection)) {
        const std::unique_ptr<xcb_generic_event_t, FreeDeleter> event(raw);
        if (Handle(*event) == LoopEnd::Ended) return LoopEnd::Ended;
    }
    // A broken connection makes the poll return null, so the connection is checked once the queue
    // runs dry.
    return xcb_connection_has_error(m_connection) != 0 ? LoopEnd::ConnectionLost : LoopEnd::Running;
}

LoopEnd WindowEvents::Tick(std::uint32_t nowMs) {
    m_player.Tick(nowMs);
    // The connection is flushed only when rows went out.
    if (m_sender.ShowChanges(m_engine.Picture())) xcb_flush(m_connection);
    return xcb_connection_has_error(m_connection) != 0 ? LoopEnd::ConnectionLost : LoopEnd::Running;
}

LoopEnd WindowEvents::Handle(const xcb_generic_event_t& event) {
    const xcb_window_t window = m_sender.Window().window;
    // The top bit marks events sent by another client with SendEvent, so it is masked off to treat
    // those events like the server's own.
    switch (event.response_type & 0x7F) {
        case 0: {
            // An error: one about the window means it is gone.
            const auto& error = reinterpret_cast<const xcb_generic_error_t&>(event);
            // Response type 0 is an error. A BadWindow or BadDrawable naming this window means the
            // window no longer exists.
            if ((error.error_code == XCB_WINDOW || error.error_code == XCB_DRAWABLE) &&
                error.resource_id == window) {
                return LoopEnd::Ended;
            }
            break;
        }
        case XCB_EXPOSE: {
            const auto& expose = reinterpret_cast<const xcb_expose_event_t&>(event);
            // Exposures arrive in a series, and count 0 marks the last one, so the whole window is
            // redrawn once per series.
            if (expose.window == window && expose.count == 0) Redraw();
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto& configure = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
            // ConfigureNotify also reports moves. Only a change of size resizes, so dragging the
            // window causes no redraw.
            if (configure.window == window && (configure.width != m_sender.Window().width ||
                                               configure.height != m_sender.Window().height)) {
                m_sender.Resized(configure.width, configure.height);
                // The engine draws at the side FitPicture picks for the new size, and Redraw then
                // places the picture to match.
                const PictureFit fit = FitPicture(configure.width, configure.height,
                                                  m_engine.LargestSide(), kSmallestSaverSide);
                m_engine.Resize(fit.side);
                Redraw();
            }
            break;
        }
        case XCB_DESTROY_NOTIFY: {
            const auto& destroy = reinterpret_cast<const xcb_destroy_notify_event_t&>(event);
            if (destroy.window == window) return LoopEnd::Ended;
            break;
        }
        case XCB_CLIENT_MESSAGE: {
            const auto& message = reinterpret_cast<const xcb_client_message_event_t&>(event);
            if (message.window == window && message.format == 32 &&
                message.data.data32[0] == m_deleteWindow) {
                return LoopEnd::Ended;
            }
            break;
        }
        case XCB_KEY_PRESS: {
            const auto& key = reinterpret_cast<const xcb_key_press_event_t&>(event);
            const auto has = [&key](const std::vector<xcb_keycode_t>& codes) {
                return std::find(codes.begin(), codes.end(), key.detail) != codes.end();
            };
            if (has(m_closeKeys)) return LoopEnd::Ended;
            // F11 toggles only when m_fullScreen exists, which is the case only for the own
            // window.
            if (has(m_fullScreenKeys) && m_fullScreen) m_fullScreen->Toggle();
            break;
        }
        case XCB_BUTTON_PRESS: {
            const auto& button = reinterpret_cast<const xcb_button_press_event_t&>(event);
            // Only button 1 presses feed m_doubleClick, with the server's timestamp of the press.
            if (button.detail == 1 && m_doubleClick.Press(button.time) && m_fullScreen) {
                m_fullScreen->Toggle();
            }
            break;
        }
        default:
            break;
    }
    return LoopEnd::Running;
}

void WindowEvents::Redraw() {
    // Place must come first, because FillBorders and ShowChanges both use the fit it computes.
    // MarkAllChanged makes ShowChanges send every row, not only the new ones.
    m_sender.Place(m_engine.Side(), m_engine.LargestSide());
    m_sender.FillBorders();
    m_engine.Picture().MarkAllChanged();
    m_sender.ShowChanges(m_engine.Picture());
    xcb_flush(m_connection);
}

}  // namespace kelvo
