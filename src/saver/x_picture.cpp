/*
 * Sends the engine's picture to the X window. The constructor makes a graphics context whose
 * foreground is the target's black pixel, and works out how many pixel bytes one PutImage may
 * carry. Place computes the fit for the current window size. FillBorders paints the area around
 * the picture black, and ShowChanges scales each changed run of rows and sends it in pieces under
 * the limit. Resized only records the new size, so Place must run before borders or rows are drawn
 * at the new place.
 */
#include "saver/x_picture.h"

#include <algorithm>

namespace kelvo {

namespace {

// PutImage requests are kept below this many bytes of pixels.
constexpr std::uint64_t kLargestImageRequest = 4u << 20;

}  // namespace

PictureSender::PictureSender(xcb_connection_t* connection, const Target& target)
    : m_connection(connection), m_target(target) {
    m_gc = xcb_generate_id(connection);
    // With graphics exposures off, drawing never asks for GraphicsExpose or NoExpose events.
    const std::uint32_t values[] = {target.blackPixel, 0};
    xcb_create_gc(connection, m_gc, target.window, XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES, values);
    // The server's limit is in 4-byte units; the request's header comes off.
    const std::uint64_t limit = static_cast<std::uint64_t>(xcb_get_maximum_request_length(connection)) * 4u;
    // For example, a limit of 262143 units gives 1048572 bytes; taking off 64 leaves 1048508,
    // which is under the 4 MiB cap and is kept.
    m_requestBytes = std::min<std::uint64_t>(limit > 64 ? limit - 64 : limit, kLargestImageRequest);
}

void PictureSender::Resized(int width, int height) {
    m_target.width = width;
    m_target.height = height;
}

void PictureSender::Place(int side, int largestSide) {
    m_fit = FitPicture(m_target.width, m_target.height, largestSide, kSmallestSaverSide);
    if (m_fit.side != side) {
        // The engine drew a smaller picture than asked (memory): shown as it is.
        m_fit.side = side;
        // At scale 1 the picture is centred and not enlarged. The halving rounds down, so an odd
        // spare pixel goes right or down: width 641 with side 400 gives left 120 and 121 pixels on
        // the right.
        m_fit.scale = 1;
        m_fit.left = (m_target.width - side) / 2;
        m_fit.top = (m_target.height - side) / 2;
    }
}

void PictureSender::FillBorders() {
    std::vector<xcb_rectangle_t> borders;
    for (const WindowRectangle& border : BorderRectangles(m_fit, m_target.width, m_target.height)) {
        borders.push_back({static_cast<std::int16_t>(border.x), static_cast<std::int16_t>(border.y),
                           static_cast<std::uint16_t>(border.width), static_cast<std::uint16_t>(border.height)});
    }
    // A picture that fills the window exactly leaves no borders, and then no fill request is sent.
    if (!borders.empty()) {
        xcb_poly_fill_rectangle(m_connection, m_target.window, m_gc,
                                static_cast<std::uint32_t>(borders.size()), borders.data());
    }
}

bool PictureSender::ShowChanges(SaverPicture& picture) {
    return picture.TakeChangedRows([this](const std::uint32_t* pixels, int side, int firstRow,
                                          int rowCount) {
        const int scale = m_fit.scale;
        const int rowsPerRequest = RowsPerRequest(side, scale, m_requestBytes);
        // Each piece holds at most rowsPerRequest source rows, and the last piece takes whatever
        // remains: 10 rows at 4 a request go out as 4, 4 and 2.
        for (int row = firstRow; row < firstRow + rowCount; row += rowsPerRequest) {
            const int rows = std::min(rowsPerRequest, firstRow + rowCount - row);
            // m_image is reused from piece to piece and holds the rows enlarged by scale and laid
            // out for the target's format.
            ScaleRowsForX(pixels, side, row, rows, scale, m_target.format, m_image);
            xcb_put_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_target.window, m_gc,
                          static_cast<std::uint16_t>(side * scale), static_cast<std::uint16_t>(rows * scale),
                          static_cast<std::int16_t>(m_fit.left),
                          static_cast<std::int16_t>(m_fit.top + row * scale), 0, m_target.depth,
                          static_cast<std::uint32_t>(m_image.size() * 4),
                          reinterpret_cast<const std::uint8_t*>(m_image.data()));
        }
    });
}

}  // namespace kelvo
