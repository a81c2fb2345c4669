/*
 * Keeps the dialog's frame buffer and sizes the picture in it. The buffer is one block from
 * AllocatePages: a 12-byte header followed by 32-bit pixels, published through g_bmi and g_pixels.
 * ResizePicture squares the requested side and maps it to device pixels through m_pictureScale.
 * When that area exceeds the capacity, it goes through FitPictureToWindow, which tries
 * ReserveFrameBuffer and, if the block stays too small, sets MODE_SIZE_LIMIT and cuts the side to
 * what LargestPictureFor allows. PresentFrame hands the whole buffer to a Presenter.
 */
#include "core/dialog_state.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "core/mode.h"
#include "core/pixel.h"
#include "core/render_link.h"
#include "platform/page_allocation.h"
#include "platform/system_colors.h"

namespace kelvo {

// Start of the block and its first pixel, kHeaderBytes further on; both are null while no block is
// held.
BitmapCoreHeader* g_bmi = nullptr;
std::uint32_t* g_pixels = nullptr;

namespace {

// Bytes in front of and behind a picture's capacity: the header and 4096 spare
// bytes on request; the capacity formula keeps 1036 of them (12 + 256 pixels).
constexpr int kHeaderBytes = 12;
constexpr int kSpareBytes = 4096;
constexpr int kCapacityOverhead = 1036;
constexpr int kSparePixels = 256;

// Where the layout table puts the picture frame when no window moves it.
constexpr int kFrameLeft = 44;
constexpr int kFrameTop = 2;

void FillPixels(std::uint32_t color, int count) {
    if (g_pixels == nullptr || count <= 0) return;
    std::fill_n(g_pixels, count, color);
}

}  // namespace

std::uint32_t ButtonFacePixel() { return PixelFromColorRef(ButtonFaceColorRef()); }

DialogState::~DialogState() { ReleaseFrameBuffer(); }

// Frees with the byte count recorded at reservation and zeroes it, so a second call returns at
// once.
void DialogState::ReleaseFrameBuffer() {
    if (g_bmi == nullptr || m_bufBytes == 0) return;
    FreePages(g_bmi, static_cast<std::size_t>(m_bufBytes));
    g_bmi = nullptr;
    g_pixels = nullptr;
    m_bufBytes = 0;
    m_bufPixels = 0;
}

// Returns 0 on success and 1 when allocation fails, leaving the old block and capacity in place.
// 1000 pixels need 4000 + 12 + 4096 = 8108 bytes, rounded up to a multiple of
// kAllocationGranularity.
int DialogState::ReserveFrameBuffer(int pixels) {
    const auto granularity = static_cast<long long>(kAllocationGranularity);
    const long long need = static_cast<long long>(pixels) * 4 + kHeaderBytes + kSpareBytes;
    long long size = (need + granularity - 1) / granularity * granularity;

    void* fresh = nullptr;
    // A block already large enough is kept with its pixels; only its header is rewritten.
    if (m_bufBytes >= size) {
        size = m_bufBytes;
    } else {
        fresh = AllocatePages(static_cast<std::size_t>(size));
        if (fresh == nullptr) return 1;
        // The old pixels are not carried over: a new block starts empty.
        if (g_bmi != nullptr) FreePages(g_bmi, static_cast<std::size_t>(m_bufBytes));
        g_bmi = static_cast<BitmapCoreHeader*>(fresh);
    }

    m_bufBytes = static_cast<int>(size);
    // An 8192-byte block holds (8192 - 1036) / 4 = 1789 pixels. The header plus those pixels and
    // 256 spare ones, 12 + 4 * 2045 = 8192 bytes, still fit.
    m_bufPixels = (m_bufBytes - kCapacityOverhead) / 4;
    g_bmi->size = kHeaderBytes;
    g_bmi->planes = 1;
    g_bmi->bitCount = 32;
    g_pixels = reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(g_bmi) + kHeaderBytes);

    if (fresh != nullptr) {
        // A fresh block has no picture, so the held flag is cleared after the fill.
        FillBackground(m_bufPixels + kSparePixels);
        ClearModeBits(MODE_PICTURE_HELD);
    }
    return 0;
}

void DialogState::FillBackground(int count) { FillPixels(ButtonFacePixel(), count); }

void DialogState::ClearFrame(int mode) {
    if ((mode & CLEAR_CAPTION) != 0) UpdateCaption();
    std::uint32_t color = 0;
    // The low byte picks the colour; any other value returns without filling, after a caption
    // update if one was asked for.
    switch (mode & 0xFF) {
        case CLEAR_FACE:
            color = ButtonFacePixel();
            break;
        case CLEAR_BLACK:
            color = 0;
            break;
        default:
            return;
    }
    FillPixels(color, m_width * m_height);
}

void DialogState::PresentFrame(Presenter* presenter, int mode) {
    if (mode != 0) ClearFrame(mode);
    // Clearing may run without a presenter; only the hand-over needs one.
    if (g_bmi == nullptr || presenter == nullptr) return;
    presenter->PresentRows(g_pixels, m_width, 0, m_height, m_picRect.left, m_picRect.top);
}

