#pragma once

// Draws the engine's picture in the X window: placed and enlarged as
// picture_fit.h says, black around it, and only the rows that changed, sent
// with PutImage in pieces the server takes.

#include <xcb/xcb.h>

#include <cstdint>
#include <vector>

#include "saver/picture_fit.h"
#include "saver/saver_engine.h"
#include "saver/x_window.h"

namespace kelvo {

class PictureSender {
public:
    PictureSender(xcb_connection_t* connection, const Target& target);

    const Target& Window() const { return m_target; }
    void Resized(int width, int height);
    // The picture's place for the engine's side at the window's size, with
    // the engine's largest side.
    void Place(int side, int largestSide);
    // Black around the picture.
    void FillBorders();
    // Sends the rows of the picture that changed; false when nothing did.
    bool ShowChanges(SaverPicture& picture);

private:
    xcb_connection_t* m_connection;
    Target m_target;
    xcb_gcontext_t m_gc = 0;
    std::uint64_t m_requestBytes = 0;
    PictureFit m_fit;
    std::vector<std::uint32_t> m_image;
};

}  // namespace kelvo
