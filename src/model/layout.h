#pragma once

// Placement of the dialog's controls and the rules that keep the window around
// a square picture. Nothing here touches a widget: the window applies what
// these functions compute, so the arithmetic is tested without a display.
//
// Sections:
//   1. The layout table and LayoutControls
//   2. The layout unit
//   3. Size proposals: ClampSize, SquareSize, OnSizing, MaxInfo
//
// Rules for callers:
// - Lengths in the table are fixed-point words: bits 16..30 pixels, bits 0..15
//   sixteenths of the layout unit. Every value is positive.
// - "Window size" here is the size of the window's client area: the title bar
//   and frame that the window manager adds lie outside it, so the caption
//   height passed in is 0 for a Qt window.
// - The sizing hooks may be empty; an empty onAspect skips the squaring step.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/dialog_state.h"

namespace kelvo {

// ---- 1. The layout table ---------------------------------------------------

// One record of ten 32-bit words. In the first record `id` holds the layout
// flags; an id of 0 ends the table.
struct LayoutEntry {
    std::int32_t id = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t save = 0;  // nonzero: LayoutControls stores the rectangle below
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

// A fixed-point length of whole pixels (0 .. 32767).
constexpr std::int32_t LayoutPixels(int pixels) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(pixels) << 16);
}

// Header flags: a value of 0 or less leaves the window where and as large as it is.
inline constexpr std::int32_t LAYOUT_ADD_CAPTION = 0x100;    // add the caption height
inline constexpr std::int32_t LAYOUT_KEEP_POSITION = 0x200;  // keep the window's position
inline constexpr std::int32_t LAYOUT_KEEP_SIZE = 0x400;      // keep the window's size
inline constexpr std::int32_t LAYOUT_START_FLAGS = 0x301;    // size to the controls, keep position
inline constexpr std::int32_t LAYOUT_CONTROLS_ONLY = -1;     // move only the controls

// Control ids of the dialog.
inline constexpr int ID_NEXT_DRAWING = 4;
inline constexpr int ID_GO = 3;
inline constexpr int ID_STOP = 1007;
inline constexpr int ID_RESET = 1003;
inline constexpr int ID_NUMBER = 1002;
inline constexpr int ID_CLOCK = 1005;
inline constexpr int ID_PICTURE_FRAME = 1000;

inline constexpr int kLayoutRecords = 9;  // header, seven controls, end
using LayoutTable = std::array<LayoutEntry, kLayoutRecords>;

// The program's table as it is at start-up. The dialog works on a copy: the
// header flags and the picture frame's size change at run time.
extern const LayoutTable g_layout;

// Index of the picture frame's record in the table.
inline constexpr int kPictureFrameRecord = 1;

// Sets the picture frame's record to frameWidth x frameHeight pixels.
void SetPictureFrameSize(LayoutTable& table, int frameWidth, int frameHeight);

struct LayoutRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const LayoutRect&) const = default;
};

struct LayoutUnit {
    int width = 0;
    int height = 0;
};

struct ControlPlacement {
    int id = 0;
    LayoutRect rect;  // client coordinates
};

// What the window does with a layout: move each control, and the window itself
// when moveWindow is set (window.left/top is the position, Width/Height the size).
struct LayoutPlan {
    std::vector<ControlPlacement> controls;
    bool moveWindow = false;
    LayoutRect window;
};

// Computes the rectangle of every control of `table` and, as the header flags
// say, the window's position and size. `current` is the window's rectangle as
// it stands now (asked only for the keep-position and keep-size flags).
// Records with the save flag get their rectangle stored in the table.
LayoutPlan LayoutControls(LayoutTable& table, LayoutUnit unit, int captionHeight,
                          const LayoutRect& current);

// ---- 2. The layout unit ----------------------------------------------------

// The text measured in the dialog font to derive the unit.
inline constexpr const char* kUnitSample = "0000000000000000";

// The unit from the extent of kUnitSample: a sixteenth of its width (rounded
// down) and its height.
constexpr LayoutUnit MeasureUnit(int sampleWidth, int sampleHeight) {
    return {sampleWidth >> 4, sampleHeight};
}

// ---- 3. Size proposals -----------------------------------------------------

// The two callbacks of the sizing record: onAspect sets limitW and limitH for a
// proposed picture size; onExceed may raise maxW and maxH for a proposed window.
struct SizingHooks {
    std::function<void(SizingRecord&)> onAspect;
    std::function<void(SizingRecord&)> onExceed;
};

// Keeps the proposed window size within the minimum and the maximum.
void ClampSize(SizingRecord& record, const SizingHooks& hooks);

// Makes the picture part of the proposal square on its smaller side, then clamps.
void SquareSize(SizingRecord& record, const SizingHooks& hooks);

// The edge or corner of the window that a drag moves (values of the system's
// sizing message).
enum class SizingEdge {
    Left = 1,
    Right = 2,
    Top = 3,
    TopLeft = 4,
    TopRight = 5,
    Bottom = 6,
    BottomLeft = 7,
    BottomRight = 8,
};

// Which edges moved between two window rectangles: a side counts as dragged
// when it moved and the opposite side did not; otherwise the right and bottom
// sides count as dragged.
SizingEdge EdgeOfChange(const LayoutRect& before, const LayoutRect& after);

// Corrects a proposed window rectangle in place: clamps and squares it, then
// moves the dragged edges and keeps the opposite ones.
void OnSizing(SizingEdge edge, LayoutRect& rectangle, SizingRecord& record,
              const SizingHooks& hooks);

struct MaximisedPlacement {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// The frame a window manager draws around the client area, title bar included.
struct FrameMargins {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// MaxInfo for a window inside a frame: the frame's size, title bar included,
// is what must fit the work area, so the extras, limits and position are taken
// with the frame added. Returns the client area's placement (`currentLeft` and
// `currentTop` are the client area's too). `record` is left as it was.
MaximisedPlacement MaxInfoInFrame(const LayoutRect& workArea, const FrameMargins& frame,
                                  int currentLeft, int currentTop, const SizingRecord& record,
                                  const SizingHooks& hooks);

// The size and position of the maximised window on `workArea`: the largest
// window when it fits, otherwise the work area squared on its picture part;
// placed at the work area's bottom-right but no further right or down than the
// window stands now (`currentLeft`, `currentTop`) and not above or left of 0.
MaximisedPlacement MaxInfo(const LayoutRect& workArea, int currentLeft, int currentTop,
                           SizingRecord& record, const SizingHooks& hooks);

}  // namespace kelvo
