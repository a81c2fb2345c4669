/*
 * Connects the program to an X window, either an existing one it adopts or one it creates, and
 * fills a Target with the window, its size and how it takes pixels. Both paths go through
 * UseVisual, which checks the visual with VisualProblem and then records the depth, byte order,
 * alpha and black pixel. A non-empty returned string stops the setup. The own window also gets its
 * title, class, close protocol, icon, host and process id. Atom and KeycodesOf are small lookups
 * shared with the event and full-screen code.
 */
#include "saver/x_window.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <span>

#include "saver/visual_check.h"
#include "saver/window_icon.h"

namespace kelvo {

namespace {

// The own window's first size.
constexpr int kOwnWindowSide = 640;

// The server's facts about a visual of a depth, for the visual check.
VisualFacts FactsOf(xcb_connection_t* connection, xcb_visualid_t visual, std::uint8_t depth) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    VisualFacts facts;
    facts.depth = depth;
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem != 0;
         xcb_format_next(&formats)) {
        // A depth with no pixmap format leaves bitsPerPixel at 0, which VisualProblem rejects.
        if (formats.data->depth == depth) facts.bitsPerPixel = formats.data->bits_per_pixel;
    }
    // The visual id is looked up without knowing its screen, so every screen and depth is
    // searched, stopping once the visual is found.
    for (auto screens = xcb_setup_roots_iterator(setup); screens.rem != 0 && !facts.found;
         xcb_screen_next(&screens)) {
        for (auto depths = xcb_screen_allowed_depths_iterator(screens.data);
             depths.rem != 0 && !facts.found; xcb_depth_next(&depths)) {
            if (depths.data->depth != depth) continue;
            for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem != 0;
                 xcb_visualtype_next(&visuals)) {
                const xcb_visualtype_t& type = *visuals.data;
                if (type.visual_id != visual) continue;
                facts.found = true;
                facts.colourClass = type._class == XCB_VISUAL_CLASS_TRUE_COLOR ||
                                    type._class == XCB_VISUAL_CLASS_DIRECT_COLOR;
                facts.redMask = type.red_mask;
                facts.greenMask = type.green_mask;
                facts.blueMask = type.blue_mask;
            }
        }
    }
    return facts;
}

// Checks the visual and fills in how the window takes pixels.
std::string UseVisual(xcb_connection_t* connection, xcb_visualid_t visual, std::uint8_t depth,
                      Target& target) {
    std::string problem = VisualProblem(FactsOf(connection, visual, depth));
    if (!problem.empty()) return problem;
    target.depth = depth;
    // The server reads PutImage data in its own image byte order, so the format has to follow it.
    target.format.mostSignificantByteFirst =
        xcb_get_setup(connection)->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
    // For depth 32, opaqueAlpha and a black of 0xFF000000 fill the top byte. At depth 24 that byte
    // stays zero.
    target.format.opaqueAlpha = depth == 32;
    target.blackPixel = depth == 32 ? 0xFF000000u : 0u;
    return {};
}

void SetText(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
             const std::string& text) {
    // The text is written with format 8 and its exact size. No zero byte is appended, so WM_CLASS
    // has to carry its own.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, type, 8,
                        static_cast<std::uint32_t>(text.size()), text.data());
}

