// kelvo-saver: Kelvo's drawings filling a window or the screen, as a screen
// saver. The X side is plain xcb: one connection, one window to draw in (its
// own, the root window or another program's), the picture sent with
// PutImage. One thread waits on the X connection, a 25 ms timer and the
// termination signals; the render thread draws.
//
// Sections: 1. Start-up  2. The window  3. Drawing  4. Events  5. main

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/timerfd.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/picture_sides.h"
#include "platform/tick_clock.h"
#include "saver/picture_fit.h"
#include "saver/saver_arguments.h"
#include "saver/saver_engine.h"
#include "saver/tour_schedule.h"

namespace {

using namespace kelvo;

constexpr int kBadArguments = 2;
constexpr int kCannotRun = 1;
// The nice value the program runs at, as screen-saver hosts start their
// modules; the render thread goes a little lower still.
constexpr int kSaverNiceness = 10;
// The window's timer: the tick that paces the drawings and shows new frames.
constexpr long kTickNanoseconds = 25'000'000;
// Two clicks closer than this are a double click.
constexpr std::uint32_t kDoubleClickMs = 400;
// PutImage requests are kept below this many bytes of pixels.
constexpr std::uint64_t kLargestImageRequest = 4u << 20;
// The own window's first size.
constexpr int kOwnWindowSide = 640;

// Keysyms of the keys the own window answers.
constexpr xcb_keysym_t kKeyEscape = 0xff1b;
constexpr xcb_keysym_t kKeyQ = 0x0071;
constexpr xcb_keysym_t kKeyF11 = 0xffc8;

void ReportError(const std::string& text) {
    std::fprintf(stderr, "kelvo-saver: %s\n", text.c_str());
}

struct FreeDeleter {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, FreeDeleter>;

// ---- 1. Start-up ----------------------------------------------------------------

// The process at the nice value of a screen-saver module, unless it is lower
// already. A refusal leaves it as it is.
void LowerPriority() {
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, 0);
    if (errno == 0 && current < kSaverNiceness) (void)setpriority(PRIO_PROCESS, 0, kSaverNiceness);
}

// SIGTERM, SIGINT and SIGHUP arrive on a descriptor the event loop reads.
// They are blocked before any thread starts, so every thread inherits the
// mask and the signal reaches only the descriptor.
int TerminationSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGHUP);
    if (pthread_sigmask(SIG_BLOCK, &signals, nullptr) != 0) return -1;
    return signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
}

int TickTimer() {
    const int timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    if (timer < 0) return -1;
    itimerspec period{};
    period.it_interval.tv_nsec = kTickNanoseconds;
    period.it_value.tv_nsec = kTickNanoseconds;
    if (timerfd_settime(timer, 0, &period, nullptr) != 0) {
        close(timer);
        return -1;
    }
    return timer;
}

// ---- 2. The window ----------------------------------------------------------------

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    const ReplyPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// What the program needs to know about the window it draws in.
struct Target {
    xcb_window_t window = 0;
    xcb_window_t root = 0;
    int width = 0;
    int height = 0;
    std::uint8_t depth = 0;
    PixelFormat format;
    std::uint32_t blackPixel = 0;
    bool own = false;
};

