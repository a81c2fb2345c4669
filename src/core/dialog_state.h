#pragma once

// The part of the main dialog that the render thread and the drawings see:
// the mode word, the two numbers shown to the user, and the frame buffer with
// its size. The window's dialog derives from DialogState and fills in the
// hooks; tests and benchmarks use it as it is.
//
// Threads: the window thread owns everything here. The render thread reads the
// fields, writes pixels, writes m_value and sets MODE_PICTURE_HELD. The picture
// size, the block and m_picRect change only while the render thread is idle.

#include <atomic>
#include <cstdint>

#include "core/picture_sides.h"
#include "core/presenter.h"
#include "core/render_status.h"

namespace kelvo {

// The 12-byte bitmap header in front of the pixels (little-endian, bottom-up).
struct BitmapCoreHeader {
    std::uint32_t size;  // 12
    std::uint16_t width;
    std::uint16_t height;
    std::uint16_t planes;    // 1
    std::uint16_t bitCount;  // 32
};
static_assert(sizeof(BitmapCoreHeader) == 12);

// The one picture of the program: g_bmi is the start of the block, g_pixels the
// first pixel 12 bytes behind it. Both are null until the first reservation.
extern BitmapCoreHeader* g_bmi;
extern std::uint32_t* g_pixels;

inline constexpr int MAX_PICTURE = 612;
inline constexpr int kStartPicture = 204;

// Clear modes of ClearFrame and PresentFrame.
inline constexpr int CLEAR_FACE = 1;
inline constexpr int CLEAR_BLACK = 3;
inline constexpr int CLEAR_CAPTION = 0x10000;

struct PictureRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct PictureSize {
    int width = 0;
    int height = 0;
};

// Window sizing state: proposals, limits, and the window's size around the picture.
struct SizingRecord {
    int proposedW = 0, proposedH = 0;  // a proposed window size (a picture size while squaring)
    int minW = 0, minH = 0;            // smallest window
    int maxW = 0, maxH = 0;            // largest window known so far; 0 at first
    int extraW = 0, extraH = 0;        // window size minus picture size
    int limitW = 0, limitH = 0;        // written by ProposeSquare
};

// The button-face colour as a pixel (0x00RRGGBB).
std::uint32_t ButtonFacePixel();

class DialogState {
public:
    DialogState() = default;
    DialogState(const DialogState&) = delete;
    DialogState& operator=(const DialogState&) = delete;
    // Gives the frame-buffer block back when this dialog owns it.
    virtual ~DialogState();

    std::atomic<std::uint32_t> m_mode{0};
    std::atomic<double> m_value{1.0};
    std::atomic<std::int32_t> m_number{1};

    // The picture's size in pixels of the frame buffer: what the drawings
    // draw. On a window with a device pixel ratio above 1 these are device
    // pixels; the sizing rules and m_picRect work in the window's logical
    // pixels (m_logicalSide).
    int m_width = 0;
    int m_height = 0;
    int m_logicalSide = 0;
    // Device pixels per logical pixel of the window's picture (1 without a
    // window), and the largest device side the memory was reserved for. Both
    // change only while the render thread is idle, followed by ResizePicture.
    double m_pictureScale = 1.0;
    int m_largestDeviceSide = kLargestPictureSide;
    int m_bufBytes = 0;   // size of the block, a multiple of the allocation granularity
    int m_bufPixels = 0;  // pixels a picture may use: (m_bufBytes - 1036) / 4
    PictureRect m_picRect;
    SizingRecord m_sizing;

    // Where the render thread reports and presents; null ones are skipped.
    StatusSink* m_statusSink = nullptr;
    Presenter* m_presenter = nullptr;

    // Atomic read-modify-writes of the mode word.
    void SetModeBits(std::uint32_t bits) { m_mode.fetch_or(bits); }
    void ClearModeBits(std::uint32_t bits) { m_mode.fetch_and(~bits); }
    void ToggleModeBits(std::uint32_t bits) { m_mode.fetch_xor(bits); }
    bool HasMode(std::uint32_t bits) const { return (m_mode.load() & bits) != 0; }
    // Replaces the mode word by change(word) in one atomic step, retried when
    // the other thread changed the word in between; returns the new word.
    template <typename Change>
    std::uint32_t UpdateMode(Change change) {
        std::uint32_t mode = m_mode.load();
        std::uint32_t updated = change(mode);
        while (!m_mode.compare_exchange_weak(mode, updated)) updated = change(mode);
        return updated;
    }

    // Makes room for `pixels` pixels; 0 on success, 1 when memory was refused
    // (then nothing changes). A block that is large enough already is kept.
    int ReserveFrameBuffer(int pixels);
    // Fills the first `count` pixels with the button-face colour.
    void FillBackground(int count);
    // Fills the picture as the clear mode says (and rebuilds the caption first
    // when CLEAR_CAPTION is set).
    void ClearFrame(int mode);
    // Clears as `mode` says when it is not 0, then shows the whole picture.
    void PresentFrame(Presenter* presenter, int mode);
    // PresentFrame on the dialog's own window.
    void RedrawFrame(int mode) { PresentFrame(m_presenter, mode); }
    // Makes the picture square, as large as asked and allowed, places the frame
    // around it and asks the render thread to start its drawing afresh. The
    // render thread must be idle.
    void ResizePicture(int width, int height);
    // For a program without a window (an export, a screen saver): a square
    // picture of side x side frame-buffer pixels. With SetPlane::Fitted a side
    // above MAX_PICTURE is drawn as a dense screen draws the window's largest
    // picture: the set view's plane is that picture's, at `side` pixels. The
    // render thread must be idle, and memory for the side reserved.
    void SizePicture(int side, SetPlane plane);
    // The sizing record's exceed step: turns a proposed window size into the
    // picture that fits it and reserves memory for it.
    void FitPictureToWindow(SizingRecord& record);
    // The sizing record's aspect step: the limits that make a proposed picture square.
    static void ProposeSquare(SizingRecord& record);
    // The largest picture, width <= height, that `capacity` pixels hold.
    static PictureSize LargestPictureFor(int capacity);
    // The frame-buffer side of a picture of `logicalSide` window pixels:
    // logicalSide * m_pictureScale rounded, at most m_largestDeviceSide.
    int DeviceSide(int logicalSide) const;

    // Posts a status report when a sink is attached.
    void PostRenderStatus(std::uint32_t code, std::int32_t param) {
        if (m_statusSink != nullptr) m_statusSink->PostRenderStatus(code, param);
    }
    // Shows rows of the picture on the dialog's presenter, if any.
    void PresentRows(int firstRow, int rowCount, int destLeft, int destTop) {
        if (m_presenter != nullptr && g_pixels != nullptr) {
            m_presenter->PresentRows(g_pixels, m_width, firstRow, rowCount, destLeft, destTop);
        }
    }

protected:
    // Hooks for the window. UpdateCaption rebuilds the window caption.
    virtual void UpdateCaption() {}
    // Gives the picture frame (control 1000) the size frameWidth x frameHeight,
    // lays the controls out again and returns the frame's rectangle in client
    // coordinates. Without a window the frame stands where the layout puts it.
    virtual PictureRect PlacePictureFrame(int frameWidth, int frameHeight);

private:
    void ReleaseFrameBuffer();
    // The largest logical side whose device side is at most `deviceSide`.
    int LogicalSideWithin(int deviceSide) const;
};

}  // namespace kelvo
