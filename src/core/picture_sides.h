#pragma once

// The square picture sides the engine draws, in pixels of the frame buffer.
//
// The window's sizing rules work in its own logical pixels and stop at
// MAX_PICTURE (core/dialog_state.h); on a screen with a device pixel ratio
// above 1 it draws that picture at device resolution, and kelvo-export draws
// whatever side it is asked for. Every table and every reservation of the
// engine is sized from the largest side its caller will draw, never from
// MAX_PICTURE.

namespace kelvo {

// The smallest picture the window's layout allows, and the smallest the
// exporter draws.
inline constexpr int kSmallestPictureSide = 134;
// The largest picture the engine draws at all: a 4K video's height.
inline constexpr int kLargestPictureSide = 2160;

// Which part of the parameter plane the set view shows on a picture larger
// than the window's largest (MAX_PICTURE); at that side and below both are
// the window's plane.
enum class SetPlane {
    // The window's rule: above 408 pixels the plane widens with the picture,
    // so a larger picture shows more of the plane around a set of the same
    // pixel size.
    Window,
    // The plane of the window's largest picture, drawn at the larger side: the
    // whole set fills the picture, as on a dense screen.
    Fitted,
};

}  // namespace kelvo