// Checks that the window's visual takes 0x00RRGGBB pixels in 32-bit words:
// a true-colour visual of depth 24 or 32 with 8-bit red, green and blue.
std::string CheckVisual(xcb_connection_t* connection, xcb_visualid_t visual, std::uint8_t depth,
                        Target& target) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    bool thirtyTwoBits = false;
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem != 0;
         xcb_format_next(&formats)) {
        if (formats.data->depth == depth && formats.data->bits_per_pixel == 32) thirtyTwoBits = true;
    }
    const xcb_visualtype_t* found = nullptr;
    for (auto screens = xcb_setup_roots_iterator(setup); screens.rem != 0 && found == nullptr;
         xcb_screen_next(&screens)) {
        for (auto depths = xcb_screen_allowed_depths_iterator(screens.data);
             depths.rem != 0 && found == nullptr; xcb_depth_next(&depths)) {
            if (depths.data->depth != depth) continue;
            for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem != 0;
                 xcb_visualtype_next(&visuals)) {
                if (visuals.data->visual_id == visual) found = visuals.data;
            }
        }
    }
    const bool rgb = found != nullptr &&
                     (found->_class == XCB_VISUAL_CLASS_TRUE_COLOR ||
                      found->_class == XCB_VISUAL_CLASS_DIRECT_COLOR) &&
                     found->red_mask == 0xFF0000u && found->green_mask == 0xFF00u &&
                     found->blue_mask == 0xFFu;
    if (!thirtyTwoBits || !rgb || (depth != 24 && depth != 32)) {
        return "the window's visual (depth " + std::to_string(depth) +
               ") is not 24-bit true colour, which is all this program draws";
    }
    target.depth = depth;
    target.format.mostSignificantByteFirst = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
    target.format.opaqueAlpha = depth == 32;
    target.blackPixel = depth == 32 ? 0xFF000000u : 0u;
    return {};
}

// The size, depth and visual of an existing window, and the events the
// program follows on it. Another client may hold the keyboard and the mouse
// of a window it made, so only structure and exposure are asked for there.
std::string AdoptWindow(xcb_connection_t* connection, xcb_window_t window, Target& target) {
    xcb_generic_error_t* error = nullptr;
    const ReplyPtr<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), &error));
    std::free(error);
    const ReplyPtr<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    if (!attributes || !geometry) {
        char id[32];
        std::snprintf(id, sizeof id, "0x%x", window);
        return std::string("there is no window ") + id + " on the display";
    }
    target.window = window;
    target.root = geometry->root;
    target.width = geometry->width;
    target.height = geometry->height;
    std::string problem = CheckVisual(connection, attributes->visual, geometry->depth, target);
    if (!problem.empty()) return problem;
    const std::uint32_t events = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &events);
    return {};
}

// The program's own window: black, named, closed by the window manager's
// close button as well as by Escape or q.
std::string CreateOwnWindow(xcb_connection_t* connection, xcb_screen_t* screen, Target& target) {
    const xcb_window_t window = xcb_generate_id(connection);
    const int side = std::min<int>(kOwnWindowSide, std::min(screen->width_in_pixels, screen->height_in_pixels));
    const std::uint32_t values[] = {
        screen->black_pixel,
        XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_KEY_PRESS |
            XCB_EVENT_MASK_BUTTON_PRESS,
    };
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0,
                      static_cast<std::uint16_t>(side), static_cast<std::uint16_t>(side), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    const char title[] = "Kelvo";
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, sizeof title - 1, title);
    const xcb_atom_t utf8 = Atom(connection, "UTF8_STRING");
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, Atom(connection, "_NET_WM_NAME"),
                        utf8, 8, sizeof title - 1, title);
    const char windowClass[] = "kelvo-saver\0Kelvo-saver";
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS,
                        XCB_ATOM_STRING, 8, sizeof windowClass, windowClass);
    const xcb_atom_t deleteWindow = Atom(connection, "WM_DELETE_WINDOW");
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, Atom(connection, "WM_PROTOCOLS"),
                        XCB_ATOM_ATOM, 32, 1, &deleteWindow);
    target.own = true;
    target.window = window;
    target.root = screen->root;
    target.width = side;
    target.height = side;
    std::string problem = CheckVisual(connection, screen->root_visual, screen->root_depth, target);
    if (!problem.empty()) return problem;
    xcb_map_window(connection, window);
    return {};
}