// What a window manager and a task bar show and need of the own window.
void DescribeOwnWindow(xcb_connection_t* connection, xcb_window_t window) {
    const std::string title = "Kelvo";
    SetText(connection, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, title);
    SetText(connection, window, Atom(connection, "_NET_WM_NAME"), Atom(connection, "UTF8_STRING"), title);
    // Instance and class, each ending in a zero byte.
    SetText(connection, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING,
            std::string("kelvo-saver\0Kelvo-saver\0", 24));
    const xcb_atom_t deleteWindow = Atom(connection, "WM_DELETE_WINDOW");
    // Listing WM_DELETE_WINDOW makes the close button send a client message, which WindowEvents
    // ends on, rather than the connection being closed.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, Atom(connection, "WM_PROTOCOLS"),
                        XCB_ATOM_ATOM, 32, 1, &deleteWindow);
    const std::span<const std::uint32_t> icon = WindowIconWords();
    // The icon goes out as one property of 32-bit items, and its size counts words, not bytes.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, Atom(connection, "_NET_WM_ICON"),
                        XCB_ATOM_CARDINAL, 32, static_cast<std::uint32_t>(icon.size()), icon.data());
    // The host the program runs on, with its process id: a window manager may
    // end an unresponsive window's process only on the same host.
    char host[HOST_NAME_MAX + 1] = {};
    // One byte is held back so the name stays zero-terminated even when it is truncated. The pid
    // is set only when the host is known, since the two are used together.
    if (::gethostname(host, sizeof host - 1) == 0 && host[0] != '\0') {
        SetText(connection, window, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, host);
        const std::uint32_t pid = static_cast<std::uint32_t>(::getpid());
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, Atom(connection, "_NET_WM_PID"),
                            XCB_ATOM_CARDINAL, 32, 1, &pid);
    }
}

}  // namespace

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    const ReplyPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr));
    // A failed lookup gives XCB_ATOM_NONE instead of an error.
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

std::string AdoptWindow(xcb_connection_t* connection, xcb_window_t window, Target& target) {
    xcb_generic_error_t* error = nullptr;
    const ReplyPtr<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), &error));
    // The error is freed without being read. A missing reply alone shows that the window is
    // absent.
    std::free(error);
    const ReplyPtr<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    if (!attributes || !geometry) {
        char id[32];
        // The id is shown in hex, so 4194305 reads as 0x400001.
        std::snprintf(id, sizeof id, "0x%x", window);
        return std::string("there is no window ") + id + " on the display";
    }
    target.window = window;
    target.root = geometry->root;
    target.width = geometry->width;
    target.height = geometry->height;
    // The visual from the attributes and the depth from the geometry together locate the visual in
    // the server's setup.
    std::string problem = UseVisual(connection, attributes->visual, geometry->depth, target);
    if (!problem.empty()) return problem;
    const std::uint32_t events = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    // Only exposure and structure events are selected, so an adopted window sends no keys or
    // clicks here.
    xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &events);
    return {};
}

std::string CreateOwnWindow(xcb_connection_t* connection, xcb_screen_t* screen, Target& target) {
    const xcb_window_t window = xcb_generate_id(connection);
    // The side is 640, or the screen's shorter side if that is smaller: a 1024×600 screen gives
    // 600.
    const int side =
        std::min<int>(kOwnWindowSide, std::min(screen->width_in_pixels, screen->height_in_pixels));
    // The values follow the order of the mask bits: the background pixel first, then the event
    // mask.
    const std::uint32_t values[] = {
        screen->black_pixel,
        XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_KEY_PRESS |
            XCB_EVENT_MASK_BUTTON_PRESS,
    };
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0,
                      static_cast<std::uint16_t>(side), static_cast<std::uint16_t>(side), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    // The properties are set before mapping, so a window manager sees them as soon as it manages
    // the window.
    DescribeOwnWindow(connection, window);
    target.own = true;
    target.window = window;
    target.root = screen->root;
    target.width = side;
    target.height = side;
    // The visual is checked only after the window exists. On failure the window is left unmapped
    // and the reason is returned.
    std::string problem = UseVisual(connection, screen->root_visual, screen->root_depth, target);
    if (!problem.empty()) return problem;
    xcb_map_window(connection, window);
    return {};
}

std::vector<xcb_keycode_t> KeycodesOf(xcb_connection_t* connection, xcb_keysym_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    // Every keycode in the server's range is fetched in one request: a range of 8 to 255 gives 248
    // codes.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    const ReplyPtr<xcb_get_keyboard_mapping_reply_t> mapping(xcb_get_keyboard_mapping_reply(
        connection,
        xcb_get_keyboard_mapping(connection, setup->min_keycode, static_cast<std::uint8_t>(count)),
        nullptr));
    std::vector<xcb_keycode_t> codes;
    if (!mapping) return codes;
    const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int perCode = mapping->keysyms_per_keycode;
    // symbols is a table of count rows by perCode columns. A keycode is added once, at the first
    // column that names the keysym.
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

}  // namespace kelvo