// At scale 1 the side only gets capped; otherwise it is rounded and clamped to 0 through
// m_largestDeviceSide, so 264 at 1.5 gives 396.
int DialogState::DeviceSide(int logicalSide) const {
    if (m_pictureScale == 1.0) return std::min(logicalSide, m_largestDeviceSide);
    const long device = std::lround(logicalSide * m_pictureScale);
    return static_cast<int>(std::clamp<long>(device, 0, m_largestDeviceSide));
}

void DialogState::ResizePicture(int width, int height) {
    const int oldArea = m_width * m_height;
    // The picture is square: both sides take the smaller one.
    width = height = std::min(width, height);
    if (DeviceSide(width) * DeviceSide(height) > m_bufPixels) {
        // The extras turn the picture side into a window size, which FitPictureToWindow turns into
        // the largest allowed window.
        m_sizing.proposedW = width + m_sizing.extraW;
        m_sizing.proposedH = height + m_sizing.extraH;
        FitPictureToWindow(m_sizing);
        if (m_sizing.proposedW > m_sizing.maxW) width = m_sizing.maxW - m_sizing.extraW;
        if (m_sizing.proposedH > m_sizing.maxH) height = m_sizing.maxH - m_sizing.extraH;
        width = height = std::min(width, height);
    }
    m_logicalSide = width;
    m_width = DeviceSide(width);
    m_height = DeviceSide(height);

    // The frame and the picture's place are the window's, in logical pixels.
    const PictureRect frame = PlacePictureFrame(width + 8, height + 8);
    m_picRect.left = (frame.left + frame.right) / 2 - width / 2;
    m_picRect.right = m_picRect.left + width;
    m_picRect.top = (frame.top + frame.bottom) / 2 - height / 2;
    m_picRect.bottom = m_picRect.top + height;

    if (g_bmi != nullptr) {
        // The header's fields hold 16 bits, so sides are truncated to them.
        g_bmi->width = static_cast<std::uint16_t>(m_width);
        g_bmi->height = static_cast<std::uint16_t>(m_height);
    }
    if (HasMode(MODE_PICTURE_HELD)) {
        ClearModeBits(MODE_PICTURE_HELD);
        // The old device area is refilled with the button face colour.
        FillBackground(oldArea);
    }
    g_restartDrawing = -1;
}

void DialogState::SizePicture(int side, SetPlane plane) {
    // The logical side stays MAX_PICTURE and the device side follows `side`: twice MAX_PICTURE
    // gives a scale of 2.
    if (plane == SetPlane::Fitted && side > MAX_PICTURE) {
        m_pictureScale = static_cast<double>(side) / MAX_PICTURE;
        ResizePicture(MAX_PICTURE, MAX_PICTURE);
    } else {
        m_pictureScale = 1.0;
        ResizePicture(side, side);
    }
}

void DialogState::FitPictureToWindow(SizingRecord& record) {
    // Once the limit is set, the record is left untouched.
    if (HasMode(MODE_SIZE_LIMIT)) return;
    int pw = std::min(record.proposedW - record.extraW, MAX_PICTURE);
    int ph = std::min(record.proposedH - record.extraH, MAX_PICTURE);
    pw = ph = std::min(pw, ph);
    const int deviceArea = DeviceSide(pw) * DeviceSide(ph);
    if (deviceArea > m_bufPixels) {
        ReserveFrameBuffer(deviceArea);
        // A failed reservation leaves the capacity unchanged, which this second check catches.
        if (deviceArea > m_bufPixels) {
            SetModeBits(MODE_SIZE_LIMIT);
            const PictureSize largest = LargestPictureFor(m_bufPixels);
            pw = LogicalSideWithin(largest.width);
            ph = LogicalSideWithin(largest.height);
        }
    }
    if (pw == MAX_PICTURE && ph == MAX_PICTURE) SetModeBits(MODE_SIZE_LIMIT);
    // The maxima only grow, so a larger limit set earlier is kept.
    record.maxW = std::max(record.maxW, pw + record.extraW);
    record.maxH = std::max(record.maxH, ph + record.extraH);
}

int DialogState::LogicalSideWithin(int deviceSide) const {
    // Steps down from device / scale until DeviceSide fits, since rounding can overshoot: 397 at
    // 1.5 gives 264, whose device side is 396.
    int side = m_pictureScale == 1.0 ? deviceSide : static_cast<int>(deviceSide / m_pictureScale);
    while (side > 0 && DeviceSide(side) > deviceSide) --side;
    return side;
}

void DialogState::ProposeSquare(SizingRecord& record) {
    // The width's limit follows the proposed height and the height's limit the proposed width.
    record.limitW = record.proposedH;
    record.limitH = record.proposedW;
}

// Averages the width with capacity / width, less one, until the width no longer exceeds the
// height. Capacity 10000 gives widths 612, 313, 171, 114, 100 and returns 100 x 100.
PictureSize DialogState::LargestPictureFor(int capacity) {
    if (capacity <= 0) return {0, 0};
    int width = 1224;
    int height = 1;
    do {
        // Below a capacity of a few pixels the halving would reach 0; stop at 1.
        width = std::max(1, ((height + width + 1) >> 1) - 1);
        height = capacity / width;
    } while (width > height);
    return {width, height};
}

PictureRect DialogState::PlacePictureFrame(int frameWidth, int frameHeight) {
    // The frame's top-left corner is fixed; only its size varies.
    return {kFrameLeft, kFrameTop, kFrameLeft + frameWidth, kFrameTop + frameHeight};
}

}  // namespace kelvo