// Full screen for the own window: asked of the window manager when one runs;
// without one the window itself is moved over the screen and back.
class FullScreen {
public:
    FullScreen(xcb_connection_t* connection, xcb_screen_t* screen, xcb_window_t window)
        : m_connection(connection), m_screen(screen), m_window(window) {
        m_wmState = Atom(connection, "_NET_WM_STATE");
        m_fullScreen = Atom(connection, "_NET_WM_STATE_FULLSCREEN");
        m_wmCheck = Atom(connection, "_NET_SUPPORTING_WM_CHECK");
    }

    void Toggle() {
        if (WindowManagerRuns()) {
            xcb_client_message_event_t message{};
            message.response_type = XCB_CLIENT_MESSAGE;
            message.format = 32;
            message.window = m_window;
            message.type = m_wmState;
            message.data.data32[0] = 2;  // toggle
            message.data.data32[1] = m_fullScreen;
            message.data.data32[3] = 1;  // from an application
            xcb_send_event(m_connection, 0, m_screen->root,
                           XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                           reinterpret_cast<const char*>(&message));
            return;
        }
        if (!m_full) {
            const ReplyPtr<xcb_get_geometry_reply_t> geometry(
                xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, m_window), nullptr));
            if (!geometry) return;
            m_saved = {geometry->x, geometry->y, geometry->width, geometry->height};
            Place(0, 0, m_screen->width_in_pixels, m_screen->height_in_pixels);
        } else {
            Place(m_saved[0], m_saved[1], m_saved[2], m_saved[3]);
        }
        m_full = !m_full;
    }

private:
    bool WindowManagerRuns() const {
        const ReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 0, m_screen->root, m_wmCheck, XCB_ATOM_WINDOW, 0, 1),
            nullptr));
        return reply && xcb_get_property_value_length(reply.get()) >= 4;
    }

    void Place(int x, int y, int width, int height) {
        const std::uint32_t values[] = {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
                                        static_cast<std::uint32_t>(width),
                                        static_cast<std::uint32_t>(height)};
        xcb_configure_window(m_connection, m_window,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                 XCB_CONFIG_WINDOW_HEIGHT,
                             values);
    }

    xcb_connection_t* m_connection;
    xcb_screen_t* m_screen;
    xcb_window_t m_window;
    xcb_atom_t m_wmState = XCB_ATOM_NONE;
    xcb_atom_t m_fullScreen = XCB_ATOM_NONE;
    xcb_atom_t m_wmCheck = XCB_ATOM_NONE;
    bool m_full = false;
    std::array<int, 4> m_saved = {0, 0, 0, 0};
};

// The keys of a keysym on this keyboard.
std::vector<xcb_keycode_t> KeycodesOf(xcb_connection_t* connection, xcb_keysym_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    const ReplyPtr<xcb_get_keyboard_mapping_reply_t> mapping(xcb_get_keyboard_mapping_reply(
        connection,
        xcb_get_keyboard_mapping(connection, setup->min_keycode, static_cast<std::uint8_t>(count)),
        nullptr));
    std::vector<xcb_keycode_t> codes;
    if (!mapping) return codes;
    const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int perCode = mapping->keysyms_per_keycode;
    for (int code = 0; code < count; ++code) {
        for (int column = 0; column < perCode; ++column) {
            if (symbols[code * perCode + column] == keysym) {
                codes.push_back(static_cast<xcb_keycode_t>(setup->min_keycode + code));
                break;
            }
        }
    }
    return codes;
}

// ---- 3. Drawing ---------------------------------------------------------------------

class Screen {
public:
    Screen(xcb_connection_t* connection, const Target& target)
        : m_connection(connection), m_target(target) {
        m_gc = xcb_generate_id(connection);
        const std::uint32_t values[] = {target.blackPixel, 0};
        xcb_create_gc(connection, m_gc, target.window,
                      XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES, values);
        // The server's limit is in 4-byte units; the request's header comes off.
        const std::uint64_t limit = static_cast<std::uint64_t>(xcb_get_maximum_request_length(connection)) * 4u;
        m_requestBytes = std::min<std::uint64_t>(limit > 64 ? limit - 64 : limit, kLargestImageRequest);
    }

