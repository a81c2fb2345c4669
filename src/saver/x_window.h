#pragma once

// The X window kelvo-saver draws in: its own, the root window or a window of
// another program, with what the program needs to know about it.

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "saver/picture_fit.h"

namespace kelvo {

struct FreeDeleter {
    void operator()(void* reply) const { std::free(reply); }
};
// A reply or event of xcb, which the caller frees.
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, FreeDeleter>;

// The atom of `name`, made if it does not exist; XCB_ATOM_NONE on failure.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name);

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

// An existing window (the root window or another program's): its size, depth
// and visual, and the events the program follows on it. Another client may
// hold the keyboard and the mouse of a window it made, so only structure and
// exposure are asked for. Returns "" or a one-line problem.
std::string AdoptWindow(xcb_connection_t* connection, xcb_window_t window, Target& target);

// The program's own window, mapped: black, named "Kelvo", with the program's
// icon, its class and host, and closed by the window manager's close button
// as well as by Escape or q. Returns "" or a one-line problem.
std::string CreateOwnWindow(xcb_connection_t* connection, xcb_screen_t* screen, Target& target);

// The keys that give `keysym` on this keyboard.
std::vector<xcb_keycode_t> KeycodesOf(xcb_connection_t* connection, xcb_keysym_t keysym);

}  // namespace kelvo