    const Target& Window() const { return m_target; }
    void Resized(int width, int height) {
        m_target.width = width;
        m_target.height = height;
    }
    const PictureFit& Fit() const { return m_fit; }
    // The picture's place for the engine's side at the window's size, with
    // the engine's largest side.
    void Place(int side, int largestSide) {
        m_fit = FitPicture(m_target.width, m_target.height, largestSide, kSmallestSaverSide);
        if (m_fit.side != side) {
            // The engine drew a smaller picture than asked (memory): shown as it is.
            m_fit.side = side;
            m_fit.scale = 1;
            m_fit.left = (m_target.width - side) / 2;
            m_fit.top = (m_target.height - side) / 2;
        }
    }

    // Black around the picture.
    void FillBorders() {
        const int shown = m_fit.ShownSide();
        const int right = m_fit.left + shown;
        const int bottom = m_fit.top + shown;
        std::vector<xcb_rectangle_t> borders;
        auto add = [&](int x, int y, int width, int height) {
            if (width > 0 && height > 0) {
                borders.push_back({static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                                   static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height)});
            }
        };
        add(0, 0, m_target.width, m_fit.top);
        add(0, bottom, m_target.width, m_target.height - bottom);
        add(0, m_fit.top, m_fit.left, shown);
        add(right, m_fit.top, m_target.width - right, shown);
        if (!borders.empty()) {
            xcb_poly_fill_rectangle(m_connection, m_target.window, m_gc,
                                    static_cast<std::uint32_t>(borders.size()), borders.data());
        }
    }

    // Sends the rows of the picture that changed; false when nothing did.
    bool ShowChanges(SaverPicture& picture) {
        return picture.TakeChangedRows([this](const std::uint32_t* pixels, int side, int firstRow,
                                              int rowCount) {
            const int scale = m_fit.scale;
            const int rowsPerRequest = RowsPerRequest(side, scale, m_requestBytes);
            for (int row = firstRow; row < firstRow + rowCount; row += rowsPerRequest) {
                const int rows = std::min(rowsPerRequest, firstRow + rowCount - row);
                ScaleRowsForX(pixels, side, row, rows, scale, m_target.format, m_image);
                xcb_put_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_target.window, m_gc,
                              static_cast<std::uint16_t>(side * scale),
                              static_cast<std::uint16_t>(rows * scale),
                              static_cast<std::int16_t>(m_fit.left),
                              static_cast<std::int16_t>(m_fit.top + row * scale), 0, m_target.depth,
                              static_cast<std::uint32_t>(m_image.size() * 4),
                              reinterpret_cast<const std::uint8_t*>(m_image.data()));
            }
        });
    }

private:
    xcb_connection_t* m_connection;
    Target m_target;
    xcb_gcontext_t m_gc = 0;
    std::uint64_t m_requestBytes = 0;
    PictureFit m_fit;
    std::vector<std::uint32_t> m_image;
};

// ---- 4. Events --------------------------------------------------------------------------

enum class LoopEnd { Running, Ended, ConnectionLost };

class EventLoop {
public:
    EventLoop(xcb_connection_t* connection, xcb_screen_t* screen, Screen& screenOut,
              SaverEngine& engine, TourSchedule& schedule)
        : m_connection(connection), m_screen(&screenOut), m_engine(engine), m_schedule(schedule) {
        const Target& target = screenOut.Window();
        if (target.own) {
            m_fullScreen.emplace(connection, screen, target.window);
            m_deleteWindow = Atom(connection, "WM_DELETE_WINDOW");
            m_closeKeys = KeycodesOf(connection, kKeyEscape);
            for (const xcb_keycode_t code : KeycodesOf(connection, kKeyQ)) m_closeKeys.push_back(code);
            m_fullScreenKeys = KeycodesOf(connection, kKeyF11);
        }
    }

    // Handles every event that has arrived.
    LoopEnd HandleEvents() {
        while (xcb_generic_event_t* raw = xcb_poll_for_event(m_connection)) {
            const std::unique_ptr<xcb_generic_event_t, FreeDeleter> event(raw);
            if (Handle(*event) == LoopEnd::Ended) return LoopEnd::Ended;
        }
        return xcb_connection_has_error(m_connection) != 0 ? LoopEnd::ConnectionLost : LoopEnd::Running;
    }

    // The 25 ms tick: the clock, the tour, the new rows.
    LoopEnd Tick(std::uint32_t now) {
        m_engine.Tick(now);
        for (const TourEvent& event : m_schedule.EventsAt(now)) {
            if (event.kind == TourEventKind::BeginStop) {
                m_engine.Begin(event.stop);
                m_stop = event.stop;
            } else {
                m_engine.ApplyHalfway(event.stop.halfway);
            }
        }
        // A run ends by itself only after its last set frame or parquet step:
        // the same drawing begins again.
        if (m_engine.RunEnded()) m_engine.Begin(m_stop);
        if (m_screen->ShowChanges(m_engine.Picture())) xcb_flush(m_connection);
        return xcb_connection_has_error(m_connection) != 0 ? LoopEnd::ConnectionLost : LoopEnd::Running;
    }

private:
    LoopEnd Handle(const xcb_generic_event_t& event) {
        const xcb_window_t window = m_screen->Window().window;
        switch (event.response_type & 0x7F) {
            case 0: {
                // An error: one about the window means it is gone.
                const auto& error = reinterpret_cast<const xcb_generic_error_t&>(event);
                if ((error.error_code == XCB_WINDOW || error.error_code == XCB_DRAWABLE) &&
                    error.resource_id == window) {
                    return LoopEnd::Ended;
                }
                break;
            }
            case XCB_EXPOSE: {
                const auto& expose = reinterpret_cast<const xcb_expose_event_t&>(event);
                if (expose.window == window && expose.count == 0) Redraw();
                break;
            }
            case XCB_CONFIGURE_NOTIFY: {
                const auto& configure = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
                if (configure.window == window &&
                    (configure.width != m_screen->Window().width ||
                     configure.height != m_screen->Window().height)) {
                    m_screen->Resized(configure.width, configure.height);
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
                if (has(m_fullScreenKeys) && m_fullScreen) m_fullScreen->Toggle();
                break;
            }
            case XCB_BUTTON_PRESS: {
                const auto& button = reinterpret_cast<const xcb_button_press_event_t&>(event);
                if (button.detail != 1) break;
                if (m_lastClick && button.time - *m_lastClick <= kDoubleClickMs) {
                    m_lastClick.reset();
                    if (m_fullScreen) m_fullScreen->Toggle();
                } else {
                    m_lastClick = button.time;
                }
                break;
            }
            default:
                break;
        }
        return LoopEnd::Running;
    }

    // The whole window again: black borders and every row of the picture.
    void Redraw() {
        m_screen->Place(m_engine.Side(), m_engine.LargestSide());
        m_screen->FillBorders();
        m_engine.Picture().MarkAllChanged();
        m_screen->ShowChanges(m_engine.Picture());
        xcb_flush(m_connection);
    }

    xcb_connection_t* m_connection;
    Screen* m_screen;
    SaverEngine& m_engine;
    TourSchedule& m_schedule;
    TourStop m_stop;
    std::optional<FullScreen> m_fullScreen;
    xcb_atom_t m_deleteWindow = XCB_ATOM_NONE;
    std::vector<xcb_keycode_t> m_closeKeys;
    std::vector<xcb_keycode_t> m_fullScreenKeys;
    std::optional<std::uint32_t> m_lastClick;
};

}  // namespace

// ---- 5. main ----------------------------------------------------------------------------------

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const char* hostWindow = std::getenv("XSCREENSAVER_WINDOW");
    const SaverArguments parsed = ReadSaverArguments(
        arguments, hostWindow != nullptr ? std::optional<std::string>(hostWindow) : std::nullopt);
    if (!parsed.error.empty()) {
        ReportError(parsed.error);
        return kBadArguments;
    }
    if (parsed.help) {
        std::fputs(SaverUsage().c_str(), stdout);
        return 0;
    }
    const SaverSettings& settings = parsed.settings;

    LowerPriority();
    const int signals = TerminationSignals();
    const int timer = TickTimer();
    if (signals < 0 || timer < 0) {
        ReportError("the system gave no signal or timer descriptor");
        return kCannotRun;
    }

    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        const char* display = std::getenv("DISPLAY");
        ReportError(std::string("cannot open the display ") + (display != nullptr ? display : "(DISPLAY is not set)"));
        return kCannotRun;
    }
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem != 0; ++i) xcb_screen_next(&screens);
    xcb_screen_t* screen = screens.data;

    Target target;
    std::string problem;
    switch (settings.target) {
        case SaverTarget::OwnWindow:
            problem = CreateOwnWindow(connection, screen, target);
            break;
        case SaverTarget::RootWindow:
            problem = AdoptWindow(connection, screen->root, target);
            break;
        case SaverTarget::ForeignWindow:
            problem = AdoptWindow(connection, settings.windowId, target);
            break;
    }
    if (!problem.empty()) {
        ReportError(problem);
        xcb_disconnect(connection);
        return kCannotRun;
    }

    Screen shown(connection, target);
    // Memory for the largest picture this screen can need: its shorter side,
    // or the window's when that is larger (an own window on a screen that
    // grows later shows its picture enlarged).
    const int screenSide = std::min<int>(screen->width_in_pixels, screen->height_in_pixels);
    const int largestSide = std::min(kLargestPictureSide,
                                     std::max(screenSide, std::min(target.width, target.height)));
    const PictureFit fit = FitPicture(target.width, target.height, largestSide, kSmallestSaverSide);
    SaverEngine engine;
    if (!engine.Start(fit.side, largestSide)) {
        ReportError("no memory for a picture of " + std::to_string(fit.side) + " x " +
                    std::to_string(fit.side));
        xcb_disconnect(connection);
        return kCannotRun;
    }
    shown.Place(engine.Side(), engine.LargestSide());
    shown.FillBorders();
    xcb_flush(connection);

    TourSchedule schedule = settings.tour ? TourSchedule::Tour(settings.tourSeconds)
                                          : TourSchedule::Single(SingleDrawingStop(settings));
    EventLoop loop(connection, screen, shown, engine, schedule);
    const SteadyTickClock clock;

    LoopEnd end = loop.Tick(clock.Now());
    pollfd waits[3] = {{xcb_get_file_descriptor(connection), POLLIN, 0},
                       {signals, POLLIN, 0},
                       {timer, POLLIN, 0}};
    while (end == LoopEnd::Running) {
        end = loop.HandleEvents();
        if (end != LoopEnd::Running) break;
        if (poll(waits, 3, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if ((waits[1].revents & POLLIN) != 0) break;  // SIGTERM, SIGINT or SIGHUP
        if ((waits[0].revents & (POLLERR | POLLHUP)) != 0) {
            end = LoopEnd::ConnectionLost;
            break;
        }
        if ((waits[2].revents & POLLIN) != 0) {
            std::uint64_t expirations = 0;
            (void)read(timer, &expirations, sizeof expirations);
            end = loop.Tick(clock.Now());
        }
    }

    // The render thread ends before anything it uses goes.
    engine.Exit();
    xcb_disconnect(connection);
    close(timer);
    close(signals);
    if (end == LoopEnd::ConnectionLost) {
        ReportError("the connection to the display was lost");
        return kCannotRun;
    }
    return 0;
}
